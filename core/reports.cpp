#include "core/reports.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/background.h"
#include "db/db.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <limits>
#include <utility>

namespace core {

ReportPlace ProgramReportPlace() { return {*gDB, gMiscDBFile, gStationID, gReportsDir, gSiteCode, gDistUnit}; }

std::unique_ptr<report::Application> gReportApp;
std::shared_ptr<report::Report> gReport;

namespace {

// The report gReport held before: a run's pages can be many, so they are let go on the next
// preview's worker thread, not the window's.
std::shared_ptr<report::Report> gRetired;

void setFormulas(report::Report& r, const QList<FormulaSetting>& formulas)
{
    // A field's bare name in capitals against the setting's.
    for (const QString& field : r.FormulaNames()) {
        const QString key = StripBraces(field).toUpper();
        for (const FormulaSetting& f : formulas)
            if (StripBraces(f.name).toUpper() == key) {
                r.SetFormula(field, f.text);
                break;
            }
    }
}

// A short report opens its preview without a progress box flashing up first.
constexpr int kProgressAfterMs = 200;
// The progress box's text changes no oftener than this.
constexpr int kProgressEveryMs = 100;

QString progressText(const report::RunProgress& p)
{
    return p.pagesMade > 0 ? QStringLiteral("Pages made: %1").arg(p.pagesMade)
                           : QStringLiteral("Reading records: %1").arg(p.rowsRead);
}

enum class Watched { Made,
                     Empty,
                     Stopped };

// The preparation, if any, then gReport's pages (makePages), made on a worker thread while a
// local event loop keeps the windows answering.
Watched runWatched(const ReportPreparation& prepare, bool makePages)
{
    const QString main = gReport->MainDatabase();
    // A database that is not there fails at once, with the engine's own message.
    if (!prepare.build && !db::IsServerName(main) && !QFileInfo::exists(main)) {
        gReport->Run();
        return Watched::Made;
    }

    bool empty = false;
    std::shared_ptr<report::Report> running = gReport;
    // The build reads the company; the report reads it through the same connection when it is
    // its database, else through one it opens on the worker.
    const bool ran = RunWatched(
        MakeCaption(makePages ? QStringLiteral("Preview Report") : QStringLiteral("Print Report"), true),
        prepare.build ? kPreparingReport : progressText({}), prepare.build ? prepare.companyDb : main,
        [running, retired = std::exchange(gRetired, nullptr), &prepare, &empty, makePages,
         main](db::Database& own, db::BackgroundRead::Job& job, const std::function<void(const QString&)>& say) mutable {
            retired.reset();
            if (prepare.build && prepare.build(own) == 0) {
                empty = true;
                return;
            }
            if (!makePages || job.Stopped())
                return;
            QElapsedTimer since;
            since.start();
            running->Run(
                [&](const report::RunProgress& p) {
                    if (job.Stopped())
                        return false;
                    if (since.elapsed() >= kProgressEveryMs) {
                        since.restart();
                        say(progressText(p));
                    }
                    return true;
                },
                own.Name() == main ? &own : nullptr);
        });
    if (!ran)
        return Watched::Stopped;
    return empty ? Watched::Empty : Watched::Made;
}

} // namespace

bool RunWatched(const QString& caption, const QString& label, const QString& database, const WatchedWork& work)
{
    QProgressDialog box(label, QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("dlgReportRun"));
    box.setWindowTitle(caption);
    box.setWindowModality(Qt::ApplicationModal);
    box.setAutoReset(false);
    box.setAutoClose(false);
    box.setMinimumDuration(std::numeric_limits<int>::max()); // shown here, not by its own timer
    QEventLoop waiting;
    bool ended = false, stopped = false;
    QString error;
    auto read = std::make_unique<db::BackgroundRead>(
        &box, database,
        [&work, &box](db::Database& own, db::BackgroundRead::Job& job) {
            work(own, job, [&job, &box](const QString& text) { job.Hand([&box, text] { box.setLabelText(text); }); });
        },
        [&](const QString& e) {
            error = e;
            ended = true;
            waiting.quit();
        });
    auto stop = [&] {
        stopped = true;
        read->Stop();
        waiting.quit();
    };
    // Cancel and Esc (the box's own shortcut) cancel it; a close or reject by other means stops too.
    ui::Connect(&box, &QProgressDialog::canceled, &box, stop);
    ui::Connect(&box, &QDialog::rejected, &box, stop);
    // Keys and clicks wait until the box is up: nothing else starts meanwhile.
    QTimer::singleShot(kProgressAfterMs, &waiting, &QEventLoop::quit);
    waiting.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ended && !stopped) {
        box.show();
        waiting.exec();
    }
    read.reset(); // the thread is gone before anything is shown
    box.hide();
    if (stopped)
        return false;
    if (!error.isEmpty())
        throw report::ReportError(error);
    return true;
}

