// corvane_bench_batchedit: on a large company (100,000 orders), batch edit's rows of a month for
// each selection read through the program's own routine and, for comparison, by the same query
// through SQLite's C API with the same cells made from its rows (targets: within 3x of raw
// SQLite, under 0.3 s); then the form itself filled offscreen, with the longest time the window
// went without handling its events (target: under 0.3 s).
//
//   corvane_bench_batchedit [--company DIR] [--reps N]
#include "bench/benchkit.h"
#include "bench/generator.h"
#include "bench/rawlists.h"

#include "core/globals.h"
#include "db/db.h"
#include "freetext/batchedit.h"
#include "freetext/frmBEdit.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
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

// The form filled for a range and selection: the whole time, and the longest stretch without a
// turn of the event loop (measured by a timer that fires at every turn).
void FormFill(const QDate& from, const QDate& to, BatchSelection s, const QString& what)
{
    freetext::frmBEdit f;
    f.show();
    f.txtStartDt->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
    f.txtEndDt->setText(to.toString(QStringLiteral("dd/MM/yyyy")));
    QRadioButton* option = s == BatchSelection::Deliveries ? f.optDel : s == BatchSelection::Collections ? f.optCol : f.optBoth;
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer beat;
    beat.setInterval(0);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    beat.start();
    clock.start();
    option->click();
    const qint64 total = clock.nsecsElapsed();
    longest = std::max(longest, total - last);
    beat.stop();
    const double stall = longest / 1e9;
    const bool ok = stall <= 0.3;
    gFailures += ok ? 0 : 1;
    std::printf("%-52s %10s %10s %36s %6s  %s\n", qPrintable(QStringLiteral("form, %1 (%2 rows)").arg(what).arg(f.grid->rowCount())),
                qPrintable(Ms(total / 1e9)), qPrintable(Ms(stall)), "(filled, longest stall)", qPrintable(Ms(0.3)),
                ok ? "PASS" : "FAIL");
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

    // The last month of the company's orders, when deliveries and collections are both under way.
    const QDate from(bench::kLastOrderDate.year(), bench::kLastOrderDate.month(), 1);
    const QDate to = from.addMonths(1).addDays(-1);
    std::printf("Batch edit: %ld orders; the month %s to %s\n",
                long(core::gDB->Value(QStringLiteral("SELECT Count(*) FROM So")).toLong()),
                qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(to.toString(QStringLiteral("dd/MM/yyyy"))));
    std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "work", "layer min", "layer med", "raw min", "raw med", "min", "med",
                "target", "limit");

    for (const BatchSelection s : {BatchSelection::Deliveries, BatchSelection::Collections, BatchSelection::Both}) {
        std::vector<BatchRow> rows, rawRows;
        const auto times = InTurn(reps, [&] { rows = freetext::LoadBatchRows(*core::gDB, s, from, to); },
                                  [&] { rawRows = RawRows(raw, s, from, to); });
        Row(QStringLiteral("rows of a month, %1 (%2 orders)").arg(QLatin1String(Name(s))).arg(rows.size()), times, 3, 0.3);
        if (!Same(rows, rawRows))
            Die(QStringLiteral("different rows for %1: %2, raw %3").arg(QLatin1String(Name(s))).arg(rows.size()).arg(rawRows.size()));
    }

    std::printf("\n%-52s %10s %10s %36s %6s\n", "work", "total", "stall", "", "limit");
    for (const BatchSelection s : {BatchSelection::Deliveries, BatchSelection::Collections, BatchSelection::Both})
        FormFill(from, to, s, QStringLiteral("a month, %1").arg(QLatin1String(Name(s))));
    FormFill(from.addMonths(-11), to, BatchSelection::Both, QStringLiteral("a year, Both"));

    sqlite3_close(raw);
    core::gDB->Close();
    core::gDB.reset();
    return gFailures ? 1 : 0;
}
