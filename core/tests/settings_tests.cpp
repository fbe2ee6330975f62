/*
 * Checks how station options are stored in the Opts table of the company database reached through
 * gDB: GetOpt reads a station's row, first creating it from the "#" default row (and creating that
 * default, empty, when missing), SetOpt writes a station row and optionally the default, and
 * GetOptFrom reads one station row from any given database without adding anything. The fixture's
 * helpers read and insert rows directly, so each test can compare what the functions return with
 * what is really stored.
 */
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace core;

namespace {

// The company database as gDB, as the program has it after start-up.
class SettingsStore : public testsupport::CompanyTest {
protected:
    // Every row of (station, key), exactly as stored: "<null>" for Null.
    QStringList rows(const QString& station, const QString& key)
    {
        // StrComp with compare mode 0 is a binary, case-sensitive match, so this sees exactly the
        // Stn and Form text stored, unlike the case-blind lookups of GetOpt and SetOpt.
        auto rs = co->db().OpenRecordset("SELECT * FROM Opts WHERE StrComp(Stn, ?, 0) = 0 AND StrComp(Form, ?, 0) = 0",
                                         {vb::Variant(station), vb::Variant(key)});
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext())
            out << (rs->Fields()["Opts"].isNull() ? QStringLiteral("<null>") : rs->Fields()["Opts"].toString());
        return out;
    }
    // Row count of the whole table, used to prove that a call added no row, or exactly one.
    long total() { return co->db().OpenRecordset("SELECT Count(*) FROM Opts")->Fields()[0].toLong(); }
    void add(const QString& station, const QString& key, const vb::Variant& value)
    {
        // Values go in as bound parameters, so a Null Variant is stored as Null rather than as
        // text.
        co->db().Execute("INSERT INTO Opts (Stn, Form, Opts) VALUES (?, ?, ?)", {vb::Variant(station), vb::Variant(key), value});
    }
};

using SettingsStoreBoth = testsupport::OnBothBackends<SettingsStore>;
CV_BOTH_BACKENDS(SettingsStoreBoth);

TEST_P(SettingsStoreBoth, MissingKeyAddsEmptyDefaultAndStationRows)
{
    // A "#"-prefixed station name is still a station distinct from the default row "#"; removing
    // the '#' keeps the two keys different ("FreshPC1", "FreshGlobal").
    for (const QString station : {"PC1", "#Global"}) {
        const QString key = "Fresh" + QString(station).remove('#');
        EXPECT_EQ(GetOpt(station, key), "");
        EXPECT_EQ(rows("#", key), QStringList{""}) << station.toStdString();
        EXPECT_EQ(rows(station, key), QStringList{""}) << station.toStdString();
    }
    // Asking for the default row itself leaves one row, not two.
    const long before = total();
    // The station asked for is the default itself, so the default row and the station row are the
    // same row: total() grows by 1, not 2.
    EXPECT_EQ(GetOpt("#", "OnlyDefault"), "");
    EXPECT_EQ(rows("#", "OnlyDefault"), QStringList{""});
    EXPECT_EQ(total(), before + 1);
}

TEST_P(SettingsStoreBoth, StationRowIsCopiedFromDefaultOnce)
{
    struct Case {
        const char* station;
        vb::Variant def;
        const char* expected;
    };
    const Case cases[] = {
        {"PC1", vb::Variant("  spaced value "), "  spaced value "}, // not trimmed
        {"#Global", vb::Variant("S1"), "S1"},
        {"PC2", vb::Variant::null(), ""}, // Null reads and copies as ""
    };
    // A fresh key per case ("Key1", "Key2", "Key3") keeps the copies of earlier cases out of later
    // ones.
    int n = 0;
    for (const Case& c : cases) {
        const QString key = QString("Key%1").arg(++n);
        add("#", key, c.def);
        EXPECT_EQ(GetOpt(c.station, key), c.expected) << c.station;
        EXPECT_EQ(rows(c.station, key), QStringList{c.expected}) << c.station;
        // The station keeps its copy when the default changes later.
        co->db().Execute("UPDATE Opts SET Opts = 'changed' WHERE Stn = '#' AND Form = ?", {vb::Variant(key)});
        EXPECT_EQ(GetOpt(c.station, key), c.expected) << c.station;
        EXPECT_EQ(rows(c.station, key).size(), 1) << c.station;
    }
}

