/*
 * Makes a PostgreSQL database of its own for each test on the shared test server, and drops it
 * again when the test ends. The maintenance URI comes from the environment or a file; the
 * constructor builds a unique database name, points a copy of that URI at it, and creates the
 * database over a maintenance connection. The libpq handles are held by unique_ptrs whose deleters
 * free them, and every failure becomes a db::DbError.
 */
#include "testsupport/scratch_server.h"

#include "db/jettypes.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>
#include <libpq-fe.h>
#include <atomic>
#include <memory>

namespace testsupport {

namespace {

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClearer {
    void operator()(PGresult* r) const { PQclear(r); }
};

// Quotes the name as an SQL identifier using libpq, so any character in it is safe to put in
// CREATE or DROP.
QString Quoted(PGconn* c, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    char* q = PQescapeIdentifier(c, utf8.constData(), size_t(utf8.size()));
    if (!q)
        throw db::DbError(QString::fromUtf8(PQerrorMessage(c)).trimmed());
    const QString out = QString::fromUtf8(q);
    PQfreemem(q);
    return out;
}

// Connects to uri; a refused connection throws naming the server.
std::unique_ptr<PGconn, ConnCloser> Connect(const QString& uri)
{
    std::unique_ptr<PGconn, ConnCloser> c(PQconnectdb(uri.toUtf8().constData()));
    // PQconnectdb can return null; in that case the error names the server but has no message from
    // libpq.
    if (!c || PQstatus(c.get()) != CONNECTION_OK)
        throw db::DbError(QStringLiteral("Cannot connect to the test server %1: %2")
                              .arg(uri, c ? QString::fromUtf8(PQerrorMessage(c.get())).trimmed() : QString()));
    return c;
}

void Exec(PGconn* c, const QString& sql)
{
    std::unique_ptr<PGresult, ResultClearer> r(PQexec(c, sql.toUtf8().constData()));
    // A null result counts as a fatal error. Both a command and a query are accepted as success.
    const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw db::DbError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), sql);
}

} // namespace

QString ServerMaintenanceUri()
{
    // CV_PG_URI wins. Otherwise the first line of the file named by CV_PG_URI_FILE is used, or of
    // the built-in default file; "" when that file cannot be opened.
    const QString env = qEnvironmentVariable("CV_PG_URI").trimmed();
    if (!env.isEmpty())
        return env;
    QString file = qEnvironmentVariable("CV_PG_URI_FILE");
    if (file.isEmpty())
        file = QStringLiteral(CV_PG_URI_FILE_DEFAULT);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

void ExecOnServer(const QString& uri, const QString& sql)
{
    auto c = Connect(uri);
    Exec(c.get(), sql);
}

ScratchServerDatabase::ScratchServerDatabase()
    : m_maintenance(ServerMaintenanceUri())
{
    if (m_maintenance.isEmpty())
        throw db::DbError(QStringLiteral(
            "No PostgreSQL server for the tests: set CV_PG_URI, or run them through ctest, which starts one "
            "(tools/pgcluster start <build>/pgcluster)"));
    // Unique across the test processes that share the server at once.
    static std::atomic<int> counter{0};
    // For example "cvtest_4242_1_0a1b2c3d": the process id, a count within the process, and 8
    // random hexadecimal digits.
    m_name = QStringLiteral("cvtest_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(++counter)
                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    QUrl url(m_maintenance);
    if (!url.isValid() || url.scheme().isEmpty())
        throw db::DbError(QStringLiteral("The test server's URI is not a URI: %1").arg(m_maintenance));
    // Same server, user and options as the maintenance URI; only the database in the path changes.
    url.setPath(QLatin1Char('/') + m_name);
    m_uri = url.toString();

    auto c = Connect(m_maintenance);
    // template0 lets the new database take UTF8 whatever template1's encoding is.
    Exec(c.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(Quoted(c.get(), m_name)));
}

ScratchServerDatabase::~ScratchServerDatabase()
{
    // Errors are caught and logged because an exception must not leave a destructor. IF EXISTS
    // lets the drop go through when the database is already gone.
    try {
        auto c = Connect(m_maintenance);
        // FORCE: a connection a test left open (or a killed station's) must not keep it.
        Exec(c.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Quoted(c.get(), m_name)));
    } catch (const db::DbError& e) {
        qWarning("Cannot drop the scratch database %s: %s", qPrintable(m_name), e.what());
    }
}

} // namespace testsupport
