/*
 * Checks the skip tab's waste lines on both database backends. It covers the split of the net
 * weight across the main waste and two extra lines, the checks on typed weights and shares,
 * waste-code look-ups, and the lists the tab loads. The fixture seeds three waste codes, saves a
 * readable picture for note 5 only, and clears weighbridge::gWasteItems before and after each
 * test, since the look-ups must leave it alone. Each look-up is also run against a second
 * company's database to show it reads only the one it is given.
 */
#include "sales/wastelines.h"

#include "rules_fixture.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"
#include "weighbridge/waste.h"

#include <QDir>
#include <QImage>

using namespace sales;

namespace {

class WasteLinesTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Cleared so no value from another test carries in.
        weighbridge::gWasteItems = {};
        // 170101 has no note, AB01X is hazardous with note 5, and 170102 has note 7, for which no
        // picture is made.
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, NoteID) VALUES (1, '170101', 'Concrete', True, '', 0)");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, NoteID) VALUES (2, 'AB01X', 'Asbestos', True, 'Y', 5)");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, NoteID) VALUES (3, '170102', 'Bricks', True, '', 7)");
        // A note picture for note 5 only.
        QDir(core::gAppPath).mkpath("i");
        // A real image is saved, since the note picture is taken only when the file can be read as
        // one.
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        ASSERT_TRUE(img.save(core::gAppPath + "i/5.jpg", "JPG"));
    }
    void TearDown() override
    {
        weighbridge::gWasteItems = {};
        RulesTest::TearDown();
    }
};

using WasteLinesTestBoth = testsupport::OnBothBackends<WasteLinesTest>;
CV_BOTH_BACKENDS(WasteLinesTestBoth);

// Net weight is the difference of the laden and tare weights in either order, and each extra share
// takes that percentage of it, rounded half to even. 10% of 1,005 is 100.5, giving 100, and 10% of
// 1,015 is 101.5, giving 102, so the main line gets 905 and 913. Shares are cut to whole numbers
// and to 100 in all, with the third giving way. Unless both weights are above zero, every weight
// box is emptied and the shares stay as typed.
TEST_P(WasteLinesTestBoth, WeightSplit)
{
    struct Case {
        const char *laden, *tare, *p2, *p3;
        const char *p2After, *p3After, *main, *w2, *w3, *total;
    };
    const Case cases[] = {
        {"7,500", "3,000", "", "", "0", "0", "4,500", "", "", "4,500"},
        {"3000", "7500", "", "", "0", "0", "4,500", "", "", "4,500"}, // either order
        {"2005", "1000", "10", "", "10", "0", "905", "100", "", "1,005"}, // 100.5 to the even 100
        {"2015", "1000", "10", "", "10", "0", "913", "102", "", "1,015"}, // 101.5 to the even 102
        {"2000", "1000", "70", "50", "70", "30", "", "700", "300", "1,000"},
        {"2000", "1000", "150", "5", "100", "0", "", "1,000", "", "1,000"},
        {"2000", "1000", "12.7", "", "12", "0", "880", "120", "", "1,000"},
        {"", "1000", "abc", "12.7", "abc", "12.7", "", "", "", ""}, // no laden weight: boxes left
        {"0", "1000", "10", "", "10", "", "", "", "", ""},
        {"2000", "1000", "abc", "10", "abc", "10", "900", "", "100", "1,000"}, // not a number: left to mend
        {"1000", "1000", "10", "", "10", "0", "", "", "", ""},
    };
    // Boxes are compared as the text they show: weights with thousands separators, shares as whole
    // numbers.
    auto weight = [](const core::NumberBox& w) { return core::BoxText(w, kWeightBox); };
    auto share = [](const core::NumberBox& p) { return core::BoxText(p, kShareBox); };
    for (const Case& c : cases) {
        OrderScreen s;
        s.txtSLaidenWeight = WeightOf(c.laden);
        s.txtSTareWeight = WeightOf(c.tare);
        s.txtSW2Per = ShareOf(c.p2);
        s.txtSW3Per = ShareOf(c.p3);
        SplitWasteWeights(s);
        SCOPED_TRACE(std::string(c.laden) + " " + c.tare + " " + c.p2 + " " + c.p3);
        EXPECT_EQ(share(s.txtSW2Per), c.p2After);
        EXPECT_EQ(share(s.txtSW3Per), c.p3After);
        EXPECT_EQ(weight(s.txtSWasteWt), c.main);
        EXPECT_EQ(weight(s.txtSW2Kg), c.w2);
        EXPECT_EQ(weight(s.txtSW3Kg), c.w3);
        EXPECT_EQ(weight(s.txtSWTot), c.total);
        // Run again on what was written: nothing more changes.
        OrderScreen again = s;
        SplitWasteWeights(again);
        EXPECT_TRUE(again == s);
    }
}

