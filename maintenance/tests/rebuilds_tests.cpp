/*
 * Tests RecalcBalances and RebuildPrevAddresses on both backends against a test company. SetUp
 * swaps in a launch hook that records the target of each launch in opened and returns true, and
 * TearDown puts the previous hook back. The helpers insert customers and orders (one item each),
 * read a customer's balance, and read a report file from the company folder. The tests compare
 * each report text and the stored rows. They also check that the report was launched exactly once.
 */
#include "maintenance/rebuilds.h"

#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "vb/vb.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace core;

namespace {

class RebuildTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The previous hook is kept so TearDown can restore it; later tests would otherwise
        // inherit a hook that captures this fixture.
        m_previous = sys::SetLaunchHook([this](const sys::Launch& l) {
            opened << l.target;
            return true;
        });
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previous);
        CompanyTest::TearDown();
    }
    void customer(const QString& cuRef, const QString& name, double bal)
    {
        db().Execute("INSERT INTO Customers (CuRef, BName, Bal) VALUES (?, ?, ?)", {cuRef, name, bal});
    }
    // An order worth net + vat with paid already paid.
    void order(int soNo, const QString& cuRef, int status, double net, double vat, double paid)
    {
        // The order is worth net + vat through its single SOItems row, while So holds the status
        // and the amount already paid.
        db().Execute("INSERT INTO So (SoNo, CuRef, PmtStatus, PaidAmt) VALUES (?, ?, ?, ?)", {soNo, cuRef, status, paid});
        db().Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (?, 1, ?, ?)", {soNo, net, vat});
    }
    double bal(const QString& cuRef) { return scalar("SELECT Bal FROM Customers WHERE CuRef = ?", {cuRef}).toDouble(); }
    // A file that cannot be read gives "<missing>", so a report that was never written fails the
    // comparison instead of matching an empty text.
    QString file(const char* name) { return vb::ReadTextFile(co->folder() + name).value_or("<missing>"); }

    QStringList opened;

private:
    sys::LaunchHook m_previous;
};

// Builds one report row: the mark ("* " for a customer whose balance changes, "  " otherwise), the
// reference padded to 10, the name padded to 50, each amount right-aligned in 10, then the order
// and ticket numbers counted. For example, A1's row carries "£120.50" as its current balance and
// "1" as its tickets.
QString line(const QString& mark, const QString& ref, const QString& name, const QStringList& amounts,
             const QString& tickets)
{
    QString s = mark + PadRight(ref, 10) + " " + PadRight(name, 50);
    for (const QString& a : amounts)
        s += " " + PadLeft(a, 10);
    return s + " " + tickets;
}

using RebuildTestBoth = testsupport::OnBothBackends<RebuildTest>;
CV_BOTH_BACKENDS(RebuildTestBoth);

