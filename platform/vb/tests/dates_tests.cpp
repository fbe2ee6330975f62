/*
 * Tests for the date functions in vb. Serials count days from 1899-12-30, and the time of day
 * rides in the fraction. ParseDate reads day-first text and falls back to other readings, and
 * every text it accepts or rejects must get the same answer from IsDate. DateDiff counts calendar
 * boundaries crossed, DateAdd rounds its count and clamps the day, and Weekday numbers days from
 * Sunday. One test sets the process's TZ variable and calls tzset, then restores both before it
 * returns.
 */
#include "vb/vb.h"

#include <gtest/gtest.h>

namespace {

// Builds a serial from calendar parts; the time defaults to midnight.
double at(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return vb::DateTimeToSerial(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

TEST(DateSerial, CountsDaysFromTheEpoch)
{
    EXPECT_EQ(vb::DateToSerial(QDate(1899, 12, 30)), 0);
    // The 30th is 0 and the 31st is 1, so 1 January is day 2.
    EXPECT_EQ(vb::DateToSerial(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(vb::DateToSerial(QDate(2024, 2, 3)), 45325);
    EXPECT_DOUBLE_EQ(at(2024, 2, 3, 12), 45325.5);
    EXPECT_EQ(vb::SerialToDateTime(45325.75), QDateTime(QDate(2024, 2, 3), QTime(18, 0)));
    // Before the epoch the fraction still runs forward from midnight.
    EXPECT_DOUBLE_EQ(at(1899, 12, 29, 6), -1.25);
    EXPECT_EQ(vb::SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // A time a hair below the next second rounds to it.
    EXPECT_EQ(vb::SerialToDateTime(45325.0 + 59.9996 / 86400).time(), QTime(0, 1));
}

TEST(ParseDate, DayFirstAndLenient)
{
    // Needed because "3/2" with no year takes the current year.
    const int thisYear = QDate::currentDate().year();
    struct Case {
        const char* in;
        QDateTime want;
    };
    // Two-digit years 00 to 29 read as 20xx and 30 to 99 as 19xx, as "3/2/29" and "3/2/30" show;
    // "Feb 2024" with no day gives the 1st.
    const Case cases[] = {
        {"03/02/2024", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"3/2/24", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"03-02-2024", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"3.2.2024", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"3 Feb 2024", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"3 february 24", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"Feb 3, 2024", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"Sat 03/02/2024", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {" 03/02/2024 14:05", QDateTime(QDate(2024, 2, 3), QTime(14, 5))},
        {"03/02/2024 14:05:09", QDateTime(QDate(2024, 2, 3), QTime(14, 5, 9))},
        {"03/02/2024 2:05 PM", QDateTime(QDate(2024, 2, 3), QTime(14, 5))},
        {"03/02/2024 12:30 am", QDateTime(QDate(2024, 2, 3), QTime(0, 30))},
        {"2024-02-03", QDateTime(QDate(2024, 2, 3), QTime(0, 0))},
        {"2024-02-03 14:05:09", QDateTime(QDate(2024, 2, 3), QTime(14, 5, 9))},
        {"02/13/2024", QDateTime(QDate(2024, 2, 13), QTime(0, 0))}, // day-first impossible: month first
        {"13/02/2024", QDateTime(QDate(2024, 2, 13), QTime(0, 0))},
        {"3/2/29", QDateTime(QDate(2029, 2, 3), QTime(0, 0))},
        {"3/2/30", QDateTime(QDate(1930, 2, 3), QTime(0, 0))},
        {"3/2/00", QDateTime(QDate(2000, 2, 3), QTime(0, 0))},
        {"3/2", QDateTime(QDate(thisYear, 2, 3), QTime(0, 0))},
        {"Feb 2024", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        {"29/02/2024", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const auto serial = vb::ParseDate(c.in);
        ASSERT_TRUE(serial.has_value());
        EXPECT_EQ(vb::SerialToDateTime(*serial), c.want);
        EXPECT_TRUE(vb::IsDate(c.in));
    }
    // A time with no date gives a serial below 1, that is, a time on day 0.
    const auto time = vb::ParseDate("14:05");
    ASSERT_TRUE(time.has_value());
    EXPECT_LT(*time, 1.0);
    EXPECT_EQ(vb::SerialToDateTime(*time).time(), QTime(14, 5));

    // Each of these must fail: impossible days, hour 25 or minute 61, 13 with PM, trailing junk, a
    // lone number, and too many parts.
    for (const char* bad : {"31/02/2024", "", "  ", "abc", "13/25/2024", "29/02/2023", "03/02/2024 25:00",
                            "03/02/2024 10:61", "12", "117.15.3.4", "03/02/2024x", "1/2/3/4", "03/02/2024 13:00 PM"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(vb::ParseDate(bad).has_value());
        EXPECT_FALSE(vb::IsDate(bad));
    }
}

TEST(DateDiff, CountsBoundariesCrossed)
{
    struct Case {
        const char* iv;
        double a;
        double b;
        int64_t want;
    };
    // Counts boundaries, not elapsed whole units: 23:59 to 00:01 is one day. "y" counts days like
    // "d", so 30 for January. "ww" counts Sundays crossed, so Saturday to Sunday is 1. "w" counts
    // whole 7-day spans, so 6 days give 0 and 7 give 1.
    const Case cases[] = {
        {"d", at(2024, 2, 3, 23, 59), at(2024, 2, 4, 0, 1), 1},
        {"d", at(2024, 2, 3), at(2024, 2, 3, 23, 59), 0},
        {"d", at(2024, 2, 4), at(2024, 2, 3), -1},
        {"d", at(2024, 1, 1), at(2025, 1, 1), 366},
        {"y", at(2024, 1, 1), at(2024, 1, 31), 30},
        {"m", at(2024, 1, 31), at(2024, 2, 1), 1},
        {"m", at(2024, 2, 1), at(2024, 2, 29), 0},
        {"m", at(2023, 11, 15), at(2024, 2, 1), 3},
        {"q", at(2024, 3, 31), at(2024, 4, 1), 1},
        {"yyyy", at(2023, 12, 31), at(2024, 1, 1), 1},
        {"yyyy", at(2024, 1, 1), at(2024, 12, 31), 0},
        {"ww", at(2024, 2, 3), at(2024, 2, 4), 1}, // Saturday to Sunday
        {"ww", at(2024, 2, 4), at(2024, 2, 10), 0},
        {"w", at(2024, 2, 3), at(2024, 2, 9), 0},
        {"w", at(2024, 2, 3), at(2024, 2, 10), 1},
        {"h", at(2024, 2, 3, 14, 59), at(2024, 2, 3, 15, 0), 1},
        {"h", at(2024, 2, 3, 14, 0), at(2024, 2, 3, 14, 59), 0},
        {"n", at(2024, 2, 3, 14, 0, 59), at(2024, 2, 3, 14, 1, 0), 1},
        {"s", at(2024, 2, 3), at(2024, 2, 4), 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iv << " " << c.a << " " << c.b);
        EXPECT_EQ(vb::DateDiff(c.iv, c.a, c.b), c.want);
    }
}

TEST(DateAdd, KeepsTheTimeAndClampsTheDay)
{
    struct Case {
        const char* iv;
        double n;
        double from;
        double want;
    };
    // Jan 31 plus one month clamps to Feb 29, 2024. "w" and "y" step in days like "d". Fractions
    // round, so 1.7 becomes 2, -1.7 becomes -2, 0.6 months becomes 1 and 0.4 becomes 0; 2.5 days
    // gives 2.
    const Case cases[] = {
        {"m", 1, at(2024, 1, 31), at(2024, 2, 29)},
        {"m", -1, at(2024, 3, 31, 8), at(2024, 2, 29, 8)},
        {"yyyy", 1, at(2024, 2, 29), at(2025, 2, 28)},
        {"q", 1, at(2023, 11, 30), at(2024, 2, 29)},
        {"d", 1, at(2024, 2, 3, 14, 5), at(2024, 2, 4, 14, 5)},
        {"y", -3, at(2024, 3, 1), at(2024, 2, 27)},
        {"w", 2, at(2024, 2, 3), at(2024, 2, 5)},
        {"ww", 1, at(2024, 2, 3), at(2024, 2, 10)},
        {"h", 10, at(2024, 2, 3, 14, 5), at(2024, 2, 4, 0, 5)},
        {"n", -5, at(2024, 2, 3, 0, 2), at(2024, 2, 2, 23, 57)},
        {"s", 30, at(2024, 2, 3, 0, 0, 45), at(2024, 2, 3, 0, 1, 15)},
        // A fraction is rounded to the nearest whole number first, never cut off.
        {"d", 1.7, at(2024, 2, 3), at(2024, 2, 5)},
        {"d", -1.7, at(2024, 2, 3), at(2024, 2, 1)},
        {"m", 0.6, at(2024, 1, 31), at(2024, 2, 29)},
        {"d", 2.5, at(2024, 2, 3), at(2024, 2, 5)},
        {"d", 0.4, at(2024, 2, 3), at(2024, 2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iv << " " << c.n);
        // Compares the results as date-times, not as raw serial doubles.
        EXPECT_EQ(vb::SerialToDateTime(vb::DateAdd(c.iv, c.n, c.from)), vb::SerialToDateTime(c.want));
    }
}

TEST(Weekday, SundayIsOne)
{
    // 2024-02-03 is a Saturday, so 7; the time of day does not move the weekday, and serial 0 is a
    // Saturday too, so -1 is Friday, 6.
    EXPECT_EQ(vb::Weekday(at(2024, 2, 3)), 7);
    EXPECT_EQ(vb::Weekday(at(2024, 2, 4, 23, 59)), 1);
    EXPECT_EQ(vb::Weekday(at(2024, 2, 5)), 2);
    EXPECT_EQ(vb::Weekday(0), 7);
    EXPECT_EQ(vb::Weekday(-1), 6);
}

TEST(NowAndToday, AgreeWithTheClock)
{
    EXPECT_EQ(vb::Today(), vb::DateToSerial(QDate::currentDate()));
    EXPECT_GE(vb::Now(), vb::Today());
    // Now must fall on or after Today and stay below Today + 1.0001.
    EXPECT_LT(vb::Now(), vb::Today() + 1.0001);
}

} // namespace

#include <ctime>

namespace {

TEST(DateSerial, WallClockSurvivesTheSpringGap)
{
    // 01:30 on the day UK clocks go forward has no local time; serials know nothing of zones.
    const QByteArray oldTz = qgetenv("TZ");
    // tzset makes the C library pick up the new TZ; the end of the test puts the old value back,
    // or unsets it if there was none.
    qputenv("TZ", "Europe/London");
    tzset();
    // 1.5 / 24 of a day is 01:30.
    const double serial = vb::DateToSerial(QDate(2024, 3, 31)) + 1.5 / 24;
    const QDateTime dt = vb::SerialToDateTime(serial);
    EXPECT_EQ(dt.date(), QDate(2024, 3, 31));
    EXPECT_EQ(dt.time(), QTime(1, 30));
    // The serial must survive a round trip through QDateTime unchanged, even though this wall time
    // falls in the gap.
    EXPECT_DOUBLE_EQ(vb::DateTimeToSerial(dt), serial);
    EXPECT_EQ(vb::FormatDate(serial, "dd/mm/yyyy hh:nn"), "31/03/2024 01:30");
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

} // namespace

// Stored dates, dd/MM/yyyy, are read by a quick path: it must give what the general reading of
// the same date written with "-" gives, for every day of two centuries and for texts it must
// leave to the general reading (impossible day-first, so month first, or no date at all).
TEST(ParseDate, StoredFormReadsAsTheGeneralReading)
{
    // Walks every day from 1900 to 2100 and checks the slash form against the dash form and
    // against DateToSerial.
    for (QDate d(1900, 1, 1); d <= QDate(2100, 12, 31); d = d.addDays(1)) {
        const QString text = d.toString(QStringLiteral("dd/MM/yyyy"));
        const auto quick = vb::ParseDate(text);
        ASSERT_TRUE(quick.has_value()) << text.toStdString();
        ASSERT_EQ(*quick, *vb::ParseDate(d.toString(QStringLiteral("dd-MM-yyyy")))) << text.toStdString();
        ASSERT_EQ(*quick, vb::DateToSerial(d));
    }
    // Texts the quick path must leave to the general reading: month-first, impossible days, a
    // three-digit year and a non-digit. Comparing the optionals also makes two failures agree.
    for (const char* text : {"02/13/2024", "12/25/2026", "31/02/2024", "00/01/2024", "29/02/2023", "05/03/0999", "0a/03/2024"}) {
        SCOPED_TRACE(text);
        QString general = QString::fromLatin1(text);
        general.replace(QLatin1Char('/'), QLatin1Char('-'));
        EXPECT_EQ(vb::ParseDate(text), vb::ParseDate(general));
    }
}
