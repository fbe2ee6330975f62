// Invoiced tickets: the lines of invoices, one per ticket line, filtered as the ticket browser
// asks, and taking a ticket off its invoice. A ticket taken off keeps its lines with the negated
// invoice number (and the number in OldInvNo), so they drop out of every total of the invoice;
// its order counts as not invoiced again and remembers the invoice in OldInvNo and OldInvDate.
#pragma once

#include "core/rowlisting.h"
#include "vb/variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {
class Database;
}

namespace invoicing {

struct TicketFilter {
    QString firstInvoice; // the number it starts with; no number: no lower bound
    bool withPaid = false; // unticked: only invoices whose status is below Paid (25)
    bool withHouse = false; // ticked: every account, the house account included
    QString account; // one account (SageACRef); ignored with withHouse or when blank
    QString earliest; // earliest invoice date; blank: none
};

struct TicketRow {
    int32_t invoice = 0;
    QString invoiceDate;
    QString account; // SageACRef
    int status = 0; // Inv_Hdr.Status; -1 when it has no value
    bool printed = false;
    bool exported = false;
    QString date; // the line's date
    double amount = 0; // the line's net amount
    QString skip;
    QString address;
    int32_t ticket = 0;
};

// The invoiced ticket lines by invoice and ticket number. houseRef is the house account's
// reference, left out unless the filter asks for it or names it. The earliest date must be a
// date when not blank (refused with std::invalid_argument otherwise).
// Its reads: the headers in order (their parameters params), then the lines of a run of them (the
// run's first and last number).
struct TicketReads {
    QString headers;
    std::vector<vb::Variant> params;
    QString lines;
};
TicketReads InvoicedTicketReads(const TicketFilter& filter, const QString& houseRef);
std::unique_ptr<core::RowListing<TicketRow>> InvoicedTickets(db::Database& database, const TicketFilter& filter,
                                                            const QString& houseRef);

// The accounts invoices are made out to (SageACRef, trimmed), in order, for the browser's list.
QStringList InvoicedAccounts(db::Database& database);

// The "Paid" column's text for an invoice status ("" for 5 or less, above 25, or no value).
QString InvoiceStatusText(int status);

// The "Details" column: the trimmed skip, ": " and the address; the address alone when the skip
// is blank.
QString TicketDetails(const QString& skip, const QString& address);

// Takes ticket off invoice when action is "R" and the invoice number is above 0, in one
// transaction: its lines on that invoice get OldInvNo = invoice and InvoiceNumber = -invoice;
// the order of that number on that invoice gets OldInvNo, OldInvDate (its InvDate) and InvNo 0.
// The invoice header is left as it is. False when nothing was written (the ticket is no longer
// on the invoice).
bool DeInvoiceTicket(db::Database& database, const QString& action, int32_t invoice, int32_t ticket);

} // namespace invoicing
