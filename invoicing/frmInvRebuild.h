// Recreate an Invoice: one existing invoice generated again from its orders as they now stand,
// under its own number, for a period; the report goes to the run log InvRebuild.Log of the
// company data folder, loaded when the form opens and written back by Close after a run.
#pragma once

#include "invoicing/rebuild.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace invoicing {

class frmInvRebuild : public QDialog {
    Q_OBJECT
public:
    explicit frmInvRebuild(QWidget* owner = nullptr);

    QLineEdit* txtInvNo;
    QPushButton* cmdInvLU;
    QComboBox* cboRef;
    QLineEdit* txtCustName;
    QLineEdit* txtFrom;
    QPushButton* cmdDFrLUp;
    QLineEdit* txtTo;
    QPushButton* cmdDToLUp;
    QCheckBox* chkDummyR;
    QLineEdit* txtInvDt;
    QPushButton* cmdInvDt;
    QPushButton* cmdDel;
    QLineEdit* txtDisp;
    QPushButton* cmdRun;
    QPushButton* cmdHelp;
    QPushButton* cmdExit;
    QPlainTextEdit* txtLog;

    QString logPath() const { return m_logPath; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void LoadInvoiceToRebuild();
    void cmdInvLU_Click();
    void pickDate(QLineEdit* box);
    void cmdRun_Click();
    void cmdDel_Click();
    void cmdExit_Click();
    void SaveRebuildLog();

    QString m_logPath;
    bool m_noRunYet = true;
    LoadedInvoice m_loaded;
};

} // namespace invoicing
