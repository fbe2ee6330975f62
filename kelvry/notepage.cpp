/*
 * Reads a station's print record and the company details, lays a note out on a Page grid, and
 * turns the page into CP1252 bytes for the station's output file. RunLayout drives the steps in
 * order: ReadNoteSettings, then resolving the station's own output file and rewriting the end
 * command to name it, then reading the company, the one note row, the layout body, NoteBytes,
 * WriteOutputFile and finally StartEndCommand. Page keeps the texts placed on each line and
 * renders each line as 80 columns, cutting a text short before the next text to its right.
 */
#include "kelvry/notepage.h"
#include "vb/cp1252.h"

#include "core/dbhelpers.h"
#include "core/text.h"
#include "printing/outputfile.h"
#include "printing/printcfg.h"
#include "printing/printdb.h"
#include "sys/system.h"
#include "vb/vb.h"

#include <cmath>
#include <limits>

namespace kelvry {

// Returns the station's own option. Failing that, it copies the "#" default row into a new row for
// the station and returns its value. It returns an empty string when neither row exists.
QString GetNoteOpt(db::Database& cv, const QString& station, const QString& key)
{
    const QString sql = QStringLiteral("SELECT Opts FROM Opts WHERE Stn = ? AND Form = ?");
    if (auto row = cv.Row(sql, {station, key}))
        return (*row).Text(QStringLiteral("Opts"));
    if (auto def = cv.Row(sql, {QStringLiteral("#"), key})) {
        const QString value = (*def).Text(QStringLiteral("Opts"));
        cv.Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES (?, ?, ?)"), {station, key, value});
        return value;
    }
    return QString();
}

// A negative column counts as 0. A column past the end of the line joins the text straight on
// without padding.
QString OverlayText(const QString& line, int column, const QString& text)
{
    const int col = std::max(column, 0);
    const int rest = std::max(col + int(text.size()) - 1, 0);
    return line.left(col) + text + (rest < line.size() ? line.mid(rest) : QString());
}

// Removes the first line of at most width characters from text and returns it trimmed. It breaks
// at the last space within that width and drops that space. With width 10, "skip hire large" gives
// "skip hire" and leaves "large".
QString TakeLine(int width, QString& text)
{
    // With no width, the whole text is returned but text is left as it is, so a second call
    // returns the same again.
    if (width <= 0)
        return text.trimmed();
    text = vb::RTrim(text);
    QString piece;
    if (text.size() <= width) {
        piece = text;
        text.clear();
        return piece.trimmed();
    }
    int p = width;
    while (p >= 1 && text[p - 1] != QLatin1Char(' '))
        --p;
    if (p >= 1) {
        piece = text.left(p - 1);
        text = text.mid(p);
    }
    // When there is no space to break at, or the only one is the first character, the line is cut
    // hard at width and the rest loses its leading blanks.
    if (p < 1 || piece.isEmpty()) {
        piece = text.left(width);
        text = vb::LTrim(text.mid(width));
    }
    return piece.trimmed();
}

QString MoneyText(const QString& amount)
{
    const QString formatted = vb::Format(vb::Val(amount), QStringLiteral("0.00"));
    // Right-aligns in 8 characters; a wider amount is kept whole.
    return formatted.size() >= 8 ? formatted : QString(8 - formatted.size(), QLatin1Char(' ')) + formatted;
}

QString DayDateText(const QString& date)
{
    const auto serial = vb::ParseDate(date);
    if (!serial)
        return date;
    // The weekday comes from the date's "Ddd" format and is placed in front of the date text as
    // given.
    return vb::FormatDate(*serial, QStringLiteral("Ddd")) + QLatin1Char(' ') + date;
}

int MarginValue(const QString& field)
{
    // A half rounds to even, so "2.5" gives 2 and "3.5" gives 4. Values outside the int16 range
    // are refused.
    const double v = std::nearbyint(vb::Val(field)); // the default rounding mode: halves to even
    if (v < std::numeric_limits<int16_t>::min() || v > std::numeric_limits<int16_t>::max())
        throw NoteError(QStringLiteral("The margin \"%1\" is out of range.").arg(field));
    return int(v);
}

NoteSettings ReadNoteSettings(db::Database& cv, const QString& station, const QString& key)
{
    const QString record = GetNoteOpt(cv, station, key);
    const QStringList f = record.split(QLatin1Char(';'));
    // The record must reach the end command field. Each flag is on only for exactly "Y", so "y"
    // reads as off.
    if (f.size() < printing::kCfgEndCommand + 1)
        throw NoteError(QStringLiteral("The print setting %1 of station %2 is incomplete; set it in Printing Options.")
                            .arg(key, station));
    NoteSettings s;
    s.topMargin = MarginValue(f[printing::kCfgTopMargin]);
    s.leftMargin = MarginValue(f[printing::kCfgLeftMargin]);
    s.blankPaper = f[printing::kCfgBlankPaper] == QLatin1String("Y");
    s.pageEject = f[printing::kCfgPageEject] == QLatin1String("Y");
    s.capitals = f[printing::kCfgCaps] == QLatin1String("Y");
    s.outputFile = f[printing::kCfgOutputFile];
    s.endCommand = f[printing::kCfgEndCommand];
    return s;
}

CompanyTexts ReadCompany(db::Database& cv)
{
    CompanyTexts c;
    // Without a Comp row, found stays false and every text is empty.
    const auto row = cv.Row(QStringLiteral("SELECT * FROM Comp"));
    if (!row)
        return c;
    auto t = [&](const char* name) { return (*row).Text(QLatin1String(name)).trimmed(); };
    c.company = t("Company");
    c.address1 = t("Address1");
    c.address2 = t("Address2");
    c.address3 = t("Address3");
    c.address4 = t("Address4");
    c.postCode = t("PostCode");
    c.telephone = t("Telephone");
    c.fax = t("Fax");
    c.vatRegNo = t("VATRegNo");
    c.coRegNo = t("CoRegNo");
    c.wTxfrID = t("WTxfrID");
    c.wMgmtPermit = t("WMgmtPermit");
    c.found = true;
    // ShortName and 1LineAddr are kept untrimmed, unlike the other company texts.
    c.shortName = (*row).Text(QStringLiteral("ShortName"));
    c.oneLineAddr = (*row).Text(QStringLiteral("1LineAddr"));
    c.wasteStation = c.wTxfrID;
    return c;
}

CompanyTexts ReadCollectionCompany(db::Database& cv)
{
    // The global option is read first, which may copy the "#" default into a "#Global" row. It is
    // used only when there is no company row.
    const QString global = GetNoteOpt(cv, QStringLiteral("#Global"), QStringLiteral("WTxfrID"));
    CompanyTexts c = ReadCompany(cv);
    if (!c.found)
        c.wasteStation = global;
    return c;
}

void Page::clear()
{
    m_placed = std::vector<std::vector<Placed>>(35);
}

void Page::place(int line, int column, const QString& text)
{
    // Later placements on a line overlay earlier ones where they overlap.
    m_placed.at(size_t(line)).push_back({std::max(column, 0), vb::OneLineText(text)});
}

QString Page::line(int n) const
{
    if (n < 1 || n > 33)
        return QString();
    const std::vector<Placed>& placed = m_placed[size_t(n)];
    QString out(80, QLatin1Char(' '));
    for (const Placed& p : placed) {
        // One blank is kept before the next text, so a cut value never reads as part of it.
        int room = -1;
        // The cut is set by the nearest text to the right, leaving one blank before it, but each
        // text keeps at least 1 character. With texts at 3 and 10, the first keeps 6 characters,
        // so column 9 stays blank.
        for (const Placed& other : placed)
            if (other.column > p.column && (room < 0 || other.column - p.column - 1 < room))
                room = std::max(other.column - p.column - 1, 1);
        out = OverlayText(out, p.column, room < 0 ? p.text : p.text.left(room));
    }
    return out;
}

void Page::placeCompanyHeader(const CompanyTexts& c)
{
    const QString left[] = {c.company, c.address1, c.address2, c.address3, c.address4, c.postCode};
    for (int i = 0; i < 6; ++i)
        place(i + 1, 1, left[i]);
    static const struct {
        const char* label;
        int column;
    } labels[] = {{"Tel:", 51}, {"Fax:", 51}, {"VAT Reg No:", 44}, {"Co. Reg No:", 44}, {"Waste Stn:", 45}, {"Waste Permit:", 42}};
    for (int i = 0; i < 6; ++i)
        place(i + 1, labels[i].column, QLatin1String(labels[i].label));
    const QString values[] = {c.telephone, c.fax, c.vatRegNo, c.coRegNo, c.wasteStation, c.wMgmtPermit};
    for (int i = 0; i < 6; ++i)
        place(i + 1, 56, values[i]);
}

QByteArray NoteBytes(const Page& page, int last, const NoteSettings& s, EjectAt eject)
{
    QStringList lines(last + 1);
    for (int i = 1; i <= last; ++i)
        lines[i] = page.line(i);
    // The form feed is added to the last line before it is right-trimmed.
    if (s.pageEject && eject == EjectAt::LastLine)
        lines[last] += QChar(12);
    // Negative margins count as none: no leading blanks and no blank top lines.
    const QString margin(std::max(s.leftMargin, 0), QLatin1Char(' '));
    QString out;
    for (int i = 0; i < s.topMargin; ++i)
        out += QStringLiteral("\r\n");
    for (int i = 1; i <= last; ++i)
        out += margin + vb::RTrim(lines[i]) + QStringLiteral("\r\n");
    if (s.pageEject && eject == EjectAt::OwnLine)
        out += QChar(12) + QStringLiteral("\r\n");
    if (eject == EjectAt::OwnLineAlways)
        out += (s.pageEject ? QString(QChar(12)) : QString()) + QStringLiteral("\r\n");
    // Characters without a CP1252 form are written as their nearest CP1252 character.
    return vb::ToCp1252Nearest(out);
}

void StartEndCommand(const QString& command)
{
    // The station's command is a shell command line of its own; it runs on after kelvry ends.
    const sys::StartWatch w = sys::StartProgramWatched(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command}, printing::kEndCommandWatchMs);
    // A failed start throws with the command and its reason, and the message says the note was not
    // printed.
    if (w.failed())
        throw NoteError(QStringLiteral("The end command of the note failed, so the note was not printed:\r\n%1\r\n%2").arg(command, w.failure()));
}

