// Printing a sales order's delivery or collection note in the station's print mode: every screen
// that prints these notes (the order forms' buttons, despatch, customer history) calls
// PrintTicket. The mode is the station's PrintMode in the company printed from, read afresh at
// every call:
// - "W": the report file of PrnDelCfg1 / PrnColCfg1 run over the company database (the ticket
//   number as the formula TICKETNUMBER), printed on the record's printer, or previewed when
//   the record names no printer. A printer name that matches no installed printer is reported
//   and nothing prints.
// - "T": the station's note table refilled, the template of PrnDelCfg2 / PrnColCfg2 merged with
//   the ticket data and written to the record's output file, then its end command started
//   with an argument list (split as a command line, no shell, nothing replaced in it); an end
//   command that cannot start or fails at once is a failed print.
// - anything else: the station's note table refilled and the note-printing program of
//   PrnDelCfg3 / PrnColCfg3 started with "<data folder>;<station>;D|C;<site code>"; a program
//   that ends with an error in its first moments (its end command failed) is a failed print.
//
// A ticket below 1 or one with no order prints nothing and leaves the station's note tables
// empty. When the note row or the ticket data cannot be written the user is told and nothing
// is started. A note table is not rewritten while the note-printing program last started on it
// for this station is still running (it may not have read its row yet): the print waits for it
// a while, and if it is still running then, says so and prints nothing. Whatever is reported is
// told through the place's tell.
#pragma once

#include "core/notice.h"
#include "core/reports.h"

#include <QString>
#include <cstdint>

namespace printing {

// Where a note is printed from: the company whose order and settings are read (a report runs
// over its database), the misc database file of the station's note tables and ticket data, the
// station, and what the note-printing program is told besides: the company's data folder and
// the installation's site code.
struct PrintPlace : core::ReportPlace {
    QString dataDir;
    QString siteCode;
    // Told, as it happens, why a note is not printed: the form or command that prints gives it
    // (none: nobody is told).
    core::Ask tell = {};
};

// This station's: the program's company, misc file, station, data folder and site code, told
// in boxes (commands.cpp): the place the forms and commands print from.
PrintPlace ProgramPrintPlace();

// document: "D" delivery note, "C" collection note, "B" both (delivery first). True when every
// note asked for was handed to its printer (printed, previewed, written or its program
// started); false when something was reported instead.
bool PrintTicket(const PrintPlace& place, int32_t ticket, const QString& document);

// The three modes, called by PrintTicket.
bool PrintTicketViaReport(const PrintPlace& place, int32_t ticket, const QString& document);
bool PrintTicketTemplate(const PrintPlace& place, int32_t ticket, const QString& document);
bool PrintTicketExternal(const PrintPlace& place, int32_t ticket, const QString& document);

// The installed printer a stored printer text names: its device name as the whole text, or
// followed by " on <port>" (letter case ignored); "" when no installed printer matches.
QString NotePrinterDevice(const QString& stored);

// How long a print waits for the note-printing program last started for this station (20 s
// unless set; tests shorten it). Returns the previous value.
int SetNoteReaderWait(int milliseconds);
// How long a print watches the note-printing program it starts (5 s unless set): one that ends
// with an error in that time is a failed print; one still running then prints on its own.
// Returns the previous value.
int SetNoteProgramWatch(int milliseconds);

} // namespace printing
