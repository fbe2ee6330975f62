#include "reports/htmlpage.h"

#include "core/files.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/text.h"
#include "core/winapi.h"
#include "vb/vb.h"

#include <stdexcept>

using namespace core;

namespace reports {

QString Esc(const QString& value)
{
    QString t = value.toHtmlEscaped();
    t.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return t;
}

QString EscNbsp(const QString& value)
{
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

PriceCell TallyPrice(bool delivery, double value, bool paid, const QString& rowClass, double& sum, double& paidSum)
{
    if (!delivery || value <= 0)
        return {rowClass, QStringLiteral(" &nbsp;")};
    sum += value;
    if (!paid)
        return {QStringLiteral(" CLASS='notpaid'"), QStringLiteral(" &nbsp;")};
    paidSum += value;
    return {QStringLiteral(" CLASS='paid'"), QStringLiteral(" p")};
}

QString HtmlPageHead(const QString& styleSheet, const QString& title)
{
    return QStringLiteral("<HTML> <HEAD> <!--// ") + Esc(QString::fromLatin1(kProductName)) +
           QStringLiteral(" //--!> <!--// 01-02-2007 //--!>") + QStringLiteral("<LINK REL='stylesheet' TYPE='text/css' HREF='") +
           Esc(styleSheet) + QStringLiteral("'>") + QStringLiteral("<TITLE>") + Esc(gStationID) + QStringLiteral(": ") +
           Esc(title) + QStringLiteral("</TITLE>") + QStringLiteral("<SCRIPT LANGUAGE='Javascript' SRC='cv.js'>") +
           QStringLiteral("</SCRIPT></HEAD><BODY><A NAME='Top'></A>");
}

HtmlPage::HtmlPage(const QString& title)
{
    m_lines.append(HtmlPageHead(AddBackslash(ProgramFolder()) + QStringLiteral("cvdb.css"), title));
    const QString g = QStringLiteral("#Global");
    m_lines.append(QStringLiteral("<DIV CLASS='coname'>") + Esc(GetOpt(g, QStringLiteral("CompanyName"))) +
                   QStringLiteral("</DIV>"));
    QString address;
    for (const char* key : {"CoAdr1", "CoAdr2", "CoAdr3", "CoAdr4", "CoPC"})
        address = JoinNonEmpty(address, GetOpt(g, QString::fromLatin1(key)), QStringLiteral(", "));
    m_lines.append(QStringLiteral("<DIV CLASS='coadr'>") + Esc(address) + QStringLiteral("</DIV>"));
}

QString HtmlPage::PagePath()
{
    return AddBackslash(ProgramFolder()) + QStringLiteral("DB_") + gStationID + QStringLiteral(".htm");
}

QString HtmlPage::Finish(const QString& footerText)
{
    m_lines.append(QStringLiteral("</TABLE><DIV CLASS='copy'>") + footerText + QStringLiteral("</DIV></BODY></HTML>"));
    const QString path = PagePath();
    if (!vb::WriteTextFile(path, m_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')))
        throw std::runtime_error(QStringLiteral("The page %1 could not be written.").arg(path).toStdString());
    OpenMailOrUrl(path, false, gStationID + QLatin1Char(':'));
    return path;
}

} // namespace reports
