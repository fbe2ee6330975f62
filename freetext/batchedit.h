// Batch edit's rows without widgets: the orders due for delivery, collected, or both, in a date
// range, each as the eight cells the grid shows, and the reading of its two date boxes.
//
// The range is compared with each order's delivery or collection date, the order date standing
// in for an empty one:
//   Deliveries   status 15 or below (Ordered, Delivery Assigned, Delivered), by delivery date;
//   Collections  status 25 (Collected), by collection date;
//   Both         every order of either kind together.
#pragma once

#include "core/notice.h"
#include "vb/variant.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace freetext {

enum class BatchSelection { Deliveries, Collections, Both };

// The grid's columns, left to right.
enum BatchColumn { bcTicket, bcAddress, bcTel, bcSkip, bcPrice, bcOnRoad, bcDelLorry, bcColLorry, kBatchColumns };

struct BatchRow {
    int32_t soNo = 0;
    std::array<QString, kBatchColumns> cells;
};

// A statement of the read and its parameters (for the plan tests).
struct BatchStatement {
    QString sql;
    std::vector<vb::Variant> params;
};
// The statement the rows are found with: the tickets of the selection in the period, in order.
BatchStatement BatchRowsStatement(BatchSelection selection, const QDate& from, const QDate& to);
// The tickets one statement reads the rows of.
constexpr int kBatchTicketsARead = 200;
// The statement that reads the rows of some of those tickets (up to kBatchTicketsARead), in
// ticket order, each only while it still belongs to the selection.
BatchStatement BatchSliceStatement(BatchSelection selection, const QDate& from, const QDate& to, const std::vector<int32_t>& tickets);

// The orders of the selection in the company database given whose date lies from..to (both days
// included), in ticket order.
std::vector<BatchRow> LoadBatchRows(db::Database& d, BatchSelection selection, const QDate& from, const QDate& to);
// The same rows handed to each `slice` at a time (the last slice fewer) as they are read: the
// tickets found first, then their rows read a few hundred at a time, so the first go out before
// the rest are read. A row is read as it stands then; an order that has left the selection since
// the tickets were found is left out, and one that has come into it is not found.
void ReadBatchRows(db::Database& d, BatchSelection selection, const QDate& from, const QDate& to, int slice,
                   const std::function<void(std::vector<BatchRow>&&)>& each);

// The "Address" cell: the delivery address up to its first ", " (all of it when there is none),
// then ", " and the postcode.
QString BatchAddress(const QString& dAdr, const QString& dPc);

// A date box's text read day first. Empty text gives an invalid date; text that is no date gives
// nullopt, and the form tells NotADate naming the box ("start" or "end").
std::optional<QDate> ReadBatchDate(const QString& text);

// The message a box holding no date gives, and its box.
QString NotADateMessage(const QString& boxName, const QString& text);
core::Notice NotADate(const QString& boxName, const QString& text);

} // namespace freetext
