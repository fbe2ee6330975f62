// The sales order row an order save writes, shared by every form that saves orders (the sales
// order form, the weighbridge entry): a ticket's own row, or a retired row taken over, or a new
// one. Retired rows ("Cleared" Y, Active 0) wait to be reused, so ticket numbers stay few.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace db {
class Recordset;
}

namespace core {

struct OrderRow {
    std::unique_ptr<db::Recordset> rs;
    bool existing = false; // the ticket's own row
};

// Whether the current row of an So recordset is a retired ticket (Cleared "Y", Active 0).
bool IsRetiredOrder(db::Recordset& rs);

// Under the save lock and in the caller's transaction: the So row of ticket when it holds an
// order, opened for editing with Updated now; else, when that row is a retired ticket, the row
// itself (a new order in it stops it being retired), else the first retired row, else a new row, opened for editing (or adding) with Date (date, "dd/MM/yyyy"), Active (its own
// number) and Created set, a retired row also with Cleared " ", Updated and its former order's
// invoice marks forgotten. Nothing is stored: the caller writes its columns and Update()s.
// trace receives the lines of the order save's trace file.
OrderRow TakeOrderRow(int32_t ticket, const QString& date, const std::function<void(const QString&)>& trace = {});

} // namespace core
