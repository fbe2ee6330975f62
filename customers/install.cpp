#include "customers/install.h"

#include "core/formhelpers.h"
#include "core/loadsettings.h"
#include "core/subsystems.h"
#include "customers/frmAccount.h"
#include "customers/frmCust.h"
#include "customers/frmEnGrid.h"
#include "customers/frmSORecs.h"
#include "customers/frmSupplier.h"
#include "customers/mapref.h"
#include "shell/cfgkeys.h"

using namespace core;

namespace customers {

void Install(core::Registry& reg)
{
    reg.AddCommand(QStringLiteral("mnuDev_EncodeGrid"), [] {
        CloseActiveChild();
        auto* form = new frmEnGrid();
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    });
    // The menu closes the active child first; the toolbar's Cust button opens no second
    // customer form (the main window sees to both).
    reg.AddCommand(QStringLiteral("mnuModules_Cust"), [] { ShowCustomerForm(); });
    reg.AddCommand(QStringLiteral("mnuModules_Supp"), [] { ShowSupplierForm(); });
    reg.AddCommand(QStringLiteral("mnuTools_AccMark"), [] { ShowAccountForm(); });
    // The menu and the toolbar's OvrView button close the active child first.
    reg.AddCommand(QStringLiteral("mnuModules_Overview"), [] { ShowSkipsOverview(); });
    reg.Set(kPostcodeToGrid, [](const QString& postcode, int32_t& x, int32_t& y) {
        PostcodeToGrid(ProgramMapSettings(), postcode, x, y);
    });
    reg.Set(shell::kMapReference, [](const QString& postcode) { return MapReference(ProgramMapSettings(), postcode).reference; });
    reg.Set(shell::kMapBooks, [] { return ListMapBooks(ProgramMapSettings()); });
}

} // namespace customers
