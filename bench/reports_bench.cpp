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

namespace {


using namespace benchkit;

// A stored "dd/MM/yyyy" text as "yyyyMMdd", so that raw SQL compares it as a date.
QString SortableDate(const char* column)
{
    return QStringLiteral("(substr(%1, 7, 4) || substr(%1, 4, 2) || substr(%1, 1, 2))").arg(QLatin1String(column));
}

// The Day Book's work through the C API: the deliveries and collections copied, their values,
// lorries and details written row by row, in one transaction.
long RawDayBook(sqlite3* h, const QDate& from, const QDate& to)
{
    // Each period through its date index, as the routine's.
    const QString ends = QStringLiteral("%1 AND %2").arg(vb::DateToSerial(from), 0, 'f', 1).arg(vb::DateToSerial(to), 0, 'f', 1);
    auto period = [&](const char* column) { return RawDateRange(column).replace(QLatin1String("? AND ?"), ends); };
    Exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    Exec(h, QStringLiteral("DROP TABLE IF EXISTS RAW_DB"));
    Exec(h, QStringLiteral("CREATE TABLE RAW_DB AS SELECT *, 0 AS DBLink FROM So WHERE 0"));
    Exec(h, QStringLiteral("CREATE INDEX RAW_DB_SoNo ON RAW_DB (SoNo)"));
    Exec(h, QStringLiteral("INSERT INTO RAW_DB SELECT *, 0 FROM So WHERE ") + period("DDate"));
    Exec(h, QStringLiteral("UPDATE RAW_DB SET BPcFind = 'D', Active = 0"));
    Exec(h, QStringLiteral("INSERT INTO RAW_DB SELECT *, 2 FROM So WHERE ") + period("\"CDate\""));
    Exec(h, QStringLiteral("UPDATE RAW_DB SET BPcFind = 'C', Active = 0, DDate = \"CDate\" WHERE DBLink = 2"));
    QHash<int, double> values;
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT SoNo, Sum(Net), Sum(VATAmt) FROM SOItems WHERE SoNo IN (SELECT SoNo FROM "
                                                 "RAW_DB) GROUP BY SoNo"));
    while (sqlite3_step(st) == SQLITE_ROW)
        values.insert(sqlite3_column_int(st, 0), sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2));
    sqlite3_finalize(st);
    QHash<int, QString> regs;
    st = Prepare(h, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries"));
    while (sqlite3_step(st) == SQLITE_ROW)
        regs.insert(sqlite3_column_int(st, 0), Text(st, 1));
    sqlite3_finalize(st);
    st = Prepare(h, QStringLiteral("SELECT Types.\"Desc\", RAW_DB.SoNo, RAW_DB.BPcFind, RAW_DB.DLorry, RAW_DB.CLorry, DName, DContact, "
                                   "BName, BContact, BAdr, BPc, DAdr, DPc, DTel, DMob FROM RAW_DB INNER JOIN Types ON "
                                   "RAW_DB.TypesNo = Types.TypesNo"));
    sqlite3_stmt* up = Prepare(h, QStringLiteral("UPDATE RAW_DB SET SkipPr = ?, BTelFind = ?, BMobFind = ?, DAdr = ? WHERE SoNo = ? "
                                                 "AND BPcFind = ?"));
    const reports::DayBookChoice c{from, to, QString(), QString(), true, true, true, true};
    long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int soNo = sqlite3_column_int(st, 1);
        const QString kind = Text(st, 2);
        const int lorry = sqlite3_column_int(st, kind == QLatin1String("D") ? 3 : 4);
        const reports::OrderParties o{Text(st, 5), Text(st, 6), Text(st, 7), Text(st, 8), Text(st, 9),
                                      Text(st, 10), Text(st, 11), Text(st, 12), Text(st, 13), Text(st, 14)};
        const QByteArray reg = regs.value(lorry).toUtf8(), desc = Text(st, 0).toUtf8(),
                         details = reports::DayBookDetails(o, c).toUtf8(), k = kind.toUtf8();
        sqlite3_bind_double(up, 1, values.value(soNo));
        sqlite3_bind_text(up, 2, reg.constData(), reg.size(), SQLITE_STATIC);
        sqlite3_bind_text(up, 3, desc.constData(), desc.size(), SQLITE_STATIC);
        sqlite3_bind_text(up, 4, details.constData(), details.size(), SQLITE_STATIC);
        sqlite3_bind_int(up, 5, soNo);
        sqlite3_bind_text(up, 6, k.constData(), k.size(), SQLITE_STATIC);
        if (sqlite3_step(up) != SQLITE_DONE)
            Die(QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_reset(up);
        ++n;
    }
    sqlite3_finalize(st);
    sqlite3_finalize(up);
    Exec(h, QStringLiteral("UPDATE RAW_DB SET DBLink = 1"));
    Exec(h, QStringLiteral("COMMIT"));
    return n;
}

