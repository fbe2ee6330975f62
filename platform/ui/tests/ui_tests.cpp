#include "ui/boxkeys.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

using namespace ui;

namespace {

class UiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override { SetAppTitle(QString()); }
};

void pressKey(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

// A key event as the window system delivers it: spontaneous, at its time (never 0), a press by
// way of the shortcuts.
struct TimedKey {
    QEvent::Type type;
    ulong time;
    bool repeat;
};
void sendTimed(QWidget* w, int key, const QString& text, const TimedKey& k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (k.type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(w, k.time, key, modifiers, text, k.repeat))
        return;
    QKeyEvent e(k.type, key, modifiers, text, k.repeat);
    e.setTimestamp(k.time);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
}
ulong nextTime()
{
    static ulong time = 5000;
    return time += 40;
}

// How the window system sends the repeats of a key held down: marked, as release and press
// pairs (X11 when Qt reads the two together) or as presses alone; or unmarked, a release and a
// press carrying one time (X11 when Qt reads the press too late to pair them).
enum class Repeats { MarkedPairs, MarkedPresses, UnmarkedPairs };
const char* nameOf(Repeats r)
{
    return r == Repeats::MarkedPairs ? "marked pairs" : r == Repeats::MarkedPresses ? "marked presses" : "unmarked pairs";
}
// A key held down: its press (unless it went elsewhere), its repeats, its release.
QList<TimedKey> held(Repeats form, bool withPress, int repeats = 5)
{
    QList<TimedKey> keys;
    if (withPress)
        keys.append({QEvent::KeyPress, nextTime(), false});
    for (int i = 0; i < repeats; ++i) {
        const ulong time = nextTime();
        if (form != Repeats::MarkedPresses)
            keys.append({QEvent::KeyRelease, time, form == Repeats::MarkedPairs});
        keys.append({QEvent::KeyPress, time, form != Repeats::UnmarkedPairs});
    }
    keys.append({QEvent::KeyRelease, nextTime(), false});
    return keys;
}

// The key events of a control, as it gets them.
class KeysSeen : public QObject {
public:
    QStringList keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            keys << QStringLiteral("%1 %2").arg(event->type() == QEvent::KeyPress ? "press" : "release").arg(static_cast<QKeyEvent*>(event)->key());
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST_F(UiTest, MsgBoxGivesTheScriptedAnswerAndChecksTextTitleAndButtons)
{
    ScriptedModals modals;
    modals.expectMsg("Delete this order", vbYes, "Corvane", vbYesNo + vbQuestion)
        .expectMsg("Saved", vbOK, "Corvane: Sales Orders");
    EXPECT_EQ(MsgBox("Delete this order ?", vbYesNo + vbQuestion), vbYes);
    EXPECT_EQ(MsgBox("Order Saved !", vbOKOnly, "Corvane: Sales Orders"), vbOK);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
}

TEST_F(UiTest, UnexpectedOrMismatchedBoxIsRecordedAndAnsweredAsCancelled)
{
    struct Case {
        int buttons;
        int answer;
    };
    const Case cases[] = {
        {vbOKOnly, vbOK},
        {vbOKCancel, vbCancel},
        {vbYesNo, vbNo},
        {vbYesNoCancel, vbCancel},
        {vbRetryCancel, vbCancel},
        {vbAbortRetryIgnore, vbAbort},
        {vbYesNo + vbCritical + vbDefaultButton2, vbNo},
    };
    for (const Case& c : cases) {
        ScriptedModals modals;
        EXPECT_EQ(MsgBox("Anything", c.buttons), c.answer) << c.buttons;
        EXPECT_FALSE(modals.ok());
        ASSERT_EQ(modals.failures().size(), 1);
        EXPECT_TRUE(modals.failures().first().contains("Anything"));
    }

    ScriptedModals modals;
    modals.expectMsg("Overwrite", vbYes);
    EXPECT_EQ(MsgBox("Delete the file ?", vbYesNo), vbNo); // wrong text: not the scripted Yes
    EXPECT_FALSE(modals.ok());
    EXPECT_FALSE(modals.allConsumed());

    ScriptedModals wrongTitle;
    wrongTitle.expectMsg("Saved", vbOK, "Corvane: Customers");
    MsgBox("Saved !", vbOKOnly, "Corvane: Suppliers");
    EXPECT_FALSE(wrongTitle.ok());
}

TEST_F(UiTest, AnAnswerTheBoxDoesNotOfferBecomesItsCancelAnswer)
{
    ScriptedModals modals;
    modals.expectMsg("Continue", vbYes);
    EXPECT_EQ(MsgBox("Continue ?", vbOKCancel), vbCancel);
}

TEST_F(UiTest, EmptyTitleIsTheApplicationTitle)
{
    SetAppTitle("Skips R Us");
    ScriptedModals modals;
    modals.expectMsg("Hello", vbOK, "Skips R Us");
    MsgBox("Hello");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    SetAppTitle(QString());
    EXPECT_EQ(AppTitle(), "Corvane");
}

TEST_F(UiTest, ResponderIsRestoredWhenTheScriptEnds)
{
    EXPECT_FALSE(HasModalResponder());
    {
        ScriptedModals outer;
        outer.expectMsg("outer", vbOK);
        {
            ScriptedModals inner;
            inner.expectMsg("inner", vbOK);
            MsgBox("inner");
            EXPECT_TRUE(inner.ok());
        }
        MsgBox("outer");
        EXPECT_TRUE(outer.ok()) << outer.report().toStdString();
    }
    EXPECT_FALSE(HasModalResponder());
}

TEST_F(UiTest, InputBoxTextAndCancel)
{
    ScriptedModals modals;
    modals.expectInput("Enter the new name", "DEPOT 2").expectInputCancel("Enter the new name").expectInputCancel("Password");
    EXPECT_EQ(InputBox("Enter the new name", "", "DEPOT"), "DEPOT 2");
    EXPECT_EQ(InputBox("Enter the new name"), "");
    EXPECT_FALSE(InputBoxEx("Password").has_value());
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_F(UiTest, FileFolderAndColourDialogs)
{
    ScriptedModals modals;
    modals.expectFile("Select Report", "/data/Reports/invoice.rpt")
        .expectFile("Save", "")
        .expectFolder("Select Folder", "/backup")
        .expectColour(QColor(Qt::red))
        .expectColour(QColor());
    EXPECT_EQ(GetOpenFileName("Select Report File", "/data", "Reports|*.rpt"), "/data/Reports/invoice.rpt");
    EXPECT_EQ(GetSaveFileName("Save As"), "");
    EXPECT_EQ(GetExistingDirectory("Select Folder"), "/backup");
    bool ok = false;
    EXPECT_EQ(GetColor(Qt::blue, &ok), QColor(Qt::red));
    EXPECT_TRUE(ok);
    EXPECT_EQ(GetColor(Qt::blue, &ok), QColor(Qt::blue));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_F(UiTest, BasicFilterBecomesQtFilter)
{
    EXPECT_EQ(QtFilterFromBasic("All Files (*.*)|*.*|Access|*.MDB"), "All Files (*.*) (*);;Access (*.MDB)");
    EXPECT_EQ(QtFilterFromBasic("Layouts|*.lyt;*.txt"), "Layouts (*.lyt *.txt)");
    EXPECT_EQ(QtFilterFromBasic("Text (*.txt);;All (*)"), "Text (*.txt);;All (*)");
}

TEST_F(UiTest, ModalFormDrivenThroughTheSeam)
{
    QDialog dlg;
    dlg.setObjectName("frmPwd");
    auto* txt = new QLineEdit(&dlg);
    txt->setObjectName("txtPwd");
    auto* ok = new QPushButton("OK", &dlg);
    ok->setObjectName("cmdOK");
    QObject::connect(ok, &QPushButton::clicked, &dlg, [&] {
        if (txt->text().isEmpty())
            MsgBox("Enter a password !");
        else
            dlg.accept();
    });

    ScriptedModals modals;
    modals.expectForm("frmPwd", [](QDialog* d) {
        d->findChild<QPushButton*>("cmdOK")->click(); // empty: the form's own box, then stays open
        d->findChild<QLineEdit*>("txtPwd")->setText("secret");
        d->findChild<QPushButton*>("cmdOK")->click(); // accepted by the form itself
        return 42;
    });
    modals.expectMsg("Enter a password", vbOK);
    // Inside the drive the form's box comes after the form step was taken: order the script so.
    EXPECT_EQ(ExecModal(&dlg), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());

    // A drive that leaves the form open: its return value is the result and the form closes.
    ScriptedModals second;
    second.expectForm("frmPwd", [](QDialog*) { return 7; });
    EXPECT_EQ(ExecModal(&dlg), 7);
    EXPECT_FALSE(dlg.isVisible());

    // A form nobody expected is rejected and recorded.
    ScriptedModals third;
    EXPECT_EQ(ExecModal(&dlg), QDialog::Rejected);
    EXPECT_FALSE(third.ok());
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(UiTest, WaitsNestAndKeepEventsRunning)
{
    QElapsedTimer outerClock;
    qint64 innerElapsed = -1;
    bool innerDone = false;
    bool outerDoneBeforeInner = false;
    bool outerReturned = false;
    outerClock.start(); // before the inner wait is due, however late the outer one starts
    QTimer::singleShot(20, [&] {
        QElapsedTimer c;
        c.start();
        Wait(150); // runs past the outer deadline
        innerElapsed = c.elapsed();
        innerDone = true;
        outerDoneBeforeInner = outerReturned;
    });
    Wait(60);
    outerReturned = true;
    const qint64 outerElapsed = outerClock.elapsed();
    EXPECT_TRUE(innerDone);
    EXPECT_FALSE(outerDoneBeforeInner);
    EXPECT_GE(innerElapsed, 145);
    EXPECT_GE(outerElapsed, 160); // the outer wait ends once the inner one has

    // A plain wait lasts about its time.
    QElapsedTimer c;
    c.start();
    Wait(100);
    EXPECT_GE(c.elapsed(), 95);
    EXPECT_LT(c.elapsed(), 60000); // it ends: only a hang takes a minute
}

TEST_F(UiTest, EnterMovesToTheNextFieldAndFocusSelectsText)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* txtA = new QLineEdit("hello", &form);
    auto* cboB = new QComboBox(&form);
    cboB->setEditable(true);
    auto* txtMemo = new QPlainTextEdit(&form);
    auto* txtKeep = new QLineEdit(&form);
    txtKeep->setProperty("enterMovesOn", false);
    auto* txtLast = new QLineEdit(&form);
    auto* help = new QLabel(&form);
    for (QWidget* w : {static_cast<QWidget*>(txtA), static_cast<QWidget*>(cboB), static_cast<QWidget*>(txtMemo),
                       static_cast<QWidget*>(txtKeep), static_cast<QWidget*>(txtLast), static_cast<QWidget*>(help)})
        layout->addWidget(w);
    txtA->setToolTip("Customer reference");
    cboB->setProperty("tag", "Choose the skip type");
    InstallFormBehaviour(&form, help);
    form.show();
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();

    txtA->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(txtA->selectedText(), "hello");
    EXPECT_EQ(help->text(), "Customer reference");

    pressKey(txtA, Qt::Key_Return, "\r");
    EXPECT_TRUE(cboB->hasFocus());
    EXPECT_EQ(help->text(), "Choose the skip type");

    pressKey(QApplication::focusWidget(), Qt::Key_Enter, "\r");
    EXPECT_TRUE(txtMemo->hasFocus());

    pressKey(txtMemo, Qt::Key_Return, "\r"); // multi-line text keeps its Enter
    EXPECT_TRUE(txtMemo->hasFocus());
    EXPECT_EQ(txtMemo->toPlainText(), "\n");

    txtKeep->setFocus();
    pressKey(txtKeep, Qt::Key_Return, "\r");
    EXPECT_TRUE(txtKeep->hasFocus());
}

TEST_F(UiTest, TwipsAndKeyCodes)
{
    EXPECT_EQ(TwipsToPixels(2700), 180);
    EXPECT_EQ(TwipsToPixels(120), 8);
    EXPECT_EQ(VbKeyCode(Qt::Key_F3), 114);
    EXPECT_EQ(VbKeyCode(Qt::Key_F10), 121);
    EXPECT_EQ(VbKeyCode(Qt::Key_Escape), 27);
    EXPECT_EQ(VbKeyCode(Qt::Key_A), 65);
}

TEST_F(UiTest, RealMessageBoxHasTheButtonsIconAndDefaultOfItsFlags)
{
    struct Case {
        int flags;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton def;
        int answer; // pressing the default button
    };
    const Case cases[] = {
        {vbOKOnly, {QMessageBox::Ok}, QMessageBox::NoIcon, QMessageBox::Ok, vbOK},
        {vbYesNo + vbQuestion, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Question, QMessageBox::Yes, vbYes},
        {vbYesNo + vbQuestion + vbDefaultButton2, {QMessageBox::Yes, QMessageBox::No}, QMessageBox::Question, QMessageBox::No, vbNo},
        {vbYesNoCancel + vbExclamation + vbDefaultButton3, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, QMessageBox::Warning, QMessageBox::Cancel, vbCancel},
        {vbOKCancel + vbCritical, {QMessageBox::Ok, QMessageBox::Cancel}, QMessageBox::Critical, QMessageBox::Ok, vbOK},
        {vbRetryCancel + vbInformation, {QMessageBox::Retry, QMessageBox::Cancel}, QMessageBox::Information, QMessageBox::Retry, vbRetry},
        {vbAbortRetryIgnore, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, QMessageBox::NoIcon, QMessageBox::Abort, vbAbort},
    };
    ASSERT_FALSE(HasModalResponder());
    for (const Case& c : cases) {
        QString seenTitle;
        QList<QMessageBox::StandardButton> seenButtons;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenTitle = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                seenButtons << box->standardButton(b);
            seenIcon = box->icon();
            seenDefault = box->standardButton(box->defaultButton());
            box->defaultButton()->click();
        });
        EXPECT_EQ(MsgBox("Real box", c.flags), c.answer) << c.flags;
        EXPECT_EQ(seenTitle, "Corvane");
        std::sort(seenButtons.begin(), seenButtons.end());
        QList<QMessageBox::StandardButton> want = c.buttons;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(seenButtons, want) << c.flags;
        EXPECT_EQ(seenIcon, c.icon) << c.flags;
        EXPECT_EQ(seenDefault, c.def) << c.flags;
    }
}

// The key that answers a real box is the box's until it is let go: its release, arriving at the
// form the box leaves (where Esc's or Enter's release closes or clears it), is no key of the form.
// A key typed there afterwards is the form's again.
TEST_F(UiTest, TheKeyThatAnswersARealBoxIsTheBoxsUntilItIsLetGo)
{
    ASSERT_FALSE(HasModalResponder());
    class Releases : public QObject {
    public:
        QList<int> keys;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyRelease)
                keys << static_cast<QKeyEvent*>(event)->key();
            return QObject::eventFilter(watched, event);
        }
    };
    struct Case {
        int key;
        QString text;
        int answer;
    };
    const Case cases[] = {{Qt::Key_Escape, QString(), vbNo}, {Qt::Key_Return, QStringLiteral("\r"), vbNo}, {Qt::Key_Y, QStringLiteral("y"), vbYes}};
    QLineEdit field;
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus();
    Releases seen;
    field.installEventFilter(&seen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        seen.keys.clear();
        QTimer::singleShot(kBoxKeyGraceMs + 50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
            QCoreApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
        });
        EXPECT_EQ(MsgBox("Discard them and load ticket 9 ?", vbYesNo + vbQuestion + vbDefaultButton2), c.answer);
        QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, c.text);
        QCoreApplication::sendEvent(&field, &release);
        EXPECT_EQ(seen.keys, QList<int>());
        pressKey(&field, c.key, c.text);
        EXPECT_EQ(seen.keys, QList<int>{c.key});
    }
}

