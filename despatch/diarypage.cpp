/*
 * Writes the schedule diary or skips-hired-out HTML page from the station's diary work table, then
 * appends a details block for each ticket with Active above 0. WriteDiaryPage opens the page file
 * and the misc database. PageWriter turns the table into a grid: one row per skip type, opened by
 * the type's stock row and filled day by day from its day rows, with one icon per entry linking to
 * a ticket anchor. WriteTicketDetails writes those anchors afterwards from the company database.
 * PageWriter gathers text in m_pending and writes it out as each type row begins, repeating the
 * title row after every five types; the page is then closed off and flushed.
 */
#include "despatch/diarypage.h"

#include "core/dates.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "despatch/diary.h"
#include "despatch/joblist.h"
#include "refdata/lookups.h"
#include "reports/htmlpage.h"
#include "shell/frmMain.h"
#include "sys/paths.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QFile>
#include <array>
#include <QIODevice>
#include <stdexcept>

using namespace core;
using reports::Esc;
using vb::Variant;

namespace despatch {

namespace {

// Line ending put after each piece written to the page and between the lines of the buffered HTML.
const QString CRLF = QStringLiteral("\r\n");

// Each call goes through reports::WritePage with a CRLF appended, so each piece ends a line of the
// page.
void Put(QIODevice& page, const QString& piece)
{
    reports::WritePage(page, piece + CRLF);
}

// Null and empty values both come out as an empty QString, so later escaping, splitting and
// comparisons never meet a Null.
QString Text(const Variant& v) { return v.isNullOrEmpty() ? QString() : v.toString(); }

// A stored date text as "Ddd dd/mm/yyyy"; "" when empty, the text itself when it is no date.
QString DetailsDate(const QString& text)
{
    // A blank or whitespace-only date shows nothing at all.
    if (text.trimmed().isEmpty())
        return QString();
    // DayOf gives the day serial that FormatDate takes; a text it cannot read is shown escaped
    // rather than dropped.
    if (const std::optional<int> day = DayOf(text))
        return vb::FormatDate(double(*day), QStringLiteral("Ddd dd/mm/yyyy"));
    return Esc(text);
}

// Converts the QDate to the serial FormatDate works on, then applies the VB-style mask, such as
// "Ddd dd/mm/yyyy".
QString DateOf(const QDate& d, const char* mask) { return vb::FormatDate(vb::DateToSerial(d), QString::fromLatin1(mask)); }

// The booking groups in the order a day cell shows them, which is the order of the work
// table's count and details columns.
struct Group {
    // File name of the group's icon under i/.
    const char* icon;
    // Key text; it begins with "> " to close the IMG tag that IconOpenings leaves open.
    const char* legend;
};
// Index g matches kDiaryCountColumns[g] and kDiaryDetailColumns[g], so Booking and Icons use one
// index for the count, the details and the icon.
const Group kGroups[kDiaryColumns] = {
    {"sdel.gif", "> Delivery, "},
    {"sdelnl.gif", "> Delivery (No Lorry Assigned), "},
    {"scol.gif", "> Collection, "},
    {"scolnl.gif", "> Collection (No Lorry Assigned)"},
    {"scolor.gif", "> Collection (On Road), "},
    {"scolornl.gif", "> Collection (On Road, No Lorry Assigned), "},
};

// The opening of each group's icon tag, which the text after it closes; the icon is carried
// in the page.
std::array<QString, kDiaryColumns> IconOpenings()
{
    // Built once per writer; each opening stops after BORDER, so the caller finishes the tag with
    // TITLE and onClick or with the legend's "> ".
    std::array<QString, kDiaryColumns> out;
    for (int g = 0; g < kDiaryColumns; ++g)
        out[size_t(g)] = QStringLiteral("<IMG SRC='") + reports::PageImage(QStringLiteral("i/") + QLatin1String(kGroups[g].icon)) +
                         QStringLiteral("' BORDER='0' ");
    return out;
}

// A summary inside the single-quoted argument of the click call: backslashes doubled (quotes
// are gone already), then escaped for the attribute.
QString ScriptArgument(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return Esc(text);
}

// Writes the grid in one pass over the table's rows, which must come sorted by SkipType then Day
// so that each type's stock row opens its row before its day rows.
class PageWriter {
public:
    // m_icons is filled before Write runs, since the key and every icon use it.
    PageWriter(QIODevice& page, DiaryPage kind, const QDate& today)
        : m_page(page), m_kind(kind), m_today(today), m_icons(IconOpenings())
    {
    }

