#include "shell/startup.h"

#include "core/dbhelpers.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/settings.h"
#include "core/tablecopy.h"
#include "core/text.h"
#include "core/winapi.h"
#include "db/db.h"
#include "db/busy.h"
#include "db/folderlocks.h"
#include "schema/companydb.h"
#include "schema/serverdb.h"
#include "schema/schema.h"
#include "shell/frmCompany.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/security.h"
#include "shell/station.h"
#include "shell/tftd.h"
#include "shell/users.h"
#include "ui/guard.h"
#include "ui/ui.h"
#include "sys/paths.h"
#include "vb/vb.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace core;

namespace shell {

namespace {

constexpr const char* kDemoCompanyName = "Demo Skip Company";

QString ini(const QString& section, const QString& key)
{
    return IniRead(section, key, gIniFile);
}

frmMain* mainWindow()
{
    if (!MainWindow())
        SetMainWindow(new frmMain);
    return MainWindow();
}

QString fromProgramFolder(const QString& path)
{
    return schema::FromProgramFolder(path, ProgramFolder());
}

void firstHalf()
{
    // The first start-up of the process has no company yet; a later one (Select Company) keeps
    // the number just chosen.
    if (gIniFile.isEmpty())
        gCompanyNo = -1;
    if (gAppPath.isEmpty())
        gAppPath = ProgramFolder();
    gIniFile = ProgramFolder() + QStringLiteral("corvane.ini");
    if (!FileExists(gIniFile)) {
        ui::MsgBox(QStringLiteral("System Error: An system file is corrupt or missing, please contact your System "
                                  "Administrator or Support."),
                   ui::vbExclamation, kProductName);
        EndProgram(1);
    }

    Randomize();
    gOrderStatusList = kOrderStatusList;
    gPaymentStatusList = kPaymentStatusList;

    gMapFile = fromProgramFolder(ini(QStringLiteral("Locations"), QStringLiteral("Map File")));
    if (!FileExists(gMapFile))
        gMapFile.clear();

    // An empty data location is the root folder, as it always was.
    gDataLocation = AddBackslash(fromProgramFolder(ini(QStringLiteral("Locations"), QStringLiteral("Data"))));
    if (!IsDirectory(gDataLocation)) {
        ui::MsgBox(QStringLiteral("System Error: Specified Data Location not found, defaulting to Application Folder."),
                   ui::vbInformation, kProductName);
        gDataLocation = ProgramFolder();
    }
    gReportsDir = gDataLocation + QStringLiteral("Reports");

    // With one company only, it is company 1; with several, the INI file's default, and the
    // user is asked when that is no company at all.
    if (gCompanyNo < 0 || gCompanyNo > 5) {
        if (ini(QStringLiteral("Application"), QStringLiteral("Multi-Company")).toUpper() == QLatin1String("YES")) {
            gCompanyNo = SettingInt16(ini(QStringLiteral("Application"), QStringLiteral("Default Company")));
            if (gCompanyNo < 0 || gCompanyNo > 5)
                frmCompany::ShowModal(mainWindow());
        } else {
            gCompanyNo = 1;
        }
    }

    OpenCompanyDB();
    // Lorries changed during the last run reach the collection lorry list (Lorries2) now; the
    // misc links are re-made after it, since dropping the table breaks the old link.
    RebuildLorries2(*gDB);
    gAppTitle = ini(QStringLiteral("Application"), QStringLiteral("Application Title"));
    ui::SetAppTitle(AppTitle());
    LinkMiscTables(true);
}

void secondHalf()
{
    frmMain* w = mainWindow();
    core::Subsystems().Set(kSetStatusPanel, [](int panel, const QString& text) { mainWindow()->setPanel(panel, text); });

    // Users must exist before anyone logs in, and the settings before the caches that read them.
    EnsureBuiltInUsers();
    AddMissingModules();
    // The company details are this company's from here on: one without a Comp row shows its
    // INI name, never the names of the company open before a switch.
    gCompanyName = gIniCompanyName;
    gCoShortName.clear();
    LoadSettings();
    w->setWindowTitle(MakeCaption(gCompanyName));
    if (auto loadCaches = core::Subsystems().Get(kLoadCaches))
        loadCaches();

    // With security off nobody logs in: every right is granted and the Login item is disabled.
    QAction* loginItem = w->menuControl(QStringLiteral("mnuFile_Login"));
    QAction* loginButton = w->toolbarButton(QStringLiteral("Login"));
    if (gLoginRequired) {
        Logout();
        frmLogin::ShowModal(w);
        if (loginItem)
            loginItem->setEnabled(true);
        if (loginButton)
            loginButton->setEnabled(true);
    } else {
        if (loginItem)
            loginItem->setEnabled(false);
        if (loginButton) {
            loginButton->setEnabled(false);
            loginButton->setToolTip(QStringLiteral(" To Enable, Go To Settings, Configuration, Global "));
        }
        gUserRights = AllModulesRights();
    }

    // Developer mode only shows the developer menus: it never logs anyone in or grants
    // rights, and MANAGER gets every right only when it has really logged in.
    const bool developer = IsDeveloperMode() || !IsCompiledRun();
    if (gLoggedIn && gUserID.toUpper() == QLatin1String("MANAGER"))
        gUserRights = AllModulesRights();
    w->ShowDevMenus(developer);
    ApplyAccessRights();

    // Help looks online only when the computer was online at start. The one-shot script runs
    // after login, so a failure is shown over the main window.
    gOnline = IsOnline();
    RunCompUpdateScript(ProgramFolder() + QStringLiteral("comp_update.sql"));

    // Waste types and stations are kept through Waste Transfer; their own items stay hidden.
    frmSplash::Load();
    for (const char* name : {"mnuCfg_WasteTypes", "mnuCfg_WasteStations"})
        if (QAction* a = w->menuControl(QString::fromLatin1(name)))
            a->setVisible(false);
    if (GetOpt(gStationID, QStringLiteral("ShowTFTD")) == QLatin1String("True"))
        ShowTFTD();

    // The station's row in Connections tells the other stations who is working.
    RegisterStation();
    ApplyLoadedSetting(QStringLiteral("MapRoute"), GetOpt(gStationID, QStringLiteral("MapRoute")));
    ApplyLoadedSetting(QStringLiteral("MapZoom"), GetOpt(gStationID, QStringLiteral("MapZoom")));
    gIniMapURL = ini(QStringLiteral("General"), QStringLiteral("MapURL"));
    gMapBooks = GetOpt(QStringLiteral("#Global"), QStringLiteral("MapBooks"));

    // Only exactly "True" opens maximised: any other text is the old fixed size.
    if (GetOpt(gStationID, QStringLiteral("FullScreen")) == QLatin1String("True")) {
        w->showMaximized();
    } else {
        w->showNormal();
        w->resize(ui::TwipsToPixels(15360), ui::TwipsToPixels(11520));
        w->move(ui::TwipsToPixels(10), ui::TwipsToPixels(10));
    }

    w->setPanel(7, gUserID);
    w->setPanelTip(7, QStringLiteral(" User ID: %1 ").arg(gUserID));
    w->setPanel(8, gStationID);
    w->setPanelTip(8, QStringLiteral(" Station ID: %1 ").arg(gStationID));
}

// Said when a company database will not serve.
void sayCannotOpen(const QString& database, const QString& why)
{
    ui::MsgBox(QStringLiteral("The company database %1 cannot be opened: %2").arg(database, why), ui::vbExclamation,
               kProductName);
}

} // namespace

bool IsCompiledRun()
{
    return true;
}

void Main()
{
    firstHalf();
    secondHalf();
}

void OpenCompanyDB()
{
    QString folder;
    if (gCompanyNo != 0) {
        const QString section = QStringLiteral("Company %1").arg(gCompanyNo);
        gIniCompanyName = ini(section, QStringLiteral("Company Name"));
        folder = ini(section, QStringLiteral("Data Directory"));
        if (folder.isEmpty() || folder.toUpper() == QLatin1String("OK")) {
            ui::MsgBox(QStringLiteral("System Error: Unable to fetch Company Data, loading Demo Company."),
                       ui::vbExclamation, kProductName);
            // The number follows the company that opens: nothing later writes the demonstration
            // company's details into the section of the one that failed, its Database setting
            // does not send the demonstration company to its server, and Select Company can open
            // it once its folder is set (the same number would count as the company open).
            gCompanyNo = 0;
            gIniCompanyName = kDemoCompanyName;
            folder = ProgramFolder();
        }
    } else {
        gIniCompanyName = kDemoCompanyName;
        folder = ProgramFolder();
    }

    if (!schema::IsAbsoluteFolder(folder))
        folder = gDataLocation + folder;
    gDataDir = AddBackslash(folder);

    // The company database is cv.mdb in the folder unless corvane.ini names a server database.
    const QString setting = schema::CompanyDatabaseSetting(gIniFile, gCompanyNo);
    const QString problem = schema::CompanyDatabaseSettingProblem(setting);
    if (!problem.isEmpty()) {
        ui::MsgBox(QStringLiteral("The %1 setting of Company %2 in corvane.ini cannot be used: %3.")
                       .arg(QString::fromLatin1(schema::kCompanyDatabaseKey))
                       .arg(gCompanyNo)
                       .arg(problem),
                   ui::vbExclamation, kProductName);
        EndProgram(1);
    }
    const QString database = schema::CompanyDatabaseName(gDataDir, setting);
    const bool server = db::IsServerName(database);
    if (!server && !FileExists(database)) {
        ui::MsgBox(QStringLiteral("Fatal System Error: System Database not found, Please contact your System "
                                  "Administrator or Support"),
                   ui::vbExclamation, QStringLiteral("Skip Hire"));
        EndProgram(1);
    }
    // Stations share the folder's files (the company file, the misc database) safely only where
    // it keeps SQLite's locks.
    try {
        db::CheckFolderLocks(gDataDir);
    } catch (const db::DbError& e) {
        ui::MsgBox(e.message(), ui::vbExclamation, kProductName);
        EndProgram(1);
    }
    gDBFile = database;
    gMiscDBFile = schema::MiscDatabaseName(gDataDir, gDBFile);
    // A run that was killed (an invoice run, an update) left its register of work beside the
    // file; it would name that run to every station that waits on the file.
    for (const QString& file : {gDBFile, gMiscDBFile, gDataDir + schema::UpdateFileName})
        if (!db::IsServerName(file) && FileExists(file))
            db::RemoveEndedWork(file);
    // A server that cannot be reached or a damaged file is said at once: nothing runs without the
    // company database. An earlier connection is released by the replacement.
    QString damage;
    try {
        // A server database a copy went into and did not finish holds part of a company at most;
        // one no copy went into holds none.
        if (server)
            damage = schema::NoCompanyIn(gDBFile);
        if (damage.isEmpty()) {
            OpenProgramDb(gDBFile);
            damage = MissingCompanyTables(*gDB);
        }
    } catch (const db::DbError& e) {
        damage = e.message();
    }
    if (!damage.isEmpty()) {
        gDB.reset();
        sayCannotOpen(gDBFile, damage);
        EndProgram(1);
    }
}

QString MissingCompanyTables(db::Database& d)
{
    // Every table the company's scripts make, but those the program makes itself when missing:
    // the collection lorry list (made at each start) and the diary's template (made by its first
    // run). Without this a lost table was found by the first form that read it, with an SQL error
    // that names no file, or not at all.
    static const QStringList madeWhenMissing{QStringLiteral("Lorries2"), QStringLiteral("DiaryTmp")};
    const QStringList needed = [] {
        QStringList l = schema::CompanyTables();
        for (const QString& t : madeWhenMissing)
            l.removeAll(t);
        return l;
    }();
    QStringList missing;
    for (const QString& name : needed)
        if (!d.TableDefs().Find(name))
            missing << name;
    if (missing.isEmpty())
        return QString();
    if (missing.size() == needed.size())
        return QStringLiteral("it is empty or damaged: it holds none of the company's tables. Restore it from a backup.");
    return QStringLiteral("it is damaged: it lacks the table%1 %2. Restore it from a backup.")
        .arg(missing.size() == 1 ? QString() : QStringLiteral("s"), missing.join(QStringLiteral(", ")));
}

namespace {

// Whether Lorries2 already is what a copy of Lorries would make: the same columns of the same
// types and the same rows in the same order.
bool lorriesCopyCurrent(db::Database& d)
{
    if (!RecordsetOpens(d, QStringLiteral("Lorries2")))
        return false;
    auto from = d.OpenRecordset(QStringLiteral("SELECT * FROM Lorries"));
    auto copy = d.OpenRecordset(QStringLiteral("SELECT * FROM Lorries2"));
    db::Fields& a = from->Fields();
    db::Fields& b = copy->Fields();
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a[i].Name() != b[i].Name() || a[i].Type() != b[i].Type())
            return false;
    for (; !from->Eof() && !copy->Eof(); from->MoveNext(), copy->MoveNext())
        for (int i = 0; i < a.Count(); ++i)
            if (!(a[i].Value() == b[i].Value()))
                return false;
    return from->Eof() && copy->Eof();
}

} // namespace

