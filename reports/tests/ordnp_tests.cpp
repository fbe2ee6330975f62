/*
 * Tests the Orders NOT Paid table and page built from the fixture's orders, and the paid totals
 * that it and the Day Book print. BuildOrdNPTable writes the station's OrdNP rows for a date range
 * and a PaidChoice; WriteOrdNPHtml then turns those rows into an HTML file whose name carries the
 * station ID. Each test therefore builds the table before it writes or reads the page. The
 * part-payment test also builds the Day Book, so the two reports' totals can be compared.
 */
#include "reports/daybook.h"
#include "reports/ordnp.h"
#include "reports/tests/fixture.h"

using namespace reports;
using namespace reports::testing;

namespace {

class OrdNPTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        addOrders();
    }
    // March 2024 with the chosen payment filter and the remaining three flags on.
    OrdNPChoice march(PaidChoice paid) { return {QDate(2024, 3, 1), QDate(2024, 3, 31), paid, true, true, true}; }
};

using OrdNPTestBoth = testsupport::OnBothBackends<OrdNPTest>;
CV_BOTH_BACKENDS(OrdNPTestBoth);

TEST_P(OrdNPTestBoth, OrdersDeliveredInTheRangeByPayment)
{
    struct Case {
        PaidChoice paid;
        QStringList rows;
    } cases[] = {
        {PaidChoice::Paid, {"1|D|0|120|AB12 CDE|6yd|1"}},
        {PaidChoice::Unpaid, {"2|D|0|96|AB12 CDE|8 yd|1", "3|D|0|0||6yd|1"}},
        {PaidChoice::Both, {"1|D|0|120|AB12 CDE|6yd|1", "2|D|0|96|AB12 CDE|8 yd|1", "3|D|0|0||6yd|1"}},
        {PaidChoice::None, {"1|D|0|120|AB12 CDE|6yd|1", "2|D|0|96|AB12 CDE|8 yd|1", "3|D|0|0||6yd|1"}},
    };
    for (const Case& c : cases) {
        BuildOrdNPTable(place(), march(c.paid));
        // PaidChoice::None lists the same orders as Both. In these rows BTelFind holds the lorry
        // registration and BMobFind the skip type.
        EXPECT_EQ(rows("SELECT SoNo, BPcFind, Active, SkipPr, BTelFind, BMobFind, CustomersNo FROM OrdNP WHERE Stn = 'ST1' "
                       "ORDER BY SoNo"),
                  c.rows)
            << int(c.paid);
    }
    // The details: contact, name, address and postcode, telephones, in proper case but for the
    // postcode, which stays in capitals.
    EXPECT_EQ(scalar("SELECT DAdr FROM OrdNP WHERE SoNo = 1").toString(),
              "Bob Jones, Acme Site, 1 High St, Leeds, LS1 1AA, 0113 000");
    // An order of an unknown skip type keeps its own values.
    BuildOrdNPTable(place(), {QDate(2024, 2, 1), QDate(2024, 2, 29), PaidChoice::Both, true, true, true});
    // February holds only order 4.
    EXPECT_EQ(rows("SELECT SoNo, BPcFind, SkipPr, BTelFind, BMobFind, DAdr FROM OrdNP"),
              QStringList({"4|D|7.5|OWN|own|Own Address"}));
}

