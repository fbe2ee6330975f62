/*
 * Classifies each column of So by the order kinds that give it a value and by what a duplicated
 * order does with it, and answers look-ups on that one table. Each look-up scans the table for the
 * column name with letter case ignored. A name the table lacks falls back to a skip-hire order's
 * own column: written only by kSkipHireOrder and kept on a duplicate.
 */
#include "core/ordercolumns.h"

namespace core {

namespace {

// One-letter names for the kind masks and duplicate actions keep each row of the table below on
// one short line.
constexpr unsigned S = kSkipHireOrder;
constexpr unsigned F = kFreeTextOrder;
constexpr unsigned W = kWeighbridgeEntry;
constexpr unsigned All = kEveryOrderKind;
constexpr OnDuplicate Keep = OnDuplicate::Keep;
constexpr OnDuplicate Reset = OnDuplicate::Reset;

// Linear scan in table order with a case-insensitive compare; the first row that matches wins, and
// nullptr means the column is not in the table.
const OrderColumnClass* classOf(const QString& column)
{
    for (const OrderColumnClass& c : OrderColumnClasses())
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

const std::vector<OrderColumnClass>& OrderColumnClasses()
{
    // Built once, on the first call, and then shared by every look-up; the kinds of a row are a
    // bitwise or of OrderKind values, e.g. S | W is 5.
    static const std::vector<OrderColumnClass> classes = {
        // The row itself: a copy is a new row, taken when it is first saved.
        {"SoNo", All, Reset},
        {"Ty", All, Keep},
        {"Date", All, Reset},
        {"Active", All, Reset},
        {"Cleared", All, Reset},
        {"Created", S | W, Reset},
        {"Updated", S | W, Reset},
        // The customer and the address the order goes to.
        {"CuRef", All, Keep},
        {"BContact", All, Keep},
        {"BName", All, Keep},
        {"BAdr", All, Keep},
        {"BPc", All, Keep},
        {"BPcFind", All, Keep},
        {"BA2Z", All, Keep},
        {"BDist", All, Keep},
        {"BTel", All, Keep},
        {"BTelFind", All, Keep},
        {"BFax", All, Keep},
        {"BMob", All, Keep},
        {"BMobFind", All, Keep},
        {"PrBand", S | W, Keep},
        {"DDAdr", S | W, Keep},
        {"DContact", All, Keep},
        {"DName", All, Keep},
        {"DAdr", All, Keep},
        {"DPc", All, Keep},
        {"DA2Z", All, Keep},
        {"DDist", All, Keep},
        {"DTel", All, Keep},
        {"DFax", All, Keep},
        {"DMob", All, Keep},
        {"DNotes", All, Keep},
        {"CNotes", All, Keep},
        // The skip and the job: what happened to the old job starts afresh on a copy.
        {"Exch", All, Reset},
        {"ExcSkipType", All, Reset},
        {"TypesNo", S | W, Keep},
        {"SkipSNo", S | W, Reset},
        {"OnRoad", S | W, Keep},
        {"SmLorry", S | W, Keep},
        {"DDate", All, Reset},
        {"DTime", S, Reset},
        {"DLorry", S, Reset},
        {"CDate", S, Reset},
        {"CTime", S, Reset},
        {"CLorry", S, Reset},
        {"ColReq", S, Reset},
        {"TWt", S | W, Keep},
        {"Lwt", S | W, Keep},
        {"Status", All, Reset},
        // Payment and invoice.
        {"PmtTypesNo", S | F, Reset},
        {"Paid", All, Reset},
        {"PaidDate", All, Reset},
        {"PaidAmt", All, Reset},
        {"PmtStatus", All, Reset},
        {"InvNo", S | F, Reset},
        {"InvDate", S | F, Reset},
    };
    return classes;
}

unsigned OrderColumnKinds(const QString& column)
{
    const OrderColumnClass* c = classOf(column);
    // A column missing from the table is treated as the skip-hire order's alone, so "Foo" gives 1.
    return c ? c->kinds : unsigned(kSkipHireOrder);
}

OnDuplicate OrderColumnOnDuplicate(const QString& column)
{
    const OrderColumnClass* c = classOf(column);
    // A column missing from the table is copied unchanged by a duplicate.
    return c ? c->duplicate : OnDuplicate::Keep;
}

// The order of the input is kept. For example, with kFreeTextOrder, "DTime" (S only) and "Foo"
// (not in the table, so S) are left, and "CuRef" (All) is not.
QStringList ColumnsLeftByKind(const QStringList& columns, OrderKind kind)
{
    QStringList left;
    for (const QString& column : columns)
        if (!(OrderColumnKinds(column) & kind))
            left << column;
    return left;
}

} // namespace core
