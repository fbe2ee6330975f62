#include "shell/install.h"
#include "testsupport/brokenlocks.h"
#include "testsupport/company_test.h"
#include "testsupport/errorlog.h"
#include "shell/startup.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/db.h"
#include "db/busy.h"
#include "schema/mapdb.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "shell/commands.h"
#include "shell/company.h"
#include "shell/frmCompany.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/station.h"
#include "shell/users.h"
#include "sys/ini.h"
#include "testsupport/scratch_server.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QDialog>
#include <QCloseEvent>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

using namespace core;

namespace {

// What the program's ending looks like in a test: Main unwinds instead of the process ending.
struct ProgramEnded {
    int code;
};

// A program folder with corvane.ini and the demonstration company; companies 1 (co1, relative)
// and 2 (absolute) are made on request.
// Its own cases stay on the file: start-up opens the demonstration company, the program folder's
// cv.mdb (a company on a server has cases of its own below).
class StartupTest : public testsupport::CompanyTest {
protected:
    StartupTest() : CompanyTest(true) {}

    void SetUp() override
    {
        // The demonstration company's folder is the program folder; start-up opens it itself.
        CompanyTest::SetUp();
        gDB.reset();
        SetDeveloperModeMarker(dir.filePath("no-developer-marker"));
        prog = co->folder();
        ini("Locations", "Data", prog);
        ini("Application", "Multi-Company", "YES");
        ini("Application", "Application Title", "Corvane");
        previousExit = shell::SetExitHandler([](int code) { throw ProgramEnded{code}; });
        window = new shell::frmMain;
        shell::SetMainWindow(window);
    }

    void TearDown() override
    {
        shell::frmSplash::Unload();
        shell::SetMainWindow(nullptr);
        delete window;
        shell::SetExitHandler(previousExit);
        SetDeveloperModeMarker(QString());
        CompanyTest::TearDown();
    }

    QString iniFile() const { return prog + "corvane.ini"; }
    void ini(const QString& section, const QString& key, const QString& value)
    {
        ASSERT_TRUE(sys::WriteProfileString(section, key, value, iniFile()));
    }
    QString iniValue(const QString& section, const QString& key)
    {
        return sys::ReadProfileString(section, key, "", iniFile());
    }
    // Company n in folder (relative to the data location unless absolute), with its databases.
    QString addCompany(int n, const QString& name, const QString& folder)
    {
        const QString path = QDir::isAbsolutePath(folder) ? folder : prog + folder;
        schema::CreateCompanyDatabases(path, false);
        ini(QString("Company %1").arg(n), "Company Name", name);
        ini(QString("Company %1").arg(n), "Data Directory", folder);
        return QDir::cleanPath(path) + "/";
    }

    // Main, answering its boxes from script; the exit code when it ended the program.
    std::optional<int> runMain(ui::ScriptedModals& script)
    {
        try {
            shell::Main();
        } catch (const ProgramEnded& e) {
            EXPECT_TRUE(script.ok()) << script.report().toStdString();
            return e.code;
        }
        EXPECT_TRUE(script.ok()) << script.report().toStdString();
        EXPECT_TRUE(script.allConsumed()) << script.report().toStdString();
        return std::nullopt;
    }

    long count(db::Database& d, const QString& sql)
    {
        auto rs = d.OpenRecordset(sql);
        return rs->Fields()[0].toLong();
    }