    void Write(db::Database& misc, const QString& station)
    {
        const QString table = DiaryTableName(station);
        // Day > kStockRowDay leaves the stock rows out; only the lowest and highest days are used,
        // so days with no booking inside that span still get a column.
        auto days = misc.OpenRecordset(QStringLiteral("SELECT DISTINCT [Day] FROM ") + table +
                                           QStringLiteral(" WHERE [Day] > ? ORDER BY [Day]"),
                                       {Variant(int64_t(kStockRowDay))});
        // The stock row's Day is the lowest int32 value, so within each type it sorts before the
        // day rows, which Write's loop relies on.
        auto rows = misc.OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY SkipType, [Day]"));
        const QString head = reports::HtmlPageHead(station, QStringLiteral("cv.css"), QString()) +
                             QStringLiteral("<TABLE BORDER='1'>");
        // With no day rows (only stock rows) or no rows at all, the page carries just the message
        // and no stock counts.
        if (days->Eof() || rows->Eof()) {
            Put(m_page, head);
            Put(m_page, QStringLiteral("<H1><FONT COLOR='red'>No Diary Bookings !</FONT></H1><BR>") + CRLF +
                            QStringLiteral("</TABLE>") + Footer());
            return;
        }
        // The first record is the earliest day and, after MoveLast, the last is the latest; days
        // -2, 3 and 17 give m_first -2 and m_last 17, a grid of 20 day columns.
        m_first = int(days->Fields()[0].toLong());
        days->MoveLast();
        m_last = int(days->Fields()[0].toLong());

        Put(m_page, head);
        // Must run after m_first and m_last are set and before span is worked out, because it
        // counts m_columns while laying out the day titles.
        BuildTitleAndKey();
        QString top;
        // Four leading cells (Skip, In Yard, On Road, Off Road) plus every day cell and repeated
        // Skip cell.
        const QString span = QString::number(m_columns + 4);
        top += QStringLiteral("<TR CLASS='Heading'><TD COLSPAN='") + span + QStringLiteral("'> &nbsp; ") + Esc(AppTitle()) +
               QStringLiteral(" Schedule Diary: ") + DateOf(m_today.addDays(m_first), "Ddd dd/mm/yyyy") + QStringLiteral(" - ") +
               DateOf(m_today.addDays(m_last), "Ddd dd/mm/yyyy") + QStringLiteral("</TD></TR>") + CRLF;
        if (m_kind == DiaryPage::Out)
            top += QStringLiteral("<TR CLASS='Heading2'><TD COLSPAN='") + span +
                   QStringLiteral("'> &nbsp; All Skips Hired Out and Not Yet Collected !</TD></TR>") + CRLF;
        // The top is held in m_pending, not written, so it goes out with the first StartType's
        // flush.
        top += m_keyRow + m_titleRow + CRLF + QStringLiteral("<!-- Data Start -->") + CRLF;
        m_pending = top;

        db::Fields& f = rows->Fields();
        // A day row only lands in an open type row; a day row met before the first stock row is
        // skipped.
        for (; !rows->Eof(); rows->MoveNext()) {
            const int32_t day = int32_t(f[QStringLiteral("Day")].toLong());
            if (day == kStockRowDay)
                StartType(f);
            else if (m_rowOpen)
                Booking(f, day);
        }
        // Closes the last type's row, which no later StartType closes.
        if (m_rowOpen)
            FillDayCells();
        // The headings again under the last group of rows, unless it is a single row.
        if (m_typeRows > 1)
            m_pending += m_titleRow + m_keyRow;
        m_pending += QStringLiteral("</TABLE>") + Footer();
        Put(m_page, m_pending);
    }

private:
    // A day cell's CSS class is DayTitle's text: "Today" for offset 0, else the weekday's first
    // three letters.
    QString DayCellClass(int offset) const { return DayTitle(m_today, offset); }

