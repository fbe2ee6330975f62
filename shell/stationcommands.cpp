// The station commands that ask and tell: the edge of the station routines.
#include "shell/station.h"

#include "core/formhelpers.h"
#include "ui/modal.h"

using namespace core;

namespace shell {

// Each refusal ends the program instead of returning. The rows are cleared only after both answers
// agree, and on both questions the refusing button is the default.
void ClearLoggedUsers()
{
    // The same list of other stations' IDs is shown in the first question. When it is empty, the
    // command only tells and changes nothing.
    const QString list = OtherStations();
    if (list.isEmpty()) {
        ui::MsgBox(QStringLiteral("No Other Users Found Logged in to System !"), ui::vbInformation,
                   MakeCaption(QStringLiteral("Clear Logged Users")));
        return;
    }
    const int first = ui::MsgBox(
        QStringLiteral("Click OK to Clear Users Logged on %1 Work Stations or Cancel to Abort.").arg(list) + QStringLiteral("\n\nWARNING: Make sure all other users are logged off Corvane to avoid Data Corruption !"),
        ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2, MakeCaption(QStringLiteral("Clear Logged Users ?")));
    // AppShutdown does not return, so Cancel never reaches the second question or the delete.
    if (first != ui::vbOK)
        AppShutdown();
    const int second = ui::MsgBox(
        QStringLiteral("If you are sure you want to clear logged users then make sure EVERYONE is Logged off Corvane first.") + QStringLiteral("\n\nConfirm: OK to Clear Logged Users ?"),
        ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, MakeCaption(QStringLiteral("Confirm Clear Logged Users")));
    if (second != ui::vbYes)
        AppShutdown();
    // Every row but this station's own goes, whether or not those stations are still running.
    ClearOtherStations();
}

} // namespace shell
