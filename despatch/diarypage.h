// The schedule diary and skips-hired-out pages: the station's diary work table (diary.h) written
// as one wide HTML table, a row per skip type with its stock counts and a column per day, each
// booking an icon whose tooltip is its summary and whose link leads to the ticket's details
// table further down the page. The page goes to shell::SchedulePageFile(kind) in the program
// folder (Windows-1252, CR LF), beside its style sheet cv.css, the script cv.js (its st() shows
// a summary), the booking icons in i/ and images/top.gif, which the build lays out there.
// Every value taken from the data is HTML-escaped.
#pragma once

#include <QDate>
#include <QString>

class QIODevice;

namespace despatch {

enum class DiaryPage { Diary, Out };

// The kind's page from DD_<station>; a table without bookings (or without rows) gives the
// "No Diary Bookings !" page. today: the day the offsets count from (the current date when not
// valid).
void WriteDiaryPage(DiaryPage kind, const QDate& today = QDate());

// The ticket details section: a table per live ticket, in ticket order, each after the anchor
// "T<ticket>". Written line by line to the page file.
void WriteTicketDetails(QIODevice& page);

// The three-letter day name of today plus the offset, "Today" for 0 (a day cell's class).
QString DayTitle(const QDate& today, int offset);
// Every apostrophe and double quote as "~".
QString QuotesToTilde(const QString& text);

} // namespace despatch
