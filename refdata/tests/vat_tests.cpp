// The VAT cache and the two rate look-ups.
#include "refforms_fixture.h"
#include "testsupport/backends.h"

#include <QComboBox>

using namespace core;
using namespace refdata;

class VatTest : public RefFormsTest {
protected:
    VatTest() : RefFormsTest(false) {}
};

using VatTestBoth = testsupport::OnBothBackends<VatTest>;
CV_BOTH_BACKENDS(VatTestBoth);

// The cache starts with T0 to T9 from the fixture's VAT table, and codes are compared without
// case. An unknown code such as X9 gives 0.
TEST_P(VatTestBoth, CacheFindsCodesWithoutCaseAndRoundsRates)
{
    EXPECT_EQ(gVATCodes[0], "T0");
    EXPECT_EQ(gVATCodes[9], "T9");
    EXPECT_DOUBLE_EQ(VATRateOf("t1"), 20);
    EXPECT_DOUBLE_EQ(VATRateOf("T5"), 5);
    EXPECT_DOUBLE_EQ(VATRateOf("X9"), 0);

    // The table is changed behind the cache, so the cached rate and the stored rate disagree until
    // LoadVATTable reads it again and rounds 17.456 to 17.46.
    db().Execute("UPDATE VAT SET VATRate = 17.456 WHERE VATCode = 'T1'");
    EXPECT_DOUBLE_EQ(VATRateOf("T1"), 20); // the cache keeps its rate until reloaded
    EXPECT_DOUBLE_EQ(GetVATRate(db(), "T1"), 17.456); // the table's rate, not rounded
    LoadVATTable(db());
    EXPECT_DOUBLE_EQ(VATRateOf("T1"), 17.46);
}

TEST_P(VatTestBoth, LoadKeepsEntriesBeyondTheRowsRead)
{
    // With the later rows deleted, LoadVATTable overwrites only the entries it reads. The planted
    // entry at index 5 stays and can still be looked up.
    db().Execute("DELETE * FROM VAT WHERE VATNo > 2");
    gVATCodes[5] = "ZZ";
    gVATRates[5] = 12;
    LoadVATTable(db());
    EXPECT_EQ(gVATCodes[1], "T1");
    EXPECT_DOUBLE_EQ(VATRateOf("zz"), 12);
}

TEST_P(VatTestBoth, GetVATRateOfEmptyUnknownOrQuotedCodeIsZero)
{
    EXPECT_DOUBLE_EQ(GetVATRate(db(), "T8"), 20);
    EXPECT_DOUBLE_EQ(GetVATRate(db(), "t8"), 20);
    EXPECT_DOUBLE_EQ(GetVATRate(db(), "Q1"), 0);
    // A code holding quotes matches no stored VATCode and gives 0.
    EXPECT_DOUBLE_EQ(GetVATRate(db(), "T1' OR '1'='1"), 0);
    // Dropping the table shows that an empty code returns 0 before any query is run.
    db().Execute("DROP TABLE VAT"); // an empty code gives 0 without reading the table
    EXPECT_DOUBLE_EQ(GetVATRate(db(), ""), 0);
}

TEST_P(VatTestBoth, FillVATComboEmptiesThenListsTheCodesInOrder)
{
    QComboBox box;
    box.addItem("old");
    FillVATCombo(db(), &box, "VATCode");
    // The earlier item "old" is gone, and exactly the ten codes are listed.
    ASSERT_EQ(box.count(), 10);
    EXPECT_EQ(box.itemText(0), "T0");
    EXPECT_EQ(box.itemText(9), "T9");
    FillVATCombo(db(), &box, "VATRate");
    // Any other column is added as text, so a rate of 20 shows as "20".
    EXPECT_EQ(box.itemText(1), "20");
}
