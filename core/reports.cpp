#include "core/reports.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "ui/guard.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace core {

ReportPlace ProgramReportPlace() { return {*gDB, gMiscDBFile, gStationID, gReportsDir, gSiteCode, gDistUnit}; }

std::unique_ptr<report::Application> gReportApp;
std::shared_ptr<report::Report> gReport;

namespace {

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

} // namespace

report::Application& ReportApp()
{
    if (!gReportApp) {
        gReportApp = std::make_unique<report::Application>();
        // The last report holds fonts, which must go before the application does.
        if (QCoreApplication* app = QCoreApplication::instance())
            ui::Connect(app, &QCoreApplication::aboutToQuit, app, [] { gReport.reset(); });
    }
    return *gReportApp;
}

void RunReportFile(const QString& reportFile, const QString& tableDatabase,
                   const QList<FormulaSetting>& formulas, bool preview, const QString& printerName,
                   std::optional<int> copies, const QString& pdfFile)
{
    gReport = ReportApp().OpenReport(reportFile, 1);
    for (const QString& table : gReport->TableNames())
        gReport->SetTableLocation(table, tableDatabase);
    setFormulas(*gReport, formulas);
    gReport->DiscardSavedData();

    if (preview) {
        gReport->Run(); // a fault shows before the viewer opens
        frmRViewer::Preview();
        return;
    }
    // The printer is settled first: an unknown name prints nothing and writes no copy.
    if (report::FindPrinter(printerName).isEmpty())
        throw report::ReportError(QStringLiteral("%1: there is no printer named \"%2\"").arg(reportFile, printerName));
    gReport->Print(printerName, copies.value_or(1));
    if (!pdfFile.isEmpty())
        gReport->ExportPdf(pdfFile);
}

void RunReport(const ReportPlace& place, const QString& ReportFile, bool Preview, const QString& PrinterName,
               const QList<FormulaSetting>& formulas)
{
    const QString path = AddBackslash(place.reportsDir) + ReportFile;
    if (!QFileInfo::exists(path))
        throw Refused({ReportFile + QStringLiteral(" NOT found. Please contact your system administrator"), ui::vbExclamation,
                       gAppTitle});
    gReport = ReportApp().OpenReport(path, 1);
    for (const QString& table : gReport->TableNames()) {
        const QString t = table.toUpper();
        gReport->SetTableLocation(table, t == QLatin1String("COMP") || t == QLatin1String("WASTELIST") ? place.db.Name()
                                                                                                       : place.miscFile);
    }
    setFormulas(*gReport, formulas);
    gReport->DiscardSavedData();
    // The engine has no further yes/no option to switch on here.
    if (PrinterName.isEmpty() || Preview) {
        gReport->Run();
        frmRViewer::Preview();
        return;
    }
    const QString device = report::FindPrinterWithPort(PrinterName);
    if (device.isEmpty())
        throw report::ReportError(QStringLiteral("%1: there is no printer \"%2\"").arg(path, PrinterName));
    gReport->Print(device);
}

void PreviewSampleReport()
{
    try {
        RunReportFile(AddBackslash(gReportsDir) + QStringLiteral("sample.rpt"), gDBFile, {}, true, QString());
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbExclamation, MakeCaption(QStringLiteral("Sample Report")));
    }
}

} // namespace core
