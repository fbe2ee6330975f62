/*
 * Checks the number routines against fixed tables: Val reading only a leading number, Round and
 * the integer conversions settling halves to even, CStr writing 15 significant digits, and
 * IsNumeric deciding what counts as a number. The last test covers Variant's conversions to text,
 * number, truth value and date, its equality and its IsNumeric. Each table row runs under
 * SCOPED_TRACE so that a failure names its input.
 */
#include "vb/vb.h"

#include <gtest/gtest.h>

namespace {

TEST(Val, ReadsTheLeadingNumberOnly)
{
    struct Case {
        const char* in;
        double want;
    };
    // Val skips blanks even inside a number (' 1 2' gives 12) and stops at the first character
    // that cannot continue it: '1,234' stops at the comma and '1.2.3' at the second point. 'd'
    // counts as an exponent like 'e' ('2d2' gives 200), while a bare '1e' is just 1. '&HFFFF'
    // comes back as -1, yet '&hff' is 255.
    const Case cases[] = {
        {"12abc", 12},
        {" 1 2", 12},
        {"-3.5e2", -350},
        {"&H1F", 31},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&O17", 15},
        {"abc", 0},
        {"", 0},
        {"1,234", 1},
        {".5", 0.5},
        {"1.2.3", 1.2},
        {"  -  4", -4},
        {"1e", 1},
        {"2d2", 200},
        {"12.50 GBP", 12.5},
        {"-", 0},
        {"+7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // EXPECT_DOUBLE_EQ allows a few units of last place, since values such as -3.5e2 are
        // parsed rather than computed.
        EXPECT_DOUBLE_EQ(vb::Val(c.in), c.want);
    }
}

TEST(Round, HalfToEvenOnTheDecimalValue)
{
    // Halves are decided on the decimal the number was written as (15 significant digits), not
    // on the binary double just above or below it.
    struct Case {
        double v;
        int digits;
        double want;
    };
    // A tie goes to the even last digit: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The tie is
    // judged on the value read to 15 significant digits, so 2.675, stored a little below, still
    // counts as a tie and goes to 2.68, while 1.0000000000000002 reads as 1 and has no tie. 0.1 +
    // 0.2 rounds to the exact double 0.3.
    const Case cases[] = {
        {2.5, 0, 2},
        {3.5, 0, 4},
        {0.5, 0, 0},
        {1.5, 0, 2},
        {-2.5, 0, -2},
        {-3.5, 0, -4},
        {0.125, 2, 0.12},
        {0.375, 2, 0.38},
        {-0.125, 2, -0.12},
        {0.12345, 4, 0.1234}, // stored just above: still a tie
        {0.00005, 4, 0}, // stored just above: still a tie, to the even 0
        {-0.12345, 4, -0.1234},
        {0.00015, 4, 0.0002},
        {1.0000000000000002, 0, 1},
        {0.5000000000000001, 0, 0},
        {1.005, 2, 1.0}, // stored just below 1.005: a tie, to the even 1.00
        {2.675, 2, 2.68}, // stored just below 2.675: a tie, to the even 2.68
        {2.665, 2, 2.66},
        {117.125, 2, 117.12},
        {1e-20, 2, 0},
        {1234567890123456.5, 0, 1234567890123456},
        {1234567890123457.5, 0, 1234567890123458},
        {1e300, 2, 1e300},
        {1234.5678, 2, 1234.57},
        {0.0049, 2, 0},
        {99.995, 2, 100} /* stored just above */,
        {0.285, 2, 0.28},
        {9.9999, 3, 10},
        {117.15, 1, 117.2},
        {250, 2, 250},
        {0.1 + 0.2, 2, 0.3},
        {123.456, 0, 123},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " to " << c.digits);
        // The comparison is exact, so Round must return the double nearest the rounded decimal,
        // not one a unit away.
        EXPECT_EQ(vb::Round(c.v, c.digits), c.want);
    }
}

TEST(IntegerConversions, HalfToEvenAndTruncation)
{
    // CLng and CInt settle halves to even like Round (2.5 gives 2, 3.5 gives 4). Fix cuts towards
    // zero (-2.7 gives -2) and Int goes down (-2.7 gives -3).
    EXPECT_EQ(vb::CLng(2.5), 2);
    EXPECT_EQ(vb::CLng(3.5), 4);
    EXPECT_EQ(vb::CLng(-2.5), -2);
    EXPECT_EQ(vb::CLng(2.51), 3);
    EXPECT_EQ(vb::CInt(0.5), 0);
    EXPECT_EQ(vb::CInt(1.5), 2);
    EXPECT_EQ(vb::CInt(-1.5), -2);
    EXPECT_EQ(vb::Fix(-2.7), -2);
    EXPECT_EQ(vb::Int(-2.7), -3);
    EXPECT_EQ(vb::Int(2.7), 2);
}

TEST(CStr, FifteenSignificantDigitsShortestForm)
{
    struct Case {
        double v;
        const char* want;
    };
    // Up to 15 significant digits with trailing zeros dropped, so 0.1 + 0.2 prints '0.3' and 1/3
    // prints fifteen threes. 1e15 needs a sixteenth digit and switches to 'E+15'. 1.5e-7 is
    // written with two exponent digits as 'E-07', yet 1e-5 stays plain. 100.1 - 100 shows binary
    // error that fits within the 15 digits.
    const Case cases[] = {
        {117.15, "117.15"},
        {250.0, "250"},
        {117.5, "117.5"},
        {0.1 + 0.2, "0.3"},
        {1e-5, "0.00001"},
        {1.0 / 3, "0.333333333333333"},
        {-2.5, "-2.5"},
        {0, "0"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e-7, "1.5E-07"},
        {-1234.5, "-1234.5"},
        {100.1 - 100, "0.0999999999999943"},
        {2.0 / 3, "0.666666666666667"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(vb::CStr(c.v), QString(c.want));
    }
}

TEST(IsNumeric, AcceptsWhatTheBasicReadsAsANumber)
{
    struct Case {
        const char* in;
        bool want;
    };
    // IsNumeric is stricter than Val: the whole trimmed text must be a number, so '12abc' and '1
    // 2' fail where Val reads 12. A pound sign, grouping commas, a trailing sign and parentheses
    // are accepted; '.' alone, '1e' and a date text are not.
    const Case cases[] = {
        {"12", true},
        {" 12 ", true},
        {"1,234.5", true},
        {"-3", true},
        {"1e3", true},
        {"£5", true},
        {"&H1F", true},
        {".5", true},
        {"5-", true},
        {"(5)", true},
        {"abc", false},
        {"", false},
        {"12abc", false},
        {".", false},
        {"1e", false},
        {"1 2", false},
        {"03/02/2024", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(vb::IsNumeric(c.in), c.want);
    }
}

TEST(Variant, BasicConversions)
{
    const double serial = vb::DateToSerial(QDate(2024, 2, 3));
    // Whole doubles print without a point ('250'), and a date with a time adds hh:mm:ss.
    EXPECT_EQ(vb::Variant(true).toString(), "True");
    EXPECT_EQ(vb::Variant(false).toString(), "False");
    EXPECT_EQ(vb::Variant(117.5).toString(), "117.5");
    EXPECT_EQ(vb::Variant(250.0).toString(), "250");
    EXPECT_EQ(vb::Variant(int64_t(42)).toString(), "42");
    EXPECT_EQ(vb::Variant::null().toString(), "");
    EXPECT_EQ(vb::Variant().toString(), "");
    EXPECT_EQ(vb::Variant::fromDate(serial).toString(), "03/02/2024");
    EXPECT_EQ(vb::Variant::fromDate(serial + 0.5).toString(), "03/02/2024 12:00:00");

    // '1,234.5' passes IsNumeric, so the comma is dropped; '12abc' does not, so Val reads its
    // leading 12.
    EXPECT_DOUBLE_EQ(vb::Variant("1,234.5").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(vb::Variant("12abc").toDouble(), 12);
    // True converts to -1.
    EXPECT_DOUBLE_EQ(vb::Variant(true).toDouble(), -1);
    // Both a Double and a numeric text settle halves to even: 2.5 gives 2 and '3.5' gives 4.
    EXPECT_EQ(vb::Variant(2.5).toLong(), 2);
    EXPECT_EQ(vb::Variant("3.5").toInt(), 4);

    // Text is matched against 'True' and 'False' without case, and otherwise counts as true when
    // it is a nonzero number.
    EXPECT_TRUE(vb::Variant("True").toBool());
    EXPECT_FALSE(vb::Variant("false").toBool());
    EXPECT_TRUE(vb::Variant("-1").toBool());
    EXPECT_FALSE(vb::Variant("0").toBool());
    EXPECT_FALSE(vb::Variant::null().toBool());

    EXPECT_DOUBLE_EQ(vb::Variant("03/02/2024").toDateSerial(), serial);
    // Text that is neither a date nor a number converts to serial 0.
    EXPECT_DOUBLE_EQ(vb::Variant("not a date").toDateSerial(), 0);
    EXPECT_EQ(vb::Variant("3 Feb 2024").toDateTime().date(), QDate(2024, 2, 3));

    // Equality compares the type first, so Null differs from Empty and a Long 1 differs from a
    // Double 1.0.
    EXPECT_TRUE(vb::Variant::null() == vb::Variant::null());
    EXPECT_FALSE(vb::Variant::null() == vb::Variant());
    EXPECT_FALSE(vb::Variant(int64_t(1)) == vb::Variant(1.0));
    EXPECT_TRUE(vb::Variant("a") == vb::Variant(QString("a")));
    // Empty counts as numeric, while Null does not.
    EXPECT_TRUE(vb::Variant().isNumeric());
    EXPECT_FALSE(vb::Variant::null().isNumeric());
    EXPECT_TRUE(vb::Variant(" 7 ").isNumeric());
}

} // namespace
