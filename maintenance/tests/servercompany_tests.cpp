// A company whose database is on the tests' own PostgreSQL server: made from the program's own
// definitions, backed up through System Backup as a checked dump, compacted with VACUUM ANALYZE
// and brought up to date by Update Database, each as the user runs it.
#include "core/compact.h"
#include "core/globals.h"
#include "core/subsystems.h"
#include "db/db.h"
#include "maintenance/backup.h"
#include "maintenance/frmBackup.h"
#include "maintenance/tests/archive_names.h"
#include "maintenance/tests/filemode.h"
#include "maintenance/tests/office_role.h"
#include "maintenance/updatedb.h"
#include "schema/companydb.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "sys/settings.h"
#include "sys/system.h"
#include "testsupport/scratch_server.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

using namespace core;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// One entry of an archive, unpacked into a file.
bool unzipEntry(const QString& archive, const QString& name, const QString& file)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!z)
        return false;
    zip_file_t* f = zip_fopen(z, name.toUtf8().constData(), 0);
    QFile out(file);
    bool ok = f && out.open(QIODevice::WriteOnly);
    char buf[8192];
    zip_int64_t n = 0;
    while (ok && (n = zip_fread(f, buf, sizeof buf)) > 0)
        ok = out.write(buf, n) == n;
    if (f)
        zip_fclose(f);
    zip_discard(z);
    return ok && n == 0;
}

// pg_dump stood in for, first on PATH while the object lives: it writes the start of a dump into
// the file it is given (its standard output when none), then does what then says.
class StandInDump {
public:
    explicit StandInDump(const QByteArray& then) : m_path(qgetenv("PATH"))
    {
        const QString script = m_bin.filePath("pg_dump");
        writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in --file=*) exec > \"${a#--file=}\" ;; esac; done\n"
                          "printf 'PGDMP half a dump'\n" + then + "\n");
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        qputenv("PATH", m_bin.path().toUtf8() + ":" + m_path);
    }
    ~StandInDump() { qputenv("PATH", m_path); }

private:
    QTemporaryDir m_bin;
    QByteArray m_path;
};

// The demonstration company with its database (misc tables too) on the server and its update file
// in its data folder, which is also the program folder; the program connected to it as station STN1.
class ServerCompanyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::EnsureApplication();
        ResetProgramState();
        core::Subsystems().Clear();
        sys::SetSettingsFolder(m_settings.path());
        schema::CreateCompanyDatabases(folder(), true, companyUri());
        gStationID = QStringLiteral("STN1");
        gAppPath = folder();
        gIniFile = folder() + QStringLiteral("corvane.ini");
        gDataDir = folder();
        gDataLocation = folder();
        gDBFile = companyUri();
        gMiscDBFile = schema::MiscDatabaseName(folder(), gDBFile);
        gCoShortName = QStringLiteral("North Yard");
        gBakUpDir = folder() + QStringLiteral("bak");
        gBakUpCopies = 2;
        gDB = db::Database::Open(gDBFile);
    }
    void TearDown() override
    {
        if (gDB)
            gDB->Close();
        gDB.reset();
        core::Subsystems().Clear();
        ResetProgramState();
        sys::SetSettingsFolder(QString());
    }
    // The company database's server name: one on the tests' server, made as its superuser.
    virtual QString companyUri() { return sdb.uri(); }
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }
    QString archive(int n) const { return gBakUpDir + QStringLiteral("/northyard%1.crb").arg(n, 2, 10, QLatin1Char('0')); }

    // One backup run in a fresh form; its log.
    QString runBackup(ui::ScriptedModals& script)
    {
        auto* form = new maintenance::frmBackup();
        QMetaObject::invokeMethod(form->findChild<QPushButton*>(QStringLiteral("cmdBak")), "click");
        const QString log = form->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText();
        delete form;
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        return log;
    }

    // The VACUUMs run on the company's tables so far.
    long long vacuums()
    {
        schema::ServerSession s(sdb.uri());
        return s.Value(QStringLiteral("SELECT coalesce(sum(vacuum_count), 0) FROM pg_stat_user_tables")).toLongLong();
    }
    long long vacuumed()
    {
        schema::ServerSession s(sdb.uri());
        return s.Value(QStringLiteral("SELECT count(*) FROM pg_stat_user_tables WHERE last_vacuum IS NOT NULL")).toLongLong();
    }

    // A field holding data that Update Database deletes, so that it dumps the database first; the
    // program's connection closed, as the menu closes it.
    void fieldHoldingData()
    {
        gDB->Execute("ALTER TABLE PmtTypes ADD COLUMN OldNote TEXT(30)");
        gDB->Execute("UPDATE PmtTypes SET OldNote = 'keep me'");
        gDB->Close();
        gDB.reset();
    }
    bool fieldStillThere()
    {
        auto d = db::Database::Open(companyUri());
        const bool there = d->TableDefs()["PmtTypes"].Fields().Contains("OldNote");
        d->Close();
        return there;
    }
    QStringList inDataFolder(const QString& pattern) const
    {
        return QDir(folder()).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    }

    testsupport::ScratchServerDatabase sdb;
    QTemporaryDir m_dir;
    QTemporaryDir m_settings;
};

