#include "core/recordonscreen.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "core/text.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>

#include <memory>
#include <utility>

namespace core {

namespace {

QString titleFor(const QString& subject)
{
    const QString title = AppTitle();
    return subject.isEmpty() ? title : title + QStringLiteral(": ") + subject;
}

} // namespace

RecordOnScreen::RecordOnScreen(QWidget* form, RecordWords words, std::function<QStringList()> values)
    : m_form(form), m_words(std::move(words)), m_values(std::move(values))
{
    form->installEventFilter(this);
    RememberValues();
}

RecordOnScreen::~RecordOnScreen() = default;

void RecordOnScreen::SetKeyBox(QWidget* box, KeyRule rule, std::function<void(const QString& key)> lookUp)
{
    if (m_keyBox)
        m_keyBox->removeEventFilter(this);
    m_keyBox = box;
    m_rule = std::move(rule);
    m_lookUp = std::move(lookUp);
    // An editable combo takes the focus itself (its line box only edits), so its leaving is seen
    // on the combo.
    box->installEventFilter(this);
    if (auto* c = qobject_cast<QComboBox*>(box)) {
        // What is typed is the key: completed from the list, "SO" left would name SOIL.
        c->setCompleter(nullptr);
        ui::Connect(c, qOverload<int>(&QComboBox::activated), this, [this, c](int) {
            // A leave that says "activated" is seen as any other leave.
            if (IsPick(c))
                KeyEntered();
        });
    }
    m_key = BoxKey().value_or(QString());
}

bool RecordOnScreen::IsPick(const QComboBox* combo)
{
    // Its own list has closed before it says so, and Enter opens none.
    const QWidget* focus = QApplication::focusWidget();
    return combo && focus && (focus == combo || combo->isAncestorOf(focus)) && !QApplication::activePopupWidget();
}

void RecordOnScreen::WatchReference(QWidget* box, const QString& caption)
{
    // An editable combo's leaving is seen on the combo, as the key box's is.
    box->installEventFilter(this);
    m_references.emplace_back(box, caption);
}

void RecordOnScreen::SetSave(std::function<bool()> save) { m_save = std::move(save); }

void RecordOnScreen::Remember()
{
    RememberValues();
    RememberKey(BoxKey().value_or(m_keyBox ? ControlText(m_keyBox) : QString()));
}

void RecordOnScreen::RememberNew()
{
    RememberValues();
    RememberKey(QString());
}

void RecordOnScreen::RememberNewKey()
{
    if (m_key.isEmpty() && m_keyBox)
        m_newKey = ControlText(m_keyBox);
}

void RecordOnScreen::RememberValues() { m_remembered = m_values ? m_values() : QStringList(); }

void RecordOnScreen::RememberValuesAt(const std::vector<int>& places)
{
    const QStringList now = m_values ? m_values() : QStringList();
    for (int place : places)
        if (place >= 0 && place < now.size() && place < m_remembered.size())
            m_remembered[place] = now[place];
}

bool RecordOnScreen::Changed() const { return (m_values ? m_values() : QStringList()) != m_remembered; }

void RecordOnScreen::PutKeyBack() const
{
    if (m_keyBox)
        SetControlText(m_keyBox, m_key.isEmpty() ? m_newKey : m_key);
}

std::optional<QString> RecordOnScreen::BoxKey() const
{
    if (!m_keyBox)
        return QString();
    const QString text = ControlText(m_keyBox);
    return m_rule.read ? m_rule.read(text) : std::optional<QString>(text);
}

bool RecordOnScreen::ask(const QString& question, int flags, int& answer)
{
    // Nothing asks while a menu or list is opening or open: the question would run inside its
    // handling, which is not made for a window coming and going under it.
    if (m_asking || QApplication::activePopupWidget())
        return false;
    m_asking = true;
    answer = ui::MsgBox(question, flags, titleFor(m_words.subject));
    m_asking = false;
    return true;
}

void RecordOnScreen::KeyEntered()
{
    if (m_asking || m_busy || !m_keyBox || !m_lookUp)
        return;
    const std::optional<QString> key = BoxKey();
    if (!key) {
        int answer = 0;
        ask(m_rule.refusal, ui::vbExclamation, answer);
        return;
    }
    if (key->isEmpty() || *key == m_key)
        return;
    // A focus change the look-up makes is no leave of its own.
    m_busy = true;
    const std::shared_ptr<void> done(nullptr, [this](void*) { m_busy = false; });
    m_lookUp(*key);
}

bool RecordOnScreen::MayReplace(const QString& load)
{
    if (!Changed())
        return true;
    int answer = ui::vbNo;
    // A question already up answers for this path too: nothing is replaced meanwhile.
    if (!ask(QStringLiteral("The changes to %1 are not saved !\r\nDiscard them and %2 ?").arg(m_words.what, load),
             ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, answer))
        return false;
    if (answer == ui::vbYes)
        return true;
    PutKeyBack();
    return false;
}

QString RecordOnScreen::CloseQuestion() const
{
    return QStringLiteral("The changes to %1 are not saved !\r\nSave them first ?").arg(m_words.what);
}

bool RecordOnScreen::MayClose()
{
    if (!Changed())
        return true;
    int answer = ui::vbCancel;
    if (!ask(CloseQuestion(), ui::vbYesNoCancel | ui::vbQuestion, answer))
        return false;
    bool close = false;
    if (answer == ui::vbNo) {
        close = true;
    } else if (answer == ui::vbYes && m_save) {
        // A failed save is reported here and keeps the form open with what it shows.
        bool saved = false;
        m_busy = true;
        ui::Guard(QStringLiteral("Save"), [&] { saved = m_save(); });
        m_busy = false;
        close = saved;
    }
    if (close)
        Remember();
    return close;
}

bool RecordOnScreen::TakeStored(const QString& refusal)
{
    int answer = ui::vbNo;
    return ask(refusal, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, answer) && answer == ui::vbYes;
}

bool RecordOnScreen::StoreAgain(const QString& key)
{
    int answer = ui::vbNo;
    return ask(SaveAsNewQuestion(key), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, answer) && answer == ui::vbYes;
}

bool TakeStored(const QString& refusal, const QString& title)
{
    // Enter keeps what was typed: only a Yes shows the stored record over it.
    return ui::MsgBox(refusal, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, title) == ui::vbYes;
}

QString RecordOnScreen::HoldsAnother(const QString& key) const
{
    return QStringLiteral("%1 %2 holds another %3, so %4 was not saved.").arg(m_words.keyName, key, m_words.kind, m_words.what);
}

QString RecordOnScreen::SaveAsNewQuestion(const QString& key) const
{
    const QString told = key.isEmpty() ? QStringLiteral("No %1 is given !").arg(m_words.keyName.toLower())
                                       : QStringLiteral("%1 %2 holds no %3 !").arg(m_words.keyName, key, m_words.kind);
    return told + QStringLiteral("\r\nSave %1 as a new %2 ?").arg(m_words.what, m_words.kind);
}

RecordOnScreen::SaveAs RecordOnScreen::Target()
{
    if (!m_keyBox)
        return SaveAs::Shown;
    int answer = ui::vbNo;
    const std::optional<QString> key = BoxKey();
    if (!key) {
        ask(m_rule.refusal, ui::vbExclamation, answer);
        m_keyBox->setFocus();
        return SaveAs::Nothing;
    }
    // A new record is stored under what the box names (the form's save refuses a key taken),
    // unless its save numbers it: then a key typed names another record or none.
    if (*key == m_key || (m_key.isEmpty() && !m_rule.newTakesNoKey) || (key->isEmpty() && !m_rule.emptyIsNew))
        return SaveAs::Shown;
    if (!key->isEmpty() && m_rule.stored && m_rule.stored(*key)) {
        ask(HoldsAnother(*key), ui::vbExclamation, answer);
        return SaveAs::Nothing;
    }
    if (!ask(SaveAsNewQuestion(*key), ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, answer))
        return SaveAs::Nothing;
    return answer == ui::vbYes ? SaveAs::New : SaveAs::Nothing;
}

QStringList RecordOnScreen::ValuesOf(const std::vector<QWidget*>& controls)
{
    QStringList texts;
    for (QWidget* w : controls) {
        if (!w) {
            texts << QString();
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) {
            texts << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (auto* list = qobject_cast<const QListWidget*>(w)) {
            QString ticks;
            for (int i = 0; i < list->count(); ++i)
                ticks += list->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
            texts << ticks;
        } else {
            texts << ControlText(w);
        }
    }
    return texts;
}

bool LeftForAnotherControl(const QWidget* form, const QWidget* box, const QEvent* event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    // Another window, a popup (the box's own list among them) or the menu bar took the focus.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason)
        return false;
    if (!form || !box)
        return false;
    const QWidget* to = QApplication::focusWidget();
    if (!to)
        return true;
    if (to == box || box->isAncestorOf(to))
        return false;
    // A control of another child window of the main window, or of a question, is no part of it.
    return form->isAncestorOf(to);
}

bool RecordOnScreen::leftForTheForm(const QWidget* box, const QEvent* event) const
{
    return !m_hidden && LeftForAnotherControl(m_form, box, event);
}

bool RecordOnScreen::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        if (watched == m_keyBox && event->type() == QEvent::FocusOut && leftForTheForm(m_keyBox, event)) {
            KeyEntered();
        } else if (event->type() == QEvent::FocusOut && watched != m_form) {
            for (const auto& [box, caption] : m_references)
                if (watched == box && leftForTheForm(box, event) && HasLookAlikeCharacters(ControlText(box))) {
                    int answer = 0;
                    ask(LookAlikeRefusal(caption), ui::vbExclamation, answer);
                }
        } else if (watched == m_form) {
            switch (event->type()) {
            case QEvent::Show:
                m_hidden = false;
                break;
            case QEvent::Hide:
                m_hidden = true;
                break;
            case QEvent::Close:
                if (!MayClose()) {
                    event->ignore();
                    return true;
                }
                break;
            case QEvent::KeyPress:
                // Esc that no control took closes a dialog (reject), with no close event on the way.
                if (qobject_cast<QDialog*>(m_form.data()) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                    static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && !MayClose())
                    return true;
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    });
}

} // namespace core
