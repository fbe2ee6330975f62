/*
 * These tests cover the product slot globals that LoadProducts, LoadDocCharge and SkipHireSlot
 * fill. Slots 0 to 9 come from Prods rows, and the document-charge and on-road slots come from
 * #Global settings. The net/VAT split depends on gPrIncVAT and on the VAT rates cached by
 * LoadVATTable. Because slots and VAT caches are process-wide, the fixture resets them before each
 * test and resets the slots again after it.
 */
#include "refdata/products.h"

#include "core/settings.h"
#include "refdata/vat.h"
#include "refdata_company.h"
#include "testsupport/backends.h"

using namespace core;
using namespace refdata;

namespace {

// The fixture sets the standard rate before caching VAT rates. It seeds ten Prods rows, where only
// ID 0 has a price and ID 1 uses a code the VAT table lacks, and it adds two skip types.
class ProductsTest : public RefdataCompanyTest {
protected:
    void SetUp() override
    {
        RefdataCompanyTest::SetUp();
        ResetProductSlots();
        gVATCodes.fill(QString());
        gVATRates.fill(0);
        // Standard rate at 17.5 %, as the worked figures are.
        db().Execute("UPDATE VAT SET VATRate = 17.5 WHERE VATCode = 'T1'");
        // The cache is filled once, so it must come after the rate update to pick up 17.5.
        LoadVATTable(db());
        // The document charge (WDC) and the on-road fee (OnRdCert) are both set to a net of 10 at
        // T1.
        SetOpt("#Global", "WDCNet", "10");
        SetOpt("#Global", "WDCVATCd", "T1");
        SetOpt("#Global", "OnRdCertNet", "10.00");
        SetOpt("#Global", "OnRdCertVATCd", "T1");
        for (int id = 0; id < 10; ++id)
            db().Execute("INSERT INTO Prods (ID, [Desc], Cost, VATCd) VALUES (?, ?, ?, ?)",
                         {id, QString("Product %1").arg(id), id == 0 ? 10.0 : 0.0, id == 1 ? "TX" : "T1"});
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, CostB, CostC, InYard, UA, AcNomCode, "
                     "DelCol, HirePrd, VATCode) VALUES (3, '8yd', '8 Yard Skip', 120, 130, 140, 6, 1.5, '4000', "
                     "'Y', 14, 'T1')");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, VATCode) "
                     "VALUES (5, 'zero', 'Zero Rated Skip', 80, 'T0')");
    }
    // Slots are reset after each test so that no values leak into other suites that share these
    // globals.
    void TearDown() override
    {
        ResetProductSlots();
        RefdataCompanyTest::TearDown();
    }
};

using ProductsTestBoth = testsupport::OnBothBackends<ProductsTest>;
CV_BOTH_BACKENDS(ProductsTestBoth);

TEST_P(ProductsTestBoth, PriceSplitFollowsPricesIncludeVat)
{
    struct Case {
        const char* incVat;
        int slot;
        double net;
        double vat;
    };
    const Case cases[] = {
        // Prices include VAT: common products and the document charge are not rounded ...
        {"1", 0, 10.0 / 1.175, 10.0 - 10.0 / 1.175},
        {"1", kDocChargeSlot, 10.0 / 1.175, 10.0 - 10.0 / 1.175},
        // ... the on-road licence fee's net is rounded to pence.
        {"1", kOnRoadFeeSlot, 8.51, 1.49},
        {"0", 0, 10.0, 1.75},
        {"0", kDocChargeSlot, 10.0, 1.75},
        {"0", kOnRoadFeeSlot, 10.0, 1.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "PrIncVAT " << c.incVat << " slot " << c.slot);
        gPrIncVAT = c.incVat;
        LoadProducts(db());
        EXPECT_NEAR(gProdNet[c.slot], c.net, 1e-9);
        EXPECT_NEAR(gProdVAT[c.slot], c.vat, 1e-9);
        EXPECT_EQ(gProdExtra[c.slot], 0.0);
    }
    // These are the same unrounded figures as decimals, checked on slot 0.
    gPrIncVAT = "1";
    LoadProducts(db());
    EXPECT_NEAR(gProdVAT[0], 1.4893617, 1e-7);
    EXPECT_NEAR(gProdNet[0], 8.5106382, 1e-7);
}

