// The main window: the menu tree, the toolbar and its per-station buttons, the command
// dispatch, the closing of the active child and the manager-password gate.
#include "shell/frmMain.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/settings.h"
#include "shell/commands.h"
#include "db/database.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "testsupport/errorlog.h"
#include "testsupport/htmlcheck.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace core;

using namespace shell;

namespace {

// Fixture for each test: a company from CompanyTest, station STN1, a launch hook that records
// requests instead of starting anything, and a fresh main window registered as the program's main
// window. Commands registered by a test body capture its locals by reference, so TearDown must
// clear them before the window is closed.
class MainWindowTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The station whose "MenuButtons" option the toolbar test writes. Schedule page files
        // carry this name, so the Out page for STN1 is D_OSTN1.htm.
        gStationID = "STN1";
        gDBFile = co->cvPath();
        launches.clear();
        // Each launch is appended to launches and reported as succeeded, so no file or page is
        // really opened. The hook in force before is kept so TearDown can put it back.
        previousHook = sys::SetLaunchHook([this](const sys::Launch& l) {
            launches.append(l);
            return true;
        });
        // Built after the hook is installed, so anything the window launches while loading is
        // recorded. SetMainWindow makes it the window that free functions such as CloseActiveChild
        // and OpenManagedForm act on.
        w = std::make_unique<frmMain>();
        SetMainWindow(w.get());
    }
    void TearDown() override
    {
        // The window's close runs the exit command; nothing is registered for it by now.
        core::Subsystems().ClearCommands();
        // The window is destroyed while it is still the registered main window and while the
        // recording hook is still installed. The global pointer is cleared and the hook restored
        // only after it has gone.
        w.reset();
        SetMainWindow(nullptr);
        sys::SetLaunchHook(previousHook);
        CompanyTest::TearDown();
    }

    // An MDI child whose widget has the given form name; it becomes the active child.
    QWidget* openChild(const QString& name)
    {
        // Both the form and its sub-window delete themselves on close, so a closed child leaves
        // the MDI area only once events are processed. That is why tests call processEvents after
        // anything that closes a child.
        auto* form = new QWidget;
        form->setObjectName(name);
        form->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = w->mdiArea()->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        // Making it active matters because the handlers close the active child, which is not
        // always the one added last.
        w->mdiArea()->setActiveSubWindow(sub);
        return form;
    }
    // The help page the build ships, put into this test's program folder.
    static void shipHelpPage()
    {
        // QFile::copy fails when the destination exists, so any earlier copy is removed first.
        // gAppPath ends in a separator, because "help" is appended to it directly.
        ASSERT_TRUE(QDir(gAppPath).mkpath("help"));
        QFile::remove(gAppPath + "help/eaw_doc.html");
        ASSERT_TRUE(QFile::copy(CV_HELP_FILES "/help/eaw_doc.html", gAppPath + "help/eaw_doc.html"));
    }
    QString activeChildName() const
    {
        // Empty when no child is active or the active sub-window holds no widget.
        QMdiSubWindow* s = w->mdiArea()->activeSubWindow();
        return s && s->widget() ? s->widget()->objectName() : QString();
    }
    QStringList openChildNames() const
    {
        QStringList names;
        // Hidden sub-windows are skipped because a closed child can stay listed until its deferred
        // deletion runs.
        for (QMdiSubWindow* s : w->mdiArea()->subWindowList())
            if (s->widget() && !s->isHidden())
                names << s->widget()->objectName();
        return names;
    }

    // Owned here rather than by Qt, so the fixture decides when it is destroyed relative to the
    // global main-window pointer.
    std::unique_ptr<frmMain> w;
    // Every launch requested through sys since SetUp, in request order.
    QList<sys::Launch> launches;
    // The hook that was in force before SetUp, reinstalled by TearDown.
    sys::LaunchHook previousHook;
};