    QString Footer() const
    {
        return QStringLiteral("<DIV CLASS='copy'>Ver ") + Esc(AppVersion()) + QStringLiteral(" , ") +
               OwnerNotice(QString::fromLatin1(kOwnerNoticeHtml)) + QStringLiteral("</DIV>");
    }

    // Builds the title and key rows once; the title row is reused after every five type rows, and
    // both rows are reused under the last group.
    void BuildTitleAndKey()
    {
        QString t = CRLF + QStringLiteral("<!-- Start of Title Row -->") + CRLF + QStringLiteral("<TR CLASS='Titles'>") + CRLF;
        for (const char* cell : {"Skip", "In Yard;", "On Road", "Off Road"})
            t += QStringLiteral("  <TD ALIGN='center'>") + QLatin1String(cell) + QStringLiteral("</TD>") + CRLF;
        // n counts day cells so a Skip cell follows every tenth; m_first -3 and m_last 20 give 24
        // day cells, Skip cells after the 10th and 20th, and m_columns 26.
        int n = 0;
        for (int d = m_first; d <= m_last; ++d) {
            const QDate date = m_today.addDays(d);
            t += QStringLiteral("  <TD CLASS='") + (d == 0 ? QStringLiteral("Today") : QStringLiteral("Title")) +
                 QStringLiteral("' ALIGN='center'>") + reports::PageWeekday(date) + QStringLiteral("<BR>") +
                 date.toString(QStringLiteral("dd/MM")) + QStringLiteral("</TD>") + CRLF;
            ++m_columns;
            if (++n % 10 == 0) {
                t += QStringLiteral("  <TD ALIGN='center' CLASS='Titles'>Skip</TD>") + CRLF;
                ++m_columns;
            }
        }
        t += QStringLiteral("</TR>") + CRLF + QStringLiteral("<!-- End of Title Row -->") + CRLF;
        m_titleRow = t;

        // The date cell spans the four leading columns and the legend cell spans m_columns, so the
        // key lines up with the title row.
        QString k = QStringLiteral("<!-- Key Start -->") + CRLF + QStringLiteral("<TR CLASS='Key'>") + CRLF +
                    QStringLiteral("  <TD ALIGN='center' CLASS='Date' COLSPAN = '4'>") + reports::PageWeekday(m_today) +
                    QLatin1Char(' ') + m_today.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("</TD>") + CRLF +
                    QStringLiteral("  <TD COLSPAN='") + QString::number(m_columns) + QStringLiteral("' ALIGN='left'>&nbsp;&nbsp;");
        // An icon opening followed by its legend text makes a complete IMG tag and its label.
        auto legend = [&](int g) { k += m_icons[size_t(g)] + QLatin1String(kGroups[g].legend); };
        legend(0);
        legend(1);
        // The hired-out key shows only the two delivery groups; the diary adds the collection
        // groups, the on-road ones first.
        if (m_kind == DiaryPage::Diary) {
            for (int g : {4, 5, 2, 3})
                legend(g);
            k += QStringLiteral("<BR>&nbsp; Details: Day Date, Col/Del Ticket No, Skip, [OnRd] {No of Days Hired Out}, "
                                "Post Code (Distance), Assigned Lorry (Small), Paid, Client");
        }
        k += QStringLiteral("</TD></TR>") + CRLF + QStringLiteral("<!-- Key End -->") + CRLF;
        m_keyRow = k;
    }

