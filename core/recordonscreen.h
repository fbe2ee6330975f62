// The one record a form shows and the only one its Save writes: what counts as typing, what
// may replace it, where its Save writes, and the questions a form asks about it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QWidget;

namespace core {

// How a form's key box (the ticket, reference, number or name box that names the record on
// screen) is read.
struct KeyRule {
    // The key a box's text names: "" for an empty box, nullopt for text that names no record.
    // Keys are compared as read, so the rule folds what the form folds (blanks, case).
    std::function<std::optional<QString>(const QString& text)> read;
    // What the user is told of text that names no record.
    QString refusal;
    // Whether a stored record has that key (never asked for "").
    std::function<bool(const QString& key)> stored;
    // True where an empty box stands for a new record numbered by its save (tickets, tariff
    // numbers); where it does not, the form's own save refuses an empty key.
    bool emptyIsNew = false;
    // True where a new record never takes the key typed, its save numbering it (tariffs): a key
    // typed while no stored record is on screen names another record or none, as over a stored
    // one.
    bool newTakesNoKey = false;
};

// How the record on screen is named in its questions and messages.
struct RecordWords {
    QString what; // "the order on screen"
    QString subject; // boxes are titled "<application title>: <subject>", or the title alone
    QString keyName; // the key box's caption as messages name a key: "Ticket", "Reference"
    QString kind; // what one stored record is: "order", "customer"
};

// The one record a form shows and the only one its Save writes. It remembers, when the form's
// record is loaded, saved or emptied, the values a save stores (values(): what counts as typing;
// a box the form only re-formats reads the same) and the key of the record. Every path that
// replaces, re-reads or empties the record asks MayReplace first; the key box is watched here,
// so leaving it for another control of the form, or a pick from its list (KeyEntered), looks up
// the key it names only when that is not the record's own. Nothing happens when the focus only
// goes to another window, a popup or a question, and one leave asks at most once. Closing the
// form with typing not saved asks "Save them first ?" (Yes saves, No discards, Cancel keeps).
//
// The form holds it as a member, so its handlers end before the form's controls go.
class RecordOnScreen : public QObject {
public:
    RecordOnScreen(QWidget* form, RecordWords words, std::function<QStringList()> values);
    ~RecordOnScreen() override;

    // The key box, its rule, and the look-up run with a key other than the record's own.
    void SetKeyBox(QWidget* box, KeyRule rule, std::function<void(const QString& key)> lookUp);
    // A box where a reference or code is typed: leaving it for another control of the form with
    // an invisible or full-width character in it says so (core::LookAlikeRefusal(caption)).
    void WatchReference(QWidget* box, const QString& caption);
    // Whether a combo's "activated" is a pick from its list: only while the focus is in the combo
    // and no popup is open. The combo also says "activated" when it is left with the text of an
    // entry, to another control or window, or to a menu opening over it.
    static bool IsPick(const QComboBox* combo);
    // The form's save (validation included), run when the close question is answered Yes: true
    // when the record was stored. Without one the form closes without asking.
    void SetSave(std::function<bool()> save);

    // What the form shows now is the stored record its key box names.
    void Remember();
    // What the form shows now is a new record, whatever its key box names already.
    void RememberNew();
    // The values only: the key box keeps naming the record it named (a look-up that changed
    // nothing, with a number typed ahead in the box).
    void RememberValues();
    // A button stored part of the record: the values at those places of values() count as
    // remembered as they show now, and every other value as before (typing elsewhere stays).
    void RememberValuesAt(const std::vector<int>& places);
    // The record on screen is the stored one of that key ("" for a new record).
    void RememberKey(const QString& key)
    {
        m_key = key;
        m_newKey.clear();
    }
    // The key box's text is the key typed for the new record on screen: PutKeyBack shows it
    // again. Remember, RememberNew and RememberKey forget it.
    void RememberNewKey();
    // True when a value a save stores shows something else than when last remembered.
    bool Changed() const;
    // The key of the record on screen ("" for a new one).
    QString ShownKey() const { return m_key; }
    // The key box shows the record's key again (a new record's, the key typed for it).
    void PutKeyBack() const;
    // The key the box names now, read by the rule; nullopt for text that names no record.
    std::optional<QString> BoxKey() const;

