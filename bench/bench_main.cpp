// corvane_bench: measures the data layer against raw SQLite on a large company, side by side in
// one run. Every row of work is done the way business code does it (db::Database, Recordset,
// Execute, Jet SQL) and the same work through SQLite's C API with prepared statements, on the
// same file with the same settings (journal_mode=DELETE, full synchronous writes). Each side is
// repeated (5 times unless told) and the minimum and median are printed with their ratios.
//
//   corvane_bench [--company DIR] [--corvane PROGRAM] [--reps N] [--budget SECONDS] [--only TEXT]
//
// The company is made once (bench::MakeLargeCompany) and kept in DIR; it is made again when the
// schema or the generator changed. Writes made by a row are taken out again after each run
// (untimed). The two sides run in turn, each as many times as the other; once either has used up
// its time budget on a row, neither is repeated further.
//
// Child modes, used by the rows that need a process of their own:
//   --memory layer|raw CV     open all orders and print the resident set before and after
//   --bare-window CV          a bare Qt window that opens the file, shown, then the process ends
#include "bench/benchkit.h"
#include "bench/generator.h"

#include "db/db.h"
#include "db/jet/jetfunctions.h"
#include "db/sqlutil.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using vb::Variant;
using Clock = std::chrono::steady_clock;

// Bump when the generator makes different rows: the kept company is then made again.
constexpr int kGeneratorVersion = 2;
// The one size is used for making the kept company, for the insert row's count (kSize.orders) and
// for spreading the pool's order numbers.
const bench::CompanySize kSize; // 20,000 customers, 100,000 orders, 10,000 invoices

// Elapsed wall time in seconds. The clock is steady, so a change of the system clock during a run
// does not bend a timing.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// The process's resident set in kB, read from the VmRSS line of /proc/self/status. It is 0 when
// the file cannot be opened or has no such line. Example: "VmRSS:    123456 kB" loses its first
// six characters, is trimmed to "123456 kB", and its first word gives 123456.
long ResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Status 2 keeps a broken run apart from a run whose rows failed (status 1). std::exit runs no
// destructors of local objects, so nothing open is closed first.
[[noreturn]] void Die(const QString& what)
{
    std::fprintf(stderr, "corvane_bench: %s\n", qPrintable(what));
    std::exit(2);
}

// ---- raw SQLite ---------------------------------------------------------------------------

class RawStmt {
public:
    // Prepared once, with the byte length given, and reused by binding and resetting. A statement
    // that does not prepare ends the program rather than measuring nothing.
    RawStmt(sqlite3* db, const QString& sql) : m_db(db)
    {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &m_st, nullptr) != SQLITE_OK)
            Die(QStringLiteral("prepare: %1: %2").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql));
    }
    ~RawStmt() { sqlite3_finalize(m_st); }
    // The destructor finalizes the statement, so a copy would finalize it twice.
    RawStmt(const RawStmt&) = delete;
    RawStmt& operator=(const RawStmt&) = delete;

    // Parameter indexes start at 1, as in SQLite.
    void bind(int i, const Variant& v) { bench::BindRaw(m_st, i, v); }
    // Returns true with a row and false when done. Any other result, such as a busy file after the
    // timeout or a broken constraint, ends the program, so a failed write is never timed as work.
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Die(QStringLiteral("step: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        return false;
    }
    // sqlite3_reset keeps the bound values; the loops bind every parameter again anyway.
    void reset() { sqlite3_reset(m_st); }
    long long int64(int c) const { return sqlite3_column_int64(m_st, c); }
    // Every column of the row read by its storage class, as the layer keeps a row's values: a
    // figure of them, so that none of the reads can be left out.
    long long readRow() const
    {
        // Example for text or a blob: "AB" adds 2 bytes plus 'A' (65), so 67.
        long long sum = 0;
        for (int c = 0, n = sqlite3_column_count(m_st); c < n; ++c) {
            // Text and blob columns fall to the default case, which reads the size and the first
            // byte so that the content is touched.
            switch (sqlite3_column_type(m_st, c)) {
            case SQLITE_INTEGER:
                sum += sqlite3_column_int64(m_st, c);
                break;
            case SQLITE_FLOAT:
                // A floating value is cut toward zero before it is added.
                sum += static_cast<long long>(sqlite3_column_double(m_st, c));
                break;
            case SQLITE_NULL:
                break;
            default: {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, c));
                const int bytes = sqlite3_column_bytes(m_st, c);
                sum += bytes > 0 ? bytes + p[0] : 0;
            }
            }
        }
        return sum;
    }
    // The text is asked for before its byte count, the order SQLite needs for the count to
    // describe that text. A NULL column gives an empty string.
    QString text(int c) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, c)), sqlite3_column_bytes(m_st, c));
    }
    // A case-insensitive lookup of a column by name, done once after prepare and before stepping.
    // A missing name ends the program, so the function never returns without an index.
    int column(const char* name) const
    {
        for (int i = 0; i < sqlite3_column_count(m_st); ++i)
            if (qstricmp(sqlite3_column_name(m_st, i), name) == 0)
                return i;
        Die(QStringLiteral("no column %1").arg(QLatin1String(name)));
    }

private:
    // The connection is kept only for its error message.
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

void RawExec(sqlite3* db, const QString& sql)
{
    RawStmt st(db, sql);
    while (st.step()) {
    }
}

// The first column of the first row as an integer, 0 when there is no row. max() over an empty
// table is NULL, which reads as 0 too.
long long RawScalar(sqlite3* db, const QString& sql)
{
    RawStmt st(db, sql);
    return st.step() ? st.int64(0) : 0;
}

