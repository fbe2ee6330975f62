// The forms as the office has them, child windows of the real main window, driven by the keys
// the user presses there: the form's own controls take their mnemonics from the menu bar (one
// with the letter acts at the first press, two sharing it only take the focus in turn), a menu
// opening over a typed key box asks nothing, and one Esc, or Alt and a letter, at a question is
// one answer, held down or not.
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/subsystems.h"
#include "customers/install.h"
#include "db/db.h"
#include "despatch/install.h"
#include "freetext/install.h"
#include "printing/install.h"
#include "refdata/install.h"
#include "sales/install.h"
#include "shell/frmMain.h"
#include "shell/install.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "testsupport/user.h"
#include "ui/boxkeys.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "weighbridge/install.h"
#include "officeday/tests/office.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace testsupport;

namespace {

const QString kTyped = QStringLiteral("01632 960777");
const QString kContact = QStringLiteral("Bob Typed");

// The moment a box takes no key set for a test's lifetime.
struct BoxKeyGrace {
    explicit BoxKeyGrace(int grace) : ms(grace), previous(ui::SetBoxKeyGrace(grace)) {}
    ~BoxKeyGrace() { ui::SetBoxKeyGrace(previous); }
    BoxKeyGrace(const BoxKeyGrace&) = delete;
    BoxKeyGrace& operator=(const BoxKeyGrace&) = delete;
    const int ms;
    const int previous;
};

class MainWindowKeys : public CompanyTest {
protected:
    MainWindowKeys() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        officeday::SetOfficeGlobals(db(), co->folder(), QStringLiteral("KEYS1"));
        core::gDBFile = co->cvPath();
        core::LoadSettings();
        m_launch = sys::SetLaunchHook([](const sys::Launch&) { return true; });
        core::Registry& reg = core::Subsystems();
        shell::Install(reg);
        refdata::Install(reg);
        customers::Install(reg);
        printing::Install(reg);
        weighbridge::Install(reg);
        sales::Install(reg);
        despatch::Install(reg);
        freetext::Install(reg);
        w = std::make_unique<shell::frmMain>();
        shell::SetMainWindow(w.get());
        w->RefreshCommandStates();
        showActive(w.get());
    }
    void TearDown() override
    {
        core::Subsystems().ClearCommands();
        w.reset();
        shell::SetMainWindow(nullptr);
        sys::SetLaunchHook(m_launch);
        CompanyTest::TearDown();
    }

