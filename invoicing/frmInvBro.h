// Browse Invoiced Tickets: the lines of invoices, one row per ticket line, filtered by a first
// invoice number, an account, an earliest invoice date, and whether paid invoices and the house
// account's are included; "De Inv" takes the highlighted ticket off its invoice (invtickets.h).
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class FlatList;
class ListFill;
}

namespace invoicing {

class frmInvBro : public QDialog {
    Q_OBJECT
public:
    explicit frmInvBro(QWidget* owner = nullptr);

    QLineEdit* txtInv;
    QCheckBox* chkHo;
    QCheckBox* chkPaid;
    QComboBox* cboAcc;
    QLineEdit* txtDt;
    QPushButton* cmdDt;
    QPushButton* cmdView;
    QPushButton* cmdRInv;
    core::FlatList* lvw;
    QLabel* lblResults;
    QPushButton* cmdExit;

    // Lists the tickets of the filter: the first rows at once, the rest while the window answers.
    void LoadInvTickets();
    // Rows still going into the list.
    bool filling() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int r) override;

private:
    void cmdDt_Click();
    void cmdRInv_Click();

    core::ListFill* m_fill = nullptr;
};

} // namespace invoicing
