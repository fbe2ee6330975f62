/*
 * Tests the customer repairs on both backends: FixCustomers with its questions answered through
 * ScriptedModals, LinkHouseOrders on a reference that is already taken, and FixOrderCustRefs
 * filling blank order references. customer() returns the new row's number as the highest
 * CustomersNo. order() inserts an So row with a fixed name and postcode.
 */
#include "maintenance/repairs.h"

#include "core/globals.h"
#include "db/db.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

class RepairsTest : public testsupport::CompanyTest {
protected:
    int32_t customer(const QString& cuRef, const vb::Variant& adr)
    {
        db().Execute("INSERT INTO Customers (CuRef, BAdr, BName) VALUES (?, ?, 'Name')", {cuRef, adr});
        return int32_t(scalar("SELECT Max(CustomersNo) FROM Customers").toLong());
    }
    void order(int soNo, const QString& cuRef, const QString& custRef, const QString& adr, int custNo = 0)
    {
        db().Execute("INSERT INTO So (SoNo, CuRef, CustRef, BAdr, BName, BPc, CustomersNo) VALUES (?, ?, ?, ?, "
                     "'Order Name', 'AB1 2CD', ?)",
                     {soNo, cuRef, custRef, adr, custNo});
    }
    QString str(const QString& sql, const std::vector<vb::Variant>& p = {}) { return scalar(sql, p).toString(); }
};

using RepairsTestBoth = testsupport::OnBothBackends<RepairsTest>;
CV_BOTH_BACKENDS(RepairsTestBoth);

TEST_P(RepairsTestBoth, FixCustomersAsksNeverDeletesCustomersWithOrdersAndMovesOrdersWithTheReference)
{
    gAppTitle = "Corvane";
    gDefNonAcCuRef = "HOUSE";
    struct Case {
        int answer;
        long customersLeft;
        int duplicatesDeleted;
    };
    // With No, all 8 customers stay: the 7 inserted plus the one made for H_1. With Yes, N1 and D2
    // go, leaving 6, and the duplicate count reads 1.
    for (const Case c : {Case{ui::vbNo, 8, 0}, Case{ui::vbYes, 6, 1}}) {
        // Each case clears these tables, so the Yes case starts from the same rows as the No case.
        db().Execute("DELETE FROM Customers");
        db().Execute("DELETE FROM So");
        db().Execute("DELETE FROM Inv_Hdr");
        customer("N1", vb::Variant::null()); // no address, no orders
        customer("N2", ""); // no address, an order
        order(1, "N2", "", "");
        customer("D1", "1 High St");
        customer("D2", "1 HIGH ST"); // a duplicate without orders
        const int32_t d3 = customer("D3", "1 high st"); // a duplicate with an order
        // The order has no CuRef and reaches D3 only by CustomersNo, yet it still counts as D3
        // having an order, so D3 is kept.
        order(2, "", "", "1 high st", d3);
        const int32_t a1 = customer("A1", "2 O'Neil's Rd");
        const int32_t elm = customer("ELM5", "5 Elm Rd");
        order(3, "ELM5", "ELM5", "5 Elm Rd", elm);
        db().Execute("INSERT INTO Inv_Hdr (ACRef) VALUES ('ELM5')");
        // A house order whose address matches ELM5's when case is ignored. ELM5 takes the
        // reference H_<its number> and the CustomerRef HOUSE, and its own order and invoice follow
        // the new reference.
        order(100, "", "H_x", "5 ELM RD"); // finds ELM5
        // No customer has this address, so one is made from the order's name. Orders 102 and 103,
        // with the same address in other case, are linked to it even under H_2.
        order(101, "", "H_1", "9 New St"); // makes a customer
        order(102, "", "H_1", "9 NEW ST"); // finds it
        order(103, "", "H_2", "9 new st");
        order(104, "", "H_9", ""); // not selected

        // The four messages must come in this order, each under the title gAppTitle and each
        // answered as given.
        ui::ScriptedModals script;
        script.expectMsg("1 customer(s) have no billing address and no orders. Delete them?", c.answer, "Corvane");
        script.expectMsg("1 customer(s) repeat another customer's billing address and have no orders. Delete them?",
                         c.answer, "Corvane");
        script.expectMsg(QString("%1 duplicate Address(es) deleted from Customers").arg(c.duplicatesDeleted), ui::vbOK,
                         "Corvane");
        script.expectMsg("Procedure completed with 0 errors.", ui::vbOK, "Corvane");
        maintenance::FixCustomers(db(), gDefNonAcCuRef);
        // ok() fails on an unexpected message and allConsumed() on an expected one never shown.
        ASSERT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();

        EXPECT_EQ(count("Customers"), c.customersLeft) << c.answer;
        for (const char* kept : {"N2", "D1", "D3"})
            EXPECT_EQ(count("Customers", "CuRef = ?", {QString(kept)}), 1) << kept << " has orders or comes first";
        EXPECT_EQ(count("Customers", "CuRef = 'N1' OR CuRef = 'D2'"), c.answer == ui::vbYes ? 0 : 2);
        EXPECT_EQ(str("SELECT BAdr FROM Customers WHERE CustomersNo = ?", {a1}), "2 O~Neil's Rd");

        const QString elmRef = QString("H_%1").arg(elm);
        EXPECT_EQ(str("SELECT CuRef FROM Customers WHERE CustomersNo = ?", {elm}), elmRef);
        EXPECT_EQ(str("SELECT CustomerRef FROM Customers WHERE CustomersNo = ?", {elm}), "HOUSE");
        EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 100"), elmRef);
        EXPECT_EQ(str("SELECT CuRef FROM So WHERE SoNo = 3"), elmRef) << "the customer's order moved with it";
        EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 3"), elmRef);
        EXPECT_EQ(str("SELECT ACRef FROM Inv_Hdr"), elmRef) << "and its invoice";

        const int32_t made = int32_t(scalar("SELECT CustomersNo FROM So WHERE SoNo = 101").toLong());
        // The customer made for H_1 is inserted after ELM5, so its number is higher.
        EXPECT_GT(made, elm);
        for (int so : {101, 102, 103}) {
            EXPECT_EQ(scalar("SELECT CustomersNo FROM So WHERE SoNo = ?", {so}).toLong(), made) << so;
            EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = ?", {so}), QString("H_%1").arg(made)) << so;
        }
        EXPECT_EQ(str("SELECT BName FROM Customers WHERE CustomersNo = ?", {made}), "Order Name");
        // An empty address is not selected, so H_9 stays as it was.
        EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 104"), "H_9");
    }
}