    // The form its menu item opens, the active child of the main window.
    QWidget* open(const char* item)
    {
        {
            ui::ScriptedModals none;
            w->menuControl(QString::fromLatin1(item))->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        QMdiSubWindow* sub = w->mdiArea()->activeSubWindow();
        EXPECT_NE(sub, nullptr) << item << " opened no child window";
        return sub ? sub->widget() : nullptr;
    }
    // Customers with ACME01 loaded, its telephone typed over and JONESR typed in the reference box,
    // which keeps the focus.
    QWidget* customersTypedOver()
    {
        QWidget* f = open("mnuModules_Cust");
        if (!f)
            return nullptr;
        {
            ui::ScriptedModals none;
            retype(cbo(f, "cboCustRef"), QStringLiteral("ACME01"));
            pressKey(Qt::Key_Tab);
            retype(txt(f, "txtBTel"), kTyped);
            retype(cbo(f, "cboCustRef"), QStringLiteral("JONESR"));
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        return f;
    }
    // Tare Weights, a window of its own, with tare weight 1's description typed over and 2 typed
    // in its No box, which keeps the focus.
    QWidget* tareWeightsTypedOver()
    {
        ui::ScriptedModals none;
        w->menuControl(QStringLiteral("mnuCfg_TareWeights"))->trigger();
        QApplication::processEvents();
        QWidget* f = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmTareW") && top->isVisible())
                f = top;
        EXPECT_NE(f, nullptr) << "Tare Weights did not open";
        if (!f)
            return nullptr;
        showActive(f);
        retype(txt(f, "txtDesc"), kTyped);
        retype(cbo(f, "cboNo"), QStringLiteral("2"));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        return f;
    }
    // Sales Order Entry with a customer's reference typed and the box left with Tab: the
    // customer is found onto the new order.
    QWidget* orderWithCustomerTyped()
    {
        QWidget* f = open("mnuModules_SalesOrders");
        if (!f)
            return nullptr;
        ui::ScriptedModals none;
        retype(txt(f, "txtBCustRef"), QStringLiteral("ACME01"));
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        return f;
    }
    // A form whose typing Esc would discard: a contact typed on it, which keeps the focus.
    QWidget* contactTyped(QWidget* f)
    {
        if (!f)
            return nullptr;
        ui::ScriptedModals none;
        retype(txt(f, "txtBContactName"), kContact);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        return f;
    }
    // Every child window closed, its typing not saved.
    void closeChildren()
    {
        ui::ScriptedModals unsaved;
        unsaved.expectMsg(QStringLiteral("Save them first ?"), ui::vbNo);
        w->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        EXPECT_TRUE(unsaved.ok()) << unsaved.report().toStdString();
        EXPECT_EQ(w->mdiArea()->subWindowList().size(), 0);
    }
    static QString focusName()
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }
    // What a form shows: the text of each of its boxes, and where the focus is.
    static QStringList shows(QWidget* f)
    {
        QStringList all;
        for (const QLineEdit* e : f->findChildren<QLineEdit*>())
            all << (e->objectName().isEmpty() ? e->parentWidget()->objectName() : e->objectName()) + QLatin1Char('=') + e->text();
        all << QStringLiteral("focus=") + focusName();
        return all;
    }
    // Every window of the program but the main window closed, and every child window, whatever
    // they ask answered No.
    void closeEverything()
    {
        const ui::ModalResponder before = ui::SetModalResponder([](const ui::ModalRequest&) {
            ui::ModalAnswer no;
            no.button = ui::vbNo;
            return no;
        });
        w->mdiArea()->closeAllSubWindows();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w.get() && top->isVisible() && top->objectName().startsWith(QLatin1String("frm")))
                delete top;
        QApplication::processEvents();
        ui::SetModalResponder(before);
    }
    QString storedTel(const QString& ref) { return scalar("SELECT BTel FROM Customers WHERE CuRef = ?", {ref}).toString(); }
    // The popup menu open now, closed by Esc as the user closes it.
    QMenu* closeOpenMenu()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            QTest::keyClick(menu, Qt::Key_Escape);
            QApplication::processEvents();
            // From the menu bar's keyboard mode back to the form.
            if (QApplication::activePopupWidget() == nullptr && w->menuBar()->hasFocus())
                QTest::keyClick(w->menuBar(), Qt::Key_Escape);
            QApplication::processEvents();
        }
        return menu;
    }

    std::unique_ptr<shell::frmMain> w;
    sys::LaunchHook m_launch;
};

using MainWindowKeysBoth = OnBothBackends<MainWindowKeys>;
CV_BOTH_BACKENDS(MainWindowKeysBoth);

