#include "schema/serverdb.h"

#include "db/catalog.h"
#include "db/database.h"
#include "db/jettypes.h"
#include "schema/stationtables.h"

#include <QRegularExpression>
#include <QUrl>
#include <libpq-fe.h>

namespace schema {

namespace {

// The value of one keyword of a connection string or URI ("" when it is not given); DbError when
// the text does not parse.
QString conninfoValue(const QString& uri, const char* keyword)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &error);
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw db::DbError(QStringLiteral("The server name %1 is not valid: %2").arg(uri, why));
    }
    QString value;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, keyword) == 0 && o->val)
            value = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return value;
}

QString serverError(pg_conn* conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// The server a connection went to, as libpq tried it: host (or the folder of a local socket) and
// port. The server's own message does not always name them (a host name that does not resolve,
// a refused password).
QString serverPlace(pg_conn* conn)
{
    const char* host = conn ? PQhost(conn) : nullptr;
    const char* port = conn ? PQport(conn) : nullptr;
    const QString h = host && *host ? QString::fromUtf8(host) : QStringLiteral("the local socket");
    return port && *port ? QStringLiteral("%1, port %2").arg(h, QString::fromUtf8(port)) : h;
}

// A statement's parameters as libpq takes them; kept alive for the call.
struct Params {
    explicit Params(const QStringList& values)
    {
        for (const QString& v : values)
            texts.push_back(v.toUtf8());
        for (const QByteArray& t : texts)
            pointers.push_back(t.constData());
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
};

} // namespace

QString ServerDatabaseName(const QString& uri)
{
    return conninfoValue(uri, "dbname");
}

QString WithServerDatabase(const QString& uri, const QString& database)
{
    QUrl url(uri, QUrl::StrictMode);
    if (!db::IsServerName(uri) || !url.isValid())
        throw db::DbError(QStringLiteral("The server name %1 is not valid").arg(uri));
    url.setPath(QLatin1Char('/') + database);
    return url.toString(QUrl::FullyEncoded);
}

void CheckNoPassword(const QString& uri)
{
    if (!conninfoValue(uri, "password").isEmpty())
        throw db::DbError(QStringLiteral("The server name holds a password: give it in a pgpass file (or PGPASSWORD) "
                                         "instead, and take it out of the name."));
}

ServerSession::ServerSession(const QString& uri, const QString& purpose)
{
    if (const QString problem = db::ServerDatabaseNameProblem(uri); !problem.isEmpty())
        throw db::DbError(problem);
    m_conn = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString why = serverError(m_conn);
        const QString server = serverPlace(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        if (purpose.isEmpty())
            throw db::DbError(QStringLiteral("Cannot connect to the server database %1 on the server at %2: %3")
                                  .arg(ServerDatabaseName(uri), server, why));
        throw db::DbError(QStringLiteral("Cannot connect to the server at %1, %2: %3").arg(server, purpose, why));
    }
    // Notices (a dropped table that was not there) are not the user's business.
    PQsetNoticeProcessor(m_conn, [](void*, const char*) {}, nullptr);
}

ServerSession::~ServerSession()
{
    if (m_conn)
        PQfinish(m_conn);
}

std::vector<QStringList> ServerSession::Rows(const QString& sql, const QStringList& params)
{
    const Params p(params);
    PGresult* r = PQexecParams(m_conn, sql.toUtf8().constData(), int(p.pointers.size()), nullptr, p.pointers.data(),
                               nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw db::DbError(why, sql);
    }
    std::vector<QStringList> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList row;
        for (int c = 0; c < PQnfields(r); ++c)
            row << QString::fromUtf8(PQgetvalue(r, i, c));
        rows.push_back(row);
    }
    PQclear(r);
    return rows;
}

void ServerSession::Exec(const QString& sql, const QStringList& params)
{
    Rows(sql, params);
}

QString ServerSession::Value(const QString& sql, const QStringList& params)
{
    const auto rows = Rows(sql, params);
    return rows.empty() || rows.front().isEmpty() ? QString() : rows.front().front();
}