// Made from the program's definitions: the rows a new company has, the demonstration rows, the
// misc tables in the same database, the update file beside; made again into a database that holds
// it, it is refused.
TEST_F(ServerCompanyTest, IsMadeOnTheServerAndNotTwice)
{
    EXPECT_EQ(gDB->Value("SELECT Count(*) FROM VAT").toLong(), 10);
    EXPECT_GT(gDB->Value("SELECT Count(*) FROM Customers").toLong(), 0);
    EXPECT_EQ(gMiscDBFile, gDBFile);
    EXPECT_TRUE(gDB->TableDefs().Find("dn_template") && gDB->TableDefs().Find("cn_template"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "cv_misc.mdb"));
    EXPECT_TRUE(QFileInfo::exists(folder() + "cv_update.mdb"));
    EXPECT_FALSE(QFileInfo::exists(folder() + "cv.mdb"));
    QTemporaryDir other;
    EXPECT_THROW(schema::CreateCompanyDatabases(other.path(), false, sdb.uri()), db::DbError);
    EXPECT_GT(gDB->Value("SELECT Count(*) FROM Customers").toLong(), 0) << "the company is as it was";

    // A definition that fails part way takes back what it made in an empty database it was given.
    testsupport::ScratchServerDatabase empty;
    writeFile(folder() + "bad.sql", "CREATE TABLE Fine (X LONG);\nCREATE TABLE Broken (X NOSUCHTYPE);\n");
    EXPECT_THROW(schema::CreateDatabase(empty.uri(), {folder() + "bad.sql"}), db::DbError);
    schema::ServerSession s(empty.uri());
    EXPECT_TRUE(schema::ServerTableCounts(s).empty());
}

// Tools > Database Maintenance on a server company: VACUUM ANALYZE after the same question and
// with the same answers as for a file, refused while another station is logged on.
TEST_F(ServerCompanyTest, CompactionVacuumsOnTheServerUnderTheSameRule)
{
    struct Case {
        const char* name;
        bool otherStation;
        int answer;
        int16_t result;
        bool vacuumed;
    };
    for (const Case& c : {Case{"declined", false, ui::vbNo, 1, false}, Case{"other station", true, ui::vbYes, 0, false},
                          Case{"agreed", false, ui::vbYes, 1, true}}) {
        gDB->Execute("DELETE FROM Connections");
        if (c.otherStation)
            gDB->Execute("INSERT INTO Connections (StnID) VALUES ('YARD2')");
        ui::ScriptedModals script;
        if (c.otherStation) {
            script.expectMsg("Database Maintenance cannot run while other stations are logged on (YARD2).");
        } else {
            script.expectMsg("OK to proceed with the Database Maintenance?", c.answer, "Database Maintenance");
            if (c.answer == ui::vbYes)
                script.expectMsg("Database Maintenance has finished successfully.", ui::vbOK, "Database Maintenance");
        }
        EXPECT_EQ(DBCompact(gDBFile, true, true), c.result) << c.name;
        EXPECT_TRUE(script.ok() && script.allConsumed()) << c.name << script.report().toStdString();
        EXPECT_EQ(vacuumed() > 0, c.vacuumed) << c.name;
    }
}

