#include "refdata/commands.h"

#include "core/formhelpers.h"
#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmProds.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWTxfr.h"
#include "refdata/frmWaste.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "ui/modal.h"

namespace refdata {

namespace {

// A new instance shown modally, owned by the main window (or by nobody).
template <class Form>
void showModal(bool owned)
{
    QWidget* owner = owned ? static_cast<QWidget*>(shell::MainWindow()) : nullptr;
    Form form(owner);
    ui::ExecModal(&form);
}

} // namespace

void RegisterCommands()
{
    SetFormFactory(QStringLiteral("frmTareW"), [] { return new frmTareW; });
    SetFormFactory(QStringLiteral("frmWaste"), [] { return new frmWaste; });
    SetFormFactory(QStringLiteral("frmWStn"), [] { return new frmWStn; });
    SetFormFactory(QStringLiteral("frmWTxfr"), [] { return new frmWTxfr; });

    shell::RegisterCommand(QStringLiteral("mnuSDispSites"), [] { showModal<frmDisposalSite>(true); });
    shell::RegisterCommand(QStringLiteral("mnuCfg_SkipTypes"), [] { showModal<frmSkipsTypes>(true); });
    shell::RegisterCommand(QStringLiteral("mnuCfg_Lorries"), [] { showModal<frmLorry>(true); });
    shell::RegisterCommand(QStringLiteral("mnuCfg_Products"), [] { showModal<frmProds>(false); });
    shell::RegisterCommand(QStringLiteral("mnuCfg_WasteTypes"), [] { ShowWasteTypes(); });
    shell::RegisterCommand(QStringLiteral("mnuCfg_TareWeights"), [] { ShowTareWeights(); });
    shell::RegisterCommand(QStringLiteral("mnuCfg_WasteStations"), [] { ShowWasteStations(); });
    shell::RegisterCommand(QStringLiteral("mnuModules_Txfr"), [] { ShowWasteTransfer(); });
}

} // namespace refdata