QString ServerSession::Quote(const QString& identifier)
{
    const QByteArray text = identifier.toUtf8();
    char* quoted = PQescapeIdentifier(m_conn, text.constData(), size_t(text.size()));
    if (!quoted)
        throw db::DbError(serverError(m_conn));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

namespace {

// A session on the server's maintenance database, where a database is made, looked for and
// dropped; a failure says what for, since the user never named that database.
ServerSession maintenanceSession(const QString& uri, const QString& purpose)
{
    const QString maintenance = QStringLiteral("postgres");
    return ServerSession(WithServerDatabase(uri, maintenance),
                         QStringLiteral("%1 (through the server's maintenance database %2)").arg(purpose, maintenance));
}

// The database a server name names, refused (DbError) when it names none or one longer than the
// server keeps: a statement given it would make, find or drop another.
QString checkedName(const QString& uri)
{
    const QString name = ServerDatabaseName(uri);
    if (name.isEmpty())
        throw db::DbError(QStringLiteral("The server name %1 names no database").arg(uri));
    if (const QString problem = db::DatabaseNameProblem(name); !problem.isEmpty())
        throw db::DbError(problem);
    return name;
}

// The user tables as (schema, table), in name order: read from the catalogue, no table touched.
std::vector<QStringList> userTables(ServerSession& session)
{
    return session.Rows(QStringLiteral(
        "SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
        "AND n.nspname NOT LIKE 'pg\\_toast%' AND n.nspname NOT LIKE 'pg\\_temp%' ORDER BY 1, 2"));
}

// The data layer keeps a company's tables in the schema main.
bool stationTable(const QStringList& t)
{
    return t.at(0) == QLatin1String("main") && IsStationTable(t.at(1));
}

QString quotedName(ServerSession& session, const QStringList& t)
{
    return session.Quote(t.at(0)) + QLatin1Char('.') + session.Quote(t.at(1));
}

} // namespace

std::vector<std::pair<QString, long long>> ServerTableCounts(ServerSession& session, bool stationTables)
{
    std::vector<std::pair<QString, long long>> out;
    for (const QStringList& t : userTables(session)) {
        if (!stationTables && stationTable(t))
            continue;
        const QString name = quotedName(session, t);
        out.emplace_back(name, session.Value(QStringLiteral("SELECT count(*) FROM ") + name).toLongLong());
    }
    return out;
}

QStringList ServerStationTables(ServerSession& session)
{
    QStringList out;
    for (const QStringList& t : userTables(session))
        if (stationTable(t))
            out << quotedName(session, t);
    return out;
}

void CreateServerDatabase(const QString& uri)
{
    CheckNoPassword(uri);
    const QString name = checkedName(uri);
    ServerSession server = maintenanceSession(uri, QStringLiteral("to make the database %1").arg(name));
    // UTF-8 whatever the cluster's default, and byte order for text: the same on every server.
    server.Exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                    .arg(server.Quote(name)));
}

bool ServerDatabaseExists(const QString& uri)
{
    const QString name = checkedName(uri);
    ServerSession server = maintenanceSession(uri, QStringLiteral("to see whether the database %1 is there").arg(name));
    return server.Value(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"), {name}) == QLatin1String("1");
}

void ClearServerDatabase(const QString& uri, bool keepUnfinishedMark)
{
    // One transaction: a clearing stopped part way (killed, the server gone) takes nothing out,
    // so a half-made company never loses its mark while it still holds part of the company.
    ServerSession s(uri);
    s.Exec(QStringLiteral("BEGIN"));
    const auto schemas = s.Rows(QStringLiteral(
        "SELECT nspname FROM pg_namespace WHERE nspname NOT IN ('pg_catalog', 'information_schema') "
        "AND nspname NOT LIKE 'pg\\_%'"));
    for (const QStringList& row : schemas)
        if (!(keepUnfinishedMark && row.at(0) == QLatin1String(kUnfinishedCopyMark)))
            s.Exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(s.Quote(row.at(0))));
    s.Exec(QStringLiteral("CREATE SCHEMA public"));
    s.Exec(QStringLiteral("COMMIT"));
}

