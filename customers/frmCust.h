// Customers: the screen on which the office keeps customer records. It finds a customer by any
// of eight billing fields (one hit is shown, several open Find Results), shows one customer at a
// time, adds a customer under a typed reference, saves, deletes a customer that has no orders,
// clears, and opens the billing or delivery address on the web map. The values travel through
// CustomerDetails (customers/custdata.h), whose declaration binds them to the controls; the form
// only shows and gathers them.
#pragma once

#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/recordform.h"
#include "customers/custdata.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace customers {

class frmCust : public QWidget {
    Q_OBJECT
public:
    explicit frmCust(QWidget* parent = nullptr);

    QComboBox* cboCustRef;
    QLineEdit* txtCustNo;
    QGroupBox* fraBilling;
    QLineEdit* txtBContact;
    QLineEdit* txtBCompany;
    QLineEdit* txtBAdr1;
    QLineEdit* txtBAdr2;
    QLineEdit* txtBAdr3;
    QLineEdit* txtBPc;
    QLineEdit* txtBTel;
    QLineEdit* txtBFax;
    QLineEdit* txtBMob;
    QLineEdit* txtBEmail;
    QPushButton* cmdBMap;
    QGroupBox* fraDelivery;
    QLineEdit* txtDContact;
    QLineEdit* txtDCompany;
    QLineEdit* txtDAdr1;
    QLineEdit* txtDAdr2;
    QLineEdit* txtDAdr3;
    QLineEdit* txtDPc;
    QLineEdit* txtDTel;
    QLineEdit* txtDFax;
    QLineEdit* txtDMob;
    QLineEdit* txtDEmail;
    QPushButton* cmdDMap;
    QCheckBox* chkSmLorry;
    QCheckBox* chkDiffDel;
    QLineEdit* txtSageAC;
    QLineEdit* txtNomCd;
    QLineEdit* txtCrdLmt;
    QComboBox* cboPType;
    QLabel* lblPrBand;
    QComboBox* cboPrBand;
    QCheckBox* chkAccount;
    QComboBox* cboVATCode;
    QLabel* lblCurBal;
    QLineEdit* txtPremiseLic;
    QCheckBox* chkOnHold;
    QCheckBox* chkWB;
    QLineEdit* txtMsg;
    QLabel* lblUpdated;
    QLabel* lblBNotice;
    QPushButton* cmdFind;
    QGroupBox* fraButtons;
    QPushButton* cmdHistory;
    QPushButton* cmdOkay;
    QPushButton* cmdClear;
    QPushButton* cmdCancel;
    QPushButton* cmdDel;

    // True while the fields describe a customer not yet in the table (Save adds a row).
    bool IsNewCustomer() const { return m_loadedNo == 0; }

    void FindCustomer();
    // True when the customer on screen was stored.
    bool SaveCustomer();
    void DeleteCustomer();
    void ClearCustomerFields();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeControls();
    void layOut();
    void open();
    void wire();
    void lookUp(const QString& ref);
    bool mayReplace(const QString& load);
    void ShowCustomer(const CustomerDetails& c);
    void startNewCustomer(const QString& ref);
    void showMap(QLineEdit* postcode, QLineEdit* line1, QLineEdit* line2, QLineEdit* line3);
    void refillRefs();

    std::unique_ptr<core::RecordForm<CustomerDetails>> m_fields; // the customer's controls
    std::unique_ptr<core::RecordOnScreen> m_shown; // the customer on screen, the only one a Save writes
    int32_t m_loadedNo = 0; // CustomersNo of the stored customer shown; 0 for a new one
    QString m_newRef; // the reference a new customer was given, which a No to a question keeps
    QString m_loadedStamp; // CustomerStamp of the customer shown, for the save's check
};

// Opens the form as the main window's maximised child window.
void ShowCustomerForm();

} // namespace customers
