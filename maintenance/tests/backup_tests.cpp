#include "maintenance/backup.h"
#include "maintenance/frmBackup.h"
#include "maintenance/tests/archive_names.h"
#include "maintenance/tests/filemode.h"
#include "maintenance/tests/restore_then.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/db.h"
#include "schema/schema.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/startup.h"
#include "shell/station.h"
#include "schema/serverdb.h"
#include "sys/settings.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "testsupport/scratch_server.h"
#include "ui/scripted.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <zip.h>

using namespace core;
using maintenance::frmBackup;

namespace {

// Unpacks every entry of the archive into folder, as a user restoring by hand would.
bool unzipInto(const QString& archivePath, const QString& folder)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!z)
        return false;
    bool ok = true;
    for (zip_int64_t i = 0; ok && i < zip_get_num_entries(z, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
        QFile out(folder + QLatin1Char('/') + name);
        QDir().mkpath(QFileInfo(out).absolutePath());
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        ok = f && out.open(QIODevice::WriteOnly);
        char buf[8192];
        zip_int64_t n = 0;
        while (ok && (n = zip_fread(f, buf, sizeof buf)) > 0)
            ok = out.write(buf, n) == n;
        ok = ok && n == 0;
        if (f)
            zip_fclose(f);
    }
    zip_discard(z);
    return ok;
}