TEST_P(ProductsTestBoth, LoadProductsFillsEverySlotFromItsSource)
{
    // These presets show that loading resets the skip-hire net but leaves its VAT code alone.
    gProdVATCd[kSkipHireSlot] = "T5";
    gProdNet[kSkipHireSlot] = 99;
    LoadProducts(db());
    EXPECT_EQ(gProdDesc[0], "Product 0");
    EXPECT_EQ(gProdVATCd[0], "T1");
    EXPECT_EQ(gProdDesc[9], "Product 9");
    // A code the cache does not hold has rate 0.
    EXPECT_EQ(gProdVATCd[1], "TX");
    // With rate 0, the split gives a net of 40 and VAT of 0 whatever gPrIncVAT was left at.
    db().Execute("UPDATE Prods SET Cost = 40 WHERE ID = 1");
    LoadProducts(db());
    EXPECT_EQ(gProdNet[1], 40.0);
    EXPECT_EQ(gProdVAT[1], 0.0);

    EXPECT_EQ(gProdDesc[kDocChargeSlot], "Document Charge");
    EXPECT_EQ(gProdVATCd[kDocChargeSlot], "T1");
    EXPECT_EQ(gProdDesc[kOnRoadFeeSlot], "On Road License Fee");
    EXPECT_EQ(gProdDesc[kSkipHireSlot], "Skip Hire");
    EXPECT_EQ(gProdNet[kSkipHireSlot], 0.0);
    EXPECT_EQ(gProdVATCd[kSkipHireSlot], "T5"); // left as it was
}

// Each LoadDocCharge call rereads the settings, so changed values show up without reloading
// everything. T0 is zero-rated here.
TEST_P(ProductsTestBoth, DocChargeIsReadAfreshFromTheSettings)
{
    LoadDocCharge(db());
    EXPECT_EQ(gProdNet[kDocChargeSlot], 10.0);
    SetOpt("#Global", "WDCNet", "25.50");
    SetOpt("#Global", "WDCVATCd", "T0");
    LoadDocCharge(db());
    EXPECT_EQ(gProdNet[kDocChargeSlot], 25.5);
    EXPECT_EQ(gProdVAT[kDocChargeSlot], 0.0);
    EXPECT_EQ(gProdVATCd[kDocChargeSlot], "T0");
}

// An empty Prods table is refilled with rows 0 to 9, each T1 with no description or price, and the
// slots load those blanks.
TEST_P(ProductsTestBoth, EmptyProdsGetsTenStandardRatedRows)
{
    db().Execute("DELETE FROM Prods");
    LoadProducts(db());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Prods").toLong(), 10);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Prods WHERE VATCd = 'T1' AND ID BETWEEN 0 AND 9").toLong(), 10);
    for (int slot = 0; slot < 10; ++slot) {
        EXPECT_EQ(gProdDesc[slot], "");
        EXPECT_EQ(gProdNet[slot], 0.0);
        EXPECT_EQ(gProdVATCd[slot], "T1");
    }
}

