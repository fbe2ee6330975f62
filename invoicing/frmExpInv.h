// Export Invoices: the invoices of a number range, new ones only or all of them again, written
// into the accounts package's import file and marked exported. Each run is added to the run log
// ExpInv.Log of the company data folder, which the form loads when it opens and writes back when
// it is closed after a run, by its Close button or its close box. The export file and the options
// changed on screen are stored for every station, at Export and at Close.
#pragma once

#include "invoicing/runform.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace invoicing {

class frmExpInv : public RunForm {
    Q_OBJECT
public:
    explicit frmExpInv(QWidget* owner = nullptr);

    QLineEdit* txtInvFrom;
    QLineEdit* txtInvTo;
    QRadioButton* optPrnNEW;
    QRadioButton* optPrnReprint;
    QLabel* lblLInvNo;
    QLabel* lblHInvNo;
    QLineEdit* txtFilename;
    QPushButton* cmdBrowse;
    QPushButton* cmdDel;
    QCheckBox* chkExpPayments;
    QCheckBox* chkLumpSum;
    QLabel* lblStatus;
    QPushButton* cmdHelp;
    QPushButton* cmdCancel;
    QPushButton* cmdExit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // The options and the export file as stored, shown (at opening, or when the stored ones are
    // asked for).
    void showOptions();
    void showExportFile();
    void GetExpInvRange(bool forced);
    void ExportInvoices();
    void cmdRun_Click();
    void cmdDel_Click();
    void cmdBrowse_Click();
    void cmdExit_Click() override;
    void SetRunning(bool running) override;

    core::SettingsOnScreen m_exportFile; // stored at each Export, the options at Close
    bool m_cancel = false;
    int32_t m_lowest = 0;
    int32_t m_highest = 0;
};

} // namespace invoicing
