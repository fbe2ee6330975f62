// Waste Transfer Out: a child window of the main window that looks waste codes, transfer
// stations, lorries and tare weights up for a transfer of waste out. It saves nothing.
#pragma once

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace refdata {

class frmWTxfr : public QWidget {
    Q_OBJECT
public:
    explicit frmWTxfr(QWidget* parent = nullptr);

    QComboBox* cboTicket;
    QLineEdit* txtSDelDt;
    QPushButton* cmdDelDtL;
    QComboBox* cboWaste;
    QPlainTextEdit* txtWasteDesc;
    QComboBox* cboStn;
    QLineEdit* txtStn;
    QComboBox* cboLorry;
    QLineEdit* txtLDesc;
    QComboBox* cboTWeight;
    QLineEdit* txtTWDesc;
    QLineEdit* txtTWeight;
    QLineEdit* txtLWeight;
    QLineEdit* txtRate;
    QLineEdit* txtWasteWeight;
    QLineEdit* txtNettAmt;
    QLineEdit* txtVATAmt;
    QLineEdit* txtTotal;
    QPushButton* cmdSave;
    QPushButton* cmdClose;

private:
    void pickDate();
    void showWaste(int id);
    void showStation(const QString& ref);
    void showLorryByNumber(int lorriesNo);
    void showLorryByReg(const QString& reg);
    void showTareWeight(const QString& ref);
};

} // namespace refdata
