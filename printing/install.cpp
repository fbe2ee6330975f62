#include "printing/install.h"

#include "core/formkit.h"
#include "core/globals.h"
#include "customers/frmSORecs.h"
#include "printing/allfields.h"
#include "printing/catalogue.h"
#include "printing/dispatch.h"
#include "printing/frmEditor.h"
#include "printing/frmPrnOptions.h"
#include "shell/frmMain.h"
#include "ui/modal.h"

namespace printing {

void Install(core::Registry& reg)
{
    reg.AddCommand(QStringLiteral("mnuDEV_ReBMMF"), [] { RebuildMergeFields(*core::gDB, core::gMiscDBFile); });
    reg.AddCommand(QStringLiteral("mnuTools_Tmpl"), [] { CreateAllFieldsTemplate(*core::gDB); });
    // Opened through the Settings gate "PrnOpt", modal over the main window.
    reg.AddCommand(QStringLiteral("mnuCfg_PrnOpt"), [] {
        frmPrnOptions form(shell::MainWindow());
        core::CentreWindow(&form);
        ui::ExecModal(&form);
    });
    // The menu closes the active child first; the editor is a window of its own, not waited for.
    reg.AddCommand(QStringLiteral("mnuTools_TEd"), [] { ShowTemplateEditor(); });
    // The customer history prints its notes here.
    reg.Set(customers::kPrintTicket, [](int32_t ticket, const QString& document) { PrintTicket(ProgramPrintPlace(), ticket, document); });
}

} // namespace printing
