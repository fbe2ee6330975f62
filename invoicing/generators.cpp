// The four sales-order generators: each states only what is its own.
#include "core/text.h"
#include "db/db.h"
#include "invoicing/generator.h"
#include "vb/vb.h"

#include <algorithm>
#include <cmath>

namespace invoicing::detail {

namespace {

using core::PadLeft;
using core::PadRight;
using core::ProperCaseAddress;

// The column heading shared by the order runs' reports, ending in 20 blanks. AccountByCustomer
// draws its rule lines to this width, so changing the text also changes the width of those rules.
const QString kColumns = QStringLiteral(
                             "  Ref       InvNo Itm   Ticket    Date    Details                   Amount Delivery Address")
    + QString(20, QLatin1Char(' '));

// Formats the time of the run held in the context, not the clock. Every heading line of one run
// therefore carries the same stamp, whatever the mask.
QString RunTime(const Context& c, const QString& mask) { return vb::FormatDate(c.now, mask); }

// PadRight and PadLeft with blanks, appended to out.
void AppendPadRight(QString& out, const QString& text, int width)
{
    // Text as long as the width or longer is cut to its first width characters. Shorter text gets
    // blanks after it. For example, "AB" at width 4 gives "AB  ", and "ABCDEF" gives "ABCD". The
    // resize appends the blanks straight into out, with no temporary string.
    if (text.size() >= width) {
        out += QStringView(text).left(width);
    } else {
        out += text;
        out.resize(out.size() + width - text.size(), u' ');
    }
}

void AppendPadLeft(QString& out, const QString& text, int width)
{
    // Text too long keeps its rightmost width characters, so "1234567" at width 6 gives "234567".
    // Shorter text is preceded by blanks, so "42" gives "    42". The blanks go in by resize
    // before the text is appended.
    if (text.size() >= width) {
        out += QStringView(text).right(width);
    } else {
        out.resize(out.size() + width - text.size(), u' ');
        out += text;
    }
}

// An empty reference gives an empty string. A run over all customers then shows no ", Ref:" part
// in its heading.
QString RefPart(const QString& ref) { return ref.isEmpty() ? QString() : QStringLiteral(", Ref: ") + ref; }

// Orders of credit-account customers, or of the others. Asked of each order found, never as the
// list of every such customer's orders: that list is the years behind a period.
QString AccountCondition(bool account)
{
    // Both forms need a Customers row whose CuRef matches the order's. An order whose reference
    // has no customer row meets neither condition, so neither the account runs nor the house runs
    // take it through this filter.
    return account ? QStringLiteral(" AND EXISTS (SELECT * FROM Customers AS A WHERE A.CuRef = So.CuRef AND A.Account)")
                   : QStringLiteral(" AND EXISTS (SELECT * FROM Customers AS A WHERE A.CuRef = So.CuRef AND NOT A.Account)");
}

// The chosen customer and Excl Paid narrow the credit-account runs.
void AddAccountFilters(Selection& s, const Context& c)
{
    // The placeholder is appended to the text and its value to params in the same step. Parameters
    // bind by position, so the values must stay in the order of the "?" marks in where.
    if (c.params.excludePaid)
        s.where += QStringLiteral(" AND NOT So.Paid");
    if (!c.params.customer.isEmpty()) {
        s.where += QStringLiteral(" AND So.CuRef = ?");
        s.params.emplace_back(c.params.customer);
    }
}

// ---- The two runs that bill per order share their report ---------------------------------------

class PerOrderGenerator : public Generator {
public:
    // Each order's number is its own invoice key. The key therefore changes at every order, and
    // each order opens an invoice of its own.
    bool RanWithoutPeriod() const override { return true; }
    QString InvoiceKey(const Order& o) const override { return QString::number(o.soNo); }
    QString MarkDate(const Context& c) const override { return c.invoiceDateText; }

    // The customer's name, address and postcode, the order's where the customer's are missing.
    InvoiceHeader BilledTo(const Order& o, const Context& c) const
    {
        // Without a customer row every field here is empty. Each check below then falls back to
        // the order's own name, address or postcode.
        const Customer cu = o.customer.value_or(Customer());
        InvoiceHeader h;
        h.invoiceDate = c.invoiceDateText;
        h.soNo = o.soNo;
        h.address[0] = cu.bName.isEmpty() ? o.bName : cu.bName;
        // A customer address of one part gives way to the order's billing address, unless that
        // one has no more parts to give.
        QStringList parts = AddressParts(cu.bAdr);
        // For example, a customer address with one part and an order billing address with three
        // parts gives the order's three parts. If the order's address also has only one part, the
        // customer's part is kept. Only an address of exactly one part gives way.
        if (parts.size() == 1) {
            const QStringList orderParts = AddressParts(o.bAdr);
            if (orderParts.size() > 1)
                parts = orderParts;
        }
        FillAddressLines(h, parts, c.addressWidth);
        h.postCode = cu.bPc.isEmpty() ? o.bPc : cu.bPc;
        // cuRef is the customer row's reference when there is a row, else the order's own
        // reference.
        h.acRef = o.cuRef;
        // Custom text goes on the header only when the order has some, with the configured label
        // in front of it.
        if (!o.custom.isEmpty())
            h.custom = c.customLabel + o.custom;
        return h;
    }

    // The position of the price line is not used. Every line of the order repeats the description
    // in skip and the delivery address, and carries the order date rather than the delivery date.
    InvoiceLine Line(const Order& o, const PriceLine& p, int, const Context&) const override
    {
        InvoiceLine l;
        l.date = o.date;
        l.skip = p.description;
        l.soNo = o.soNo;
        l.address = ProperCaseAddress(o.dAdr);
        l.amount = p.net;
        l.vat = p.vat;
        l.custom = o.custom;
        return l;
    }