void RebuildLorries2(db::Database& d)
{
    // An unchanged copy is left alone: every start of every station wrote the company file
    // for nothing (a write waits for the disk, and on a shared folder for the network).
    if (lorriesCopyCurrent(d))
        return;
    // Drop and copy in one transaction: other stations see the old copy until the new one is
    // complete, and a failed copy leaves the old one in place.
    db::Transaction tx(d);
    if (RecordsetOpens(d, QStringLiteral("Lorries2")))
        d.Execute(QStringLiteral("DROP TABLE Lorries2"));
    d.Execute(QStringLiteral("SELECT * INTO Lorries2 FROM Lorries"));
    tx.Commit();
}

void LinkMiscTables(bool replace)
{
    // A server company's misc tables are in its own database: nothing to link, only the
    // templates to make when a company moved there lacks them.
    if (db::IsServerName(gMiscDBFile)) {
        if (gDB)
            schema::AddMissingMiscTables(*gDB);
        return;
    }
    if (!FileExists(gMiscDBFile)) {
        ui::MsgBox(QStringLiteral("Cannot locate cv_misc.mdb, system may become unstable, contact your System Admin."),
                   ui::vbExclamation, kProductName);
        return;
    }
    auto misc = db::Database::Open(gMiscDBFile);
    // A link that already names this company file's table, which is there, is kept as it is:
    // making it again wrote cv_misc.mdb at every start and read the company file's schema twice.
    const QString connect = QStringLiteral(";DATABASE=") + gDBFile;
    QStringList stale;
    for (const char* name : {"Comp", "Lorries", "Lorries2", "Types"}) {
        const QString table = QString::fromLatin1(name);
        const db::TableDef* link = misc->TableDefs().Find(table);
        const bool current = link && link->Connect() == connect &&
                             link->SourceTableName().compare(table, Qt::CaseInsensitive) == 0 && gDB &&
                             gDB->TableDefs().Find(table);
        if (!link || (replace && !current))
            stale << table;
    }
    // The note templates are made again when lost, as a server company's are: they hold no rows.
    bool templateLost = false;
    for (const QString& table : schema::MiscTables())
        templateLost = templateLost || !misc->TableDefs().Find(table);
    if (!stale.isEmpty() || templateLost) {
        // The links are made together: one write of the file rather than four per link.
        db::Transaction tx(misc);
        for (const QString& table : stale)
            AttachTable(*misc, gDBFile, table, replace);
        schema::AddMissingMiscTables(*misc);
        tx.Commit();
    }
    misc->Close();
}

