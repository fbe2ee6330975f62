// One station through every order path that moves a skip or a balance: after each step the
// skip counts are what Re-count Skips makes of the orders, and every balance is what
// Re-calculate Balances makes of them.
#include "core/globals.h"
#include "db/db.h"
#include "despatch/collect.h"
#include "despatch/jobs.h"
#include "maintenance/rebuilds.h"
#include "refdata/products.h"
#include "refdata/stock.h"
#include "refdata/vat.h"
#include "sales/loadorder.h"
#include "sales/saveso.h"
#include "sales/schedule.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>
#include <map>

using namespace core;

namespace {

class Agreement : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = QStringLiteral("STN1");
        gDefNonAcCuRef = QStringLiteral("HOUSE");
        gOrderStatusList = QLatin1String(kOrderStatusList);
        gPaymentStatusList = QLatin1String(kPaymentStatusList);
        refdata::LoadVATTable(db());
        refdata::LoadProducts(db());
        m_previous = sys::SetLaunchHook([](const sys::Launch&) { return true; });
        // Standard rated: its hire lines carry 20 % VAT.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Stock, InYard, OnRoad, OffRoad, VATCode) VALUES (3, '6yd', 10, 10, 0, 0, 'T1')");
        db().Execute("INSERT INTO Customers (CuRef, BName, Bal) VALUES ('AGREE', 'Agree Ltd', 0)");
        db().Execute("INSERT INTO Customers (CuRef, BName, Bal) VALUES ('OTHER', 'Other Ltd', 0)");
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previous);
        CompanyTest::TearDown();
    }

    static sales::OrderScreen order(const QString& cuRef, int statusPosition, const QString& net, const QString& vat,
                                    const QString& total)
    {
        sales::OrderScreen s;
        s.txtBCustRef = cuRef;
        s.txtBAddress1 = QStringLiteral("1 Agreement Way");
        s.cboSType = QStringLiteral("6yd");
        s.chkSOnRoad = true;
        s.cboStatus = statusPosition;
        s.cboPmtStatus = 0; // Outstanding
        s.priceLines[0].code = QStringLiteral("S");
        s.priceLines[0].net = sales::AmountOf(net);
        s.priceLines[0].vat = sales::AmountOf(vat);
        s.txtGTotal = sales::AmountOf(total);
        return s;
    }

    std::vector<int64_t> counts()
    {
        return {scalar("SELECT InYard FROM Types WHERE TypesNo = 3").toLong(),
                scalar("SELECT OnRoad FROM Types WHERE TypesNo = 3").toLong(),
                scalar("SELECT OffRoad FROM Types WHERE TypesNo = 3").toLong()};
    }
    std::map<QString, double> balances()
    {
        std::map<QString, double> out;
        for (const char* ref : {"AGREE", "OTHER"})
            out[ref] = scalar("SELECT Bal FROM Customers WHERE CuRef = ?", {ref}).toDouble();
        return out;
    }
    // The counts and balances as stored, then as the two rebuilds make them from the orders.
    void expectAgreement(const char* step, const std::vector<int64_t>& expectedCounts, const std::map<QString, double>& expectedBalances)
    {
        SCOPED_TRACE(step);
        const auto stored = counts();
        const auto owed = balances();
        EXPECT_EQ(stored, expectedCounts);
        for (const auto& [ref, bal] : expectedBalances)
            EXPECT_NEAR(owed.at(ref), bal, 0.001) << ref.toStdString();
        ui::ScriptedModals modals;
        modals.expectMsg("Skip Re-count completed successfully", ui::vbOK, "Re-count Skips", ui::vbInformation);
        refdata::RecountSkips();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        maintenance::RecalcBalances(db(), false);
        EXPECT_EQ(counts(), stored);
        for (const auto& [ref, bal] : balances())
            EXPECT_NEAR(bal, owed.at(ref), 0.001) << ref.toStdString();
    }

private:
    sys::LaunchHook m_previous;
};

using AgreementBoth = testsupport::OnBothBackends<Agreement>;
CV_BOTH_BACKENDS(AgreementBoth);

TEST_P(AgreementBoth, StockAndBalancesFollowEveryOrderPath)
{
    // A new order, delivered: its skip goes out, its value is owed.
    sales::OrderScreen s = order("AGREE", 2, "205.00", "41.00", "246.00");
    sales::OrderState st;
    // The settings as the order form holds them, slot S priced by the load.
    sales::OrderSettings settings = sales::LoadedOrderSettings();
    const int32_t ticket = sales::SaveSO(db(), settings, s, st).ticket;
    expectAgreement("new order delivered", {9, 1, 0}, {{"AGREE", 246}});

    // Loaded again and repriced.
    s = {};
    st = {};
    s.txtBTicket = ticket; // the ticket box the load starts from
    ASSERT_TRUE(sales::LoadOrder(db(), settings, s, st, ticket).found);
    s.priceLines[0].net = 300.0;
    s.priceLines[0].vat = 60.0;
    s.txtGTotal = 360.0;
    sales::SaveSO(db(), settings, s, st);
    expectAgreement("repriced", {9, 1, 0}, {{"AGREE", 360}});

    // Part paid through the payment update.
    s.txtPPaidAmount = 100.0;
    s.cboPmtStatus = 2; // Part Paid
    ASSERT_TRUE(sales::cmdUpdPymt_Click(db(), settings, s, st));
    expectAgreement("part paid", {9, 1, 0}, {{"AGREE", 260}});

    // Moved to another customer.
    s.txtBCustRef = "OTHER";
    sales::SaveSO(db(), settings, s, st);
    expectAgreement("another customer", {9, 1, 0}, {{"AGREE", 0}, {"OTHER", 260}});

    // Collected and paid in full in Collections: the skip comes back, nothing is owed.
    auto loaded = despatch::LoadCollectionOrder(*core::gDB, ticket);
    ASSERT_TRUE(loaded);
    despatch::CollectionOrder v = loaded->values;
    v.status = 25;
    v.paidAmt = "360";
    v.pmtStatus = 25;
    ASSERT_TRUE(despatch::SaveCollectionOrder(db(), core::gStationID, v, loaded->loaded));
    expectAgreement("collected and paid", {10, 0, 0}, {{"OTHER", 0}});

    // Another order taken as Ordered, then delivered and collected from the Despatch Manager.
    sales::OrderScreen second = order("AGREE", 0, "100.00", "20.00", "120.00");
    sales::OrderState secondState;
    const int32_t secondTicket = sales::SaveSO(db(), settings, second, secondState).ticket;
    expectAgreement("second ordered", {10, 0, 0}, {{"AGREE", 120}});
    despatch::UpdateJobs(db(), core::gStationID, {"", "", "", "", 2}, {secondTicket});
    expectAgreement("second delivered by the manager", {9, 1, 0}, {{"AGREE", 120}});
    despatch::UpdateJobs(db(), core::gStationID, {"", "", "", "", 4}, {secondTicket});
    expectAgreement("second collected by the manager", {10, 0, 0}, {{"AGREE", 120}});

    // A third order, delivered, retired: its skip and its value are given back.
    sales::OrderScreen third = order("AGREE", 2, "50.00", "10.00", "60.00");
    sales::OrderState thirdState;
    sales::SaveSO(db(), settings, third, thirdState);
    expectAgreement("third delivered", {9, 1, 0}, {{"AGREE", 180}});
    QString refusal;
    ASSERT_TRUE(sales::ClearTicket(db(), settings, third, thirdState, &refusal)) << refusal.toStdString();
    expectAgreement("third retired", {10, 0, 0}, {{"AGREE", 120}});
}

} // namespace
