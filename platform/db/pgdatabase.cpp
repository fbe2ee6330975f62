// Database on a server database (PostgreSQL through libpq): the same calls as on a file, with the
// statements the translator writes in the server's dialect. Writers take one advisory lock for
// their transaction, so they follow each other as a file's writers do.
#include "db/busy.h"
#include "db/catalog.h"
#include "db/database.h"
#include "db/jet/jetsql.h"
#include "db/pgcatalogue.h"
#include "db/pgconn.h"
#include "db/pgcounters.h"
#include "db/rowshape.h"
#include "db/sqlutil.h"
#include "db/transaction.h"

#include <QElapsedTimer>
#include <algorithm>
#include <libpq-fe.h>
#include <tuple>

namespace db {

using detail::Ident;
using detail::Qualified;

namespace {

// Type numbers of the server's built-in types (pg_type.oid).
constexpr unsigned kBoolOid = 16, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kFloat4Oid = 700, kFloat8Oid = 701;

// Whether a value of a server type goes into a number or date column of a Jet type as the file's
// column would take it with no check beyond the column's own (ServerColumnChecks).
bool FitsServerColumn(unsigned type, int jetType)
{
    const bool whole = jetType == dbByte || jetType == dbInteger || jetType == dbLong;
    switch (type) {
    case kBoolOid:
    case kInt2Oid:
        return true;
    case kInt4Oid:
        return jetType != dbInteger;
    case kInt8Oid:
    case kFloat4Oid:
    case kFloat8Oid:
        return !whole;
    default:
        return false;
    }
}

// Only an INSERT (a counter's default, or a value past its sequence) or nextval moves a counter:
// an UPDATE or DELETE alone has none to set back when it fails.
bool TakesNoCounter(const QString& sql)
{
    const QString head = sql.left(16).trimmed().left(7).toUpper();
    return (head == QLatin1String("UPDATE ") || head == QLatin1String("DELETE ")) && !sql.contains(QLatin1String("nextval"), Qt::CaseInsensitive);
}

} // namespace

namespace detail {

namespace {

// The counters' sequences: every table's hidden row key has one too (no field, so no gap to give
// back), and reading those as well cost every write transaction's BEGIN four times as much.
const QString kCounterSequences =
    QStringLiteral("pg_class s WHERE s.relnamespace = 'main'::regnamespace AND s.relkind = 'S' AND NOT EXISTS "
                   "(SELECT FROM pg_depend d JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid "
                   "WHERE d.classid = 'pg_class'::regclass AND d.objid = s.oid AND d.deptype = 'i' AND a.attname = 'rowid')");

const QString kCatalogueVersion = QStringLiteral("(SELECT version FROM main.\"MSysVersion\")");

} // namespace

void FindCounters(PgConn& c)
{
    if (c.counters.version >= 0)
        return;
    const PgResult r = c.exec(QStringLiteral("SELECT %1, '{' || coalesce((SELECT string_agg(s.oid::text, ',') FROM %2), '') || '}'")
                                  .arg(kCatalogueVersion, kCounterSequences));
    if (r.rows() == 1 && !r.isNull(0, 0)) {
        c.counters.oids = r.text(0, 1);
        c.counters.version = r.int64(0, 0);
    }
}

// Finding the counters' sequences in the catalogue costs many times reading their values (planning
// it, most), so the ones found are read while the catalogue is at the version they were found at
// (one row read to know). After a change of tables, here or by another station, every sequence
// is read: a row key's too, whose setting back does no harm (the rows it numbered are undone).
QString KeepCountersExpr(PgConn& c, const QString& markSql)
{
    const QString all = QStringLiteral("ARRAY(SELECT oid FROM pg_class WHERE relnamespace = 'main'::regnamespace AND relkind = 'S')");
    const QString which = c.counters.version < 0 ? all
                                                 : QStringLiteral("CASE WHEN %1 = %2 THEN '%3'::oid[] ELSE %4 END")
                                                       .arg(kCatalogueVersion)
                                                       .arg(c.counters.version)
                                                       .arg(c.counters.oids, all);
    return QStringLiteral("set_config('cv.counters_' || %1, coalesce((SELECT json_object_agg(q.seqrelid, coalesce(pg_sequence_last_value(q.seqrelid), 0))::text "
                          "FROM pg_sequence q WHERE q.seqrelid = ANY (%2)), '{}'), true)")
        .arg(markSql, which);
}

QString KeepCountersSql(PgConn& c, const QString& markSql)
{
    return QStringLiteral("SELECT ") + KeepCountersExpr(c, markSql);
}

QString RestoreCountersSql(const QString& mark)
{
    return QStringLiteral("SELECT setval(q.seqrelid::regclass, greatest(j.v::bigint, 1), j.v::bigint > 0) "
                          "FROM json_each_text(coalesce(nullif(current_setting('cv.counters_%1', true), ''), '{}')::json) AS j(k, v) "
                          "JOIN pg_sequence q ON q.seqrelid = j.k::oid "
                          "WHERE j.v::bigint IS DISTINCT FROM coalesce(pg_sequence_last_value(q.seqrelid), 0)")
        .arg(mark);
}

} // namespace detail

bool IsServerName(const QString& name)
{
    return name.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString DatabaseNameProblem(const QString& database)
{
    const qsizetype bytes = database.toUtf8().size();
    if (bytes <= kServerNameBytes)
        return QString();
    return QStringLiteral("The server database name %1 is %2 bytes long: a server keeps at most %3 bytes of a name, "
                          "so it would name another database. Give the database a shorter name.")
        .arg(database)
        .arg(bytes)
        .arg(kServerNameBytes);
}

QString ServerDatabaseNameProblem(const QString& uri)
{
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), nullptr);
    if (!options)
        return QString();
    QString database;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "dbname") == 0 && o->val)
            database = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return DatabaseNameProblem(database);
}