// Every menu control in menu-bar order: name | caption | shortcut | H hidden, D disabled, S separator.
const char* const kMenuTree[] = {
    "mnuFile|&File||",
    "mnuFile_SelectCompany|Select Company||",
    "mnuFileBar0|||S",
    "mnuFile_Login|&Login / Logout||",
    "mnuFileExit|E&xit|Ctrl+Q|",
    "mnuCfg|&Settings||",
    "mnuCfg_Config|&Configuration|Ctrl+M|",
    "mnuCfg_PrnOpt|&Printing Options||",
    "mnuCfg_SalesButtonsConfig|Sales Bu&ttons Config||",
    "mnuCfg_UserAccess|&User Access||",
    "mnuCfgBar0|||S",
    "mnuSDispSites|Disposal Sites||",
    "mnuCfg_SkipTypes|Skip Types||",
    "mnuCfg_Lorries|Lorries||",
    "mnuCfg_Products|Products||",
    "mnuCfg_WasteTypes|Waste Types||",
    "mnuCfg_TippingCharges|Tipping Charges||",
    "mnuCfg_TareWeights|Tare Weights||",
    "mnuCfg_WasteStations|Waste Stations||",
    "mnuSettings_RecSTy|Re-count Skips||",
    "mnuTools|&Tools||",
    "mnuTools_Backup|&Backup||",
    "mnuTools_CompactDatabase|Database Maintenance||",
    "mnuTools_CL2Demo|Copy Live Data to Demo Co||",
    "mnuToolsBar1|||S",
    "mnuTools_AccMark|Account Mark||",
    "mnuTools_ClrLU|Clear Logged Users||",
    "mnuBar2|||S",
    "mnuTools_TEd|&Template Editor||",
    "mnuTools_Tmpl|Create Template - All Fields||",
    "mnuTools_EditIni|Edit .Ini File||",
    "mnuTools_RecalcBal|Re-calculate Balances||",
    "mnuTools_UpdDB|&Update Database||",
    "mnuTools_ExMenu|mnuTools_ExMenu||HD",
    "mnuTools_RBPreAdr|Re-build Previous Addresses||",
    "mnuInv|&Invoices||",
    "mnuInvGenInv2|Generate Invoices||",
    "mnuInvoicingNew|Invoice by Del. Addr||",
    "mnuInv_GenInv3|Invoice &Account Tickets||HD",
    "mnuInv_GenInv2|&Batch Invoicing - Skip Hire||HD",
    "mnuInv_BrowInv|Browse Invoiced Tickets||",
    "mnuInv_PrnInv|&Print Invoices||",
    "mnuInv_ExpInv|&Export Invoices||",
    "mnuInv_SONotInv|SO Tickets Not Invoiced||",
    "mnuInv_Rebuild|Re-build Invoice||",
    "mnuBar3|||S",
    "mnuInvPayments|Pay Invoices||",
    "mnuInv_InvTip|Genera&te Invoices - Tipping||",
    "mnuReports|&Reports||",
    "mnuReports_DB|&Day Book||",
    "mnuReports_OrdNP|&Orders NOT Paid||",
    "mnuReports_ByDByD|Deliveries && Collections by Driver by Day||",
    "mnuReports_EAWR|Environment Agency Waste Return||",
    "mnuReports_Tipping|&Weighbridge Tipping||",
    "mnuReports_TipSum|Tipping &Summary||",
    "mnuReportsSOL|Skips Out List||",
    "mnuReports_Out|Skips Hired &Out|Ctrl+O|",
    "mnuReports_Diary|&Diary Schedule|Ctrl+D|",
    "mnuReportVATReport|VAT Report||H",
    "mnuRptInvLst|Invoice List||",
    "mnuReportWeekCustBal|Weekly Customer Balance Sheet||",
    "mnuModules|&Modules||",
    "mnuModules_Cust|&Customers||",
    "mnuModules_Supp|Suppliers||",
    "mnuModules_SalesOrders|&Sales Orders|Ctrl+S|",
    "mnuModulesPOBatch|PO Batch Entry||",
    "mnuModules_FreeText|&Free-Text Orders||",
    "mnuModules_Col|Collect Skips||",
    "mnuModules_Batch|Batch Data Entry||",
    "mnuModules_Tickets|Tickets||",
    "mnuModules_Txfr|Transfer Waste to Transfer Station||HD",
    "mnuModules_Overview|Overview||",
    "mnuModules_Despatch|Despatch||",
    "mnuModules_Tipping|Tipping||",
    "mnuModules_WeighB|&Weigh Bridge Entries||",
    "mnuModulesQuickUpdate|&Quick Update||HD",
    "mnUDev|Dev||H",
    "mnuDev_Test|Test||",
    "mnuDev_Modules|Modules List||",
    "mnuDev_EncodeGrid|Encode Grid||",
    "mnuDev_ZeroLen|Set Allow Zero Lengths||",
    "mnuDev_DocDB|Document / Analyse Database||",
    "mnuDev_FixCu|Fix Customers (1 Off)||",
    "mnu_DevCuRef|Cust Ref: Remove Spaces||",
    "mnu_DevCuRef2|Cust Ref 2: Remove H_*||",
    "mnuDEV_ReBMMF|Rebuild MM_Fields||",
    "mnuDev_ExMenu|Export Menus||",
    "mnuDev_SampleRpt|Preview Sample Report||",
    "mnuHelp|&Help||",
    "mnuHelp_Help|&Help||",
    "mnuHelpEADoc|EA Waste Documentation||",
    "mnuHelpSep1|||S",
    "mnuHelp_About|&About||",
};

// Renders one action in kMenuTree's row format. Flags are appended in the order H, D, S, so a
// hidden, disabled item reads "HD". Separators get an empty caption, and the shortcut uses
// PortableText, so Exit reads "Ctrl+Q" on every platform.
QString describe(QAction* a)
{
    QString flags;
    bool enabled = a->isEnabled();
    if (!a->isVisible()) {
        flags += "H";
        a->setVisible(true); // Qt reports hidden actions as disabled
        // The enabled state is read again while the action is visible, so D reflects the action's
        // own state rather than the one implied by hiding it.
        enabled = a->isEnabled();
        a->setVisible(false);
    }
    if (!enabled) flags += "D";
    if (a->isSeparator()) flags += "S";
    return QString("%1|%2|%3|%4")
        .arg(a->objectName(), a->isSeparator() ? QString() : a->text(),
             a->shortcut().toString(QKeySequence::PortableText), flags);
}

