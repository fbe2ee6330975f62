#include "weighbridge/tariff.h"

#include "wb_fixture.h"
#include "testsupport/backends.h"
#include "testsupport/coverage.h"

using namespace weighbridge;

namespace {

class TariffTest : public WeighbridgeTest {
protected:
    // A tariff row; band values as {min, roundD, incr, roundU, proRata} for A, B and C.
    int32_t addTariff(const QString& vCd, double dChrg, const QString& dVCd, std::array<TariffBand, 3> bands,
                      const QString& desc = "Mixed waste", const QString& dDesc = "Transfer note")
    {
        auto rs = db().OpenRecordset("SELECT * FROM TippChrg WHERE ID = 0");
        rs->AddNew();
        (*rs)["Ref"] = QString("T");
        (*rs)["EEC"] = QString("170904");
        (*rs)["Desc"] = desc;
        (*rs)["VCd"] = vCd;
        (*rs)["DChrg"] = dChrg;
        (*rs)["DVCd"] = dVCd;
        (*rs)["DDesc"] = dDesc;
        const char* letters[] = {"A", "B", "C"};
        for (int b = 0; b < 3; ++b) {
            const QString s = QString("S") + letters[b];
            (*rs)[s + "MinChrg"] = bands[size_t(b)].minChrg;
            (*rs)[s + "RoundD"] = bands[size_t(b)].roundD;
            (*rs)[s + "WtIncr"] = bands[size_t(b)].wtIncr;
            (*rs)[s + "RoundU"] = bands[size_t(b)].roundU;
            (*rs)[s + "ProRata"] = bands[size_t(b)].proRata;
        }
        rs->Update();
        rs->SetBookmark(rs->LastModified());
        return int32_t((*rs)["ID"].toLong());
    }

