// The backup of a company database on a server: a dump of one moment, checked by restoring it
// before an archive generation is replaced, against the tests' own PostgreSQL server.
#include "maintenance/backup.h"
#include "maintenance/tests/archive_names.h"

#include "db/db.h"
#include "despatch/joblist.h"
#include "schema/serverdb.h"
#include "sys/system.h"
#include "testsupport/company_fixture.h"
#include "testsupport/scratch_server.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <zip.h>

using namespace maintenance;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString withPassword(const QString& uri)
{
    QUrl url(uri);
    url.setPassword(QStringLiteral("secret"));
    return url.toString();
}

bool serverDatabaseExists(const QString& uri)
{
    schema::ServerSession s(schema::WithServerDatabase(uri, QStringLiteral("postgres")));
    return s.Value(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"),
                   {schema::ServerDatabaseName(uri)}) == QLatin1String("1");
}

// The check's scratch databases of the company uri names that are on the server.
QStringList checkDatabases(const QString& uri)
{
    schema::ServerSession s(schema::WithServerDatabase(uri, QStringLiteral("postgres")));
    QStringList out;
    for (const QStringList& row : s.Rows(QStringLiteral("SELECT datname FROM pg_database WHERE left(datname, length($1::text)) = $1::text ORDER BY 1"),
                                         {BackupCheckPrefix(uri)}))
        out << row.at(0);
    return out;
}

void makeDatabase(const QString& uri)
{
    schema::ServerSession s(schema::WithServerDatabase(uri, QStringLiteral("postgres")));
    s.Exec(QStringLiteral("CREATE DATABASE %1").arg(s.Quote(schema::ServerDatabaseName(uri))));
}

// A small company-shaped database on the server: a table with awkward values, an empty one and a
// counter that has moved on.
class ServerBackupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        schema::ServerSession s(sdb.uri());
        s.Exec(QStringLiteral("CREATE TABLE \"So\" (\"SoNo\" serial PRIMARY KEY, \"Name\" varchar(50), \"Notes\" text)"));
        s.Exec(QStringLiteral("CREATE TABLE \"Empty\" (\"X\" integer)"));
        s.Exec(QStringLiteral("INSERT INTO \"So\" (\"Name\", \"Notes\") VALUES ('O''Brien', NULL), ('£ and ;', 'two\nlines')"));
        s.Exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('\"So\"', 'SoNo'), 900)"));
    }
    testsupport::ScratchServerDatabase sdb;
    QTemporaryDir dir;
};

// What the README tells a user to do with an archive's dump: a new empty database, pg_restore into
// it. The rows, the NULL and the counter are as they were at the backup.
TEST_F(ServerBackupTest, DumpRestoresByTheDocumentedCommandsToTheSameRows)
{
    const QString dump = dir.filePath(QStringLiteral("cv.pgdump"));
    ASSERT_EQ(DumpServerDatabase(sdb.uri(), dump), QString());
    EXPECT_EQ(checkDatabases(sdb.uri()), QStringList()) << "the check's scratch database is dropped";

    testsupport::ScratchServerDatabase restored;
    const sys::ProgramRun run = sys::RunProgram(
        QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + restored.uri(), dump});
    ASSERT_TRUE(run.ok()) << run.output.toStdString() << run.error.toStdString();
    schema::ServerSession s(restored.uri());
    const auto rows = s.Rows(QStringLiteral("SELECT \"SoNo\", \"Name\", coalesce(\"Notes\", '<null>') FROM \"So\" ORDER BY 1"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], QStringList({"1", "O'Brien", "<null>"}));
    EXPECT_EQ(rows[1], QStringList({"2", "£ and ;", "two\nlines"}));
    s.Exec(QStringLiteral("INSERT INTO \"So\" (\"Name\") VALUES ('next')"));
    EXPECT_EQ(s.Value(QStringLiteral("SELECT max(\"SoNo\") FROM \"So\"")), "901") << "the counter goes on";
    EXPECT_EQ(s.Value(QStringLiteral("SELECT count(*) FROM \"Empty\"")), "0");
}

// The check fails for a dump that does not restore or does not hold what the database held at its
// moment, says why, and leaves no scratch database behind.
TEST_F(ServerBackupTest, CheckRefusesADumpThatDoesNotMatch)
{
    const QString dump = dir.filePath(QStringLiteral("cv.pgdump"));
    ASSERT_EQ(DumpServerDatabase(sdb.uri(), dump), QString());
    const QString garbage = dir.filePath(QStringLiteral("garbage.pgdump"));
    QFile g(garbage);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(readFile(dump).left(200));
    g.close();
    schema::ServerSession s(sdb.uri());
    auto counts = schema::ServerTableCounts(s);
    ASSERT_EQ(counts.size(), 2u);
    struct Case {
        const char* name;
        QString file;
        std::vector<std::pair<QString, long long>> counts;
        const char* problem;
    };
    auto moreRows = counts;
    moreRows[1].second += 1;
    auto extraTable = counts;
    extraTable.emplace_back(QStringLiteral("\"public\".\"Lost\""), 0);
    const Case cases[] = {
        {"as counted", dump, counts, ""},
        {"a row short", dump, moreRows, "The restored dump has 2 rows in \"public\".\"So\" instead of 3"},
        {"a table short", dump, extraTable, "The restored dump lacks the table \"public\".\"Lost\""},
        {"cut short", garbage, counts, "The dump does not restore"},
    };
    for (const Case& c : cases) {
        const QString problem = CheckServerDump(sdb.uri(), c.file, c.counts);
        if (*c.problem)
            EXPECT_TRUE(problem.startsWith(c.problem)) << c.name << ": " << problem.toStdString();
        else
            EXPECT_EQ(problem, QString()) << c.name;
        EXPECT_EQ(checkDatabases(sdb.uri()), QStringList()) << c.name;
    }
}

