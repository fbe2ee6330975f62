// corvane: the desktop program. Each subsystem library installs its commands, forms and hooks
// into the one registry, in build order, so the shell and the core can call up to the
// subsystems built after them; then the main window is built and start-up runs.
#include "core/files.h"
#include "core/globals.h"
#include "core/subsystems.h"
#include "customers/install.h"
#include "db/busy.h"
#include "despatch/install.h"
#include "freetext/install.h"
#include "invoicing/install.h"
#include "maintenance/install.h"
#include "printing/install.h"
#include "refdata/install.h"
#include "reports/install.h"
#include "sales/install.h"
#include "shell/frmMain.h"
#include "shell/install.h"
#include "shell/startup.h"
#include "shell/station.h"
#include "ui/guard.h"
#include "weighbridge/install.h"

#include <QGuiApplication>
#include <QThread>
#include <QTimer>

using namespace core;
using namespace refdata;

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

    core::Registry& reg = core::Subsystems();
    shell::Install(reg);
    refdata::Install(reg);
    customers::Install(reg);
    printing::Install(reg);
    weighbridge::Install(reg);
    sales::Install(reg);
    reports::Install(reg);
    despatch::Install(reg);
    freetext::Install(reg);
    maintenance::Install(reg);
    invoicing::Install(reg);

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
