// Dates as serial numbers (days since 1899-12-30, the fraction the time of day) and the
// day-first, lenient reading of date texts.
#include "vb/vb.h"

#include <QRegularExpression>
#include <cmath>

namespace vb {

namespace {

// Serial 0 is this day, so serial 1 is 31/12/1899, the Sunday that DateDiff "ww" and Weekday count
// from; QDate::daysTo and addDays against it turn calendar days into whole serials and back.
const QDate kEpoch(1899, 12, 30);

// A serial as a calendar day index and the seconds into that day. Before the epoch the
// serial's fraction still counts forwards from midnight (-1.25 is 29/12/1899 06:00).
struct DayTime {
    // Whole days from the epoch, cut toward zero, so -0.5 has day 0 and is 30/12/1899 12:00, the
    // same moment as +0.5.
    int64_t day = 0;
    // Seconds into that day, from 0 to 86399; split rolls a full 86400 over into the day.
    int64_t secs = 0;
};

// Rounds the fraction to the nearest second before splitting. For example 1.9999999 gives 86400
// seconds, which rolls over to day 2 at 00:00, and -1.9999999 rolls back to day -2 at 00:00. A
// NaN, an infinity or any magnitude past 1e7 becomes 0, the epoch itself.
DayTime split(double serial)
{
    // Beyond year 9999 either way a serial means nothing; keep the arithmetic in range.
    if (!std::isfinite(serial) || std::fabs(serial) > 1e7)
        serial = 0;
    int64_t day = int64_t(std::trunc(serial));
    int64_t secs = int64_t(std::llround(std::fabs(serial - double(day)) * 86400.0));
    if (secs >= 86400) {
        secs -= 86400;
        day += serial < 0 ? -1 : 1;
    }
    return {day, secs};
}

// A single count of seconds that rises with real time on both sides of the epoch: -1.25 (day -1,
// 06:00) is -86400 + 21600 = -64800. Differences and floor divisions of these moments give the
// day, hour and minute boundaries that DateAdd and DateDiff use.
int64_t moment(double serial)
{
    const DayTime dt = split(serial);
    return dt.day * 86400 + dt.secs;
}

// Division rounded toward minus infinity rather than toward zero. For example floorDiv(-64800,
// 86400) is -1 where plain division gives 0, so moments before the epoch land on the right day.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The inverse of split: for a negative day the fraction is subtracted, because a negative serial's
// fraction still counts forwards from midnight. compose(-1, 21600) is -1.25.
double compose(int64_t day, int64_t secs)
{
    const double frac = double(secs) / 86400.0;
    return day >= 0 ? double(day) + frac : double(day) - frac;
}

// Turns a moment back into a serial: -64800 floors to day -1, leaving 21600 seconds, which gives
// -1.25 again.
double fromMoment(int64_t m)
{
    const int64_t day = floorDiv(m, 86400);
    return compose(day, m - day * 86400);
}

// Returns 1 to 12 for any prefix of a month name of at least three letters in any case ("mar",
// "Sept", "DECEMB"); 0 for shorter words, longer words or anything else.
int monthFromName(const QString& word)
{
    static const char* names[] = {"january", "february", "march", "april", "may", "june", "july",
                                  "august", "september", "october", "november", "december"};
    const QString w = word.toLower();
    if (w.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        const QString full = QString::fromLatin1(names[i]);
        if (full.startsWith(w) || (w == "sept" && i == 8))
            return i + 1;
    }
    return 0;
}

// Accepts the same three-letter-or-longer prefixes of weekday names ("tue", "Thurs"), so the
// parser can skip them.
bool isWeekdayName(const QString& word)
{
    static const char* names[] = {"sunday", "monday", "tuesday", "wednesday", "thursday", "friday",
                                  "saturday"};
    const QString w = word.toLower();
    if (w.size() < 3)
        return false;
    for (const char* n : names)
        if (QString::fromLatin1(n).startsWith(w))
            return true;
    return false;
}

// Only one- or two-digit years are widened: 0 to 29 go to the 2000s and 30 to 99 to the 1900s ("5"
// gives 2005, "30" gives 1930). Three- and four-digit years stand as written.
int expandYear(int value, int digits)
{
    if (digits <= 2)
        return value < 30 ? 2000 + value : 1900 + value;
    return value;
}

} // namespace

// An invalid date gives 0, the epoch, rather than failing.
double DateToSerial(const QDate& d)
{
    return d.isValid() ? double(kEpoch.daysTo(d)) : 0.0;
}

// Milliseconds move away from zero in the same direction as compose applies the seconds, so the
// fraction keeps counting forwards from midnight before the epoch.
double DateTimeToSerial(const QDateTime& dt)
{
    if (!dt.date().isValid())
        return 0.0;
    const QTime t = dt.time();
    const int64_t secs = t.hour() * 3600 + t.minute() * 60 + t.second();
    const double ms = t.msec() / 86400000.0;
    const int64_t day = kEpoch.daysTo(dt.date());
    return day >= 0 ? compose(day, secs) + ms : compose(day, secs) - ms;
}

// The time of day is dropped; only split's day index is used, after its rounding to the second.
QDate SerialToDate(double serial)
{
    return kEpoch.addDays(split(serial).day);
}

// The seconds always fall within one day, so addSecs never moves the date.
QDateTime SerialToDateTime(double serial)
{
    const DayTime dt = split(serial);
    const QDate date = kEpoch.addDays(dt.day);
    const QTime time = QTime(0, 0).addSecs(int(dt.secs));
    const QDateTime local(date, time);
    // A wall-clock time in the hour the clocks skip has no local time; keep its fields.
    return local.isValid() ? local : QDateTime(date, time, Qt::UTC);
}

// Reads a date text day first and returns its serial, or nullopt when any part is not understood.
// The steps run in order: a fast path for dd/MM/yyyy; then at most one time of day, which is cut
// out of the text; then the numbers and a month name that remain. yearFromClock is set only when
// the year is taken from today's date.
std::optional<double> ParseDate(const QString& input, bool* yearFromClock)
{
    if (yearFromClock)
        *yearFromClock = false;
    QString s = input.trimmed();
    if (s.isEmpty())
        return std::nullopt;

    // The form dates are stored in, dd/MM/yyyy, read at once when it holds a day-first date.
    if (s.size() == 10 && s[2] == u'/' && s[5] == u'/') {
        // The eight digit positions of dd/MM/yyyy; the loop stops at the first character that is
        // not an ASCII digit.
        int v[8];
        int k = 0;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                break;
            v[k++] = c - u'0';
        }
        if (k == 8) {
            const QDate d(v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7], v[2] * 10 + v[3], v[0] * 10 + v[1]);
            // Years below 1000 and impossible dates such as 31/02/2024 fall through to the general
            // reader, which may still read them, for example 12/31/2024 as month first.
            if (d.isValid() && d.year() >= 1000)
                return DateToSerial(d);
        }
    }

    // The time of day, when there is one: h:mm[:ss] [AM|PM].
    static const QRegularExpression timeRe(
        QStringLiteral(R"((?<![0-9])(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\s*([AaPp])\.?(?:[Mm]\.?)?(?![A-Za-z]))?)"));
    bool hasTime = false;
    int64_t timeSecs = 0;
    const QRegularExpressionMatch tm = timeRe.match(s);
    if (tm.hasMatch()) {
        int h = tm.captured(1).toInt();
        const int m = tm.captured(2).toInt();
        const int sec = tm.captured(3).isEmpty() ? 0 : tm.captured(3).toInt();
        const QString ampm = tm.captured(4).toUpper();
        // With AM or PM the hour must be 1 to 12: "12 AM" becomes 0, "3 PM" becomes 15, and "0:30
        // PM" is rejected.
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12)
                return std::nullopt;
            if (ampm == "A" && h == 12)
                h = 0;
            else if (ampm == "P" && h != 12)
                h += 12;
        }
        if (h > 23 || m > 59 || sec > 59)
            return std::nullopt;
        hasTime = true;
        timeSecs = h * 3600 + m * 60 + sec;
        // The time is replaced by a blank so that the numbers on either side stay separate;
        // "2024-01-05T10:00" leaves "2024-01-05T ".
        s = s.left(tm.capturedStart()) + u' ' + s.mid(tm.capturedEnd());
        // A text with two times, such as "10:00 11:00", is refused rather than having one of them
        // ignored.
        if (timeRe.match(s).hasMatch())
            return std::nullopt;
    }

    // The date part: numbers, at most one month name, separators / - . , and blanks.
    struct Num {
        int value;
        int digits;
    };
    QVector<Num> nums;
    int month = 0;
    int monthPos = -1; // how many numbers came before the month name
    const int n = s.size();
    // Splits what remains into runs of digits and runs of letters; the separators / - . , and
    // white space only end a run.
    for (int i = 0; i < n;) {
        const QChar c = s[i];
        if (c.isDigit()) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            // A number of five or more digits cannot be a day, a month or a year.
            if (j - i > 4)
                return std::nullopt;
            nums.push_back({s.mid(i, j - i).toInt(), j - i});
            i = j;
        } else if (c.isLetter()) {
            int j = i;
            while (j < n && s[j].isLetter())
                ++j;
            const QString word = s.mid(i, j - i);
            i = j;
            if (const int m = monthFromName(word)) {
                if (month)
                    return std::nullopt;
                month = m;
                monthPos = int(nums.size());
            } else if (isWeekdayName(word) || (word.compare("T", Qt::CaseInsensitive) == 0 && hasTime)) {
                // Weekday names are skipped without checking them against the date. A lone "T" is
                // allowed only when a time was found, as in the ISO form.
                continue;
            } else {
                return std::nullopt;
            }
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c.isSpace()) {
            ++i;
        } else {
            // Any other character, such as ":" left from a second time or "@", rejects the whole
            // text.
            return std::nullopt;
        }
    }

    int y = 0, m = 0, d = 0;
    const int thisYear = QDate::currentDate().year();
    // Besides QDate's own check, the year must be in 100..9999, so "1/1/50" (year 1950) passes but
    // an ISO "0050-01-01" does not.
    auto valid = [](int yy, int mm, int dd) {
        return yy >= 100 && yy <= 9999 && QDate::isValid(yy, mm, dd);
    };
    // With a month name the numbers give only the day and the year: two numbers are year then day
    // when the first has three or more digits ("2024 March 5"), otherwise day then year ("5 Mar
    // 24" gives 2024).
    if (month) {
        m = month;
        if (nums.size() == 2) {
            if (nums[0].digits >= 3) {
                y = nums[0].value;
                d = nums[1].value;
            } else {
                d = nums[0].value;
                y = expandYear(nums[1].value, nums[1].digits);
            }
        } else if (nums.size() == 1) {
            // A single number is the year when it has three or more digits or exceeds 31 ("March
            // 2024", "Mar 45" gives 1945), and the day is then 1; otherwise it is the day in the
            // current year.
            if (nums[0].digits >= 3 || nums[0].value > 31) {
                y = expandYear(nums[0].value, nums[0].digits);
                d = 1;
            } else {
                d = nums[0].value;
                y = thisYear;
                if (yearFromClock)
                    *yearFromClock = true;
            }
        } else {
            // No number at all, or three or more numbers, next to a month name is refused.
            return std::nullopt;
        }
        Q_UNUSED(monthPos);
        if (!valid(y, m, d))
            return std::nullopt;
    } else if (nums.size() == 3) {
        // A first number of three or more digits means year, month, day, with no swapping.
        if (nums[0].digits >= 3) {
            y = nums[0].value;
            m = nums[1].value;
            d = nums[2].value;
            if (!valid(y, m, d))
                return std::nullopt;
        } else {
            // Otherwise day, month, year. For example "12/31/2024" first tries day 12 of month 31,
            // fails, and is read as 31 December 2024.
            d = nums[0].value;
            m = nums[1].value;
            y = expandYear(nums[2].value, nums[2].digits);
            // Day first; when that cannot be a date but month first can, read it month first.
            if (!valid(y, m, d)) {
                if (valid(y, d, m))
                    std::swap(d, m);
                else
                    return std::nullopt;
            }
        }
    } else if (nums.size() == 2) {
        // Two numbers: year then month when the first is long ("2024/3"), month then year when the
        // second is long or above 31 ("3/45" is March 1945); either way the day is 1.
        if (nums[0].digits >= 3) {
            y = nums[0].value;
            m = nums[1].value;
            d = 1;
        } else if (nums[1].digits >= 3 || nums[1].value > 31) {
            m = nums[0].value;
            y = expandYear(nums[1].value, nums[1].digits);
            d = 1;
        } else {
            // Otherwise day and month in the current year, swapped when only the swap is a date
            // ("12/25" is 25 December).
            d = nums[0].value;
            m = nums[1].value;
            y = thisYear;
            if (yearFromClock)
                *yearFromClock = true;
            if (!valid(y, m, d) && valid(y, d, m))
                std::swap(d, m);
        }
        if (!valid(y, m, d))
            return std::nullopt;
    } else if (nums.isEmpty()) {
        // Only a time gives a serial below 1 on the epoch day: "18:00" gives 0.75, and "5" alone
        // is refused.
        if (!hasTime)
            return std::nullopt;
        return double(timeSecs) / 86400.0;
    } else {
        return std::nullopt;
    }
    // A time found earlier is added to the date here; timeSecs is 0 when there was none.
    return compose(kEpoch.daysTo(QDate(y, m, d)), timeSecs);
}

