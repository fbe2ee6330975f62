// corvane_bench_growth: period work on a firm's whole history. Each row runs the routine the form
// calls, on the generated company of the size asked for (100,000 orders unless told), and its
// median must stay under the row's limit: period work should cost what its period holds, not
// what the years behind it hold. The diary's work table holds the live orders, the same 2,000 at
// every size, and its limit is the goal itself; it is also held within 3x of raw SQLite.
//
//   corvane_bench_growth [--company DIR] [--orders N] [--reps N] [--only TEXT]
//
// The limits are the goals for a company of 1,000,000 orders. A smaller company's months and
// days hold fewer orders in proportion, and a postcode fewer customers, so those limits are the
// goals scaled to its size, never below a fifth of the goal (what a run costs however little its
// period holds). The despatch list holds the open work, the same 2,000 orders at every size: its
// limit is the goal itself.
//
// The company is made once per size, in DIR (by default bench-growth-<orders> beside the bench
// folder), and kept; its last 2,000 orders are made live around the day of the run.
#include "bench/benchkit.h"
#include "bench/rawdaybook.h"
#include "bench/rawdiary.h"
#include "bench/generator.h"

#include "core/globals.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "despatch/diary.h"
#include "despatch/joblist.h"
#include "freetext/batchedit.h"
#include "invoicing/generate.h"
#include "invoicing/runform.h"
#include "maintenance/orderdates.h"
#include "reports/daybook.h"
#include "reports/sonotinv.h"
#include "schema/schema.h"
#include "sys/system.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace benchkit;
using vb::Variant;

constexpr long kGoalOrders = 1000000;

// The goal at 1,000,000 orders scaled to a company of `orders`, with its floor.
double Scaled(double goal, long orders)
{
    return goal * std::clamp(double(orders) / kGoalOrders, 0.2, 1.0);
}

void GoalRow(const QString& work, const std::vector<double>& times, double limit, bool done, const QString& note)
{
    const bool ok = done && Median(times) <= limit;
    gFailures += ok ? 0 : 1;
    std::printf("%-52s %10s %10s %10s  %-4s %s\n", qPrintable(work), qPrintable(Ms(Min(times))), qPrintable(Ms(Median(times))),
                qPrintable(Ms(limit)), ok ? "PASS" : "FAIL", qPrintable(done ? note : QStringLiteral("did no work; ") + note));
    std::fflush(stdout);
}

// A row held against raw SQLite doing the same work in the same run, each side's runs in turn:
// it fails when its median is over 3x raw's. A machine slower or busier than another is slower on
// both sides, so only the layer's own cost decides; the goal is shown beside it.
void RawRow(const QString& work, const Times& t, double goal, bool done, const QString& note)
{
    const double ratio = Median(t.layer) / Median(t.raw);
    const bool ok = done && ratio <= 3;
    gFailures += ok ? 0 : 1;
    std::printf("%-52s %10s %10s %10s  %-4s raw %s, %.2fx (within 3x)%s; %s\n", qPrintable(work), qPrintable(Ms(Min(t.layer))),
                qPrintable(Ms(Median(t.layer))), qPrintable(Ms(goal)), ok ? "PASS" : "FAIL", qPrintable(Ms(Median(t.raw))), ratio,
                Median(t.layer) <= goal ? "" : ", over the goal", qPrintable(done ? note : QStringLiteral("did no work; ") + note));
    std::fflush(stdout);
}

