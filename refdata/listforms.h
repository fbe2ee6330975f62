// What the reference list forms share: the opening steps, ClearEntryFields, the leading whole
// number, the blue "Saved!" label with its timer, and the two patterns: the list pattern (a list
// of every row over a row of entry fields, Modify / Save / Delete / Cancel) that frmSkipsTypes,
// frmLorry and frmDisposalSite are built on, and the number-and-reference pattern of frmTareW,
// frmWaste and frmWStn. Each form edits the typed record of its table (refdata/refrecords.h),
// whose one declaration loads the row, binds the entry fields, checks the number boxes, writes
// the row and shows what was stored. A form reads and writes the company database it is given
// (the program's, *gDB, as the menus open them).
#pragma once

#include "core/formkit.h"
#include "core/recordform.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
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

namespace core {
class RecordOnScreen;
}

namespace db {
class Database;
class Recordset;
}

namespace refdata {

// The whole number a text starts with, leading blanks ignored, clamped to 32 bits; 0 when it
// starts with none. A setting's number; a box that names a row reads by the ticket boxes' rule.
int LeadingWhole(const QString& text);

// Opening steps of every reference form: help topic from the form name, "<title>: <caption>".
void OpenRefForm(QWidget* form, const QString& formName, const QString& caption);

// Every text box emptied, every editable combo's text emptied (drop-down lists keep their
// pick), every check box unticked, every date box set to today at 00:00.
void ClearEntryFields(QWidget* form);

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

// A form's record as the two patterns handle it without knowing its type (RecordFields).
class RowFields {
public:
    virtual ~RowFields() = default;
    // Shows the row in the entry fields.
    virtual void Show(db::Recordset& rs) const = 0;
    // Whether the fields may be saved: numbers in the number boxes, a key field filled (the
    // user is told why not, titled subject).
    virtual bool Check(const QString& subject) const = 0;
    // Writes the row being added or edited: its record as stored, the fields read over it.
    virtual void Write(db::Recordset& rs) const = 0;
    // The texts of a list line: a column that a field shows as the field shows it, any other
    // as stored.
    virtual QStringList LineTexts(db::Recordset& rs, const QStringList& columns) const = 0;
    // Each entry box takes no more than its column of the table holds.
    virtual void LimitToColumns(db::Database& d, const QString& table) const = 0;
    // The values a write stores, as it stores them (what counts as typing).
    virtual QStringList Values() const = 0;
    // The boxes where a reference or code is typed, with their captions.
    virtual std::vector<core::CheckedBox> References() const = 0;
};

// The fields of a record of type Rec bound to the form's controls by its declaration. complete
// sets what no control holds before a write; shown follows the showing of a row.
template <class Rec>
class RecordFields : public RowFields {
public:
    RecordFields(const QWidget* form, const core::RecordColumns<Rec>& columns, std::function<void(Rec&)> complete,
                 std::function<void(const Rec&)> shown)
        : m_columns(columns), m_form(form, columns), m_complete(std::move(complete)), m_shown(std::move(shown))
    {
    }

    void Show(db::Recordset& rs) const override
    {
        const Rec rec = core::ReadRecord(rs, m_columns);
        m_form.Show(rec);
        if (m_shown)
            m_shown(rec);
    }
    bool Check(const QString& subject) const override { return m_form.Check(subject); }
    void Write(db::Recordset& rs) const override
    {
        Rec rec = core::ReadRecord(rs, m_columns);
        m_form.Read(rec);
        if (m_complete)
            m_complete(rec);
        core::WriteRecord(rs, rec, m_columns);
    }
    void LimitToColumns(db::Database& d, const QString& table) const override { m_form.LimitToColumns(d, table); }
    QStringList Values() const override { return m_form.Values(); }
    std::vector<core::CheckedBox> References() const override { return m_form.References(); }
    QStringList LineTexts(db::Recordset& rs, const QStringList& columns) const override
    {
        const Rec rec = core::ReadRecord(rs, m_columns);
        QStringList texts;
        for (const QString& name : columns) {
            const core::RecordColumn<Rec>* shown = nullptr;
            for (const core::RecordColumn<Rec>& c : m_columns)
                if (c.column && c.control && name.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
                    shown = &c;
            texts << (shown ? core::ShownText(rec, *shown) : ColumnText(rs, name));
        }
        return texts;
    }

private:
    const core::RecordColumns<Rec>& m_columns;
    core::RecordForm<Rec> m_form;
    std::function<void(Rec&)> m_complete;
    std::function<void(const Rec&)> m_shown;
};

// The list pattern. The list "lvw" shows one line per row; column 0 of every line holds its
// row's key (Qt::UserRole) and names it in questions. Subclasses build the entry fields and the
// buttons, bind their record and declare the list's columns, and connect the buttons to the slots
// below; the pattern keeps the mode and talks to the table. The entry fields are the record on
// screen: Modify and Cancel ask before typing not saved goes, and closing asks to save it.
class ListForm : public QDialog {
    Q_OBJECT
public:
    ~ListForm() override;

