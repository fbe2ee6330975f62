// The invoice record: a header row of Inv_Hdr, numbered without gaps, and its lines in
// Inv_Items; the orders (So) and weighbridge tickets (Tipping) an invoice takes are marked with
// its number. The writer below is the one place these rows are written from; the caller holds
// the transaction that makes a run all or nothing.
#pragma once

#include "core/rowlisting.h"
#include "vb/variant.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Command;
class Database;
class Recordset;
} // namespace db

namespace invoicing {

struct InvoiceHeader {
    QString invoiceDate; // "dd/mm/yyyy"
    QString address[5]; // Address1 (the name) .. Address5
    QString postCode;
    QString acRef; // the customer the invoice is for
    QString sageAcRef; // the customer's reference in the accounts package
    std::optional<QString> custom; // left unset when there is none
    int32_t soNo = 0; // the order of a one-order invoice; 0 leaves the column alone
    std::optional<int> status; // the payment status; left at the column's default when unset
};

struct InvoiceLine {
    QString date;
    QString skip;
    int32_t soNo = 0;
    QString address;
    double amount = 0; // net
    double vat = 0;
    std::optional<QString> custom; // left unset when there is none
};

class InvoiceWriter {
public:
    explicit InvoiceWriter(db::Database& database);
    ~InvoiceWriter();
    InvoiceWriter(const InvoiceWriter&) = delete;
    InvoiceWriter& operator=(const InvoiceWriter&) = delete;

    // Adds the header and returns its number, the next after the last issued (inside the caller's
    // transaction).
    int32_t AddHeader(const InvoiceHeader& header);
    // Writes the header over the existing one of number (its other columns kept); a number no
    // longer on file is an error.
    void RewriteHeader(int32_t number, const InvoiceHeader& header);
    // Adds a line to invoice number; itemNo counts from 1 within the invoice.
    void AddLine(int32_t number, int itemNo, const InvoiceLine& line);
    // Adds lines, each to its invoice with its own ItemNo, several to a statement.
    struct NumberedLine {
        int32_t number;
        int itemNo;
        InvoiceLine line;
    };
    void AddLines(const std::vector<NumberedLine>& lines);
    // Marks the orders invoiced. Only an order that is still not invoiced is marked: one that
    // another station has invoiced meanwhile is an error, so no order is ever invoiced twice.
    void MarkOrders(const std::vector<int32_t>& soNos, int32_t number, const QString& invDate);
    // The same for the orders of several invoices at once, each with its own invoice's number.
    struct OrderMark {
        int32_t soNo;
        int32_t number;
    };
    void MarkOrders(std::vector<OrderMark> marks, const QString& invDate);
    void MarkOrder(int32_t soNo, int32_t number, const QString& invDate) { MarkOrders({soNo}, number, invDate); }
    // What was paid on a line: its AmtPaid and WriteOffBal as stored.
    struct LinePayment {
        vb::Variant amount;
        vb::Variant writeOff;
    };
    // Takes an order off invoice number: its lines there are kept negated with their old number,
    // and the order keeps that number and date as its old ones and counts as not invoiced. What
    // was paid on those lines is returned in line order and cleared there, for the order's new
    // lines to carry. An order no longer on that invoice is an error.
    std::vector<LinePayment> TakeOrderOff(int32_t soNo, int32_t number);
    // Puts payments taken off an order's old lines on its lines of invoice number, one for one in
    // line order. False, with nothing written, when a payment has no line left to go on.
    bool CarryPayments(int32_t soNo, int32_t number, const std::vector<LinePayment>& payments);
    // Marks a weighbridge ticket with its invoice and its line on it, on the same terms.
    void MarkTicket(int32_t ticket, int32_t number, int itemNo, const QString& invDate);

private:
    db::Database& m_db;
    // The statements a run repeats, prepared at their first use: a header per set of columns
    // given, and lines and marks per number of rows written at once.
    std::unique_ptr<db::Command> m_headers[16];
    std::map<size_t, std::unique_ptr<db::Command>> m_lines;
    std::map<size_t, std::unique_ptr<db::Command>> m_marks;
};

// The lines a text of parts is set out on where each line holds width characters: one part to
// a line and the parts beyond the last line joined onto it with sep, as long as every line fits.
// Otherwise the parts run on from line to line, a part too long for a line carried over onto
// the next (broken at a blank where there is one), so that nothing is lost. Nothing when the
// text does not fit in count lines even so.
std::optional<QStringList> FitLines(const QStringList& parts, int count, int width, const QString& sep);

// The parts of a stored address as an invoice shows them: cut at ",", each trimmed and
// proper-cased; an empty address has none.
QStringList AddressParts(const QString& address);

// The address lines of an invoice header from a stored address: its parts set out by FitLines
// with ", " between parts on a line.
std::optional<QStringList> AddressLines(const QString& address, int count, int width);

// The number the next header will take, found without writing anything (a dummy
// run shows the numbers a real run would give).
int32_t NextInvoiceNumber(db::Database& database);

// The highest invoice number on file, 0 when there is none.
int32_t HighestInvoiceNumber(db::Database& database);

// An invoice number typed as one end of a range (Print and Export Invoices), read as a ticket box
// is (core::WholeTicketNumber): "1,234" is 1234; 0 for an empty box or "0", which bound nothing;
// nothing for any other text ("7x", "7 OR 1=1", "1e3", "1,2"), which names no invoice.
std::optional<int32_t> InvoiceRangeBound(const QString& text);
// What a range box whose text names no invoice is told: "<text> is not an invoice number !", the
// text trimmed of plain blanks only (a no-break space at its end is what is wrong with it).
QString NotAnInvoiceNumber(const QString& typed);

// Every invoice header, newest first, as the invoice look-up lists it (Null as "").
struct InvoiceHeadline {
    QString number;
    QString date; // as stored
    QString acRef;
    QString address1;
    QString address2;
};
std::unique_ptr<core::RowListing<InvoiceHeadline>> InvoicesNewestFirst(db::Database& database);
// The same headlines all at once.
std::vector<InvoiceHeadline> ListInvoicesNewestFirst(db::Database& database);

} // namespace invoicing
