// The backup of a company database on a server: a dump of one moment, checked by restoring it
// before an archive generation is replaced, against the tests' own PostgreSQL server.
#include "maintenance/backup.h"
#include "maintenance/tests/archive_names.h"
#include "maintenance/tests/office_role.h"
#include "maintenance/tests/restore_then.h"

#include "db/db.h"
#include "despatch/joblist.h"
#include "schema/serverdb.h"
#include "sys/system.h"
#include "testsupport/company_fixture.h"
#include "testsupport/scratch_server.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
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

// Marks a database as a run of the company would have marked its scratch database: as a run
// killed after making it leaves it.
void markAsScratch(const QString& uri, const QString& company)
{
    const QString name = schema::ServerDatabaseName(uri);
    schema::ServerSession s(schema::WithServerDatabase(uri, QStringLiteral("postgres")));
    s.Exec(s.Value(QStringLiteral("SELECT format('COMMENT ON DATABASE %I IS %L', $1::text, $2::text)"),
                   {name, BackupCheckMark(name, schema::ServerDatabaseName(company))}));
}

// Each run makes its scratch database and clears the leftovers of runs that are gone: one whose
// run is alive (its lock held) stays, one of a killed run (its mark there, no lock) goes, and
// what no run marked stays whatever its name: one named like a scratch database, the single one
// an earlier version made, another company's, its name beginning alike.
TEST(BackupCheckScratchDatabases, OnlyMarkedLeftoversOfRunsThatAreGoneGo)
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
    const QString unmarked = BackupCheckDatabase(company);
    const QString earlier = schema::WithServerDatabase(company, schema::ServerDatabaseName(company) + QStringLiteral("_backup_check"));
    const QString other = BackupCheckDatabase(otherCompany);
    drop.uris << killed << unmarked << earlier << other;
    for (const QString& uri : {killed, unmarked, earlier, other})
        makeDatabase(uri);
    markAsScratch(killed, company);
    markAsScratch(other, otherCompany);
    // Not the company's mark: one run's mark on another name is no proof either.
    markAsScratch(unmarked, otherCompany);
    auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    const QString unmarkedName = schema::ServerDatabaseName(unmarked);
    {
        BackupCheckScratch live(company);
        EXPECT_EQ(checkDatabases(company), sorted({schema::ServerDatabaseName(live.uri()), unmarkedName}));
        EXPECT_TRUE(serverDatabaseExists(earlier)) << "an earlier version's is not taken on its name";
        makeDatabase(killed);
        markAsScratch(killed, company);
        {
            BackupCheckScratch next(company);
            EXPECT_NE(next.uri(), live.uri());
            EXPECT_EQ(checkDatabases(company),
                      sorted({schema::ServerDatabaseName(live.uri()), schema::ServerDatabaseName(next.uri()), unmarkedName}))
                << "the live run's is kept, the killed run's dropped";
        }
        EXPECT_EQ(checkDatabases(company), sorted({schema::ServerDatabaseName(live.uri()), unmarkedName}));
    }
    EXPECT_EQ(checkDatabases(company), QStringList({unmarkedName}));
    EXPECT_TRUE(serverDatabaseExists(earlier));
    EXPECT_TRUE(serverDatabaseExists(other)) << "another company's scratch database is its own";
}

// The company's own scratch databases on the server now: named with its prefix and carrying the
// mark of a backup run.
QStringList markedScratches(const QString& company)
{
    QStringList out;
    for (const QString& name : checkDatabases(company)) {
        schema::ServerSession s(schema::WithServerDatabase(company, QStringLiteral("postgres")));
        if (s.Value(QStringLiteral("SELECT coalesce(shobj_description(oid, 'pg_database'), '') FROM pg_database WHERE datname = $1"),
                    {name}) == BackupCheckMark(name, schema::ServerDatabaseName(company)))
            out << name;
    }
    return out;
}

