// Find Results: the picker every customer search opens when it finds several rows. The rows come
// from the shared result set gFindRs (customers/custdata.h); Ok or a double click leaves gFindRs
// on the row chosen, Close leaves it at its end. The supplier form uses it over Suppliers rows.
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace customers {

class frmFind : public QDialog {
    Q_OBJECT
public:
    enum class Rows { Customers,
                      Suppliers };

    // searchField: the column the caller searched, shown as the first column's heading.
    explicit frmFind(QWidget* owner, const QString& searchField, Rows rows = Rows::Customers);

    QString SearchField() const { return m_searchField; }

    QTreeWidget* lvw;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void choose();

    QString m_searchField;
    Rows m_rows;
};

// Shows the picker modally over the main window on gFindRs; true when the user chose a row
// (gFindRs is on it), false when the picker was closed (gFindRs at its end, or not set).
bool PickFindResult(const QString& searchField, frmFind::Rows rows = frmFind::Rows::Customers);

} // namespace customers
