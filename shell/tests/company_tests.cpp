// The company row with its mirror keys and INI name, the VAT codes, the payment types and the
// one-line address, on a real company database.
#include "shell/company.h"

#include "core/globals.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/database.h"
#include "shell/cfgkeys.h"
#include "testsupport/company_test.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace core;

using namespace shell;

namespace {

// Named like its base, so inside this class the base must be written as testsupport::CompanyTest;
// each test also runs with station ID "STN1".
class CompanyTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        testsupport::CompanyTest::SetUp();
        gStationID = "STN1";
    }
    QVariant value(const QString& sql)
    {
        const vb::Variant v = scalar(sql);
        return v.isNull() || v.isEmpty() ? QVariant() : QVariant(v.toString());
    }

    // Gives every field in CompanyFields a distinct value of "v-" plus its column, e.g. column
    // Company gets "v-Company", so a value read back shows which column it went to.
    CompanyTexts sampleTexts()
    {
        CompanyTexts t;
        for (const CompanyField& f : CompanyFields())
            t[f.column] = QString("v-") + f.column;
        return t;
    }
};

// Table of cases; streaming the expected text names the failing case, and the all-blank case shows
// five empty parts join to "".
TEST(OneLineAddress, JoinsTheNonEmptyLines)
{
    struct Case {
        const char* a1;
        const char* a2;
        const char* a3;
        const char* a4;
        const char* pc;
        const char* expected;
    };
    const Case cases[] = {
        {"Unit 2", "", "Mill Lane", "", "AB1 2CD", "Unit 2, Mill Lane, AB1 2CD"},
        {"", "Mill Lane", "", "", "AB1 2CD", "Mill Lane, AB1 2CD"},
        {"", "", "", "", "", ""},
        {"", "", "", "", "AB1 2CD", "AB1 2CD"},
        {" ", "Mill Lane", "", "", "", " , Mill Lane"}, // a line of blanks is text
        {"Unit 2", "Mill Lane", "Town", "County", "", "Unit 2, Mill Lane, Town, County"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneLineAddress(c.a1, c.a2, c.a3, c.a4, c.pc), QString(c.expected)) << c.expected;
}

// Shows no leading zero (0.5 gives ".50"), zero as an empty box, and a third decimal kept rather
// than rounded away.
TEST(VatRateFormat, TwoDecimalsAndEmptyForZero)
{
    EXPECT_EQ(FormatVatRate(17.5), "17.50");
    EXPECT_EQ(FormatVatRate(0.5), ".50");
    EXPECT_EQ(FormatVatRate(20), "20.00");
    EXPECT_EQ(FormatVatRate(0), "");
    EXPECT_EQ(FormatVatRate(12.345), "12.345") << "no more places dropped than the rate has";
}

using CompanyTestBoth = testsupport::OnBothBackends<CompanyTest>;
CV_BOTH_BACKENDS(CompanyTestBoth);

TEST_P(CompanyTestBoth, SaveAddsTheRowWritesColumnsMirrorKeysAndCutsTheTwoIds)
{
    ASSERT_EQ(count("Comp"), 0);
    CompanyTexts none;
    // With no Comp row the read reports false and leaves the map untouched.
    EXPECT_FALSE(ReadCompanyRow(&none));
    EXPECT_TRUE(none.isEmpty());

    CompanyTexts t = sampleTexts();
    // Longer than the 20 characters the Comp column keeps, so the row holds a cut copy while the
    // #Global mirror keeps all 22.
    const QString permit = "EPR/ABCDEFGHIJ/1234567"; // 22 characters
    const QString wst = "WTS-0123456789-ABCDEFG";
    t["WMgmtPermit"] = permit;
    t["WTxfrID"] = wst;
    // Company number 0 is one of the values for which the save writes no INI section, as
    // DemonstrationOrUnsettledCompanyWritesNothingToTheIni checks.
    gCompanyNo = 0;
    WriteCompanyDetails(t);

    EXPECT_EQ(count("Comp"), 1);
    CompanyTexts back;
    ASSERT_TRUE(ReadCompanyRow(&back));
    // A nonzero f.cut means the column keeps only its first f.cut characters; a mirrored field
    // must be stored whole under "#Global" and never under "#".
    for (const CompanyField& f : CompanyFields()) {
        const QString want = f.cut ? t[f.column].left(f.cut) : t[f.column];
        EXPECT_EQ(back[f.column], want) << f.column;
        // mirrorKey is a C string, so testing its first character skips fields with no mirror key.
        if (*f.mirrorKey) {
            EXPECT_EQ(GetOptFrom(co->db(), "#Global", f.mirrorKey), t[f.column]) << f.mirrorKey;
            EXPECT_EQ(GetOptFrom(co->db(), "#", f.mirrorKey), "") << "no # copy of " << f.mirrorKey;
        }
    }
    EXPECT_EQ(back["WMgmtPermit"], permit.left(20));
    EXPECT_EQ(GetOptFrom(co->db(), "#Global", "WMgmtPermit"), permit);

    // A second save edits the one row.
    t["Company"] = "Second Name";
    // Same company number as before, so the row count staying at 1 shows this save updates rather
    // than inserts.
    WriteCompanyDetails(t);
    EXPECT_EQ(count("Comp"), 1);
    EXPECT_EQ(value("SELECT Company FROM Comp").toString(), "Second Name");
}

TEST_P(CompanyTestBoth, NullColumnsReadAsEmptyText)
{
    // Only Company is set, so every other column is null; the read still gives each field a key
    // holding "".
    co->db().Execute("INSERT INTO Comp (Company) VALUES ('Only Name')");
    CompanyTexts t;
    ASSERT_TRUE(ReadCompanyRow(&t));
    EXPECT_EQ(t["Company"], "Only Name");
    EXPECT_EQ(t["Address1"], "");
    EXPECT_TRUE(t.contains("ColTerms"));
}

TEST_P(CompanyTestBoth, IniNameGoesToTheSectionOfTheCompanyThatIsOpen)
{
    IniWrite("Company 1", "Company Name", "First Ltd", gIniFile);
    IniWrite("Company 2", "Company Name", "Second Ltd", gIniFile);

    // The open company number picks the INI section "Company N"; the other company's section must
    // stay as written.
    gCompanyNo = 2;
    CompanyTexts t = sampleTexts();
    t["Company"] = "Second Renamed Ltd";
    WriteCompanyDetails(t);
    EXPECT_EQ(IniRead("Company 2", "Company Name", gIniFile), "Second Renamed Ltd");
    EXPECT_EQ(IniRead("Company 1", "Company Name", gIniFile), "First Ltd");

    gCompanyNo = 1;
    t["Company"] = "First Renamed Ltd";
    WriteCompanyDetails(t);
    EXPECT_EQ(IniRead("Company 1", "Company Name", gIniFile), "First Renamed Ltd");
    EXPECT_EQ(IniRead("Company 2", "Company Name", gIniFile), "Second Renamed Ltd");
}

TEST_P(CompanyTestBoth, DemonstrationOrUnsettledCompanyWritesNothingToTheIni)
{
    // Both 0 and -1 must leave the INI file uncreated.
    for (int16_t n : {int16_t(0), int16_t(-1)}) {
        gCompanyNo = n;
        WriteCompanyDetails(sampleTexts());
        EXPECT_FALSE(QFile::exists(gIniFile)) << n;
    }
}

TEST_P(CompanyTestBoth, VatLinesShowRowsOneToTenAndSkipOthers)
{
    co->db().Execute("UPDATE VAT SET VATRate = 17.5 WHERE VATNo = 2");
    co->db().Execute("UPDATE VAT SET VATRate = 0.5 WHERE VATNo = 3");
    co->db().Execute("DELETE FROM VAT WHERE VATNo = 10");
    co->db().Execute("INSERT INTO VAT (VATNo, VATCode, VATRate) VALUES (11, 'TX', 3)");
    const VatLines l = ReadVatLines();
    EXPECT_EQ(l[0].code, "T0");
    EXPECT_EQ(l[0].rate, "");
    EXPECT_EQ(l[1].rate, "17.50");
    EXPECT_EQ(l[2].rate, ".50");
    EXPECT_TRUE(l[8].present);
    EXPECT_FALSE(l[9].present);
    EXPECT_EQ(l[9].code, "");
    EXPECT_EQ(VatCodeList().size(), 10);
    EXPECT_EQ(VatCodeList().first(), "T0");
}

// A line is written back into the row it came from: changing a code and then its rate keeps
// both, and a row whose code is not "T" + (n - 1) is still the row of line n.
TEST_P(CompanyTestBoth, VatLineIsSavedIntoTheRowItCameFrom)
{
    co->db().Execute("UPDATE VAT SET VATCode = 'T7' WHERE VATNo = 3"); // row 3 no longer holds T2
    co->db().Execute("UPDATE VAT SET VATCode = 'T2' WHERE VATNo = 8");

    VatLines l = ReadVatLines();
    l[0].code = "Z0";
    l[0].rate = "17.5";
    l[2].rate = "12";
    WriteVatLines(l);
    EXPECT_EQ(value("SELECT VATCode FROM VAT WHERE VATNo = 1").toString(), "Z0");
    EXPECT_EQ(value("SELECT VATRate FROM VAT WHERE VATNo = 1").toDouble(), 17.5);
    EXPECT_EQ(value("SELECT VATRate FROM VAT WHERE VATNo = 3").toDouble(), 12);
    EXPECT_EQ(value("SELECT VATRate FROM VAT WHERE VATNo = 8").toDouble(), 0) << "the row holding T2 is not line 3";

    // The next save still reaches row 1.
    l = ReadVatLines();
    EXPECT_EQ(l[0].code, "Z0");
    EXPECT_EQ(l[0].rate, "17.50");
    // An empty rate box must store 0 and neither add nor remove a row, keeping ten.
    l[0].rate = "";
    WriteVatLines(l);
    EXPECT_EQ(value("SELECT VATRate FROM VAT WHERE VATNo = 1").toDouble(), 0) << "an empty rate box stores 0";
    EXPECT_EQ(count("VAT"), 10);
}

TEST_P(CompanyTestBoth, MissingVatRowIsNeitherShownNorCreated)
{
    co->db().Execute("DELETE FROM VAT WHERE VATNo = 4");
    VatLines l = ReadVatLines();
    l[3].code = "NEW";
    l[3].present = false;
    WriteVatLines(l);
    EXPECT_EQ(count("VAT"), 9);
    EXPECT_EQ(count("VAT", "VATCode = 'NEW'"), 0);
}

TEST_P(CompanyTestBoth, PaymentTypesSaveDescAndCompLinkIntoExistingRowsOnly)
{
    // CompLink is cleared first, so nine rows with CompLink = 1 afterwards shows the save sets it;
    // row 7 is removed to check that "Ghost" is not inserted.
    co->db().Execute("UPDATE PmtTypes SET CompLink = 0");
    co->db().Execute("DELETE FROM PmtTypes WHERE PmtTypesNo = 7");
    PmtTypeLines l = ReadPaymentTypes();
    EXPECT_EQ(l[0].desc, "Cash");
    EXPECT_FALSE(l[6].present);
    EXPECT_EQ(PaymentTypeList().size(), 9);
    l[0].desc = "Cash in hand";
    l[6].desc = "Ghost";
    WritePaymentTypes(l);
    EXPECT_EQ(value("SELECT [Desc] FROM PmtTypes WHERE PmtTypesNo = 1").toString(), "Cash in hand");
    EXPECT_EQ(count("PmtTypes", "CompLink = 1"), 9);
    EXPECT_EQ(count("PmtTypes"), 9);
}

TEST_P(CompanyTestBoth, ColumnWidthsComeFromTheTables)
{
    // Widths are read from the table definitions; DelTerms and a column that does not exist both
    // give 0.
    EXPECT_EQ(TextColumnWidth("Comp", "Notes1"), 80);
    EXPECT_EQ(TextColumnWidth("Comp", "DelTerms"), 0);
    EXPECT_EQ(TextColumnWidth("PmtTypes", "Desc"), 50);
    EXPECT_EQ(TextColumnWidth("Comp", "NoSuchColumn"), 0);
}

} // namespace