// Uses the same lenient reading as ParseDate, so "5 Mar" or "12/25" count as dates.
bool IsDate(const QString& s)
{
    return ParseDate(s).has_value();
}

// Whole seconds only; the milliseconds of the clock are dropped.
double Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return compose(kEpoch.daysTo(now.date()), t.hour() * 3600 + t.minute() * 60 + t.second());
}

// A whole serial, midnight of the local date.
double Today()
{
    return DateToSerial(QDate::currentDate());
}

// Moves the serial by n units of the interval and keeps the time of day. An interval name that is
// not known returns the serial unchanged.
double DateAdd(const QString& interval, double number, double serial)
{
    const QString iv = interval.trimmed().toLower();
    // A fraction is rounded to the nearest whole number first (half to even), never cut off.
    const int64_t n = CLng(number);
    const DayTime dt = split(serial);
    auto addMonths = [&](int64_t months) {
        // QDate::addMonths clamps to the last day of a shorter month: 31 January plus one month is
        // 28 or 29 February.
        const QDate d = kEpoch.addDays(dt.day).addMonths(int(months));
        return compose(kEpoch.daysTo(d), dt.secs);
    };
    // Working in moments keeps the fraction right across the epoch: -1.25 plus one day is -64800 +
    // 86400 = 21600, which is 0.25.
    const int64_t m = dt.day * 86400 + dt.secs;
    if (iv == "yyyy")
        return addMonths(n * 12);
    if (iv == "q")
        return addMonths(n * 3);
    if (iv == "m")
        return addMonths(n);
    // "y" and "w" move by whole days, just as "d" does.
    if (iv == "y" || iv == "d" || iv == "w")
        return fromMoment(m + n * 86400);
    if (iv == "ww")
        return fromMoment(m + n * 7 * 86400);
    if (iv == "h")
        return fromMoment(m + n * 3600);
    if (iv == "n")
        return fromMoment(m + n * 60);
    if (iv == "s")
        return fromMoment(m + n);
    return serial;
}

