// The list forms: Skip Types, Lorry Details and Disposal Sites, driven through their controls; and
// every form of the two patterns, the product slots and the combo history on the company
// database they are given.
#include "refforms_fixture.h"

#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWaste.h"
#include "refdata/combohistory.h"
#include "refdata/products.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace core;
using namespace refdata;

using refdata::frmDisposalSite;
using refdata::frmLorry;
using refdata::frmSkipsTypes;
using refdata::ListForm;

// ---- Skip Types -----------------------------------------------------------------------------

class SkipTypesTest : public RefFormsTest {};

using SkipTypesTestBoth = testsupport::OnBothBackends<SkipTypesTest>;
// CV_BOTH_BACKENDS registers the fixture so each TEST_P below runs on both backends; the same
// pattern follows each fixture in this file.
CV_BOTH_BACKENDS(SkipTypesTestBoth);

TEST_P(SkipTypesTestBoth, OpensWithEveryTypeListedAndTheFirstSelected)
{
    frmSkipsTypes f;
    EXPECT_EQ(f.objectName(), "frmSkipsTypes");
    EXPECT_EQ(f.windowTitle(), "Corvane: Skip Types");
    EXPECT_EQ(gHelpTopic, "skipstypes");
    // The fixture's company holds six skip types, listed with 2yd first.
    ASSERT_EQ(lvw(&f)->topLevelItemCount(), 6);
    EXPECT_EQ(cell(&f, 0, 0), "2yd");
    EXPECT_EQ(cell(&f, 0, 1), "2 Yard Mini Skip");
    EXPECT_EQ(cell(&f, 0, 2), "120.00");
    EXPECT_EQ(cell(&f, 5, 0), "RoRo 20yd");
    EXPECT_EQ(lvw(&f)->currentItem(), lvw(&f)->topLevelItem(0));
    EXPECT_EQ(f.mode(), ListForm::Mode::New);
    EXPECT_EQ(cbo(&f, "cboVATCode")->count(), 10);
    ASSERT_EQ(cbo(&f, "cboTippChrg")->count(), 3);
    // A tariff entry is its reference padded with blanks, then ";" and the ID: "MIXED C&D", 50
    // blanks, ";1".
    EXPECT_EQ(cbo(&f, "cboTippChrg")->itemText(0), "MIXED C&D" + QString(50, ' ') + ";1");
    // No PriceBands setting: bands B and C are off.
    EXPECT_FALSE(txt(&f, "txtCostB")->isEnabled());
    EXPECT_FALSE(ctl<QLabel>(&f, "lblC")->isEnabled());
}

TEST_P(SkipTypesTestBoth, PriceBandsOnEnablesBandsBAndC)
{
    // With PriceBands set to "3", the band B box and label are enabled, unlike the opening case
    // where the setting is absent.
    SetOpt("#Global", "PriceBands", "3");
    frmSkipsTypes f;
    EXPECT_TRUE(txt(&f, "txtCostB")->isEnabled());
    EXPECT_TRUE(ctl<QLabel>(&f, "lblB")->isEnabled());
}

