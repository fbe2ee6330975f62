// corvane_bench_batchedit: on a large company (100,000 orders), batch edit's rows of a month for
// each selection read through the program's own routine and, for comparison, by the same query
// through SQLite's C API with the same cells made from its rows (targets: within 3x of raw
// SQLite, under 0.3 s); then the form itself filled offscreen, with the longest time the window
// went without handling its events (target: under 0.3 s).
//
//   corvane_bench_batchedit [--company DIR] [--reps N]
#include "bench/benchkit.h"
#include "bench/generator.h"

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

// A stored "dd/MM/yyyy" text as "yyyyMMdd", so that raw SQL compares it as a date.
QString SortableDate(const QString& text)
{
    return QStringLiteral("(substr(%1, 7, 4) || substr(%1, 4, 2) || substr(%1, 1, 2))").arg(text);
}

// The same selection in plain SQLite: the empty (or Null) date falls back to the order date.
QString RawWhere(BatchSelection s)
{
    const QString del = SortableDate(QStringLiteral("CASE WHEN DDate = '' OR DDate IS NULL THEN \"Date\" ELSE DDate END"));
    const QString col = SortableDate(QStringLiteral("CASE WHEN \"CDate\" = '' OR \"CDate\" IS NULL THEN \"Date\" ELSE \"CDate\" END"));
    const QString deliveries = QStringLiteral("(Status <= 15 AND %1 BETWEEN ?1 AND ?2)").arg(del);
    const QString collections = QStringLiteral("(Status = 25 AND %1 BETWEEN ?1 AND ?2)").arg(col);
    // The tickets found first, as the routine does: the period in any date the order's is made
    // of, each a range of its date index (bound as date serials, ?3 and ?4).
    auto range = [](const char* column) { return RawDateRange(column).replace(QLatin1String("? AND ?"), QLatin1String("?3 AND ?4")); };
    QStringList found{range("\"Date\"")};
    QString where;
    switch (s) {
    case BatchSelection::Deliveries:
        found << range("DDate");
        where = deliveries;
        break;
    case BatchSelection::Collections:
        found << range("\"CDate\"");
        where = collections;
        break;
    case BatchSelection::Both:
        found << range("DDate") << range("\"CDate\"");
        where = QStringLiteral("(") + deliveries + QStringLiteral(" OR ") + collections + QStringLiteral(")");
        break;
    }
    return QStringLiteral("SoNo IN (SELECT SoNo FROM So WHERE ") + found.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ") + where;
}

std::vector<BatchRow> RawRows(sqlite3* h, BatchSelection s, const QDate& from, const QDate& to)
{
    QHash<int, QString> skips, regs;
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
    while (sqlite3_step(st) == SQLITE_ROW)
        skips.insert(sqlite3_column_int(st, 0), Text(st, 1));
    sqlite3_finalize(st);
    st = Prepare(h, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries"));
    while (sqlite3_step(st) == SQLITE_ROW)
        regs.insert(sqlite3_column_int(st, 0), Text(st, 1));
    sqlite3_finalize(st);
    auto name = [](const QHash<int, QString>& names, int n) { return n > 0 ? names.value(n) : QString(); };

    // The price is the order's value with VAT from its lines, SkipPr as stored when it has none.
    st = Prepare(h, QStringLiteral("SELECT SoNo, DAdr, DPc, DTel, TypesNo, SkipPr, OnRoad, DLorry, CLorry, "
                                   "(SELECT Count(*) FROM SOItems I WHERE I.SoNo = So.SoNo), "
                                   "(SELECT Sum(Net) FROM SOItems I WHERE I.SoNo = So.SoNo), "
                                   "(SELECT Sum(VATAmt) FROM SOItems I WHERE I.SoNo = So.SoNo) FROM So WHERE %1 ORDER BY SoNo")
                        .arg(RawWhere(s)));
    const QByteArray f = from.toString(QStringLiteral("yyyyMMdd")).toUtf8(), t = to.toString(QStringLiteral("yyyyMMdd")).toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), f.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, t.constData(), t.size(), SQLITE_STATIC);
    sqlite3_bind_double(st, 3, vb::DateToSerial(from));
    sqlite3_bind_double(st, 4, vb::DateToSerial(to));
    std::vector<BatchRow> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        BatchRow r;
        r.soNo = sqlite3_column_int(st, 0);
        r.cells[freetext::bcTicket] = QString::number(r.soNo);
        r.cells[freetext::bcAddress] = freetext::BatchAddress(Text(st, 1), Text(st, 2));
        r.cells[freetext::bcTel] = Text(st, 3);
        r.cells[freetext::bcSkip] = name(skips, sqlite3_column_int(st, 4));
        r.cells[freetext::bcPrice] = sqlite3_column_int(st, 9) > 0
                                         ? vb::Format(sqlite3_column_double(st, 10) + sqlite3_column_double(st, 11), QStringLiteral("0.00"))
                                     : sqlite3_column_type(st, 5) == SQLITE_NULL ? QString()
                                                                                 : vb::CStr(sqlite3_column_double(st, 5));
        r.cells[freetext::bcOnRoad] = sqlite3_column_int(st, 6) ? QStringLiteral("Yes") : QStringLiteral("No");
        r.cells[freetext::bcDelLorry] = name(regs, sqlite3_column_int(st, 7));
        r.cells[freetext::bcColLorry] = name(regs, sqlite3_column_int(st, 8));
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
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
