#include "db/database.h"

#include "db/busy.h"
#include "db/catalog.h"
#include "db/jet/jetfunctions.h"
#include "db/jet/jetsql.h"
#include "db/pgconn.h"
#include "db/sqlutil.h"
#include "db/transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;

Database::Database(const QString& path) : m_path(path) {}

Database::~Database()
{
    Close();
}

std::shared_ptr<Database> Database::Open(const QString& path, const QString& connect)
{
    Q_UNUSED(connect);
    if (IsServerName(path))
        return openServer(path, false);
    return openFile(path, false);
}

std::shared_ptr<Database> Database::OpenToRead(const QString& path)
{
    if (IsServerName(path))
        throw DbError(QStringLiteral("'%1' is a server database, not a file.").arg(path));
    return openFile(path, true);
}

std::shared_ptr<Database> Database::openFile(const QString& path, bool readOnly)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(path));
    std::shared_ptr<Database> d(new Database(path));
    const QByteArray uri = readOnly ? detail::RoUri(path) : detail::RwUri(path);
    // A connection serves one thread at a time, so SQLite need not lock it on every call.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(uri.constData(), &d->m_db, flags, nullptr) != SQLITE_OK) {
        const QString err = d->m_db ? QString::fromUtf8(sqlite3_errmsg(d->m_db)) : QStringLiteral("out of memory");
        sqlite3_close(d->m_db);
        d->m_db = nullptr;
        throw DbError(QStringLiteral("Cannot open '%1': %2").arg(path, err));
    }
    d->configure(!readOnly);
    return d;
}

std::shared_ptr<Database> Database::Create(const QString& path)
{
    if (IsServerName(path))
        return openServer(path, true);
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("Database '%1' already exists.").arg(path));
    std::shared_ptr<Database> d(new Database(path));
    QByteArray uri = detail::RwUri(path);
    uri.chop(2);
    uri += "rwc";
    if (sqlite3_open_v2(uri.constData(), &d->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString err = d->m_db ? QString::fromUtf8(sqlite3_errmsg(d->m_db)) : QStringLiteral("out of memory");
        sqlite3_close(d->m_db);
        d->m_db = nullptr;
        throw DbError(QStringLiteral("Cannot create '%1': %2").arg(path, err));
    }
    d->configure();
    d->catalog().ensureMSys(QStringLiteral("main"));
    // SQLite makes it 0644 less the umask: the stations of the owner's group write a company's
    // files (and SQLite gives the journal the same mode); nobody else reads them.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                    QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup);
    return d;
}

