// corvane_bench_reports: on a large company (100,000 orders), the Day Book of a month and the
// listing of orders not yet invoiced (a month, and every order) built through the program's own
// routines and, for comparison, by the same queries and writes through SQLite's C API. Targets:
// within 3x of raw SQLite and under 1 s.
//
//   corvane_bench_reports [--company DIR] [--reps N]
#include "bench/benchkit.h"
#include "bench/generator.h"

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
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {


using namespace benchkit;

// A stored "dd/MM/yyyy" text as "yyyyMMdd", so that raw SQL compares it as a date.
QString SortableDate(const char* column)
{
    return QStringLiteral("(substr(%1, 7, 4) || substr(%1, 4, 2) || substr(%1, 1, 2))").arg(QLatin1String(column));
}

// The Day Book's work through the C API, as the routine does it: the station's rows of the work
// table deleted; which orders are delivered and which collected in the month read through their
// date indexes; each order of either read once for what its rows are made of (the order's value
// summed from its lines, the details made once for both its rows); each row's kind, value, lorry,
// skip type name and details put into a temporary table, the deliveries by ticket and then the
// collections, and every order copied into the work table with them by one INSERT ... SELECT;
// one transaction.
long RawDayBook(sqlite3* h, const QDate& from, const QDate& to)
{
    const QString ends = QStringLiteral("%1 AND %2").arg(vb::DateToSerial(from), 0, 'f', 1).arg(vb::DateToSerial(to), 0, 'f', 1);
    auto period = [&](const char* column) { return RawDateRange(column).replace(QLatin1String("? AND ?"), ends); };
    QStringList copied;
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT name FROM pragma_table_info('SO')"));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = Text(st, 0);
        if (!QStringList{"BPcFind", "Active", "DDate", "SkipPr", "BTelFind", "BMobFind", "DAdr"}.contains(name, Qt::CaseInsensitive))
            copied << QLatin1Char('"') + name + QLatin1Char('"');
    }
    sqlite3_finalize(st);
    QHash<int, QString> regs, types;
    st = Prepare(h, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries"));
    while (sqlite3_step(st) == SQLITE_ROW)
        regs.insert(sqlite3_column_int(st, 0), Text(st, 1));
    sqlite3_finalize(st);
    st = Prepare(h, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
    while (sqlite3_step(st) == SQLITE_ROW)
        types.insert(sqlite3_column_int(st, 0), Text(st, 1));
    sqlite3_finalize(st);

    Exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    Exec(h, QStringLiteral("DELETE FROM DayBook WHERE Stn = 'RAW'"));
    Exec(h, QStringLiteral("DROP TABLE IF EXISTS temp.DayBookRows"));
    Exec(h, QStringLiteral("CREATE TEMP TABLE DayBookRows (SoNo INTEGER, Kind TEXT COLLATE NOCASE, Own INTEGER, Price DOUBLE, "
                           "Reg TEXT COLLATE NOCASE, TypeName TEXT COLLATE NOCASE, Details TEXT COLLATE NOCASE)"));
    const reports::DayBookChoice c{from, to, QString(), QString(), true, true, true, true};
    sqlite3_stmt* worked = Prepare(h, QStringLiteral("INSERT INTO temp.DayBookRows VALUES (?, ?, 0, ?, ?, ?, ?)"));
    std::vector<int> ofKind[2];
    for (const int kind : {0, 1}) {
        st = Prepare(h, QStringLiteral("SELECT SoNo FROM SO WHERE %1").arg(period(kind ? "\"CDate\"" : "DDate")));
        while (sqlite3_step(st) == SQLITE_ROW)
            ofKind[kind].push_back(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        std::sort(ofKind[kind].begin(), ofKind[kind].end());
    }
    struct Order {
        int soNo, typesNo, lorry[2];
        double value;
        QByteArray details;
    };
    std::vector<Order> orders;
    st = Prepare(h, QStringLiteral("SELECT SoNo, TypesNo, DLorry, CLorry, DName, DContact, BName, BContact, BAdr, BPc, DAdr, DPc, DTel, "
                                   "DMob, (SELECT coalesce(Sum(Net), 0) + coalesce(Sum(VATAmt), 0) FROM SOItems I WHERE I.SoNo = SO.SoNo) "
                                   "FROM SO WHERE %1 OR %2 ORDER BY +SoNo")
                        .arg(period("DDate"), period("\"CDate\"")));
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The generated orders are all of known skip types.
        const reports::OrderParties o{Text(st, 4), Text(st, 5), Text(st, 6), Text(st, 7), Text(st, 8),
                                      Text(st, 9), Text(st, 10), Text(st, 11), Text(st, 12), Text(st, 13)};
        orders.push_back({sqlite3_column_int(st, 0), sqlite3_column_int(st, 1), {sqlite3_column_int(st, 2), sqlite3_column_int(st, 3)},
                          sqlite3_column_double(st, 14), reports::DayBookDetails(o, c).toUtf8()});
    }
    sqlite3_finalize(st);
    for (const int kind : {0, 1}) {
        const QByteArray code = kind ? "C" : "D";
        for (const Order& o : orders) {
            if (!std::binary_search(ofKind[kind].begin(), ofKind[kind].end(), o.soNo))
                continue;
            const QByteArray reg = o.lorry[kind] > 0 ? regs.value(o.lorry[kind]).toUtf8() : QByteArray(),
                             desc = types.value(o.typesNo).toUtf8();
            sqlite3_bind_int(worked, 1, o.soNo);
            sqlite3_bind_text(worked, 2, code.constData(), code.size(), SQLITE_STATIC);
            sqlite3_bind_double(worked, 3, o.value);
            sqlite3_bind_text(worked, 4, reg.constData(), reg.size(), SQLITE_STATIC);
            sqlite3_bind_text(worked, 5, desc.constData(), desc.size(), SQLITE_STATIC);
            sqlite3_bind_text(worked, 6, o.details.constData(), o.details.size(), SQLITE_STATIC);
            if (sqlite3_step(worked) != SQLITE_DONE)
                Die(QString::fromUtf8(sqlite3_errmsg(h)));
            sqlite3_reset(worked);
        }
    }
    sqlite3_finalize(worked);
    QStringList sources;
    for (const QString& column : copied)
        sources << QStringLiteral("SO.") + column;
    Exec(h, QStringLiteral("INSERT INTO DayBook (%1, BPcFind, Active, DDate, SkipPr, BTelFind, BMobFind, DAdr, DBLink, Stn) "
                                          "SELECT %2, r.Kind, 0, CASE WHEN r.Kind = 'C' THEN SO.\"CDate\" ELSE SO.DDate END, "
                                          "CASE WHEN r.Own = 1 THEN SO.SkipPr ELSE r.Price END, CASE WHEN r.Own = 1 THEN SO.BTelFind ELSE r.Reg END, "
                                          "CASE WHEN r.Own = 1 THEN SO.BMobFind ELSE r.TypeName END, CASE WHEN r.Own = 1 THEN SO.DAdr ELSE r.Details END, "
                                          "1, 'RAW' FROM temp.DayBookRows AS r JOIN SO ON SO.SoNo = r.SoNo")
                                .arg(copied.join(QLatin1String(", ")), sources.join(QLatin1String(", "))));
    const long n = long(sqlite3_changes(h));
    Exec(h, QStringLiteral("DROP TABLE temp.DayBookRows"));
    Exec(h, QStringLiteral("COMMIT"));
    return n;
}

// The listing's work through the C API: the same orders read once, their tickets put in a
// temporary table for the values summed from their lines, the skip names, and the same
// fixed-width lines.
long RawNotInvoiced(sqlite3* h, const std::optional<QDate>& from, const std::optional<QDate>& to)
{
    QString where = QStringLiteral(" WHERE (InvNo < 1 OR InvNo IS NULL) AND EXISTS (SELECT CuRef FROM Customers WHERE "
                                   "Customers.CuRef = So.CuRef AND Account) AND NOT (DDate = '' OR DDate IS NULL)");
    if (from)
        where += QStringLiteral(" AND %1 >= '%2'").arg(SortableDate("DDate"), from->toString(QStringLiteral("yyyyMMdd")));
    if (to)
        where += QStringLiteral(" AND %1 <= '%2'").arg(SortableDate("DDate"), to->toString(QStringLiteral("yyyyMMdd")));
    if (from || to) {
        // The tickets found first, as the routine does: the period in the delivery date or the
        // order date, each a range of its date index.
        const QString ends = QStringLiteral("%1 AND %2")
                                 .arg(from ? vb::DateToSerial(*from) : -657434.0, 0, 'f', 1)
                                 .arg(to ? vb::DateToSerial(*to) : 2958465.0, 0, 'f', 1);
        auto range = [&](const char* column) { return RawDateRange(column).replace(QLatin1String("? AND ?"), ends); };
        where += QStringLiteral(" AND SoNo IN (SELECT SoNo FROM So WHERE %1 OR %2)").arg(range("DDate"), range("\"Date\""));
    }
    struct Order {
        int soNo;
        QString cuRef, dDate;
        int typesNo, status;
        QString bAdr;
    };
    std::vector<Order> orders;
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT SoNo, CuRef, DDate, TypesNo, Status, BAdr FROM So%1 ORDER BY CuRef, SoNo").arg(where));
    while (sqlite3_step(st) == SQLITE_ROW)
        orders.push_back({sqlite3_column_int(st, 0), Text(st, 1), Text(st, 2), sqlite3_column_int(st, 3), sqlite3_column_int(st, 4), Text(st, 5)});
    sqlite3_finalize(st);
    QHash<int, double> values;
    Exec(h, QStringLiteral("DROP TABLE IF EXISTS temp.NotInvOrders"));
    Exec(h, QStringLiteral("CREATE TEMP TABLE NotInvOrders (SoNo INTEGER)"));
    Exec(h, QStringLiteral("BEGIN"));
    st = Prepare(h, QStringLiteral("INSERT INTO temp.NotInvOrders VALUES (?)"));
    for (const Order& o : orders) {
        sqlite3_bind_int(st, 1, o.soNo);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    Exec(h, QStringLiteral("COMMIT"));
    st = Prepare(h, QStringLiteral("SELECT SoNo, Sum(Net), Sum(VATAmt) FROM SOItems WHERE SoNo IN (SELECT SoNo FROM temp.NotInvOrders) "
                                   "GROUP BY SoNo"));
    while (sqlite3_step(st) == SQLITE_ROW)
        values.insert(sqlite3_column_int(st, 0), sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2));
    sqlite3_finalize(st);
    Exec(h, QStringLiteral("DROP TABLE temp.NotInvOrders"));
    QHash<int, QString> skips;
    st = Prepare(h, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
    while (sqlite3_step(st) == SQLITE_ROW)
        skips.insert(sqlite3_column_int(st, 0), Text(st, 1));
    sqlite3_finalize(st);
    QString out, previous = QStringLiteral("#");
    long n = 0;
    for (const Order& o : orders) {
        ++n;
        const QString ticket = vb::Format(double(o.soNo), QStringLiteral("#,###"));
        QString line = core::PadLeft(QString::number(n), 4) + QStringLiteral(". ");
        line += o.cuRef == previous ? core::PadLeft(ticket, 18) : core::PadRight(o.cuRef, 10) + core::PadLeft(ticket, 8);
        line += QLatin1Char(' ') + core::PadRight(o.dDate, 10) + QLatin1Char(' ') + core::PadRight(skips.value(o.typesNo), 10) +
                QLatin1Char(' ') + core::PadRight(core::StatusLongName(core::gOrderStatusList, o.status), 10) + QLatin1Char(' ') +
                core::PadLeft(vb::Format(values.value(o.soNo), QStringLiteral("#,###.00")), 10) + QLatin1Char(' ') +
                core::PadRight(core::ProperCaseAddress(o.bAdr), 25) + QLatin1Char(' ');
        out += line + QLatin1Char('\n');
        previous = o.cuRef;
    }
    return n;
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
    core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
    db::Database& d = *core::gDB;

    sqlite3* raw = OpenRaw(cv, SQLITE_OPEN_READWRITE, d.handle());

    const QDate to(bench::kLastOrderDate.year(), bench::kLastOrderDate.month(), 1);
    const QDate from = to.addMonths(-1), last = to.addDays(-1);
    std::printf("Reports: %ld orders; the month %s to %s\n", long(d.Value(QStringLiteral("SELECT Count(*) FROM So")).toLong()),
                qPrintable(from.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(last.toString(QStringLiteral("dd/MM/yyyy"))));
    std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "work", "layer min", "layer med", "raw min", "raw med", "min", "med",
                "target", "limit");

    long rows = 0, rawRows = 0;
    const auto book = Measure(reps, [&] { rows = reports::BuildDayBookTable(core::ProgramReportPlace(), {from, last, QString(), QString(), true, true, true, true}); });
    const auto rawBook = Measure(reps, [&] { rawRows = RawDayBook(raw, from, last); });
    Row(QStringLiteral("Day Book of a month (%1 rows)").arg(rows), book, rawBook, 3, 1.0);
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

    for (const bool month : {true, false}) {
        reports::SONotInvChoice c;
        if (month) {
            c.from = from;
            c.to = last;
            c.fromText = from.toString(QStringLiteral("dd/MM/yyyy"));
            c.toText = last.toString(QStringLiteral("dd/MM/yyyy"));
        }
        long lines = 0;
        const auto listing = Measure(reps, [&] { lines = reports::SONotInvListing(d, c).count(QLatin1Char('\n')); });
        const auto rawListing = Measure(reps, [&] { rawRows = RawNotInvoiced(raw, c.from, c.to); });
        Row(QStringLiteral("orders not invoiced, %1 (%2 lines)").arg(month ? QStringLiteral("a month") : QStringLiteral("all")).arg(rawRows),
            listing, rawListing, 3, 1.0);
    }

    Exec(raw, QStringLiteral("DROP TABLE IF EXISTS RAW_DB"));
    sqlite3_close(raw);
    core::gDB->Close();
    core::gDB.reset();
    return gFailures ? 1 : 0;
}
