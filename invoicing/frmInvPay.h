// Pay Invoices: the invoices of a date and account range with what is still owed on each; the
// ticked ones are marked paid in full (payments.h). A child window of the main window, one
// shared instance.
#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace core {
class FlatList;
class ListFill;
}

namespace invoicing {

class frmInvPay : public QWidget {
    Q_OBJECT
public:
    explicit frmInvPay(QWidget* parent = nullptr);

    // The shared instance, made when there is none, shown as a child of the main window.
    static frmInvPay* Show();

    QDateEdit* dtFrom;
    QDateEdit* dtTo;
    QComboBox* cboACFrom;
    QComboBox* cboACTo;
    QCheckBox* chkShowPaid;
    QPushButton* cmdList;
    QPushButton* cmdClear;
    QPushButton* cmdMark;
    QCheckBox* chkRefresh;
    core::FlatList* lvw;
    QPushButton* cmdAll;
    QPushButton* cmdSwap;
    QPushButton* cmdNone;
    QLabel* lblResults;
    QPushButton* cmdExit;

    // Lists the invoices of the range: the first rows at once, the rest while the window answers.
    void LoadPayInvList();
    void ShowSelCount();
    // Rows still going into the list.
    bool filling() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillAccounts();
    void setDates();
    void cmdMark_Click();
    bool isPaid(int row) const;

    core::ListFill* m_fill = nullptr;
};

} // namespace invoicing
