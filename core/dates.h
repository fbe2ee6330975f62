// Small conversions the business forms share: date texts for SQL and for the first of a month,
// month and day names cut short, the rounding-up rule, the money reader, the distance label, joining SQL conditions and address lines, status codes
// and list positions, the ownership line.
#pragma once

#include <QString>

namespace core {

// The first of the month of a day-first date text ("" for today), as "dd/MM/yyyy";
// "" when the text is not a date.
QString FirstOfMonth(const QString& dateText = QString());

QString MonthAbbrev(const QString& monthName); // "JANUARY" (any case) -> "Jan"; "" otherwise
QString DayAbbrev(const QString& dayName); // "MONDAY" (any case) -> "Mo"; "" otherwise

// A day-first date text as the body of a Jet date literal: "dd/MM/yyyy" when the day is above 12,
// else "MM/dd/yyyy"; "" for "" and for a text that is not a date. The caller adds the "#" signs.
QString SqlDate(const QString& dateText);

// The value cut after n decimals (n below 1 counts as 1, above 8 as 8), then raised by one unit
// of the (n - 1)-th decimal place when the n-th decimal digit is not 0.
double RoundUpDec(double value, int n);

// The number at the start of a money text once ",", "£" and "$" are gone; 0 when none.
double ValMoney(const QString& text);

// How distances are shown: the unit ("M" miles, "K" or "" kilometres) and the straight-line to
// road factor the miles are multiplied by.
struct DistanceUnit {
    QString unit;
    double factor = 0;
};
// The program's ("#Global" Distance: gDistUnit and gDistFactor).
DistanceUnit ProgramDistanceUnit();

// A distance in kilometres as shown beside a postcode: "" for 0 or less, "<d> Miles" (with the
// factor) when the unit is "M", else "<d> Km".
QString DistanceText(double km, const DistanceUnit& shown);

QString AndJoin(const QString& conditions, const QString& newCondition);
// The three parts trimmed and joined with ", ", empty ones left out; one comma at the very end of
// the joined text dropped.
QString JoinAddress(const QString& part1, const QString& part2, const QString& part3);
QString CreatedUpdatedText(const QString& created, const QString& updated);

// Order and payment status codes (5, 10, 15 ...) to combo positions (0, 1, 2 ...) and back.
int StatusIndexConv(int value, bool toIndex);

// The order status name of a code from the names given (";"-separated, entry i for status
// 5i + 5, as gOrderStatusList); any other code gives entry 2.
QString StatusLongName(const QString& statusNames, int code);

// The form code that asks OwnerNotice for its HTML form.
inline constexpr const char* kOwnerNoticeHtml = "HTML";

// The one-line ownership notice, ending with the current year.
QString OwnerNotice(const QString& formCode);

} // namespace core
