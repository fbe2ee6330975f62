#include "weighbridge/install.h"

#include "core/formkit.h"
#include "shell/frmMain.h"
#include "ui/modal.h"
#include "weighbridge/frmTippChrg.h"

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
}

} // namespace weighbridge
