/*
 * Tests the scratch PostgreSQL databases and how the maintenance URI is found. The first test
 * makes two databases side by side and checks that each is fresh, separate and writable. It also
 * checks that one is dropped even while a raw libpq connection to it is still open. The second
 * test sets CV_PG_URI and CV_PG_URI_FILE case by case and puts their earlier values back at the
 * end.
 */
#include "testsupport/scratch_server.h"

#include "db/jettypes.h"

#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <optional>

namespace {

// One value from a query through libpq, or nullopt when the connection or query fails.
std::optional<QString> Value(const QString& uri, const QString& sql)
{
    // PQconnectdb hands back a connection object even when connecting fails, so it is finished
    // below on every path.
    PGconn* c = PQconnectdb(uri.toUtf8().constData());
    std::optional<QString> out;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        // Only a result of exactly one row gives a value; a failed query, like a failed
        // connection, gives nullopt.
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
            out = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
    }
    PQfinish(c);
    return out;
}

bool DatabaseExists(const QString& name)
{
    // Asks the maintenance database, since the scratch database may be gone; a count of "1" means
    // it exists.
    return Value(testsupport::ServerMaintenanceUri(),
                 QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = '%1'").arg(name))
           == QStringLiteral("1");
}

TEST(ScratchServerDatabase, FreshDatabaseWritableAndDroppedAtItsEnd)
{
    QString name;
    // Opened inside the block and finished only after the check below, so the drop has to succeed
    // with this connection still in place.
    PGconn* left = nullptr;
    {
        testsupport::ScratchServerDatabase a, b;
        name = a.name();
        EXPECT_NE(a.name(), b.name());
        EXPECT_TRUE(DatabaseExists(a.name()));
        EXPECT_EQ(Value(a.uri(), "SELECT current_database()"), a.name());
        EXPECT_EQ(Value(a.uri(), "SELECT COUNT(*) FROM pg_tables WHERE schemaname = 'public'"), "0");

        testsupport::ExecOnServer(a.uri(), "CREATE TABLE t (x integer)");
        testsupport::ExecOnServer(a.uri(), "INSERT INTO t VALUES (7)");
        EXPECT_EQ(Value(a.uri(), "SELECT x FROM t"), "7");
        EXPECT_EQ(Value(b.uri(), "SELECT COUNT(*) FROM pg_tables WHERE tablename = 't'"), "0")
            << "each test's database is its own";
        // A failing statement must throw db::DbError and not pass unnoticed.
        EXPECT_THROW(testsupport::ExecOnServer(a.uri(), "INSERT INTO nosuch VALUES (1)"), db::DbError);

        // A connection left open (a test's, or a killed station's) does not keep the database.
        left = PQconnectdb(a.uri().toUtf8().constData());
        ASSERT_EQ(PQstatus(left), CONNECTION_OK);
    }
    EXPECT_FALSE(DatabaseExists(name));
    PQfinish(left);
}

TEST(ScratchServerDatabase, ServerFoundFromVariableThenFile)
{
    // Saved before the cases change them; a null QByteArray means the variable was unset.
    const QByteArray savedUri = qgetenv("CV_PG_URI"), savedFile = qgetenv("CV_PG_URI_FILE");
    QTemporaryDir dir;
    const QString file = dir.filePath("uri");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file's line ends in a newline that the expected URI lacks, so the value read from the
    // file must come back without it.
    f.write("postgresql://u@127.0.0.1:5999/postgres\n");
    f.close();

    // A set CV_PG_URI wins; an unset or empty one falls back to the file, and a missing file gives
    // an empty URI.
    struct Case {
        const char* uriVar;  // nullptr: unset
        QString fileVar;
        QString expected;
    } cases[] = {
        {"postgresql://hand@db.example/postgres", file, "postgresql://hand@db.example/postgres"},
        {nullptr, file, "postgresql://u@127.0.0.1:5999/postgres"},
        {"", file, "postgresql://u@127.0.0.1:5999/postgres"},
        {nullptr, dir.filePath("none"), ""},
    };
    for (const Case& c : cases) {
        if (c.uriVar)
            qputenv("CV_PG_URI", c.uriVar);
        else
            qunsetenv("CV_PG_URI");
        qputenv("CV_PG_URI_FILE", c.fileVar.toUtf8());
        EXPECT_EQ(testsupport::ServerMaintenanceUri(), c.expected) << (c.uriVar ? c.uriVar : "(unset)");
        if (c.expected.isEmpty()) {
            // With no server found, building a scratch database must throw.
            EXPECT_THROW(testsupport::ScratchServerDatabase(), db::DbError);
        }
    }
    // Puts each variable back as saved, unsetting it when it was unset before, so later tests see
    // the same environment.
    auto restore = [](const char* name, const QByteArray& v) {
        if (v.isNull())
            qunsetenv(name);
        else
            qputenv(name, v);
    };
    restore("CV_PG_URI", savedUri);
    restore("CV_PG_URI_FILE", savedFile);
}

} // namespace
