#include "weighbridge/install.h"

#include "core/formkit.h"
#include "shell/frmMain.h"
#include "ui/modal.h"
#include "weighbridge/frmTippChrg.h"
#include "weighbridge/frmTipping.h"
#include "weighbridge/frmWBEntry.h"
#include "weighbridge/wbreportforms.h"

namespace weighbridge {

void Install(core::Registry& reg)
{
    // Opened through the Settings gate "TippChrg", modal over the main window.
    reg.AddCommand(QStringLiteral("mnuCfg_TippingCharges"), [] {
        frmTippChrg form(shell::MainWindow());
        core::CentreWindow(&form);
        ui::ExecModal(&form);
    });
    reg.AddForm(QStringLiteral("frmTippChrg"), [] { return new frmTippChrg; });
    // Modules > Tipping and the toolbar's TipSum button: one screen, brought forward when open.
    reg.AddCommand(QStringLiteral("mnuModules_Tipping"), [] { ShowTippingForm(); });
    // Modules > Weigh Bridge Entries: one screen, brought forward when open.
    reg.AddCommand(QStringLiteral("mnuModules_WeighB"), [] { ShowWBEntryForm(); });
    // The weighbridge reports: a new dialog each time, modal over the main window.
    reg.AddCommand(QStringLiteral("mnuReports_EAWR"), [] { ShowEAWR(); });
    reg.AddCommand(QStringLiteral("mnuReports_TipSum"), [] { ShowTipSumReport(); });
    reg.AddCommand(QStringLiteral("mnuReports_Tipping"), [] { ShowTippingReport(); });
}

} // namespace weighbridge
