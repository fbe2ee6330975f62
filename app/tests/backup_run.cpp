// cv_backup_run <backup folder>: a user at a station who starts the program and chooses Tools >
// Backup, for the tests that follow the README. Lies in a program folder as corvane does (copied
// there), starts on the company its corvane.ini opens, and runs one backup into the folder given
// (the station's backup folder), without compaction. Prints the backup window's log; a message box
// is printed to standard error and answered with its first button. Exit status 0 when the log
// says the backup completed, 1 otherwise.
#include "app/installall.h"
#include "core/files.h"
#include "core/globals.h"
#include "maintenance/frmBackup.h"
#include "shell/frmMain.h"
#include "shell/startup.h"
#include "shell/station.h"
#include "ui/guard.h"
#include "ui/modal.h"

#include <QPlainTextEdit>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    app.setApplicationName("Corvane");
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: cv_backup_run <backup folder>\n");
        return 2;
    }
    core::gAppPath = core::ProgramFolder();
    ui::SetModalResponder([](const ui::ModalRequest& r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.prompt));
        ui::ModalAnswer a;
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
    core::gBakUpDir = app.arguments().at(1);
    core::gCompactDB = false;
    auto* form = new maintenance::frmBackup();
    form->RunBackup();
    const QString log = form->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText();
    std::printf("%s\n", qPrintable(log));
    shell::EndProgram(log.contains(QStringLiteral("Backup Completed")) && !log.contains(QStringLiteral("FAILED")) ? 0 : 1);
}
