/*
 * Hooks functions onto one event type of a widget through small event-filter objects, and provides
 * helpers the order forms share: a length-limited several-line box, retyping of small letters as
 * capitals, the function-key word of a key and a timed notice line. Each Watcher is a QObject
 * child of the widget it watches, so it is deleted with that widget. RemoveFormEvents finds
 * Watchers among a form's descendants by type and deletes them before the form's own teardown.
 */
#include "sales/formevents.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace sales {

namespace {

// Filters its parent widget's events and calls the function for the one type it was made for; it
// never consumes an event, as the result always comes from QObject::eventFilter.
class Watcher : public QObject {
public:
    Watcher(QWidget* w, QEvent::Type type, std::function<void(QEvent*)> fn)
        : QObject(w), m_type(type), m_fn(std::move(fn))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        return ui::HandleEvent(this, e, [&] {
            if (e->type() == m_type) {
                bool skip = false;
                // Focus lost or gained because a popup opened or the window became active or
                // inactive is ignored, so opening a dropdown or switching applications fires
                // neither leave nor enter.
                if (m_type == QEvent::FocusOut || m_type == QEvent::FocusIn) {
                    const auto reason = static_cast<QFocusEvent*>(e)->reason();
                    skip = reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason;
                }
                if (!skip)
                    m_fn(e);
            }
            return QObject::eventFilter(obj, e);
        });
    }

private:
    QEvent::Type m_type;
    std::function<void(QEvent*)> m_fn;
};

} // namespace

void OnFormEvent(QWidget* w, QEvent::Type type, std::function<void(QEvent*)> fn)
{
    // The widget becomes the Watcher's parent and owns it; the pointer is not kept here.
    new Watcher(w, type, std::move(fn));
}

void OnFieldLeave(QWidget* w, std::function<void()> fn)
{
    OnFormEvent(w, QEvent::FocusOut, [fn = std::move(fn)](QEvent*) { fn(); });
}

void OnFieldEnter(QWidget* w, std::function<void()> fn)
{
    OnFormEvent(w, QEvent::FocusIn, [fn = std::move(fn)](QEvent*) { fn(); });
}

void RemoveFormEvents(QWidget* form)
{
    // dynamic_cast picks out only Watcher objects, including those on nested controls, and leaves
    // every other descendant alone.
    for (QObject* o : form->findChildren<QObject*>())
        if (dynamic_cast<Watcher*>(o))
            delete o;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name, int maxLength, const QString& tip)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    if (!tip.isEmpty())
        e->setToolTip(tip);
    e->setTabChangesFocus(true);
    // The limit is stored in a property rather than captured, so it can be lowered after creation
    // and the handler reads the current value on each change.
    e->setProperty("maxLength", maxLength);
    // The limit as it stands now: a binding may have made it shorter (core::LimitBox).
    ui::Connect(e, &QPlainTextEdit::textChanged, e, [e] {
        const int maxLength = e->property("maxLength").toInt();
        const QString t = e->toPlainText();
        // Zero or a negative limit means no limit.
        if (maxLength <= 0 || t.size() <= maxLength)
            return;
        QTextCursor c = e->textCursor();
        // The cursor position is clamped to the new length: a paste ending at character 60 with a
        // limit of 50 leaves the cursor at 50. The signal blocker stops setPlainText from running
        // this handler again.
        const int pos = std::min<int>(c.position(), maxLength);
        QSignalBlocker block(e);
        e->setPlainText(t.left(maxLength));
        c = e->textCursor();
        c.setPosition(pos);
        e->setTextCursor(c);
        emit e->textChanged();
    });
    return e;
}

bool RetypeAsCapital(QWidget* box, const QKeyEvent* key)
{
    if (key->text().size() != 1)
        return false;
    const QChar c = key->text().at(0);
    if (c < QLatin1Char('a') || c > QLatin1Char('z'))
        return false;
    // The copy keeps the key code, modifiers, autorepeat and count and changes only the text. The
    // caller must drop the original event, or both letters arrive.
    QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), QString(c.toUpper()), key->isAutoRepeat(), ushort(key->count()));
    QApplication::sendEvent(box, &upper);
    return true;
}

QString OrderKeyWord(const QKeyEvent* key)
{
    // Only Shift is passed on; the third argument is always false.
    const int shift = (key->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    return core::FunctionKeyAction(ui::VbKeyCode(key), shift, false).toUpper();
}

void ShowTimedNotice(QLabel* panel, QTimer* timer, const QString& text, int seconds)
{
    if (text.isEmpty())
        return;
    panel->setText(text);
    // A value above 32 is cut to 32, so 40 gives an interval of 32000 ms; zero or a negative value
    // stops the timer and the text stays.
    if (seconds >= 1) {
        // The interval is a 16-bit count of milliseconds.
        timer->setInterval(std::min(seconds, 32) * 1000);
        timer->start();
    } else {
        timer->stop();
    }
}

} // namespace sales