using MainWindowTestBoth = testsupport::OnBothBackends<MainWindowTest>;
CV_BOTH_BACKENDS(MainWindowTestBoth);

// Flattens the bar into rows, each top-level action followed by its menu's items. A change in
// order, caption, shortcut or state then shows up in one joined-string comparison. Every top-level
// action must carry a menu, or the walk stops.
TEST_P(MainWindowTestBoth, MenuTreeIsTheDesignedOneInOrder)
{
    QStringList actual;
    for (QAction* top : w->menuBar()->actions()) {
        actual << describe(top);
        ASSERT_NE(top->menu(), nullptr) << top->objectName().toStdString();
        for (QAction* item : top->menu()->actions())
            actual << describe(item);
    }
    QStringList expected;
    for (const char* row : kMenuTree)
        expected << row;
    EXPECT_EQ(actual.join("\n").toStdString(), expected.join("\n").toStdString());

    // Every control is found by its name, as the rights catalogue finds them.
    for (const QString& row : expected) {
        // Section 0 of a row is the object name. Every name must resolve through menuControl,
        // separators included.
        const QString name = row.section('|', 0, 0);
        QAction* a = w->menuControl(name);
        ASSERT_NE(a, nullptr) << name.toStdString();
        EXPECT_EQ(a->objectName(), name);
    }
}

// Before developer mode is turned on, the Dev menu and the transfer item are hidden and captions
// carry no mark. Turning it on shows them and appends " ~" to the developer-only items.
TEST_P(MainWindowTestBoth, DevMenusShowWithMarkedCaptions)
{
    w->ShowDevMenus(false);
    EXPECT_FALSE(w->menuControl("mnUDev")->isVisible());
    EXPECT_FALSE(w->menuControl("mnuModules_Txfr")->isVisible());
    EXPECT_EQ(w->menuControl("mnuCfg_WasteTypes")->text(), "Waste Types");

    w->ShowDevMenus(true);
    EXPECT_TRUE(w->menuControl("mnUDev")->isVisible());
    for (const char* name : {"mnuCfg_WasteTypes", "mnuCfg_WasteStations", "mnuModules_Txfr"})
        EXPECT_TRUE(w->menuControl(name)->isVisible()) << name;
    EXPECT_EQ(w->menuControl("mnuModules_Txfr")->text(), "Transfer Waste to Transfer Station ~");
    EXPECT_EQ(w->menuControl("mnuCfg_WasteStations")->text(), "Waste Stations ~");
    EXPECT_FALSE(w->menuControl("mnuModules_Txfr")->isEnabled()); // the rights may enable it
}

// Twenty-one actions, five of which are separators with an empty key. Each button's data holds its
// key, and toolbarButton looks a button up by that key.
TEST_P(MainWindowTestBoth, ToolbarButtonsInOrderWithKeysAndTips)
{
    const QList<QAction*> b = w->toolbarButtons();
    ASSERT_EQ(b.size(), 21);
    const QStringList keys{"Login", "", "Cust", "SO", "FreeTxt", "Collect", "Batch", "Tickets", "TipSum", "",
                           "Txfr", "OvrView", "Despatch", "", "DayBook", "Out", "Diary", "", "Help", "", "Exit"};
    for (int i = 0; i < 21; ++i) {
        // The streamed i + 1 reports the one-based position of a failing button.
        EXPECT_EQ(b[i]->data().toString(), keys[i]) << i + 1;
        EXPECT_EQ(b[i]->isSeparator(), keys[i].isEmpty()) << i + 1;
    }
    EXPECT_EQ(b[2]->text(), "&Customers");
    EXPECT_EQ(b[2]->toolTip(), " Customer Details ");
    EXPECT_EQ(b[17]->toolTip(), " Driver Cash ");
    EXPECT_EQ(b[20]->text(), "E&xit");
    EXPECT_EQ(w->toolbarButton("Txfr"), b[10]);
    EXPECT_FALSE(b[10]->isVisible()); // hidden until the station's buttons are applied
}

TEST_P(MainWindowTestBoth, ApplyToolbarButtonsFollowsTheStationSetting)
{
    // One character of the station's MenuButtons option per button. Only an upper-case Y shows a
    // button, buttons past the end of the string stay shown, and only the first 20 characters
    // count, so the 21st button (Exit) is never hidden. In the mixed case "YnYnnnnnnnY", positions
    // 1, 3 and 11 are shown, 2 and 4–10 are hidden, and 12–21 are shown.
    struct Case {
        const char* name;
        QString setting;
        QString visible; // one character per button: 1 visible, 0 hidden
    };
    const Case cases[] = {
        {"empty shows all", "", QString(21, '1')},
        {"twenty n leave only Exit", QString(20, 'n'), QString(20, '0') + "1"},
        {"lower-case y is not Y", "yYYY", "0" + QString(20, '1')},
        {"past 20 characters ignored", QString(20, 'Y') + "nnnnn", QString(21, '1')},
        {"mixed", "YnYnnnnnnnY", "101000000011111111111"},
    };
    // All cases reuse the same window, so each apply must also show again what the previous case
    // hid.
    for (const Case& c : cases) {
        SetOpt(gStationID, "MenuButtons", c.setting);
        w->ApplyToolbarButtons();
        QString got;
        for (QAction* a : w->toolbarButtons())
            got += a->isVisible() ? '1' : '0';
        EXPECT_EQ(got, c.visible) << c.name;
    }
}

