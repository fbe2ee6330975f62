// The sales order row an order save writes, shared by every form that saves orders (the sales
// order form, the weighbridge entry): a ticket's own row, or a retired row taken over, or a new
// one. Retired rows ("Cleared" Y, Active 0) wait to be reused, so ticket numbers stay few.
#pragma once

#include "core/records.h"
#include "vb/variant.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace core {

struct OrderRow {
    std::unique_ptr<db::Recordset> rs;
    bool existing = false; // the ticket's own row
};

// Whether the current row of an So recordset is a retired ticket (Cleared "Y", Active 0).
bool IsRetiredOrder(db::Recordset& rs);
// Whether the ticket holds an order of any kind: it has a row of So, and the row is not retired.
bool TicketHoldsOrder(db::Database& d, int32_t ticket);

// Under the save lock and in the caller's transaction: the So row of ticket when it holds an
// order, opened for editing with Updated now; else, when that row is a retired ticket, the row
// itself (a new order in it stops it being retired), else the first retired row, else a new row, opened for editing (or adding) with Date (date, "dd/MM/yyyy"), Active (its own
// number) and Created set, a retired row also with Cleared " ", Updated and its former order's
// invoice marks forgotten. Nothing is stored: the caller writes its columns and Update()s.
// trace receives the lines of the order save's trace file.
// d is the company database the save works in.
OrderRow TakeOrderRow(db::Database& d, int32_t ticket, const QString& date, const std::function<void(const QString&)>& trace = {});

// Writes the rows of an order's table (one of the program's own tables keyed by SoNo: SOItems,
// SO_Waste, ...) in the caller's transaction: row n (1 to count) by write(rs, n) into the
// ticket's n-th stored row in the order orderBy gives, edited in place, or into a new row; the
// stored rows past count are deleted. write sets every column but SoNo, which is set here. A
// row written as it was stored keeps its row and key, so a save that changes nothing leaves the
// rows as they were.
void WriteTicketRows(db::Database& d, const QString& table, const QString& orderBy, int32_t ticket, int count,
                     const std::function<void(db::Recordset&, int)>& write);
// One stored price line of an order (SOItems), as every order kind writes it and reads it back:
// the sales order's product lines, the free-text order's one line, the weighbridge entry's charges.
struct StoredPriceLine {
    int32_t itemNo = 0; // the line's place on the order, from 1
    QString type; // the product code; "F" on a free-text order, "W" on a weighbridge entry
    QString description;
    int32_t qty = 1;
    double net = 0;
    QString vatCd;
    double vatRate = 0;
    double vatAmt = 0;
};
const RecordColumns<StoredPriceLine>& StoredPriceLineColumns();
// The columns of SOItems no field holds: the counter and the ticket, the save's to write.
const std::vector<UnboundColumn>& StoredPriceLineUnboundColumns();

// The ticket's price lines (SOItems) by WriteTicketRows, numbered: line n gets ItemNo n.
void WriteOrderLines(db::Database& d, int32_t ticket, int count, const std::function<void(db::Recordset&, int)>& write);

// An order's stamp (core::StoredStamp): its So row and its price lines, "" when the ticket has
// no row. A form keeps the stamp of what it loaded; its save compares it with the stored one
// under the save lock, inside its transaction, and refuses when they differ.
QString OrderStamp(db::Database& d, int32_t soNo);

// Thrown by a save that finds the record it loaded changed by another station since; the save
// writes nothing. The form offers to load the record again.
class ChangedSinceLoaded : public std::runtime_error {
public:
    explicit ChangedSinceLoaded(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
// Throws ChangedSinceLoaded (with ChangedElsewhereMessage(what)) when stored differs from loaded.
void RefuseIfChanged(const QString& loaded, const QString& stored, const QString& what);
// A form asks the refusal with core::RecordOnScreen::TakeStored (recordonscreen.h).
// The refusal of the orders a save of many from a list left as stored, each changed by another
// station since the list was loaded (ChangedElsewhereInListMessage, "Ticket N" for each); ""
// when there is none.
QString ListedOrdersChangedMessage(const std::vector<int32_t>& tickets);

} // namespace core
