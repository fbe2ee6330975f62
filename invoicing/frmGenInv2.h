// Generate Invoices: sales orders invoiced in batches. The user picks the period, the invoice
// date, credit-account or house customers, one customer, one invoice per order or not, whether to
// leave out paid orders and whether to make a dummy run; Generate runs the chosen generator and
// appends its report to the run log GenInv.Log of the company data folder, which the form loads
// when it opens and writes back when it is closed with Close after a run. Close also stores the
// choices changed on screen for the next opening, at any station.
#pragma once

#include "invoicing/runform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace invoicing {

class frmGenInv2 : public RunForm, public core::PeriodBox {
    Q_OBJECT
public:
    explicit frmGenInv2(QWidget* owner = nullptr);

    QRadioButton* optTrade;
    QRadioButton* optHouse;
    QLabel* lblRef;
    QComboBox* cboRef;
    QCheckBox* chkExclPaid;
    QCheckBox* chkDummyR;
    QCheckBox* chkInvPerTkt;
    QLineEdit* txtInvDt;
    QPushButton* cmdInvDt;
    QPushButton* cmdDel;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;
    QLabel* lblStatus;

private:
    void EnableCustomerFilter();
    void cmdRun_Click();
    void cmdExit_Click() override;
    // The settings as stored, shown (at opening, or when the stored ones are asked for).
    void showSettings();
};

} // namespace invoicing
