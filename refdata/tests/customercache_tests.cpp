/*
 * Tests the customer cache and its single-value lookups against three seeded customers. ACME has a
 * padded name and most fields set, O'BRIEN has a quote in its reference, and BETA has a NULL
 * balance. LoadCustomerRecord fills gCustomer, which CustomerField reads by exact column name.
 * SetUp resets gCustomer so that no load from another test carries over.
 */
#include "refdata/customercache.h"

#include "refdata_company.h"
#include "testsupport/backends.h"

#include <QComboBox>

using namespace core;
using namespace refdata;

namespace {

class CustomerCacheTest : public RefdataCompanyTest {
protected:
    void SetUp() override
    {
        RefdataCompanyTest::SetUp();
        gCustomer = Customer();
        db().Execute("INSERT INTO Customers (CustomersNo, CuRef, BName, BContact, BPc, Bal, Account, OnHold, "
                     "CreditLimit, PymType, DPc, DiffDel) VALUES (11, 'ACME', '  Acme Builders   ', 'Jo Smith', "
                     "'ME1 2AB', 100, True, False, '500', 4, 'TN1 1AA', True)");
        db().Execute("INSERT INTO Customers (CustomersNo, CuRef, BName, Bal, Account) "
                     "VALUES (12, 'O''BRIEN', 'O''Brien Ltd', 20.25, False)");
        // BETA's NULL balance is what AdjustBalanceAddsInTheDatabase relies on to show an empty
        // balance being treated as 0.
        db().Execute("INSERT INTO Customers (CustomersNo, CuRef, BName, Bal) VALUES (13, 'BETA', 'Beta', NULL)");
    }
    double bal(int customersNo)
    {
        return scalar("SELECT Bal FROM Customers WHERE CustomersNo = ?", {customersNo}).toDouble();
    }
};

using CustomerCacheTestBoth = testsupport::OnBothBackends<CustomerCacheTest>;
CV_BOTH_BACKENDS(CustomerCacheTestBoth);

TEST_P(CustomerCacheTestBoth, LoadCachesTrimmedFieldsByColumnName)
{
    ASSERT_TRUE(LoadCustomerRecord(db(), "ACME"));
    const std::pair<const char*, const char*> fields[] = {
        {"CustomersNo", "11"},
        {"CuRef", "ACME"},
        {"BName", "Acme Builders"},
        {"BContact", "Jo Smith"},
        {"BPC", "ME1 2AB"},
        {"Bal", "100"},
        {"Account", "True"},
        {"OnHold", "False"},
        {"CreditLimit", "500"},
        {"PymType", "4"},
        {"DPC", "TN1 1AA"},
        {"DiffDel", "True"},
        {"BNotes", ""},
        {"BAdr1", ""},
    };
    // Values come back as text: BName loses its padding, booleans read "True" or "False", and
    // columns never set read as empty strings.
    for (const auto& [name, value] : fields)
        EXPECT_EQ(CustomerField(name), value) << name;
    EXPECT_EQ(gCustomer.bName, "Acme Builders");
    EXPECT_EQ(gCustomer.creditLimit, "500");
    ASSERT_EQ(CustomerColumns().size(), 46u);
    EXPECT_EQ(QString(CustomerColumns()[45].column), "DiffDel");
}

TEST_P(CustomerCacheTestBoth, UnknownNamesAreUndefinedAndNamesMatchExactly)
{
    ASSERT_TRUE(LoadCustomerRecord(db(), "ACME"));
    EXPECT_EQ(CustomerField("bname"), "bname - Undefined");
    EXPECT_EQ(CustomerField("Email"), "Email - Undefined");
    EXPECT_EQ(CustomerField("BPc"), "BPc - Undefined"); // the cache spells it BPC
}

TEST_P(CustomerCacheTestBoth, MissingCustomerEmptiesTheCacheAndCacheKeepsLastLoad)
{
    ASSERT_TRUE(LoadCustomerRecord(db(), "ACME"));
    db().Execute("UPDATE Customers SET BName = 'Renamed' WHERE CuRef = 'ACME'");
    // The cache is a copy taken at load time, so a later change in the table is not seen until the
    // next load.
    EXPECT_EQ(CustomerField("BName"), "Acme Builders");

    EXPECT_FALSE(LoadCustomerRecord(db(), "NOBODY"));
    // A failed load returns false and blanks every cached column rather than keeping ACME's
    // values.
    EXPECT_EQ(CustomerField("BName"), "");
    for (const auto& c : CustomerColumns())
        EXPECT_EQ(CustomerField(c.column), "") << c.column;

    ASSERT_TRUE(LoadCustomerRecord(db(), "O'BRIEN")); // a quote in the reference is just a character
    EXPECT_EQ(CustomerField("BName"), "O'Brien Ltd");
}

TEST_P(CustomerCacheTestBoth, SingleValueLookUps)
{
    EXPECT_TRUE(GetCustomerAccount(db(), "ACME"));
    EXPECT_FALSE(GetCustomerAccount(db(), "O'BRIEN"));
    // For an unknown or empty reference, GetCustomerAccount gives false, GetCustomerNo gives 0 and
    // GetCustBal gives 0.0. GetCustomerRef gives an empty string for the numbers 99, 0 and -11.
    EXPECT_FALSE(GetCustomerAccount(db(), "NOBODY"));
    EXPECT_FALSE(GetCustomerAccount(db(), ""));

    EXPECT_EQ(GetCustomerNo(db(), "O'BRIEN"), 12);
    EXPECT_EQ(GetCustomerNo(db(), "acme"), 11); // references match without case, as the database compares
    EXPECT_EQ(GetCustomerNo(db(), "NOBODY"), 0);
    EXPECT_EQ(GetCustomerNo(db(), ""), 0);

    EXPECT_EQ(GetCustBal(db(), "O'BRIEN"), 20.25);
    EXPECT_EQ(GetCustBal(db(), "NOBODY"), 0.0);
    EXPECT_EQ(GetCustBal(db(), ""), 0.0);

    EXPECT_EQ(GetCustomerRef(db(), 12), "O'BRIEN");
    EXPECT_EQ(GetCustomerRef(db(), 99), "");
    EXPECT_EQ(GetCustomerRef(db(), 0), "");
    EXPECT_EQ(GetCustomerRef(db(), -11), "");
}

TEST_P(CustomerCacheTestBoth, AdjustBalanceAddsInTheDatabase)
{
    AdjustCustomerBalance(db(), "ACME", -12.5);
    // 100 plus -12.5 gives 87.5. The change is made in the table and is read back through bal().
    EXPECT_EQ(bal(11), 87.5);
    AdjustCustomerBalance(db(), "BETA", 5); // an empty balance counts as 0
    EXPECT_EQ(bal(13), 5.0);
    AdjustCustomerBalance(db(), "NOBODY", 40);
    // An unknown reference adds no row and changes no other customer's balance.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Customers").toLong(), 3);
    EXPECT_EQ(bal(12), 20.25);
}

TEST_P(CustomerCacheTestBoth, DuplicateReferenceUsesTheFirstRowOnly)
{
    db().Execute("INSERT INTO Customers (CustomersNo, CuRef, BName, Bal) VALUES (14, 'ACME', 'Second Acme', 1)");
    AdjustCustomerBalance(db(), "ACME", 10);
    // With two ACME rows, only row 11 gets the 10 (100 becomes 110) and row 14 keeps 1.
    // GetCustomerNo and LoadCustomerRecord also pick row 11.
    EXPECT_EQ(bal(11), 110.0);
    EXPECT_EQ(bal(14), 1.0);
    EXPECT_EQ(GetCustomerNo(db(), "ACME"), 11);
    ASSERT_TRUE(LoadCustomerRecord(db(), "ACME"));
    EXPECT_EQ(CustomerField("BName"), "Acme Builders");
}

TEST_P(CustomerCacheTestBoth, ListCustomerRefsReplacesTheListInReferenceOrder)
{
    QComboBox combo;
    combo.addItem("stale");
    ListCustomerRefs(db(), nullptr, &combo, true);
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    // The stale item is gone, and the references come back sorted, with O'BRIEN after BETA.
    EXPECT_EQ(items, (QStringList{"ACME", "BETA", "O'BRIEN"}));
}

} // namespace