TEST_P(MainWindowTestBoth, StatusBarPanelsAfterLoad)
{
    // Set before the second window is constructed, so that window's load reads it and shows it in
    // panel 2 as "1.2".
    gDistFactor = 1.2;
    frmMain fresh;
    EXPECT_EQ(fresh.panel(2)->text(), "1.2");
    EXPECT_FALSE(fresh.panel(5)->text().isEmpty());
    EXPECT_FALSE(fresh.panel(6)->text().isEmpty());
    EXPECT_TRUE(fresh.panel(6)->toolTip().startsWith(" Software Version: "));
    EXPECT_TRUE(fresh.panel(6)->toolTip().endsWith(" "));
    EXPECT_EQ(fresh.panel(7)->text(), "");
    EXPECT_EQ(fresh.panel(1)->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // Index 9 is past the last panel and yields null rather than a label.
    EXPECT_EQ(fresh.panel(9), nullptr);
    // Loading the window resets the help topic to "main".
    EXPECT_EQ(gHelpTopic, "main");
}

TEST_P(MainWindowTestBoth, ClosesChildKeepsTheSplash)
{
    // Customers closes the active child before running its command unless that child is frmSplash.
    // Collect Skips never closes it.
    int runs = 0;
    core::Subsystems().AddCommand("mnuModules_Cust", [&] { ++runs; });
    core::Subsystems().AddCommand("mnuModules_Col", [&] { ++runs; });

    openChild("frmSplash");
    w->menuControl("mnuModules_Cust")->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(openChildNames(), QStringList{"frmSplash"});

    openChild("frmBilling");
    w->menuControl("mnuModules_Col")->trigger(); // does not close the child
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(openChildNames().contains("frmBilling"));

    w->menuControl("mnuModules_Cust")->trigger(); // closes it
    // Lets the closed child's deferred deletion run before the names are read.
    QApplication::processEvents();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(openChildNames(), QStringList{"frmSplash"});
}

TEST_P(MainWindowTestBoth, ItemsWithoutACommandAreDisabledWithTheTip)
{
    // Only the main window's own commands are registered at this point, so every other item and
    // button should read as unavailable.
    w->RefreshCommandStates();
    QAction* inv = w->menuControl("mnuInv_PrnInv");
    EXPECT_FALSE(inv->isEnabled());
    EXPECT_EQ(inv->toolTip(), kNotAvailableTip);
    EXPECT_FALSE(IsCommandAvailable("mnuInv_PrnInv"));
    // The main window's own commands are there already.
    EXPECT_TRUE(w->menuControl("mnuTools_EditIni")->isEnabled());
    EXPECT_TRUE(w->menuControl("mnuHelp_Help")->isEnabled());
    EXPECT_TRUE(IsCommandAvailable("mnuFile_Login"));
    // Buttons too, by key or by name; their own tip comes back when they are wired.
    EXPECT_FALSE(w->toolbarButton("SO")->isEnabled());
    EXPECT_FALSE(IsCommandAvailable("SO"));
    EXPECT_FALSE(IsCommandAvailable("tbrMain_SO"));

    // The Sales Orders command also stands behind the SO button, so registering it enables the
    // button as well.
    core::Subsystems().AddCommand("mnuInv_PrnInv", [] {});
    core::Subsystems().AddCommand("mnuModules_SalesOrders", [] {});
    core::Subsystems().AddCommand("mnuInv_GenInv3", [] {});
    // The refresh enables items that now have a command and restores each one's own tip in place
    // of kNotAvailableTip.
    w->RefreshCommandStates();
    EXPECT_TRUE(inv->isEnabled());
    EXPECT_NE(inv->toolTip(), kNotAvailableTip);
    EXPECT_TRUE(w->toolbarButton("SO")->isEnabled());
    EXPECT_EQ(w->toolbarButton("SO")->toolTip(), " Sales Orders / Skip Hire ");
    EXPECT_TRUE(IsCommandAvailable("tbrMain_SO"));
    // A command does not enable what the design disables: that is the rights' business.
    EXPECT_FALSE(w->menuControl("mnuInv_GenInv3")->isEnabled());
    // A hidden item gets back the state it is shown with.
    QAction* waste = w->menuControl("mnuCfg_WasteTypes");
    // The refresh runs both times while the item is hidden. Once the item is shown, it must
    // reflect the later refresh, which found a command.
    waste->setVisible(false);
    w->RefreshCommandStates();
    core::Subsystems().AddCommand("mnuCfg_WasteTypes", [] {});
    w->RefreshCommandStates();
    waste->setVisible(true);
    EXPECT_TRUE(waste->isEnabled());
    // Schedule pages need both routines.
    EXPECT_FALSE(IsCommandAvailable("mnuReports_Diary"));
    // The schedule builder alone is not enough: both routines must be registered before the Diary
    // key counts as available.
    core::Subsystems().Set(kBuildScheduleData, [](const QString&) { return true; });
    EXPECT_FALSE(IsCommandAvailable("Diary"));
    core::Subsystems().Set(kWriteDiaryPage, [](const QString&) {});
    EXPECT_TRUE(IsCommandAvailable("Diary"));
}

TEST_P(MainWindowTestBoth, ToolbarDispatchRunsTheCommandWithTheButtonDisabled)
{
    // Both values are captured inside the command, which shows the state the dispatcher sets up
    // for the duration of the run.
    bool enabledWhileRunning = true;
    QString topicWhileRunning;
    core::Subsystems().AddCommand("mnuModules_SalesOrders", [&] {
        enabledWhileRunning = w->toolbarButton("SO")->isEnabled();
        topicWhileRunning = gHelpTopic;
    });
    int dayBook = 0;
    core::Subsystems().AddCommand("DayBook", [&] { ++dayBook; });
    w->RefreshCommandStates();

    openChild("frmSplash");
    openChild("frmTipping");
    // SO closes the active child (frmTipping) but leaves frmSplash. While the command runs, the
    // button is disabled and the help topic holds the button's key. The button is enabled again
    // afterwards.
    w->toolbarButton("SO")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(enabledWhileRunning);
    EXPECT_EQ(topicWhileRunning, "SO");
    EXPECT_TRUE(w->toolbarButton("SO")->isEnabled());
    EXPECT_EQ(openChildNames(), QStringList{"frmSplash"});

    // A command registered under the button's key alone is found and run by the dispatch.
    w->tbrMain_ButtonClick("DayBook");
    EXPECT_EQ(dayBook, 1);

    // Rights applied while the command runs (a login) decide the button's state afterwards.
    core::Subsystems().AddCommand("mnuModules_Tickets", [&] {
        QAction* b = w->toolbarButton("Tickets");
        b->setProperty("enabledBefore", false);
        b->setEnabled(false);
    });
    w->RefreshCommandStates();
    w->tbrMain_ButtonClick("Tickets");
    EXPECT_FALSE(w->toolbarButton("Tickets")->isEnabled());
}

// The Help button launches the page for the current topic. It leaves both the topic and the active
// child as they were.
TEST_P(MainWindowTestBoth, HelpButtonKeepsTopicAndChild)
{
    openChild("frmBilling");
    gHelpTopic = "billing";
    w->tbrMain_ButtonClick("Help");
    QApplication::processEvents();
    EXPECT_EQ(gHelpTopic, "billing");
    EXPECT_EQ(activeChildName(), "frmBilling");
    ASSERT_EQ(launches.size(), 1);
    // The launched target ends with the page query for the topic set above.
    EXPECT_TRUE(launches[0].target.endsWith("index.php?pg=billing")) << launches[0].target.toStdString();
}

// The EA waste documentation the build lays out in the program's help folder: a page of its own,
// readable, with the sections and notes the program links to. Help > EA Waste Documentation
// opens it from the help folder, and says so when the folder lacks it.
TEST_P(MainWindowTestBoth, EAWasteDocumentationOpensTheShippedPageOrSaysItIsMissing)
{
    // The first half checks the page itself: well-formed, with every internal reference resolving,
    // carrying the anchors and phrases the program relies on.
    QFile source(CV_HELP_FILES "/help/eaw_doc.html");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray page = source.readAll();
    const testsupport::HtmlPageCheck check = testsupport::CheckHtmlPage(page);
    EXPECT_TRUE(check.faults.isEmpty()) << check.faults.join("\n").toStdString();
    EXPECT_TRUE(check.unresolved().isEmpty()) << check.unresolved().join(", ").toStdString();
    for (const char* anchor : {"transfer", "return", "notes", "note_1", "note_2", "note_3"})
        EXPECT_TRUE(check.anchors.contains(anchor)) << anchor;
    for (const char* says : {"waste transfer note", "Environment Agency waste return", "Consignment"})
        EXPECT_TRUE(check.text.contains(says)) << says;
    // The build must place a byte-identical copy in the program folder.
    QFile built(CV_PROGRAM_DIR "/help/eaw_doc.html");
    ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << "the build lays the page out in the program folder";
    EXPECT_EQ(built.readAll(), page);

    gOnline = true; // the page is the local one whatever the connection
    {
        // The test's program folder has no help page yet. The box must name the expected path with
        // native separators, and nothing may be launched.
        ui::ScriptedModals script;
        script.expectMsg("The help page \"eaw_doc.html\" is not in the program's help folder", ui::vbOK, "Corvane: Help");
        w->menuControl("mnuHelpEADoc")->trigger();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        EXPECT_TRUE(script.log().join("\n").contains(QDir::toNativeSeparators(gAppPath + "help/eaw_doc.html")))
            << script.log().join("\n").toStdString();
        EXPECT_TRUE(launches.isEmpty());
    }
    // Once the page is in place, no box appears and exactly one launch opens it with a "file:"
    // prefix.
    shipHelpPage();
    ui::ScriptedModals none;
    w->menuControl("mnuHelpEADoc")->trigger();
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches[0].target, "file:" + gAppPath + "help/eaw_doc.html");
}