// Every run's scratch database has a name of its own, within the server's 63 bytes, beginning with
// its company's prefix, which no other company shares, even one whose name begins alike.
TEST(BackupCheckNames, AreEachRunsOwnAndTheCompanys)
{
    const QString server = QStringLiteral("postgresql://office@dbserver:5432/skips");
    const QString first = BackupCheckDatabase(server);
    EXPECT_NE(first, BackupCheckDatabase(server));
    EXPECT_TRUE(schema::ServerDatabaseName(first).startsWith(BackupCheckPrefix(server))) << first.toStdString();
    EXPECT_TRUE(BackupCheckPrefix(server).startsWith(QStringLiteral("skips_")));

    // 63 bytes, its 24th byte inside a character: the cut falls before it.
    const QString longest = QLatin1Char('a') + QString(QChar(0x00FF)).repeated(31);
    const QString company = schema::WithServerDatabase(server, longest);
    EXPECT_LE(schema::ServerDatabaseName(BackupCheckDatabase(company)).toUtf8().size(), 63);
    EXPECT_TRUE(BackupCheckPrefix(company).startsWith(longest.left(12) + QLatin1Char('_'))) << BackupCheckPrefix(company).toStdString();
    const QString alike = schema::WithServerDatabase(server, longest.left(30) + QLatin1Char('b'));
    EXPECT_NE(BackupCheckPrefix(company), BackupCheckPrefix(alike));
    EXPECT_FALSE(BackupCheckPrefix(company).startsWith(BackupCheckPrefix(alike)));
}

// Each run makes its scratch database and clears the leftovers of runs that are gone: one whose
// run is alive (its lock held) stays, one of a killed run (no lock) and the single one an earlier
// version made go, and another company's stays, its name beginning alike.
TEST(BackupCheckScratchDatabases, OfLiveRunsStayLeftoversGo)
{
    testsupport::ScratchServerDatabase sdb;
    // Two companies whose names have their first 24 bytes alike.
    const QString company = schema::WithServerDatabase(sdb.uri(), sdb.name() + QStringLiteral("_north_yard_skips"));
    const QString otherCompany = schema::WithServerDatabase(sdb.uri(), sdb.name() + QStringLiteral("_north_yard_skips2"));
    ASSERT_EQ(schema::ServerDatabaseName(company).left(24), schema::ServerDatabaseName(otherCompany).left(24));
    struct Drop {
        QStringList uris;
        ~Drop()
        {
            for (const QString& uri : uris)
                testsupport::ExecOnServer(schema::WithServerDatabase(uri, QStringLiteral("postgres")),
                                          QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(schema::ServerDatabaseName(uri)));
        }
    } drop;
    drop.uris << company;
    makeDatabase(company);
    const QString killed = BackupCheckDatabase(company);
    const QString earlier = schema::WithServerDatabase(company, schema::ServerDatabaseName(company).left(40) + QStringLiteral("_backup_check"));
    const QString other = BackupCheckDatabase(otherCompany);
    drop.uris << killed << earlier << other;
    for (const QString& uri : {killed, earlier, other})
        makeDatabase(uri);
    {
        BackupCheckScratch live(company);
        EXPECT_EQ(checkDatabases(company), QStringList({schema::ServerDatabaseName(live.uri())}));
        EXPECT_FALSE(serverDatabaseExists(earlier));
        makeDatabase(killed);
        {
            BackupCheckScratch next(company);
            EXPECT_NE(next.uri(), live.uri());
            QStringList both{schema::ServerDatabaseName(live.uri()), schema::ServerDatabaseName(next.uri())};
            both.sort();
            EXPECT_EQ(checkDatabases(company), both) << "the live run's is kept, the killed run's dropped";
        }
        EXPECT_EQ(checkDatabases(company), QStringList({schema::ServerDatabaseName(live.uri())}));
    }
    EXPECT_EQ(checkDatabases(company), QStringList());
    EXPECT_TRUE(serverDatabaseExists(other)) << "another company's scratch database is its own";
}

