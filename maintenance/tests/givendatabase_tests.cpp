#include "maintenance/frmFix_01.h"
#include "maintenance/menulist.h"
#include "maintenance/orderdates.h"
#include "maintenance/rebuilds.h"
#include "maintenance/repairs.h"

#include "core/globals.h"
#include "db/db.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QDate>
#include <functional>
#include <gtest/gtest.h>

using namespace core;

namespace {

// The repairs and rebuilds against a company each can mend: a customer with no billing address,
// two that share one, an apostrophe and a space in a reference, an order without a date, without
// its customer reference, and one under a house reference.
class GivenDatabaseTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gAppTitle = QStringLiteral("Corvane");
        gStationID = QStringLiteral("STN1");
        m_previous = sys::SetLaunchHook([](const sys::Launch&) { return true; }); // no editor opens
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previous);
        CompanyTest::TearDown();
    }
    static void seed(db::Database& in)
    {
        for (const char* sql :
             {"INSERT INTO Customers (CustomersNo, CuRef, BAdr, BName, Bal) VALUES (1, 'ACME', '1 Road', 'Acme', 99)",
              "INSERT INTO Customers (CustomersNo, CuRef, BAdr, BName) VALUES (2, 'DUPA', 'Dup Rd', 'Dup A')",
              "INSERT INTO Customers (CustomersNo, CuRef, BAdr, BName) VALUES (3, 'DUPB', 'DUP RD', 'Dup B')",
              "INSERT INTO Customers (CustomersNo, CuRef, BAdr, BName) VALUES (4, 'NOADR', Null, 'No Address')",
              "INSERT INTO Customers (CustomersNo, CuRef, BAdr, BName) VALUES (5, 'SP ACE', '5 O''Neil Rd', 'Spacey')",
              "INSERT INTO So (SoNo, CuRef, CustRef, CustomersNo, BAdr, BName, PmtStatus, PaidAmt, [Date], DDate) "
              "VALUES (1, 'ACME', '', 1, '1 Road', 'Acme', 5, 0, Null, '15/03/2020')",
              "INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (1, 1, 100, 20)",
              "INSERT INTO So (SoNo, CuRef, CustRef, BAdr, BName, BPc, [Date]) "
              "VALUES (2, '', 'H_x', '7 Lane', 'House Order', 'AB1 2CD', '01/01/2021')"})
            in.Execute(QString::fromLatin1(sql));
    }

private:
    sys::LaunchHook m_previous;
};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

// Each repair and rebuild mends the company database it is given; the program's, holding the
// same rows, keeps every one of them as it was.
TEST_P(GivenDatabaseTestBoth, EveryRepairWorksInTheDatabaseItIsGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    seed(db());
    seed(d);
    const auto value = [](const char* sql) {
        return [sql](db::Database& in) { return in.Value(QString::fromLatin1(sql)).toString(); };
    };
    struct Case {
        const char* routine;
        std::function<void(db::Database&)> run;
        std::function<QString(db::Database&)> look; // what the routine changes
        QString expected; // in the database given
    };
    const Case cases[] = {
        {"FixOrderDates", [](db::Database& in) { maintenance::FixOrderDates(in); },
         value("SELECT [Date] FROM So WHERE SoNo = 1"), "15/03/2020"},
        {"FixOrderCustRefs", [](db::Database& in) { maintenance::FixOrderCustRefs(in); },
         value("SELECT CustRef FROM So WHERE SoNo = 1"), "ACME"},
        {"RecalcBalances", [](db::Database& in) { maintenance::RecalcBalances(in, false); },
         [](db::Database& in) { return QString::number(in.Value("SELECT Bal FROM Customers WHERE CuRef = 'ACME'").toDouble()); },
         "120"},
        {"RebuildPrevAddresses", [](db::Database& in) { maintenance::RebuildPrevAddresses(in); },
         value("SELECT AddressLn1 FROM PrevAddr WHERE CuRef = 'ACME'"), "1 Road"},
        {"FixCustomers",
         [](db::Database& in) {
             ui::ScriptedModals boxes;
             boxes.expectMsg("1 customer(s) have no billing address and no orders. Delete them?", ui::vbYes);
             boxes.expectMsg("1 customer(s) repeat another customer's billing address and have no orders. Delete them?",
                             ui::vbYes);
             boxes.expectMsg("1 duplicate Address(es) deleted from Customers");
             boxes.expectMsg("Procedure completed with 0 errors.");
             maintenance::FixCustomers(in, QStringLiteral("HOUSE"));
             EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
         },
         [](db::Database& in) {
             QStringList seen;
             auto rs = in.OpenRecordset("SELECT CuRef, BAdr, CustomerRef FROM Customers ORDER BY CustomersNo");
             for (; !rs->Eof(); rs->MoveNext())
                 seen << (*rs)["CuRef"].toString().left(2) + ":" + (*rs)["BAdr"].toString().toUpper() + ":" +
                             (*rs)["CustomerRef"].toString();
             return seen.join(" | ") + " / " + in.Value("SELECT Left(CustRef, 2) FROM So WHERE SoNo = 2").toString();
         },
         // The customer with no address and one of the two sharing one gone, the apostrophe
         // replaced, and the house order's customer made.
         "AC:1 ROAD: | DU:DUP RD: | SP:5 O~NEIL RD: | H_:7 LANE:HOUSE / H_"},
        {"CompileMenuList", [](db::Database& in) { maintenance::CompileMenuList(in, QStringLiteral("STN1")); },
         [](db::Database& in) { return QString::number(in.TableDefs().Contains(QStringLiteral("_MenuList"))); }, "1"},
        {"frmFix_01",
         [](db::Database& in) {
             maintenance::gFixMode = 1;
             maintenance::frmFix_01 form(nullptr, in);
             testsupport::click(&form, "cmdOK");
         },
         value("SELECT CuRef FROM Customers WHERE CustomersNo = 5"), "SPACE"},
    };
    std::vector<QString> programBefore;
    for (const Case& c : cases)
        programBefore.push_back(c.look(db()));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.routine);
        EXPECT_NE(c.look(d).toStdString(), c.expected.toStdString()) << "the seed leaves the routine something to do";
        c.run(d);
        EXPECT_EQ(c.look(d).toStdString(), c.expected.toStdString());
        EXPECT_EQ(c.look(db()).toStdString(), programBefore[i].toStdString()) << "the program's company changed";
    }
}

