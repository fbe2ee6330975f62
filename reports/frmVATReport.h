// The VAT report dialog: order dates and a payment type, the detailed or the summary report
// (vatreport.rpt, vatreport-sum.rpt). Kept per station in VATRPT-PARAMS (six fields, each
// ended by ";"), stored at every Report click.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace reports {

class frmVATReport : public QDialog {
    Q_OBJECT
public:
    explicit frmVATReport(QWidget* owner = nullptr);

    QString ParamsText() const;
    void Report();

    QLineEdit *txtDtFrom, *txtDtTo;
    QPushButton *cmdDFrLUp, *cmdDToLUp;
    QComboBox *cboPmtType, *cboPrinter;
    QCheckBox *chkSummary, *chkPreview;
    QPushButton *cmdRep, *cmdClose;
};

} // namespace reports