bool RunCompUpdateScript(const QString& path)
{
    if (!FileExists(path))
        return true;
    const std::optional<QString> text = vb::ReadTextFile(sys::NativePath(path));
    const QStringList lines = text ? text->split(QLatin1Char('\n')) : QStringList();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        try {
            gDB->Execute(line);
        } catch (const std::exception& e) {
            const QString failed = PathPart(path) + QString::fromLatin1(kFailedScriptName);
            QFile::remove(sys::NativePath(failed));
            QFile::rename(sys::NativePath(path), sys::NativePath(failed));
            // Told and logged at the boundary; start-up goes on without the rest of the script.
            ui::ReportError(QStringLiteral("comp_update.sql"),
                            std::runtime_error(QStringLiteral("Line %1: %2\n\n%3\n\nThe lines after it were not run; the "
                                                              "script is kept as %4.")
                                                   .arg(i + 1)
                                                   .arg(line, QString::fromUtf8(e.what()), QString::fromLatin1(kFailedScriptName))
                                                   .toStdString()));
            return false;
        }
    }
    const QString native = sys::NativePath(path);
    QFile::setPermissions(native, QFile::permissions(native) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::remove(native);
    return true;
}

namespace {

// Closes every window that shows the company open now: the main window's children but the splash
// screen, and the windows of their own (System Backup, the Day Book ...). False when one stays
// open, as a backup at work does, or a form whose question was answered Cancel.
bool closeCompanyWindows()
{
    frmMain* main = MainWindow();
    if (QMdiArea* area = MainMdiArea())
        for (QMdiSubWindow* sub : area->subWindowList()) {
            const QWidget* form = sub->widget();
            if (!(form && form->objectName() == QLatin1String("frmSplash")) && !sub->close())
                return false;
        }
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w == main || qobject_cast<QToolBar*>(w) || qobject_cast<QDockWidget*>(w) ||
            w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            continue;
        if (!w->close())
            return false;
    }
    return true;
}