// A repair that fails part-way (an order's row refused) leaves every row it had written as it
// was: its writes are one transaction. LinkHouseOrders keeps each order's change whole: the
// customer made for the refused order goes with it.
TEST_P(GivenDatabaseTestBoth, ARepairStoppedPartWayLeavesTheRowsAsTheyWere)
{
    seed(db());
    // A second order of each kind, later in ticket order: the first is written before it fails.
    db().Execute("INSERT INTO So (SoNo, CuRef, CustRef, CustomersNo, [Date]) VALUES (3, 'ACME', '', 1, Null)");
    db().Execute("INSERT INTO Customers (CustomersNo, CuRef, BAdr, BName) VALUES (6, 'BETA', '6 Road', 'Beta')");
    db().Execute("INSERT INTO So (SoNo, CuRef, PmtStatus, PaidAmt) VALUES (4, 'BETA', 5, 0)");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (4, 1, 10, 2)");
    const auto rows = [this] {
        QStringList seen;
        auto so = db().OpenRecordset("SELECT SoNo, [Date], CustRef, CustomersNo FROM So ORDER BY SoNo");
        for (; !so->Eof(); so->MoveNext())
            seen << (*so)["SoNo"].toString() + ":" + (*so)["Date"].toString() + ":" + (*so)["CustRef"].toString() + ":" +
                        (*so)["CustomersNo"].toString();
        auto cu = db().OpenRecordset("SELECT CustomersNo, CuRef, Bal FROM Customers ORDER BY CustomersNo");
        for (; !cu->Eof(); cu->MoveNext())
            seen << (*cu)["CustomersNo"].toString() + ":" + (*cu)["CuRef"].toString() + ":" + (*cu)["Bal"].toString();
        return seen;
    };
    struct Case {
        const char* routine;
        const char* table; // the table whose row is refused
        const char* refused; // which row
        std::function<void()> run;
    };
    const Case cases[] = {
        {"FixOrderDates", "SO", "OLD.\"SoNo\" = 3", [this] { maintenance::FixOrderDates(db()); }},
        {"FixOrderCustRefs", "SO", "OLD.\"SoNo\" = 3", [this] { maintenance::FixOrderCustRefs(db()); }},
        {"RecalcBalances", "Customers", "OLD.\"CuRef\" = 'BETA'", [this] { maintenance::RecalcBalances(db(), false); }},
        {"LinkHouseOrders", "SO", "OLD.\"SoNo\" = 2", [this] { maintenance::LinkHouseOrders(db(), "HOUSE"); }},
    };
    const QStringList before = rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        refuseUpdates(c.table, "", c.refused);
        ui::ScriptedModals none;
        EXPECT_ANY_THROW(c.run());
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(rows().join(" | ").toStdString(), before.join(" | ").toStdString());
    }
}

} // namespace