pg_conn* Database::pgHandle() const
{
    return m_pg ? m_pg->get() : nullptr;
}

void Database::checkOpen() const
{
    if (!m_db && !m_pg)
        throw DbError(QStringLiteral("The database '%1' is closed.").arg(m_path));
}

detail::PgConn& Database::server() const
{
    if (!m_pg)
        throw DbError(QStringLiteral("The database '%1' is closed.").arg(m_path));
    return *m_pg;
}

std::shared_ptr<Database> Database::openServer(const QString& uri, bool create)
{
    std::shared_ptr<Database> d(new Database(uri));
    d->m_pg = std::make_unique<detail::PgConn>(uri);
    detail::PgConn& c = *d->m_pg;
    c.script(QStringLiteral("SET client_encoding = 'UTF8'"));
    const detail::PgResult found = c.exec(QStringLiteral("SELECT to_regclass('main.\"MSysFields\"') IS NOT NULL, "
                                                        "to_regprocedure('main.cv_nulls_first()') IS NOT NULL "
                                                        "AND to_regprocedure('main.cv_date(text, boolean)') IS NOT NULL"));
    const bool made = found.text(0, 0) == QLatin1String("t");
    if (create && made)
        throw DbError(QStringLiteral("Database '%1' already exists.").arg(uri));
    if (!create && !made)
        throw DbError(QStringLiteral("Could not find file '%1'.").arg(uri));
    if (create)
        c.script(QStringLiteral("BEGIN;") + detail::ServerCatalogueSql() + QStringLiteral("COMMIT;"));
    else if (found.text(0, 1) != QLatin1String("t"))
        // A database made by an earlier build: its functions brought up to date, one station at a time.
        c.script(QStringLiteral("BEGIN; SET LOCAL lock_timeout = %2; SELECT pg_advisory_xact_lock(%1, 1); "
                                "SET LOCAL search_path = main, public;")
                     .arg(detail::kServerWriterLock)
                     .arg(std::max(0, BusyWaitLimit())) +
                 detail::ServerLaterFunctionsSql() + QStringLiteral("COMMIT;"));
    // A read waits for a table no longer than a write waits for the writers' lock.
    c.setSession(QStringLiteral("SET client_encoding = 'UTF8'; SET search_path = main, public; SET lock_timeout = %1")
                     .arg(std::max(0, BusyWaitLimit())));
    return d;
}

bool Database::ConnectionLost() const
{
    return m_pg && m_pg->lost();
}

void Database::AfterReconnect(std::function<void()> fn)
{
    m_afterReconnect.push_back(std::move(fn));
}

