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
#include "db/sqlutil.h"
#include "shell/commands.h"
#include "shell/frmCompany.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmSplash.h"
#include "shell/security.h"
#include "shell/station.h"
#include "shell/tftd.h"
#include "shell/users.h"
#include "ui/ui.h"
#include "sys/paths.h"
#include "vb/vb.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace shell {

namespace {

constexpr const char* kProduct = "Corvane";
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

QString programFolder()
{
    if (gAppPath.isEmpty())
        gAppPath = AddBackslash(QCoreApplication::applicationDirPath());
    return AddBackslash(gAppPath);
}

// A company folder is absolute with a drive ("C:..."), a share ("\\server...") or a root "/".
bool isAbsoluteFolder(const QString& folder)
{
    return (folder.size() > 1 && folder.at(1) == QLatin1Char(':')) || folder.startsWith(QLatin1String("\\\\"))
           || folder.startsWith(QLatin1Char('/'));
}

void firstHalf()
{
    // 1-2
    if (gIniFile.isEmpty())
        gCompanyNo = -1;
    gIniFile = programFolder() + QStringLiteral("corvane.ini");
    if (!FileExists(gIniFile)) {
        ui::MsgBox(QStringLiteral("System Error: An system file is corrupt or missing, please contact your System "
                                  "Administrator or Support."),
                   ui::vbExclamation, kProduct);
        EndProgram(1);
    }

    // 3
    Randomize();
    gOrderStatusList = kOrderStatusList;
    gPaymentStatusList = kPaymentStatusList;

    // 4
    gMapFile = ini(QStringLiteral("Locations"), QStringLiteral("Map File"));
    if (!FileExists(gMapFile))
        gMapFile.clear();

    // 5-6
    gDataLocation = AddBackslash(ini(QStringLiteral("Locations"), QStringLiteral("Data")));
    if (!IsDirectory(gDataLocation)) {
        ui::MsgBox(QStringLiteral("System Error: Specified Data Location not found, defaulting to Application Folder."),
                   ui::vbInformation, kProduct);
        gDataLocation = programFolder();
    }
    gReportsDir = gDataLocation + QStringLiteral("Reports");

    // 7
    if (gCompanyNo < 0 || gCompanyNo > 5) {
        if (ini(QStringLiteral("Application"), QStringLiteral("Multi-Company")).toUpper() == QLatin1String("YES")) {
            gCompanyNo = SettingInt16(ini(QStringLiteral("Application"), QStringLiteral("Default Company")));
            if (gCompanyNo < 0 || gCompanyNo > 5)
                frmCompany::ShowModal(mainWindow());
        } else {
            gCompanyNo = 1;
        }
    }

    // 8-11
    OpenCompanyDB();
    RebuildLorries2();
    gAppTitle = ini(QStringLiteral("Application"), QStringLiteral("Application Title"));
    ui::SetAppTitle(gAppTitle.isEmpty() ? QString::fromLatin1(kProduct) : gAppTitle);
    LinkMiscTables(true);
}

void secondHalf()
{
    frmMain* w = mainWindow();
    LoadSettingsHooks().setStatusPanel = [](int panel, const QString& text) { mainWindow()->setPanel(panel, text); };

    // 12-15
    EnsureBuiltInUsers();
    // The company details are this company's from here on: one without a Comp row shows its
    // INI name, never the names of the company open before a switch.
    gCompanyName = gIniCompanyName;
    gCoShortName.clear();
    LoadSettings();
    w->setWindowTitle(MakeCaption(gCompanyName));
    if (StartupRoutines().loadCaches)
        StartupRoutines().loadCaches();

    // 16: login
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

    // 17-19
    // Developer mode only shows the developer menus: it never logs anyone in or grants
    // rights, and MANAGER gets every right only when it has really logged in.
    const bool developer = IsDeveloperMode() || !IsCompiledRun();
    if (gLoggedIn && gUserID.toUpper() == QLatin1String("MANAGER"))
        gUserRights = AllModulesRights();
    w->ShowDevMenus(developer);
    ApplyAccessRights();

    // 20-21
    gOnline = IsOnline();
    RunCompUpdateScript(programFolder() + QStringLiteral("comp_update.sql"));

    // 22-24
    frmSplash::Load();
    for (const char* name : {"mnuCfg_WasteTypes", "mnuCfg_WasteStations"})
        if (QAction* a = w->menuControl(QString::fromLatin1(name)))
            a->setVisible(false);
    if (GetOpt(gStationID, QStringLiteral("ShowTFTD")) == QLatin1String("True"))
        ShowTFTD();

    // 25-26
    RegisterStation();
    ApplyLoadedSetting(QStringLiteral("MapRoute"), GetOpt(gStationID, QStringLiteral("MapRoute")));
    ApplyLoadedSetting(QStringLiteral("MapZoom"), GetOpt(gStationID, QStringLiteral("MapZoom")));
    gIniMapURL = ini(QStringLiteral("General"), QStringLiteral("MapURL"));
    gMapBooks = GetOpt(QStringLiteral("#Global"), QStringLiteral("MapBooks"));

    // 27: exactly "True" counts
    if (GetOpt(gStationID, QStringLiteral("FullScreen")) == QLatin1String("True")) {
        w->showMaximized();
    } else {
        w->showNormal();
        w->resize(ui::TwipsToPixels(15360), ui::TwipsToPixels(11520));
        w->move(ui::TwipsToPixels(10), ui::TwipsToPixels(10));
    }

    // 28
    w->setPanel(7, gUserID);
    w->setPanelTip(7, QStringLiteral(" User ID: %1 ").arg(gUserID));
    w->setPanel(8, gStationID);
    w->setPanelTip(8, QStringLiteral(" Station ID: %1 ").arg(gStationID));
}

} // namespace