// Tools > Backup of a server company: the database's checked dump is in the archive beside the
// listed files, "compact first" runs VACUUM ANALYZE, and the dump restores by the README's commands
// to the rows as they were.
TEST_F(ServerCompanyTest, BackupHoldsTheCheckedDumpThatRestores)
{
    gCompactDB = true;
    writeFile(folder() + "cv.lst", "cv_misc.mdb\r\n");
    gDB->Execute("INSERT INTO So (SoNo, CuRef) VALUES (4711, 'X1')");
    ui::ScriptedModals script;
    const QString log = runBackup(script);
    EXPECT_TRUE(log.contains("\nCompressing data file to free space\nOK - data file compressed")) << log.toStdString();
    EXPECT_TRUE(log.contains("Backing up: " + sdb.name() + " on the server")) << log.toStdString();
    EXPECT_TRUE(log.contains("Backup File, " + archive(1) + " created successfully....")) << log.toStdString();
    EXPECT_GT(vacuumed(), 0);
    EXPECT_TRUE(gDB->IsOpen());

    const QString dump = folder() + "restore.pgdump";
    ASSERT_TRUE(unzipEntry(archive(1), sdb.name() + ".pgdump", dump));
    testsupport::ScratchServerDatabase restored;
    const sys::ProgramRun run = sys::RunProgram(
        "pg_restore", {"--no-owner", "--exit-on-error", "--dbname=" + restored.uri(), dump});
    ASSERT_TRUE(run.ok()) << run.output.toStdString() << run.error.toStdString();
    auto copy = db::Database::Open(restored.uri());
    EXPECT_EQ(copy->Value("SELECT CuRef FROM So WHERE SoNo = 4711").toString(), "X1");
    EXPECT_EQ(copy->Value("SELECT Count(*) FROM Customers").toLong(), gDB->Value("SELECT Count(*) FROM Customers").toLong());
}

