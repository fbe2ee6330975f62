/*
 * Tests, on both backends, the routines that fill the misc report tables: the invoice list and its
 * count, the period and month-name helpers, the weekly customer balance, the payment-type filter
 * and its criteria text, and the VAT rows that the vatreport-sum report totals. SetUp adds the
 * shared orders and invoices before it opens the misc database, and each test reads back the rows
 * a routine has just written for its station. In the loops, each run's rows are checked on their
 * own, so a run that finds something replaces that station's earlier rows.
 */
#include "report/report.h"
#include "reports/misctables.h"
#include "reports/tests/fixture.h"

using namespace reports;
using namespace reports::testing;

namespace {

class MiscTablesTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        addOrders();
        addInvoices();
        // The misc database is held open for the whole test so that rows(*misc, ...) can read what
        // each Build routine wrote there.
        misc = db::Database::Open(co->miscPath());
    }
    std::shared_ptr<db::Database> misc;
    // March 2024 holds most of the fixture's orders and invoices; the tests that need them leave
    // it and use other dates.
    const QDate mar1{2024, 3, 1}, mar31{2024, 3, 31};
};

// On a company on a server the report tables are in its database, each station's rows apart.
using MiscTablesBoth = testsupport::OnBothBackends<MiscTablesTest>;
CV_BOTH_BACKENDS(MiscTablesBoth);

