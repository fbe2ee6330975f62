#include "shell/frmMain.h"

#include "core/dates.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/database.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/security.h"
#include "shell/station.h"
#include "shell/toolbar.h"
#include "ui/guard.h"
#include "ui/mnemonics.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

using namespace core;

namespace shell {

namespace {

frmMain* g_main = nullptr;

// The main window's design caption: the product name.
constexpr const char* kDesignCaption = "Corvane";

// Panel widths in twips (panel 5 takes the rest, at least its width).
constexpr int kPanelTwips[8] = {1440, 500, 1200, 2500, 6000, 1000, 1000, 1000};

// The comment of the program's version information: when it was built.
QString buildComment() { return QStringLiteral("Built " __DATE__ " " __TIME__); }

bool isOwnCommand(const QString& control);

// What a menu item's command needs to be runnable.
bool itemAvailable(const QString& control)
{
    const MenuItemDef* def = FindMenuItem(control);
    if (!def)
        return true;
    if (def->flags & mfSeparator)
        return true;
    if (!def->managedKey.isEmpty())
        return HasCommand(control);
    if (isOwnCommand(control)) {
        const core::Registry& r = core::Subsystems();
        if (control == "mnuTools_CompactDatabase") return r.Has(kCompactCompanyDB);
        if (control == "mnuTools_RecalcBal") return r.Has(kRecalcBalances);
        if (control == "mnuTools_UpdDB") return r.Has(kUpdateDatabase) && HasCommand("mnuFileExit");
        if (control == "mnuTools_RBPreAdr") return r.Has(kRebuildPrevAddresses);
        if (control == "mnuReports_Out" || control == "mnuReports_Diary")
            return r.Has(kBuildScheduleData) && r.Has(kWriteDiaryPage);
        return true;
    }
    return HasCommand(control);
}

// Commands the main window carries out itself (the rest run what their subsystem registered).
bool isOwnCommand(const QString& control)
{
    static const QStringList own{
        "mnuFile_Login",
        "mnuTools_CompactDatabase",
        "mnuTools_EditIni",
        "mnuTools_RecalcBal",
        "mnuTools_UpdDB",
        "mnuTools_RBPreAdr",
        "mnuReports_Out",
        "mnuReports_Diary",
        "mnuHelp_Help",
        "mnuHelpEADoc",
    };
    return own.contains(control);
}

bool keyAvailable(const QString& key)
{
    if (key == "Login" || key == "Help")
        return true;
    if (key == "Out")
        return itemAvailable("mnuReports_Out");
    if (key == "Diary")
        return itemAvailable("mnuReports_Diary");
    if (HasCommand(key))
        return true;
    const QString menu = MenuEquivalentOfKey(key);
    return !menu.isEmpty() && itemAvailable(menu);
}

// A file no editor opens is reported at the boundary, and the command goes on.
void openInEditor(const QString& path)
{
    ui::Guard(QStringLiteral("Open in the text editor"), [&] { OpenInNotepad(path); });
}

// File > Login / Logout and the toolbar's Login button.
void loginOrLogout()
{
    if (gLoggedIn)
        Logout();
    else
        ShowLogin();
}

// The enabled state an action keeps for when it is shown: Qt reports a hidden action as disabled.
bool ownEnabled(QAction* a)
{
    if (a->isVisible())
        return a->isEnabled();
    const QSignalBlocker block(a);
    a->setVisible(true);
    const bool e = a->isEnabled();
    a->setVisible(false);
    return e;
}

// Whether a form of that name (compared upper-cased) is loaded and not closed.
bool formLoaded(const QString& upperName)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName().toUpper() == upperName && !w->isHidden())
            return true;
    return false;
}

void runRecalcBalances()
{
    const int a = ui::MsgBox("Do you want to perform a dummy run?", ui::vbYesNo | ui::vbQuestion,
                             "Re-calculate Balances");
    core::Subsystems().Get(kRecalcBalances)(a == ui::vbYes);
}

void runUpdateDatabase()
{
    const QString q = "Please make sure you have backed up your database at least twice before running "
                      "this procedure.\n\nPlease note that the software will close after the procedure "
                      "has finished and will need to be restarted.\n\nContinue with Updating the Database?";
    if (ui::MsgBox(q, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, "Update Database") != ui::vbYes)
        return;
    if (gDB)
        gDB->Close();
    gDB.reset();
    // An update that fails is told here, and then ends as one that ran: its log is shown and the
    // program ends through the shutdown, with the company open again for it. Left to the
    // command's boundary, the program went on with no company open.
    ui::Guard("Update Database", [] { core::Subsystems().Get(kUpdateDatabase)(); });
    openInEditor(gAppPath + "db_update.log");
    // End through the shutdown routine, so this station's Connections row goes too: it needs the
    // (updated) database open again.
    if (!gDBFile.isEmpty()) {
        try {
            OpenProgramDb(gDBFile);
        } catch (...) {
            gDB.reset();
        }
    }
    RunCommand("mnuFileExit");
}

} // namespace

