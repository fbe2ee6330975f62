// The Skips Out List dialog: a skip type ("ALL" or one from the list), the least days out, the
// printer and Preview; Report lists the skips out on site into SOL_RPT and runs skipsoutlist.rpt.
// The choices are kept per station in SOLParams ("type;days;preview 0/1;printer"), written at
// every run.
#pragma once

#include "despatch/skipsout.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace despatch {

class frmRptSOL : public QDialog {
    Q_OBJECT
public:
    explicit frmRptSOL(QWidget* owner = nullptr);

    SkipsOutChoice Choice() const;
    QString ParamsText() const;
    void cmdRep_Click();

    QComboBox *cboType, *cboPrinter;
    QLineEdit* txtDaysOut;
    QWidget* udDays;
    QCheckBox* chkPreview;
    QPushButton *cmdRep, *cmdClose;
};

// The Reports menu's Skips Out List: a new dialog, modal over the main window.
void ShowSkipsOutList();

} // namespace despatch
