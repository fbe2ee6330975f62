/*
 * Pins down vb::Format and vb::FormatDate with tables of a value, a mask and the exact text
 * expected, each checked under a SCOPED_TRACE so a failure names its row. NumberMasks covers digit
 * placeholders, grouping, named masks and sections split by ';'. DateMasks formats one fixed
 * moment through both the Variant and the serial entry points, which must agree.
 * VariantsPickNumberOrDate checks how a Variant's type and text choose between number and date
 * masks. The last test compares the quick dd/MM/yyyy path with the general mask writer over many
 * serials.
 */
#include "vb/vb.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(Format, NumberMasks)
{
    // One row: the number, the mask as UTF-8 source text, and the exact text Format must return.
    struct Case {
        double v;
        const char* mask;
        const char* want;
    };
    // '#' writes nothing for a zero digit, so 0 under '###,###' is empty and 0 under '#,###.00' is
    // just '.00'. '0' writes a digit even for zero, so 0 under '0,00' gives '000'. A comma among
    // the integer placeholders turns on grouping in threes wherever it sits, as 1234567 under
    // '#,###,0' shows. Halves round away from zero here (2.5 gives '3', 1.005 gives '1.01'),
    // unlike vb::Round. A result that rounds to zero loses its sign: -0.001 gives '0.00'.
    const Case cases[] = {
        {0.5, "#0.00", "0.50"},
        {1234.5, "#0.00", "1234.50"},
        {-1.5, "#0.00", "-1.50"},
        {1234.5, "#,###.00", "1,234.50"},
        {0, "#,###.00", ".00"},
        {0.5, "#,###.00", ".50"},
        {1234567.891, "#,###.00", "1,234,567.89"},
        {0.5, "#.00", ".50"},
        {12, "#.00", "12.00"},
        {1234567, "###,###", "1,234,567"},
        {0, "###,###", ""},
        {999, "###,###", "999"},
        {5.25, "000.0", "005.3"},
        {123.44, "000.0", "123.4"},
        {5, "0,000", "0,005"},
        {12345, "0,000", "12,345"},
        {12340, "0,00", "12,340"},
        {500, "0,00", "500"},
        {50, "0,00", "050"},
        {0, "0,00", "000"},
        {0, "#,#", ""},
        {1234, "#,#", "1,234"},
        {1234.6, "#,#", "1,235"},
        {12345, "#,0", "12,345"},
        {0, "#,0", "0"},
        {0.5, "#,#.00", ".50"},
        {1234.567, "#,#.00", "1,234.57"},
        {1234567, "#,###,0", "1,234,567"},
        {7, "00", "07"},
        {123, "00", "123"},
        {42, "###", "42"},
        {0, "###", ""},
        {3.14159, "#0.0", "3.1"},
        {0.05, "#0.0", "0.1"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {0.125, "0.00", "0.13"},
        {-0.001, "0.00", "0.00"},
        {1.5, "0.0", "1.5"},
        {1, "#.##", "1."},
        {0.5, "#.##", ".5"},
        {1234.5, "Currency", "£1,234.50"},
        {-1234.5, "Currency", "-£1,234.50"},
        {0, "Currency", "£0.00"},
        {1234.5, "Fixed", "1234.50"},
        {1234.5, "Standard", "1,234.50"},
        {0.125, "Percent", "12.50%"},
        {1234.5, "Scientific", "1.23E+03"},
        {-5, "0.00;(0.00)", "(5.00)"},
        {0, "0.00;(0.00);\"zero\"", "zero"},
        {5, "0.00;(0.00);\"zero\"", "5.00"},
        {5, "\\£0.00", "£5.00"},
        {5.5, "0.0 \"Miles\"", "5.5 Miles"},
        {-5, "£#,##0.00", "-£5.00"},
        {0, "###,###.00", ".00"},
        {1234.5, "###,###.00", "1,234.50"},
        {1234, "00-00", "12-34"},
        {117.15, "", "117.15"},
        {1234, "0,#", "1,234"},
        {5, "0,#", "05"},
        {1234567, "#,###,0", "1,234,567"},
    };
    for (const Case& c : cases) {
        // The trace carries both the value and the mask, because the same value appears under
        // several masks.
        SCOPED_TRACE(testing::Message() << c.v << " as " << c.mask);
        // fromUtf8 is needed on both sides because masks and expected texts hold '£' as UTF-8
        // bytes in the source.
        EXPECT_EQ(vb::Format(c.v, QString::fromUtf8(c.mask)), QString::fromUtf8(c.want));
    }
}

TEST(Format, DateMasks)
{
    // Saturday 3 February 2024, 14:05:09.
    const double serial = vb::DateToSerial(QDate(2024, 2, 3)) + (14 * 3600 + 5 * 60 + 9) / 86400.0;
    struct Case {
        const char* mask;
        const char* want;
    };
    // 'mm' is the month unless it follows an hour, so 'hh:mm' gives 14:05 but 'dd/mm/yy' gives 02.
    // 'n' is always minutes. 'q' is the quarter (1). 'y' is the day of the year (31 January days +
    // 3 = 34). 'w' is the weekday counted from Sunday as 1, so Saturday is 7. Other text, such as
    // ' at ', passes through, and quoted text is written as it stands.
    const Case cases[] = {
        {"dd/MM/yyyy", "03/02/2024"},
        {"dd/mm/yyyy", "03/02/2024"},
        {"DD/MM/YYYY", "03/02/2024"},
        {"Ddd dd/MM/yyyy hh:mm:ss", "Sat 03/02/2024 14:05:09"},
        {"dd/MM/yyyy hh:mm", "03/02/2024 14:05"},
        {"dd/MM/yyyy hh:mm:ss", "03/02/2024 14:05:09"},
        {"hh:mm", "14:05"},
        {"HH:MM", "14:05"},
        {"dd/mm/yy", "03/02/24"},
        {"mmm yyyy", "Feb 2024"},
        {"mmmm", "February"},
        {"dddd", "Saturday"},
        {"Ddd", "Sat"},
        {"DDD", "Sat"},
        {"DDD DD/MM/YYYY", "Sat 03/02/2024"},
        {"Ddd dd/mm", "Sat 03/02"},
        {"Ddd dd/mm/yy", "Sat 03/02/24"},
        {"Ddd dd/mm/YYYY hh:mm:ss", "Sat 03/02/2024 14:05:09"},
        {"Ddd dd/MM/yyyy hh:mm", "Sat 03/02/2024 14:05"},
        {"DD/MM", "03/02"},
        {"dd/MM hh:mm:ss", "03/02 14:05:09"},
        {"MM/dd/yyyy", "02/03/2024"},
        {"mm/dd/yyyy", "02/03/2024"},
        {"MM/DD/YYYY", "02/03/2024"},
        {"ddmmyyyy", "03022024"},
        {"yyyy-mm-dd", "2024-02-03"},
        {"d/m/yy", "3/2/24"},
        {"h:nn AM/PM", "2:05 PM"},
        {"h:nn am/pm", "2:05 pm"},
        {"hh:nn:ss", "14:05:09"},
        {"n", "5"},
        {"Short Date", "03/02/2024"},
        {"Long Date", "03 February 2024"},
        {"Short Time", "14:05"},
        {"dd/MM/yyyy at hh:mm", "03/02/2024 at 14:05"},
        {"q", "1"},
        {"y", "34"},
        {"w", "7"},
        {"\"on\" dd/mm", "on 03/02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Each mask goes through both entry points so that the Variant path and the serial path
        // cannot drift apart.
        EXPECT_EQ(vb::Format(vb::Variant::fromDate(serial), c.mask), QString(c.want));
        EXPECT_EQ(vb::FormatDate(serial, c.mask), QString(c.want));
    }
    // Taking 14 hours off gives 00:05, which the 12-hour clock writes as 12, not 0.
    EXPECT_EQ(vb::FormatDate(serial - 14.0 / 24, "h:nn AM/PM"), "12:05 AM");
}

TEST(Format, VariantsPickNumberOrDate)
{
    const double serial = vb::DateToSerial(QDate(2024, 2, 3));
    // A single-section mask has nothing for Null, so Null writes an empty text.
    EXPECT_EQ(vb::Format(vb::Variant::null(), "0.00"), "");
    // Null takes a fourth section when there is one.
    EXPECT_EQ(vb::Format(vb::Variant::null(), "0;-0;\\Z;\\N\\i\\l"), "Nil");
    EXPECT_EQ(vb::Format(vb::Variant::null(), "0.00;(0.00);\"zero\";\"none\""), "none");
    // With three sections but no fourth, Null still writes nothing.
    EXPECT_EQ(vb::Format(vb::Variant::null(), "0;-0;\\Z"), "");
    // Zero takes the third section; the backslash makes the next character a literal.
    EXPECT_EQ(vb::Format(vb::Variant(0.0), "0;-0;\\Z;\\N\\i\\l"), "Z");
    EXPECT_EQ(vb::Format(vb::Variant(-3.0), "0;-0;\\Z;\\N\\i\\l"), "-3");
    EXPECT_EQ(vb::Format(vb::Variant(), "dd/mm/yyyy"), "");
    // Numeric text under a number mask is converted first, and date text under a date mask is
    // parsed day-first.
    EXPECT_EQ(vb::Format(vb::Variant("1234.5"), "#,##0.00"), "1,234.50");
    EXPECT_EQ(vb::Format(vb::Variant("03/02/2024"), "Ddd dd/mm/yy"), "Sat 03/02/24");
    EXPECT_EQ(vb::Format(vb::Variant("3 Feb 2024 14:05"), "dd/MM/yyyy hh:mm"), "03/02/2024 14:05");
    // Text that fits neither kind of mask comes back unchanged; '>' writes it in capitals.
    EXPECT_EQ(vb::Format(vb::Variant("abc"), "0.00"), "abc");
    EXPECT_EQ(vb::Format(vb::Variant("abc"), "dd/mm/yyyy"), "abc");
    EXPECT_EQ(vb::Format(vb::Variant("abc"), ">"), "ABC");
    EXPECT_EQ(vb::Format(vb::Variant(serial), "dd/mm/yyyy"), "03/02/2024"); // a number under a date mask is a serial
    // A Date under a number mask writes its serial, 45325 for this day.
    EXPECT_EQ(vb::Format(vb::Variant::fromDate(serial), "0"), "45325");
    // With no mask, a whole-day serial gives only the date, a serial under 1 only the time, and
    // any other serial both.
    EXPECT_EQ(vb::Format(vb::Variant::fromDate(serial)), "03/02/2024");
    EXPECT_EQ(vb::Format(vb::Variant::fromDate(serial + 0.25)), "03/02/2024 06:00:00");
    EXPECT_EQ(vb::Format(vb::Variant::fromDate(0.25)), "06:00:00");
    // A Boolean writes 'True' with no mask and follows the named 'Yes/No' mask when given one.
    EXPECT_EQ(vb::Format(vb::Variant(true)), "True");
    EXPECT_EQ(vb::Format(vb::Variant(true), "Yes/No"), "Yes");
    EXPECT_EQ(vb::Format(vb::Variant(int64_t(12345)), "#,0"), "12,345");
    EXPECT_EQ(vb::Format(vb::Variant(117.15)), "117.15");
}

} // namespace

// dd/MM/yyyy, the stored form, is written by a quick path: it must write what the general mask
// writer does (the same mask with a literal after it), whole days, times of day and days before
// the epoch alike.
TEST(Format, StoredDateFormIsTheGeneralOne)
{
    // The fixed serials take in zero, a half day, negative serials with a time of day and two far
    // ones; the loop then adds about 16,400 serials 7.3 apart, so the fraction keeps changing.
    std::vector<double> serials{0, 0.5, -0.25, -1.5, -657434, 2958465.99, 1.0 / 86400};
    for (double s = -40000; s < 80000; s += 7.3)
        serials.push_back(s);
    for (double s : serials) {
        SCOPED_TRACE(s);
        // The trailing space sends the mask down the general path, so the quick result plus the
        // same space must equal it exactly.
        EXPECT_EQ(vb::FormatDate(s, "dd/MM/yyyy") + " ", vb::FormatDate(s, "dd/MM/yyyy "));
    }
}
