/*
 * Registers the reference-data screens with the program's registry. Four forms are registered as
 * factories by name, and menu commands are registered as handlers by their menu names. The caching
 * hooks load the VAT table, products, document charge and last order number from gDB. The hooks
 * read gDB only when they run, not when Install is called.
 */
#include "refdata/install.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "core/subsystems.h"
#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmProds.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWTxfr.h"
#include "refdata/frmWaste.h"
#include "refdata/lookups.h"
#include "refdata/products.h"
#include "refdata/stock.h"
#include "refdata/vat.h"
#include "shell/frmMain.h"
#include "shell/startup.h"
#include "ui/modal.h"

using namespace core;

namespace refdata {

namespace {

// A new instance shown modally, owned by the main window (or by nobody).
template <class Form>
void showModal(bool owned)
{
    // When owned, the form's parent is the main window. The products form is the one shown without
    // a parent.
    QWidget* owner = owned ? static_cast<QWidget*>(shell::MainWindow()) : nullptr;
    // The form lives on the stack, so it is destroyed when the modal run returns and this function
    // ends.
    Form form(owner);
    ui::ExecModal(&form);
}

} // namespace

void Install(core::Registry& reg)
{
    // Each factory makes a new form with no owner, which leaves its ownership to whoever calls the
    // factory.
    reg.AddForm(QStringLiteral("frmTareW"), [] { return new frmTareW; });
    reg.AddForm(QStringLiteral("frmWaste"), [] { return new frmWaste; });
    reg.AddForm(QStringLiteral("frmWStn"), [] { return new frmWStn; });
    reg.AddForm(QStringLiteral("frmWTxfr"), [] { return new frmWTxfr; });

    reg.AddCommand(QStringLiteral("mnuSDispSites"), [] { showModal<frmDisposalSite>(true); });
    reg.AddCommand(QStringLiteral("mnuCfg_SkipTypes"), [] { showModal<frmSkipsTypes>(true); });
    reg.AddCommand(QStringLiteral("mnuCfg_Lorries"), [] { showModal<frmLorry>(true); });
    reg.AddCommand(QStringLiteral("mnuCfg_Products"), [] { showModal<frmProds>(false); });
    reg.AddCommand(QStringLiteral("mnuCfg_WasteTypes"), [] { ShowWasteTypes(); });
    reg.AddCommand(QStringLiteral("mnuCfg_TareWeights"), [] { ShowTareWeights(); });
    reg.AddCommand(QStringLiteral("mnuCfg_WasteStations"), [] { ShowWasteStations(); });
    reg.AddCommand(QStringLiteral("mnuModules_Txfr"), [] { ShowWasteTransfer(); });
    reg.AddCommand(QStringLiteral("mnuSettings_RecSTy"), [] { RecountSkips(); });

    reg.Set(shell::kLoadCaches, [] {
        // The VAT table is loaded before the products, both in the same cache-loading step.
        LoadVATTable(*gDB);
        LoadProducts(*gDB);
    });
    reg.Set(kLoadDocCharge, [] { LoadDocCharge(*gDB); });
    // This hook returns a value to its caller: the result of GetLastOrderNo on the current
    // database.
    reg.Set(kLastOrderNo, [] { return GetLastOrderNo(*gDB); });
}

} // namespace refdata