// A backup's check makes and drops only databases of its own. Beside three companies (one whose
// name is 40 letters, 16 of them of two bytes; one of exactly 63 bytes; one short) the office
// keeps databases that no backup made, named like a backup copy and like the check's scratch
// databases of this version and the earlier one, made by the office's own role, one of them with
// a user at work in it. A backup of each company by that role keeps every one with its rows and
// its session, and leaves no scratch database of its own.
TEST(ServerBackupBesideOtherDatabases, EachKeepsItsRowsAndItsSessions)
{
    OfficeRole office;
    const QString tag = randomTag(6);
    const QString e(QChar(0x00E9));
    QString full = QStringLiteral("f") + tag;
    while (full.toUtf8().size() < 63)
        full += e;
    const QString companies[] = {e.repeated(16) + QStringLiteral("skips_yard_") + tag + QStringLiteral("_year24"), full,
                                 QStringLiteral("acme_") + tag};
    ASSERT_EQ(companies[0].size(), 40);
    ASSERT_EQ(companies[0].toUtf8().size(), 56);
    ASSERT_EQ(full.toUtf8().size(), 63);
    for (const QString& name : companies) {
        SCOPED_TRACE(name.toStdString());
        const QString company = office.make(name, 3);
        const QString prefix = BackupCheckPrefix(company);
        struct Other {
            QString name;
            bool atWork;
        };
        const Other named[] = {
            {name + QStringLiteral("_backup"), false},
            {name + QStringLiteral("_backup_check"), false},
            {name.left(40) + QStringLiteral("_backup_check"), true},
            {prefix + QStringLiteral("abcdefghij"), false},
            {prefix + QStringLiteral("zzzzzzzzzz"), true},
        };
        std::vector<QString> others;
        std::vector<std::unique_ptr<schema::ServerSession>> atWork;
        for (const Other& o : named) {
            // Only a name the server keeps whole can be made: a longer one would name another.
            if (o.name.toUtf8().size() > 63 || std::find(others.begin(), others.end(), o.name) != others.end())
                continue;
            office.make(o.name, 1000);
            others.push_back(o.name);
            if (o.atWork) {
                atWork.push_back(std::make_unique<schema::ServerSession>(office.uri(o.name)));
                atWork.back()->Exec(QStringLiteral("BEGIN"));
                atWork.back()->Exec(QStringLiteral("UPDATE t SET g = g"));
            }
        }
        ASSERT_GE(others.size(), 2u);

        QTemporaryDir dir;
        QString left;
        EXPECT_EQ(DumpServerDatabase(company, dir.filePath(QStringLiteral("cv.pgdump")), &left), QString());
        EXPECT_EQ(left, QString());
        for (const QString& o : others) {
            try {
                EXPECT_EQ(schema::ServerSession(office.uri(o)).Value(QStringLiteral("SELECT count(*) FROM t")), "1000") << o.toStdString();
            } catch (const db::DbError& err) {
                ADD_FAILURE() << o.toStdString() << " is gone: " << err.what();
            }
        }
        for (auto& session : atWork) {
            try {
                EXPECT_EQ(session->Value(QStringLiteral("SELECT count(*) FROM t")), "1000");
                session->Exec(QStringLiteral("COMMIT"));
            } catch (const db::DbError& err) {
                ADD_FAILURE() << "a user's session was ended: " << err.what();
            }
        }
        EXPECT_EQ(markedScratches(company), QStringList()) << "the run's own is dropped";
        EXPECT_EQ(schema::ServerSession(company).Value(QStringLiteral("SELECT count(*) FROM t")), "3");
    }

    // One byte more than the server keeps, and the server would take the 63-byte company for it:
    // nothing is asked of the server.
    QTemporaryDir dir;
    const QString refused = DumpServerDatabase(office.uri(full + QLatin1Char('b')), dir.filePath(QStringLiteral("cv.pgdump")));
    EXPECT_TRUE(refused.contains(QStringLiteral("is 64 bytes long"))) << refused.toStdString();
}

// Lets the server's autovacuum look at every database each second while it lives (its default is
// a minute), so that a worker comes to a new database within moments.
struct BriskAutovacuum {
    BriskAutovacuum()
    {
        testsupport::ExecOnServer(testsupport::ServerMaintenanceUri(), QStringLiteral("ALTER SYSTEM SET autovacuum_naptime = 1"));
        testsupport::ExecOnServer(testsupport::ServerMaintenanceUri(), QStringLiteral("SELECT pg_reload_conf()"));
    }
    ~BriskAutovacuum()
    {
        testsupport::ExecOnServer(testsupport::ServerMaintenanceUri(), QStringLiteral("ALTER SYSTEM RESET autovacuum_naptime"));
        testsupport::ExecOnServer(testsupport::ServerMaintenanceUri(), QStringLiteral("SELECT pg_reload_conf()"));
    }
};