    // Ends the previous row, writes out everything gathered so far, and restarts the day cursor at
    // m_first for the new type.
    void StartType(db::Fields& f)
    {
        if (m_rowOpen)
            FillDayCells();
        Put(m_page, m_pending);
        m_pending.clear();
        // A fresh title row goes in before every sixth type row so the headings stay in view down
        // a long grid; m_typeRows then counts from 0 again.
        if (m_typeRows == 5) {
            m_pending += m_titleRow;
            m_typeRows = 0;
        }
        m_title = Esc(Text(f[QStringLiteral("SkipType")].Value()));
        m_pending += QStringLiteral("<!-- Row Start -->") + CRLF + QStringLiteral("<TR>") + CRLF +
                     QStringLiteral("  <TD ALIGN='center' CLASS='Titles' ALIGN='center'>") + m_title + QStringLiteral("</TD>") + CRLF;
        // The stock row keeps InYard, OnRoad and OffRoad in DelCount, DelCountNL and ColCount;
        // each pair is the cell's CSS class and the column it is read from.
        const char* const stock[3][2] = {{"InYard", "DelCount"}, {"OnRoad", "DelCountNL"}, {"OffRoad", "ColCount"}};
        for (const auto& s : stock) {
            const int64_t n = f[QLatin1String(s[1])].toLong();
            m_pending += QStringLiteral("  <TD ALIGN='center' CLASS='") + QLatin1String(s[0]) + QStringLiteral("'>") +
                         (n == 0 ? QStringLiteral("&nbsp;") : QString::number(n)) + QStringLiteral("</TD>") + CRLF;
        }
        m_day = m_first;
        m_counter = 0;
        ++m_typeRows;
        m_rowOpen = true;
    }

    // A title cell after every ten day cells of a row.
    void TitleCheck()
    {
        // m_counter counts day cells since the row's start or its last title cell; at ten the
        // type's title goes in, matching the Skip cells of the title row.
        if (m_counter != 10)
            return;
        m_pending += QStringLiteral("  <TD ALIGN='center' CLASS='Titles'>") + m_title + QStringLiteral("</TD>") + CRLF;
        m_counter = 0;
    }

    // Writes blank cells up to this row's day, then the booked cell; with m_day -3 and day 1, four
    // blank cells (-3 to 0) come first, the booking takes the fifth column and m_counter ends at
    // 5.
    void Booking(db::Fields& f, int day)
    {
        // blank records that the loop already ran TitleCheck after its last cell; with no blanks
        // the check runs once here instead.
        bool blank = false;
        while (m_day < day) {
            TitleCheck();
            m_pending += QStringLiteral("  <TD CLASS='") + DayCellClass(m_day) + QStringLiteral("'>&nbsp;</TD>") + CRLF;
            ++m_day;
            ++m_counter;
            TitleCheck();
            blank = true;
        }
        if (!blank)
            TitleCheck();

        int64_t counts[6];
        for (int g = 0; g < 6; ++g)
            counts[g] = f[QLatin1String(kDiaryCountColumns[g])].toLong();
        QString cell = QStringLiteral("  <TD ALIGN='center' CLASS='") + DayCellClass(day) + QStringLiteral("'>");
        // A total appears only above two or more icons: one DelCount and two DelCountNL show "3",
        // then three icons.
        const int64_t deliveries = counts[0] + counts[1];
        if (deliveries > 1)
            cell += QString::number(deliveries) + QStringLiteral("<BR>") + CRLF;
        for (int g = 0; g < 2; ++g)
            cell += Icons(f, g, counts[g]);
        // The break parts delivery icons from collection icons only when there was a delivery.
        if (deliveries > 0)
            cell += QStringLiteral("<BR>");
        const int64_t collections = counts[2] + counts[3] + counts[4] + counts[5];
        if (collections > 1)
            cell += QString::number(collections) + QStringLiteral("<BR>");
        for (int g = 2; g < 6; ++g)
            cell += Icons(f, g, counts[g]);
        cell += QStringLiteral("</TD>") + CRLF;
        m_pending += cell;
        ++m_day;
        ++m_counter;
        TitleCheck();
    }

