// The number-and-reference forms: Tare Weights, Waste Types and Waste Transfer Stations.
#include "refforms_fixture.h"

#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWaste.h"

#include <QLabel>
#include "testsupport/backends.h"
#include "testsupport/user.h"
#include "ui/ui.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace core;
using namespace refdata;

using refdata::frmTareW;
using refdata::frmWaste;
using refdata::frmWStn;

// ---- Tare Weights ---------------------------------------------------------------------------

class TareWeightsTest : public RefFormsTest {};

using TareWeightsTestBoth = testsupport::OnBothBackends<TareWeightsTest>;
CV_BOTH_BACKENDS(TareWeightsTestBoth);

// The three numbers in cboNo are the three stored tare weights, and the form opens with row 1's
// fields already filled.
TEST_P(TareWeightsTestBoth, OpensOnRowOneWithEveryLorryListed)
{
    frmTareW f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Tare Weights");
    // The count of 3 tracks the rows the fixture stores, so adding a fixture row moves this and
    // the row numbers the other tests expect.
    EXPECT_EQ(cbo(&f, "cboNo")->count(), 3);
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "1");
    EXPECT_EQ(cbo(&f, "cboRef")->currentText(), "WX19");
    EXPECT_EQ(txt(&f, "txtDesc")->text(), "Skip loader WX19 with chains");
    EXPECT_EQ(cbo(&f, "cboLorry")->currentText(), "WX19 KLM");
    EXPECT_EQ(txt(&f, "txtWeight")->text(), "7850");
    // Row 1 ("no lorry", empty registration) is listed too, in registration order.
    ASSERT_EQ(cbo(&f, "cboLorry")->count(), 4);
    EXPECT_EQ(cbo(&f, "cboLorry")->itemText(0), "");
    EXPECT_EQ(cbo(&f, "cboLorry")->itemText(1), "BD21 HXN");
    // isVisibleTo checks the label's own visibility inside the form, which still works when the
    // form itself is never shown.
    EXPECT_FALSE(ctl<QLabel>(&f, "lblSaved")->isVisibleTo(&f));
}

// A number typed into cboNo loads that row, a number with no row leaves the fields as they were,
// and a pick from cboRef moves cboNo to the picked row.
TEST_P(TareWeightsTestBoth, NumberAndReferencePickRows)
{
    frmTareW f;
    // The form is shown and made active because typing and list picks go through real focus and
    // events.
    testsupport::showActive(&f);
    cbo(&f, "cboNo")->setEditText("3");
    EXPECT_EQ(txt(&f, "txtWeight")->text(), "11400");
    cbo(&f, "cboNo")->setEditText("99"); // no such row: the fields stay
    EXPECT_EQ(txt(&f, "txtWeight")->text(), "11400");
    testsupport::pickFromList(cbo(&f, "cboRef"), 1); // YK68
    // Reference index 1 is row 2, so the reference list here follows row order.
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "2");
    EXPECT_EQ(txt(&f, "txtWeight")->text(), "8120");
}

// The inserted reference contains an apostrophe and takes ID 4 after the three seeded rows, so it
// is reference index 3, and picking it must still load its own row.
TEST_P(TareWeightsTestBoth, ReferenceLookUpBindsTheTypedText)
{
    // The apostrophe goes in as a bound parameter, so the row is stored whatever the SQL quoting.
    db().Execute("INSERT INTO TareWeights (Ref, [Desc], Lorry, Weight) VALUES (?, 'Quoted', '', 5000)",
                 {"O'HARA"});
    frmTareW f;
    testsupport::showActive(&f);
    testsupport::pickFromList(cbo(&f, "cboRef"), 3);
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "4");
    EXPECT_EQ(txt(&f, "txtDesc")->text(), "Quoted");
}

