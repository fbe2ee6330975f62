/*
 * Builds the reads and writes behind the invoice print run. kindCondition picks either the house
 * account's cash-sale invoices or every other invoice, and can limit them to those not yet
 * printed. InvoicePrintRange sums that set up as its lowest and highest numbers, their dates and a
 * count. InvoicesToPrint lists the set between two optional number bounds, in number order.
 * InvoiceStored and MarkInvoicePrinted each act on one invoice by number.
 */
#include "invoicing/printlist.h"

#include "db/db.h"
#include "vb/vb.h"

namespace invoicing {

namespace {

// The condition's only parameter is the house account, so callers bind just that value. Nz makes a
// Null SageACRef compare as "", so such an invoice falls on the account side unless the house
// account is itself "".
QString kindCondition(const PrintChoice& choice)
{
    QString c = choice.cashSales ? QStringLiteral("Nz(SageACRef, '') = ?") : QStringLiteral("Nz(SageACRef, '') <> ?");
    if (choice.newOnly)
        c += QStringLiteral(" AND NOT Printed");
    return c;
}

} // namespace

PrintRange InvoicePrintRange(db::Database& d, const PrintChoice& choice)
{
    const auto row = d.Row(QStringLiteral("SELECT Min(InvoiceNumber) AS Lo, Max(InvoiceNumber) AS Hi, Count(*) AS N FROM Inv_Hdr WHERE ")
                               + kindCondition(choice),
                           {choice.houseAccount});
    PrintRange r;
    // With no matching invoice, Min and Max are Null; a count of 0 returns the default range of
    // zeros and empty dates instead of reading them.
    if (!row || (*row)[QStringLiteral("N")].toLong() == 0)
        return r;
    r.lowest = int32_t((*row)[QStringLiteral("Lo")].toLong());
    r.highest = int32_t((*row)[QStringLiteral("Hi")].toLong());
    r.count = int32_t((*row)[QStringLiteral("N")].toLong());
    // The aggregate row holds only numbers, so each end's date is read separately by its number.
    const auto dateOf = [&d](int32_t n) {
        return d.Value(QStringLiteral("SELECT InvoiceDate FROM Inv_Hdr WHERE InvoiceNumber = ?"), {vb::Variant(n)}).toString();
    };
    r.lowestDate = dateOf(r.lowest);
    r.highestDate = dateOf(r.highest);
    return r;
}

std::unique_ptr<core::RowListing<PrintListRow>> InvoicesToPrint(db::Database& d, const PrintChoice& choice, double from, double to)
{
    // The kind test is written out here rather than taken from kindCondition so the number bounds
    // can sit between it and the Printed test; parameters must follow the same order: house
    // account, then from, then to.
    QString sql = QStringLiteral("SELECT InvoiceNumber, InvoiceDate, SageACRef, ACRef, Printed, Exported FROM Inv_Hdr WHERE ")
        + (choice.cashSales ? QStringLiteral("Nz(SageACRef, '') = ?") : QStringLiteral("Nz(SageACRef, '') <> ?"));
    std::vector<vb::Variant> params{choice.houseAccount};
    // A bound of 0 or less leaves its side open: from 100 and to 0 give only "InvoiceNumber >= ?"
    // with parameters {house account, 100}.
    if (from > 0) {
        sql += QStringLiteral(" AND InvoiceNumber >= ?");
        params.emplace_back(from);
    }
    if (to > 0) {
        sql += QStringLiteral(" AND InvoiceNumber <= ?");
        params.emplace_back(to);
    }
    if (choice.newOnly)
        sql += QStringLiteral(" AND NOT Printed");
    sql += QStringLiteral(" ORDER BY InvoiceNumber");
    // Columns are read by position, so the SELECT order above must match PrintListRow's field
    // order.
    return std::make_unique<core::RowListing<PrintListRow>>(d.OpenRecordset(sql, params), [](db::Recordset& rs) {
        return PrintListRow{int32_t(rs.Fields()[0].toLong()), rs.Fields()[1].toString(), rs.Fields()[2].toString(),
                            rs.Fields()[3].toString(), rs.Fields()[4].toBool(), rs.Fields()[5].toBool()};
    });
}

std::vector<PrintListRow> ListInvoicesToPrint(db::Database& d, const PrintChoice& choice, double from, double to)
{
    return InvoicesToPrint(d, choice, from, to)->next();
}

bool InvoiceStored(db::Database& d, int32_t number)
{
    // A count rather than a row read, so a missing invoice gives 0 and false.
    return d.Value(QStringLiteral("SELECT Count(*) FROM Inv_Hdr WHERE InvoiceNumber = ?"), {vb::Variant(number)}).toLong() > 0;
}

void MarkInvoicePrinted(db::Database& d, int32_t number)
{
    d.Execute(QStringLiteral("UPDATE Inv_Hdr SET Printed = True WHERE InvoiceNumber = ?"), {vb::Variant(number)});
}

} // namespace invoicing
