// corvane_bench_despatch: the despatch schedule of a large company (100,000 orders, of which the
// last 2,000 are open work), built through the program's own routine and, for comparison, by the
// same SELECT and INSERTs run through SQLite's C API. Targets: the build and the list read
// within 3x of raw SQLite; the Despatch Manager opened (build, read and list filled) under 0.5 s.
// The diary work table of the same company likewise (within 3x, under 0.5 s).
//
//   corvane_bench_despatch [--company DIR] [--reps N]
//
// The company is made in DIR unless it is already there from an earlier run; its last 2,000
// orders are made live around the day of the run.
#include "bench/benchkit.h"
#include "bench/rawdespatch.h"
#include "bench/rawdiary.h"
#include "bench/generator.h"

#include "core/globals.h"
#include "db/db.h"
#include "despatch/diary.h"
#include "despatch/frmMgrScr.h"
#include "despatch/joblist.h"
#include "despatch/jobs.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QApplication>
#include <QDir>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

using vb::Variant;

using namespace benchkit;

// The list's read through the C API: the rows in schedule order with the order's delivery date,
// and the skip type and lorry of each.
long RawRead(sqlite3* h)
{
    long n = 0;
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT RAW_DM.Ty, RAW_DM.Active, RAW_DM.BPcFind, RAW_DM.ColReq, RAW_DM.DDate, "
                                                 "RAW_DM.SoNo, RAW_DM.TypesNo, RAW_DM.DLorry, RAW_DM.CLorry, RAW_DM.Status, "
                                                 "RAW_DM.DA2Z, RAW_DM.DPc, RAW_DM.DAdr, So.DDate FROM RAW_DM LEFT JOIN So ON "
                                                 "RAW_DM.SoNo = So.SoNo ORDER BY RAW_DM.Active"));
    sqlite3_stmt* type = Prepare(h, QStringLiteral("SELECT \"Desc\" FROM Types WHERE TypesNo = ?"));
    sqlite3_stmt* lorry = Prepare(h, QStringLiteral("SELECT Reg FROM Lorries WHERE LorriesNo = ?"));
    QString sink;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < 14; ++c)
            sink = Text(st, c);
        for (auto [q, c] : {std::pair{type, 6}, std::pair{lorry, 7}}) {
            sqlite3_bind_int(q, 1, sqlite3_column_int(st, c));
            if (sqlite3_step(q) == SQLITE_ROW)
                sink = Text(q, 0);
            sqlite3_reset(q);
        }
        ++n;
    }
    sqlite3_finalize(st);
    sqlite3_finalize(type);
    sqlite3_finalize(lorry);
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    gProgram = "corvane_bench_despatch";
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Options options = ReadOptions(args, QStringLiteral("bench-despatch-company"));
    const int reps = options.reps;
    const int kLive = 2000;
    const QString cv = OpenLargeCompany(options.company, {20000, 100000, 0});

    const QDate today = QDate::currentDate();
    // The live orders' dates follow the day the benchmark runs, so every run has the same schedule.
    bench::MakeOrdersLive(*core::gDB, kLive, today);
    core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
    db::Database& d = *core::gDB;
    const long orders = long(d.Value(QStringLiteral("SELECT Count(*) FROM So")).toLong());
    const long live = long(d.Value(QStringLiteral("SELECT Count(*) FROM So WHERE Status < 25")).toLong());

    sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READWRITE, d.handle());

    std::printf("Despatch schedule: %ld orders, %ld live, today %s\n", orders, live, qPrintable(today.toString(QStringLiteral("dd/MM/yyyy"))));
    std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "work", "layer min", "layer med", "raw min", "raw med", "min", "med",
                "target", "limit");

    long layerRows = 0, rawRows = 0;
    // One untimed run of each side first, so neither pays for a cold cache in the figures.
    despatch::BuildDespatchList(d, core::gStationID, today);
    const QString rawTable = RawTableSql(raw, despatch::JobTableName(core::gStationID));
    RawBuild(raw, today, rawTable);
    const auto build = InTurn(reps, [&] { despatch::BuildDespatchList(d, core::gStationID, today); }, [&] { RawBuild(raw, today, rawTable); });
    const long jobs = long(d.Value(QStringLiteral("SELECT Count(*) FROM DM_BENCH")).toLong());
    const long rawJobs = long(d.Value(QStringLiteral("SELECT Count(*) FROM RAW_DM")).toLong());
    Row(QStringLiteral("build the job list (%1 rows)").arg(jobs), build, 3, 0.5);

    const auto both = InTurn(reps, [&] {
        despatch::BuildDespatchList(d, core::gStationID, today);
        layerRows = long(despatch::ReadJobRows(d, core::gStationID).size());
    }, [&] {
        RawBuild(raw, today, rawTable);
        rawRows = RawRead(raw);
    });
    Row(QStringLiteral("build and read the list"), both, 3, 0.5);

    // The whole opening as the user has it: the form built, the schedule built, the list filled.
    const auto open = Measure(reps, [&] {
        despatch::frmMgrScr form;
        if (form.lvw->topLevelItemCount() != jobs)
            Die(QStringLiteral("the list shows %1 rows, the table holds %2").arg(form.lvw->topLevelItemCount()).arg(jobs));
    });
    std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s  %s\n", "open the Despatch Manager (list filled)", qPrintable(Ms(Min(open))),
                qPrintable(Ms(Median(open))), "-", "-", "-", "-", "-", "500 ms", Median(open) <= 0.5 ? "PASS" : "FAIL");
    gFailures += Median(open) <= 0.5 ? 0 : 1;

    if (jobs != rawJobs || layerRows != rawRows)
        Die(QStringLiteral("different results: %1/%2 rows, %3/%4 read").arg(jobs).arg(rawJobs).arg(layerRows).arg(rawRows));
    // Both tables hold the same rows, every column alike.
    {
        const QString layerTable = despatch::JobTableName(core::gStationID);
        sqlite3_stmt* st = Prepare(raw, QStringLiteral("SELECT (SELECT Count(*) FROM (SELECT * FROM \"%1\" EXCEPT SELECT * FROM RAW_DM)), "
                                                       "(SELECT Count(*) FROM (SELECT * FROM RAW_DM EXCEPT SELECT * FROM \"%1\"))")
                                            .arg(layerTable));
        if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) != 0 || sqlite3_column_int(st, 1) != 0)
            Die(QStringLiteral("different job tables: %1 rows only in %2, %3 only in RAW_DM")
                    .arg(sqlite3_column_int(st, 0)).arg(layerTable).arg(sqlite3_column_int(st, 1)));
        sqlite3_finalize(st);
    }

    // The schedule diary's work table, in the misc database; a company made before the template
    // existed gets it from the schema.
    core::gDBFile = cv;
    core::gMiscDBFile = QDir(options.company).filePath(schema::MiscFileName);
    despatch::EnsureDiaryTemplate(d);
    sqlite3* rawMisc = OpenRawMisc(core::gMiscDBFile, cv);
    long diaryRows = 0;
    despatch::BuildDiaryData(core::ProgramReportPlace(), today);
    RawDiary(raw, rawMisc, today);
    const auto diary = InTurn(reps, [&] { despatch::BuildDiaryData(core::ProgramReportPlace(), today); },
                              [&] { diaryRows = RawDiary(raw, rawMisc, today); });
    {
        auto misc = db::Database::Open(core::gMiscDBFile);
        const long layerDiary = long(misc->Value(QStringLiteral("SELECT Count(*) FROM DD_BENCH")).toLong());
        if (layerDiary != diaryRows)
            Die(QStringLiteral("different diary tables: %1/%2 rows").arg(layerDiary).arg(diaryRows));
        misc->Close();
    }
    Row(QStringLiteral("build the diary work table (%1 rows)").arg(diaryRows), diary, 3, 0.5);
    Exec(rawMisc, QStringLiteral("DROP TABLE RAW_DD"));
    sqlite3_close(rawMisc);
    d.Execute(QStringLiteral("DROP TABLE RAW_DM"));
    sqlite3_close(raw);
    core::gDB->Close();
    core::gDB.reset();
    return gFailures ? 1 : 0;
}
