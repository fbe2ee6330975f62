#include "despatch/install.h"

#include "despatch/frmMgrScr.h"

namespace despatch {

void Install(core::Registry& reg)
{
    // The menu closes the active child first; the toolbar button runs the same command.
    reg.AddCommand(QStringLiteral("mnuModules_Despatch"), [] { ShowDespatchManager(); });
}

} // namespace despatch