TEST_F(UiTest, ARealBoxTakesNoKeyTypedAsItAppearsNorARepeatNorAStrayRelease)
{
    ASSERT_FALSE(HasModalResponder());
    // A key sent to the box's focus; false when no box is up.
    auto send = [](QEvent::Type type, int key, const QString& text, bool repeat = false) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return false;
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
        QCoreApplication::sendEvent(target, &e);
        return true;
    };
    auto click = [&](int key, const QString& text) {
        EXPECT_TRUE(send(QEvent::KeyPress, key, text));
        send(QEvent::KeyRelease, key, text); // the box may have closed on the press
    };
    // As the box comes up the user is still typing: "y", Enter and Space all go unheard, and so
    // does the release of that Space. The moment is made a minute long here, so that the keys
    // fall inside it however slowly the machine runs; the box is then answered with a click.
    const int grace = SetBoxKeyGrace(60000);
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        click(Qt::Key_Y, "y");
        click(Qt::Key_Return, "\r");
        click(Qt::Key_Space, " ");
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        stillOpen = box != nullptr;
        if (box)
            box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(MsgBox("Clear (delete) ticket 12 ?", vbYesNo + vbQuestion + vbDefaultButton2), vbNo);
    EXPECT_TRUE(stillOpen);
    SetBoxKeyGrace(grace);

    // Once it has been up its moment, a held "y" repeats and a Space let go that it never saw
    // pressed answer nothing either; Enter gives the default. The keys are sent from the box's
    // own time, so a late start only makes them later.
    stillOpen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(kBoxKeyGraceMs + 150, [&] {
            EXPECT_TRUE(send(QEvent::KeyPress, Qt::Key_Y, "y", true));
            send(QEvent::KeyRelease, Qt::Key_Y, "y", true);
            EXPECT_TRUE(send(QEvent::KeyRelease, Qt::Key_Space, " "));
            stillOpen = QApplication::activeModalWidget() != nullptr;
            click(Qt::Key_Return, "\r");
        });
    });
    EXPECT_EQ(MsgBox("Clear (delete) ticket 12 ?", vbYesNo + vbQuestion + vbDefaultButton2), vbNo);
    EXPECT_TRUE(stillOpen);
    EXPECT_GE(clock.elapsed(), kBoxKeyGraceMs);

    // And its keys answer as always: "y" is Yes.
    QTimer::singleShot(0, [&] { QTimer::singleShot(kBoxKeyGraceMs + 50, [&] { click(Qt::Key_Y, "y"); }); });
    EXPECT_EQ(MsgBox("Clear (delete) ticket 12 ?", vbYesNo + vbQuestion + vbDefaultButton2), vbYes);
}

