// Customer on Account: every customer with a tick box that is its Account flag, in three views
// (on account, not on account, both). A tick or untick is written at once; the list is only
// rebuilt when a view is chosen. The list fills while the window answers; Esc stops it.
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;

namespace core {
class FlatList;
class ListFill;
}

namespace customers {

class AccountListing;

class frmAccount : public QWidget {
    Q_OBJECT
public:
    explicit frmAccount(QWidget* parent = nullptr);
    ~frmAccount() override;

    enum Column { colTick,
                  colRef,
                  colCompany,
                  colContact,
                  colAddress,
                  colCount };

    QRadioButton* optOnAcc;
    QRadioButton* optNonAcc;
    QRadioButton* optBoth;
    core::FlatList* lvw;
    QLabel* lblCount;
    QPushButton* cmdClose;

    // Lists the customers of the view chosen: the first at once, the rest while the window
    // answers.
    void ListAccountCustomers();
    // Customers still to list.
    bool Filling() const { return m_listing != nullptr; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ticked(int row);
    core::ListFill* m_fill = nullptr;
    std::unique_ptr<AccountListing> m_listing;
};

// Opens the form as a child window of the main window.
void ShowAccountForm();

} // namespace customers
