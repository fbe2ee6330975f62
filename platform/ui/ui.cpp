/*
 * Shared form helpers built on Qt's application object. The wait cursor and form behaviour act
 * only when a widget application exists, and Wait sleeps the thread when there is no application
 * at all. Wait runs a local event loop that a single-shot timer quits. InstallFormBehaviour
 * parents one event filter to the form and installs it on the line edits and combo boxes found
 * then. The filter turns a plain Enter into a Tab, selects a line edit's text once it has the
 * focus, and writes the focused control's help into the label.
 */
#include "ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <cmath>

namespace ui {

namespace {

bool haveWidgets()
{
    // A plain QCoreApplication has no cursor or widgets, so the cast to QApplication is what tells
    // them apart.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

WaitCursor::WaitCursor()
{
    if (haveWidgets()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Recording the push lets restore and the destructor pop only this object's cursor, and
        // pop it once.
        m_active = true;
    }
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_active) {
        QApplication::restoreOverrideCursor();
        m_active = false;
    }
}

int TwipsToPixels(int twips)
{
    // lround rounds to nearest, so 100 twips gives 6.67 and then 7 pixels, and 22 twips gives 1.47
    // and then 1.
    return static_cast<int>(std::lround(twips / 15.0));
}

int PixelsToTwips(int pixels)
{
    return pixels * 15;
}

void DoEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Wait(int ms)
{
    // With no application there is no event loop to run, so the thread just blocks.
    if (!QCoreApplication::instance()) {
        if (ms > 0)
            QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    if (ms <= 0) {
        DoEvents();
        return;
    }
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    // The loop and timer are local, so a nested Wait quits only its own loop; the outer one still
    // needs its own timeout.
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(ms);
    loop.exec();
}

int VbKeyCode(int k)
{
    // Qt's F keys are consecutive, so Key_F3 gives 112 + 2 = 114.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return vbKeyF1 + (k - Qt::Key_F1);
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return k; // Qt uses the same codes for these
    switch (k) {
    case Qt::Key_Backspace:
        return vbKeyBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return vbKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return vbKeyReturn;
    case Qt::Key_Shift:
        return vbKeyShift;
    case Qt::Key_Control:
        return vbKeyControl;
    case Qt::Key_Alt:
        return vbKeyMenu;
    case Qt::Key_Escape:
        return vbKeyEscape;
    case Qt::Key_Space:
        return vbKeySpace;
    case Qt::Key_PageUp:
        return vbKeyPageUp;
    case Qt::Key_PageDown:
        return vbKeyPageDown;
    case Qt::Key_End:
        return vbKeyEnd;
    case Qt::Key_Home:
        return vbKeyHome;
    case Qt::Key_Left:
        return vbKeyLeft;
    case Qt::Key_Up:
        return vbKeyUp;
    case Qt::Key_Right:
        return vbKeyRight;
    case Qt::Key_Down:
        return vbKeyDown;
    case Qt::Key_Insert:
        return vbKeyInsert;
    case Qt::Key_Delete:
        return vbKeyDelete;
    }
    return 0;
}

int VbKeyCode(const QKeyEvent* e)
{
    return e ? VbKeyCode(e->key()) : 0;
}

namespace {

class FormBehaviour : public QObject {
public:
    // Parenting to the form deletes the filter together with the form.
    FormBehaviour(QWidget* form, QLabel* helpLine) : QObject(form), m_helpLine(helpLine) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            // The keypad flag is dropped so keypad Enter counts as plain Enter, while Shift+Enter
            // or Ctrl+Enter passes through untouched.
            const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
            if (enter && mods == Qt::NoModifier && movesOn(w)) {
                if (auto* combo = comboOf(w); combo && combo->view() && combo->view()->isVisible())
                    return false; // Enter chooses in an open list
                moveOn(w);
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            if (auto* le = qobject_cast<QLineEdit*>(w)) {
                // After the click that gave the focus has placed the cursor.
                QPointer<QLineEdit> p(le);
                // The zero timer runs after the events already queued, and the QPointer and focus
                // checks skip a deleted field or one that has lost focus.
                QTimer::singleShot(0, le, [p] {
                    if (p && p->hasFocus())
                        p->selectAll();
                });
            }
            showHelp(w);
        }
        return false;
    }

private:
    static QComboBox* comboOf(QWidget* w)
    {
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c;
        // An editable combo's inner line edit is also a child of the form and gets the filter too,
        // so it resolves to its combo.
        return qobject_cast<QComboBox*>(w->parentWidget());
    }

    static bool movesOn(QWidget* w)
    {
        QWidget* control = comboOf(w) ? comboOf(w) : w;
        const QVariant v = control->property("enterMovesOn");
        // An unset property counts as true, so moving on is the default.
        return !v.isValid() || v.toBool();
    }

    // As the Tab key does, so the tab order, focus proxies and hidden fields are Qt's own.
    static void moveOn(QWidget* w)
    {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tab);
    }

    void showHelp(QWidget* w)
    {
        if (!m_helpLine)
            return;
        QWidget* control = comboOf(w) ? comboOf(w) : w;
        const QVariant tag = control->property("tag");
        // A tag that is set but empty still wins and clears the help line.
        m_helpLine->setText(tag.isValid() ? tag.toString() : control->toolTip());
    }

    QPointer<QLabel> m_helpLine;
};

} // namespace

void InstallFormBehaviour(QWidget* form, QLabel* helpLine)
{
    if (!form)
        return;
    auto* behaviour = new FormBehaviour(form, helpLine);
    const auto edits = form->findChildren<QLineEdit*>();
    for (QLineEdit* le : edits)
        le->installEventFilter(behaviour);
    const auto combos = form->findChildren<QComboBox*>();
    for (QComboBox* c : combos)
        c->installEventFilter(behaviour);
}

} // namespace ui
