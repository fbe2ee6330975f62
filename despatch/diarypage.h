// The schedule diary and skips-hired-out pages: the station's diary work table (diary.h) written
// as one wide HTML table, a row per skip type with its stock counts and a column per day, each
// booking an icon whose tooltip is its summary and whose link leads to the ticket's details
// table further down the page. The page goes to shell::SchedulePageFile(kind) in the program
// folder (CR LF), written by the pages' one writer (reports/htmlpage.h): its style sheet
// cv.css, the script cv.js (its st() shows a summary), the booking icons of i/ and
// images/top.gif, which the build lays out in the program folder, are carried inside it.
// Every value taken from the data is HTML-escaped, on one line.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>

class QIODevice;

namespace db {
class Database;
}

namespace despatch {

enum class DiaryPage { Diary, Out };

// The kind's page from DD_<station> of the place's misc database, with the ticket details of its
// company; a table without bookings (or without rows) gives the
// "No Diary Bookings !" page. today: the day the offsets count from (the current date when not
// valid).
void WriteDiaryPage(const core::ReportPlace& place, DiaryPage kind, const QDate& today = QDate());

// The ticket details section: a table per live ticket of d, in ticket order, each after the anchor
// "T<ticket>", whether or not its skip type, lorries and payment type are known. Written line
// by line to the page file; distances in distUnit (as DiaryDistance).
// The statement WriteTicketDetails reads its tickets with.
QString TicketDetailsSql();
void WriteTicketDetails(db::Database& d, const QString& distUnit, QIODevice& page);

// The three-letter day name of today plus the offset, "Today" for 0 (a day cell's class).
QString DayTitle(const QDate& today, int offset);
// Every apostrophe and double quote as "~".
QString QuotesToTilde(const QString& text);

} // namespace despatch
