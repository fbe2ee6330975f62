#include "freetext/install.h"

#include "freetext/frmBFreeTxt.h"

namespace freetext {

void Install(core::Registry& reg)
{
    // The menu closes the active child first; the toolbar's Text button runs the same command.
    reg.AddCommand(QStringLiteral("mnuModules_FreeText"), [] { ShowFreeTextForm(); });
}

} // namespace freetext