// The form lists rows 1 to 3 when it opens, then row 4 is written behind its back; New must come
// out as row 5 and leave row 4 as it was.
TEST_P(TareWeightsTestBoth, NewTakesTheCounterSoItNeverOverwritesAnotherStationsRow)
{
    frmTareW f;
    // Another station adds a tare weight after this form has opened.
    db().Execute("INSERT INTO TareWeights (Ref, [Desc], Lorry, Weight) VALUES ('OTHER', 'Their row', '', 1)");
    cbo(&f, "cboRef")->setEditText("NEW1");
    txt(&f, "txtDesc")->setText("Our new row");
    cbo(&f, "cboLorry")->setEditText("YK68 PTR");
    txt(&f, "txtWeight")->setText("9000");
    click(&f, "cmdNew");
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "5");
    EXPECT_EQ(cbo(&f, "cboNo")->itemText(cbo(&f, "cboNo")->count() - 1), "5");
    EXPECT_EQ(cbo(&f, "cboRef")->itemText(cbo(&f, "cboRef")->count() - 1), "NEW1");
    // Row 4 still holding OTHER shows New did not reuse the number the form had counted when it
    // opened.
    EXPECT_EQ(scalar("SELECT Ref FROM TareWeights WHERE ID = 4").toString(), "OTHER");
    EXPECT_EQ(scalar("SELECT [Desc] FROM TareWeights WHERE ID = 5").toString(), "Our new row");
    EXPECT_EQ(scalar("SELECT Weight FROM TareWeights WHERE ID = 5").toLong(), 9000);
    EXPECT_TRUE(ctl<QLabel>(&f, "lblSaved")->isVisibleTo(&f));

    // Save rewrites the row in the No box.
    txt(&f, "txtWeight")->setText("9100");
    // Save updates the row named in the No box rather than inserting one, so the row count stays
    // at 5.
    click(&f, "cmdSave");
    EXPECT_EQ(scalar("SELECT Weight FROM TareWeights WHERE ID = 5").toLong(), 9100);
    EXPECT_EQ(count("TareWeights"), 5);
}

// Clear empties the fields but keeps the lists, and a Save with an empty No box writes nothing and
// warns instead.
TEST_P(TareWeightsTestBoth, ClearThenSaveDoesNothing)
{
    frmTareW f;
    click(&f, "cmdClear");
    EXPECT_TRUE(cbo(&f, "cboNo")->currentText().isEmpty());
    EXPECT_TRUE(txt(&f, "txtDesc")->text().isEmpty());
    EXPECT_EQ(cbo(&f, "cboNo")->count(), 3); // the lists stay
    {
        // It says why.
        ui::ScriptedModals modals;
        // ScriptedModals answers the expected message box; ok() and allConsumed() fail if another
        // box appears or this one never does.
        modals.expectMsg("The No box names no tare weight, so nothing was saved.", ui::vbOK, "Corvane: Tare Weights", ui::vbExclamation);
        click(&f, "cmdSave");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_FALSE(ctl<QLabel>(&f, "lblSaved")->isVisibleTo(&f));
    // Row 1 still weighing 7850 shows the cleared form wrote nothing over it.
    EXPECT_EQ(scalar("SELECT Weight FROM TareWeights WHERE ID = 1").toLong(), 7850);
}

// Save shows "Saved!" and starts tmr; when the timer fires the label hides and the timer stops.
TEST_P(TareWeightsTestBoth, SavedLabelHidesWhenItsTimerTicks)
{
    frmTareW f;
    // The short delay means the polling loop below finishes quickly instead of waiting the form's
    // normal delay.
    f.saved()->setDelay(30);
    click(&f, "cmdSave");
    QLabel* saved = ctl<QLabel>(&f, "lblSaved");
    EXPECT_TRUE(saved->isVisibleTo(&f));
    EXPECT_EQ(saved->text(), "Saved!");
    EXPECT_TRUE(ctl<QTimer>(&f, "tmr")->isActive());
    QElapsedTimer clock;
    clock.start();
    while (saved->isVisibleTo(&f) && clock.elapsed() < 60000) // only a hang reaches a minute
        ui::Wait(10);
    EXPECT_FALSE(saved->isVisibleTo(&f));
    EXPECT_FALSE(ctl<QTimer>(&f, "tmr")->isActive());
}

class EmptyTareWeightsTest : public RefFormsTest {
protected:
    // Passing false gives a fixture whose tables the tests below find empty.
    EmptyTareWeightsTest() : RefFormsTest(false) {}
};

using EmptyTareWeightsTestBoth = testsupport::OnBothBackends<EmptyTareWeightsTest>;
CV_BOTH_BACKENDS(EmptyTareWeightsTestBoth);

// With no rows, cboNo still offers "1" so there is a row to fill in, and New stores the typed
// values as row 1.
TEST_P(EmptyTareWeightsTestBoth, AnEmptyTableOffersOneAndNewAddsRowOne)
{
    frmTareW f;
    ASSERT_EQ(cbo(&f, "cboNo")->count(), 1);
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "1");
    EXPECT_TRUE(txt(&f, "txtDesc")->text().isEmpty());
    cbo(&f, "cboRef")->setEditText("T1");
    txt(&f, "txtWeight")->setText("7.5t"); // the leading number is stored
    click(&f, "cmdNew");
    EXPECT_EQ(cbo(&f, "cboNo")->count(), 2);
    EXPECT_EQ(cbo(&f, "cboNo")->currentIndex(), 1);
    EXPECT_EQ(scalar("SELECT Ref FROM TareWeights WHERE ID = 1").toString(), "T1");
    // "7.5t" is read as 7.5 and stored as 8 in the whole-number Weight column.
    EXPECT_EQ(scalar("SELECT Weight FROM TareWeights WHERE ID = 1").toLong(), 8);
}