    QTemporaryDir dir;
    QString prog;
    shell::frmMain* window = nullptr;
    shell::ExitHandler previousExit;
};

// ---- Main end to end --------------------------------------------------------------------------

TEST_F(StartupTest, MainOpensTheDemonstrationCompanyEndToEnd)
{
    bool cachesLoaded = false;
    core::Subsystems().Set(shell::kLoadCaches, [&] { cachesLoaded = true; });
    QString gridAskedFor = "<not asked>";
    core::Subsystems().Set(kPostcodeToGrid, [&](const QString& pc, int32_t& x, int32_t& y) {
        gridAskedFor = pc;
        x = 412000;
        y = 289000;
    });
    core::Subsystems().Set(kLastOrderNo, [] { return QString("12,345"); });
    {
        // A lorry added since the last start reaches the copy.
        auto d = db::Database::Open(prog + "cv.mdb");
        d->Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (9, 'NEW 1')");
    }

    ui::ScriptedModals script; // no box at all
    EXPECT_EQ(runMain(script), std::nullopt);

    EXPECT_EQ(gCompanyNo, 0);
    EXPECT_EQ(gIniCompanyName, "Demo Skip Company");
    EXPECT_EQ(gDataDir, prog);
    EXPECT_EQ(gDBFile, prog + "cv.mdb");
    EXPECT_EQ(gMiscDBFile, prog + "cv_misc.mdb");
    EXPECT_EQ(gDataLocation, prog);
    EXPECT_EQ(gReportsDir, prog + "Reports");
    EXPECT_EQ(gOrderStatusList, kOrderStatusList);
    EXPECT_EQ(gPaymentStatusList, kPaymentStatusList);
    EXPECT_EQ(gMapFile, "");
    ASSERT_TRUE(gDB && gDB->IsOpen());

    // Settings, caption, caches, grid point, panels.
    EXPECT_EQ(gStationID, ComputerName());
    EXPECT_FALSE(gCompanyName.isEmpty());
    EXPECT_EQ(window->windowTitle(), MakeCaption(gCompanyName));
    EXPECT_TRUE(cachesLoaded);
    EXPECT_EQ(gridAskedFor, gBasePC);
    EXPECT_EQ(gBaseX, 412000);
    EXPECT_EQ(window->panel(3)->text(), "12,345");
    EXPECT_EQ(window->panel(8)->text(), gStationID);
    EXPECT_EQ(window->panel(8)->toolTip(), QString(" Station ID: %1 ").arg(gStationID));
    EXPECT_EQ(window->panel(7)->toolTip(), QString(" User ID: %1 ").arg(gUserID));

    // Security off: every right, login disabled with its tip.
    EXPECT_EQ(GetOpt("#Global", "SecType"), "S0");
    EXPECT_EQ(gUserRights, shell::AllModulesRights());
    EXPECT_FALSE(window->menuControl("mnuFile_Login")->isEnabled());
    EXPECT_FALSE(window->toolbarButton("Login")->isEnabled());
    EXPECT_EQ(window->toolbarButton("Login")->toolTip(), " To Enable, Go To Settings, Configuration, Global ");
    EXPECT_FALSE(window->menuControl("mnuCfg_WasteTypes")->isVisible());
    EXPECT_FALSE(window->menuControl("mnuCfg_WasteStations")->isVisible());

    // Lorries2 rebuilt, links made, station registered, splash up, window normal-sized.
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Lorries2"), count(*gDB, "SELECT Count(*) FROM Lorries"));
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Lorries2 WHERE Reg = 'NEW 1'"), 1);
    {
        auto misc = db::Database::Open(gMiscDBFile);
        for (const char* t : {"Comp", "Lorries", "Lorries2", "Types"}) {
            db::TableDef* td = misc->TableDefs().Find(t);
            ASSERT_TRUE(td) << t;
            EXPECT_TRUE(td->IsLink()) << t;
        }
        EXPECT_GE(count(*misc, "SELECT Count(*) FROM Lorries2"), 4);
    }
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Connections WHERE StnID = '" + gStationID + "'"), 1);
    EXPECT_NE(shell::frmSplash::Instance(), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(StartupTest, MiscLinksAreLeftAloneWhileCurrentAndFollowAnotherCompanyFile)
{
    ui::ScriptedModals script;
    runMain(script);
    auto bytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto connects = [] {
        QStringList out;
        auto misc = db::Database::Open(gMiscDBFile);
        for (const char* t : {"Comp", "Lorries", "Lorries2", "Types"}) {
            db::TableDef* td = misc->TableDefs().Find(t);
            out << (td ? td->Connect() : QString());
        }
        return out;
    };
    const QString demoConnect = ";DATABASE=" + gDBFile;
    EXPECT_EQ(connects(), QStringList(4, demoConnect));

    // Current links: the file is not written again.
    const QByteArray before = bytes(gMiscDBFile);
    shell::LinkMiscTables(true);
    EXPECT_EQ(bytes(gMiscDBFile), before);

    // Another company file: every link is made again and reads that file.
    const QString co1 = addCompany(1, "First Skips", "co1");
    gDBFile = co1 + "cv.mdb";
    {
        auto other = db::Database::Open(gDBFile);
        other->Execute("DELETE FROM Lorries");
    }
    shell::LinkMiscTables(true);
    EXPECT_EQ(connects(), QStringList(4, ";DATABASE=" + gDBFile));
    auto misc = db::Database::Open(gMiscDBFile);
    EXPECT_EQ(count(*misc, "SELECT Count(*) FROM Lorries"), 0);
    EXPECT_GT(count(*gDB, "SELECT Count(*) FROM Lorries"), 0);
}

TEST_F(StartupTest, FullScreenOnlyForExactlyTrue)
{
    ui::ScriptedModals first;
    runMain(first);
    for (const auto& [value, maximized] : {std::pair{"true", false}, std::pair{"True", true}}) {
        SetOpt(gStationID, "FullScreen", value);
        window->showNormal();
        ui::ScriptedModals script;
        runMain(script);
        EXPECT_EQ(window->isMaximized(), maximized) << value;
    }
}

TEST_F(StartupTest, LoginIsAskedWhenSecurityIsOnAndCancelLeavesEveryRightDenied)
{
    {
        // A company that has users and security on.
        ui::ScriptedModals first;
        runMain(first);
        SetOpt("#Global", "SecType", "S1");
    }
    ui::ScriptedModals script;
    script.expectForm("frmLogin", [](QDialog*) { return int(QDialog::Rejected); });
    runMain(script);
    EXPECT_TRUE(gLoginRequired);
    EXPECT_FALSE(gLoggedIn);
    EXPECT_EQ(gUserRights, gUserRights.toLower());
    EXPECT_TRUE(window->menuControl("mnuFile_Login")->isEnabled());
    EXPECT_TRUE(window->toolbarButton("Login")->isEnabled());
}

// A failed login grants nothing at start-up, whether the typed name was MANAGER or the
// developer marker is present: only a real login of MANAGER gets every right.
TEST_F(StartupTest, FailedLoginGrantsNothingEvenForManagerOrInDeveloperMode)
{
    {
        ui::ScriptedModals first;
        runMain(first);
        SetOpt("#Global", "SecType", "S1");
    }
    QFile marker(dir.filePath("developer-marker"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer mode" : "normal");
        SetDeveloperModeMarker(developer ? marker.fileName() : dir.filePath("no-developer-marker"));
        ui::ScriptedModals script;
        script.expectForm("frmLogin", [](QDialog* d) {
            d->findChild<QLineEdit*>("txtLogin")->setText("manager");
            d->findChild<QLineEdit*>("txtPwd")->setText("not the password");
            d->findChild<QPushButton*>("cmdLogin")->click();
            return int(QDialog::Rejected);
        });
        runMain(script);
        EXPECT_FALSE(gLoggedIn);
        EXPECT_EQ(gUserRights, gUserRights.toLower());
        EXPECT_FALSE(window->menuControl("mnuCfg_SkipTypes")->isEnabled());
    }
}

// ---- Failures of a broken installation --------------------------------------------------------

TEST_F(StartupTest, MissingIniEndsAtOnce)
{
    QFile::remove(iniFile());
    ui::ScriptedModals script;
    script.expectMsg("System Error: An system file is corrupt or missing, please contact your System "
                     "Administrator or Support.",
                     ui::vbOK, "Corvane", ui::vbExclamation);
    EXPECT_EQ(runMain(script), 1);
    EXPECT_FALSE(gDB);
}

TEST_F(StartupTest, MissingSystemDatabaseEndsAtOnceWithoutTouchingAnything)
{
    addCompany(1, "First", "co1");
    QFile::remove(prog + "co1/cv.mdb");
    ini("Application", "Default Company", "1");
    ui::ScriptedModals script;
    script.expectMsg("Fatal System Error: System Database not found, Please contact your System Administrator "
                     "or Support",
                     ui::vbOK, "Skip Hire", ui::vbExclamation);
    EXPECT_EQ(runMain(script), 1);
    EXPECT_FALSE(gDB);
    auto d = db::Database::Open(prog + "cv.mdb");
    EXPECT_EQ(count(*d, "SELECT Count(*) FROM Connections"), 0);
}

// A company file that is empty (a copy cut short, a full disk), holds no tables, lacks one that
// start-up reads or is no database at all ends start-up with a message naming the file, before
// anything reads or writes it.
TEST_F(StartupTest, EmptyOrDamagedCompanyFileEndsAtOnceSayingSo)
{
    const QString co1 = addCompany(1, "First", "co1");
    ini("Application", "Default Company", "1");
    const QString file = co1 + "cv.mdb";
    QFile::copy(file, dir.filePath("whole.mdb"));
    auto sqlite = [](const QString& path, const char* sql) {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        QString says;
    };
    const Case cases[] = {
        {"zero bytes", [&] { QFile f(file); f.open(QIODevice::WriteOnly | QIODevice::Truncate); },
         "it is empty or damaged: it holds none of the company's tables. Restore it from a backup."},
        {"no tables", [&] { QFile::remove(file); sqlite(file, "PRAGMA user_version = 1"); },
         "it is empty or damaged: it holds none of the company's tables."},
        {"no Lorries", [&] { QFile::remove(file); QFile::copy(dir.filePath("whole.mdb"), file); sqlite(file, "DROP TABLE Lorries"); },
         "it is damaged: it lacks the table Lorries. Restore it from a backup."},
        {"no database", [&] { QFile f(file); f.open(QIODevice::WriteOnly | QIODevice::Truncate); f.write(QByteArray(4096, 'x')); },
         "Cannot open '" + file + "': "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        ui::ScriptedModals script;
        script.expectMsg("The company database " + file + " cannot be opened: " + c.says, ui::vbOK, "Corvane",
                         ui::vbExclamation);
        EXPECT_EQ(runMain(script), 1);
        EXPECT_FALSE(gDB);
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes) << "the file is left as it was";
    }
}

TEST_F(StartupTest, DataFolderWithoutWorkingLocksEndsAtOnceSayingWhatToDo)
{
    const QString co1 = addCompany(1, "First", "co1");
    ini("Application", "Default Company", "1");
    {
        testsupport::BrokenFolderLocks broken(testsupport::BrokenLocks::Ignored);
        ui::ScriptedModals script;
        script.expectMsg("The company's data folder " + co1 + " does not keep the file locks its database needs: a "
                         "second connection was not stopped by the first one's write lock. Two workstations writing "
                         "the database at once would damage it",
                         ui::vbOK, "Corvane", ui::vbExclamation);
        EXPECT_EQ(runMain(script), 1);
        EXPECT_FALSE(gDB);
        auto d = db::Database::Open(co1 + "cv.mdb");
        EXPECT_EQ(count(*d, "SELECT Count(*) FROM Connections"), 0);
    }
    // The same folder with working locks opens.
    ui::ScriptedModals script;
    EXPECT_EQ(runMain(script), std::nullopt);
    EXPECT_EQ(gDataDir, co1);
    ASSERT_TRUE(gDB);
}

TEST_F(StartupTest, ACompanyOnAServerOpensItsServerDatabaseAndKeepsItsDataFolder)
{
    // No server listens there: start-up must go to it, not to the cv.mdb the folder also holds.
    const QString unreachable = "postgresql://office@127.0.0.1:1/skips";
    const QString co1 = addCompany(1, "First", "co1");
    ini("Application", "Default Company", "1");
    struct Case {
        QString setting;
        QString message; // contained in the box start-up ends with; "" when it opens
    } cases[] = {
        {"", ""},
        {unreachable, "The company database " + unreachable + " cannot be opened: "},
        {"postgresql://office:secret@127.0.0.1:1/skips",
         "The Database setting of Company 1 in corvane.ini cannot be used: it holds a password"},
        {co1 + "cv.mdb", "The Database setting of Company 1 in corvane.ini cannot be used: it is not a server database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        ini("Company 1", "Database", c.setting);
        gDB.reset();
        gDBFile.clear();
        ui::ScriptedModals script;
        if (c.message.isEmpty()) {
            EXPECT_EQ(runMain(script), std::nullopt);
            EXPECT_EQ(gDBFile, co1 + "cv.mdb");
            ASSERT_TRUE(gDB);
        } else {
            script.expectMsg(c.message, ui::vbOK, "Corvane", ui::vbExclamation);
            EXPECT_EQ(runMain(script), 1);
            EXPECT_FALSE(gDB);
            if (c.setting == unreachable) {
                EXPECT_EQ(gDBFile, unreachable);
            }
        }
        EXPECT_EQ(gDataDir, co1);
        auto d = db::Database::Open(co1 + "cv.mdb");
        EXPECT_EQ(count(*d, "SELECT Count(*) FROM Connections"), c.message.isEmpty() ? 1 : 0);
        d->Execute("DELETE FROM Connections");
        d->Close();
    }
}

// A company on a server keeps its misc tables in its server database: start-up names that
// database as the misc database, makes the note templates a company moved there lacks, and asks
// for no cv_misc.mdb in the data folder.
TEST_F(StartupTest, AServerCompanysMiscTablesAreInItsServerDatabase)
{
    testsupport::ScratchServerDatabase sdb;
    const QString folder = prog + "co2/";
    schema::CreateCompanyDatabases(folder, false, sdb.uri());
    {
        // As cvmove leaves a company it copied from its cv.mdb: without the misc file's tables.
        auto d = db::Database::Open(sdb.uri());
        d->Execute("DROP TABLE dn_template");
        d->Execute("DROP TABLE cn_template");
    }
    ini("Company 2", "Company Name", "On The Server");
    ini("Company 2", "Data Directory", "co2");
    ini("Company 2", "Database", sdb.uri());
    ini("Application", "Default Company", "2");
    ui::ScriptedModals script; // no "Cannot locate cv_misc.mdb"
    EXPECT_EQ(runMain(script), std::nullopt);
    EXPECT_EQ(gDBFile, sdb.uri());
    EXPECT_EQ(gMiscDBFile, sdb.uri());
    EXPECT_FALSE(QFileInfo::exists(folder + "cv_misc.mdb"));
    auto misc = db::Database::Open(gMiscDBFile);
    EXPECT_TRUE(misc->TableDefs().Find("dn_template") && misc->TableDefs().Find("cn_template"));
    EXPECT_FALSE(misc->TableDefs().Find("Comp")->IsLink()) << "the company's own table, no link";
    misc->Close();
    gDB.reset();
}

TEST_F(StartupTest, MissingDataLocationFallsBackToTheProgramFolder)
{
    ini("Locations", "Data", dir.filePath("nowhere"));
    ui::ScriptedModals script;
    script.expectMsg("System Error: Specified Data Location not found, defaulting to Application Folder.",
                     ui::vbOK, "Corvane", ui::vbInformation);
    EXPECT_EQ(runMain(script), std::nullopt);
    EXPECT_EQ(gDataLocation, prog);
    EXPECT_EQ(gReportsDir, prog + "Reports");
}

TEST_F(StartupTest, RelativeLocationsAreTakenFromTheProgramFolderSoACopyUsesItsOwnData)
{
    ini("Locations", "Data", ".");
    ini("Locations", "Map File", "cvmap.mdb");
    ini("Company 1", "Company Name", "Second Skip Company");
    ini("Company 1", "Data Directory", "co1");
    schema::CreateMapDatabase(prog + "cvmap.mdb", true);
    schema::CreateCompanyDatabases(prog + "co1", false);

    // The whole program folder copied elsewhere, and started from there.
    const QString copy = dir.filePath("copy") + "/";
    for (const QString& sub : {QString(), QString("co1/")}) {
        QDir().mkpath(copy + sub);
        for (const QString& f : QDir(prog + sub).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(prog + sub + f, copy + sub + f)) << f.toStdString();
    }
    gAppPath = copy;
    ui::ScriptedModals script;
    EXPECT_EQ(runMain(script), std::nullopt);
    EXPECT_EQ(gIniFile, copy + "corvane.ini");
    EXPECT_EQ(gDataLocation, copy);
    EXPECT_EQ(gMapFile, copy + "cvmap.mdb");
    EXPECT_EQ(gDBFile, copy + "cv.mdb");

    // A relative company folder is under the copy's data location too.
    gCompanyNo = 1;
    ui::ScriptedModals again;
    EXPECT_EQ(runMain(again), std::nullopt);
    EXPECT_EQ(gDBFile, copy + "co1/cv.mdb");
}

TEST_F(StartupTest, EmptyDataLocationIsTheRootFolder)
{
    ini("Locations", "Data", "");
    ui::ScriptedModals script;
    EXPECT_EQ(runMain(script), std::nullopt);
    EXPECT_EQ(gDataLocation, "/");
    EXPECT_EQ(gReportsDir, "/Reports");
}

TEST_F(StartupTest, MissingMiscDatabaseIsReportedAndStartUpGoesOn)
{
    QFile::remove(prog + "cv_misc.mdb");
    ui::ScriptedModals script;
    script.expectMsg("Cannot locate cv_misc.mdb, system may become unstable, contact your System Admin.",
                     ui::vbOK, "Corvane", ui::vbExclamation);
    EXPECT_EQ(runMain(script), std::nullopt);
    EXPECT_TRUE(gDB && gDB->IsOpen());
    EXPECT_NE(shell::frmSplash::Instance(), nullptr);
}

// A run that was killed (an invoice run, an update) leaves its register of work beside the file:
// the next start removes those of processes that ended, and keeps those of processes at work.
TEST_F(StartupTest, RegistersOfWorkLeftByEndedProcessesAreRemovedAtStart)
{
    const QString co1 = addCompany(1, "First", "co1");
    ini("Application", "Default Company", "1");
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const QString dead = QString::number(ended.processId());
    ASSERT_TRUE(ended.waitForFinished());
    ASSERT_NE(::kill(pid_t(dead.toLongLong()), 0), 0) << "the process has ended";
    const QString own = QString::number(::getpid());
    auto make = [&](const QString& name) {
        QFile f(co1 + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the invoice run on station PC1");
    };
    struct Case {
        QString name;
        bool kept;
    };
    const Case cases[] = {
        {"cv.mdb-work." + dead + "-1", false},
        {".cv.mdb-work." + dead + "-2", false}, // killed while it was being made
        {"cv_misc.mdb-work." + dead + "-1", false},
        {"cv_update.mdb-work." + dead + "-3", false},
        {"cv.mdb-work." + own + "-9", true}, // a process running here
        {"cv.mdb-work." + dead + "-4", true}, // held locked: a process at work elsewhere
        {"cv.mdb-work.notes", true}, // not a register
    };
    for (const Case& c : cases)
        make(c.name);
    const int held = ::open(QFile::encodeName(co1 + cases[5].name).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::optional<db::BusyWork> working;
    working.emplace(co1 + "cv.mdb", "the update on station PC2");

    ui::ScriptedModals script;
    EXPECT_EQ(runMain(script), std::nullopt);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(co1 + c.name), c.kept) << c.name.toStdString();
    EXPECT_TRUE(db::BusyWorkOf(co1 + "cv.mdb").contains("the update on station PC2"));
    working.reset();
    ::close(held);
}

TEST_F(StartupTest, CompanyWithoutDataFolderOpensTheDemonstrationCompanyAsCompanyZero)
{
    for (const QString folder : {"", "ok"}) {
        ResetProgramState();
        gAppPath = prog;
        ini("Company 1", "Company Name", "Hollow Ltd");
        ini("Company 1", "Data Directory", folder);
        ini("Application", "Default Company", "1");
        ui::ScriptedModals script;
        script.expectMsg("System Error: Unable to fetch Company Data, loading Demo Company.", ui::vbOK, "Corvane",
                         ui::vbExclamation);
        EXPECT_EQ(runMain(script), std::nullopt) << folder.toStdString();
        EXPECT_EQ(gDataDir, prog);
        EXPECT_EQ(gIniCompanyName, "Demo Skip Company");
        // The number follows the company that opened, so its details are never saved as company 1's.
        EXPECT_EQ(gCompanyNo, 0);
        shell::WriteIniCompanyName("Demo Skip Company"); // as System Configuration's save does
        EXPECT_EQ(iniValue("Company 1", "Company Name"), "Hollow Ltd");
    }
    // Once the folder is set, Select Company opens company 1: it is not the one open.
    addCompany(1, "Hollow Ltd", "co1");
    shell::Install(core::Subsystems());
    ui::ScriptedModals script;
    script.expectForm("frmCompany", [](QDialog* d) {
        auto* f = static_cast<shell::frmCompany*>(d);
        f->lvw->setCurrentItem(f->lvw->topLevelItem(1));
        f->cmdSelect->click();
        return int(QDialog::Accepted);
    });
    shell::SelectCompany();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_EQ(gCompanyNo, 1);
    EXPECT_EQ(gDataDir, prog + "co1/");
}

// ---- The company number ---------------------------------------------------------------------

TEST_F(StartupTest, CompanyNumberRules)
{
    const QString co1 = addCompany(1, "First Skips", "co1");
    const QString co2 = addCompany(2, "Second Skips", dir.filePath("elsewhere/co2"));
    struct Case {
        const char* name;
        QString multi;
        std::optional<QString> defaultCompany; // nullopt: no key
        int dialogChoice; // -2: no dialog expected; -1: closed without a choice
        int expectedNo;
        QString expectedDir;
    };
    const Case cases[] = {
        {"multi on, no default key: demo", "YES", std::nullopt, -2, 0, prog},
        {"multi on any case, default 2 (absolute folder)", "yes", "2", -2, 2, co2},
        {"multi on, default 1 (relative folder)", "YES", "1", -2, 1, co1},
        {"default -1 asks", "YES", "-1", 1, 1, co1},
        {"default 6 asks", "YES", "6", 2, 2, co2},
        {"multi off: company 1 whatever the default", "NO", "0", -2, 1, co1},
        {"asked and closed: the demonstration company", "YES", "-1", -1, 0, prog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetProgramState();
        gAppPath = prog;
        ini("Application", "Multi-Company", c.multi);
        if (c.defaultCompany)
            ini("Application", "Default Company", *c.defaultCompany);
        else
            sys::WriteProfileString("Application", "Default Company", std::nullopt, iniFile());

        ui::ScriptedModals script;
        if (c.dialogChoice >= 0) {
            script.expectForm("frmCompany", [choice = c.dialogChoice](QDialog* d) {
                auto* f = static_cast<shell::frmCompany*>(d);
                for (int i = 0; i < f->lvw->topLevelItemCount(); ++i)
                    if (f->lvw->topLevelItem(i)->data(0, Qt::UserRole).toInt() == choice)
                        f->lvw->setCurrentItem(f->lvw->topLevelItem(i));
                f->cmdSelect->click();
                return int(QDialog::Accepted);
            });
        } else if (c.dialogChoice == -1) {
            script.expectForm("frmCompany", [](QDialog* d) {
                static_cast<shell::frmCompany*>(d)->cmdExit->click();
                return int(QDialog::Rejected);
            });
            script.expectMsg("Unable to fetch Company Data", ui::vbOK, "Corvane");
        }
        EXPECT_EQ(runMain(script), std::nullopt);
        EXPECT_EQ(gCompanyNo, c.expectedNo);
        EXPECT_EQ(gDataDir, c.expectedDir);
        EXPECT_EQ(gDB->Name(), c.expectedDir + "cv.mdb");
    }
}

TEST_F(StartupTest, SelectCompanyRunsStartUpAgainOnlyForAnotherCompany)
{
    const QString co1 = addCompany(1, "First Skips", "co1");
    ui::ScriptedModals first;
    runMain(first);
    shell::Install(core::Subsystems());
    auto demoDb = gDB;

    auto choose = [](int number) {
        return [number](QDialog* d) {
            auto* f = static_cast<shell::frmCompany*>(d);
            for (int i = 0; i < f->lvw->topLevelItemCount(); ++i)
                if (f->lvw->topLevelItem(i)->data(0, Qt::UserRole).toInt() == number)
                    f->lvw->setCurrentItem(f->lvw->topLevelItem(i));
            f->cmdSelect->click();
            return int(QDialog::Accepted);
        };
    };
    {
        // The same company again: nothing reloaded, the splash stays.
        shell::frmSplash* splash = shell::frmSplash::Instance();
        ui::ScriptedModals script;
        script.expectForm("frmCompany", choose(0));
        EXPECT_TRUE(shell::RunCommand("mnuFile_SelectCompany"));
        EXPECT_TRUE(script.ok()) << script.report().toStdString();
        EXPECT_EQ(gDB, demoDb);
        EXPECT_EQ(shell::frmSplash::Instance(), splash);
    }
    {
        ui::ScriptedModals script;
        script.expectForm("frmCompany", choose(1));
        EXPECT_TRUE(shell::RunCommand("mnuFile_SelectCompany"));
        EXPECT_TRUE(script.ok()) << script.report().toStdString();
        EXPECT_EQ(gCompanyNo, 1);
        EXPECT_EQ(gDataDir, co1);
        EXPECT_EQ(gCompanyName, "First Skips"); // no Comp row: the INI name
        EXPECT_EQ(window->windowTitle(), MakeCaption("First Skips"));
        EXPECT_NE(shell::frmSplash::Instance(), nullptr);
        EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Connections WHERE StnID = '" + gStationID + "'"), 1);
        // The company left no longer lists this station.
        EXPECT_EQ(count(*demoDb, "SELECT Count(*) FROM Connections WHERE StnID = '" + gStationID + "'"), 0);
    }
}

// ---- Select Company ---------------------------------------------------------------------------

TEST_F(StartupTest, SelectCompanyListsMarksAndSetsTheDefault)
{
    gIniFile = iniFile();
    ini("Company 2", "Company Name", "Second Skips");
    ini("Company 4", "Company Name", "Fourth Skips");
    ini("Application", "Default Company", "2");
    gCompanyNo = 3;

    shell::frmCompany f;
    EXPECT_EQ(f.windowTitle(), MakeCaption("Select Company"));
    ASSERT_EQ(f.lvw->topLevelItemCount(), 3);
    auto row = [&](int i) { return f.lvw->topLevelItem(i)->text(0) + "|" + f.lvw->topLevelItem(i)->text(1); };
    EXPECT_EQ(row(0), "Demo Company| - ");
    EXPECT_EQ(row(1), "Second Skips|Yes");
    EXPECT_EQ(row(2), "Fourth Skips| - ");

    // The company in use is not listed: the default one is chosen on opening.
    EXPECT_EQ(f.lvw->currentItem(), f.lvw->topLevelItem(1));
    EXPECT_TRUE(f.lvw->currentItem()->isSelected());

    // Nothing selected: Select says so, Set as Default does nothing.
    f.lvw->clearSelection();
    {
        ui::ScriptedModals modals;
        modals.expectMsg("Please choose a company from the list first.", ui::vbOK, MakeCaption("Select Company"));
        f.cmdSelect->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    f.cmdSetDefault->click();
    EXPECT_EQ(gCompanyNo, 3);
    EXPECT_EQ(iniValue("Application", "Default Company"), "2");

    f.lvw->setCurrentItem(f.lvw->topLevelItem(2));
    f.cmdSetDefault->click();
    EXPECT_EQ(iniValue("Application", "Default Company"), "4");
    EXPECT_EQ(row(1), "Second Skips| - ");
    EXPECT_EQ(row(2), "Fourth Skips|Yes");

    // Again on the marked entry: the default is cleared.
    f.cmdSetDefault->click();
    EXPECT_EQ(iniValue("Application", "Default Company"), "-1");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.lvw->topLevelItem(i)->text(1), " - ");
    EXPECT_EQ(gCompanyNo, 3); // Set as Default never changes the company

    f.lvw->setCurrentItem(f.lvw->topLevelItem(0));
    f.cmdSelect->click();
    EXPECT_EQ(gCompanyNo, 0);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(StartupTest, SelectCompanyWithNoCompaniesListsOnlyTheDemonstration)
{
    gIniFile = iniFile();
    shell::frmCompany f;
    ASSERT_EQ(f.lvw->topLevelItemCount(), 1);
    EXPECT_EQ(f.lvw->topLevelItem(0)->text(0), "Demo Company");
    EXPECT_EQ(f.lvw->topLevelItem(0)->text(1), "Yes"); // no key reads as 0
}

// ---- Lorries2 ---------------------------------------------------------------------------------

TEST_F(StartupTest, FailedLorryCopyKeepsTheOldCopy)
{
    gDB = db::Database::Open(prog + "cv.mdb");
    const long before = count(*gDB, "SELECT Count(*) FROM Lorries2");
    ASSERT_GT(before, 0);
    gDB->Execute("DROP TABLE Lorries"); // the copy cannot be made
    EXPECT_THROW(shell::RebuildLorries2(*gDB), std::exception);
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Lorries2"), before);
}

TEST_F(StartupTest, LorryCopyIsMadeAgainOnlyWhenLorriesDiffers)
{
    gDB = db::Database::Open(prog + "cv.mdb");
    auto bytes = [this] {
        QFile f(prog + "cv.mdb");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto same = [this] {
        return count(*gDB, "SELECT Count(*) FROM Lorries") == count(*gDB, "SELECT Count(*) FROM Lorries2") &&
               count(*gDB, "SELECT Count(*) FROM Lorries AS a INNER JOIN Lorries2 AS b ON a.LorriesNo = b.LorriesNo "
                           "WHERE a.Reg & '|' & a.[In] & '|' & a.[Name] & '|' & a.OffRoad & '|' & a.CompLink = "
                           "b.Reg & '|' & b.[In] & '|' & b.[Name] & '|' & b.OffRoad & '|' & b.CompLink") ==
                   count(*gDB, "SELECT Count(*) FROM Lorries");
    };
    shell::RebuildLorries2(*gDB);
    ASSERT_TRUE(same());

    // Unchanged: the company file is not written.
    const QByteArray before = bytes();
    shell::RebuildLorries2(*gDB);
    EXPECT_EQ(bytes(), before);

    const char* changes[] = {
        "UPDATE Lorries SET OffRoad = Not OffRoad WHERE LorriesNo = 1",
        "INSERT INTO Lorries (LorriesNo, Reg) VALUES (20, 'NEW 2')",
        "DELETE FROM Lorries WHERE LorriesNo = 20",
        "UPDATE Lorries SET [Name] = Null",
    };
    for (const char* change : changes) {
        gDB->Execute(change);
        shell::RebuildLorries2(*gDB);
        EXPECT_TRUE(same()) << change;
    }
}

// ---- comp_update.sql --------------------------------------------------------------------------

class CompUpdateTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        gIniFile = iniFile();
        gDB = db::Database::Open(co->cvPath());
        script = prog + "comp_update.sql";
    }
    void write(const QString& text) { ASSERT_TRUE(vb::WriteTextFile(script, text)); }
    QString script;
};

using CompUpdateTestBoth = testsupport::OnBothBackends<CompUpdateTest>;
CV_BOTH_BACKENDS(CompUpdateTestBoth);

TEST_P(CompUpdateTestBoth, CompleteRunIsDeletedEvenWhenReadOnly)
{
    write("  # a comment after blanks\n"
          "\n"
          "   INSERT INTO Connections (StnID) VALUES ('ONE')   \n"
          "#INSERT INTO Connections (StnID) VALUES ('SKIPPED')\n"
          "INSERT INTO Connections (StnID) VALUES ('TWO')\n");
    QFile::setPermissions(script, QFile::ReadOwner);
    ui::ScriptedModals modals;
    EXPECT_TRUE(shell::RunCompUpdateScript(script));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_FALSE(QFile::exists(script));
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Connections"), 2);
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Connections WHERE StnID = 'SKIPPED'"), 0);
}

TEST_P(CompUpdateTestBoth, FailingLineIsReportedAndTheRestIsNotRun)
{
    write("INSERT INTO Connections (StnID) VALUES ('ONE')\n"
          "# comment\n"
          "INSERT INTO NoSuchTable (X) VALUES (1)\n"
          "INSERT INTO Connections (StnID) VALUES ('THREE')\n");
    QFile::remove(prog + "comp_update.failed");
    testsupport::ErrorLog log;
    ui::ScriptedModals modals;
    modals.expectMsg("comp_update.sql could not be completed:\n\nLine 3: INSERT INTO NoSuchTable (X) VALUES (1)", ui::vbOK,
                     QString(), ui::vbCritical);
    EXPECT_FALSE(shell::RunCompUpdateScript(script));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_EQ(log.count("comp_update.sql"), 1) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("the script is kept as comp_update.failed")) << log.text().toStdString();
    EXPECT_FALSE(QFile::exists(script));
    EXPECT_TRUE(QFile::exists(prog + "comp_update.failed"));
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Connections WHERE StnID = 'ONE'"), 1);
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Connections WHERE StnID = 'THREE'"), 0);
}

// File only: start-up opens the demonstration company, whose database is the program folder's cv.mdb.
TEST_F(CompUpdateTest, MainRunsTheScriptOfTheProgramFolder)
{
    write("UPDATE Comp SET ShortName = 'SCRIPTED'\n");
    gDB.reset();
    ui::ScriptedModals modals;
    EXPECT_EQ(runMain(modals), std::nullopt);
    EXPECT_FALSE(QFile::exists(script));
    EXPECT_EQ(count(*gDB, "SELECT Count(*) FROM Comp WHERE ShortName = 'SCRIPTED'"), 1);
}

// ---- LoadSettings -----------------------------------------------------------------------------

class LoadSettingsTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        gDB = db::Database::Open(co->cvPath());
        gIniCompanyName = "Ini Name Ltd";
        core::Subsystems().Set(kSetStatusPanel, [this](int panel, const QString& text) { panels[panel] = text; });
        core::Subsystems().Set(kPostcodeToGrid, [this](const QString& pc, int32_t& x, int32_t& y) {
            gridPostcode = pc;
            x = pc.isEmpty() ? 0 : 1;
            y = pc.isEmpty() ? 0 : 2;
        });
        core::Subsystems().Set(kLoadDocCharge, [this] { docChargeWDCNet = gWDCNet; });
        core::Subsystems().Set(kLastOrderNo, [] { return QString(); });
    }
    std::map<int, QString> panels;
    QString gridPostcode = "<not asked>";
    double docChargeWDCNet = -1;
};

using LoadSettingsTestBoth = testsupport::OnBothBackends<LoadSettingsTest>;
CV_BOTH_BACKENDS(LoadSettingsTestBoth);

TEST_P(LoadSettingsTestBoth, ReadsEverySettingAndRunsItsOwnSteps)
{
    gDB->Execute("UPDATE Comp SET Company = 'Acme Skips', ShortName = 'ACME', PostCode = 'LS1 1AA'");
    SetOpt("#Global", "BasePC", "");
    SetOpt("#Global", "Distance", "Unit=Miles;Factor=1.25");
    SetOpt("#Global", "WDCNet", "2.5");
    SetOpt("#Global", "SecType", "S1");
    SetOpt(ComputerName(), "F5Val", "7");

    LoadSettings();
    EXPECT_EQ(gStationID, ComputerName());
    EXPECT_EQ(gCompanyName, "Acme Skips");
    EXPECT_EQ(gCoShortName, "ACME");
    EXPECT_EQ(gBasePC, "LS1 1AA"); // empty BasePC takes the company postcode
    EXPECT_EQ(gridPostcode, "LS1 1AA");
    EXPECT_EQ(gBaseX, 1);
    EXPECT_EQ(gDistUnit, "M");
    EXPECT_DOUBLE_EQ(gDistFactor, 1.25);
    EXPECT_EQ(panels[2], "1.25");
    EXPECT_EQ(panels[3], "");
    EXPECT_DOUBLE_EQ(docChargeWDCNet, 2.5); // after the weighbridge defaults
    EXPECT_TRUE(gLoginRequired);
    EXPECT_EQ(gF5Val, 7);
    EXPECT_EQ(gDefNonAcCuRef, "HOUSE");
    // Every key read has its row now.
    for (const LoadedSetting& s : LoadedSettings()) {
        const QString stn = s.scope == SettingScope::Station ? gStationID : "#Global";
        EXPECT_EQ(count(*gDB, QString("SELECT Count(*) FROM Opts WHERE Stn = '%1' AND Form = '%2'").arg(stn, s.key)), 1)
            << s.key;
    }
}

// A station's first start writes every setting it reads from the defaults, and does so in one
// commit: a commit waits for the disk, and a station's first start waited once for each
// setting. A later start finds them all and adds none.
// File only: it counts SQLite's own commits.
TEST_F(LoadSettingsTest, AStationsFirstStartWritesItsSettingsInOneCommit)
{
    int commits = 0;
    sqlite3_commit_hook(gDB->handle(), [](void* n) { ++*static_cast<int*>(n); return 0; }, &commits);
    const QString stationRows = QString("SELECT Count(*) FROM Opts WHERE Stn = '%1'").arg(ComputerName());
    ASSERT_EQ(count(*gDB, stationRows), 0);
    LoadSettings();
    const long written = count(*gDB, stationRows);
    EXPECT_GT(written, 10);
    EXPECT_EQ(commits, 1);
    LoadSettings();
    EXPECT_EQ(count(*gDB, stationRows), written);
    sqlite3_commit_hook(gDB->handle(), nullptr, nullptr);
}

TEST_P(LoadSettingsTestBoth, CompanyNameFallbacksAndEmptyDistance)
{
    gDB->Execute("UPDATE Comp SET Company = '   '");
    SetOpt("#Global", "Distance", "");
    LoadSettings();
    EXPECT_EQ(gCompanyName, "Ini Name Ltd");
    EXPECT_EQ(panels[2], "0");

    // No Comp row: the names keep what they had, and BasePC has no postcode to fall back on.
    gDB->Execute("DELETE FROM Comp");
    gCompanyName = "Kept";
    gCoShortName = "KEPT";
    SetOpt("#Global", "BasePC", "");
    LoadSettings();
    EXPECT_EQ(gCompanyName, "Kept");
    EXPECT_EQ(gCoShortName, "KEPT");
    EXPECT_EQ(gBasePC, "");
    EXPECT_EQ(gBaseX, 0);
    EXPECT_EQ(gBaseY, 0);
}

// ---- Start-up and Select Company on either backend ----------------------------------------------

// Companies made by addCompanyOn live in their folder's cv.mdb or, on the server, in a scratch
// database that corvane.ini names; the program folder's own company is not opened.
class StartupBackendTest : public StartupTest {
protected:
    // The company's database: its cv.mdb, or its server database.
    QString addCompanyOn(int n, const QString& name, const QString& folder)
    {
        QString server;
        if (backend() == testsupport::Backend::Server) {
            servers.push_back(std::make_unique<testsupport::ScratchServerDatabase>());
            server = servers.back()->uri();
        }
        schema::CreateCompanyDatabases(prog + folder, false, server);
        const QString section = QString("Company %1").arg(n);
        ini(section, "Company Name", name);
        ini(section, "Data Directory", folder);
        ini(section, "Database", server);
        return server.isEmpty() ? prog + folder + "/cv.mdb" : server;
    }
    long stationRows(const QString& database)
    {
        auto d = db::Database::Open(database);
        const long n = count(*d, "SELECT Count(*) FROM Connections WHERE StnID = '" + gStationID + "'");
        d->Close();
        return n;
    }
    static std::function<int(QDialog*)> choose(int number)
    {
        return [number](QDialog* d) {
            auto* f = static_cast<shell::frmCompany*>(d);
            for (int i = 0; i < f->lvw->topLevelItemCount(); ++i)
                if (f->lvw->topLevelItem(i)->data(0, Qt::UserRole).toInt() == number)
                    f->lvw->setCurrentItem(f->lvw->topLevelItem(i));
            f->cmdSelect->click();
            return int(QDialog::Accepted);
        };
    }

    std::vector<std::unique_ptr<testsupport::ScratchServerDatabase>> servers;
};

using StartupTestBoth = testsupport::OnBothBackends<StartupBackendTest>;
CV_BOTH_BACKENDS(StartupTestBoth);

// A company database that lacks a table the program reads ends start-up with the message that
// names it, before anything reads or writes it; the tables start-up and the diary make again
// themselves are no damage.
TEST_P(StartupTestBoth, ACompanyLackingATableItNeedsEndsSayingWhichOne)
{
    struct Case {
        QStringList dropped;
        QString says; // "" : it opens
    };
    const Case cases[] = {
        {{"Customers"}, "it is damaged: it lacks the table Customers. Restore it from a backup."},
        {{"So"}, "it is damaged: it lacks the table SO. Restore it from a backup."},
        {{"Comp"}, "it is damaged: it lacks the table Comp. Restore it from a backup."},
        {{"Tip_History", "Inv_Items"}, "it is damaged: it lacks the tables Inv_Items, Tip_History. Restore it from a backup."},
        {{"Lorries2", "DiaryTmp"}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dropped.join(", ").toStdString());
        gDB.reset();
        const QString database = addCompanyOn(1, "First", QString("co%1").arg(++n));
        ini("Application", "Default Company", "1");
        {
            auto d = db::Database::Open(database);
            for (const QString& table : c.dropped)
                d->Execute("DROP TABLE " + table);
            d->Close();
        }
        ui::ScriptedModals script;
        if (c.says.isEmpty()) {
            EXPECT_EQ(runMain(script), std::nullopt);
            ASSERT_TRUE(gDB);
            EXPECT_TRUE(gDB->TableDefs().Find("Lorries2"));
            EXPECT_EQ(stationRows(database), 1);
            continue;
        }
        script.expectMsg("The company database " + database + " cannot be opened: " + c.says, ui::vbOK, "Corvane",
                         ui::vbExclamation);
        EXPECT_EQ(runMain(script), 1);
        EXPECT_FALSE(gDB);
        EXPECT_EQ(stationRows(database), 0);
    }
}

// A file company's misc database that lost its note templates gets them again at start, as a
// server company's does.
TEST_F(StartupTest, LostNoteTemplatesOfTheMiscFileAreMadeAgain)
{
    const QString co1 = addCompany(1, "First", "co1");
    ini("Application", "Default Company", "1");
    {
        auto misc = db::Database::Open(co1 + "cv_misc.mdb");
        misc->Execute("DROP TABLE dn_template");
        misc->Close();
    }
    ui::ScriptedModals script;
    EXPECT_EQ(runMain(script), std::nullopt);
    auto misc = db::Database::Open(co1 + "cv_misc.mdb");
    for (const QString& table : schema::MiscTables())
        EXPECT_TRUE(misc->TableDefs().Find(table)) << table.toStdString();
    EXPECT_TRUE(misc->TableDefs().Find("Comp")->IsLink());
    misc->Close();
}

// A station is registered in the company it has open, only: Select Company takes its row out of
// the company left, and the exit out of the one it then has open.
TEST_P(StartupTestBoth, SelectCompanyTakesTheStationOutOfTheCompanyLeft)
{
    const QString first = addCompanyOn(1, "First Skips", "co1");
    const QString second = addCompanyOn(2, "Second Skips", "co2");
    ini("Application", "Default Company", "2");
    {
        ui::ScriptedModals script;
        ASSERT_EQ(runMain(script), std::nullopt);
    }
    shell::Install(core::Subsystems());
    EXPECT_EQ(stationRows(second), 1);
    {
        ui::ScriptedModals script;
        script.expectForm("frmCompany", choose(1));
        EXPECT_TRUE(shell::RunCommand("mnuFile_SelectCompany"));
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_EQ(gCompanyNo, 1);
    EXPECT_EQ(gDBFile, first);
    EXPECT_EQ(stationRows(first), 1);
    EXPECT_EQ(stationRows(second), 0);
    EXPECT_THROW(shell::AppShutdown(), ProgramEnded);
    EXPECT_EQ(stationRows(first), 0);
    EXPECT_EQ(stationRows(second), 0);
}

// The windows of the company left close with the switch; one that will not close keeps the
// company open, with its station row.
TEST_P(StartupTestBoth, SelectCompanyClosesTheWindowsOfTheCompanyLeft)
{
    addCompanyOn(1, "First Skips", "co1");
    const QString second = addCompanyOn(2, "Second Skips", "co2");
    ini("Application", "Default Company", "2");
    {
        ui::ScriptedModals script;
        ASSERT_EQ(runMain(script), std::nullopt);
    }
    shell::Install(core::Subsystems());
    // A window of its own, as the Day Book or System Backup are, that refuses to close while busy.
    struct Busy : QDialog {
        bool busy = true;
        void closeEvent(QCloseEvent* e) override { busy ? e->ignore() : e->accept(); }
    };
    QPointer<Busy> busy = new Busy;
    busy->setAttribute(Qt::WA_DeleteOnClose);
    busy->show();
    {
        ui::ScriptedModals script;
        script.expectForm("frmCompany", choose(1));
        EXPECT_TRUE(shell::RunCommand("mnuFile_SelectCompany"));
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_EQ(gCompanyNo, 2) << "a window that would not close keeps its company";
    EXPECT_TRUE(busy && busy->isVisible());
    EXPECT_EQ(stationRows(second), 1);
    ASSERT_NE(shell::frmSplash::Instance(), nullptr);

    busy->busy = false;
    {
        ui::ScriptedModals script;
        script.expectForm("frmCompany", choose(1));
        EXPECT_TRUE(shell::RunCommand("mnuFile_SelectCompany"));
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gCompanyNo, 1);
    EXPECT_TRUE(busy.isNull());
    EXPECT_EQ(stationRows(second), 0);
    EXPECT_NE(shell::frmSplash::Instance(), nullptr) << "the new company's splash screen";
}

// A server database a copy (cvmove) went into and did not finish holds part of a company at most,
// stopped before it wrote the company or while it checked it. Start-up ends saying so and naming
// the copy to run again, before anything reads or writes it; Select Company says the same and
// keeps the company open.
TEST_F(StartupBackendTest, ACompanyWhoseCopyDidNotFinishIsNotOpened)
{
    testsupport::ScratchServerDatabase sdb;
    const QString source = prog + "co1/cv.mdb";
    struct State {
        const char* stopped;
        std::function<void()> make; // as the copy into the database leaves it
    };
    const State states[] = {
        {"before it wrote the company", [&] {
             schema::MarkCopyUnfinished(sdb.uri(), source);
             db::Database::Create(sdb.uri())->Close();
         }},
        {"while it checked the copy", [&] {
             schema::CreateCompanyDatabases(prog + "co1", false, sdb.uri());
             schema::MarkCopyUnfinished(sdb.uri(), source);
         }},
    };
    const QString second = addCompanyOn(2, "Second Skips", "co2");
    ASSERT_TRUE(QDir().mkpath(prog + "co1"));
    ini("Company 1", "Company Name", "Moved Skips");
    ini("Company 1", "Data Directory", "co1");
    ini("Company 1", "Database", sdb.uri());
    const QString says = "The company database " + sdb.uri() + " cannot be opened: The copy of a company into the server "
                         "database " + sdb.name() + " did not finish: the cvmove making it was stopped part way (or is "
                         "still at work), so the database holds only part of the company. Run that cvmove again, from "
                         "the file " + source + " to this database (cvmove " + source + " " + sdb.uri() + "): it "
                         "empties the database and copies the company into it afresh.";
    auto tables = [&] {
        schema::ServerSession s(sdb.uri());
        return schema::ServerTableCounts(s);
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.stopped);
        schema::ClearServerDatabase(sdb.uri());
        state.make();
        const auto before = tables();
        ini("Application", "Default Company", "1");
        gIniFile.clear(); // a new start of the program
        gDB.reset();
        ui::ScriptedModals script;
        script.expectMsg(says, ui::vbOK, "Corvane", ui::vbExclamation);
        EXPECT_EQ(runMain(script), 1);
        EXPECT_FALSE(gDB);
        EXPECT_EQ(tables(), before) << "nothing written";
    }

    // The company open stays when Select Company picks the company whose copy did not finish.
    ini("Application", "Default Company", "2");
    gIniFile.clear();
    {
        ui::ScriptedModals script;
        ASSERT_EQ(runMain(script), std::nullopt);
    }
    const auto before = tables();
    {
        ui::ScriptedModals script;
        script.expectForm("frmCompany", choose(1));
        script.expectMsg(says, ui::vbOK, "Corvane", ui::vbExclamation);
        shell::SelectCompany();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_EQ(gCompanyNo, 2);
    EXPECT_EQ(gDBFile, second);
    ASSERT_TRUE(gDB && gDB->IsOpen());
    EXPECT_EQ(gDB->Name(), second);
    EXPECT_EQ(stationRows(second), 1) << "still working on the company open";
    EXPECT_NE(shell::frmSplash::Instance(), nullptr);
    EXPECT_EQ(tables(), before) << "nothing written";
}

// A server database that holds no company (made empty, or left so by a cvmove killed before it
// marked it): start-up ends saying so and that cvmove puts one there, where it said it could not
// find a file named as the server; Select Company says the same and keeps the company open.
TEST_F(StartupBackendTest, ADatabaseHoldingNoCompanyIsNotOpened)
{
    testsupport::ScratchServerDatabase sdb;
    const QString second = addCompanyOn(2, "Second Skips", "co2");
    ASSERT_TRUE(QDir().mkpath(prog + "co1"));
    ini("Company 1", "Company Name", "Moved Skips");
    ini("Company 1", "Data Directory", "co1");
    ini("Company 1", "Database", sdb.uri());
    const QString says = "The company database " + sdb.uri() + " cannot be opened: The server database " + sdb.name() +
                         " holds no company. cvmove puts one there, copying it from the company's file (cvmove <the "
                         "company's file> " + sdb.uri() + ").";
    auto schemas = [&] {
        schema::ServerSession s(sdb.uri());
        return s.Rows("SELECT nspname FROM pg_namespace ORDER BY 1");
    };
    const auto before = schemas();
    ini("Application", "Default Company", "1");
    gIniFile.clear(); // a new start of the program
    gDB.reset();
    {
        ui::ScriptedModals script;
        script.expectMsg(says, ui::vbOK, "Corvane", ui::vbExclamation);
        EXPECT_EQ(runMain(script), 1);
        EXPECT_FALSE(gDB);
    }
    EXPECT_EQ(schemas(), before) << "nothing made";

    ini("Application", "Default Company", "2");
    gIniFile.clear();
    {
        ui::ScriptedModals script;
        ASSERT_EQ(runMain(script), std::nullopt);
    }
    {
        ui::ScriptedModals script;
        script.expectForm("frmCompany", choose(1));
        script.expectMsg(says, ui::vbOK, "Corvane", ui::vbExclamation);
        shell::SelectCompany();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_EQ(gCompanyNo, 2);
    ASSERT_TRUE(gDB && gDB->IsOpen());
    EXPECT_EQ(gDB->Name(), second);
    EXPECT_EQ(stationRows(second), 1) << "still working on the company open";
    EXPECT_EQ(schemas(), before) << "nothing made";
}

// A company made before the Tipping Summary had its right lacks the catalogue row, so the item
// would open for everyone there: start-up adds the delivered rows it lacks, once.
TEST_P(StartupTestBoth, CatalogueRowsACompanyLacksAreAddedAtStart)
{
    const QString first = addCompanyOn(1, "First Skips", "co1");
    ini("Application", "Default Company", "1");
    auto rows = [&](const QString& where) {
        auto d = db::Database::Open(first);
        const long n = count(*d, "SELECT Count(*) FROM Modules WHERE " + where);
        d->Close();
        return n;
    };
    const long all = rows("A > 0");
    {
        auto d = db::Database::Open(first);
        d->Execute("DELETE FROM Modules WHERE M = 'mnuReports_TipSum'");
        d->Execute("UPDATE Modules SET B = 'Tipping (yard)' WHERE A = 7");
        d->Close();
    }
    for (int start = 0; start < 2; ++start) {
        ui::ScriptedModals script;
        EXPECT_EQ(runMain(script), std::nullopt);
        EXPECT_EQ(rows("M = 'mnuReports_TipSum' AND A = 77"), 1) << "start " << start;
        EXPECT_EQ(rows("A > 0"), all);
        EXPECT_EQ(rows("A = 7 AND B = 'Tipping (yard)'"), 1) << "a row that is there stays as it is";
    }
}

} // namespace