void RunLayout(NoteRun& run, const QString& key, const QString& prefix, EjectAt eject, const LayoutBody& body,
               const std::function<CompanyTexts(db::Database&)>& readCompany)
{
    NoteSettings s = ReadNoteSettings(*run.cv, run.station, key);
    // Two stations printing at once must not overwrite each other's note before it is printed.
    // A relative output file is one of the program folder, as every stored print path; the
    // station's own file is made from the path resolved.
    const QString configured = printing::ProgramPath(s.outputFile);
    const QString own = printing::StationOutputFile(*run.cv, run.station, key, printing::kCfgOutputFile, configured);
    // The command may name the file by its resolved path or as the record stores it.
    s.endCommand = CommandForFile(CommandForFile(s.endCommand, configured, own), s.outputFile, own);
    s.outputFile = own;
    const CompanyTexts company = readCompany(*run.cv);
    // With no output file, nothing is written and no command runs, but the company has already
    // been read.
    if (s.outputFile.isEmpty())
        return;
    const QString table = printing::StationTable(prefix, run.station);
    if (!core::RecordsetOpens(*run.misc, table))
        throw NoteError(QStringLiteral("There is no note to print: station %1 has no note table %2.").arg(run.station, table));
    const auto row = run.misc->Row(QStringLiteral("SELECT * FROM ") + table);
    QByteArray bytes;
    // An empty note table still writes an empty output file and runs the end command.
    if (row) {
        Page page;
        page.clear();
        const int last = body(*row, s, company, page);
        bytes = NoteBytes(page, last, s, eject);
    }
    QString why;
    // A write failure throws before the end command can run.
    if (!printing::WriteOutputFile(s.outputFile, bytes, &why))
        throw NoteError(QStringLiteral("The output file %1 cannot be written: %2").arg(s.outputFile, why));
    if (!s.endCommand.isEmpty())
        StartEndCommand(s.endCommand);
}

} // namespace kelvry