    void LogNothing(Log& log, const Context& c) const override
    {
        logHeading(log, c);
        log.add(QStringLiteral("Nothing to Invoice!"));
    }

    void LogStart(Log& log, const Context& c) const override
    {
        logHeading(log, c);
        log.add(QString());
        log.add(kColumns);
    }

    void LogLine(Log& log, const Context&, const Invoice& inv, const Order& o, const PriceLine& p,
                 int lineOfOrder) const override
    {
        // Only the order's first price line leads with the customer reference and the invoice
        // number. Later lines leave that lead blank.
        const QString lead = lineOfOrder == 1
            ? QStringLiteral(" ") + PadRight(o.cuRef, 10) + QStringLiteral(" ") + PadLeft(QString::number(inv.number), 6)
            : QString(17, QLatin1Char(' '));
        // Falls back to the billing address when the order has no delivery address.
        const QString address = ProperCaseAddress(o.dAdr.isEmpty() ? o.bAdr : o.dAdr);
        // The Itm column shows the price line's position within its order. Since each invoice here
        // holds one order, this is also its item number on the invoice.
        log.add(lead + QStringLiteral(" ") + PadLeft(QString::number(lineOfOrder), 3) + PadLeft(Ticket(o.soNo), 9)
                + QStringLiteral(" ") + o.date + QStringLiteral(" ") + PadRight(p.description, 20) + QStringLiteral("  ")
                + PadLeft(Amount(p.net + p.vat), 10) + QStringLiteral(" ") + address);
    }

    void LogClose(Log& log, const Context& c, const Invoice& inv, bool) const override
    {
        // A total line is written only for invoices of two or more lines, right-aligned to 74
        // characters. A single line already shows its amount.
        if (inv.lines >= 2)
            log.add(PadLeft(QStringLiteral(" Invoice %1 %2 Total: %3").arg(inv.number).arg(c.invoiceDateText, Amount(inv.total)), 74));
    }

protected:
    // The heading line that tells the two per-order runs apart in the framed block of logHeading.
    virtual QString heading(const Context& c) const = 0;

private:
    void logHeading(Log& log, const Context& c) const
    {
        // A frame of 90 stars encloses the run time and the heading. A dummy run adds 65 blanks
        // and "DUMMY RUN" after the time.
        const QString stars(90, QLatin1Char('*'));
        log.add(QString());
        log.add(stars);
        QString time = RunTime(c, QStringLiteral("dd/MM/yyyy hh:mm"));
        if (c.params.dummy)
            time += QString(65, QLatin1Char(' ')) + QStringLiteral("DUMMY RUN");
        log.add(time);
        log.add(heading(c));
        log.add(stars);
    }
};

// ---- One invoice per credit-account customer ---------------------------------------------------

class AccountByCustomer : public Generator {
public:
    // A run whose period is not two dates does not count as a run, so the form does not keep its
    // log.
    bool RanWithoutPeriod() const override { return false; }

    Selection Select(const Context& c) const override
    {
        Selection s;
        // Sorting by CuRef brings each customer's orders together. Because a new invoice starts
        // only when the key changes, each customer in the run gets one invoice.
        s.where = AccountCondition(true);
        AddAccountFilters(s, c);
        s.orderBy = QStringLiteral("So.CuRef, So.SoNo");
        // Price lines keep their stored item order.
        s.lineOrder = QStringLiteral("SOItems.ItemNo");
        return s;
    }

    QString InvoiceKey(const Order& o) const override { return o.cuRef; }

    // With a customer row, the header takes its name, billing address and postcode. Without one it
    // takes the order's. The custom text comes from the first order of the invoice only, since the
    // header is built from that order.
    InvoiceHeader Header(const Order& o, const Context& c) const override
    {
        InvoiceHeader h;
        h.invoiceDate = c.invoiceDateText;
        const bool found = o.customer.has_value();
        h.address[0] = found ? o.customer->bName : o.bName;
        FillAddressLines(h, AddressParts(found ? o.customer->bAdr : o.bAdr), c.addressWidth);
        h.postCode = found ? o.customer->bPc : o.bPc;
        h.acRef = o.cuRef;
        // Example: with a customer "SMITH" whose AcCustRef is empty, the Sage reference is
        // "SMITH". Without a row, the Sage reference is also the order's cuRef.
        h.sageAcRef = found && !o.customer->acCustRef.isEmpty() ? o.customer->acCustRef : o.cuRef;
        if (!o.custom.isEmpty())
            h.custom = c.customLabel + o.custom;
        return h;
    }

    // For an order with lines "Skip hire" and "Tonnage", the first line puts "Skip hire" in skip
    // and the delivery address in address. The second line leaves skip blank and puts "Tonnage" in
    // address. Every line carries the delivery date.
    InvoiceLine Line(const Order& o, const PriceLine& p, int lineOfOrder, const Context&) const override
    {
        InvoiceLine l;
        l.date = o.delDate;
        l.skip = lineOfOrder == 1 ? p.description : QString();
        l.soNo = o.soNo;
        l.address = lineOfOrder == 1 ? ProperCaseAddress(o.dAdr) : p.description;
        l.amount = p.net;
        l.vat = p.vat;
        l.custom = o.custom;
        return l;
    }

    // Orders are marked with today's date, not the invoice date.
    QString MarkDate(const Context& c) const override { return c.todayText; }

    void LogNothing(Log& log, const Context& c) const override
    {
        log.add(QString());
        log.add(rule('='));
        log.add(RunTime(c, kTimeMask));
        log.add(heading(c));
        log.add((c.params.dummy ? QStringLiteral("Dummy Run: ") : QString()) + QStringLiteral("Nothing to Invoice !"));
        log.add(rule('-'));
    }

