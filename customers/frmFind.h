// Find Results: the picker every customer search opens when it finds several rows. The rows come
// from the searcher's own result set; Ok or a double click leaves it on the row chosen, Close
// leaves it at its end. The supplier form uses it over Suppliers rows.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QPushButton;

namespace core {
class FlatList;
class RecordOnScreen;
class ListFill;
struct FlatRow;
}
namespace db {
class Recordset;
}

namespace customers {

class frmFind : public QDialog {
    Q_OBJECT
public:
    enum class Rows { Customers,
                      Suppliers };

    // found: the search's rows; searchField: the column the caller searched, shown as the first
    // column's heading.
    frmFind(QWidget* owner, db::Recordset& found, const QString& searchField, Rows rows = Rows::Customers);

    QString SearchField() const { return m_searchField; }
    // Rows found still going into the list.
    bool filling() const;

    core::FlatList* lvw;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void choose();

    db::Recordset& m_found;
    QString m_searchField;
    Rows m_rows;
    core::ListFill* m_fill = nullptr;
};

// Lists found in a picker's list from its first row: the first rows at once, the rest while the
// picker answers (core::ListFill); line makes a row of the list from the current row, and the first row
// is made current unless firstCurrent is false. The picker closed without a choice leaves found
// at its end, however far the listing had got.
core::ListFill* ListFoundRows(QDialog* picker, core::FlatList* list, db::Recordset& found,
                              const std::function<core::FlatRow(db::Recordset&)>& line, bool firstCurrent = true);

// Shows the picker modally over the main window on the rows found; true when the user chose a
// row (found is on it), false when the picker was closed (found at its end).
bool PickFindResult(db::Recordset& found, const QString& searchField, frmFind::Rows rows = frmFind::Rows::Customers);

// Whether the text typed into the box searched is all the form shows otherwise than its record
// was shown (a search typed into an empty form): a find then replaces no typing. False for a box
// that is no part of the record (the reference box).
bool OnlySearchTyped(const core::RecordOnScreen& shown, QWidget* searched);

} // namespace customers