// A key held on after it answered a real box answers nothing more and reaches no window until it
// is let go, in whatever form the window system sends its repeats: the rest of Esc's and Enter's,
// which answer at the press, and of Space, which answers at the release; a repeat sent as a
// release and a press is no letting go. Pressed afresh, the key is the form's again.
TEST_F(UiTest, AKeyHeldOnAfterItAnsweredARealBoxReachesNothingUntilItIsLetGo)
{
    ASSERT_FALSE(HasModalResponder());
    struct Key {
        int key;
        QString text;
        int answer; // at No the default
    };
    const Key keys[] = {{Qt::Key_Escape, QString(), vbNo}, {Qt::Key_Return, QStringLiteral("\r"), vbNo}, {Qt::Key_Space, QStringLiteral(" "), vbNo}};
    QLineEdit field;
    field.show();
    QApplication::setActiveWindow(&field);
    field.setFocus();
    KeysSeen seen;
    field.installEventFilter(&seen);
    for (const Key& k : keys) {
        for (const Repeats form : {Repeats::MarkedPairs, Repeats::MarkedPresses, Repeats::UnmarkedPairs}) {
            SCOPED_TRACE(QStringLiteral("key %1, %2").arg(k.key).arg(nameOf(form)).toStdString());
            const QList<TimedKey> events = held(form, true);
            qsizetype sent = 0;
            // From the box's own time (once it is up), so a late start only makes the keys later.
            QTimer::singleShot(0, [&] {
                QTimer::singleShot(kBoxKeyGraceMs + 150, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    ASSERT_NE(box, nullptr);
                    // To the box while it is up; the rest go where the focus goes back to.
                    while (sent < events.size() && box->isVisible())
                        sendTimed(box->focusWidget() ? box->focusWidget() : box, k.key, k.text, events[sent++]);
                });
            });
            seen.keys.clear();
            EXPECT_EQ(MsgBox("Discard them and load customer JONESR ?", vbYesNo + vbQuestion + vbDefaultButton2), k.answer);
            EXPECT_GT(sent, 0);
            while (sent < events.size())
                sendTimed(&field, k.key, k.text, events[sent++]);
            EXPECT_EQ(seen.keys, QStringList());
            sendTimed(&field, k.key, k.text, {QEvent::KeyPress, nextTime(), false});
            sendTimed(&field, k.key, k.text, {QEvent::KeyRelease, nextTime(), false});
            EXPECT_EQ(seen.keys, (QStringList{QStringLiteral("press %1").arg(k.key), QStringLiteral("release %1").arg(k.key)}));
        }
    }
}