    void LogStart(Log& log, const Context& c) const override
    {
        log.add(QString());
        log.add(rule('='));
        if (c.params.dummy) {
            // A dummy run puts its banner after the time, followed by a blank line. A real run
            // shows the time alone.
            log.add(RunTime(c, kTimeMask) + QString(20, QLatin1Char(' ')) + QStringLiteral("**** D U M M Y   R U N ****"));
            log.add(QString());
        } else {
            log.add(RunTime(c, kTimeMask));
        }
        log.add(heading(c));
        log.add(kColumns);
        log.add(rule('-'));
    }

    // Built in one string: a run writes a line per price line.
    void LogLine(Log& log, const Context&, const Invoice& inv, const Order& o, const PriceLine& p,
                 int lineOfOrder) const override
    {
        QString line;
        // Reserving space ahead lets the appends below build the line without repeated growth.
        line.reserve(160);
        // Treats inv.lines as the number of the line being logged. The invoice's first line leads
        // with the customer reference, the invoice number and item 1.
        if (inv.lines == 1) {
            line += u' ';
            AppendPadRight(line, o.cuRef, 10);
            line += u' ';
            AppendPadLeft(line, QString::number(inv.number), 6);
            line += QStringLiteral("   1");
        } else {
            // Later lines blank the 18 lead columns (a blank, the reference in 10, a blank and the
            // invoice number in 6), then give their item number in 3.
            line.resize(18, u' ');
            AppendPadLeft(line, QString::number(inv.lines), 3);
        }
        // The ticket, delivery date and delivery address appear on the invoice's first line and on
        // each order's first price line. Other lines get 21 blanks in place of the ticket and date
        // columns and no address.
        const bool order = inv.lines == 1 || lineOfOrder == 1;
        if (order) {
            AppendPadLeft(line, Ticket(o.soNo), 9);
            line += u' ';
            line += o.delDate;
            line += u' ';
        } else {
            line.resize(line.size() + 21, u' ');
        }
        AppendPadRight(line, p.description, 20);
        line += QStringLiteral("  ");
        AppendPadLeft(line, Amount(p.net + p.vat), 10);
        if (order) {
            line += u' ';
            line += ProperCaseAddress(o.dAdr);
        }
        log.add(line);
    }

    void LogClose(Log& log, const Context& c, const Invoice& inv, bool last) const override
    {
        // A single-line invoice gets no total line. A total of zero or less gets no total line
        // either.
        if (inv.lines < 2)
            return;
        if (inv.total > 0)
            log.add(PadLeft(QStringLiteral("%1 Invoice %2 %3 Total: %4")
                                .arg(inv.header.acRef)
                                .arg(inv.number)
                                .arg(c.invoiceDateText, Amount(inv.total)),
                            74));
        // A blank line separates invoices, but none follows the last one.
        if (!last)
            log.add(QString());
    }

    void LogEnd(Log& log, const Context&, int invoices, double grandTotal) const override
    {
        log.add(QString());
        // The word "Invoice" is used for a count of 0 or 1, and "Invoices" above that. For
        // example, 0 gives "Generated 0 Invoice".
        log.add(PadLeft(QStringLiteral("Generated %1 %2, Grand Total: %3")
                            .arg(invoices)
                            .arg(invoices <= 1 ? QStringLiteral("Invoice") : QStringLiteral("Invoices"), Amount(grandTotal)),
                        74));
    }

    std::optional<QString> Notice(const Order& o, const Invoice& inv, int done) const override
    {
        // done counts the orders before this one. The first order of a run reads " 0.  SMITH,
        // 1042", with 1042 as the invoice number.
        return QStringLiteral(" %1.  %2, %3").arg(done).arg(o.cuRef).arg(inv.number);
    }

private:
    static inline const QString kTimeMask = QStringLiteral("Ddd dd/MM/yyyy hh:mm:ss");
    static QString rule(char c) { return QString(kColumns.size(), QLatin1Char(c)); }
    // Shows the period and customer as typed, and the invoice date as the run worked it out.
    static QString heading(const Context& c)
    {
        return QStringLiteral("Credit Accounts, From: ") + c.params.from + QStringLiteral(", To: ") + c.params.to
            + RefPart(c.params.customer) + QStringLiteral(", Inv Date: ") + c.invoiceDateText;
    }
};

// ---- As by customer, each invoice's orders in order of delivery postcode and address ------------

class AccountByDelivery : public AccountByCustomer {
public:
    Selection Select(const Context& c) const override
    {
        // Keeps the account selection and its filters. Only the sort changes: CuRef stays first,
        // so invoices still break by customer, while each invoice's orders follow delivery
        // postcode and address.
        Selection s = AccountByCustomer::Select(c);
        s.orderBy = QStringLiteral("So.CuRef, So.DPc, So.DAdr, So.SoNo");
        return s;
    }
};

// ---- The chosen orders: one invoice per customer and delivery postcode -----------------------
// Orders already invoiced are taken only when re-invoicing is asked for; each is then taken off
// its old invoice in the same run.

class DeliverySites : public Generator {
public:
    // Does not need a period. The period and customer head the log only; the chosen orders decide
    // what is invoiced.
    bool NeedsPeriod() const override { return false; }
    bool RanWithoutPeriod() const override { return true; }

