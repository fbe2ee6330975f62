// BASIC runtime semantics, pinned to UK English whatever the machine's locale.
#pragma once

#include "variant.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace vb {

// ---- numbers ----
double Val(const QString& s); // leading number, blanks skipped, "&H" hex, "1e3"; 0 when none
double Round(double v, int digits = 0); // half to even, as the BASIC Round
int64_t CLng(double v); // half to even
int CInt(double v); // half to even
int64_t Fix(double v); // towards zero
int64_t Int(double v); // towards minus infinity
QString CStr(double v); // 15 significant digits, shortest form: 117.15, 250
bool IsNumeric(const QString& s);

// ---- dates: serials are days since 1899-12-30, the fraction the time of day ----
double DateToSerial(const QDate& d);
double DateTimeToSerial(const QDateTime& dt);
QDate SerialToDate(double serial);
QDateTime SerialToDateTime(double serial);
// CDate on text: day-first, lenient ("1/2/24", "01-02-2024", "1 Feb 2024", with time). A text
// without a year ("12/05") is read in the current year; yearFromClock, when given, tells so.
std::optional<double> ParseDate(const QString& s, bool* yearFromClock = nullptr);
bool IsDate(const QString& s);
double Now(); // serial of the current date and time
double Today(); // Date(): serial of today, no time
double DateAdd(const QString& interval, double number, double serial); // "yyyy","q","m","y","d","w","ww","h","n","s"
int64_t DateDiff(const QString& interval, double serial1, double serial2); // serial2 - serial1 in whole intervals
int Weekday(double serial); // 1 = Sunday .. 7 = Saturday

// ---- Format ----
// Number masks: "0", "0.00", "#0.00", "#,##0.00", "#,###.00", "#.00", "###,###", "000.0", "0,000",
// "Currency" ("£1,234.50"), "Fixed", "Standard", "Percent"; sections split by ";".
// Date masks: "dd/MM/yyyy", "dd/mm/yyyy", "dd/MM/yyyy hh:mm", "Ddd dd/MM/yyyy hh:mm:ss", "hh:mm",
// "ddmmyyyy", "yyyy-mm-dd", "mmm", "mmmm", "dddd", "Short Date", "Long Date" ... ("mm" after "hh" is minutes).
QString Format(const Variant& v, const QString& mask = QString());
QString Format(double v, const QString& mask);
QString FormatDate(double serial, const QString& mask);

// ---- text ----
QString Left(const QString& s, int n);
QString Right(const QString& s, int n);
QString Mid(const QString& s, int start1, int length = -1); // 1-based start
int InStr(const QString& s, const QString& find, int start1 = 1, bool textCompare = false); // 0 when absent
int InStrRev(const QString& s, const QString& find);
QString Trim(const QString& s); // spaces only, as BASIC
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Space(int n);
QString String(int n, QChar c);
QString Replace(const QString& s, const QString& find, const QString& with);
QStringList Split(const QString& s, const QString& sep);
bool Like(const QString& s, const QString& pattern); // * ? # [..] [!..], case-insensitive

// ---- Windows-1252 and text files ----
QByteArray ToCp1252(const QString& s); // every code point of 1252 to its byte; others become '?' (vb/cp1252.h: the nearest letter)
QString FromCp1252(const QByteArray& bytes); // every byte round-trips
bool WriteTextFile(const QString& path, const QString& text, bool append = false); // 1252, "\n" written as CR LF
std::optional<QString> ReadTextFile(const QString& path); // 1252, CR LF read back as "\n"

// ---- Control characters ----
// What a one-line field or a line of output can hold: each line break (CR LF, CR or LF), tab,
// vertical tab and form feed as one space; every other control character (C0, DEL, C1), a
// lone surrogate and the non-characters U+FFFE and U+FFFF dropped.
QString OneLineText(const QString& s);
// The same, keeping CR, LF and tab: what a box of several lines can hold.
QString PlainText(const QString& s);

} // namespace vb