    static QString firstNine(const QString& result) { return result.section(';', 0, 8); }
};

using TariffTestBoth = testsupport::OnBothBackends<TariffTest>;
CV_BOTH_BACKENDS(TariffTestBoth);

// The worked examples: band A rounds up from 800 kg, drops up to 100 kg, goes in 50 kg steps,
// at least 40.00, 55.00 a tonne, both VAT codes 20 %, document charge 10.00.
TEST_P(TariffTestBoth, WorkedExamplesOfBandA)
{
    const int32_t id = addTariff("T1", 10, "T1", {TariffBand{40, 100, 50, 800, 55}, TariffBand{}, TariffBand{}});
    const int32_t plain = addTariff("T1", 0, "T1", {TariffBand{0, 0, 0, 0, 55}, TariffBand{}, TariffBand{}});
    struct Case {
        int32_t tariff;
        int32_t kg;
        const char* fields; // 0 to 8
    };
    const Case cases[] = {
        {id, 2830, "210;165;T1;20;33;10;T1;20;2"}, // 830 rounds up
        {id, 2800, "210;165;T1;20;33;10;T1;20;2"}, // at the round-up threshold
        {id, 2100, "144;110;T1;20;22;10;T1;20;2"}, // at the round-down threshold
        {id, 2130, "153.9;118.25;T1;20;23.65;10;T1;20;2"}, // 130 raised to 150
        {id, 990, "78;55;T1;20;11;10;T1;20;2"},
        {id, 300, "60;40;T1;20;8;10;T1;20;2"}, // below the minimum
        {id, 0, "60;40;T1;20;8;10;T1;20;2"}, // the minimum applies without weight
        {id, -50, "60;40;T1;20;8;10;T1;20;2"},
        {plain, 2130, "140.58;117.15;T1;20;23.43;0;T1;20;0"},
    };
    for (const Case& c : cases) {
        const QString result = CalcTippingCharge(db(), refdata::LoadedVATRates(), int16_t(c.tariff), "A", c.kg);
        EXPECT_EQ(firstNine(result), c.fields) << c.kg;
        EXPECT_EQ(result.section(';', 9), "Transfer note;Mixed waste") << c.kg;
    }
}

// The band rules by themselves, at 1000.00 a tonne so the charge reads as chargeable kg.
TEST_P(TariffTestBoth, BandRoundingIncrementAndMinimum)
{
    struct Case {
        TariffBand band; // min, roundD, incr, roundU, rate
        int32_t kg;
        double charge;
    };
    const Case cases[] = {
        {{0, 200, 0, 700, 1000}, 5730, 6000},
        {{0, 200, 0, 700, 1000}, 5150, 5000},
        {{0, 200, 0, 700, 1000}, 5700, 6000}, // at the round-up threshold
        {{0, 200, 0, 700, 1000}, 5200, 5000}, // at the round-down threshold
        {{0, 200, 0, 700, 1000}, 5450, 5450},
        {{0, 200, 250, 700, 1000}, 5450, 5500},
        {{0, 500, 0, 300, 1000}, 5400, 6000}, // rounding up wins
        {{0, 0, 500, 0, 1000}, 2050, 2500}, // an increment above the remainder
        {{0, 0, 100, 0, 1000}, 990, 1000}, // raised to a whole tonne, kept
        {{0, 0, 1, 0, 1000}, 2345, 2345}, // an increment of 1 changes nothing
        {{0, 300, 0, 0, 1000}, 250, 0}, // dropped below a tonne
        {{25, 300, 0, 0, 1000}, 250, 25}, // then the minimum
        {{25, 0, 0, 0, 1000}, 25, 25}, // exactly the minimum stays
        {{40, 0, 0, 0, 0}, 7300, 40}, // no rate: the minimum
        {{0, 0, 0, 0, 80}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BandCharge(c.band, c.kg), c.charge)
            << c.kg << " min " << c.band.minChrg << " D " << c.band.roundD << " I " << c.band.wtIncr << " U "
            << c.band.roundU;
}

TEST_P(TariffTestBoth, BandLetterVatCodesAndDescriptions)
{
    // 2340 kg, band A: 100 kg steps, at least 50.00, 80.00 a tonne; the document charge under
    // a zero-rated code. B and C priced apart so the pick shows.
    const int32_t id = addTariff("T1", 10, "T0",
                                 {TariffBand{50, 0, 100, 0, 80}, TariffBand{0, 0, 0, 0, 100}, TariffBand{0, 0, 0, 0, 200}},
                                 "Soil; stones", "Note;copy");
    struct Case {
        const char* band;
        const char* fields;
    };
    const Case cases[] = {
        {"A", "240.4;192;T1;20;38.4;10;T0;0;0"},
        {"B", "290.8;234;T1;20;46.8;10;T0;0;0"},
        {"C", "571.6;468;T1;20;93.6;10;T0;0;0"},
        {"b", "240.4;192;T1;20;38.4;10;T0;0;0"}, // lower case: band A
        {"X", "240.4;192;T1;20;38.4;10;T0;0;0"},
        {"", "10;0;T1;20;0;10;T0;0;0"}, // no band: no weight charge, the document charge stays
        {"BC", "10;0;T1;20;0;10;T0;0;0"},
    };
    for (const Case& c : cases) {
        const QString result = CalcTippingCharge(db(), refdata::LoadedVATRates(), int16_t(id), c.band, 2340);
        EXPECT_EQ(firstNine(result), c.fields) << c.band;
        // A ";" in a description does not add fields.
        EXPECT_EQ(result.count(';'), 10) << c.band;
        EXPECT_EQ(TariffResultField(result, 9), "Note,copy");
        EXPECT_EQ(TariffResultField(result, 10), "Soil, stones");
    }

    // A code not in the VAT table: rate and VAT 0, the code still in its field.
    db().Execute("UPDATE TippChrg SET VCd = 'ZZ', DVCd = 't1', [Desc] = Null, DDesc = Null WHERE ID = ?", {id});
    const QString result = CalcTippingCharge(db(), refdata::LoadedVATRates(), int16_t(id), "A", 2340);
    EXPECT_EQ(result, "204;192;ZZ;0;0;10;t1;20;2;;");
    EXPECT_EQ(TariffResultField(result, 10), "");

    // The VAT rate comes from the VAT table as loaded.
    db().Execute("UPDATE VAT SET VATRate = 17.5 WHERE VATCode = 'T1'");
    refdata::LoadVATTable(db());
    EXPECT_EQ(firstNine(CalcTippingCharge(db(), refdata::LoadedVATRates(), int16_t(id), "A", 2340)), "203.75;192;ZZ;0;0;10;t1;17.5;1.75");
}

TEST_P(TariffTestBoth, MissingTariffsAndFieldsOutOfRange)
{
    EXPECT_EQ(CalcTippingCharge(db(), refdata::LoadedVATRates(), 999, "A", 1000), "");
    EXPECT_FALSE(CalcTariffCharge(db(), refdata::LoadedVATRates(), 999, "A", 1000).has_value());
    EXPECT_EQ(GetTippChrgWaste(db(), 999), "~~");

    const QString result = "210;165;T1;20;33;10;T1;20;2;Doc;Waste";
    EXPECT_EQ(TariffResultField(result, 0), "210");
    EXPECT_EQ(TariffResultField(result, 10), "Waste");
    EXPECT_THROW(TariffResultField(result, 11), std::out_of_range);
    EXPECT_THROW(TariffResultField(result, -1), std::out_of_range);
    EXPECT_THROW(TariffResultField("", 0), std::out_of_range);
    EXPECT_THROW(TariffResultField("1;2;3", 1), std::out_of_range);
}

// Every column of TippChrg is the tariff's or one band's, declared once; a tariff saved comes back
// as it went, its codes in upper case and its texts cut to their columns.
TEST_P(TariffTestBoth, ATariffGoesInAndComesBackThroughItsDeclaration)
{
    QStringList declared = core::DeclaredColumns(TariffColumns());
    for (int b = 0; b < 3; ++b)
        declared += core::DeclaredColumns(TariffBandColumns(b));
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "TippChrg", declared, TariffUnboundColumns()), QStringList());

