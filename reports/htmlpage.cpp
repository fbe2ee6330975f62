/*
 * Turns report data into HTML page files. Helpers escape values, shade rows and tally price cells,
 * support files are inlined from the program folder, and all text becomes ASCII bytes with
 * character references. HtmlPage buffers lines and opens a QSaveFile at its first flush,
 * committing it only in Finish, so the page file is replaced whole or not at all. BrowsePage runs
 * a caller's page writer under RunWatched, then opens the page.
 */
#include "reports/htmlpage.h"

#include "core/files.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/winapi.h"
#include "db/db.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QFile>
#include <QSaveFile>
#include <optional>
#include <stdexcept>

using namespace core;

namespace reports {

QString Esc(const QString& value)
{
    // A line break would also end the text of a click script the value stands in.
    QString t = vb::OneLineText(value).toHtmlEscaped();
    // toHtmlEscaped leaves the single quote alone, and these pages quote attribute values with it,
    // as in CLASS='even'.
    t.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return t;
}

QString EscNbsp(const QString& value)
{
    // Spaces are replaced after escaping, so the ampersand of "&nbsp;" is not escaped again.
    return Esc(value).replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

QString PageMoney(double value, const char* mask)
{
    return vb::Format(value, QString::fromLatin1(mask));
}

QString PageWeekday(const QDate& d)
{
    return d.isValid() ? vb::FormatDate(vb::DateToSerial(d), QStringLiteral("Ddd")) : QString();
}

QString RowClass(int rowNo)
{
    return rowNo % 2 == 0 ? QStringLiteral(" CLASS='even'") : QString();
}

PriceCell TallyPrice(bool delivery, double value, bool paid, double taken, const QString& rowClass, double& sum, double& paidSum)
{
    // A row that is not a delivery, or has a value of 0 or less, leaves both sums untouched. For
    // example, a delivery of 50 with 20 taken and not paid adds 50 to sum and 20 to paidSum, and
    // gets the notpaid class.
    if (!delivery || value <= 0)
        return {rowClass, QStringLiteral(" &nbsp;")};
    sum += value;
    // The paid sum is the money taken: a part payment counts, a paid order counts what was paid.
    paidSum += taken;
    if (!paid)
        return {QStringLiteral(" CLASS='notpaid'"), QStringLiteral(" &nbsp;")};
    return {QStringLiteral(" CLASS='paid'"), QStringLiteral(" p")};
}

namespace {

std::optional<QByteArray> supportFile(const QString& file)
{
    QFile f(ProgramFolder() + file);
    // Only a file that cannot be opened gives nullopt; an empty file is inlined as empty text.
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

QString PageStyle(const QString& file)
{
    // Printed pages are A4, whatever paper the browser would choose.
    const QString a4 = QStringLiteral("@page { size: A4; margin: 12mm; }");
    const std::optional<QByteArray> css = supportFile(file);
    // Even when the sheet is linked by name, the A4 rule is still written in a STYLE block of its
    // own.
    if (!css)
        return QStringLiteral("<LINK REL='stylesheet' TYPE='text/css' HREF='") + Esc(file) +
               QStringLiteral("'><STYLE TYPE='text/css'>") + a4 + QStringLiteral("</STYLE>");
    return QStringLiteral("<STYLE TYPE='text/css'>\n") + QString::fromUtf8(*css) + QLatin1Char('\n') + a4 +
           QStringLiteral("\n</STYLE>");
}

QString PageScript(const QString& file)
{
    const std::optional<QByteArray> js = supportFile(file);
    if (!js)
        return QStringLiteral("<SCRIPT LANGUAGE='Javascript' SRC='") + Esc(file) + QStringLiteral("'></SCRIPT>");
    return QStringLiteral("<SCRIPT LANGUAGE='Javascript'>\n") + QString::fromUtf8(*js) + QStringLiteral("\n</SCRIPT>");
}

QString PageImage(const QString& file)
{
    const std::optional<QByteArray> image = supportFile(file);
    if (!image)
        return Esc(file);
    // Only a .png name, in any letter case, is labelled png; every other image is labelled gif.
    const QString type = file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? QStringLiteral("png") : QStringLiteral("gif");
    return QStringLiteral("data:image/") + type + QStringLiteral(";base64,") + QString::fromLatin1(image->toBase64());
}

QByteArray PageBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + 16);
    // toUcs4 keeps a character outside the basic plane whole, so U+1F600 becomes the one reference
    // "&#128512;", not two for its surrogate halves; "é" becomes "&#233;".
    for (const char32_t cp : text.toUcs4()) {
        if (cp < 0x80)
            out += char(cp);
        else
            out += "&#" + QByteArray::number(uint(cp)) + ';';
    }
    return out;
}

void WritePage(QIODevice& page, const QString& text)
{
    const QByteArray bytes = PageBytes(text);
    if (page.write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("The page could not be written: %1").arg(page.errorString()).toStdString());
}

QString HtmlPageHead(const QString& station, const QString& styleSheet, const QString& title)
{
    return QStringLiteral("<HTML> <HEAD> <!--// ") + Esc(QString::fromLatin1(kProductName)) +
           QStringLiteral(" //--!> <!--// 01-02-2007 //--!>") + PageStyle(styleSheet) + QStringLiteral("<TITLE>") +
           Esc(station) + QStringLiteral(": ") + Esc(title) + QStringLiteral("</TITLE>") +
           PageScript(QStringLiteral("cv.js")) + QStringLiteral("</HEAD><BODY><A NAME='Top'></A>");
}

namespace {

// What a page keeps before writing it out.
constexpr qsizetype kPageWriteBytes = 1 << 20;

} // namespace

HtmlPage::HtmlPage(const ReportPlace& place, const QString& title, const QString& prefix)
    : m_path(PagePath(place.station, prefix))
{
    Line(HtmlPageHead(place.station, QStringLiteral("cvdb.css"), title));
    const QString g = QStringLiteral("#Global");
    Line(QStringLiteral("<DIV CLASS='coname'>") + Esc(GetOpt(place.db, g, QStringLiteral("CompanyName"))) + QStringLiteral("</DIV>"));
    QString address;
    for (const char* key : {"CoAdr1", "CoAdr2", "CoAdr3", "CoAdr4", "CoPC"})
        address = JoinNonEmpty(address, GetOpt(place.db, g, QString::fromLatin1(key)), QStringLiteral(", "));
    Line(QStringLiteral("<DIV CLASS='coadr'>") + Esc(address) + QStringLiteral("</DIV>"));
}

// A page not finished leaves the old file as it was (the temporary one is removed).
HtmlPage::~HtmlPage() = default;

void HtmlPage::Line(const QString& line)
{
    // Each line ends with CR LF. Once the kept bytes reach 1 << 20 (1,048,576), they are written
    // out, so a large page never sits in memory whole.
    m_kept += PageBytes(line);
    m_kept += "\r\n";
    if (m_kept.size() >= kPageWriteBytes)
        flush();
}

void HtmlPage::flush()
{
    // The file is opened at the first flush, so a page given up before then leaves no temporary
    // file behind.
    if (!m_file) {
        m_file = std::make_unique<QSaveFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly))
            throw std::runtime_error(QStringLiteral("The page %1 could not be written.").arg(m_path).toStdString());
    }
    if (m_file->write(m_kept) != m_kept.size())
        throw std::runtime_error(QStringLiteral("The page could not be written: %1").arg(m_file->errorString()).toStdString());
    // Cleared only after a complete write; a failed write throws with the bytes still kept.
    m_kept.clear();
}