// A key held down as a box comes up answers it neither in its moment nor after, in whatever form
// its repeats come; its release is no answer either. The next key pressed answers.
TEST_F(UiTest, ARealBoxTakesNoRepeatOfAKeyHeldAsItCameUpWhateverTheirForm)
{
    ASSERT_FALSE(HasModalResponder());
    struct Key {
        int key;
        QString text;
        int answer;
    };
    const Key keys[] = {{Qt::Key_Return, QStringLiteral("\r"), vbNo}, {Qt::Key_Y, QStringLiteral("y"), vbYes}};
    for (const Key& k : keys) {
        for (const Repeats form : {Repeats::MarkedPairs, Repeats::MarkedPresses, Repeats::UnmarkedPairs}) {
            SCOPED_TRACE(QStringLiteral("key %1, %2").arg(k.key).arg(nameOf(form)).toStdString());
            bool stillOpen = false;
            // From the box's own time (once it is up), so a late start only makes the keys later.
            QTimer::singleShot(0, [&] {
                QTimer::singleShot(kBoxKeyGraceMs + 150, [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    ASSERT_NE(box, nullptr);
                    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                    for (const TimedKey& e : held(form, false))
                        sendTimed(target, k.key, k.text, e);
                    // Up, and no button on its way to answer it ("y" presses Yes as a click shows).
                    const QList<QAbstractButton*> buttons = box->buttons();
                    stillOpen = box->isVisible() &&
                                std::none_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
                    if (stillOpen) {
                        sendTimed(target, k.key, k.text, {QEvent::KeyPress, nextTime(), false});
                        if (box->isVisible())
                            sendTimed(target, k.key, k.text, {QEvent::KeyRelease, nextTime(), false});
                    }
                });
            });
            const int answer = MsgBox("Clear (delete) ticket 12 ?", vbYesNo + vbQuestion + vbDefaultButton2);
            EXPECT_TRUE(stillOpen);
            EXPECT_EQ(answer, k.answer);
        }
    }
}

