// Collections: the collection end of one sales order found by ticket or by a search, its
// delivery details, dates, lorries, status, collection requests and payment, saved back by the
// collection save. One instance, a child of the main window.
#pragma once

#include "despatch/collect.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class UnsavedChanges;
}

namespace despatch {

class frmCollect : public QWidget {
    Q_OBJECT
public:
    frmCollect();

    QLineEdit *txtBTicket, *txtBCustRef, *txtBContactName, *txtBCompany, *txtBPostCode, *txtBAddress1;
    QComboBox *cboBAddress2, *cboBAddress3;
    QLineEdit *txtBTelephone, *txtBMobile, *txtSDelDt, *txtSDelTm;
    QComboBox *cboSDelLorry, *cboStatus;
    QLineEdit *txtSColDt, *txtSColTm;
    QComboBox* cboSColLorry;
    QLineEdit *txtReq, *txtPPaidAmt, *txtPPaidDt;
    QCheckBox* chkPPaid;
    QComboBox *cboPmtStatus, *cboPType;
    QLabel *lblOrdValue, *picOrderStatus, *picPmtStatus, *lblUpdCre;
    QLabel* lblBNotice; // "Saved!" after a save
    core::UnsavedChanges* unsaved; // asks before the form closes with edits not saved
    QPushButton *cmdFind, *cmdSave, *cmdCancel, *cmdClose, *cmdDelDtL, *cmdSColDtL, *cmdPU;

    // The order as loaded (the one Save writes).
    const LoadedOrder& Loaded() const { return m_loaded; }

    void FindCollectionOrder();
    void LookUpTicket();
    // Saves the order shown and shows it as stored; false when nothing was saved.
    bool SaveCollection();
    void ClearForm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showOrder(const LoadedCollection& order);
    CollectionOrder screenValues() const;
    void showOrderStatus();
    void showPaymentStatus();
    void paidTicked();
    void amountLeft();
    void showPayment(const refdata::PaidState& payment);
    void pickDate(QLineEdit* box);

    LoadedOrder m_loaded;
};

// Shows the one Collections form.
void ShowCollections();

} // namespace despatch