// ---- Program-wide --------------------------------------------------------------------------

frmMain* MainWindow() { return g_main; }
void SetMainWindow(frmMain* w)
{
    g_main = w;
    SetMainMdiArea(w ? w->mdiArea() : nullptr);
}

bool IsCommandAvailable(const QString& controlName)
{
    QString name = controlName;
    if (name.startsWith("tbrMain_"))
        return keyAvailable(name.mid(8));
    for (const ToolbarButtonDef& b : ToolbarTable())
        if (!b.separator && b.key == name)
            return keyAvailable(name);
    return itemAvailable(name);
}

void OpenManagedForm(const QString& key)
{
    CloseActiveChild();
    const ManagedFormDef* def = FindManagedForm(key);
    if (!def)
        return;
    // Read only (GetOpt adds the rows it finds missing): a form opened and closed unchanged
    // writes nothing.
    const QString gate = gDB ? PeekOpt(*gDB, "#Global", def->gateSetting) : QString();
    if (!gLoginRequired && SettingNumber(gate) != 0) {
        if (!CheckManagerPassword()) {
            ui::MsgBox("Incorrect manager password.", ui::vbCritical, AppTitle() + ": Manager Options");
            return;
        }
    }
    RunCommand(def->control);
}

QString SchedulePageFile(const QString& kind)
{
    return gAppPath + (kind == "Diary" ? "D_D" : "D_O") + gStationID + ".htm";
}

void ShowSchedulePage(const QString& kind)
{
    const auto buildScheduleData = core::Subsystems().Get(kBuildScheduleData);
    const auto writeDiaryPage = core::Subsystems().Get(kWriteDiaryPage);
    if (!buildScheduleData || !writeDiaryPage)
        return;
    const QString page = SchedulePageFile(kind);
    frmShowMsg::StartUp("Generating Report, " + page + " ..", "Message", MainWindow());
    bool built;
    {
        ui::WaitCursor wait;
        built = buildScheduleData(kind);
        if (built)
            writeDiaryPage(kind);
        frmShowMsg::ShutDown();
    }
    if (built)
        OpenMailOrUrl(page, false, gStationID + ": - Microsoft Internet Explorer");
    else
        ui::MsgBox(kind == "Diary" ? "There is no data available to generate Diary."
                                   : "No Details for Skips Hired Out.",
                   ui::vbInformation, AppTitle());
}

// ---- The window ----------------------------------------------------------------------------