// A company moved onto the server keeps its backup list, which names cv.mdb and cv_misc.mdb: the
// list's entries are the dump's place (once), and the files left behind in the data folder are not
// packed as if they were the company's.
TEST_F(ServerCompanyTest, BackupListNamingTheCompanyFileTakesTheDumpInstead)
{
    writeFile(folder() + "cv.mdb", "the file the company had before it moved");
    writeFile(folder() + "cv_misc.mdb", "the misc file the company had before it moved");
    writeFile(folder() + "cv.lst", "cv.mdb, the company\r\ncv_misc.mdb\r\n");
    ui::ScriptedModals script;
    const QString log = runBackup(script);
    EXPECT_TRUE(log.contains("\nBacking up: " + sdb.name() + " on the server\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("Backing up: cv.mdb")) << log.toStdString();
    EXPECT_FALSE(log.contains("Backing up: cv_misc.mdb")) << log.toStdString();
    EXPECT_EQ(ArchiveEntryNames(archive(1)), QStringList({sdb.name() + ".pgdump"}));
}

// A dump that fails its check (pg_restore refuses it) fails the run, says so and keeps the
// generation there was; another station logged on leaves the compaction out.
TEST_F(ServerCompanyTest, BackupWhoseCheckFailsKeepsTheOldGeneration)
{
    writeFile(folder() + "cv.lst", "cv_misc.mdb\r\n");
    {
        ui::ScriptedModals first;
        runBackup(first);
    }
    const QByteArray before = readFile(archive(1));
    ASSERT_NE(before, "<missing>");
    sys::SaveSetting("CV", "Config", "LastBackupNumber", "2");
    const long long vacuumsBefore = vacuums();

    QTemporaryDir bin;
    writeFile(bin.filePath("pg_restore"), "#!/bin/sh\necho 'pg_restore: error: the disk is full' >&2\nexit 1\n");
    QFile::setPermissions(bin.filePath("pg_restore"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + path);
    gCompactDB = true;
    gDB->Execute("INSERT INTO Connections (StnID) VALUES ('YARD2')");
    ui::ScriptedModals script;
    script.expectMsg("The earlier backups are kept as they were.");
    const QString log = runBackup(script);
    qputenv("PATH", path);
    EXPECT_EQ(script.log().join('\n').count("The earlier backups are kept as they were."), 1) << "said once in the box";
    EXPECT_TRUE(log.contains("Data file not compressed: other users are logged on")) << log.toStdString();
    EXPECT_TRUE(log.contains(" Backup FAILED: " + sdb.name() +
                             " on the server: The dump failed its check: The dump does not restore (exit status 1): "
                             "pg_restore: error: the disk is full"))
        << log.toStdString();
    EXPECT_EQ(readFile(archive(1)), before) << "generation 1 as it was";
    EXPECT_FALSE(QFileInfo::exists(archive(2) + ".new"));
    EXPECT_EQ(QDir(gBakUpDir).entryList(QDir::Files), QStringList({"northyard01.crb"}));
    EXPECT_EQ(sys::GetSetting("CV", "Config", "LastBackupNumber"), "2");
    EXPECT_EQ(vacuums(), vacuumsBefore);
}

// Tools > Update Database on a server company reads its tables and indexes from the server's
// catalogue: a missing field and a missing index are made, a field holding data goes only after
// a checked dump of the database is in the data folder, and a second run finds nothing to do.
TEST_F(ServerCompanyTest, UpdateDatabaseAddsWhatIsMissingAndDumpsBeforeDeletingData)
{
    gDB->Execute("ALTER TABLE Lorries DROP COLUMN OffRoad");
    gDB->Execute("DROP INDEX SoDDate ON So");
    gDB->Execute("DROP INDEX SoCuRef ON So");
    gDB->Execute("ALTER TABLE PmtTypes ADD COLUMN OldNote TEXT(30)");
    gDB->Execute("UPDATE PmtTypes SET OldNote = 'keep me'");
    auto indexesOfSo = [](db::Database& d) {
        QStringList out;
        for (const db::IndexDef& ix : d.TableDefs()["So"].Indexes())
            out << ix.name + "(" + ix.columns.join(',') + (ix.dateKeys.isEmpty() ? "" : " dated") + ")";
        return out;
    };
    gDB->Close();
    gDB.reset();

    ui::ScriptedModals script;
    script.expectMsg("Fields that held data have been deleted from " + sdb.uri(), ui::vbOK, "Update Database");
    maintenance::UpdateDatabase();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();

    auto d = db::Database::Open(sdb.uri());
    EXPECT_TRUE(d->TableDefs()["Lorries"].Fields().Contains("OffRoad"));
    EXPECT_FALSE(d->TableDefs()["PmtTypes"].Fields().Contains("OldNote"));
    const QStringList so = indexesOfSo(*d);
    EXPECT_TRUE(so.contains("SoDDate(DDate dated)")) << so.join(' ').toStdString();
    EXPECT_TRUE(so.contains("SoCuRef(CuRef)")) << so.join(' ').toStdString();
    auto update = db::Database::Open(folder() + "cv_update.mdb");
    EXPECT_EQ(so, indexesOfSo(*update)) << "the indexes of a new company";
    update->Close();
    const QStringList copies = QDir(folder()).entryList({"cv_before_update_*.pgdump"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    EXPECT_EQ(FileMode(folder() + copies.first()), 0640) << "the dump is kept from other users";
    const QString log = QString::fromUtf8(readFile(folder() + "db_update.log"));
    EXPECT_TRUE(log.contains("Field, OffRoad created in Lorries")) << log.toStdString();
    EXPECT_TRUE(log.contains("Index, So.SoDDate created in " + sdb.uri())) << log.toStdString();
    EXPECT_TRUE(log.contains("Index, So.SoCuRef created in " + sdb.uri())) << log.toStdString();
    EXPECT_TRUE(log.contains("the database as it was is in " + folder() + copies.front())) << log.toStdString();
    d->Close();

    ui::ScriptedModals again;
    maintenance::UpdateDatabase();
    EXPECT_TRUE(again.ok() && again.allConsumed()) << again.report().toStdString();
    const QString second = QString::fromUtf8(readFile(folder() + "db_update.log"));
    EXPECT_FALSE(second.contains(" Index, ")) << second.toStdString();
    EXPECT_FALSE(second.contains(" created in ")) << second.toStdString();
}

// The same company made by, and run as, a role such as the README sets up for the office.
class ServerCompanyOfAnOfficeRole : public ServerCompanyTest {
protected:
    QString companyUri() override { return office.uri(QStringLiteral("north_yard_") + m_tag); }
    OfficeRole office;
    const QString m_tag = randomTag(8);
};

// Update Database whose dump's check finds leftovers of an earlier check that the server will not
// let it drop, one another role made ("must be owner") and one a superuser's session is in ("being
// accessed by other users"), goes on as before; its box and db_update.log name each, say what
// the server said and point to the README's advice. The run ended as if nothing had been left,
// only the program's error output telling.
TEST_F(ServerCompanyOfAnOfficeRole, UpdateDatabaseTellsOfACheckDatabaseLeftThatItCannotDrop)
{
    const QString super = testsupport::ServerMaintenanceUri();
    const QString company = schema::ServerDatabaseName(gDBFile);
    // Marked as a run of the company marks its scratch database, by whoever may.
    auto makeMarked = [&](const QString& maker) {
        const QString name = schema::ServerDatabaseName(maintenance::BackupCheckDatabase(gDBFile));
        schema::ServerSession s(schema::WithServerDatabase(maker, QStringLiteral("postgres")));
        s.Exec(QStringLiteral("CREATE DATABASE %1").arg(s.Quote(name)));
        s.Exec(s.Value(QStringLiteral("SELECT format('COMMENT ON DATABASE %I IS %L', $1::text, $2::text)"),
                       {name, maintenance::BackupCheckMark(name, company)}));
        return name;
    };
    const QString anothers = makeMarked(super);
    struct DropAtEnd {
        QString super, name;
        ~DropAtEnd()
        {
            testsupport::ExecOnServer(super, QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        }
    } dropAnothers{super, anothers};
    const QString held = makeMarked(gDBFile);
    const schema::ServerSession superuserInIt(schema::WithServerDatabase(super, held));
    fieldHoldingData();

    ui::ScriptedModals script;
    script.expectMsg("Fields that held data have been deleted from " + gDBFile, ui::vbOK, "Update Database");
    maintenance::UpdateDatabase();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_FALSE(fieldStillThere()) << "the update went on";
    const QString told = script.log().join('\n');
    const QStringList log = QString::fromUtf8(readFile(folder() + "db_update.log")).remove('\r').split('\n');
    for (const auto& [name, said] : {std::pair{anothers, QStringLiteral("must be owner of database")},
                                     std::pair{held, QStringLiteral("is being accessed by other users")}}) {
        SCOPED_TRACE(said.toStdString());
        const QString opening = "The backup check's scratch database " + name + " on the server, left by an earlier run, could not be dropped (";
        const QString advice = "The README, under Backups, tells how an administrator removes a leftover scratch database by hand";
        const qsizetype at = told.indexOf(opening);
        ASSERT_GE(at, 0) << told.toStdString();
        const QString inBox = told.mid(at, told.indexOf(advice, at) + advice.size() - at);
        EXPECT_TRUE(inBox.contains(said) && inBox.endsWith(advice)) << told.toStdString();
        const QStringList lines = log.filter(opening);
        ASSERT_EQ(lines.size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d The backup check").match(lines.first()).hasMatch())
            << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(said) && lines.first().contains(advice)) << lines.first().toStdString();
    }
    schema::ServerSession s(schema::WithServerDatabase(super, QStringLiteral("postgres")));
    EXPECT_EQ(s.Value("SELECT count(*) FROM pg_database WHERE datname IN ($1, $2)", {anothers, held}), "2") << "both are left as they are";
}

// Update Database stopped while it writes its dump, by the dump program failing part way or by
// the station being killed: nothing is ever left under a checked dump's name, and no field went.
// The failed run takes its unfinished dump away itself; the killed run's is removed by the next
// update, which dumps, checks and names its own.
TEST_F(ServerCompanyTest, UpdateStoppedWhileDumpingLeavesNoDumpUnderTheCheckedName)
{
    fieldHoldingData();
    {
        SCOPED_TRACE("the dump program stops part way");
        StandInDump dump("exit 1");
        EXPECT_THROW(maintenance::UpdateCompanyDatabase(), std::runtime_error);
        EXPECT_EQ(inDataFolder("cv_before_update_*"), QStringList());
        EXPECT_TRUE(fieldStillThere());
        // The refusal is in the log, as every step is.
        const QString log = QString::fromUtf8(readFile(folder() + "db_update.log")).remove('\r');
        EXPECT_TRUE(log.contains(" Fatal Error: Cannot copy " + sdb.uri())) << log.toStdString();
        EXPECT_TRUE(log.endsWith(" The update stopped here and has changed nothing in " + sdb.uri() + "\n")) << log.toStdString();
    }
    {
        SCOPED_TRACE("the station is killed while the dump is written");
        StandInDump dump("kill -KILL $PPID; exec sleep 60");
        EXPECT_EXIT(maintenance::UpdateCompanyDatabase(), ::testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(inDataFolder("cv_before_update_*.pgdump"), QStringList());
        EXPECT_EQ(inDataFolder("cv_before_update_*.pgdump.unfinished").size(), 1);
        EXPECT_TRUE(fieldStillThere());
    }
    const QStringList killed = inDataFolder("cv_before_update_*.pgdump.unfinished");

    ui::ScriptedModals script;
    script.expectMsg("Fields that held data have been deleted from " + sdb.uri(), ui::vbOK, "Update Database");
    maintenance::UpdateDatabase();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_FALSE(script.log().join('\n').contains("left as it is")) << script.log().join('\n').toStdString();
    EXPECT_FALSE(fieldStillThere());
    EXPECT_EQ(inDataFolder("cv_before_update_*.unfinished"), QStringList());
    const QStringList copies = inDataFolder("cv_before_update_*.pgdump");
    ASSERT_EQ(copies.size(), 1) << copies.join(' ').toStdString();
    const sys::ProgramRun list = sys::RunProgram("pg_restore", {"--list", folder() + copies.first()});
    EXPECT_TRUE(list.ok()) << list.output.toStdString() << list.error.toStdString();
    const QString log = QString::fromUtf8(readFile(folder() + "db_update.log"));
    for (const QString& name : killed) {
        EXPECT_TRUE(log.contains(" Removed " + folder() + name + ", the unfinished dump of an update that was stopped (Station STN1, process "))
            << log.toStdString();
    }
}

// What Update Database finds under an unfinished dump's name is removed only when it can prove
// that a killed update of this company left it: its mark names the company, no live run holds the
// mark, and it holds nothing but the mark and a dump. Everything else stays as it is, and the log
// and the message name it and say why.
TEST_F(ServerCompanyTest, UpdateRemovesOnlyTheUnfinishedDumpsAKilledUpdateOfTheCompanyLeft)
{
    gDB->Close();
    gDB.reset();
    const QString own = "Corvane Update Database dump of " + maintenance::CompanyBackupOwner("North Yard", sdb.uri()).place;
    QTemporaryDir elsewhere;
    int held = -1;
    struct Case {
        const char* name;
        QByteArray mark; // "" none
        QStringList besides; // files beside the mark and the dump
        const char* how; // "folder", "link", "file", "held"
        const char* why; // "" removed
    };
    const Case cases[] = {
        {"killed", own.toUtf8() + "\nStation STN1, process 4711 on yard\n", {}, "folder", ""},
        {"nomark", "", {}, "folder", "it carries no mark of an update"},
        {"notmark", "a file of the office's own\n", {}, "folder", "it carries no mark of an update"},
        {"other", "Corvane Update Database dump of otherhost:5432/other\nStation X, process 1 on there\n", {}, "folder",
         "it is another company's: otherhost:5432/other"},
        {"running", own.toUtf8() + "\nStation STN2, process 1 on yard\n", {}, "held",
         "an update still running is writing it: Station STN2, process 1 on yard"},
        {"besides", own.toUtf8() + "\nStation STN1, process 2 on yard\n", {"notes.txt"}, "folder",
         "it holds notes.txt besides the dump"},
        {"link", own.toUtf8() + "\nStation STN1, process 3 on yard\n", {}, "link", "it is not a folder an update made"},
        {"file", "", {}, "file", "it is not a folder an update made"},
    };
    auto path = [&](const Case& c) { return folder() + "cv_before_update_20250101_" + c.name + ".pgdump.unfinished"; };
    for (const Case& c : cases) {
        const QString p = path(c);
        const QString made = QString(c.how) == "link" ? elsewhere.filePath(c.name) : p;
        if (QString(c.how) == "file") {
            writeFile(p, "half a dump");
            continue;
        }
        ASSERT_TRUE(QDir().mkpath(made));
        writeFile(made + "/unfinished.pgdump", "PGDMP half a dump");
        if (!c.mark.isEmpty())
            writeFile(made + "/made-by", c.mark);
        for (const QString& f : c.besides)
            writeFile(made + "/" + f, "kept");
        if (QString(c.how) == "link") {
            ASSERT_TRUE(QFile::link(made, p));
        }
        if (QString(c.how) == "held") {
            held = ::open(QFile::encodeName(made + "/made-by").constData(), O_RDWR);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }
    }

    ui::ScriptedModals script;
    script.expectMsg("The data folder holds what looks like the unfinished dump of an update, which this update has left "
                     "as it is:\n",
                     ui::vbOK, "Update Database", ui::vbExclamation);
    maintenance::UpdateDatabase();
    ::close(held);
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    const QString told = script.log().join('\n');
    const QString log = QString::fromUtf8(readFile(folder() + "db_update.log"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(c);
        if (!*c.why) {
            EXPECT_FALSE(QFileInfo(p).exists() || QFileInfo(p).isSymLink());
            EXPECT_TRUE(log.contains(" Removed " + p + ", the unfinished dump of an update that was stopped (Station STN1, "
                                     "process 4711 on yard)"))
                << log.toStdString();
            EXPECT_FALSE(told.contains(p)) << told.toStdString();
            continue;
        }
        const QString line = p + " (" + c.why + ")";
        EXPECT_TRUE(told.contains(line + "\n")) << told.toStdString();
        EXPECT_TRUE(log.contains(" Left as it is: " + line)) << log.toStdString();
        const QString made = QString(c.how) == "link" ? elsewhere.filePath(c.name) : p;
        if (QString(c.how) == "file") {
            EXPECT_EQ(readFile(p), "half a dump");
            continue;
        }
        EXPECT_EQ(QString(c.how) == "link", QFileInfo(p).isSymLink());
        EXPECT_EQ(readFile(made + "/unfinished.pgdump"), "PGDMP half a dump");
        if (!c.mark.isEmpty()) {
            EXPECT_EQ(readFile(made + "/made-by"), c.mark);
        }
        for (const QString& f : c.besides) {
            EXPECT_EQ(readFile(made + "/" + f), "kept");
        }
    }
}

// Another member of the office's group, who may rename anything in the shared data folder, swaps
// what Update Database writes its dump in as soon as the dump's file is there: for a folder of
// their own, or for a link to one whose dump file is a link to the station user's own file (mode
// 600 in a home of 700). Or, the dump checked and named, they put a file or a link of their own
// under its name. Nothing is written into their folder or through a link, and no field goes unless
// the very dump the update checked is in place under its name, where it restores.
TEST_F(ServerCompanyTest, UpdateDumpCannotBeSwappedByAnotherMemberOfTheGroup)
{
    gDB->Close();
    gDB.reset();
    QTemporaryDir home;
    ASSERT_TRUE(QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString secret = home.filePath("secret.txt");
    writeFile(secret, "the station user's own");
    ASSERT_TRUE(QFile::setPermissions(secret, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString theirs = folder() + "theirs";
    const QString taken = folder() + "taken";
    struct Case {
        const char* name;
        maintenance::DumpStep step;
        const char* how; // "folder", "link": the dump's folder swapped; "file", "link": the named dump
    };
    const Case cases[] = {
        {"their folder for the dump's", maintenance::DumpStep::Made, "folder"},
        {"a link for the dump's folder", maintenance::DumpStep::Made, "link"},
        {"their file for the named dump", maintenance::DumpStep::Named, "file"},
        {"a link for the named dump", maintenance::DumpStep::Named, "link"},
    };
    const Case* now = nullptr;
    QString swapped; // what the other member put in the update's way
    maintenance::SetDumpStepHook([&](maintenance::DumpStep step) {
        if (!now || step != now->step)
            return;
        if (step == maintenance::DumpStep::Made) {
            const QStringList unfinished = inDataFolder("cv_before_update_*.pgdump.unfinished");
            ASSERT_EQ(unfinished.size(), 1);
            swapped = folder() + unfinished.first();
            ASSERT_TRUE(QDir().rename(swapped, taken));
            ASSERT_TRUE(QDir().mkdir(theirs));
            if (QString(now->how) == "folder") {
                ASSERT_TRUE(QDir().rename(theirs, swapped));
            } else {
                ASSERT_TRUE(QFile::link(secret, theirs + "/unfinished.pgdump"));
                ASSERT_TRUE(QFile::link(theirs, swapped));
            }
            return;
        }
        const QStringList named = inDataFolder("cv_before_update_*.pgdump");
        ASSERT_EQ(named.size(), 1);
        swapped = folder() + named.first();
        ASSERT_TRUE(QDir().rename(swapped, taken));
        if (QString(now->how) == "file")
            writeFile(swapped, "PGDMP not the update's dump");
        else
            ASSERT_TRUE(QFile::link(taken, swapped));
    });
    struct Unhook {
        ~Unhook() { maintenance::SetDumpStepHook({}); }
    } unhook;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto d = db::Database::Open(sdb.uri());
            if (!d->TableDefs()["PmtTypes"].Fields().Contains("OldNote"))
                d->Execute("ALTER TABLE PmtTypes ADD COLUMN OldNote TEXT(30)");
            d->Execute("UPDATE PmtTypes SET OldNote = 'keep me'");
            d->Close();
        }
        now = &c;
        swapped.clear();
        QString problem;
        core::Notice told;
        try {
            told = maintenance::UpdateCompanyDatabase();
        } catch (const std::exception& e) {
            problem = QString::fromUtf8(e.what());
        }
        now = nullptr;
        ASSERT_FALSE(swapped.isEmpty()) << "the other member had their turn";
        EXPECT_EQ(readFile(secret), "the station user's own");
        EXPECT_EQ(FileMode(secret), 0600);
        if (c.step == maintenance::DumpStep::Made) {
            const QString link = QString(c.how) == "link" ? theirs + "/unfinished.pgdump" : QString();
            EXPECT_EQ(QDir(QString(c.how) == "link" ? theirs : swapped).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QString(c.how) == "link" ? QStringList({"unfinished.pgdump"}) : QStringList())
                << "nothing written into their folder";
            if (!link.isEmpty()) {
                EXPECT_EQ(QFileInfo(link).symLinkTarget(), secret);
            }
            // The update went on with its own dump, written where the other member could not reach.
            EXPECT_EQ(problem, QString());
            EXPECT_TRUE(told.text.startsWith("Fields that held data have been deleted")) << told.text.toStdString();
            EXPECT_FALSE(fieldStillThere());
            const QStringList copies = inDataFolder("cv_before_update_*.pgdump");
            ASSERT_EQ(copies.size(), 1);
            EXPECT_FALSE(QFileInfo(folder() + copies.first()).isSymLink());
            EXPECT_EQ(FileMode(folder() + copies.first()), 0640);
            const sys::ProgramRun list = sys::RunProgram("pg_restore", {"--list", folder() + copies.first()});
            EXPECT_TRUE(list.ok() && list.output.contains("TABLE DATA main PmtTypes")) << list.output.toStdString() << list.error.toStdString();
            EXPECT_TRUE(told.text.contains(folder() + copies.first())) << told.text.toStdString();
        } else {
            EXPECT_TRUE(problem.contains("no field has been changed")) << problem.toStdString();
            EXPECT_TRUE(fieldStillThere());
            if (QString(c.how) == "file") {
                EXPECT_EQ(readFile(swapped), "PGDMP not the update's dump");
            } else {
                EXPECT_EQ(QFileInfo(swapped).symLinkTarget(), taken);
            }
        }
        // The next case starts from a data folder without the dumps of this one.
        for (const QString& name : inDataFolder("cv_before_update_*") + QStringList({"taken", "theirs"})) {
            const QString path = folder() + name;
            if (QFileInfo(path).isSymLink() || !QFileInfo(path).isDir())
                QFile::remove(path);
            else
                QDir(path).removeRecursively();
        }
    }
}

} // namespace
