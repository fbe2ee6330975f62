/*
 * Works out order and invoice values from their stored lines on the Database passed in, with no
 * state shared between calls. GetOrderTotals first confirms the So row exists, then sums Net and
 * VATAmt over SOItems. OrderOwed reads the So row's payment fields and takes PaidAmt from
 * GetOrderTotals with VAT, rounded to 2 places. GetInvoiceTotals counts and sums Inv_Items into
 * one semicolon-separated text. Null amounts add 0 throughout, as the tests show.
 */
#include "refdata/totals.h"

#include "db/db.h"
#include "vb/vb.h"

namespace refdata {

double GetOrderTotals(db::Database& d, int32_t soNo, bool includeVAT)
{
    // Without this check, lines left under a number with no So row would still be totalled.
    if (!d.Row(QStringLiteral("SELECT SoNo FROM So WHERE SoNo = ?"), {vb::Variant(soNo)}))
        return 0;
    auto lines = d.OpenRecordset(QStringLiteral("SELECT Net, VATAmt FROM SOItems WHERE SoNo = ?"),
                                 {vb::Variant(soNo)});
    double net = 0;
    double vat = 0;
    for (; !lines->Eof(); lines->MoveNext()) {
        net += (*lines)["Net"].toDouble();
        vat += (*lines)["VATAmt"].toDouble();
    }
    // The result is not rounded, so 10/3 + 0.005 comes back exactly as summed.
    return includeVAT ? net + vat : net;
}

double OrderOwed(db::Database& d, int32_t soNo)
{
    const auto order = d.Row(QStringLiteral("SELECT PaidAmt, PmtStatus, Cleared, Active FROM So WHERE SoNo = ?"),
                             {vb::Variant(soNo)});
    if (!order)
        return 0;
    // A row is retired only when Cleared trims to "Y" and Active is 0 together. Cleared "Y" with
    // Active 1 still owes.
    const bool retired = (*order)["Cleared"].toString().trimmed() == QLatin1String("Y") && (*order)["Active"].toLong() == 0;
    // An order with no payment status at all is left out, as it always has been.
    const int status = int((*order)["PmtStatus"].toLong());
    // Null is tested on the field itself, so a stored status of 0 is not treated as missing and
    // goes on to be charged.
    if (retired || (*order)["PmtStatus"].isNull() || status == 10 || status == 20)
        return 0;
    // For example, lines worth 144 with 150 paid give -6. Under status 25, -6 is kept and a
    // positive 44 (100 paid) becomes 0.
    const double owed = vb::Round(GetOrderTotals(d, soNo, true) - (*order)["PaidAmt"].toDouble(), 2);
    // Paid in full owes nothing; what was taken beyond the value stays the customer's credit.
    if (status == 25)
        return owed < 0 ? owed : 0.0;
    return owed;
}

QString GetInvoiceTotals(db::Database& d, int32_t invoiceNumber)
{
    auto lines = d.OpenRecordset(QStringLiteral("SELECT Amount, VAT FROM Inv_Items WHERE InvoiceNumber = ?"),
                                 {vb::Variant(invoiceNumber)});
    long count = 0;
    double amount = 0;
    double vat = 0;
    for (; !lines->Eof(); lines->MoveNext()) {
        // Every line is counted, even one whose amounts are all null.
        ++count;
        amount += (*lines)["Amount"].toDouble();
        vat += (*lines)["VAT"].toDouble();
    }
    const QString mask = QStringLiteral("0.00");
    // With no lines the text is "0;0.00;0.00;0.00". The first sum is Amount plus VAT, then each
    // part on its own.
    return QString::number(count) + QLatin1Char(';') + vb::Format(amount + vat, mask) + QLatin1Char(';') + vb::Format(amount, mask) + QLatin1Char(';') + vb::Format(vat, mask);
}

} // namespace refdata
