// The diary work table through SQLite's C API, for the benchmarks that hold the routine's against
// it (corvane_bench_despatch, corvane_bench_growth).
#pragma once

#include "bench/benchkit.h"

#include "core/globals.h"
#include "despatch/diary.h"

#include <QDate>
#include <sqlite3.h>
#include <vector>

namespace benchkit {

// The misc database opened raw with the company attached as "company", where the template is.
inline sqlite3* OpenRawMisc(const QString& miscFile, const QString& companyFile)
{
    sqlite3* misc = OpenRaw(miscFile, SQLITE_OPEN_READWRITE);
    sqlite3_stmt* attach = Prepare(misc, QStringLiteral("ATTACH DATABASE ? AS company"));
    const QByteArray path = companyFile.toUtf8();
    sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
    sqlite3_step(attach);
    sqlite3_finalize(attach);
    return misc;
}

// The diary work table through the C API: the same types and orders read, the same rules, the
// table made again in the misc database from the template and filled by one prepared INSERT per
// row, in one transaction. Returns the rows written.
inline long RawDiary(sqlite3* cv, sqlite3* misc, const QDate& today)
{
    std::vector<despatch::DiaryType> types;
    {
        sqlite3_stmt* st = Prepare(cv, QStringLiteral("SELECT \"Desc\", InYard, OnRoad, OffRoad FROM Types"));
        while (sqlite3_step(st) == SQLITE_ROW)
            types.push_back({Text(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3)});
        sqlite3_finalize(st);
    }
    std::vector<despatch::DiaryOrder> orders;
    {
        sqlite3_stmt* st = Prepare(cv, QStringLiteral(
            "SELECT SoNo, BName, DPc, DA2Z, DDist, DLorry, SmLorry, CLorry, Paid, Status, Types.\"Desc\", DDate, \"CDate\", "
            "So.OnRoad, Lorries.Reg, Lorries2.Reg FROM So, Types, Lorries, Lorries2 WHERE Active > -1 AND Status <= 15 AND "
            "So.TypesNo = Types.TypesNo AND So.DLorry = Lorries.LorriesNo AND So.CLorry = Lorries2.LorriesNo ORDER BY SoNo + 0"));
        while (sqlite3_step(st) == SQLITE_ROW) {
            despatch::DiaryOrder o;
            o.soNo = sqlite3_column_int(st, 0);
            o.name = Text(st, 1);
            o.postcode = Text(st, 2);
            o.mapRef = Text(st, 3);
            o.dist = sqlite3_column_double(st, 4);
            o.dLorry = sqlite3_column_int(st, 5);
            o.smallLorry = sqlite3_column_int(st, 6) != 0;
            o.cLorry = sqlite3_column_int(st, 7);
            o.paid = sqlite3_column_int(st, 8) != 0;
            o.status = sqlite3_column_int(st, 9);
            o.skip = Text(st, 10);
            o.dDate = Text(st, 11);
            o.cDate = Text(st, 12);
            o.onRoad = sqlite3_column_int(st, 13) != 0;
            o.delReg = Text(st, 14);
            o.colReg = Text(st, 15);
            orders.push_back(std::move(o));
        }
        sqlite3_finalize(st);
    }
    const auto rows = despatch::DiaryRows(despatch::DiaryKind::Diary, types, orders, today, core::gDistUnit);
    Exec(misc, QStringLiteral("BEGIN IMMEDIATE"));
    Exec(misc, QStringLiteral("DROP TABLE IF EXISTS RAW_DD"));
    Exec(misc, QStringLiteral("CREATE TABLE RAW_DD AS SELECT * FROM company.DiaryTmp WHERE 0"));
    QString sql = QStringLiteral("INSERT INTO RAW_DD (SkipType, \"Day\"");
    for (int c = 0; c < despatch::kDiaryColumns; ++c)
        sql += QStringLiteral(", %1, %2").arg(QLatin1String(despatch::kDiaryCountColumns[c]), QLatin1String(despatch::kDiaryDetailColumns[c]));
    sql += QStringLiteral(") VALUES (?, ?") + QStringLiteral(", ?, ?").repeated(despatch::kDiaryColumns) + QLatin1Char(')');
    sqlite3_stmt* ins = Prepare(misc, sql);
    for (const despatch::DiaryRow& r : rows) {
        const QByteArray type = r.skipType.toUtf8();
        sqlite3_bind_text(ins, 1, type.constData(), int(type.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 2, r.day);
        for (int c = 0; c < despatch::kDiaryColumns; ++c) {
            const QByteArray details = r.details[c].toUtf8();
            sqlite3_bind_int64(ins, 3 + 2 * c, r.counts[c]);
            sqlite3_bind_text(ins, 4 + 2 * c, details.constData(), int(details.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(ins) != SQLITE_DONE)
            Die(QString::fromUtf8(sqlite3_errmsg(misc)));
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Exec(misc, QStringLiteral("COMMIT"));
    return long(rows.size());
}

} // namespace benchkit
