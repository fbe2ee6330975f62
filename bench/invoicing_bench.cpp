// corvane_bench_invoicing: a real invoice run by customer over 10,000 uninvoiced orders of
// 2,000 credit-account customers, against the same run through SQLite's C API: the same reads
// (the save lock, the custom label, the next number, the orders of the period with their price
// lines and customers), the invoices, lines and report worked out by the run's own rules, and
// the same headers, lines and order marks written in one transaction. Target: the run within 2x
// of raw and under 5 s. Exits 1 when it misses.
//
//   corvane_bench_invoicing [--company DIR] [--reps N]
//
// The company is made afresh in DIR (every customer on account, no invoice yet); between
// repetitions the invoices are taken out again, the orders unmarked and the counter set back
// (untimed), and each run is checked to have written what the first did.
#include "bench/benchkit.h"
#include "bench/generator.h"

#include "core/globals.h"
#include "db/db.h"
#include "db/sqlutil.h"
#include "invoicing/generate.h"
#include "invoicing/runform.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include "invoicing/generator.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sqlite3.h>

namespace {

using vb::Variant;

[[noreturn]] void Die(const QString& what)
{
    std::fprintf(stderr, "corvane_bench_invoicing: %s\n", qPrintable(what));
    std::exit(2);
}

void Check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        Die(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), sql);
    return st;
}

double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
QString Time(double secs)
{
    return secs >= 1 ? QString::number(secs, 'f', 2) + QStringLiteral(" s") : QString::number(secs * 1000, 'f', 1) + QStringLiteral(" ms");
}

using namespace invoicing::detail;
using invoicing::InvoiceHeader;
using invoicing::InvoiceLine;

sqlite3_stmt* Prepare(sqlite3* db, const QString& sql) { return Prepare(db, sql.toUtf8().constData()); }

void Bind(sqlite3_stmt* st, std::initializer_list<Variant> values)
{
    int i = 0;
    for (const Variant& v : values)
        bench::BindRaw(st, ++i, v);
}

// Runs a write to its end; the rows it changed.
int Write(sqlite3* db, sqlite3_stmt* st, const char* what)
{
    Check(db, sqlite3_step(st), what);
    sqlite3_reset(st);
    return sqlite3_changes(db);
}

QString Text(sqlite3_stmt* st, int c) { return benchkit::Text(st, c); }

// One text read, or "" when there is no row.
QString ReadText(sqlite3* db, const QString& sql, std::initializer_list<Variant> params = {})
{
    sqlite3_stmt* st = Prepare(db, sql);
    Bind(st, params);
    const QString v = sqlite3_step(st) == SQLITE_ROW ? Text(st, 0) : QString();
    sqlite3_finalize(st);
    return v;
}

// What a run made: its invoices and lines, and its report.
struct Made {
    size_t invoices = 0, lines = 0;
    QStringList log;
};

