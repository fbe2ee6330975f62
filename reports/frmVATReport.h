// The VAT report dialog: order dates and a payment type, the detailed or the summary report
// (vatreport.rpt, vatreport-sum.rpt). Kept per station in VATRPT-PARAMS (six fields, each
// ended by ";"), stored at every Report click.
#pragma once

#include "core/formkit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace reports {

class frmVATReport : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmVATReport(QWidget* owner = nullptr);

    QString ParamsText() const;
    void Report();

    QLineEdit*& txtDtFrom = txtFrom; // the boxes' own names
    QLineEdit*& txtDtTo = txtTo;
    QComboBox* cboPmtType;
    QCheckBox* chkSummary;
    QPushButton *cmdRep, *cmdClose;
};

} // namespace reports