    // One icon per entry of a group, linked to the ticket's details, its summary as tooltip.
    QString Icons(db::Fields& f, int g, int64_t count) const
    {
        // The count column caps the icons even when the details split into more entries; a zero
        // count skips reading the details.
        if (count <= 0)
            return QString();
        QString out;
        const std::vector<DiaryEntry> entries = SplitDiaryEntries(Text(f[QLatin1String(kDiaryDetailColumns[g])].Value()));
        const QString& icon = m_icons[size_t(g)];
        for (size_t i = 0; i < entries.size() && int64_t(i) < count; ++i) {
            // Quotes become tildes and the text gets a space at each end before it goes into the
            // single-quoted TITLE and script argument.
            const QString padded = QLatin1Char(' ') + QuotesToTilde(entries[i].text) + QLatin1Char(' ');
            // The HREF targets the anchor T<ticket> that WriteTicketDetails writes; TITLE, onClick
            // and the closing ">" finish the icon's open IMG tag.
            out += QStringLiteral("    <A HREF='#T") + Esc(entries[i].ticket) + QStringLiteral("'>") + icon +
                   QStringLiteral("TITLE='") + Esc(padded) + QStringLiteral("' onClick=") +
                   Quote(QStringLiteral("st('") + ScriptArgument(padded) + QStringLiteral("')")) + QStringLiteral("></A> ");
        }
        return out;
    }

    // The blank cells that complete a row, then its end.
    void FillDayCells()
    {
        // Fills up to m_last, putting in the type's title cell whenever ten day cells have passed
        // since the last one; a title cell does not move m_day.
        while (m_day <= m_last) {
            if (m_counter == 10) {
                m_pending += QStringLiteral("  <TD ALIGN='center' CLASS='") +
                             (m_day == 0 ? QStringLiteral("Today") : QStringLiteral("Titles")) + QStringLiteral("' ALIGN='center'>") +
                             m_title + QStringLiteral("</TD>") + CRLF;
                m_counter = 0;
            } else {
                m_pending += QStringLiteral("  <TD ALIGN='center' CLASS='") + DayCellClass(m_day) +
                             QStringLiteral("'>&nbsp;</TD>") + CRLF;
                ++m_day;
                ++m_counter;
            }
        }
        // m_rowOpen is cleared so neither the next StartType nor Write's last step ends this row
        // again.
        m_pending += QStringLiteral("</TR>") + CRLF + QStringLiteral("<!-- Row End -->") + CRLF;
        m_rowOpen = false;
    }

    QIODevice& m_page;
    DiaryPage m_kind;
    QDate m_today;
    const std::array<QString, kDiaryColumns> m_icons;
    // Day offsets of the grid's first and last columns, from the sorted day rows.
    int m_first = 0, m_last = 0;
    int m_columns = 0; // day and title cells of the title row
    QString m_titleRow, m_keyRow;
    QString m_pending; // the text gathered since the last write
    QString m_title; // the current type's title, escaped
    // m_day is the next day offset to write in the current row; m_typeRows counts type rows since
    // the title row last went in.
    int m_day = 0, m_counter = 0, m_typeRows = 0;
    // True from a StartType until FillDayCells ends that row.
    bool m_rowOpen = false;
};

// A details row with a billing (or delivery) value and a delivery (or collection) value.
QString PairRow(const char* label, const QString& left, const QString& right)
{
    // Values go in as given, so callers escape them; the trailing &nbsp; keeps an empty cell
    // drawn.
    return QStringLiteral("  <TR><TD ALIGN='right' CLASS='FieldTi'>") + QLatin1String(label) +
           QStringLiteral("</TD><TD CLASS='Data'>") + left + QStringLiteral("&nbsp;</TD><TD CLASS='Data'>") + right +
           QStringLiteral("&nbsp;</TD></TR>");
}

QString SingleRow(const char* label, const QString& value)
{
    return QStringLiteral("  <TR><TD ALIGN='right' CLASS='FieldTi'>") + QLatin1String(label) +
           QStringLiteral("</TD><TD CLASS='Data' COLSPAN='2'>") + value + QStringLiteral("&nbsp;</TD></TR>");
}

} // namespace

// Offset counts days from today; the text also serves as a day cell's CSS class.
QString DayTitle(const QDate& today, int offset)
{
    return offset == 0 ? QStringLiteral("Today") : reports::PageWeekday(today.addDays(offset)).left(3);
}

QString QuotesToTilde(const QString& text)
{
    // Both quote kinds become "~" so the text can sit inside either kind of quoted attribute of an
    // icon.
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1Char('~'));
    t.replace(QLatin1Char('"'), QLatin1Char('~'));
    return t;
}