TEST_P(MainWindowTestBoth, CustomersButtonShowsTheFormOnlyWhenNotOpen)
{
    int shown = 0;
    // The command opens frmCust itself, so shown counts each time the form is shown.
    core::Subsystems().AddCommand("mnuModules_Cust", [&] {
        ++shown;
        openChild("frmCust");
    });
    openChild("frmSplash");
    w->tbrMain_ButtonClick("Cust");
    EXPECT_EQ(shown, 1);

    // The customer form is the active child: closed, then shown again, fresh.
    w->tbrMain_ButtonClick("Cust");
    QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(openChildNames().count("frmCust"), 1);

    // Open but another child active: that child closes, the customer form is not shown again.
    openChild("frmBilling");
    w->tbrMain_ButtonClick("Cust");
    QApplication::processEvents();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(openChildNames().contains("frmBilling"));
    EXPECT_TRUE(openChildNames().contains("frmCust"));
}

TEST_P(MainWindowTestBoth, ManagedFormGate)
{
    // Configuration and Tare Weights are gated by the #Global options SecConfig and
    // SecTareWeights.
    int opened = 0;
    core::Subsystems().AddCommand("mnuCfg_Config", [&] { ++opened; });
    core::Subsystems().AddCommand("mnuCfg_TareWeights", [&] { ++opened; });

    // Security off, no gate row: opens at once, the active child closed first.
    openChild("frmBilling");
    // With no gate row, the item closes frmBilling first and then opens at once.
    w->menuControl("mnuCfg_Config")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(openChildNames(), QStringList{});

    // Gate "0": no prompt either.
    SetOpt("#Global", "SecConfig", "0");
    // OpenManagedForm takes the short key, and "Config" reaches the mnuCfg_Config command.
    OpenManagedForm("Config");
    EXPECT_EQ(opened, 2);

    // Gate "1" with security off: a refused password gives the message; the child is closed
    // all the same and nothing opens. Tare Weights is gated the same way.
    SetOpt("#Global", "SecConfig", "1");
    SetOpt("#Global", "SecTareWeights", "1");
    openChild("frmBilling");
    // Each item shows the frmPwd dialog, which is rejected here, followed by a critical message.
    // The active child is still closed, and opened stays at 2.
    for (const char* item : {"mnuCfg_Config", "mnuCfg_TareWeights"}) {
        ui::ScriptedModals script;
        script.expectForm("frmPwd", [](QDialog*) { return int(QDialog::Rejected); })
            .expectMsg("Incorrect manager password.", ui::vbOK, "Corvane: Manager Options",
                       ui::vbCritical);
        w->menuControl(item)->trigger();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << item << script.report().toStdString();
    }
    QApplication::processEvents();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(openChildNames(), QStringList{});

    // Security on: the gate is never asked.
    SetOpt("#Global", "SecTareWeights", "1");
    // With login required, the gate is skipped, so both opens go through and opened rises from 2
    // to 4.
    gLoginRequired = true;
    {
        ui::ScriptedModals script; // any box would fail
        OpenManagedForm("Config");
        w->menuControl("mnuCfg_TareWeights")->trigger();
        EXPECT_TRUE(script.ok()) << script.report().toStdString();
    }
    EXPECT_EQ(opened, 4);

    // A key not in the table opens nothing.
    OpenManagedForm("Nothing");
    EXPECT_EQ(opened, 4);
}