QString HtmlPage::PagePath(const QString& station, const QString& prefix)
{
    // For example, station "ST1" with prefix "DB_" gives the program folder, a backslash, then
    // "DB_ST1.htm".
    return AddBackslash(ProgramFolder()) + prefix + station + QStringLiteral(".htm");
}

QString HtmlPage::Finish(const QString& footerText, const std::function<void()>& yield)
{
    Line(QStringLiteral("</TABLE><DIV CLASS='copy'>") + footerText + QStringLiteral("</DIV></BODY></HTML>"));
    // This flush also opens the file when the whole page stayed under the write size, so m_file is
    // set before the commit.
    flush();
    // A yield that throws leaves the file uncommitted, and the QSaveFile then discards its
    // temporary file.
    if (yield)
        yield();
    if (!m_file->commit())
        throw std::runtime_error(QStringLiteral("The page %1 could not be written.").arg(m_path).toStdString());
    return m_path;
}

void LorryTables::Row(const QString& reg)
{
    // Rows of the lorry whose table is open write nothing. For regs A, A, B this writes A's title,
    // then nothing, then A's totals and B's title.
    if (m_started && reg == m_reg)
        return;
    if (m_started) {
        // Each lorry's totals show an outstanding of 0; its sums move into the grand totals and
        // reset for the next lorry.
        m_page.Line(m_totals(QString(), sum, paid, 0) + QStringLiteral("</TABLE><BR><BR>"));
        m_grand += sum;
        m_grandPaid += paid;
        sum = paid = 0;
    }
    m_started = true;
    m_reg = reg;
    m_page.Line(m_title(reg));
}

void LorryTables::End()
{
    // Both totals rows are written even when no Row came, then with zero sums; the grand
    // outstanding is the grand sum minus the grand paid.
    m_grand += sum;
    m_grandPaid += paid;
    m_page.Line(m_totals(QString(), sum, paid, 0));
    m_page.Line(m_totals(QStringLiteral("Grand Totals:"), m_grand, m_grandPaid, m_grand - m_grandPaid));
}

bool BrowsePage(const ReportPlace& place, const QString& caption, const QString& fromText, const QString& toText, const PageWrite& write)
{
    ui::WaitCursor wait;
    QString path;
    // The writer gets a place on the worker's own connection and a yield that calls
    // job.EndIfStopped, which ends the work once it is stopped.
    const bool ran = RunWatched(caption, kPreparingReport, place.db.Name(),
                                [&](db::Database& own, db::BackgroundRead::Job& job, const std::function<void(const QString&)>&) {
                                    path = write(place.On(own), [&job] { job.EndIfStopped(); });
                                });
    if (!ran)
        return false;
    // An empty path means the writer found no rows; the cursor is given back before the message
    // shows.
    if (path.isEmpty()) {
        wait.restore();
        ui::MsgBox(QStringLiteral("No Enteries found between %1 and %2 !").arg(fromText, toText), ui::vbInformation,
                   QStringLiteral("Day Book"));
    } else
        OpenMailOrUrl(path, false, place.station + QLatin1Char(':'));
    return true;
}

} // namespace reports
