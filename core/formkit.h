// What every form is built from: the control makers, the dialog frame, column sizing, Confirm(),
// the number-box rules and the texts of controls (a record's binding to its controls is
// core/recordform.h).
//
// Number boxes follow one convention: a money box is read through ValMoney ("£", "$" and
// thousands separators ignored), a weight with its "," removed, any other number by the
// leading-number rule. Text that does not start with a number (after those characters and
// blanks are removed) is refused with a message naming the field; an empty box is 0.
#pragma once

#include "core/fieldkind.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QGridLayout;
class QIcon;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QPushButton;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace db {
class Recordset;
}
namespace vb {
class Variant;
}

namespace core {

// ---- Control makers ---------------------------------------------------------------------------

// A text box named name; maxLength 0 leaves the length open. A line break pasted into it
// becomes a space and other control characters are left out.
QLineEdit* MakeTextBox(QWidget* parent, const QString& name, int maxLength = 0, const QString& tip = QString());
// A right-aligned box for a number.
QLineEdit* MakeNumberBox(QWidget* parent, const QString& name, const QString& tip = QString());
// A grey box that shows a value and takes no typing.
QLineEdit* MakeShowBox(QWidget* parent, const QString& name, const QString& tip = QString());
// Gives a box the button-face colour (disabled or shown-only boxes).
void MakeGrey(QWidget* box);
// An editable combo that never adds what is typed to its list.
QComboBox* MakeComboBox(QWidget* parent, const QString& name, const QString& tip = QString(), int maxLength = 0);
// A drop-down list to choose from, without typing.
QComboBox* MakeListBox(QWidget* parent, const QString& name, const QString& tip = QString());
QCheckBox* MakeCheckBox(QWidget* parent, const QString& name, const QString& caption = QString(),
                        const QString& tip = QString());
// A button that Enter in a box never presses.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QString& tip = QString());
QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& name = QString());
// A run log: plain text in a fixed-width font, lines never wrapped, so columns line up.
QPlainTextEdit* MakeLogBox(QWidget* parent, const QString& name);
// The caption of a field that Find searches: dark blue (and bold where the form says so).
QLabel* MakeSearchedLabel(QWidget* parent, const QString& text, bool bold);
// Up-down arrows beside a number box: each click moves its number by 1 within min..max. The
// result holds the box and the arrows.
QWidget* MakeUpDownBox(QLineEdit* box, int min, int max);

// A label whose text comes and goes ("Saved!", "20 %"): it keeps the room of the widest of
// texts while hidden or short, so nothing beside it moves.
void ReserveLabelSpace(QLabel* label, const QStringList& texts);

// ---- Period and output boxes -------------------------------------------------------------------

// The date picker over the main window, opening on the box's date (today when it holds none); the
// box takes the pick. A cancelled pick empties the box with emptyOnCancel, else keeps it.
void PickDate(QLineEdit* box, bool emptyOnCancel = false);

struct PeriodOptions {
    QString from = QStringLiteral("txtFrom");
    QString to = QStringLiteral("txtTo");
    QString fromTip; // the boxes' tips
    QString toTip;
    QString pickTip; // the "..." buttons' tip
    QString fromLabel; // the captions' names, where the form names them
    QString toLabel;
    bool emptyOnCancel = false;

    PeriodOptions& Names(const QString& fromName, const QString& toName)
    {
        from = fromName;
        to = toName;
        return *this;
    }
    PeriodOptions& Tips(const QString& fromBox, const QString& toBox, const QString& pick = QString())
    {
        fromTip = fromBox;
        toTip = toBox;
        pickTip = pick;
        return *this;
    }
    PeriodOptions& Labels(const QString& fromName, const QString& toName)
    {
        fromLabel = fromName;
        toLabel = toName;
        return *this;
    }
    PeriodOptions& EmptyOnCancel()
    {
        emptyOnCancel = true;
        return *this;
    }
};

// The From / To boxes of a report or run form: date boxes of ten characters captioned "From:"
// and "To:", each with its "..." button (cmdDFrLUp, cmdDToLUp) opening the picker on it. A form
// derives from it, so its code and tests reach the controls by the names they always had.
struct PeriodBox {
    QLineEdit* txtFrom = nullptr;
    QPushButton* cmdDFrLUp = nullptr;
    QLineEdit* txtTo = nullptr;
    QPushButton* cmdDToLUp = nullptr;
    QLabel* lblPeriodFrom = nullptr;
    QLabel* lblPeriodTo = nullptr;

    void MakePeriodBox(QWidget* parent, const PeriodOptions& options = {});
    // Caption, box and button of From, then of To, from the cell row, col: side by side on one
    // row, or with twoRows To under From.
    void AddPeriodTo(QGridLayout* grid, int row, int col = 0, bool twoRows = false) const;
};

// The printer list (cboPrinter) and the Preview box (chkPreview) of a report form, which derives
// from it as from PeriodBox.
struct OutputBox {
    QComboBox* cboPrinter = nullptr;
    QCheckBox* chkPreview = nullptr;

    void MakeOutputBox(QWidget* parent, const QString& previewCaption = QStringLiteral("Preview"),
                       const QString& printerTip = QString(), const QString& previewTip = QString());
};

