/*
 * Shared helpers for the print routines over the database layer: a connection to the misc
 * database, station-suffixed table names, whole query results, tables copied from another's column
 * shapes, values fitted to a column, and money held in integer pence. Most functions stand alone.
 * ColumnsByName is built on TableColumns, and PlainAmount trims the text MoneyText makes from a
 * pence count that Pence can produce.
 */
#include "printing/printdb.h"

#include "core/globals.h"
#include "sys/paths.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <cmath>

namespace printing {

core::Notice CompileFailed()
{
    return {QStringLiteral("Error: Compilation of data failed. Please contact your system administrator."),
            ui::vbCritical | ui::vbOKOnly, core::gAppTitle};
}

std::shared_ptr<db::Database> OpenMisc(const QString& miscFile)
{
    // A server name is passed through unchanged; anything else is taken as a file path and
    // converted to the platform's native form first.
    return db::Database::Open(db::IsServerName(miscFile) ? miscFile : sys::NativePath(miscFile));
}

QString StationTable(const QString& prefix, const QString& station) { return prefix + db::SqlNamePart(station); }

std::vector<db::RowValues> Rows(db::Database& database, const QString& sql, const std::vector<vb::Variant>& params)
{
    std::vector<db::RowValues> out;
    auto rs = database.OpenRecordset(sql, params);
    // The field count is read once, and each row then takes every field's name and value in column
    // order.
    const int n = rs->Fields().Count();
    for (; !rs->Eof(); rs->MoveNext()) {
        db::RowValues row;
        for (int i = 0; i < n; ++i)
            row.Append(rs->Fields()[i].Name(), rs->Fields()[i].Value());
        out.push_back(std::move(row));
    }
    // The recordset is closed only after the last row has been read.
    rs->Close();
    return out;
}

std::vector<ColumnInfo> TableColumns(db::Database& database, const QString& table)
{
    std::vector<ColumnInfo> out;
    for (db::Field& f : database.TableDefs()[table].Fields())
        out.push_back({f.Name(), f.Type(), f.Type() == db::dbText ? f.Size() : f.def().size,
                       (f.Attributes() & db::dbAutoIncrField) != 0});
    return out;
}

QHash<QString, ColumnInfo> ColumnsByName(db::Database& database, const QString& table)
{
    QHash<QString, ColumnInfo> out;
    for (const ColumnInfo& c : TableColumns(database, table))
        out.insert(c.name.toUpper(), c);
    return out;
}

void CreateTableLike(db::Database& database, const QString& src, const QString& dst,
                     const std::vector<db::FieldDef>& extra)
{
    std::vector<db::FieldDef> shapes;
    for (db::Field& f : database.TableDefs()[src].Fields())
        shapes.push_back(f.def());
    // The extra columns come after all of src's columns.
    shapes.insert(shapes.end(), extra.begin(), extra.end());
    auto td = database.CreateTableDef(dst);
    for (const db::FieldDef& s : shapes) {
        // Only text columns pass a size; other types pass 0.
        db::Field f = td->CreateField(s.name, s.type, s.type == db::dbText ? s.size : 0);
        // Text and memo columns accept zero-length values, so the "" that FitColumn makes from an
        // Empty value can be stored apart from Null.
        if (s.type == db::dbText || s.type == db::dbMemo)
            f.SetAllowZeroLength(true);
        td->Fields().Append(f);
    }
    database.TableDefs().Append(std::move(td));
}

vb::Variant FitColumn(const ColumnInfo& column, const vb::Variant& value)
{
    if (column.type != db::dbText && column.type != db::dbMemo)
        return value;
    // Null stays Null, while an Empty value becomes the empty string.
    if (value.isNull() || value.isEmpty())
        return value.isNull() ? vb::Variant::null() : vb::Variant(QString());
    QString text = value.toString();
    // Only a text column with a positive width is cut. With width 10, "ABCDEFGHIJKL" becomes
    // "ABCDEFGHIJ". Memo text is never cut.
    if (column.type == db::dbText && column.size > 0 && text.size() > column.size)
        text.truncate(column.size);
    return vb::Variant(text);
}

int64_t Pence(const vb::Variant& amount)
{
    if (amount.isNullOrEmpty())
        return 0;
    // Null and Empty both count as 0. llround rounds halves away from zero, so 0.125 gives 12.5,
    // which rounds to 13.
    return std::llround(amount.toDouble() * 100.0);
}

QString MoneyText(int64_t pence)
{
    const bool negative = pence < 0;
    // The magnitude is formed as -(pence+1)+1 in unsigned arithmetic, so the most negative int64
    // never overflows on negation. For example, -5 gives 4+1 = 5.
    const uint64_t a = negative ? uint64_t(-(pence + 1)) + 1 : uint64_t(pence);
    // -5 gives "-0.05" and 12345 gives "123.45". The cents part is always two digits, zero-padded.
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString PlainAmount(int64_t pence)
{
    QString s = MoneyText(pence);
    // Because MoneyText always writes a ".", the loop stops at the dot at the latest. "117.50"
    // becomes "117.5", and "250.00" becomes "250." and then "250".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

} // namespace printing
