/*
 * Turns a TicketFilter into the reads behind the invoiced-ticket browser and runs them.
 * InvoicedTicketReads builds a header query with its parameters and a line query bounded by a
 * range of invoice numbers. InvoicedTickets opens the headers and gives a RowListing two
 * functions: one to read a header row and one to fetch the lines for a run of headers, merging
 * them by invoice number because both reads are ordered by it. Alongside are the status and
 * details column texts, an account list, and taking a ticket off its invoice in one transaction.
 */
#include "invoicing/invtickets.h"

#include "db/db.h"
#include "vb/vb.h"

#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace invoicing {

TicketReads InvoicedTicketReads(const TicketFilter& filter, const QString& houseRef)
{
    QStringList conditions;
    std::vector<vb::Variant> params;
    // A value below 1 adds no lower bound. A fractional value is floored, so 12.7 starts the list
    // at invoice 12.
    const double first = vb::Val(filter.firstInvoice);
    if (first >= 1) {
        conditions << QStringLiteral("Inv_Hdr.InvoiceNumber >= ?");
        params.emplace_back(int64_t(std::floor(first)));
    }
    // Nz counts a header with no status as 0, so it is still listed as unpaid.
    if (!filter.withPaid)
        conditions << QStringLiteral("Nz(Inv_Hdr.Status, 0) < 25");
    if (!filter.withHouse && !filter.account.trimmed().isEmpty()) {
        conditions << QStringLiteral("Inv_Hdr.SageACRef = ?");
        params.emplace_back(filter.account);
    } else if (!filter.withHouse) {
        conditions << QStringLiteral("Nz(Inv_Hdr.SageACRef, '') <> ?");
        params.emplace_back(houseRef);
    }
    if (!filter.earliest.trimmed().isEmpty()) {
        const auto serial = vb::ParseDate(filter.earliest.trimmed());
        if (!serial)
            throw std::invalid_argument("not a date");
        // Tested as a number, so that the headers are read by number, not through the date index
        // and sorted.
        conditions << QStringLiteral("CDbl(CDate(Inv_Hdr.InvoiceDate)) >= ?");
        // Flooring the date serial drops any time of day, so every invoice dated on the earliest
        // day still passes.
        params.push_back(vb::Variant::fromDate(std::floor(*serial)));
    }
    // The headers in number order from the table's key, the lines of a run of them through the
    // index of lines by invoice: the first rows come at once, where a join sorted every line first.
    QString sql = QStringLiteral("SELECT InvoiceNumber, InvoiceDate, SageACRef, Status, Printed, Exported FROM Inv_Hdr");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY InvoiceNumber");
    return {sql, params,
            QStringLiteral("SELECT InvoiceNumber, [Date], Amount, Skip, Address, SoNo FROM Inv_Items "
                           "WHERE InvoiceNumber BETWEEN ? AND ? ORDER BY InvoiceNumber, SoNo")};
}

std::unique_ptr<core::RowListing<TicketRow>> InvoicedTickets(db::Database& database, const TicketFilter& filter,
                                                            const QString& houseRef)
{
    const TicketReads reads = InvoicedTicketReads(filter, houseRef);
    auto header = [](db::Recordset& rs) {
        auto& f = rs.Fields();
        TicketRow h;
        h.invoice = int32_t(f[0].toLong());
        h.invoiceDate = f[1].toString();
        h.account = f[2].toString();
        h.status = f[3].isNull() ? -1 : f[3].toInt();
        h.printed = f[4].toBool();
        h.exported = f[5].toBool();
        return h;
    };
    // A run of headers with their lines, read in one go over the run's numbers; the lines of
    // invoices the filter left out are passed over.
    auto withLines = [&database, lines = reads.lines](std::vector<TicketRow> headers) {
        std::vector<TicketRow> rows;
        if (headers.empty())
            return rows;
        rows.reserve(headers.size());
        auto h = headers.begin();
        // The lines are read for every invoice between the run's first and last numbers. That
        // range can include invoices the filter left out, which is why unmatched lines are
        // skipped.
        database.ReadRows(lines, {vb::Variant(headers.front().invoice), vb::Variant(headers.back().invoice)}, [&](const db::RowView& line) {
            const auto invoice = int32_t(line.Value(0).toLong());
            // Both reads ascend by invoice number, so h only moves forward. For example, with
            // headers 3 and 5, a line of invoice 4 moves h to 5, fails the match and is dropped.
            while (h != headers.end() && h->invoice < invoice)
                ++h;
            if (h == headers.end() || h->invoice != invoice)
                return;
            // Each line gets its own copy of its header's fields. A header with three lines gives
            // three rows, and a header with no lines gives none.
            TicketRow r = *h;
            r.date = line.Value(1).toString();
            r.amount = line.Value(2).toDouble();
            r.skip = line.Value(3).toString();
            r.address = line.Value(4).toString();
            r.ticket = int32_t(line.Value(5).toLong());
            rows.push_back(std::move(r));
        });
        return rows;
    };
    return std::make_unique<core::RowListing<TicketRow>>(database.OpenRecordset(reads.headers, reads.params), header, withLines);
}

QString InvoiceStatusText(int status)
{
    // Statuses 6–10 read Wr/Off, 11–15 Part Paid, 16–20 Part Wr/Off and 21–25 Paid. For example,
    // 12 gives "Part Paid", and -1 (no value) gives "".
    if (status <= 5 || status > 25)
        return QString();
    if (status <= 10)
        return QStringLiteral("Wr/Off");
    if (status <= 15)
        return QStringLiteral("Part Paid");
    if (status <= 20)
        return QStringLiteral("Part Wr/Off");
    return QStringLiteral("Paid");
}

QString TicketDetails(const QString& skip, const QString& address)
{
    const QString s = skip.trimmed();
    // Only the skip is trimmed: a skip of " 8yd " with address "Mill Lane" gives "8yd: Mill Lane".
    return s.isEmpty() ? address : s + QStringLiteral(": ") + address;
}

bool DeInvoiceTicket(db::Database& database, const QString& action, int32_t invoice, int32_t ticket)
{
    // Refused before any transaction is opened, so nothing is written.
    if (action != QLatin1String("R") || invoice <= 0)
        return false;
    db::Transaction t(database);
    // Only this ticket's lines on this invoice move. For invoice 42 they become -42 with OldInvNo
    // 42, which drops them from the invoice's totals.
    const long lines = database.Execute(
        QStringLiteral("UPDATE Inv_Items SET OldInvNo = ?, InvoiceNumber = ? WHERE InvoiceNumber = ? AND SoNo = ?"),
        {vb::Variant(invoice), vb::Variant(-invoice), vb::Variant(invoice), vb::Variant(ticket)});
    // Returns without committing when the ticket has no lines left on this invoice.
    if (lines == 0)
        return false;
    // A weighbridge ticket's number is no order on this invoice, so no order changes for it.
    database.Execute(QStringLiteral("UPDATE So SET OldInvNo = ?, OldInvDate = InvDate, InvNo = 0 "
                                    "WHERE SoNo = ? AND InvNo = ?"),
                     {vb::Variant(invoice), vb::Variant(ticket), vb::Variant(invoice)});
    t.Commit();
    return true;
}

QStringList InvoicedAccounts(db::Database& database)
{
    QStringList accounts;
    for (auto rs = database.OpenRecordset(QStringLiteral("SELECT DISTINCT SageACRef FROM Inv_Hdr ORDER BY SageACRef"));
         !rs->Eof(); rs->MoveNext())
        accounts << rs->Fields()[0].toString().trimmed();
    return accounts;
}

} // namespace invoicing
