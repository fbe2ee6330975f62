/*
 * Registers each report command with the registry as a lambda that opens its form over the main
 * window. The invoice list is a heap window that can stay open beside others. The Day Book has a
 * modeless menu entry and a modal toolbar entry. The other four reports run modally and exist only
 * for the length of the call.
 */
#include "reports/install.h"

#include "core/formkit.h"
#include "reports/frmDayBook.h"
#include "reports/frmInvLstRpt.h"
#include "reports/frmRepPaid.h"
#include "reports/frmSONotInv.h"
#include "reports/frmVATReport.h"
#include "reports/frmWkCustBalRpt.h"
#include "shell/frmMain.h"
#include "ui/modal.h"

namespace reports {

using core::CentreWindow;

void Install(core::Registry& reg)
{
    // A new window each time, owned by the main window and not modal.
    reg.AddCommand(QStringLiteral("mnuRptInvLst"), [] {
        auto* form = new frmInvLstRpt(shell::MainWindow());
        form->setAttribute(Qt::WA_DeleteOnClose);
        CentreWindow(form);
        form->show();
    });
    reg.AddCommand(QStringLiteral("mnuReports_DB"), [] { frmDayBook::ShowModeless(); });
    reg.AddCommand(QStringLiteral("DayBook"), [] { frmDayBook::ShowModal(); });
    reg.AddCommand(QStringLiteral("mnuReports_OrdNP"), [] {
        // The form is a stack object, so it is destroyed when the lambda ends, right after
        // ExecModal returns.
        frmRepPaid form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuInv_SONotInv"), [] {
        frmSONotInv form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuReportWeekCustBal"), [] {
        frmWkCustBalRpt form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuReportVATReport"), [] {
        frmVATReport form(shell::MainWindow());
        ui::ExecModal(&form);
    });
}

} // namespace reports
