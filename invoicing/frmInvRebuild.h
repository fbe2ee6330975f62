// Recreate an Invoice: one existing invoice generated again from its orders as they now stand,
// under its own number, for a period; the report goes to the run log InvRebuild.Log of the
// company data folder, loaded when the form opens and written back by Close after a run.
#pragma once

#include "invoicing/rebuild.h"

#include "invoicing/runform.h"

class QCheckBox;
class QComboBox;

namespace invoicing {

class frmInvRebuild : public RunForm, public core::PeriodBox {
    Q_OBJECT
public:
    explicit frmInvRebuild(QWidget* owner = nullptr);

    QLineEdit* txtInvNo;
    QPushButton* cmdInvLU;
    QComboBox* cboRef;
    QLineEdit* txtCustName;
    QCheckBox* chkDummyR;
    QLineEdit* txtInvDt;
    QPushButton* cmdInvDt;
    QPushButton* cmdDel;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;

private:
    void LoadInvoiceToRebuild();
    void cmdInvLU_Click();
    void cmdRun_Click();
    void cmdExit_Click() override;

    LoadedInvoice m_loaded;
};

} // namespace invoicing
