/*
 * Sends input to forms the way a user's window system would: the form shown and made active, focus
 * moved with a reason, keys typed into the focused control, clicks on controls and list lines, and
 * picks from combo lists. The timed helpers build spontaneous key events with rising timestamps
 * and deliver them where the focus is, letting a press go through shortcut overrides first. Events
 * are processed after each step, and the key helpers then wait for any button a shortcut pushed
 * down to come back up, so the test's next step sees the form settled.
 */
#include "testsupport/user.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace testsupport {

namespace {

QWidget* focused()
{
    // A missing focus becomes a test failure rather than a crash, and callers then skip their
    // keys.
    QWidget* w = QApplication::focusWidget();
    if (!w)
        ADD_FAILURE() << "no control has the focus: is the form the active window?";
    return w;
}

// Times as the window system gives them, never 0 (a key sent without one).
ulong nextKeyTime()
{
    // Shared by every timed key: the first call returns 100040, the next 100080, so each time is
    // above zero and later than the last.
    static ulong time = 100000;
    return time += 40;
}

// A key event as the window system delivers it where the focus is: a press goes by the shortcuts
// first, as QTest sends it.
void sendTimed(QEvent::Type type, Qt::Key key, ulong time, bool repeat, Qt::KeyboardModifiers modifiers)
{
    // Falls back to the active window so the key still lands when no control has the focus; with
    // neither, the event is dropped.
    QWidget* w = QApplication::focusWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (!w)
        return;
    const char ascii = QTest::keyToAscii(key);
    const QString text = ascii ? QString(QChar::fromLatin1(ascii)) : QString();
    // A press taken by a shortcut override ends here and never reaches the control.
    if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(w, time, key, modifiers, text, repeat))
        return;
    QKeyEvent e(type, key, modifiers, text, repeat);
    e.setTimestamp(time);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(w, &e);
    QApplication::processEvents();
}

// The window the keys go to now.
QPointer<QWidget> keysWindow()
{
    QWidget* w = QApplication::focusWidget();
    // Taken before any key goes, since a shortcut may close the window; the QPointer then turns
    // null.
    return w ? w->window() : QApplication::activeWindow();
}

// A button's shortcut presses it the way a click shows it: down for a moment, then clicked.
void waitForButtonsUp(const QPointer<QWidget>& window)
{
    const auto down = [&] {
        if (!window)
            return false;
        const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
        return std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->isDown(); });
    };
    // Waits up to 2000 ms; a window deleted meanwhile counts as having no button down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !down(); }, 2000)) << "a button stayed down";
}

} // namespace

void holdKey(Qt::Key key, int repeats, Repeats form, Qt::KeyboardModifiers modifiers)
{
    const QPointer<QWidget> window = keysWindow();
    for (int i = 0; i < repeats; ++i) {
        const ulong time = nextKeyTime();
        // With two repeats, MarkedPairs sends a release and a press at t1, both marked repeat,
        // then the same at t2, then one unmarked release. MarkedPresses sends only the marked
        // presses, and UnmarkedPairs sends the pairs unmarked.
        if (form != Repeats::MarkedPresses)
            sendTimed(QEvent::KeyRelease, key, time, form == Repeats::MarkedPairs, modifiers);
        sendTimed(QEvent::KeyPress, key, time, form != Repeats::UnmarkedPairs, modifiers);
    }
    sendTimed(QEvent::KeyRelease, key, nextKeyTime(), false, modifiers);
    waitForButtonsUp(window);
}

void pressKeyTimed(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QPointer<QWidget> window = keysWindow();
    sendTimed(QEvent::KeyPress, key, nextKeyTime(), false, modifiers);
    sendTimed(QEvent::KeyRelease, key, nextKeyTime(), false, modifiers);
    waitForButtonsUp(window);
}

void keyDownTimed(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    sendTimed(QEvent::KeyPress, key, nextKeyTime(), false, modifiers);
}

void keyUpTimed(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    sendTimed(QEvent::KeyRelease, key, nextKeyTime(), false, modifiers);
}

void showActive(QWidget* form)
{
    // Only forms narrower than 800 are resized, to 1000 by 700; the height alone is not checked.
    if (form->width() < 800)
        form->resize(1000, 700);
    form->show();
    form->activateWindow();
    QApplication::setActiveWindow(form->window());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), form->window()) << "the form is not the active window";
}

void clickOn(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

void focusOn(QWidget* w, Qt::FocusReason reason)
{
    w->setFocus(reason);
    QApplication::processEvents();
    EXPECT_TRUE(w->hasFocus()) << "the focus did not reach " << w->objectName().toStdString();
}

void typeKeys(const QString& text)
{
    if (QWidget* w = focused()) {
        for (const QChar c : text) {
            // ASCII characters go through keyClick, which maps each to its key; any other
            // character goes as Key_unknown carrying it as text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(w, c.toLatin1());
            } else {
                // Each key gives its character, as a keyboard layout or an input method gives it.
                QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
        }
    }
    QApplication::processEvents();
}

void retype(QWidget* box, const QString& text)
{
    focusOn(box);
    // Only an editable combo's line edit or a QLineEdit has its text selected; in any other box
    // the keys go in without a selection.
    if (auto* c = qobject_cast<QComboBox*>(box); c && c->lineEdit())
        c->lineEdit()->selectAll();
    else if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
    // Typing nothing would leave the selected text in place, so an empty text deletes it with
    // Delete instead.
    if (text.isEmpty())
        pressKey(Qt::Key_Delete);
    else
        typeKeys(text);
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* w = focused();
    if (!w)
        return;
    // Kept before the key, since Enter or Esc may close the window; the wait then sees a null
    // pointer and ends.
    const QPointer<QWidget> window = w->window();
    QTest::keyClick(w, key, modifiers);
    QApplication::processEvents();
    waitForButtonsUp(window);
}

void pickFromList(QComboBox* combo, int index)
{
    // Clicks only when the combo lacks the focus, so that focus change and its FocusOut happen as
    // a user's would.
    if (!combo->hasFocus())
        clickOn(combo);
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    view->setCurrentIndex(combo->model()->index(index, combo->modelColumn(), combo->rootModelIndex()));
    QTest::keyClick(view, Qt::Key_Return);
    QApplication::processEvents();
    // Enter on the view must choose the entry and close the popup.
    EXPECT_FALSE(view->isVisible()) << "the list stayed open";
}

void clickLine(QTreeWidget* list, int row)
{
    QTreeWidgetItem* item = list->topLevelItem(row);
    // An out-of-range row fails the test and returns from this function.
    ASSERT_NE(item, nullptr) << "no line " << row;
    // Scrolled into view first, so the centre of the line's rectangle lies inside the viewport
    // when it is clicked.
    list->scrollToItem(item);
    const QRect r = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    QApplication::processEvents();
}

void switchToAnotherWindow()
{
    // Made once and kept for the whole program, so every switch reuses the same window.
    static QWidget* other = [] {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("anotherWindow"));
        w->resize(200, 100);
        return w;
    }();
    other->show();
    other->activateWindow();
    QApplication::setActiveWindow(other);
    QApplication::processEvents();
}

} // namespace testsupport
