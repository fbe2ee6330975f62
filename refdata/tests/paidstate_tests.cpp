#include "refdata/paidstate.h"

#include "refdata/totals.h"
#include "refdata_company.h"
#include "testsupport/backends.h"

using namespace refdata;

namespace {

// The one rule: what the status and the Paid tick say follows the money taken.
TEST(PaidState, TheStatusAndTickFollowTheMoneyTaken)
{
    struct Case {
        int64_t value, amount;
        int status;
        bool paid;
        PaidState agreed;
    };
    const Case cases[] = {
        {12000, 12000, kPmtPaid, false, {kPmtPaid, true}}, // typed in full: the tick follows
        {12000, 12000, kPmtOutstanding, false, {kPmtPaid, true}},
        {12000, 15000, kPmtPartPaid, false, {kPmtPaid, true}}, // overpaid is paid
        {12000, 5000, kPmtPaid, true, {kPmtPartPaid, false}}, // part paid is not paid
        {12000, 5000, kPmtPartWrittenOff, false, {kPmtPartWrittenOff, true}}, // the rest written off
        {12000, 0, kPmtPaid, true, {kPmtOutstanding, false}}, // marked paid, nothing taken
        {12000, 0, kPmtNone, false, {kPmtNone, false}},
        {12000, 0, kPmtWrittenOff, false, {kPmtWrittenOff, false}},
        {12000, 0, kPmtPartWrittenOff, true, {kPmtWrittenOff, false}},
        {12000, 0, kPmtPartPaid, false, {kPmtOutstanding, false}},
        {12000, -500, kPmtPartPaid, false, {kPmtOutstanding, false}},
        {0, 0, kPmtPaid, false, {kPmtPaid, true}}, // worth nothing and marked paid
        {0, 0, kPmtNone, true, {kPmtPaid, true}},
        {0, 0, kPmtOutstanding, false, {kPmtOutstanding, false}},
        {0, 3000, kPmtNone, false, {kPmtPaid, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgreedPaidState(c.value, c.amount, c.status, c.paid), c.agreed)
            << c.value << " " << c.amount << " " << c.status << " " << c.paid;
    EXPECT_EQ(PenceOf(0.1 + 0.2), 30);
    EXPECT_EQ(PenceOf(-30.0), -3000);
}

class PaidStateTest : public RefdataCompanyTest {
protected:
    void order(int soNo, int status, bool paid, double amount, double net, double vat)
    {
        db().Execute("INSERT INTO So (SoNo, CuRef, PmtStatus, Paid, PaidAmt) VALUES (?, 'C1', ?, ?, ?)", {soNo, status, paid, amount});
        db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net, VATAmt) VALUES (?, 1, 'S', ?, ?)", {soNo, net, vat});
    }
    QString stored(int soNo)
    {
        const auto r = db().Row("SELECT PmtStatus, Paid FROM So WHERE SoNo = ?", {soNo});
        return QStringLiteral("%1 %2").arg((*r)["PmtStatus"].toLong()).arg((*r)["Paid"].toBool() ? "paid" : "unpaid");
    }
};

using PaidStateTestBoth = testsupport::OnBothBackends<PaidStateTest>;
CV_BOTH_BACKENDS(PaidStateTestBoth);

// Settling works from the stored row and lines, writes only what disagrees, leaves a retired row,
// and what an order owes its customer follows the money taken.
TEST_P(PaidStateTestBoth, SettlingFromWhatIsStored)
{
    order(1, kPmtPaid, false, 120, 100, 20); // paid in full, tick left off
    order(2, kPmtPaid, true, 50, 100, 20); // part paid, marked paid
    order(3, kPmtPartPaid, false, 150, 100, 20); // overpaid
    order(4, kPmtPartPaid, false, 50, 100, 20); // agrees already
    order(5, kPmtPaid, true, 0, 100, 20);
    db().Execute("UPDATE So SET Cleared = 'Y', Active = 0 WHERE SoNo = 5"); // retired

    EXPECT_EQ(SettlePaidState(db(), 1), (PaidState{kPmtPaid, true}));
    EXPECT_EQ(SettlePaidState(db(), 2), (PaidState{kPmtPartPaid, false}));
    EXPECT_EQ(SettlePaidState(db(), 3), (PaidState{kPmtPaid, true}));
    EXPECT_EQ(SettlePaidState(db(), 4), (PaidState{kPmtPartPaid, false}));
    EXPECT_EQ(SettlePaidState(db(), 5), std::nullopt);
    EXPECT_EQ(SettlePaidState(db(), 6), std::nullopt);
    EXPECT_EQ(stored(1), "25 paid");
    EXPECT_EQ(stored(2), "15 unpaid");
    EXPECT_EQ(stored(3), "25 paid");
    EXPECT_EQ(stored(4), "15 unpaid");
    EXPECT_EQ(stored(5), "25 paid");

    EXPECT_EQ(OrderOwed(db(), 1), 0.0);
    EXPECT_EQ(OrderOwed(db(), 2), 70.0);
    EXPECT_EQ(OrderOwed(db(), 3), -30.0); // the credit stays
    EXPECT_EQ(OrderOwed(db(), 5), 0.0); // retired
}

} // namespace