TEST_P(MiscTablesBoth, InvoiceListHoldsEveryInvoiceOfThePeriodOnce)
{
    // Four invoices are dated in March; the Case rows below show invoice numbers 1, 2, 3 and 5.
    EXPECT_EQ(CountInvoices(db(), mar1, mar31), 4);
    struct Case {
        const char* orderBy;
        QStringList rows;
    } cases[] = {
        {"Account Reference", {"1|1|ACME|Acme Ltd|120", "2|5|ACME|Acme Ltd|", "3|2|DUP|Dup One|12", "4|3|GONE||54"}},
        {"", {"1|1|ACME|Acme Ltd|120", "2|2|DUP|Dup One|12", "3|3|GONE||54", "4|5|ACME|Acme Ltd|"}},
        {"invoice number", {"1|1|ACME|Acme Ltd|120", "2|2|DUP|Dup One|12", "3|3|GONE||54", "4|5|ACME|Acme Ltd|"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildInvList(place(), mar1, mar31, c.orderBy), 4);
        // Each row is SortNo|InvoiceNumber|ACRef|BName|Total. Sorting by account reference brings
        // ACME's invoices 1 and 5 together. An empty name and a lower-case "invoice number" both
        // give invoice-number order. Invoice 3's GONE customer has no name, and invoice 5 has an
        // empty Total.
        EXPECT_EQ(rows(*misc, "SELECT SortNo, InvoiceNumber, ACRef, BName, Total FROM InvList WHERE Stn = 'ST1' ORDER BY SortNo"),
                  c.rows)
            << c.orderBy;
    }
    // A from date after the to date counts nothing; the range is not swapped.
    EXPECT_EQ(CountInvoices(db(), QDate(2024, 5, 1), QDate(2024, 4, 1)), 0);
}

TEST_P(MiscTablesBoth, PeriodsOfTheInvoiceList)
{
    const QDate today(2024, 7, 1);
    // CurrentMonth gives today twice, not the bounds of the month.
    EXPECT_EQ(PeriodRange(PeriodMode::CurrentMonth, 0, 0, {}, {}, today), std::make_pair(today, today));
    // The month index is zero-based: 11 with 2023 gives December 2023, and 1 with 2024 gives
    // February, which ends on the 29th in that leap year.
    EXPECT_EQ(PeriodRange(PeriodMode::SpecificMonth, 11, 2023, {}, {}, today),
              std::make_pair(QDate(2023, 12, 1), QDate(2023, 12, 31)));
    EXPECT_EQ(PeriodRange(PeriodMode::SpecificMonth, 1, 2024, {}, {}, today),
              std::make_pair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    // Custom returns the two dates as given, even when they are reversed.
    EXPECT_EQ(PeriodRange(PeriodMode::Custom, 0, 0, mar31, mar1, today), std::make_pair(mar31, mar1));
    // Names match whatever their case, and "SEPTEMBRE" gives 8 as September does. An empty or
    // unknown name gives 0, which is also January's index.
    for (const auto& [name, index] : std::vector<std::pair<QString, int>>{
             {"Mar", 2}, {"december", 11}, {"SEPTEMBRE", 8}, {"", 0}, {"Smarch", 0}})
        EXPECT_EQ(MonthNameToIndex(name), index) << name.toStdString();
}

TEST_P(MiscTablesBoth, WeeklyBalanceRows)
{
    // Order 2 gets a delivery address, so its CustDetails shows the address and postcode run
    // together.
    exec("UPDATE So SET DAdr = '2 Low Rd', DPc = 'LS2 2BB' WHERE SoNo = 2");
    const QString sql = "SELECT CustRef, TicketNo, [Date], CustDetails, Skip, Paid, Balance FROM rptWeekCustBal "
                        "WHERE Stn = 'ST1' ORDER BY SortNo";
    // The last field false leaves out paid ticket 1, so three rows remain.
    EXPECT_EQ(BuildWeekCustBal(place(), {mar1, mar31, "", "ZZZZZZZZZZ", false}), 3);
    EXPECT_EQ(rows(*misc, sql), QStringList({"ACME|2|03/03/2024|2 Low RdLS2 2BB|8 yd||96", "ACME|5|05/03/2024||6yd||12",
                                             "HOUSE1|3|10/3/2024||6yd||0"}));
    // A reference range of B to Z leaves out ACME and keeps only HOUSE1.
    EXPECT_EQ(BuildWeekCustBal(place(), {mar1, mar31, "B", "Z", true}), 1);
    EXPECT_EQ(rows(*misc, sql), QStringList({"HOUSE1|3|10/3/2024||6yd||0"}));
    // With the last field true, the paid ticket 1 is listed as well, marked Yes.
    EXPECT_EQ(BuildWeekCustBal(place(), {mar1, mar31, "", "ACME", true}), 3);
    EXPECT_EQ(rows(*misc, sql).first(), "ACME|1|01/03/2024|1 High St, LeedsLS1 1AA|6yd|Yes|120");
    // Nothing found: the station's earlier rows stay.
    EXPECT_EQ(BuildWeekCustBal(place(), {QDate(2030, 1, 1), QDate(2030, 1, 7), "", "ZZZZZZZZZZ", true}), 0);
    // The three rows are the ones the last successful run wrote.
    EXPECT_EQ(rows(*misc, sql).size(), 3);
}

TEST_P(MiscTablesBoth, PaymentTypeChoices)
{
    struct Case {
        const char* text;
        int pmtType;
        const char* criteria;
    } cases[] = {
        {"ALL", kAllPaymentTypes, "Showing ALL Payment Methods including Unassigned Tickets"},
        {"all", kAllPaymentTypes, "Showing tickets assigend to all"},
        {"Unassigned", 0, "Showing tickets with no Payment Method assigned"},
        {"UNASSIGNED", 0, "Showing tickets assigend to UNASSIGNED"},
        {"Card", 3, "Showing tickets assigend to Card"},
        {"card", 3, "Showing tickets assigend to card"},
        {"", 0, "Showing tickets assigend to "}, // no text: type 0
        {"Bitcoin", 0, "Showing tickets assigend to Bitcoin"}, // no such type: type 0
    };
    for (const Case& c : cases) {
        // Lookup by name ignores case, since Card and card both give 3. Empty text or an unknown
        // name falls to 0, the same value as Unassigned.
        EXPECT_EQ(PaymentTypeFilter(db(), c.text), c.pmtType) << c.text;
        // Only "ALL" and "Unassigned" in those exact cases get their own sentence; any other text,
        // such as "all", is quoted back in the generic sentence.
        EXPECT_EQ(PaymentTypeCriteria(c.text), c.criteria);
    }
}

TEST_P(MiscTablesBoth, VatRowsAndTheSummaryByPaymentType)
{
    // Order 1's billing address shows in the Address column.
    exec("UPDATE So SET BAdr = '9 Office Rd' WHERE SoNo = 1");
    exec("UPDATE So SET [Date] = '20/03/2024' WHERE SoNo = 4"); // of a payment type since removed
    // With all payment types there are five rows in ticket order, whatever their dates.
    EXPECT_EQ(BuildVatReport(place(), mar1, mar31, kAllPaymentTypes), 5);
    EXPECT_EQ(rows(*misc, "SELECT OrderDate, Ticket, Address, Net, VAT, Total, Method, Paid FROM rptVATReport "
                          "WHERE Stn = 'ST1' ORDER BY SortNo"),
              QStringList({"01/03/2024|1|9 Office Rd|100|20|120|Cash|Y", "03/03/2024|2||80|16|96|Card|N",
                           "10/03/2024|3|flat 2, the mews|0|0|0||N", "20/03/2024|4||80|16|96|Unknown payment type 99|N",
                           "05/03/2024|5||10|2|12||N"}));

    // The summary report sums each payment type.
    auto r = report::Report::Open(QStringLiteral(CV_REPORTS_SOURCE_DIR) + "/vatreport-sum.rpt");
    // Every table of the report is pointed at the misc database. The STATION formula is a quoted
    // string literal, so the sums cover ST1's rows only.
    r->SetAllTableLocations(co->miscPath());
    r->SetFormula("STATION", "\"ST1\"");
    const auto doc = r->Run();
    ASSERT_EQ(doc->pageCount(), 1);
    // The empty method is grouped as Unassigned: tickets 3 and 5 give 0 + 10 net, 2 VAT and 12
    // total.
    EXPECT_EQ(doc->pages[0].texts("GF1"),
              QStringList({"Card", "1", "80.00", "16.00", "96.00", "Cash", "1", "100.00", "20.00", "120.00", "Unassigned",
                           "2", "10.00", "2.00", "12.00", "Unknown payment type 99", "1", "80.00", "16.00", "96.00"}));
    // The totals are 100 + 80 + 80 + 10 = 270 net, 54 VAT and 324 gross over the five tickets.
    EXPECT_EQ(doc->pages[0].texts("RF"), QStringList({"All methods", "5", "270.00", "54.00", "324.00"}));

    // One payment type, and another station's run beside this one's.
    core::gStationID = "ST2";
    // Payment type 0 selects the unassigned tickets 3 and 5.
    EXPECT_EQ(BuildVatReport(place(), mar1, mar31, 0), 2);
    // A reversed range finds nothing, and ST2's two rows stay.
    EXPECT_EQ(BuildVatReport(place(), QDate(2030, 1, 1), mar31, 3), 0);
    // ST1's five rows are left as they were by ST2's runs.
    EXPECT_EQ(rows(*misc, "SELECT Stn, Count(*) FROM rptVATReport GROUP BY Stn ORDER BY Stn"),
              QStringList({"ST1|5", "ST2|2"}));
}

} // namespace
