// Server database names and the making and emptying of a company's database on the tests' own
// PostgreSQL server.
#include "schema/serverdb.h"

#include "db/database.h"
#include "db/jettypes.h"
#include "testsupport/scratch_server.h"

#include <QUrl>
#include <functional>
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

// A server that cannot be reached (nothing listens on port 1) is named by host and port, and a
// call that goes through the server's maintenance database says what it asked there: the user
// named only the company's database.
TEST(ServerDatabase, AServerNotReachedIsNamedWithWhatWasAsked)
{
    const QString down = "postgresql://office@127.0.0.1:1/skips";
    struct Case {
        const char* call;
        std::function<void()> run;
        QString says;
    };
    const QString maintenance = " (through the server's maintenance database postgres): ";
    const Case cases[] = {
        {"session", [&] { ServerSession s(down); }, "Cannot connect to the server database skips on the server at 127.0.0.1, port 1: "},
        {"exists", [&] { ServerDatabaseExists(down); },
         "Cannot connect to the server at 127.0.0.1, port 1, to see whether the database skips is there" + maintenance},
        {"create", [&] { CreateServerDatabase(down); }, "Cannot connect to the server at 127.0.0.1, port 1, to make the database skips" + maintenance},
        {"drop", [&] { DropServerDatabase(down); }, "Cannot connect to the server at 127.0.0.1, port 1, to drop the database skips" + maintenance},
        {"prepare", [&] { PrepareEmptyServerDatabase(down); },
         "Cannot connect to the server at 127.0.0.1, port 1, to see whether the database skips is there" + maintenance},
        {"unfinished", [&] { UnfinishedCopy(down); }, "Cannot connect to the server database skips on the server at 127.0.0.1, port 1: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        try {
            c.run();
            ADD_FAILURE() << "reached";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().startsWith(c.says)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Connection refused")) << "the server's own reason follows";
        }
    }
}

// A database a copy went into and did not finish says so, naming the copy to run again as it is
// typed, quoted where a shell needs it; one without the mark says nothing.
TEST(ServerDatabase, ACopyThatDidNotFinishNamesTheCopyToRunAgain)
{
    testsupport::ScratchServerDatabase sdb;
    EXPECT_EQ(UnfinishedCopy(sdb.uri()), "");
    const QString uri = sdb.uri();
    const QString head = "The copy of a company into the server database " + sdb.name() + " did not finish: ";
    struct Case {
        QString source; // "" : a mark that names none
        QString runAgain;
    };
    const Case cases[] = {
        {"/srv/skips/co1/cv.mdb", "Run that cvmove again, from the file /srv/skips/co1/cv.mdb to this database (cvmove /srv/skips/co1/cv.mdb " + uri + ")"},
        {"/srv/Skip Co's/cv.mdb", "Run that cvmove again, from the file /srv/Skip Co's/cv.mdb to this database (cvmove '/srv/Skip Co'\\''s/cv.mdb' " + uri + ")"},
        {"postgresql://office@old/skips", "Run that cvmove again, from the server database postgresql://office@old/skips to this database (cvmove postgresql://office@old/skips " + uri + ")"},
        {"", "Run that cvmove again, from the company's file to this database (cvmove <the company's file> " + uri + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        if (c.source.isEmpty())
            ServerSession(uri).Exec(QStringLiteral("CREATE SCHEMA ") + kUnfinishedCopyMark);
        else
            MarkCopyUnfinished(uri, c.source);
        const QString said = UnfinishedCopy(uri);
        EXPECT_TRUE(said.startsWith(head)) << said.toStdString();
        EXPECT_TRUE(said.contains(c.runAgain)) << said.toStdString();
        {
            ServerSession s(uri);
            EXPECT_TRUE(ServerTableCounts(s).empty()) << "the mark holds nothing";
        }
        ServerSession(uri).Exec(QStringLiteral("DROP SCHEMA ") + kUnfinishedCopyMark);
        EXPECT_EQ(UnfinishedCopy(uri), "");
    }
}

// A database name longer than the server keeps (63 bytes) is cut short by the server, to the name
// of another database: here a company's of exactly 63 bytes, letters of two bytes among them. No
// routine hands such a name over: each refuses it, naming its length, before any statement, and
// the company its name begins with keeps its rows.
TEST(ServerDatabase, ANameLongerThanTheServerKeepsIsRefusedBeforeAnyStatement)
{
    testsupport::ScratchServerDatabase sdb;
    QString name = sdb.name() + QLatin1Char('_');
    while (name.toUtf8().size() < 62)
        name += QChar(0x00E9);
    if (name.toUtf8().size() < 63)
        name += QLatin1Char('a');
    ASSERT_EQ(name.toUtf8().size(), 63);
    const QString company = WithServerDatabase(sdb.uri(), name);
    struct Drop {
        QString uri;
        ~Drop() { DropServerDatabase(uri); }
    } drop{company};
    CreateServerDatabase(company);
    ServerSession(company).Exec("CREATE TABLE \"So\" AS SELECT 7 AS \"SoNo\"");
    auto rows = [&] { return ServerSession(company).Value("SELECT count(*) FROM \"So\""); };

    struct Case {
        const char* call;
        std::function<void(const QString&)> run;
    };
    const Case cases[] = {
        {"session", [](const QString& uri) { ServerSession s(uri); }},
        {"data layer", [](const QString& uri) { db::Database::Open(uri); }},
        {"exists", [](const QString& uri) { ServerDatabaseExists(uri); }},
        {"create", [](const QString& uri) { CreateServerDatabase(uri); }},
        {"prepare", [](const QString& uri) { PrepareEmptyServerDatabase(uri); }},
        {"clear", [](const QString& uri) { ClearServerDatabase(uri); }},
        {"mark", [](const QString& uri) { MarkCopyUnfinished(uri, "/srv/skips/co1/cv.mdb"); }},
        {"drop", [](const QString& uri) { DropServerDatabase(uri); }},
    };
    for (const QString& longer : {name + QLatin1Char('b'), name + QChar(0x00E9)}) {
        const QString uri = WithServerDatabase(sdb.uri(), longer);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.call) + ", " + std::to_string(longer.toUtf8().size()) + " bytes");
            try {
                c.run(uri);
                ADD_FAILURE() << "handed to the server";
            } catch (const db::DbError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("is %1 bytes long").arg(longer.toUtf8().size())))
                    << e.message().toStdString();
            }
            EXPECT_EQ(rows(), "1") << "the company whose name it begins with is as it was";
        }
    }
    EXPECT_EQ(UnfinishedCopy(company), "");
}

} // namespace