bool PreviewReport(const ReportPreparation& prepare)
{
    const Watched w = runWatched(prepare, true);
    if (w == Watched::Made)
        frmRViewer::Preview(gReport->Run());
    return w != Watched::Empty;
}

void OpenReportFile(const QString& path)
{
    auto opened = ReportApp().OpenReport(path, 1);
    gRetired = std::exchange(gReport, std::move(opened));
}

report::Application& ReportApp()
{
    if (!gReportApp) {
        gReportApp = std::make_unique<report::Application>();
        // The last report holds fonts, which must go before the application does.
        if (QCoreApplication* app = QCoreApplication::instance())
            ui::Connect(app, &QCoreApplication::aboutToQuit, app, [] {
                gReport.reset();
                gRetired.reset();
            });
    }
    return *gReportApp;
}

bool RunReportFile(const QString& reportFile, const QString& tableDatabase,
                   const QList<FormulaSetting>& formulas, bool preview, const QString& printerName,
                   std::optional<int> copies, const QString& pdfFile, const ReportPreparation& prepare)
{
    OpenReportFile(reportFile);
    for (const QString& table : gReport->TableNames())
        gReport->SetTableLocation(table, tableDatabase);
    setFormulas(*gReport, formulas);
    gReport->DiscardSavedData();

    if (preview)
        return PreviewReport(prepare);
    if (prepare.build) {
        const Watched w = runWatched(prepare, false);
        if (w != Watched::Made)
            return w != Watched::Empty;
    }
    // The printer is settled before the run: an unknown name prints nothing and writes no copy;
    // no name prints on the default printer.
    gReport->Print(report::PrintDevice(reportFile, printerName), copies.value_or(1));
    if (!pdfFile.isEmpty())
        gReport->ExportPdf(pdfFile);
    return true;
}

void RunReport(const ReportPlace& place, const QString& ReportFile, bool Preview, const QString& PrinterName,
               const QList<FormulaSetting>& formulas)
{
    const QString path = AddBackslash(place.reportsDir) + ReportFile;
    if (!QFileInfo::exists(path))
        throw Refused({ReportFile + QStringLiteral(" NOT found. Please contact your system administrator"), ui::vbExclamation,
                       gAppTitle});
    OpenReportFile(path);
    for (const QString& table : gReport->TableNames()) {
        const QString t = table.toUpper();
        gReport->SetTableLocation(table, t == QLatin1String("COMP") || t == QLatin1String("WASTELIST") ? place.db.Name()
                                                                                                       : place.miscFile);
    }
    setFormulas(*gReport, formulas);
    gReport->DiscardSavedData();
    // The engine has no further yes/no option to switch on here.
    if (PrinterName.isEmpty() || Preview) {
        PreviewReport();
        return;
    }
    const QString device = report::FindPrinterWithPort(PrinterName);
    if (device.isEmpty())
        throw report::ReportError(QStringLiteral("%1: there is no printer \"%2\"").arg(path, PrinterName));
    gReport->Print(device);
}

void PreviewSampleReport()
{
    ui::Guard(QStringLiteral("Sample Report"),
              [] { RunReportFile(AddBackslash(gReportsDir) + QStringLiteral("sample.rpt"), gDBFile, {}, true, QString()); });
}

} // namespace core
