/*
 * Tests the form helpers: window captions and the developer-mode suffix, help topics and
 * addresses, function-key results, clearing and filling controls, menu paths, and opening and
 * closing MDI child forms. Each test starts and ends with program state reset, and the
 * developer-mode marker points at a file that is never made, so no caption carries the suffix
 * unless a test creates it. Browser launches go through a replaced sys launch hook and message
 * boxes through ui::ScriptedModals, so nothing real opens. Tests that set the MDI area or register
 * forms undo this before ending.
 */
#include "core/formhelpers.h"
#include "core/subsystems.h"
#include "core/globals.h"
#include "core/winapi.h"
#include "sys/system.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace core;

namespace {

class FormHelpersTest : public ::testing::Test {
protected:
    // Widgets need the application object, made once for the whole suite.
    static void SetUpTestSuite() { ui::EnsureApplication(); }
    void SetUp() override
    {
        // Globals such as gAppTitle, gOnline and gHelpTopic are shared by every test, so each one
        // starts from reset values.
        ResetProgramState();
        ASSERT_TRUE(dir.isValid());
        // The path lies inside the temporary folder and is never created, so developer mode stays
        // off by default.
        SetDeveloperModeMarker(dir.filePath("no-marker"));
    }
    void TearDown() override
    {
        // The marker path is cleared before the temporary folder is removed, so no later code
        // checks a path in a deleted folder.
        SetDeveloperModeMarker(QString());
        ResetProgramState();
    }
    QTemporaryDir dir;
};

TEST_F(FormHelpersTest, MakeCaptionFillsTheTitleAndMarksDeveloperMode)
{
    // With the title empty, MakeCaption with the prefix sets gAppTitle to "Corvane" as well as
    // returning it.
    gAppTitle.clear();
    EXPECT_EQ(MakeCaption("Customers", true), "Corvane: Customers");
    EXPECT_EQ(gAppTitle, "Corvane");
    EXPECT_EQ(MakeCaption("Customers", false), "Customers");

    gAppTitle = "Skips R Us";
    EXPECT_EQ(MakeCaption("Sales Orders"), "Skips R Us: Sales Orders");

    // An empty file is enough: only the file's existence turns on the " {KVMX}" suffix, with or
    // without the title prefix.
    QFile marker(dir.filePath("dev"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    SetDeveloperModeMarker(marker.fileName());
    EXPECT_EQ(MakeCaption("Sales Orders"), "Skips R Us: Sales Orders {KVMX}");
    EXPECT_EQ(MakeCaption("Sales Orders", false), "Sales Orders {KVMX}");
}

// The topic drops a leading "frm" in any case and is lower-cased: "FRMCust" gives "cust", "Main2"
// gives "main2".
TEST_F(FormHelpersTest, HelpTopicFromFormName)
{
    const struct {
        const char* form;
        const char* topic;
    } cases[] = {
        {"FRMCust", "cust"},
        {"frmBilling", "billing"},
        {"Main2", "main2"},
        {"frmRViewer", "rviewer"},
    };
    for (const auto& c : cases) {
        SetHelpTopic(c.form);
        EXPECT_EQ(gHelpTopic, c.topic) << c.form;
    }
    // The splash form leaves the topic it finds in place.
    gHelpTopic = "billing";
    SetHelpTopic("frmSplash");
    EXPECT_EQ(gHelpTopic, "billing");
}

TEST_F(FormHelpersTest, HelpAddressOfflineOnlineAndLocalPages)
{
    // Backslashes in gAppPath become forward slashes, and the topic is lower-cased: "Billing"
    // gives "...help/index.php?pg=billing".
    gAppPath = "C:\\Apps\\Office\\";
    gHelpTopic = "Billing";
    gOnline = false;
    EXPECT_EQ(HelpAddress(), "file:C:/Apps/Office/help/index.php?pg=billing");

    gIniFile = dir.filePath("corvane.ini");
    // Online, the base comes from the "Online Help" key of [General] in gIniFile. A named page
    // with the second argument true still uses the local help folder.
    IniWrite("General", "Online Help", "https://help.example.com/cv/", gIniFile);
    gOnline = true;
    EXPECT_EQ(HelpAddress(), "https://help.example.com/cv/index.php?pg=billing");
    EXPECT_EQ(HelpAddress("eaw_doc.html#note_h1", true), "file:C:/Apps/Office/help/eaw_doc.html#note_h1");

    // Online with no address in corvane.ini: the bare page name.
    gIniFile = dir.filePath("other.ini");
    EXPECT_EQ(HelpAddress(), "index.php?pg=billing");
}

TEST_F(FormHelpersTest, ShowHelpOpensTheAddressInTheBrowser)
{
    QStringList opened;
    // The hook records each launch instead of opening it. Returning true reports the launch as
    // done.
    const sys::LaunchHook previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        opened << l.target + l.arguments.join(' ');
        return true;
    });
    gIniFile = dir.filePath("corvane.ini");
    IniWrite("General", "Online Help", "https://help.example.com/", gIniFile);
    gOnline = true;
    gHelpTopic = "Cust";
    ShowHelp();
    // The previous hook is restored before any ASSERT, because an early return would otherwise
    // leave this hook, and its reference to a local list, in place.
    sys::SetLaunchHook(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().contains("https://help.example.com/index.php?pg=cust")) << opened.first().toStdString();
}

// A named page of the help folder opens when the folder holds its file (an anchor or query after
// the name is no part of it); a missing one opens nothing and the message names it. Pages of the
// online address and the topic pages are not looked for.
TEST_F(FormHelpersTest, ShowHelpSaysWhenALocalPageIsMissing)
{
    // The trailing slash matters: the help folder name is appended straight after gAppPath.
    gAppPath = dir.path() + "/";
    gIniFile = dir.filePath("corvane.ini");
    IniWrite("General", "Online Help", "https://help.example.com/", gIniFile);
    ASSERT_TRUE(QDir(dir.path()).mkpath("help"));
    QFile page(dir.filePath("help/there.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    struct Case {
        const char* page;
        bool online, localOnly;
        const char* opens; // nullptr: the message naming the file
    };
    const QString local = "file:" + dir.path() + "/help/";
    const Case cases[] = {
        {"there.html", true, true, "there.html"},
        {"there.html#note_7", false, false, "there.html#note_7"},
        {"there.html?x=1", true, true, "there.html?x=1"},
        {"missing.html", true, true, nullptr},
        {"missing.html#note_1", false, false, nullptr},
        {"missing.html", true, false, "https://help.example.com/missing.html"}, // online: the site's page
        {"", false, false, "index.php?pg=cust"}, // the topic page is not looked for
    };
    gHelpTopic = "cust";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.online ? " online" : " offline") + (c.localOnly ? " local" : ""));
        gOnline = c.online;
        QStringList opened;
        const sys::LaunchHook previous = sys::SetLaunchHook([&](const sys::Launch& l) {
            opened << l.target;
            return true;
        });
        // A message is expected only for a missing page. allConsumed then fails if a message was
        // expected but not shown.
        ui::ScriptedModals script;
        if (!c.opens)
            script.expectMsg(QString("The help page \"%1\" is not in the program's help folder").arg(HelpPageFile(c.page).section('/', -1)),
                             ui::vbOK, "Corvane: Help");
        ShowHelp(c.page, c.localOnly);
        sys::SetLaunchHook(previous);
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        if (c.opens) {
            // Web addresses are compared whole. Local pages are prefixed with "file:" and the help
            // folder path.
            const QString want = QString(c.opens).startsWith("http") ? QString(c.opens) : local + c.opens;
            EXPECT_EQ(opened, QStringList{want});
        } else {
            EXPECT_TRUE(opened.isEmpty());
            // The full path appears in the message, in the platform's native separators.
            EXPECT_TRUE(script.log().join("\n").contains(QDir::toNativeSeparators(HelpPageFile(c.page))));
        }
    }
    // The anchor is dropped from the file looked for.
    EXPECT_EQ(HelpPageFile("eaw_doc.html#note_h1"), gAppPath + "help/eaw_doc.html");
}

