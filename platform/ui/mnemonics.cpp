/*
 * Resolves Alt+letter shortcuts so that one press does one thing. An application-wide event filter
 * catches each Shortcut event, finds the form the key's window reaches, and gathers that form's
 * shown controls whose mnemonic is the key. A single enabled match acts at once. Several enabled
 * matches take the focus in turn, in tab order. Matches that are all disabled swallow the key, and
 * with no match the event goes on unhandled. Windows that hold forms inside them register a
 * callback through SetFormsInside, kept in one process-wide list that both readers prune of
 * destroyed windows.
 */
#include "mnemonics.h"

#include "guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QShortcutEvent>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace ui {

namespace {

struct FormsInside {
    QPointer<QWidget> window;
    std::function<QWidget*()> activeForm;
};

std::vector<FormsInside>& formsInside()
{
    static std::vector<FormsInside> all;
    return all;
}

// The form a window's keys reach: the window itself, or the active form inside it.
QWidget* formOf(QWidget* window)
{
    std::vector<FormsInside>& all = formsInside();
    // Entries whose window was destroyed are dropped here, so the list never grows with dead
    // windows.
    std::erase_if(all, [](const FormsInside& f) { return !f.window; });
    for (const FormsInside& f : all)
        if (f.window == window)
            return f.activeForm ? f.activeForm() : nullptr;
    return window;
}

// One control's mnemonic: a button (check and option boxes too), a tab of a tab bar, a label with
// a buddy, a titled group box.
struct Mnemonic {
    QWidget* control = nullptr;
    int tab = -1;
    QWidget* focus = nullptr; // where the focus goes when others share the letter
    bool enabled = false;

    bool same(const Mnemonic& o) const { return control == o.control && tab == o.tab; }
};

// The first control inside a group box that takes the focus from the keyboard.
QWidget* firstFocusableIn(QGroupBox* box)
{
    // The walk stops as soon as the focus chain leaves the box's descendants or comes back round
    // to the box.
    for (QWidget* w = box->nextInFocusChain(); w && w != box && box->isAncestorOf(w); w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    return nullptr;
}

// The shown controls of the form (not of windows it owns) with that mnemonic.
QList<Mnemonic> mnemonicsOf(QWidget* form, const QKeySequence& key)
{
    QList<Mnemonic> found;
    const auto has = [&](const QString& text) { return text.contains(QLatin1Char('&')) && QKeySequence::mnemonic(text) == key; };
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // Widgets in other top-level windows parented under the form, such as its dialogs, are
        // skipped.
        if (!w->isVisible() || w->window() != form->window())
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (has(b->text()))
                found.append({b, -1, b, b->isEnabled()});
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && has(bar->tabText(i)))
                    found.append({bar, i, bar, bar->isEnabled() && bar->isTabEnabled(i)});
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            QWidget* buddy = l->buddy();
            if (buddy && has(l->text()))
                found.append({l, -1, buddy, l->isEnabled() && buddy->isVisible() && buddy->isEnabled()});
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (has(g->title())) {
                QWidget* focus = g->isCheckable() ? g : firstFocusableIn(g);
                // A plain box with nothing focusable counts as disabled, so act never receives a
                // null focus.
                found.append({g, -1, focus, g->isEnabled() && focus});
            }
        }
    }
    return found;
}

void press(QAbstractButton* b)
{
    // A button already held down is not clicked again.
    if (!b->isDown())
        b->animateClick();
}

// What the one control with the letter does with it.
void act(const Mnemonic& m)
{
    if (auto* b = qobject_cast<QAbstractButton*>(m.control)) {
        press(b);
    } else if (auto* bar = qobject_cast<QTabBar*>(m.control)) {
        bar->setCurrentIndex(m.tab);
    } else if (qobject_cast<QLabel*>(m.control)) {
        m.focus->setFocus(Qt::ShortcutFocusReason);
        if (auto* b = qobject_cast<QAbstractButton*>(m.focus))
            press(b);
    } else if (auto* g = qobject_cast<QGroupBox*>(m.control)) {
        if (g->isCheckable()) {
            g->setChecked(!g->isChecked());
            // setChecked alone does not emit clicked, so it is emitted here for handlers of a
            // user's click.
            emit g->clicked(g->isChecked());
        }
        m.focus->setFocus(Qt::ShortcutFocusReason);
    }
}

class MnemonicRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        return HandleEvent(this, event, [&] { return take(watched, static_cast<QShortcutEvent*>(event)->key()); });
    }

private:
    bool take(QObject* owner, const QKeySequence& key)
    {
        // Only one chord with exactly Alt is taken. Alt+Shift+A, multi-chord sequences and keys
        // while a popup is open go on as usual.
        if (key.count() != 1 || key[0].keyboardModifiers() != Qt::AltModifier || QApplication::activePopupWidget())
            return false;
        auto* ownerWidget = qobject_cast<QWidget*>(owner);
        QWidget* window = ownerWidget ? ownerWidget->window() : QApplication::activeWindow();
        QWidget* form = window ? formOf(window) : nullptr;
        if (!form)
            return false;
        const QList<Mnemonic> all = mnemonicsOf(form, key);
        if (all.isEmpty())
            return false;
        QList<Mnemonic> enabled;
        std::copy_if(all.begin(), all.end(), std::back_inserter(enabled), [](const Mnemonic& m) { return m.enabled; });
        // A disabled control keeps its letter, and does nothing with it.
        if (enabled.isEmpty())
            return true;
        if (enabled.size() == 1) {
            // Cleared so that a later shared letter starts from the current focus rather than from
            // an old control.
            m_last = {};
            act(enabled.front());
            return true;
        }
        focusNext(form, enabled);
        return true;
    }

    // A shared letter: the focus to the next control that has it, in the form's tab order.
    void focusNext(QWidget* form, QList<Mnemonic>& shared)
    {
        QHash<const QWidget*, int> order;
        QWidget* w = form;
        // Numbers the form as 0, then its descendants in focus-chain order.
        do {
            if (w == form || form->isAncestorOf(w))
                order.insert(w, int(order.size()));
            w = w->nextInFocusChain();
        } while (w && w != form);
        // Focus widgets outside the chain get -1 and sort first. The stable sort keeps their found
        // order.
        std::stable_sort(shared.begin(), shared.end(),
                         [&](const Mnemonic& a, const Mnemonic& b) { return order.value(a.focus, -1) < order.value(b.focus, -1); });

        qsizetype next = -1;
        // If this letter last moved the focus and it is still there, the next entry follows it,
        // wrapping from the last to 0.
        for (qsizetype i = 0; i < shared.size() && next < 0; ++i)
            if (shared[i].same(m_last) && shared[i].focus->hasFocus())
                next = (i + 1) % shared.size();
        if (next < 0) {
            const QWidget* focus = QApplication::focusWidget();
            const int at = focus ? order.value(focus, -1) : -1;
            // Otherwise the first entry after the focused widget is chosen. With focus at order 7
            // and entries at 3, 7 and 9, it picks 9; with focus at 9 it wraps to 0.
            next = 0;
            for (qsizetype i = 0; i < shared.size(); ++i)
                if (order.value(shared[i].focus, -1) > at) {
                    next = i;
                    break;
                }
        }
        m_last = shared[next];
        shared[next].focus->setFocus(Qt::ShortcutFocusReason);
        // Marks the change as keyboard-driven so the focus is drawn as such.
        form->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    }

    Mnemonic m_last; // the control the letter last moved the focus to
};

} // namespace

void InstallMnemonicRule()
{
    // The rule is parented to the application, so the QPointer clears when the application deletes
    // it, and a later application gets a new rule.
    static QPointer<MnemonicRule> rule;
    QCoreApplication* app = QCoreApplication::instance();
    if (rule || !app)
        return;
    rule = new MnemonicRule(app);
    app->installEventFilter(rule);
}

void SetFormsInside(QWidget* window, std::function<QWidget*()> activeForm)
{
    std::vector<FormsInside>& all = formsInside();
    // Registering a window again replaces its earlier callback.
    std::erase_if(all, [window](const FormsInside& f) { return !f.window || f.window == window; });
    all.push_back({window, std::move(activeForm)});
}

} // namespace ui
