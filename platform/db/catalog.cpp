#include "db/catalog.h"

#include "db/busy.h"
#include "db/database.h"
#include "db/pgconn.h"
#include "db/sqlutil.h"
#include "db/transaction.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;

namespace {

// A DEFAULT value as PRAGMA table_info shows it, read back into a value.
vb::Variant parseDefault(const QString& text)
{
    // Blank text or NULL in any case gives a null Variant, which readFieldDefs stores as "no
    // default".
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return vb::Variant();
    // A quoted literal loses its outer quotes and has doubled quotes collapsed, e.g. 'it''s'
    // becomes it's.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''))) {
        QString inner = t.mid(1, t.size() - 2);
        inner.replace(QLatin1String("''"), QLatin1String("'"));
        return vb::Variant(inner);
    }
    // Integer is tried before double so "5" stays an int64; text that is neither, such as
    // CURRENT_TIMESTAMP, comes back as a string.
    bool ok = false;
    const qlonglong l = t.toLongLong(&ok);
    if (ok)
        return vb::Variant(int64_t(l));
    const double d = t.toDouble(&ok);
    if (ok)
        return vb::Variant(d);
    return vb::Variant(t);
}

// Takes the first number after an opening parenthesis: "VARCHAR(50)" gives 50, "DECIMAL(10,2)"
// gives 10, and a declaration with no parenthesis gives 0.
int sizeOfDecl(const QString& decl)
{
    static const QRegularExpression re(QStringLiteral("\\(\\s*(\\d+)"));
    const auto m = re.match(decl);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

sqlite3* Catalog::handle() const
{
    return m_db.checkedHandle();
}

bool Catalog::serverDialect() const
{
    return m_db.IsServer();
}

detail::PgConn& Catalog::server() const
{
    return m_db.server();
}

namespace {

// The file backend's statement with ?1.. as the server's $1..
QString dollars(const QString& sql)
{
    // Every '?' is replaced, in order of appearance, by the next number, so "a = ? AND b = ?"
    // becomes "a = $1 AND b = $2".
    QString out;
    int n = 0;
    for (const QChar c : sql) {
        if (c == QLatin1Char('?'))
            out += QLatin1Char('$') + QString::number(++n);
        else
            out += c;
    }
    return out;
}

} // namespace

// Lets one statement written with '?' placeholders run on either backend; the server branch
// returns the result's affected-row count, the file branch whatever detail::Exec returns.
long Catalog::run(const QString& sql, const std::vector<vb::Variant>& params)
{
    if (serverDialect())
        return server().exec(dollars(sql), params).affected();
    return detail::Exec(handle(), sql, params);
}

std::optional<QString> Catalog::realName(const QString& schema, const QString& name)
{
    // The name is case-folded and joined to the schema by a newline, so lookups ignore case and
    // "main" and "temp" entries never share a key.
    const QString key = schema + QLatin1Char('\n') + name.toCaseFolded();
    // Misses are cached too, as an empty optional, so probing for an absent table costs no query
    // again until clearCache.
    auto it = m_realNames.constFind(key);
    if (it != m_realNames.constEnd())
        return it.value();
    if (serverDialect()) {
        std::optional<QString> out;
        // On the server only "main" is ever searched; any other schema is cached and returned as
        // not found.
        if (schema == QLatin1String("main")) {
            // Tables, views and partitioned tables are matched through lower() on both sides, and
            // the stored spelling is what is returned.
            const vb::Variant v = server().scalar(QStringLiteral("SELECT c.relname::text FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                                 "WHERE n.nspname = 'main' AND c.relkind IN ('r', 'v', 'p') AND lower(c.relname) = lower($1)"),
                                                  {vb::Variant(name)});
            if (!v.isNull())
                out = v.toString();
        }
        m_realNames.insert(key, out);
        return out;
    }
    // The file path compares with NOCASE in the given schema's own sqlite_master and takes the
    // first match.
    Stmt st(handle(), QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type IN ('table','view') "
                                     "AND name = ? COLLATE NOCASE")
                          .arg(Ident(schema)),
            &m_db.stmts());
    st.bind(1, vb::Variant(name));
    std::optional<QString> out;
    if (st.step())
        out = st.text(0);
    m_realNames.insert(key, out);
    return out;
}

QStringList Catalog::tableNames()
{
    // Not cached: each call queries the catalogue again.
    QStringList out;
    if (serverDialect()) {
        const detail::PgResult r = server().exec(QStringLiteral("SELECT c.relname::text FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                                "WHERE n.nspname = 'main' AND c.relkind IN ('r', 'v', 'p')"));
        for (int i = 0; i < r.rows(); ++i)
            out << r.text(i, 0);
        return out;
    }
    // The underscore is escaped so that only names literally beginning "sqlite_" are left out, not
    // names whose seventh character is anything.
    Stmt st(handle(), QStringLiteral("SELECT name FROM main.sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    while (st.step())
        out << st.text(0);
    return out;
}

namespace {

// A name as the database quotes it in an index's text, without the quotes.
QString unquoted(const QString& text)
{
    // Surrounding double quotes are removed and doubled ones collapsed, e.g. "a""b" becomes a"b;
    // unquoted text is only trimmed.
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        return t.mid(1, t.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return t;
}

// A partial index's condition as its CREATE INDEX statement has it: what follows the key list.
QString indexCondition(const QString& sql)
{
    // Scanning starts at the first '(' after " ON ", which opens the key list.
    static const QRegularExpression on(QStringLiteral("\\sON\\s"), QRegularExpression::CaseInsensitiveOption);
    const qsizetype from = sql.indexOf(on);
    int depth = 0;
    QChar quote;
    // With no " ON " the loop starts at the end and does nothing; with no '(' after it indexOf
    // gives -1 and the loop does not run, so both give an empty condition.
    for (qsizetype i = from < 0 ? sql.size() : sql.indexOf(QLatin1Char('('), from); i >= 0 && i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside a quoted name or literal, parentheses are ignored until the same quote character
        // appears again.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            const QString rest = sql.mid(i + 1).trimmed();
            return rest.startsWith(QLatin1String("WHERE "), Qt::CaseInsensitive) ? rest.mid(6).trimmed() : QString();
        }
    }
    return QString();
}

} // namespace

std::vector<IndexDef> Catalog::indexes(const QString& realTableName)
{
    // Only indexes named "<table>__<index>" belong to a table; the prefix is stripped from the
    // name that is returned.
    const QString prefix = realTableName + QStringLiteral("__");
    // A date key names its column as the statement wrote it: given as the table spells it.
    const QVector<FieldDef> fields = fieldDefs(TableRef{QStringLiteral("main"), realTableName});
    // Maps a column name to the table's own spelling by case-insensitive match, falling back to
    // the name as given.
    auto fieldName = [&](const QString& name) {
        for (const FieldDef& f : fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return f.name;
        return name;
    };
    std::vector<IndexDef> out;
    auto add = [&](const QString& realIndex, bool unique, const QString& where, const QString& column, bool dateKey, bool descending) {
        // Both queries return rows sorted by index name, so a new IndexDef starts only when the
        // name differs from the last one; each later row adds a column to it.
        if (out.empty() || out.back().name.compare(realIndex.mid(prefix.size()), Qt::CaseInsensitive) != 0) {
            IndexDef ix;
            ix.name = realIndex.mid(prefix.size());
            ix.table = realTableName;
            ix.unique = unique;
            ix.where = where;
            out.push_back(ix);
        }
        IndexDef& ix = out.back();
        // A descending key gets " DESC" appended, e.g. "Price DESC", and the same text goes into
        // dateKeys when the key is a date expression.
        const QString col = fieldName(column) + (descending ? QStringLiteral(" DESC") : QString());
        ix.columns << col;
        if (dateKey)
            ix.dateKeys << col;
    };
    if (serverDialect()) {
        // A date key shows in the server's index definition as jet_datekey(<column>), optionally
        // qualified by main.; the capture is the column as the server quotes it.
        static const QRegularExpression dateKey(QStringLiteral("^(?:main\\.)?jet_datekey\\((.*)\\)$"));
        // One row per key column: generate_series runs to indnkeyatts, so INCLUDE columns are left
        // out; bit 1 of indoption marks a descending key, and the predicate comes back as text or
        // ''.
        const detail::PgResult r = server().exec(
            QStringLiteral("SELECT ic.relname::text, i.indisunique, pg_get_indexdef(i.indexrelid, k.n, false), (i.indoption[k.n - 1] & 1) = 1, "
                           "coalesce(pg_get_expr(i.indpred, i.indrelid), '') "
                           "FROM pg_index i JOIN pg_class ic ON ic.oid = i.indexrelid CROSS JOIN generate_series(1, i.indnkeyatts) AS k(n) "
                           "WHERE i.indrelid = to_regclass('main.' || quote_ident($1)) "
                           "AND lower(left(ic.relname::text, length($1) + 2)) = lower($1 || '__') ORDER BY lower(ic.relname::text), k.n"),
            {vb::Variant(realTableName)});
        for (int i = 0; i < r.rows(); ++i) {
            const QString def = r.text(i, 2);
            const QRegularExpressionMatch m = dateKey.match(def);
            // Server booleans arrive as the text "t"; a key that is not a date expression is the
            // column text from pg_get_indexdef, unquoted.
            add(r.text(i, 0), r.text(i, 1) == QLatin1String("t"), r.text(i, 4), unquoted(m.hasMatch() ? m.captured(1) : def), m.hasMatch(),
                r.text(i, 3) == QLatin1String("t"));
        }
        return out;
    }
    // On a file each date key is an expression containing CASE WHEN "column" GLOB; the capture is
    // the quoted column.
    static const QRegularExpression dateKey(QStringLiteral("CASE WHEN (\"(?:[^\"]|\"\")*\") GLOB"));
    Stmt list(handle(), QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                       "AND lower(substr(name, 1, length(?1) + 2)) = lower(?1 || '__') ORDER BY lower(name)"));
    list.bind(1, vb::Variant(realTableName));
    while (list.step()) {
        const QString name = list.text(0), sql = list.text(1);
        const bool unique = sql.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
        // The expression matches are taken in the order they appear in the statement text and
        // consumed one per expression key.
        auto expressions = dateKey.globalMatch(sql);
        // key = 1 keeps the index's key columns and leaves out the trailing rowid entry that
        // index_xinfo also lists.
        Stmt cols(handle(), QStringLiteral("SELECT cid, name, \"desc\" FROM pragma_index_xinfo(?, 'main') WHERE key = 1 ORDER BY seqno"));
        cols.bind(1, vb::Variant(name));
        while (cols.step()) {
            // cid -2 marks an expression key; it takes the next date-key match, or the column name
            // index_xinfo gives when none is left.
            const bool expression = cols.int64(0) == -2;
            const QString column = expression && expressions.hasNext() ? unquoted(expressions.next().captured(1)) : cols.text(1);
            add(name, unique, indexCondition(sql), column, expression, cols.int64(2) != 0);
        }
    }
    return out;
}

void Catalog::clearCache()
{
    // Only the four memo maps are dropped; attached files, peeks, scratch and session tables are
    // kept.
    m_realNames.clear();
    m_fieldDefs.clear();
    m_columns.clear();
    m_links.clear();
}

// Clears the caches first so the change is seen here at once, then advances the stored counter
// that stampSql reads.
void Catalog::bumpCatalogueVersion()
{
    clearCache();
    if (serverDialect()) {
        // The server keeps its counter in the single-table main."MSysVersion"; every row is
        // incremented.
        server().exec(QStringLiteral("UPDATE main.\"MSysVersion\" SET version = version + 1"));
        ++m_db.m_schemaVersion;
        return;
    }
    // The file's user version counts catalogue changes, so other connections see them cheaply.
    const long long v = detail::Scalar(handle(), QStringLiteral("PRAGMA main.user_version")).toLong();
    detail::Exec(handle(), QStringLiteral("PRAGMA main.user_version = %1").arg(v + 1));
    ++m_db.m_schemaVersion; // a change made here: the caches are checked again even inside a transaction
}

// A one-row, two-column query that serves as a stamp: on a file the first column sums the
// schema_version of main and of every attached file, which moves on any DDL, and the second is
// user_version, which moves on catalogue writes; on a server the first is 0 and the second is
// MSysVersion.
QString Catalog::stampSql()
{
    if (serverDialect())
        return QStringLiteral("SELECT 0, version FROM main.\"MSysVersion\"");
    QStringList cookies{QStringLiteral("(SELECT schema_version FROM main.pragma_schema_version)")};
    // Each attached alias adds its own cookie, so attaching a file changes the shape of the query
    // as well as its value.
    for (const auto& [path, alias] : m_attached)
        cookies << QStringLiteral("(SELECT schema_version FROM %1.pragma_schema_version)").arg(Ident(alias));
    return QStringLiteral("SELECT %1, (SELECT user_version FROM main.pragma_user_version)")
        .arg(cookies.join(QLatin1String(" + ")));
}

QStringList Catalog::stampPragmas() const
{
    QStringList pragmas{QStringLiteral("PRAGMA main.schema_version")};
    for (const auto& [path, alias] : m_attached)
        pragmas << QStringLiteral("PRAGMA %1.schema_version").arg(Ident(alias));
    pragmas << QStringLiteral("PRAGMA main.user_version");
    return pragmas;
}

bool Catalog::hasTable(const QString& schema, const QString& realTableName)
{
    // Goes through realName, so the answer is cached and ignores case.
    return realName(schema, realTableName).has_value();
}

// An explicit file looks only in that file; otherwise the order is scratch table, session tables,
// main, temp, then links, and the first hit wins.
std::optional<TableRef> Catalog::resolveTable(const QString& name, const QString& inFile)
{
    if (!inFile.isEmpty()) {
        const QString schema = schemaForFile(inFile);
        if (auto r = realName(schema, name))
            return TableRef{schema, *r};
        return std::nullopt;
    }
    // The scratch name matches case-insensitively; when it is an alias it resolves to its target
    // table.
    if (!m_scratchName.isEmpty() && name.compare(m_scratchName, Qt::CaseInsensitive) == 0)
        return m_scratchRef ? *m_scratchRef : TableRef{scratchSchema(), m_scratchName};
    if (auto s = m_sessionTables.constFind(name.toCaseFolded()); s != m_sessionTables.constEnd())
        return TableRef{scratchSchema(), s->first};
    if (auto r = realName(QStringLiteral("main"), name))
        return TableRef{QStringLiteral("main"), *r};
    if (auto r = realName(QStringLiteral("temp"), name))
        return TableRef{QStringLiteral("temp"), *r};
    // Each link followed is recorded in linksFollowed, pairing the resolved table with the link's
    // own name.
    if (auto l = findLink(name)) {
        TableRef ref = resolveLink(*l);
        linksFollowed.emplace_back(ref, l->name);
        return ref;
    }
    return std::nullopt;
}

QString Catalog::schemaForFile(const QString& inFile)
{
    // A server database joins no files: what stays in a station's own file is read there. A clause
    // naming the database itself reads its own tables, as a file's does.
    if (serverDialect()) {
        // On a server only the database's own name (after trimming) is accepted; any other file
        // throws.
        if (inFile.trimmed() == m_db.Name())
            return QStringLiteral("main");
        throw DbError(QStringLiteral("A server database cannot read the file '%1'.").arg(inFile));
    }
    // Paths are compared in normalized form, so two spellings of one file share one alias.
    const QString norm = detail::NormalPath(inFile);
    if (norm == detail::NormalPath(m_db.Name()))
        return QStringLiteral("main");
    auto it = m_attached.find(norm);
    if (it != m_attached.end())
        return it->second;
    // A path that is not an existing regular file throws before anything is attached.
    if (!QFileInfo(inFile).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(inFile));
    QString alias;
    // Aliases are "file" plus a counter that only grows, skipping any name the connection already
    // lists.
    do {
        alias = QStringLiteral("file%1").arg(m_nextAlias++);
    } while (aliasInUse(alias));
    const QByteArray uri = detail::RwUri(inFile);
    detail::Exec(handle(), QStringLiteral("ATTACH DATABASE ? AS %1").arg(Ident(alias)),
                 {vb::Variant(QString::fromUtf8(uri))});
    try {
        // Reading the schema proves the file is a database.
        detail::Scalar(handle(), QStringLiteral("SELECT count(*) FROM %1.sqlite_master").arg(Ident(alias)));
        // The attached file is set to journal_mode DELETE as part of the same check.
        detail::Exec(handle(), QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(Ident(alias)));
    } catch (const DbError& e) {
        // The file is detached again so the failed alias is not left on the connection, and the
        // error is rethrown with the file's name.
        detail::Exec(handle(), QStringLiteral("DETACH DATABASE %1").arg(Ident(alias)));
        throw DbError(QStringLiteral("Cannot open '%1': %2").arg(inFile, e.message()));
    }
    // Recorded only after the checks succeed, so a failed file is attempted afresh next time.
    m_attached[norm] = alias;
    ++m_db.m_schemaVersion; // the caches' stamp now covers this file too
    return alias;
}

bool Catalog::aliasInUse(const QString& alias)
{
    // Column 1 of database_list is the schema name; the comparison ignores case.
    Stmt st(handle(), QStringLiteral("PRAGMA database_list"));
    while (st.step())
        if (st.text(1).compare(alias, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVector<ColumnMeta> Catalog::columns(const TableRef& table)
{
    // A scratch table set with its own columns returns them directly, never touching the database;
    // an alias falls through to its target.
    if (!m_scratchRef && table.schema == scratchSchema() && table.name == m_scratchName && !m_scratchName.isEmpty())
        return m_scratchCols;
    // Session tables are found only under the scratch schema, by case-folded name.
    if (table.schema == scratchSchema()) {
        if (auto s = m_sessionTables.constFind(table.name.toCaseFolded()); s != m_sessionTables.constEnd())
            return s->second;
    }
    // Every statement translated asks for its tables' columns: made once per table.
    const bool keep = table.schema != QLatin1String("temp");
    const QString key = table.schema + QLatin1Char('\n') + table.name;
    if (keep) {
        auto it = m_columns.constFind(key);
        if (it != m_columns.constEnd())
            return it.value();
    }
    QVector<ColumnMeta> out;
    for (const FieldDef& f : fieldDefs(table))
        out.push_back(ColumnMeta{f.name, f.type, false, f.required || f.counter || f.primaryKey || f.type == dbBoolean});
    // Only main's tables are checked for date indexes; this calls indexes(), which itself calls
    // fieldDefs() for the same table.
    if (table.schema == QLatin1String("main")) {
        // The text columns a date index keys: a condition on their dates (and on a file, a Null of
        // theirs) is found through the index.
        for (const IndexDef& ix : indexes(table.name))
            for (const QString& key : ix.dateKeys)
                for (ColumnMeta& c : out)
                    if (c.type == dbText && c.name.compare(key, Qt::CaseInsensitive) == 0)
                        c.dateKeyed = true;
    }
    if (keep)
        m_columns.insert(key, out);
    return out;
}

QVector<FieldDef> Catalog::fieldDefs(const TableRef& table)
{
    // Same rule as columns(): temp tables are never cached, everything else is kept until
    // clearCache.
    const bool keep = table.schema != QLatin1String("temp");
    const QString key = table.schema + QLatin1Char('\n') + table.name;
    if (keep) {
        auto it = m_fieldDefs.constFind(key);
        if (it != m_fieldDefs.constEnd())
            return it.value();
    }
    QVector<FieldDef> out = readFieldDefs(table);
    if (keep)
        m_fieldDefs.insert(key, out);
    return out;
}

// One row per MSysFields entry in Ordinal order; the last column is true when the primary index
// covers a column of exactly that name, compared byte for byte through COLLATE "C".
QVector<FieldDef> Catalog::readServerFieldDefs(const TableRef& table)
{
    QVector<FieldDef> out;
    const detail::PgResult r = server().exec(
        QStringLiteral("SELECT FieldName, Type, Size, Attributes, AllowZeroLength, Required, DefaultValue, DefaultType, Description, "
                       "coalesce((SELECT true FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                       "WHERE i.indrelid = to_regclass('main.' || quote_ident($1)) AND i.indisprimary AND a.attname::text = FieldName COLLATE \"C\"), false) "
                       "FROM main.\"MSysFields\" WHERE TableName = $1 ORDER BY Ordinal"),
        {vb::Variant(table.name)});
    for (int i = 0; i < r.rows(); ++i) {
        FieldDef f;
        f.name = r.text(i, 0);
        f.type = int(r.int64(i, 1));
        f.size = int(r.int64(i, 2));
        // Only the dbAutoIncrField bit of Attributes marks a counter.
        f.counter = r.int64(i, 3) & dbAutoIncrField;
        f.allowZeroLength = r.text(i, 4) == QLatin1String("t");
        f.required = r.text(i, 5) == QLatin1String("t");
        if (!r.isNull(i, 6)) {
            const QString text = r.text(i, 6);
            // DefaultType holds the Variant type the default had when written, so the stored text
            // is turned back into that type; for Boolean any text but "0" reads as true.
            switch (vb::VarType(r.int64(i, 7))) {
            case vb::VarType::Long:
                f.defaultValue = vb::Variant(int64_t(text.toLongLong()));
                break;
            case vb::VarType::Double:
                f.defaultValue = vb::Variant(text.toDouble());
                break;
            case vb::VarType::Boolean:
                f.defaultValue = vb::Variant(text != QLatin1String("0"));
                break;
            default:
                f.defaultValue = vb::Variant(text);
                break;
            }
        }
        // A boolean field's Long default becomes a bool, e.g. 0 becomes false.
        if (f.type == dbBoolean && f.defaultValue.type() == vb::VarType::Long)
            f.defaultValue = vb::Variant(f.defaultValue.toLong() != 0);
        f.description = r.text(i, 8);
        f.primaryKey = r.text(i, 9) == QLatin1String("t");
        out.push_back(f);
    }
    // With no catalogue rows the table is described from its server column types instead.
    if (out.isEmpty())
        return readServerColumns(table);
    return out;
}

// A table with no catalogue rows (the catalogue's own tables) by its server column types.
QVector<FieldDef> Catalog::readServerColumns(const TableRef& table)
{
    QVector<FieldDef> out;
    const detail::PgResult r = server().exec(
        QStringLiteral("SELECT a.attname::text, format_type(a.atttypid, NULL), a.attnotnull, "
                       "coalesce((SELECT true FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary AND a.attnum = ANY(i.indkey)), false) "
                       "FROM pg_attribute a WHERE a.attrelid = to_regclass('main.' || quote_ident($1)) AND a.attnum > 0 "
                       "AND NOT a.attisdropped AND a.attname <> 'rowid' ORDER BY a.attnum"),
        {vb::Variant(table.name)});
    // Only user columns are listed: attnum > 0 skips system columns, and dropped columns and the
    // hidden rowid are left out.
    for (int i = 0; i < r.rows(); ++i) {
        FieldDef f;
        f.name = r.text(i, 0);
        const QString type = r.text(i, 1);
        // Server types map to field types; both bigint and double precision give dbDouble, and any
        // type not listed gives dbText.
        f.type = type == QLatin1String("smallint")           ? dbInteger
                 : type == QLatin1String("integer")          ? dbLong
                 : type == QLatin1String("bigint")           ? dbDouble
                 : type == QLatin1String("double precision") ? dbDouble
                 : type == QLatin1String("boolean")          ? dbBoolean
                 : type == QLatin1String("bytea")            ? dbLongBinary
                                                             : dbText;
        // Text gets size 255; every other type gets 0.
        f.size = f.type == dbText ? 255 : 0;
        // NOT NULL makes a field required, except for booleans, which are never required.
        f.required = r.text(i, 2) == QLatin1String("t") && f.type != dbBoolean;
        f.primaryKey = r.text(i, 3) == QLatin1String("t");
        out.push_back(f);
    }
    return out;
}

// Two passes on a file: table_info gives the base definition of each column, then MSysFields rows,
// where present, override it.
QVector<FieldDef> Catalog::readFieldDefs(const TableRef& table)
{
    if (serverDialect())
        return readServerFieldDefs(table);
    sqlite3* db = handle();
    QVector<FieldDef> out;
    {
        Stmt st(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(Ident(table.schema), Ident(table.name)));
        while (st.step()) {
            FieldDef f;
            f.name = st.text(1);
            const QString decl = st.text(2);
            // An empty declared type reads as text.
            f.type = decl.isEmpty() ? dbText : JetTypeFromDecl(decl);
            f.size = sizeOfDecl(decl);
            // Text with no size in its declaration gets 255, e.g. "TEXT" gives 255 but
            // "VARCHAR(50)" keeps 50.
            if (f.type == dbText && f.size == 0)
                f.size = 255;
            f.required = st.int64(3) != 0 && f.type != dbBoolean;
            f.defaultValue = parseDefault(st.text(4));
            if (f.type == dbBoolean && f.defaultValue.type() == vb::VarType::Long)
                f.defaultValue = vb::Variant(f.defaultValue.toLong() != 0);
            f.primaryKey = st.int64(5) != 0;
            const QByteArray s = table.schema.toUtf8(), t = table.name.toUtf8(), c = f.name.toUtf8();
            int autoinc = 0, pk = 0, notnull = 0;
            // SQLite reports AUTOINCREMENT here; such a column becomes a Long counter that is not
            // required.
            if (sqlite3_table_column_metadata(db, s.constData(), t.constData(), c.constData(), nullptr, nullptr,
                                              &notnull, &pk, &autoinc) == SQLITE_OK &&
                autoinc) {
                f.counter = true;
                f.type = dbLong;
                f.required = false;
            }
            out.push_back(f);
        }
    }
    // The overlay is skipped for a table with no columns, for anything in temp, and for a schema
    // without MSysFields.
    if (out.isEmpty() || table.schema == QLatin1String("temp") || !hasTable(table.schema, QString::fromLatin1(kMSysFields)))
        return out;
    Stmt st(db, QStringLiteral("SELECT FieldName, Type, Size, Attributes, AllowZeroLength, Required, DefaultValue, "
                               "Description FROM %1 WHERE TableName = ?")
                    .arg(Qualified(table.schema, QString::fromLatin1(kMSysFields))));
    st.bind(1, vb::Variant(table.name));
    while (st.step()) {
        const QString fname = st.text(0);
        // Rows are matched to columns ignoring case; a row naming a column the table does not have
        // changes nothing.
        for (FieldDef& f : out) {
            if (f.name.compare(fname, Qt::CaseInsensitive) != 0)
                continue;
            f.type = int(st.int64(1));
            f.size = int(st.int64(2));
            // OR'd so a column SQLite already reports as AUTOINCREMENT stays a counter whatever
            // the row says.
            f.counter = f.counter || (st.int64(3) & dbAutoIncrField);
            f.allowZeroLength = st.int64(4) != 0;
            f.required = st.int64(5) != 0;
            // The stored default is taken as SQLite returns it rather than parsed from text.
            f.defaultValue = st.isNull(6) ? vb::Variant() : st.raw(6);
            if (f.type == dbBoolean && f.defaultValue.type() == vb::VarType::Long)
                f.defaultValue = vb::Variant(f.defaultValue.toLong() != 0);
            f.description = st.text(7);
        }
    }
    return out;
}

void Catalog::ensureMSys(const QString& schema)
{
    // Nothing to create on a server.
    if (serverDialect())
        return; // made with the database
    sqlite3* db = handle();
    // Cleared before so hasTable asks the file afresh, and again after so the "absent" answers it
    // cached for the tables just made are dropped.
    clearCache();
    if (!hasTable(schema, QString::fromLatin1(kMSysFields)))
        detail::Exec(db, QStringLiteral("CREATE TABLE %1 (TableName VARCHAR(255) COLLATE NOCASE NOT NULL, "
                                        "FieldName VARCHAR(255) COLLATE NOCASE NOT NULL, Ordinal INT32, Type INT16, "
                                        "Size INT32, Attributes INT32, AllowZeroLength BOOLEAN NOT NULL DEFAULT 0, "
                                        "Required BOOLEAN NOT NULL DEFAULT 0, DefaultValue, Description LONGTEXT "
                                        "COLLATE NOCASE, PRIMARY KEY (TableName, FieldName))")
                             .arg(Qualified(schema, QString::fromLatin1(kMSysFields))));
    // Only main gets MSysLinks; attached files get only MSysFields.
    if (schema == QLatin1String("main") && !hasTable(schema, QString::fromLatin1(kMSysLinks)))
        detail::Exec(db, QStringLiteral("CREATE TABLE %1 (Name VARCHAR(255) COLLATE NOCASE PRIMARY KEY, "
                                        "Connect LONGTEXT, SourceTableName VARCHAR(255) COLLATE NOCASE)")
                             .arg(Qualified(schema, QString::fromLatin1(kMSysLinks))));
    clearCache();
}

// Writes one MSysFields row for a field, replacing any row with the same table and field name.
void Catalog::writeFieldRow(const QString& schema, const QString& table, const FieldDef& f, int ordinal)
{
    // The order is: advance m_schemaVersion, make sure MSysFields exists, then bump the stored
    // version, which also clears the caches.
    ++m_db.m_schemaVersion;
    ensureMSys(schema);
    bumpCatalogueVersion();
    vb::Variant def = f.defaultValue;
    // Boolean defaults are stored as 1 or 0, and Date defaults as their date serial number.
    if (def.type() == vb::VarType::Boolean)
        def = vb::Variant(int64_t(def.toBool() ? 1 : 0));
    else if (def.type() == vb::VarType::Date)
        def = vb::Variant(def.toDateSerial());
    if (serverDialect()) {
        const QString msys = Qualified(QStringLiteral("main"), QString::fromLatin1(kMSysFields));
        // The server has no INSERT OR REPLACE, so the old row is deleted first.
        server().exec(QStringLiteral("DELETE FROM %1 WHERE TableName = $1 AND FieldName = $2").arg(msys), {vb::Variant(table), vb::Variant(f.name)});
        // The default is stored as text, NULL when null or empty, with its Variant type code in
        // DefaultType so readServerFieldDefs can restore it.
        server().exec(QStringLiteral("INSERT INTO %1 (TableName, FieldName, Ordinal, Type, Size, Attributes, AllowZeroLength, Required, "
                                     "DefaultValue, DefaultType, Description) VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11)")
                          .arg(msys),
                      {vb::Variant(table), vb::Variant(f.name), vb::Variant(ordinal), vb::Variant(f.type), vb::Variant(f.size),
                       vb::Variant(f.counter ? dbAutoIncrField : 0), vb::Variant(f.allowZeroLength), vb::Variant(f.required),
                       def.isNullOrEmpty() ? vb::Variant() : vb::Variant(def.toString()), vb::Variant(int(def.type())),
                       vb::Variant(f.description)});
        return;
    }
    // On a file INSERT OR REPLACE replaces the row through the (TableName, FieldName) primary key
    // of MSysFields.
    detail::Exec(handle(),
                 QStringLiteral("INSERT OR REPLACE INTO %1 (TableName, FieldName, Ordinal, Type, Size, Attributes, "
                                "AllowZeroLength, Required, DefaultValue, Description) VALUES (?,?,?,?,?,?,?,?,?,?)")
                     .arg(Qualified(schema, QString::fromLatin1(kMSysFields))),
                 {vb::Variant(table), vb::Variant(f.name), vb::Variant(ordinal), vb::Variant(f.type),
                  vb::Variant(f.size), vb::Variant(f.counter ? dbAutoIncrField : 0),
                  vb::Variant(int64_t(f.allowZeroLength ? 1 : 0)), vb::Variant(int64_t(f.required ? 1 : 0)), def,
                  vb::Variant(f.description)});
}

void Catalog::deleteFieldRow(const QString& schema, const QString& table, const QString& field)
{
    // m_schemaVersion advances even when there is no MSysFields and nothing else is done.
    ++m_db.m_schemaVersion;
    if (!hasTable(schema, QString::fromLatin1(kMSysFields)))
        return;
    bumpCatalogueVersion();
    run(QStringLiteral("DELETE FROM %1 WHERE TableName = ? AND FieldName = ?").arg(Qualified(schema, QString::fromLatin1(kMSysFields))),
                 {vb::Variant(table), vb::Variant(field)});
}

// Throws on an empty name, an empty field list, or a name already used by a table or, in main, by
// a link.
void Catalog::createTable(const QString& schema, const QString& name, const QVector<FieldDef>& fields)
{
    ++m_db.m_schemaVersion;
    clearCache();
    if (name.isEmpty())
        throw DbError(QStringLiteral("A table needs a name."));
    if (fields.isEmpty())
        throw DbError(QStringLiteral("Table '%1' has no fields.").arg(name));
    if (hasTable(schema, name) || (schema == QLatin1String("main") && findLink(name)))
        throw DbError(QStringLiteral("Table '%1' already exists.").arg(name));
    if (serverDialect()) {
        createServerTable(name, fields);
        return;
    }
    QStringList cols;
    QStringList keyCols;
    bool hasCounter = false;
    for (const FieldDef& f : fields) {
        // Each column is its name, its SQLite declaration and whatever checks ColumnChecks adds
        // for the field.
        cols << Ident(f.name) + QLatin1Char(' ') + SqliteColumnDecl(f) + detail::ColumnChecks(name, f);
        hasCounter = hasCounter || f.counter;
        // A counter field never joins the key list.
        if (f.primaryKey && !f.counter)
            keyCols << Ident(f.name);
    }
    // With a counter present the declared key columns form a UNIQUE constraint; without one they
    // are the PRIMARY KEY.
    if (!keyCols.isEmpty())
        cols << (hasCounter ? QStringLiteral("UNIQUE (") : QStringLiteral("PRIMARY KEY (")) + keyCols.join(QLatin1String(", ")) + QLatin1Char(')');
    const QString ddl = QStringLiteral("CREATE TABLE %1 (%2)").arg(Qualified(schema, name), cols.join(QLatin1String(", ")));
    sqlite3* db = handle();
    // The MSys tables are made before the transaction opens.
    ensureMSys(schema);
    // Creating the table, clearing old rows and writing the field rows are committed together by
    // tx.Commit().
    Transaction tx(m_db);
    detail::Exec(db, ddl);
    // Rows left under the same table name are removed first so a stale field cannot overlay the
    // new table.
    if (hasTable(schema, QString::fromLatin1(kMSysFields)))
        detail::Exec(db, QStringLiteral("DELETE FROM %1 WHERE TableName = ?").arg(Qualified(schema, QString::fromLatin1(kMSysFields))),
                     {vb::Variant(name)});
    int ordinal = 0;
    // Ordinals start at 0 and follow the order of fields.
    for (const FieldDef& f : fields)
        writeFieldRow(schema, name, f, ordinal++);
    tx.Commit();
}

// Drops the table and its MSysFields rows in one transaction; only the server path also bumps the
// stored version here.
void Catalog::dropTable(const QString& schema, const QString& realTableName)
{
    ++m_db.m_schemaVersion;
    clearCache();
    Transaction tx(m_db);
    run(QStringLiteral("DROP TABLE %1").arg(Qualified(schema, realTableName)));
    if (hasTable(schema, QString::fromLatin1(kMSysFields)))
        run(QStringLiteral("DELETE FROM %1 WHERE TableName = ?").arg(Qualified(schema, QString::fromLatin1(kMSysFields))),
            {vb::Variant(realTableName)});
    if (serverDialect())
        bumpCatalogueVersion();
    tx.Commit();
}

// On a server every table has a hidden row identity (rowid, last); a counter is an identity
// column whose sequence follows any value written by hand, as a file's counter does.
void Catalog::createServerTable(const QString& name, const QVector<FieldDef>& fields)
{
    const QString main = QStringLiteral("main");
    QStringList cols;
    QStringList keyCols;
    QString counter;
    for (const FieldDef& f : fields) {
        if (f.counter) {
            const QString seq = name + QLatin1Char('_') + f.name + QStringLiteral("_seq");
            cols << Ident(f.name) + QStringLiteral(" integer GENERATED BY DEFAULT AS IDENTITY (SEQUENCE NAME %1) PRIMARY KEY").arg(Qualified(main, seq));
            counter = f.name;
            continue;
        }
        // Non-counter fields take their server declaration and checks; primary-key fields are
        // gathered for a table constraint.
        cols << Ident(f.name) + QLatin1Char(' ') + ServerColumnDecl(f) + detail::ServerColumnChecks(name, f);
        if (f.primaryKey)
            keyCols << Ident(f.name);
    }
    // Rows are read, changed and deleted by this key: indexed, none of that reads the whole table.
    cols << QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY UNIQUE");
    // With a counter the other key columns form a UNIQUE constraint; without one they are the
    // PRIMARY KEY.
    if (!keyCols.isEmpty())
        cols << (counter.isEmpty() ? QStringLiteral("PRIMARY KEY (") : QStringLiteral("UNIQUE (")) + keyCols.join(QLatin1String(", ")) + QLatin1Char(')');
    Transaction tx(m_db);
    detail::PgConn& c = server();
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(Qualified(main, name), cols.join(QLatin1String(", "))));
    // The trigger fires after an insert whose counter value exceeds the sequence's last value (0
    // if unused) and hands main.cv_counter_follow the column and sequence names as literals, with
    // single quotes doubled.
    if (!counter.isEmpty()) {
        const QString seq = Qualified(main, name + QLatin1Char('_') + counter + QStringLiteral("_seq"));
        QString seqText = seq;
        seqText.replace(QLatin1Char('\''), QLatin1String("''"));
        QString column = counter;
        column.replace(QLatin1Char('\''), QLatin1String("''"));
        c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 FOR EACH ROW WHEN (NEW.%3 > coalesce(pg_sequence_last_value('%4'), 0)) "
                              "EXECUTE FUNCTION main.cv_counter_follow('%5', '%4')")
                   .arg(Ident(name + QStringLiteral("__counter")), Qualified(main, name), Ident(counter), seqText, column));
    }
    // Old catalogue rows under this name are removed so only the new fields describe the table.
    c.exec(QStringLiteral("DELETE FROM main.\"MSysFields\" WHERE TableName = $1"), {vb::Variant(name)});
    int ordinal = 0;
    for (const FieldDef& f : fields)
        writeFieldRow(main, name, f, ordinal++);
    tx.Commit();
}

// Not cached: every call reads the table again, sorted by Name, and with no MSysLinks the list is
// empty.
std::vector<LinkInfo> Catalog::links()
{
    std::vector<LinkInfo> out;
    if (!hasTable(QStringLiteral("main"), QString::fromLatin1(kMSysLinks)))
        return out;
    // One statement text serves both backends, since it has no parameters.
    const QString sql = QStringLiteral("SELECT Name, Connect, SourceTableName FROM main.%1 ORDER BY Name").arg(Ident(QString::fromLatin1(kMSysLinks)));
    if (serverDialect()) {
        const detail::PgResult r = server().exec(sql);
        for (int i = 0; i < r.rows(); ++i)
            out.push_back(LinkInfo{r.text(i, 0), r.text(i, 1), r.text(i, 2)});
        return out;
    }
    Stmt st(handle(), sql);
    while (st.step())
        out.push_back(LinkInfo{st.text(0), st.text(1), st.text(2)});
    return out;
}

std::optional<LinkInfo> Catalog::findLink(const QString& name)
{
    // Cached by case-folded name, misses included, until clearCache.
    const QString key = name.toCaseFolded();
    auto it = m_links.constFind(key);
    if (it != m_links.constEnd())
        return it.value();
    std::optional<LinkInfo> out;
    if (serverDialect()) {
        const detail::PgResult r = server().exec(QStringLiteral("SELECT Name, Connect, SourceTableName FROM main.%1 WHERE Name = $1")
                                                     .arg(Ident(QString::fromLatin1(kMSysLinks))),
                                                 {vb::Variant(name)});
        if (r.rows() > 0)
            out = LinkInfo{r.text(0, 0), r.text(0, 1), r.text(0, 2)};
    } else if (hasTable(QStringLiteral("main"), QString::fromLatin1(kMSysLinks))) {
        Stmt st(handle(), QStringLiteral("SELECT Name, Connect, SourceTableName FROM main.%1 WHERE Name = ?")
                              .arg(Ident(QString::fromLatin1(kMSysLinks))));
        st.bind(1, vb::Variant(name));
        if (st.step())
            out = LinkInfo{st.text(0), st.text(1), st.text(2)};
    }
    m_links.insert(key, out);
    return out;
}

QString Catalog::fileOfConnect(const QString& connect)
{
    // Returns the trimmed value of the first part whose key is DATABASE in any case, e.g.
    // "ODBC;DATABASE=x.db" gives "x.db", or empty when no part has it.
    const QStringList parts = connect.split(QLatin1Char(';'));
    for (const QString& p : parts) {
        const int eq = p.indexOf(QLatin1Char('='));
        // eq > 0 also rejects a part that starts with '=' and so has no key.
        if (eq > 0 && p.left(eq).trimmed().compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1).trimmed();
    }
    return QString();
}

TableRef Catalog::resolveLink(const LinkInfo& link)
{
    // Throws when the link's connect string names no file.
    const QString file = fileOfConnect(link.connect);
    if (file.isEmpty())
        throw DbError(QStringLiteral("Link '%1' names no database file (%2).").arg(link.name, link.connect));
    // Attaches the linked file if it is not attached yet, so this can throw for a missing or
    // unreadable file.
    const QString schema = schemaForFile(file);
    // A link with no source table name reads the table of its own name.
    const QString source = link.sourceTable.isEmpty() ? link.name : link.sourceTable;
    auto real = realName(schema, source);
    if (!real)
        throw DbError(QStringLiteral("Could not find table '%1' in '%2'.").arg(source, file));
    return TableRef{schema, *real};
}

Catalog::~Catalog()
{
    // Closes every peek connection checkLink opened.
    for (auto& [path, peek] : m_peeks)
        sqlite3_close_v2(peek);
}

void Catalog::checkLink(const LinkInfo& link)
{
    const QString file = fileOfConnect(link.connect);
    const QString norm = file.isEmpty() ? QString() : detail::NormalPath(file);
    // Resolves the link normally when there is no file, on a server, outside a transaction, or
    // when the file is already attached or is this database; otherwise SQLite would refuse an
    // ATTACH inside the open transaction.
    if (file.isEmpty() || serverDialect() || sqlite3_get_autocommit(handle()) || m_attached.count(norm) || norm == detail::NormalPath(m_db.Name())) {
        resolveLink(link);
        return;
    }
    // Inside a transaction the file is looked at through a read-only connection of its own, kept
    // while this one is open (reading a schema is the cost).
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(file));
    // A reference into m_peeks, so an opened handle is stored there and reused for that path.
    sqlite3*& other = m_peeks[norm];
    if (!other) {
        const QByteArray uri = detail::RoUri(file);
        // The file is opened read-only through its URI.
        if (sqlite3_open_v2(uri.constData(), &other, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // The message is read before closing, and the entry is reset to null so a later call
            // tries to open again.
            const QString err = QString::fromUtf8(sqlite3_errmsg(other));
            sqlite3_close_v2(other);
            other = nullptr;
            throw DbError(QStringLiteral("Cannot open '%1': %2").arg(file, err));
        }
    }
    // The busy wait is installed on every call, not only when the connection is first opened.
    detail::InstallBusyWait(other);
    const QString source = link.sourceTable.isEmpty() ? link.name : link.sourceTable;
    bool found = false;
    try {
        // A view counts as well as a table, and the name matches without regard to case.
        found = !detail::Scalar(other, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
                                {vb::Variant(source)})
                     .isNull();
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Cannot open '%1': %2").arg(file, e.message()));
    }
    if (!found)
        throw DbError(QStringLiteral("Could not find table '%1' in '%2'.").arg(source, file));
}

// Adds or replaces the link with this name, first making sure MSysLinks exists and bumping the
// stored version.
void Catalog::addLink(const LinkInfo& link)
{
    ++m_db.m_schemaVersion;
    ensureMSys(QStringLiteral("main"));
    bumpCatalogueVersion();
    // The server has no INSERT OR REPLACE, so any row with this name is deleted first.
    if (serverDialect())
        run(QStringLiteral("DELETE FROM main.%1 WHERE Name = ?").arg(Ident(QString::fromLatin1(kMSysLinks))), {vb::Variant(link.name)});
    // On a file INSERT OR REPLACE replaces a link with the same name through Name's primary key;
    // run() turns the '?' marks into $1.. on a server.
    run(QStringLiteral("%1 INTO main.%2 (Name, Connect, SourceTableName) VALUES (?,?,?)")
            .arg(serverDialect() ? QStringLiteral("INSERT") : QStringLiteral("INSERT OR REPLACE"), Ident(QString::fromLatin1(kMSysLinks))),
        {vb::Variant(link.name), vb::Variant(link.connect), vb::Variant(link.sourceTable)});
}

void Catalog::removeLink(const QString& name)
{
    // m_schemaVersion advances even when there is no MSysLinks and nothing else is done.
    ++m_db.m_schemaVersion;
    if (!hasTable(QStringLiteral("main"), QString::fromLatin1(kMSysLinks)))
        return;
    bumpCatalogueVersion();
    run(QStringLiteral("DELETE FROM main.%1 WHERE Name = ?").arg(Ident(QString::fromLatin1(kMSysLinks))),
                 {vb::Variant(name)});
}

void Catalog::setScratchTable(const QString& name, const QVector<ColumnMeta>& cols)
{
    // A scratch table with its own columns; setting it drops any alias that was set before.
    m_scratchName = name;
    m_scratchCols = cols;
    m_scratchRef.reset();
}

void Catalog::setScratchAlias(const QString& name, const TableRef& table)
{
    // The scratch name now stands for an existing table, and its column list is emptied.
    m_scratchName = name;
    m_scratchCols.clear();
    m_scratchRef = table;
}

void Catalog::addSessionTable(const QString& name, const QVector<ColumnMeta>& cols)
{
    // Keyed by case-folded name, with the original spelling kept as the name that resolveTable
    // returns; adding again under the same folded name replaces the entry.
    m_sessionTables.insert(name.toCaseFolded(), {name, cols});
}

void Catalog::removeSessionTable(const QString& name)
{
    m_sessionTables.remove(name.toCaseFolded());
}

void Catalog::clearScratchTable()
{
    // Clears name, columns and alias together, so resolveTable no longer matches any scratch name.
    m_scratchName.clear();
    m_scratchCols.clear();
    m_scratchRef.reset();
}

} // namespace db
