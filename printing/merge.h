// Text templates (.lyt) and the merge engine. A template is Windows-1252 text with CR LF line
// ends: comment lines (";"), dot-command lines (".LP 66", ".PB 27,69", ".SI" ... ".si") and
// text lines holding markers between « and » that take merge values (Ref names of the
// merge-field catalogue), today's date «D», the time «T», case switches «U»«u» «L»«l» «V»«v»
// and printer codes («B»: bytes defined by a ".PB" line). The merge turns the loaded template
// and the ticket data of one document into the finished page, printer bytes included; written
// out through Windows-1252, every byte comes back as it was defined.
//
// The engine keeps one program-wide state (the loaded lines, the layout values, the printer
// codes and the catalogue it looks markers up in), which the print paths and the template
// editor share.
//
// Rules of this engine where the bare format leaves things open or would lose text:
// - A template that cannot be read leaves no template loaded, so a later merge never prints an
//   earlier template in its place; merging with no template, an empty template, a section of
//   more than 10 lines or a section without its ".si" line is a TemplateError.
// - A printed document is always the ticket asked for: a ".TK" line only sets the layout value
//   (the editor's preview may honour it through MergeOptions).
// - A money marker («SOOrderTotal:M» ...) narrower than its amount prints the whole amount and
//   a blank after it, so the amount never runs into the marker or text that follows.
// - Lines beyond the page go on the next page: a full page is its top margin, page length minus
//   both margins of lines, and its bottom margin; the last page is not padded.
// - Negative layout values count as 0 (a page length at least 1 line).
// - Digit codes 8 and 9 hold text (printer name and description); every other code holds bytes.
// - ".IN" and ".TR" arguments: printer-code markers («R») and byte lists (27,64), in any mix;
//   they are expanded when the page is assembled, so a code defined further down is used. A
//   byte code (".PR") may mix them too; its markers take the codes defined before it.
// - A merge value is one line of text: line breaks in it print as spaces, other control
//   characters are left out (the printer codes are the template's, never the data's).
#pragma once

#include "core/notice.h"
#include "core/reports.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace db {
class Database;
class RowValues;
}

namespace printing {

class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

struct Layout {
    int16_t pageLength = 66; // lines, margins included
    int16_t leftMargin = 5; // blanks before every line
    int16_t rightMargin = 80; // a line, left margin included, is cut after this many characters
    int16_t topMargin = 2; // empty lines before the text
    int16_t bottomMargin = 2; // empty lines at the foot of a full page
    int16_t fontSize = 10; // the editor's display font; no effect on the page
    bool lineNumbers = false;
    int32_t ticketOverride = 0; // ".TK": 0 = none
    QString initCodes; // ".IN" argument as written
    QString termCodes; // ".TR" argument as written
    bool upperCase = false;
    bool lowerCase = false;
    bool properCase = false;
};

inline constexpr int kPrinterCodeCount = 62;
inline constexpr int kMaxSectionLines = 10;

struct TemplateState {
    QString path; // the template last read (or asked for)
    bool loaded = false;
    QStringList lines; // the template's lines, without line ends
    Layout layout;
    std::array<QString, kPrinterCodeCount> codes; // one byte per character
};

// The program-wide engine state.
TemplateState& Template();
// Back to the state at the start of the run (tests, a company switch).
void ResetTemplateState();
// Forgets the catalogue markers were looked up in; the next merge reads MM_Fields again (a merge
// on another company's connection reads that company's anyway).
void DropCatalogueQuery();

// Loads the template file. A missing file is Refused as "Can not find Template File, <path>"
// (titled "<application title>: Read"), an empty one as "The template file <path> is empty.";
// either way no template stays loaded.
void ReadTemplate(const QString& path);
// The editor's own text as the loaded template.
void SetTemplateLines(const QStringList& lines);

struct MergeOptions {
    bool honourTicketOverride = false; // the editor's preview only
    // Told that the ticket data could not be compiled (CompileFailed); the merge goes on without
    // it. None: nobody is told.
    core::Ask tell = {};
};

// Compiles the ticket data of the ticket (mode "B" a sales order, "T" a weighbridge ticket) in the
// place (its company's rows, its station's ticket data, markers from its company's catalogue) and
// merges the loaded template with it into the finished page: the initialisation codes and CR
// LF, the top margin, the lines (left margin, cut at the right margin), further pages as
// needed, the termination codes. A ticket without data gives "   No data for ticket No: <n>"
// and printer code F. TemplateError when no usable template is loaded.
QString MergeTemplate(const core::ReportPlace& place, int32_t ticket, const QString& mode, const MergeOptions& options = {});

// Writes text to the file in Windows-1252 (a letter it lacks as its nearest letter), each line
// ended by CR LF (a text already ending in CR LF gets no extra line). An empty path writes
// nothing. TemplateError when the file cannot be written.
void WriteTextFile(const QString& path, const QString& text);

// What a print path does: reads the template, merges the ticket and writes the page to
// outputPath. Nothing is written when the template cannot be read (ReadTemplate's refusal).
void PrintTemplate(const core::ReportPlace& place, const QString& templatePath, int32_t ticket, const QString& mode,
                   const QString& outputPath);

// Reads the catalogue of cv afresh ("SELECT * FROM MM_Fields WHERE DispOrd > 0 ORDER BY DispOrd")
// and makes it the one markers are looked up in; returns its rows.
std::vector<db::RowValues> ReopenCatalogueQuery(db::Database& cv);

// The first pass over the loaded lines: the ticket override and the .IN/.TR codes cleared, then
// every dot line (comment removed) applied in template order.
void LoadPrinterCodes();
// One text line with its markers replaced, line-numbered when numbering is on, trimmed on the
// right. Field markers read the current ticket-data row (none outside a merge: empty values).
QString FormatMergeField(const QString& line, int lineNumber);
// Applies one dot-command line other than a ".P" line.
void ParseLayoutCommand(const QString& line);
// A ".P" line: defines the printer code its third character names.
void DefinePrinterCode(const QString& line);
// The characters of a byte list ("27, 64"): each value rounded half to even, values outside
// 0..255 skipped, text that is no number read as 0.
QString CodesToChars(const QString& list);
// The value of the printer code of the first character of ch; "" when none.
QString PrinterCode(const QString& ch);
// "1234567890AaBbCc ... Zz"
QString PrinterCodeChars();
// A line without its comment: from the first ";" on removed and the rest trimmed (lines
// starting with ";" and lines without ";" unchanged).
QString StripComment(const QString& line);

} // namespace printing