QString TicketDetailsSql()
{
    // The live tickets: a retired row (Active 0, its order cleared) has no booking to lead
    // here. Sorted once found, so that the few live orders are found through the Active index
    // rather than by a walk of the firm's history in ticket order.
    return QStringLiteral(
        "SELECT So.*, Types.[Desc] AS SkipRef, Description, Cost, InYard, Types.OnRoad AS TyOnRd, Types.OffRoad AS TyOffRd, "
        "Lorries.Reg AS DelReg, Lorries2.Reg AS ColReg, PmtTypes.[Desc] AS PaidDesc FROM (((So LEFT JOIN Types ON So.TypesNo = "
        "Types.TypesNo) LEFT JOIN Lorries ON So.DLorry = Lorries.LorriesNo) LEFT JOIN Lorries2 ON So.CLorry = Lorries2.LorriesNo) "
        "LEFT JOIN PmtTypes ON So.PmtTypesNo = PmtTypes.PmtTypesNo WHERE Active > 0 ORDER BY SoNo + 0");
}

// Appends one anchored table per ticket found by TicketDetailsSql, after the grid; each anchor
// T<SoNo> is where the grid's icons link.
void WriteTicketDetails(db::Database& d, const QString& distUnit, QIODevice& page)
{
    Put(page, QStringLiteral("<BR><BR><BR><BR><BR><HR><BR>") + CRLF.repeated(4));
    // Every live ticket has its details, whatever its skip type, lorries or payment type (an
    // order saved without a payment type has none that matches): every booking icon leads here.
    auto rs = d.OpenRecordset(TicketDetailsSql());
    const QString top = reports::PageImage(QStringLiteral("images/top.gif"));
    ui::WaitCursor wait;
    // C2BConfirmed, PhoneIn and PaidText: a company not yet brought up to date lacks them.
    auto v = [&](const char* name) {
        db::Field* field = rs->Fields().Find(QLatin1String(name));
        return field ? field->Value() : Variant();
    };
    auto text = [&](const char* name) { return Esc(Text(v(name))); };
    int counter = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString ticket = Text(v("SoNo"));
        // The running number is the ticket's place in this list, not its ticket number.
        Put(page, QStringLiteral("<A NAME='T") + ticket + QStringLiteral("'></A>") + QString::number(++counter) + QStringLiteral("<BR>"));
        Put(page, QStringLiteral("<TABLE BORDER='1'>"));
        Put(page, QStringLiteral("  <TR><TD ALIGN='right' CLASS='FieldTi'><A HREF='#Top'><IMG SRC='") + top +
                      QStringLiteral("' BORDER='0' ALT=' Back To Top '></A> &nbsp;Ticket:</TD><TD CLASS='Data'>") +
                      ticket + QStringLiteral(" - ") + text("SkipRef") + QStringLiteral("&nbsp;</TD><TD CLASS='Status'>") +
                      refdata::StatusShortName(int16_t(v("Status").toInt())) +
                      (v("OnRoad").toBool() ? QStringLiteral(", On Road") : QString()) +
                      (v("SmLorry").toBool() ? QStringLiteral(", Small Lorry") : QString()) + QStringLiteral("&nbsp;</TD></TR>"));
        Put(page, SingleRow("Customer:", text("BName")));
        Put(page, QStringLiteral("  <TR><TD>&nbsp;</TD><TD CLASS='FieldTi'>Billing Details</TD><TD CLASS='FieldTi'>Delivery "
                                 "Details</TD></TR>"));
        Put(page, PairRow("Contact:", text("BContact"), text("DContact")));
        Put(page, PairRow("Address:", text("BAdr"), text("DAdr")));
        Put(page, PairRow("Map Ref:", text("BA2Z"), text("DA2Z")));
        // BDist and DDist are read as kilometres and shown in distUnit by DiaryDistance.
        Put(page, PairRow("Distance:", DiaryDistance(v("BDist").toDouble(), distUnit), DiaryDistance(v("DDist").toDouble(), distUnit)));
        Put(page, PairRow("Tel:", text("BTel"), text("DTel")));
        Put(page, PairRow("Mob:", text("BMob"), text("DMob")));
        Put(page, PairRow("Fax:", text("BFax"), text("DFax")));
        Put(page, SingleRow("Notes:", text("DNotes")));
        Put(page, QStringLiteral("  <TR><TD>&nbsp;</TD><TD CLASS='FieldTi'>Delivery Details</TD><TD CLASS='FieldTi'>Collection "
                                 "Details</TD></TR>"));
        Put(page, PairRow("Date:", DetailsDate(Text(v("DDate"))) + QStringLiteral(" &nbsp; ") + text("DTime"),
                          DetailsDate(Text(v("CDate"))) + QStringLiteral(" &nbsp; ") + text("CTime")));
        // Both parts are optional, so the follow-up cell can be empty, one part, or both.
        QString followUp = v("C2BConfirmed").toBool() ? QStringLiteral("To Be Confirmed, ") : QString();
        const QString phoneIn = Text(v("PhoneIn"));
        // Only a PhoneIn that vb::Val reads as above 0 adds the phone-in note.
        if (vb::Val(phoneIn) > 0)
            followUp += QStringLiteral(" Phone in ") + Esc(phoneIn) + QStringLiteral(" Days");
        Put(page, PairRow("Followup:", QString(), followUp));
        Put(page, PairRow("Lorry:", text("DelReg"), text("ColReg")));
        // The payment line, its type and its text show only when Paid is set; otherwise the row is
        // empty.
        Put(page, SingleRow("Payments:", v("Paid").toBool() ? QStringLiteral("Paid ") + text("PaidDesc") + QStringLiteral(", ") +
                                                                  text("PaidText")
                                                            : QString()));
        Put(page, QStringLiteral("</TABLE><BR><HR><BR>"));
        ui::DoEvents();
    }
}

// An invalid todayIn falls back to the current date; pass the date the table was built with so the
// grid's day offsets match its rows.
void WriteDiaryPage(const ReportPlace& place, DiaryPage kind, const QDate& todayIn)
{
    const QDate today = todayIn.isValid() ? todayIn : QDate::currentDate();
    const QString path = sys::NativePath(shell::SchedulePageFile(kind == DiaryPage::Diary ? QStringLiteral("Diary")
                                                                                          : QStringLiteral("Out")));
    QFile page(path);
    // Truncate drops any earlier page, since the whole page is rewritten each time.
    if (!page.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("The page %1 could not be written.").arg(path).toStdString());
    auto misc = db::Database::Open(place.miscFile);
    PageWriter(page, kind, today).Write(*misc, place.station);
    // The misc database is closed before the ticket details, which read the place's company
    // database instead.
    misc->Close();
    WriteTicketDetails(place.db, place.distUnit, page);
    Put(page, QStringLiteral("</BODY></HTML>"));
    // A failed flush is reported like a failed open; the file itself closes when page goes out of
    // scope.
    if (!page.flush())
        throw std::runtime_error(QStringLiteral("The page %1 could not be written.").arg(path).toStdString());
}

} // namespace despatch