    void Prepare(const Context& c) override
    {
        const std::vector<int32_t>& orders = c.params.orders;
        // An empty choice is refused before anything is read.
        if (orders.empty())
            throw RunRefused(QStringLiteral("Tick the orders to invoice !"));
        // With re-invoicing asked for, already invoiced orders are allowed and no check is made.
        if (c.params.reinvoice)
            return;
        // Judged on the orders as they are now: an order invoiced since it was listed, here or at
        // another station, is refused like one listed as invoiced.
        constexpr size_t kBatch = 256;
        // Checks at most 256 orders per query to keep the IN list bounded. For example, 600 orders
        // give batches of 256, 256 and 88. A count above zero in any batch refuses the whole run
        // before anything is written.
        for (size_t from = 0; from < orders.size(); from += kBatch) {
            const size_t n = std::min(kBatch, orders.size() - from);
            std::vector<vb::Variant> params(orders.begin() + long(from), orders.begin() + long(from + n));
            // One mark per order in the batch, so 3 orders give "?, ?, ?". n is at least 1 because
            // from stays below the list's size.
            const QString marks = QStringLiteral("?, ").repeated(int(n) - 1) + QStringLiteral("?");
            // A missing count reads as 0.
            if (c.db->Value(QStringLiteral("SELECT Count(*) FROM So WHERE InvNo > 0 AND SoNo IN (%1)").arg(marks), params,
                            vb::Variant(0))
                    .toLong() > 0)
                throw RunRefused(kAlreadyInvoiced);
        }
    }

    Selection Select(const Context& c) const override
    {
        Selection s;
        // With re-invoicing, orders already on an invoice are selected too, to be taken off their
        // old invoice in the same run.
        s.invoicedToo = c.params.reinvoice;
        QStringList marks;
        // One placeholder and one parameter per chosen order, in the order of the list.
        for (const int32_t soNo : c.params.orders) {
            marks << QStringLiteral("?");
            s.params.emplace_back(soNo);
        }
        s.where = QStringLiteral(" AND So.SoNo IN (") + marks.join(QLatin1String(", ")) + QLatin1Char(')');
        // The order the orders were listed in.
        s.orderBy = QStringLiteral("So.CuRef, So.DPc, LCase(So.DAdr), So.SoNo");
        s.lineOrder = QStringLiteral("SOItems.id");
        return s;
    }

    // An order without price lines would make an invoice without lines: it is left as it is.
    bool Takes(const Order& o) const override { return !o.lines.empty(); }

    QString InvoiceKey(const Order& o) const override
    {
        // The key is the order's own reference followed by at most the first 10 characters of the
        // delivery postcode. Two postcodes that agree in those ten characters fall on one invoice.
        return core::StripChars(o.orderCuRef + o.dPc.left(10), QStringLiteral(" "), QStringLiteral("U"));
    }

    // The five address lines are the parts of the order's billing address.
    InvoiceHeader Header(const Order& o, const Context& c) const override
    {
        InvoiceHeader h;
        h.invoiceDate = c.invoiceDateText;
        // A sixth and further parts share Address5, and a part too long runs on: none is lost.
        const QStringList parts = ProperCaseAddress(o.bAdr).split(QLatin1Char(','));
        // When FitLines gives no layout, the first four parts take a line each and the rest share
        // the fifth line, joined by commas. For example, the parts a, b, c, d, e, f give "a", "b",
        // "c", "d" and "e,f".
        const QStringList lines = FitLines(parts, 5, c.addressWidth, QStringLiteral(","))
                                      .value_or(parts.mid(0, 4) << parts.mid(4).join(QLatin1Char(',')));
        // At most five lines are copied. With fewer lines, the remaining header address lines stay
        // empty.
        for (int i = 0; i < 5 && i < lines.size(); ++i)
            h.address[i] = lines[i];
        h.postCode = o.bPc;
        // Uses the order's own reference, not the customer row's.
        h.acRef = o.orderCuRef;
        // The customer's AcCustRef is used as stored, even when empty. Without a customer row the
        // Sage reference is empty, with no fallback to the order's reference.
        h.sageAcRef = o.customer ? o.customer->acCustRef : QString();
        h.custom = o.custom.isEmpty() ? QString() : c.customLabel + o.custom;
        h.status = 5; // outstanding
        return h;
    }

    // Built the same way as the credit-account line, but dated with the order date.
    InvoiceLine Line(const Order& o, const PriceLine& p, int lineOfOrder, const Context&) const override
    {
        InvoiceLine l;
        l.date = o.date;
        l.skip = lineOfOrder == 1 ? p.description : QString();
        l.soNo = o.soNo;
        l.address = lineOfOrder == 1 ? ProperCaseAddress(o.dAdr) : p.description;
        l.amount = p.net;
        l.vat = p.vat;
        l.custom = o.custom;
        return l;
    }

    // Orders are marked with the invoice date.
    QString MarkDate(const Context& c) const override { return c.invoiceDateText; }

    // When nothing is taken, the log shows the heading and column line with nothing under them.
    void LogNothing(Log& log, const Context& c) const override { LogStart(log, c); }

    void LogStart(Log& log, const Context& c) const override
    {
        log.add(QString(70, QLatin1Char('=')));
        log.add(RunTime(c, QStringLiteral("dd/MM/yyyy hh:mm"))
                + (c.params.dummy ? QString(20, QLatin1Char(' ')) + QStringLiteral("D U M M Y   R U N") : QString()));
        // The period and customer appear exactly as typed.
        log.add(QStringLiteral("Paramters, From: ") + c.params.from + QStringLiteral(" to ") + c.params.to
                + QStringLiteral(" | Customer: ") + c.params.customer);
        log.add(QString(70, QLatin1Char('-')));
        log.add(QString());
        log.add(kColumns);
    }

