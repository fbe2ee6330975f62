// cv_report_run: a user at a station who starts the program and chooses Reports > Day Book, ticks
// Preview and presses Report, for the tests that follow the README. Lies in a program folder as
// corvane does (copied there) and starts on the company its corvane.ini opens. A message box is
// printed to standard error and answered with its first button; the viewer's page count is
// printed. Exit status 0 when the viewer showed the report and no box came up, 1 otherwise.
#include "app/installall.h"
#include "core/dialogs.h"
#include "core/files.h"
#include "core/globals.h"
#include "reports/frmDayBook.h"
#include "shell/frmMain.h"
#include "shell/startup.h"
#include "shell/station.h"
#include "ui/guard.h"
#include "ui/modal.h"

#include <QCheckBox>
#include <QPushButton>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    app.setApplicationName("Corvane");
    core::gAppPath = core::ProgramFolder();
    int boxes = 0;
    int pages = -1;
    ui::SetModalResponder([&](const ui::ModalRequest& r) {
        ui::ModalAnswer a;
        if (r.kind == ui::ModalKind::Form && r.formName == QLatin1String("frmRViewer")) {
            pages = static_cast<core::frmRViewer*>(r.dialog)->pageCount();
            std::printf("viewer: %d pages\n", pages);
            return a;
        }
        ++boxes;
        std::fprintf(stderr, "box: %s\n", qPrintable(r.prompt.isEmpty() ? r.formName : r.prompt));
        a.button = ui::vbOK;
        return a;
    });
    InstallSubsystems();
    auto* w = new shell::frmMain;
    shell::SetMainWindow(w);
    try {
        shell::Main();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start-up: %s\n", e.what());
        return 1;
    }
    {
        reports::frmDayBook form(w);
        form.findChild<QCheckBox*>(QStringLiteral("chkPreview"))->setChecked(true);
        form.findChild<QPushButton*>(QStringLiteral("cmdRep"))->click();
    }
    shell::EndProgram(pages > 0 && boxes == 0 ? 0 : 1);
}
