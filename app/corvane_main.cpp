// corvane: the desktop program. Wires the routines of the later subsystems into the shell and
// the core (which cannot call them directly), builds the main window and runs start-up.
#include "core/files.h"
#include "core/globals.h"
#include "core/loadsettings.h"
#include "maintenance/orderdates.h"
#include "shell/cfgkeys.h"
#include "shell/frmAbout.h"
#include "shell/frmCfg.h"
#include "shell/frmMain.h"
#include "shell/startup.h"
#include "shell/station.h"
#include "shell/frmUsers.h"

#ifdef HAVE_CV_REFDATA
#include "refdata/commands.h"
#include "refdata/lookups.h"
#include "refdata/products.h"
#include "refdata/stock.h"
#include "refdata/vat.h"
#endif
#ifdef HAVE_CV_CUSTOMERS
#include "customers/mapref.h"
#endif

#include <QApplication>

namespace {

void wireSubsystems()
{
    shell::SetFixOrderDatesRoutine(&maintenance::FixOrderDates);
#ifdef HAVE_CV_REFDATA
    shell::StartupRoutines().loadCaches = [] {
        LoadVATTable();
        LoadProducts();
    };
    LoadSettingsHooks().loadDocCharge = &LoadDocCharge;
    LoadSettingsHooks().lastOrderNo = &GetLastOrderNo;
#endif
#ifdef HAVE_CV_CUSTOMERS
    LoadSettingsHooks().postcodeToGrid = &customers::PostcodeToGrid;
    shell::gMapReferenceHook = &customers::MapReference;
    shell::gMapBooksHook = [] {
        QList<shell::MapBook> books;
        for (const customers::MapBookRow& b : customers::ListMapBooks())
            books.append({b.id, b.pub, b.area, b.book});
        return books;
    };
#endif
}

void registerCommands()
{
    shell::RegisterStartupCommands();
    shell::RegisterConfigCommands();
    shell::RegisterUserAccessCommand();
    shell::RegisterAboutCommand();
#ifdef HAVE_CV_REFDATA
    refdata::RegisterCommands();
    RegisterStockCommands();
#endif
#ifdef HAVE_CV_CUSTOMERS
    customers::RegisterMapCommands();
#endif
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Corvane");
    app.setApplicationVersion(CORVANE_VERSION);
    gAppPath = AddBackslash(QCoreApplication::applicationDirPath());

    wireSubsystems();
    auto* w = new shell::frmMain;
    shell::SetMainWindow(w);
    registerCommands();
    w->RefreshCommandStates();

    try {
        shell::Main();
    } catch (const std::exception& e) {
        // Start-up cannot go on without its databases.
        shell::ReportFailure(e);
        shell::EndProgram(1);
    }
    return app.exec();
}