// A company with a table autovacuum works on slowly once it is loaded anew: its check's restore
// gives autovacuum work that lasts well past the check.
QString companyAutovacuumWorksIn(const OfficeRole& office, const QString& name)
{
    const QString company = office.make(name, 3);
    schema::ServerSession s(company);
    s.Exec(QStringLiteral("CREATE TABLE bulk (id integer, filler text) WITH (autovacuum_vacuum_cost_delay = 100, "
                          "autovacuum_vacuum_cost_limit = 1, autovacuum_vacuum_insert_threshold = 1, "
                          "autovacuum_vacuum_insert_scale_factor = 0, autovacuum_analyze_threshold = 1, "
                          "autovacuum_analyze_scale_factor = 0)"));
    s.Exec(QStringLiteral("INSERT INTO bulk SELECT g, repeat('x', 400) FROM generate_series(1, 20000) g"));
    // The company's own table needs nothing of autovacuum: its workers are free for the check's.
    s.Exec(QStringLiteral("VACUUM ANALYZE bulk"));
    return company;
}

// A role that is no superuser drops its scratch database at the end of its check while
// autovacuum works in it (FORCE may not end autovacuum's workers for such a role; a plain drop
// asks them to stop).
TEST(ServerBackupAsAnOfficeRole, DropsItsScratchDatabaseWhileAutovacuumWorksInIt)
{
    OfficeRole office;
    const BriskAutovacuum brisk;
    const QString company = companyAutovacuumWorksIn(office, QStringLiteral("vacuumed_") + randomTag(6));
    // The check goes on only once autovacuum is at work in its database.
    const RestoreThen restore(QStringLiteral(
        "i=0\n"
        "while [ $i -lt 1200 ]; do\n"
        "  n=$(psql \"$super\" -qAtc \"SELECT count(*) FROM pg_stat_activity WHERE datname = '$name' AND backend_type = 'autovacuum worker'\") || exit 4\n"
        "  if [ \"$n\" != 0 ]; then echo \"$name\" >\"$(dirname \"$0\")/seen\"; exit 0; fi\n"
        "  sleep 0.1; i=$((i + 1))\n"
        "done\n"
        "echo 'no autovacuum worker came to the check database' >&2\n"
        "exit 3\n"));
    QTemporaryDir dir;
    QString left;
    EXPECT_EQ(DumpServerDatabase(company, dir.filePath(QStringLiteral("cv.pgdump")), &left), QString());
    EXPECT_EQ(left, QString());
    EXPECT_TRUE(QFileInfo::exists(restore.folder() + QStringLiteral("/seen"))) << "autovacuum was at work";
    EXPECT_EQ(checkDatabases(company), QStringList());
}

// A scratch database the run cannot drop (a superuser's session in it, which the office's role may
// not end) is told, the backup standing; the next backup of the company drops it.
TEST(ServerBackupAsAnOfficeRole, AScratchDatabaseLeftIsToldAndTheNextBackupDropsIt)
{
    OfficeRole office;
    const QString company = office.make(QStringLiteral("held_") + randomTag(6), 3);
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("cv.pgdump"));
    QString left;
    {
        const RestoreThen restore(QStringLiteral(
            "psql \"${super%/*}/$name\" -qAtc 'SELECT pg_sleep(300)' >/dev/null 2>&1 &\n"
            "i=0\n"
            "while [ $i -lt 600 ]; do\n"
            "  n=$(psql \"$super\" -qAtc \"SELECT count(*) FROM pg_stat_activity WHERE datname = '$name' AND query LIKE '%pg_sleep(300)%'\")\n"
            "  [ \"$n\" = 1 ] && exit 0\n"
            "  sleep 0.1; i=$((i + 1))\n"
            "done\n"
            "exit 3\n"));
        EXPECT_EQ(DumpServerDatabase(company, dump, &left), QString()) << "the dump is made and checked";
    }
    const QStringList held = checkDatabases(company);
    ASSERT_EQ(held.size(), 1);
    EXPECT_TRUE(left.startsWith(QStringLiteral("The backup check's scratch database %1 on the server could not be dropped (").arg(held.at(0))))
        << left.toStdString();
    EXPECT_TRUE(left.endsWith(QStringLiteral("The next backup of the company drops it."))) << left.toStdString();
    testsupport::ExecOnServer(testsupport::ServerMaintenanceUri(),
                              QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '%1'").arg(held.at(0)));

    QString again;
    EXPECT_EQ(DumpServerDatabase(company, dump, &again), QString());
    EXPECT_EQ(again, QString());
    EXPECT_EQ(checkDatabases(company), QStringList()) << "the next backup dropped what the last one left";
}

