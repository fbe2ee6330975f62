/*
 * Tests that each stored setting text, passed to ApplyLoadedSetting under its key, leaves the
 * matching program global as the case expects. The settings land in process-wide globals, so every
 * test starts and ends with ResetProgramState. Beyond single keys, the file checks three more
 * things: the LoadedSettings table itself (each key once, with its scope), what a reset leaves
 * behind, and that LoadSettings without a company database throws instead of touching anything.
 */
#include "core/globals.h"
#include "core/loadsettings.h"
#include "db/db.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace core;

namespace {

// The globals outlive a test, so both SetUp and TearDown reset them. Without this, a value applied
// in one test, such as SecType "S1" turning login on, would still hold in the next.
class LoadedSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

// The stored text is a list of "name=value" fields ended by ";". The unit is the first letter of
// the first field's value ("Miles" gives "M", an empty value gives ""). The factor is read from
// the second field's value and is 0 when that field is missing or "x".
TEST_F(LoadedSettingsTest, DistanceSettingGivesUnitAndFactor)
{
    struct Case {
        const char* stored;
        const char* unit;
        double factor;
    };
    const Case cases[] = {
        {"", "", 0.0},
        {"Units=Miles;FudgeFactor=1.25;", "M", 1.25},
        {"Units=Kilometres;FudgeFactor=1.1;", "K", 1.1},
        {"Units=Miles;", "M", 0.0},
        // fields are taken by position, names do not matter; only the first "=" counts
        {"U=Miles;Ratio=2=3;", "M", 2.0},
        {"Units=;FudgeFactor=x;", "", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // ASSERT rather than EXPECT: a false return means the key was not taken, and the globals
        // checked next would then only show an earlier case.
        ASSERT_TRUE(ApplyLoadedSetting("Distance", c.stored));
        EXPECT_EQ(gDistUnit, QString(c.unit));
        EXPECT_DOUBLE_EQ(gDistFactor, c.factor);
    }
}

// A flag is on for any non-zero leading number, even with a space before it (" 1") or negative
// ("-1"). Words such as "Y" or "True" read as no number, so they turn the flag off.
TEST_F(LoadedSettingsTest, FlagsAreReadByNumericValue)
{
    struct Case {
        const char* stored;
        bool on;
    };
    const Case cases[] = {
        {"1", true},
        {"2", true},
        {"-1", true},
        {" 1", true},
        {"0", false},
        {"", false},
        {"Y", false},
        {"True", false},
    };
    for (const char* key : {"SetDelDate", "SetDelOnPrint", "SetColOnPrint", "MarkAsPaid", "OnRd1Day", "SOLogging"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(key) + "=" + c.stored);
            ASSERT_TRUE(ApplyLoadedSetting(key, c.stored));
            // Picks the global that belongs to the key just applied, so one table of cases checks
            // all six flags.
            const bool value = QString(key) == "SetDelDate"      ? gSetDelDate
                               : QString(key) == "SetDelOnPrint" ? gSetDelOnPrint
                               : QString(key) == "SetColOnPrint" ? gSetColOnPrint
                               : QString(key) == "MarkAsPaid"    ? gMarkAsPaid
                               : QString(key) == "OnRd1Day"      ? gOnRd1Day
                                                                 : gSOLogging;
            EXPECT_EQ(value, c.on);
        }
    }
}

TEST_F(LoadedSettingsTest, OnlyExactS1TurnsUserSecurityOn)
{
    // The match is exact and case-sensitive, with no trimming: "s1" and "S1 " both leave login
    // off.
    const std::pair<const char*, bool> cases[] = {{"S1", true}, {"s1", false}, {"S0", false}, {"", false}, {"S1 ", false}};
    for (const auto& [stored, on] : cases) {
        SCOPED_TRACE(stored);
        ApplyLoadedSetting("SecType", stored);
        EXPECT_EQ(gLoginRequired, on);
    }
}

TEST_F(LoadedSettingsTest, DefNonAcCuRefFallsBackToHouse)
{
    ApplyLoadedSetting("DefNonAcCuRef", "");
    EXPECT_EQ(gDefNonAcCuRef, "HOUSE");
    ApplyLoadedSetting("DefNonAcCuRef", "CASH");
    EXPECT_EQ(gDefNonAcCuRef, "CASH");
}

// Only the words true and false are read as text, in any letter case. "0" is off and any other
// number is on. Anything else, the empty text included, counts as on.
TEST_F(LoadedSettingsTest, CompactDBReadsTrueFalseText)
{
    const std::pair<const char*, bool> cases[] = {
        {"True", true}, {"TRUE", true}, {"false", false}, {"False", false}, {"0", false}, {"1", true}, {"-1", true}, {"", true}, {"maybe", true}, // neither: as System Configuration shows it, ticked
    };
    for (const auto& [stored, on] : cases) {
        SCOPED_TRACE(stored);
        ApplyLoadedSetting("CompactDB", stored);
        EXPECT_EQ(gCompactDB, on);
    }
}

TEST_F(LoadedSettingsTest, NumbersTakeTheLeadingNumber)
{
    ApplyLoadedSetting("DefHirePer", "14 days");
    EXPECT_EQ(gDefHirePer, 14);
    ApplyLoadedSetting("F5Val", "-2");
    EXPECT_EQ(gF5Val, -2);
    ApplyLoadedSetting("TipNo", "x");
    EXPECT_EQ(gTipNo, 0);
    // Whole-number settings take the leading number ("14 days" gives 14, "x" gives 0). A figure
    // past the 16-bit range is held at 32767.
    ApplyLoadedSetting("BakUpCopies", "99999"); // held at the 16-bit end, not wrapped
    EXPECT_EQ(gBakUpCopies, 32767);
    ApplyLoadedSetting("WSellA", "12.5");
    EXPECT_DOUBLE_EQ(gWSellA, 12.5);
    ApplyLoadedSetting("WDCNet", "");
    EXPECT_DOUBLE_EQ(gWDCNet, 0.0);
}

TEST_F(LoadedSettingsTest, WVATCdIsReadAsACode)
{
    // Trimmed of spaces but kept as text, so "20" stays the code "20" and is not read as a number.
    const std::pair<const char*, const char*> cases[] = {{"T1", "T1"}, {" T5 ", "T5"}, {"", ""}, {"20", "20"}};
    for (const auto& [stored, held] : cases) {
        SCOPED_TRACE(stored);
        ApplyLoadedSetting("WVATCd", stored);
        EXPECT_EQ(gWVATCd, QString(held));
    }
}

TEST_F(LoadedSettingsTest, TextSettingsAreKeptAsStored)
{
    ApplyLoadedSetting("MapURL", " http://x/<base> ");
    EXPECT_EQ(gMapURL, " http://x/<base> ");
    ApplyLoadedSetting("PrIncVAT", "1");
    EXPECT_EQ(gPrIncVAT, "1");
    ApplyLoadedSetting("BasePC", "AB1 2CD");
    EXPECT_EQ(gBasePC, "AB1 2CD");
}

// A miscased or unknown key returns false and leaves the earlier SecType value in place.
TEST_F(LoadedSettingsTest, UnknownOrMiscasedKeyChangesNothing)
{
    ApplyLoadedSetting("SecType", "S1");
    EXPECT_FALSE(ApplyLoadedSetting("sectype", ""));
    EXPECT_FALSE(ApplyLoadedSetting("NoSuchKey", "1"));
    EXPECT_TRUE(gLoginRequired);
}

// Only the twelve keys listed here may have Station scope, and every other key must not. 42 keys
// in all, none repeated.
TEST_F(LoadedSettingsTest, TableHasEachKeyOnceWithItsScope)
{
    const QSet<QString> stationKeys = {"BakUpDir", "BakUpCopies", "CompactDB", "MapRoute", "MapZoom", "F5Val", "F6Val",
                                       "F7Val", "F8Val", "TipPrn", "TipNo", "TipTemplateIn"};
    QSet<QString> seen;
    for (const LoadedSetting& s : LoadedSettings()) {
        const QString key = s.key;
        EXPECT_FALSE(seen.contains(key)) << key.toStdString();
        seen.insert(key);
        EXPECT_EQ(s.scope == SettingScope::Station, stationKeys.contains(key)) << key.toStdString();
    }
    EXPECT_EQ(seen.size(), 42);
    EXPECT_TRUE(seen.contains("WCostRU"));
    EXPECT_TRUE(seen.contains("MapBookList"));
}

// After a reset the company number is -1, nobody is logged in and there is no database handle.
TEST_F(LoadedSettingsTest, ResetLeavesNoCompanyAndNobodyLoggedIn)
{
    gCompanyNo = 3;
    gUserID = "MANAGER";
    gLoggedIn = true;
    gDistUnit = "M";
    ResetProgramState();
    EXPECT_EQ(gCompanyNo, -1);
    EXPECT_TRUE(gUserID.isEmpty());
    EXPECT_FALSE(gLoggedIn);
    EXPECT_EQ(gDistUnit, "");
    EXPECT_EQ(gDB, nullptr);
}

// SetUp has just reset the state, so gDB is null. LoadSettings must then throw DbError before it
// changes the company name.
TEST_F(LoadedSettingsTest, LoadWithoutCompanyDatabaseIsAnErrorNotACrash)
{
    gCompanyName = "Kept Ltd";
    EXPECT_THROW(LoadSettings(), db::DbError);
    EXPECT_EQ(gCompanyName, "Kept Ltd");
}

} // namespace
