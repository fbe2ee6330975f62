#include "despatch/install.h"

#include "core/formhelpers.h"
#include "despatch/diary.h"
#include "despatch/diarypage.h"
#include "despatch/frmCollect.h"
#include "despatch/frmMgrScr.h"
#include "despatch/frmRptDelByDay.h"
#include "despatch/frmRptSOL.h"
#include "shell/frmMain.h"

namespace despatch {

void Install(core::Registry& reg)
{
    // The menu closes the active child first; the toolbar button runs the same command.
    reg.AddCommand(QStringLiteral("mnuModules_Despatch"), [] { ShowDespatchManager(); });
    // The Collect toolbar button runs the same command; the menu item leaves the active child open.
    reg.AddCommand(QStringLiteral("mnuModules_Col"), [] { ShowCollections(); });
    // The menu closes the active child first; the dialog is modal over the main window.
    reg.AddCommand(QStringLiteral("mnuReports_ByDByD"), [] { ShowDriversByDay(); });
    // A new dialog each time, modal over the main window; the active child stays open.
    reg.AddCommand(QStringLiteral("mnuReportsSOL"), [] { ShowSkipsOutList(); });
    // Reports > Diary Schedule and Skips Hired Out (and their toolbar buttons): the main window
    // runs the builder, then the page writer, then opens the page.
    reg.Set(shell::kBuildScheduleData, [](const QString& kind) {
        const core::ReportPlace place = core::ProgramReportPlace();
        bool any = false;
        core::TellRefusal([&] { any = kind == QLatin1String("Diary") ? BuildDiaryData(place) : BuildHiredOutData(place); });
        return any;
    });
    reg.Set(shell::kWriteDiaryPage, [](const QString& kind) {
        WriteDiaryPage(core::ProgramReportPlace(), kind == QLatin1String("Diary") ? DiaryPage::Diary : DiaryPage::Out);
    });
}

} // namespace despatch