// A weight is whole kilograms, either plain digits up to nine or comma-separated groups of three,
// with spaces round it allowed. A share is a whole number up to 100. Empty text raises no problem.
TEST_P(WasteLinesTestBoth, TypedWeightsAndPercentages)
{
    for (const char* ok : {"", "7500", "7,500", " 12 ", "1,200,000"})
        EXPECT_EQ(WeightInputProblem(ok), "") << ok;
    for (const char* bad : {"7.5t", "abc", "1,20", "-5", "12.5"})
        EXPECT_EQ(WeightInputProblem(bad), QString("'") + bad + "' is not a weight, please enter whole kilograms such as 7500 !") << bad;
    for (const char* ok : {"", "0", "10", "100"})
        EXPECT_EQ(PercentInputProblem(ok), "") << ok;
    for (const char* bad : {"101", "ten", "12.7", "-3"})
        EXPECT_EQ(PercentInputProblem(bad), QString("'") + bad + "' is not a percentage, please enter a whole number from 1 to 99 !") << bad;
}

TEST_P(WasteLinesTestBoth, WasteCodeShown)
{
    struct Case {
        int line;
        const char* typed;
        bool found;
        const char *code, *desc, *tip, *note;
    };
    const Case cases[] = {
        {0, "170101", true, "170101", "Concrete", "Concrete", ""},
        {1, " ab01x ", true, "AB01X", "Asbestos", "Asbestos", "5"}, // stored spelling; note picture there
        {2, "170102", true, "170102", "Bricks", "Bricks", ""}, // note 7 has no picture: hidden
        {2, "999999", false, "999999", "", "999999 - Not Defined !", ""},
        {1, "", false, "", "", "Waste 2", ""},
        {2, "  ", false, "  ", "", "Waste 3", ""},
        {0, "999999", false, "999999", "", "", ""},
    };
    for (const Case& c : cases) {
        OrderScreen s;
        s.cboSW[c.line] = c.typed;
        // A stale description, to show that it is replaced or cleared.
        s.wasteDesc[c.line] = "previous description";
        // Set before each look-up so the check below shows it was not touched.
        weighbridge::gWasteItems = {"the weighbridge's own", "", ""};
        const WasteCodeShown r = ShowWasteCode(db(), s, c.line);
        SCOPED_TRACE(std::string(c.typed) + " on line " + std::to_string(c.line));
        EXPECT_EQ(r.found, c.found);
        EXPECT_EQ(s.cboSW[c.line], c.code);
        EXPECT_EQ(s.wasteDesc[c.line], c.desc); // never a placeholder
        EXPECT_EQ(r.tip, c.tip);
        EXPECT_EQ(r.noteID, c.note);
        EXPECT_EQ(r.notePicture.isEmpty(), QString(c.note).isEmpty());
        // The weighbridge entry's waste item records stay its own.
        EXPECT_EQ(weighbridge::gWasteItems, (std::array<QString, 3>{"the weighbridge's own", "", ""}));
    }
}

// Taking a code from the search list fills the first empty line with it and the list's
// description. On lines after the first, the tip is the description padded with spaces and marked
// HAZARDOUS when the flag is Y. With all three lines full, nothing changes and the line is -1.
TEST_P(WasteLinesTestBoth, CodeTakenFromTheSearchList)
{
    OrderScreen s;
    s.cboSW[0] = "170101";
    WastePick p = TakeWasteCode(db(), s, "AB01X", "Y", "Asbestos");
    EXPECT_EQ(p.line, 1);
    EXPECT_TRUE(p.hazardous);
    EXPECT_EQ(p.tip, " HAZARDOUS: Asbestos ");
    EXPECT_EQ(p.shown.noteID, "5");
    EXPECT_EQ(s.cboSW[1], "AB01X");
    EXPECT_EQ(s.wasteDesc[1], "Asbestos");

    p = TakeWasteCode(db(), s, "170102", "", "Bricks");
    EXPECT_EQ(p.line, 2);
    EXPECT_FALSE(p.hazardous);
    EXPECT_EQ(p.tip, " Bricks ");

    p = TakeWasteCode(db(), s, "170101", "", "Concrete");
    EXPECT_EQ(p.line, -1);
    EXPECT_EQ(s.cboSW[2], "170102");

    // On the first line no tip is given.
    OrderScreen first;
    p = TakeWasteCode(db(), first, "170101", "", "Concrete");
    EXPECT_EQ(p.line, 0);
    EXPECT_EQ(first.wasteDesc[0], "Concrete");
    EXPECT_EQ(p.tip, "");
}