// The same connection settings as the layer's (checked against them): DELETE journal, full sync,
// deleted content wiped where free, a busy timeout, the same page caches, and the Jet functions
// (for the translated statements some raw sides run; the file's indexes need none of them).
sqlite3* OpenRaw(const QString& path)
{
    sqlite3* db = nullptr;
    // The path goes through the layer's own URI form so both sides open the same file the same
    // way. The file is opened read-write, not created. NOMUTEX is used because all work runs on
    // one thread.
    if (sqlite3_open_v2(db::detail::RwUri(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        Die(QStringLiteral("cannot open %1").arg(path));
    // Waits up to 5 seconds for a lock held elsewhere before a step fails.
    sqlite3_busy_timeout(db, 5000);
    RawExec(db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    RawExec(db, QStringLiteral("PRAGMA foreign_keys=OFF"));
    // A negative cache_size is in KiB: -16384 is a 16 MiB page cache for the main file, and the
    // next line gives the same to temp.
    RawExec(db, QStringLiteral("PRAGMA cache_size=-16384"));
    RawExec(db, QStringLiteral("PRAGMA temp.cache_size=-16384"));
    RawExec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    RawExec(db, QStringLiteral("PRAGMA secure_delete=FAST"));
    // Translated statements such as rawSql in the date row call these functions, so preparing them
    // without this would fail.
    db::RegisterJetFunctions(db);
    return db;
}

// ---- measuring ----------------------------------------------------------------------------

struct Sample {
    // One timing per run in seconds. An empty sample gives 0, and ReportTimes treats a raw minimum
    // of 0 as a failed row.
    std::vector<double> secs;
    double min() const { return secs.empty() ? 0 : benchkit::Min(secs); }
    double median() const { return secs.empty() ? 0 : benchkit::Median(secs); }
};

// main replaces company and corvane with paths beside the program before reading arguments.
struct Options {
    QString company;
    QString corvane;
    int reps = 5;
    double budget = 20; // seconds either side may spend on one row before the two stop repeating
    QString only;
};

// Runs the two sides in turn (benchkit::InTurn), each as many times as the other: no more rounds
// once either side has used up the budget, and work of a few milliseconds repeated until each side
// has run a tenth of a second (up to five times the repetitions asked). after runs untimed after
// every run of either side.
std::pair<Sample, Sample> MeasureInTurn(const Options& o, const std::function<void()>& layerWork, const std::function<void()>& rawWork,
                                        const std::function<void()>& after = {})
{
    // The reps, budget and 0.1 s minimum described above go into Turns. The result is the layer's
    // and the raw side's timings, one entry per run.
    const benchkit::Times t = benchkit::InTurn(benchkit::Turns{o.reps, o.budget, 0.1, {}, after}, layerWork, rawWork);
    return {Sample{t.layer}, Sample{t.raw}};
}

// Picks the unit by size: 2.345 gives "2.35 s", 0.0123 gives "12.3 ms", 0.00045 gives "450 us".
QString Time(double secs)
{
    if (secs >= 1)
        return QString::number(secs, 'f', 2) + QStringLiteral(" s");
    if (secs >= 0.001)
        return QString::number(secs * 1000, 'f', 1) + QStringLiteral(" ms");
    return QString::number(secs * 1e6, 'f', 0) + QStringLiteral(" us");
}

// Every column is already formatted text. The memory and linearity rows put other measures into
// the same columns.
struct Row {
    QString work;
    QString layerMin, layerMed, rawMin, rawMed, ratioMin, ratioMed, target, verdict, note;
};

// Every reported row is kept for the count in the final summary line.
std::vector<Row> gRows;
int gFailures = 0;

void PrintRow(const Row& r)
{
    std::printf("%-62s %10s %10s %10s %10s %7s %7s %7s  %-4s %s\n", qPrintable(r.work), qPrintable(r.layerMin),
                qPrintable(r.layerMed), qPrintable(r.rawMin), qPrintable(r.rawMed), qPrintable(r.ratioMin),
                qPrintable(r.ratioMed), qPrintable(r.target), qPrintable(r.verdict), qPrintable(r.note));
    std::fflush(stdout);
}

// The only place failures are counted; main's exit status rests on this count.
void Report(Row r)
{
    if (r.verdict == QLatin1String("FAIL"))
        ++gFailures;
    PrintRow(r);
    gRows.push_back(std::move(r));
}

QString Ratio(double a, double b) { return b > 0 ? QString::number(a / b, 'f', 1) + QLatin1Char('x') : QStringLiteral("-"); }

void ReportTimes(const QString& work, const Sample& layer, const Sample& raw, double target, QString note = {},
                 bool extraOk = true)
{
    Row r;
    r.work = work;
    r.layerMin = Time(layer.min());
    r.layerMed = Time(layer.median());
    r.rawMin = Time(raw.min());
    r.rawMed = Time(raw.median());
    r.ratioMin = Ratio(layer.min(), raw.min());
    r.ratioMed = Ratio(layer.median(), raw.median());
    // The target is printed without decimals, so 3 gives "3x".
    r.target = QString::number(target, 'f', 0) + QLatin1Char('x');
    // Both the minimum and the median ratio must be within target. Example: minimums 0.25/0.1 give
    // 2.5x, but medians 0.35/0.1 give 3.5x, so the row fails with target 3. extraOk lets a row
    // also fail on wrong results.
    const bool ok = extraOk && raw.min() > 0 && layer.min() / raw.min() <= target && layer.median() / raw.median() <= target;
    r.verdict = ok ? QStringLiteral("PASS") : QStringLiteral("FAIL");
    // The two sides run the same number of times; if they differ, the measuring is broken and the
    // program ends.
    if (layer.secs.size() != raw.secs.size())
        Die(QStringLiteral("%1: the layer ran %2 times, the raw side %3").arg(work).arg(layer.secs.size()).arg(raw.secs.size()));
    r.note = note;
    Report(r);
}

// ---- the company ----------------------------------------------------------------------------

// What the kept company was made from: the generator and the schema scripts.
QByteArray CompanyKey()
{
    // A SHA-1 over the generator version and the contents of every schema script, in the lists'
    // order. A script that cannot be opened adds nothing.
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(kGeneratorVersion));
    for (const QString& script : schema::CvFiles() + schema::BaseDataFiles() + schema::DemoDataFiles() + schema::MiscFiles()) {
        QFile f(script);
        if (f.open(QIODevice::ReadOnly))
            h.addData(f.readAll());
    }
    return h.result().toHex();
}

// Keeps the company in folder only when its marker holds the current key; otherwise the folder is
// emptied and the company made again.
void EnsureCompany(const QString& folder)
{
    const QString marker = QDir(folder).filePath(QStringLiteral("generated.key"));
    const QByteArray key = CompanyKey();
    QFile m(marker);
    if (m.open(QIODevice::ReadOnly) && m.readAll().trimmed() == key)
        return;
    // Closed after the read so it can be opened again for writing below.
    m.close();
    std::printf("Making the large company in %s ...\n", qPrintable(folder));
    std::fflush(stdout);
    // The whole folder goes, the marker and startUp's program subfolder included.
    QDir(folder).removeRecursively();
    const auto t0 = Clock::now();
    try {
        bench::MakeLargeCompany(folder, kSize);
    } catch (const db::DbError& e) {
        Die(QStringLiteral("cannot make the large company: %1").arg(e.message()));
    }
    std::printf("Made in %.1f s (%.0f MB)\n\n", Seconds(t0),
                QFileInfo(QDir(folder).filePath(schema::CvFileName)).size() / 1048576.0);
    // The marker is written only after the company is made. A making that stopped part way leaves
    // no marker and is made again on the next run.
    if (!m.open(QIODevice::WriteOnly) || m.write(key + '\n') < 0)
        Die(QStringLiteral("cannot write %1").arg(marker));
}

// ---- child processes ------------------------------------------------------------------------

int MemoryChild(const QString& side, const QString& cv)
{
    // Measured before any database is opened, so the difference is what the open and the walk
    // cost.
    const long before = ResidentKb();
    long rows = 0;
    long after = 0;
    if (side == QLatin1String("layer")) {
        auto d = db::Database::Open(cv);
        auto rs = d->OpenRecordset(QStringLiteral("SELECT * FROM So"));
        // MoveLast brings the recordset to its last row, so RecordCount then counts every order.
        // The after figure is taken while the recordset is still open.
        rs->MoveLast();
        rows = rs->RecordCount();
        after = ResidentKb();
    } else {
        sqlite3* db = OpenRaw(cv);
        {
            // The raw side keeps no rows. Its after figure is taken while the statement is still
            // alive, inside the scope.
            RawStmt st(db, QStringLiteral("SELECT * FROM So"));
            while (st.step())
                ++rows;
            after = ResidentKb();
        }
        sqlite3_close(db);
    }
    // Prints three figures: before, after and rows, separated by spaces, which memory() splits in
    // that order.
    std::printf("%ld %ld %ld\n", before, after, rows);
    return 0;
}

int BareWindow(int argc, char** argv, const QString& cv)
{
    // The child makes its own QApplication; main makes none before sending this mode here.
    QApplication app(argc, argv);
    sqlite3* db = OpenRaw(cv);
    // The file is opened and read, so the bare window pays for touching the database as corvane
    // does.
    const long long orders = RawScalar(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    QMainWindow w;
    w.setCentralWidget(new QLabel(QString::number(orders)));
    w.resize(1024, 768);
    w.show();
    // A zero timer fires once the event loop runs, after the window is shown, so the process ends
    // right after showing it.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    const int rc = app.exec();
    sqlite3_close(db);
    return rc;
}

// Wall time of a child process from start to its end; negative when it failed or hung.
double RunChild(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    // Times a child from start to end, including its own start-up.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen, so the children need no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    const auto t0 = Clock::now();
    p.start(program, args);
    // 180,000 ms is three minutes. A child still running then is killed and reaped, and the time
    // is -1.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    // The time is taken before the output is read, so reading is not counted.
    const double secs = Seconds(t0);
    if (out)
        *out = p.readAllStandardOutput();
    // A crash or a non-zero exit forwards the child's standard error and gives -1.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        return -1;
    }
    return secs;
}

// ---- the rows -------------------------------------------------------------------------------

class Bench {
public:
    Bench(const Options& o) : m_o(o)
    {
        m_cv = QDir(o.company).filePath(schema::CvFileName);
        m_layer = db::Database::Open(m_cv);
        m_raw = OpenRaw(m_cv);
        // Stops the run if the two connections' settings differ, so the sides are compared on
        // equal terms.
        benchkit::CheckSameSettings(m_layer->handle(), m_raw);
        // The maxima before any write row runs. cleanup() removes every So and SOItems row above
        // them.
        m_maxSoNo = RawScalar(m_raw, QStringLiteral("SELECT max(SoNo) FROM So"));
        m_maxItem = RawScalar(m_raw, QStringLiteral("SELECT max(id) FROM SOItems"));
        m_orders = RawScalar(m_raw, QStringLiteral("SELECT count(*) FROM So"));
        // Sets the sqlite_sequence counters to the current maxima, so the first write run's new
        // keys follow straight on from the existing rows.
        cleanup();
    }
    // Every RawStmt is local to a row and already finalized here, so sqlite3_close has no
    // statements left open.
    ~Bench()
    {
        m_layer->Close();
        sqlite3_close(m_raw);
    }

    void run(const QString& exe)
    {
        // Header of the table the rows print under; the same widths as PrintRow.
        std::printf("%-62s %10s %10s %10s %10s %7s %7s %7s  %-4s %s\n", "work", "layer min", "layer med", "raw min",
                    "raw med", "min", "med", "target", "", "");
        std::printf("%s\n", QByteArray(140, '-').constData());
        // The rows run in this fixed order. --only matches by substring, so "customer" picks both
        // "by customer" and "customer", while "walk" picks only the first.
        if (want("walk")) walkOrders();
        if (want("by customer")) walkOrdersByCustomer();
        if (want("customer")) walkCustomers();
        if (want("find")) findEdit();
        if (want("addnew")) addNew();
        if (want("per save")) insertPerSave();
        if (want("ticket")) editByTicket();
        if (want("cuRef")) openByCuRef();
        if (want("select")) openTypicalSelect();
        if (want("date")) dateRange();
        if (want("memory")) memory(exe);
        if (want("linear")) linearity();
        if (want("start")) startUp(exe);
    }

private:
    // --only picks the rows whose key holds its text.
    bool want(const char* key) const { return m_o.only.isEmpty() || QString::fromLatin1(key).contains(m_o.only, Qt::CaseInsensitive); }

    // Takes out what a write row added and puts the counters back.
    void cleanup()
    {
        // BEGIN IMMEDIATE takes the write lock at once. The deletes and the counter resets commit
        // together in one journalled, fully synced write. With the counters reset, every run of an
        // insert row makes the same key values.
        RawExec(m_raw, QStringLiteral("BEGIN IMMEDIATE"));
        RawExec(m_raw, QStringLiteral("DELETE FROM So WHERE SoNo > %1").arg(m_maxSoNo));
        RawExec(m_raw, QStringLiteral("DELETE FROM SOItems WHERE id > %1").arg(m_maxItem));
        RawExec(m_raw, QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'So'").arg(m_maxSoNo));
        RawExec(m_raw, QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'SOItems'").arg(m_maxItem));
        RawExec(m_raw, QStringLiteral("COMMIT"));
    }

    // A walk of "SELECT * FROM So" (optionally up to a ticket), reading two fields of every row.
    long long layerWalk(long upTo = 0)
    {
        // upTo 0 walks the whole table. Otherwise the bound parameter limits the walk to SoNo up
        // to upTo.
        long long sum = 0;
        auto rs = upTo ? m_layer->OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo <= ?"), {Variant(int64_t(upTo))})
                       : m_layer->OpenRecordset(QStringLiteral("SELECT * FROM So"));
        while (!rs->Eof()) {
            // The two fields' sum is the result compared with rawWalk; equal sums show that both
            // sides read the same rows.
            sum += (*rs)["SoNo"].toLong() + (*rs)["Status"].toLong();
            rs->MoveNext();
        }
        return sum;
    }
    long long rawWalk(long upTo = 0)
    {
        long long sum = 0;
        RawStmt st(m_raw, upTo ? QStringLiteral("SELECT * FROM So WHERE SoNo <= ?") : QStringLiteral("SELECT * FROM So"));
        if (upTo)
            st.bind(1, Variant(int64_t(upTo)));
        // The column indexes are found once, before the first step.
        const int so = st.column("SoNo"), status = st.column("Status");
        while (st.step())
            sum += st.int64(so) + st.int64(status);
        return sum;
    }

    void walkOrders()
    {
        long long a = 0, b = 0;
        // a and b hold the sums of each side's last run; they are compared only after measuring.
        const auto [layer, raw] = MeasureInTurn(m_o, [&] { a = layerWalk(); }, [&] { b = rawWalk(); });
        ReportTimes(QStringLiteral("walk all %1 orders with MoveNext until EOF").arg(m_orders), layer, raw, 3,
                    a == b ? QString() : QStringLiteral("DIFFERENT RESULTS"), a == b);
    }

    // The same walk in another order than the stored one, the customer's: past its first page the
    // layer reads on a slice at a time; raw reads the layer's own statement once through.
    void walkOrdersByCustomer()
    {
        const QString jet = QStringLiteral("SELECT * FROM So ORDER BY CuRef");
        long long a = 0, b = 0;
        // Each run restarts its sum, so the compared values come from one walk each.
        const auto [layer, raw] = MeasureInTurn(m_o, [&] {
            a = 0;
            for (auto rs = m_layer->OpenRecordset(jet); !rs->Eof(); rs->MoveNext())
                a += (*rs)["SoNo"].toLong() + (*rs)["Status"].toLong();
        }, [&] {
            b = 0;
            // The translation and the prepare happen inside the raw run, so they are timed with
            // the raw side.
            RawStmt st(m_raw, m_layer->TranslateForTest(jet));
            const int so = st.column("SoNo"), status = st.column("Status");
            while (st.step())
                b += st.int64(so) + st.int64(status);
        });
        ReportTimes(QStringLiteral("walk all %1 orders by customer with MoveNext until EOF").arg(m_orders), layer, raw, 3,
                    a == b ? QString() : QStringLiteral("DIFFERENT RESULTS"), a == b);
    }

    void walkCustomers()
    {
        long long a = 0, b = 0;
        const auto [layer, raw] = MeasureInTurn(
            m_o,
            [&] {
                a = 0;
                auto rs = m_layer->OpenRecordset(QStringLiteral("SELECT CuRef FROM Customers"));
                for (; !rs->Eof(); rs->MoveNext())
                    a += (*rs)["CuRef"].toString().size();
            },
            [&] {
                b = 0;
                RawStmt st(m_raw, QStringLiteral("SELECT CuRef FROM Customers"));
                while (st.step())
                    b += st.text(0).size();
            });
        ReportTimes(QStringLiteral("walk the customer references"), layer, raw, 3,
                    a == b ? QString() : QStringLiteral("DIFFERENT RESULTS"), a == b);
    }

    void findEdit()
    {
        // The same criterion serves FindFirst and FindNext on every run.
        const QString crit = QStringLiteral("Msg = '%1'").arg(QLatin1String(bench::kStopMessage));
        int a = 0, b = 0;
        // stamp is shared by both sides and all runs, so each update writes a new time. Example:
        // stamp 7 gives "09:07", stamp 61 gives "09:01".
        int stamp = 0;
        const auto [layer, raw] = MeasureInTurn(m_o, [&] {
            a = 0;
            // Every edit of a run commits at once, as the raw side's single BEGIN/COMMIT does.
            db::Transaction t(*m_layer);
            auto rs = m_layer->OpenRecordset(QStringLiteral("SELECT * FROM Customers"));
            rs->FindFirst(crit);
            while (!rs->NoMatch()) {
                rs->Edit();
                (*rs)["Upd"] = Variant(QStringLiteral("01/12/2026 09:%1").arg(++stamp % 60, 2, 10, QLatin1Char('0')));
                rs->Update();
                ++a;
                rs->FindNext(crit);
            }
            t.Commit();
        }, [&] {
            b = 0;
            // The raw side gathers the matching keys first and updates afterwards, so no update
            // runs while the SELECT is still stepping over the table.
            RawExec(m_raw, QStringLiteral("BEGIN IMMEDIATE"));
            std::vector<long long> ids;
            {
                RawStmt st(m_raw, QStringLiteral("SELECT CustomersNo, Msg FROM Customers"));
                const QString want = QString::fromLatin1(bench::kStopMessage);
                // Compared without case, the way the row expects the layer's criterion to match;
                // the counts are checked against each other below.
                while (st.step())
                    if (st.text(1).compare(want, Qt::CaseInsensitive) == 0)
                        ids.push_back(st.int64(0));
            }
            RawStmt up(m_raw, QStringLiteral("UPDATE Customers SET Upd = ? WHERE CustomersNo = ?"));
            for (long long id : ids) {
                up.bind(1, Variant(QStringLiteral("01/12/2026 09:%1").arg(++stamp % 60, 2, 10, QLatin1Char('0'))));
                up.bind(2, Variant(int64_t(id)));
                up.step();
                up.reset();
                ++b;
            }
            RawExec(m_raw, QStringLiteral("COMMIT"));
        });
        // The row passes only if both sides matched the same number of customers and that number
        // equals the generator's bench::kStopCount.
        ReportTimes(QStringLiteral("FindFirst, Edit/Update/FindNext over the customers, %1 matches").arg(a), layer, raw, 3,
                    a == b ? QString() : QStringLiteral("DIFFERENT RESULTS (raw %1)").arg(b), a == b && a == bench::kStopCount);
    }

    // A thousand made-up orders, cycled through by the insert rows.
    const std::vector<std::vector<Variant>>& orderPool()
    {
        // Made once and kept for later rows. The first maker.next argument spreads the thousand
        // over the company's orders: with 100,000 orders, i = 500 gives 50,000.
        if (m_pool.empty()) {
            bench::OrderMaker maker(*m_layer, kSize, 99);
            for (int i = 0; i < 1000; ++i)
                m_pool.push_back(maker.next(int(int64_t(i) * kSize.orders / 1000), 0));
        }
        return m_pool;
    }

    void addNew()
    {
        const auto& pool = orderPool();
        const QStringList& cols = bench::OrderColumns();
        const int n = kSize.orders;
        // The largest growth in resident memory over any layer run; it is reported and not judged.
        long grewKb = 0;
        const auto [layer, raw] = MeasureInTurn(
            m_o,
            [&] {
                const long before = ResidentKb();
                db::Transaction t(*m_layer);
                // Opened on the table name, so AddNew appends to So directly.
                auto rs = m_layer->OpenRecordset(QStringLiteral("So"));
                for (int i = 0; i < n; ++i) {
                    // The pool is cycled: order i takes entry i % 1000.
                    const auto& v = pool[size_t(i) % pool.size()];
                    rs->AddNew();
                    for (int c = 0; c < cols.size(); ++c)
                        (*rs)[cols[c]] = v[size_t(c)];
                    rs->Update();
                }
                t.Commit();
                grewKb = std::max(grewKb, ResidentKb() - before);
            },
            [&] {
                RawExec(m_raw, QStringLiteral("BEGIN IMMEDIATE"));
                QStringList names, marks;
                for (const QString& c : cols) {
                    // Column names go through the layer's own Ident so the raw INSERT names the
                    // same columns.
                    names << db::detail::Ident(c);
                    marks << QStringLiteral("?");
                }
                RawStmt ins(m_raw, QStringLiteral("INSERT INTO So (%1) VALUES (%2)").arg(names.join(','), marks.join(',')));
                for (int i = 0; i < n; ++i) {
                    const auto& v = pool[size_t(i) % pool.size()];
                    for (int c = 0; c < cols.size(); ++c)
                        ins.bind(c + 1, v[size_t(c)]);
                    ins.step();
                    ins.reset();
                }
                RawExec(m_raw, QStringLiteral("COMMIT"));
            },
            [&] { cleanup(); });
        // The rows inserted by each run were removed by cleanup() after it, so every run starts
        // from the same table.
        ReportTimes(QStringLiteral("insert %1 orders with AddNew/Update in one transaction").arg(n), layer, raw, 3,
                    QStringLiteral("layer memory +%1 MB").arg(grewKb / 1024));
    }

    void insertPerSave()
    {
        // Ten thousand lines, each on an order spread across the company.
        const int n = 10000;
        auto line = [](int i) {
            return std::vector<Variant>{Variant(i % 6 + 2), Variant("1"), Variant("Mattress disposal"), Variant(1),
                                        Variant(25.0), Variant("T1"), Variant(20.0), Variant(5.0)};
        };
        const QStringList cols = {"ItemNo", "Type", "Description", "Qty", "Net", "VATCd", "VATRate", "VATAmt"};
        long long read = 0;
        const auto [layer, raw] = MeasureInTurn(
            m_o,
            [&] {
                db::Transaction t(*m_layer);
                for (int i = 0; i < n; ++i) {
                    // i times 7919 taken modulo the highest order number spreads the lines.
                    // Example: i = 1 with m_maxSoNo 100,000 gives order 7920. The product is
                    // formed in 64 bits before the modulo.
                    const int soNo = 1 + int(int64_t(i) * 7919 % m_maxSoNo);
                    // A recordset opened per line, as code that saves one line at a time does.
                    auto rs = m_layer->OpenRecordset(QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ?"), {Variant(soNo)});
                    rs->AddNew();
                    (*rs)["SoNo"] = Variant(soNo);
                    const auto v = line(i);
                    for (int c = 0; c < cols.size(); ++c)
                        (*rs)[cols[c]] = v[size_t(c)];
                    rs->Update();
                }
                t.Commit();
            },
            [&] {
                RawExec(m_raw, QStringLiteral("BEGIN IMMEDIATE"));
                // The raw side reads each order's lines in full, as the layer's open keeps them,
                // then inserts, both through statements prepared once per run.
                RawStmt sel(m_raw, QStringLiteral("SELECT * FROM SOItems WHERE SoNo = ?"));
                // SoNo goes in the first parameter, and the eight values of line() fill parameters
                // 2 to 9.
                RawStmt ins(m_raw, QStringLiteral("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Qty, Net, VATCd, "
                                                  "VATRate, VATAmt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                for (int i = 0; i < n; ++i) {
                    const int soNo = 1 + int(int64_t(i) * 7919 % m_maxSoNo);
                    sel.bind(1, Variant(soNo));
                    while (sel.step())
                        read += sel.readRow();
                    sel.reset();
                    ins.bind(1, Variant(soNo));
                    const auto v = line(i);
                    for (int c = 0; c < cols.size(); ++c)
                        ins.bind(c + 2, v[size_t(c)]);
                    ins.step();
                    ins.reset();
                }
                RawExec(m_raw, QStringLiteral("COMMIT"));
            },
            [&] { cleanup(); });
        // An empty raw read is only noted; it does not fail the row.
        ReportTimes(QStringLiteral("insert %1 lines opening a recordset per save, one transaction").arg(n), layer, raw, 3,
                    read == 0 ? QStringLiteral("raw read nothing") : QString());
    }

    void editByTicket()
    {
        const int n = 10000;
        // round rises on each run of either side, so every run writes values unlike the last and
        // each update really changes the row.
        int round = 0;
        // A different multiplier from the insert rows spreads these tickets. Example: i = 1 with
        // max 100,000 gives ticket 9974.
        auto ticket = [&](int i) { return 1 + int(int64_t(i) * 9973 % m_maxSoNo); };
        long long read = 0;
        const auto [layer, raw] = MeasureInTurn(m_o, [&] {
            ++round;
            db::Transaction t(*m_layer);
            for (int i = 0; i < n; ++i) {
                // One recordset per ticket, edited and updated in place; no rows are added, so no
                // cleanup follows.
                auto rs = m_layer->OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {Variant(ticket(i))});
                rs->Edit();
                (*rs)["Updated"] = Variant::fromDate(46000.5 + round);
                (*rs)["CNotes"] = Variant(QStringLiteral("Checked %1").arg(round));
                rs->Update();
            }
            t.Commit();
        }, [&] {
            ++round;
            RawExec(m_raw, QStringLiteral("BEGIN IMMEDIATE"));
            RawStmt sel(m_raw, QStringLiteral("SELECT * FROM So WHERE SoNo = ?"));
            RawStmt up(m_raw, QStringLiteral("UPDATE So SET Updated = ?, CNotes = ? WHERE SoNo = ?"));
            for (int i = 0; i < n; ++i) {
                // Every column of the order read, as the layer's open keeps the row's values.
                sel.bind(1, Variant(ticket(i)));
                if (sel.step())
                    read += sel.readRow();
                sel.reset();
                // 46000.5 plus round is the same date serial the layer writes through
                // Variant::fromDate.
                up.bind(1, Variant(46000.5 + round));
                up.bind(2, Variant(QStringLiteral("Checked %1").arg(round)));
                up.bind(3, Variant(ticket(i)));
                up.step();
                up.reset();
            }
            RawExec(m_raw, QStringLiteral("COMMIT"));
        });
        // The row fails when the raw side read nothing, since then it did less work than the
        // layer.
        ReportTimes(QStringLiteral("Edit/Update %1 orders by ticket in one transaction").arg(n), layer, raw, 3,
                    read == 0 ? QStringLiteral("raw read nothing") : QString(), read != 0);
    }

    void openByCuRef()
    {
        QStringList refs;
        {
            // Every tenth customer by number, from the fourth on (positions 3, 13, 23, ...), at
            // most 2000. With 20,000 customers that is exactly 2000.
            RawStmt st(m_raw, QStringLiteral("SELECT CuRef FROM Customers ORDER BY CustomersNo"));
            for (int i = 0; st.step(); ++i)
                if (i % 10 == 3 && refs.size() < 2000)
                    refs << st.text(0);
        }
        long long a = 0, b = 0, read = 0;
        const auto [layer, raw] = MeasureInTurn(m_o, [&] {
            a = 0;
            for (const QString& ref : refs) {
                auto rs = m_layer->OpenRecordset(QStringLiteral("SELECT * FROM So WHERE CuRef = ?"), {Variant(ref)});
                for (; !rs->Eof(); rs->MoveNext())
                    a += (*rs)["SoNo"].toLong();
            }
        }, [&] {
            b = 0;
            // One statement, prepared once per run and rebound per reference, against the layer's
            // 2000 separate opens.
            RawStmt st(m_raw, QStringLiteral("SELECT * FROM So WHERE CuRef = ?"));
            const int so = st.column("SoNo");
            for (const QString& ref : refs) {
                st.bind(1, Variant(ref));
                while (st.step()) {
                    b += st.int64(so);
                    read += st.readRow();
                }
                st.reset();
            }
        });
        ReportTimes(QStringLiteral("open ... WHERE CuRef = ? %1 times (raw: prepared once)").arg(refs.size()), layer, raw, 3,
                    a != b ? QStringLiteral("DIFFERENT RESULTS") : read == 0 ? QStringLiteral("raw read nothing") : QString(), a == b);
    }

    void openTypicalSelect()
    {
        const QString jet = QStringLiteral(
            "SELECT So.SoNo, So.[Date], So.CuRef, So.BName, So.DAdr, So.DPc, So.DDate, So.DTime, So.Status, "
            "Types.[Desc] AS SkipDesc, "
            "Lorries.Reg FROM (So INNER JOIN Types ON So.TypesNo = Types.TypesNo) INNER JOIN Lorries ON "
            "So.DLorry = Lorries.LorriesNo WHERE So.SoNo = ? AND So.Status <= 30 ORDER BY So.SoNo");
        // Translated once, outside the timing; the layer translates the same Jet text itself on
        // each open.
        const QString sql = m_layer->TranslateForTest(jet);
        const int n = 10000;
        // Tickets whose order has a Status above 30 return no row, and both sides then add
        // nothing.
        auto ticket = [&](int i) { return 1 + int(int64_t(i) * 7919 % m_maxSoNo); };
        long long a = 0, b = 0, read = 0;
        // The layer keeps the statement of a text it has seen; the raw side prepares it once too.
        const auto [layer, raw] = MeasureInTurn(m_o, [&] {
            a = 0;
            for (int i = 0; i < n; ++i) {
                auto rs = m_layer->OpenRecordset(jet, {Variant(ticket(i))});
                if (!rs->Eof())
                    a += (*rs)["SoNo"].toLong();
            }
        }, [&] {
            b = 0;
            RawStmt st(m_raw, sql);
            for (int i = 0; i < n; ++i) {
                st.bind(1, Variant(ticket(i)));
                if (st.step()) {
                    // Column 0 is So.SoNo, the first column of the SELECT.
                    b += st.int64(0);
                    read += st.readRow();
                }
                st.reset();
            }
        });
        ReportTimes(QStringLiteral("OpenRecordset of a %1-character Jet SELECT %2 times (raw: prepared once)").arg(jet.size()).arg(n), layer, raw, 3,
                    a != b ? QStringLiteral("DIFFERENT RESULTS") : read == 0 ? QStringLiteral("raw read nothing") : QString(), a == b);
    }

    // Whether SQLite's plan for sql searches a table through an index rather than scanning it.
    bool usesIndex(const QString& sql)
    {
        // Column 3 of an EXPLAIN QUERY PLAN row is the step's text, such as "SEARCH So USING INDEX
        // ...".
        RawStmt st(m_raw, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        bool index = false, scan = false;
        while (st.step()) {
            const QString d = st.text(3);
            if (d.startsWith(QLatin1String("SCAN")))
                scan = true;
            if (d.contains(QLatin1String("USING INDEX")) || d.contains(QLatin1String("USING COVERING INDEX")))
                index = true;
        }
        // A single SCAN step makes the answer false, even when another step uses an index.
        return index && !scan;
    }

    void dateRange()
    {
        // Every month of one year, as business code asks for them (month first in #...#).
        std::vector<QString> jet;
        std::vector<std::pair<double, double>> ranges;
        // Twelve months of 2024. Each is written into the Jet text and also kept as a pair of date
        // serials for the raw side to bind.
        for (int m = 1; m <= 12; ++m) {
            const QDate from(2024, m, 1);
            const QDate to = from.addMonths(1).addDays(-1);
            jet.push_back(QStringLiteral("SELECT * FROM So WHERE [Date] Between #%1# And #%2#")
                              .arg(from.toString(QStringLiteral("MM/dd/yyyy")), to.toString(QStringLiteral("MM/dd/yyyy"))));
            ranges.emplace_back(vb::DateToSerial(from), vb::DateToSerial(to));
        }
        // Only the first month's translation is checked; the other eleven differ only in their
        // dates.
        const QString translated = m_layer->TranslateForTest(jet.front());
        const bool indexed = usesIndex(translated);
        long long a = 0, b = 0;
        // The raw side asks for the same rows through the same date index, prepared once, and
        // reads the one column the layer's caller reads.
        const QString rawSql = m_layer->TranslateForTest(QStringLiteral("SELECT SoNo FROM So WHERE CDate([Date]) Between ? And ?"));
        const bool rawIndexed = usesIndex(rawSql);
        const auto [layer, raw] = MeasureInTurn(m_o, [&] {
            a = 0;
            for (const QString& q : jet)
                for (auto rs = m_layer->OpenRecordset(q); !rs->Eof(); rs->MoveNext())
                    a += (*rs)["SoNo"].toLong();
        }, [&] {
            b = 0;
            RawStmt st(m_raw, rawSql);
            const int so = st.column("SoNo");
            for (const auto& [from, to] : ranges) {
                // The serials are bound as dates, the same values the Jet text names.
                st.bind(1, Variant::fromDate(from));
                st.bind(2, Variant::fromDate(to));
                while (st.step())
                    b += st.int64(so);
                st.reset();
            }
        });
        // Only the layer's plan counts for the verdict; a scanning raw plan is just noted.
        QString note = indexed ? QStringLiteral("layer plan uses an index") : QStringLiteral("layer plan SCANS So");
        if (!rawIndexed)
            note += QStringLiteral(", raw plan scans too");
        if (a != b)
            note += QStringLiteral("; DIFFERENT RESULTS");
        ReportTimes(QStringLiteral("a date range on So.[Date] (12 months, dd/MM/yyyy text)"), layer, raw, 3, note,
                    indexed && a == b);
    }

    void memory(const QString& exe)
    {
        // Each side runs in a process of its own, so both start from an empty process. Example:
        // before 40,000 kB and after 91,200 kB give 50 MB.
        auto child = [&](const char* side, long* rows) -> double {
            QByteArray out;
            // A failed child gives -1, which fails the verdict when it is the layer's.
            if (RunChild(exe, {QStringLiteral("--memory"), QLatin1String(side), m_cv}, &out) < 0)
                return -1;
            const QList<QByteArray> f = out.trimmed().split(' ');
            *rows = f.value(2).toLong();
            return (f.value(1).toLong() - f.value(0).toLong()) / 1024.0;
        };
        long lr = 0, rr = 0;
        const double layerMb = child("layer", &lr);
        const double rawMb = child("raw", &rr);
        Row r;
        r.work = QStringLiteral("open all %1 orders: memory above the empty process").arg(lr);
        r.layerMin = r.layerMed = QString::number(layerMb, 'f', 0) + QStringLiteral(" MB");
        r.rawMin = r.rawMed = QString::number(rawMb, 'f', 0) + QStringLiteral(" MB");
        r.ratioMin = r.ratioMed = Ratio(layerMb, rawMb);
        r.target = QStringLiteral("50 MB");
        // The layer must stay within 50 MB and have counted every order in So.
        r.verdict = layerMb >= 0 && layerMb <= 50 && lr == m_orders ? QStringLiteral("PASS") : QStringLiteral("FAIL");
        if (layerMb < 0 || rawMb < 0)
            r.note = QStringLiteral("child failed");
        Report(r);
    }

    void linearity()
    {
        // Per-row time of the walk at 2,500, 20,000 and all rows, the two sides in turn, the three
        // sizes measured here one after another (the walk row's figures were taken minutes before,
        // under another load). A walk of every row slows per row on both sides (the rows no longer
        // in the page cache, further apart): the layer's slowdown is judged against the raw
        // side's, which is the file's and the machine's.
        std::vector<std::pair<long, double>> layer, raw;
        // With kSize the last size is 100,000. Each size is measured with both sides in turn.
        for (long n : {2500L, 20000L, m_orders}) {
            const auto [l, r] = MeasureInTurn(m_o, [&] { layerWalk(n); }, [&] { rawWalk(n); });
            // The minimum time of a size divided by its rows gives the time per row.
            layer.emplace_back(n, l.min() / n);
            raw.emplace_back(n, r.min() / n);
        }
        auto us = [](const std::vector<std::pair<long, double>>& v) {
            QStringList p;
            for (const auto& [n, t] : v)
                p << QString::number(t * 1e6, 'f', 2);
            return p.join(QLatin1Char('/'));
        };
        // Growth from the smallest size to all rows. Example: layer 0.40 to 0.90 us is 2.25x, raw
        // 0.20 to 0.30 us is 1.5x, relative 1.5x, a pass.
        const double layerGrowth = layer.back().second / layer.front().second;
        const double rawGrowth = raw.back().second / raw.front().second;
        const double relative = layerGrowth / rawGrowth;
        Row r;
        r.work = QStringLiteral("walk per row at 2,500/20,000/%1 rows (us)").arg(m_orders);
        r.layerMin = us(layer);
        r.rawMin = us(raw);
        r.ratioMin = QString::number(relative, 'f', 1) + QLatin1Char('x');
        r.target = QStringLiteral("2x");
        r.verdict = relative <= 2.0 ? QStringLiteral("PASS") : QStringLiteral("FAIL");
        r.note = QStringLiteral("ratio column: the layer's slowdown from 2,500 to %1 rows (%2x) over raw's (%3x)")
                     .arg(m_orders)
                     .arg(layerGrowth, 0, 'f', 2)
                     .arg(rawGrowth, 0, 'f', 2);
        Report(r);
    }

    void startUp(const QString& exe)
    {
        // Without the program there is nothing to time; the row fails without measuring.
        if (!QFileInfo(m_o.corvane).isExecutable()) {
            Report({QStringLiteral("start-up with the large company"), {}, {}, {}, {}, {}, {}, QStringLiteral("3x"), QStringLiteral("FAIL"), QStringLiteral("no corvane at %1").arg(m_o.corvane)});
            return;
        }
        // A program folder of its own: corvane reads corvane.ini beside itself, and this one
        // opens the large company.
        const QString prog = QDir(m_o.company).filePath(QStringLiteral("program"));
        QDir().mkpath(prog);
        const QString copy = QDir(prog).filePath(QStringLiteral("corvane"));
        // Removed first because link() fails on an existing name. A hard link is tried first; a
        // copy is made when linking fails, as across filesystems.
        QFile::remove(copy);
        if (::link(QFile::encodeName(m_o.corvane).constData(), QFile::encodeName(copy).constData()) != 0 && !QFile::copy(m_o.corvane, copy))
            Die(QStringLiteral("cannot copy %1").arg(m_o.corvane));
        QFile ini(QDir(prog).filePath(QStringLiteral("corvane.ini")));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Die(QStringLiteral("cannot write %1").arg(ini.fileName()));
        // Data points at the program folder and Company 1's data directory at the large company,
        // with Default Company=1 so start-up opens it.
        ini.write(QStringLiteral("[Locations]\r\nData=%1/\r\n[Application]\r\nMulti-Company=YES\r\nDefault Company=1\r\n"
                                 "Application Title=Corvane\r\n[Company 1]\r\nCompany Name=Large Skip Company\r\n"
                                 "Data Directory=%2/\r\n")
                      .arg(prog, QFileInfo(m_o.company).absoluteFilePath())
                      .toUtf8());
        ini.close();
        bool failed = false;
        // Throwing leaves InTurn at once after a child fails or hangs.
        auto timeChild = [&](const QString& program, const QStringList& args) {
            const double s = RunChild(program, args);
            if (s < 0) {
                failed = true;
                throw std::runtime_error("child failed");
            }
            return s;
        };
        // After a child fails neither side runs again, and the row fails.
        benchkit::Times t;
        try {
            // Here InTurn gets only the repetitions, with no time budget. corvane ends itself once
            // its main window is up; the other side is this program in its bare-window mode.
            t = benchkit::InTurn(m_o.reps, [&] { timeChild(copy, {QStringLiteral("--quit-after-start")}); },
                                 [&] { timeChild(exe, {QStringLiteral("--bare-window"), m_cv}); });
        } catch (const std::runtime_error&) {
        }
        // After a throw, t keeps its empty lists. With a raw minimum of 0 the row then fails
        // without comparing times.
        Sample layer{t.layer}, raw{t.raw};
        ReportTimes(QStringLiteral("start-up with the large company vs a bare Qt window"), layer, raw, 3,
                    failed ? QStringLiteral("a child failed or hung") : QString(), !failed);
    }

    Options m_o;
    QString m_cv;
    std::shared_ptr<db::Database> m_layer;
    sqlite3* m_raw = nullptr;
    long m_maxSoNo = 0;
    long m_maxItem = 0;
    long m_orders = 0;
    std::vector<std::vector<Variant>> m_pool;
};

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Child modes are handled before any application object is made, since BareWindow makes its
    // own and only one may exist in a process.
    if (args.value(1) == QLatin1String("--bare-window"))
        return BareWindow(argc, argv, args.value(2));
    if (args.value(1) == QLatin1String("--memory"))
        return MemoryChild(args.value(2), args.value(3));

    QCoreApplication app(argc, argv);
    const QString exe = QCoreApplication::applicationFilePath();
    const QString binDir = QCoreApplication::applicationDirPath();
    Options o;
    // Defaults beside the build's bin folder, replaced by --company and --corvane.
    o.company = QDir(binDir).filePath(QStringLiteral("../bench-company"));
    o.corvane = QDir(binDir).filePath(QStringLiteral("../program/corvane"));
    // Every option takes the following argument as its value, which ++i then skips. A missing
    // value reads as an empty string.
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString v = args.value(i + 1);
        if (a == QLatin1String("--company"))
            o.company = v;
        else if (a == QLatin1String("--corvane"))
            o.corvane = v;
        else if (a == QLatin1String("--reps"))
            o.reps = std::max(1, v.toInt());
        else if (a == QLatin1String("--budget"))
            o.budget = v.toDouble();
        else if (a == QLatin1String("--only"))
            o.only = v;
        else
            Die(QStringLiteral("unknown argument %1").arg(a));
        ++i;
    }
    // Absolute, cleaned paths, so the written corvane.ini and the children's arguments do not
    // depend on the current folder.
    o.company = QDir::cleanPath(QFileInfo(o.company).absoluteFilePath());
    o.corvane = QDir::cleanPath(QFileInfo(o.corvane).absoluteFilePath());

    // The company is checked, or made again, before any connection opens it.
    EnsureCompany(o.company);
    std::printf("Layer against raw SQLite, %d runs each (min and median), on %s\n\n", o.reps, qPrintable(o.company));
    {
        // Scoped so both connections are closed before the summary is printed.
        Bench b(o);
        b.run(exe);
    }
    std::printf("\n%d of %zu rows within target\n", int(gRows.size()) - gFailures, gRows.size());
    // Status 1 when any row failed; a broken run has already ended with 2 through Die.
    return gFailures ? 1 : 0;
}
