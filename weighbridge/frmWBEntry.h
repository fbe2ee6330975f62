// Weigh Bridge Entries (Modules > Weigh Bridge Entries): a load brought in over the weighbridge
// for a customer, entered with its skip type, date, vehicle, waste, weights and charges and
// saved as a sales order row (wbentry.h). A child window of the main window, one at a time.
#pragma once

#include "weighbridge/wbentry.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace core {
class RecordOnScreen;
}

namespace weighbridge {

class frmWBEntry : public QWidget {
    Q_OBJECT
public:
    explicit frmWBEntry(QWidget* parent = nullptr);
    ~frmWBEntry() override;
    static frmWBEntry* Instance();

    // F5 to F8 with date keys allowed: today plus the station's day offset, "dd/MM/yyyy"; "".
    static QString HotKey(int keyCode, int shift, bool dateKeys);

    // What the screen holds, and an entry shown in its boxes.
    WBEntry entry() const;
    void showEntry(const WBEntry& e);

    QLineEdit* txtBTicket;
    QLineEdit* txtLastTicket;
    QComboBox* cboCuRef;
    QComboBox* cboPrBand;
    QComboBox* cboSType;
    QLineEdit* txtSDelDt;
    QPushButton* cmdDelDtL;
    QLineEdit* txtVReg;
    QLineEdit* txtOp;
    QLineEdit* txtSWFind;
    QLabel* lblFound;
    QTreeWidget* lvwFind;
    QComboBox* cboSW_0;
    QLabel* picHaz;
    QPlainTextEdit* txtDesc;
    QLineEdit* txtSTareWeight;
    QLineEdit* txtSLadenWeight;
    QLineEdit* txtSWasteWt;
    QCheckBox* chkPaid;
    QLineEdit* txtSFreeText;
    QPlainTextEdit* txtCuDetails;
    QLineEdit* txtACBal;
    QLineEdit* txtCLimit;
    QLabel* picPaidStatus;
    QPlainTextEdit* txtCNotes;
    QLabel* lblErr;
    QPushButton* cmdClear;
    QPushButton* cmdPrint;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

    // The charges.
    QCheckBox* chkCharges;
    QCheckBox* chkAuto;
    QLabel* lblVATCd;
    QLabel* lblNet;
    QLabel* lblVAT;
    QComboBox* cboVATCd;
    QLineEdit* txtNet;
    QLineEdit* txtVAT;
    QLineEdit* txtTot;
    QCheckBox* chkDocChrg;
    QComboBox* cboDCVatCd;
    QLineEdit* txtDCNet;
    QLineEdit* txtDCVAT;
    QLineEdit* txtDCTot;
    QLineEdit* txtTNet;
    QLineEdit* txtTVat;
    QLineEdit* txtGT;

    void ShowCustomer();
    void LoadWaste();
    void SearchWaste(const QString& text);
    void HideWasteList();
    // Clear: a new entry, asked first when typing not saved would go.
    void cmdClear_Click();
    void ClearWBEntry();
    // Saves the entry; true when saved, the stored entry then on screen.
    bool SaveWBEntry();
    // Save & Print: the entry saved, then its ticket printed.
    void PrintWBEntry();
    void CalcWasteWeight();
    void CalcWasteCharge();
    void CalcTipVAT();
    void CalcDocVAT();
    void CalcDocCharge();
    void SetDocChargeState();
    void ChargesState();
    void ShowTotals();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takeMatch();
    void showMessage(const QString& text, bool error);
    void pickDate();
    bool m_loadingWaste = false;
    bool m_chargesOpened = false; // Charges and Auto Calc as the screen opened: closing writes what changed
    bool m_autoOpened = false;
    QString m_storedStamp; // the stored entry as loaded or last saved
    int32_t m_storedTicket = 0; // its ticket
    // The entry on screen: what its save stores as last saved or emptied, the question before
    // typing is lost, and which ticket a save writes.
    std::unique_ptr<core::RecordOnScreen> m_shown;
};

// Shows the screen as a child of the main window, or brings the open one forward.
void ShowWBEntryForm();

} // namespace weighbridge
