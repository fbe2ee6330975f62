#include "invoicing/invtickets.h"

#include "db/db.h"
#include "vb/vb.h"

#include <QStringList>
#include <cmath>
#include <stdexcept>

namespace invoicing {

std::unique_ptr<core::RowListing<TicketRow>> InvoicedTickets(db::Database& database, const TicketFilter& filter,
                                                            const QString& houseRef)
{
    QStringList conditions;
    std::vector<vb::Variant> params;
    const double first = vb::Val(filter.firstInvoice);
    if (first >= 1) {
        conditions << QStringLiteral("Inv_Hdr.InvoiceNumber >= ?");
        params.emplace_back(int64_t(std::floor(first)));
    }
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
        conditions << QStringLiteral("CDate(Inv_Hdr.InvoiceDate) >= ?");
        params.push_back(vb::Variant::fromDate(std::floor(*serial)));
    }
    QString sql = QStringLiteral(
        "SELECT Inv_Hdr.InvoiceNumber, Inv_Hdr.InvoiceDate, Inv_Hdr.SageACRef, Inv_Hdr.Status, Inv_Hdr.Printed, "
        "Inv_Hdr.Exported, Inv_Items.[Date], Inv_Items.Amount, Inv_Items.Skip, Inv_Items.Address, Inv_Items.SoNo "
        "FROM Inv_Hdr INNER JOIN Inv_Items ON Inv_Hdr.InvoiceNumber = Inv_Items.InvoiceNumber ");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY Inv_Hdr.InvoiceNumber, Inv_Items.SoNo");

    return std::make_unique<core::RowListing<TicketRow>>(database.OpenRecordset(sql, params), [](db::Recordset& rs) {
        auto& f = rs.Fields();
        TicketRow r;
        r.invoice = int32_t(f[0].toLong());
        r.invoiceDate = f[1].toString();
        r.account = f[2].toString();
        r.status = f[3].isNull() ? -1 : f[3].toInt();
        r.printed = f[4].toBool();
        r.exported = f[5].toBool();
        r.date = f[6].toString();
        r.amount = f[7].toDouble();
        r.skip = f[8].toString();
        r.address = f[9].toString();
        r.ticket = int32_t(f[10].toLong());
        return r;
    });
}

std::vector<TicketRow> ListInvoicedTickets(db::Database& database, const TicketFilter& filter, const QString& houseRef)
{
    return InvoicedTickets(database, filter, houseRef)->next();
}

QString InvoiceStatusText(int status)
{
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
    return s.isEmpty() ? address : s + QStringLiteral(": ") + address;
}

bool DeInvoiceTicket(db::Database& database, const QString& action, int32_t invoice, int32_t ticket)
{
    if (action != QLatin1String("R") || invoice <= 0)
        return false;
    db::Transaction t(database);
    const long lines = database.Execute(
        QStringLiteral("UPDATE Inv_Items SET OldInvNo = ?, InvoiceNumber = ? WHERE InvoiceNumber = ? AND SoNo = ?"),
        {vb::Variant(invoice), vb::Variant(-invoice), vb::Variant(invoice), vb::Variant(ticket)});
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