// The archive holds the checked dump beside the files; a server database that cannot be dumped
// leaves the generation there was as it was. A name with a password in it is refused before any
// program sees it.
TEST_F(ServerBackupTest, ArchiveHoldsTheDumpAndAFailureKeepsTheOldGeneration)
{
    const QString file = dir.filePath(QStringLiteral("layout.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("a file beside the database");
    f.close();
    const QString archive = dir.filePath(QStringLiteral("cv01.crb"));
    std::vector<BackupEntry> entries{BackupEntry{"layout.txt", "layout.txt", file}, ServerBackupEntry(sdb.uri())};
    EXPECT_EQ(entries[1].entryName, sdb.name() + ".pgdump");
    const BackupOwner owner = CompanyBackupOwner(QStringLiteral("North Yard"), sdb.uri());
    ASSERT_EQ(WriteVerifiedArchive(archive, dir.filePath(QStringLiteral("work")), entries, owner), QString());
    EXPECT_EQ(ArchiveEntryNames(archive), QStringList({sdb.name() + ".pgdump", "layout.txt"}));
    const QByteArray before = readFile(archive);

    struct Case {
        const char* name;
        QString uri;
        const char* problem;
    };
    const Case cases[] = {
        {"no such database", schema::WithServerDatabase(sdb.uri(), QStringLiteral("cv_not_there")), "Cannot connect"},
        {"password in the name", withPassword(sdb.uri()), "The server name holds a password"},
    };
    for (const Case& c : cases) {
        BackupEntry bad = ServerBackupEntry(sdb.uri());
        bad.file = c.uri;
        const QString problem = WriteVerifiedArchive(archive, dir.filePath(QStringLiteral("work")), {entries[0], bad}, owner);
        EXPECT_TRUE(problem.contains(c.problem)) << c.name << ": " << problem.toStdString();
        EXPECT_FALSE(problem.contains(QStringLiteral("secret"))) << c.name;
        EXPECT_EQ(readFile(archive), before) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("work")))) << c.name;
    }
}

// A company on the server whose stations have made their own tables (a despatch list, a diary
// copy, notes) is dumped without them, and without reading them: a station part way through
// remaking its list holds its table until it commits, and the dump does not wait for it (the
// office would wait behind the station meanwhile). The restored dump holds every other table with
// its rows, the note templates among them.
TEST(ServerBackupOfACompany, LeavesTheStationsOwnTablesOutUnread)
{
    testsupport::TempCompany co(false, testsupport::Backend::Server);
    co.db().Execute("INSERT INTO Customers (CuRef) VALUES ('A1')");
    co.db().Execute("INSERT INTO So (SoNo, CuRef, [Date], DDate, Status) VALUES (7, 'A1', ?, ?, 5)",
                    {QDate::currentDate().toString("dd/MM/yyyy"), QDate::currentDate().toString("dd/MM/yyyy")});
    for (const char* station : {"STN1", "STN2"})
        despatch::BuildDespatchList(co.db(), QString::fromLatin1(station));
    co.db().Execute("SELECT * INTO dn_STN1 FROM dn_template");
    co.db().Execute("SELECT * INTO cn_STN1 FROM cn_template");
    co.db().Execute("SELECT * INTO DD_STN1 FROM So");
    {
        schema::ServerSession s(co.cvPath());
        QStringList own = schema::ServerStationTables(s);
        own.sort();
        EXPECT_EQ(own, QStringList({"\"main\".\"DD_STN1\"", "\"main\".\"DM_STN1\"", "\"main\".\"DM_STN2\"",
                                    "\"main\".\"cn_STN1\"", "\"main\".\"dn_STN1\""}));
    }

    // STN1 remaking its list: its transaction holds the table it dropped until it commits, here
    // after 15 seconds at most.
    std::atomic<bool> remade{false}, done{false};
    std::thread station([&] {
        auto d = db::Database::Open(co.cvPath());
        db::Transaction tx(*d);
        // As the rebuild starts (BuildDespatchList, which keeps the busy pointer of the main thread).
        d->Execute(QStringLiteral("DROP TABLE DM_STN1"));
        d->Execute(QStringLiteral("SELECT * INTO DM_STN1 FROM So WHERE SoNo = 0"));
        remade = true;
        for (int i = 0; i < 1500 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        tx.Commit();
        d->Close();
    });
    while (!remade)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("cv.pgdump"));
    QElapsedTimer took;
    took.start();
    const QString problem = DumpServerDatabase(co.cvPath(), dump);
    const qint64 ms = took.elapsed();
    done = true;
    station.join();
    ASSERT_EQ(problem, QString());
    EXPECT_LT(ms, 10000) << "the dump waited for the station";

    testsupport::ScratchServerDatabase restored;
    const sys::ProgramRun run = sys::RunProgram(
        QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("--dbname=") + restored.uri(), dump});
    ASSERT_TRUE(run.ok()) << run.output.toStdString() << run.error.toStdString();
    schema::ServerSession s(restored.uri());
    EXPECT_EQ(schema::ServerStationTables(s), QStringList());
    std::map<QString, long long> counts;
    for (const auto& [table, count] : schema::ServerTableCounts(s))
        counts[table] = count;
    EXPECT_EQ(counts["\"main\".\"SO\""], 1);
    EXPECT_EQ(counts["\"main\".\"Customers\""], 1);
    EXPECT_TRUE(counts.count("\"main\".\"dn_template\"") && counts.count("\"main\".\"cn_template\""))
        << "the note templates are the company's";
}

} // namespace
