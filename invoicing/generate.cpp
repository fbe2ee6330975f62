#include "invoicing/generate.h"

#include "core/globals.h"
#include "core/savelock.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/db.h"
#include "invoicing/generator.h"
#include "vb/vb.h"

#include <QHash>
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

QStringList AddressParts(const QString& address)
{
    QStringList parts;
    if (address.isEmpty())
        return parts;
    for (const QString& p : address.split(QLatin1Char(',')))
        parts << core::ProperCase(vb::Trim(p));
    return parts;
}

void FillAddressLines(InvoiceHeader& h, const QStringList& parts)
{
    for (int i = 1; i < 5; ++i)
        h.address[i].clear();
    for (int i = 0; i < parts.size() && i < 3; ++i)
        h.address[i + 1] = parts[i];
    if (parts.size() > 3)
        h.address[4] = parts.mid(3).join(QStringLiteral(", "));
}

QString Amount(double value) { return vb::Format(value, QStringLiteral("#,###.00")); }

QString Ticket(int32_t soNo) { return vb::Format(double(soNo), QStringLiteral("#,###")); }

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
QString GlobalSetting(const QString& key)
{
    const QString v = core::GetOptFrom(*core::gDB, QStringLiteral("#Global"), key);
    return v.isEmpty() ? core::GetOptFrom(*core::gDB, QStringLiteral("#"), key) : v;
}

// The save lock for a real run, released when the run ends however it ends.
class SaveLockHold {
public:
    SaveLockHold() { core::SetSystemLock(*core::gDB, core::gStationID); }
    ~SaveLockHold()
    {
        try {
            core::ClearSystemLock(*core::gDB, core::gStationID);
        } catch (...) {
        }
    }
    SaveLockHold(const SaveLockHold&) = delete;
    SaveLockHold& operator=(const SaveLockHold&) = delete;
};

std::vector<Order> LoadOrders(db::Database& d, const Selection& s)
{
    const QString where = QStringLiteral(
                              "(So.InvNo = 0 OR So.InvNo Is Null) AND IIf(So.DDate = '' Or So.DDate Is Null, "
                              "CDate(So.[Date]), CDate(So.DDate)) BETWEEN ? AND ?")
        + s.where;
    std::vector<Order> orders;
    QHash<int32_t, size_t> bySoNo;
    {
        auto rs = d.OpenRecordset(QStringLiteral("SELECT So.SoNo, So.CuRef, So.[Date], So.DDate, So.BName, So.BAdr, "
                                                 "So.BPc, So.DAdr, So.Custom FROM So WHERE ")
                                      + where + QStringLiteral(" ORDER BY ") + s.orderBy,
                                  s.params);
        db::Field& soNo = rs->Fields()[0];
        db::Field& cuRef = rs->Fields()[1];
        db::Field& date = rs->Fields()[2];
        db::Field& dDate = rs->Fields()[3];
        db::Field& bName = rs->Fields()[4];
        db::Field& bAdr = rs->Fields()[5];
        db::Field& bPc = rs->Fields()[6];
        db::Field& dAdr = rs->Fields()[7];
        db::Field& custom = rs->Fields()[8];
        for (; !rs->Eof(); rs->MoveNext()) {
            Order o;
            o.soNo = int32_t(soNo.toLong());
            o.cuRef = Text(cuRef.Value());
            o.date = Text(date.Value());
            const QString dd = Text(dDate.Value());
            if (dd.isEmpty()) {
                o.delDate = o.date;
            } else {
                const auto serial = vb::ParseDate(dd);
                o.delDate = serial ? vb::FormatDate(*serial, QStringLiteral("dd/MM/yyyy")) : dd;
            }
            o.bName = Text(bName.Value());
            o.bAdr = Text(bAdr.Value());
            o.bPc = Text(bPc.Value());
            o.dAdr = Text(dAdr.Value());
            o.custom = Text(custom.Value());
            bySoNo.insert(o.soNo, orders.size());
            orders.push_back(std::move(o));
        }
    }
    if (orders.empty())
        return orders;
    {
        // The first customer row of each reference, as a look-up by reference finds it.
        QHash<QString, Customer> customers;
        auto rs = d.OpenRecordset(QStringLiteral("SELECT CuRef, BName, BAdr, BPc, AcCustRef, Account FROM Customers "
                                                 "WHERE CuRef IN (SELECT So.CuRef FROM So WHERE ")
                                      + where + QStringLiteral(") ORDER BY CustomersNo"),
                                  s.params);
        for (; !rs->Eof(); rs->MoveNext()) {
            Customer c;
            c.cuRef = Text((*rs)[0].Value());
            const QString key = c.cuRef.toUpper();
            if (customers.contains(key))
                continue;
            c.bName = Text((*rs)[1].Value());
            c.bAdr = Text((*rs)[2].Value());
            c.bPc = Text((*rs)[3].Value());
            c.acCustRef = Text((*rs)[4].Value());
            c.account = (*rs)[5].toBool();
            customers.insert(key, c);
        }
        for (Order& o : orders) {
            const auto it = customers.constFind(o.cuRef.toUpper());
            if (it != customers.constEnd()) {
                o.customer = *it;
                o.cuRef = it->cuRef;
            }
        }
    }
    {
        auto rs = d.OpenRecordset(QStringLiteral("SELECT SoNo, Description, Net, VatAmt FROM SOItems WHERE SoNo IN "
                                                 "(SELECT So.SoNo FROM So WHERE ")
                                      + where + QStringLiteral(") ORDER BY ") + s.lineOrder,
                                  s.params);
        db::Field& soNo = rs->Fields()[0];
        db::Field& desc = rs->Fields()[1];
        db::Field& net = rs->Fields()[2];
        db::Field& vat = rs->Fields()[3];
        for (; !rs->Eof(); rs->MoveNext()) {
            const auto it = bySoNo.constFind(int32_t(soNo.toLong()));
            if (it == bySoNo.constEnd())
                continue;
            orders[*it].lines.push_back({Text(desc.Value()), Money(net.Value()), Money(vat.Value())});
        }
    }
    return orders;
}

} // namespace

