// Database::ReadRows: one pass over a SELECT's rows straight from the statement, each value read
// only when asked for and converted as a recordset field converts it.
#include "db/catalog.h"
#include "db/database.h"
#include "db/jet/jetsql.h"
#include "db/sqlutil.h"

#include <map>
#include <sqlite3.h>

namespace db {

namespace detail {

// The visible columns of a statement and the Jet type each is read as, learnt once per Jet text.
struct RowShape {
    // One visible result column; sqlIndex is its position in the SQLite row, which differs from
    // its place in cols once hidden rowid columns are skipped.
    struct Column {
        int sqlIndex = 0;
        int jetType = -1; // -1: by storage class (a computed column)
        bool dateValued = false; // computed as a date: numbers read as dates
        QString name;
    };
    // The statement's full column count, hidden columns included; ReadRows learns the shape again
    // when a statement no longer has this many.
    int sqlColumns = 0;
    std::vector<Column> cols;
};

} // namespace detail

namespace {

QString str(const char* p)
{
    // A null C string, as SQLite gives for an unknown name, becomes a null QString.
    return p ? QString::fromUtf8(p) : QString();
}

bool isInteger(int jetType)
{
    return jetType == dbByte || jetType == dbInteger || jetType == dbLong;
}

bool isFloating(int jetType)
{
    return jetType == dbSingle || jetType == dbDouble || jetType == dbCurrency;
}

} // namespace

int RowView::Count() const
{
    return int(m_shape.cols.size());
}

QString RowView::Name(int col) const
{
    return m_shape.cols.at(size_t(col)).name;
}

vb::Variant RowView::Value(int col) const
{
    // When m_pg is set, values come from serverValue instead.
    if (m_pg)
        return serverValue(col);
    const auto& c = m_shape.cols.at(size_t(col));
    int type = c.jetType;
    // Computed date columns hold numbers in SQLite; only numeric storage is turned into a date, so
    // text or null still goes by the column's own type.
    if (c.dateValued) {
        const int storage = sqlite3_column_type(m_st, c.sqlIndex);
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            type = dbDate;
    }
    return detail::FromColumn(m_st, c.sqlIndex, type);
}

bool RowView::IsNull(int col) const
{
    if (m_pg)
        return Value(col).isNull();
    return sqlite3_column_type(m_st, m_shape.cols.at(size_t(col)).sqlIndex) == SQLITE_NULL;
}

QString RowView::Text(int col) const
{
    if (m_pg) {
        const vb::Variant v = Value(col);
        return v.isNull() ? QString() : v.toString();
    }
    const auto& c = m_shape.cols.at(size_t(col));
    const int storage = sqlite3_column_type(m_st, c.sqlIndex);
    if (storage == SQLITE_NULL)
        return QString();
    // Text stored in a text, memo or computed column is decoded from its UTF-8 bytes at once;
    // anything else goes through Value, so numbers and dates format as a Variant does. Null gives
    // a null QString.
    if (storage == SQLITE_TEXT && (c.jetType == dbText || c.jetType == dbMemo || c.jetType < 0)) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c.sqlIndex));
        return QString::fromUtf8(p, sqlite3_column_bytes(m_st, c.sqlIndex));
    }
    return Value(col).toString();
}

void RowView::AppendUtf8(int col, std::string& out) const
{
    // Appends what Text would give, copying a text column's UTF-8 bytes straight from SQLite; null
    // appends nothing.
    if (!m_pg) {
        const auto& c = m_shape.cols.at(size_t(col));
        const int storage = sqlite3_column_type(m_st, c.sqlIndex);
        if (storage == SQLITE_NULL)
            return;
        if (storage == SQLITE_TEXT && (c.jetType == dbText || c.jetType == dbMemo || c.jetType < 0)) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c.sqlIndex));
            out.append(p, size_t(sqlite3_column_bytes(m_st, c.sqlIndex)));
            return;
        }
    }
    const QByteArray text = Text(col).toUtf8();
    out.append(text.constData(), size_t(text.size()));
}

double RowView::Number(int col) const
{
    if (m_pg) {
        const vb::Variant v = Value(col);
        return v.isNull() ? 0 : v.toDouble();
    }
    const auto& c = m_shape.cols.at(size_t(col));
    const int storage = sqlite3_column_type(m_st, c.sqlIndex);
    if (storage == SQLITE_NULL)
        return 0;
    // Numbers in a floating column or a plain computed column are read as doubles at once, integer
    // columns exactly as int64; dates and any other mix of type and storage convert through Value.
    // Null reads as 0.
    const bool computedNumber = c.jetType < 0 && !c.dateValued;
    if ((storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) && (isFloating(c.jetType) || computedNumber))
        return sqlite3_column_double(m_st, c.sqlIndex);
    if (storage == SQLITE_INTEGER && isInteger(c.jetType))
        return double(sqlite3_column_int64(m_st, c.sqlIndex));
    return Value(col).toDouble();
}

int64_t RowView::Long(int col) const
{
    if (m_pg) {
        const vb::Variant v = Value(col);
        return v.isNull() ? 0 : v.toLong();
    }
    const auto& c = m_shape.cols.at(size_t(col));
    const int storage = sqlite3_column_type(m_st, c.sqlIndex);
    if (storage == SQLITE_NULL)
        return 0;
    // Only integer storage in an integer or plain computed column is read as is; a date-valued
    // column goes through Value so its number converts as a date. Null reads as 0.
    if (storage == SQLITE_INTEGER && (isInteger(c.jetType) || (c.jetType < 0 && !c.dateValued)))
        return sqlite3_column_int64(m_st, c.sqlIndex);
    return Value(col).toLong();
}