    enum class Mode { New,
                      Modify };
    Mode mode() const { return m_mode; }
    QTreeWidget* lvw;

    // The key a line remembers.
    static int KeyOf(const QTreeWidgetItem* line);

protected:
    ListForm(QWidget* owner, db::Database& d, const QString& formName, const QString& table, const QString& keyColumn);
    db::Database& database() const { return m_db; }

    // A column of the list: its heading and the table column it shows (as its entry field shows
    // it when there is one); hidden columns carry values the form needs.
    struct ListColumn {
        QString heading;
        QString column;
        bool hidden = false;
        Qt::Alignment align = Qt::AlignLeft;
    };
    void setListColumns(std::vector<ListColumn> columns);
    // Binds the entry fields (created first) to the record's declaration.
    template <class Rec>
    void bindRecord(const core::RecordColumns<Rec>& columns, std::function<void(Rec&)> complete = {},
                    std::function<void(const Rec&)> shown = {})
    {
        m_fields = std::make_unique<RecordFields<Rec>>(this, columns, std::move(complete), std::move(shown));
        m_fields->LimitToColumns(m_db, m_table);
        watchRecord();
    }

    // The list's query, read into lines in its order; the columns are then fitted. The empty
    // entry fields are then the record on screen (a new one).
    void fillList(const QString& sql);
    QTreeWidgetItem* selectedLine() const;

    // Where the focus goes after a line's row is shown in the entry fields.
    virtual void focusFirstField() = 0;
    virtual QString deleteQuestion(QTreeWidgetItem* line) const = 0;
    // Inside the save's or delete's transaction (frmLorry rebuilds Lorries2).
    virtual void afterChange() {}
    // The caption messages are titled with ("Skip Types").
    virtual QString subject() const = 0;
    // What one row is, in questions ("skip type").
    virtual QString kind() const = 0;
    // What a save stores besides the bound fields, as it stores it.
    virtual QStringList otherValues() const { return {}; }
    // The check of what a save stores besides the bound fields: false, the user told, refuses it.
    virtual bool checkOthers() const { return true; }

    // The form's layout: the list over the entry fields' grid over the button row.
    void layOut(QGridLayout* grid, std::initializer_list<QPushButton*> buttons);
    // Connects the four list buttons and Close; Cancel then gives focusAfterCancel (if any) the focus.
    void wireButtons(QPushButton* cmdModify, QPushButton* cmdSave, QPushButton* cmdDelete, QPushButton* cmdCancel,
                     QPushButton* cmdClose, QWidget* focusAfterCancel = nullptr);

    void modify(); // cmdNew / cmdModify
    bool save(); // cmdSave: true when the fields were saved (or held nothing to save)
    void deleteLine(); // cmdDelete
    bool cancel(); // cmdCancel: true when the fields were emptied

    // Fills a line from a stored row.
    void fillLine(QTreeWidgetItem* line, db::Recordset& rs);

private:
    void watchRecord();
    // The entry fields emptied: a new record, mode New.
    void clearFields();
    // The line's row as stored in the entry fields, as the record on screen (mode Modify).
    void showRow(QTreeWidgetItem* line);