    void LogLine(Log& log, const Context&, const Invoice& inv, const Order& o, const PriceLine& p,
                 int lineOfOrder) const override
    {
        // Every line carries the reference, the invoice number, the item number and the ticket.
        // The description shows in the Details column only on an order's first price line. Later
        // lines put it in the address column instead.
        log.add(QStringLiteral(" ") + PadRight(o.orderCuRef, 10) + QStringLiteral(" ") + PadLeft(QString::number(inv.number), 6)
                + QStringLiteral(" ") + PadLeft(QString::number(inv.lines), 3) + PadLeft(Ticket(o.soNo), 9) + QStringLiteral(" ")
                + o.date + QStringLiteral(" ") + PadRight(lineOfOrder == 1 ? p.description : QString(), 20)
                + QStringLiteral("  ") + PadLeft(Amount(p.net + p.vat), 10) + QStringLiteral(" ")
                + (lineOfOrder == 1 ? ProperCaseAddress(o.dAdr) : p.description));
    }

    void LogClose(Log& log, const Context& c, const Invoice& inv, bool last) const override
    {
        // The total line needs at least two lines and a positive total. A blank line follows each
        // invoice except the last.
        if (inv.lines >= 2 && inv.total > 0)
            log.add(PadLeft(QStringLiteral("# Invoice %1 %2 Total: %3").arg(inv.number).arg(c.invoiceDateText, Amount(inv.total)), 74));
        if (!last)
            log.add(QString());
    }
};

// ---- One invoice per order of a credit-account customer ------------------------------------------

class AccountPerOrder : public PerOrderGenerator {
public:
    Selection Select(const Context& c) const override
    {
        // There is no account condition in the query. Account status is judged in Takes, on the
        // customer row read with each order. Only the Excl Paid and customer filters narrow the
        // query.
        Selection s;
        AddAccountFilters(s, c);
        s.orderBy = QStringLiteral("So.SoNo");
        s.lineOrder = QStringLiteral("SOItems.id");
        return s;
    }

    // Orders of customers without a row or without an account are passed over.
    bool Takes(const Order& o) const override { return o.customer && o.customer->account; }

    InvoiceHeader Header(const Order& o, const Context& c) const override
    {
        // The Sage reference is the customer's AcCustRef as stored, empty when it is empty or
        // there is no row. There is no fallback to cuRef.
        InvoiceHeader h = BilledTo(o, c);
        h.sageAcRef = o.customer ? o.customer->acCustRef : QString();
        return h;
    }

protected:
    // The same heading text as the credit-account run by customer.
    QString heading(const Context& c) const override
    {
        return QStringLiteral("Credit Accounts, From: ") + c.params.from + QStringLiteral(", To: ") + c.params.to
            + RefPart(c.params.customer) + QStringLiteral(", Inv Date: ") + c.invoiceDateText;
    }
};

// ---- One invoice to the house account for all non-account orders -------------------------------

class HouseForPeriod : public Generator {
public:
    bool RanWithoutPeriod() const override { return false; }

    // The house customer is read before anything is written; without it there is no invoice to
    // make out, and the run stops.
    void Prepare(const Context& c) override
    {
        // Reads the house customer before anything is written. Rows are taken in CustomersNo
        // order, so the Sage reference below comes from the first row.
        auto rs = c.db->OpenRecordset(QStringLiteral("SELECT BName, BAdr, BPc, AcCustRef FROM Customers WHERE CuRef = ? "
                                                     "ORDER BY CustomersNo"),
                                      {vb::Variant(c.houseRef)});
        // With no house customer row, the run is refused before anything is written.
        if (rs->Eof())
            throw RunRefused(QStringLiteral("The house account customer, %1, does not exist: nothing was invoiced !").arg(c.houseRef));
        // Starts from an empty header so that nothing is kept from an earlier Prepare on this
        // generator.
        m_house = InvoiceHeader();
        m_house.invoiceDate = c.invoiceDateText;
        m_house.acRef = c.houseRef;
        const QString acCustRef = rs->Fields()[3].isNull() ? QString() : rs->Fields()[3].toString();
        // With more than one row under the house reference, the name reads "Undefined" and the
        // address and postcode stay empty.
        if (rs->RecordCount() > 1) {
            m_house.address[0] = QStringLiteral("Undefined");
        } else {
            m_house.address[0] = text(rs->Fields()[0]);
            FillAddressLines(m_house, AddressParts(text(rs->Fields()[1])), c.addressWidth);
            m_house.postCode = text(rs->Fields()[2]);
        }
        // The Sage reference falls back to the house reference when AcCustRef is empty or null.
        m_house.sageAcRef = acCustRef.isEmpty() ? c.houseRef : acCustRef;
    }

    // Takes every non-account order of the period, with no customer or Excl Paid filter.
    Selection Select(const Context&) const override
    {
        Selection s;
        s.where = AccountCondition(false);
        s.orderBy = QStringLiteral("So.SoNo");
        s.lineOrder = QStringLiteral("SOItems.ItemNo");
        return s;
    }

    // The key never changes, so the whole run makes a single invoice to the house account.
    QString InvoiceKey(const Order&) const override { return QString(); }
    // Every order gets the header prepared in Prepare, so Prepare must run before any header is
    // asked for.
    InvoiceHeader Header(const Order&, const Context&) const override { return m_house; }

    InvoiceLine Line(const Order& o, const PriceLine& p, int lineOfOrder, const Context& c) const override
    {
        InvoiceLine l;
        l.date = o.delDate;
        l.skip = lineOfOrder == 1 ? p.description : QString();
        l.soNo = o.soNo;
        l.address = lineOfOrder == 1 ? ProperCaseAddress(o.dAdr) : p.description;
        l.amount = p.net;
        l.vat = p.vat;
        // Unlike the other runs, the label and custom text go on each line rather than on the
        // header.
        if (!o.custom.isEmpty())
            l.custom = c.customLabel + o.custom;
        return l;
    }

    QString MarkDate(const Context& c) const override { return c.todayText; }