    Tariff t;
    t.ref = "wood";
    t.eec = "170201";
    t.desc = QString(300, QLatin1Char('w'));
    t.hazardous = true;
    t.vCd = "t1";
    t.vRate = 20;
    t.dChrg = 12.5;
    t.dVCd = "t0";
    t.dDesc = "Transfer note";
    t.bands = {TariffBand{40, 100, 50, 800, 55}, TariffBand{45, 0, 0, 0, 60}, TariffBand{0, 10, 20, 30, 1234.5}};
    const TariffSave saved = SaveTariff(db(), "STN1", t);
    ASSERT_EQ(saved.outcome, TariffSaved::Saved);
    const int32_t id = saved.id;
    const auto back = LoadTariff(db(), id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, id);
    EXPECT_EQ(QStringList({back->ref, back->eec, back->vCd, back->dVCd, back->dDesc}),
              QStringList({"WOOD", "170201", "T1", "T0", "Transfer note"}));
    EXPECT_EQ(back->desc, QString(255, QLatin1Char('w')));
    EXPECT_TRUE(back->hazardous);
    EXPECT_EQ(std::vector<double>({back->vRate, back->dChrg, back->dVRate}), std::vector<double>({20, 12.5, 0}));
    for (size_t b = 0; b < 3; ++b) {
        const TariffBand& in = t.bands[b];
        const TariffBand& out = back->bands[b];
        EXPECT_EQ(std::vector<double>({out.minChrg, double(out.roundD), double(out.wtIncr), double(out.roundU), out.proRata}),
                  std::vector<double>({in.minChrg, double(in.roundD), double(in.wtIncr), double(in.roundU), in.proRata}))
            << "band " << b;
    }
    EXPECT_EQ(scalar("SELECT Haz FROM TippChrg WHERE ID = ?", {id}).toString(), "Y");
}

TEST_P(TariffTestBoth, TariffWasteComesFromTheWasteList)
{
    db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (1, '170904', 'Mixed construction', '')");
    db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (2, '170605', 'Asbestos', 'Y')");
    const int32_t mixed = addTariff("T1", 0, "T1", {});
    const int32_t asbestos = addTariff("T1", 0, "T1", {});
    const int32_t unknown = addTariff("T1", 0, "T1", {});
    db().Execute("UPDATE TippChrg SET EEC = '170605' WHERE ID = ?", {asbestos});
    db().Execute("UPDATE TippChrg SET EEC = '999999' WHERE ID = ?", {unknown});
    EXPECT_EQ(GetTippChrgWaste(db(), int16_t(mixed)), "170904~~Mixed construction");
    EXPECT_EQ(GetTippChrgWaste(db(), int16_t(asbestos)), "170605~Y~Asbestos");
    EXPECT_EQ(GetTippChrgWaste(db(), int16_t(unknown)), "~~");
}

} // namespace