    db::Database& m_db;
    QString m_table;
    QString m_key;
    Mode m_mode = Mode::New;
    QTreeWidgetItem* m_modLine = nullptr; // the line whose row is in the entry fields
    std::vector<ListColumn> m_columns;
    std::unique_ptr<RowFields> m_fields;
    std::unique_ptr<core::RecordOnScreen> m_shown;
    QString m_stamp; // the row in the entry fields as it was read (a save finds it so, or refuses)
};

// The number-and-reference pattern: the No box "cboNo" (the rows' ID numbers, editable) and
// the Ref box "cboRef" (their references, each entry carrying its row's ID) pick one row at a
// time; the other fields show it. New rows take their number from the table's counter. The row
// shown is the record on screen, keyed by the No box: with nothing typed a number loads at each
// key; with typing not saved, leaving the box or a pick asks first, and closing asks to save it.
class NumberRefForm : public QDialog {
    Q_OBJECT
public:
    QComboBox* cboNo;
    QComboBox* cboRef;
    SavedNotice* saved() const { return m_saved.get(); }
    int lastNumber() const { return m_lastNo; }

protected:
    NumberRefForm(QWidget* owner, db::Database& d, const QString& formName, const QString& table,
                  const QString& refColumn);
    db::Database& database() const { return m_db; }
    ~NumberRefForm() override;

    // Fills both boxes from the query (ordered by ID); "1" alone in the No box when it gives no
    // rows. Nothing is loaded and no box has an entry selected afterwards.
    void fillBoxes(const QString& sql);
    // Selects an entry of the No box, which loads its row as a change of the box does.
    void selectNo(int index);
    // The row the No box names, read as a ticket box is (core::WholeTicketNumber): 0 for an
    // empty box or text that is no whole number.
    int numberInBox() const;
    void setLastNumber(int n) { m_lastNo = n; }

    // The grid's first rows: No with the saved label, Ref, then Desc across two columns.
    QGridLayout* numberRefGrid(QLineEdit* txtDesc);
    // The form's layout: the grid over the button row (pushed right when stretch is set).
    void layOut(QGridLayout* grid, std::initializer_list<QPushButton*> buttons, bool stretch);

    // Binds the Ref box and the other fields (created first) to the record's declaration.
    template <class Rec>
    void bindRecord(const core::RecordColumns<Rec>& columns)
    {
        m_fields = std::make_unique<RecordFields<Rec>>(this, columns, nullptr, nullptr);
        m_fields->LimitToColumns(m_db, m_table);
        watchRecord();
    }
    virtual QString subject() const = 0;
    // What one row is, in questions ("tare weight").
    virtual QString kind() const = 0;

    // A pick in the Ref box: whether it differs from the previous one (by default, its number
    // from the last number handled), and the number of the row it names (0 for none).
    virtual bool pickDiffers(int index) const;
    virtual int rowOfPick(int index) const;
    // The last reference picked that was taken ("" when the form opens).
    QString lastRef() const { return m_lastRef; }

    // Adds a row from the fields (its ID from the table's counter), shows the saved label,
    // appends its number to the No box and its stored reference to the Ref box and selects the
    // new number, showing the stored row. 0 when the fields cannot be saved (told why).
    int addRow();
    // Writes the fields into the row on screen when the No box names it, shows what was stored
    // and the saved label; a row unchanged is not written. False after telling why when the box
    // holds no whole number, names no row or another row, the row was deleted by another station,
    // or the fields cannot be saved.
    bool saveRow();
    // Empties every box, the No box included, once typing not saved may go; false at No.
    bool clearRecord();

private:
    void watchRecord();
    void noChanged();
    void refActivated(int index);
    // The row of number n over the record on screen, after the question where typing would go.
    void lookUp(int n);
    // Shows the stored row (read as rs) with its number in the No box, as the record on screen.
    void showStored(int n, db::Recordset& rs);
    void remember();
    std::unique_ptr<db::Recordset> row(int n) const;

    db::Database& m_db;
    QString m_table;
    QString m_refColumn;
    int m_lastNo = 0;
    QString m_lastRef;
    QString m_refTyped; // the Ref box's text as typed or shown (a pick puts an entry's over it)
    bool m_filling = false;
    QString m_stamp; // the row on screen as it was read (a save finds it so, or refuses)
    std::unique_ptr<SavedNotice> m_saved;
    std::unique_ptr<RowFields> m_fields;
    std::unique_ptr<core::RecordOnScreen> m_shown;
};

} // namespace refdata
