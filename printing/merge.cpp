/*
 * Merges a text template with the data of one ticket into printable text. One program-wide Engine,
 * created on first use, holds the template state, a catalogue that maps marker Ref names to
 * data-field names, and, only during a merge, a pointer to the ticket-data row being printed.
 * ReadTemplate or SetTemplateLines fill the lines. MergeTemplate then resets the layout, loads the
 * catalogue for the place's database, and applies every dot line in a first pass. It checks the
 * sections, compiles the ticket data and reads its rows. A second pass turns text lines into
 * output and reapplies dot lines in order, and assemble lays the result out in pages.
 */
#include "printing/merge.h"
#include "vb/cp1252.h"

#include "core/globals.h"
#include "core/text.h"
#include "printing/outputfile.h"
#include "printing/printdb.h"
#include "printing/ticketdata.h"
#include "sys/paths.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

namespace printing {

namespace {

const QChar kOpen(0x00AB); // «
const QChar kClose(0x00BB); // »
// Joins page lines in assemble and splits text in WriteTextFile.
const QString kCrLf = QStringLiteral("\r\n");

// The catalogue markers are looked up in: Ref (upper case) to DataField, the lowest display
// order winning, kept while the company connection it was read from stays open.
struct Catalogue {
    // Stays false until loadCatalogue runs; DropCatalogueQuery and ResetTemplateState put it back
    // to false.
    bool open = false;
    // A weak pointer, so a connection that has since been destroyed locks to null, fails the
    // identity test in ensureCatalogue and causes a reload.
    std::weak_ptr<db::Database> source;
    QHash<QString, QString> byRef;
};

struct Engine {
    TemplateState state;
    Catalogue catalogue;
    // Set only inside MergeTemplate; RowGuard clears it on every exit, so FormatMergeField called
    // outside a merge gives empty field values.
    const db::RowValues* row = nullptr; // the ticket-data row markers read during a merge
};

Engine& engine()
{
    static Engine e;
    return e;
}

std::vector<db::RowValues> catalogueRows(db::Database& cv)
{
    // Entries of one display order by their number, so every open lists them alike.
    return Rows(cv, QStringLiteral("SELECT * FROM MM_Fields WHERE DispOrd > 0 ORDER BY DispOrd, [Field]"));
}

// Keys are trimmed and upper-cased, and the first row for a key is kept. Because the rows come
// sorted by DispOrd, Refs "name" at order 3 and "NAME" at order 1 both map to the order-1
// DataField.
void loadCatalogue(db::Database& cv, const std::vector<db::RowValues>& rows)
{
    Catalogue& c = engine().catalogue;
    c.byRef.clear();
    for (const db::RowValues& r : rows) {
        const QString ref = r.Text(QStringLiteral("Ref")).trimmed().toUpper();
        if (!c.byRef.contains(ref))
            c.byRef.insert(ref, r.Text(QStringLiteral("DataField")).trimmed());
    }
    c.source = cv.weak_from_this();
    c.open = true;
}

// Reloads when no catalogue has been read, when its connection has gone, or when the caller passes
// a different connection.
void ensureCatalogue(db::Database& cv)
{
    const Catalogue& c = engine().catalogue;
    if (!c.open || c.source.lock().get() != &cv)
        loadCatalogue(cv, catalogueRows(cv));
}

int16_t toInt16(double v)
{
    // Clamping before the cast keeps the conversion in range: 70000 becomes 32767 and -1e9 becomes
    // -32768.
    return int16_t(std::clamp(v, -32768.0, 32767.0));
}

// A layout number: read from the start of the text, rounded down.
int16_t layoutNumber(const QString& arg) { return toInt16(std::floor(vb::Val(arg))); }

// A byte value or marker width: rounded to the nearest whole number, halves to even.
int roundedNumber(const QString& arg) { return int(std::clamp(vb::Round(vb::Val(arg)), -2147483648.0, 2147483647.0)); }

// One byte decoded through Windows-1252, so encoding the page back to Windows-1252 restores the
// same byte; 27 becomes the ESC character.
QString byteChar(int value) { return vb::FromCp1252(QByteArray(1, char(value))); }

// The codes of an ".IN" or ".TR" argument: printer-code markers and byte lists.
QString expandCodes(const QString& arg)
{
    QString out;
    int pos = 0;
    // The commas beside a marker only separate it from the byte list.
    auto bytes = [&](const QString& piece) {
        QString list = vb::Trim(piece);
        while (list.startsWith(QLatin1Char(',')))
            list = vb::Trim(list.mid(1));
        while (list.endsWith(QLatin1Char(',')))
            list = vb::Trim(list.chopped(1));
        if (!list.isEmpty())
            out += CodesToChars(list);
    };
    // Text outside markers is read as byte lists and text inside « » as printer-code names. For
    // "27,«R»,64" this gives char 27, then code R, then char 64. An unclosed « takes the rest of
    // the argument as the name.
    while (pos < arg.size()) {
        const int open = arg.indexOf(kOpen, pos);
        if (open < 0) {
            bytes(arg.mid(pos));
            break;
        }
        bytes(arg.mid(pos, open - pos));
        const int close = arg.indexOf(kClose, open + 1);
        const QString inner = close < 0 ? arg.mid(open + 1) : arg.mid(open + 1, close - open - 1);
        out += PrinterCode(vb::Trim(inner));
        pos = close < 0 ? arg.size() : close + 1;
    }
    return out;
}

// Applied in the order lower, upper, proper, so when several switches are on, upper overrides
// lower and proper case is applied last.
QString caseModes(QString value)
{
    const Layout& l = engine().state.layout;
    if (l.lowerCase)
        value = vb::LCase(value);
    if (l.upperCase)
        value = vb::UCase(value);
    if (l.properCase)
        value = core::ProperCaseAddress(value); // a postcode in the field stays in capitals
    return value;
}

QString leftAligned(const QString& value, int width)
{
    return width <= 0 ? QString() : core::PadRight(value, width);
}

// The text a marker prints. content: between « and »; width: the marker's own length.
QString markerText(const QString& content, int width)
{
    // The parts are split off right to left: first ".width", then ":format", then the name.
    // "SOOrderTotal:M.8" gives width 8, format M and name SOOrderTotal. Without a dot the width is
    // the marker's own length, both brackets included.
    QString c = vb::Trim(content);
    const int dot = int(c.indexOf(QLatin1Char('.')));
    if (dot >= 0) {
        width = roundedNumber(c.mid(dot + 1));
        c = c.left(dot);
    }
    QChar format = QLatin1Char('L');
    const int colon = int(c.indexOf(QLatin1Char(':')));
    if (colon >= 0) {
        const QString f = vb::Trim(c.mid(colon + 1));
        if (!f.isEmpty())
            format = f.at(0).toUpper();
        c = c.left(colon);
    }
    const QString name = vb::Trim(c);
    Layout& l = engine().state.layout;
    // A one-character name never reaches the catalogue. The case switches print nothing and stay
    // in force for the rest of the merge (U on, u off), and any other single character is read as
    // a printer code.
    if (name.size() == 1) {
        const QChar ch = name.at(0);
        switch (ch.unicode()) {
        case 'D':
            return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        case 'T':
            return QTime::currentTime().toString(QStringLiteral("HH:mm"));
        case 'U':
        case 'u':
            l.upperCase = ch == QLatin1Char('U');
            return QString();
        case 'L':
        case 'l':
            l.lowerCase = ch == QLatin1Char('L');
            return QString();
        case 'V':
        case 'v':
            l.properCase = ch == QLatin1Char('V');
            return QString();
        default:
            return PrinterCode(name);
        }
    }

    QString value;
    // A name missing from the catalogue prints as *name*, so it shows on the page. A known name
    // read outside a merge prints empty.
    const auto it = engine().catalogue.byRef.constFind(name.toUpper());
    if (it == engine().catalogue.byRef.constEnd()) {
        value = QLatin1Char('*') + name + QLatin1Char('*');
    } else if (const db::RowValues* row = engine().row) {
        // A value is text on one line: a line break or a control code from the data would move
        // the lines below on a pre-printed form or reach the printer as a command.
        value = vb::Trim(vb::OneLineText(row->Text(*it)));
    }
    value = caseModes(value);

    switch (format.unicode()) {
    case 'L':
        return leftAligned(value, width);
    case 'C': {
        // Half the spare width goes before the value. Width 10 with "abc" gives lead 3, so "
        // abc" is padded to 10; a value wider than the field gets no lead.
        const int lead = (width - int(value.size())) / 2;
        return leftAligned(lead > 0 ? QString(lead, QLatin1Char(' ')) + value : value, width);
    }
    case 'R':
        return width <= 0 ? QString() : core::PadLeft(value, width);
    case 'M': {
        // The whole amount, whatever the marker's width: a cut amount would misstate it. Wider
        // than its marker, it keeps a blank before what follows, never running into it.
        const QString money = vb::Format(vb::Val(value), QStringLiteral("#0.00"));
        if (width <= 0)
            return QString();
        if (money.size() > width)
            return money + QLatin1Char(' ');
        return core::PadLeft(money, width);
    }
    // Any other format letter prints nothing for the marker.
    default:
        return QString();
    }
}

// Layout values that the page cannot use below 0.
Layout usable(const Layout& l)
{
    Layout u = l;
    u.leftMargin = std::max<int16_t>(0, u.leftMargin);
    u.rightMargin = std::max<int16_t>(0, u.rightMargin);
    u.topMargin = std::max<int16_t>(0, u.topMargin);
    u.bottomMargin = std::max<int16_t>(0, u.bottomMargin);
    u.pageLength = std::max<int16_t>(1, u.pageLength);
    return u;
}

QString assemble(const QStringList& out)
{
    const TemplateState& s = engine().state;
    const Layout l = usable(s.layout);
    // Lines per page. With the defaults this is 66 - 2 - 2 = 62, so 70 lines print as page one (2
    // blank lines, 62 lines, 2 blank lines) and page two (2 blank lines, 8 lines).
    const int body = std::max(1, l.pageLength - l.topMargin - l.bottomMargin);
    QStringList page;
    const int count = int(out.size());
    // The first == 0 clause runs the loop once even with no lines, so an empty merge still gets
    // its top margin.
    for (int first = 0; first < count || first == 0; first += body) {
        for (int i = 0; i < l.topMargin; ++i)
            page << QString();
        for (int i = first; i < std::min(count, first + body); ++i) {
            const QString& line = out.at(i);
            // The left margin is added before cutting at rightMargin, so both count toward the
            // line width. Empty lines get no margin.
            page << (line.isEmpty() ? QString()
                                    : vb::RTrim((QString(l.leftMargin, QLatin1Char(' ')) + line).left(l.rightMargin)));
        }
        // A bottom margin is added only when more lines follow, so the last page is not padded.
        if (first + body < count)
            for (int i = 0; i < l.bottomMargin; ++i)
                page << QString();
        if (count == 0)
            break;
    }
    QString text;
    // Expanded only now, so the codes used are those in force after the whole template has been
    // merged.
    const QString init = expandCodes(s.layout.initCodes);
    if (!init.isEmpty())
        text = init + kCrLf;
    // The top margin's lines each end with CR LF; the page's last line has none.
    text += page.join(kCrLf);
    // Joining n empty margin lines gives only n-1 separators; this adds the last one. A top margin
    // of 2 gives ["",""], which joins to one CR LF, and this adds the second.
    if (out.isEmpty() && l.topMargin > 0)
        text += kCrLf;
    text += expandCodes(s.layout.termCodes);
    return text;
}

struct Section {
    QStringList lines;
    int closeIndex = -1; // the ".si" line
};

// The section opened by the ".SI" line at index k.
Section collectSection(const QStringList& lines, int k)
{
    Section s;
    for (int j = k + 1; j < lines.size(); ++j) {
        const QString& raw = lines.at(j);
        if (raw.startsWith(QLatin1String(".si"))) {
            s.closeIndex = j;
            break;
        }
        if (!raw.startsWith(QLatin1Char('.')))
            s.lines << raw;
    }
    if (s.closeIndex < 0)
        throw TemplateError(QStringLiteral("The section opened on line %1 of the template has no closing .si line.").arg(k + 1));
    if (s.lines.size() > kMaxSectionLines)
        throw TemplateError(QStringLiteral("The section opened on line %1 of the template holds %2 lines; a section holds at most %3.")
                                .arg(k + 1)
                                .arg(s.lines.size())
                                .arg(kMaxSectionLines));
    return s;
}

bool isCodeLine(const QString& line)
{
    // Matches ".P" and ".p" lines. Only dot lines are passed in, so the first character is not
    // checked.
    return line.size() >= 2 && (line.at(1) == QLatin1Char('P') || line.at(1) == QLatin1Char('p'));
}

// Clears the row pointer however the merge ends.
struct RowGuard {
    // Runs during stack unwinding too, so an exception part-way through a merge does not leave a
    // pointer into a destroyed row vector.
    ~RowGuard() { engine().row = nullptr; }
};

} // namespace

TemplateState& Template() { return engine().state; }

void ResetTemplateState()
{
    engine().state = TemplateState();
    engine().catalogue = Catalogue();
    engine().row = nullptr;
}

void DropCatalogueQuery() { engine().catalogue = Catalogue(); }

QString StripComment(const QString& line)
{
    // Lines starting with ";" come back whole so that callers can recognise and skip them. Any
    // other ";", even one inside marker text, cuts the line, and vb::Trim then also removes the
    // line's leading blanks.
    if (line.startsWith(QLatin1Char(';')))
        return line;
    const int semi = int(line.indexOf(QLatin1Char(';')));
    return semi < 0 ? line : vb::Trim(line.left(semi));
}

void ReadTemplate(const QString& path)
{
    // The path is recorded and the old lines are dropped before any check, so a refused read
    // leaves nothing loaded but still names the file in MergeTemplate's error.
    TemplateState& s = engine().state;
    s.path = path;
    s.loaded = false;
    s.lines.clear();
    const QString file = sys::NativePath(path);
    QFile f(file);
    const auto refuse = [](const QString& text) {
        throw core::Refused({text, ui::vbExclamation | ui::vbOKOnly, core::gAppTitle + QStringLiteral(": Read")});
    };
    if (path.isEmpty() || !QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Can not find Template File, ") + path);
    const QString text = vb::FromCp1252(f.readAll());
    if (text.isEmpty())
        refuse(QStringLiteral("The template file %1 is empty.").arg(path));
    // Splitting on LF and then dropping a trailing CR reads both LF and CR LF files.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // A last line ended by CR LF leaves an empty piece that is no line.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    s.lines = lines;
    s.loaded = true;
}

void SetTemplateLines(const QStringList& lines)
{
    TemplateState& s = engine().state;
    // The path is left as it was, so errors still name the last file read.
    s.lines = lines;
    s.loaded = true;
}

// A character's position is its slot in codes: 10 digits plus 52 letters make kPrinterCodeCount
// (62) slots.
QString PrinterCodeChars() { return QStringLiteral("1234567890AaBbCcDdEeFfGgHhIiJjKkLlMmNnOoPpQqRrSsTtUuVvWwXxYyZz"); }

QString PrinterCode(const QString& ch)
{
    if (ch.isEmpty())
        return QString();
    // Only the first character counts; a character that is not in the list gives an empty string.
    const int i = int(PrinterCodeChars().indexOf(ch.at(0)));
    return i < 0 ? QString() : engine().state.codes[size_t(i)];
}

QString CodesToChars(const QString& list)
{
    QString out;
    for (const QString& piece : list.split(QLatin1Char(','))) {
        // "27, 64, 300" gives characters 27 and 64; 300 is skipped.
        const double v = vb::Round(vb::Val(piece));
        if (v < 0 || v > 255)
            continue;
        out += byteChar(int(v));
    }
    return out;
}

void DefinePrinterCode(const QString& line)
{
    if (line.size() < 3)
        return;
    // The line has the form ".P<c> value": the code is at index 2, and the value starts at index 4
    // whatever character is at index 3. ".PB 27,69" stores two characters under B.
    const QChar code = line.at(2);
    const int i = int(PrinterCodeChars().indexOf(code));
    if (i < 0)
        return;
    const QString value = line.mid(4);
    const bool text = code == QLatin1Char('8') || code == QLatin1Char('9');
    // Markers in a byte code take the codes as defined so far: a code defined through itself
    // keeps its earlier bytes, and a marker is never read as the byte 0.
    engine().state.codes[size_t(i)] = text ? value : expandCodes(value);
}

void ParseLayoutCommand(const QString& line)
{
    if (line.size() < 3 || !line.startsWith(QLatin1Char('.')))
        return;
    // Characters 1 and 2 form the command. LN is case-sensitive ("LN" on, "ln" off); the other
    // commands are compared in upper case.
    const QString cmd = line.mid(1, 2);
    const bool bare = line.size() == 3;
    const bool spaced = line.size() >= 4 && line.at(3) == QLatin1Char(' ');
    Layout& l = engine().state.layout;
    if (cmd == QLatin1String("LN") || cmd == QLatin1String("ln")) {
        if (bare || spaced)
            l.lineNumbers = cmd == QLatin1String("LN");
        return;
    }
    const QString upper = cmd.toUpper();
    // IN and TR are also accepted bare, which stores an empty argument.
    if ((upper == QLatin1String("IN") || upper == QLatin1String("TR")) && (bare || spaced)) {
        (upper == QLatin1String("IN") ? l.initCodes : l.termCodes) = line.mid(4);
        return;
    }
    // Numeric commands need a space after the command; ".LP66" is ignored.
    if (!spaced)
        return;
    const QString arg = line.mid(4);
    // ".LM 7.9" gives 7. Only upper limits are applied here, so negative values are stored and
    // usable turns them into 0 at assembly. ".TK 0" stores 1.
    const int16_t n = layoutNumber(arg);
    if (upper == QLatin1String("LP"))
        l.pageLength = std::min<int16_t>(n, 200);
    else if (upper == QLatin1String("LM"))
        l.leftMargin = std::min<int16_t>(n, 60);
    else if (upper == QLatin1String("RM"))
        l.rightMargin = std::min<int16_t>(n, 255);
    else if (upper == QLatin1String("TM"))
        l.topMargin = std::min<int16_t>(n, 30);
    else if (upper == QLatin1String("BM"))
        l.bottomMargin = std::min<int16_t>(n, 30);
    else if (upper == QLatin1String("DF"))
        l.fontSize = std::clamp<int16_t>(n, 2, 30);
    else if (upper == QLatin1String("TK"))
        l.ticketOverride = std::max<int32_t>(n, 1);
}

void LoadPrinterCodes()
{
    TemplateState& s = engine().state;
    // The override and the codes are cleared before the pass, so values from a previous merge or
    // template do not carry over.
    s.layout.ticketOverride = 0;
    s.layout.initCodes.clear();
    s.layout.termCodes.clear();
    for (const QString& raw : s.lines) {
        if (!raw.startsWith(QLatin1Char('.')))
            continue;
        const QString line = StripComment(raw);
        if (isCodeLine(line))
            DefinePrinterCode(line);
        else
            ParseLayoutCommand(line);
    }
}

QString FormatMergeField(const QString& line, int lineNumber)
{
    QString out;
    int pos = 0;
    while (pos < line.size()) {
        const int open = int(line.indexOf(kOpen, pos));
        if (open < 0)
            break;
        out += line.mid(pos, open - pos);
        const int close = int(line.indexOf(kClose, open + 1));
        if (close < 0) {
            // An unclosed marker takes the rest of the line, and its width runs from « to the end
            // of the line.
            out += markerText(line.mid(open + 1), int(line.size()) - open);
            pos = int(line.size());
        } else {
            // The width counts both brackets, so «Name» is 6 characters wide.
            out += markerText(line.mid(open + 1, close - open - 1), close - open + 1);
            pos = close + 1;
        }
    }
    out += line.mid(pos);
    if (engine().state.layout.lineNumbers)
        out = core::PadLeft(QString::number(lineNumber), 3) + QStringLiteral(". ") + out;
    return vb::RTrim(out);
}

QString MergeTemplate(const core::ReportPlace& place, int32_t ticket, const QString& mode, const MergeOptions& options)
{
    TemplateState& s = engine().state;
    if (!s.loaded)
        throw TemplateError(s.path.isEmpty() ? QStringLiteral("No template is loaded: nothing was merged.")
                                             : QStringLiteral("The template %1 could not be read: nothing was merged.").arg(s.path));
    if (s.lines.isEmpty())
        throw TemplateError(QStringLiteral("The template %1 is empty: nothing was merged.").arg(s.path));
    if (mode != QLatin1String("B") && mode != QLatin1String("T"))
        throw TemplateError(QStringLiteral("Unknown document kind \"%1\": B or T.").arg(mode));

    // The layout starts fresh for each merge. Only fontSize is kept, because it affects the
    // editor's display and not the page.
    const Layout before = s.layout;
    s.layout = Layout();
    s.layout.fontSize = before.fontSize;
    ensureCatalogue(place.db);
    // The first pass defines every code, so a printer-code marker on a text line above its .P line
    // still finds the code.
    LoadPrinterCodes();
    // The sections are checked before any data is compiled.
    for (int i = 0; i < s.lines.size(); ++i)
        if (StripComment(s.lines.at(i)).startsWith(QLatin1String(".SI")))
            collectSection(s.lines, i);

    if (options.honourTicketOverride && s.layout.ticketOverride > 0)
        ticket = s.layout.ticketOverride;
    const bool compiled = mode == QLatin1String("T") ? CompileTipTicket(place, ticket) : CompileSOTicket(place, ticket);
    // The failure is reported, but the merge goes on with whatever tmp_ticketdata holds.
    if (!compiled && options.tell)
        options.tell(CompileFailed());

    std::vector<db::RowValues> rows;
    {
        // The misc database is closed on both the normal and the exception path; the exception is
        // then rethrown.
        auto misc = OpenMisc(place.miscFile);
        try {
            // When the table is missing there are no rows, and the merge prints the "No data"
            // line.
            if (misc->TableDefs().Find(QStringLiteral("tmp_ticketdata")))
                rows = Rows(*misc, TicketDataSql(), {place.station});
        } catch (...) {
            misc->Close();
            throw;
        }
        misc->Close();
    }
    if (rows.empty())
        return QStringLiteral("   No data for ticket No: ") + QString::number(ticket) + PrinterCode(QStringLiteral("F"));

    RowGuard guard;
    engine().row = &rows.front();
    QStringList out;
    int textCount = 0;
    for (int i = 0; i < s.lines.size(); ++i) {
        QString line = s.lines.at(i);
        // Comment lines are skipped before counting, so they take no line number.
        if (line.startsWith(QLatin1Char(';')))
            continue;
        line = StripComment(line);
        if (!line.startsWith(QLatin1Char('.'))) {
            // Empty text lines are counted too, so numbering follows the template's text lines and
            // not its dot lines.
            ++textCount;
            out << (line.isEmpty() ? QString() : FormatMergeField(line, textCount));
        } else if (isCodeLine(line)) {
            DefinePrinterCode(line);
        } else if (line.startsWith(QLatin1String(".SI"))) {
            const Section section = collectSection(s.lines, i);
            // Every line of the section gets the same number: a ".SI" at index 4 with 3 lines
            // numbers them all 9.
            const int number = i + int(section.lines.size()) + 2;
            // The section body is repeated once per row; lines outside sections read the first
            // row.
            for (const db::RowValues& row : rows) {
                engine().row = &row;
                for (const QString& sl : section.lines)
                    out << FormatMergeField(sl, number);
            }
            engine().row = &rows.front();
            // Jumps to the ".si" line; the loop's ++i then resumes after it.
            i = section.closeIndex;
        } else {
            // Layout commands are applied again in order. The layout values take effect only when
            // the page is assembled, and codes defined in this pass are used by the markers that
            // follow.
            ParseLayoutCommand(line);
        }
    }
    return assemble(out);
}

void WriteTextFile(const QString& path, const QString& text)
{
    if (path.isEmpty())
        return;
    // Only CR LF separates lines, so a lone LF stays inside its line. An empty last piece, left by
    // a closing CR LF, is dropped so that no extra line is written.
    QStringList pieces = text.split(kCrLf);
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    QByteArray bytes;
    for (const QString& p : pieces)
        bytes += vb::ToCp1252Nearest(p) + "\r\n";
    QString why;
    if (!WriteOutputFile(sys::NativePath(path), bytes, &why))
        throw TemplateError(QStringLiteral("Cannot write the file %1: %2").arg(path, why));
}

void PrintTemplate(const core::ReportPlace& place, const QString& templatePath, int32_t ticket, const QString& mode,
                   const QString& outputPath)
{
    // ReadTemplate throws when the file cannot be read, so nothing is merged or written. An empty
    // outputPath merges but writes nothing.
    ReadTemplate(templatePath);
    WriteTextFile(outputPath, MergeTemplate(place, ticket, mode));
}

std::vector<db::RowValues> ReopenCatalogueQuery(db::Database& cv)
{
    // Reads and loads unconditionally, unlike ensureCatalogue, which reloads only when the
    // connection changes.
    auto rows = catalogueRows(cv);
    loadCatalogue(cv, rows);
    return rows;
}

} // namespace printing