struct frmMain::Impl {
    QMdiArea* mdi = nullptr;
    QToolBar* toolbar = nullptr;
    QHash<QString, QAction*> controls; // menu controls by name (top-level menus included)
    QHash<QString, QAction*> buttons; // toolbar buttons by key
    QList<QAction*> buttonList; // all 21, in order
    QLabel* panels[8] = {};
    QTimer* dateTimer = nullptr;
    bool closing = false;
};

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), d(new Impl)
{
    setObjectName("frmMain");
    setWindowTitle(kDesignCaption);
    // Every window of the program, child windows and dialogs included, shows the program's icon.
    QApplication::setWindowIcon(ProgramIcon());
    setWindowIcon(ProgramIcon());
    resize(ui::TwipsToPixels(15240), ui::TwipsToPixels(10830));

    d->mdi = new QMdiArea(this);
    d->mdi->setObjectName("mdiArea");
    setCentralWidget(d->mdi);
    // Alt and a letter reach the active child's controls before the menu bar.
    ui::SetFormsInside(this, [mdi = QPointer<QMdiArea>(d->mdi)]() -> QWidget* {
        QMdiSubWindow* sub = mdi ? mdi->activeSubWindow() : nullptr;
        return sub ? sub->widget() : nullptr;
    });

    // Menus.
    for (const MenuDef& m : MenuTable()) {
        QMenu* menu = menuBar()->addMenu(m.caption);
        menu->setObjectName(m.control);
        QAction* ma = menu->menuAction();
        ma->setObjectName(m.control);
        ma->setVisible(!(m.flags & mfHidden));
        ma->setProperty("designEnabled", !(m.flags & mfDisabled));
        d->controls.insert(m.control, ma);
        menu->setToolTipsVisible(true);
        for (const MenuItemDef& i : m.items) {
            QAction* a;
            if (i.flags & mfSeparator) {
                a = menu->addSeparator();
            } else {
                a = menu->addAction(i.caption);
                if (!i.shortcut.isEmpty())
                    a->setShortcut(QKeySequence(i.shortcut));
                const QString control = i.control;
                ui::Connect(a, &QAction::triggered, this, [this, control] { menuClick(control); });
            }
            a->setObjectName(i.control);
            a->setVisible(!(i.flags & mfHidden));
            a->setEnabled(!(i.flags & mfDisabled));
            a->setProperty("designEnabled", !(i.flags & mfDisabled));
            d->controls.insert(i.control, a);
        }
    }

    // Toolbar.
    d->toolbar = addToolBar("tbrMain");
    d->toolbar->setObjectName("tbrMain");
    d->toolbar->setMovable(false);
    d->toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    d->toolbar->setIconSize(QSize(24, 24));
    for (const ToolbarButtonDef& b : ToolbarTable()) {
        QAction* a;
        if (b.separator) {
            a = d->toolbar->addSeparator();
            a->setText(b.caption);
            a->setObjectName(QString("tbrMain_Line%1").arg(b.index));
        } else {
            a = d->toolbar->addAction(ToolbarPicture(b.picture), b.caption);
            a->setObjectName("tbrMain_" + b.key);
            a->setData(b.key);
            const QString key = b.key;
            ui::Connect(a, &QAction::triggered, this, [this, key] { tbrMain_ButtonClick(key); });
        }
        a->setToolTip(b.tooltip);
        a->setProperty("designTip", b.tooltip);
        a->setProperty("Description", b.description);
        a->setProperty("Index", b.index);
        d->buttonList.append(a);
        if (!b.key.isEmpty())
            d->buttons.insert(b.key, a);
    }
    d->buttons.value("Txfr")->setVisible(false); // hidden in the design; ApplyToolbarButtons decides

    // Status bar.
    QStatusBar* sb = statusBar();
    sb->setObjectName("sbrMain");
    sb->setSizeGripEnabled(false);
    for (int n = 1; n <= 8; ++n) {
        auto* l = new QLabel(sb);
        l->setObjectName(QString("sbrMain_Panel%1").arg(n));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(ui::TwipsToPixels(kPanelTwips[n - 1]));
        d->panels[n - 1] = l;
        sb->addPermanentWidget(l, n == 5 ? 1 : 0);
    }
    setPanelTip(1, " Today's Date ");
    setPanelTip(2, " Distance Conversion Factor ");
    setPanelTip(3, " Last Saved Sales Order Number ");
    // The date panel keeps itself current.
    auto showDate = [this] { setPanel(1, QDate::currentDate().toString("dd/MM/yyyy")); };
    showDate();
    d->dateTimer = new QTimer(this);
    d->dateTimer->setInterval(30 * 1000);
    ui::Connect(d->dateTimer, &QTimer::timeout, this, showDate);
    d->dateTimer->start();

    MDIForm_Load();
}

frmMain::~frmMain()
{
    if (g_main == this)
        g_main = nullptr;
    delete d;
}

void frmMain::MDIForm_Load()
{
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption(kDesignCaption, true));
    setPanel(2, vb::CStr(gDistFactor));
    setPanel(4, OwnerNotice(QString()));
    setPanel(5, SupportLine());
    setPanel(6, AppVersion());
    setPanelTip(6, " Software Version: " + buildComment() + " ");
    setPanel(7, QString());
}

QMdiArea* frmMain::mdiArea() const { return d->mdi; }
QAction* frmMain::menuControl(const QString& name) const { return d->controls.value(name); }
QAction* frmMain::toolbarButton(const QString& key) const { return d->buttons.value(key); }
QList<QAction*> frmMain::toolbarButtons() const { return d->buttonList; }

QLabel* frmMain::panel(int n) const { return n >= 1 && n <= 8 ? d->panels[n - 1] : nullptr; }

void frmMain::setPanel(int n, const QString& text)
{
    if (QLabel* l = panel(n))
        l->setText(text);
}

void frmMain::setPanelTip(int n, const QString& tip)
{
    if (QLabel* l = panel(n))
        l->setToolTip(tip);
}

void frmMain::ApplyToolbarButtons()
{
    const int n = int(d->buttonList.size());
    const QString s = GetOpt(gStationID, "MenuButtons");
    const QString v = (s + QString(n - 1, 'Y')).left(n - 1) + "Y";
    for (int i = 0; i < n; ++i)
        d->buttonList[i]->setVisible(v[i] == QLatin1Char('Y'));
}

void frmMain::ShowDevMenus(bool visible)
{
    for (const char* name : {"mnuCfg_WasteTypes", "mnuCfg_WasteStations", "mnuModules_Txfr"}) {
        QAction* a = menuControl(name);
        a->setVisible(visible);
        // Marked once: start-up runs again after each company switch.
        if (visible && !a->text().endsWith(" ~"))
            a->setText(a->text() + " ~");
    }
    menuControl("mnUDev")->setVisible(visible);
}

