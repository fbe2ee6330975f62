#include "invoicing/generate.h"

#include "core/records.h"
#include "core/savelock.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/busy.h"
#include "db/db.h"
#include "invoicing/generator.h"
#include "invoicing/rebuild.h"
#include "vb/vb.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace invoicing {

using namespace detail;

GeneratorKind GeneratorFor(bool creditAccounts, bool perOrder)
{
    if (creditAccounts)
        return perOrder ? GeneratorKind::AccountPerOrder : GeneratorKind::AccountByCustomer;
    return perOrder ? GeneratorKind::HousePerOrder : GeneratorKind::HouseForPeriod;
}

namespace detail {

void FillAddressLines(InvoiceHeader& h, const QStringList& parts, int width)
{
    for (int i = 1; i < 5; ++i)
        h.address[i].clear();
    // Lines that cannot hold the address even run on are written as they come, and the run is
    // refused when the header is written.
    const QStringList lines =
        FitLines(parts, 4, width, QStringLiteral(", ")).value_or(parts.mid(0, 3) << parts.mid(3).join(QStringLiteral(", ")));
    for (int i = 0; i < lines.size() && i < 4; ++i)
        h.address[i + 1] = lines[i];
}

QString Amount(double value)
{
    // A run formats the same few prices over and over.
    static QHash<double, QString> seen;
    if (const auto it = seen.constFind(value); it != seen.constEnd())
        return *it;
    if (seen.size() >= 4096)
        seen.clear();
    return *seen.insert(value, vb::Format(value, QStringLiteral("#,###.00")));
}

QString Ticket(int32_t soNo)
{
    if (soNo <= 0)
        return vb::Format(double(soNo), QStringLiteral("#,###"));
    QString digits = QString::number(soNo);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return digits;
}

QString OrderProgress(const Order& o, int32_t number)
{
    return QStringLiteral("Processing Order : %1/%2 - Current Inv No. %3").arg(o.soNo).arg(o.cuRef).arg(number);
}

} // namespace detail

namespace {

QString Text(const vb::Variant& v) { return v.isNullOrEmpty() ? QString() : v.toString(); }

// Money columns may hold Null: that is nothing.
double Money(const vb::Variant& v) { return v.isNullOrEmpty() ? 0.0 : v.toDouble(); }

std::optional<double> DateOf(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return vb::ParseDate(text);
}

// A "#Global" setting read without adding rows: a dummy run writes nothing.
QString GlobalSetting(db::Database& d, const QString& key)
{
    const QString v = core::GetOptFrom(d, QStringLiteral("#Global"), key);
    return v.isEmpty() ? core::GetOptFrom(d, QStringLiteral("#"), key) : v;
}

// The save lock for a real run, released when the run ends however it ends.
class SaveLockHold {
public:
    explicit SaveLockHold(const RunPlace& place) : m_place(place) { core::SetSystemLock(m_place.db, m_place.station); }
    ~SaveLockHold()
    {
        if (m_released)
            return;
        try {
            core::ClearSystemLock(m_place.db, m_place.station);
        } catch (...) {
        }
    }
    SaveLockHold(const SaveLockHold&) = delete;
    SaveLockHold& operator=(const SaveLockHold&) = delete;

    // Commits the run's transaction with the lock's release in it: the run's rows and the free
    // lock become visible together, at the cost of one write to the file instead of two. A
    // failed commit rolls both back, and the lock is then cleared on its own as before.
    void CommitWith(db::Transaction& tx)
    {
        const bool freed = core::ReleaseSystemLockWith(m_place.db, m_place.station);
        tx.Commit();
        m_released = freed;
    }

private:
    const RunPlace& m_place;
    bool m_released = false;
};

} // namespace

