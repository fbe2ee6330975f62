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

} // namespace core
