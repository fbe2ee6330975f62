// Orders not yet invoiced: a form whose log box collects the listings of its runs (credit
// account or house customers, one customer, a range of delivery dates) until Zap Log empties
// it. Only the two dates are kept, company-wide, and only when the Close button closes it.
#pragma once

#include "core/formkit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace reports {

class frmSONotInv : public QDialog, public core::PeriodBox {
    Q_OBJECT
public:
    explicit frmSONotInv(QWidget* owner = nullptr);

    void SetRefEnabled();
    void SaveSONotInvParams();
    void Run();

    QLabel* lblRef;
    QComboBox* cboRef;
    QCheckBox* chkShowBlank;
    QRadioButton *optTrade, *optHouse;
    QPushButton *cmdHelp, *cmdRun, *cmdClear, *cmdExit;
    QPlainTextEdit* txtLog;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace reports