    void LogNothing(Log& log, const Context& c) const override
    {
        log.add(QString());
        log.add(rule('='));
        log.add(RunTime(c, kTimeMask));
        log.add(heading(c));
        log.add((c.params.dummy ? QStringLiteral("Dummy Run: ") : QString()) + QStringLiteral("Type: ") + c.houseRef
                + QStringLiteral(", Nothing to Invoice !"));
        log.add(rule('-'));
        log.add(QString());
        log.add(QStringLiteral("***  No Data  ***"));
    }

    // Opens with the time only. The heading and column line follow in LogOpen, once the invoice's
    // number is known.
    void LogStart(Log& log, const Context& c) const override
    {
        log.add(QString());
        log.add(rule('='));
        log.add(RunTime(c, kTimeMask)
                + (c.params.dummy ? QString(20, QLatin1Char(' ')) + QStringLiteral("**** D U M M Y   R U N ****") : QString()));
    }

    void LogOpen(Log& log, const Context& c, const Invoice& inv) const override
    {
        log.add(QString());
        // The heading names the invoice number, so it is written when the invoice opens.
        log.add(heading(c) + QStringLiteral(", Invoice No: ") + QString::number(inv.number));
        log.add(columns());
        log.add(rule('-'));
    }

    void LogLine(Log& log, const Context&, const Invoice& inv, const Order& o, const PriceLine& p,
                 int lineOfOrder) const override
    {
        // The item number and the ticket and date columns are shared by both kinds of line.
        const QString mid = PadLeft(QString::number(inv.lines), 3) + PadLeft(Ticket(o.soNo), 9) + QStringLiteral(" ") + o.delDate
            + QStringLiteral(" ");
        const QString amount = QStringLiteral("  ") + PadLeft(Amount(p.net + p.vat), 10) + QStringLiteral(" ");
        // The leading blank counts within the 10 columns, so the reference shows at most 9
        // characters. Later lines blank those 11 columns and the skip column, and put the
        // description in the last column.
        if (lineOfOrder == 1)
            log.add(PadRight(QStringLiteral(" ") + o.cuRef, 10) + QStringLiteral(" ") + mid + PadRight(p.description, 20) + amount
                    + ProperCaseAddress(o.dAdr));
        else
            log.add(QString(11, QLatin1Char(' ')) + mid + QString(20, QLatin1Char(' ')) + amount + p.description);
    }

    void LogClose(Log& log, const Context& c, const Invoice& inv, bool) const override
    {
        log.add(QString());
        // A total line is always written, even for a single line or a zero total, right-aligned to
        // 67 characters.
        log.add(PadLeft(QStringLiteral("%1: Invoice %2 %3 Total: %4").arg(c.houseRef).arg(inv.number).arg(c.invoiceDateText, Amount(inv.total)), 67));
    }

    // The notice line is the order's customer reference.
    std::optional<QString> Notice(const Order& o, const Invoice&, int) const override { return o.cuRef; }

protected:
    static inline const QString kTimeMask = QStringLiteral("Ddd dd/MM/yyyy hh:mm:ss");
    static QString columns()
    {
        // The rule lines take the width of this column line, including its 29 trailing blanks.
        return QStringLiteral(" Ref       Itm   Ticket  Del Date  Skip                      Amount Details") + QString(29, QLatin1Char(' '));
    }
    static QString rule(char c) { return QString(columns().size(), QLatin1Char(c)); }
    static QString heading(const Context& c)
    {
        return QStringLiteral("Non Trade Accounts, From: ") + c.params.from + QStringLiteral(", To: ") + c.params.to
            + QStringLiteral(", Ref: ") + c.houseRef + QStringLiteral(", Inv Date: ") + c.invoiceDateText;
    }
    // A null field reads as empty text.
    static QString text(db::Field& f) { return f.isNull() ? QString() : f.toString(); }

    // Set by Prepare and handed out unchanged by Header for every order.
    InvoiceHeader m_house;
};

// ---- One invoice per non-account order, made out to its own customer ----------------------------

class HousePerOrder : public PerOrderGenerator {
public:
    Selection Select(const Context&) const override
    {
        Selection s;
        // Besides the non-account condition, only orders with at least one SOItems row are taken,
        // so no invoice is made without lines.
        s.where = AccountCondition(false) + QStringLiteral(" AND So.SoNo IN (SELECT SoNo FROM SOItems)");
        s.orderBy = QStringLiteral("So.SoNo");
        s.lineOrder = QStringLiteral("SOItems.id");
        return s;
    }

    InvoiceHeader Header(const Order& o, const Context& c) const override
    {
        InvoiceHeader h = BilledTo(o, c);
        // Falls back to the order's cuRef when there is no customer row or its AcCustRef is empty.
        h.sageAcRef = o.customer && !o.customer->acCustRef.isEmpty() ? o.customer->acCustRef : o.cuRef;
        return h;
    }

protected:
    QString heading(const Context& c) const override
    {
        // "Non-Trade", with the chosen customer's reference when one is typed.
        return QStringLiteral("Non-Trade Accounts, From: ") + c.params.from + QStringLiteral(", To: ") + c.params.to
            + RefPart(c.params.customer) + QStringLiteral(", Inv Date: ") + c.invoiceDateText;
    }
};

// ---- The house and the account run again onto an existing invoice ------------------------------
// They take the orders still on the invoice as well as those without one, rewrite the header of
// the number in place and write no custom text.

class RebuildHouse : public HouseForPeriod {
public:
    // The non-zero number is the existing invoice whose header the run rewrites in place.
    explicit RebuildHouse(int32_t number) : m_number(number) {}
    int32_t Target() const override { return m_number; }

    InvoiceLine Line(const Order& o, const PriceLine& p, int lineOfOrder, const Context& c) const override
    {
        // Resetting custom leaves the line with no custom text at all, not just an empty one.
        InvoiceLine l = HouseForPeriod::Line(o, p, lineOfOrder, c);
        l.custom.reset();
        return l;
    }

