// corvane: the desktop program. Each subsystem library installs its commands, forms and hooks
// into the one registry (installall.h); then the main window is built and start-up runs.
#include "app/installall.h"
#include "core/files.h"
#include "core/globals.h"
#include "db/busy.h"
#include "shell/frmMain.h"
#include "shell/startup.h"
#include "shell/station.h"
#include "ui/guard.h"

#include <QGuiApplication>
#include <QThread>
#include <QTimer>

using namespace core;

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    app.setApplicationName("Corvane");
    app.setApplicationVersion(CORVANE_VERSION);
    gAppPath = ProgramFolder();
    ui::SetErrorLogFile(gAppPath + "corvane_errors.log");
    // A write that waits for another station's work shows the busy pointer until control is back.
    db::SetBusyWaitHook([] {
        if (QThread::currentThread() != qApp->thread())
            return;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer::singleShot(0, qApp, [] { QGuiApplication::restoreOverrideCursor(); });
    });

    InstallSubsystems();

    auto* w = new shell::frmMain;
    shell::SetMainWindow(w);
    w->RefreshCommandStates();

    try {
        shell::Main();
    } catch (const std::exception& e) {
        // Start-up cannot go on without its databases.
        ui::ReportError("Start-up", e);
        shell::EndProgram(1);
    }
    // The benchmark times start-up: the program ends once the main window is up.
    if (app.arguments().contains(QStringLiteral("--quit-after-start")))
        QTimer::singleShot(0, &app, [] { shell::EndProgram(0); });
    return app.exec();
}