// The server database of company n when it holds a copy that did not finish or no company at all,
// with what to say of it; nothing otherwise, and when the server cannot be asked (start-up says
// that itself).
std::optional<std::pair<QString, QString>> noCompanyOf(int companyNo)
{
    if (schema::CompanyDataFolder(gIniFile, ProgramFolder(), companyNo).isEmpty())
        return std::nullopt; // the demonstration company opens
    const QString setting = schema::CompanyDatabaseSetting(gIniFile, companyNo);
    if (!db::IsServerName(setting) || !schema::CompanyDatabaseSettingProblem(setting).isEmpty())
        return std::nullopt;
    try {
        const QString missing = schema::NoCompanyIn(setting);
        if (!missing.isEmpty())
            return std::make_pair(setting, missing);
    } catch (const db::DbError&) {
    }
    return std::nullopt;
}

} // namespace

void SelectCompany()
{
    CloseActiveChild();
    const int16_t before = gCompanyNo;
    frmCompany::ShowModal(MainWindow());
    if (gCompanyNo == before)
        return;
    // Start-up would end the program on such a database: the company open stays instead.
    if (const auto missing = noCompanyOf(gCompanyNo)) {
        sayCannotOpen(missing->first, missing->second);
        gCompanyNo = before;
        return;
    }
    // What belongs to the company left goes with it: its windows, and this station's row in its
    // register (the station works on the company it has open, only). A window that will not close
    // keeps the company open.
    if (!closeCompanyWindows()) {
        gCompanyNo = before;
        return;
    }
    DeregisterStation();
    frmSplash::Unload();
    Main();
}

} // namespace shell
