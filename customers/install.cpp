#include "customers/install.h"

#include "core/formhelpers.h"
#include "core/loadsettings.h"
#include "core/subsystems.h"
#include "customers/frmEnGrid.h"
#include "customers/mapref.h"
#include "shell/cfgkeys.h"

namespace customers {

void Install(core::Registry& reg)
{
    reg.AddCommand(QStringLiteral("mnuDev_EncodeGrid"), [] {
        CloseActiveChild();
        auto* form = new frmEnGrid();
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
    reg.Set(kPostcodeToGrid, &PostcodeToGrid);
    reg.Set(shell::kMapReference, &MapReference);
    reg.Set(shell::kMapBooks, &ListMapBooks);
}

} // namespace customers
