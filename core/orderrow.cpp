/*
 * Finds or makes the So row that an order save writes, rewrites a ticket's child rows to a given
 * count, and refuses a save when the stored order no longer matches what was loaded. TakeOrderRow
 * picks one of three rows: the asked order, the asked ticket when it is retired, or else any
 * cleared row, with a new row as the last resort. It hands that row back open for editing.
 * OrderStamp and RefuseIfChanged compare a stamp taken at load time with one taken just before the
 * save.
 */
#include "core/orderrow.h"

#include "core/dbhelpers.h"
#include "core/globals.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "ui/ui.h"
#include "vb/vb.h"


namespace core {

namespace {

// The columns of the order row that only describe the order a ticket held before: a cleared
// ticket taken over for a new order starts without them.
void forgetFormerOrder(db::Recordset& rs)
{
    // Invoice numbers and amounts go back to 0, and dates and the customer reference go back to
    // Null, so nothing carries over from the former order.
    rs["InvNo"] = vb::Variant(0);
    rs["InvDate"] = vb::Variant::null();
    rs["OldInvNo"] = vb::Variant(0);
    rs["OldInvDate"] = vb::Variant::null();
    rs["SkipPr"] = vb::Variant(0.0);
    rs["CustomersNo"] = vb::Variant(0);
    rs["CustRef"] = vb::Variant::null();
}

} // namespace

// Both conditions must hold. A Cleared of " ", as written when a row is reused, is not retired,
// whatever Active holds.
bool IsRetiredOrder(db::Recordset& rs)
{
    return rs["Cleared"].toString().trimmed() == QLatin1String("Y") && rs["Active"].toLong() == 0;
}

bool TicketHoldsOrder(db::Database& d, int32_t ticket)
{
    // A ticket with no row holds no order.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT Cleared, Active FROM So WHERE SoNo = ?"), {vb::Variant(ticket)});
    return !rs->Eof() && !IsRetiredOrder(*rs);
}

OrderRow TakeOrderRow(db::Database& d, int32_t asked, const QString& date, const std::function<void(const QString&)>& traceTo)
{
    // The trace callback is optional; with an empty function, the lines are built but dropped.
    auto trace = [&](const QString& line) {
        if (traceTo)
            traceTo(line);
    };
    // This text, with the number filled in, is used only for the trace line; the query itself
    // passes the ticket as a parameter.
    const QString sql = QStringLiteral("SELECT * FROM SO WHERE SoNo=%1 ORDER BY SoNo").arg(asked);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo=? ORDER BY SoNo"), {vb::Variant(asked)});
    trace(QStringLiteral("SaveSO(): executed, %1, returned %2 record(s)").arg(sql).arg(rs->RecordCount()));

    // A retired ticket still in the ticket box is no order any more: the save makes a new order
    // in that very row, which so stops being retired.
    const bool retired = !rs->Eof() && IsRetiredOrder(*rs);
    // Exactly one case holds: an existing order, a retired row for this ticket, or no row at all.
    const bool existing = !rs->Eof() && !retired;
    const double now = vb::Now();
    QString step;
    if (!existing) {
        trace(QStringLiteral("SaveSO(): new sales order ...."));
        // Only when the asked ticket has no row is any cleared row taken. That row keeps its own
        // SoNo, which may differ from asked.
        if (!retired) {
            const QString clearedSql = QStringLiteral("SELECT TOP 1 * FROM So WHERE Active = 0 AND Cleared='Y'");
            rs = d.OpenRecordset(clearedSql);
            trace(QStringLiteral("SaveSO(): executed, %1, returned %2 record(s) - checking for any cleared records")
                      .arg(clearedSql)
                      .arg(rs->RecordCount()));
        }
        // No cleared row is free, so a new row is added. Active copies whatever SoNo the new row
        // holds at this point.
        if (rs->Eof()) {
            rs->AddNew();
            (*rs)["Date"] = vb::Variant(date);
            (*rs)["Active"] = (*rs)["SoNo"].Value();
            step = QStringLiteral("SaveSO(): creating a new record ....");
        } else {
            // Cleared becomes " ", so IsRetiredOrder no longer holds for the reused row.
            rs->Edit();
            (*rs)["Date"] = vb::Variant(date);
            (*rs)["Active"] = (*rs)["SoNo"].Value();
            (*rs)["Cleared"] = vb::Variant(QStringLiteral(" "));
            (*rs)["Updated"] = vb::Variant::fromDate(now);
            forgetFormerOrder(*rs);
            step = QStringLiteral("SaveSO(): editing cleared record ....");
        }
        (*rs)["Created"] = vb::Variant::fromDate(now);
    } else {
        // For an existing order only Updated is set here; Created and Date keep their stored
        // values.
        rs->Edit();
        (*rs)["Updated"] = vb::Variant::fromDate(now);
        step = QStringLiteral("SaveSO(): editing existing order");
    }
    trace(step);
    // The recordset is returned still in AddNew or Edit mode. existing is true only when the asked
    // order was live.
    return {std::move(rs), existing};
}

void WriteTicketRows(db::Database& d, const QString& table, const QString& orderBy, int32_t ticket, int count,
                     const std::function<void(db::Recordset&, int)>& write)
{
    // The stored rows are read in orderBy order and the nth one is overwritten. For example, with
    // three stored rows and a count of 2, rows 1 and 2 are edited and row 3 is deleted. With one
    // stored row and a count of 3, row 1 is edited and two rows are added.
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE SoNo = ? ORDER BY %2").arg(table, orderBy), {vb::Variant(ticket)});
    for (int n = 1; n <= count; ++n) {
        if (rs->Eof())
            rs->AddNew();
        else
            rs->Edit();
        (*rs)["SoNo"] = vb::Variant(ticket);
        write(*rs, n);
        rs->Update();
        // After an added row, the recordset is already at Eof, so no move is made and the next
        // pass adds again.
        if (!rs->Eof())
            rs->MoveNext();
    }
    // Any stored rows beyond count are deleted.
    while (!rs->Eof())
        DeleteAndMoveNext(*rs);
    rs->Close();
}

const RecordColumns<StoredPriceLine>& StoredPriceLineColumns()
{
    using L = StoredPriceLine;
    // Maps each SOItems column name to its StoredPriceLine member. It is built once and shared.
    static const RecordColumns<StoredPriceLine> columns = {
        {"ItemNo", &L::itemNo}, {"Type", &L::type},   {"Description", &L::description}, {"Qty", &L::qty},
        {"Net", &L::net},       {"VATCd", &L::vatCd}, {"VATRate", &L::vatRate},         {"VATAmt", &L::vatAmt},
    };
    return columns;
}

const std::vector<UnboundColumn>& StoredPriceLineUnboundColumns()
{
    // These are the SOItems columns the mapping leaves out, each with the reason it has no member.
    static const std::vector<UnboundColumn> columns = {
        {"id", "the line's counter, the database's to give"},
        {"SoNo", "the ticket the line belongs to, written by the save"},
    };
    return columns;
}

void WriteOrderLines(db::Database& d, int32_t ticket, int count, const std::function<void(db::Recordset&, int)>& write)
{
    // Lines are renumbered 1..count in the order given, before the caller's write. Stored lines
    // are matched in ItemNo, then id, order.
    WriteTicketRows(d, QStringLiteral("SOItems"), QStringLiteral("ItemNo, id"), ticket, count, [&](db::Recordset& rs, int n) {
        rs["ItemNo"] = vb::Variant(n);
        write(rs, n);
    });
}

QString OrderStamp(db::Database& d, int32_t soNo)
{
    // The stamp covers the So row and its lines, with the lines read in the same order that
    // WriteOrderLines matches them.
    return StoredStamp(d, {QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo, id")},
                       {vb::Variant(soNo)});
}

void RefuseIfChanged(const QString& loaded, const QString& stored, const QString& what)
{
    // Differing stamps mean the order changed between load and save, so the save stops by throwing
    // ChangedSinceLoaded.
    if (loaded != stored)
        throw ChangedSinceLoaded(ChangedElsewhereMessage(what));
}

QString ListedOrdersChangedMessage(const std::vector<int32_t>& tickets)
{
    // An empty list gives "". Otherwise each ticket is named in the order given, e.g. {12, 40}
    // gives "Ticket 12" and "Ticket 40".
    if (tickets.empty())
        return QString();
    QStringList names;
    for (const int32_t soNo : tickets)
        names << QStringLiteral("Ticket %1").arg(soNo);
    return ChangedElsewhereInListMessage(names);
}

} // namespace core
