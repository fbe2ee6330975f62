// Generate Invoices for Weighbridge Tickets: the tickets of customer partners not yet invoiced,
// of a date range and a direction, optionally of one partner, become one invoice per direction
// and partner. The run log GenTipInv.Log of the company data folder is loaded when the form
// opens and written back by Close after a run that found tickets.
#pragma once

#include "invoicing/runform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace invoicing {

class frmGenTInv : public RunForm, public core::PeriodBox {
    Q_OBJECT
public:
    explicit frmGenTInv(QWidget* owner = nullptr);

    QRadioButton* optIn;
    QRadioButton* optOut;
    QRadioButton* optBoth;
    QLabel* lblRef;
    QComboBox* cboRef;
    QCheckBox* chkDummyR;
    QPushButton* cmdHelp;
    QPushButton* cmdDel;
    QPushButton* cmdExit;

private:
    void optIn_Click();
    void optOut_Click();
    void optBoth_Click();
    void LoadPartnerList(const QString& direction);
    void cmdRun_Click();
    void cmdExit_Click() override;
    // The settings as stored, shown (at opening, or when the stored ones are asked for).
    void showSettings();
    // The direction as stored: "1" In, "2" Out, "3" Both.
    QString typeText() const;
    // The settings changed on screen and the log after a run; false when refused.
    bool SaveTipInvSettings();

    int m_direction = 0; // 1 In, 2 Out, 3 Both
};

} // namespace invoicing