    // As leaving the key box (a pick from its list, a button that fills it): the look-up runs
    // when the box names a key other than the record's own; text that names no record is
    // refused, and an empty box loads nothing.
    void KeyEntered();

    // The gate of every path that replaces, re-reads or empties the record: true when nothing
    // was typed since it was shown, or the user answers Yes to "The changes to <what> are not
    // saved ! Discard them and <load> ?" (No is the default). At No the key box shows the
    // record's key again and everything typed stays.
    bool MayReplace(const QString& load);
    // True when the form may close: nothing changed, saved at Yes, or discarded at No (the
    // changes then count as remembered, so the close that follows asks no more).
    bool MayClose();
    // The close question.
    QString CloseQuestion() const;

    // Which record a Save writes, checked before anything is stored:
    // - Shown: the record on screen (its key box names it, or it is a new record stored under
    //   the key typed, or numbered by its save with nothing typed in the box);
    // - New: a new record, the box naming nothing stored over a stored record (or over a new one
    //   that takes no key typed) and the user agreeing to "... holds no <kind> ! Save <what> as a
    //   new <kind> ?";
    // - Nothing: the box names no record, names another stored record ("... holds another
    //   <kind>, so <what> was not saved."), or the question was answered No. The user was told.
    enum class SaveAs { Shown, New, Nothing };
    SaveAs Target();

    // The refusal of a save over the record as another station changed (or deleted) it since it
    // was loaded: asks "<refusal>" with Yes and No, No the default. True at Yes, when the form
    // shows the stored record; at No everything typed stays on screen and nothing was stored.
    bool TakeStored(const QString& refusal);
    // The save found the record on screen deleted by another station since it was loaded: asks
    // SaveAsNewQuestion(key), No the default. True at Yes, when the form stores it as a new
    // record; at No nothing was stored and everything typed stays.
    bool StoreAgain(const QString& key);

    // The messages Target gives.
    QString HoldsAnother(const QString& key) const;
    QString SaveAsNewQuestion(const QString& key) const;

    // The values of plain controls as compared: their texts, a check box as "1" or "0", a list
    // of tick lines as a "1"/"0" a line.
    static QStringList ValuesOf(const std::vector<QWidget*>& controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The focus left box for another control of the form.
    bool leftForTheForm(const QWidget* box, const QEvent* event) const;
    // Asks through the modal seam unless a question, a menu or a list is up already (false then).
    bool ask(const QString& question, int flags, int& answer);

    QPointer<QWidget> m_form;
    RecordWords m_words;
    std::function<QStringList()> m_values;
    QPointer<QWidget> m_keyBox;
    KeyRule m_rule;
    std::function<void(const QString&)> m_lookUp;
    std::function<bool()> m_save;
    std::vector<std::pair<QPointer<QWidget>, QString>> m_references; // reference boxes, captions
    QStringList m_remembered;
    QString m_key;
    QString m_newKey; // the key box's text for a new record, as typed for it
    bool m_asking = false; // a question is up: nothing else asks
    bool m_busy = false; // the key box's look-up, or the save of the close question, runs
    bool m_hidden = false; // the form was shown and is hidden now (closing)
};

// Whether the focus box lost (event, its FocusOut) went to another control of form: not to
// another window, a popup (the box's own list among them), the menu bar, or a part of the box.
bool LeftForAnotherControl(const QWidget* form, const QWidget* box, const QEvent* event);

// The same question where no record on screen asks it (a list's save, titled by the caller):
// "... Load the stored details again?" with Yes and No, No the default; true at Yes.
bool TakeStored(const QString& refusal, const QString& title);

} // namespace core
