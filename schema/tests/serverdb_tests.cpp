// Server database names and the making and emptying of a company's database on the tests' own
// PostgreSQL server.
#include "schema/serverdb.h"

#include "db/jettypes.h"
#include "testsupport/scratch_server.h"

#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace schema;

TEST(ServerNames, AreTakenApartWithoutLosingTheServer)
{
    const QString uri = "postgresql://corvane@dbhost:5433/north?sslmode=require&application_name=cv";
    EXPECT_EQ(ServerDatabaseName(uri), "north");
    const QString other = WithServerDatabase(uri, "north_backup_check");
    EXPECT_EQ(ServerDatabaseName(other), "north_backup_check");
    const QUrl url(other);
    EXPECT_EQ(url.host(), "dbhost");
    EXPECT_EQ(url.port(), 5433);
    EXPECT_EQ(url.userName(), "corvane");
    EXPECT_EQ(url.query(), "sslmode=require&application_name=cv");
    EXPECT_NO_THROW(CheckNoPassword(uri));
    EXPECT_THROW(CheckNoPassword("postgresql://corvane:secret@dbhost/north"), db::DbError);
    EXPECT_THROW(CheckNoPassword("postgresql://dbhost/north?password=secret"), db::DbError);
}

// A database for a company is made when missing, taken when empty and refused when it holds
// tables; emptied again, it holds nothing made in it.
TEST(ServerDatabase, IsMadeTakenOrRefusedAndEmptiedAgain)
{
    testsupport::ScratchServerDatabase sdb;
    const QString fresh = WithServerDatabase(sdb.uri(), sdb.name() + "_new");
    struct Drop {
        QString uri;
        ~Drop() { DropServerDatabase(uri); }
    } drop{fresh};
    EXPECT_FALSE(ServerDatabaseExists(fresh));
    EXPECT_TRUE(PrepareEmptyServerDatabase(fresh)) << "made";
    EXPECT_TRUE(ServerDatabaseExists(fresh));
    EXPECT_THROW(CreateServerDatabase(fresh), db::DbError) << "there already";
    EXPECT_FALSE(PrepareEmptyServerDatabase(sdb.uri())) << "taken as it is";

    {
        ServerSession s(sdb.uri());
        s.Exec("CREATE SCHEMA main");
        s.Exec("CREATE TABLE main.\"Lorries\" (\"Reg\" text)");
        s.Exec("INSERT INTO main.\"Lorries\" VALUES ($1)", {"AB12 CDE"});
        s.Exec("CREATE TABLE public.t (x integer)");
        const auto counts = ServerTableCounts(s);
        ASSERT_EQ(counts.size(), 2u);
        EXPECT_EQ(counts[0], std::make_pair(QString("\"main\".\"Lorries\""), 1LL));
        EXPECT_EQ(counts[1], std::make_pair(QString("\"public\".\"t\""), 0LL));
    }
    try {
        PrepareEmptyServerDatabase(sdb.uri());
        ADD_FAILURE() << "a database holding tables was taken";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("is not empty (it holds 2 tables, \"main\".\"Lorries\" among them)"))
            << e.message().toStdString();
    }
    ClearServerDatabase(sdb.uri());
    ServerSession s(sdb.uri());
    EXPECT_TRUE(ServerTableCounts(s).empty());
    EXPECT_EQ(s.Value("SELECT count(*) FROM pg_namespace WHERE nspname IN ('main', 'public')"), "1");
    DropServerDatabase(fresh);
    EXPECT_FALSE(ServerDatabaseExists(fresh));
}

} // namespace