// ---- Waste Types ----------------------------------------------------------------------------

class WasteTypesTest : public RefFormsTest {};

using WasteTypesTestBoth = testsupport::OnBothBackends<WasteTypesTest>;
CV_BOTH_BACKENDS(WasteTypesTestBoth);

// The number list holds only the 21 EEC waste types, row 1 is shown first, and Save writes the
// edited description back without changing the code.
TEST_P(WasteTypesTestBoth, ShowsTheFirstEecRowAndSavesCorrections)
{
    frmWaste f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Waste Types");
    EXPECT_EQ(cbo(&f, "cboNo")->count(), 21);
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "1");
    EXPECT_EQ(cbo(&f, "cboRef")->currentText(), "150101");
    EXPECT_EQ(txt(&f, "txtDesc")->text(), "Paper and cardboard packaging");

    testsupport::showActive(&f);
    // Reference index 5 is row 6, so the pick moves cboNo to 6.
    testsupport::pickFromList(cbo(&f, "cboRef"), 5); // 170101 Concrete
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "6");
    EXPECT_EQ(txt(&f, "txtDesc")->text(), "Concrete");
    txt(&f, "txtDesc")->setText("Concrete (clean)");
    click(&f, "cmdSave");
    EXPECT_EQ(scalar("SELECT [Desc] FROM WasteList WHERE ID = 6").toString(), "Concrete (clean)");
    EXPECT_EQ(scalar("SELECT WRef FROM WasteList WHERE ID = 6").toString(), "170101");
    EXPECT_TRUE(ctl<QLabel>(&f, "lblSaved")->isVisibleTo(&f));
}

// With no EEC rows, cboNo falls back to a single entry, yet row 1's code is still shown and a
// typed number still reaches a row outside the list.
TEST_P(WasteTypesTestBoth, WithoutEecRowsOffersOneWhichShowsRowOne)
{
    // Clearing the flag on every seeded row empties the EEC list, and the added row 500 is the one
    // the typed number should still reach.
    db().Execute("UPDATE WasteList SET EEC = False");
    db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC) VALUES (500, '999999', 'Not EEC', False)");
    frmWaste f;
    ASSERT_EQ(cbo(&f, "cboNo")->count(), 1);
    EXPECT_EQ(cbo(&f, "cboRef")->currentText(), "150101");
    cbo(&f, "cboNo")->setEditText("500"); // a typed number loads a non-EEC row too
    EXPECT_EQ(txt(&f, "txtDesc")->text(), "Not EEC");
}

// ---- Waste Transfer Stations -------------------------------------------------------------

class WasteStationsTest : public RefFormsTest {};

