/*
 * Registers the shell's own main-window commands in the registry, each under the control name of
 * its item in the menu table. Some are registered as function pointers and some as lambdas that
 * open a form.
 */
#include "shell/install.h"

#include "core/reports.h"
#include "core/subsystems.h"
#include "shell/frmAbout.h"
#include "shell/frmCfg.h"
#include "shell/frmMain.h"
#include "shell/frmUsers.h"
#include "shell/startup.h"
#include "shell/station.h"

using namespace core;

namespace shell {

void Install(core::Registry& reg)
{
    reg.AddCommand(QStringLiteral("mnuFile_SelectCompany"), &SelectCompany);
    reg.AddCommand(QStringLiteral("mnuFileExit"), &AppShutdown);
    reg.AddCommand(QStringLiteral("mnuTools_ClrLU"), &ClearLoggedUsers);
    reg.AddCommand(QStringLiteral("mnuCfg_Config"), [] { frmCfg::Open(); });
    // Each run builds a new frmUsers, modal over the main window, and the form is gone when the
    // command returns.
    reg.AddCommand(QStringLiteral("mnuCfg_UserAccess"), [] { frmUsers::ShowModal(MainWindow()); });
    reg.AddCommand(QStringLiteral("mnuHelp_About"), [] { frmAbout::ShowAbout(); });
    reg.AddCommand(QStringLiteral("mnuDev_SampleRpt"), &PreviewSampleReport);
}

} // namespace shell