// The run through the C API, as invoicing::Generate makes one invoice per credit-account customer:
// the save lock taken in a write of its own; the custom label, the widths of the invoice's
// address lines, the next invoice number and the period's orders with their price lines and
// customer read; every invoice, line, order mark and report line worked out by the run's own
// rules (its generator), the orders' rows put together as the run puts them; then the headers,
// the lines and the marks written and the lock let go in one transaction.
Made RawRun(sqlite3* h, const invoicing::RunParams& p, const QString& station)
{
    const std::unique_ptr<Generator> gen = MakeGenerator(invoicing::GeneratorKind::AccountByCustomer);
    sqlite3_stmt* st = Prepare(h, "UPDATE [LOCK] SET iD = ? WHERE iD IS NULL OR iD = ''");
    Bind(st, {Variant(station)});
    if (Write(h, st, "take the lock") != 1 || ReadText(h, QStringLiteral("SELECT iD FROM [LOCK]")) != station)
        Die(QStringLiteral("the save lock is held"));
    sqlite3_finalize(st);

    Context c;
    c.params = p;
    c.now = p.now;
    const double today = std::floor(c.now);
    c.invoiceDate = vb::ParseDate(p.invoiceDate).value_or(today);
    c.invoiceDateText = vb::FormatDate(c.invoiceDate, QStringLiteral("dd/MM/yyyy"));
    c.todayText = vb::FormatDate(today, QStringLiteral("dd/MM/yyyy"));
    const QString label = QStringLiteral("SELECT Opts FROM Opts WHERE Stn = ? AND Form = 'CustomLabel'");
    c.customLabel = ReadText(h, label, {Variant(QStringLiteral("#Global"))});
    if (c.customLabel.isEmpty())
        c.customLabel = ReadText(h, label, {Variant(QStringLiteral("#"))});
    c.houseRef = QStringLiteral("HOUSE");
    // The declared width of an address line (TEXT(n)).
    const QString declared = ReadText(h, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Inv_Hdr'"));
    const auto width = QRegularExpression(QStringLiteral("\\bAddress2\\b[^,]*?(\\d+)")).match(declared);
    c.addressWidth = width.captured(1).toInt();
    if (c.addressWidth <= 0)
        Die(QStringLiteral("no width of Address2 in %1").arg(declared));
    const QString seq = ReadText(h, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Inv_Hdr'"));
    int32_t next = int32_t(seq.isEmpty() ? ReadText(h, QStringLiteral("SELECT ifnull(max(InvoiceNumber), 0) FROM Inv_Hdr")).toLong()
                                         : seq.toLong()) + 1;

    // The period's orders not yet invoiced, of credit-account customers, with their price lines and
    // customer rows, by customer and ticket: the period is the delivery date, or the order date
    // without one, each a range of its date index.
    const double from = std::floor(*vb::ParseDate(p.from)), to = std::floor(*vb::ParseDate(p.to));
    st = Prepare(h, QStringLiteral("SELECT So.SoNo, So.CuRef, So.[Date], So.DDate, So.BName, So.BAdr, So.BPc, So.DAdr, So.Custom, SOItems.id, "
                                   "SOItems.Description, SOItems.Net, SOItems.VatAmt, Customers.CuRef, Customers.BName, Customers.BAdr, "
                                   "Customers.BPc, Customers.AcCustRef, Customers.Account, So.DPc, So.InvNo, Customers.CustomersNo, "
                                   "SOItems.ItemNo FROM (So LEFT JOIN SOItems ON SOItems.SoNo = So.SoNo) LEFT JOIN Customers ON "
                                   "Customers.CuRef = So.CuRef WHERE ifnull(So.InvNo, 0) = 0 AND (%1 OR ((So.DDate = '' OR So.DDate IS NULL) "
                                   "AND %2)) AND EXISTS (SELECT * FROM Customers AS A WHERE A.CuRef = So.CuRef AND A.Account) "
                                   "ORDER BY So.CuRef, So.SoNo")
                        .arg(benchkit::RawDateRange("So.DDate").replace(QLatin1String("? AND ?"), QLatin1String("?1 AND ?2")),
                             benchkit::RawDateRange("So.[Date]").replace(QLatin1String("? AND ?"), QLatin1String("?1 AND ?2"))));
    sqlite3_bind_double(st, 1, from);
    sqlite3_bind_double(st, 2, to);
    // An order's lines in line order, a line once whatever customer rows share its reference; the
    // customer the first row of the reference.
    struct Pending {
        bool keyNull;
        double key;
        int64_t id;
        PriceLine line;
    };
    std::vector<Pending> pending;
    std::vector<Order> orders;
    int64_t customerNo = 0;
    auto finish = [&] {
        if (orders.empty())
            return;
        std::sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
            return a.keyNull != b.keyNull ? a.keyNull : a.key != b.key ? a.key < b.key : a.id < b.id;
        });
        for (size_t i = 0; i < pending.size(); ++i)
            if (i == 0 || pending[i].id != pending[i - 1].id)
                orders.back().lines.push_back(std::move(pending[i].line));
        pending.clear();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto soNo = int32_t(sqlite3_column_int(st, 0));
        if (orders.empty() || orders.back().soNo != soNo) {
            finish();
            Order o;
            o.soNo = soNo;
            o.cuRef = o.orderCuRef = Text(st, 1);
            o.dPc = Text(st, 19);
            o.invNo = sqlite3_column_int(st, 20);
            o.date = Text(st, 2);
            const QString dd = Text(st, 3);
            const auto serial = dd.isEmpty() ? std::nullopt : vb::ParseDate(dd);
            o.delDate = dd.isEmpty() ? o.date : serial ? vb::FormatDate(*serial, QStringLiteral("dd/MM/yyyy")) : dd;
            o.bName = Text(st, 4);
            o.bAdr = Text(st, 5);
            o.bPc = Text(st, 6);
            o.dAdr = Text(st, 7);
            o.custom = Text(st, 8);
            orders.push_back(std::move(o));
        }
        Order& o = orders.back();
        if (sqlite3_column_type(st, 13) != SQLITE_NULL && (!o.customer || sqlite3_column_int64(st, 21) < customerNo)) {
            Customer cu;
            cu.cuRef = Text(st, 13);
            cu.bName = Text(st, 14);
            cu.bAdr = Text(st, 15);
            cu.bPc = Text(st, 16);
            cu.acCustRef = Text(st, 17);
            cu.account = sqlite3_column_int(st, 18) != 0;
            o.cuRef = cu.cuRef;
            o.customer = std::move(cu);
            customerNo = sqlite3_column_int64(st, 21);
        }
        if (sqlite3_column_type(st, 9) != SQLITE_NULL) {
            const int64_t id = sqlite3_column_int64(st, 9);
            if (pending.empty() || pending.back().id != id)
                pending.push_back({sqlite3_column_type(st, 22) == SQLITE_NULL, sqlite3_column_double(st, 22), id,
                                   {Text(st, 10), sqlite3_column_double(st, 11), sqlite3_column_double(st, 12)}});
        }
    }
    finish();
    sqlite3_finalize(st);
    if (orders.empty())
        Die(QStringLiteral("the raw side read no orders"));

    // The invoices: a new one whenever the customer changes.
    Log log;
    Made made;
    gen->LogStart(log, c);
    std::vector<std::pair<int32_t, InvoiceHeader>> headers;
    std::vector<std::tuple<int32_t, int, InvoiceLine>> lines;
    std::vector<std::pair<int32_t, int32_t>> marks; // ticket, invoice
    Invoice inv;
    bool open = false;
    QString key;
    double grand = 0;
    for (const Order& o : orders) {
        const QString k = gen->InvoiceKey(o);
        if (!open || k.compare(key, Qt::CaseInsensitive) != 0) {
            if (open)
                gen->LogClose(log, c, inv, false);
            inv = Invoice();
            inv.header = gen->Header(o, c);
            inv.number = next++;
            headers.emplace_back(inv.number, inv.header);
            gen->LogOpen(log, c, inv);
            open = true;
            key = k;
        }
        int lineOfOrder = 0;
        for (const PriceLine& pl : o.lines) {
            ++lineOfOrder;
            ++inv.lines;
            inv.total += pl.net + pl.vat;
            grand += pl.net + pl.vat;
            lines.emplace_back(inv.number, inv.lines, gen->Line(o, pl, lineOfOrder, c));
            gen->LogLine(log, c, inv, o, pl, lineOfOrder);
        }
        marks.emplace_back(o.soNo, inv.number);
    }
    if (open)
        gen->LogClose(log, c, inv, true);
    gen->LogEnd(log, c, int(headers.size()), grand);

    // The writes, with the lock let go in the same transaction.
    Check(h, sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    const QString headerColumns = QStringLiteral("InvoiceDate, Address1, Address2, Address3, Address4, Address5, PostCode, ACRef, SageACRef, CompLink");
    sqlite3_stmt* plain = Prepare(h, QStringLiteral("INSERT INTO Inv_Hdr (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)").arg(headerColumns));
    sqlite3_stmt* custom = Prepare(h, QStringLiteral("INSERT INTO Inv_Hdr (%1, Custom) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?)").arg(headerColumns));
    for (const auto& [number, hd] : headers) {
        sqlite3_stmt* ins = hd.custom ? custom : plain;
        Bind(ins, {Variant(hd.invoiceDate), Variant(hd.address[0]), Variant(hd.address[1]), Variant(hd.address[2]), Variant(hd.address[3]),
                   Variant(hd.address[4]), Variant(hd.postCode), Variant(hd.acRef), Variant(hd.sageAcRef)});
        if (hd.custom)
            bench::BindRaw(ins, 10, Variant(*hd.custom));
        Write(h, ins, "header");
        if (sqlite3_last_insert_rowid(h) != number)
            Die(QStringLiteral("the invoice counter gave %1, not %2").arg(sqlite3_last_insert_rowid(h)).arg(number));
    }
    sqlite3_finalize(plain);
    sqlite3_finalize(custom);
    st = Prepare(h, "INSERT INTO Inv_Items (InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT, Custom) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& [number, itemNo, l] : lines) {
        Bind(st, {Variant(number), Variant(itemNo), Variant(l.date), Variant(l.skip), Variant(l.soNo), Variant(l.address), Variant(l.amount),
                  Variant(l.vat), l.custom ? Variant(*l.custom) : Variant::null()});
        Write(h, st, "line");
    }
    sqlite3_finalize(st);
    std::sort(marks.begin(), marks.end());
    st = Prepare(h, "UPDATE So SET InvNo = ?, InvDate = ? WHERE SoNo = ? AND ifnull(InvNo, 0) = 0");
    const Variant markDate(gen->MarkDate(c));
    for (const auto& [soNo, number] : marks) {
        Bind(st, {Variant(number), markDate, Variant(soNo)});
        if (Write(h, st, "mark") != 1)
            Die(QStringLiteral("order %1 was invoiced meanwhile").arg(soNo));
    }
    sqlite3_finalize(st);
    st = Prepare(h, "UPDATE [LOCK] SET iD = '' WHERE iD = ?");
    Bind(st, {Variant(station)});
    Write(h, st, "let the lock go");
    sqlite3_finalize(st);
    Check(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), "commit");
    made.invoices = headers.size();
    made.lines = lines.size();
    made.log = log.lines();
    return made;
}