void frmMain::RefreshCommandStates()
{
    auto apply = [](QAction* a, bool available, const QString& ownTip) {
        if (!available) {
            if (!a->property("unavailable").toBool())
                a->setProperty("enabledBefore", ownEnabled(a));
            a->setProperty("unavailable", true);
            a->setEnabled(false);
            a->setToolTip(kNotAvailableTip);
        } else if (a->property("unavailable").toBool()) {
            a->setProperty("unavailable", false);
            a->setEnabled(a->property("enabledBefore").toBool());
            a->setToolTip(ownTip);
        }
    };
    for (auto it = d->controls.constBegin(); it != d->controls.constEnd(); ++it) {
        const MenuItemDef* def = FindMenuItem(it.key());
        if (!def || (def->flags & mfSeparator) || it.value()->menu())
            continue;
        if (it.key() == "mnuTools_ExMenu") // designed with no command
            continue;
        apply(it.value(), itemAvailable(it.key()), QString());
    }
    for (auto it = d->buttons.constBegin(); it != d->buttons.constEnd(); ++it)
        apply(it.value(), keyAvailable(it.key()), it.value()->property("designTip").toString());
}

void frmMain::menuClick(const QString& control)
{
    const MenuItemDef* def = FindMenuItem(control);
    if (!def)
        return;
    if (!def->managedKey.isEmpty()) {
        OpenManagedForm(def->managedKey); // closes the active child itself
        return;
    }
    if (control == "mnuTools_CompactDatabase")
        gHelpTopic = "CompressData"; // before the child closes
    // Select Company's command closes the active child itself (it is also start-up's).
    if ((def->flags & mfClosesChild) && control != "mnuFile_SelectCompany")
        CloseActiveChild();

    if (control == "mnuFile_Login") {
        loginOrLogout();
    } else if (control == "mnuTools_CompactDatabase") {
        if (auto compact = core::Subsystems().Get(kCompactCompanyDB)) {
            FixOrderDates();
            compact();
        }
    } else if (control == "mnuTools_EditIni") {
        openInEditor(gIniFile);
    } else if (control == "mnuTools_RecalcBal") {
        if (core::Subsystems().Has(kRecalcBalances))
            runRecalcBalances();
    } else if (control == "mnuTools_UpdDB") {
        if (itemAvailable(control))
            runUpdateDatabase();
    } else if (control == "mnuTools_RBPreAdr") {
        if (auto rebuild = core::Subsystems().Get(kRebuildPrevAddresses)) {
            ui::WaitCursor wait;
            rebuild();
        }
    } else if (control == "mnuReports_Out") {
        ShowSchedulePage("Out");
    } else if (control == "mnuReports_Diary") {
        ShowSchedulePage("Diary");
    } else if (control == "mnuHelp_Help") {
        gHelpTopic.clear();
        ShowHelp();
    } else if (control == "mnuHelpEADoc") {
        ShowHelp("eaw_doc.html", true);
    } else {
        RunCommand(control);
    }
}

void frmMain::tbrMain_ButtonClick(const QString& key)
{
    if (key.isEmpty())
        return;
    if (key != "Help") {
        gHelpTopic = key;
        CloseActiveChild();
    }
    QPointer<QAction> button = toolbarButton(key);
    const bool wasEnabled = button && ownEnabled(button);
    // The rights may be applied again while the command runs (Login, Logout): they record their
    // decision in "enabledBefore", and then their decision stands.
    const QVariant rightsBefore = button ? button->property("enabledBefore") : QVariant();
    if (button) {
        button->setProperty("enabledBefore", QVariant());
        button->setEnabled(false);
    }

    // The schedule pages run without their own closing step: the active child is already gone,
    // and closing again would close the next window as well.
    if (key == "Login") {
        loginOrLogout();
    } else if (key == "Help") {
        ShowHelp();
    } else if (key == "Out" || key == "Diary") {
        ShowSchedulePage(key);
    } else if (key == "Cust" && formLoaded("FRMCUST")) {
        // the customer form is open already
    } else if (HasCommand(key)) {
        RunCommand(key);
    } else if (const QString menu = MenuEquivalentOfKey(key); !menu.isEmpty()) {
        RunCommand(menu);
    }

    if (button && !button->property("enabledBefore").isValid()) {
        button->setProperty("enabledBefore", rightsBefore);
        if (wasEnabled)
            button->setEnabled(true);
    }
}

void frmMain::closeEvent(QCloseEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // The close box ends the program through the shutdown routine, exactly as File > Exit.
        e->accept();
        if (d->closing)
            return;
        d->closing = true;
        RunCommand("mnuFileExit");
    });
}

void frmMain::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) && isVisible()) {
        const int p = ui::TwipsToPixels(10);
        if (pos() != QPoint(p, p))
            move(p, p);
    }
}

} // namespace shell
