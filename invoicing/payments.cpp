#include "invoicing/payments.h"

#include "core/globals.h"
#include "core/savelock.h"
#include "db/busy.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/paidstate.h"
#include "refdata/totals.h"
#include "vb/vb.h"

#include <QStringList>

namespace invoicing {

namespace {

// The payment status code of an order or invoice paid in full.
constexpr int kStatusPaid = 25;

// A line whose AmtPaid is Null owes its whole amount; a line without an amount owes nothing.
const QString kListColumns = QStringLiteral(
        "SELECT ih.InvoiceNumber, ih.InvoiceDate, ih.ACRef, "
        "(SELECT COUNT(ii.SoNo) FROM Inv_Items ii WHERE ii.InvoiceNumber = ih.InvoiceNumber) AS Tickets, "
        "ih.Address1, ih.Address2, "
        "(SELECT Round(SUM((Nz(ii.Amount, 0) + Nz(ii.VAT, 0)) - Nz(ii.AmtPaid, 0)), 2) FROM Inv_Items ii "
        "WHERE ii.InvoiceNumber = ih.InvoiceNumber) AS Amount, "
        "ih.Printed, ih.Exported, ih.Paid, ih.PaidDate FROM Inv_Hdr ih ");

PayListRow ReadPayRow(db::Recordset& rs)
{
    PayListRow r;
    r.number = int32_t(rs.Fields()[QStringLiteral("InvoiceNumber")].toLong());
    r.date = rs.Fields()[QStringLiteral("InvoiceDate")].toString();
    r.acRef = rs.Fields()[QStringLiteral("ACRef")].toString();
    r.tickets = rs.Fields()[QStringLiteral("Tickets")].toInt();
    r.details = rs.Fields()[QStringLiteral("Address1")].toString() + QStringLiteral(", ")
        + rs.Fields()[QStringLiteral("Address2")].toString();
    r.amount = rs.Fields()[QStringLiteral("Amount")].toDouble();
    r.printed = rs.Fields()[QStringLiteral("Printed")].toBool();
    r.exported = rs.Fields()[QStringLiteral("Exported")].toBool();
    r.paid = rs.Fields()[QStringLiteral("Paid")].toBool();
    r.paidDate = rs.Fields()[QStringLiteral("PaidDate")].toString();
    return r;
}

} // namespace

PayListReads PayInvoiceReads(const PayListFilter& filter)
{
    PayListReads r;
    r.dates = {vb::Variant::fromDate(vb::DateToSerial(filter.from)), vb::Variant::fromDate(vb::DateToSerial(filter.to))};
    r.span = QStringLiteral("SELECT Min(InvoiceNumber), Max(InvoiceNumber) FROM Inv_Hdr WHERE CDate(InvoiceDate) BETWEEN ? AND ?");
    // The period's invoices lie between the first and last number it holds: read by number from
    // the table's key, the rows come in their order as found, where a read through the date
    // index sorted the whole period first. The date is tested as a number so that the date index
    // is not searched here.
    r.rows = kListColumns + QStringLiteral("WHERE ih.InvoiceNumber BETWEEN ? AND ? AND CDbl(CDate(ih.InvoiceDate)) BETWEEN ? AND ? ");
    if (!(filter.acFrom + filter.acTo).isEmpty()) {
        r.rows += QStringLiteral("AND Nz(ih.ACRef, '') >= ? AND Nz(ih.ACRef, '') <= ? ");
        r.accounts = {filter.acFrom, filter.acTo};
    }
    if (!filter.showPaid)
        r.rows += QStringLiteral("AND NOT ih.Paid ");
    r.rows += QStringLiteral("ORDER BY ih.InvoiceNumber");
    return r;
}

std::unique_ptr<core::RowListing<PayListRow>> PayInvoices(db::Database& database, const PayListFilter& filter)
{
    const PayListReads r = PayInvoiceReads(filter);
    const auto span = database.Row(r.span, r.dates);
    std::vector<vb::Variant> params{vb::Variant(0), vb::Variant(-1)}; // no invoice in the period: an empty span
    if (span && !span->At(0).isNull())
        params = {span->At(0), span->At(1)};
    params.insert(params.end(), r.dates.begin(), r.dates.end());
    params.insert(params.end(), r.accounts.begin(), r.accounts.end());
    return std::make_unique<core::RowListing<PayListRow>>(database.OpenRecordset(r.rows, params), ReadPayRow);
}

std::vector<PayListRow> ListPayInvoices(db::Database& database, const PayListFilter& filter)
{
    return PayInvoices(database, filter)->next();
}

std::optional<PayListRow> PayInvoiceRow(db::Database& database, int32_t number)
{
    auto rs = database.OpenRecordset(kListColumns + QStringLiteral("WHERE ih.InvoiceNumber = ?"), {vb::Variant(number)});
    return rs->Eof() ? std::nullopt : std::optional<PayListRow>(ReadPayRow(*rs));
}

QStringList InvoiceAccountRefs(db::Database& database)
{
    QStringList refs;
    auto rs = database.OpenRecordset(QStringLiteral("SELECT DISTINCT ACRef FROM Inv_Hdr ORDER BY ACRef"));
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString ref = rs->Fields()[0].toString().trimmed();
        if (!refs.contains(ref))
            refs << ref;
    }
    return refs;
}