// Customers, ACME01 loaded and its telephone typed over, JONESR typed in the reference box and a
// menu opened over it, twice (the sequence that took the program down): Alt+S presses Save, which
// refuses the other customer's reference; a menu opened by its mnemonic or a click opens and
// closes with no question and nothing loaded. The typing stays and nothing is stored.
TEST_P(MainWindowKeysBoth, AMenuOpeningOverATypedKeyAsksNothingAndNeverCrashes)
{
    struct Case {
        const char* name;
        std::function<void(shell::frmMain&)> act;
        const char* menu; // the menu that opens, nullptr for none
        bool refused; // Save was pressed and refused the reference typed
    };
    const Case cases[] = {
        {"Alt+S", [](shell::frmMain&) { pressKey(Qt::Key_S, Qt::AltModifier); }, nullptr, true},
        {"Alt+T, the Tools menu", [](shell::frmMain&) { pressKey(Qt::Key_T, Qt::AltModifier); }, "mnuTools", false},
        {"a click on Settings",
         [](shell::frmMain& m) {
             QMenuBar* bar = m.menuBar();
             QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(m.menuControl("mnuCfg")).center());
             QApplication::processEvents();
         },
         "mnuCfg", false},
    };
    const QString ownTel = storedTel(QStringLiteral("ACME01")), otherTel = storedTel(QStringLiteral("JONESR"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* f = customersTypedOver();
        ASSERT_NE(f, nullptr);
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(time);
            ui::ScriptedModals modals;
            if (c.refused)
                modals.expectMsg(QStringLiteral("Reference JONESR holds another customer"), ui::vbOK);
            c.act(*w);
            QMenu* opened = closeOpenMenu();
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(opened ? opened->objectName() : QString(), QString::fromLatin1(c.menu ? c.menu : ""));
            ASSERT_EQ(w->mdiArea()->activeSubWindow() ? w->mdiArea()->activeSubWindow()->widget() : nullptr, f);
            EXPECT_EQ(txt(f, "txtBTel")->text(), kTyped);
            EXPECT_EQ(cbo(f, "cboCustRef")->currentText(), QStringLiteral("JONESR"));
            focusOn(cbo(f, "cboCustRef"));
        }
        EXPECT_EQ(storedTel(QStringLiteral("ACME01")), ownTel);
        EXPECT_EQ(storedTel(QStringLiteral("JONESR")), otherTel);
        ui::ScriptedModals closing;
        closing.expectMsg(QStringLiteral("Save them first ?"), ui::vbNo);
        w->mdiArea()->activeSubWindow()->close();
        QApplication::processEvents();
        EXPECT_TRUE(closing.ok() && closing.allConsumed()) << closing.report().toStdString();
    }
}