// ---- Windows ----------------------------------------------------------------------------------

// The program's icon, shown by the main window and every window it opens.
QIcon ProgramIcon();
// A dialog of fixed size: its layout decides the size, and the frame offers only the close box.
void MakeFixedDialog(QDialog* dialog);
// Makes a window wide enough for its title to be read in its frame (set the title first).
void ReserveTitleSpace(QWidget* window);
// Centres a top-level window on its owner when the owner is on screen, else on the screen.
void CentreWindow(QWidget* window);
// Closes a form: the main window's child frame that holds it when it has one, else the form.
void CloseForm(QWidget* form);

// A picker dialog's body: the list of rows to choose from (lvw: one level, never edited in
// place) and under it, right-aligned, the choose button (the default, so Enter chooses) and the
// close button. A double-click on a row makes it current and presses the choose button. The
// dialog gets its fixed frame; the caller connects the buttons, fills the list and calls
// ShowFirstPick.
struct PickListOptions {
    QString okName = QStringLiteral("cmdOK");
    QString okCaption = QStringLiteral("&Ok");
    QString cancelCaption = QStringLiteral("C&lose");
    int minWidthTwips = 7500;
};
class FlatList;
template <class List>
struct PickOf {
    List* lvw = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};
using PickList = PickOf<QTreeWidget>;
using FlatPickList = PickOf<FlatList>;
PickList MakePickList(QDialog* dialog, const QStringList& headings, const PickListOptions& options = {});
// The same over a list that may hold a firm's whole history.
FlatPickList MakeFlatPickList(QDialog* dialog, const QStringList& headings, const PickListOptions& options = {});
// After the list is filled: the first row current (when there is one) and the columns fitted.
void ShowFirstPick(QTreeView* list);

// Sizes the columns of a report list to their contents (heading included): before the window is
// laid out the list asks for that room (up to two thirds of the screen); once shown, and again
// whenever it is resized, the columns share the list's width, the widest giving up room first;
// cut texts show their start. Call again after the lines change.
void FitColumns(QTreeView* list);

// A Yes/No question through the modal seam, titled "<application title>" or
// "<application title>: <subject>"; true for Yes. defaultNo makes No the default button.
bool Confirm(const QString& question, const QString& subject = QString(), bool defaultNo = false);

// ---- Number boxes -----------------------------------------------------------------------------


// The number a box holds under the kind's rule; nullopt when the text holds no number at all.
// An empty (or blank) box is 0.
std::optional<double> BoxNumber(const QString& text, FieldKind kind);
// As BoxNumber; when refused, a message naming the field says so (titled "<title>: <subject>")
// and the box gets the focus.
std::optional<double> CheckedBoxNumber(QWidget* box, const QString& text, FieldKind kind, const QString& field,
                                       const QString& subject = QString());
// The message a refused box gives.
QString NotANumberMessage(const QString& field, const QString& text);

// ---- Control texts ----------------------------------------------------------------------------

// The text of a control as a form reads it: one line for a one-line box, line breaks and
// tabs kept for a box of several lines, other control characters left out.
QString ControlText(const QWidget* control);
// Puts text into a control as a form shows it (caret at the start).
void SetControlText(QWidget* control, const QString& text);

// ---- The record on screen ---------------------------------------------------------------------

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
    // The record on screen is the stored one of that key ("" for a new record).
    void RememberKey(const QString& key) { m_key = key; }
    // True when a value a save stores shows something else than when last remembered.
    bool Changed() const;
    // The key of the record on screen ("" for a new one).
    QString ShownKey() const { return m_key; }
    // The key box shows the record's key again.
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
    // - Shown: the record on screen (its key box names it, or it is a new record);
    // - New: a new record, the box naming nothing stored over a stored record and the user
    //   agreeing to "... holds no <kind> ! Save <what> as a new <kind> ?";
    // - Nothing: the box names no record, names another stored record ("... holds another
    //   <kind>, so <what> was not saved."), or the question was answered No. The user was told.
    enum class SaveAs { Shown, New, Nothing };
    SaveAs Target();

    // The messages Target gives.
    QString HoldsAnother(const QString& key) const;
    QString SaveAsNewQuestion(const QString& key) const;

    // The values of plain controls as compared: their texts, a check box as "1" or "0", a list
    // of tick lines as a "1"/"0" a line.
    static QStringList ValuesOf(const std::vector<QWidget*>& controls);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool leftForTheForm(const QEvent* event) const;
    // Asks through the modal seam unless a question is up already (false then).
    bool ask(const QString& question, int flags, int& answer);

    QPointer<QWidget> m_form;
    RecordWords m_words;
    std::function<QStringList()> m_values;
    QPointer<QWidget> m_keyBox;
    KeyRule m_rule;
    std::function<void(const QString&)> m_lookUp;
    std::function<bool()> m_save;
    QStringList m_remembered;
    QString m_key;
    bool m_asking = false; // a question is up: nothing else asks
    bool m_busy = false; // the key box's look-up, or the save of the close question, runs
    bool m_hidden = false; // the form was shown and is hidden now (closing)
};

} // namespace core
