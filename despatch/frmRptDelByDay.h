// The drivers-by-day dialog: a range of job dates, a printer and Preview; Run lists the jobs
// into R_DrvDay and previews or prints drvbydate.rpt, then closes the dialog. Preview and the
// printer text are kept per station (DrvDatePVue, DrvDatePrn) whenever the dialog closes.
#pragma once

#include "core/formkit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace despatch {

class frmRptDelByDay : public QDialog, public core::PeriodBox, public core::OutputBox {
    Q_OBJECT
public:
    explicit frmRptDelByDay(QWidget* owner = nullptr);

    // An empty From box means today; an empty To box closes without a report. A box that holds
    // no date is refused with a message and the dialog stays open.
    void cmdRun_Click();
    void done(int r) override;

    QPushButton *cmdRun, *cmdCancel;

private:
    bool m_saved = false;
};

// The Reports menu's drivers-by-day item: the dialog, modal over the main window.
void ShowDriversByDay();

} // namespace despatch
