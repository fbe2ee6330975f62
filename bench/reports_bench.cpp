// corvane_bench_reports: on a large company (100,000 orders), the Day Book of a month and the
// listing of orders not yet invoiced (a month, and every order) built through the program's own
// routines and, for comparison, by the same queries and writes through SQLite's C API. Targets:
// within 3x of raw SQLite and under 1 s.
//
//   corvane_bench_reports [--company DIR] [--reps N]
#include "bench/benchkit.h"
#include "bench/generator.h"
#include "bench/rawdaybook.h"
#include "bench/rawlists.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "reports/daybook.h"
#include "reports/sonotinv.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

namespace {


using namespace benchkit;

// Joins every line the raw lister yields into one text, each line closed by a newline, so it can
// be matched against the tail of the layer's listing; an empty result means no order matched.
QString RawNotInvoiced(sqlite3* h, const std::optional<QDate>& from, const std::optional<QDate>& to)
{
    RawNotInvoicedLines raw(h, from, to);
    QString out;
    while (raw.Next())
        out += raw.Line() + QLatin1Char('\n');
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    gProgram = "corvane_bench_reports";
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Options options = ReadOptions(args, QStringLiteral("bench-reports-company"));
    const int reps = options.reps;
    const QString cv = OpenLargeCompany(options.company);
    // The status list is set before any work because the raw lines name each order's status
    // through core::StatusLongName with this list.
    core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
    db::Database& d = *core::gDB;

    sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READWRITE, d.handle());

    // For a last order on the 20th of a month, to is the 1st of that month, from the 1st of the
    // month before, and last the day before to, so the period is the whole calendar month before
    // the last order's.
    const QDate to(bench::kLastOrderDate.year(), bench::kLastOrderDate.month(), 1);
    const QDate from = to.addMonths(-1), last = to.addDays(-1);
    std::printf("Reports: %ld orders; the month %s to %s\n", long(d.Value(QStringLiteral("SELECT Count(*) FROM So")).toLong()),
                qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(last.toString(QStringLiteral("dd/MM/yyyy"))));
    std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "work", "layer min", "layer med", "raw min", "raw med", "min", "med",
                "target", "limit");

    long rows = 0, rawRows = 0;
    // InTurn runs the layer's build and the raw one alternately; rows keeps the layer's count and
    // rawRows the raw side's, each from the latest run.
    const auto book = InTurn(reps, [&] { rows = reports::BuildDayBookTable(core::ProgramReportPlace(), {from, last, QString(), QString(), true, true, true, true}); },
                             [&] { rawRows = RawDayBook(raw, cv, from, last); });
    // A target of 3 and a limit of 1.0 follow the stated aims: within three times raw SQLite and
    // under a second.
    Row(QStringLiteral("Day Book of a month (%1 rows)").arg(rows), book, 3, 1.0);
    // The check counts the raw side's rows as kept in DayBook under station 'RAW', not the
    // returned rawRows.
    if (rows != long(d.Value(QStringLiteral("SELECT Count(*) FROM DayBook WHERE Stn = 'RAW'")).toLong()))
        Die(QStringLiteral("different Day Books: %1 rows, raw %2").arg(rows).arg(rawRows));
    // The same rows too: each of the layer's has the raw side's of its order and kind, alike.
    const long unlike = long(d.Value(QStringLiteral("SELECT Count(*) FROM DayBook AS a LEFT JOIN DayBook AS b ON b.Stn = 'RAW' AND "
                                                    "b.SoNo = a.SoNo AND b.BPcFind = a.BPcFind WHERE a.Stn = ? AND (b.SoNo Is Null OR "
                                                    "a.DDate <> b.DDate OR a.SkipPr <> b.SkipPr OR a.BTelFind <> b.BTelFind OR "
                                                    "a.BMobFind <> b.BMobFind OR a.DAdr <> b.DAdr)"),
                                     {core::ProgramReportPlace().station})
                                 .toLong());
    if (unlike != 0)
        Die(QStringLiteral("different Day Books: %1 rows unlike the raw side's").arg(unlike));

    // The month pass sets the period; the other leaves c.from and c.to empty, so the raw side
    // reads every account customer's undated-range orders.
    for (const bool month : {true, false}) {
        reports::SONotInvChoice c;
        if (month) {
            c.from = from;
            c.to = last;
            c.fromText = from.toString(QStringLiteral("dd/MM/yyyy"));
            c.toText = last.toString(QStringLiteral("dd/MM/yyyy"));
        }
        QString listed, rawListed;
        const auto listing = InTurn(reps, [&] { listed = reports::SONotInvListing(d, c); }, [&] { rawListed = RawNotInvoiced(raw, c.from, c.to); });
        Row(QStringLiteral("orders not invoiced, %1 (%2 lines)").arg(month ? QStringLiteral("a month") : QStringLiteral("all")).arg(rawListed.count(QLatin1Char('\n'))),
            listing, 3, 1.0);
        // Only the layer listing's tail must equal the raw text, since the layer may put other
        // lines before the orders; an empty raw listing also fails, so a period without orders
        // cannot pass.
        if (rawListed.isEmpty() || !listed.endsWith(rawListed))
            Die(QStringLiteral("different listings of orders not invoiced (%1 lines, raw %2)")
                    .arg(listed.count(QLatin1Char('\n')))
                    .arg(rawListed.count(QLatin1Char('\n'))));
    }

    Exec(raw, QStringLiteral("DROP TABLE IF EXISTS RAW_DB"));
    sqlite3_close(raw);
    core::gDB->Close();
    core::gDB.reset();
    // Any failures counted during the run give an exit status of 1.
    return gFailures ? 1 : 0;
}