// Keys are Windows virtual-key codes (114 F3, 116 F5 to 121 F10, 27 Escape). A date key adds its
// gFnVal to today: F5 (+1) on 31/12/2025 gives 01/01/2026, F6 (-1) on 01/03/2024 gives 29/02/2024,
// and F7 (+7) on 28/12/2024 gives 04/01/2025. Without dateKeys, a date key gives "".
TEST_F(FormHelpersTest, FunctionKeysGiveWordsAndDayOffsets)
{
    gF5Val = 1;
    gF6Val = -1;
    gF7Val = 7;
    gF8Val = 0;
    const struct {
        int key;
        bool dateKeys;
        QDate today;
        const char* result;
    } cases[] = {
        {114, false, {}, "find"},
        {114, true, {}, "find"},
        {116, false, QDate(2025, 12, 31), ""},
        {116, true, QDate(2025, 12, 31), "01/01/2026"},
        {117, true, QDate(2024, 3, 1), "29/02/2024"},
        {118, true, QDate(2024, 12, 28), "04/01/2025"},
        {119, true, QDate(2024, 6, 5), "05/06/2024"},
        {121, false, {}, "ok"},
        {121, true, {}, "ok"},
        {27, false, {}, "cancel"},
        {115, true, {}, ""},
        {120, true, {}, ""},
        {65, true, {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FunctionKeyAction(c.key, 0, c.dateKeys, c.today), c.result) << c.key;
    // Without a date argument, "today" is the current date.
    EXPECT_EQ(FunctionKeyAction(116, 0, true), QDate::currentDate().addDays(1).toString("dd/MM/yyyy"));
}

// A date box whose key-up handler works as the forms' do: a date goes into the box.
class DateBox : public QLineEdit {
public:
    bool dateKeys = true;
    QString lastWord;

protected:
    // The Qt key is turned into its virtual-key code. A result holding '/' is a date, and anything
    // else is a word.
    void keyReleaseEvent(QKeyEvent* e) override
    {
        const QString r = FunctionKeyAction(ui::VbKeyCode(e), 0, dateKeys);
        if (r.contains('/'))
            setText(r);
        else
            lastWord = r;
        // The base handler still runs, so the line edit's normal key-up handling is kept.
        QLineEdit::keyReleaseEvent(e);
    }
};

TEST_F(FormHelpersTest, FunctionKeyFromAKeyEventFillsTheDateBox)
{
    gF7Val = 14;
    DateBox box;
    box.setText("01/01/2020");
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier);
    // sendEvent delivers at once, so the text can be checked straight after.
    QCoreApplication::sendEvent(&box, &up);
    EXPECT_EQ(box.text(), QDate::currentDate().addDays(14).toString("dd/MM/yyyy"));

    // With date keys off, F7 gives "", which goes to lastWord, and the text is left as it was.
    box.dateKeys = false;
    box.setText("01/01/2020");
    QCoreApplication::sendEvent(&box, &up);
    EXPECT_EQ(box.text(), "01/01/2020");
    QKeyEvent f10(QEvent::KeyRelease, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &f10);
    EXPECT_EQ(box.lastWord, "ok");
}

TEST_F(FormHelpersTest, ClearControlsKeepsListedNamesAndClearsEachKind)
{
    QWidget form;
    auto named = [&](auto* w, const char* name) { w->setObjectName(name); return w; };
    auto* txtHa = named(new QLineEdit("a", &form), "txtHa");
    auto* txtHaz = named(new QLineEdit("b", &form), "txtHaz");
    auto* txtName = named(new QLineEdit("c", &form), "txtName");
    auto* txtNotes = named(new QPlainTextEdit("notes", &form), "txtNotes");
    auto* cboEdit = named(new QComboBox(&form), "cboEdit");
    cboEdit->setEditable(true);
    cboEdit->addItems({"x", "y"});
    cboEdit->setCurrentIndex(1);
    auto* cboList = named(new QComboBox(&form), "cboList");
    cboList->addItems({"x", "y"});
    cboList->setCurrentIndex(1);
    auto* chkPaid = named(new QCheckBox(&form), "chkPaid");
    chkPaid->setChecked(true);
    auto* dtpDate = named(new QDateTimeEdit(QDateTime(QDate(2020, 5, 1), QTime(13, 45)), &form), "dtpDate");

    // Keep-list names are matched without regard to case and as parts of the list, so "txtHa"
    // inside "TXTHAZ" is kept. A listed name with no control, such as cboPrinter, is harmless.
    ClearControls(&form, "TXTHAZ,cboPrinter", false);
    EXPECT_EQ(txtHa->text(), "a"); // "txtHa" occurs in the keep list
    EXPECT_EQ(txtHaz->text(), "b");
    EXPECT_EQ(txtName->text(), "");
    EXPECT_EQ(txtNotes->toPlainText(), "");
    // An editable combo loses its text but keeps its items. A non-editable one keeps its selection
    // unless the last argument is true.
    EXPECT_EQ(cboEdit->currentText(), "");
    EXPECT_EQ(cboEdit->count(), 2);
    EXPECT_EQ(cboList->currentIndex(), 1); // a drop-down list stays
    EXPECT_FALSE(chkPaid->isChecked());
    // A date box is reset to today at midnight.
    EXPECT_EQ(dtpDate->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));

    // An empty keep list with true also clears drop-down lists to no selection.
    ClearControls(&form, "", true);
    EXPECT_EQ(cboList->currentIndex(), -1);
    EXPECT_EQ(cboEdit->currentIndex(), -1);
    EXPECT_EQ(txtHa->text(), "");
}