// Every form with "&Save" that opens inside the main window: one Alt+S, where the form puts the
// focus as it opens, presses its Save (and Customers' save tells of the reference missing), and
// no menu opens.
TEST_P(MainWindowKeysBoth, AltSPressesTheSaveOfEveryFormInsideTheMainWindow)
{
    struct Case {
        const char* form;
        const char* item;
        const char* save;
        QStringList told; // what Save says of the form as it opens
    };
    const Case cases[] = {
        {"Customers", "mnuModules_Cust", "cmdOkay", {QStringLiteral("No Customer Reference, details NOT saved !")}},
        {"Collections", "mnuModules_Col", "cmdSave", {}},
        {"Weigh Bridge Entries", "mnuModules_WeighB", "cmdSave", {}},
        {"Tipping", "mnuModules_Tipping", "cmdSaveNew", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QWidget* f = open(c.item);
        ASSERT_NE(f, nullptr);
        auto* save = ctl<QAbstractButton>(f, c.save);
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        ASSERT_TRUE(f->isAncestorOf(QApplication::focusWidget()));
        QSignalSpy pressed(save, &QAbstractButton::clicked);
        ui::ScriptedModals modals;
        for (const QString& t : c.told)
            modals.expectMsg(t);
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(closeOpenMenu(), nullptr) << "a menu opened";
        EXPECT_EQ(pressed.count(), 1);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        ui::ScriptedModals any;
        w->mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
    }
}

// One Esc at a question is its one answer: the key's release, after the box has gone, does not
// also reach the form (where Esc clears or closes it), so nothing more is asked and the typing
// stays.
TEST_P(MainWindowKeysBoth, OneEscAtAQuestionIsOneAnswer)
{
    db().Execute("INSERT INTO So (SoNo, Ty, CuRef, TypesNo, DPc, Active) VALUES (9, 'F', 'ACME01', 3, 'NB1 1AA', 1)");
    struct Case {
        const char* form;
        const char* item;
        const char* keyBox;
        const char* typedBox;
        QString key;
        QString asked;
    };
    const Case cases[] = {
        {"Free-Text Orders", "mnuModules_FreeText", "txtBTicket", "txtBContactName", QStringLiteral("9"),
         QStringLiteral("Discard them and load ticket 9 ?")},
        {"Customers", "mnuModules_Cust", "cboCustRef", "txtBTel", QStringLiteral("JONESR"),
         QStringLiteral("Discard them and load customer JONESR ?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QWidget* f = open(c.item);
        ASSERT_NE(f, nullptr);
        auto* keyBox = f->findChild<QWidget*>(QString::fromLatin1(c.keyBox));
        auto* typed = txt(f, c.typedBox);
        ASSERT_TRUE(keyBox && typed);
        if (QString::fromLatin1(c.keyBox) == QLatin1String("cboCustRef")) {
            ui::ScriptedModals none;
            retype(keyBox, QStringLiteral("ACME01"));
            pressKey(Qt::Key_Tab);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        retype(typed, kTyped);
        retype(keyBox, c.key);
        ui::ScriptedModals modals;
        modals.expectMsgEsc(c.asked);
        // The key box left by a click into the field typed, where Esc is one of the form's keys.
        clickOn(typed);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(typed->text(), kTyped);
        EXPECT_EQ(w->mdiArea()->activeSubWindow() ? w->mdiArea()->activeSubWindow()->widget() : nullptr, f);
        ui::ScriptedModals closing;
        closing.expectMsg(QStringLiteral("Save them first ?"), ui::vbNo);
        w->mdiArea()->activeSubWindow()->close();
        QApplication::processEvents();
        EXPECT_TRUE(closing.ok() && closing.allConsumed()) << closing.report().toStdString();
    }
}

// Configuration opened from the Settings menu and closed by Esc with nothing changed writes
// nothing: no settings row comes or changes.
TEST_P(MainWindowKeysBoth, ConfigurationClosedByEscUnchangedWritesNothing)
{
    const auto opts = [this] { return values("SELECT Stn, Form, Opts FROM Opts ORDER BY Stn, Form, Opts"); };
    const QStringList before = opts();
    ui::ScriptedModals modals;
    modals.expectForm(QStringLiteral("frmCfg"), [](QDialog* d) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && d->isAncestorOf(focus) ? focus : d, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(d->isVisible()) << "Esc left Configuration open";
        return d->result();
    });
    w->menuControl(QStringLiteral("mnuCfg_Config"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(opts(), before);
}

// Sales Order Entry, a customer typed, then Alt+T three times: F Ticket and Collection (a print
// button) both have T, as the Tools menu does. The focus goes from one to the other and back;
// neither is pressed, no menu opens, no order is stored and nothing is printed.
TEST_P(MainWindowKeysBoth, ALetterTwoButtonsOfTheOrderFormShareOnlyMovesTheFocusBetweenThem)
{
    int launched = 0;
    const sys::LaunchHook before = sys::SetLaunchHook([&launched](const sys::Launch&) {
        ++launched;
        return true;
    });
    QWidget* f = orderWithCustomerTyped();
    ASSERT_NE(f, nullptr);
    auto* ticket = ctl<QAbstractButton>(f, "cmdBFTi");
    auto* collection = ctl<QAbstractButton>(f, "cmdB_2");
    ASSERT_TRUE(ticket && collection);
    const QKeySequence altT(Qt::ALT | Qt::Key_T);
    ASSERT_EQ(QKeySequence::mnemonic(ticket->text()), altT) << ticket->text().toStdString();
    ASSERT_EQ(QKeySequence::mnemonic(collection->text()), altT) << collection->text().toStdString();
    ASSERT_TRUE(ticket->isVisible() && ticket->isEnabled() && collection->isVisible() && collection->isEnabled());
    const long orders = count(QStringLiteral("So"));
    QSignalSpy ticketPressed(ticket, &QAbstractButton::clicked), collectionPressed(collection, &QAbstractButton::clicked);
    QStringList focus;
    {
        ui::ScriptedModals none;
        for (int press = 1; press <= 3; ++press) {
            SCOPED_TRACE(press);
            pressKey(Qt::Key_T, Qt::AltModifier);
            EXPECT_EQ(closeOpenMenu(), nullptr) << "a menu opened";
            focus << focusName();
        }
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    ASSERT_EQ(focus.size(), 3);
    QStringList firstTwo{focus[0], focus[1]};
    firstTwo.sort();
    EXPECT_EQ(firstTwo, (QStringList{QStringLiteral("cmdBFTi"), QStringLiteral("cmdB_2")})) << focus.join(", ").toStdString();
    EXPECT_EQ(focus[2], focus[0]);
    EXPECT_EQ(ticketPressed.count(), 0);
    EXPECT_EQ(collectionPressed.count(), 0);
    EXPECT_EQ(count(QStringLiteral("So")), orders);
    EXPECT_EQ(launched, 0);
    EXPECT_FALSE(ctl<QLabel>(f, "lblFieldHelp")->text().startsWith(QStringLiteral("Printing")));
    sys::SetLaunchHook(before);
    closeChildren();
}

// Sales Order Entry's tabs and its check box, where the menu bar has letters of theirs: a letter
// one control of the form has acts at the first press (Alt+S, "&Skip", shows the tab every time
// and never opens Settings; Alt+R ticks "Diff Del Ad&r", the Repeat tab being disabled); a letter
// a tab and a button share only moves the focus ("&Delivery", once enabled, and "&Dup L"). No
// button of the form is pressed, no menu opens, nothing is asked.
TEST_P(MainWindowKeysBoth, TheOrderFormsTabsAndCheckBoxTakeTheirLettersFromTheMenuBar)
{
    struct Case {
        const char* name;
        QList<Qt::Key> keys; // each pressed with Alt
        int tab; // the tab shown at the end
        bool ticked; // "Diff Del Adr"
        QStringList focus; // where each key leaves the focus; empty: not looked at
        int sharedFrom = -1; // from this key on, the focus moves among those named in the form's tab order
    };
    const QString bar = QStringLiteral("qt_tabwidget_tabbar");
    const Case cases[] = {
        {"Alt+S twice: Skip", {Qt::Key_S, Qt::Key_S}, 2, false, {}},
        {"Alt+S, then Alt+B: Billing", {Qt::Key_S, Qt::Key_B}, 0, false, {}},
        {"Alt+R: Diff Del Adr ticked", {Qt::Key_R}, 0, true, {QStringLiteral("chkBIsDelAdr")}},
        {"Alt+R, then Alt+D twice: Delivery and Dup L share D",
         {Qt::Key_R, Qt::Key_D, Qt::Key_D},
         0,
         true,
         {QStringLiteral("chkBIsDelAdr"), bar, QStringLiteral("cmdBDupLastOrd")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* f = orderWithCustomerTyped();
        ASSERT_NE(f, nullptr);
        auto* tabs = ctl<QTabWidget>(f, "sstBilling");
        auto* adr = ctl<QCheckBox>(f, "chkBIsDelAdr");
        ASSERT_TRUE(tabs && adr);
        ASSERT_EQ(tabs->currentIndex(), 0);
        ASSERT_FALSE(adr->isChecked());
        std::map<QString, std::unique_ptr<QSignalSpy>> pressed;
        for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
            if (b != adr && !b->objectName().isEmpty())
                pressed[b->objectName()] = std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked);
        QStringList focus;
        {
            ui::ScriptedModals none;
            for (const Qt::Key key : c.keys) {
                pressKey(key, Qt::AltModifier);
                EXPECT_EQ(closeOpenMenu(), nullptr) << "a menu opened at " << QKeySequence(key).toString().toStdString();
                focus << focusName();
            }
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        EXPECT_EQ(tabs->currentIndex(), c.tab);
        EXPECT_EQ(adr->isChecked(), c.ticked);
        if (c.sharedFrom < 0 && !c.focus.isEmpty()) {
            EXPECT_EQ(focus, c.focus);
        } else if (!c.focus.isEmpty()) {
            EXPECT_EQ(focus.mid(0, c.sharedFrom), c.focus.mid(0, c.sharedFrom));
            QStringList moved = focus.mid(c.sharedFrom), sharing = c.focus.mid(c.sharedFrom);
            moved.sort();
            sharing.sort();
            EXPECT_EQ(moved, sharing) << focus.join(", ").toStdString();
        }
        for (const auto& [name, spy] : pressed)
            EXPECT_EQ(spy->count(), 0) << name.toStdString() << " was pressed";
        closeChildren();
    }
}

// Esc held down at a question: the press answers it (No), and its repeats, however the window
// system sends them (marked as repeats, or a release and a press at one time), reach neither the
// form nor another question until the key is let go: Customers (inside the main window, closing at
// Esc's release) and Tare Weights (a window of its own, closing at the press) stay open with the
// typing. The next Esc, a moment later, is the form's: it asks to save, as ever.
TEST_P(MainWindowKeysBoth, EscHeldAtAQuestionIsOneAnswerHoweverItsRepeatsCome)
{
    struct Screen {
        const char* name;
        std::function<QWidget*()> typedOver; // the form, typed over and another key typed, kept focused
        const char* typedBox;
        QString asked;
    };
    const Screen screens[] = {
        {"Customers", [this] { return customersTypedOver(); }, "txtBTel", QStringLiteral("Discard them and load customer JONESR ?")},
        {"Tare Weights", [this] { return tareWeightsTypedOver(); }, "txtDesc",
         QStringLiteral("Discard them and load tare weight 2 ?")},
    };
    const std::pair<Repeats, const char*> forms[] = {
        {Repeats::MarkedPairs, "marked, release and press"},
        {Repeats::MarkedPresses, "marked presses"},
        {Repeats::UnmarkedPairs, "a release and a press at one time"},
    };
    for (const Screen& s : screens) {
        for (const auto& [form, formName] : forms) {
            SCOPED_TRACE(std::string(s.name) + ", " + formName);
            QPointer<QWidget> f = s.typedOver();
            ASSERT_TRUE(f);
            {
                ui::ScriptedModals modals;
                modals.expectMsgEscHeld(s.asked);
                pressKey(Qt::Key_Tab);
                holdKey(Qt::Key_Escape, 10, form);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            ASSERT_TRUE(f && f->isVisible()) << "the form closed";
            EXPECT_EQ(txt(f, s.typedBox)->text(), kTyped);
            {
                ui::ScriptedModals closing;
                closing.expectMsg(QStringLiteral("Save them first ?"), ui::vbNo);
                pressKeyTimed(Qt::Key_Escape);
                EXPECT_TRUE(closing.ok() && closing.allConsumed()) << closing.report().toStdString();
            }
            EXPECT_TRUE(!f || !f->isVisible()) << "the form stayed open";
            if (f && f->isWindow())
                delete f.data();
            QApplication::processEvents();
        }
    }
}

// Alt and a letter at a question shown as the real box, as Qt delivers it (the letter is the
// mnemonic of the box's button, so its shortcut answers and no key press comes), then held on: the
// question is answered once, and the letter's repeats, however the window system sends them, type
// nothing and press no button of the form until it is let go, nor does its release or Alt's. A
// single tap answers once too. Alt and the letter pressed afresh then act as ever: the letter is
// typed into the box with the focus, or the form's button with it is pressed.
TEST_P(MainWindowKeysBoth, AltAndALetterHeldAtAQuestionIsOneAnswerHoweverItsRepeatsCome)
{
    struct Case {
        const char* name;
        std::function<QWidget*()> typedOver; // the form typed over, the focus where the key that asks goes
        Qt::Key asks; // pressed there, it asks
        QString asked;
        Qt::Key letter; // pressed with Alt at the question
        const char* box; // what this box shows tells the answer
        QString answered;
        QString afreshAsks; // the box Alt and the letter pressed afresh bring; none: what the form shows changes
    };
    const QString notFound = QStringLiteral("Sales Order NOT found!");
    const QString jones = QStringLiteral("Discard them and load customer JONESR ?"), clear = QStringLiteral("Discard them and clear the form ?"),
                  newOrder = QStringLiteral("Discard them and start a new order ?"), tare = QStringLiteral("Discard them and load tare weight 2 ?");
    const auto freeText = [this] { return contactTyped(open("mnuModules_FreeText")); };
    const auto order = [this] { return contactTyped(orderWithCustomerTyped()); };
    const auto customers = [this] { return customersTypedOver(); };
    const Case cases[] = {
        {"Customers, Yes", customers, Qt::Key_Tab, jones, Qt::Key_Y, "txtBContact", QStringLiteral("Robert Jones"), {}},
        {"Customers, No", customers, Qt::Key_Tab, jones, Qt::Key_N, "txtBTel", kTyped, {}},
        {"Free-Text Orders, Yes", freeText, Qt::Key_Escape, clear, Qt::Key_Y, "txtBContactName", QString(), {}},
        {"Free-Text Orders, No", freeText, Qt::Key_Escape, clear, Qt::Key_N, "txtBContactName", kContact, notFound},
        {"Sales Order Entry, Yes", order, Qt::Key_Escape, newOrder, Qt::Key_Y, "txtBContactName", QString(), {}},
        {"Sales Order Entry, No", order, Qt::Key_Escape, newOrder, Qt::Key_N, "txtBContactName", kContact, notFound},
        {"Tare Weights, No", [this] { return tareWeightsTypedOver(); }, Qt::Key_Tab, tare, Qt::Key_N, "txtDesc", kTyped, {}},
    };
    enum class Way { Tapped, MarkedPairs, UnmarkedPairs };
    const std::pair<Way, const char*> ways[] = {
        {Way::Tapped, "tapped"},
        {Way::MarkedPairs, "held, marked repeats"},
        {Way::UnmarkedPairs, "held, a release and a press at one time"},
    };
    // The keys come after the box's moment however it is set: it is made short only to save time.
    const BoxKeyGrace grace(100);
    for (const Case& c : cases) {
        for (const auto& [way, wayName] : ways) {
            SCOPED_TRACE(std::string(c.name) + ", " + wayName);
            QPointer<QWidget> f = c.typedOver();
            ASSERT_TRUE(f);
            QStringList answered;
            {
                ui::ScriptedModals modals;
                modals.expectMsgShown(c.asked);
                // From the box's own time (once it is up), so a late start only makes the keys later;
                // never after this round.
                bool pressed = false;
                QObject round;
                QTimer::singleShot(0, &round, [&] {
                    QTimer::singleShot(grace.ms + 150, &round, [&] {
                        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                        QWidget* focus = QApplication::focusWidget();
                        if (!box || !focus || !box->isAncestorOf(focus))
                            return;
                        keyDownTimed(Qt::Key_Alt, Qt::AltModifier);
                        keyDownTimed(c.letter, Qt::AltModifier);
                        pressed = true;
                    });
                });
                pressKey(c.asks);
                ASSERT_TRUE(pressed) << "no question had the focus";
                ASSERT_TRUE(f && f->isVisible());
                EXPECT_EQ(txt(f, c.box)->text(), c.answered);
                answered = shows(f);
                if (way == Way::Tapped)
                    keyUpTimed(c.letter, Qt::AltModifier);
                else
                    holdKey(c.letter, 5, way == Way::MarkedPairs ? Repeats::MarkedPairs : Repeats::UnmarkedPairs, Qt::AltModifier);
                keyUpTimed(Qt::Key_Alt);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            ASSERT_TRUE(f && f->isVisible());
            EXPECT_EQ(shows(f), answered);
            {
                ui::ScriptedModals afresh;
                if (!c.afreshAsks.isEmpty())
                    afresh.expectMsg(c.afreshAsks);
                keyDownTimed(Qt::Key_Alt, Qt::AltModifier);
                pressKeyTimed(c.letter, Qt::AltModifier);
                keyUpTimed(Qt::Key_Alt);
                EXPECT_TRUE(afresh.ok() && afresh.allConsumed()) << afresh.report().toStdString();
            }
            if (c.afreshAsks.isEmpty()) {
                EXPECT_NE(f ? shows(f) : QStringList(), answered) << "Alt and the letter pressed afresh did nothing";
            }
            closeEverything();
        }
    }
}

} // namespace
