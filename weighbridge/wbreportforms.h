// The weighbridge report dialogs, each opened modally over the main window from the Reports
// menu: the Weighbridge Tipping Report (frmTippRep), the Tipping Summary Report (frmTSReport)
// and the Environment Agency Waste Return (frmEAWR). Each keeps its choices in the station's
// settings; the work is done by the routines of wbreports.h.
#pragma once

#include "core/formkit.h"
#include "weighbridge/wbreports.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace weighbridge {

class frmTippRep : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmTippRep(QWidget* owner = nullptr);

    QRadioButton* optIn;
    QRadioButton* optOut;
    QRadioButton* optBoth;
    QLabel* lblCuRef;
    QComboBox* cboCuRef;
    QComboBox* cboLoc;
    QCheckBox* chkDetailed;
    QCheckBox* chkExcel;
    QLineEdit* txtExcel;
    QPushButton* cmdBrExcel;
    QPushButton* cmdHelp;
    QPushButton* cmdRun;
    QPushButton* cmdClose;

    // Settings are saved by Close only.
    void cmdRun_Click();
    void cmdClose_Click();

private:
    void LoadReportPartners(const QString& direction);
};

class frmTSReport : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmTSReport(QWidget* owner = nullptr);

    QCheckBox* chkDetailed;
    QPushButton* cmdHelp;
    QPushButton* cmdRun;
    QPushButton* cmdClose;

    void cmdRun_Click();

    // However the dialog closes, its three settings are saved.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class frmEAWR : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmEAWR(QWidget* owner = nullptr);

    QRadioButton* optIn;
    QRadioButton* optOut;
    QRadioButton* optBoth;
    QComboBox* cboCuRef;
    QComboBox* cboLoc;
    QCheckBox* chkExcel;
    QLabel* lblTemplate;
    QLineEdit* txtExcel;
    QPushButton* cmdBrExcel;
    QLabel* lblNewFile;
    QLineEdit* txtFileName;
    QPushButton* cmdBrFile;
    QCheckBox* chkOvrWrite;
    QCheckBox* chkXLView;
    QPushButton* cmdRun;
    QPushButton* cmdClose;
    QPushButton* cmdHelp;

    void cmdRun_Click();
    void cmdClose_Click();

private:
    void chkExcel_Click();
    void setPathTips();
};

// The menu commands: a new dialog shown modally over the main window.
using core::ProgramReportPlace;

void ShowTippingReport();
void ShowTipSumReport();
void ShowEAWR();

} // namespace weighbridge