bool Database::reopenIfLost()
{
    // Inside a transaction the loss is the transaction's: its statements fail until it ends, and
    // only then does the next action open the connection again.
    if (!m_pg || m_openTransactions > 0 || !m_pg->lost())
        return false;
    m_pg->reopen();
    clearCaches();
    writeTransactionChanged();
    std::vector<std::function<void()>> queued;
    queued.swap(m_afterReconnect);
    for (auto& fn : queued) {
        try {
            fn();
        } catch (const std::exception& e) {
            qWarning("After the connection to %s was opened again: %s", qPrintable(m_path), e.what());
        }
    }
    return true;
}

// BEGIN, then the writers' lock, waited for as long as a busy file is: at once when it is free
// (one round trip), else a quarter of a second, the wait hook, and the rest of the limit. Once it
// is held, a statement waits for a table only TableWaitLimit: every other writer waits behind it.
void Database::serverBegin()
{
    const int limit = BusyWaitLimit() > 0 ? BusyWaitLimit() : 0;
    const int tableLimit = TableWaitLimit();
    detail::PgConn& c = server();
    pg_conn* h = c.get();
    const QString key = QStringLiteral("%1, 1").arg(detail::kServerWriterLock);
    auto run = [&](const QString& sql) {
        PGresult* r = PQexec(h, sql.toUtf8().constData());
        const ExecStatusType st = PQresultStatus(r);
        const bool got = st == PGRES_TUPLES_OK && PQntuples(r) == 1 && *PQgetvalue(r, 0, 0) == 't';
        const QString state = st == PGRES_FATAL_ERROR ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        const QString error = st == PGRES_FATAL_ERROR ? QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)) : QString();
        PQclear(r);
        return std::make_tuple(got, st == PGRES_FATAL_ERROR, state, error);
    };
    auto giveUp = [&](const QString& why) {
        // No transaction is left open when the lock did not come free.
        PQclear(PQexec(h, "ROLLBACK"));
        throw DbError(QStringLiteral("The statement failed: ") + why, QStringLiteral("BEGIN"));
    };
    // The counters are kept once the lock is ours (pgcounters.h), in the same round trip; the
    // statement that takes the lock and keeps them is prepared once, as the same text comes
    // back at every BEGIN until the counters are found again.
    detail::FindCounters(c);
    const QString tx = QStringLiteral("'tx'");
    bool got = false;
    try {
        const detail::PgResult first =
            c.execOpening({QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL lock_timeout = %1").arg(tableLimit)},
                          QStringLiteral("WITH l AS MATERIALIZED (SELECT pg_try_advisory_xact_lock(%1) AS got) "
                                         "SELECT got, CASE WHEN got THEN %2 END FROM l")
                              .arg(key, detail::KeepCountersExpr(c, tx)),
                          {}, QStringLiteral("BEGIN"));
        got = first.rows() == 1 && first.text(0, 0) == QLatin1String("t");
    } catch (...) {
        // No transaction is left open when it could not begin.
        PQclear(PQexec(h, "ROLLBACK"));
        throw;
    }
    if (got)
        return;
    QElapsedTimer waited;
    waited.start();
    for (int part = 0; part < 2; ++part) {
        const int ms = part == 0 ? std::min(250, limit) : std::max(1, limit - int(waited.elapsed()));
        auto [ok, bad, code, why] = run(QStringLiteral("SAVEPOINT cv_wait; SET LOCAL lock_timeout = %1; SELECT pg_advisory_xact_lock(%2)")
                                             .arg(ms)
                                             .arg(key));
        if (!bad) {
            try {
                c.execOpening({QStringLiteral("RELEASE cv_wait"), QStringLiteral("SET LOCAL lock_timeout = %1").arg(tableLimit)},
                              detail::KeepCountersSql(c, tx), {}, QStringLiteral("BEGIN"));
            } catch (...) {
                PQclear(PQexec(h, "ROLLBACK"));
                throw;
            }
            return;
        }
        if (code != QLatin1String("55P03"))
            giveUp(why);
        PQclear(PQexec(h, "ROLLBACK TO cv_wait; RELEASE cv_wait"));
        if (part == 0 && ms < limit)
            detail::BusyWaitLasted();
        else
            break;
    }
    giveUp(detail::BusyMessageFor(BusyWorkOf(m_path)));
}

