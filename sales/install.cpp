#include "sales/install.h"

#include "sales/frmBilling.h"
#include "sales/frmButtons.h"

namespace sales {

void Install(core::Registry& reg)
{
    // The menu closes the active child first; the toolbar's SO button runs the same command.
    // An open order form is brought forward, never opened twice.
    reg.AddCommand(QStringLiteral("mnuModules_SalesOrders"), [] { ShowBillingForm(); });
    // Settings > Sales Buttons Config, behind the manager password gate of the main window.
    reg.AddCommand(QStringLiteral("mnuCfg_SalesButtonsConfig"), [] { ShowButtonsConfig(); });
}

} // namespace sales
