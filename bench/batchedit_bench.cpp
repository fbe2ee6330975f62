// corvane_bench_batchedit: on a large company (100,000 orders), batch edit's rows of two months for
// each selection read through the program's own routine and, for comparison, by the same reads
// through SQLite's C API with the same cells made from its rows (targets: within 3x of raw
// SQLite, under 0.3 s); then the form itself filled offscreen: its first rows (within 0.1 s) and
// the longest time the window went without handling its events (under 0.3 s).
//
//   corvane_bench_batchedit [--company DIR] [--reps N]
#include "bench/benchkit.h"
#include "bench/generator.h"
#include "bench/rawlists.h"
#include "bench/windowkit.h"

#include "core/globals.h"
#include "db/db.h"
#include "freetext/batchedit.h"
#include "freetext/frmBEdit.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace benchkit;
using freetext::BatchRow;
using freetext::BatchSelection;

std::vector<BatchRow> RawRows(sqlite3* h, BatchSelection s, const QDate& from, const QDate& to)
{
    RawBatch raw(h, s, from, to);
    std::vector<BatchRow> rows;
    while (raw.Next())
        rows.push_back(raw.Row());
    return rows;
}

bool Same(const std::vector<BatchRow>& a, const std::vector<BatchRow>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const BatchRow& x, const BatchRow& y) { return x.soNo == y.soNo && x.cells == y.cells; });
}

const char* Name(BatchSelection s)
{
    return s == BatchSelection::Deliveries ? "Deliveries" : s == BatchSelection::Collections ? "Collections" : "Both";
}

// The form filled for a range and selection, reps times: the medians of the time to its first
// rows, of the longest time its event loop stood still, and of the whole fill.
void FormFill(const QDate& from, const QDate& to, BatchSelection s, const QString& what, int reps)
{
    freetext::frmBEdit f;
    f.show();
    f.txtStartDt->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
    f.txtEndDt->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
    QRadioButton* option = s == BatchSelection::Deliveries ? f.optDel : s == BatchSelection::Collections ? f.optCol : f.optBoth;
    QApplication::processEvents();
    windowkit::Times runs;
    for (int i = 0; i < reps; ++i)
        runs.add(windowkit::TimeWindow([&] { option->click(); }, [&] { return f.grid->rowCount() > 0; },
                                       [&] { return !f.Loading(); }));
    const double first = Median(runs.first), still = Median(runs.still);
    const bool ok = first <= windowkit::kFirstRowsGoal && still <= windowkit::kStillGoal;
    gFailures += ok ? 0 : 1;
    std::printf("%-52s %10s %10s %10s %16s  %s\n", qPrintable(QStringLiteral("form, %1 (%2 rows)").arg(what).arg(f.grid->rowCount())),
                qPrintable(Ms(first)), qPrintable(Ms(still)), qPrintable(Ms(Median(runs.total))), "100 / 300 ms", ok ? "PASS" : "FAIL");
}

} // namespace

int main(int argc, char** argv)
{
    gProgram = "corvane_bench_batchedit";
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Options options = ReadOptions(args, QStringLiteral("bench-batchedit-company"));
    const int reps = options.reps;
    const QString cv = OpenLargeCompany(options.company);
    core::gAppTitle = QStringLiteral("Corvane");

    sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READONLY, core::gDB->handle());

    // The last two months of the company's orders: deliveries and collections both under way at
    // every size (a smaller company's last collections come a month before its last deliveries).
    const QDate from = QDate(bench::kLastOrderDate.year(), bench::kLastOrderDate.month(), 1).addMonths(-1);
    const QDate to = from.addMonths(2).addDays(-1);
    std::printf("Batch edit: %ld orders; the months %s to %s\n",
                long(core::gDB->Value(QStringLiteral("SELECT Count(*) FROM So")).toLong()),
                qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(to.toString(QStringLiteral("dd/MM/yyyy"))));
    std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "work", "layer min", "layer med", "raw min", "raw med", "min", "med",
                "target", "limit");

    for (const BatchSelection s : {BatchSelection::Deliveries, BatchSelection::Collections, BatchSelection::Both}) {
        std::vector<BatchRow> rows, rawRows;
        const auto times = InTurn(reps, [&] { rows = freetext::LoadBatchRows(*core::gDB, s, from, to); },
                                  [&] { rawRows = RawRows(raw, s, from, to); });
        Row(QStringLiteral("rows of two months, %1 (%2 orders)").arg(QLatin1String(Name(s))).arg(rows.size()), times, 3, 0.3);
        if (!Same(rows, rawRows))
            Die(QStringLiteral("different rows for %1: %2, raw %3").arg(QLatin1String(Name(s))).arg(rows.size()).arg(rawRows.size()));
    }

    std::printf("\n%-52s %10s %10s %10s %16s\n", "window (medians)", "first", "still", "total", "goals");
    for (const BatchSelection s : {BatchSelection::Deliveries, BatchSelection::Collections, BatchSelection::Both})
        FormFill(from, to, s, QStringLiteral("two months, %1").arg(QLatin1String(Name(s))), reps);
    FormFill(from.addMonths(-10), to, BatchSelection::Both, QStringLiteral("a year, Both"), reps);

    // Closed once the raw side's kept statements are finalized, at the end.
    sqlite3_close_v2(raw);
    core::gDB->Close();
    core::gDB.reset();
    return gFailures ? 1 : 0;
}
