/*
 * Registers the maintenance routines as hooks and adds the Tools and developer menu commands to
 * the registry. The commands that show a "Please Wait" message close it through a local object's
 * destructor. The two customer-reference commands set gFixMode and then open a modal fix dialog on
 * gDB.
 */
#include "maintenance/install.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/subsystems.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "maintenance/compactcompany.h"
#include "maintenance/devtools.h"
#include "maintenance/docdb.h"
#include "maintenance/frmBackup.h"
#include "maintenance/frmFix_01.h"
#include "maintenance/menulist.h"
#include "maintenance/orderdates.h"
#include "maintenance/rebuilds.h"
#include "maintenance/repairs.h"
#include "maintenance/updatedb.h"
#include "shell/frmMain.h"
#include "shell/station.h"

using namespace core;

namespace maintenance {

void Install(core::Registry& reg)
{
    reg.Set(shell::kFixOrderDates, [] { FixOrderDates(); });
    reg.Set(shell::kCompactCompanyDB, &CompactCompanyDB);
    // gDB is dereferenced when the hook runs, not when it is registered.
    reg.Set(shell::kRecalcBalances, [](bool dummyRun) { RecalcBalances(*gDB, dummyRun); });
    reg.Set(shell::kRebuildPrevAddresses, [] { RebuildPrevAddresses(*gDB); });
    reg.Set(shell::kUpdateDatabase, &UpdateDatabase);
    // The main window has closed the active child.
    reg.AddCommand(QStringLiteral("mnuTools_Backup"), [] { frmBackup::ShowForm(); });
    reg.AddCommand(QStringLiteral("mnuTools_CL2Demo"), &CopyLiveToDemo);
    reg.AddCommand(QStringLiteral("mnuDev_Modules"), [] { frmModsList::ShowForm(); });
    reg.AddCommand(QStringLiteral("mnuDev_ZeroLen"), &SetAllowZeroLength);
    reg.AddCommand(QStringLiteral("mnuDev_ExMenu"), &ExportMenus);
    reg.AddCommand(QStringLiteral("mnuDev_Test"), [] {
        frmShowMsg::StartUp(QStringLiteral("Applying Fix....Please Wait"), QStringLiteral("Message"), shell::MainWindow());
        // The destructor runs however the lambda exits, so the message window is shut even when
        // the fix throws.
        struct Close {
            ~Close() { frmShowMsg::ShutDown(); }
        } close;
        FixOrderCustRefs(*gDB);
    });
    reg.AddCommand(QStringLiteral("mnuDev_DocDB"), [] {
        frmDocDB form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    for (const auto& [control, mode] : {std::pair{"mnu_DevCuRef", 1}, std::pair{"mnu_DevCuRef2", 2}}) {
        // The init-capture copies mode, because a lambda cannot capture a structured binding
        // before C++20.
        reg.AddCommand(QString::fromLatin1(control), [mode = mode] {
            // Set before the dialog is built, because its constructor picks the title from it.
            gFixMode = int16_t(mode);
            frmFix_01 form(shell::MainWindow(), *gDB);
            ui::ExecModal(&form);
        });
    }
    reg.AddCommand(QStringLiteral("mnuDev_FixCu"), [] {
        ui::WaitCursor wait;
        frmShowMsg::StartUp(QStringLiteral("Running Customer Fix, Please Wait...."), QStringLiteral("Message"),
                            shell::MainWindow());
        struct Close {
            ~Close() { frmShowMsg::ShutDown(); }
        } close;
        FixCustomers(*gDB, gDefNonAcCuRef);
    });
}

} // namespace maintenance