// Alt and a letter that answered a real box through its button's mnemonic (a shortcut: the box
// gets no key press), then held on, with Alt or with Alt let go first: the letter's repeats and
// release and Alt's release reach no window, so nothing is typed in the field and the window's
// button with that letter is not pressed, in whatever form the repeats come. Pressed afresh, and
// held, the letter acts as ever at the press and at each repeat.
TEST_F(UiTest, AnAltAndLetterThatAnsweredARealBoxAsItsShortcutReachesNothingUntilItIsLetGo)
{
    ASSERT_FALSE(HasModalResponder());
    struct Key {
        int key;
        QString text;
        int answer;
    };
    const Key keys[] = {{Qt::Key_Y, QStringLiteral("y"), vbYes}, {Qt::Key_N, QStringLiteral("n"), vbNo}};
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* newButton = new QPushButton(QStringLiteral("&New"), &window);
    layout->addWidget(field);
    layout->addWidget(newButton);
    int pressed = 0;
    QObject::connect(newButton, &QPushButton::clicked, [&pressed] { ++pressed; });
    window.show();
    KeysSeen seen;
    field->installEventFilter(&seen);
    const auto buttonUp = [&] { EXPECT_TRUE(QTest::qWaitFor([&] { return !newButton->isDown(); }, 2000)); };
    // The keys come after the box's moment however it is set: it is made short only to save time.
    const int grace = SetBoxKeyGrace(100);
    for (const Key& k : keys) {
        for (const Repeats form : {Repeats::MarkedPairs, Repeats::MarkedPresses, Repeats::UnmarkedPairs}) {
            for (const bool altFirst : {false, true}) {
                SCOPED_TRACE(QStringLiteral("key %1, %2%3").arg(k.key).arg(nameOf(form)).arg(altFirst ? ", Alt let go first" : "").toStdString());
                QApplication::setActiveWindow(&window);
                field->setFocus();
                field->clear();
                pressed = 0;
                QStringList boxKeys;
                // From the box's own time (once it is up), so a late start only makes the keys later;
                // never after this round.
                QObject round;
                QTimer::singleShot(0, &round, [&] {
                    QTimer::singleShot(100 + 150, &round, [&] {
                        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                        ASSERT_NE(box, nullptr);
                        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                        KeysSeen atBox;
                        target->installEventFilter(&atBox);
                        sendTimed(target, Qt::Key_Alt, QString(), {QEvent::KeyPress, nextTime(), false}, Qt::AltModifier);
                        sendTimed(target, k.key, k.text, {QEvent::KeyPress, nextTime(), false}, Qt::AltModifier);
                        target->removeEventFilter(&atBox);
                        boxKeys = atBox.keys;
                    });
                });
                seen.keys.clear();
                EXPECT_EQ(MsgBox("Discard them and load customer JONESR ?", vbYesNo + vbQuestion + vbDefaultButton2), k.answer);
                // Answered by the button's shortcut: the letter came as no key press.
                EXPECT_EQ(boxKeys, QStringList{QStringLiteral("press %1").arg(Qt::Key_Alt)});
                // The window it came up over is the active one again, as the window manager makes it.
                QApplication::setActiveWindow(&window);
                ASSERT_TRUE(field->hasFocus());
                if (altFirst)
                    sendTimed(field, Qt::Key_Alt, QString(), {QEvent::KeyRelease, nextTime(), false});
                for (const TimedKey& e : held(form, false))
                    sendTimed(field, k.key, k.text, e, altFirst ? Qt::NoModifier : Qt::AltModifier);
                if (!altFirst)
                    sendTimed(field, Qt::Key_Alt, QString(), {QEvent::KeyRelease, nextTime(), false});
                buttonUp();
                EXPECT_EQ(seen.keys, QStringList());
                EXPECT_EQ(field->text(), QString());
                EXPECT_EQ(pressed, 0);

                // Afresh: Alt, then the letter pressed and held for two repeats, each of which acts.
                sendTimed(field, Qt::Key_Alt, QString(), {QEvent::KeyPress, nextTime(), false}, Qt::AltModifier);
                sendTimed(field, k.key, k.text, {QEvent::KeyPress, nextTime(), false}, Qt::AltModifier);
                for (int i = 0; i < 2; ++i) {
                    buttonUp();
                    sendTimed(field, k.key, k.text, {QEvent::KeyPress, nextTime(), true}, Qt::AltModifier);
                }
                buttonUp();
                sendTimed(field, k.key, k.text, {QEvent::KeyRelease, nextTime(), false}, Qt::AltModifier);
                sendTimed(field, Qt::Key_Alt, QString(), {QEvent::KeyRelease, nextTime(), false});
                if (k.key == Qt::Key_N) {
                    EXPECT_EQ(pressed, 3);
                    EXPECT_EQ(field->text(), QString());
                } else {
                    EXPECT_EQ(pressed, 0);
                    EXPECT_EQ(field->text(), QStringLiteral("yyy"));
                }
            }
        }
    }
    SetBoxKeyGrace(grace);
}
