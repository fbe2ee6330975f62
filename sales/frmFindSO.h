// Find Results (Sales Orders): the picker of the order finder when a search finds several
// tickets. It lists the shared result set gFindRs (customers/custdata.h); Ok or a double click
// leaves gFindRs on the ticket chosen, Close (or the window's close box) leaves it at its end.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace sales {

class frmFindSO : public QDialog {
    Q_OBJECT
public:
    // searchField: the So column the search used, heading the first column.
    frmFindSO(QWidget* owner, const QString& searchField);

    QString SearchField() const { return m_searchField; }

    QTreeWidget* lvw;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void choose();

    QString m_searchField;
};

// Shows the picker modally over the main window on gFindRs; the ticket chosen (gFindRs on its
// row), 0 when none was.
int32_t PickFoundOrder(const QString& searchField);

} // namespace sales