// The listing's work through the C API: the same orders read, their values and skip names, and
// the same fixed-width lines.
long RawNotInvoiced(sqlite3* h, const std::optional<QDate>& from, const std::optional<QDate>& to)
{
    QString where = QStringLiteral(" WHERE (InvNo < 1 OR InvNo IS NULL) AND So.CuRef IN (SELECT CuRef FROM Customers WHERE "
                                   "Account) AND NOT (DDate = '' OR DDate IS NULL)");
    if (from)
        where += QStringLiteral(" AND %1 >= '%2'").arg(SortableDate("DDate"), from->toString(QStringLiteral("yyyyMMdd")));
    if (to)
        where += QStringLiteral(" AND %1 <= '%2'").arg(SortableDate("DDate"), to->toString(QStringLiteral("yyyyMMdd")));
    QHash<int, double> values;
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT SoNo, Sum(Net), Sum(VATAmt) FROM SOItems WHERE SoNo IN (SELECT SoNo "
                                                 "FROM So%1) GROUP BY SoNo")
                                      .arg(where));
    while (sqlite3_step(st) == SQLITE_ROW)
        values.insert(sqlite3_column_int(st, 0), sqlite3_column_double(st, 1) + sqlite3_column_double(st, 2));
    sqlite3_finalize(st);
    QHash<int, QString> skips;
    st = Prepare(h, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
    while (sqlite3_step(st) == SQLITE_ROW)
        skips.insert(sqlite3_column_int(st, 0), Text(st, 1));
    sqlite3_finalize(st);
    st = Prepare(h, QStringLiteral("SELECT SoNo, CuRef, DDate, TypesNo, Status, BAdr FROM So%1 ORDER BY CuRef, SoNo").arg(where));
    QString out, previous = QStringLiteral("#");
    long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        const int soNo = sqlite3_column_int(st, 0);
        const QString cuRef = Text(st, 1);
        const QString ticket = vb::Format(double(soNo), QStringLiteral("#,###"));
        QString line = core::PadLeft(QString::number(n), 4) + QStringLiteral(". ");
        line += cuRef == previous ? core::PadLeft(ticket, 18) : core::PadRight(cuRef, 10) + core::PadLeft(ticket, 8);
        line += QLatin1Char(' ') + core::PadRight(Text(st, 2), 10) + QLatin1Char(' ') +
                core::PadRight(skips.value(sqlite3_column_int(st, 3)), 10) + QLatin1Char(' ') +
                core::PadRight(core::StatusLongName(sqlite3_column_int(st, 4)), 10) + QLatin1Char(' ') +
                core::PadLeft(vb::Format(values.value(soNo), QStringLiteral("#,###.00")), 10) + QLatin1Char(' ') +
                core::PadRight(core::ProperCaseAddress(Text(st, 5)), 25) + QLatin1Char(' ');
        out += line + QLatin1Char('\n');
        previous = cuRef;
    }
    sqlite3_finalize(st);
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
    const auto book = Measure(reps, [&] { rows = reports::BuildDayBookTable({from, last, QString(), QString(), true, true, true, true}); });
    const auto rawBook = Measure(reps, [&] { rawRows = RawDayBook(raw, from, last); });
    Row(QStringLiteral("Day Book of a month (%1 rows)").arg(rows), book, rawBook, 3, 1.0);
    if (rows != long(d.Value(QStringLiteral("SELECT Count(*) FROM RAW_DB")).toLong()))
        Die(QStringLiteral("different Day Books: %1 rows, raw %2").arg(rows).arg(rawRows));

    for (const bool month : {true, false}) {
        reports::SONotInvChoice c;
        if (month) {
            c.from = from;
            c.to = last;
            c.fromText = from.toString(QStringLiteral("dd/MM/yyyy"));
            c.toText = last.toString(QStringLiteral("dd/MM/yyyy"));
        }
        long lines = 0;
        const auto listing = Measure(reps, [&] { lines = reports::SONotInvListing(c).count(QLatin1Char('\n')); });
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