TEST_F(FormHelpersTest, FillComboAddsEveryPiece)
{
    QComboBox cbo;
    cbo.addItem("first");
    // Pieces split on ';' keep the empty ones, a trailing one included, and are appended after
    // existing items: "a;;b;" adds four. An empty string adds nothing.
    FillCombo(&cbo, "a;;b;");
    ASSERT_EQ(cbo.count(), 5);
    EXPECT_EQ(cbo.itemText(1), "a");
    EXPECT_EQ(cbo.itemText(2), "");
    EXPECT_EQ(cbo.itemText(3), "b");
    EXPECT_EQ(cbo.itemText(4), "");
    FillCombo(&cbo, "");
    EXPECT_EQ(cbo.count(), 5);
}

// A leading "mnu" is dropped, the last piece (the item itself) is removed, and the rest are joined
// with " / ". An empty separator acts as "_", and a single piece gives "".
TEST_F(FormHelpersTest, MenuPathOfControlNames)
{
    const struct {
        const char* name;
        const char* sep;
        const char* path;
    } cases[] = {
        {"mnuTools_Backup", "", "Tools"},
        {"mnuA_B_C", "", "A / B"},
        {"mnuFile", "", ""},
        {"mnuInv_PrnInv", "_", "Inv"},
        {"mnuX.Y.Z", ".", "X / Y"},
        {"Reports_DB", "", "Reports"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuPath(c.name, c.sep), c.path) << c.name;
}

class RefusesToClose : public QWidget {
protected:
    // Ignoring the close event keeps the widget open, standing for a form that refuses to close.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

TEST_F(FormHelpersTest, CloseActiveChildKeepsTheSplashScreen)
{
    CloseActiveChild(); // no main window: nothing happens

    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    main.show();
    CloseActiveChild(); // no child: nothing happens

    auto* splash = new QWidget;
    splash->setObjectName("frmSplash");
    QMdiSubWindow* splashSub = mdi->addSubWindow(splash);
    auto* cust = new QWidget;
    cust->setObjectName("frmCust");
    QPointer<QMdiSubWindow> custSub = mdi->addSubWindow(cust);
    splashSub->show();
    custSub->show();

    mdi->setActiveSubWindow(splashSub);
    // The active child named frmSplash is left open.
    CloseActiveChild();
    QCoreApplication::processEvents();
    EXPECT_EQ(mdi->subWindowList().size(), 2);

    mdi->setActiveSubWindow(custSub);
    CloseActiveChild();
    // Closing schedules deletion, and flushing deferred deletes lets the QPointer become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(custSub.isNull());
    EXPECT_EQ(mdi->subWindowList().size(), 1);

    // The child's own close handling runs: one that refuses stays open.
    auto* busy = new RefusesToClose;
    busy->setObjectName("frmBusy");
    QMdiSubWindow* busySub = mdi->addSubWindow(busy);
    busySub->show();
    mdi->setActiveSubWindow(busySub);
    CloseActiveChild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The splash window and the refusing window remain.
    EXPECT_EQ(mdi->subWindowList().size(), 2);
}

TEST_F(FormHelpersTest, SingleChildFormsComeForwardUntilClosed)
{
    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    SetMainMdiArea(mdi);
    main.show();

    QPointer<QWidget> first = new QWidget;
    // The options are applied to the sub-window: it opens maximised and has no minimise button.
    QMdiSubWindow* firstSub = ShowChildForm(first, {.maximized = true, .minimizeButton = false});
    ASSERT_TRUE(firstSub);
    EXPECT_TRUE(firstSub->isMaximized());
    EXPECT_FALSE(firstSub->windowFlags() & Qt::WindowMinimizeButtonHint);
    QPointer<QWidget> other = new QWidget;
    QMdiSubWindow* otherSub = ShowChildForm(other);
    EXPECT_EQ(mdi->activeSubWindow(), otherSub);

    // Open: brought forward, maximised again.
    firstSub->showNormal();
    // The second argument maximises the form again after it was shown normal.
    EXPECT_TRUE(BringChildForward(first, true));
    EXPECT_EQ(mdi->activeSubWindow(), firstSub);
    EXPECT_TRUE(firstSub->isMaximized());

    // Closed a moment ago, its deletion still pending: not brought forward, a new one is made.
    firstSub->close();
    ASSERT_FALSE(first.isNull());
    // Once its sub-window is closed, the form counts as gone even before it is deleted.
    EXPECT_FALSE(BringChildForward(first));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(BringChildForward(first));
    // Clearing the area keeps later tests from using one that is about to be destroyed.
    SetMainMdiArea(nullptr);
}

TEST_F(FormHelpersTest, LaunchersOpenOneMoreWindowEachTime)
{
    int made = 0;
    core::Subsystems().AddForm("frmTareW", [&] {
        ++made;
        auto* w = new QWidget;
        w->setObjectName("frmTareW");
        return w;
    });
    core::Subsystems().AddForm("frmWTxfr", [] {
        auto* w = new QWidget;
        w->setObjectName("frmWTxfr");
        return w;
    });
    ShowTareWeights();
    ShowTareWeights();
    // The waste types form was not registered, so this call opens nothing.
    ShowWasteTypes(); // nothing registered: nothing opens
    EXPECT_EQ(made, 2);
    int visible = 0;
    // With no MDI area set, each launch is a separate top-level window, and both stay visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmTareW" && w->isVisible()) {
            ++visible;
            w->close();
        }
    EXPECT_EQ(visible, 2);

    QMainWindow main;
    auto* mdi = new QMdiArea(&main);
    main.setCentralWidget(mdi);
    SetMainMdiArea(mdi);
    ShowWasteTransfer();
    SetMainMdiArea(nullptr);
    ASSERT_EQ(mdi->subWindowList().size(), 1);
    EXPECT_EQ(mdi->subWindowList().first()->widget()->objectName(), "frmWTxfr");
    // The factories are replaced with nullptr so no later call runs a lambda holding a reference
    // to the gone local count.
    core::Subsystems().AddForm("frmTareW", nullptr);
    core::Subsystems().AddForm("frmWTxfr", nullptr);
}

} // namespace
