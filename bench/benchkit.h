// What the raw-SQLite benchmarks share: running and preparing statements through the C API,
// timing repeated work, and the table row each comparison prints.
#pragma once

#include "bench/generator.h"
#include "core/globals.h"
#include "db/db.h"
#include "db/jet/jetfunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace benchkit {

using Clock = std::chrono::steady_clock;

// The program's name in its error messages; each benchmark sets it first.
inline const char* gProgram = "corvane_bench";
inline int gFailures = 0;

[[noreturn]] inline void Die(const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", gProgram, qPrintable(what));
    std::exit(2);
}

// A benchmark's command line: --company <folder> (by default the folder named beside the
// build's bench folder; a "%1" in its name is the number of orders), --orders <n> for the
// benchmarks that take a company of any size, --reps <n>, and --only <text> for the benchmarks
// that can run only the rows whose name holds the text.
struct Options {
    QString company;
    int reps = 5;
    long orders = 100000;
    QString only;
    bool wants(const QString& row) const { return only.isEmpty() || row.contains(only, Qt::CaseInsensitive); }
};
inline Options ReadOptions(const QStringList& args, const QString& defaultCompany)
{
    Options o;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--company"))
            o.company = args[i + 1];
        else if (args[i] == QLatin1String("--reps"))
            o.reps = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--orders") && args[i + 1].toLong() > 0)
            o.orders = args[i + 1].toLong();
        else if (args[i] == QLatin1String("--only"))
            o.only = args[i + 1];
        else
            Die(QStringLiteral("unknown argument %1 %2").arg(args[i], args[i + 1]));
    }
    if (o.company.isEmpty()) {
        const QString name = defaultCompany.contains(QLatin1String("%1")) ? defaultCompany.arg(o.orders) : defaultCompany;
        o.company = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../") + name);
    }
    o.company = QDir::cleanPath(QFileInfo(o.company).absoluteFilePath());
    return o;
}

// A connection's settings that change what a read or a write costs.
inline QString Settings(sqlite3* h)
{
    QStringList out;
    for (const char* pragma : {"main.cache_size", "synchronous", "journal_mode", "secure_delete", "page_size", "temp_store", "mmap_size",
                               "temp.cache_size"}) {
        sqlite3_stmt* st = nullptr;
        QString value = QStringLiteral("?");
        const QByteArray name = QByteArray(pragma).contains('.') ? QByteArray(pragma) : QByteArray("main.") + pragma;
        if (sqlite3_prepare_v2(h, (QByteArray("PRAGMA ") + name).constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        out << QLatin1String(pragma) + QLatin1Char('=') + value;
    }
    return out.join(QLatin1Char(' '));
}

// Ends the benchmark when the raw connection is not set as the layer's: its figures would not
// compare like for like.
inline void CheckSameSettings(sqlite3* layer, sqlite3* raw)
{
    const QString l = Settings(layer), r = Settings(raw);
    if (l != r)
        Die(QStringLiteral("the raw connection is set otherwise than the layer's: layer %1, raw %2").arg(l, r));
}

// A raw connection to file with the layer's settings: waiting up to 5 s for another's lock, the
// same page caches (16 MB, and as much for temporary tables), the rollback journal, full sync and deleted content wiped where free. When the layer's connection is
// given, the two are checked to agree.
inline sqlite3* OpenRaw(const QString& file, int flags = SQLITE_OPEN_READONLY, sqlite3* layer = nullptr)
{
    sqlite3* raw = nullptr;
    // Without SQLite's own mutexes, as the layer opens its connections: each is used by one thread.
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        Die(QStringLiteral("cannot open %1").arg(file));
    sqlite3_busy_timeout(raw, 5000);
    for (const char* pragma : {"PRAGMA cache_size=-16384", "PRAGMA temp.cache_size=-16384", "PRAGMA synchronous=FULL",
                               "PRAGMA journal_mode=DELETE", "PRAGMA secure_delete=FAST"})
        if (sqlite3_exec(raw, pragma, nullptr, nullptr, nullptr) != SQLITE_OK)
            Die(QStringLiteral("%1 on %2: %3").arg(QLatin1String(pragma), file, QString::fromUtf8(sqlite3_errmsg(raw))));
    if (layer)
        CheckSameSettings(layer, raw);
    return raw;
}

// The period condition a raw side asks with: a range of the date index's key on a dd/MM/yyyy
// text column (the key the schema's date indexes are made on), bound as two date serials.
inline QString RawDateRange(const char* column)
{
    return db::TextDateKey(QLatin1String(column)) + QStringLiteral(" BETWEEN ? AND ?");
}

// Prints a statement of the layer's connection that took longer than CV_BENCH_TRACE
// milliseconds, with its time and, for a read, its query plan: what to look at when a row misses.
// A write's plan is not asked for: the trace runs inside the write's last step, and finishing an
// EXPLAIN of an INSERT, UPDATE or DELETE sets the connection's count of changed rows to its own
// nought before the layer reads the write's count.
inline int TraceSlow(unsigned, void* limitMs, void* p, void* x)
{
    auto* st = static_cast<sqlite3_stmt*>(p);
    const double ms = double(*static_cast<sqlite3_int64*>(x)) / 1e6;
    if (ms < *static_cast<double*>(limitMs))
        return 0;
    std::printf("  %8.1f ms  %s\n", ms, sqlite3_sql(st));
    if (!sqlite3_stmt_readonly(st))
        return 0;
    sqlite3_stmt* plan = nullptr;
    if (sqlite3_prepare_v2(sqlite3_db_handle(st), (QByteArray("EXPLAIN QUERY PLAN ") + sqlite3_sql(st)).constData(), -1, &plan,
                           nullptr) == SQLITE_OK)
        while (sqlite3_step(plan) == SQLITE_ROW)
            std::printf("              plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)));
    sqlite3_finalize(plan);
    return 0;
}

// The large company in folder (made first when missing) opened as the program's database for
// station "BENCH"; a company that cannot be made ends the benchmark with the message. With
// CV_BENCH_TRACE=<ms> in the environment the layer's slower statements are printed.
inline QString OpenLargeCompany(const QString& folder, const bench::CompanySize& size = {})
{
    QString cv;
    try {
        cv = bench::LargeCompanyFile(folder, size);
    } catch (const db::DbError& e) {
        Die(QStringLiteral("cannot make the company: %1").arg(e.message()));
    }
    core::gDB = db::Database::Open(cv);
    core::gStationID = QStringLiteral("BENCH");
    static double traceMs = qEnvironmentVariable("CV_BENCH_TRACE").toDouble();
    if (traceMs > 0)
        sqlite3_trace_v2(core::gDB->handle(), SQLITE_TRACE_PROFILE, TraceSlow, &traceMs);
    return cv;
}

inline void Exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
        Die(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(err)));
}

inline sqlite3_stmt* Prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        Die(QStringLiteral("%1: %2").arg(sql, QString::fromUtf8(sqlite3_errmsg(db))));
    return st;
}