std::vector<vb::Variant> Database::serverColumnValues(const Translated& t, const std::vector<vb::Variant>& params,
                                                     const QString& jetSql) const
{
    if (t.columnParams.isEmpty())
        return params;
    std::vector<vb::Variant> out = params;
    for (const ColumnParam& p : t.columnParams) {
        if (p.index < 0 || size_t(p.index) >= out.size())
            continue;
        vb::Variant& v = out[size_t(p.index)];
        if ((p.type == dbText || p.type == dbMemo) && v.type() == vb::VarType::Text && v.toString().contains(QChar(0)))
            throw DbError(detail::ServerNulMessage(p.field), jetSql);
        QString refused;
        v = detail::AsFileColumnTakes(v, p.type, &refused);
        if (!refused.isEmpty())
            throw DbError(detail::ValueCheckMessageOf(p.field, refused), jetSql);
    }
    return out;
}

long Database::serverWrite(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql)
{
    detail::PgConn& c = server();
    if (c.inTransaction())
        return c.exec(sql, params, jetSql, detail::Reuse::Kept).affected();
    // Alone, the write goes with its whole transaction in one round trip when the writers' lock
    // is free at once (a wait of a millisecond); else it is waited for as serverBegin waits.
    detail::PgResult r;
    QStringList begin{QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL lock_timeout = 1"),
                      QStringLiteral("SELECT pg_advisory_xact_lock(%1, 1)").arg(detail::kServerWriterLock),
                      QStringLiteral("SET LOCAL lock_timeout = %1").arg(TableWaitLimit())};
    const bool counters = !TakesNoCounter(sql);
    if (counters) {
        detail::FindCounters(c);
        begin << detail::KeepCountersSql(c, QStringLiteral("'tx'"));
    }
    if (c.execAlone(begin, QStringLiteral("55P03"), counters ? detail::RestoreCountersSql(QStringLiteral("tx")) : QString(), sql, params,
                    jetSql, detail::Reuse::Kept, &r))
        return r.affected();
    // A Transaction, so that a connection lost meanwhile is not opened again under the write.
    Transaction tx(*this);
    const long n = c.exec(sql, params, jetSql, detail::Reuse::Kept).affected();
    tx.Commit();
    return n;
}

QString Database::serverTableName(unsigned oid, int column, QString* table)
{
    auto t = m_serverTables.constFind(oid);
    if (t == m_serverTables.constEnd()) {
        const detail::PgResult r = server().exec(QStringLiteral("SELECT c.relname, a.attnum, a.attname FROM pg_class c JOIN pg_attribute a "
                                                                "ON a.attrelid = c.oid WHERE c.oid = $1 AND a.attnum > 0"),
                                                 {vb::Variant(int64_t(oid))});
        QHash<int, QString> cols;
        QString name;
        for (int i = 0; i < r.rows(); ++i) {
            name = r.text(i, 0);
            cols.insert(int(r.int64(i, 1)), r.text(i, 2));
        }
        m_serverColumns.insert(oid, cols);
        t = m_serverTables.insert(oid, name);
    }
    *table = t.value();
    return m_serverColumns.value(oid).value(column);
}

std::shared_ptr<const detail::RowShape> Database::serverShape(const QString& jetSql, const Translated& t, const detail::PgResult& r)
{
    std::shared_ptr<const detail::RowShape> kept = m_rowShapes.value(jetSql);
    if (kept && kept->sqlColumns == r.columns())
        return kept;
    auto learnt = std::make_shared<detail::RowShape>();
    const int n = r.columns();
    learnt->sqlColumns = n;
    std::vector<bool> hidden(size_t(n), false);
    for (const BaseTable& b : t.baseTables)
        if (b.rowidColumn >= 0 && b.rowidColumn < n)
            hidden[size_t(b.rowidColumn)] = true;
    int exprNo = 1000;
    for (int i = 0; i < n; ++i) {
        const QString name = r.name(i);
        const unsigned oid = r.tableOid(i);
        // The row identity every table has on the server is never a field.
        if (hidden[size_t(i)] || name.startsWith(QLatin1String("__rowid")) || (oid != 0 && name == QLatin1String("rowid")))
            continue;
        detail::RowShape::Column c;
        c.sqlIndex = i;
        c.name = name;
        if (oid != 0) {
            QString table;
            const QString origin = serverTableName(oid, r.tableColumn(i), &table);
            for (const FieldDef& f : catalog().fieldDefs(TableRef{QStringLiteral("main"), table}))
                if (f.name.compare(origin, Qt::CaseInsensitive) == 0)
                    c.jetType = f.type;
        } else if (name == QLatin1String("?column?")) {
            c.name = QStringLiteral("Expr%1").arg(exprNo++);
        }
        c.dateValued = c.jetType < 0 && t.dateColumns.contains(name, Qt::CaseInsensitive);
        learnt->cols.push_back(c);
    }
    if (m_rowShapes.size() >= 300)
        m_rowShapes.clear();
    m_rowShapes.insert(jetSql, learnt);
    return learnt;
}