namespace {

// A recordset holds its keys and values in blocks of a few hundred KB, made at each open. glibc
// gives blocks of that size back to the kernel when they are freed, so every open paid a page
// fault for each 4 KB it wrote, more than reading the rows cost. Its thresholds are set where its
// own adjustment would end up (32 MB mapped apart, 64 MB kept free), so the blocks stay.
void KeepRecordsetMemory()
{
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(once);
#endif
}

// A file made by an earlier build checks its number and date columns with a list of three types,
// which SQLite builds into a b-tree for every row written: that was most of what writing a wide
// row cost. The same check written as a list of two is put in its place in the stored schema; the
// rows stored meet it already, so nothing else changes. When another station holds the file the
// old checks serve until a later open.
void RenewNumberChecks(sqlite3* db)
{
    const vb::Variant old(QStringLiteral(") IN ('integer', 'real', 'null'))"));
    const vb::Variant renewed(QStringLiteral(") NOT IN ('text', 'blob'))"));
    const QString stale = QStringLiteral("FROM main.sqlite_master WHERE type = 'table' AND instr(sql, ?) > 0");
    if (detail::Scalar(db, QStringLiteral("SELECT count(*) ") + stale, {old}).toLong() == 0)
        return;
    try {
        detail::Exec(db, QStringLiteral("BEGIN IMMEDIATE"));
        const long long version = detail::Scalar(db, QStringLiteral("PRAGMA main.schema_version")).toLong();
        detail::Exec(db, QStringLiteral("PRAGMA writable_schema = ON"));
        detail::Exec(db, QStringLiteral("UPDATE main.sqlite_master SET sql = replace(sql, ?, ?) WHERE type = 'table' AND instr(sql, ?) > 0"),
                     {old, renewed, old});
        detail::Exec(db, QStringLiteral("PRAGMA main.schema_version = %1").arg(version + 1));
        detail::Exec(db, QStringLiteral("PRAGMA writable_schema = OFF"));
        detail::Exec(db, QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

} // namespace

void Database::configure(bool renew)
{
    KeepRecordsetMemory();
    detail::InstallBusyWait(m_db);
    sqlite3_extended_result_codes(m_db, 1);
    // An unknown name in double quotes is an error, never a text value.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    try {
        // Reading the schema first proves the file is a database at all.
        detail::Scalar(m_db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        // Company files live on network shares, where WAL does not work.
        detail::Exec(m_db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        detail::Exec(m_db, QStringLiteral("PRAGMA foreign_keys=OFF"));
        // 16 MB of pages kept in memory: a recordset reads pages of a table again (its keys, then
        // its rows by key), and a file page costs a system call each time it is read.
        detail::Exec(m_db, QStringLiteral("PRAGMA cache_size=-16384"));
        // As much for the connection's temporary tables: a session table of a month's rows
        // outgrows the default 2 MB, and what spills is written out and read back to be dropped.
        detail::Exec(m_db, QStringLiteral("PRAGMA temp.cache_size=-16384"));
        // Deleted content is wiped where the page is written anyway, never at the cost of more
        // writes: freed pages are neither zeroed nor journalled only to be zeroed. It concerns
        // only what deleted data leaves in the file; every commit stays fully synced.
        detail::Exec(m_db, QStringLiteral("PRAGMA secure_delete=FAST"));
    } catch (const DbError& e) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(QStringLiteral("Cannot open '%1': %2").arg(m_path, e.message()));
    }
    RegisterJetFunctions(m_db);
    detail::RegisterKeyList(m_db);
    detail::RegisterCopyChecks(m_db);
    if (!renew)
        return;
    renewDateIndexes();
    RenewNumberChecks(m_db);
}

namespace {

// A date index's statement as this build writes it. An earlier build keyed it with the program's
// own function, and a later one compared a text with strftime of itself, which SQLite 3.40 gives
// back as it stands for an impossible day: 31/02/2024 was keyed as 2 March.
QString CurrentDateKeys(const QString& sql)
{
    static const QRegularExpression call(QStringLiteral("jet_textdate\\(\\s*(\"(?:[^\"]|\"\")*\")\\s*\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression textBack(
        QStringLiteral("strftime\\('%d/%m/%Y', (substr\\((\"(?:[^\"]|\"\")*\"), 7, 4\\) \\|\\| '-' \\|\\| substr\\(\\2, 4, 2\\) "
                       "\\|\\| '-' \\|\\| substr\\(\\2, 1, 2\\))\\)"));
    QString out;
    qsizetype at = 0;
    for (auto it = call.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sql.mid(at, m.capturedStart() - at) + TextDateKey(m.captured(1));
        at = m.capturedEnd();
    }
    out += sql.mid(at);
    return out.replace(textBack, QStringLiteral("strftime('%d/%m/%Y', julianday(\\1))"));
}

} // namespace

// Date indexes an earlier build keyed otherwise are made again on today's key, written with
// SQLite's functions (other SQLite tools can then check and change the file). When another
// station holds the file, the old indexes serve until a later open: statements write today's
// key, so they read right, only without those indexes.
void Database::renewDateIndexes()
{
    std::vector<std::pair<QString, QString>> renew;
    {
        Stmt st(m_db, QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'index' "
                                     "AND (sql LIKE '%jet_textdate(%' OR sql LIKE '%strftime(%')"));
        while (st.step()) {
            const QString sql = st.text(1);
            if (QString current = CurrentDateKeys(sql); current != sql)
                renew.emplace_back(st.text(0), std::move(current));
        }
    }
    if (renew.empty())
        return;
    try {
        detail::Exec(m_db, QStringLiteral("BEGIN IMMEDIATE"));
        for (const auto& [name, sql] : renew) {
            detail::Exec(m_db, QStringLiteral("DROP INDEX main.%1").arg(Ident(name)));
            detail::Exec(m_db, sql);
        }
        detail::Exec(m_db, QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Database::AfterCommit(std::function<void()> fn)
{
    if (m_openTransactions == 0) {
        fn();
        return;
    }
    m_afterCommit.push_back(std::move(fn));
}

void Database::Close()
{
    ++m_cacheGeneration;
    m_tableDefs.reset();
    m_catalog.reset();
    m_translations.clear();
    m_plans.clear();
    m_rowShapes.clear();
    m_stmts.reset(); // finalises the kept statements before the handle goes
    m_serverTables.clear();
    m_serverColumns.clear();
    m_pg.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

sqlite3* Database::checkedHandle() const
{
    if (!m_db)
        throw DbError(QStringLiteral("The database '%1' is closed.").arg(m_path));
    return m_db;
}

Catalog& Database::catalog()
{
    checkOpen();
    if (!m_catalog)
        m_catalog = std::make_unique<Catalog>(*this);
    return *m_catalog;
}

detail::StmtCache& Database::stmts()
{
    if (!m_stmts)
        m_stmts = std::make_unique<detail::StmtCache>(checkedHandle());
    return *m_stmts;
}

void Database::clearCaches()
{
    ++m_cacheGeneration;
    m_translations.clear();
    m_plans.clear();
    m_rowShapes.clear();
    m_serverTables.clear();
    m_serverColumns.clear();
    if (m_catalog)
        m_catalog->clearCache();
    // A kept statement reports its old columns until it is stepped: prepare them afresh.
    if (m_stmts)
        m_stmts->clear();
    if (m_pg)
        m_pg->forgetKept();
    m_cookies = -1;
}

// Whether this connection holds the write lock on every file it has open: no other connection
// can then change a schema or the catalogue until the transaction ends.
bool Database::holdsWriteLock()
{
    if (m_pg)
        return m_openTransactions > 0 && m_pg->inTransaction();
    sqlite3* h = m_db;
    if (sqlite3_get_autocommit(h) || sqlite3_txn_state(h, "main") != SQLITE_TXN_WRITE)
        return false;
    for (const QString& alias : catalog().attachedAliases())
        if (sqlite3_txn_state(h, alias.toUtf8().constData()) != SQLITE_TXN_WRITE)
            return false;
    return true;
}

void Database::checkCaches(std::optional<Stmt>* holdRead)
{
    if (checkedInWrite())
        return;
    Catalog& cat = catalog();
    if (m_pg) {
        if (m_stampSql.isEmpty())
            m_stampSql = cat.stampSql();
        detail::PgResult r;
        try {
            r = m_pg->exec(m_stampSql, {}, QString(), detail::Reuse::Kept);
        } catch (const DbError&) {
            // The first statement after the server restarted finds the connection gone: a read,
            // so it is sent again on the connection opened anew.
            if (!reopenIfLost())
                throw;
            r = m_pg->exec(m_stampSql, {}, QString(), detail::Reuse::Kept);
        }
        cachesHold(r);
        return;
    }
    if (m_stampPragmas.isEmpty())
        m_stampPragmas = cat.stampPragmas();
    // Kept PRAGMA statements, the first holding the read while the others run: one read of
    // every file, as one statement would give, without preparing anything each time.
    long long cookies = 0, version = 0;
    std::optional<Stmt> local;
    std::optional<Stmt>& first = holdRead && sqlite3_get_autocommit(m_db) ? *holdRead : local;
    first.reset();
    first.emplace(m_db, m_stampPragmas.front(), &stmts());
    if (first->step())
        cookies = first->int64(0);
    for (qsizetype i = 1; i < m_stampPragmas.size(); ++i) {
        Stmt st(m_db, m_stampPragmas[i], &stmts());
        const long long n = st.step() ? st.int64(0) : 0;
        if (i + 1 < m_stampPragmas.size())
            cookies += n;
        else
            version = n;
    }
    takeStamp(cookies, version);
}

// Checked once already in this write transaction, with no change of tables or links made here
// since: nothing can have changed.
bool Database::checkedInWrite()
{
    checkOpen();
    reopenIfLost();
    const bool inTransaction = m_pg ? m_pg->inTransaction() : !sqlite3_get_autocommit(m_db);
    if (m_checkedInWrite && m_schemaVersion == m_cachedSchemaVersion && inTransaction)
        return true;
    m_checkedInWrite = false;
    return false;
}

std::optional<QString> Database::lookAhead(bool learning)
{
    if (checkedInWrite())
        return std::nullopt;
    // A change made here, or a statement to learn from the server (whose description must not
    // come from stale caches): checked first, in a round trip of its own.
    if (learning || m_schemaVersion != m_cachedSchemaVersion || m_stampSql.isEmpty()) {
        checkCaches();
        return std::nullopt;
    }
    return m_stampSql;
}

bool Database::cachesHold(const detail::PgResult& r)
{
    const long generation = m_cacheGeneration;
    takeStamp(r.rows() > 0 ? r.int64(0, 0) : 0, r.rows() > 0 ? r.int64(0, 1) : 0);
    return generation == m_cacheGeneration;
}

void Database::takeStamp(long long cookies, long long version)
{
    Catalog& cat = catalog();
    if (cookies != m_cookies || version != m_catalogueVersion || m_schemaVersion != m_cachedSchemaVersion) {
        clearCaches();
        // files attached since count too
        if (m_pg)
            m_stampSql = cat.stampSql();
        else
            m_stampPragmas = cat.stampPragmas();
        m_cookies = cookies;
        m_catalogueVersion = version;
        m_cachedSchemaVersion = m_schemaVersion;
    }
    m_checkedInWrite = holdsWriteLock();
}

Translated Database::translate(const QString& jetSql)
{
    Catalog& cat = catalog();
    cat.linksFollowed.clear();
    return TranslateJet(jetSql, cat);
}

std::shared_ptr<const Translated> Database::translateKept(const QString& jetSql)
{
    auto it = m_translations.constFind(jetSql);
    if (it != m_translations.constEnd())
        return it.value();
    auto t = std::make_shared<const Translated>(translate(jetSql));
    // Only statements whose text stays right until the schema changes are kept.
    if (t->kind == StatementKind::Select || t->kind == StatementKind::Dml || t->kind == StatementKind::InsertSelect) {
        if (m_translations.size() >= 500)
            m_translations.clear();
        m_translations.insert(jetSql, t);
    }
    return t;
}

QString Database::TranslateForTest(const QString& jetSql)
{
    return translate(jetSql).sql;
}

db::TableDefs& Database::TableDefs()
{
    checkOpen();
    checkCaches();
    if (!m_tableDefs)
        m_tableDefs.reset(new db::TableDefs(this));
    m_tableDefs->Refresh();
    return *m_tableDefs;
}

std::unique_ptr<TableDef> Database::CreateTableDef(const QString& name)
{
    return std::make_unique<TableDef>(name);
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& sqlOrTableName, const std::vector<vb::Variant>& params)
{
    checkOpen();
    std::unique_ptr<Recordset> rs(new Recordset(shared_from_this(), sqlOrTableName, params));
    rs->open();
    return rs;
}

namespace {

QString schemaOf(const TableRef& t)
{
    return t.schema.isEmpty() ? QStringLiteral("main") : t.schema;
}

// "Col DESC" keeps its order word outside the quoted name.
QString indexColumn(const QString& col)
{
    const QString c = col.trimmed();
    const int sp = c.lastIndexOf(QLatin1Char(' '));
    if (sp > 0) {
        const QString word = c.mid(sp + 1).toUpper();
        if (word == QLatin1String("ASC") || word == QLatin1String("DESC"))
            return Ident(c.left(sp).trimmed()) + QLatin1Char(' ') + word;
    }
    return Ident(c);
}

} // namespace

long Database::Execute(const QString& jetSql, const std::vector<vb::Variant>& params)
{
    checkOpen();
    Catalog& cat = catalog();
    checkCaches();
    const std::shared_ptr<const Translated> kept = translateKept(jetSql);
    const Translated& t = *kept;
    if (t.kind != StatementKind::Select && t.kind != StatementKind::Dml && t.kind != StatementKind::InsertSelect) {
        ++m_schemaVersion;
        clearCaches();
    }
    // Tables, links and their catalogue rows are the catalogue's on either backend; the rest is
    // the server's own.
    if (m_pg && t.kind != StatementKind::Select && t.kind != StatementKind::CreateTable && t.kind != StatementKind::DropTable)
        return serverExecute(t, jetSql, params);
    sqlite3* h = m_db;
    switch (t.kind) {
    case StatementKind::Select:
        throw DbError(QStringLiteral("Cannot execute a select query."), jetSql);
    case StatementKind::Dml: {
        Stmt st(h, t.sql, &stmts());
        st.bindAll(params);
        while (st.step()) {
        }
        return long(sqlite3_changes(h));
    }
    case StatementKind::SelectInto:
        return runSelectInto(t, params);
    case StatementKind::InsertSelect:
        return runInsertSelect(t, params);
    case StatementKind::CreateTable: {
        const QString name = t.tableDef.name.isEmpty() ? t.target.name : t.tableDef.name;
        cat.createTable(schemaOf(t.target), name, t.tableDef.fields);
        return 0;
    }
    case StatementKind::DropTable: {
        for (const auto& [ref, linkName] : cat.linksFollowed) {
            if (ref.schema == t.target.schema && ref.name.compare(t.target.name, Qt::CaseInsensitive) == 0) {
                cat.removeLink(linkName); // dropping a link leaves the linked table alone
                return 0;
            }
        }
        const QString schema = schemaOf(t.target);
        if (auto real = cat.realName(schema, t.target.name)) {
            cat.dropTable(schema, *real);
            return 0;
        }
        if (schema == QLatin1String("main") && cat.findLink(t.target.name)) {
            cat.removeLink(t.target.name);
            return 0;
        }
        throw DbError(QStringLiteral("Table '%1' does not exist.").arg(t.target.name), jetSql);
    }
    case StatementKind::CreateIndex: {
        const IndexDef& ix = t.indexDef;
        TableRef table = t.target;
        if (table.name.isEmpty()) {
            auto r = cat.resolveTable(ix.table, QString());
            if (!r)
                throw DbError(QStringLiteral("Table '%1' does not exist.").arg(ix.table), jetSql);
            table = *r;
        }
        QStringList cols;
        for (const QString& c : ix.columns)
            cols << (ix.dateKeys.contains(c) ? TextDateKey(Ident(c))
                                             : indexColumn(c));
        // Index names are per table in Jet but per file in SQLite.
        const QString name = table.name + QStringLiteral("__") + ix.name;
        detail::Exec(h, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
                            .arg((ix.unique || ix.primary) ? QStringLiteral("UNIQUE ") : QString(),
                                 Qualified(schemaOf(table), name), Ident(table.name), cols.join(QLatin1String(", ")),
                                 ix.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ix.where));
        return 0;
    }
    case StatementKind::DropIndex: {
        const IndexDef& ix = t.indexDef;
        const QString schema = schemaOf(t.target);
        QString tableName = ix.table;
        if (!tableName.isEmpty())
            if (auto r = cat.resolveTable(tableName, QString()))
                tableName = r->name;
        Stmt st(h, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' AND (name = ? COLLATE NOCASE "
                                  "OR (? = '' AND name LIKE ? ESCAPE '\\'))")
                       .arg(Ident(schema)));
        QString pattern = ix.name;
        pattern.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("_"), QLatin1String("\\_")).replace(QLatin1String("%"), QLatin1String("\\%"));
        st.bind(1, vb::Variant(tableName.isEmpty() ? ix.name : tableName + QStringLiteral("__") + ix.name));
        st.bind(2, vb::Variant(tableName));
        st.bind(3, vb::Variant(QStringLiteral("%\\_\\_") + pattern));
        if (!st.step())
            throw DbError(QStringLiteral("Index '%1' does not exist.").arg(ix.name), jetSql);
        const QString real = st.text(0);
        st.reset();
        detail::Exec(h, QStringLiteral("DROP INDEX %1").arg(Qualified(schema, real)));
        return 0;
    }
    case StatementKind::AlterAddColumn: {
        if (t.tableDef.fields.isEmpty())
            throw DbError(QStringLiteral("ALTER TABLE names no column."), jetSql);
        FieldDef f = t.tableDef.fields.front();
        if (f.counter)
            throw DbError(QStringLiteral("A counter field cannot be added to an existing table."), jetSql);
        const QString schema = schemaOf(t.target);
        auto real = cat.realName(schema, t.target.name);
        if (!real)
            throw DbError(QStringLiteral("Table '%1' does not exist.").arg(t.target.name), jetSql);
        f.primaryKey = false;
        QString decl = SqliteColumnDecl(f);
        // SQLite adds a NOT NULL column only with a default; existing rows have none.
        if (decl.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive) && !decl.contains(QLatin1String("DEFAULT"), Qt::CaseInsensitive))
            decl.remove(QStringLiteral(" NOT NULL"), Qt::CaseInsensitive);
        decl.remove(QStringLiteral(" PRIMARY KEY"), Qt::CaseInsensitive);
        decl += detail::ColumnChecks(*real, f);
        const int ordinal = int(cat.fieldDefs(TableRef{schema, *real}).size());
        Transaction tx(*this);
        detail::Exec(h, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(Qualified(schema, *real), Ident(f.name), decl));
        cat.writeFieldRow(schema, *real, f, ordinal);
        tx.Commit();
        return 0;
    }
    case StatementKind::AlterDropColumn: {
        const QString schema = schemaOf(t.target);
        auto real = cat.realName(schema, t.target.name);
        if (!real)
            throw DbError(QStringLiteral("Table '%1' does not exist.").arg(t.target.name), jetSql);
        QString column = t.columnName;
        for (const FieldDef& f : cat.fieldDefs(TableRef{schema, *real}))
            if (f.name.compare(column, Qt::CaseInsensitive) == 0)
                column = f.name;
        Transaction tx(*this);
        detail::Exec(h, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Qualified(schema, *real), Ident(column)));
        cat.deleteFieldRow(schema, *real, column);
        tx.Commit();
        return 0;
    }
    }
    return 0;
}

namespace {

bool isHiddenName(const QString& name)
{
    return name.startsWith(QLatin1String("__rowid"));
}

// Result columns a statement gives, the translator's rowid columns left out.
struct ResultColumn {
    int index;
    QString name;
    QString schema, table, origin;
    QString declType;
};

std::vector<ResultColumn> resultColumns(sqlite3_stmt* st)
{
    std::vector<ResultColumn> out;
    int exprNo = 1000;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        auto str = [](const char* p) { return p ? QString::fromUtf8(p) : QString(); };
        ResultColumn c;
        c.index = i;
        c.name = str(sqlite3_column_name(st, i));
        if (isHiddenName(c.name))
            continue;
        c.schema = str(sqlite3_column_database_name(st, i));
        c.table = str(sqlite3_column_table_name(st, i));
        c.origin = str(sqlite3_column_origin_name(st, i));
        c.declType = str(sqlite3_column_decltype(st, i));
        if (c.table.isEmpty() && detail::ResultNameIsExpression(c.name))
            c.name = QStringLiteral("Expr%1").arg(exprNo++);
        out.push_back(c);
    }
    return out;
}

} // namespace

long Database::runSelectInto(const Translated& t, const std::vector<vb::Variant>& params)
{
    sqlite3* h = checkedHandle();
    Catalog& cat = catalog();
    const QString schema = schemaOf(t.target);
    const QString name = t.target.name;
    if (cat.realName(schema, name) || (schema == QLatin1String("main") && cat.findLink(name)))
        throw DbError(QStringLiteral("Table '%1' already exists.").arg(name), t.sql);

    QVector<FieldDef> defs;
    std::vector<ResultColumn> cols;
    {
        Stmt st(h, t.sql);
        st.bindAll(params);
        const bool hasRow = st.step();
        cols = resultColumns(st.get());
        std::map<QString, QVector<FieldDef>> shapes;
        for (const ResultColumn& c : cols) {
            FieldDef f;
            bool found = false;
            if (!c.table.isEmpty()) {
                const QString key = c.schema + QLatin1Char('.') + c.table;
                auto it = shapes.find(key);
                if (it == shapes.end())
                    it = shapes.emplace(key, cat.fieldDefs(TableRef{c.schema, c.table})).first;
                for (const FieldDef& src : it->second) {
                    if (src.name.compare(c.origin, Qt::CaseInsensitive) == 0) {
                        // A make-table copies type and size; a counter becomes a plain Long.
                        f.type = src.type;
                        f.size = src.size;
                        f.allowZeroLength = src.allowZeroLength;
                        found = true;
                        break;
                    }
                }
            }
            if (!found && !c.declType.isEmpty()) {
                f.type = JetTypeFromDecl(c.declType);
                found = true;
            }
            if (!found) {
                // A computed column: the first row's value decides; Double when there is no row.
                const int storage = hasRow ? sqlite3_column_type(st.get(), c.index) : SQLITE_FLOAT;
                const bool date = t.dateColumns.contains(c.name, Qt::CaseInsensitive);
                f.type = date && storage != SQLITE_TEXT && storage != SQLITE_BLOB ? dbDate
                         : storage == SQLITE_INTEGER                              ? dbLong
                         : storage == SQLITE_FLOAT                                ? dbDouble
                         : storage == SQLITE_BLOB                                 ? dbLongBinary
                                                                                  : dbText;
            }
            if (f.type == dbText && f.size <= 0)
                f.size = 255;
            f.name = c.name;
            defs.push_back(f);
        }
    }
    QStringList names;
    bool hidden = false;
    for (const ResultColumn& c : cols)
        names << Ident(c.name);
    {
        Stmt st(h, t.sql);
        hidden = sqlite3_column_count(st.get()) != int(cols.size());
    }
    QString select = t.sql;
    if (hidden) {
        // Leave the translator's rowid columns out of the copy.
        select = QStringLiteral("SELECT %1 FROM (%2)").arg(names.join(QLatin1String(", ")), t.sql);
    }
    Transaction tx(*this);
    cat.createTable(schema, name, defs);
    const long n = detail::Exec(h, QStringLiteral("INSERT INTO %1 (%2) %3").arg(Qualified(schema, name), names.join(QLatin1String(", ")), select),
                                params);
    tx.Commit();
    return n;
}

long Database::runInsertSelect(const Translated& t, const std::vector<vb::Variant>& params)
{
    sqlite3* h = checkedHandle();
    return detail::Exec(h, InsertSelectSql(h, catalog(), t), params, &stmts());
}

InsertSelectParts InsertSelectOf(sqlite3* h, Catalog& cat, const Translated& t)
{
    InsertSelectParts parts;
    parts.schema = schemaOf(t.target);
    auto real = cat.realName(parts.schema, t.target.name);
    if (!real)
        throw DbError(QStringLiteral("Could not find output table '%1'.").arg(t.target.name), t.sql);
    parts.table = *real;
    const QVector<FieldDef> target = cat.fieldDefs(TableRef{parts.schema, *real});
    auto targetName = [&](const QString& n) -> QString {
        for (const FieldDef& f : target)
            if (f.name.compare(n, Qt::CaseInsensitive) == 0)
                return f.name;
        throw DbError(QStringLiteral("The INSERT INTO statement contains the following unknown field name: '%1'.").arg(n), t.sql);
    };
    std::vector<ResultColumn> cols;
    bool hidden = false;
    {
        Stmt st(h, t.sql);
        cols = resultColumns(st.get());
        hidden = sqlite3_column_count(st.get()) != int(cols.size());
    }
    if (!t.insertColumns.isEmpty()) {
        for (const QString& c : t.insertColumns)
            parts.columns << targetName(c);
    } else {
        // Jet matches the columns by name, whatever their order.
        for (const ResultColumn& c : cols)
            parts.columns << targetName(c.name);
    }
    if (parts.columns.removeDuplicates() > 0)
        throw DbError(QStringLiteral("Duplicate output destination in INSERT INTO."), t.sql);
    parts.select = t.sql;
    if (hidden) {
        QStringList names;
        for (const ResultColumn& c : cols)
            names << Ident(c.name);
        parts.select = QStringLiteral("SELECT %1 FROM (%2)").arg(names.join(QLatin1String(", ")), t.sql);
    }
    return parts;
}

QString InsertSelectParts::sql() const
{
    QStringList into;
    for (const QString& c : columns)
        into << Ident(c);
    return QStringLiteral("INSERT INTO %1 (%2) %3").arg(Qualified(schema, table), into.join(QLatin1String(", ")), select);
}

QString InsertSelectSql(sqlite3* h, Catalog& cat, const Translated& t)
{
    if (!t.runSql.isEmpty())
        return t.runSql;
    // Kept with the translation it was made from: both go when the schema changes.
    t.runSql = InsertSelectOf(h, cat, t).sql();
    return t.runSql;
}

bool Database::FileMoved() const
{
    if (!m_db)
        return false;
    int moved = 1;
    return sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0;
}

namespace {

// The main file of the connection, byte for byte, into target; the caller holds the write lock.
// Read through SQLite's own file handle: opening and closing the file another way in this process
// would drop the process's locks on it.
void copyMainFile(sqlite3* h, const QString& source, const QString& target)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        throw DbError(QStringLiteral("Cannot read '%1' for its safety copy.").arg(source));
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw DbError(QStringLiteral("Cannot read '%1' for its safety copy.").arg(source));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("Cannot write the safety copy '%1': %2").arg(target, out.errorString()));
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = int(std::min<sqlite3_int64>(buffer.size(), size - at));
        if (file->pMethods->xRead(file, buffer.data(), n, at) != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot read '%1' for its safety copy.").arg(source));
        if (out.write(buffer.constData(), n) != n)
            throw DbError(QStringLiteral("Cannot write the safety copy '%1': %2").arg(target, out.errorString()));
        at += n;
    }
    if (!out.flush())
        throw DbError(QStringLiteral("Cannot write the safety copy '%1': %2").arg(target, out.errorString()));
    out.close();
}

} // namespace

void CompactDatabase(const QString& path, const QString& safetyCopy)
{
    auto d = Database::Open(path);
    sqlite3* h = d->handle();
    {
        // The write lock keeps every other station's write either wholly in the copy or out of it.
        Transaction tx(*d);
        copyMainFile(h, path, safetyCopy);
        tx.Commit();
    }
    try {
        detail::Exec(h, QStringLiteral("VACUUM"));
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Cannot compact '%1': %2").arg(path, e.message()));
    }
    d->Close();
}

} // namespace db
