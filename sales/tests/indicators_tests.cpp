/*
 * Checks the indicator functions of the order screen on each database backend: the colour and tip
 * shown for the order status and payment status positions, the account box's colour, tip and
 * over-limit flag, which order and customer buttons are enabled, and the daily trace log. Each
 * case builds a fresh OrderScreen, sets only the fields the function under test reads, and
 * compares the returned paint or flag. The account test first inserts the Customers rows it looks
 * up by reference. The trace test writes lines with fixed timestamps and reads the files back byte
 * for byte.
 */
#include "sales/indicators.h"

#include "rules_fixture.h"
#include "testsupport/backends.h"
#include "vb/vb.h"

#include <QFile>

using namespace sales;

namespace {

// Adds nothing to RulesTest; the alias below is what runs the cases once per backend.
class IndicatorsTest : public RulesTest {};

using IndicatorsTestBoth = testsupport::OnBothBackends<IndicatorsTest>;
CV_BOTH_BACKENDS(IndicatorsTestBoth);

// Positions -1 and 9 lie outside the list and get the same silver " Ordered " as position 0, so
// the cases cover both ends of the fallback as well as each listed status.
TEST_P(IndicatorsTestBoth, OrderStatusColours)
{
    struct Case {
        int position;
        QColor colour;
        const char* tip;
    };
    const Case cases[] = {
        {-1, QColor(0xC0, 0xC0, 0xC0), " Ordered "},
        {0, QColor(0xC0, 0xC0, 0xC0), " Ordered "},
        {1, QColor(0xC0, 0xFF, 0xC0), " Delivery Assigned "},
        {2, QColor(0x00, 0xC0, 0x00), " Delivered "},
        {3, QColor(0xFF, 0xFF, 0x80), " Collection Assigned "},
        {4, QColor(0xC0, 0xC0, 0x00), " Collected "},
        {5, QColor(0x80, 0x00, 0x80), " Close "},
        {9, QColor(0xC0, 0xC0, 0xC0), " Ordered "},
    };
    for (const Case& c : cases) {
        // A new screen per case, so no status set by an earlier case can leak into the next.
        OrderScreen s;
        s.cboStatus = c.position;
        EXPECT_EQ(ShowOrderStatus(s), (StatusPaint{c.colour, c.tip})) << c.position;
    }
}

// Positions -1 and 7 lie outside the list and fall back to " Outstanding " with no colour of its
// own, which differs from position 0, " Not Paid " in blue.
TEST_P(IndicatorsTestBoth, PaymentStatusColours)
{
    struct Case {
        int position;
        QColor colour; // invalid: the button face
        const char* tip;
    };
    const Case cases[] = {
        {-1, QColor(), " Outstanding "},
        {0, QColor(0x00, 0x00, 0xFF), " Not Paid "},
        {1, QColor(0x00, 0x00, 0x00), " Written Off "},
        {2, QColor(0xFF, 0x00, 0xFF), " Part Paid "},
        {3, QColor(0xFF, 0xFF, 0xFF), " Paid and Part Written Off "},
        {4, QColor(0x00, 0xFF, 0x00), " Fully Paid "},
        {7, QColor(), " Outstanding "},
    };
    // The position is streamed into the failure message, since the loop otherwise gives no sign of
    // which case failed.
    for (const Case& c : cases) {
        OrderScreen s;
        s.cboPmtStatus = c.position;
        EXPECT_EQ(ShowPaymentStatus(s), (StatusPaint{c.colour, c.tip})) << c.position;
    }
}

// Worked case one: the limit text "£1,000.00" still reads as 1000 despite the sign and comma, and
// 950 + 75 = 1025 > 1000 gives orange and overLimit. With 950 + 50 = 1000 the sum equals the limit
// and is not over. An empty or "N/A" limit means no check. On hold beats over the limit (red), and
// a paid order beats both (green).
TEST_P(IndicatorsTestBoth, AccountStatusAndCreditLimit)
{
    // One account customer and one cash customer; "NOSUCH" has no row, so the lookup's empty
    // result is covered too.
    db().Execute("INSERT INTO Customers (CuRef, Account) VALUES ('ACC1', True)");
    db().Execute("INSERT INTO Customers (CuRef, Account) VALUES ('CASH1', False)");
    const QColor silver(0xC0, 0xC0, 0xC0), orange(0xFF, 0x80, 0x00), red(0xFF, 0, 0), green(0, 0xFF, 0);
    struct Case {
        const char* cuRef;
        bool onHold, paid;
        const char *limit, *balance, *total;
        QColor colour;
        const char* tip;
        bool overLimit;
    };
    const Case cases[] = {
        {"ACC1", false, false, "\u00A31,000.00", "950.00", "75.00", orange,
         " New Account Balance (\u00A3 1025) Exceeds Credit Limit (\u00A3 1000) ", true},
        {"ACC1", false, false, "1000", "950", "50.00", silver, " Account Status ", false}, // equal: not over
        {"ACC1", false, false, "", "950", "5000.00", silver, " Account Status ", false}, // no limit
        {"ACC1", false, false, "N/A", "950", "5000.00", silver, " Account Status ", false},
        {"ACC1", true, false, "1000", "950", "75.00", red, " Account On Hold ", false},
        {"ACC1", true, true, "1000", "950", "75.00", green, " Order Paid ", false},
        {"ACC1", false, true, "1000", "950", "75.00", green, " Order Paid ", false},
        {"CASH1", false, false, "1000", "950", "75.00", silver, " Account Status ", false},
        {"NOSUCH", false, false, "1000", "950", "75.00", silver, " Account Status ", false},
        // Whole pounds, halves to even: 1000.50 is 1000, not over.
        {"ACC1", false, false, "1000", "950.25", "50.25", silver, " Account Status ", false},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        s.txtBCustRef = c.cuRef;
        s.chkPPaid = c.paid;
        s.lblPCredLimit = c.limit;
        s.lblPBalance = c.balance;
        // Only the total goes through AmountOf as the screen's amount box holds it; limit and
        // balance stay label text that ShowAccountStatus has to parse.
        s.txtGTotal = sales::AmountOf(c.total);
        const AccountPaint p = ShowAccountStatus(db(), s, c.onHold);
        // Several cases share a reference, so the trace adds the total to tell them apart.
        SCOPED_TRACE(std::string(c.cuRef) + " " + c.total);
        EXPECT_EQ(p.box.back, c.colour);
        EXPECT_EQ(p.box.tip, c.tip);
        EXPECT_EQ(p.overLimit, c.overLimit);
    }
}

// Order buttons need a ticket or a customer reference, and customer buttons only a reference. With
// login required, a lower-case letter at a button's position in the rights denies it, and a rights
// string too short to reach a position leaves that button enabled.
TEST_P(IndicatorsTestBoth, ButtonsFollowTheScreenAndTheRights)
{
    struct Case {
        int32_t ticket;
        const char* cuRef;
        bool login;
        int rightsLength;
        std::array<bool, 5> enabled;
        bool customerButtons;
    };
    const Case cases[] = {
        {0, "", false, 0, {false, false, false, false, false}, false},
        {0, "ACC1", false, 0, {true, true, true, true, true}, true},
        {12, "", false, 0, {true, true, true, true, true}, false},
        // Security on: the letters at 71 (B3) and 73 (B5) are lower case.
        {12, "ACC1", true, 80, {true, true, false, true, false}, true},
        {0, "", true, 80, {false, false, false, false, false}, false},
        // A rights string that ends at 70 denies nothing beyond it.
        {12, "", true, 70, {true, true, true, true, true}, false},
    };
    // The settings given count, whatever the program's own say.
    core::gLoginRequired = true;
    // With these globals, a case with login off that still expects every button enabled fails if
    // the functions read the program's globals instead of the settings passed in.
    core::gUserRights = QString(80, QChar('a'));
    for (const Case& c : cases) {
        OrderSettings settings;
        settings.loginRequired = c.login;
        // Upper-case 'A' everywhere grants each position; only strings long enough to hold index
        // 72 get the two lower-case letters, so the 70-character case differs from the
        // 80-character one by its length alone.
        QString rights(c.rightsLength, QChar('A'));
        if (rights.size() >= 73) {
            rights[70] = 'c';
            rights[72] = 'e';
        }
        settings.userRights = rights;
        OrderScreen s;
        s.txtBTicket = c.ticket;
        s.txtBCustRef = c.cuRef;
        // b runs 0 to 4, and the message prints it as B1 to B5, the same numbering as the comments
        // above.
        for (int b = 0; b < 5; ++b)
            EXPECT_EQ(EnableOrderButtons(settings, s, b), c.enabled[b]) << "B" << b + 1 << " ticket '" << c.ticket << "' ref '" << c.cuRef << "'";
        EXPECT_EQ(EnableCustomerButtons(s), c.customerButtons);
    }
}

// The log name takes the station and the day as ddMMyyyy, and each line starts "dd/MM HH:mm:ss: "
// and ends in CR LF. The file is chosen by each line's own timestamp, so the line stamped just
// after midnight starts a second file instead of joining the first.
TEST_P(IndicatorsTestBoth, TraceFileNameAndLines)
{
    const QDateTime first(QDate(2026, 3, 7), QTime(9, 5, 3));
    const QDateTime second(QDate(2026, 3, 7), QTime(23, 59, 59));
    const QDateTime nextDay(QDate(2026, 3, 8), QTime(0, 0, 1));
    OrderSettings settings;
    settings.station = "STN1";
    settings.traceFolder = co->folder();
    // The folder is joined with no separator added, so the folder given must end in one.
    EXPECT_EQ(OrderLogPath(settings, first.date()), co->folder() + "solog-STN1-07032026.txt");
    EXPECT_TRUE(WriteOrderLog(settings, "LoadOrder(): skip type, 8yd", first));
    EXPECT_TRUE(WriteOrderLog(settings, "cboPType_Click(): payment type changed to: \u00A3 Cash", second));
    EXPECT_TRUE(WriteOrderLog(settings, "Duplicate Last Order", nextDay));

    QFile f(co->folder() + "solog-STN1-07032026.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The pound sign comes back as the single byte 0xA3, so the log is written in a one-byte
    // encoding such as Latin-1, not UTF-8.
    EXPECT_EQ(f.readAll(), QByteArray("07/03 09:05:03: LoadOrder(): skip type, 8yd\r\n"
                                      "07/03 23:59:59: cboPType_Click(): payment type changed to: \xA3 Cash\r\n"));
    QFile g(co->folder() + "solog-STN1-08032026.txt");
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), QByteArray("08/03 00:00:01: Duplicate Last Order\r\n"));

    // A data folder that cannot be written: no file, no throw.
    settings.traceFolder = co->folder() + "missing/deeper/";
    // The missing folders are not created; WriteOrderLog reports false instead.
    EXPECT_FALSE(WriteOrderLog(settings, "x", first));
    settings.traceOn = true;
    // With tracing on, TraceOrder meets the same unwritable folder and must not throw.
    EXPECT_NO_THROW(TraceOrder(settings, "x"));
}

} // namespace
