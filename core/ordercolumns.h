// What each column of So is to the order kinds that write an order row (the skip-hire order of the
// sales order form, the free-text order, the weighbridge entry) and to a duplicated order: one
// classification, read by each kind's declaration and by the duplicate, so a new column is
// classified in one place.
//
// A column of So the list below does not name is a skip-hire order's own: the sales order's
// declaration binds it (or lists why it does not), the free-text order and the weighbridge entry
// leave it at its default, and a duplicated order keeps it. A column the sales order's
// declaration covers in neither way fails its test, naming the column.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace core {

// The order kinds that write an So row.
enum OrderKind : unsigned {
    kSkipHireOrder = 1,
    kFreeTextOrder = 2,
    kWeighbridgeEntry = 4,
    kEveryOrderKind = kSkipHireOrder | kFreeTextOrder | kWeighbridgeEntry,
};

// What a duplicated order does with a column: the copy keeps the order's value, or starts it as a
// new order does (what happened to the old job: its status, lorries, dates, payment, invoice).
enum class OnDuplicate { Keep,
                         Reset };

struct OrderColumnClass {
    const char* column;
    unsigned kinds; // the kinds whose declaration binds the column or whose save works it out
    OnDuplicate duplicate;
};

// The columns of So other than a skip-hire order's own, each once.
const std::vector<OrderColumnClass>& OrderColumnClasses();

// The kinds that give the column a value (letter case ignored): kSkipHireOrder for a column the
// list lacks.
unsigned OrderColumnKinds(const QString& column);
// What a duplicated order does with the column: Keep for a column the list lacks.
OnDuplicate OrderColumnOnDuplicate(const QString& column);
// Of the columns given, those the kind leaves at their default.
QStringList ColumnsLeftByKind(const QStringList& columns, OrderKind kind);

} // namespace core