namespace detail {

const core::RecordColumns<Order>& RunOrderColumns()
{
    static const core::RecordColumns<Order> columns = {
        {"So.SoNo", &Order::soNo}, {"So.CuRef", &Order::cuRef}, {"So.[Date]", &Order::date},
        {"So.DDate", &Order::delDate}, {"So.BName", &Order::bName}, {"So.BAdr", &Order::bAdr},
        {"So.BPc", &Order::bPc}, {"So.DAdr", &Order::dAdr}, {"So.Custom", &Order::custom},
        {"So.DPc", &Order::dPc}, {"So.InvNo", &Order::invNo},
    };
    return columns;
}

const core::RecordColumns<Customer>& RunCustomerColumns()
{
    static const core::RecordColumns<Customer> columns = {
        {"Customers.CuRef", &Customer::cuRef}, {"Customers.BName", &Customer::bName},
        {"Customers.BAdr", &Customer::bAdr},   {"Customers.BPc", &Customer::bPc},
        {"Customers.AcCustRef", &Customer::acCustRef}, {"Customers.Account", &Customer::account},
    };
    return columns;
}

const core::RecordColumns<PriceLine>& RunLineColumns()
{
    static const core::RecordColumns<PriceLine> columns = {
        {"SOItems.Description", &PriceLine::description}, {"SOItems.Net", &PriceLine::net},
        {"SOItems.VatAmt", &PriceLine::vat},
    };
    return columns;
}

} // namespace detail

namespace {

template <class Rec>
QString SelectList(const core::RecordColumns<Rec>& columns)
{
    return core::DeclaredColumns(columns).join(QLatin1String(", "));
}

// The fields of a block from the row, the block's first column at first.
template <class Rec>
void ReadColumns(Rec& rec, const db::RowView& r, int first, const core::RecordColumns<Rec>& columns)
{
    for (size_t i = 0; i < columns.size(); ++i)
        core::detail::setField(rec, columns[i], r.Value(first + int(i)));
}

// The orders with their price lines and customer rows, in one query: a row per price line and
// customer row of the order's reference (one for an order without either). The rows come in the
// rule's order of orders, which ends with the order number, so an order's rows come together;
// its lines are put in the rule's line order here, which spares the query a sort of every row,
// and its customer is the first row of the reference, as a look-up by reference finds it.
std::vector<Order> LoadOrders(db::Database& d, const Selection& s, bool period)
{
    QStringList shared;
    // Nz: the orders not yet invoiced are most of a firm's history, so this must not be the index
    // the rows are found by when a period is given.
    if (!s.invoicedToo)
        shared << QStringLiteral("(Nz(So.InvNo, 0) = 0")
                + (s.alsoInvoice != 0 ? QStringLiteral(" OR So.InvNo = %1").arg(s.alsoInvoice) : QString()) + QLatin1Char(')');
    // The delivery date, the order date when there is none: written as two ranges so that each
    // searches its date index, and asked as the tickets of the period, so that the orders are
    // found by their dates and not by an index that holds the whole history in the rule's order.
    std::vector<vb::Variant> params = s.params;
    if (period) {
        shared << QStringLiteral("So.SoNo IN (SELECT P.SoNo FROM So AS P WHERE CDate(P.DDate) Between ? AND ? OR ((P.DDate = '' Or "
                                 "P.DDate Is Null) AND CDate(P.[Date]) Between ? AND ?))");
        params.insert(params.begin() + 2, params.begin(), params.begin() + 2);
    }
    QString where = shared.join(QLatin1String(" AND ")) + s.where;
    if (shared.isEmpty() && where.startsWith(QLatin1String(" AND ")))
        where = where.mid(5);
    // Each block's columns are selected in its declaration's order and read back from there; the
    // line's counter, the customer's number and the line order's key come after them.
    const int customerAt = int(RunOrderColumns().size());
    const int lineAt = customerAt + int(RunCustomerColumns().size());
    const int idAt = lineAt + int(RunLineColumns().size());
    const int customerNoAt = idAt + 1;
    const int keyAt = customerNoAt + 1;
    const QString sql = QStringLiteral("SELECT ") + SelectList(RunOrderColumns()) + QStringLiteral(", ")
        + SelectList(RunCustomerColumns()) + QStringLiteral(", ") + SelectList(RunLineColumns())
        + QStringLiteral(", SOItems.id, Customers.CustomersNo, ") + s.lineOrder
        + QStringLiteral(" FROM (So LEFT JOIN SOItems ON SOItems.SoNo = So.SoNo) LEFT JOIN Customers ON Customers.CuRef = So.CuRef "
                         "WHERE ")
        + where + QStringLiteral(" ORDER BY ") + s.orderBy;

    // The lines of the order being read, with their place in the rule's line order.
    struct Pending {
        bool keyNull; // Null comes first, as SQL sorts it
        double key;
        int64_t id;
        PriceLine line;
    };
    std::vector<Pending> pending;
    int64_t customerNo = 0;
    std::vector<Order> orders;
    auto finish = [&] {
        if (orders.empty())
            return;
        std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
            if (a.keyNull != b.keyNull)
                return a.keyNull;
            if (a.key != b.key)
                return a.key < b.key;
            return a.id < b.id;
        });
        std::vector<PriceLine>& lines = orders.back().lines;
        for (size_t i = 0; i < pending.size(); ++i)
            if (i == 0 || pending[i].id != pending[i - 1].id) // the same line beside another customer row
                lines.push_back(std::move(pending[i].line));
        pending.clear();
    };
    // Straight from the statement: a run reads thousands of rows once, in order.
    d.ReadRows(sql, params, [&](const db::RowView& r) {
        const auto soNo = int32_t(r.Long(0));
        if (orders.empty() || orders.back().soNo != soNo) {
            finish();
            Order o;
            ReadColumns(o, r, 0, RunOrderColumns());
            o.orderCuRef = o.cuRef;
            // The delivery date as the run writes it; the order date when there is none.
            if (o.delDate.isEmpty()) {
                o.delDate = o.date;
            } else if (const auto serial = vb::ParseDate(o.delDate)) {
                o.delDate = vb::FormatDate(*serial, QStringLiteral("dd/MM/yyyy"));
            }
            orders.push_back(std::move(o));
        }
        Order& o = orders.back();
        if (!r.IsNull(customerAt) && (!o.customer || r.Long(customerNoAt) < customerNo)) {
            Customer c;
            ReadColumns(c, r, customerAt, RunCustomerColumns());
            o.cuRef = c.cuRef;
            o.customer = std::move(c);
            customerNo = r.Long(customerNoAt);
        }
        if (!r.IsNull(idAt)) {
            const int64_t id = r.Long(idAt);
            if (pending.empty() || pending.back().id != id) {
                PriceLine line;
                ReadColumns(line, r, lineAt, RunLineColumns());
                pending.push_back({r.IsNull(keyAt), r.Number(keyAt), id, std::move(line)});
            }
        }
    });
    finish();
    return orders;
}