TEST_P(MainWindowTestBoth, ExitAndCloseBoxRunTheShutdownOnce)
{
    int shutdowns = 0;
    core::Subsystems().AddCommand("mnuFileExit", [&] { ++shutdowns; });
    // The menu item, the toolbar button and the close box all run the registered exit command.
    w->menuControl("mnuFileExit")->trigger();
    EXPECT_EQ(shutdowns, 1);
    w->tbrMain_ButtonClick("Exit");
    EXPECT_EQ(shutdowns, 2);
    w->show();
    w->close();
    // A second close of an already closed window must not run the shutdown again, so the count
    // stays at 3 after both closes.
    w->close();
    EXPECT_EQ(shutdowns, 3);
}

TEST_P(MainWindowTestBoth, SelectCompanyClosesChildThenRunsTheCommand)
{
    // Start-up's command closes the active child itself: exactly one window closes.
    int runs = 0;
    // The menu item does not close a child before this command, so only the command's own
    // CloseActiveChild call closes one. Of three children, only the active frmBilling goes.
    core::Subsystems().AddCommand("mnuFile_SelectCompany", [&] {
        ++runs;
        CloseActiveChild();
    });
    openChild("frmSplash");
    openChild("frmCust");
    openChild("frmBilling");
    w->menuControl("mnuFile_SelectCompany")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(openChildNames(), (QStringList{"frmSplash", "frmCust"}));
}

TEST_P(MainWindowTestBoth, EditIniOpensTheFileInTheEditor)
{
    // The path contains a semicolon and spaces. The test requires it to reach the launcher whole,
    // as an argument or as the target, through a launch that is not of the Shell kind.
    gIniFile = co->folder() + "corvane; rm -rf x.ini";
    w->menuControl("mnuTools_EditIni")->trigger();
    ASSERT_EQ(launches.size(), 1);
    const sys::Launch& l = launches[0];
    const bool asArgument = l.arguments.contains(gIniFile) || l.target == gIniFile;
    EXPECT_TRUE(asArgument);
    EXPECT_NE(l.kind, sys::Launch::Shell);
}

