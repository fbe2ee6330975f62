// Suppliers: the partners of weighbridge tickets of partner type "S", kept on a modal form that
// finds a supplier by any of seven fields, adds one under a typed reference and saves changes.
// The balance (turnover to date) is only shown: the weighbridge ticket save keeps it.
#pragma once

#include "core/formkit.h"
#include "core/recordform.h"
#include "customers/custdata.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace customers {

class frmSupplier : public QDialog {
    Q_OBJECT
public:
    explicit frmSupplier(QWidget* owner = nullptr);

    QComboBox* cboSuppRef;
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
    QLineEdit* txtLimit;
    QLineEdit* txtBal;
    QPlainTextEdit* txtMsg;
    QLineEdit* txtTxfrID;
    QLabel* lblPrBand;
    QComboBox* cboPrBand;
    QPushButton* cmdFind;
    QPushButton* cmdOkay;
    QPushButton* cmdClear;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;

    // True while a save adds a new supplier.
    bool IsNewRecord() const { return m_newRecord; }

    void LoadByReference();
    void FindSupplier();
    void SaveSupplier();
    void ClearSupplier();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSupplier(const SupplierDetails& s);
    SupplierDetails gather() const;
    void HandleSupplierKey(int keyCode);

    bool m_newRecord = true;
    int32_t m_shownNo = 0; // SupplierNo of the supplier last shown
    std::unique_ptr<core::RecordForm<SupplierDetails>> m_fields; // the supplier's controls
    std::unique_ptr<core::ShownRecord> m_shown; // what the reference box's look-up asks before replacing
};

// Shows the form modally over the main window.
void ShowSupplierForm();

} // namespace customers