TEST_P(RebuildTestBoth, BalancesDummyAndRealRun)
{
    customer("A1", "Alpha Skips", 120.5); // 150.00 open, 30.00 paid: 120
    customer("B1", "No Orders", 10); // nothing open: 0, no line
    customer("", "No Reference", 55); // skipped altogether
    customer("D1", "Overpaid", 0); // 50.00 open, 80.00 paid: a credit of 30.00
    customer("E1", "Settled", 7); // only settled orders: 0, no line
    customer("F1", "Zero Worth", 0); // worth 0, 30.00 paid: a credit of 30.00
    order(1, "A1", 5, 125, 25, 30);
    order(2, "A1", 25, 500, 100, 0); // paid: counts for nothing
    order(3, "D1", 15, 50, 0, 80);
    order(4, "E1", 25, 100, 20, 120);
    order(5, "E1", 10, 100, 20, 0);
    order(6, "E1", 20, 100, 20, 60);
    order(7, "F1", 5, 0, 0, 30);
    db().Execute("INSERT INTO So (SoNo, CuRef, PmtStatus) VALUES (8, 'A1', Null)"); // not selected

    // The header's column titles follow the same widths as line(), under a rule of 134 dashes.
    const QString header = "  " + PadRight("Cust Ref", 10) + " " + PadRight("Company", 50) +
                           "   Cur. Bal T Ord V NP     T Paid     Outs'g    New Bal Tickets\n" + QString(134, '-') + "\n";
    // Only A1, D1 and F1 get rows: B1 has no orders and E1 nets to zero, so neither is listed. D1
    // has 50.00 open less 80.00 paid, giving -£30.00. F1 has 0.00 worth less 30.00 paid, also
    // giving -£30.00.
    const QString body = line("* ", "A1", "Alpha Skips", {"£120.50", "£150.00", "£30.00", "£120.00", "£120.00"}, "1") +
                         "\n" + line("* ", "D1", "Overpaid", {"£0.00", "£50.00", "£80.00", "-£30.00", "-£30.00"}, "3") +
                         "\n" + line("* ", "F1", "Zero Worth", {"£0.00", "£0.00", "£30.00", "-£30.00", "-£30.00"}, "7") + "\n";
    struct Case {
        bool dummy;
        QString text;
        std::vector<std::pair<QString, double>> balances;
    };
    // The dummy run comes first and must leave every balance as inserted, so the real run starts
    // from the same data and writes 120, 0, -30, 0 and -30. The blank-reference customer keeps 55
    // in both runs.
    const Case cases[] = {
        {true,
         "## Dummy Mode - No records have been updated ##\nIn real mode, records marked with a * will be updated with "
         "the New Balance\n\n" + header + body,
         {{"A1", 120.5}, {"B1", 10}, {"", 55}, {"D1", 0}, {"E1", 7}, {"F1", 0}}},
        {false, header + body, {{"A1", 120}, {"B1", 0}, {"", 55}, {"D1", -30}, {"E1", 0}, {"F1", -30}}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so each run must open its report exactly once.
        opened.clear();
        maintenance::RecalcBalances(db(), c.dummy);
        EXPECT_EQ(file("cust_bal.txt"), c.text) << "dummy " << c.dummy;
        for (const auto& [ref, expected] : c.balances)
            EXPECT_DOUBLE_EQ(bal(ref), expected) << "dummy " << c.dummy << " customer '" << ref.toStdString() << "'";
        EXPECT_EQ(opened, QStringList({co->folder() + "cust_bal.txt"}));
    }
}

// Balances as the saves keep them: orders, weighbridge tickets and credits, each kept as a sum of
// binary fractions. Re-calculating gives every one the same figure to the penny, so nobody is
// marked and nobody's balance is written.
TEST_P(RebuildTestBoth, BalancesTheSavesKeptAreLeftAlone)
{
    auto ticket = [&](const QString& partnerType, const QString& ref, double tipping, double doc, double vat) {
        db().Execute("INSERT INTO Tipping (PType, PartnerRef, TChrg, DChrg, VATAmt) VALUES (?, ?, ?, ?, ?)",
                     {partnerType, ref, tipping, doc, vat});
    };
    // 576.00 from orders and 667.80 from two tipping tickets, added up as the saves add them.
    double tipper = 0;
    // The booked figures are summed in the same order the saves add them, so the double matches
    // bit for bit. 480 and 96 come from orders 1 and 2 (96 is 120 less 24 paid), and the two
    // tickets give 546.6 and 121.2, for 1,243.80 in all.
    for (double booked : {480.0, 96.0, 450.5 + 5.0 + 91.1, 91.0 + 0.0 + 30.2})
        tipper += booked;
    customer("T1", "Tipper", tipper);
    order(1, "T1", 5, 400, 80, 0);
    order(2, "T1", 15, 100, 20, 24);
    ticket("C", "T1", 450.5, 5.0, 91.1);
    ticket("C", "T1", 91.0, 0.0, 30.2);
    // Supplier tickets are left out, so the tickets column lists only WB1 and WB2 and the order
    // total is 1,267.80. That total is 480 + 120 + 546.6 + 121.2.
    ticket("S", "T1", 1000, 0, 200); // a supplier's ticket under the same reference: the supplier's
    // Paid 150.00 for an order worth 120.00: a credit of 30.00, whatever the status says.
    customer("O1", "Overpaid", -30);
    order(3, "O1", 25, 100, 20, 150);
    // Owing 0.10 and 0.20, kept as 0.1 + 0.2; the orders' sums less the paid make another binary
    // fraction of the same 0.30.
    customer("P1", "Pennies", 0.1 + 0.2);
    // P1 owes 0.5 - 0.4 + 0.2, a double that need not equal 0.1 + 0.2 exactly. Both round to 0.30,
    // so no rewrite is expected.
    order(4, "P1", 15, 0.5, 0, 0.4);
    order(5, "P1", 5, 0.2, 0, 0);
    const std::map<QString, double> kept = {{"T1", tipper}, {"O1", -30}, {"P1", 0.1 + 0.2}};

    // Both modes are run; the real run also must not write these balances.
    for (bool dummy : {true, false}) {
        maintenance::RecalcBalances(db(), dummy);
        const QStringList lines = file("cust_bal.txt").split('\n');
        // No line starting with "* " means no customer was marked for an update.
        EXPECT_TRUE(lines.filter(QRegularExpression("^\\* ")).isEmpty()) << file("cust_bal.txt").toStdString();
        EXPECT_EQ(lines.filter(QRegularExpression("^  T1 ")),
                  QStringList(line("  ", "T1", "Tipper", {"£1,243.80", "£1,267.80", "£24.00", "£1,243.80", "£1,243.80"},
                                   "1, 2, WB1, WB2")));
        for (const auto& [ref, expected] : kept)
            EXPECT_EQ(bal(ref), expected) << "dummy " << dummy << " customer " << ref.toStdString();
    }
}

TEST_P(RebuildTestBoth, PreviousAddressesOnePerCustomerAndFirstLine)
{
    customer("A1", "Alpha", 0);
    customer("B1", "Bravo", 0);
    customer("C1", "No Orders", 0);
    // An own-address order (DDAdr true) carries its delivery contact and address. Otherwise the
    // billing fields, which are fixed here, apply.
    auto addOrder = [&](int soNo, const QString& ref, bool own, const QString& adr, const QString& contact) {
        db().Execute("INSERT INTO So (SoNo, CuRef, DDAdr, BContact, BName, BAdr, BPc, BTel, DContact, DName, DAdr, DPc, "
                     "DTel) VALUES (?, ?, ?, 'Bill', 'Billing Co', '1 Bill St, Billtown', 'BB1 1BB', '0111', ?, 'Site Co', "
                     "?, 'DD1 1DD', '0222')",
                     {soNo, ref, own, contact, adr});
    };
    addOrder(11, "A1", true, "4 Yard Lane, Leeds, West Yorkshire, LS1 1AA", "Dan");
    // Its first line matches order 11's when case is ignored, so it is reported as present and not
    // saved.
    addOrder(12, "A1", true, "4 YARD LANE, Elsewhere", "Second"); // same first line in other case
    addOrder(13, "A1", false, "", ""); // billing address
    addOrder(14, "B1", true, "Plot 9", "Pat");
    // B1 already holds "plot 9", which matches order 14's "Plot 9" when case is ignored.
    db().Execute("INSERT INTO PrevAddr (CuRef, AddressLn1) VALUES ('B1', 'plot 9')"); // already held

    maintenance::RebuildPrevAddresses(db());

    // The report names each customer and shows one line per order. It gives the saved address as
    // its first two comma parts and says "No Tickets!" for a customer with no orders.
    EXPECT_EQ(file("pa.txt"), "Processing Customer - A1:\n"
                              "Ticket: 11 Address Saved: 4 Yard Lane, Leeds\n"
                              "Ticket: 12 Address already present\n"
                              "Ticket: 13 Address Saved: 1 Bill St, Billtown\n"
                              "Processing Customer - B1:\n"
                              "Ticket: 14 Address already present\n"
                              "Processing Customer - C1:\n"
                              "No Tickets!\n");
    // Three rows in all: B1's existing one and the two A1 addresses saved.
    EXPECT_EQ(count("PrevAddr"), 3);
    // Ordered by first line, "1 Bill St" sorts before "4 Yard Lane", so the billing row comes
    // first.
    auto rs = db().OpenRecordset("SELECT * FROM PrevAddr WHERE CuRef = 'A1' ORDER BY AddressLn1");
    ASSERT_FALSE(rs->Eof());
    const QStringList bill = {"Bill", "Billing Co", "1 Bill St", "Billtown", "", "BB1 1BB", "0111"};
    // Every part of the address is kept: the parts past the third share the third line.
    const QStringList site = {"Dan", "Site Co", "4 Yard Lane", "Leeds", "West Yorkshire, LS1 1AA", "DD1 1DD", "0222"};
    for (const QStringList& expected : {bill, site}) {
        QStringList got;
        for (const char* c : {"Contact", "Company", "AddressLn1", "AddressLn2", "AddressLn3", "PostCode", "Telephone"})
            got << rs->Fields()[c].toString();
        EXPECT_EQ(got, expected);
        rs->MoveNext();
    }
    EXPECT_EQ(opened, QStringList({co->folder() + "pa.txt"}));

    // Run again: everything is there.
    maintenance::RebuildPrevAddresses(db());
    EXPECT_EQ(count("PrevAddr"), 3);
    // A second run finds every address held, so it saves nothing and the count stays at 3.
    EXPECT_FALSE(file("pa.txt").contains("Saved"));
}

} // namespace
