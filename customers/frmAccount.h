// Customer on Account: every customer with a tick box that is its Account flag, in three views
// (on account, not on account, both). A tick or untick is written at once; the list is only
// rebuilt when a view is chosen.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace customers {

class frmAccount : public QWidget {
    Q_OBJECT
public:
    explicit frmAccount(QWidget* parent = nullptr);

    enum Column { colTick,
                  colRef,
                  colCompany,
                  colContact,
                  colAddress,
                  colCount };

    QRadioButton* optOnAcc;
    QRadioButton* optNonAcc;
    QRadioButton* optBoth;
    QTreeWidget* lvw;
    QLabel* lblCount;
    QPushButton* cmdClose;

    // Lists the customers of the view chosen.
    void ListAccountCustomers();

private:
    void ticked(QTreeWidgetItem* line, int column);
    bool m_filling = false;
};

// Opens the form as a child window of the main window.
void ShowAccountForm();

} // namespace customers