TEST_P(SkipTypesTestBoth, ModifyCopiesTheLineAndSaveWritesEveryColumn)
{
    // Type 2 is first given tariff 2, SOIL, so Modify must select that tariff and the save must
    // keep it.
    db().Execute("UPDATE Types SET TippChrgID = 2, TippChrgRef = 'SOIL' WHERE TypesNo = 2");
    frmSkipsTypes f;
    selectLine(&f, 1);
    click(&f, "cmdNew");
    EXPECT_EQ(f.mode(), ListForm::Mode::Modify);
    EXPECT_EQ(txt(&f, "txtSDesc")->text(), "4yd");
    EXPECT_EQ(txt(&f, "txtCost")->text(), "165.00");
    EXPECT_EQ(txt(&f, "txtCostB")->text(), "175"); // disabled, yet filled from the row
    EXPECT_EQ(txt(&f, "txtTotalSkips")->text(), "15");
    EXPECT_EQ(txt(&f, "txtHireDays")->text(), "14");
    EXPECT_TRUE(ctl<QCheckBox>(&f, "chkDelCol")->isChecked());
    EXPECT_EQ(cbo(&f, "cboVATCode")->currentText(), "T1");
    EXPECT_EQ(ctl<QLabel>(&f, "lblVRate")->text(), "20 %");
    EXPECT_EQ(cbo(&f, "cboTippChrg")->currentText(), "SOIL" + QString(30, ' ') + ";2");

    txt(&f, "txtSDesc")->setText("4yd midi XL"); // 11 characters
    txt(&f, "txtInYard")->setText("3");
    txt(&f, "txtOnRoad")->setText("2");
    txt(&f, "txtOffRoad")->setText("1");
    // Leaving the off-road box recomputes the total: 3 in the yard + 2 on the road + 1 off road =
    // 6.
    leave(txt(&f, "txtOffRoad"));
    EXPECT_EQ(txt(&f, "txtTotalSkips")->text(), "6");
    txt(&f, "txtCost")->setText("170.5");
    txt(&f, "txtHireDays")->setText("7");
    ctl<QCheckBox>(&f, "chkDelCol")->setChecked(false);
    // T9 is typed rather than picked; leaving the box shows "0 %" where T1 showed "20 %".
    cbo(&f, "cboVATCode")->setEditText("T9");
    leave(cbo(&f, "cboVATCode"));
    EXPECT_EQ(ctl<QLabel>(&f, "lblVRate")->text(), "0 %");
    click(&f, "cmdSave");

    auto rs = db().OpenRecordset("SELECT * FROM Types WHERE TypesNo = 2");
    // The 11-character short name is stored as its first 10 characters, "4yd midi X".
    EXPECT_EQ((*rs)["Desc"].toString(), "4yd midi X");
    EXPECT_DOUBLE_EQ((*rs)["Cost"].toDouble(), 170.5);
    // CostB could not be edited, but it keeps the 175 read from the row.
    EXPECT_DOUBLE_EQ((*rs)["CostB"].toDouble(), 175);
    EXPECT_EQ((*rs)["InYard"].toLong(), 3);
    // Stock takes the computed total of 6.
    EXPECT_EQ((*rs)["Stock"].toLong(), 6);
    EXPECT_EQ((*rs)["HirePrd"].toLong(), 7);
    EXPECT_EQ((*rs)["DelCol"].toString(), "N");
    EXPECT_EQ((*rs)["VATCode"].toString(), "T9");
    // The tariff box was left alone, so ID 2 and SOIL are written back.
    EXPECT_EQ((*rs)["TippChrgID"].toLong(), 2);
    EXPECT_EQ((*rs)["TippChrgRef"].toString(), "SOIL");
    // The modified line shows what was stored; the form is back in mode New with empty fields.
    EXPECT_EQ(cell(&f, 1, 0), "4yd midi X");
    // Cost is shown with two decimals, so 170.5 becomes "170.50"; column 6 shows the DelCol text.
    EXPECT_EQ(cell(&f, 1, 2), "170.50");
    EXPECT_EQ(cell(&f, 1, 6), "N");
    EXPECT_EQ(f.mode(), ListForm::Mode::New);
    EXPECT_TRUE(txt(&f, "txtSDesc")->text().isEmpty());
    EXPECT_TRUE(cbo(&f, "cboTippChrg")->currentText().isEmpty());
}

// "Del + Col" is ticked for the stored values the order form reads as delivered and collected
// (none, "1", "Y"), and a save stores "Y" or "N" whatever was stored before.
TEST_P(SkipTypesTestBoth, DelColTicksAsTheOrderFormReadsIt)
{
    // Only Null, "", "1" and an upper-case "Y" tick the box; "y" does not, so the reading is
    // case-sensitive.
    const struct {
        const char* stored; // null: Null
        bool ticked;
    } cases[] = {{nullptr, true}, {"", true}, {"1", true}, {"Y", true}, {"N", false}, {"0", false}, {"y", false}};
    frmSkipsTypes f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "Null");
        db().Execute("UPDATE Types SET DelCol = ? WHERE TypesNo = 1",
                     {c.stored ? vb::Variant(QString::fromLatin1(c.stored)) : vb::Variant::null()});
        selectLine(&f, 0);
        click(&f, "cmdNew");
        EXPECT_EQ(ctl<QCheckBox>(&f, "chkDelCol")->isChecked(), c.ticked);
        // Saved as it reads, the stored text stays (a Null read as "").
        click(&f, "cmdSave");
        EXPECT_EQ(scalar("SELECT DelCol FROM Types WHERE TypesNo = 1").toString(), QString::fromLatin1(c.stored ? c.stored : ""));
        // Ticked the other way, the box's own text is stored.
        selectLine(&f, 0);
        click(&f, "cmdNew");
        ctl<QCheckBox>(&f, "chkDelCol")->setChecked(!c.ticked);
        click(&f, "cmdSave");
        EXPECT_EQ(scalar("SELECT DelCol FROM Types WHERE TypesNo = 1").toString(), c.ticked ? "N" : "Y");
    }
}

