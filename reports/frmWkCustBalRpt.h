// The weekly customer balance dialog: order dates, customer references and whether paid orders
// are included, printed or previewed through custbalsheet.rpt. The choices are kept per station
// in WCBRPT-PARAMS (seven fields, each ended by ";"), stored at every Report click.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace reports {

class frmWkCustBalRpt : public QDialog {
    Q_OBJECT
public:
    explicit frmWkCustBalRpt(QWidget* owner = nullptr);

    QString ParamsText() const;
    void Report();

    QLineEdit *txtDtFrom, *txtDtTo, *txtCUFrom, *txtCuTo;
    QPushButton *cmdDFrLUp, *cmdDToLUp;
    QCheckBox *chkPaid, *chkPreview;
    QComboBox* cboPrinter;
    QPushButton *cmdRep, *cmdClose;
};

} // namespace reports
