// The connection's helpers for a single value or a single row, and bracketed names: what most
// look-ups need, without a recordset to open, test and close by hand.
#include "db/database.h"
#include "db/quoting.h"

namespace db {

namespace {

// Case-insensitive linear search; the first match wins, so of two columns whose names differ only
// in case the earlier one answers. -1 when no name matches.
int indexOfName(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// Names and values sit at the same index in two parallel lists; a repeated name is appended, not
// merged.
void RowValues::Append(const QString& name, const vb::Variant& value)
{
    m_names.append(name);
    m_values.push_back(value);
}

vb::Variant RowValues::operator[](const QString& name) const
{
    const int i = indexOfName(m_names, name);
    // A missing name gives a default-constructed Variant rather than throwing; Has tells a missing
    // column from one that is there.
    return i < 0 ? vb::Variant() : m_values.at(size_t(i));
}

bool RowValues::Has(const QString& name) const
{
    return indexOfName(m_names, name) >= 0;
}

QString RowValues::Text(const QString& name) const
{
    const vb::Variant v = (*this)[name];
    // Null and Empty both read as an empty string.
    return v.isNull() || v.isEmpty() ? QString() : v.toString();
}

vb::Variant Database::Value(const QString& jetSql, const std::vector<vb::Variant>& params,
                            const vb::Variant& fallback)
{
    // Rows arrive through a callback; only the first row's first column is kept, and later rows
    // still pass through it unused.
    if (IsServer()) {
        std::optional<vb::Variant> first;
        serverReadRows(jetSql, params, [&](const RowView& row) {
            if (!first && row.Count() > 0)
                first = row.Value(0);
        });
        // No row, a row with no columns, or a Null first value all give the fallback.
        return !first || first->isNull() ? fallback : *first;
    }
    auto rs = OpenRecordset(jetSql, params);
    if (rs->Eof())
        return fallback;
    const vb::Variant v = rs->Fields()[0].Value();
    return v.isNull() ? fallback : v;
}

std::optional<RowValues> Database::Row(const QString& jetSql, const std::vector<vb::Variant>& params)
{
    if (IsServer()) {
        std::optional<RowValues> out;
        serverReadRows(jetSql, params, [&](const RowView& row) {
            // Only the first row is copied; the callback still runs for every later one.
            if (out)
                return;
            out.emplace();
            for (int i = 0; i < row.Count(); ++i)
                out->Append(row.Name(i), row.Value(i));
        });
        return out;
    }
    auto rs = OpenRecordset(jetSql, params);
    if (rs->Eof())
        return std::nullopt;
    RowValues row;
    for (int i = 0; i < rs->Fields().Count(); ++i)
        row.Append(rs->Fields()[i].Name(), rs->Fields()[i].Value());
    return row;
}

QString SqlName(const QString& name)
{
    // An empty name, or one holding ']' that would close the bracket early, is refused; "Order
    // Date" becomes "[Order Date]".
    if (name.isEmpty() || name.contains(QLatin1Char(']')))
        throw DbError(QStringLiteral("Invalid name '%1'.").arg(name));
    return QLatin1Char('[') + name + QLatin1Char(']');
}

} // namespace db