// With no editor to open it, the failure is told and logged at the error boundary.
TEST_F(MainWindowTest, EditIniWithNoEditorIsReportedAndLogged)
{
    gIniFile = co->folder() + "corvane.ini";
    // This hook reports every launch as failed. The failure must produce one critical box with no
    // title and exactly one matching entry in the error log.
    sys::SetLaunchHook([](const sys::Launch&) { return false; });
    testsupport::ErrorLog log;
    ui::ScriptedModals script;
    script.expectMsg("Open in the text editor could not be completed:\n\nNo text editor could open " + gIniFile,
                     ui::vbOK, QString(), ui::vbCritical);
    w->menuControl("mnuTools_EditIni")->trigger();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_EQ(log.count("Open in the text editor"), 1) << log.text().toStdString();
}

TEST_P(MainWindowTestBoth, RecalcBalancesNoIsARealRun)
{
    QList<bool> runs;
    // Records the dummy flag passed on each run, in order.
    core::Subsystems().Set(kRecalcBalances, [&](bool dummy) { runs << dummy; });
    ui::ScriptedModals script;
    // The first answer, No, must give a real run (false); the second, Yes, gives a dummy run
    // (true).
    script.expectMsg("Do you want to perform a dummy run?", ui::vbNo, "Re-calculate Balances",
                     ui::vbYesNo | ui::vbQuestion)
        .expectMsg("Do you want to perform a dummy run?", ui::vbYes, "Re-calculate Balances");
    w->menuControl("mnuTools_RecalcBal")->trigger();
    w->menuControl("mnuTools_RecalcBal")->trigger();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_EQ(runs, (QList<bool>{false, true}));
}

