// The customer routines the forms call work in the company database they are given: a second
// company's rows are found and written, the program's company, holding rows of the same keys
// with other values, is neither read nor changed.
#include "customers/custdata.h"
#include "customers/sorecs.h"

#include "cust_fixture.h"

#include "testsupport/backends.h"

#include <functional>
#include <gtest/gtest.h>

using namespace customers;

namespace {

class GivenDatabaseTest : public CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        gOrderStatusList = QLatin1String(kOrderStatusList);
    }
    // A customer ACME with one delivered order, 501, of skip type 4 on lorry 2; the names, the
    // address and the balance tell the two companies apart.
    static void seed(db::Database& in, const QString& mark, double balance)
    {
        in.Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (4, ?, ?)", {mark.left(5), mark + " Skip"});
        in.Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (2, ?)", {mark.toUpper()});
        in.Execute("INSERT INTO Customers (CuRef, BName, Account, Bal) VALUES ('ACME', ?, True, ?)",
                   {mark + " Ltd", balance});
        in.Execute("INSERT INTO So (SoNo, CuRef, BName, Status, TypesNo, DLorry, DAdr, DDate, CNotes) "
                   "VALUES (501, 'ACME', ?, 15, 4, 2, ?, '01/01/2026', 'As taken')",
                   {mark + " Ltd", mark + " Road, Town, County"});
        in.Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (501, 1, 100, 20)");
    }
};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

TEST_P(GivenDatabaseTestBoth, EveryCustomerRoutineWorksInTheDatabaseItIsGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    seed(db(), "Program", 1);
    seed(d, "Other", 12.5);
    const auto programRows = [this] {
        return db().Value("SELECT CNotes FROM So WHERE SoNo = 501").toString() + "/" +
               db().Value("SELECT Count(*) FROM Customers").toString();
    };
    const QString programBefore = programRows();

    struct Case {
        const char* routine;
        std::function<QString()> run; // what it gives, or what it stored
        QString expected;
    };
    const Case cases[] = {
        {"OpenSearch",
         [&] {
             auto rs = OpenSearch(d, *CustomerSearch({"AC"}));
             return rs->Eof() ? QString("<none>") : (*rs)["BName"].toString();
         },
         "Other Ltd"},
        {"CustomerOrderLines",
         [&] {
             const auto lines = CustomerOrderLines(d, "ACME");
             return lines.empty() ? QString("<none>") : lines[0].address;
         },
         "Other Road, Town"},
        {"DeliveredSkips",
         [&] {
             const SkipsOut out = DeliveredSkips(d, 4);
             return QString::number(out.found) + ": " + (out.lines.empty() ? QString() : out.lines[0].address);
         },
         "1: Other Road, Town"},
        {"ReadOrderDetails",
         [&] {
             // The status named from the names given, not the program's.
             const auto o = ReadOrderDetails(d, "G1;G2;Given Delivered;G4;G5;G6", 501);
             return o ? QStringList{o->company, o->skipType, o->dLorry, o->balance, o->cost, o->status}.join(" | ")
                      : QString("<none>");
         },
         "Other Ltd | Other | OTHER | \u00A3 12.50 | 120.00 | Given Delivered"},
        {"UpdateOrderNotes",
         [&] {
             EXPECT_TRUE(UpdateOrderNotes(d, 501, "Gate code 1234"));
             return d.Value("SELECT CNotes FROM So WHERE SoNo = 501").toString();
         },
         "Gate code 1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.run().toStdString(), c.expected.toStdString());
    }
    EXPECT_EQ(programRows(), programBefore);
}

} // namespace
