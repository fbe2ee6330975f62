#include "freetext/install.h"

#include "freetext/frmBEdit.h"
#include "freetext/frmBFreeTxt.h"
#include "freetext/frmPOBatch.h"
#include "freetext/frmQuikUpd.h"
#include "freetext/frmTBrowse.h"

namespace freetext {

void Install(core::Registry& reg)
{
    // The menu closes the active child first; the toolbar's Text button runs the same command.
    reg.AddCommand(QStringLiteral("mnuModules_FreeText"), [] { ShowFreeTextForm(); });
    // The menu closes the active child first.
    reg.AddCommand(QStringLiteral("mnuModulesPOBatch"), [] { ShowPOBatch(); });
    // The menu closes the active child first; the item is created hidden and disabled.
    reg.AddCommand(QStringLiteral("mnuModulesQuickUpdate"), [] { ShowQuickUpdate(); });
    // The menu leaves the active child open; the toolbar's Batch button closes it first.
    reg.AddCommand(QStringLiteral("mnuModules_Batch"), [] { ShowBatchEdit(); });
    // The menu closes the active child first; the toolbar's Tickets button runs the same command.
    reg.AddCommand(QStringLiteral("mnuModules_Tickets"), [] { ShowTicketBrowser(); });
}

} // namespace freetext