TEST_P(MainWindowTestBoth, UpdateDatabaseEndsThroughTheShutdown)
{
    bool dbClosedDuringUpdate = false;
    bool dbOpenAtShutdown = false;
    int shutdowns = 0;
    // Records whether the global database was closed while the update ran.
    core::Subsystems().Set(kUpdateDatabase, [&] { dbClosedDuringUpdate = !gDB; });
    core::Subsystems().AddCommand("mnuFileExit", [&] {
        ++shutdowns;
        dbOpenAtShutdown = gDB && gDB->IsOpen();
    });
    // The company's own connection is closed and gDB is opened on the same path, so the command
    // has a global connection to close and later reopen.
    co->closeDb();
    gDB = db::Database::Open(co->cvPath());
    const QString q = "Continue with Updating the Database?";
    {
        ui::ScriptedModals script;
        // Answering No runs nothing: no shutdown and no launch.
        script.expectMsg(q, ui::vbNo, "Update Database", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        w->menuControl("mnuTools_UpdDB")->trigger();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_EQ(shutdowns, 0);
    EXPECT_TRUE(launches.isEmpty());
    {
        ui::ScriptedModals script;
        // After Yes, the update runs with gDB closed. The program then shuts down exactly once
        // with the database open again and shows db_update.log.
        script.expectMsg("Please make sure you have backed up your database at least twice before running "
                         "this procedure.\n\nPlease note that the software will close after the procedure "
                         "has finished and will need to be restarted.\n\n" +
                             q,
                         ui::vbYes, "Update Database", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        w->menuControl("mnuTools_UpdDB")->trigger();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_TRUE(dbClosedDuringUpdate);
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(dbOpenAtShutdown);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_TRUE(launches[0].arguments.contains(gAppPath + "db_update.log") ||
                launches[0].target == gAppPath + "db_update.log");
    // Releases the connection opened above before the fixture tears the company down.
    gDB.reset();
}

// An update that fails is told, and the run then ends as one that finished: its log is shown and
// the program ends through the shutdown with the company open again. It went on with none open.
TEST_P(MainWindowTestBoth, AFailedUpdateDatabaseStillEndsThroughTheShutdown)
{
    bool dbOpenAtShutdown = false;
    int shutdowns = 0;
    // A throwing update must be reported with the exception's text under the title AppTitle() + ":
    // Error". After that, the run follows the same path as a finished one.
    core::Subsystems().Set(kUpdateDatabase, [] { throw std::runtime_error("the update source cannot be read"); });
    core::Subsystems().AddCommand("mnuFileExit", [&] {
        ++shutdowns;
        dbOpenAtShutdown = gDB && gDB->IsOpen();
    });
    co->closeDb();
    gDB = db::Database::Open(co->cvPath());
    {
        ui::ScriptedModals script;
        script.expectMsg("Continue with Updating the Database?", ui::vbYes, "Update Database")
            .expectMsg("Update Database could not be completed:\n\nthe update source cannot be read", ui::vbOK,
                       AppTitle() + ": Error", ui::vbCritical);
        w->menuControl("mnuTools_UpdDB")->trigger();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_EQ(shutdowns, 1);
    EXPECT_TRUE(dbOpenAtShutdown);
    ASSERT_EQ(launches.size(), 1);
    EXPECT_TRUE(launches[0].arguments.contains(gAppPath + "db_update.log") ||
                launches[0].target == gAppPath + "db_update.log");
    gDB.reset();
}

TEST_P(MainWindowTestBoth, SchedulePages)
{
    QStringList written;
    bool haveTypes = false;
    // haveTypes decides whether building the schedule data finds anything, so the same
    // registrations serve both halves of the test.
    core::Subsystems().Set(kBuildScheduleData, [&](const QString&) { return haveTypes; });
    core::Subsystems().Set(kWriteDiaryPage, [&](const QString& kind) { written << kind; });

    {
        ui::ScriptedModals script;
        // With no data, each page gives its own information box, Diary through the menu and Out
        // through the toolbar. Nothing is written or launched.
        script.expectMsg("There is no data available to generate Diary.", ui::vbOK, "Corvane",
                         ui::vbInformation);
        w->menuControl("mnuReports_Diary")->trigger();
        script.expectMsg("No Details for Skips Hired Out.", ui::vbOK, "Corvane", ui::vbInformation);
        w->tbrMain_ButtonClick("Out");
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(launches.isEmpty());

    haveTypes = true;
    // With data, the menu item writes the "Out" page once and launches the file that
    // SchedulePageFile names for the station.
    w->menuControl("mnuReports_Out")->trigger();
    EXPECT_EQ(written, QStringList{"Out"});
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(SchedulePageFile("Out"), gAppPath + "D_OSTN1.htm");
    EXPECT_TRUE((launches[0].target + launches[0].arguments.join(" ")).contains("D_OSTN1.htm"));
}

TEST_P(MainWindowTestBoth, DevMenusAreMarkedOnceAcrossStartUps)
{
    // Start-up runs again after a company switch and turns developer mode on again.
    w->ShowDevMenus(true);
    w->ShowDevMenus(true);
    EXPECT_EQ(w->menuControl("mnuModules_Txfr")->text(), "Transfer Waste to Transfer Station ~");
    EXPECT_EQ(w->menuControl("mnuCfg_WasteTypes")->text(), "Waste Types ~");
    w->ShowDevMenus(false);
    EXPECT_EQ(w->menuControl("mnuCfg_WasteStations")->text(), "Waste Stations ~");
    EXPECT_FALSE(w->menuControl("mnUDev")->isVisible());
}

} // namespace

namespace {

// Which items close the active child window before their command: all but these.
TEST_P(MainWindowTestBoth, ItemsCloseTheActiveChildAsDesigned)
{
    // Menu items that must leave the active child open. Every other checked item closes it before
    // its command runs.
    const QStringList keepChild{
        "mnuFile_Login",
        "mnuFileExit",
        "mnuSettings_RecSTy",
        "mnuTools_CL2Demo",
        "mnuTools_ClrLU",
        "mnuTools_Tmpl",
        "mnuTools_EditIni",
        "mnuTools_RecalcBal",
        "mnuTools_UpdDB",
        "mnuTools_ExMenu",
        "mnuTools_RBPreAdr",
        "mnuReportsSOL",
        "mnuReportVATReport",
        "mnuReportWeekCustBal",
        "mnuModules_Col",
        "mnuModules_Batch",
        "mnuModules_Txfr",
        "mnuDev_Test",
        "mnuDev_Modules",
        "mnuDev_ZeroLen",
        "mnuDev_FixCu",
        "mnu_DevCuRef",
        "mnu_DevCuRef2",
        "mnuDEV_ReBMMF",
        "mnuDev_ExMenu",
        "mnuDev_SampleRpt",
        "mnuHelp_Help",
        "mnuHelpEADoc",
        "mnuHelp_About",
    };
    shipHelpPage(); // EA Waste Documentation finds its page
    // Login opens the login dialog, and Select Company's own command closes the child.
    const QStringList skipped{"mnuFile_Login", "mnuFile_SelectCompany", "mnuFileExit"};
    ui::ScriptedModals script; // any box would fail
    int checkedItems = 0;
    for (QAction* top : w->menuBar()->actions()) {
        for (QAction* a : top->menu()->actions()) {
            const QString name = a->objectName();
            // Separators cannot be triggered, and the skipped items either show a dialog or close
            // a child themselves.
            if (a->isSeparator() || skipped.contains(name))
                continue;
            // Each item gets an empty command and is forced visible and enabled. Items that are
            // hidden, disabled by design or lacking a command would otherwise never dispatch.
            core::Subsystems().AddCommand(name, [] {});
            a->setVisible(true);
            a->setEnabled(true);
            // Every item starts from the same state: frmBilling as the only, and active, child.
            w->mdiArea()->closeAllSubWindows();
            QApplication::processEvents();
            openChild("frmBilling");
            a->trigger();
            QApplication::processEvents();
            EXPECT_EQ(openChildNames().contains("frmBilling"), keepChild.contains(name)) << name.toStdString();
            ++checkedItems;
        }
    }
    // Counting kMenuTree rows under the eight top-level menus gives 85, so 76 items are checked.
    EXPECT_EQ(checkedItems, 85 - 6 - 3); // the items, less the separators and the three skipped
    EXPECT_TRUE(script.ok()) << script.report().toStdString();
}

} // namespace
