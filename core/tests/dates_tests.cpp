/*
 * Pins the behaviour of the core text, number and status helpers by running each through a table
 * of inputs and expected outputs. Every row is named with SCOPED_TRACE, so a failure points at its
 * input. Only the distance and status-name tests write program globals (gDistUnit, gDistFactor,
 * gOrderStatusList), and both reset that state with ResetProgramState when they finish.
 */
#include "core/dates.h"
#include "core/globals.h"

#include <gtest/gtest.h>

#include <QDate>

using namespace core;

namespace {

// A day of 12 or less makes SqlDate swap the first two fields into month-first order ("05/01/2024"
// becomes "01/05/2024"). A day of 13 or more, or equal day and month, comes back unchanged. Short
// fields are padded, a time part is dropped, and empty or unparseable text gives "".
TEST(Dates, SqlDateSwapsDayAndMonthUpToTwelve)
{
    struct Case {
        const char* in;
        const char* want;
    };
    const Case cases[] = {
        {"13/01/2024", "13/01/2024"},
        {"05/01/2024", "01/05/2024"},
        {"12/12/2024", "12/12/2024"},
        {"12/01/2024", "01/12/2024"},
        {"31/12/2023", "31/12/2023"},
        {"1/2/2024", "02/01/2024"}, // short day-first text read leniently
        {"01/02/2024 10:30", "02/01/2024"},
        {"", ""},
        {"not a date", ""},
    };
    for (const Case& c : cases) {
        // The trace adds the input text to any failure message, so a bad row in the table can be
        // found.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SqlDate(c.in), QString(c.want));
    }
}

TEST(Dates, FirstOfMonth)
{
    EXPECT_EQ(FirstOfMonth("23/02/2024"), "01/02/2024");
    EXPECT_EQ(FirstOfMonth("31/12/1999"), "01/12/1999");
    const QDate today = QDate::currentDate();
    // Empty input falls back to the current month, so the expected value is built from today's
    // date instead of being fixed.
    EXPECT_EQ(FirstOfMonth(""), QDate(today.year(), today.month(), 1).toString("dd/MM/yyyy"));
    EXPECT_EQ(FirstOfMonth("rubbish"), "");
}

// Only full names count, in any letter case. A month gives three letters and a day gives two, and
// each name answers only one of the two functions. Short forms such as "Sept" or "Thu", and a name
// with a leading space, give "" from both.
TEST(Dates, MonthAndDayNamesCutShort)
{
    struct Case {
        const char* name;
        const char* month;
        const char* day;
    };
    const Case cases[] = {
        {"september", "Sep", ""}, {"JANUARY", "Jan", ""}, {"May", "May", ""}, {"DeCeMbEr", "Dec", ""},
        {"Sept", "", ""},         {"", "", ""},          {"thursday", "", "Th"}, {"SUNDAY", "", "Su"},
        {"Monday", "", "Mo"},     {"Thu", "", ""},        {" monday", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MonthAbbrev(c.name), QString(c.month));
        EXPECT_EQ(DayAbbrev(c.name), QString(c.day));
    }
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Each month's full name, as QDate formats it, must cut to the matching entry of the list.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(MonthAbbrev(QDate(2024, m, 1).toString("MMMM")), QString(months[m - 1])) << m;
}

// The table expects n-1 decimals to be kept, with n=0 acting as 1 and n held at 8. One unit is
// added in the last kept place when the very next digit is non-zero, and later digits are ignored.
// For example, 2.375 with n=2 keeps 2.3, sees 7 and gives 2.4. For -2.375 with n=3 the unit is
// still added, giving -2.36.
TEST(Numbers, RoundUpDec)
{
    struct Case {
        double value;
        int n;
        double want;
    };
    const Case cases[] = {
        {2.375, 3, 2.38},
        {2.375, 2, 2.4}, // the 5 after the 7 does not count
        {2.25, 0, 3.0},
        {2.0625, 0, 2.0}, // the first decimal is 0
        {0.125, 3, 0.13},
        {-2.375, 3, -2.36},
        {7.0, 1, 7.0},
        {7.1, 1, 8.0},
        {2.37, 0, 3.0},
        {0.05, 0, 0.0},
        {0.5, 0, 1.0},
        {9.95, 0, 10.0},
        {0.0, 2, 0.0},
        {1.23456789, 12, 1.2345679}, // n held at 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " n=" + std::to_string(c.n));
        // EXPECT_DOUBLE_EQ allows a few units of floating-point error, so results such as 2.38
        // compare equal despite binary rounding.
        EXPECT_DOUBLE_EQ(RoundUpDec(c.value, c.n), c.want);
    }
}

TEST(Numbers, ValMoney)
{
    // The pound sign is built from its code point, so the check does not depend on how this source
    // file is encoded.
    const QString pound(QChar(0x00A3));
    EXPECT_DOUBLE_EQ(ValMoney(pound + "1,234.56"), 1234.56);
    EXPECT_DOUBLE_EQ(ValMoney("$12"), 12.0);
    EXPECT_DOUBLE_EQ(ValMoney("1 234.5"), 1234.5);
    EXPECT_DOUBLE_EQ(ValMoney("-3.25"), -3.25);
    // Text after the number is ignored, but text before it ("GBP 12") makes the whole value 0.
    EXPECT_DOUBLE_EQ(ValMoney("12.50 GBP"), 12.5);
    EXPECT_DOUBLE_EQ(ValMoney("GBP 12"), 0.0);
    EXPECT_DOUBLE_EQ(ValMoney(""), 0.0);
}

class DistanceTextTest : public ::testing::Test {
protected:
    // The distance cases write gDistUnit and gDistFactor, so the state is reset after each test to
    // keep it from leaking into later ones.
    void TearDown() override { ResetProgramState(); }
};

// Zero or negative distances give "", and "K" or an empty unit prints kilometres to two decimals
// with the factor ignored. For "M", kilometres are turned into miles and multiplied by the factor:
// 10 km is 6.2137 miles, times 1.2 gives 7.456, printed as "7.46 Miles".
TEST_F(DistanceTextTest, FactorAppliesToMilesOnly)
{
    struct Case {
        const char* unit;
        double factor;
        double km;
        const char* want;
    };
    const Case cases[] = {
        {"K", 1.2, 0.0, ""},
        {"M", 1.2, -1.0, ""},
        {"K", 1.2, 10.0, "10.00 Km"},
        {"K", 0.0, 10.0, "10.00 Km"},
        {"", 1.5, 3.456, "3.46 Km"},
        {"M", 1.2, 10.0, "7.46 Miles"},
        {"M", 1.0, 1.609344, "1.00 Miles"},
        {"M", 0.0, 10.0, "0.00 Miles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.km));
        // The unit given, not the program's, which says the other one.
        gDistUnit = QString(c.unit) == "M" ? "K" : "M";
        gDistFactor = 3;
        EXPECT_EQ(DistanceText(c.km, {c.unit, c.factor}), QString(c.want));
    }
    gDistUnit = "M";
    gDistFactor = 1.2;
    // ProgramDistanceUnit reads the two globals, so with "M" and 1.2 it must give the same result
    // as the explicit pair above.
    EXPECT_EQ(DistanceText(10.0, ProgramDistanceUnit()), "7.46 Miles");
}

// " AND " is put in only when both sides are non-empty, and an empty side is dropped.
TEST(SqlFragments, AndJoin)
{
    EXPECT_EQ(AndJoin("", ""), "");
    EXPECT_EQ(AndJoin("A=1", ""), "A=1");
    EXPECT_EQ(AndJoin("", "B=2"), "B=2");
    EXPECT_EQ(AndJoin("A=1", "B=2"), "A=1 AND B=2");
}

// Each part is trimmed, empty parts are skipped and the rest are joined with ", ". The table shows
// that only one trailing comma is removed from the end of the whole result, while commas between
// parts stay.
TEST(Addresses, JoinAddress)
{
    struct Case {
        const char* a;
        const char* b;
        const char* c;
        const char* want;
    };
    const Case cases[] = {
        {" 1 High St ", "Leeds", "", "1 High St, Leeds"}, // last part empty: no trailing comma
        {"", "", "", ""},
        {"  ", " ", "", ""}, // spaces only count as empty once trimmed
        {"a", "", "c", "a, c"},
        {"", "b", "", "b"},
        {"a", "b", "c", "a, b, c"},
        {"a", "b,", "", "a, b"},
        {"a", "b,,", "", "a, b,"}, // one comma only
        {"a,", "b", "", "a,, b"}, // a comma inside stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "|" + c.b + "|" + c.c);
        EXPECT_EQ(JoinAddress(c.a, c.b, c.c), QString(c.want));
    }
}

TEST(Addresses, CreatedUpdatedText)
{
    EXPECT_EQ(CreatedUpdatedText("01/02/2024", "03/02/2024"), "Created: 01/02/2024 Updated: 03/02/2024");
    // The " Updated: " piece keeps its leading space even when there is no created date in front
    // of it.
    EXPECT_EQ(CreatedUpdatedText("", "03/02/2024"), " Updated: 03/02/2024");
    EXPECT_EQ(CreatedUpdatedText("01/02/2024", ""), "Created: 01/02/2024");
    EXPECT_EQ(CreatedUpdatedText("", ""), "");
}

// The cases show codes in steps of 5 mapped to index code/5 - 1 (30 gives 5) and other codes
// rounded to the nearest step (7 gives 0, 8 gives 1). Indexes map back as (index+1)*5, so -1 gives
// 0.
TEST(StatusCodes, StatusIndexConv)
{
    struct Case {
        int value;
        bool toIndex;
        int want;
    };
    const Case cases[] = {
        {30, true, 5},
        {5, true, 0},
        {0, true, -1},
        {25, true, 4},
        {7, true, 0},
        {8, true, 1},
        {0, false, 5},
        {5, false, 30},
        {-1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.toIndex ? " to index" : " to code"));
        EXPECT_EQ(StatusIndexConv(c.value, c.toIndex), c.want);
    }
    // Each real status code must survive the round trip through its index and back.
    for (int code = 5; code <= 30; code += 5)
        EXPECT_EQ(StatusIndexConv(StatusIndexConv(code, true), false), code);
}

// An entry is chosen from the semicolon list that is passed in. Every code that is not 5 to 30 in
// steps of 5 gets the second entry, the same as code 10.
TEST(StatusCodes, StatusLongName)
{
    // The names given, not the program's.
    const QString names = kOrderStatusList;
    // The global list is overwritten with other names to show that StatusLongName uses its
    // argument and not the program's list.
    gOrderStatusList = "One;Two;Three;Four;Five;Six";
    const std::pair<int, const char*> cases[] = {
        {5, "Ordered"},
        {10, "Delivery Assigned"},
        {15, "Delivered"},
        {20, "Collection Assigned"},
        {25, "Collected"},
        {30, "Closed"},
        {0, "Delivery Assigned"},
        {35, "Delivery Assigned"},
        {12, "Delivery Assigned"},
        {-5, "Delivery Assigned"},
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(StatusLongName(names, code), QString(name));
    }
    // a short list yields "" rather than failing
    EXPECT_EQ(StatusLongName("Ordered;Booked", 30), "");
    EXPECT_EQ(StatusLongName("Ordered;Booked", 10), "Booked");
    ResetProgramState();
}

// The notice starts with "(C)", or with "&copy;" when given kOwnerNoticeHtml, and any other
// argument gives the plain form. Both forms end with the current year.
TEST(Notices, OwnerNoticeEndsWithTheYear)
{
    const QString year = QString::number(QDate::currentDate().year());
    const QString plain = OwnerNotice("");
    EXPECT_TRUE(plain.startsWith("(C)"));
    EXPECT_TRUE(plain.endsWith(year));
    const QString html = OwnerNotice(kOwnerNoticeHtml);
    EXPECT_TRUE(html.startsWith("&copy;"));
    EXPECT_TRUE(html.endsWith(year));
    EXPECT_EQ(OwnerNotice("other"), plain);
}

} // namespace
