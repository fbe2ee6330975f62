// What the print routines share over the database layer: the misc database connection, the
// station's table names, rows read whole, tables made like others inside the caller's
// transaction, values fitted to a column, and money kept in whole pence.
#pragma once

#include "core/notice.h"
#include "db/db.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace printing {

// What a compile or a note fill tells when the misc database holds neither its table nor the
// template it is made from: "Error: Compilation of data failed. Please contact your system
// administrator."
core::Notice CompileFailed();

// A connection of its own to a company's misc database (its file, or its server name).
std::shared_ptr<db::Database> OpenMisc(const QString& miscFile);

// prefix followed by the station ID, which must be [A-Za-z0-9_] (DbError otherwise).
QString StationTable(const QString& prefix, const QString& station);

// Every row of a query, read at once.
std::vector<db::RowValues> Rows(db::Database& database, const QString& sql, const std::vector<vb::Variant>& params = {});

struct ColumnInfo {
    QString name;
    int type = db::dbText;
    int size = 0;
    bool counter = false;
};
// The columns of a table in column order.
std::vector<ColumnInfo> TableColumns(db::Database& database, const QString& table);
// The same by upper-case name.
QHash<QString, ColumnInfo> ColumnsByName(db::Database& database, const QString& table);

// Makes table dst in database with src's columns (name, type, size; text accepts ""; no keys,
// indexes, defaults or rows) and then the extra ones, on the caller's connection, so inside
// the caller's transaction.
void CreateTableLike(db::Database& database, const QString& src, const QString& dst,
                     const std::vector<db::FieldDef>& extra = {});

// A value as a column of that kind stores it: for a text column, Null stays Null and anything
// else becomes its text, cut to the column's width.
vb::Variant FitColumn(const ColumnInfo& column, const vb::Variant& value);

// Money in whole pence, so sums are exact.
int64_t Pence(const vb::Variant& amount);
// "0.00": a minus sign when negative, no thousands separator.
QString MoneyText(int64_t pence);
// Plain decimal text: no trailing zeros, no separator ("117.5", "250", "1000000.01").
QString PlainAmount(int64_t pence);

} // namespace printing