// The weighbridge tickets of customer partners not yet invoiced, with a net weight, each as an
// order of one line, with the partner's customer row.
std::vector<Order> LoadTickets(db::Database& d, const Selection& s)
{
    auto rs = d.OpenRecordset(
        QStringLiteral("SELECT Tipping.ID, Tipping.[Date], Tipping.InOut, Tipping.PartnerRef, Tipping.MatCode, Tipping.MatDesc, "
                       "Tipping.DocDesc, Tipping.RegNo, Tipping.TChrg, Tipping.DChrg, Tipping.VATAmt, Customers.CuRef, "
                       "Customers.BName, Customers.BAdr1, Customers.BAdr2, Customers.BAdr3, Customers.BPc, Customers.AcCustRef "
                       "FROM Tipping LEFT JOIN Customers ON Customers.CuRef = Tipping.PartnerRef "
                       "WHERE Tipping.InvNo < 1 AND Tipping.PartnerRef <> '' AND Tipping.NetWeight > 0 AND Tipping.PType = 'C'")
            + s.where + QStringLiteral(" ORDER BY Tipping.InOut, Tipping.PartnerRef, Tipping.ID, Customers.CustomersNo"),
        s.params);
    std::vector<Order> tickets;
    for (; !rs->Eof(); rs->MoveNext()) {
        auto v = [&](int i) { return Text(rs->Fields()[i].Value()); };
        const auto id = int32_t(rs->Fields()[0].toLong());
        if (!tickets.empty() && tickets.back().soNo == id)
            continue; // a second customer row of the same reference
        Order t;
        t.soNo = id;
        t.date = v(1);
        t.delDate = t.date;
        t.inOut = v(2);
        t.cuRef = v(3);
        QString text = t.date + (t.inOut == QLatin1String("I") ? QStringLiteral(" Goods In: ") : QStringLiteral(" Goods Out: "))
            + v(4) + QStringLiteral(", ") + v(5);
        if (!v(6).isEmpty())
            text += QStringLiteral(", ") + v(6);
        text += QStringLiteral(", ") + v(7).toUpper();
        if (!rs->Fields()[11].isNull()) {
            Customer c;
            c.cuRef = v(11);
            c.bName = v(12);
            for (int i = 0; i < 3; ++i)
                c.bAdrLines[i] = v(13 + i);
            c.bPc = v(16);
            c.acCustRef = v(17);
            t.customer = std::move(c);
        }
        t.lines.push_back({text, Money(rs->Fields()[8].Value()) + Money(rs->Fields()[9].Value()), Money(rs->Fields()[10].Value())});
        tickets.push_back(std::move(t));
    }
    return tickets;
}