RunResult Generate(GeneratorKind kind, const RunParams& params, const Progress& progress)
{
    db::Database& d = *core::gDB;
    const std::unique_ptr<Generator> gen = MakeGenerator(kind);
    RunResult result;
    const auto from = DateOf(params.from);
    const auto to = DateOf(params.to);
    if (!from || !to) {
        result.ran = gen->RanWithoutPeriod();
        return result;
    }
    Context c;
    c.params = params;
    c.now = params.now != 0 ? params.now : vb::Now();
    const double today = std::floor(c.now);
    c.invoiceDate = DateOf(params.invoiceDate).value_or(today);
    c.invoiceDateText = vb::FormatDate(c.invoiceDate, QStringLiteral("dd/MM/yyyy"));
    c.todayText = vb::FormatDate(today, QStringLiteral("dd/MM/yyyy"));
    c.customLabel = GlobalSetting(QStringLiteral("CustomLabel"));
    c.houseRef = core::gDefNonAcCuRef.isEmpty() ? QStringLiteral("HOUSE") : core::gDefNonAcCuRef;

    // The lock first and the transaction inside it: the transaction ends before the lock is let go.
    std::optional<SaveLockHold> lock;
    std::optional<db::Transaction> tx;
    if (!params.dummy) {
        lock.emplace();
        tx.emplace(d);
    }
    gen->Prepare(c);

    Selection s = gen->Select(c);
    s.params.insert(s.params.begin(), {vb::Variant::fromDate(std::floor(*from)), vb::Variant::fromDate(std::floor(*to))});
    // The orders are read inside the transaction: no other station can take them from here on.
    const std::vector<Order> orders = LoadOrders(d, s);

    Log log;
    if (orders.empty()) {
        gen->LogNothing(log, c);
        result.ran = true;
        result.log = log.lines();
        return result;
    }
    gen->LogStart(log, c);
    int32_t next = params.dummy ? NextInvoiceNumber(d) : 0;
    InvoiceWriter writer(d);
    Invoice inv;
    bool open = false;
    QString key;
    double grand = 0;
    int done = 0;
    for (const Order& o : orders) {
        if (!gen->Takes(o))
            continue;
        const QString k = gen->InvoiceKey(o);
        if (!open || k.compare(key, Qt::CaseInsensitive) != 0) {
            if (open)
                gen->LogClose(log, c, inv, false);
            inv = Invoice();
            inv.header = gen->Header(o, c);
            inv.number = params.dummy ? next++ : writer.AddHeader(inv.header);
            result.invoices.push_back(inv.number);
            gen->LogOpen(log, c, inv);
            open = true;
            key = k;
        }
        if (progress.status)
            progress.status(OrderProgress(o, inv.number));
        int lineOfOrder = 0;
        for (const PriceLine& p : o.lines) {
            ++lineOfOrder;
            ++inv.lines;
            inv.total += p.net + p.vat;
            grand += p.net + p.vat;
            if (!params.dummy)
                writer.AddLine(inv.number, inv.lines, gen->Line(o, p, lineOfOrder, c));
            gen->LogLine(log, c, inv, o, p, lineOfOrder);
        }
        if (!params.dummy)
            writer.MarkOrder(o.soNo, inv.number, gen->MarkDate(c));
        if (progress.notice)
            if (const auto n = gen->Notice(o, inv, done))
                progress.notice(*n);
        ++done;
    }
    if (open)
        gen->LogClose(log, c, inv, true);
    gen->LogEnd(log, c, int(result.invoices.size()), grand);
    if (tx)
        tx->Commit();
    result.ran = true;
    result.log = log.lines();
    return result;
}

} // namespace invoicing
