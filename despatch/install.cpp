#include "despatch/install.h"

#include "despatch/frmCollect.h"
#include "despatch/frmMgrScr.h"

namespace despatch {

void Install(core::Registry& reg)
{
    // The menu closes the active child first; the toolbar button runs the same command.
    reg.AddCommand(QStringLiteral("mnuModules_Despatch"), [] { ShowDespatchManager(); });
    // The Collect toolbar button runs the same command; the menu item leaves the active child open.
    reg.AddCommand(QStringLiteral("mnuModules_Col"), [] { ShowCollections(); });
}

} // namespace despatch
