#include "printing/dispatch.h"

#include "core/files.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/reports.h"
#include "db/db.h"
#include "printing/merge.h"
#include "printing/notes.h"
#include "printing/outputfile.h"
#include "printing/printcfg.h"
#include "printing/printdb.h"
#include "report/report.h"
#include "sys/paths.h"
#include "sys/system.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QScopeGuard>

namespace printing {

namespace {

int s_readerWaitMs = 20000;
int s_programWatchMs = 5000;

// Time passed while a started program is watched: the windows stay alive.
void keepAlive(int ms) { ui::Wait(ms); }

// The note-printing program last started for each station's note table (station and note
// letter), by process id.
QHash<QString, qint64>& noteReaders()
{
    static QHash<QString, qint64> readers;
    return readers;
}

QString printingTitle() { return core::MakeCaption(QStringLiteral("Printing"), true); }

// Tells the place's user why a note was not printed.
void told(const PrintPlace& place, const core::Notice& notice)
{
    if (place.tell)
        place.tell(notice);
}

void told(const PrintPlace& place, const QString& text, int buttons = ui::vbExclamation, const QString& title = printingTitle())
{
    told(place, {text, buttons, title});
}

// The notes a document asks for, delivery first.
QStringList notesOf(const QString& document)
{
    QStringList notes;
    if (document == QLatin1String("D") || document == QLatin1String("B"))
        notes << QStringLiteral("D");
    if (document == QLatin1String("C") || document == QLatin1String("B"))
        notes << QStringLiteral("C");
    return notes;
}

QString noteName(const QString& note)
{
    return note == QLatin1String("D") ? QStringLiteral("delivery note") : QStringLiteral("collection note");
}

bool orderExists(db::Database& d, int32_t ticket)
{
    return ticket > 0 && d.Row(QStringLiteral("SELECT SoNo FROM SO WHERE SoNo = ?"), {vb::Variant(ticket)}).has_value();
}

// A ticket that is no order prints nothing; one above 0 is reported.
void reportNoOrder(const PrintPlace& place, int32_t ticket)
{
    if (ticket > 0)
        told(place, QStringLiteral("There is no sales order %1: nothing was printed.").arg(ticket));
}

void reportNotWritten(const PrintPlace& place, int32_t ticket, const QString& note, const QString& why)
{
    told(place, QStringLiteral("The %1 of ticket %2 could not be prepared:\r\n%3\r\nNothing was printed.").arg(noteName(note)).arg(ticket).arg(why));
}

QString readerKey(const QString& station, const QString& note) { return station + QLatin1Char(';') + note; }

// Waits until the note-printing program last started on this station's table of the note has
// ended. False, after telling the user, when it is still running at the deadline.
bool waitForNoteReader(const PrintPlace& place, const QString& note)
{
    const QString& station = place.station;
    auto& readers = noteReaders();
    const auto it = readers.constFind(readerKey(station, note));
    if (it == readers.constEnd())
        return true;
    const qint64 pid = *it;
    QDeadlineTimer deadline(s_readerWaitMs);
    while (sys::ProcessRunning(pid)) {
        if (deadline.hasExpired()) {
            told(place, QStringLiteral("The previous note of this station is still being printed.\r\n"
                                       "Nothing was printed: try again when it has finished."));
            return false;
        }
        ui::Wait(50);
    }
    readers.remove(readerKey(station, note));
    return true;
}

// Refills the station's note table for the note. False, after telling the user where needed,
// when there is no order or the row could not be written.
bool fillNoteTable(const PrintPlace& place, int32_t ticket, const QString& note)
{
    if (!waitForNoteReader(place, note))
        return false;
    bool written = false;
    try {
        written = note == QLatin1String("D") ? FillDeliveryNote(place, ticket) : FillCollectionNote(place, ticket);
    } catch (const core::Refused& refusal) {
        told(place, refusal.notice());
    } catch (const std::exception& e) {
        reportNotWritten(place, ticket, note, QString::fromUtf8(e.what()));
        return false;
    }
    if (!written && !orderExists(place.db, ticket))
        reportNoOrder(place, ticket);
    return written;
}

bool ticketDataTableExists(const QString& miscFile)
{
    auto misc = OpenMisc(miscFile);
    const bool exists = misc->TableDefs().Find(QStringLiteral("tmp_ticketdata")) != nullptr;
    misc->Close();
    return exists;
}

bool reportNote(const PrintPlace& place, int32_t ticket, const QString& note)
{
    const QStringList record =
        ResolvePrintPaths(NoteRecordKey(note, 1), SplitRecord(ReadPrintRecord(place.db, place.station, NoteRecordKey(note, 1))));
    // 0, empty or no number: one copy.
    const double asked = vb::Round(vb::Val(record[kCfgCopies]));
    const int copies = asked < 1 ? 1 : asked > 99 ? 99 : int(asked);
    const QString file = record[kCfgTemplate];
    const QString path = sys::NativePath(file);
    if (file.right(3).toUpper() != QLatin1String("RPT") || !core::FileExists(path)) {
        told(place, QStringLiteral("Template can't be found or is of wrong file type."), ui::vbExclamation | ui::vbOKOnly);
        return false;
    }
    if (!orderExists(place.db, ticket)) {
        reportNoOrder(place, ticket);
        return false;
    }
    const QString stored = record[kCfgPrinter].trimmed();
    const bool preview = stored.isEmpty();
    const QString device = preview ? QString() : NotePrinterDevice(stored);
    if (!preview && device.isEmpty()) {
        told(place, QStringLiteral("The printer \"%1\" of this station's %2 is not installed on this computer: nothing was printed.\r\n"
                                   "Choose a printer in Settings, Printing Options.")
                        .arg(stored, noteName(note)));
        return false;
    }
    // The viewer is used with the normal pointer, whatever hourglass the caller shows.
    const bool pointer = preview && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (pointer)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto restore = qScopeGuard([pointer] {
        if (pointer)
            QGuiApplication::restoreOverrideCursor();
    });
    try {
        core::RunReportFile(path, place.db.Name(), {{QStringLiteral("TICKETNUMBER"), QString::number(ticket)}}, preview, device, copies);
    } catch (const report::ReportError& e) {
        told(place, e.message());
        return false;
    }
    return true;
}

bool templateNote(const PrintPlace& place, int32_t ticket, const QString& note)
{
    if (!fillNoteTable(place, ticket, note))
        return false;
    const QString key = NoteRecordKey(note, 2);
    const QString stored = RecordField(ReadPrintRecord(place.db, place.station, key), kCfgOutputFile);
    const QStringList record = ResolvePrintPaths(key, SplitRecord(ReadPrintRecord(place.db, place.station, key)));
    const QString endCommand = record[kCfgEndCommand];
    // Two stations printing at once must not write over each other's page before it is printed.
    const QString configured = record[kCfgOutputFile];
    const QString output = StationOutputFile(place.db, place.station, key, kCfgOutputFile, configured);
    try {
        ReadTemplate(record[kCfgTemplate]);
    } catch (const core::Refused& refusal) {
        told(place, refusal.notice());
        return false; // no earlier template is printed instead
    }
    try {
        MergeOptions options;
        options.tell = place.tell;
        const QString page = MergeTemplate(place, ticket, QStringLiteral("B"), options);
        // Without its ticket-data table the compile has said so and the page holds no order.
        if (!ticketDataTableExists(place.miscFile))
            return false;
        WriteTextFile(output.isEmpty() ? output : sys::NativePath(output), page);
    } catch (const std::exception& e) {
        reportNotWritten(place, ticket, note, QString::fromUtf8(e.what()));
        return false;
    }
    if (endCommand.trimmed().isEmpty())
        return true;
    QStringList args = ArgumentsForFile(QProcess::splitCommand(endCommand), configured, output);
    // The command may name the file as the record stores it, relative to the program folder.
    if (output != configured)
        args = ArgumentsForFile(args, stored, output);
    const sys::StartWatch run = args.isEmpty() ? sys::StartWatch() : sys::StartProgramWatched(args.first(), args.mid(1), kEndCommandWatchMs, keepAlive);
    if (!run.started) {
        told(place, QStringLiteral("The end command of this station's %1 could not be started:\r\n%2").arg(noteName(note), endCommand));
        return false;
    }
    if (run.failed()) {
        told(place, QStringLiteral("The end command of this station's %1 failed, so the note was not printed:\r\n%2\r\n%3")
                        .arg(noteName(note), endCommand, run.failure()));
        return false;
    }
    return true;
}

bool externalNote(const PrintPlace& place, int32_t ticket, const QString& note)
{
    if (!fillNoteTable(place, ticket, note))
        return false;
    const QStringList record =
        ResolvePrintPaths(NoteRecordKey(note, 3), SplitRecord(ReadPrintRecord(place.db, place.station, NoteRecordKey(note, 3))));
    const QString program = record[kCfgProgram];
    const QString path = sys::NativePath(program);
    if (program.isEmpty() || !core::FileExists(path)) {
        told(place, QStringLiteral("Please set location of printing program in\r\nSettings, Printing Options"), ui::vbExclamation | ui::vbOKOnly,
             core::gAppTitle + (note == QLatin1String("D") ? QStringLiteral(": Print Delivery Ticket") : QStringLiteral(": Print Collection Note")));
        return false;
    }
    const QString argument = place.dataDir + QLatin1Char(';') + place.station + QLatin1Char(';') + note + QLatin1Char(';') + place.siteCode;
    // The program is watched for its first moments: one that ends with an error then (it has
    // said why, in its own box or in what it wrote) has not printed the note.
    const sys::StartWatch run = sys::StartProgramWatched(path, {argument}, s_programWatchMs, keepAlive);
    if (!run.started) {
        told(place, QStringLiteral("The printing program %1 could not be started.").arg(program));
        return false;
    }
    if (run.failed()) {
        told(place, QStringLiteral("The printing program %1 did not print the %2 of ticket %3:\r\n%4")
                        .arg(program, noteName(note))
                        .arg(ticket)
                        .arg(run.failure()));
        return false;
    }
    if (run.running && run.pid > 0)
        noteReaders().insert(readerKey(place.station, note), run.pid);
    return true;
}

bool eachNote(const PrintPlace& place, int32_t ticket, const QString& document,
              bool (*print)(const PrintPlace&, int32_t, const QString&))
{
    bool all = true;
    for (const QString& note : notesOf(document))
        all = print(place, ticket, note) && all;
    return all;
}

} // namespace

QString NotePrinterDevice(const QString& stored)
{
    const QString text = stored.trimmed();
    for (const QString& device : report::PrinterNames()) {
        if (text.compare(device, Qt::CaseInsensitive) == 0)
            return device;
        if (text.startsWith(device + QStringLiteral(" on "), Qt::CaseInsensitive))
            return device;
    }
    return QString();
}

int SetNoteReaderWait(int milliseconds)
{
    const int previous = s_readerWaitMs;
    s_readerWaitMs = milliseconds;
    return previous;
}

int SetNoteProgramWatch(int milliseconds)
{
    const int previous = s_programWatchMs;
    s_programWatchMs = milliseconds;
    return previous;
}

bool PrintTicket(const PrintPlace& place, int32_t ticket, const QString& document)
{
    const QString mode = EffectivePrintMode(ReadPrintMode(place.db, place.station));
    if (mode == QLatin1String("W"))
        return PrintTicketViaReport(place, ticket, document);
    if (mode == QLatin1String("T"))
        return PrintTicketTemplate(place, ticket, document);
    return PrintTicketExternal(place, ticket, document);
}

bool PrintTicketViaReport(const PrintPlace& place, int32_t ticket, const QString& document)
{
    if (document == QLatin1String("B"))
        return eachNote(place, ticket, document, &reportNote);
    // Any other letter prints the note it names, the collection note for anything but "D".
    return reportNote(place, ticket, document == QLatin1String("D") ? document : QStringLiteral("C"));
}

bool PrintTicketTemplate(const PrintPlace& place, int32_t ticket, const QString& document)
{
    return eachNote(place, ticket, document, &templateNote);
}

bool PrintTicketExternal(const PrintPlace& place, int32_t ticket, const QString& document)
{
    return eachNote(place, ticket, document, &externalNote);
}

} // namespace printing