    // Unlike the house run, this shows neither the type nor the "No Data" lines.
    void LogNothing(Log& log, const Context& c) const override
    {
        log.add(QString());
        log.add(rule('='));
        log.add(RunTime(c, kTimeMask));
        log.add(heading(c));
        log.add((c.params.dummy ? QStringLiteral("Dummy Run: ") : QString()) + QStringLiteral("Nothing to Invoice !"));
        log.add(rule('-'));
    }

private:
    int32_t m_number;
};

// Rebuilds a credit-account invoice onto the given number.
class RebuildAccount : public AccountByCustomer {
public:
    explicit RebuildAccount(int32_t number) : m_number(number) {}
    int32_t Target() const override { return m_number; }

    // Every order of the customer in the period, paid or not, on account or not.
    Selection Select(const Context& c) const override
    {
        Selection s;
        // The only condition is the customer. There is no account condition and no Excl Paid
        // filter.
        s.where = QStringLiteral(" AND So.CuRef = ?");
        s.params.emplace_back(c.params.customer);
        s.orderBy = QStringLiteral("So.CuRef, So.SoNo");
        s.lineOrder = QStringLiteral("SOItems.ItemNo");
        return s;
    }

    // Takes any order whose customer has a row, account or not.
    bool Takes(const Order& o) const override { return o.customer.has_value(); }

    // Made out to the order's billing name and address.
    InvoiceHeader Header(const Order& o, const Context& c) const override
    {
        // There is no custom text on the header, and the address comes from the order, not the
        // customer row.
        InvoiceHeader h;
        h.invoiceDate = c.invoiceDateText;
        h.address[0] = o.bName;
        FillAddressLines(h, AddressParts(o.bAdr), c.addressWidth);
        h.postCode = o.bPc;
        h.acRef = o.cuRef;
        h.sageAcRef = o.customer && !o.customer->acCustRef.isEmpty() ? o.customer->acCustRef : o.cuRef;
        return h;
    }

    InvoiceLine Line(const Order& o, const PriceLine& p, int lineOfOrder, const Context& c) const override
    {
        // Keeps the account run's line and removes its custom text.
        InvoiceLine l = AccountByCustomer::Line(o, p, lineOfOrder, c);
        l.custom.reset();
        return l;
    }

private:
    int32_t m_number;
};

// ---- Weighbridge tickets of customer partners: an invoice per direction and partner ------------

class TicketRun : public Generator {
public:
    // Either limit of the period may be left open.
    bool NeedsPeriod() const override { return false; }
    bool RanWithoutPeriod() const override { return true; }

    // A limit that is typed must be a date.
    void Prepare(const Context& c) override
    {
        // A limit left blank is allowed. A limit that is typed but does not parse is refused, for
        // example "abc" gives "abc is not a date !".
        for (const QString& t : {c.params.from, c.params.to})
            if (!t.trimmed().isEmpty() && !vb::IsDate(t.trimmed()))
                throw RunRefused(QStringLiteral("%1 is not a date !").arg(t.trimmed()));
    }

    Selection Select(const Context& c) const override
    {
        Selection s;
        s.tickets = true;
        if (!c.params.from.trimmed().isEmpty()) {
            s.where += QStringLiteral(" AND CDate(Tipping.[Date]) >= ?");
            // The parse is taken as present because Prepare has already refused any limit that is
            // not a date. floor drops any time of day, so the limit is a whole day.
            s.params.push_back(vb::Variant::fromDate(std::floor(*vb::ParseDate(c.params.from.trimmed()))));
        }
        if (!c.params.to.trimmed().isEmpty()) {
            s.where += QStringLiteral(" AND CDate(Tipping.[Date]) <= ?");
            s.params.push_back(vb::Variant::fromDate(std::floor(*vb::ParseDate(c.params.to.trimmed()))));
        }
        // The partner filter applies only together with a direction. With both directions chosen,
        // the customer reference does not narrow the tickets.
        if (!c.params.direction.isEmpty()) {
            s.where += QStringLiteral(" AND Tipping.InOut = ?");
            s.params.emplace_back(c.params.direction);
            if (!c.params.customer.isEmpty()) {
                s.where += QStringLiteral(" AND Tipping.PartnerRef = ?");
                s.params.emplace_back(c.params.customer);
            }
        }
        return s;
    }

    // The key is the direction followed by the partner reference, for example "I" and "ACME" give
    // "IACME". Goods in and goods out of one partner therefore never share an invoice.
    QString InvoiceKey(const Order& o) const override { return o.inOut + o.cuRef; }

    // Dated today, not with the invoice date. The header takes the customer's three stored address
    // lines as they are, without FillAddressLines. Without a customer row, the name, address and
    // postcode stay empty.
    InvoiceHeader Header(const Order& o, const Context& c) const override
    {
        InvoiceHeader h;
        h.invoiceDate = c.todayText;
        if (o.customer) {
            h.address[0] = o.customer->bName;
            for (int i = 0; i < 3; ++i)
                h.address[i + 1] = o.customer->bAdrLines[i];
            h.postCode = o.customer->bPc;
        }
        h.acRef = o.cuRef;
        h.sageAcRef = o.customer && !o.customer->acCustRef.isEmpty() ? o.customer->acCustRef : o.cuRef;
        return h;
    }

    // Every ticket line is dated today and reads "WBridge" in skip. The description goes in the
    // address column, and no custom text is added.
    InvoiceLine Line(const Order& o, const PriceLine& p, int, const Context& c) const override
    {
        InvoiceLine l;
        l.date = c.todayText;
        l.skip = QStringLiteral("WBridge");
        l.soNo = o.soNo;
        l.address = p.description;
        l.amount = p.net;
        l.vat = p.vat;
        return l;
    }

