// Suppliers: the partners of weighbridge tickets of partner type "S", kept on a modal form that
// finds a supplier by any of seven fields, adds one under a typed reference and saves changes.
// The balance (turnover to date) is only shown: the weighbridge ticket save keeps it.
#pragma once

#include "core/formkit.h"
#include "core/recordonscreen.h"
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
    bool IsNewRecord() const { return m_shownNo == 0; }

    void FindSupplier();
    // True when the supplier on screen was stored.
    bool SaveSupplier();
    void ClearSupplier();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lookUp(const QString& ref);
    bool mayReplace(const QString& load);
    void showSupplier(const SupplierDetails& s);
    void HandleSupplierKey(int keyCode);

    int32_t m_shownNo = 0; // SupplierNo of the stored supplier shown; 0 for a new one
    QString m_loadedStamp; // SupplierStamp of the supplier shown, for the save's check
    QString m_newRef; // the reference a new supplier was given, which a No to a question keeps
    std::unique_ptr<core::RecordForm<SupplierDetails>> m_fields; // the supplier's controls
    std::unique_ptr<core::RecordOnScreen> m_shown; // the supplier on screen, the only one a Save writes
};

// Shows the form modally over the main window.
void ShowSupplierForm();

} // namespace customers
