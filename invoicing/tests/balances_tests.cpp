// What invoicing and payments do to money kept in two places: a customer's balance always equals
// what Re-calculate Balances makes it after every path that changes an order's payment or its
// invoice, and a re-invoiced order's payment goes with it onto its new invoice.
#include "core/flatlist.h"
#include "invoicing/bydelivery.h"
#include "invoicing/frmInvPay.h"
#include "invoicing/runform.h"
#include "invoicing/invtickets.h"
#include "invoicing/payments.h"
#include "invoicing/rebuild.h"
#include "maintenance/rebuilds.h"
#include "out_fixture.h"
#include "sys/system.h"
#include "testsupport/backends.h"

#include <QDateEdit>
#include <QPushButton>
#include <functional>
#include <tuple>

using namespace invtest;
using invoicing::GeneratorKind;
using vb::Variant;

namespace {

class Balances : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        // The launch hook is swapped for one that reports success without starting anything; the
        // hook it replaces is kept in m_launch so TearDown can put it back.
        m_launch = sys::SetLaunchHook([](const sys::Launch&) { return true; }); // the report's editor
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", Variant(""));
        customer("BETA", true, "Beta Ltd", "2 Road, Town", "NB2 2AA", Variant(""));
        acme1 = order({"ACME", "10/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 30.0, 6.0}}});
        acme2 = order({"ACME", "11/03/2026", "", {{"Skip hire", 80.0, 16.0}}});
        beta = order({"BETA", "12/03/2026", "", {{"Skip hire", 50.0, 10.0}}});
        // Part paid at the order: what is still owed is what the balance holds.
        db().Execute("UPDATE So SET PaidAmt = 40, PmtStatus = 15 WHERE SoNo = ?", {Variant(acme2)});
        // Every order but acme2 gets PmtStatus 5; acme2 keeps its status 15 with 40 paid, so each
        // order starts with a known payment state.
        db().Execute("UPDATE So SET PmtStatus = 5 WHERE SoNo <> ?", {Variant(acme2)});
        // The by-customer run makes one invoice per account customer; the first is taken as
        // ACME's, since later tests read inv + 1 as BETA's.
        inv = run(GeneratorKind::AccountByCustomer, "01/03/2026", "31/03/2026").invoices.at(0);
        // Re-calculating straight after the run makes the starting balances the ones Re-calculate
        // Balances gives, so each path is measured from that.
        recalculate();
    }
    void TearDown() override
    {
        // Restores the hook saved in SetUp, so a later test does not inherit the stub.
        sys::SetLaunchHook(m_launch);
        OutputTest::TearDown();
    }

public:
    void recalculate() { maintenance::RecalcBalances(db(), false); }

    std::map<QString, double> balances()
    {
        std::map<QString, double> out;
        // rows() joins each row's columns with '|', so the ref is the first section and the
        // balance the rest; rounding to 2 places lets balances be compared exactly against the
        // whole numbers in Path::after.
        for (const QString& r : rows("SELECT CuRef, Bal FROM Customers ORDER BY CuRef"))
            out[r.section('|', 0, 0)] = vb::Round(r.section('|', 1).toDouble(), 2);
        return out;
    }

    using OutputTest::db;
    int acme1 = 0, acme2 = 0, beta = 0, inv = 0;

private:
    sys::LaunchHook m_launch;
};

// A path that changes what an order owes or where it is invoiced, and the balances it leaves.
struct Path {
    const char* name;
    std::function<void(Balances&)> change;
    // The balances expected straight after change runs, before any re-calculation.
    std::map<QString, double> after;
};

class EveryPath : public Balances, public ::testing::WithParamInterface<std::tuple<Path, testsupport::Backend>> {
protected:
    testsupport::Backend backend() const override { return std::get<1>(GetParam()); }
};

TEST_P(EveryPath, LeavesTheBalancesReCalculateBalancesGives)
{
    const Path& path = std::get<0>(GetParam());
    // Starting point: ACME owes 156 on acme1 (100 + 20 + 30 + 6) and 56 on acme2 (80 + 16 less the
    // 40 paid); BETA owes 50 + 10 = 60.
    ASSERT_EQ(balances(), (std::map<QString, double>{{"ACME", 156 + 56}, {"BETA", 60}}));
    path.change(*this);
    const auto kept = balances();
    // The balance the path kept must match what it should be, and re-calculating must then leave
    // it as it is: the balance kept by the path and the one rebuilt from orders agree.
    EXPECT_EQ(kept, path.after);
    recalculate();
    EXPECT_EQ(balances(), kept);
}

// Re-invoices the given orders by delivery address, with no period set, so only those orders are
// taken, including ones already on an invoice.
invoicing::RunResult Reinvoice(const std::vector<int32_t>& orders)
{
    invoicing::RunParams p;
    p.orders = orders;
    p.reinvoice = true;
    p.now = RunTime();
    return invoicing::Generate(invoicing::ProgramPlace(), GeneratorKind::DeliverySites, p);
}

INSTANTIATE_TEST_SUITE_P(
    Invoicing, EveryPath,
    ::testing::Combine(::testing::Values(
        Path{"PayInvoices",
             [](Balances& t) { invoicing::MarkInvoicesPaid(t.db(), {t.inv}, "20/04/2026", "STN1"); },
             {{"ACME", 0}, {"BETA", 60}}},
        Path{"PayThroughTheWindow",
             [](Balances& t) {
                 invoicing::frmInvPay f;
                 // The window's period is March, so its list holds the two invoices the SetUp run
                 // made.
                 f.dtFrom->setDate(QDate(2026, 3, 1));
                 f.dtTo->setDate(QDate(2026, 3, 31));
                 f.cmdList->click();
                 ASSERT_EQ(f.lvw->rowCount(), 2);
                 // Only BETA's row is ticked, so only BETA's balance goes to 0 and ACME keeps 212.
                 f.lvw->model()->setData(f.lvw->rowIndex(1), Qt::Checked, Qt::CheckStateRole); // BETA's
                 f.cmdMark->click();
             },
             {{"ACME", 212}, {"BETA", 0}}},
        Path{"DeInvoicing", [](Balances& t) { invoicing::DeInvoiceTicket(t.db(), "R", t.inv, t.acme1); },
             {{"ACME", 212}, {"BETA", 60}}},
        Path{"ReinvoicingByDeliveryAddress", [](Balances& t) { Reinvoice({t.acme1, t.acme2}); }, {{"ACME", 212}, {"BETA", 60}}},
        Path{"RecreatingTheInvoice",
             [](Balances& t) {
                 invoicing::RebuildParams p;
                 p.number = t.inv;
                 p.from = "01/03/2026";
                 // The rebuild is given a period ending on 10/03, acme1's date; the balances are
                 // expected to stay 212 and 60.
                 p.to = "10/03/2026";
                 p.customer = "ACME";
                 p.now = RunTime();
                 invoicing::RebuildInvoice(invoicing::ProgramPlace(), p);
             },
             {{"ACME", 212}, {"BETA", 60}}},
        Path{"PayingTheNewAndTheOldInvoice",
             [](Balances& t) {
                 // acme1 moves onto a new invoice; paying that one and the old one together clears
                 // all of ACME's 212.
                 const int32_t again = Reinvoice({t.acme1}).invoices.at(0);
                 invoicing::MarkInvoicesPaid(t.db(), {again, t.inv}, "20/04/2026", "STN1");
             },
             {{"ACME", 0}, {"BETA", 60}}}),
                       ::testing::Values(testsupport::Backend::File, testsupport::Backend::Server)),
    [](const ::testing::TestParamInfo<std::tuple<Path, testsupport::Backend>>& info) {
        // Each generated test name joins the path's name with the backend's, so names stay unique
        // across both backends.
        return std::string(std::get<0>(info.param).name) + testsupport::BackendName(std::get<1>(info.param));
    });

} // namespace