StartupHooks& StartupRoutines()
{
    static StartupHooks hooks;
    return hooks;
}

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
                       ui::vbExclamation, kProduct);
            // The number follows the company that opens, so that nothing later writes the
            // demonstration company's details into the section of the one that failed.
            gCompanyNo = 0;
            gIniCompanyName = kDemoCompanyName;
            folder = programFolder();
        }
    } else {
        gIniCompanyName = kDemoCompanyName;
        folder = programFolder();
    }

    if (!isAbsoluteFolder(folder))
        folder = gDataLocation + folder;
    gDataDir = AddBackslash(folder);

    if (!FileExists(gDataDir + QStringLiteral("cv.mdb"))) {
        ui::MsgBox(QStringLiteral("Fatal System Error: System Database not found, Please contact your System "
                                  "Administrator or Support"),
                   ui::vbExclamation, QStringLiteral("Skip Hire"));
        EndProgram(1);
    }
    gDBFile = gDataDir + QStringLiteral("cv.mdb");
    gMiscDBFile = gDataDir + QStringLiteral("cv_misc.mdb");
    gDB = db::Database::Open(gDBFile);   // an earlier connection is released by the replacement
}

void RebuildLorries2()
{
    // Drop and copy in one transaction: other stations see the old copy until the new one is
    // complete, and a failed copy leaves the old one in place.
    db::Transaction tx(gDB);
    if (RecordsetOpens(*gDB, QStringLiteral("Lorries2")))
        gDB->Execute(QStringLiteral("DROP TABLE Lorries2"));
    gDB->Execute(QStringLiteral("SELECT * INTO Lorries2 FROM Lorries"));
    tx.Commit();
}

void LinkMiscTables(bool replace)
{
    if (!FileExists(gMiscDBFile)) {
        ui::MsgBox(QStringLiteral("Cannot locate cv_misc.mdb, system may become unstable, contact your System Admin."),
                   ui::vbExclamation, kProduct);
        return;
    }
    auto misc = db::Database::Open(gMiscDBFile);
    for (const char* table : {"Comp", "Lorries", "Lorries2", "Types"})
        AttachTable(*misc, gDBFile, QString::fromLatin1(table), replace);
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
            ui::MsgBox(QStringLiteral("comp_update.sql could not be run completely.\n\nLine %1: %2\n\n%3\n\n"
                                      "The lines after it were not run; the script is kept as %4.")
                           .arg(i + 1)
                           .arg(line, QString::fromUtf8(e.what()), QString::fromLatin1(kFailedScriptName)),
                       ui::vbExclamation, MakeCaption(QStringLiteral("Update Script")));
            return false;
        }
    }
    const QString native = sys::NativePath(path);
    QFile::setPermissions(native, QFile::permissions(native) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QFile::remove(native);
    return true;
}

void SelectCompany()
{
    CloseActiveChild();
    const int16_t before = gCompanyNo;
    frmCompany::ShowModal(MainWindow());
    if (gCompanyNo == before)
        return;
    frmSplash::Unload();
    Main();
}

void ReportFailure(const std::exception& e)
{
    ui::MsgBox(QStringLiteral("The operation could not be completed:\n\n%1").arg(QString::fromUtf8(e.what())),
               ui::vbCritical, MakeCaption(QStringLiteral("Error")));
}

void RegisterStartupCommands()
{
    auto guarded = [](void (*routine)()) {
        return [routine] {
            try {
                routine();
            } catch (const std::exception& e) {
                ReportFailure(e);
            }
        };
    };
    RegisterCommand(QStringLiteral("mnuFile_SelectCompany"), guarded(&SelectCompany));
    RegisterCommand(QStringLiteral("mnuFileExit"), guarded(&AppShutdown));
    RegisterCommand(QStringLiteral("mnuTools_ClrLU"), guarded(&ClearLoggedUsers));
}

} // namespace shell
