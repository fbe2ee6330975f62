// Invoice Account Tickets: account customers invoiced one invoice each for a period, as Generate
// Invoices does, with each invoice's lines in order of the orders' delivery postcode and address.
// Its runs go to the run log GenInv.Log that Generate Invoices keeps too.
#pragma once

#include "invoicing/runform.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace invoicing {

class frmGenInv3 : public RunForm, public core::PeriodBox {
    Q_OBJECT
public:
    explicit frmGenInv3(QWidget* owner = nullptr);

    QLabel* lblRef;
    QComboBox* cboRef;
    QCheckBox* chkExclPaid;
    QCheckBox* chkDummyR;
    QLineEdit* txtInvDt;
    QPushButton* cmdInvDt;
    QPushButton* cmdDel;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;

private:
    void InvoiceAccountOrdersByDelivery();
    void cmdExit_Click() override;
    // The period as stored, shown (at opening, or when the stored one is asked for).
    void showSettings();
    // The period changed on screen and the log after a run; false when refused.
    bool SaveAccTicketSettings();
};

} // namespace invoicing