QString Text(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

int main(int argc, char** argv)
{
    gProgram = "corvane_bench_growth";
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Options options = ReadOptions(args, QStringLiteral("bench-growth-%1"));
    const int reps = options.reps;
    const long size = options.orders;
    const bench::CompanySize companySize{int(size / 5), int(size), int(size / 10)};
    const QString cv = OpenLargeCompany(options.company, companySize);
    db::Database& d = *core::gDB;
    core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
    const long orders = long(d.Value(QStringLiteral("SELECT Count(*) FROM So")).toLong());
    if (orders != size)
        Die(QStringLiteral("%1 holds %2 orders, not %3: remove the folder to make it again").arg(options.company).arg(orders).arg(size));

    const QDate today = QDate::currentDate();
    constexpr int kLive = 2000;
    bench::MakeOrdersLive(d, kLive, today);

    // A month and a day that hold work for every row: June of the firm's last year and its 16th
    // (1,000,000 and 100,000 orders), or, where the live orders reach back beyond them (10,000
    // orders: two years), the last day before them with an order to invoice, and its month.
    const QDate day = bench::DayWithWork(d, kLive, QDate(bench::kLastOrderDate.year(), 6, 16));
    if (!day.isValid())
        Die(QStringLiteral("no order before the live ones is a credit-account customer's to invoice: a larger company is needed"));
    const QDate monthFrom(day.year(), day.month(), 1), monthTo = monthFrom.addMonths(1).addDays(-1);

    std::printf("Period work on %ld orders (%d customers), %d runs each; the month %s to %s, the day %s\n", orders,
                companySize.customers, reps, qPrintable(Text(monthFrom)), qPrintable(Text(monthTo)), qPrintable(Text(day)));
    std::printf("%-52s %10s %10s %10s\n", "work", "min", "median", "limit");
    std::printf("%s\n", QByteArray(100, '-').constData());

    // The despatch list as the Despatch Manager builds it on opening.
    if (options.wants(QStringLiteral("despatch list build"))) {
        long jobs = 0;
        despatch::BuildDespatchList(d, core::gStationID, today);
        const auto t = Measure(reps, [&] { despatch::BuildDespatchList(d, core::gStationID, today); });
        jobs = long(d.Value(QStringLiteral("SELECT Count(*) FROM ") + despatch::JobTableName(core::gStationID)).toLong());
        GoalRow(QStringLiteral("despatch list build"), t, 0.3, jobs > 1, QStringLiteral("%1 jobs").arg(jobs));
    }

    // The schedule diary's work table: the live orders read through the status index, the same
    // whatever the years behind them, against the same read and work through the C API.
    if (options.wants(QStringLiteral("diary work table"))) {
        core::gDBFile = cv;
        core::gMiscDBFile = QDir(options.company).filePath(schema::MiscFileName);
        despatch::EnsureDiaryTemplate(d);
        sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READWRITE, d.handle());
        sqlite3* rawMisc = OpenRawMisc(core::gMiscDBFile, cv);
        long rows = 0;
        despatch::BuildDiaryData(core::ProgramReportPlace(), today);
        RawDiary(raw, rawMisc, today);
        const auto t = InTurn(reps, [&] { despatch::BuildDiaryData(core::ProgramReportPlace(), today); },
                              [&] { rows = RawDiary(raw, rawMisc, today); });
        const double ratio = Median(t.layer) / Median(t.raw);
        gFailures += ratio <= 3 ? 0 : 1;
        GoalRow(QStringLiteral("diary work table"), t.layer, 0.5, rows > 0,
                QStringLiteral("%1 rows; raw %2, %3x%4").arg(rows).arg(Ms(Median(t.raw))).arg(ratio, 0, 'f', 2)
                    .arg(ratio <= 3 ? QString() : QStringLiteral(" (over 3x: FAIL)")));
        Exec(rawMisc, QStringLiteral("DROP TABLE RAW_DD"));
        sqlite3_close(rawMisc);
        sqlite3_close(raw);
    }

    // Invoice runs by customer over the credit-account orders of a month and of a day; each run
    // is taken out again (untimed) so that the next finds the same orders.
    if (options.wants(QStringLiteral("invoice run, one month")) || options.wants(QStringLiteral("invoice run, one day"))) {
        const long lastInvoice = long(d.Value(QStringLiteral("SELECT Max(InvoiceNumber) FROM Inv_Hdr"), {}, Variant(0)).toLong());
        auto undo = [&] {
            db::Transaction t(d);
            d.Execute(QStringLiteral("UPDATE So SET InvNo = 0, InvDate = Null WHERE InvNo > ?"), {Variant(int64_t(lastInvoice))});
            d.Execute(QStringLiteral("DELETE FROM Inv_Items WHERE InvoiceNumber > ?"), {Variant(int64_t(lastInvoice))});
            d.Execute(QStringLiteral("DELETE FROM Inv_Hdr WHERE InvoiceNumber > ?"), {Variant(int64_t(lastInvoice))});
            t.Commit();
            sqlite3_exec(d.handle(), QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'Inv_Hdr'").arg(lastInvoice).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
        };
        undo();
        for (const auto& [name, from, to, goal] : {std::tuple{"invoice run, one month", monthFrom, monthTo, 1.0},
                                                  std::tuple{"invoice run, one day", day, day, 0.2}}) {
            if (!options.wants(QString::fromLatin1(name)))
                continue;
            invoicing::RunParams p;
            p.from = Text(from);
            p.to = Text(to);
            p.invoiceDate = Text(to);
            size_t invoices = 0;
            std::vector<double> times;
            for (int i = 0; i <= reps; ++i) {
                const auto t0 = Clock::now();
                invoices = invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::AccountByCustomer, p).invoices.size();
                if (i > 0) // the first run warms the caches
                    times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
                undo();
            }
            GoalRow(QString::fromLatin1(name), times, Scaled(goal, size), invoices > 0, QStringLiteral("%1 invoices").arg(invoices));
        }
    }

    // The Day Book's work table of a month and of a day, every part of the details asked for,
    // against the same work through the C API (corvane_bench_reports' raw Day Book).
    for (const auto& [name, from, to, goal] : {std::tuple{"Day Book work table, one month", monthFrom, monthTo, 0.3},
                                              std::tuple{"Day Book work table, one day", day, day, 0.1}}) {
        if (!options.wants(QString::fromLatin1(name)))
            continue;
        const reports::DayBookChoice c{from, to, QString(), QString(), true, true, true, true};
        const QDate first = from, last = to;
        sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READWRITE, d.handle());
        long rows = reports::BuildDayBookTable(core::ProgramReportPlace(), c), rawRows = RawDayBook(raw, cv, first, last);
        const auto t = InTurn(reps, [&] { rows = reports::BuildDayBookTable(core::ProgramReportPlace(), c); },
                              [&] { rawRows = RawDayBook(raw, cv, first, last); });
        if (rawRows != rows)
            Die(QStringLiteral("%1: %2 rows, raw %3").arg(QString::fromLatin1(name)).arg(rows).arg(rawRows));
        Exec(raw, QStringLiteral("DELETE FROM DayBook WHERE Stn = 'RAW'"));
        sqlite3_close(raw);
        RawRow(QString::fromLatin1(name), t, Scaled(goal, size), rows > 0, QStringLiteral("%1 rows").arg(rows));
    }

    // The Day Book's page of the month from its work table, as Browse writes it (the browser not
    // started): the rows read and the page written.
    if (options.wants(QStringLiteral("Day Book page, one month"))) {
        const reports::DayBookChoice c{monthFrom, monthTo, QString(), QString(), true, true, true, true};
        const long rows = reports::BuildDayBookTable(core::ProgramReportPlace(), c);
        const reports::DayBookPageChoice page{Text(monthFrom), Text(monthTo), monthFrom, monthTo, QString(), QString(), true, true};
        const sys::LaunchHook previous = sys::SetLaunchHook([](const sys::Launch&) { return true; });
        sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READONLY, d.handle());
        const QString rawPath = QDir(options.company).filePath(QStringLiteral("raw_daybook.html"));
        long rawRows = 0;
        QString path;
        // The longest stretch without a turn of the window's events: from the start to the first
        // yield, between two, or from the last to the end.
        double still = 0;
        const auto t = InTurn(
            reps,
            [&] {
                auto last = Clock::now();
                auto gap = [&] {
                    const auto now = Clock::now();
                    still = std::max(still, std::chrono::duration<double>(now - last).count());
                    last = now;
                };
                path = reports::WriteDayBookHtml(core::ProgramReportPlace(), page, gap);
                gap();
            },
            [&] { rawRows = RawDayBookPage(raw, core::ProgramReportPlace().station, rawPath); });
        sys::SetLaunchHook(previous);
        sqlite3_close(raw);
        QFile::remove(rawPath);
        if (rawRows != rows)
            Die(QStringLiteral("Day Book page: %1 rows, raw %2").arg(rows).arg(rawRows));
        RawRow(QStringLiteral("Day Book page, one month"), t, Scaled(0.3, size), !path.isEmpty(),
               QStringLiteral("%1 rows; still at most %2").arg(rows).arg(Ms(still)));
    }

    // Batch Edit's rows of a month (deliveries and collections) and the listing of a month's
    // orders not invoiced: each date is the order's own or, where it has none, the order date.
    if (options.wants(QStringLiteral("batch edit rows, one month"))) {
        size_t rows = 0;
        const auto t = Measure(reps, [&] { rows = freetext::LoadBatchRows(d, freetext::BatchSelection::Both, monthFrom, monthTo).size(); });
        GoalRow(QStringLiteral("batch edit rows, one month"), t, Scaled(0.3, size), rows > 0, QStringLiteral("%1 rows").arg(rows));
    }
    if (options.wants(QStringLiteral("orders not invoiced, one month"))) {
        reports::SONotInvChoice c;
        c.from = monthFrom;
        c.to = monthTo;
        c.fromText = Text(monthFrom);
        c.toText = Text(monthTo);
        qsizetype lines = 0;
        const auto t = Measure(reps, [&] { lines = reports::SONotInvListing(d, c).count(QLatin1Char('\n')); });
        GoalRow(QStringLiteral("orders not invoiced, one month"), t, Scaled(0.3, size), lines > 8, QStringLiteral("%1 lines").arg(lines));
    }

    // The order-date fix the program runs at every shutdown, on a company with no order date
    // missing (three are made missing first and fixed once, untimed).
    if (options.wants(QStringLiteral("order dates fixed at shutdown"))) {
        d.Execute(QStringLiteral("UPDATE So SET [Date] = Null WHERE SoNo IN (SELECT TOP 3 SoNo FROM So ORDER BY SoNo DESC)"));
        maintenance::FixOrderDates();
        const long missing = long(d.Value(QStringLiteral("SELECT Count(*) FROM So WHERE [Date] Is Null")).toLong());
        const auto t = Measure(std::max(reps, 20), [&] { maintenance::FixOrderDates(); });
        GoalRow(QStringLiteral("order dates fixed at shutdown"), t, Scaled(0.01, size), missing == 0,
                QStringLiteral("%1 left missing").arg(missing));
    }

    // A customer found by the start of a postcode, as the customer form's Find does: the search
    // opened, its matches counted and the first one read.
    if (options.wants(QStringLiteral("customer found by postcode prefix"))) {
        const QString postcode = d.Value(QStringLiteral("SELECT BPc FROM Customers WHERE CustomersNo = ?"),
                                         {Variant(int64_t(companySize.customers / 2))})
                                     .toString();
        const QString prefix = postcode.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" ") + postcode.section(QLatin1Char(' '), 1).left(1);
        long hits = 0;
        QString found;
        auto find = [&] {
            const auto s = customers::CustomerSearch({QString(), QString(), QString(), prefix});
            if (!s)
                Die(QStringLiteral("no search for the postcode %1").arg(prefix));
            auto rs = customers::OpenSearch(d, *s);
            hits = rs->RecordCount();
            found = hits ? customers::ReadCustomer(*rs).bPc : QString();
        };
        find();
        const auto t = Measure(std::max(reps, 20), find);
        GoalRow(QStringLiteral("customer found by postcode prefix"), t, Scaled(0.005, size), hits > 0 && found.startsWith(prefix),
                QStringLiteral("\"%1\": %2 customers").arg(prefix).arg(hits));
    }

    core::gDB->Close();
    core::gDB.reset();
    return gFailures ? 1 : 0;
}