// A tariff text without ";" is read as the ID alone, so an empty text stores ID 0 but leaves the
// reference WOOD.
TEST_P(SkipTypesTestBoth, TariffBoxWithoutSemicolonKeepsTheStoredReference)
{
    db().Execute("UPDATE Types SET TippChrgID = 3, TippChrgRef = 'WOOD', DelCol = 'N' WHERE TypesNo = 1");
    frmSkipsTypes f;
    selectLine(&f, 0);
    click(&f, "cmdNew");
    EXPECT_FALSE(ctl<QCheckBox>(&f, "chkDelCol")->isChecked());
    cbo(&f, "cboTippChrg")->setEditText("");
    click(&f, "cmdSave");
    EXPECT_EQ(scalar("SELECT TippChrgID FROM Types WHERE TypesNo = 1").toLong(), 0);
    EXPECT_EQ(scalar("SELECT TippChrgRef FROM Types WHERE TypesNo = 1").toString(), "WOOD");

    selectLine(&f, 0);
    click(&f, "cmdNew");
    pick(cbo(&f, "cboTippChrg"), 1); // "SOIL<50 blanks>;2"
    // Picking an entry leaves the cursor at the start of the padded text.
    EXPECT_EQ(cbo(&f, "cboTippChrg")->lineEdit()->cursorPosition(), 0);
    click(&f, "cmdSave");
    // Picking an entry stores both its ID and its reference.
    EXPECT_EQ(scalar("SELECT TippChrgID FROM Types WHERE TypesNo = 1").toLong(), 2);
    EXPECT_EQ(scalar("SELECT TippChrgRef FROM Types WHERE TypesNo = 1").toString(), "SOIL");
}

