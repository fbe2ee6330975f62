// corvane_bench_tickets: the ticket browser on a large company (100,000 orders). The listing of a
// month by collection, delivery and order date through the program's own routine against the same
// query run through SQLite's C API (the same rows read, the same title case applied): within 3x
// and under 0.3 s. Then the browser window itself: a month listed, and every order listed, with the
// longest time the window went without handling its events while the list filled (under 0.3 s).
//
//   corvane_bench_tickets [--company DIR] [--reps N]
#include "bench/benchkit.h"
#include "bench/generator.h"
#include "bench/windowkit.h"

#include "core/flatlist.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "freetext/frmTBrowse.h"
#include "freetext/tickets.h"
#include "vb/vb.h"
#include "schema/schema.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace benchkit;
using freetext::TicketDates;

// The routine's condition through the C API, on the same date indexes: a range of the index key
// of the date column, or, where that holds no date, of the order date.
QString RawCondition(TicketDates dates)
{
    // The range's ends are ?1 and ?2 for the column, ?3 and ?4 for the order date.
    auto range = [](const char* column, const char* ends) {
        return RawDateRange(column).replace(QLatin1String("? AND ?"), QLatin1String(ends));
    };
    if (dates == TicketDates::Ticket)
        return range("\"Date\"", "?1 AND ?2");
    const char* column = dates == TicketDates::Collection ? "\"CDate\"" : "DDate";
    return QStringLiteral("(%1) OR ((%2 IS NULL OR %2 = '') AND %3)")
        .arg(range(column, "?1 AND ?2"), QLatin1String(column), range("\"Date\"", "?3 AND ?4"));
}

// Whether SQLite's plan for sql finds its rows through indexes only, never scanning a table.
bool SearchesIndexes(sqlite3* h, const QString& sql)
{
    sqlite3_stmt* st = Prepare(h, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    bool scan = false;
    while (sqlite3_step(st) == SQLITE_ROW)
        scan = scan || Text(st, 3).startsWith(QLatin1String("SCAN"));
    sqlite3_finalize(st);
    return !scan;
}

QString RawListingSql(TicketDates dates)
{
    return QStringLiteral("SELECT SoNo, \"Date\", BContact, BName FROM So WHERE %1 ORDER BY SoNo").arg(RawCondition(dates));
}

// The same listing through the C API: the orders of the range in ticket order, their four
// columns read and the names title-cased as the list shows them.
long RawListing(sqlite3* h, TicketDates dates, const QDate& from, const QDate& to)
{
    sqlite3_stmt* st = Prepare(h, RawListingSql(dates));
    const double f = vb::DateToSerial(from), t = vb::DateToSerial(to);
    for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
        sqlite3_bind_double(st, i, i % 2 ? f : t);
    long n = 0;
    QString sink;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sink = QString::number(sqlite3_column_int(st, 0));
        sink = Text(st, 1);
        for (int c : {2, 3}) {
            const QString s = Text(st, c);
            sink = s.isEmpty() ? QStringLiteral("-") : core::ProperCase(s);
        }
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

// How long a click on the window's button takes until its list is filled (the rows after the
// first go in from the event loop), and the longest stretch in it during which the window handled
// no events.
struct Responsiveness {
    double total = 0;
    double longestFreeze = 0;
};

Responsiveness TimeClick(const freetext::frmTBrowse& form, QPushButton* button)
{
    const windowkit::Run r = windowkit::TimeWindow([&] { button->click(); }, [] { return true; }, [&] { return !form.filling(); });
    return {r.total, r.longestStill};
}

} // namespace

int main(int argc, char** argv)
{
    gProgram = "corvane_bench_tickets";
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const Options options = ReadOptions(args, QStringLiteral("bench-tickets-company"));
    const int reps = options.reps;
    const QString cv = OpenLargeCompany(options.company);
    db::Database& d = *core::gDB;

    sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READONLY, d.handle());

    const QDate to(bench::kLastOrderDate.year(), bench::kLastOrderDate.month(), 1);
    const QDate from = to.addMonths(-1), last = to.addDays(-1);
    const long orders = long(d.Value(QStringLiteral("SELECT Count(*) FROM So")).toLong());
    std::printf("Ticket browser: %ld orders; the month %s to %s\n", orders, qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))),
                qPrintable(last.toString(QStringLiteral("dd/MM/yyyy"))));
    std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "work", "layer min", "layer med", "raw min", "raw med", "min", "med",
                "target", "limit");

    const std::pair<TicketDates, const char*> kinds[] = {
        {TicketDates::Collection, "collection"}, {TicketDates::Delivery, "delivery"}, {TicketDates::Ticket, "order"}};
    for (const auto& [dates, name] : kinds) {
        freetext::TicketFilter f;
        f.from = from;
        f.to = last;
        f.dates = dates;
        long rows = 0, rawRows = 0;
        // One untimed run of each side first, so neither pays for a cold cache in the figures.
        freetext::ReadAll(*freetext::TicketListing::Filtered(d, f));
        RawListing(raw, dates, from, last);
        const auto times = InTurn(reps, [&] { rows = long(freetext::ReadAll(*freetext::TicketListing::Filtered(d, f)).size()); },
                                  [&] { rawRows = RawListing(raw, dates, from, last); });
        if (!SearchesIndexes(raw, RawListingSql(dates)))
            Die(QStringLiteral("the raw listing by %1 date scans a table").arg(QLatin1String(name)));
        Row(QStringLiteral("a month by %1 date (%2 rows)").arg(QLatin1String(name)).arg(rows), times, 3, 0.3);
        if (rows != rawRows)
            Die(QStringLiteral("different listings by %1 date: %2 rows, raw %3").arg(QLatin1String(name)).arg(rows).arg(rawRows));
    }

    // The window as the user has it.
    freetext::frmTBrowse form;
    form.show();
    form.optCol->setChecked(true);
    form.txtFrom->setText(from.toString(QStringLiteral("dd/MM/yyyy")));
    form.txtTo->setText(last.toString(QStringLiteral("dd/MM/yyyy")));
    for (QPushButton* button : {form.cmdRefresh, form.cmdShowAll}) {
        const bool all = button == form.cmdShowAll;
        std::vector<double> totals, freezes;
        TimeClick(form, button);
        for (int i = 0; i < reps; ++i) {
            const Responsiveness r = TimeClick(form, button);
            totals.push_back(r.total);
            freezes.push_back(r.longestFreeze);
        }
        const long listed = form.lvw->rowCount();
        if (all && listed != orders)
            Die(QStringLiteral("Show All listed %1 of %2 orders").arg(listed).arg(orders));
        const bool ok = Median(freezes) <= 0.3 && (all || Median(totals) <= 0.3);
        gFailures += ok ? 0 : 1;
        std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s  %s\n",
                    qPrintable(QStringLiteral("window: %1 (%2 rows), total").arg(all ? QStringLiteral("Show All") : QStringLiteral("a month")).arg(listed)),
                    qPrintable(Ms(Min(totals))), qPrintable(Ms(Median(totals))), "-", "-", "-", "-", "-",
                    all ? "-" : "300 ms", ok ? "PASS" : "FAIL");
        std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "  longest time without handling events",
                    qPrintable(Ms(Min(freezes))), qPrintable(Ms(Median(freezes))), "-", "-", "-", "-", "-", "300 ms");
    }

    sqlite3_close(raw);
    core::gDB->Close();
    core::gDB.reset();
    return gFailures ? 1 : 0;
}
