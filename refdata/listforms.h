// What the reference list forms share: the opening steps, ClearEntryFields, the leading-number
// rule, the blue "Saved!" label with its timer, and the list pattern (a list of every row over a
// row of entry fields, Modify / Save / Delete / Cancel) that frmSkipsTypes, frmLorry and
// frmDisposalSite are built on.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>


class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace db { class Recordset; }

namespace refdata {

// The number a text starts with, leading blanks ignored; 0 when it starts with none.
double LeadingNumber(const QString& text);
// The same, as a whole number clamped to 32 bits (what the No boxes and keys hold).
int LeadingWhole(const QString& text);

// Opening steps of every reference form: help topic from the form name, "<title>: <caption>".
void OpenRefForm(QWidget* form, const QString& formName, const QString& caption);

// Every text box emptied, every editable combo's text emptied (drop-down lists keep their
// pick), every check box unticked, every date box set to today at 00:00.
void ClearEntryFields(QWidget* form);

// A button of a form's button row: named, captioned, never the default button, with its tip.
QPushButton* RefButton(QWidget* parent, const char* name, const QString& caption, const QString& tip = QString());

// The text of a column of the current row; "" for Null or a missing column.
QString ColumnText(db::Recordset& rs, const QString& column);

// Runs fn whenever w loses the keyboard focus (the BASIC LostFocus).
void OnLostFocus(QWidget* w, std::function<void()> fn);
// Runs fn whenever w gets the keyboard focus (GotFocus).
void OnGotFocus(QWidget* w, std::function<void()> fn);

// The label "lblSaved" ("Saved!" in blue, hidden) and the timer "tmr" of a form. show() shows
// the label and starts the timer; the first tick hides the label and stops the timer. The
// delay is the timer's interval (10 s); tests shorten it through setDelay or tmr's interval.
class SavedNotice {
public:
    explicit SavedNotice(QWidget* form);
    void show();
    void stop();
    void setDelay(int ms);
    QLabel* label() const { return m_label; }
    QTimer* timer() const { return m_timer; }

private:
    QLabel* m_label;
    QTimer* m_timer;
};

// The list pattern. The list "lvw" shows one line per row; column 0 of every line holds its
// row's key (Qt::UserRole). Subclasses build the entry fields and the buttons and connect them
// to the slots below; the pattern keeps the mode and talks to the table.
class ListForm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Modify };
    Mode mode() const { return m_mode; }
    QTreeWidget* lvw;

    // The key a line remembers.
    static int KeyOf(const QTreeWidgetItem* line);

protected:
    ListForm(QWidget* owner, const QString& formName, const QString& table, const QString& keyColumn);

    // The list's query, read into lines in its order.
    void fillList(const QString& sql);
    QTreeWidgetItem* selectedLine() const;

    // Copies a line into the (cleared) entry fields and moves the focus.
    virtual void copyLineToFields(QTreeWidgetItem* line) = 0;
    // Writes the entry fields into the row being added or edited.
    virtual void writeRow(db::Recordset& rs) = 0;
    // Fills a line from a row read from the table (opening) ...
    virtual void fillLineFromRow(QTreeWidgetItem* line, db::Recordset& rs) = 0;
    // ... and after a save, before the entry fields are cleared (by default from the row).
    virtual void fillLineAfterSave(QTreeWidgetItem* line, db::Recordset& rs, bool isNew);
    virtual QString deleteQuestion(QTreeWidgetItem* line) const = 0;
    // After every save and delete (frmLorry rebuilds Lorries2).
    virtual void afterChange() {}

    // The form's layout: the list over the entry fields' grid over the button row.
    void layOut(QGridLayout* grid, std::initializer_list<QPushButton*> buttons);
    // Connects the four list buttons and Close; Cancel then gives focusAfterCancel (if any) the focus.
    void wireButtons(QPushButton* cmdModify, QPushButton* cmdSave, QPushButton* cmdDelete, QPushButton* cmdCancel,
                     QPushButton* cmdClose, QWidget* focusAfterCancel = nullptr);

    void modify();          // cmdNew / cmdModify
    void save();            // cmdSave
    void deleteLine();      // cmdDelete
    void cancel();          // cmdCancel

private:
    QString m_table;
    QString m_key;
    Mode m_mode = Mode::New;
    QTreeWidgetItem* m_modLine = nullptr;   // the line whose row is in the entry fields
};

// The number-and-reference pattern: the No box "cboNo" (the rows' ID numbers, editable) and
// the Ref box "cboRef" (their references, each entry carrying its row's ID) pick one row at a
// time; the other fields show it. New rows take their number from the table's counter.
class NumberRefForm : public QDialog {
    Q_OBJECT
public:
    QComboBox* cboNo;
    QComboBox* cboRef;
    SavedNotice* saved() const { return m_saved.get(); }
    int lastNumber() const { return m_lastNo; }

protected:
    NumberRefForm(QWidget* owner, const QString& formName, const QString& table, const QString& refColumn);
    ~NumberRefForm() override;

    // Fills both boxes from the query (ordered by ID); "1" alone in the No box when it gives no
    // rows. Nothing is loaded and no box has an entry selected afterwards.
    void fillBoxes(const QString& sql);
    // Selects an entry of the No box, which loads its row as a change of the box does.
    void selectNo(int index);
    // Puts a number into the No box (its entry when it has one), which loads the row.
    void setNo(int number);
    // The number the No box's text starts with.
    int numberInBox() const;
    void setLastNumber(int n) { m_lastNo = n; }

    // The grid's first rows: No with the saved label, Ref, then Desc across two columns.
    QGridLayout* numberRefGrid(QLineEdit* txtDesc);
    // The form's layout: the grid over the button row (pushed right when stretch is set).
    void layOut(QGridLayout* grid, std::initializer_list<QPushButton*> buttons, bool stretch);

    // Copies the row's columns into the fields (absent columns as "").
    virtual void showRow(db::Recordset& rs) = 0;
    // Writes the fields into the row being added or edited.
    virtual void writeRow(db::Recordset& rs) = 0;

    // Adds a row from the fields (its ID from the table's counter), shows the saved label,
    // appends its number to the No box and ref to the Ref box and selects the new number.
    int addRow(const QString& ref);
    // Writes the fields into the row whose ID is in the No box and shows the saved label;
    // false, and nothing said, when there is no such row.
    bool saveRow();

    void noChanged();

private:
    QString m_table;
    QString m_refColumn;
    int m_lastNo = 0;
    bool m_filling = false;
    std::unique_ptr<SavedNotice> m_saved;
};

} // namespace refdata