// The tariff box names a tariff by its ID as every box that names a record reads it: a whole
// number or nothing, after the ";" of an entry or as the whole text, and the reference before the
// ";" without invisible or full-width characters. Anything else is refused and nothing is stored;
// the ID was the number the text started with ("3 x" stored tariff 3, "1e1" 1).
TEST_P(SkipTypesTestBoth, TheTariffBoxNamesATariffByAWholeNumberOrIsRefused)
{
    // Every refused case must leave tariff 3 and WOOD exactly as set here.
    db().Execute("UPDATE Types SET TippChrgID = 3, TippChrgRef = 'WOOD' WHERE TypesNo = 1");
    const QString blanks(30, ' ');
    // The cases run in order on the same row. "1" keeps the reference SOIL written by the case
    // before it, and "" stores ID 0 while again keeping SOIL, since a text without ";" names only
    // an ID.
    const struct {
        QString typed;
        const char* refusal; // "" when saved
        int id;
        const char* ref;
    } cases[] = {
        {"3 x", "Tipping Charge must be a whole number !", 3, "WOOD"},
        {"1e1", "Tipping Charge must be a whole number !", 3, "WOOD"},
        {"2,1", "Tipping Charge must be a whole number !", 3, "WOOD"},
        {"&H2", "Tipping Charge must be a whole number !", 3, "WOOD"},
        {QString("2") + QChar(0x00A0), "Tipping Charge must be a whole number !", 3, "WOOD"},
        {"SOIL" + blanks + ";2 OR 1=1", "Tipping Charge must be a whole number !", 3, "WOOD"},
        {QString("SO") + QChar(0x200B) + "IL" + blanks + ";2", "Tipping Charge may not hold invisible or full-width characters !", 3, "WOOD"},
        {"SOIL" + blanks + ";2", "", 2, "SOIL"},
        {"1", "", 1, "SOIL"},
        {"", "", 0, "SOIL"},
    };
    frmSkipsTypes f;
    // This test drives the form through clickOn and retype rather than click, so it is shown and
    // activated first.
    testsupport::showActive(&f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        selectLine(&f, 0);
        click(&f, "cmdNew");
        QComboBox* box = cbo(&f, "cboTippChrg");
        testsupport::retype(box, c.typed);
        // A fresh ScriptedModals is made for each case. A refused save must show the warning, and
        // Cancel then asks whether to discard the typing, which is answered Yes. A case that saves
        // expects no box at all.
        ui::ScriptedModals modals;
        if (*c.refusal) {
            modals.expectMsg(c.refusal, ui::vbOK, "Corvane: Skip Types", ui::vbExclamation);
            // The typing refused stays, until the user lets it go.
            modals.expectMsg("Discard them and clear the form ?", ui::vbYes);
        }
        testsupport::clickOn(ctl<QPushButton>(&f, "cmdSave"));
        EXPECT_EQ(scalar("SELECT TippChrgID FROM Types WHERE TypesNo = 1").toLong(), c.id);
        EXPECT_EQ(scalar("SELECT TippChrgRef FROM Types WHERE TypesNo = 1").toString(), c.ref);
        if (*c.refusal) {
            EXPECT_EQ(box->currentText(), c.typed);
            testsupport::clickOn(ctl<QPushButton>(&f, "cmdCancel"));
        }
        // ok() and allConsumed() together mean no unexpected box appeared and each expected box
        // was shown.
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
}

// With no line copied, Save adds a new row; the test expects key 7, after the six types already
// listed.
TEST_P(SkipTypesTestBoth, SaveInModeNewAddsARowUnderTheCounterAndAppendsItsLine)
{
    frmSkipsTypes f;
    txt(&f, "txtSDesc")->setText("16yd enclosed");
    txt(&f, "txtDesc")->setText("16 Yard Enclosed Skip");
    txt(&f, "txtCost")->setText(""); // an empty price is 0
    click(&f, "cmdSave");
    ASSERT_EQ(lvw(&f)->topLevelItemCount(), 7);
    QTreeWidgetItem* line = lvw(&f)->topLevelItem(6);
    // "16yd enclosed" is cut to its first 10 characters, both in the list and in the table.
    EXPECT_EQ(line->text(0), "16yd enclo");
    EXPECT_EQ(ListForm::KeyOf(line), 7);
    EXPECT_EQ(scalar("SELECT [Desc] FROM Types WHERE TypesNo = 7").toString(), "16yd enclo");
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Types WHERE TypesNo = 7").toDouble(), 0);

    // A row with neither name is not saved.
    ui::ScriptedModals modals;
    // After the first save the boxes are empty, so a second save meets this message and the count
    // stays at 7.
    modals.expectMsg("Nothing was saved: enter the Short or Full first.", ui::vbOK, "Corvane: Skip Types");
    click(&f, "cmdSave");
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(count("Types"), 7);
}

TEST_P(SkipTypesTestBoth, ModifySavesTheRowItCopiedEvenWhenAnotherLineIsClickedMeanwhile)
{
    frmSkipsTypes f;
    selectLine(&f, 2);
    click(&f, "cmdNew");
    txt(&f, "txtDesc")->setText("Six yard, changed");
    selectLine(&f, 4);
    click(&f, "cmdSave");
    EXPECT_EQ(scalar("SELECT Description FROM Types WHERE TypesNo = 3").toString(), "Six yard, changed");
    EXPECT_EQ(scalar("SELECT Description FROM Types WHERE TypesNo = 5").toString(), "12 Yard Maxi Skip");
}

// The row behind the copied line is deleted directly in the database before Save. The form then
// writes no new row and returns to mode New.
TEST_P(SkipTypesTestBoth, SaveOfARowDeletedElsewhereWritesNothing)
{
    frmSkipsTypes f;
    selectLine(&f, 0);
    click(&f, "cmdNew");
    db().Execute("DELETE * FROM Types WHERE TypesNo = 1");
    click(&f, "cmdSave");
    EXPECT_EQ(count("Types"), 5);
    EXPECT_EQ(f.mode(), ListForm::Mode::New);
}

TEST_P(SkipTypesTestBoth, DeleteAsksAboutTheSelectedLine)
{
    frmSkipsTypes f;
    {
        ui::ScriptedModals s;
        // The first question has the title "Corvane" and Yes and No buttons, with No as the
        // default. Answering No keeps both the row and its line.
        s.expectMsg("Are you sure you wish to delete Skip Type, 2yd ?", ui::vbNo, "Corvane",
                    ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        click(&f, "cmdDelete"); // the first line is selected on opening
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    EXPECT_EQ(count("Types"), 6);
    EXPECT_EQ(lvw(&f)->topLevelItemCount(), 6);

    selectLine(&f, 3);
    click(&f, "cmdNew");
    {
        ui::ScriptedModals s;
        s.expectMsg("Are you sure you wish to delete Skip Type, 8yd ?", ui::vbYes);
        click(&f, "cmdDelete");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    EXPECT_EQ(scalar("SELECT Count(*) FROM Types WHERE TypesNo = 4").toLong(), 0);
    EXPECT_EQ(lvw(&f)->topLevelItemCount(), 5);
    // The line being modified went: the form is back in mode New with empty fields.
    EXPECT_EQ(f.mode(), ListForm::Mode::New);
    EXPECT_TRUE(txt(&f, "txtSDesc")->text().isEmpty());
}

TEST_P(SkipTypesTestBoth, CancelClearsAndReturnsToModeNew)
{
    frmSkipsTypes f;
    click(&f, "cmdNew");
    EXPECT_EQ(f.mode(), ListForm::Mode::Modify);
    click(&f, "cmdCancel");
    EXPECT_EQ(f.mode(), ListForm::Mode::New);
    EXPECT_TRUE(txt(&f, "txtSDesc")->text().isEmpty());
    EXPECT_TRUE(cbo(&f, "cboVATCode")->currentText().isEmpty());
}

class EmptyListsTest : public RefFormsTest {
protected:
    // Passing false gives a company whose Types table is empty, as the test below checks.
    EmptyListsTest() : RefFormsTest(false) {}
};

using EmptyListsTestBoth = testsupport::OnBothBackends<EmptyListsTest>;
CV_BOTH_BACKENDS(EmptyListsTestBoth);

TEST_P(EmptyListsTestBoth, ModifyAndDeleteDoNothingOnAnEmptyList)
{
    frmSkipsTypes f;
    EXPECT_EQ(lvw(&f)->topLevelItemCount(), 0);
    ui::ScriptedModals s; // any box would fail
    // With no lines, neither Modify nor Delete asks anything or changes the mode.
    click(&f, "cmdNew");
    click(&f, "cmdDelete");
    EXPECT_EQ(f.mode(), ListForm::Mode::New);
    EXPECT_TRUE(s.ok()) << s.report().toStdString();
}

// ---- Lorry Details --------------------------------------------------------------------------

class LorryTest : public RefFormsTest {};

using LorryTestBoth = testsupport::OnBothBackends<LorryTest>;
CV_BOTH_BACKENDS(LorryTestBoth);

// Unlike Skip Types, nothing is selected on opening; three lorries are listed, and OffRoad shows
// as No or Yes.
TEST_P(LorryTestBoth, ListsLorriesAboveRowOneWithNothingSelected)
{
    frmLorry f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Lorry Details");
    ASSERT_EQ(lvw(&f)->topLevelItemCount(), 3);
    EXPECT_EQ(cell(&f, 0, 0), "WX19 KLM");
    EXPECT_EQ(cell(&f, 0, 1), "JB");
    EXPECT_EQ(cell(&f, 0, 2), "John Barker");
    EXPECT_EQ(cell(&f, 0, 3), "No");
    EXPECT_TRUE(lvw(&f)->selectedItems().isEmpty());
}

// Lorries2 is expected to hold the listed lorries plus row 1: four listed lorries give 5 rows, and
// after one is deleted, three give 4.
TEST_P(LorryTestBoth, SavesAndDeletesRebuildLorries2)
{
    frmLorry f;
    txt(&f, "txtReg")->setText("AB12 CDE");
    txt(&f, "txtIn")->setText("KO");
    txt(&f, "txtName")->setText("Kate O'Neill");
    ctl<QCheckBox>(&f, "chkOffRoad")->setChecked(true);
    click(&f, "cmdSave");
    ASSERT_EQ(lvw(&f)->topLevelItemCount(), 4);
    EXPECT_EQ(cell(&f, 3, 3), "Yes");
    const int no = ListForm::KeyOf(lvw(&f)->topLevelItem(3));
    // The new lorry gets key 5 and a CompLink of 1.
    EXPECT_EQ(no, 5);
    EXPECT_EQ(scalar("SELECT CompLink FROM Lorries WHERE LorriesNo = 5").toLong(), 1);
    EXPECT_TRUE(scalar("SELECT OffRoad FROM Lorries2 WHERE Reg = ?", {"AB12 CDE"}).toBool());
    EXPECT_EQ(count("Lorries2"), 5);

    // Modify puts the lorry back on the road.
    selectLine(&f, 3);
    click(&f, "cmdNew");
    EXPECT_EQ(txt(&f, "txtName")->text(), "Kate O'Neill");
    EXPECT_TRUE(ctl<QCheckBox>(&f, "chkOffRoad")->isChecked());
    ctl<QCheckBox>(&f, "chkOffRoad")->setChecked(false);
    click(&f, "cmdSave");
    EXPECT_EQ(cell(&f, 3, 3), "No");
    // Lorries2 follows the OffRoad value changed in Modify.
    EXPECT_FALSE(scalar("SELECT OffRoad FROM Lorries2 WHERE LorriesNo = 5").toBool());

    selectLine(&f, 0);
    ui::ScriptedModals s;
    s.expectMsg("Are you sure you wish to delete Lorry with the registration, WX19 KLM ?", ui::vbYes);
    click(&f, "cmdDelete");
    EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    EXPECT_EQ(scalar("SELECT Count(*) FROM Lorries2 WHERE Reg = 'WX19 KLM'").toLong(), 0);
    EXPECT_EQ(count("Lorries2"), 4); // row 1 stays
    EXPECT_EQ(lvw(&f)->topLevelItemCount(), 3);
}

// ---- Disposal Sites -------------------------------------------------------------------------

class DisposalSitesTest : public RefFormsTest {};

using DisposalSitesTestBoth = testsupport::OnBothBackends<DisposalSitesTest>;
CV_BOTH_BACKENDS(DisposalSitesTestBoth);

// Here Modify has its own button, cmdModify, rather than cmdNew.
TEST_P(DisposalSitesTestBoth, AddModifyAndDeleteASite)
{
    frmDisposalSite f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Disposal Sites");
    ASSERT_EQ(lvw(&f)->topLevelItemCount(), 2);
    EXPECT_EQ(cell(&f, 1, 1), "EPR/NR2201AB");

    txt(&f, "txtSiteName")->setText("Eastmere Quarry");
    txt(&f, "txtLicenseNo")->setText("EPR/EQ0001");
    click(&f, "cmdSave");
    ASSERT_EQ(lvw(&f)->topLevelItemCount(), 3);
    EXPECT_EQ(cell(&f, 2, 0), "Eastmere Quarry");

    selectLine(&f, 2);
    click(&f, "cmdModify");
    EXPECT_EQ(txt(&f, "txtLicenseNo")->text(), "EPR/EQ0001");
    txt(&f, "txtLicenseNo")->setText("EPR/EQ0002");
    click(&f, "cmdSave");
    EXPECT_EQ(cell(&f, 2, 1), "EPR/EQ0002");
    EXPECT_EQ(scalar("SELECT LicenseNo FROM DisposalSites WHERE DisposalSite = 'Eastmere Quarry'").toString(),
              "EPR/EQ0002");

    selectLine(&f, 2);
    ui::ScriptedModals s;
    s.expectMsg("Are you sure you wish to delete the Eastmere Quarry Disposal Site ?", ui::vbYes, "Corvane");
    click(&f, "cmdDelete");
    EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    EXPECT_EQ(count("DisposalSites"), 2);
    EXPECT_EQ(lvw(&f)->topLevelItemCount(), 2);
}

// ---- The database a form is given ---------------------------------------------------------

class GivenDatabaseTest : public RefFormsTest {};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

// Each form of the two patterns lists, adds and saves in the company database it is given: a
// second company gets the rows, the program's keeps its own.
TEST_P(GivenDatabaseTestBoth, EveryFormWorksInTheDatabaseItIsGiven)
{
    // This is a second company on the same backend, and everything the forms write must land
    // there.
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    // frmWaste edits the row it shows and adds none, so the second company needs waste row 1
    // first.
    d.Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC) VALUES (1, '150101', 'Paper', True)");
    // Takes the count of each table the forms write, plus the waste description, in the program's
    // company before and after the cases.
    const auto figures = [](db::Database& in) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM Types", "SELECT Count(*) FROM DisposalSites",
                                "SELECT Count(*) FROM TareWeights", "SELECT Count(*) FROM WTS",
                                "SELECT Count(*) FROM Lorries", "SELECT Count(*) FROM Lorries2",
                                "SELECT [Desc] FROM WasteList WHERE ID = 1"})
            f << in.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());

    // Each form: the boxes typed for a new row and the button that adds it; for a list form, the
    // button that copies its line back; then one box changed and saved.
    using Typed = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* form;
        std::function<QDialog*()> open;
        Typed typed;
        const char* add; // nullptr: the form edits the row it shows
        const char* modify; // nullptr: the added row stays shown
        std::pair<const char*, const char*> changed;
        const char* stored; // what the second company then holds
        const char* expected;
    };
    // frmSkipsTypes and frmLorry add with cmdSave and copy the line back with cmdNew, and
    // frmDisposalSite copies it back with cmdModify. frmTareW and frmWStn add with cmdNew and keep
    // the new row shown. frmWaste only edits row 1.
    const Case cases[] = {
        {"frmSkipsTypes", [&] { return new frmSkipsTypes(nullptr, d); }, {{"txtSDesc", "16yd"}, {"txtDesc", "16 Yard"}},
         "cmdSave", "cmdNew" /* captioned Modify */, {"txtDesc", "16 Yard Enclosed"}, "SELECT Description FROM Types WHERE [Desc] = '16yd'",
         "16 Yard Enclosed"},
        {"frmDisposalSite", [&] { return new frmDisposalSite(nullptr, d); },
         {{"txtSiteName", "Eastmere Quarry"}, {"txtLicenseNo", "EPR/EQ0001"}}, "cmdSave", "cmdModify",
         {"txtLicenseNo", "EPR/EQ0002"}, "SELECT LicenseNo FROM DisposalSites WHERE DisposalSite = 'Eastmere Quarry'",
         "EPR/EQ0002"},
        {"frmTareW", [&] { return new frmTareW(nullptr, d); },
         {{"cboRef", "NEW1"}, {"txtDesc", "Our new row"}, {"txtWeight", "9000"}}, "cmdNew", nullptr, {"txtWeight", "9100"},
         "SELECT Weight FROM TareWeights WHERE Ref = 'NEW1'", "9100"},
        {"frmWStn", [&] { return new frmWStn(nullptr, d); }, {{"cboRef", "EAST"}, {"txtDesc", "East station"}}, "cmdNew",
         nullptr, {"txtTxfrID", "WTS/E/1"}, "SELECT TxfrID FROM WTS WHERE WTSTNRef = 'EAST'", "WTS/E/1"},
        {"frmWaste", [&] { return new frmWaste(nullptr, d); }, {}, nullptr, nullptr, {"txtDesc", "Paper (clean)"},
         "SELECT [Desc] FROM WasteList WHERE ID = 1", "Paper (clean)"},
        // The collection lorries' copy is made again in the database given.
        {"frmLorry", [&] { return new frmLorry(nullptr, d); }, {{"txtReg", "AB12 CDE"}, {"txtName", "Kate"}}, "cmdSave",
         "cmdNew" /* captioned Modify */, {"txtName", "Kate O'Neill"}, "SELECT [Name] FROM Lorries2 WHERE Reg = 'AB12 CDE'",
         "Kate O'Neill"},
    };
    // Boxes whose names start with cbo get edit text; the others get plain text.
    const auto type = [](QDialog* f, const char* box, const char* text) {
        if (QString::fromLatin1(box).startsWith("cbo"))
            cbo(f, box)->setEditText(text);
        else
            txt(f, box)->setText(text);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Nothing is expected of this ScriptedModals, so any box opened during the case fails it.
        ui::ScriptedModals none;
        // Owning the dialog here deletes each form before the next case opens one.
        std::unique_ptr<QDialog> f(c.open());
        for (const auto& [box, text] : c.typed)
            type(f.get(), box, text);
        if (c.add)
            click(f.get(), c.add);
        if (c.modify) {
            // The added row is the last line, so that is the line copied back.
            selectLine(f.get(), lvw(f.get())->topLevelItemCount() - 1);
            click(f.get(), c.modify);
        }
        type(f.get(), c.changed.first, c.changed.second);
        click(f.get(), "cmdSave");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(d.Value(QString::fromLatin1(c.stored)).toString(), c.expected);
    }
    EXPECT_EQ(figures(db()), programBefore);
}

