// SQLite's plan of a Jet statement on a company file, its steps one a line: what the plan tests
// hold a read to (an index searched, no walk of the table, no sort first).
#pragma once

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace testsupport {

inline QString QueryPlan(db::Database& d, const QString& jet)
{
    const QByteArray explain = (QStringLiteral("EXPLAIN QUERY PLAN ") + d.TranslateForTest(jet)).toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d.handle(), explain.constData(), -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(d.handle()));
    QStringList plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return plan.join(QLatin1Char('\n'));
}

} // namespace testsupport