// The band picks Cost, CostB or CostC. Lower case and empty bands fall back to band A. Exclusive
// VAT is 120 × 0.175 = 21, and an inclusive 120 gives a net rounded to 102.13.
TEST_P(ProductsTestBoth, SkipTypeRecordAndSkipHireSlotByBand)
{
    struct Case {
        const char* incVat;
        const char* band;
        double net;
        double vat;
    };
    const Case cases[] = {
        {"0", "A", 120, 21.0},
        {"0", "B", 130, 22.75},
        {"0", "C", 140, 24.5},
        {"0", "b", 120, 21.0}, // lower case prices at band A
        {"0", "", 120, 21.0},
        {"1", "A", 102.13, 120 - 102.13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.incVat << " band '" << c.band << "'");
        gPrIncVAT = c.incVat;
        const ProductSlot slot = SkipHireSlot(*FindSkipType(db(), 3), c.band, LoadedVATRates());
        EXPECT_EQ(slot.desc, "8 Yard Skip");
        EXPECT_EQ(slot.vatCd, "T1");
        EXPECT_NEAR(slot.net, c.net, 1e-9);
        EXPECT_NEAR(slot.vat, c.vat, 1e-9);
        EXPECT_EQ(slot.extra, 0.0);
    }
    ASSERT_TRUE(FindSkipType(db(), 3));
    const SkipType t = *FindSkipType(db(), 3);
    EXPECT_EQ(t.typesNo, 3);
    EXPECT_EQ(t.desc, "8yd");
    EXPECT_EQ(t.description, "8 Yard Skip");
    EXPECT_EQ(t.cost, 120);
    EXPECT_EQ(t.costB, 130);
    EXPECT_EQ(t.costC, 140);
    EXPECT_EQ(t.inYard, 6);
    EXPECT_EQ(t.onRoad, 0);
    EXPECT_EQ(t.offRoad, 0);
    EXPECT_EQ(t.ua, 1.5);
    EXPECT_EQ(t.acNomCode, "4000");
    EXPECT_EQ(t.delCol, "Y");
    EXPECT_EQ(t.addTipChrg, "");
    EXPECT_EQ(t.hirePrd, "14");
    EXPECT_EQ(t.vatCode, "T1");
    EXPECT_EQ(t.addOnA + t.addOnB + t.addOnC, 0) << "no column holds the add-ons";
}

// A zero-rated skip keeps its 80 as the net, because dividing by 1.00 changes nothing.
TEST_P(ProductsTestBoth, ZeroRatedSkipKeepsItsPriceWhateverPricesIncludeVat)
{
    for (const char* incVat : {"0", "1"}) {
        gPrIncVAT = incVat;
        const ProductSlot slot = SkipHireSlot(*FindSkipType(db(), 5), "A", LoadedVATRates());
        EXPECT_EQ(slot.net, 80.0);
        EXPECT_EQ(slot.vat, 0.0);
    }
}

// FindSkipType returns an empty optional for a missing number. NotFound() supplies the placeholder
// record, which prices at zero with no VAT code.
TEST_P(ProductsTestBoth, MissingSkipTypeGivesTheNotFoundRecord)
{
    const SkipType t = SkipType::NotFound();
    EXPECT_EQ(t.typesNo, 0);
    EXPECT_EQ(t.desc, "Non");
    EXPECT_EQ(t.description, "Not Found");
    EXPECT_EQ(t.delCol, "0");
    EXPECT_EQ(t.cost + t.costB + t.costC + t.inYard + t.onRoad + t.offRoad + t.ua + t.addOnA, 0);
    EXPECT_EQ(t.acNomCode + t.addTipChrg + t.hirePrd + t.vatCode, "");
    EXPECT_FALSE(FindSkipType(db(), 77));
    ASSERT_TRUE(FindSkipType(db(), 3));
    EXPECT_EQ(FindSkipType(db(), 3)->Price("C"), 140);
    const ProductSlot slot = SkipHireSlot(t, "A", LoadedVATRates());
    EXPECT_EQ(slot.desc, "Not Found");
    EXPECT_EQ(slot.vatCd, "");
    EXPECT_EQ(slot.net, 0.0);
    EXPECT_EQ(slot.vat, 0.0);
}

// The text is the type's description, then "Cost:", then a pound sign and two decimals. An unknown
// type gives an empty string.
TEST_P(ProductsTestBoth, TypeCostTextShowsCurrency)
{
    EXPECT_EQ(TypeCostText(db(), 3), QString::fromUtf8("8 Yard Skip Cost: £120.00"));
    EXPECT_EQ(TypeCostText(db(), 77), "");
}

// ProductSlotOf maps digits 1 to 9 to slots 0 to 8, and A, D, O and S to slots 9 to 12. Any other
// text, including an empty string or two digits, gives -1.
TEST(ProductSlots, CodeToSlot)
{
    const std::pair<const char*, int> cases[] = {
        {"1", 0}, {"9", 8}, {"A", 9}, {"D", 10}, {"O", 11}, {"S", 12}, {"F", -1}, {"", -1}, {"12", -1}};
    for (const auto& [code, slot] : cases)
        EXPECT_EQ(ProductSlotOf(code), slot) << code;
}

} // namespace
