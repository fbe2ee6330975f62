// Running report files: the engine objects every report routine shares, and the two runners
// the business subsystems call. The engine itself is platform/report.
#pragma once

#include "core/notice.h"
#include "db/background.h"
#include "report/report.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace core {

// Where a report's work is done: the company database its rows are read from, the misc database
// file that holds the work tables, and the station whose rows (or tables) a run replaces; with
// the settings a run reads: the Reports folder (no trailing separator), the installation's site
// code and the distance unit ("M" miles, else kilometres).
struct ReportPlace {
    db::Database& db;
    QString miscFile;
    QString station;
    QString reportsDir = {};
    QString siteCode = {};
    QString distUnit = {};

    // The same place read through another connection to its company (a worker thread's own).
    ReportPlace On(db::Database& company) const { return {company, miscFile, station, reportsDir, siteCode, distUnit}; }
};

// A report's work table, built before the run on the run's worker thread, through a connection
// of its own to the company named, in one transaction: its rows, 0 when there is nothing to report
// (the report is then not run).
struct ReportPreparation {
    QString companyDb;
    std::function<long(db::Database& company)> build;
};

// This station's: the program's company, misc file, station, Reports folder, site code and
// distance unit.
ReportPlace ProgramReportPlace();

// The engine's application object, created by the first report run and kept for the whole run.
extern std::unique_ptr<report::Application> gReportApp;
// The report of the latest run; the preview (frmRViewer) shows it. Empty until the first run.
extern std::shared_ptr<report::Report> gReport;

// gReportApp, created when missing.
report::Application& ReportApp();

// Opens the report file into gReport (a ReportError when it cannot be read, gReport kept).
void OpenReportFile(const QString& path);

// Runs gReport for a preview on a connection and a thread of its own, the window answering
// meanwhile; after a moment a progress box shows the records read, then the pages made, with
// Cancel (or Esc) to stop the run. Then shows the pages in frmRViewer, modally. A run stopped
// shows nothing; a fault of the run is thrown here as the run throws it. A preparation given is
// built first on the run's worker, as RunReportFile builds it: false when it found nothing to
// report (nothing is then shown).
bool PreviewReport(const ReportPreparation& prepare = {});

// The progress box's text while a report's work table is built.
inline const QString kPreparingReport = QStringLiteral("Preparing the report ...");

// Work a report's window waits for, done on a connection of its own to the database named, on a
// thread of its own, while the windows answer: after a moment a progress box titled caption
// shows label, which the work may change through its say, with Cancel (or Esc) to stop it.
// False when stopped: nothing of the work is to be shown, and a transaction of its has rolled
// back. A fault of the work is thrown here as a report::ReportError.
using WatchedWork =
    std::function<void(db::Database& own, db::BackgroundRead::Job& job, const std::function<void(const QString&)>& say)>;
bool RunWatched(const QString& caption, const QString& label, const QString& database, const WatchedWork& work);

// A formula to set: its name (compared upper-cased, without "{", "}" and "@") and its text in
// the formula language (a number as its digits, a text between double quotes).
struct FormulaSetting {
    QString name;
    QString text;
};

// Opens the report file into gReport, points every table at tableDatabase, sets the formulas
// named, and then previews it (modally, returning when the viewer closes; nothing is printed
// or written) or prints it on the printer of that device name (compared without regard to
// case), copies times (one when not given), followed by a PDF copy when pdfFile is given.
// Every fault, an unknown printer name among them, is a report::ReportError naming the report
// file (and its line where there is one); nothing is printed on another printer instead.
// A preparation given is built first on the run's worker thread, the progress box showing
// "Preparing the report ..." with its Cancel; stopped there, nothing is shown or printed and the
// work table is left as its rolled-back transaction left it. False when the preparation found
// nothing to report.
bool RunReportFile(const QString& reportFile, const QString& tableDatabase,
                   const QList<FormulaSetting>& formulas, bool preview, const QString& printerName,
                   std::optional<int> copies = std::nullopt, const QString& pdfFile = QString(),
                   const ReportPreparation& prepare = {});

// The weighbridge reports' runner: opens ReportFile from the place's Reports folder, points its
// tables COMP and WASTELIST at the place's company database and every other table at its misc
// database, and previews it (Preview, or PrinterName empty) or prints it on the printer whose
// "<device> on <port>" is PrinterName (without regard to case). A missing file is Refused and
// nothing else happens; any other fault, an unknown printer among them, is a report::ReportError. The formulas named are set as RunReportFile sets them.
void RunReport(const ReportPlace& place, const QString& ReportFile, bool Preview, const QString& PrinterName,
               const QList<FormulaSetting>& formulas = {});

// The Dev menu's sample: previews sample.rpt of the Reports folder over the company database;
// a fault is shown in a message box.
void PreviewSampleReport();

} // namespace core