// A new reference another customer holds already is not given: the order counts as an error.
TEST_P(RepairsTestBoth, HouseReferenceTakenIsAnError)
{
    const int32_t a = customer("A", "7 Oak Rd");
    // H_<a> is already held, so giving A that reference would make two customers share it.
    customer(QString("H_%1").arg(a), "elsewhere");
    order(1, "", "H_a", "7 Oak Rd");
    const auto c = maintenance::LinkHouseOrders(db(), "HOUSE");
    // The clash counts as one error and nothing is renamed: A keeps its reference and the order
    // keeps H_a.
    EXPECT_EQ(c.errors, 1);
    EXPECT_EQ(str("SELECT CuRef FROM Customers WHERE CustomersNo = ?", {a}), "A");
    EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 1"), "H_a");
}

TEST_P(RepairsTestBoth, OrderReferencesFilledFromTheCustomerNumber)
{
    const int32_t a = customer("ACME", "1 Road");
    // Orders 1 and 2 have an empty and a Null CustRef and a valid customer number, so both take
    // ACME. Order 3 points at no customer and stays empty. Order 4 already has KEEP and keeps it.
    order(1, "", "", "x", a);
    db().Execute("INSERT INTO So (SoNo, CustomersNo) VALUES (2, ?)", {a}); // Null reference
    order(3, "", "", "x", 99999); // no such customer
    order(4, "", "KEEP", "x", a);
    maintenance::FixOrderCustRefs(db());
    EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 1"), "ACME");
    EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 2"), "ACME");
    EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 3"), "");
    EXPECT_EQ(str("SELECT CustRef FROM So WHERE SoNo = 4"), "KEEP");
}

} // namespace
