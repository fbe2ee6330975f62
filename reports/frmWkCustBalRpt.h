// The weekly customer balance dialog: order dates, customer references and whether paid orders
// are included, printed or previewed through custbalsheet.rpt. The choices are kept per station
// in WCBRPT-PARAMS (seven fields, each ended by ";"), stored at every Report click.
#pragma once

#include "core/formkit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace reports {

class frmWkCustBalRpt : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmWkCustBalRpt(QWidget* owner = nullptr);

    QString ParamsText() const;
    void Report();

    QLineEdit*& txtDtFrom = txtFrom; // the boxes' own names
    QLineEdit*& txtDtTo = txtTo;
    QLineEdit *txtCUFrom, *txtCuTo;
    QCheckBox* chkPaid;
    QPushButton *cmdRep, *cmdClose;
};

} // namespace reports