void Database::serverReadRows(const QString& jetSql, const std::vector<vb::Variant>& params,
                              const std::function<void(const RowView&)>& each)
{
    checkCaches();
    const std::shared_ptr<const Translated> t = translateKept(jetSql);
    if (t->kind != StatementKind::Select)
        throw DbError(QStringLiteral("Invalid operation: an action query gives no rows to read."), jetSql);
    if (t->parameterCount != int(params.size()))
        throw DbError(QStringLiteral("Too few parameters. Expected %1, given %2.").arg(t->parameterCount).arg(params.size()), jetSql);
    const detail::PgResult r = server().exec(t->sql, params, jetSql, detail::Reuse::Kept);
    const std::shared_ptr<const detail::RowShape> shape = serverShape(jetSql, *t, r);
    RowView row(&r, *shape);
    for (int i = 0; i < r.rows(); ++i) {
        row.m_row = i;
        each(row);
    }
}

vb::Variant RowView::serverValue(int col) const
{
    const auto& c = m_shape.cols.at(size_t(col));
    vb::Variant v = m_pg->value(m_row, c.sqlIndex, c.jetType);
    if (c.dateValued && (v.type() == vb::VarType::Double || v.type() == vb::VarType::Long))
        return vb::Variant::fromDate(v.toDouble());
    return v;
}

