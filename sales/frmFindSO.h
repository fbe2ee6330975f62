// Find Results (Sales Orders): the picker of the order finder when a search finds several
// tickets. It lists the finder's own result set; Ok or a double click leaves it on the ticket
// chosen, Close (or the window's close box) leaves it at its end.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace core {
class FlatList;
class ListFill;
}
namespace db {
class Recordset;
}

namespace sales {

class frmFindSO : public QDialog {
    Q_OBJECT
public:
    // found: the So rows of the search; searchField: the So column the search used, heading the
    // first column.
    frmFindSO(QWidget* owner, db::Recordset& found, const QString& searchField);

    QString SearchField() const { return m_searchField; }
    // Rows still to list.
    bool filling() const;

    core::FlatList* lvw;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void choose();

    db::Recordset& m_found;
    QString m_searchField;
    core::ListFill* m_fill = nullptr;
};

// Shows the picker modally over the main window on the rows found; the ticket chosen (found on
// its row), 0 when none was.
int32_t PickFoundOrder(db::Recordset& found, const QString& searchField);

} // namespace sales
