// The shape every sales-order invoice run has, and what each generator says of its own: which
// orders it takes, where an invoice breaks, whom the invoice is made out to, its lines, the
// date put on the order, and the report it writes. generate.cpp runs the shape once for all.
#pragma once

#include "core/records.h"
#include "invoicing/generate.h"
#include "invoicing/invoice.h"

#include "vb/variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace invoicing::detail {

struct PriceLine {
    QString description;
    double net = 0;
    double vat = 0;
};

struct Customer {
    QString cuRef, bName, bAdr, bPc, acCustRef;
    QString bAdrLines[3]; // BAdr1 .. BAdr3
    bool account = false;
};

struct Order {
    int32_t soNo = 0;
    QString cuRef; // the customer row's reference when there is one, else the order's
    QString orderCuRef; // the order's own reference as stored
    int32_t invNo = 0; // the invoice the order is on, 0 for none
    QString dPc; // the delivery postcode
    QString date; // the order date as stored
    QString delDate; // the delivery date, or the order date when there is none, as text
    QString bName, bAdr, bPc, dAdr, custom;
    QString inOut; // a weighbridge ticket's direction, "I" or "O"
    std::optional<Customer> customer;
    std::vector<PriceLine> lines;
};

// What every rule may read of the run.
struct Context {
    db::Database* db = nullptr; // the run's database
    RunParams params;
    double now = 0; // the time of the run
    double invoiceDate = 0;
    QString invoiceDateText; // "dd/mm/yyyy"
    QString todayText; // "dd/mm/yyyy"
    QString customLabel; // "#Global" CustomLabel
    QString houseRef; // the house account reference
    int addressWidth = 0; // what each of a header's address lines holds
};

// The invoice being filled.
struct Invoice {
    int32_t number = 0;
    InvoiceHeader header;
    int lines = 0; // lines written so far; the next line's ItemNo is lines + 1
    double total = 0; // net plus VAT of its lines
};

struct Selection {
    QString where; // conditions on So added to the shared ones (not invoiced, in the period)
    std::vector<vb::Variant> params;
    QString orderBy;
    QString lineOrder; // the order of an order's price lines (a column of SOItems)
    int32_t alsoInvoice = 0; // orders already on this invoice are taken too (0: none)
    bool invoicedToo = false; // orders on any invoice are taken too (re-invoicing)
    bool tickets = false; // weighbridge tickets (Tipping) instead of orders, each one line, marked with it
};

class Log {
public:
    void add(const QString& line) { m_lines << line; }
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

class Generator {
public:
    virtual ~Generator() = default;

    // The existing invoice the run writes onto (its header rewritten in place), 0 for new invoices.
    virtual int32_t Target() const { return 0; }
    // Whether the run needs both dates of the period (orders) or takes an open limit (tickets).
    virtual bool NeedsPeriod() const { return true; }
    // Whether a run with a period that is not two dates still counts as a run.
    virtual bool RanWithoutPeriod() const = 0;
    // Checks made before anything is read or written; throws RunRefused.
    virtual void Prepare(const Context&) {}
    virtual Selection Select(const Context& c) const = 0;
    // An order the selection found that the run passes over without a trace.
    virtual bool Takes(const Order&) const { return true; }
    // A new invoice starts whenever this changes from one order to the next (case ignored).
    virtual QString InvoiceKey(const Order& o) const = 0;
    virtual InvoiceHeader Header(const Order& first, const Context& c) const = 0;
    virtual InvoiceLine Line(const Order& o, const PriceLine& p, int lineOfOrder, const Context& c) const = 0;
    // The date the order is marked with.
    virtual QString MarkDate(const Context& c) const = 0;

    // The report.
    virtual void LogNothing(Log& log, const Context& c) const = 0;
    virtual void LogStart(Log& log, const Context& c) const = 0;
    virtual void LogOpen(Log&, const Context&, const Invoice&) const {}
    virtual void LogLine(Log& log, const Context& c, const Invoice& inv, const Order& o, const PriceLine& p,
                         int lineOfOrder) const = 0;
    virtual void LogClose(Log& log, const Context& c, const Invoice& inv, bool last) const = 0;
    virtual void LogEnd(Log&, const Context&, int /*invoices*/, double /*grandTotal*/) const {}
    // The notice line after an order (done counts the orders before it); nothing for none.
    virtual std::optional<QString> Notice(const Order&, const Invoice&, int /*done*/) const { return std::nullopt; }
};

std::unique_ptr<Generator> MakeGenerator(GeneratorKind kind);
// The house or the account run again onto invoice number.
std::unique_ptr<Generator> MakeRebuildGenerator(bool house, int32_t number);

// What a real run writes, worked out by Run before the write transaction opens and then written
// by WritePlan in one go, so that the run holds the file's write lock only while it writes.
// New invoices carry the numbers the counter is foreseen to give them.
struct Plan {
    struct Header {
        int32_t number;
        InvoiceHeader header;
        bool rewrite; // the run's target invoice, rewritten in place
    };
    struct TakeOff {
        int32_t soNo, number, oldNumber;
    };
    struct TicketMark {
        int32_t ticket, number;
        int itemNo;
    };
    std::vector<Header> headers;
    std::vector<TakeOff> takeOffs; // orders re-invoiced: taken off their old invoice first
    std::vector<InvoiceWriter::NumberedLine> lines;
    std::vector<TicketMark> tickets;
    std::vector<InvoiceWriter::OrderMark> marks;
    QString markDate;
};

// The run itself. With a plan it writes nothing and fills the plan (the caller holds the save
// lock); without one it is a dummy run.
RunResult Run(Generator& gen, const RunPlace& place, const RunParams& params, const Progress& progress, Plan* plan);

// Writes the plan inside the caller's transaction. False, with the transaction to be rolled
// back, when the headers no longer take the numbers foreseen.
bool WritePlan(db::Database& d, const Plan& plan);

// What a run reads of an order, of its customer's row and of a price line: each field under its
// column, named with its table; the run's statement selects the columns of each in this order.
const core::RecordColumns<Order>& RunOrderColumns();
const core::RecordColumns<Customer>& RunCustomerColumns();
const core::RecordColumns<PriceLine>& RunLineColumns();

// ---- shared by the rules ----

// Address2 .. Address5 of the header from the parts, set out by FitLines: one part to a line
// and a fifth and further parts sharing Address5, or run on over the four lines where a line
// would not hold its parts. Every part is kept.
void FillAddressLines(InvoiceHeader& h, const QStringList& parts, int width);
QString Amount(double value); // "#,###.00"
QString Ticket(int32_t soNo); // "#,###"
QString OrderProgress(const Order& o, int32_t number); // the status line of an order

} // namespace invoicing::detail
