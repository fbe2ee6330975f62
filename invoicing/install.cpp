/*
 * Registers each Invoices menu command name with the registry, paired with a callback that opens
 * its window. Most callbacks build their form as a local object parented to the main window and
 * run it through ui::ExecModal. The form is destroyed when the callback returns, so each use
 * starts with a fresh form. Two names share one callback, so both open the same form. Payments
 * alone goes through frmInvPay::Show rather than a local form.
 */
#include "invoicing/install.h"

#include "invoicing/frmExpInv.h"
#include "invoicing/frmGenInv2.h"
#include "invoicing/frmGenInv3.h"
#include "invoicing/frmGenInv4.h"
#include "invoicing/frmGenTInv.h"
#include "invoicing/frmInvBro.h"
#include "invoicing/frmInvPay.h"
#include "invoicing/frmInvRebuild.h"
#include "invoicing/frmPrnInv.h"
#include "shell/frmMain.h"
#include "ui/modal.h"

namespace invoicing {

void Install(core::Registry& reg)
{
    // A new instance each time, modal over the main window.
    const auto generate = [] {
        // The form is a local of the lambda, so it lasts only for the ExecModal call and nothing
        // of it carries over to the next use.
        frmGenInv2 form(shell::MainWindow());
        ui::ExecModal(&form);
    };
    // This name and the next are bound to the one callback, so either menu entry opens frmGenInv2.
    reg.AddCommand(QStringLiteral("mnuInvGenInv2"), generate);
    reg.AddCommand(QStringLiteral("mnuInv_GenInv2"), generate);
    reg.AddCommand(QStringLiteral("mnuInv_GenInv3"), [] {
        frmGenInv3 form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuInvoicingNew"), [] {
        frmGenInv4 form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuInv_InvTip"), [] {
        frmGenTInv form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuInv_Rebuild"), [] {
        frmInvRebuild form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuInv_PrnInv"), [] {
        frmPrnInv form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuInv_ExpInv"), [] {
        frmExpInv form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    reg.AddCommand(QStringLiteral("mnuInv_BrowInv"), [] {
        frmInvBro form(shell::MainWindow());
        ui::ExecModal(&form);
    });
    // One shared window, a child of the main window.
    reg.AddCommand(QStringLiteral("mnuInvPayments"), [] { frmInvPay::Show(); });
}

} // namespace invoicing