// What each text column of a header and of a line holds, read from the tables, so that a text
// too long for its column refuses the run with the customer and the column named instead of
// failing in the write.
class TextRoom {
public:
    explicit TextRoom(db::Database& d)
    {
        for (const auto& [table, columns] :
             {std::pair{QStringLiteral("Inv_Hdr"), &m_header}, std::pair{QStringLiteral("Inv_Items"), &m_line}}) {
            db::Fields& fields = d.TableDefs()[table].Fields();
            for (int i = 0; i < fields.Count(); ++i)
                if (fields[i].Type() == db::dbText)
                    (*columns)[fields[i].Name()] = fields[i].Size();
        }
    }

    int Of(const QString& headerColumn) const { return m_header.value(headerColumn); }

    void Check(const InvoiceHeader& h) const
    {
        const QString ref = h.acRef;
        check(m_header, QStringLiteral("Inv_Hdr"), ref, {{QStringLiteral("InvoiceDate"), h.invoiceDate},
                                                         {QStringLiteral("Address1"), h.address[0]},
                                                         {QStringLiteral("Address2"), h.address[1]},
                                                         {QStringLiteral("Address3"), h.address[2]},
                                                         {QStringLiteral("Address4"), h.address[3]},
                                                         {QStringLiteral("Address5"), h.address[4]},
                                                         {QStringLiteral("PostCode"), h.postCode},
                                                         {QStringLiteral("ACRef"), h.acRef},
                                                         {QStringLiteral("SageACRef"), h.sageAcRef},
                                                         {QStringLiteral("Custom"), h.custom.value_or(QString())}});
    }

    void Check(const InvoiceLine& l, const QString& cuRef) const
    {
        check(m_line, QStringLiteral("Inv_Items"), cuRef,
              {{QStringLiteral("Date"), l.date},
               {QStringLiteral("Skip"), l.skip},
               {QStringLiteral("Address"), l.address},
               {QStringLiteral("Custom"), l.custom.value_or(QString())}});
    }

private:
    static void check(const QHash<QString, int>& room, const QString& table, const QString& cuRef,
                      std::initializer_list<std::pair<QString, QString>> texts)
    {
        for (const auto& [column, text] : texts) {
            const int width = room.value(column, -1);
            if (width >= 0 && text.size() > width)
                throw RunRefused(QStringLiteral("Customer %1: the text for %2.%3 has %4 characters, more than the %5 it holds: "
                                                "nothing was invoiced !")
                                     .arg(cuRef, table, column)
                                     .arg(text.size())
                                     .arg(width));
        }
    }

    QHash<QString, int> m_header;
    QHash<QString, int> m_line;
};

} // namespace

RunResult Generate(const RunPlace& place, GeneratorKind kind, const RunParams& params, const Progress& progress)
{
    const std::unique_ptr<Generator> gen = MakeGenerator(kind);
    if (gen->NeedsPeriod() && (!DateOf(params.from) || !DateOf(params.to))) {
        RunResult result;
        result.ran = gen->RanWithoutPeriod();
        return result;
    }
    if (params.dummy)
        return Run(*gen, place, params, progress, nullptr);
    // Under the save lock no other station saves an order or runs invoices, so the run is worked
    // out first and only its writes hold the file; the lock is let go with their commit.
    db::Database& d = place.db;
    SaveLockHold lock(place);
    // Other stations' waits name it.
    const db::BusyWork work(d.Name(), QStringLiteral("the invoice run on station %1").arg(place.station));
    Plan plan;
    RunResult result = Run(*gen, place, params, progress, &plan);
    {
        db::Transaction tx(d);
        if (WritePlan(d, plan)) {
            lock.CommitWith(tx);
            return result;
        }
    }
    // The numbers moved meanwhile (a path that adds invoices without the lock): the run is
    // worked out again inside the transaction, where nothing can move it.
    db::Transaction tx(d);
    plan = Plan();
    result = Run(*gen, place, params, progress, &plan);
    if (!WritePlan(d, plan))
        throw db::DbError(QStringLiteral("The invoice numbers changed during the run: nothing was invoiced."));
    lock.CommitWith(tx);
    return result;
}