// Transfer codes come distinct and sorted. Skip stock rows come in TypesNo order, keyed by the
// number and S, with a zero count shown empty and a negative kept. A lorry's tares are listed in
// Ref order.
TEST_P(WasteLinesTestBoth, ListsOfTheSkipTab)
{
    for (const char* code : {"170102", "150101", "170102", "170101"})
        db().Execute("INSERT INTO WasteTxfr (EEC) VALUES (?)", {code});
    EXPECT_EQ(LoadTransferWasteCodes(db()), QStringList({"150101", "170101", "170102"}));

    db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad) VALUES (4, '8yd', 0, 3, -1)");
    db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad) VALUES (2, '4yd', 5, 0, 0)");
    const auto stock = LoadSkipStock(db());
    ASSERT_EQ(stock.size(), 2u);
    EXPECT_EQ(stock[0].key, "2S");
    EXPECT_EQ(stock[0].skip, "4yd");
    EXPECT_EQ(stock[0].inYard + "|" + stock[0].onRoad + "|" + stock[0].offRoad, "5||");
    EXPECT_EQ(stock[1].inYard + "|" + stock[1].onRoad + "|" + stock[1].offRoad, "|3|-1");

    db().Execute("INSERT INTO TareWeights (Ref, [Desc], Lorry, Weight) VALUES ('T2', 'Big hook', 'AB12 CDE', 9000)");
    db().Execute("INSERT INTO TareWeights (Ref, [Desc], Lorry, Weight) VALUES ('T1', 'Small hook', 'AB12 CDE', 7000)");
    const QStringList tares = cboSColLorry_Click(db(), "AB12 CDE");
    // Each tare item is the Ref followed by 20 spaces, then the description and weight separated
    // by semicolons.
    EXPECT_EQ(tares, QStringList({"T1                    ;Small hook;7000", "T2                    ;Big hook;9000"}));
    EXPECT_TRUE(cboSColLorry_Click(db(), "NONE").isEmpty());

    OrderScreen s;
    s.txtSLaidenWeight = WeightOf("12000");
    s.cboTareW = tares[1];
    // Choosing a tare fills its description and weight and reruns the split: 12,000 laden less
    // 9,000 tare is 3,000.
    cboTareW_Click(db(), s);
    EXPECT_EQ(s.txtSTWDesc, "Big hook");
    EXPECT_EQ(core::BoxText(s.txtSTareWeight, kWeightBox), "9000"); // as stored
    EXPECT_EQ(core::BoxText(s.txtSWTot, kWeightBox), "3,000");
    // A choice that matches no tare leaves the boxes as they were.
    s.cboTareW = "nothing";
    cboTareW_Click(db(), s);
    EXPECT_EQ(s.txtSTWDesc, "Big hook");

    db().Execute("INSERT INTO DisposalSites (DisposalSite, LicenseNo) VALUES ('North Tip', 'EA123')");
    s.cboSDispSite = "North Tip";
    cboSDispSite_Click(db(), s);
    EXPECT_EQ(s.lblLicenseNo, "EA123");
    // An unknown site keeps the licence number shown before.
    s.cboSDispSite = "Elsewhere";
    cboSDispSite_Click(db(), s);
    EXPECT_EQ(s.lblLicenseNo, "EA123");
}

TEST_P(WasteLinesTestBoth, EveryLookUpReadsTheDatabaseItIsGiven)
{
    // Another company whose lists differ from the program's: each look-up answers from it.
    testsupport::TempCompany other;
    db::Database& d = other.db();
    d.Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, NoteID) VALUES (1, '170101', 'Hardcore', True, '', 0)");
    d.Execute("INSERT INTO WasteTxfr (EEC) VALUES ('200301')");
    d.Execute("DELETE FROM Types");
    d.Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad) VALUES (9, '12yd', 2, 0, 0)");
    d.Execute("INSERT INTO TareWeights (Ref, [Desc], Lorry, Weight) VALUES ('T9', 'Other hook', 'AB12 CDE', 8000)");
    d.Execute("INSERT INTO DisposalSites (DisposalSite, LicenseNo) VALUES ('North Tip', 'EA999')");
    // The program's company is given rows that differ, so an answer taken from it would fail the
    // checks.
    db().Execute("INSERT INTO WasteTxfr (EEC) VALUES ('170101')");
    db().Execute("INSERT INTO TareWeights (Ref, [Desc], Lorry, Weight) VALUES ('T9', 'Big hook', 'AB12 CDE', 9000)");
    db().Execute("INSERT INTO DisposalSites (DisposalSite, LicenseNo) VALUES ('North Tip', 'EA123')");

    EXPECT_EQ(LoadTransferWasteCodes(d), QStringList{"200301"});
    OrderScreen s;
    s.cboSW[0] = "170101";
    EXPECT_EQ(ShowWasteCode(d, s, 0).tip, "Hardcore");
    // A code only the program's company knows is not found there.
    EXPECT_FALSE(TakeWasteCode(d, s, "AB01X", "Y", "Asbestos").shown.found);
    EXPECT_TRUE(TakeWasteCode(d, s, "170101", "", "Hardcore").shown.found);

    const auto stock = LoadSkipStock(d);
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(stock[0].key, "9S");
    EXPECT_EQ(cboSColLorry_Click(d, "AB12 CDE"), QStringList{"T9                    ;Other hook;8000"});
    // A bare Ref works too, since the choice is cut at the first semicolon.
    s.cboTareW = "T9";
    cboTareW_Click(d, s);
    EXPECT_EQ(s.txtSTWDesc, "Other hook");
    s.cboSDispSite = "North Tip";
    cboSDispSite_Click(d, s);
    EXPECT_EQ(s.lblLicenseNo, "EA999");
}

} // namespace