bool RowView::Bool(int col) const
{
    if (m_pg) {
        const vb::Variant v = Value(col);
        return !v.isNull() && v.toBool();
    }
    const auto& c = m_shape.cols.at(size_t(col));
    const int storage = sqlite3_column_type(m_st, c.sqlIndex);
    if (storage == SQLITE_NULL)
        return false;
    // A Boolean stored as an integer is true for any nonzero value; other cases convert through
    // Value, and null is false.
    if (storage == SQLITE_INTEGER && c.jetType == dbBoolean)
        return sqlite3_column_int64(m_st, c.sqlIndex) != 0;
    return Value(col).toBool();
}

// Calls each once per row; the RowView passed reads the statement's current row, so its values
// change with every step and it is valid only during that call.
void Database::ReadRows(const QString& jetSql, const std::vector<vb::Variant>& params,
                        const std::function<void(const RowView&)>& each, RowOrder order)
{
    checkOpen();
    if (m_pg)
        return serverReadRows(jetSql, params, each);
    sqlite3* h = m_db;
    checkCaches();
    // Translations are kept per Jet text, so repeated calls skip translating.
    const std::shared_ptr<const Translated> t = translateKept(jetSql);
    if (t->kind != StatementKind::Select)
        throw DbError(QStringLiteral("Invalid operation: an action query gives no rows to read."), jetSql);
    QStringView sql = t->sql;
    // When the caller needs no order, the stored-order clause the translation appends for a single
    // table is cut, in either spelling, so SQLite can return rows as it reads them without a sort.
    if (order == RowOrder::Any && t->baseTables.size() == 1) {
        // The stored order the translation gives a single table's rows (see the translator).
        const QString alias = detail::Ident(t->baseTables[0].alias) + QStringLiteral(".rowid");
        for (const QString& stored : {QStringLiteral(" ORDER BY +") + alias, QStringLiteral(" ORDER BY ") + alias})
            if (sql.endsWith(stored)) {
                sql.chop(stored.size());
                break;
            }
    }
    detail::Stmt st(h, sql.toString(), &stmts());
    st.bindAll(params);
    // The shape cache is keyed by the Jet text alone, so both orders share one shape.
    std::shared_ptr<const detail::RowShape> shape = m_rowShapes.value(jetSql);
    // A shape learnt before a table changed under it (another station's ALTER) is learnt again.
    if (!shape || shape->sqlColumns != st.columnCount()) {
        auto learnt = std::make_shared<detail::RowShape>();
        sqlite3_stmt* s = st.get();
        const int n = sqlite3_column_count(s);
        learnt->sqlColumns = n;
        // Each base table's rowid column, and any column named __rowid..., stays out of the
        // visible columns.
        std::vector<bool> hidden(size_t(n), false);
        for (const BaseTable& b : t->baseTables)
            if (b.rowidColumn >= 0 && b.rowidColumn < n)
                hidden[size_t(b.rowidColumn)] = true;
        std::map<QString, QVector<FieldDef>> shapes;
        int exprNo = 1000;
        for (int i = 0; i < n; ++i) {
            const QString name = str(sqlite3_column_name(s, i));
            if (hidden[size_t(i)] || name.startsWith(QLatin1String("__rowid")))
                continue;
            detail::RowShape::Column c;
            c.sqlIndex = i;
            c.name = name;
            const QString table = str(sqlite3_column_table_name(s, i));
            const QString origin = str(sqlite3_column_origin_name(s, i));
            if (!table.isEmpty() && !origin.isEmpty()) {
                const QString schema = str(sqlite3_column_database_name(s, i));
                const QString key = schema + QLatin1Char('.') + table;
                auto it = shapes.find(key);
                // Field definitions are fetched once per schema.table during this learning pass.
                if (it == shapes.end())
                    it = shapes.emplace(key, catalog().fieldDefs(TableRef{schema, table})).first;
                bool found = false;
                for (const FieldDef& f : it->second) {
                    if (f.name.compare(origin, Qt::CaseInsensitive) == 0) {
                        c.jetType = f.type;
                        found = true;
                        break;
                    }
                }
                // A column missing from the catalogue takes its type from its declared type, or -1
                // (read by storage) when it has none.
                if (!found) {
                    const QString decl = str(sqlite3_column_decltype(s, i));
                    c.jetType = decl.isEmpty() ? -1 : JetTypeFromDecl(decl);
                }
            } else if (detail::ResultNameIsExpression(name)) {
                // Unnamed expressions are numbered Expr1000, Expr1001, ... in result order.
                c.name = QStringLiteral("Expr%1").arg(exprNo++);
            }
            // Only computed columns that the translation lists as dates read numbers as dates.
            c.dateValued = c.jetType < 0 && t->dateColumns.contains(name, Qt::CaseInsensitive);
            learnt->cols.push_back(c);
        }
        // At 300 shapes the whole cache is emptied rather than trimmed.
        if (m_rowShapes.size() >= 300)
            m_rowShapes.clear();
        m_rowShapes.insert(jetSql, learnt);
        shape = std::move(learnt);
    }
    const RowView row(st.get(), *shape);
    while (st.step())
        each(row);
}

} // namespace db