namespace detail {

bool WritePlan(db::Database& d, const Plan& plan)
{
    InvoiceWriter writer(d);
    for (const Plan::Header& h : plan.headers) {
        if (h.rewrite)
            writer.RewriteHeader(h.number, h.header);
        else if (writer.AddHeader(h.header) != h.number)
            return false;
    }
    std::vector<std::vector<InvoiceWriter::LinePayment>> paid;
    for (const Plan::TakeOff& t : plan.takeOffs)
        paid.push_back(writer.TakeOrderOff(t.soNo, t.oldNumber));
    writer.AddLines(plan.lines);
    for (const Plan::TicketMark& t : plan.tickets)
        writer.MarkTicket(t.ticket, t.number, t.itemNo, plan.markDate);
    // What was paid on a re-invoiced order's old lines goes onto its new ones.
    for (size_t i = 0; i < plan.takeOffs.size(); ++i)
        if (!writer.CarryPayments(plan.takeOffs[i].soNo, plan.takeOffs[i].number, paid[i]))
            throw RunRefused(QStringLiteral("Ticket %1 has a payment on invoice %2 that its new lines cannot carry: nothing was "
                                            "invoiced !")
                                 .arg(plan.takeOffs[i].soNo)
                                 .arg(plan.takeOffs[i].oldNumber));
    if (!plan.marks.empty())
        writer.MarkOrders(plan.marks, plan.markDate);
    return true;
}

RunResult Run(Generator& g, const RunPlace& place, const RunParams& params, const Progress& progress, Plan* plan)
{
    db::Database& d = place.db;
    Generator* gen = &g;
    RunResult result;
    const auto from = DateOf(params.from);
    const auto to = DateOf(params.to);
    if (gen->NeedsPeriod() && (!from || !to)) {
        result.ran = gen->RanWithoutPeriod();
        return result;
    }
    Context c;
    c.db = &d;
    c.params = params;
    c.now = params.now != 0 ? params.now : vb::Now();
    const double today = std::floor(c.now);
    c.invoiceDate = DateOf(params.invoiceDate).value_or(today);
    c.invoiceDateText = vb::FormatDate(c.invoiceDate, QStringLiteral("dd/MM/yyyy"));
    c.todayText = vb::FormatDate(today, QStringLiteral("dd/MM/yyyy"));
    c.customLabel = GlobalSetting(d, QStringLiteral("CustomLabel"));
    c.houseRef = place.houseRef.isEmpty() ? QStringLiteral("HOUSE") : place.houseRef;
    const TextRoom room(d);
    c.addressWidth = room.Of(QStringLiteral("Address2"));

    gen->Prepare(c);

    Selection s = gen->Select(c);
    s.alsoInvoice = gen->Target();
    if (gen->NeedsPeriod())
        s.params.insert(s.params.begin(), {vb::Variant::fromDate(std::floor(*from)), vb::Variant::fromDate(std::floor(*to))});
    // The orders are read under the save lock: no other station takes or changes them from here on,
    // and the marks are written only on orders still as they were read.
    const std::vector<Order> orders = s.tickets ? LoadTickets(d, s) : LoadOrders(d, s, gen->NeedsPeriod());

    Log log;
    if (orders.empty()) {
        gen->LogNothing(log, c);
        result.ran = true;
        result.log = log.lines();
        return result;
    }
    gen->LogStart(log, c);
    int32_t next = gen->Target() == 0 ? NextInvoiceNumber(d) : 0;
    if (plan)
        plan->markDate = gen->MarkDate(c);
    Invoice inv;
    bool open = false;
    QString key;
    double grand = 0;
    int invoices = 0; // a run onto one number counts an invoice per break too
    int done = 0;
    auto closeInvoice = [&](bool last) { gen->LogClose(log, c, inv, last); };
    for (const Order& o : orders) {
        if (!gen->Takes(o))
            continue;
        const QString k = gen->InvoiceKey(o);
        if (!open || k.compare(key, Qt::CaseInsensitive) != 0) {
            if (open)
                closeInvoice(false);
            inv = Invoice();
            inv.header = gen->Header(o, c);
            room.Check(inv.header);
            inv.number = gen->Target() != 0 ? gen->Target() : next++;
            if (plan)
                plan->headers.push_back({inv.number, inv.header, gen->Target() != 0});
            ++invoices;
            if (result.invoices.empty() || result.invoices.back() != inv.number)
                result.invoices.push_back(inv.number);
            gen->LogOpen(log, c, inv);
            open = true;
            key = k;
        }
        if (progress.status)
            progress.status(OrderProgress(o, inv.number));
        // Re-invoiced: off its old invoice, in the same transaction as the new one; what was paid
        // goes onto its new lines.
        if (plan && s.invoicedToo && o.invNo > 0)
            plan->takeOffs.push_back({o.soNo, inv.number, o.invNo});
        int lineOfOrder = 0;
        for (const PriceLine& p : o.lines) {
            ++lineOfOrder;
            ++inv.lines;
            inv.total += p.net + p.vat;
            grand += p.net + p.vat;
            InvoiceLine line = gen->Line(o, p, lineOfOrder, c);
            room.Check(line, o.cuRef);
            if (plan) {
                plan->lines.push_back({inv.number, inv.lines, std::move(line)});
                if (s.tickets)
                    plan->tickets.push_back({o.soNo, inv.number, inv.lines});
            }
            gen->LogLine(log, c, inv, o, p, lineOfOrder);
        }
        if (plan && !s.tickets)
            plan->marks.push_back({o.soNo, inv.number});
        if (progress.notice)
            if (const auto n = gen->Notice(o, inv, done))
                progress.notice(*n);
        ++done;
    }
    if (open)
        closeInvoice(true);
    gen->LogEnd(log, c, invoices, grand);
    result.ran = true;
    result.log = log.lines();
    return result;
}

} // namespace detail

