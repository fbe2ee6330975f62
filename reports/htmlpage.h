// The program's HTML pages and the one writer of their files. The frame of the Day Book page
// and the orders paid and not paid page: one file per page and station in the program folder
// ("DB_<station>.htm", "NP_<station>.htm"), the company's name and address at the top, one
// table per group, and the version footer. Every page written here carries its style sheet,
// script and images inside it, so a page saved elsewhere or mailed looks as it did, and is
// plain ASCII with every other character as a character reference, so it reads the same in any
// browser. Every value taken from data goes through Esc.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QIODevice;
class QSaveFile;

namespace reports {

// A value made safe for the page: on one line (a line break as a space, other control
// characters left out), &, <, >, quotes escaped.
QString Esc(const QString& value);
// As Esc, with each space written as "&nbsp;".
QString EscNbsp(const QString& value);

// A number as the pages show it, by a Format mask ("#.00", "#,###.00").
QString PageMoney(double value, const char* mask);
// The abbreviated weekday ("Fri"); "" for no date.
QString PageWeekday(const QDate& d);

// " CLASS='even'" for an even row number, "" for an odd one.
QString RowClass(int rowNo);
// The price cell of a job row: a delivery with a value is added to the group's sum, the money
// taken on it (its paid amount) to the paid sum, and it is shown in the paid or notpaid class,
// by its Paid tick, with its " p" mark; any other row keeps the row's class and a blank mark.
struct PriceCell {
    QString cls;
    QString marker;
};
PriceCell TallyPrice(bool delivery, double value, bool paid, double taken, const QString& rowClass, double& sum, double& paidSum);
// The page's head line: HTML, head, the style sheet (a file of the program folder, printed on
// A4) and the script cv.js, title "<station>: <title>", body.
QString HtmlPageHead(const QString& station, const QString& styleSheet, const QString& title);

// The support files of the program folder written into a page: a style sheet as a STYLE
// block, a script as a SCRIPT block, an image as a "data:" address. A file that cannot be read
// is linked by its name, relative to the page.
QString PageStyle(const QString& file);
QString PageScript(const QString& file);
QString PageImage(const QString& file);

// The bytes of page text: ASCII, every other character as a numeric character reference.
QByteArray PageBytes(const QString& text);
// Writes page text to the page file; std::runtime_error when it cannot.
void WritePage(QIODevice& page, const QString& text);

// A page of a whole history can run to hundreds of megabytes: its text goes to the file as it
// is made (a temporary file until Finish puts it in the old one's place), never held whole.
class HtmlPage {
public:
    // Starts the place's page: the head line with the page's title text and the block of the
    // company's name and address (its settings). prefix names the page's file ("DB_" for the
    // Day Book).
    HtmlPage(const core::ReportPlace& place, const QString& title, const QString& prefix);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    void Line(const QString& line);
    // Ends the last table with the version footer (footerText inside its DIV) and writes the
    // file, yield run just before it takes the old one's place (a stop there keeps the old).
    // Returns the file's path.
    QString Finish(const QString& footerText, const std::function<void()>& yield = {});

    // The station's page file of that prefix.
    static QString PagePath(const QString& station, const QString& prefix);

private:
    // Writes what is kept to the file, opening it first.
    void flush();
    QString m_path;
    QByteArray m_kept; // made, not yet written
    std::unique_ptr<QSaveFile> m_file; // opened once there is enough to write
};

// A page's tables by lorry: a table for each run of rows of one lorry, ended with its totals, and
// the grand totals after the last. sum and paid are the current table's (TallyPrice adds to them).
class LorryTables {
public:
    using Title = std::function<QString(const QString& reg)>;
    // A totals row: its label, the sum, what was paid and what is outstanding (nought but in the
    // grand totals).
    using Totals = std::function<QString(const QString& label, double sum, double paid, double outstanding)>;
    LorryTables(HtmlPage& page, Title title, Totals totals) : m_page(page), m_title(std::move(title)), m_totals(std::move(totals)) {}
    // Before a row of reg's: its table's title when it is the first row or the lorry changed.
    void Row(const QString& reg);
    // The last table's totals and the grand totals.
    void End();
    double sum = 0, paid = 0;

private:
    HtmlPage& m_page;
    Title m_title;
    Totals m_totals;
    double m_grand = 0, m_grandPaid = 0;
    bool m_started = false;
    QString m_reg;
};

// How a Browse button makes its page: written through the place given (the worker's connection
// to the company), yield run often (it ends the work once stopped); the page's path, or "" when
// there are no rows.
using PageWrite = std::function<QString(const core::ReportPlace& own, const std::function<void()>& yield)>;

// A Browse button's click: the station's page made on a connection and a thread of its own while
// the windows answer, after a moment the report's progress box with its Cancel (core::RunWatched);
// then the page is opened in the default browser, or a message says no entries were found
// between the dates. False when stopped: nothing is shown, the page file is as it was.
bool BrowsePage(const core::ReportPlace& place, const QString& caption, const QString& fromText, const QString& toText,
                const PageWrite& write);

} // namespace reports