bool PrepareEmptyServerDatabase(const QString& uri)
{
    CheckNoPassword(uri);
    if (!ServerDatabaseExists(uri)) {
        CreateServerDatabase(uri);
        return true;
    }
    ServerSession s(uri);
    const auto tables = ServerTableCounts(s);
    if (!tables.empty())
        throw NotEmptyDatabase(QStringLiteral("The database %1 is not empty (it holds %2 tables, %3 among them)")
                              .arg(ServerDatabaseName(uri))
                              .arg(tables.size())
                              .arg(tables.front().first));
    return false;
}

void DropServerDatabase(const QString& uri)
{
    const QString name = checkedName(uri);
    ServerSession server = maintenanceSession(uri, QStringLiteral("to drop the database %1").arg(name));
    server.Exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.Quote(name)));
}

namespace {

// A word of a command line as a shell takes it: quoted when it holds anything but plain
// characters (a folder with a blank, a server name with options).
QString commandWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return QLatin1Char('\'') + QString(word).replace(QLatin1String("'"), QLatin1String("'\\''")) + QLatin1Char('\'');
}

} // namespace

void MarkCopyUnfinished(const QString& uri, const QString& source)
{
    // A mark kept from a copy that did not finish takes the new copy's source. Made with its
    // comment in one step, so it always names where the copy comes from.
    ServerSession s(uri);
    s.Exec(QStringLiteral("BEGIN"));
    s.Exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(s.Quote(QString::fromLatin1(kUnfinishedCopyMark))));
    s.Exec(s.Value(QStringLiteral("SELECT format('COMMENT ON SCHEMA %I IS %L', $1::text, $2::text)"),
                   {QString::fromLatin1(kUnfinishedCopyMark), source}));
    s.Exec(QStringLiteral("COMMIT"));
}

void MarkCopyFinished(const QString& uri)
{
    ServerSession s(uri);
    s.Exec(QStringLiteral("DROP SCHEMA %1").arg(s.Quote(QString::fromLatin1(kUnfinishedCopyMark))));
}

QString UnfinishedCopy(const QString& uri)
{
    ServerSession s(uri);
    const auto rows = s.Rows(QStringLiteral("SELECT coalesce(obj_description(oid, 'pg_namespace'), '') FROM pg_namespace "
                                            "WHERE nspname = $1"),
                             {QString::fromLatin1(kUnfinishedCopyMark)});
    if (rows.empty())
        return QString();
    // A mark made before it named its source still says which way the copy went.
    const QString source = rows.front().value(0);
    const QString from = source.isEmpty()             ? QStringLiteral("from the company's file")
                         : db::IsServerName(source) ? QStringLiteral("from the server database ") + source
                                                    : QStringLiteral("from the file ") + source;
    const QString command = QStringLiteral("cvmove %1 %2")
                                .arg(source.isEmpty() ? QStringLiteral("<the company's file>") : commandWord(source), commandWord(uri));
    return QStringLiteral("The copy of a company into the server database %1 did not finish: the cvmove making it was "
                          "stopped part way (or is still at work), so the database holds only part of the company. Run "
                          "that cvmove again, %2 to this database (%3): it empties the database and copies the company "
                          "into it afresh.")
        .arg(ServerDatabaseName(uri), from, command);
}

QString NoCompanyIn(const QString& uri)
{
    if (const QString unfinished = UnfinishedCopy(uri); !unfinished.isEmpty())
        return unfinished;
    // Every company database holds the data layer's catalogue; a database without it was made
    // and never given a company (a cvmove stopped before it marked the database, or none run).
    ServerSession s(uri);
    if (s.Value(QStringLiteral("SELECT to_regclass($1) IS NOT NULL"),
                {QStringLiteral("main.") + s.Quote(QString::fromLatin1(db::kMSysFields))}) == QLatin1String("t"))
        return QString();
    return QStringLiteral("The server database %1 holds no company. cvmove puts one there, copying it from the "
                          "company's file (cvmove <the company's file> %2).")
        .arg(ServerDatabaseName(uri), commandWord(uri));
}

} // namespace schema