std::optional<LoadedInvoice> FindInvoiceToRebuild(db::Database& d, int32_t number)
{
    if (number <= 0)
        return std::nullopt;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT Inv_Hdr.InvoiceDate, Customers.BName, Inv_Hdr.ACRef FROM Inv_Hdr "
                                             "INNER JOIN Customers ON Inv_Hdr.ACRef = Customers.CuRef "
                                             "WHERE InvoiceNumber = ?"),
                              {vb::Variant(number)});
    if (rs->Eof())
        return std::nullopt;
    return LoadedInvoice{Text(rs->Fields()[2].Value()), Text(rs->Fields()[0].Value()), Text(rs->Fields()[1].Value())};
}

RunResult RebuildInvoice(const RunPlace& place, const RebuildParams& params, const Progress& progress)
{
    const int32_t n = params.number;
    if (n <= 0)
        throw RunRefused(QStringLiteral("Choose the invoice to recreate !"));
    // Without a period or a customer the run would strip the invoice and put nothing, or every
    // customer's orders, back on it.
    if (params.from.trimmed().isEmpty() || params.to.trimmed().isEmpty())
        throw RunRefused(QStringLiteral("Enter the period to recreate the invoice from, From: and To: !"));
    for (const QString& t : {params.from, params.to, params.invoiceDate})
        if (!t.trimmed().isEmpty() && !vb::IsDate(t.trimmed()))
            throw RunRefused(QStringLiteral("%1 is not a date !").arg(t.trimmed()));
    if (params.customer.trimmed().isEmpty())
        throw RunRefused(QStringLiteral("Enter the customer of the invoice !"));

    db::Database& d = place.db;
    std::optional<SaveLockHold> lock;
    std::optional<db::Transaction> tx;
    if (!params.dummy) {
        lock.emplace(place);
        tx.emplace(d);
    }
    if (d.Value(QStringLiteral("SELECT Count(*) FROM Inv_Hdr WHERE InvoiceNumber = ?"), {vb::Variant(n)}, vb::Variant(0)).toLong() == 0)
        throw RunRefused(QStringLiteral("Invoice %1 is not on file !").arg(n));
    // Recreating deletes every line of the number: the lines of weighbridge tickets would go while
    // the tickets stay marked with it.
    if (d.Value(QStringLiteral("SELECT Count(*) FROM Tipping WHERE InvNo = ?"), {vb::Variant(n)}, vb::Variant(0)).toLong() != 0)
        throw RunRefused(QStringLiteral("Invoice %1 holds weighbridge tickets and cannot be recreated from orders !").arg(n));

    const double now = params.now != 0 ? params.now : vb::Now();
    QStringList log;
    log << QString() << QString(60, QLatin1Char('='))
        << vb::FormatDate(now, QStringLiteral("Ddd dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" Inv: ") + QString::number(n)
            + QStringLiteral(" ") + params.loaded.invoiceDate + QStringLiteral(" ") + params.loaded.acRef + QStringLiteral(": ")
            + params.loaded.name
        << QStringLiteral("      Clearing Tickets Previously Associated with this Invoice.");

    QStringList tickets;
    {
        auto rs = d.OpenRecordset(QStringLiteral("SELECT SoNo FROM So WHERE InvNo = ? ORDER BY SoNo"), {vb::Variant(n)});
        for (; !rs->Eof(); rs->MoveNext())
            tickets << QString::number(rs->Fields()[0].toLong());
    }
    // What was paid on each order's lines, in line order, to be put on its new lines.
    std::vector<std::pair<int32_t, std::vector<InvoiceWriter::LinePayment>>> paid;
    if (!params.dummy) {
        d.ReadRows(QStringLiteral("SELECT SoNo, AmtPaid, WriteOffBal FROM Inv_Items WHERE InvoiceNumber = ? ORDER BY SoNo, ItemNo"),
                   {vb::Variant(n)}, [&](const db::RowView& r) {
                       const auto soNo = int32_t(r.Long(0));
                       if (paid.empty() || paid.back().first != soNo)
                           paid.push_back({soNo, {}});
                       paid.back().second.push_back({r.Value(1), r.Value(2)});
                   });
        d.Execute(QStringLiteral("UPDATE So SET OldInvNo = InvNo, OldInvDate = Nz(InvDate, ''), InvNo = 0, InvDate = '' "
                                 "WHERE InvNo = ?"),
                  {vb::Variant(n)});
        d.Execute(QStringLiteral("DELETE FROM Inv_Items WHERE InvoiceNumber = ?"), {vb::Variant(n)});
    }

    RunParams rp;
    rp.from = params.from;
    rp.to = params.to;
    rp.invoiceDate = params.invoiceDate;
    rp.customer = params.customer;
    rp.excludePaid = false;
    rp.dummy = params.dummy;
    rp.now = now;
    // The house account reference exactly, case and all, makes the house invoice.
    const auto gen = MakeRebuildGenerator(params.customer == place.houseRef, n);
    Plan plan;
    RunResult result = Run(*gen, place, rp, progress, params.dummy ? nullptr : &plan);
    if (!params.dummy)
        WritePlan(d, plan);

    InvoiceWriter writer(d);
    for (const auto& [soNo, lines] : paid)
        if (!writer.CarryPayments(soNo, n, lines))
            throw RunRefused(QStringLiteral("Ticket %1 has a payment on invoice %2 and would no longer be on it: "
                                            "the invoice was not recreated !")
                                 .arg(soNo)
                                 .arg(n));
    if (tx)
        tx->Commit();

    QStringList genLog = result.log;
    if (params.dummy)
        log << QStringLiteral("Dummy Run: ");
    if (!tickets.isEmpty()) {
        if (!params.dummy)
            log << QString();
        log << QStringLiteral("Removing Tickets: ") + tickets.join(QStringLiteral(", "));
    } else if (params.dummy && !genLog.isEmpty() && genLog.first().isEmpty()) {
        genLog.removeFirst(); // "Dummy Run: " ends with no line break of its own
    }
    result.log = log + genLog;
    return result;
}

} // namespace invoicing
