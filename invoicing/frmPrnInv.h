// Print Invoices: account or house (non-account) invoices of a number range, new ones only or
// printed ones too, listed with a tick each; Print prints the ticked ones through the invoice
// report file (the template), with copies and a PDF copy of each when asked, and marks them
// printed. Each run is added to the run log PrintInv.Log of the company data folder, loaded
// when the form opens and written back when it is closed after a run, by its Close button or
// its close box. The choices are kept for the whole company in the "#Global" setting
// PrnInvParams.
#pragma once

#include "core/settingsonscreen.h"
#include "invoicing/printlist.h"
#include "invoicing/runform.h"

#include <QDialog>
#include <QStringList>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace core {
class FlatList;
class ListFill;
}

namespace invoicing {

// The PDF copy of invoice number in folder: the folder (the program folder when empty) and
// "corvane-<number>.pdf", joined as given.
QString InvoicePdfPath(const QString& folder, int32_t number);

class frmPrnInv : public QDialog {
    Q_OBJECT
public:
    explicit frmPrnInv(QWidget* owner = nullptr);

    QLineEdit* txtInvFrom;
    QLineEdit* txtInvTo;
    QLineEdit* txtCopies;
    QComboBox* cboPrinter;
    QLineEdit* txtTemplate;
    QPushButton* cmdTmplBrow;
    QRadioButton* optPrnNEW;
    QRadioButton* optPrnReprint;
    QCheckBox* chkNonAcc;
    QCheckBox* chkPDF;
    QLineEdit* txtPDFOutput;
    QPushButton* cmdPDFLocBrw;
    QPushButton* cmdDel;
    QLabel* lblLInvNo;
    QLabel* lblHInvNo;
    QLabel* lblInvCount;
    QLabel* lblStatus;
    QTabWidget* ssT;
    core::FlatList* lvw;
    QPlainTextEdit* txtLog;
    QPushButton* cmdSwap;
    QPushButton* cmdClear;
    QPushButton* cmdRun;
    QPushButton* cmdExit;

    QString logPath() const { return m_log.path(); }
    QString templateFolder() const { return m_templateFolder; }
    int selectedCount() const { return m_selected; }
    // Invoices still to list (or old rows to delete).
    bool filling() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void GetPrnInvRange();
    PrintChoice printChoice() const; // the kind of invoice and whether new ones only
    void LoadPrnInvList();
    void PrintOneInvoice(int32_t number, const QString& reportFile, bool pdf, const QString& pdfFolder);
    void countTicks();
    void showSelected(bool alwaysCount); // alwaysCount: tell a count of 0 too
    void cmdRun_Click();
    void printTicked();
    void cmdDel_Click();
    void cmdExit_Click();
    // The log written back after a print; false when refused (the form stays open).
    bool SaveLog();
    void SaveParams();
    // The choices as PrnInvParams holds them, and shown from it (at opening, or when the stored
    // ones are asked for).
    QString paramsText() const;
    void showParams();
    void appendLog(const QString& line);
    void setRangeBoxes();

    RunLog m_log;
    core::SettingsOnScreen m_params;
    QString m_templateFolder;
    QString m_focusText;
    bool m_handled = false;
    core::ListFill* m_fill = nullptr;
    int32_t m_lowest = 0;
    int32_t m_highest = 0;
    int m_selected = 0;
};

} // namespace invoicing