// Counts the interval boundaries crossed going from serial1 to serial2; the result is negative
// when serial2 is earlier, and an interval name that is not known gives 0.
int64_t DateDiff(const QString& interval, double serial1, double serial2)
{
    const QString iv = interval.trimmed().toLower();
    const int64_t m1 = moment(serial1), m2 = moment(serial2);
    const int64_t d1 = floorDiv(m1, 86400), d2 = floorDiv(m2, 86400);
    // Midnights crossed, not full 24-hour spans: 0.9 to 1.1 counts 1, and 0.1 to 0.9 counts 0.
    if (iv == "d" || iv == "y")
        return d2 - d1;
    // Whole weeks of seven days, cut toward zero.
    if (iv == "w")
        return (d2 - d1) / 7;
    if (iv == "ww") {
        // Sundays crossed: day 1 of the serials was a Sunday.
        return floorDiv(d2 - 1, 7) - floorDiv(d1 - 1, 7);
    }
    // Hour and minute boundaries crossed, from floor division of the moments, so 10:59 to 11:01 is
    // one hour.
    if (iv == "h")
        return floorDiv(m2, 3600) - floorDiv(m1, 3600);
    if (iv == "n")
        return floorDiv(m2, 60) - floorDiv(m1, 60);
    if (iv == "s")
        return m2 - m1;
    // The month, quarter and year counts use only the calendar fields: 31 January to 1 February is
    // one month, and 31 December to 1 January is one year.
    const QDate a = kEpoch.addDays(d1), b = kEpoch.addDays(d2);
    if (iv == "m")
        return int64_t(b.year() - a.year()) * 12 + (b.month() - a.month());
    if (iv == "q")
        return int64_t(b.year() - a.year()) * 4 + ((b.month() - 1) / 3 - (a.month() - 1) / 3);
    if (iv == "yyyy")
        return b.year() - a.year();
    return 0;
}

// Returns 1 for Sunday through 7 for Saturday. C++ % keeps the sign of a negative day, so 7 is
// added first: day 0 gives (0+13)%7+1 = 7, day 1 gives 1, and day -1 gives (12%7)+1 = 6, a Friday.
int Weekday(double serial)
{
    const int64_t day = floorDiv(moment(serial), 86400);
    // Day 0 (30/12/1899) was a Saturday.
    return int(((day % 7) + 7 + 6) % 7) + 1;
}

} // namespace vb
