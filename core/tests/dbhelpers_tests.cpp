/*
 * Checks the database helpers against a temporary company database, once for each backend the
 * fixture parameter names. The helpers cover opening and counting recordsets, describing fields,
 * filling a combo box from a recordset, probing a file's password and exporting a filtered work
 * table to a spreadsheet. Each parameterised test gets a fresh TempCompany built with the fixture,
 * and the password probe uses its own file-only company. Unexpected message boxes are caught by
 * ui::ScriptedModals, so an export that fails has to report through the one expected message.
 */
#include "core/dbhelpers.h"
#include "core/formhelpers.h"
#include "sheet/sheet.h"
#include "db/db.h"
#include "testsupport/company_fixture.h"
#include "ui/scripted.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace core;

namespace {

class DbHelpers : public ::testing::TestWithParam<testsupport::Backend> {
protected:
    void SetUp() override { ui::EnsureApplication(); }
    testsupport::TempCompany co{false, GetParam()};
};
CV_BOTH_BACKENDS(DbHelpers);

// Collects every entry's text in order, so a whole combo list can be compared in one check.
QStringList items(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

// A source may be empty, a table name in any letter case, or SQL. An unknown table or bad SQL
// makes RecordsetOpens return false instead of throwing.
TEST_P(DbHelpers, RecordsetOpensAndCounts)
{
    db::Database& d = co.db();
    struct Case {
        const char* source;
        bool opens;
    };
    const Case cases[] = {
        {"", true},
        {"VAT", true},
        {"vat", true},
        {"NoSuchTable", false},
        {"SELECT * FROM PmtTypes WHERE PmtTypesNo > 8", true},
        {"SELECT * FROM NoSuchTable", false},
        {"SELEKT nonsense", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordsetOpens(d, c.source), c.opens) << c.source;

    EXPECT_EQ(RecordCount(d, "SELECT * FROM PmtTypes WHERE PmtTypesNo > 8"), 2);
    EXPECT_EQ(RecordCount(d, "SELECT * FROM PmtTypes WHERE PmtTypesNo > 80"), 0);
    // Unlike RecordsetOpens, RecordCount lets the database error through.
    EXPECT_THROW(RecordCount(d, "SELECT * FROM NoSuchTable"), db::DbError);
    auto closed = db::Database::Open(co.cvPath());
    closed->Close();
    // An empty source gives 0 without any query, so even a closed database is not an error.
    EXPECT_EQ(RecordCount(*closed, ""), 0) << "the database is not touched";

    // CountRows opens the file by path itself. A missing table gives 0, but a missing file throws.
    EXPECT_EQ(CountRows(co.cvPath(), "VAT"), 10);
    EXPECT_EQ(CountRows(co.cvPath(), "NoSuchTable"), 0);
    EXPECT_THROW(CountRows(co.folder() + "missing.mdb", "VAT"), db::DbError);
}

TEST_P(DbHelpers, FieldNamesTypesAndReadability)
{
    struct Case {
        const char* number;
        const char* name;
    };
    // Unknown, empty or non-numeric type codes all name as "Unknown".
    const Case names[] = {{"1", "Boolean"}, {"4", "Long"}, {"10", "Text"}, {"12", "Memo"}, {"22", "Date/Time"}, {"23", "Time Stamp"}, {"13", "Unknown"}, {"", "Unknown"}, {"x", "Unknown"}};
    for (const Case& c : names)
        EXPECT_EQ(FieldTypeName(c.number), c.name) << c.number;

    db::Database& d = co.db();
    // Field and table names are matched in any letter case, and the result uses the stored
    // spelling: "Name : Type : Size".
    EXPECT_EQ(FieldInfo(d, "PmtTypes", "desc"), "Desc : Text : 50");
    EXPECT_EQ(FieldInfo(d, "pmttypes", "PMTTYPESNO"), "PmtTypesNo : Long : 4");
    EXPECT_EQ(FieldInfo(d, "VAT", "VATRate"), "VATRate : Double : 8");
    EXPECT_EQ(FieldInfo(d, "VAT", "NoSuchField"), "");
    EXPECT_EQ(FieldInfo(d, "NoSuchTable", "VATRate"), "");

    // A Null value is stored first, so FieldReadable is checked against a field with no value.
    d.Execute("UPDATE PmtTypes SET [Desc] = Null WHERE PmtTypesNo = 2");
    auto rs = d.OpenRecordset("SELECT * FROM PmtTypes WHERE PmtTypesNo = 2");
    EXPECT_TRUE(FieldReadable(*rs, "Desc")) << "Null reads as empty text";
    EXPECT_TRUE(FieldReadable(*rs, "pmttypesno"));
    EXPECT_FALSE(FieldReadable(*rs, "NoSuchField"));
    // Moving past the only row leaves no current record, so even an existing field is reported
    // unreadable.
    rs->MoveNext();
    EXPECT_FALSE(FieldReadable(*rs, "Desc")) << "no current row";
}

TEST_P(DbHelpers, FillComboFromRecordset)
{
    db::Database& d = co.db();
    QComboBox combo;
    combo.addItem("kept");

    // Appends, keeping the item data (the key), and leaves the recordset after its last row.
    auto rs = d.OpenRecordset("SELECT [Desc], PmtTypesNo FROM PmtTypes WHERE PmtTypesNo <= 3 ORDER BY PmtTypesNo");
    // The recordset is moved to its last row first, and all three rows still appear, so the fill
    // starts from the first row.
    rs->MoveLast();
    FillComboFromRecordset(&combo, rs.get(), "Desc", "", "PmtTypesNo", false);
    EXPECT_EQ(items(combo), QStringList({"kept", "Cash", "Cheque", "Card"}));
    EXPECT_EQ(combo.itemData(3).toInt(), 3);
    EXPECT_FALSE(combo.itemData(0).isValid());
    EXPECT_TRUE(rs->Eof());

    // Item data rounds half to even.
    auto halves = d.OpenRecordset("SELECT [Desc], PmtTypesNo + 0.5 AS Half FROM PmtTypes WHERE PmtTypesNo <= 3 "
                                  "ORDER BY PmtTypesNo");
    // The final true empties the combo first, which is why only three items remain.
    FillComboFromRecordset(&combo, halves.get(), "Desc", "", "Half", true);
    ASSERT_EQ(combo.count(), 3);
    // The values 1.5, 2.5 and 3.5 become 2, 2 and 4, which is round half to even.
    EXPECT_EQ(combo.itemData(0).toInt(), 2); // 1.5
    EXPECT_EQ(combo.itemData(1).toInt(), 2); // 2.5
    EXPECT_EQ(combo.itemData(2).toInt(), 4); // 3.5

    // Exclusion: a number by value; a text by occurrence within it, letter case counting.
    struct Case {
        const char* sql;
        const char* field;
        const char* exclude;
        QStringList expected;
    };
    const Case cases[] = {
        {"SELECT VATNo FROM VAT WHERE VATNo <= 3 ORDER BY VATNo", "VATNo", "2", {"1", "3"}},
        {"SELECT VATNo FROM VAT WHERE VATNo <= 3 ORDER BY VATNo", "VATNo", "2.0", {"1", "3"}},
        {"SELECT [Desc] FROM PmtTypes WHERE PmtTypesNo <= 3 ORDER BY PmtTypesNo", "Desc", "Cash;Card", {"Cheque"}},
        {"SELECT [Desc] FROM PmtTypes WHERE PmtTypesNo <= 3 ORDER BY PmtTypesNo", "Desc", "cash;Card", {"Cash", "Cheque"}},
    };
    // Each case clears the list first, so the expected items come only from that recordset.
    for (const Case& c : cases) {
        auto r = d.OpenRecordset(c.sql);
        FillComboFromRecordset(&combo, r.get(), c.field, c.exclude, "", true);
        EXPECT_EQ(items(combo), c.expected) << c.exclude;
    }

    // An empty recordset or none: the list stays as it is, or is only emptied.
    auto none = d.OpenRecordset("SELECT [Desc] FROM PmtTypes WHERE PmtTypesNo > 99");
    FillComboFromRecordset(&combo, none.get(), "Desc", "", "", false);
    EXPECT_EQ(items(combo), QStringList({"Cash", "Cheque"}));
    // A null recordset with no clearing leaves the list untouched, and an empty recordset with
    // clearing still empties it.
    FillComboFromRecordset(&combo, nullptr, "Desc", "", "", false);
    EXPECT_EQ(combo.count(), 2);
    FillComboFromRecordset(&combo, none.get(), "Desc", "", "", true);
    EXPECT_EQ(combo.count(), 0);

    // A missing field is the caller's failure.
    auto again = d.OpenRecordset("PmtTypes");
    EXPECT_THROW(FillComboFromRecordset(&combo, again.get(), "NoSuchField", "", "", true), db::DbError);
}

// File only: a file's password is probed (a server database has none of its own).
TEST(DbHelpersFile, ProbeOfAFilesPassword)
{
    ui::EnsureApplication();
    testsupport::TempCompany co;
    // The text file gets a database file name, so the probe sees a file that exists but cannot be
    // opened as a database.
    const QString junk = co.folder() + "notes.mdb";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, only some text in one");
    f.close();

    EXPECT_EQ(ProbeDbPassword(co.folder() + "missing.mdb"), 7);
    EXPECT_EQ(ProbeDbPassword(co.miscPath()), 0);
    // The company database is already open through the fixture, and it must still probe as 0.
    EXPECT_EQ(ProbeDbPassword(co.cvPath()), 0) << "open elsewhere too";
    EXPECT_EQ(ProbeDbPassword(junk), 1);
}

TEST_P(DbHelpers, ExportOfAWorkTable)
{
    // Any modal other than the one expected is recorded as a failure.
    ui::ScriptedModals modals; // any box but the one expected would fail the test
    const QString sheet = co.folder() + "tipping.xlsx";
    auto misc = db::Database::Open(co.miscPath());
    // The work table mixes text, long, double and date-as-text columns, and its third row has
    // Nulls, so each cell kind is checked in the sheet.
    misc->Execute("CREATE TABLE R_Tipp (Stn TEXT(50), ID LONG, MatCode TEXT(10), NetWeight DOUBLE, [Date] TEXT(10))");
    misc->Execute("INSERT INTO R_Tipp VALUES ('ST1', 7, '170101', 2350.5, '03/02/2024')");
    misc->Execute("INSERT INTO R_Tipp VALUES ('ST2', 8, '170504', 900, '04/02/2024')");
    misc->Execute("INSERT INTO R_Tipp (Stn, ID) VALUES ('ST1', 9)");
    misc->Close();
    // The filter takes one bound parameter, so only the ST1 rows are written. TellRefusal returns
    // true here because the export went through.
    ASSERT_TRUE(core::TellRefusal([&] { ExportTableToExcel(co.miscPath(), "R_Tipp", sheet, "Stn = ?", {vb::Variant(QString("ST1"))}); }));
    auto book = sheet::Workbook::Open(sheet);
    auto& ws = book->Sheet("R_Tipp");
    const QStringList header{"Stn", "ID", "MatCode", "NetWeight", "Date"};
    for (int c = 0; c < header.size(); ++c)
        EXPECT_EQ(ws.Text(1, c + 1), header[c]);
    EXPECT_EQ(ws.Text(2, 1), "ST1");
    // Numeric fields arrive as numbers, not text.
    EXPECT_EQ(ws.Number(2, 2), 7);
    EXPECT_EQ(ws.Text(2, 3), "170101");
    EXPECT_EQ(ws.Number(2, 4), 2350.5);
    EXPECT_EQ(ws.Text(2, 5), "03/02/2024");
    EXPECT_EQ(ws.Number(3, 2), 9);
    EXPECT_EQ(ws.Text(3, 3), "") << "Null stays an empty cell";
    EXPECT_EQ(ws.LastRow(), 3) << "the other station's row is not exported";

    // A table that is not there: a message, no file.
    const QString none = co.folder() + "none.xlsx";
    // Only a message box whose text contains "was not written" is allowed from here on.
    modals.expectMsg("was not written");
    // TellRefusal returns false when the export refuses, after the message has been shown.
    EXPECT_FALSE(core::TellRefusal([&] { ExportTableToExcel(co.miscPath(), "No_Such_Table", none); })) << "told at the edge";
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

} // namespace
