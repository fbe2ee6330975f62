// Printing a weighbridge ticket: through a report file of the Reports folder on a printer
// chosen by name, or through a text template merged with the ticket's data into the output file
// of the station's weighbridge print record and sent on by its print command.
#pragma once

#include "core/notice.h"
#include "core/reports.h"

#include <QString>
#include <cstdint>

namespace weighbridge {

// The printer-list entry that prints nothing.
inline constexpr const char* kNoPrinterEntry = "Do Not Print Report";

// Fields of the station's weighbridge print record (PrnTipCfg) the ticket screen reads.
inline constexpr int kTipCfgPort = 1;
inline constexpr int kTipCfgOutputFile = 11;
inline constexpr int kTipCfgCommand = 13;
inline constexpr int kTipCfgFields = 14; // fewer cannot be read

// Compiles the ticket's data in the place (its company's ticket, its station's rows) and prints
// the report file fileName of the place's Reports folder (the folder it was chosen from plays no part)
// with every table read from the place's misc database, the station's rows selected, on
// the printer whose "<device> on <port>" is printer (without regard to case), copies times.
// Nothing is printed for copies of 0 or less or for the "Do Not Print Report" entry. A missing
// file, a printer that is not there and a fault of the report are each Refused (a box titled
// "Print Weighbridge Ticket"); nothing prints then. Ticket data that cannot be compiled is told
// (printing::CompileFailed) and the print goes on.
void PrintTicketReport(const core::ReportPlace& place, int32_t ticketNo, const QString& fileName, const QString& printer,
                       int copies, const core::Ask& tell);

// A text template's path switched to the units: "_cuyd" becomes "_kg" for kilograms, "_kg"
// becomes "_cuyd" for cubic yards (case matters); other paths unchanged.
QString UnitTemplatePath(const QString& path, bool kg);

// Merges the template (its unit variant) with the ticket's data compiled in the place, writes the
// page to the output file of the station's print record (read, with the station's own output
// file, from the place's company) and starts its print command once, "{file}" and "{port}" replaced in its
// arguments; the command is split into a program and its arguments and never runs through a
// shell. A record of fewer than 14 fields, or a template that cannot be merged, is Refused as
// PrintTicketReport's faults are, and a template that cannot be read as printing::ReadTemplate
// refuses it; nothing happens then. Ticket data that cannot be compiled is told as
// PrintTicketReport tells it. An output file that cannot be written is Refused too ("Weighbridge
// ticket <n> could not be prepared: ... Nothing was printed."), and its command is not run. An
// empty output path or an empty command runs nothing and says nothing.
void PrintTicketTemplate(const core::ReportPlace& place, int32_t ticketNo, const QString& templatePath, bool kg,
                         const core::Ask& tell);

// The command's program and arguments with the placeholders replaced.
QStringList TicketPrintCommand(const QString& command, const QString& file, const QString& port);

} // namespace weighbridge
