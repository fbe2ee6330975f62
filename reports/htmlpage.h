// The frame of the program's HTML pages: one file per station, "DB_<station>.htm" in the program
// folder, with the style sheet cvdb.css and the script cv.js beside it, the company's name and
// address at the top, one table per group, and the version footer. The Day Book page and the
// orders paid and not paid page are written on it; a later page of the same station replaces an
// earlier one. Every value taken from data goes through Esc.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace reports {

// A value made safe for the page: &, <, >, quotes escaped.
QString Esc(const QString& value);
// As Esc, with each space written as "&nbsp;".
QString EscNbsp(const QString& value);

// A number as the pages show it, by a Format mask ("#.00", "#,###.00").
QString PageMoney(double value, const char* mask);
// The abbreviated weekday ("Fri"); "" for no date.
QString PageWeekday(const QDate& d);

// " CLASS='even'" for an even row number, "" for an odd one.
QString RowClass(int rowNo);
// The price cell of a job row: a delivery with a value is added to the group's sum (and to
// its paid sum when paid) and shown in the paid or notpaid class with its " p" mark; any
// other row keeps the row's class and a blank mark.
struct PriceCell {
    QString cls;
    QString marker;
};
PriceCell TallyPrice(bool delivery, double value, bool paid, const QString& rowClass, double& sum, double& paidSum);
// The page's head line: HTML, head, style sheet and script, title "<station>: <title>", body.
QString HtmlPageHead(const QString& styleSheet, const QString& title);

class HtmlPage {
public:
    // Starts the page: the head line with the page's title text and the company block.
    explicit HtmlPage(const QString& title);

    void Line(const QString& line) { m_lines.append(line); }
    // Ends the last table with the version footer (footerText inside its DIV), writes the file
    // and opens it in the default browser. Returns the file's path.
    QString Finish(const QString& footerText);

    // The station's page file.
    static QString PagePath();
    const QStringList& Lines() const { return m_lines; }

private:
    QStringList m_lines;
};

} // namespace reports