inline QString Text(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

inline std::vector<double> Measure(int reps, const std::function<void()>& work)
{
    std::vector<double> secs;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        work();
        secs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return secs;
}
// The times of a row's two sides, each run as many times as the other.
struct Times {
    std::vector<double> layer, raw;
};

// How a row's two sides are repeated: reps runs of each, fewer once either side has spent budget
// seconds (0: no budget; one run of each at least), more (up to five times reps) while either side
// has run for less than least seconds in all, so that one pause of the machine does not decide a
// median of work that takes moments. before and after run untimed around every run of either side
// (a write's rows taken out again, say). clock gives the seconds the runs are timed by (the
// machine's steady clock when not set).
struct Turns {
    int reps = 5;
    double budget = 0;
    double least = 0;
    std::function<void()> before, after;
    std::function<double()> clock = {};
};

// Runs the layer's work and the raw side's in turn, a run of one and then a run of the other, the
// one that goes first changing every round: a slower spell of the machine falls on both alike, and
// neither side always finds the pages the other has just read warm in the system's cache. Every
// row with a raw side is measured so, and each side runs the same count of times.
inline Times InTurn(const Turns& t, const std::function<void()>& layer, const std::function<void()>& raw)
{
    Times out;
    const auto now = [&t] {
        return t.clock ? t.clock() : std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    };
    double spent[2] = {0, 0}; // layer, raw
    for (int round = 0;; ++round) {
        const double most = std::max(spent[0], spent[1]), fewest = std::min(spent[0], spent[1]);
        const bool asked = round < t.reps && (round == 0 || t.budget <= 0 || most < t.budget);
        const bool tooShort = fewest < t.least && round < 5 * t.reps;
        if (!asked && !tooShort)
            break;
        for (int k = 0; k < 2; ++k) {
            const int side = (k + round) % 2;
            if (t.before)
                t.before();
            const double t0 = now();
            (side == 0 ? layer : raw)();
            const double secs = now() - t0;
            (side == 0 ? out.layer : out.raw).push_back(secs);
            spent[side] += secs;
            if (t.after)
                t.after();
        }
    }
    return out;
}
inline Times InTurn(int reps, const std::function<void()>& layer, const std::function<void()>& raw)
{
    return InTurn(Turns{reps, 0, 0, {}, {}}, layer, raw);
}

inline double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
inline QString Ms(double s) { return QString::number(s * 1000, 'f', 1) + QStringLiteral(" ms"); }


inline void Row(const QString& work, const std::vector<double>& layer, const std::vector<double>& raw, double target, double limit)
{
    if (layer.size() != raw.size())
        Die(QStringLiteral("%1: the layer ran %2 times, the raw side %3").arg(work).arg(layer.size()).arg(raw.size()));
    const double rMin = Min(layer) / Min(raw), rMed = Median(layer) / Median(raw);
    const bool ok = rMin <= target && rMed <= target && Median(layer) <= limit;
    gFailures += ok ? 0 : 1;
    std::printf("%-52s %10s %10s %10s %10s %6.1fx %6.1fx %4.0fx %6s  %s\n", qPrintable(work), qPrintable(Ms(Min(layer))),
                qPrintable(Ms(Median(layer))), qPrintable(Ms(Min(raw))), qPrintable(Ms(Median(raw))), rMin, rMed, target,
                qPrintable(Ms(limit)), ok ? "PASS" : "FAIL");
    std::fflush(stdout);
}
inline void Row(const QString& work, const Times& t, double target, double limit) { Row(work, t.layer, t.raw, target, limit); }

} // namespace benchkit