    QString MarkDate(const Context& c) const override { return c.todayText; }

    void LogNothing(Log& log, const Context& c) const override
    {
        const QString columns = columnLine(c);
        log.add(QString());
        log.add(QString(columns.size(), QLatin1Char('=')));
        log.add(QString());
        log.add(description(c));
        log.add((c.params.dummy ? QStringLiteral("Dummy Run: ") : QString()) + QStringLiteral("Nothing to Invoice !"));
    }

    void LogStart(Log& log, const Context& c) const override
    {
        const QString columns = columnLine(c);
        log.add(QString());
        log.add(QString(columns.size(), QLatin1Char('=')));
        log.add(QString());
        log.add(description(c));
        log.add(columns);
        log.add(QString(columns.size(), QLatin1Char('-')));
    }

    void LogLine(Log& log, const Context&, const Invoice& inv, const Order& o, const PriceLine& p, int) const override
    {
        // "GI" is shown only for "I"; any other direction shows "GO".
        log.add(PadLeft(QString::number(inv.number), 6) + QStringLiteral(" ") + PadLeft(QString::number(inv.lines), 3)
                + (o.inOut == QLatin1String("I") ? QStringLiteral("  GI") : QStringLiteral("  GO")) + QStringLiteral("  ")
                + PadRight(o.cuRef, 10) + PadLeft(QString::number(o.soNo), 8) + QStringLiteral(" ") + o.date
                + QStringLiteral(" ") + PadLeft(Amount(p.net + p.vat), 10));
    }

    void LogClose(Log& log, const Context&, const Invoice& inv, bool last) const override
    {
        // An invoice that is not the last gets a total line when its total is positive, even with
        // one line, then a blank line. The last invoice needs two or more lines as well.
        if (!last) {
            if (inv.total > 0)
                log.add(PadLeft(QStringLiteral("Invoice %1 Total: %2").arg(inv.number).arg(Amount(inv.total)), 55));
            log.add(QString());
        } else if (inv.total > 0 && inv.lines >= 2) {
            // The label pads to 45 characters and the amount to 10, giving the same width of 55 as
            // the other total line.
            log.add(PadLeft(QStringLiteral("Invoice %1 Total: ").arg(inv.number), 45) + PadLeft(Amount(inv.total), 10));
        }
    }

    void LogEnd(Log& log, const Context&, int invoices, double grandTotal) const override
    {
        // "Invoices" is used only for more than one.
        log.add(PadLeft(QStringLiteral("Generated %1 %2, Grand Total: ")
                            .arg(invoices)
                            .arg(invoices > 1 ? QStringLiteral("Invoices") : QStringLiteral("Invoice")),
                        45)
                + PadLeft(Amount(grandTotal), 10));
    }

    std::optional<QString> Notice(const Order& o, const Invoice& inv, int done) const override
    {
        // Numbers the tickets from 1. done counts those before, so the first ticket reads " 1.".
        return QStringLiteral(" %1.  %2, %3").arg(done + 1).arg(o.cuRef).arg(inv.number);
    }

private:
    static QString columnLine(const Context& c)
    {
        // The column line ends with the run's time. Its length sets the width of the rule lines.
        return QStringLiteral(" InvNo Itm Type Ref        Ticket    Date        Amount   ")
            + RunTime(c, QStringLiteral("Ddd dd/MM/yyyy hh:mm:ss"));
    }
    static QString description(const Context& c)
    {
        QString d;
        // Parts appear only for limits that were typed. With only the upper limit typed, the text
        // starts with ", To:".
        if (!c.params.from.isEmpty())
            d += QStringLiteral("From: ") + c.params.from;
        if (!c.params.to.isEmpty())
            d += QStringLiteral(", To: ") + c.params.to;
        // With no direction, the text returns before the Ref part. This matches Select, which
        // ignores the partner reference in that case.
        if (c.params.direction == QLatin1String("I"))
            d += QStringLiteral(", Type: Goods In");
        else if (c.params.direction == QLatin1String("O"))
            d += QStringLiteral(", Type: Goods Out");
        else
            return d + QStringLiteral(", Type: Goods In & Out");
        if (!c.params.customer.isEmpty())
            d += QStringLiteral(", Ref: ") + c.params.customer;
        return d;
    }
};

} // namespace

std::unique_ptr<Generator> MakeRebuildGenerator(bool house, int32_t number)
{
    // Picks the house rebuild when asked, otherwise the account rebuild, both writing onto the
    // given number.
    if (house)
        return std::make_unique<RebuildHouse>(number);
    return std::make_unique<RebuildAccount>(number);
}

std::unique_ptr<Generator> MakeGenerator(GeneratorKind kind)
{
    // Maps each kind to its generator. AccountByDelivery reuses AccountByCustomer with its own
    // sort.
    switch (kind) {
    case GeneratorKind::AccountByCustomer:
        return std::make_unique<AccountByCustomer>();
    case GeneratorKind::AccountPerOrder:
        return std::make_unique<AccountPerOrder>();
    case GeneratorKind::HouseForPeriod:
        return std::make_unique<HouseForPeriod>();
    case GeneratorKind::HousePerOrder:
        return std::make_unique<HousePerOrder>();
    case GeneratorKind::Tickets:
        return std::make_unique<TicketRun>();
    case GeneratorKind::AccountByDelivery:
        return std::make_unique<AccountByDelivery>();
    case GeneratorKind::DeliverySites:
        return std::make_unique<DeliverySites>();
    }
    // Reached only for a value outside the listed kinds; the caller then gets no generator.
    return nullptr;
}

} // namespace invoicing::detail
