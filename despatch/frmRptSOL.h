// The Skips Out List dialog: a skip type ("ALL" or one from the list), the least days out, the
// printer and Preview; Report lists the skips out on site into SOL_RPT and runs skipsoutlist.rpt.
// The choices are kept per station in SOLParams ("type;days;preview 0/1;printer"), written at
// every run.
#pragma once

#include "despatch/skipsout.h"

#include "core/formkit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace despatch {

class frmRptSOL : public QDialog, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmRptSOL(QWidget* owner = nullptr);

    SkipsOutChoice Choice() const;
    QString ParamsText() const;
    void cmdRep_Click();

    QComboBox* cboType;
    QLineEdit* txtDaysOut;
    QWidget* udDays;
    QPushButton *cmdRep, *cmdClose;
};

// The Reports menu's Skips Out List: a new dialog, modal over the main window.
void ShowSkipsOutList();

} // namespace despatch