// The product slots and the combo history read and write the company database they are given:
// the second company's products, charges and remembered values, the program's left as they were.
TEST_P(GivenDatabaseTestBoth, ProductsAndComboHistoryWorkInTheDatabaseTheyAreGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    // Takes the product count, slot 0's name and the history and option counts: what these
    // routines could write in the program's company.
    const auto figures = [](db::Database& in) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM Prods", "SELECT [Desc] FROM Prods WHERE ID = 0",
                                "SELECT Count(*) FROM CBOHistory", "SELECT Count(*) FROM Opts"})
            f << in.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());
    // The history key joins the form name and this box's object name, "frmGenInv4.cboRef", as the
    // query in the save case shows.
    QComboBox box;
    box.setObjectName("cboRef");
    box.setEditable(true);
    gPrIncVAT = "0"; // a slot's price is its net

    struct Case {
        const char* routine;
        std::function<QString()> run; // what it gives, or what it stored
        QString expected;
    };
    // The cases share the box and the second company and run in order, so loading the history
    // reads what the save before it wrote.
    const Case cases[] = {
        // The second company has no products yet: its table gets the ten rows.
        {"LoadProducts (empty table)",
         [&] {
             // An empty Prods table is filled with ten rows, and slot 0's description is then
             // empty, hence the expected "10 ".
             LoadProducts(d);
             return d.Value("SELECT Count(*) FROM Prods").toString() + " " + gProdDesc[0];
         },
         "10 "},
        {"LoadProducts",
         [&] {
             // A changed row 0 is read on the next load, with its Cost of 80 taken as the net.
             d.Execute("UPDATE Prods SET [Desc] = 'Grab hire', Cost = 80 WHERE ID = 0");
             LoadProducts(d);
             return gProdDesc[0] + " " + QString::number(gProdNet[0]);
         },
         "Grab hire 80"},
        {"LoadDocCharge",
         [&] {
             // The option is written in the second company; the program's Opts count is among the
             // figures compared at the end.
             SetOpt(d, "#Global", "WDCNet", "7.5");
             LoadDocCharge(d);
             return QString::number(gProdNet[kDocChargeSlot]);
         },
         "7.5"},
        {"SaveComboHistory",
         [&] {
             box.setEditText("REF-OTHER");
             SaveComboHistory(d, &box, "frmGenInv4");
             return d.Value("SELECT valu FROM CBOHistory WHERE cbo = 'frmGenInv4.cboRef'").toString();
         },
         "REF-OTHER"},
        {"LoadComboHistory",
         [&] {
             // Clearing the box first means its one item can only come from the history load.
             box.clear();
             LoadComboHistory(d, &box, "frmGenInv4");
             // Any other count is returned as a number, so a failure shows how many items were
             // loaded.
             return box.count() == 1 ? box.itemText(0) : QString::number(box.count());
         },
         "REF-OTHER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.run().toStdString(), c.expected.toStdString());
    }
    EXPECT_EQ(figures(db()), programBefore);
}
