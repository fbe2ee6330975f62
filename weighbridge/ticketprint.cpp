#include "weighbridge/ticketprint.h"

#include "core/files.h"
#include "core/globals.h"
#include "core/reports.h"
#include "core/settings.h"
#include "db/db.h"
#include "printing/merge.h"
#include "printing/outputfile.h"
#include "printing/printcfg.h"
#include "printing/printdb.h"
#include "printing/ticketdata.h"
#include "report/report.h"
#include "sys/paths.h"
#include "sys/system.h"
#include "ui/modal.h"

#include <QProcess>

namespace weighbridge {

namespace {

const QString kPrintTitle = QStringLiteral("Print Weighbridge Ticket");

[[noreturn]] void refuse(const QString& text)
{
    throw core::Refused({text, ui::vbExclamation, kPrintTitle});
}

// A text for the report's formula language.
QString formulaText(const QString& text) { return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

} // namespace

void PrintTicketReport(const core::ReportPlace& place, int32_t ticketNo, const QString& fileName, const QString& printer, int copies,
                       const core::Ask& tell)
{
    const QString path = core::AddBackslash(place.reportsDir) + fileName;
    if (!core::FileExists(path))
        refuse(QStringLiteral("Missing Template, ") + path + QStringLiteral(" !"));
    if (copies <= 0 || printer.compare(QLatin1String(kNoPrinterEntry), Qt::CaseInsensitive) == 0)
        return;
    if (!printing::CompileTipTicket(place, ticketNo))
        tell(printing::CompileFailed());
    try {
        core::gReport = core::ReportApp().OpenReport(sys::NativePath(path), 1);
        // Every table, Comp included, is read from the misc database, where the ticket data is.
        core::gReport->SetAllTableLocations(place.miscFile);
        // The ticket data holds a row set per station: this station's is printed.
        core::gReport->SetFormula(QStringLiteral("STATION"), formulaText(place.station));
        core::gReport->DiscardSavedData();
        const QString device = report::FindPrinterWithPort(printer);
        if (device.isEmpty())
            refuse(QStringLiteral("There is no printer \"%1\": choose one from the list.").arg(printer));
        core::gReport->Print(device, copies);
    } catch (const report::ReportError& e) {
        refuse(e.message());
    }
}

QString UnitTemplatePath(const QString& path, bool kg)
{
    QString p = path;
    if (kg)
        p.replace(QLatin1String("_cuyd"), QLatin1String("_kg"));
    else
        p.replace(QLatin1String("_kg"), QLatin1String("_cuyd"));
    return p;
}

QStringList TicketPrintCommand(const QString& command, const QString& file, const QString& port)
{
    // Split first, then fill in: a file name with blanks stays one argument.
    QStringList args = QProcess::splitCommand(command);
    for (QString& a : args) {
        a.replace(QLatin1String("{file}"), file);
        a.replace(QLatin1String("{port}"), port);
    }
    return args;
}

void PrintTicketTemplate(const core::ReportPlace& place, int32_t ticketNo, const QString& templatePath, bool kg,
                         const core::Ask& tell)
{
    const QStringList stored = core::GetOpt(place.db, place.station, QStringLiteral("PrnTipCfg")).split(QLatin1Char(';'));
    const QStringList record = printing::ResolvePrintPaths(QStringLiteral("PrnTipCfg"), stored);
    if (record.size() < kTipCfgFields)
        refuse(QStringLiteral("The weighbridge ticket print settings of this station are incomplete. "
                              "Set them in Settings > Printing Options and print again."));
    printing::ReadTemplate(UnitTemplatePath(templatePath, kg));
    QString page;
    try {
        printing::MergeOptions options;
        options.tell = tell;
        page = printing::MergeTemplate(place, ticketNo, QStringLiteral("T"), options);
    } catch (const printing::TemplateError& e) {
        refuse(QString::fromUtf8(e.what()));
    }
    // Two stations printing at once must not write over each other's ticket before it is printed.
    const QString configured = record[kTipCfgOutputFile].trimmed();
    const QString output = printing::StationOutputFile(place.db, place.station, QStringLiteral("PrnTipCfg"),
                                                       kTipCfgOutputFile, configured);
    const QString command = record[kTipCfgCommand].trimmed();
    // A page that cannot be written (the name a folder, the folder missing, the disk full) is
    // told, as an order's note is: nothing was printed.
    try {
        printing::WriteTextFile(output, page);
    } catch (const printing::TemplateError& e) {
        refuse(QStringLiteral("Weighbridge ticket %1 could not be prepared:\r\n%2\r\nNothing was printed.")
                   .arg(ticketNo)
                   .arg(QString::fromUtf8(e.what())));
    }
    if (command.isEmpty() || output.isEmpty() || !core::FileExists(output))
        return;
    QStringList args = printing::ArgumentsForFile(
        TicketPrintCommand(command, sys::NativePath(output), record[kTipCfgPort].trimmed()), configured, sys::NativePath(output));
    // The command may name the file as the record stores it, relative to the program folder.
    if (output != configured)
        args = printing::ArgumentsForFile(args, stored[kTipCfgOutputFile].trimmed(), sys::NativePath(output));
    if (!args.isEmpty())
        sys::StartProgram(args.first(), args.mid(1));
}

} // namespace weighbridge
