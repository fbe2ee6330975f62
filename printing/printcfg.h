// The print configuration of a station in the settings store (Opts): the print mode, the six
// note records (delivery and collection, one per mode), the weighbridge ticket record and the
// companion keys. A record is one text of fields each followed by ";" (13 fields for a note
// record, 15 for the ticket record, the last always empty), with fixed placeholder words in
// the fields its mode does not use. Fields are neither quoted nor escaped, so a value holding
// ";" is refused before anything is written: it would shift every later field.
//
// A station's save writes that station's rows and, for the mode and the records, the "#" rows
// too, so a station that has never read a key starts from the set-up saved last; a value the
// station read as it is saved is not written again, and none over another station's change
// since it was read. The companion keys go to the station's rows only.
//
// A file or program named in a record may be relative to the program folder (as the shipped
// set-up is), so a copied or moved program folder prints into itself; readers resolve it with
// ProgramPath.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

namespace printing {

// Keys.
inline constexpr const char* kPrintMode = "PrintMode";
inline constexpr const char* kPrnDelCfg1 = "PrnDelCfg1"; // report file ("W")
inline constexpr const char* kPrnDelCfg2 = "PrnDelCfg2"; // text template ("T")
inline constexpr const char* kPrnDelCfg3 = "PrnDelCfg3"; // note-printing program ("S")
inline constexpr const char* kPrnColCfg1 = "PrnColCfg1";
inline constexpr const char* kPrnColCfg2 = "PrnColCfg2";
inline constexpr const char* kPrnColCfg3 = "PrnColCfg3";
inline constexpr const char* kPrnTipCfg = "PrnTipCfg";

// Field numbers of a note record.
enum NoteField : int {
    kCfgPrinter = 0,
    kCfgPort = 1,
    kCfgTemplate = 2,
    kCfgTopMargin = 3,
    kCfgLeftMargin = 4,
    kCfgBlankPaper = 5,
    kCfgPageEject = 6,
    kCfgCaps = 7,
    kCfgCopies = 8,
    kCfgOutputFile = 9,
    kCfgProgram = 10,
    kCfgEndCommand = 11,
};
inline constexpr int kNoteRecordFields = 13;

// Field numbers of the weighbridge ticket record.
enum TipField : int {
    kTipPrinter = 0,
    kTipPort = 1,
    kTipTemplateIn = 2,
    kTipTemplateOut = 3,
    kTipTemplateInvoice = 4,
    kTipTopMargin = 5,
    kTipLeftMargin = 6,
    kTipCopies = 10,
    kTipOutputFile = 11,
    kTipEndCommand = 13,
};
inline constexpr int kTipRecordFields = 15;

// The mode letter a print takes: "W" and "T" as stored, every other value (none included) "S".
QString EffectivePrintMode(const QString& stored);
// The key of a note record: document "D" (delivery) or anything else (collection); mode 1..3.
QString NoteRecordKey(const QString& document, int mode);

// The fields of a record, at least `fields` of them: the value split at every ";", missing
// trailing fields empty.
QStringList SplitRecord(const QString& value, int fields = kNoteRecordFields);
// Field n of a record; "" past its end.
QString RecordField(const QString& value, int n);
// Fields written each followed by ";".
QString JoinRecord(const QStringList& fields);

// A stored path as a path on disk: a relative one is taken from the program folder
// (core::ProgramFolder), an absolute one stays as it is, "" stays "".
QString ProgramPath(const QString& stored);
// A path as a record stores it: under the program folder, relative to it ("/" between
// folders); elsewhere, as given.
QString StoredProgramPath(const QString& path);
// The fields of a record of that key (a note record or PrnTipCfg) with each path field through
// ProgramPath; other fields, and a key that is neither, unchanged.
QStringList ResolvePrintPaths(const QString& key, QStringList fields);

// Read for the station from the settings of company d through GetOpt (a missing station row is
// copied from "#").
QString ReadPrintMode(db::Database& d, const QString& station);
QString ReadPrintRecord(db::Database& d, const QString& station, const QString& key);

// What the Printing Options screen holds, as typed (nothing trimmed or converted).
struct NotePrintValues {
    QString printer; // mode "W": "<device> on <port>" or as typed
    QString reportFile; // mode "W": .rpt path
    QString textTemplate; // mode "T": .lyt path
    QString textOutputFile; // mode "T"
    QString textEndCommand; // mode "T"
    QString port; // mode "S"
    QString topMargin; // mode "S"
    QString leftMargin; // mode "S"
    QString outputFile; // mode "S"
    QString program; // mode "S": the note-printing program
    QString endCommand; // mode "S"
    QString count; // copies ("No:"), every mode
};

struct TipPrintValues {
    QString printer, port, templateIn, templateOut, templateInvoice, topMargin, leftMargin, copies,
        outputFile, endCommand;
};

struct PrintOptions {
    QString mode; // "W", "T" or "S"
    NotePrintValues delivery;
    NotePrintValues collection;
    bool blankPaper = false; // mode "S", both notes
    bool pageEject = false;
    bool capitals = false;
    TipPrintValues tip;
};

// The records of the options, in the order they are written.
QString ComposeReportRecord(const NotePrintValues& v);
QString ComposeTemplateRecord(const NotePrintValues& v);
QString ComposeExternalRecord(const NotePrintValues& v, bool blankPaper, bool pageEject, bool capitals);
QString ComposeTipRecord(const TipPrintValues& v);

// Every key a save writes with its value: PrintMode, the six note records and PrnTipCfg (the
// "record" keys), then the companion keys DelNo, ColNo, PrintCaps, PageEject, PrDel, PrCol,
// DComand and CComand.
std::vector<std::pair<QString, QString>> ComposePrintKeys(const PrintOptions& o);

// "" when every value can be stored; otherwise the message naming the first value that holds a
// ";" (or a mode other than W, T, S).
QString CheckPrintOptions(const PrintOptions& o);

// The station's own row of each key a save writes (ComposePrintKeys' keys, in its order) as a
// screen read it: nullopt where the station had none, or a Null.
using PrintRowsRead = std::vector<std::pair<QString, std::optional<QString>>>;

// Writes each key whose station row, as read, does not hold the value o gives (a row the station
// had none of, or a Null, included: a station's first save stores what its screen shows) into
// the station's row of company d; a key whose row held the value is not written at all, so the
// options saved as the screen read them write nothing. A save that writes makes the station's
// mode and records, as then stored, the "#" rows' (the set-up saved last). All under the save
// lock, in one transaction, and only while each row to write is still as read: when another
// station has changed one since, nothing is written, false is returned and *changedElsewhere
// (when given) names the settings ("Tipping"). *changed (when given) says whether anything was
// written. When CheckPrintOptions finds a fault nothing is written, false is returned and *error
// (when given) holds its message.
bool SavePrintOptions(db::Database& d, const QString& station, const PrintRowsRead& read, const PrintOptions& o,
                      QString* error = nullptr, bool* changed = nullptr, QStringList* changedElsewhere = nullptr);
// The same over the station's rows as they stand now, for a caller that read none.
bool SavePrintOptions(db::Database& d, const QString& station, const PrintOptions& o, QString* error = nullptr,
                      bool* changed = nullptr);
// Writes every key into the "#" rows: the configuration a station starts from (the companion
// counts included, so a new station's screen shows the counts its records carry). The same
// check and result as SavePrintOptions.
bool SavePrintDefaults(db::Database& d, const PrintOptions& o, QString* error = nullptr);

// The options as the screen shows them from the station's stored records: the fields each mode
// reads back, the flags from PrnDelCfg3 (on only when exactly "Y"), the counts from DelNo and
// ColNo, and the mode "T", "S", or "W" for any other value. With rows, the station's rows they
// were read from, as a save is given them.
PrintOptions ReadPrintOptions(db::Database& d, const QString& station, PrintRowsRead* rows = nullptr);

} // namespace printing