std::pair<QDate, QDate> UnpaidInvoiceDates(db::Database& database, const QDate& today)
{
    const QDate none = today.addDays(-7);
    const auto date = [&](const QString& order) {
        const vb::Variant v = database.Value(
            QStringLiteral("SELECT TOP 1 CDate(InvoiceDate) FROM Inv_Hdr WHERE NOT Paid ORDER BY CDate(InvoiceDate) ")
            + order);
        return v.isNull() || v.isEmpty() ? none : vb::SerialToDate(v.toDouble());
    };
    return {date(QStringLiteral("ASC")), date(QStringLiteral("DESC"))};
}

std::vector<int32_t> MarkInvoicesPaid(db::Database& database, const std::vector<int32_t>& numbers, const QString& date,
                                      const QString& station)
{
    std::vector<int32_t> paidElsewhere;
    if (numbers.empty())
        return paidElsewhere;
    core::SystemLockScope lock(database, station);
    const db::BusyWork work(database.Name(), QStringLiteral("the payment marking on station %1").arg(station));
    db::Transaction t(database);
    for (const int32_t number : numbers) {
        // An invoice another station marked paid since it was listed keeps its own marks: its
        // paid date, and the amounts its orders were paid. Not core::WriteUnlessChanged: the list
        // is saved invoice by invoice, the others still marked, and only a marking counts as a
        // change, since nothing read is written back (every figure is taken as stored now).
        if (database.Value(QStringLiteral("SELECT Paid FROM Inv_Hdr WHERE InvoiceNumber = ?"), {vb::Variant(number)}, vb::Variant(false))
                .toBool()) {
            paidElsewhere.push_back(number);
            continue;
        }
        std::vector<int32_t> tickets;
        {
            auto rs = database.OpenRecordset(
                QStringLiteral("SELECT DISTINCT SoNo FROM Inv_Items WHERE InvoiceNumber = ?"), {vb::Variant(number)});
            for (; !rs->Eof(); rs->MoveNext())
                tickets.push_back(int32_t(rs->Fields()[0].toLong()));
        }
        for (const int32_t ticket : tickets) {
            if (ticket == 0)
                continue;
            // Only the order invoiced on this invoice: a weighbridge ticket's number may well be
            // an unrelated order's, and that order is not paid by this invoice.
            const double value = vb::Round(
                database.Value(QStringLiteral("SELECT SUM(Net + VATAmt) FROM SOItems WHERE SoNo = ?"),
                               {vb::Variant(ticket)}, vb::Variant(0.0))
                    .toDouble(),
                2);
            // The customer's balance moves with the order's payment, in the same transaction.
            const refdata::OrderOwing before = refdata::StoredOrderOwing(database, ticket);
            if (database.Execute(QStringLiteral("UPDATE So SET Paid = True, PaidAmt = ?, PaidDate = ?, PmtStatus = ? "
                                                "WHERE SoNo = ? AND InvNo = ?"),
                                 {vb::Variant(value), date, vb::Variant(kStatusPaid), vb::Variant(ticket), vb::Variant(number)})
                == 0)
                continue;
            refdata::SettlePaidState(database, ticket);
            refdata::FollowOrderBalance(database, ticket, before);
        }
        database.Execute(QStringLiteral("UPDATE Inv_Items SET AmtPaid = Nz(Amount, 0) + Nz(VAT, 0) WHERE InvoiceNumber = ?"),
                         {vb::Variant(number)});
        database.Execute(QStringLiteral("UPDATE Inv_Hdr SET Paid = True, PaidDate = ?, Status = ? WHERE InvoiceNumber = ?"),
                         {date, vb::Variant(kStatusPaid), vb::Variant(number)});
    }
    t.Commit();
    return paidElsewhere;
}

} // namespace invoicing
