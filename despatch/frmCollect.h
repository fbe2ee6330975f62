// Collections: the collection end of one sales order found by ticket or by a search, its
// delivery details, dates, lorries, status, collection requests and payment, saved back by the
// collection save. One instance, a child of the main window.
#pragma once

#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "despatch/collect.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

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
    QPushButton *cmdFind, *cmdSave, *cmdCancel, *cmdClose, *cmdDelDtL, *cmdSColDtL, *cmdPU;
    // The order on screen and its ticket box: asks before typing is replaced or the form closes
    // with it, and names the one order Save may write.
    std::unique_ptr<core::RecordOnScreen> shown;

    // The order as loaded (the one Save writes).
    const LoadedOrder& Loaded() const { return m_loaded; }

    void FindCollectionOrder();
    // As leaving the Ticket box: the order it names loaded, when it is not the one on screen.
    void LookUpTicket();
    // Saves the order shown and shows it as stored; false when nothing was saved. Refused (and
    // told) when the Ticket box names another order, or none.
    bool SaveCollection();
    // Cancel: the form emptied, once the user agrees to lose what is typed.
    void CancelCollection();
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
    // The order of that ticket loaded over the form, once the user agrees to lose what is typed.
    void loadTicket(int32_t ticket);

    LoadedOrder m_loaded;
};

// Shows the one Collections form.
void ShowCollections();

} // namespace despatch