TEST_P(OrdNPTestBoth, PageInTicketOrderWithOutstandingTotal)
{
    // Ticket 2 is moved to another lorry. Ticket 4 is moved into March on lorry 2 with skip type
    // 1, so the page has four tickets.
    exec("UPDATE So SET DLorry = 3 WHERE SoNo = 2");
    exec("UPDATE So SET DLorry = 2, DDate = '06/03/2024', TypesNo = 1 WHERE SoNo = 4");
    BuildOrdNPTable(place(), march(PaidChoice::Both));
    const QString path =
        WriteOrdNPHtml(place(), {"01/03/2024", "31/03/2024", QDate(2024, 3, 1), QDate(2024, 3, 31), PaidChoice::Both});
    // The file goes in the application path, named after the station ID.
    ASSERT_EQ(path, core::gAppPath + "NP_ST1.htm");
    const QStringList lines = readFile(path).split("\r\n");
    // Tickets 1 (AB12), 2 (XY34), 3 (none), 4 (AB12 again): four groups, the lorry of ticket 1 twice.
    const QStringList titles = lines.filter("<DIV CLASS='title'>");
    ASSERT_EQ(titles.size(), 4);
    EXPECT_TRUE(titles[0].startsWith("<DIV CLASS='title'>List of Paid and Unpaid Orders: Fri 01/03/2024 - Sun "
                                     "31/03/2024 AB12 CDE</DIV>"));
    EXPECT_TRUE(titles[2].contains(" No Lorry</DIV>"));
    EXPECT_TRUE(titles[3].contains(" AB12 CDE</DIV>"));
    // Only ticket 1 is paid: its cell gets class 'paid' and a trailing p.
    EXPECT_EQ(lines.filter("<TD ALIGN='right' CLASS='paid'>&pound;&nbsp;120.00 p</TD>").size(), 1);
    EXPECT_EQ(lines.filter("<TD ALIGN='right' CLASS='even'>&pound;&nbsp;.00 &nbsp;</TD>").size(), 0);
    // Ticket 3's zero price prints as .00 in a cell with no class.
    EXPECT_EQ(lines.filter("<TD ALIGN='right'>&pound;&nbsp;.00 &nbsp;</TD>").size(), 1);
    const QStringList totals = lines.filter("CLASS='total'");
    // There are four group totals and one grand total.
    ASSERT_EQ(totals.size(), 5);
    EXPECT_FALSE(totals[0].contains("Outstanding"));
    // The total is 120 + 96 + 0 + 96 = 312; 120 is paid and 192 is outstanding.
    EXPECT_EQ(totals[4], "<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Grand Totals:</TD><TD CLASS='total'>"
                         "&pound;&nbsp;312.00</TD><TD CLASS='total'> Paid: &pound; 120.00 Outstanding: &pound; "
                         "192.00</TD></TR>");
    EXPECT_TRUE(lines.filter("</BODY></HTML>").value(0).contains("</A>, Ver "));
}

// A part payment is money taken: the paid totals of Orders NOT Paid and of the Day Book count it,
// and the outstanding amount is what is still owed.
TEST_P(OrdNPTestBoth, PaidTotalsAreTheMoneyTaken)
{
    // 50.00 is taken against ticket 2's 96.00.
    exec("UPDATE So SET PaidAmt = 50, PmtStatus = 15 WHERE SoNo = 2"); // 50.00 of 96.00
    // The part-paid ticket is still among the unpaid orders; ticket 3 adds 0, so the grand total
    // is 96 with 96 - 50 = 46 outstanding.
    BuildOrdNPTable(place(), march(PaidChoice::Unpaid));
    const QString notPaid =
        WriteOrdNPHtml(place(), {"01/03/2024", "31/03/2024", QDate(2024, 3, 1), QDate(2024, 3, 31), PaidChoice::Unpaid});
    const QStringList grand = readFile(notPaid).split("\r\n").filter("Grand Totals:");
    ASSERT_EQ(grand.size(), 1);
    EXPECT_TRUE(grand[0].contains("&pound;&nbsp;96.00</TD><TD CLASS='total'> Paid: &pound; 50.00 Outstanding: &pound; 46.00<"))
        << grand[0].toStdString();

    DayBookChoice c;
    c.from = QDate(2024, 3, 1);
    c.to = QDate(2024, 3, 31);
    BuildDayBookTable(place(), c);
    const QString book = WriteDayBookHtml(place(), {"01/03/2024", "31/03/2024", c.from, c.to, "", "", true, true});
    const QStringList bookGrand = readFile(book).split("\r\n").filter("Grand Totals:");
    ASSERT_EQ(bookGrand.size(), 1);
    // Tickets 1 to 3 total 120 + 96 + 0 = 216, and 120 + 50 = 170 of that has been paid.
    EXPECT_TRUE(bookGrand[0].contains("&pound;&nbsp;216.00</TD><TD CLASS='total'> Paid: &pound; 170.00<")) << bookGrand[0].toStdString();
}

} // namespace