// A leftover of a run that is gone which the server will not let this run drop is told: named,
// with what the server said and where the README says how to remove it by hand. The check stands
// and the leftover stays as it is. One another role made ("must be owner"), one of the office's
// own that a superuser's session is in ("being accessed by other users"). Only the program's
// error output said so.
TEST(ServerBackupAsAnOfficeRole, ALeftoverItMayNotDropIsToldWithTheReadmesAdvice)
{
    OfficeRole office;
    const QString company = office.make(QStringLiteral("leftover_") + randomTag(6), 3);
    const QString super = testsupport::ServerMaintenanceUri();
    const QString anothers = schema::ServerDatabaseName(BackupCheckDatabase(company));
    struct DropAtEnd {
        QString super, name;
        ~DropAtEnd()
        {
            testsupport::ExecOnServer(super, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        }
    } dropAnothers{super, anothers};
    makeDatabase(schema::WithServerDatabase(super, anothers));
    markAsScratch(schema::WithServerDatabase(super, anothers), company);
    const QString heldUri = BackupCheckDatabase(company);
    const QString held = schema::ServerDatabaseName(heldUri);
    makeDatabase(heldUri);
    markAsScratch(heldUri, company);
    const schema::ServerSession superuserInIt(schema::WithServerDatabase(super, held));

    QTemporaryDir dir;
    QString left;
    EXPECT_EQ(DumpServerDatabase(company, dir.filePath(QStringLiteral("cv.pgdump")), &left), QString()) << "the dump is made and checked";
    const QStringList lines = left.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 2) << left.toStdString();
    for (const auto& [name, said] : {std::pair{anothers, QStringLiteral("must be owner of database")},
                                     std::pair{held, QStringLiteral("is being accessed by other users")}}) {
        SCOPED_TRACE(said.toStdString());
        const QStringList told = lines.filter(QStringLiteral("The backup check's scratch database %1 on the server, left by an "
                                                             "earlier run, could not be dropped (").arg(name));
        ASSERT_EQ(told.size(), 1) << left.toStdString();
        EXPECT_TRUE(told.first().contains(said)) << told.first().toStdString();
        EXPECT_TRUE(told.first().endsWith(QStringLiteral("The README, under Backups, tells how an administrator removes a leftover "
                                                         "scratch database by hand, and what to do when the server refuses the drop.")))
            << told.first().toStdString();
    }
    QStringList both{anothers, held};
    both.sort();
    EXPECT_EQ(markedScratches(company), both) << "both stay as they were";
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
    // once the dump has ended, or after two minutes, which only a dump that waits for it reaches.
    std::atomic<bool> remade{false}, done{false}, heldOn{false};
    std::thread station([&] {
        auto d = db::Database::Open(co.cvPath());
        db::Transaction tx(*d);
        // As the rebuild starts (BuildDespatchList, which keeps the busy pointer of the main thread).
        d->Execute(QStringLiteral("DROP TABLE DM_STN1"));
        d->Execute(QStringLiteral("SELECT * INTO DM_STN1 FROM So WHERE SoNo = 0"));
        remade = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        heldOn = done.load();
        tx.Commit();
        d->Close();
    });
    while (!remade)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    QTemporaryDir dir;
    const QString dump = dir.filePath(QStringLiteral("cv.pgdump"));
    const QString problem = DumpServerDatabase(co.cvPath(), dump);
    done = true;
    station.join();
    ASSERT_EQ(problem, QString());
    EXPECT_TRUE(heldOn) << "the dump waited for the station";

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
