/*
 * Checks GetOrderTotals and GetInvoiceTotals against a few SOItems, So and Inv_Items rows that
 * each test writes into the fixture's company database through db().
 */
#include "refdata/totals.h"

#include "refdata_company.h"
#include "testsupport/backends.h"

using namespace core;
using namespace refdata;

namespace {

// Adds helpers that write single price lines, each with ItemNo 1, so that a test states only the
// key and the amounts.
class TotalsTest : public RefdataCompanyTest {
protected:
    void addLine(int soNo, double net, double vat)
    {
        db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net, VATAmt) VALUES (?, 1, 'S', ?, ?)", {soNo, net, vat});
    }
    void addInvoiceLine(int invoiceNumber, const vb::Variant& amount, const vb::Variant& vat)
    {
        db().Execute("INSERT INTO Inv_Items (InvoiceNumber, ItemNo, Amount, VAT) VALUES (?, 1, ?, ?)",
                     {invoiceNumber, amount, vat});
    }
};

using TotalsTestBoth = testsupport::OnBothBackends<TotalsTest>;
CV_BOTH_BACKENDS(TotalsTestBoth);

TEST_P(TotalsTestBoth, OrderTotalsAddNetAndOptionallyVat)
{
    db().Execute("INSERT INTO So (SoNo) VALUES (10)");
    db().Execute("INSERT INTO So (SoNo) VALUES (11)");
    addLine(10, 100, 20);
    addLine(10, 20, 4);
    addLine(12, 50, 10); // stray lines of a ticket with no order
    // A line whose Net and VATAmt are both null adds 0, so the totals below still come to 100 + 20
    // = 120 and 120 + 24 = 144.
    db().Execute("INSERT INTO SOItems (SoNo, Net, VATAmt) VALUES (10, NULL, NULL)");

    EXPECT_EQ(GetOrderTotals(db(), 10, false), 120.0);
    EXPECT_EQ(GetOrderTotals(db(), 10, true), 144.0);
    EXPECT_EQ(GetOrderTotals(db(), 11, true), 0.0); // no price lines
    // Order 12 has a line but no So row, and GetOrderTotals returns 0 before it reads any line.
    EXPECT_EQ(GetOrderTotals(db(), 12, true), 0.0); // no So row
}

TEST_P(TotalsTestBoth, OrderTotalsAreNotRounded)
{
    db().Execute("INSERT INTO So (SoNo) VALUES (20)");
    addLine(20, 10.0 / 3, 0.005);
    EXPECT_DOUBLE_EQ(GetOrderTotals(db(), 20, true), 10.0 / 3 + 0.005);
}

TEST_P(TotalsTestBoth, InvoiceTotalsText)
{
    addInvoiceLine(7, 100, 20);
    addInvoiceLine(7, 50, 10);
    // The -7 line is a separate invoice key and is not summed into invoice 7.
    addInvoiceLine(-7, 999, 99); // taken off invoice 7
    addInvoiceLine(8, vb::Variant::null(), 2.5);
    addInvoiceLine(8, 0.126, vb::Variant::null());

    EXPECT_EQ(GetInvoiceTotals(db(), 7), "2;180.00;150.00;30.00");
    EXPECT_EQ(GetInvoiceTotals(db(), 9), "0;0.00;0.00;0.00");
    // Both lines are counted even where a value is null: amounts 0 + 0.126 = 0.13 and VAT 2.5 + 0
    // = 2.50, giving a total of 2.626, shown as 2.63.
    EXPECT_EQ(GetInvoiceTotals(db(), 8), "2;2.63;0.13;2.50"); // empty amounts count as 0
}

} // namespace