// What a run left in the file (every header, line and order mark), as one digest, so that the two
// sides' runs can be told to have written the same.
QByteArray Written(sqlite3* h)
{
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const char* sql : {"SELECT * FROM Inv_Hdr ORDER BY InvoiceNumber", "SELECT * FROM Inv_Items ORDER BY InvoiceNumber, ItemNo",
                            "SELECT SoNo, InvNo, InvDate FROM So WHERE InvNo <> 0 ORDER BY SoNo"}) {
        sqlite3_stmt* st = Prepare(h, sql);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                digest.addData(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
                digest.addData(QByteArrayView("\x1f", 1));
            }
        sqlite3_finalize(st);
    }
    return digest.result();
}

} // namespace

int main(int argc, char** argv)
{
    benchkit::gProgram = "corvane_bench_invoicing";
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bench-invoicing-company"));
    int reps = 5;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--company"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--reps"))
            reps = std::max(1, args[i + 1].toInt());
        else
            Die(QStringLiteral("unknown argument %1").arg(args[i]));
    }
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QDir(folder).removeRecursively();
    const bench::CompanySize size{2000, 10000, 0};
    try {
        bench::MakeLargeCompany(folder, size);
    } catch (const db::DbError& e) {
        Die(QStringLiteral("cannot make the company: %1").arg(e.message()));
    }
    const QString cv = QDir(folder).filePath(schema::CvFileName);

    core::gDB = db::Database::Open(cv);
    core::gStationID = QStringLiteral("BENCH");
    db::Database& d = *core::gDB;
    d.Execute(QStringLiteral("UPDATE Customers SET Account = True"));

    invoicing::RunParams p;
    p.from = QStringLiteral("01/01/2000");
    p.to = QStringLiteral("31/12/2030");
    p.invoiceDate = QStringLiteral("31/12/2026");
    p.excludePaid = false;
    p.now = vb::DateToSerial(QDate(2026, 12, 31)) + 10.0 / 24; // both sides' runs dated alike

    sqlite3* h = benchkit::OpenRaw(cv, SQLITE_OPEN_READWRITE, d.handle());
    // Between runs (untimed): the invoices taken out, the orders unmarked and the counter set back,
    // so that every run of either side writes the same invoices with the same numbers; each run's
    // writing is then checked to be the first run's.
    auto reset = [&] {
        Check(h, sqlite3_exec(h, "BEGIN IMMEDIATE; DELETE FROM Inv_Items; DELETE FROM Inv_Hdr; UPDATE So SET InvNo = 0, InvDate = Null; "
                                 "UPDATE sqlite_sequence SET seq = 0 WHERE name = 'Inv_Hdr'; COMMIT;", nullptr, nullptr, nullptr),
              "reset");
    };
    reset();
    const long orders = long(d.Value(QStringLiteral("SELECT Count(*) FROM So WHERE InvNo = 0")).toLong());
    const long customers = long(d.Value(QStringLiteral("SELECT Count(*) FROM Customers WHERE Account")).toLong());

    size_t invoices = 0, lines = 0;
    int layerLog = 0, rawLog = 0;
    QByteArray first;
    const benchkit::Times t = benchkit::InTurn(benchkit::Turns{reps, 0, 0, {}, [&] {
                                                   const QByteArray now = Written(h);
                                                   if (first.isEmpty())
                                                       first = now;
                                                   else if (now != first)
                                                       Die(QStringLiteral("the two sides' runs wrote different invoices"));
                                                   reset();
                                               }},
                                               [&] {
                                                   const auto r = invoicing::Generate(invoicing::ProgramPlace(),
                                                                                      invoicing::GeneratorKind::AccountByCustomer, p);
                                                   invoices = r.invoices.size();
                                                   layerLog = int(r.log.size());
                                               },
                                               [&] {
                                                   const Made m = RawRun(h, p, QStringLiteral("BENCHRAW"));
                                                   lines = m.lines;
                                                   rawLog = int(m.log.size());
                                               });
    if (layerLog != rawLog)
        Die(QStringLiteral("the two sides' reports differ: %1 lines, raw %2").arg(layerLog).arg(rawLog));
    sqlite3_close(h);
    d.Close();
    core::gDB.reset();
    const std::vector<double>& layer = t.layer;
    const std::vector<double>& raw = t.raw;

    const double rMin = Min(layer) / Min(raw), rMed = Median(layer) / Median(raw);
    const bool ok = rMin <= 2 && rMed <= 2 && Median(layer) < 5;
    std::printf("%-62s %10s %10s %10s %10s %7s %7s %7s  %-4s %s\n", "Invoice run (real), by customer",
                qPrintable(Time(Min(layer))), qPrintable(Time(Median(layer))), qPrintable(Time(Min(raw))),
                qPrintable(Time(Median(raw))), qPrintable(QString::number(rMin, 'f', 1) + 'x'),
                qPrintable(QString::number(rMed, 'f', 1) + 'x'), "2x", ok ? "PASS" : "FAIL",
                qPrintable(QStringLiteral("%1 orders of %2 account customers: %3 invoices, %4 lines; under 5 s")
                               .arg(orders)
                               .arg(customers)
                               .arg(invoices)
                               .arg(lines)));
    return ok ? 0 : 1;
}