// SQLite's own check of the file, on a connection of the database layer (the schema's indexes use
// its functions).
QString integrityCheck(const QString& dbFile)
{
    auto d = db::Database::Open(dbFile);
    sqlite3_stmt* st = nullptr;
    QString result;
    if (sqlite3_prepare_v2(d->handle(), "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        result = QStringLiteral("<%1>").arg(QString::fromUtf8(sqlite3_errmsg(d->handle())));
    sqlite3_finalize(st);
    d->Close();
    return result;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A command line of the README, run as a reader pastes it into a shell (a default Debian
// account's umask).
sys::ProgramRun readmeCommand(const QString& line)
{
    return sys::RunProgram("/bin/sh", {"-c", "umask 022 && " + line});
}

// The backup file list the build writes for the demonstration installation.
const QByteArray kBuildsList = "cv.mdb, Demonstration company\r\ncv_misc.mdb\r\nco1\\cv.mdb, Second Skip Company\r\n"
                               "co1\\cv_misc.mdb\r\n";

class BackupTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        sys::SetSettingsFolder(m_settings.path());
        gStationID = QStringLiteral("STN1");
        gDataDir = co->folder();
        gDBFile = co->cvPath();
        gMiscDBFile = co->miscPath();
        gDataLocation = co->folder();
        gCoShortName = QStringLiteral("North Yard");
        gBakUpDir = co->folder() + QStringLiteral("bak");
        gBakUpCopies = 2;
        writeFile(co->folder() + QStringLiteral("cv.lst"), "cv.mdb, the company database\r\ncv_misc.mdb\r\n\r\n");
    }
    void TearDown() override
    {
        sys::SetSettingsFolder(QString());
        CompanyTest::TearDown();
    }

    QString archive(int n) const { return gBakUpDir + QStringLiteral("/northyard%1.crb").arg(n, 2, 10, QLatin1Char('0')); }

    // The company database in an archive and in the log: its file, or on a server its dump.
    QString cvEntry() const { return co->onServer() ? schema::ServerDatabaseName(co->cvPath()) + ".pgdump" : "cv.mdb"; }
    QString cvShown() const { return co->onServer() ? schema::ServerDatabaseName(co->cvPath()) + " on the server" : "cv.mdb"; }
    // On a server the misc tables are in the company database: the list's cv_misc.mdb is its dump too.
    QStringList entries() const
    {
        QStringList names{cvEntry()};
        if (!co->onServer())
            names << "cv_misc.mdb";
        names.sort();
        return names;
    }

    // The first value of a query on the company database an archive holds, restored as a user
    // would: the file unpacked, or the dump restored into a new server database.
    vb::Variant valueInArchive(const QString& archivePath, const QString& sql)
    {
        QTemporaryDir restored;
        EXPECT_TRUE(unzipInto(archivePath, restored.path()));
        if (!co->onServer())
            return db::Database::Open(restored.path() + "/cv.mdb")->Value(sql);
        testsupport::ScratchServerDatabase server;
        const sys::ProgramRun r = sys::RunProgram(
            "pg_restore", {"--no-owner", "--dbname=" + server.uri(), restored.path() + "/" + cvEntry()});
        EXPECT_TRUE(r.ok()) << r.output.toStdString() << r.error.toStdString();
        auto copy = db::Database::Open(server.uri());
        const vb::Variant v = copy->Value(sql);
        copy->Close();
        return v;
    }

    // The first value of a query on a server company whose dump an archive holds as entry: the
    // dump unzipped on its own and restored into a new server database.
    vb::Variant valueInDump(const QString& archivePath, const QString& entry, const QString& sql)
    {
        QTemporaryDir unpacked;
        const sys::ProgramRun unzip = sys::RunProgram("unzip", {"-o", archivePath, entry, "-d", unpacked.path()});
        EXPECT_TRUE(unzip.ok()) << unzip.output.toStdString() << unzip.error.toStdString();
        testsupport::ScratchServerDatabase server;
        const sys::ProgramRun r =
            sys::RunProgram("pg_restore", {"--no-owner", "--exit-on-error", "--dbname=" + server.uri(), unpacked.path() + "/" + entry});
        EXPECT_TRUE(r.ok()) << r.output.toStdString() << r.error.toStdString();
        auto copy = db::Database::Open(server.uri());
        const vb::Variant v = copy->Value(sql);
        copy->Close();
        return v;
    }

    // One run in a freshly opened form, as the user opens the form, clicks Backup and reads the log.
    // lockOfAnother: cv.lck is another run's, so this run must leave it where it is.
    QString run(ui::ScriptedModals* expect = nullptr, bool lockOfAnother = false)
    {
        std::optional<ui::ScriptedModals> none;
        if (!expect)
            none.emplace();
        ui::ScriptedModals& script = expect ? *expect : *none;
        auto* form = new frmBackup();
        testsupport::click(form, "cmdBak");
        const QString log = form->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText();
        m_closeAllowed = form->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled();
        m_backupAllowed = form->findChild<QPushButton*>(QStringLiteral("cmdBak"))->isEnabled();
        waitForUploader(form);
        m_finalLog = form->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText();
        delete form;
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        EXPECT_EQ(QFileInfo::exists(co->folder() + QStringLiteral("cv.lck")), lockOfAnother) << "the lock file";
        return log;
    }
    void waitForUploader(frmBackup* form)
    {
        const QDeadlineTimer deadline(60000); // only a hang reaches a minute
        while (form->uploaderRunning() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    void addOrder(int soNo) { gDB->Execute(QStringLiteral("INSERT INTO So (SoNo) VALUES (?)"), {soNo}); }

    // Another company of the firm, a file company in a data folder of its own with a backup list
    // naming nothing more, backed up at this station into the same backup folder: action runs
    // with it in use.
    QString otherCompany()
    {
        const QString folder = co->folder() + "other/";
        if (!QFileInfo::exists(folder + "cv.mdb")) {
            schema::CreateCompanyDatabases(folder);
            writeFile(folder + "cv.lst", "\r\n");
        }
        return folder;
    }
    void asOtherCompany(const QString& shortName, const std::function<void()>& action)
    {
        const QString folder = otherCompany();
        const QString dataDir = gDataDir, dbFile = gDBFile, miscFile = gMiscDBFile, location = gDataLocation,
                      company = gCoShortName;
        auto own = gDB;
        gDataDir = gDataLocation = folder;
        gDBFile = folder + "cv.mdb";
        gMiscDBFile = folder + "cv_misc.mdb";
        gCoShortName = shortName;
        gDB = db::Database::Open(gDBFile);
        action();
        gDB->Close();
        gDB = own;
        gDataDir = dataDir;
        gDBFile = dbFile;
        gMiscDBFile = miscFile;
        gDataLocation = location;
        gCoShortName = company;
    }
    // Runs action once, at the first moment the run in progress has made its work folder.
    void whileWorking(const QString& workFolder, const std::function<void()>& action)
    {
        auto* timer = new QTimer(&m_timers);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, workFolder, action] {
            if (!QFileInfo::exists(workFolder))
                return;
            timer->stop();
            timer->deleteLater();
            action();
        });
        timer->start();
    }
    QStringList backupFolder() const
    {
        return QDir(gBakUpDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_settings;
    QObject m_timers; // a test's timers end with it
    bool m_closeAllowed = false;
    bool m_backupAllowed = true;
    QString m_finalLog;
};

using BackupTestBoth = testsupport::OnBothBackends<BackupTest>;
CV_BOTH_BACKENDS(BackupTestBoth);

// File only: names worked out, no database read.
TEST_F(BackupTest, NamesAndGenerationNumbers)
{
    struct Name {
        const char* shortName;
        const char* prefix;
    };
    // A short name is a name in the backup folder, never a path out of it.
    for (const Name& n : {Name{"North Yard", "northyard"}, Name{"", "cv"}, Name{"A/B Skips", "abskips"},
                          Name{"..", "cv"}, Name{"../Yard", "yard"}, Name{"..\\..\\Yard", "yard"}, Name{"/", "cv"},
                          Name{"St. John..s", "st.johns"}, Name{".../.", "cv"}, Name{"...", "cv"}, Name{".", "cv"},
                          Name{". Yard", "yard"}, Name{"J.D. Skips", "j.d.skips"}, Name{"*", "cv"}, Name{"?", "cv"},
                          Name{"[AN] Yard", "anyard"}, Name{"Yard*2?", "yard2"}, Name{"[]", "cv"}, Name{"*.*", "cv"},
                          Name{"?../Yard", "yard"}})
        EXPECT_EQ(maintenance::BackupPrefix(n.shortName), n.prefix) << n.shortName;
    EXPECT_EQ(maintenance::BackupArchivePath("/b", "cv", 3), "/b/cv03.crb");
    EXPECT_EQ(maintenance::BackupArchivePath("/b/", "cv", 100), "/b/cv100.crb");
    struct Case {
        int16_t copies, stored, next;
    };
    for (const Case& c : {Case{1, 7, 1}, Case{3, 0, 1}, Case{3, 2, 3}, Case{3, 3, 1}, Case{5, 5, 1}, Case{5, 9, 1},
                          Case{0, 0, 1}, Case{-2, 4, 1}})
        EXPECT_EQ(maintenance::NextBackupNumber(c.copies, c.stored), c.next) << c.copies << " " << c.stored;
}

// Two generations kept: the third run replaces the first, only after the new archive has been
// checked, and the newest archive holds the data as it was at its run.
TEST_P(BackupTestBoth, ThirdRunWithTwoKeptLeavesTwoTheNewestComplete)
{
    gCompactDB = true;
    for (int runNo = 1; runNo <= 3; ++runNo) {
        addOrder(1000 + runNo);
        const QString log = run();
        EXPECT_TRUE(log.contains("OK - data file compressed")) << log.toStdString();
        EXPECT_TRUE(log.contains(co->onServer() ? "Backing up: " + cvShown() + "\n" : "Backing up: cv.mdb\nBacking up: cv_misc.mdb"))
            << log.toStdString();
        EXPECT_EQ(log.contains("Backing up: cv_misc.mdb"), !co->onServer()) << log.toStdString();
        EXPECT_TRUE(log.contains("Backup File, " + archive(runNo == 3 ? 1 : runNo) + " created successfully...."))
            << log.toStdString();
        EXPECT_TRUE(log.endsWith(" Backup Completed.")) << log.toStdString();
        EXPECT_TRUE(m_closeAllowed);
        EXPECT_TRUE(gDB && gDB->IsOpen()) << "the company database is open again";
    }
    EXPECT_EQ(QDir(gBakUpDir).entryList(QDir::Files, QDir::Name), QStringList({"northyard01.crb", "northyard02.crb"}));
    EXPECT_EQ(sys::GetSetting("CV", "Config", "LastBackupNumber"), "1");
    for (int n : {1, 2})
        EXPECT_EQ(ArchiveEntryNames(archive(n)), entries());
    EXPECT_EQ(valueInArchive(archive(1), "SELECT Count(*) FROM So WHERE SoNo IN (1001, 1002, 1003)").toLong(), 3);
}

// A short name holding path separators or ".." names archives in the folder chosen, and the next
// run clears its own work folder there, nothing beside the folder.
TEST_P(BackupTestBoth, AShortNameThatIsAPathStillNamesAnArchiveInTheFolderChosen)
{
    const QString above = co->folder() + "a";
    for (const char* shortName : {"../A/B Skips", "A/B Skips"}) {
        SCOPED_TRACE(shortName);
        gCoShortName = shortName;
        QDir().mkpath(gBakUpDir + "/abskips.crb.work");
        writeFile(gBakUpDir + "/abskips.crb.work/0.snap", "half a database");
        const QString log = run();
        EXPECT_TRUE(log.contains("Backup File, " + gBakUpDir + "/abskips01.crb created successfully....")) << log.toStdString();
        EXPECT_EQ(ArchiveEntryNames(gBakUpDir + "/abskips01.crb"), entries());
        EXPECT_EQ(QDir(gBakUpDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({"abskips01.crb"}));
        EXPECT_FALSE(QFileInfo::exists(above)) << "nothing made beside the backup folder";
        QFile::remove(gBakUpDir + "/abskips01.crb");
        sys::SaveSetting("CV", "Config", "LastBackupNumber", "0");
    }
}

// A list line is checked where it really leads: a link inside the program folder to a folder or a
// file outside makes the line name a file outside, refused before anything is done; a link that
// leads back inside is a file inside.
TEST_F(BackupTest, AListLineIsCheckedWhereItReallyLeads)
{
    QTemporaryDir outside;
    writeFile(outside.path() + "/secret.txt", "not the firm's");
    writeFile(co->folder() + "notes.txt", "the yard's notes");
    QDir().mkpath(co->folder() + "Layouts");
    writeFile(co->folder() + "Layouts/Delivery.lyt", "a template");
    ASSERT_TRUE(QFile::link(outside.path(), co->folder() + "link"));
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.txt", co->folder() + "secret.txt"));
    ASSERT_TRUE(QFile::link(co->folder() + "Layouts", co->folder() + "templates"));
    ASSERT_TRUE(QFile::link(co->folder() + "notes.txt", co->folder() + "Layouts/notes.txt"));
    struct Case {
        const char* line;
        bool inside;
    };
    for (const Case& c : {Case{"link/secret.txt", false}, Case{"secret.txt, a link to a file outside", false},
                          Case{"templates/Delivery.lyt", true}, Case{"Layouts/notes.txt", true},
                          Case{"link/../notes.txt", false}, Case{"notes.txt", true}}) {
        SCOPED_TRACE(c.line);
        writeFile(co->folder() + "cv.lst", QByteArray(c.line) + "\r\n");
        QString error;
        const auto entries = maintenance::ReadBackupList(co->folder() + "cv.lst", co->folder(), &error);
        EXPECT_EQ(entries.size(), c.inside ? 1u : 0u);
        EXPECT_EQ(error.contains("names a file outside the program folder"), !c.inside) << error.toStdString();
    }

    // Through the form: the run stops before it makes anything, and nothing of the file is packed.
    writeFile(co->folder() + "cv.lst", "cv.mdb\r\nlink/secret.txt\r\n");
    ui::ScriptedModals script;
    script.expectMsg("The backup file list names a file outside the program folder: link/secret.txt");
    const QString log = run(&script);
    EXPECT_TRUE(log.contains(" Backup FAILED: ")) << log.toStdString();
    EXPECT_FALSE(QDir(gBakUpDir).exists());
}

// The company in use is backed up wherever it lives, whatever the list names: a list naming none
// of it (only a file of the program folder) gives an archive holding that file and the company.
TEST_P(BackupTestBoth, AListNamingNothingOfTheCompanyStillBacksItUp)
{
    writeFile(co->folder() + "notes.txt", "the yard's notes");
    writeFile(co->folder() + "cv.lst", "notes.txt, the yard's notes\r\n");
    addOrder(6001);
    const QString log = run();
    EXPECT_TRUE(log.contains("Backing up: notes.txt\nBacking up: " + cvShown() + "\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("created successfully")) << log.toStdString();
    QStringList expected = entries();
    expected << "notes.txt";
    expected.sort();
    EXPECT_EQ(ArchiveEntryNames(archive(1)), expected);
    EXPECT_EQ(valueInArchive(archive(1), "SELECT Count(*) FROM So WHERE SoNo = 6001").toLong(), 1);
}

// A backup that could hold none of the company in use (its data folder gone, as a share that is
// not mounted, or its cv.mdb deleted) is refused before anything is done, never reported as done.
TEST_F(BackupTest, ABackupHoldingNoneOfTheCompanyIsRefused)
{
    writeFile(co->folder() + "notes.txt", "the yard's notes");
    writeFile(co->folder() + "cv.lst", "notes.txt\r\n");
    const QString gone = co->folder() + "share/";
    struct Case {
        const char* name;
        QString dataDir;
        QString database;
    };
    const Case cases[] = {
        {"data folder gone", gone, gone + "cv.mdb"},
        {"cv.mdb deleted", co->folder(), co->folder() + "cv.mdb"},
    };
    const QString kept = co->folder() + "kept.mdb";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.dataDir == co->folder()) {
            ASSERT_TRUE(QFile::rename(co->cvPath(), kept));
        }
        gDataDir = c.dataDir;
        gDBFile = c.database;
        const QString message = "The company in use cannot be backed up: its database " + c.database + " is not there.";
        ui::ScriptedModals script;
        script.expectMsg(message);
        const QString log = run(&script);
        EXPECT_TRUE(log.contains(" Backup FAILED: " + message)) << log.toStdString();
        EXPECT_FALSE(log.contains("created successfully")) << log.toStdString();
        EXPECT_FALSE(log.contains("Backup Completed")) << log.toStdString();
        EXPECT_FALSE(m_closeAllowed);
        EXPECT_FALSE(QDir(gBakUpDir).exists());
        EXPECT_EQ(sys::GetSetting("CV", "Config", "LastBackupNumber"), "");
        if (QFileInfo::exists(kept)) {
            ASSERT_TRUE(QFile::rename(kept, co->cvPath()));
        }
    }
}

// The README's shared folder: the program folder keeps its own demonstration files and cv.lst as
// the build writes it; the company in use is in a data folder elsewhere, which corvane.ini names.
// The backup holds that company (as company/...) beside the listed files, and the README's restore
// puts each back where it lives: after a bad day the company in the shared folder holds the week's
// orders again, and the program folder's own files are as they were.
TEST_F(BackupTest, ASharedFolderCompanyIsBackedUpAndRestoredWhereItLives)
{
    const QString program = co->folder();
    schema::CreateCompanyDatabases(program + "co1", false);
    writeFile(program + "cv.lst", kBuildsList);
    QTemporaryDir server;
    const QString shared = server.path() + "/skips/";
    schema::CreateCompanyDatabases(shared, false);
    core::IniWrite("Company 1", "Company Name", "Second Skip Company", gIniFile);
    core::IniWrite("Company 1", "Data Directory", shared, gIniFile);
    gCompanyNo = 1;
    gDataDir = shared;
    gDBFile = shared + "cv.mdb";
    gMiscDBFile = shared + "cv_misc.mdb";
    gDB = db::Database::Open(gDBFile);
    for (int soNo = 1; soNo <= 25; ++soNo)
        addOrder(7000 + soNo);

    const QString log = run();
    EXPECT_TRUE(log.contains("Backing up: " + shared + "cv.mdb\nBacking up: " + shared + "cv_misc.mdb")) << log.toStdString();
    EXPECT_TRUE(log.contains("created successfully")) << log.toStdString();
    EXPECT_EQ(ArchiveEntryNames(archive(1)), QStringList({"co1/cv.mdb", "co1/cv_misc.mdb", "company/cv.mdb",
                                                          "company/cv_misc.mdb", "cv.mdb", "cv_misc.mdb"}));
    EXPECT_FALSE(QFileInfo::exists(shared + "cv.lck"));

    // A bad day: the week's orders gone, a journal left by a station that died.
    gDB->Execute("DELETE FROM So");
    gDB->Close();
    gDB.reset();
    writeFile(shared + "cv.mdb-journal", "a dead station's journal");
    const long demoOrders = count("So");

    // The restore, as the README prints it ("Backups" and "A shared folder"), with this reader's
    // program folder, shared folder and archive.
    for (const QString& line :
         {"cd " + program + " && rm -f cv.mdb-journal cv_misc.mdb-journal && unzip -o " + archive(1) + " -x 'company/*'",
          "cd " + shared + " && rm -f cv.mdb-journal cv_misc.mdb-journal && unzip -o -j " + archive(1) + " 'company/*'"}) {
        const sys::ProgramRun r = readmeCommand(line);
        EXPECT_TRUE(r.ok()) << line.toStdString() << "\n" << r.output.toStdString() << r.error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(shared + "cv.mdb-journal"));
    EXPECT_EQ(integrityCheck(shared + "cv.mdb"), "ok");
    EXPECT_EQ(integrityCheck(shared + "cv_misc.mdb"), "ok");
    auto restored = db::Database::Open(shared + "cv.mdb");
    EXPECT_EQ(restored->Value("SELECT Count(*) FROM So WHERE SoNo BETWEEN 7001 AND 7025").toLong(), 25);
    restored->Close();
    auto demo = db::Database::Open(program + "cv.mdb");
    EXPECT_EQ(demo->Value("SELECT Count(*) FROM So").toLong(), demoOrders) << "the program folder's own company";
    EXPECT_EQ(demo->Value("SELECT Count(*) FROM So WHERE SoNo > 7000").toLong(), 0);
    demo->Close();
    EXPECT_FALSE(QFileInfo::exists(program + "company")) << "nothing of the shared company lands in the program folder";
    // Every station's user of the group writes the restored databases, as it wrote them before.
    for (const QString& file : {shared + "cv.mdb", shared + "cv_misc.mdb", program + "cv.mdb", program + "co1/cv_misc.mdb"})
        EXPECT_EQ(FileMode(file), 0660) << file.toStdString();
}

// Two companies on the server, the second in use, and the list as the build writes it, which still
// names co1/cv.mdb, the file company 1 left behind when it moved to the server. The archive holds
// the program folder's own files and both companies' checked dumps (company 1's in the place of
// its old file, which is not packed); each dump restores to its company's orders.
TEST_F(BackupTest, TwoServerCompaniesEachGoInAsTheirDump)
{
    const QString program = co->folder();
    testsupport::ScratchServerDatabase first, second;
    schema::CreateCompanyDatabases(program + "co1", false, first.uri());
    schema::CreateCompanyDatabases(program + "co2", false, second.uri());
    // What company 1 was before it moved.
    ASSERT_TRUE(QFile::copy(program + "cv.mdb", program + "co1/cv.mdb"));
    ASSERT_TRUE(QFile::copy(program + "cv_misc.mdb", program + "co1/cv_misc.mdb"));
    writeFile(program + "cv.lst", kBuildsList);
    for (int n : {1, 2}) {
        const QString section = QString("Company %1").arg(n);
        core::IniWrite(section, "Data Directory", QString("co%1").arg(n), gIniFile);
        core::IniWrite(section, "Database", n == 1 ? first.uri() : second.uri(), gIniFile);
    }
    {
        auto one = db::Database::Open(first.uri());
        for (int soNo : {8001, 8002, 8003})
            one->Execute("INSERT INTO So (SoNo) VALUES (?)", {soNo});
        one->Close();
    }
    gCompanyNo = 2;
    gDataDir = program + "co2/";
    gDBFile = gMiscDBFile = second.uri();
    gDB = db::Database::Open(second.uri());
    for (int soNo = 9001; soNo <= 9025; ++soNo)
        addOrder(soNo);

    const QString log = run();
    EXPECT_TRUE(log.contains("Backing up: cv.mdb\nBacking up: cv_misc.mdb\nBacking up: " + first.name() +
                             " on the server\nBacking up: " + second.name() + " on the server\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("created successfully")) << log.toStdString();
    QStringList expected{"cv.mdb", "cv_misc.mdb", first.name() + ".pgdump", second.name() + ".pgdump"};
    expected.sort();
    EXPECT_EQ(ArchiveEntryNames(archive(1)), expected);
    EXPECT_EQ(valueInDump(archive(1), second.name() + ".pgdump", "SELECT Count(*) FROM So WHERE SoNo BETWEEN 9001 AND 9025")
                  .toLong(),
              25);
    EXPECT_EQ(valueInDump(archive(1), first.name() + ".pgdump", "SELECT Count(*) FROM So WHERE SoNo BETWEEN 8001 AND 8003")
                  .toLong(),
              3);
    gDB->Close();
    gDB.reset();
}

// What a backup writes holds every customer and the users' password hashes: the archive and the
// work copies it is made from (a database's copy or a server database's dump) are readable by the
// owner and the group only and written by the owner only, the work folder closed to others, even
// in a process whose umask would let the group write.
TEST_P(BackupTestBoth, TheArchiveAndItsWorkCopiesAreKeptFromOthers)
{
    writeFile(co->folder() + "notes.txt", "the yard's notes");
    const maintenance::BackupEntry company =
        co->onServer() ? maintenance::ServerBackupEntry(co->cvPath()) : maintenance::BackupEntry{"cv.mdb", "cv.mdb", co->cvPath()};
    const std::vector<maintenance::BackupEntry> list{company, {"notes.txt", "notes.txt", co->folder() + "notes.txt"}};
    const QString work = maintenance::BackupWorkFolder(gBakUpDir, "northyard");
    QDir().mkpath(gBakUpDir);
    int folderMode = -1, copyMode = -1;
    const QString written = archive(1);
    ASSERT_EQ(maintenance::WriteVerifiedArchive(written, work, list, maintenance::CompanyBackupOwner(gCoShortName, gDBFile),
                                                [&](const maintenance::BackupEntry& e) {
                                                    if (e.entryName != "notes.txt")
                                                        return;
                                                    folderMode = FileMode(work);
                                                    copyMode = FileMode(work + "/0.snap");
                                                }),
              QString());
    EXPECT_EQ(folderMode, 0750) << "the work folder";
    EXPECT_EQ(copyMode, 0640) << "the company's work copy";
    EXPECT_EQ(FileMode(written), 0640) << "the archive";

    // The same through the form, in a generation of its own.
    QFile::remove(written);
    run();
    EXPECT_EQ(FileMode(written), 0640) << "the archive the form writes";
}

// Restoring by hand: the archive unpacked into an empty data folder gives a company database
// that opens and passes SQLite's integrity check, and the misc database beside it.
// File only: SQLite's check of the file (a server's dump is checked by restoring it, above).
TEST_F(BackupTest, ArchiveRestoresToADatabaseThatPassesTheIntegrityCheck)
{
    addOrder(4711);
    run();
    QTemporaryDir restored;
    ASSERT_TRUE(unzipInto(archive(1), restored.path()));
    for (const char* file : {"/cv.mdb", "/cv_misc.mdb"})
        EXPECT_EQ(integrityCheck(restored.path() + file), "ok") << file;
    auto copy = db::Database::Open(restored.path() + "/cv.mdb");
    EXPECT_EQ(copy->Value("SELECT Count(*) FROM So WHERE SoNo = 4711").toLong(), 1);
}

// A run that cannot build its archive reports it, keeps the generations there are, stores no
// number and starts no uploader.
TEST_P(BackupTestBoth, FailedArchiveKeepsTheOldGenerations)
{
    run();
    const QByteArray first = [&] {
        QFile f(archive(1));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct Case {
        const char* list;
        const char* error;
    };
    const Case cases[] = {
        {"cv.mdb\r\nnot_there.mdb\r\n", "not_there.mdb: file not found"},
        {"cv.mdb\r\n..\\elsewhere.mdb\r\n", "The backup file list names a file outside the program folder"},
    };
    writeFile(co->folder() + "corvane.ini", "[Application]\r\nBackupINI=" + co->folder().toUtf8() + "offsite.ini\r\n");
    writeFile(co->folder() + "offsite.ini", "x");
    writeFile(co->folder() + "ostrel.exe", "#!/bin/sh\ntouch \"$(dirname \"$0\")/uploaded\"\n");
    QFile::setPermissions(co->folder() + "ostrel.exe", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    for (const Case& c : cases) {
        sys::SaveSetting("CV", "Config", "LastBackupNumber", "1");
        writeFile(co->folder() + "cv.lst", c.list);
        ui::ScriptedModals script;
        script.expectMsg(c.error);
        const QString log = run(&script);
        EXPECT_TRUE(log.contains(QString(" Backup FAILED: ") + c.error)) << log.toStdString();
        EXPECT_FALSE(log.contains("created successfully")) << log.toStdString();
        EXPECT_FALSE(m_closeAllowed);
        EXPECT_EQ(sys::GetSetting("CV", "Config", "LastBackupNumber"), "1") << c.list;
        EXPECT_EQ(QDir(gBakUpDir).entryList(QDir::Files), QStringList({"northyard01.crb"})) << c.list;
        QFile f(archive(1));
        f.open(QIODevice::ReadOnly);
        EXPECT_EQ(f.readAll(), first) << "generation 1 untouched";
        EXPECT_FALSE(QFileInfo::exists(co->folder() + "uploaded")) << "no uploader after a failure";
    }
}

// Another run holding the lock file: the run refuses, changes nothing and leaves the lock file
// where it is.
TEST_P(BackupTestBoth, RefusedWhileAnotherRunHoldsTheLock)
{
    const int held = ::open(QFile::encodeName(co->folder() + "cv.lck").constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    ui::ScriptedModals script;
    script.expectMsg("System Lock failed, try again later.", ui::vbOK, core::AppTitle());
    const QString log = run(&script, true);
    EXPECT_TRUE(log.endsWith("Backup Started, Checking all users are logged off")) << log.toStdString();
    EXPECT_FALSE(m_backupAllowed);
    EXPECT_FALSE(m_closeAllowed);
    EXPECT_FALSE(QDir(gBakUpDir).exists());
    EXPECT_TRUE(gDB->IsOpen());
    ::close(held);
}

// Another station logged on goes on working: the backup is made from a snapshot, and only the
// compaction, which needs the file to itself, is left out.
TEST_P(BackupTestBoth, AnotherStationLoggedOnIsBackedUpWithoutCompaction)
{
    gCompactDB = true;
    gDB->Execute("INSERT INTO Connections (StnID) VALUES ('STN1')");
    gDB->Execute("INSERT INTO Connections (StnID) VALUES ('YARD2')");
    addOrder(5150);
    const QString log = run();
    EXPECT_TRUE(log.contains("\nUsers on YARD2 are logged on: they may go on working while the backup is made"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("\nData file not compressed: other users are logged on")) << log.toStdString();
    EXPECT_FALSE(log.contains("Compressing")) << log.toStdString();
    EXPECT_TRUE(log.contains("Backup File, " + archive(1) + " created successfully....")) << log.toStdString();
    EXPECT_TRUE(m_closeAllowed);
    EXPECT_EQ(valueInArchive(archive(1), "SELECT Count(*) FROM So WHERE SoNo = 5150").toLong(), 1);
}

// What the run needs (a backup folder, a readable list naming files inside the program folder)
// is checked before anything is done: no compaction, no lock file, no backup folder made.
// File only: the compaction left out is seen in the file's free pages.
TEST_F(BackupTest, MissingFolderOrBadListStopsTheRunBeforeItStarts)
{
    gCompactDB = true;
    struct Case {
        const char* name;
        bool folderSet;
        const char* list; // nullptr: no cv.lst
        const char* message;
    };
    const Case cases[] = {
        {"no folder", false, "cv.mdb\r\n", "No backup folder is set: set one in Settings > Configuration, Station Specific."},
        {"no list", true, nullptr, "Cannot open the backup file list"},
        {"outside", true, "cv.mdb\r\n../x.mdb\r\n", "The backup file list names a file outside the program folder: ../x.mdb"},
    };
    // Free pages, which a compaction would give back.
    {
        db::Transaction tx(*gDB);
        for (int i = 0; i < 200; ++i)
            gDB->Execute("INSERT INTO Customers (CuRef, BAdr) VALUES (?, ?)", {QString("F%1").arg(i), QString(200, 'x')});
        tx.Commit();
    }
    gDB->Execute("DELETE FROM Customers WHERE CuRef Like 'F*'");
    auto freePages = [] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(gDB->handle(), "PRAGMA freelist_count", -1, &st, nullptr);
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        return n;
    };
    ASSERT_GT(freePages(), 0);
    const QString folder = gBakUpDir;
    for (const Case& c : cases) {
        gBakUpDir = c.folderSet ? folder : QString();
        QFile::remove(co->folder() + "cv.lst");
        if (c.list)
            writeFile(co->folder() + "cv.lst", c.list);
        ui::ScriptedModals script;
        script.expectMsg(c.message);
        const QString log = run(&script);
        EXPECT_TRUE(log.contains(" Backup FAILED: ")) << c.name << log.toStdString();
        EXPECT_FALSE(log.contains("Compressing")) << c.name << log.toStdString();
        EXPECT_FALSE(log.contains("logged on")) << c.name << log.toStdString();
        EXPECT_GT(freePages(), 0) << c.name << ": compacted";
        EXPECT_FALSE(QDir(folder).exists()) << c.name;
        EXPECT_TRUE(gDB->IsOpen()) << c.name;
    }
}

// A list name with blanks around it, or before its comma, is trimmed once: the name shown is the
// file archived.
TEST_P(BackupTestBoth, ListNamesAreTrimmedOnceForShowingAndReading)
{
    writeFile(co->folder() + "cv.lst", " cv.mdb\r\ncv_misc.mdb ,the misc database\r\n\t cv.mdb , twice\r\n");
    const QString log = run();
    // On a server the three names stand for the company's old files: its dump goes in once, in the first's place.
    const QString shown = co->onServer() ? "Backing up: " + cvShown() + "\n"
                                         : "Backing up: cv.mdb\nBacking up: cv_misc.mdb\nBacking up: cv.mdb\n";
    EXPECT_TRUE(log.contains(shown)) << log.toStdString();
    EXPECT_TRUE(log.contains("created successfully")) << log.toStdString();
    EXPECT_EQ(ArchiveEntryNames(archive(1)), entries());
}

// What a run killed part way leaves in the backup folder (its work folder, a temporary archive of
// an earlier version) is removed by the next run; other files there are not touched.
TEST_P(BackupTestBoth, LeftoversOfAKilledRunAreRemovedByTheNext)
{
    QDir().mkpath(gBakUpDir + "/northyard.crb.work");
    writeFile(gBakUpDir + "/northyard.crb.work/0.snap", "half a database");
    writeFile(gBakUpDir + "/northyard.crb.work/archive.crb.kR3xQ1", "half an archive");
    writeFile(gBakUpDir + "/northyard02.crb.new.Zx81aB", "half an archive");
    writeFile(gBakUpDir + "/northyard01.crb.new", "half an archive");
    writeFile(gBakUpDir + "/notes.txt", "kept");
    run();
    EXPECT_EQ(QDir(gBakUpDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"northyard01.crb", "notes.txt"}));
}

// What the run clears or truncates is never reached through a link: a work folder left as a
// link to a folder elsewhere goes as a link (the folder keeps its files), and a lock file that is
// a link refuses the run rather than emptying the file it leads to.
TEST_F(BackupTest, NothingIsClearedOrEmptiedThroughALink)
{
    QTemporaryDir elsewhere;
    QDir(elsewhere.path()).mkdir("kept");
    writeFile(elsewhere.filePath("kept/ledger.txt"), "another folder's file");
    writeFile(elsewhere.filePath("notes.txt"), "another file");
    QDir().mkpath(gBakUpDir);
    ASSERT_TRUE(QFile::link(elsewhere.filePath("kept"), gBakUpDir + "/northyard.crb.work"));
    run();
    EXPECT_EQ(bytes(elsewhere.filePath("kept/ledger.txt")), "another folder's file");
    EXPECT_FALSE(QFileInfo(gBakUpDir + "/northyard.crb.work").exists()) << "the run's own work is gone";
    EXPECT_TRUE(QFileInfo::exists(archive(1)));

    ASSERT_TRUE(QFile::link(elsewhere.filePath("notes.txt"), co->folder() + "cv.lck"));
    ui::ScriptedModals script;
    script.expectMsg("System Lock failed, try again later.", ui::vbOK, core::AppTitle());
    run(&script, true);
    EXPECT_EQ(bytes(elsewhere.filePath("notes.txt")), "another file");
    EXPECT_FALSE(QFileInfo::exists(archive(2)));
}

// The off-site step: the uploader is started with the archive in its argument list and its
// exit status logged; switched off, without a settings file or without the uploader, the
// backup itself still completes.
TEST_P(BackupTestBoth, OffSiteUploader)
{
    gSiteCode = "HSTR01";
    const QString settingsFile = co->folder() + "offsite.ini";
    writeFile(settingsFile, "[x]\r\n");
    struct Case {
        const char* name;
        const char* offSite; // OffSiteBakup, nullptr: not set
        bool iniSet;
        bool uploader;
        const char* expectLine; // "" none
        const char* message;
    };
    const Case cases[] = {
        {"uploads", nullptr, true, true, " Starting Remote Off-site Backup ...", nullptr},
        {"switched off", "False", true, true, "", nullptr},
        {"no settings file", "True", false, true, " Skipping Online Backup....Cannot find Settings File.", nullptr},
        {"no uploader", "True", true, false, "\nMissing Remote Backup System Files - Off Site Backup NOT Done !",
         "Missing Remote Backup System Files !\nOff Site Backup NOT Done !"},
    };
    const QString uploader = co->folder() + "ostrel.exe";
    const QString argsFile = co->folder() + "args.txt";
    for (const Case& c : cases) {
        QFile::remove(argsFile);
        QFile::remove(uploader);
        if (c.uploader) {
            writeFile(uploader, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 3\n");
            QFile::setPermissions(uploader, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        gDB->Execute("DELETE FROM Opts WHERE Form = 'OffSiteBakup'");
        if (c.offSite)
            core::SetOpt(gStationID, "OffSiteBakup", c.offSite);
        core::IniWrite("Application", "BackupINI", c.iniSet ? settingsFile : co->folder() + "missing.ini",
                       co->folder() + "corvane.ini");
        ui::ScriptedModals script;
        if (c.message)
            script.expectMsg(c.message, ui::vbOK, "Off Site Backup");
        const QString log = run(&script);
        const QString completed = log.mid(log.lastIndexOf("created successfully...."));
        if (*c.expectLine)
            EXPECT_TRUE(completed.contains(c.expectLine)) << c.name << log.toStdString();
        else
            EXPECT_TRUE(completed.contains(QRegularExpression("created successfully....\n\n[^\n]* Backup Completed.$")))
                << c.name << log.toStdString();
        if (QString(c.name) == "uploads") {
            QFile args(argsFile);
            ASSERT_TRUE(args.open(QIODevice::ReadOnly)) << "the uploader did not run";
            const QString archivePath = archive(int(maintenance::StoredBackupNumber()));
            EXPECT_EQ(QString::fromUtf8(args.readAll()),
                      "u;HSTR01;" + settingsFile + ";Corvane Backup;" + archivePath + "\n");
            EXPECT_TRUE(m_finalLog.contains("Off-site Backup ended with exit status 3")) << m_finalLog.toStdString();
        } else {
            EXPECT_FALSE(QFileInfo::exists(argsFile)) << c.name;
        }
    }
}

TEST_P(BackupTestBoth, FormOpensWithItsStartTextOrTheStationsToLogOff)
{
    gDB->Execute("INSERT INTO Connections (StnID) VALUES ('STN1')");
    {
        frmBackup form;
        EXPECT_EQ(form.findChild<QPlainTextEdit*>("txtLog")->toPlainText(),
                  "Click the Backup Button to Start the Backup Process.");
        EXPECT_FALSE(form.findChild<QPushButton*>("cmdOK")->isEnabled());
    }
    gDB->Execute("INSERT INTO Connections (StnID) VALUES ('YARD2')");
    gDB->Execute("INSERT INTO Connections (StnID) VALUES ('OFFICE3')");
    frmBackup form;
    EXPECT_EQ(form.findChild<QPlainTextEdit*>("txtLog")->toPlainText(),
              "Please make sure users on following work stations are logged off!\n\nYARD2, OFFICE3");
}

// File > Select Company closes the System Backup window of the company left: it showed that
// company's log, with Backup greyed, until Close. The window opened afterwards is the new one's.
TEST_P(BackupTestBoth, ASwitchOfCompanyClosesTheBackupWindow)
{
    struct Ended {};
    const shell::ExitHandler previous = shell::SetExitHandler([](int) { throw Ended{}; });
    auto ini = [](const QString& section, const QString& key, const QString& value) {
        IniWrite(section, key, value, gIniFile);
    };
    ini("Locations", "Data", co->folder());
    ini("Application", "Multi-Company", "YES");
    ini("Company 1", "Company Name", "North Yard");
    ini("Company 1", "Data Directory", co->folder());
    ini("Company 1", "Database", co->onServer() ? co->cvPath() : QString());
    schema::CreateCompanyDatabases(co->folder() + "co2");
    ini("Company 2", "Company Name", "South Yard");
    ini("Company 2", "Data Directory", "co2");
    gCompanyNo = 1;
    auto window = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(window.get());

    frmBackup::ShowForm();
    QPointer<frmBackup> form = frmBackup::Instance();
    testsupport::click(form, "cmdBak");
    ASSERT_TRUE(form->findChild<QPushButton*>("cmdOK")->isEnabled());
    ASSERT_FALSE(form->findChild<QPushButton*>("cmdBak")->isEnabled());
    waitForUploader(form);

    ui::ScriptedModals script;
    script.expectForm("frmCompany", [](QDialog* d) {
        auto* list = d->findChild<QTreeWidget*>("lvw");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == 2)
                list->setCurrentItem(list->topLevelItem(i));
        d->findChild<QPushButton*>("cmdSelect")->click();
        return int(QDialog::Accepted);
    });
    shell::SelectCompany();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gCompanyNo, 2);
    EXPECT_TRUE(form.isNull()) << "the old company's backup window is still open";

    frmBackup::ShowForm();
    form = frmBackup::Instance();
    EXPECT_EQ(form->findChild<QPlainTextEdit*>("txtLog")->toPlainText(),
              "Click the Backup Button to Start the Backup Process.");
    EXPECT_TRUE(form->findChild<QPushButton*>("cmdBak")->isEnabled());
    delete form;
    shell::frmSplash::Unload();
    shell::SetMainWindow(nullptr);
    window.reset();
    shell::SetExitHandler(previous);
}

// Companies whose short names give one prefix, one copy kept, backing up into one folder one
// after the other: neither replaces the other's archive, and the work folder a killed run of one
// left is kept at the other's start, to be cleared by its own company's next run.
TEST_P(BackupTestBoth, TwoCompaniesOfOnePrefixKeepEachOthersArchiveAndWork)
{
    gBakUpCopies = 1;
    const QString work = gBakUpDir + "/abskips.crb.work";
    const QString killed = co->folder() + "killed";
    struct Case {
        const char* x;
        const char* y;
    };
    for (const Case& c : {Case{"A/B Skips", "AB Skips"}, Case{"AB Skips", "ab skips"}, Case{"ab skips", "A..B Skips"},
                          Case{"A..B Skips", "A/B Skips"}}) {
        SCOPED_TRACE(std::string(c.x) + " then " + c.y);
        QDir(gBakUpDir).removeRecursively();
        QDir(killed).removeRecursively();
        gCoShortName = c.x;
        // X's run, and what its work folder held part way: what a run killed there leaves.
        whileWorking(work, [&] {
            const sys::ProgramRun copy = sys::RunProgram("cp", {"-a", work, killed});
            EXPECT_TRUE(copy.ok()) << copy.error.toStdString();
        });
        EXPECT_TRUE(run().contains("created successfully")) << "X's backup";
        const QByteArray xs = bytes(gBakUpDir + "/abskips01.crb");
        ASSERT_NE(xs, "<missing>");

        // Y after X: X's only archive stays.
        asOtherCompany(c.y, [&] {
            ui::ScriptedModals script;
            script.expectMsg(gBakUpDir + "/abskips01.crb, a backup of " + c.x);
            const QString log = run(&script);
            EXPECT_TRUE(log.contains("a backup of " + QString(c.y) + " does not replace or clear it")) << log.toStdString();
            EXPECT_FALSE(log.contains("created successfully")) << log.toStdString();
        });
        EXPECT_EQ(bytes(gBakUpDir + "/abskips01.crb"), xs) << "X's archive";

        // X killed part way, then Y's start: X's work folder stays as it was.
        ASSERT_TRUE(QFile::rename(killed, work));
        const QStringList left = QDir(work).entryList(QDir::Files);
        ASSERT_FALSE(left.isEmpty());
        asOtherCompany(c.y, [&] {
            ui::ScriptedModals script;
            script.expectMsg(work + ", the work of an unfinished backup of " + c.x);
            run(&script);
        });
        EXPECT_EQ(QDir(work).entryList(QDir::Files), left) << "X's work folder";
        EXPECT_EQ(bytes(gBakUpDir + "/abskips01.crb"), xs) << "X's archive";

        // X's own next run clears its work and replaces its own archive.
        addOrder(3100);
        EXPECT_TRUE(run().contains("created successfully")) << "X's second backup";
        EXPECT_EQ(backupFolder(), QStringList({"abskips01.crb"}));
        EXPECT_EQ(valueInArchive(gBakUpDir + "/abskips01.crb", "SELECT Count(*) FROM So WHERE SoNo = 3100").toLong(), 1);
        gDB->Execute("DELETE FROM So WHERE SoNo = 3100");
    }
}

// An archive an earlier version made records no company: whose it is cannot be told, so no run
// replaces it; moved out of the folder by the user, the run goes on as before.
// File only: the archive's own mark.
TEST_F(BackupTest, AnArchiveOfAnEarlierVersionIsNotReplaced)
{
    gBakUpCopies = 1;
    EXPECT_TRUE(run().contains("created successfully"));
    {
        // What an earlier version wrote: the same archive without its comment.
        int code = 0;
        zip_t* z = zip_open(QFile::encodeName(archive(1)).constData(), 0, &code);
        ASSERT_TRUE(z);
        ASSERT_EQ(zip_set_archive_comment(z, nullptr, 0), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    const QByteArray earlier = bytes(archive(1));
    ui::ScriptedModals script;
    script.expectMsg(archive(1) + ", which an earlier version of the program made without recording whose backup it is");
    const QString log = run(&script);
    EXPECT_FALSE(log.contains("created successfully")) << log.toStdString();
    EXPECT_EQ(bytes(archive(1)), earlier);
    EXPECT_EQ(backupFolder(), QStringList({"northyard01.crb"}));

    ASSERT_TRUE(QFile::rename(archive(1), co->folder() + "kept.crb"));
    EXPECT_TRUE(run().contains("created successfully"));
    EXPECT_EQ(backupFolder(), QStringList({"northyard01.crb"}));

    // Several generations an earlier version made: one refusal names every one of the prefix (not
    // another prefix's, nor one that records its company), so they are moved out at once.
    gBakUpCopies = 3;
    sys::SaveSetting("CV", "Config", "LastBackupNumber", "0");
    const QByteArray marked = bytes(archive(1));
    for (const char* name : {"northyard02.crb", "northyard03.crb", "northyardx01.crb", "north01.crb"})
        writeFile(gBakUpDir + "/" + name, bytes(co->folder() + "kept.crb"));
    ASSERT_TRUE(QFile::remove(archive(1)));
    ASSERT_TRUE(QFile::rename(co->folder() + "kept.crb", archive(1)));
    writeFile(gBakUpDir + "/northyard04.crb", marked);
    {
        ui::ScriptedModals script;
        script.expectMsg("The backup folder holds " + archive(1) + ", " + archive(2) + ", " + archive(3) +
                         ", which an earlier version of the program made without recording whose backups they are: a "
                         "backup of North Yard replaces none of them. Move them out of the backup folder (they may be "
                         "another company's) and back up again.");
        EXPECT_FALSE(run(&script).contains("created successfully"));
    }
    for (int n : {1, 2, 3})
        ASSERT_TRUE(QFile::rename(archive(n), co->folder() + QString("kept%1.crb").arg(n)));
    for (int n : {1, 2, 3}) {
        EXPECT_TRUE(run().contains("created successfully")) << n;
    }
}

// No box of a run is shown holding a lock: while the user reads it, another company's backup
// into the folder and another station's of this company are not refused. Every box a run can show
// after it took its locks: refusals for what the folder holds, a failed archive, and the off-site
// step's.
// File only: the locks are files, whatever the backend.
TEST_F(BackupTest, NoBoxIsShownHoldingTheLocks)
{
    gBakUpCopies = 1;
    gCoShortName = "A/B Skips";
    const QString folder = gBakUpDir + "/";
    struct Case {
        const char* run;
        std::function<void()> make;
        QString box;
    };
    const Case cases[] = {
        {"another company's archive", [&] { asOtherCompany("AB Skips", [&] { run(); }); },
         folder + "abskips01.crb, a backup of AB Skips"},
        {"another company's unfinished work", [&] {
             QDir().mkpath(folder + "abskips.crb.work");
             writeFile(folder + "abskips.crb.work/company", "Corvane backup of AB Skips\nData: /elsewhere/cv.mdb\n");
         },
         folder + "abskips.crb.work, the work of an unfinished backup of AB Skips"},
        {"an earlier version's archive", [&] {
             // An archive without the comment that says whose it is.
             int code = 0;
             zip_t* z = zip_open(QFile::encodeName(folder + "abskips01.crb").constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
             ASSERT_TRUE(z);
             static const char data[] = "an earlier backup";
             ASSERT_GE(zip_file_add(z, "cv.mdb", zip_source_buffer(z, data, sizeof data - 1, 0), 0), 0);
             ASSERT_EQ(zip_close(z), 0);
         },
         folder + "abskips01.crb, which an earlier version of the program made"},
        {"a failed archive", [&] { writeFile(co->folder() + "cv.lst", "cv.mdb\r\nnot_there.mdb\r\n"); },
         "not_there.mdb: file not found"},
        {"no off-site uploader", [&] {
             writeFile(co->folder() + "corvane.ini", "[Application]\r\nBackupINI=" + co->folder().toUtf8() + "offsite.ini\r\n");
             writeFile(co->folder() + "offsite.ini", "x");
         },
         "Missing Remote Backup System Files !"},
    };
    const QByteArray list = bytes(co->folder() + "cv.lst");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        QDir(gBakUpDir).removeRecursively();
        QDir().mkpath(gBakUpDir);
        writeFile(co->folder() + "cv.lst", list);
        QFile::remove(co->folder() + "corvane.ini");
        c.make();
        ui::ScriptedModals script;
        script.expectMsg(c.box);
        QStringList refused;
        // The box held open: meanwhile another company backs up into the folder, and another
        // station of this company starts its backup.
        ui::ModalResponder scripted;
        scripted = ui::SetModalResponder([&](const ui::ModalRequest& r) {
            maintenance::BackupFolderLock other;
            const QString said = other.Take(folder, {"South Yard", "/elsewhere/cv.mdb"}, "YARD2");
            other.Release();
            if (!said.isEmpty())
                refused << said;
            maintenance::RunLockFile station;
            if (station.Take(co->folder() + "cv.lck", "YARD3") != maintenance::RunLockFile::Result::Taken)
                refused << "cv.lck held";
            station.Release();
            return scripted(r);
        });
        run(&script);
        ui::SetModalResponder(scripted);
        EXPECT_EQ(refused, QStringList());
    }
}

// Another company's backup started while one is being made into the same folder waits for no
// one and changes nothing: it is refused, naming the run that is writing there, which goes on to
// finish. Once that is done, a company of another prefix backs up beside it.
TEST_P(BackupTestBoth, ABackupIntoAFolderAnotherCompanyIsWritingIsRefused)
{
    gBakUpCopies = 1;
    gCoShortName = "A/B Skips";
    const QString work = gBakUpDir + "/abskips.crb.work";
    for (const char* y : {"AB Skips", "South Yard"}) {
        SCOPED_TRACE(y);
        QDir(gBakUpDir).removeRecursively();
        QStringList inWork;
        whileWorking(work, [&] {
            asOtherCompany(y, [&] {
                ui::ScriptedModals script;
                script.expectMsg("Another backup is being made in " + gBakUpDir + "/ (A/B Skips at station STN1)");
                const QString log = run(&script, true);
                EXPECT_FALSE(log.contains("created successfully")) << log.toStdString();
            });
            inWork = QDir(work).entryList(QDir::Files);
        });
        const QString log = run();
        EXPECT_TRUE(log.contains("Backup File, " + gBakUpDir + "/abskips01.crb created successfully")) << log.toStdString();
        EXPECT_FALSE(inWork.isEmpty()) << "X's work folder while Y tried";
        EXPECT_EQ(backupFolder(), QStringList({"abskips01.crb"}));
        EXPECT_EQ(ArchiveEntryNames(gBakUpDir + "/abskips01.crb"), entries());
    }
    asOtherCompany("South Yard", [&] { EXPECT_TRUE(run().contains("created successfully")); });
    EXPECT_EQ(backupFolder(), QStringList({"abskips01.crb", "southyard01.crb"}));
}

// The clean-up of a killed run's leftovers takes the company's own names only: its prefix is
// letters, never a pattern, whether it starts another company's names or not; "*", "?" and
// "[...]" are left out of it. A short name of dots gives "cv", never a hidden archive.
// File only: names in a folder.
TEST_F(BackupTest, TheCleanUpTakesOnlyTheCompanysOwnNames)
{
    const QStringList others{"abskips01.crb", "abskips01.crb.new", "abskips02.crb.new.Zx81aB", "ayard01.crb.new",
                             "nyard01.crb.new", "b07.crb.new", "northyard01.crb.new", "zz.crb.work",
                             "*01.crb.new", "[an]yard01.crb.new"};
    struct Case {
        const char* shortName;
        const char* archive;
        QStringList own; // leftovers of this company's earlier versions
    };
    const Case cases[] = {
        {"A", "a01.crb", {"a01.crb.new", "a02.crb.new.kR3xQ1"}},
        {"*", "cv01.crb", {"cv01.crb.new"}},
        {"?", "cv01.crb", {"cv02.crb.new"}},
        {"[AN] Yard", "anyard01.crb", {"anyard01.crb.new"}},
        {"...", "cv01.crb", {"cv02.crb.new"}},
        {".", "cv01.crb", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortName);
        QDir(gBakUpDir).removeRecursively();
        QDir().mkpath(gBakUpDir + "/zz.crb.work");
        for (const QString& name : others + c.own)
            if (!name.endsWith(".work"))
                writeFile(gBakUpDir + "/" + name, "another company's");
        gCoShortName = c.shortName;
        sys::SaveSetting("CV", "Config", "LastBackupNumber", "0");
        const QString log = run();
        EXPECT_TRUE(log.contains("Backup File, " + gBakUpDir + "/" + c.archive + " created successfully")) << log.toStdString();
        QStringList expected = others;
        expected << c.archive;
        expected.sort();
        EXPECT_EQ(backupFolder(), expected);
        for (const QString& name : others) {
            if (!name.endsWith(".work")) {
                EXPECT_EQ(bytes(gBakUpDir + "/" + name), "another company's") << name.toStdString();
            }
        }
    }
}

// A list line that is a link with no target yet passes the list's check; a target outside the
// program folder that appears before the file is packed is refused where the file is opened for
// packing: nothing of it reaches the backup folder.
// File only: the list's files.
TEST_F(BackupTest, AListLinkWhoseTargetAppearsLaterIsJudgedWhenPacked)
{
    QTemporaryDir outside;
    const QString secret = outside.path() + "/secret.txt";
    ASSERT_TRUE(QFile::link(secret, co->folder() + "late.txt"));
    writeFile(co->folder() + "cv.lst", "cv.mdb\r\nlate.txt, written later\r\n");
    QString error;
    EXPECT_EQ(maintenance::ReadBackupList(co->folder() + "cv.lst", co->folder(), &error).size(), 2u);
    EXPECT_EQ(error, QString());

    // The target appears once the run is packing.
    whileWorking(gBakUpDir + "/northyard.crb.work", [&] { writeFile(secret, "not the firm's"); });
    ui::ScriptedModals script;
    script.expectMsg("The backup file list names a file outside the program folder: late.txt");
    const QString log = run(&script);
    EXPECT_TRUE(log.contains("Backing up: late.txt")) << log.toStdString();
    EXPECT_TRUE(log.contains(" Backup FAILED: ")) << log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(secret));
    EXPECT_EQ(backupFolder(), QStringList());

    // A link leading to a file inside packs as that file.
    QFile::remove(co->folder() + "late.txt");
    writeFile(co->folder() + "notes.txt", "the yard's notes");
    ASSERT_TRUE(QFile::link(co->folder() + "notes.txt", co->folder() + "late.txt"));
    EXPECT_TRUE(run().contains("created successfully"));
    EXPECT_EQ(ArchiveEntryNames(archive(1)), QStringList({"cv.mdb", "cv_misc.mdb", "late.txt"}));
}

// A server company's backup as the station's user runs it.
class BackupOnServer : public BackupTest {
protected:
    testsupport::Backend backend() const override { return testsupport::Backend::Server; }
};

// A scratch database the check cannot drop (here one made a template meanwhile, which the server
// will not drop) is named in the backup window's log and in a box, the backup standing made and
// checked; once it can be dropped, the next backup drops it and says nothing of it.
TEST_F(BackupOnServer, AScratchDatabaseLeftIsToldInTheLogAndABoxAndTheNextBackupDropsIt)
{
    QString name;
    {
        const RestoreThen restore(QStringLiteral(
            "psql \"$super\" -qAtc \"ALTER DATABASE \\\"$name\\\" IS_TEMPLATE true\" >/dev/null || exit 3\n"
            "echo \"$name\" >\"$(dirname \"$0\")/left\"\n"));
        ui::ScriptedModals script;
        script.expectMsg("The backup is made and checked.\n\nThe backup check's scratch database ", ui::vbOK, core::AppTitle(),
                         ui::vbExclamation | ui::vbOKOnly);
        const QString log = run(&script);
        name = QString::fromUtf8(bytes(restore.folder() + "/left")).trimmed();
        ASSERT_FALSE(name.isEmpty());
        const QString told = "The backup check's scratch database " + name +
                             " on the server could not be dropped (ERROR: cannot drop a template database). The next "
                             "backup of the company drops it.";
        EXPECT_TRUE(log.contains(" created successfully....\n" + told + "\n\n")) << log.toStdString();
        EXPECT_TRUE(log.contains("Backup Completed.")) << log.toStdString();
        EXPECT_TRUE(script.log().join("\n").contains(told)) << script.log().join("\n").toStdString();
        EXPECT_TRUE(m_closeAllowed);
    }
    EXPECT_EQ(valueInArchive(archive(1), "SELECT Count(*) FROM So").toLong(), 0) << "the archive is there and restores";
    schema::ServerSession super(testsupport::ServerMaintenanceUri());
    EXPECT_EQ(super.Value("SELECT count(*) FROM pg_database WHERE datname = $1", {name}), "1");
    super.Exec("ALTER DATABASE " + super.Quote(name) + " IS_TEMPLATE false");

    const QString log = run();
    EXPECT_FALSE(log.contains("could not be dropped")) << log.toStdString();
    EXPECT_EQ(super.Value("SELECT count(*) FROM pg_database WHERE datname = $1", {name}), "0") << "the next backup dropped it";
}

} // namespace