namespace {

// ---- A re-invoiced order takes its payment with it ----------------------------------------------

class PaymentsFollow : public Balances {
protected:
    // What Pay Invoices shows outstanding on each invoice, paid ones too.
    std::map<int, double> outstanding()
    {
        // The whole year with paid invoices shown, so an invoice that is fully paid still appears,
        // with 0 outstanding.
        invoicing::PayListFilter f;
        f.from = QDate(2026, 1, 1);
        f.to = QDate(2026, 12, 31);
        f.showPaid = true;
        std::map<int, double> out;
        for (const auto& r : invoicing::ListPayInvoices(db(), f))
            out[r.number] = r.amount;
        return out;
    }
};

using PaymentsFollowBoth = testsupport::OnBothBackends<PaymentsFollow>;
CV_BOTH_BACKENDS(PaymentsFollowBoth);

TEST_P(PaymentsFollowBoth, AReinvoicedOrderIsPaidOnItsNewInvoice)
{
    // Marking the invoice paid first means each of its lines carries a payment that a re-invoice
    // has to move.
    invoicing::MarkInvoicesPaid(db(), {inv}, "20/04/2026", "STN1");
    // A part payment on the second order's line shows the amounts go line for line.
    db().Execute("UPDATE Inv_Items SET AmtPaid = 30 WHERE InvoiceNumber = ? AND SoNo = ?", {Variant(inv), Variant(acme2)});
    // ACME's invoice is owed 66, acme2's line of 96 less the 30 now paid on it; BETA's invoice is
    // unpaid at 60.
    ASSERT_EQ(outstanding(), (std::map<int, double>{{inv, 66}, {inv + 1, 60}}));
    const auto r = Reinvoice({acme1, acme2});
    // Both orders go onto one new invoice, the next number after BETA's.
    ASSERT_EQ(r.invoices, std::vector<int32_t>{inv + 2});
    // The new invoice takes over the 66 owed, and the old one drops to 0.
    EXPECT_EQ(outstanding(), (std::map<int, double>{{inv, 0}, {inv + 1, 60}, {inv + 2, 66}}));
    // The paid amounts follow line for line: 120 (100 + 20) and 36 (30 + 6) for acme1's two lines,
    // 30 for acme2's. The old lines stay under the negated invoice number with nothing paid.
    EXPECT_EQ(rows("SELECT InvoiceNumber, ItemNo, SoNo, AmtPaid, WriteOffBal FROM Inv_Items WHERE SoNo IN (?, ?) "
                   "ORDER BY InvoiceNumber DESC, ItemNo",
                   {Variant(acme1), Variant(acme2)}),
              (QStringList{QString("%1|1|%2|120|False").arg(inv + 2).arg(acme1),
                           QString("%1|2|%2|36|False").arg(inv + 2).arg(acme1),
                           QString("%1|3|%2|30|False").arg(inv + 2).arg(acme2),
                           // The old lines keep their amounts, no longer the payment.
                           QString("-%1|1|%2|0|False").arg(inv).arg(acme1),
                           QString("-%1|2|%2|0|False").arg(inv).arg(acme1),
                           QString("-%1|3|%2|0|False").arg(inv).arg(acme2)}));
}

TEST_P(PaymentsFollowBoth, APaymentWithNoNewLineToGoOnRefusesTheRun)
{
    invoicing::MarkInvoicesPaid(db(), {inv}, "20/04/2026", "STN1");
    // The order lost its tonnage line since: its payment on that line has nowhere to go.
    db().Execute("DELETE FROM SOItems WHERE SoNo = ? AND ItemNo = 2", {Variant(acme1)});
    // Taken after the line is deleted, so the comparison below sees only what the refused run
    // might have written.
    const QStringList before = snapshot();
    try {
        Reinvoice({acme1});
        ADD_FAILURE() << "ran";
    } catch (const invoicing::RunRefused& e) {
        // The refusal names the order and the invoice whose payment would be stranded.
        EXPECT_EQ(e.text(), QString("Ticket %1 has a payment on invoice %2 that its new lines cannot carry: nothing was invoiced !")
                                .arg(acme1)
                                .arg(inv));
    }
    // A refused run writes nothing at all.
    EXPECT_EQ(snapshot(), before);
}

} // namespace