long Database::serverExecute(const Translated& t, const QString& jetSql, const std::vector<vb::Variant>& params)
{
    Catalog& cat = catalog();
    detail::PgConn& c = server();
    if (t.parameterCount != int(params.size()))
        throw DbError(QStringLiteral("Too few parameters. Expected %1, given %2.").arg(t.parameterCount).arg(params.size()), jetSql);
    switch (t.kind) {
    case StatementKind::Dml:
        return serverWrite(t.sql, serverColumnValues(t, params, jetSql), jetSql);
    case StatementKind::SelectInto: {
        const QString name = t.target.name;
        if (cat.realName(QStringLiteral("main"), name) || cat.findLink(name))
            throw DbError(QStringLiteral("Table '%1' already exists.").arg(name), t.sql);
        const detail::PgResult r = c.exec(t.sql, params, jetSql);
        const std::shared_ptr<const detail::RowShape> shape = serverShape(jetSql, t, r);
        QVector<FieldDef> defs;
        QStringList names;
        for (const auto& col : shape->cols) {
            FieldDef f;
            f.name = col.name;
            const unsigned type = r.typeOid(col.sqlIndex);
            f.type = col.jetType >= 0 ? col.jetType
                     : col.dateValued ? dbDate
                     : type == 16    ? dbBoolean
                     : (type == 20 || type == 21 || type == 23) ? dbLong
                     : (type == 700 || type == 701 || type == 1700) ? dbDouble
                     : type == 17 ? dbLongBinary
                                  : dbText;
            if (f.type == dbText)
                f.size = 255;
            if (col.jetType >= 0 && col.sqlIndex >= 0) {
                // A make-table copies the source field's size.
                QString table;
                if (r.tableOid(col.sqlIndex) != 0) {
                    const QString origin = serverTableName(r.tableOid(col.sqlIndex), r.tableColumn(col.sqlIndex), &table);
                    for (const FieldDef& src : cat.fieldDefs(TableRef{QStringLiteral("main"), table}))
                        if (src.name.compare(origin, Qt::CaseInsensitive) == 0) {
                            f.size = src.size;
                            f.allowZeroLength = src.allowZeroLength;
                        }
                }
            }
            defs.push_back(f);
            names << Ident(r.name(col.sqlIndex));
        }
        Transaction tx(*this);
        cat.createTable(QStringLiteral("main"), name, defs);
        QStringList into;
        for (const FieldDef& f : defs)
            into << Ident(f.name);
        const long n = c.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) AS cv_q")
                                  .arg(Qualified(QStringLiteral("main"), name), into.join(QLatin1String(", ")),
                                       names.join(QLatin1String(", ")), t.sql),
                              params, jetSql)
                           .affected();
        tx.Commit();
        return n;
    }
    case StatementKind::InsertSelect: {
        auto real = cat.realName(QStringLiteral("main"), t.target.name);
        if (!real)
            throw DbError(QStringLiteral("Could not find output table '%1'.").arg(t.target.name), t.sql);
        const QVector<FieldDef> target = cat.fieldDefs(TableRef{QStringLiteral("main"), *real});
        auto targetName = [&](const QString& n) -> QString {
            for (const FieldDef& f : target)
                if (f.name.compare(n, Qt::CaseInsensitive) == 0)
                    return f.name;
            throw DbError(QStringLiteral("The INSERT INTO statement contains the following unknown field name: '%1'.").arg(n), t.sql);
        };
        // The result's columns, without running the query.
        const detail::PgResult r = c.exec(QStringLiteral("SELECT * FROM (%1) AS cv_q LIMIT 0").arg(t.sql), params, jetSql, detail::Reuse::Kept);
        // The query's columns are read by place: two of them may have one name (a column copied
        // as itself and again as another's value).
        QStringList shown, into, places;
        std::vector<unsigned> shownType;
        for (int i = 0; i < r.columns(); ++i) {
            const QString n = r.name(i);
            places << QStringLiteral("cv_c%1").arg(i);
            bool hidden = n.startsWith(QLatin1String("__rowid")) || (r.tableOid(i) != 0 && n == QLatin1String("rowid"));
            for (const BaseTable& b : t.baseTables)
                hidden = hidden || b.rowidColumn == i;
            if (hidden)
                continue;
            shown << places.back();
            shownType.push_back(r.typeOid(i));
            if (t.insertColumns.isEmpty())
                into << Ident(targetName(n));
        }
        for (const QString& col : t.insertColumns)
            into << Ident(targetName(col));
        if (into.removeDuplicates() > 0)
            throw DbError(QStringLiteral("Duplicate output destination in INSERT INTO."), t.sql);
        // A value the server would not store in a number or date column as the file does (a text,
        // a bound parameter the server takes for text, a number beyond the column's type) goes
        // through the file's checks (main.cv_put).
        for (int i = 0; i < shown.size() && i < into.size(); ++i) {
            for (const FieldDef& f : target) {
                const bool number = f.type == dbByte || f.type == dbInteger || f.type == dbLong || f.type == dbSingle ||
                                    f.type == dbDouble || f.type == dbCurrency || f.type == dbDate;
                if (Ident(f.name) == into[i] && number && !FitsServerColumn(shownType[size_t(i)], f.type))
                    shown[i] = QStringLiteral("main.cv_put(%1, '%2', %3)")
                                   .arg(shown[i], QString(*real + QLatin1Char('.') + f.name).replace(QLatin1Char('\''), QLatin1String("''")))
                                   .arg(f.type);
            }
        }
        return serverWrite(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) AS cv_q (%5)")
                               .arg(Qualified(QStringLiteral("main"), *real), into.join(QLatin1String(", ")),
                                    shown.join(QLatin1String(", ")), t.sql, places.join(QLatin1String(", "))),
                           params, jetSql);
    }
    case StatementKind::CreateIndex: {
        const IndexDef& ix = t.indexDef;
        TableRef table = t.target;
        if (table.name.isEmpty()) {
            auto found = cat.resolveTable(ix.table, QString());
            if (!found)
                throw DbError(QStringLiteral("Table '%1' does not exist.").arg(ix.table), jetSql);
            table = *found;
        }
        QStringList cols;
        for (const QString& col : ix.columns) {
            QString one = col.trimmed(), order;
            const int sp = one.lastIndexOf(QLatin1Char(' '));
            if (sp > 0 && (one.mid(sp + 1).toUpper() == QLatin1String("ASC") || one.mid(sp + 1).toUpper() == QLatin1String("DESC"))) {
                order = QLatin1Char(' ') + one.mid(sp + 1).toUpper();
                one = one.left(sp).trimmed();
            }
            // Nulls where a sort puts them (first ascending, as a file does), or the sort cannot walk it.
            order += order == QLatin1String(" DESC") ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
            cols << (ix.dateKeys.contains(col) ? QStringLiteral("(main.jet_datekey(%1))").arg(Ident(one)) : Ident(one)) + order;
        }
        Transaction tx(*this);
        c.exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)%5")
                   .arg((ix.unique || ix.primary) ? QStringLiteral("UNIQUE ") : QString(), Ident(table.name + QStringLiteral("__") + ix.name),
                        Qualified(QStringLiteral("main"), table.name), cols.join(QLatin1String(", ")),
                        ix.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + ix.where),
               {}, jetSql);
        cat.bumpCatalogueVersion();
        tx.Commit();
        return 0;
    }
    case StatementKind::DropIndex: {
        const IndexDef& ix = t.indexDef;
        QString tableName = ix.table;
        if (!tableName.isEmpty())
            if (auto found = cat.resolveTable(tableName, QString()))
                tableName = found->name;
        QString pattern = ix.name;
        pattern.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("_"), QLatin1String("\\_")).replace(QLatin1String("%"), QLatin1String("\\%"));
        const vb::Variant real = c.scalar(QStringLiteral("SELECT indexname::text FROM pg_indexes WHERE schemaname = 'main' AND "
                                                         "(lower(indexname) = lower($1) OR ($2 = '' AND lower(indexname) LIKE lower($3)))"),
                                          {vb::Variant(tableName.isEmpty() ? ix.name : tableName + QStringLiteral("__") + ix.name),
                                           vb::Variant(tableName), vb::Variant(QStringLiteral("%\\_\\_") + pattern)});
        if (real.isNull())
            throw DbError(QStringLiteral("Index '%1' does not exist.").arg(ix.name), jetSql);
        Transaction tx(*this);
        c.exec(QStringLiteral("DROP INDEX %1").arg(Qualified(QStringLiteral("main"), real.toString())));
        cat.bumpCatalogueVersion();
        tx.Commit();
        return 0;
    }
    case StatementKind::AlterAddColumn: {
        if (t.tableDef.fields.isEmpty())
            throw DbError(QStringLiteral("ALTER TABLE names no column."), jetSql);
        FieldDef f = t.tableDef.fields.front();
        if (f.counter)
            throw DbError(QStringLiteral("A counter field cannot be added to an existing table."), jetSql);
        auto real = cat.realName(QStringLiteral("main"), t.target.name);
        if (!real)
            throw DbError(QStringLiteral("Table '%1' does not exist.").arg(t.target.name), jetSql);
        f.primaryKey = false;
        QString decl = ServerColumnDecl(f);
        if (decl.contains(QLatin1String("NOT NULL")) && !decl.contains(QLatin1String("DEFAULT")))
            decl.remove(QStringLiteral(" NOT NULL"));
        decl += detail::ServerColumnChecks(*real, f);
        const int ordinal = int(cat.fieldDefs(TableRef{QStringLiteral("main"), *real}).size());
        Transaction tx(*this);
        c.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(Qualified(QStringLiteral("main"), *real), Ident(f.name), decl), {}, jetSql);
        cat.writeFieldRow(QStringLiteral("main"), *real, f, ordinal);
        tx.Commit();
        return 0;
    }
    case StatementKind::AlterDropColumn: {
        auto real = cat.realName(QStringLiteral("main"), t.target.name);
        if (!real)
            throw DbError(QStringLiteral("Table '%1' does not exist.").arg(t.target.name), jetSql);
        QString column = t.columnName;
        for (const FieldDef& f : cat.fieldDefs(TableRef{QStringLiteral("main"), *real}))
            if (f.name.compare(column, Qt::CaseInsensitive) == 0)
                column = f.name;
        Transaction tx(*this);
        c.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(Qualified(QStringLiteral("main"), *real), Ident(column)), {}, jetSql);
        cat.deleteFieldRow(QStringLiteral("main"), *real, column);
        tx.Commit();
        return 0;
    }
    default:
        break;
    }
    return 0;
}

} // namespace db
