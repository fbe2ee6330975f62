#include "weighbridge/install.h"

#include "core/formkit.h"
#include "shell/frmMain.h"
#include "ui/modal.h"
#include "weighbridge/frmTippChrg.h"
#include "weighbridge/frmTipping.h"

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
}

} // namespace weighbridge
