// Paying invoices in full: the outstanding invoices of a date and account range, and the marking
// of chosen invoices paid, which marks their lines paid, the sales order of each ticket on them
// paid, and the invoice header paid with the status the invoice browser reads.
#pragma once

#include "core/rowlisting.h"
#include "vb/variant.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

namespace invoicing {

struct PayListFilter {
    QDate from; // invoice dates, both ends included
    QDate to;
    // Customer references (Inv_Hdr.ACRef, the "A/C" shown), compared as text with both ends
    // included; both empty: every account. Either may be empty on its own.
    QString acFrom;
    QString acTo;
    bool showPaid = false;
};

struct PayListRow {
    int32_t number = 0;
    QString date;
    QString acRef;
    int tickets = 0; // lines that carry a ticket number
    QString details; // Address1 & ", " & Address2
    double amount = 0; // outstanding: the lines' amount plus VAT less what is paid
    bool printed = false;
    bool exported = false;
    bool paid = false;
    QString paidDate;
};

// The reads of PayInvoices: span gives the first and last invoice number of the period (its
// parameters the dates), rows the invoices between them (its parameters those two numbers, the
// dates, then the accounts).
struct PayListReads {
    QString span;
    QString rows;
    std::vector<vb::Variant> dates;
    std::vector<vb::Variant> accounts;
};
PayListReads PayInvoiceReads(const PayListFilter& filter);
// The invoices of the filter by number.
std::unique_ptr<core::RowListing<PayListRow>> PayInvoices(db::Database& database, const PayListFilter& filter);
// The same rows all at once.
std::vector<PayListRow> ListPayInvoices(db::Database& database, const PayListFilter& filter);

// The row of one invoice as the list shows it now; nothing when it is no longer on file.
std::optional<PayListRow> PayInvoiceRow(db::Database& database, int32_t number);

// The distinct customer references of all invoices, trimmed, in order: what the account range
// boxes offer (empty when there is no invoice).
QStringList InvoiceAccountRefs(db::Database& database);

// The dates the date range opens on: the earliest and latest invoice not yet paid; today less
// 7 days for each when every invoice is paid.
std::pair<QDate, QDate> UnpaidInvoiceDates(db::Database& database, const QDate& today);

// Marks the invoices paid in full on date (dd/MM/yyyy), all of them or none: one transaction
// under the system save lock of station. For each ticket on an invoice's lines, the sales order
// of that number is marked paid (its price lines' value, payment status 25) only when it stands
// on this invoice: a weighbridge ticket's number is no sales order's; its customer's balance
// falls by what the order owed, so it stays what Re-calculate Balances makes it. Every line of
// the invoice is set fully paid, and the header gets Paid, PaidDate and Status 25 (Paid). An
// invoice already marked paid (by another station since it was listed) is left as it is stored:
// those are returned.
std::vector<int32_t> MarkInvoicesPaid(db::Database& database, const std::vector<int32_t>& numbers, const QString& date,
                                      const QString& station);

} // namespace invoicing
