// The despatch job table built through SQLite's C API, for the benchmarks that hold the
// routine's build against it (corvane_bench_despatch, corvane_bench_windows). The raw table is
// RAW_DM, in the company file beside the routine's.
#pragma once

#include "bench/benchkit.h"

#include "despatch/joblist.h"
#include "vb/vb.h"

#include <QDate>
#include <QStringList>
#include <sqlite3.h>
#include <vector>

namespace benchkit {

// The orders that can hold a job, as the routine asks for them: not yet delivered, or with a
// date from today on; each condition a search of its own index.
inline QString RawOpenWorkSql()
{
    return QStringLiteral("SELECT SoNo, [Date], DDate, [CDate], Status, ColReq FROM So WHERE Status < 15 OR %1 OR %2 OR %3")
        .arg(RawDateRange("DDate"), RawDateRange("\"Date\""), RawDateRange("\"CDate\""));
}

// The definition of the routine's table (its column types, collations, defaults and checks)
// for a table of another name.
inline QString RawTableSql(sqlite3* h, const QString& layerTable)
{
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    const QByteArray name = layerTable.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_ROW)
        Die(QStringLiteral("no table %1").arg(layerTable));
    QString sql = Text(st, 0);
    sqlite3_finalize(st);
    const QString head = QStringLiteral("CREATE TABLE \"%1\"").arg(layerTable);
    if (!sql.startsWith(head))
        Die(QStringLiteral("%1 is made otherwise: %2").arg(layerTable, sql.left(80)));
    return QStringLiteral("CREATE TABLE RAW_DM") + sql.mid(head.size());
}

// The same work through the C API: the orders' dates read, the same schedule rules, the table
// made again as the routine makes it (tableSql) and filled by one prepared INSERT ... SELECT per
// job, in one transaction. The orders' values were checked when stored, so the copy leaves the
// table's checks out, as the routine's copy does.
inline void RawBuild(sqlite3* h, const QDate& today, const QString& tableSql)
{
    Exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    std::vector<despatch::OrderDates> orders;
    {
        sqlite3_stmt* st = Prepare(h, RawOpenWorkSql());
        // From today to the last day there is.
        for (int i = 1; i <= 6; ++i)
            sqlite3_bind_double(st, i, i % 2 ? vb::DateToSerial(today) : vb::DateToSerial(QDate(9999, 12, 31)));
        while (sqlite3_step(st) == SQLITE_ROW)
            orders.push_back({int32_t(sqlite3_column_int(st, 0)), Text(st, 1), Text(st, 2), Text(st, 3),
                              sqlite3_column_int(st, 4), sqlite3_column_int(st, 5)});
        sqlite3_finalize(st);
    }
    const auto jobs = despatch::ScheduleJobs(orders, today);
    Exec(h, QStringLiteral("DROP TABLE IF EXISTS RAW_DM"));
    Exec(h, tableSql);
    QStringList rest;
    {
        sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT * FROM So WHERE 0"));
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const QString n = QString::fromUtf8(sqlite3_column_name(st, i));
            if (n.compare(QLatin1String("Active"), Qt::CaseInsensitive) && n.compare(QLatin1String("BPcFind"), Qt::CaseInsensitive) &&
                n.compare(QLatin1String("DDate"), Qt::CaseInsensitive))
                rest << QLatin1Char('"') + n + QLatin1Char('"');
        }
        sqlite3_finalize(st);
    }
    Exec(h, QStringLiteral("PRAGMA ignore_check_constraints = 1"));
    auto insert = [&](const char* date) {
        return Prepare(h, QStringLiteral("INSERT INTO RAW_DM (Active, BPcFind, DDate, %1) SELECT ?, ?, %2, %1 FROM So WHERE SoNo = ?")
                              .arg(rest.join(QStringLiteral(", ")), QLatin1String(date)));
    };
    sqlite3_stmt* del = insert("DDate");
    sqlite3_stmt* col = insert("\"CDate\"");
    sqlite3_stmt* sep = Prepare(h, QStringLiteral("INSERT INTO RAW_DM (Active, Ty) VALUES (?, 'S')"));
    for (const despatch::Job& j : jobs) {
        sqlite3_stmt* st = j.kind == 'S' ? sep : j.kind == 'D' ? del
                                                               : col;
        sqlite3_bind_int(st, 1, j.seq);
        if (j.kind != 'S') {
            const char kind[2] = {j.kind, 0};
            sqlite3_bind_text(st, 2, kind, 1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 3, j.soNo);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            Die(QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_reset(st);
    }
    sqlite3_finalize(del);
    sqlite3_finalize(col);
    sqlite3_finalize(sep);
    Exec(h, QStringLiteral("PRAGMA ignore_check_constraints = 0"));
    Exec(h, QStringLiteral("COMMIT"));
}

} // namespace benchkit