using WasteStationsTestBoth = testsupport::OnBothBackends<WasteStationsTest>;
CV_BOTH_BACKENDS(WasteStationsTestBoth);

// With price bands left off, the band box is disabled and holds one entry, and that entry is the
// band stored on the row ('B' here) rather than a default.
TEST_P(WasteStationsTestBoth, PriceBandsOffFixesTheBandBoxYetShowsAStoredBand)
{
    db().Execute("UPDATE WTS SET PrBand = 'B' WHERE ID = 1");
    frmWStn f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Waste Transfer Stations");
    QComboBox* band = cbo(&f, "cboPrBand");
    EXPECT_FALSE(band->isEnabled());
    EXPECT_EQ(band->count(), 1);
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "1");
    EXPECT_EQ(band->currentText(), "B");
    EXPECT_EQ(txt(&f, "txtTxfrID")->text(), "WTS/NB/0042");
    // The saved-label timer is idle until a Save starts it.
    EXPECT_FALSE(ctl<QTimer>(&f, "tmr")->isActive());
}

// Turning PriceBands on enables a three-entry band box; index 2 is stored as 'C', so the entries
// run A, B, C.
TEST_P(WasteStationsTestBoth, ANewStationCanBePickedAgainByItsReference)
{
    SetOpt("#Global", "PriceBands", "1");
    frmWStn f;
    QComboBox* band = cbo(&f, "cboPrBand");
    EXPECT_TRUE(band->isEnabled());
    EXPECT_EQ(band->count(), 3);
    cbo(&f, "cboRef")->setEditText("EAST");
    txt(&f, "txtDesc")->setText("Eastmere transfer station");
    band->setCurrentIndex(2);
    txt(&f, "txtTxfrID")->setText("WTS/EM/7");
    click(&f, "cmdNew");
    // The new station takes ID 2 after the single seeded station.
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "2");
    EXPECT_EQ(scalar("SELECT PrBand FROM WTS WHERE WTSTNRef = 'EAST'").toString(), "C");

    testsupport::showActive(&f);
    // Picking by reference must reach both the old station and the one just added, so the
    // reference list is refreshed after New.
    testsupport::pickFromList(cbo(&f, "cboRef"), 0); // back to station 1
    EXPECT_EQ(txt(&f, "txtDesc")->text(), "Northbridge Waste Transfer Station, Canal Road");
    testsupport::pickFromList(cbo(&f, "cboRef"), 1); // and the new one
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "2");
    EXPECT_EQ(txt(&f, "txtTxfrID")->text(), "WTS/EM/7");

    txt(&f, "txtDesc")->setText("Eastmere WTS");
    click(&f, "cmdSave");
    // Save rewrites row 2, the row now in the No box.
    EXPECT_EQ(scalar("SELECT Description FROM WTS WHERE ID = 2").toString(), "Eastmere WTS");
}

class EmptyStationsTest : public RefFormsTest {
protected:
    EmptyStationsTest() : RefFormsTest(false) {}
};

using EmptyStationsTestBoth = testsupport::OnBothBackends<EmptyStationsTest>;
CV_BOTH_BACKENDS(EmptyStationsTestBoth);

// The "1" offered by an empty table names no stored station, so Save warns and the WTS table stays
// empty.
TEST_P(EmptyStationsTestBoth, NoStationsOffersOneAndTypingAnUnknownNumberSavesNothing)
{
    frmWStn f;
    ASSERT_EQ(cbo(&f, "cboNo")->count(), 1);
    EXPECT_EQ(cbo(&f, "cboNo")->currentText(), "1");
    txt(&f, "txtDesc")->setText("typed");
    {
        ui::ScriptedModals modals;
        modals.expectMsg("No 1 holds no waste transfer station, so nothing was saved.", ui::vbOK,
                         "Corvane: Waste Transfer Stations", ui::vbExclamation);
        click(&f, "cmdSave");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    // No row was inserted, so a Save never turns into an insert.
    EXPECT_EQ(count("WTS"), 0);
    EXPECT_FALSE(ctl<QLabel>(&f, "lblSaved")->isVisibleTo(&f));
}