TEST_P(SettingsStoreBoth, StationAndKeyMatchWithoutCaseAndAreBoundValues)
{
    add("PC1", "ShowTFTD", vb::Variant("1"));
    add("PC1", "ShowTFTD", vb::Variant("second"));
    const long before = total();
    // The lookup ignores case and returns the first of two matching rows; total() staying the same
    // shows that finding a row creates none.
    EXPECT_EQ(GetOpt("pc1", "SHOWTFTD"), "1"); // the first row of two
    EXPECT_EQ(total(), before);

    // Quotes are ordinary characters of a key: they neither break the query nor widen it.
    EXPECT_TRUE(SetOpt("PC'1", "O'Brien's", "q'v"));
    EXPECT_EQ(GetOpt("PC'1", "O'Brien's"), "q'v");
    // A quoted key that would widen an unbound query finds nothing and is stored as a new key of
    // its own.
    EXPECT_EQ(GetOpt("PC1", "x' OR 'a'='a"), "");
    EXPECT_EQ(rows("PC1", "x' OR 'a'='a"), QStringList{""});
    EXPECT_EQ(GetOpt("PC1", "ShowTFTD"), "1");
}

TEST_P(SettingsStoreBoth, SetOptWritesStationAndOptionallyDefault)
{
    EXPECT_TRUE(SetOpt("PC1", "BakUpDir", "/srv/backup"));
    EXPECT_EQ(rows("PC1", "BakUpDir"), QStringList{"/srv/backup"});
    EXPECT_TRUE(rows("#", "BakUpDir").isEmpty());

    // The existing "PC1"/"BakUpDir" row is updated in place and keeps its stored case; no
    // lower-case row is added.
    EXPECT_TRUE(SetOpt("pc1", "bakupdir", "")); // edits the row found without case
    EXPECT_EQ(rows("PC1", "BakUpDir"), QStringList{""}) << "empty text, not Null";
    EXPECT_TRUE(rows("pc1", "bakupdir").isEmpty());

    add("#", "TFTDNo", vb::Variant("4"));
    // The fourth argument also writes "5" into the "#" row, replacing "4".
    EXPECT_TRUE(SetOpt("#Global", "TFTDNo", "5", true));
    EXPECT_EQ(rows("#Global", "TFTDNo"), QStringList{"5"});
    EXPECT_EQ(rows("#", "TFTDNo"), QStringList{"5"});
    EXPECT_EQ(GetOpt("PC9", "TFTDNo"), "5") << "a station still to come gets the new default";
}

TEST_P(SettingsStoreBoth, GetOptFromReadsOnlyTheStationRow)
{
    auto other = db::Database::Open(co->updatePath());
    other->Execute("INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', 'SoftwareVer', '9.9')");
    // With no PC1 row, GetOptFrom gives "" and neither falls back to the "#" row nor copies it.
    EXPECT_EQ(GetOptFrom(*other, "PC1", "SoftwareVer"), "");
    EXPECT_EQ(other->OpenRecordset("SELECT Count(*) FROM Opts")->Fields()[0].toLong(), 1) << "nothing added";
    other->Execute("INSERT INTO Opts (Stn, Form, Opts) VALUES ('PC1', 'SoftwareVer', '3.2')");
    EXPECT_EQ(GetOptFrom(*other, "pc1", "softwarever"), "3.2");
    // The row was inserted only into the other file, so the company database has none.
    EXPECT_EQ(GetOptFrom(co->db(), "PC1", "SoftwareVer"), "") << "the other file's row only";
    other->Close();
}

TEST(SettingsStoreNoDb, WithoutCompanyDatabaseIsAnError)
{
    // Without gDB, GetOpt and SetOpt throw db::DbError.
    gDB.reset();
    EXPECT_THROW(GetOpt("PC1", "Any"), db::DbError);
    EXPECT_THROW(SetOpt("PC1", "Any", "1"), db::DbError);
}

} // namespace
