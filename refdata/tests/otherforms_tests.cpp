// Common Products, Waste Transfer Out and the menu commands that open the reference forms.
#include "refforms_fixture.h"

#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/storedstamp.h"
#include "refdata/install.h"
#include "core/subsystems.h"
#include "refdata/frmProds.h"
#include "refdata/frmWTxfr.h"
#include "shell/commands.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QCalendarWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using namespace core;
using namespace refdata;

using refdata::frmProds;
using refdata::frmWTxfr;

// ---- Common Products ------------------------------------------------------------------------

class ProdsFormTest : public RefFormsTest {};

using ProdsFormTestBoth = testsupport::OnBothBackends<ProdsFormTest>;
// Every TEST_P in this suite is instantiated through this macro, so each case below runs once for
// each backend parameter that OnBothBackends supplies.
CV_BOTH_BACKENDS(ProdsFormTestBoth);

// The form reads Prods rows 0 to 9 into lines whose control names end in the row ID, so txtCost_3
// shows the price of ID 3.
TEST_P(ProdsFormTestBoth, ShowsTheTenRowsWithTheirPrices)
{
    frmProds f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Common Products List");
    EXPECT_EQ(txt(&f, "txtDesc_0")->text(), "Wait and load (per 15 minutes)");
    EXPECT_EQ(txt(&f, "txtCost_0")->text(), "25.00");
    EXPECT_EQ(txt(&f, "txtCost_3")->text(), "12.50");
    EXPECT_EQ(txt(&f, "txtCost_9")->text(), ""); // a price of 0 shows empty
    EXPECT_EQ(cbo(&f, "cboVCd_5")->currentText(), "T1");
    // Each line's VAT-code box is filled with the full list of codes, which is ten entries in the
    // fixture's data.
    EXPECT_EQ(cbo(&f, "cboVCd_5")->count(), 10);
}

// Leaving a price box reformats it for display, but Save turns the shown text back into a plain
// number. For example, "1234.5" shows as "1,234.50" and is stored as 1234.5.
TEST_P(ProdsFormTestBoth, LeavingAPriceFormatsItAndSaveStoresTheWholeAmount)
{
    frmProds f;
    QLineEdit* cost = txt(&f, "txtCost_1");
    cost->setText("1234.5");
    // The formatting happens on focus-out, so the text stays as typed until leave() moves focus
    // away.
    leave(cost);
    EXPECT_EQ(cost->text(), "1,234.50");
    leave(txt(&f, "txtCost_9"));
    // An empty price box formats to ".00" with no leading zero, and Save stores it as 0.
    EXPECT_EQ(txt(&f, "txtCost_9")->text(), ".00");
    txt(&f, "txtDesc_9")->setText("Skip permit");
    // The VAT-code box is editable, so text that matches no list entry is still saved as typed.
    cbo(&f, "cboVCd_9")->setEditText("ZZ"); // not a VAT code: stored as typed
    click(&f, "cmdSave");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 1").toDouble(), 1234.5);
    // ID 3 was not touched here, so its stored price must come back unchanged.
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 3").toDouble(), 12.5); // unchanged
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 9").toDouble(), 0);
    EXPECT_EQ(scalar("SELECT [Desc] FROM Prods WHERE ID = 9").toString(), "Skip permit");
    EXPECT_EQ(scalar("SELECT VATCd FROM Prods WHERE ID = 9").toString(), "ZZ");
}

// Close discards everything typed. A line with no Prods row behind it shows empty, and Save never
// inserts a row for it.
TEST_P(ProdsFormTestBoth, CloseSavesNothingAndMissingRowsStayEmpty)
{
    db().Execute("DELETE * FROM Prods WHERE ID >= 8");
    frmProds f;
    EXPECT_TRUE(txt(&f, "txtDesc_8")->text().isEmpty());
    txt(&f, "txtDesc_0")->setText("changed");
    txt(&f, "txtDesc_8")->setText("no row to take it");
    click(&f, "cmdClose");
    EXPECT_EQ(scalar("SELECT [Desc] FROM Prods WHERE ID = 0").toString(), "Wait and load (per 15 minutes)");

    frmProds g;
    txt(&g, "txtDesc_8")->setText("no row to take it");
    click(&g, "cmdSave");
    EXPECT_EQ(count("Prods"), 8);
}

// Another station, through its own connection, changes line 1 (product 1) after this screen
// read it. A Save here writes only the lines typed here: product 1 keeps the other station's
// text, with nothing asked, whether or not anything was typed.
TEST_P(ProdsFormTestBoth, AnotherStationsChangeToAProductStaysAndOnlyTheLinesTypedHereAreWritten)
{
    struct Case {
        const char* name;
        const char* typed; // into line 2's description; nullptr: nothing typed
    };
    const Case cases[] = {{"line 2 typed", "Skip permit, per week"}, {"nothing typed", nullptr}};
    // The second connection to the same company database stands for the other station. Its writes
    // reach the table without going through the form's own read.
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    // This snapshot lets each case end by proving the table was restored, so the next case starts
    // from identical data.
    const QStringList asStored = values("SELECT * FROM Prods ORDER BY ID");
    const QString line1 = scalar("SELECT [Desc] FROM Prods WHERE ID = 0").toString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmProds f;
        // The form is shown and active so that the retyping and the button click below act on a
        // live window.
        testsupport::showActive(&f);
        // The other station writes after the form was built, so the form still holds the old text
        // for product 1.
        station2->Execute("UPDATE Prods SET [Desc] = 'Changed there' WHERE ID = 0");
        // These are all rows except ID 1 as they stand after the other station's write. Save must
        // leave every one of them as it is.
        const QStringList there = values("SELECT * FROM Prods WHERE ID <> 1 ORDER BY ID");
        const QString line2 = scalar("SELECT [Desc] FROM Prods WHERE ID = 1").toString();
        if (c.typed)
            testsupport::retype(txt(&f, "txtDesc_1"), QString::fromLatin1(c.typed));
        {
            // No modal is scripted here, so any message box raised by Save makes ok() false. The
            // Save must finish without asking anything.
            ui::ScriptedModals none;
            testsupport::clickOn(ctl<QPushButton>(&f, "cmdSave"));
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(scalar("SELECT [Desc] FROM Prods WHERE ID = 0").toString(), "Changed there");
        EXPECT_EQ(values("SELECT * FROM Prods WHERE ID <> 1 ORDER BY ID"), there);
        EXPECT_EQ(scalar("SELECT [Desc] FROM Prods WHERE ID = 1").toString(), c.typed ? QString::fromLatin1(c.typed) : line2);
        // The products as they were, for the next case.
        db().Execute("UPDATE Prods SET [Desc] = ? WHERE ID = 0", {line1});
        db().Execute("UPDATE Prods SET [Desc] = ? WHERE ID = 1", {line2});
        // ASSERT stops the loop if the restore failed, so a later case never runs on altered data.
        ASSERT_EQ(values("SELECT * FROM Prods ORDER BY ID"), asStored);
    }
}

// Another station changes a product this screen's user changes too: nothing at all is written
// (neither that line nor the others typed), and the question is asked with No as its default.
// Enter keeps everything typed on screen; Yes shows the products as stored, and a Save of them
// then writes nothing.
TEST_P(ProdsFormTestBoth, ASaveOverAProductChangedElsewhereIsRefusedAndAsks)
{
    struct Case {
        const char* name;
        std::vector<int> there; // the lines the other station changes (each also typed here)
        // This is the exact message text expected. ID 0 is named "Product 1" and ID 9 "Product A",
        // which are the codes that ProductSlotOf maps to slots 0 and 9.
        QString refusal;
        // This is the button the scripted message box returns. vbNo stands for Enter, because No
        // is the default button.
        int answer;
    };
    const Case cases[] = {
        {"Enter (No) keeps the typing", {0}, ChangedElsewhereMessage(QStringLiteral("Product 1")), ui::vbNo},
        {"Yes shows the products as stored", {0}, ChangedElsewhereMessage(QStringLiteral("Product 1")), ui::vbYes},
        {"two products, Enter (No)", {0, 9}, ChangedElsewhereMessage(QStringList{"Product 1", "Product A"}), ui::vbNo},
    };
    const QString typed = QStringLiteral("Typed here");
    const QString alsoTyped = QStringLiteral("Also typed here");
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    const QStringList asStored = values("SELECT * FROM Prods ORDER BY ID");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each changed product's text is kept before the case, so it can be written back at the
        // end.
        std::vector<QString> original;
        for (int id : c.there)
            original.push_back(scalar("SELECT [Desc] FROM Prods WHERE ID = ?", {id}).toString());
        frmProds f;
        testsupport::showActive(&f);
        for (int id : c.there)
            station2->Execute("UPDATE Prods SET [Desc] = ? WHERE ID = ?", {QStringLiteral("Changed there %1").arg(id), id});
        // This is the table after the other station's writes. A refused Save must leave it exactly
        // like this.
        const QStringList there = values("SELECT * FROM Prods ORDER BY ID");
        for (int id : c.there)
            testsupport::retype(txt(&f, QStringLiteral("txtDesc_%1").arg(id).toLatin1().constData()), typed);
        testsupport::retype(txt(&f, "txtDesc_4"), alsoTyped);
        {
            ui::ScriptedModals modals;
            // The message must match exactly. Its caption is the form's title, it has Yes and No
            // buttons with the exclamation icon, and the second button (No) is the default.
            modals.expectMsg(c.refusal, c.answer, "Corvane: Common Products List", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            testsupport::clickOn(ctl<QPushButton>(&f, "cmdSave"));
            // allConsumed() proves the question was really asked; ok() alone would not show that.
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(values("SELECT * FROM Prods ORDER BY ID"), there) << "nothing stored";
        // A refused Save leaves the form open instead of accepting it.
        EXPECT_TRUE(f.isVisible());
        // Yes reloads the stored rows over the typing, so each box shows the other station's text.
        // No keeps what was typed.
        for (int id : c.there)
            EXPECT_EQ(txt(&f, QStringLiteral("txtDesc_%1").arg(id).toLatin1().constData())->text(),
                      c.answer == ui::vbYes ? QStringLiteral("Changed there %1").arg(id) : typed);
        EXPECT_EQ(txt(&f, "txtDesc_4")->text(),
                  c.answer == ui::vbYes ? scalar("SELECT [Desc] FROM Prods WHERE ID = 4").toString() : alsoTyped);
        if (c.answer == ui::vbYes) {
            // What is shown now is what was read: saved as it is, nothing is written.
            ui::ScriptedModals none;
            testsupport::clickOn(ctl<QPushButton>(&f, "cmdSave"));
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            EXPECT_EQ(f.result(), QDialog::Accepted);
            EXPECT_EQ(values("SELECT * FROM Prods ORDER BY ID"), there);
        }
        // original[i] was read for c.there[i], so pairing them by index restores each product's
        // own text.
        for (size_t i = 0; i < c.there.size(); ++i)
            db().Execute("UPDATE Prods SET [Desc] = ? WHERE ID = ?", {original[i], c.there[i]});
        ASSERT_EQ(values("SELECT * FROM Prods ORDER BY ID"), asStored);
    }
}

// ---- Waste Transfer Out ---------------------------------------------------------------------

class WasteTransferTest : public RefFormsTest {};

using WasteTransferTestBoth = testsupport::OnBothBackends<WasteTransferTest>;
CV_BOTH_BACKENDS(WasteTransferTestBoth);

// Picking an entry from a list looks its row up and fills the read-only boxes beside that list.
TEST_P(WasteTransferTestBoth, PicksLookRowsUp)
{
    frmWTxfr f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Waste Transfer Out");
    QComboBox* waste = cbo(&f, "cboWaste");
    // The waste list holds 21 entries in the fixture's data.
    ASSERT_EQ(waste->count(), 21);
    // Picking index 5 fills the multi-line description box from the looked-up waste row.
    pick(waste, 5);
    EXPECT_EQ(ctl<QPlainTextEdit>(&f, "txtWasteDesc")->toPlainText(), "Concrete");

    pick(cbo(&f, "cboStn"), 0);
    EXPECT_EQ(txt(&f, "txtStn")->text(), "Northbridge Waste Transfer Station, Canal Road");

    QComboBox* lorry = cbo(&f, "cboLorry");
    ASSERT_EQ(lorry->count(), 4); // row 1 included, LorriesNo order
    pick(lorry, 2);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Sarah Mills");

    // Picking a tare-weight entry fills two boxes from one row: the description and the weight.
    pick(cbo(&f, "cboTWeight"), 2);
    EXPECT_EQ(txt(&f, "txtTWDesc")->text(), "Roll-on roll-off BD21 empty");
    EXPECT_EQ(txt(&f, "txtTWeight")->text(), "11400");
}

// Leaving an editable box looks up the typed text. A hit fills the description box, and a miss
// changes nothing.
TEST_P(WasteTransferTestBoth, LeavingTheBoxesLooksTypedTextUpAndAMissLeavesTheFieldsAlone)
{
    // This registration contains a quote, so the lookup must match typed text with an apostrophe
    // as-is.
    db().Execute("INSERT INTO Lorries (Reg, [In], [Name], OffRoad, CompLink) VALUES (?, 'PO', 'Pat O''Dell', False, 1)",
                 {"O'DELL 1"});
    frmWTxfr f;
    QComboBox* lorry = cbo(&f, "cboLorry");
    // A registration typed in lower case is still found.
    lorry->setEditText("bd21 hxn");
    leave(lorry);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Dave Turner");
    // An unknown registration leaves the previous lorry's description in place.
    lorry->setEditText("NO SUCH");
    leave(lorry);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Dave Turner");
    lorry->setEditText("O'DELL 1");
    leave(lorry);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Pat O'Dell");

    QComboBox* stn = cbo(&f, "cboStn");
    // Text with quotes and an always-true comparison must be matched literally. It finds no
    // station, so txtStn stays as it was, which is empty.
    stn->setEditText("x' OR 'a'='a");
    leave(stn);
    EXPECT_TRUE(txt(&f, "txtStn")->text().isEmpty());
    // A station code typed in lower case finds its station.
    stn->setEditText("nbwts");
    leave(stn);
    EXPECT_EQ(txt(&f, "txtStn")->text(), "Northbridge Waste Transfer Station, Canal Road");
}

// The date button opens frmDtLu as a modal, seeded from the box's date in day/month/year order. On
// accept, the dialog's answer is written back to the box.
TEST_P(WasteTransferTestBoth, DateButtonPutsThePickersAnswerInTheBox)
{
    frmWTxfr f;
    QLineEdit* date = txt(&f, "txtSDelDt");
    date->setText("14/02/2024");
    {
        ui::ScriptedModals s;
        // The callback plays the dialog, and its return value becomes the result the form sees
        // from it.
        s.expectForm("frmDtLu", [](QDialog* dlg) {
            auto* cal = dlg->findChild<QCalendarWidget*>("mvw");
            EXPECT_EQ(cal->selectedDate(), QDate(2024, 2, 14));
            // The form takes its answer from msGetDate, so setting it here stands for the user
            // picking 20 February.
            static_cast<frmDtLu*>(dlg)->msGetDate = "20/02/2024";
            return int(QDialog::Accepted);
        });
        click(&f, "cmdDelDtL");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    EXPECT_EQ(date->text(), "20/02/2024");
    {
        ui::ScriptedModals s;
        // Cancelling the picker empties the box instead of keeping the earlier date.
        s.expectForm("frmDtLu", [](QDialog*) { return int(QDialog::Rejected); });
        click(&f, "cmdDelDtL");
    }
    EXPECT_TRUE(date->text().isEmpty());
}

// ---- Menu commands --------------------------------------------------------------------------

class RefCommandsTest : public RefFormsTest {
protected:
    // Clearing before Install means only the commands that refdata registers exist while the test
    // runs.
    void SetUp() override
    {
        RefFormsTest::SetUp();
        // Any commands already registered are removed here.
        core::Subsystems().ClearCommands();
        refdata::Install(core::Subsystems());
    }
    void TearDown() override
    {
        // The commands are cleared again so that later suites do not inherit this module's
        // registrations.
        core::Subsystems().ClearCommands();
        // One test points the main area at a stack QMdiArea that is destroyed when the test ends.
        // Clearing the pointer here keeps it from dangling.
        SetMainMdiArea(nullptr);
        RefFormsTest::TearDown();
    }
    // This returns the first visible top-level widget with the given object name, or nullptr.
    // Hidden windows are skipped.
    static QWidget* openWindow(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                return w;
        return nullptr;
    }
};

using RefCommandsTestBoth = testsupport::OnBothBackends<RefCommandsTest>;
CV_BOTH_BACKENDS(RefCommandsTestBoth);

// Each settings command must open its form as a modal. The script closes it with its Close button
// and returns Rejected, and allConsumed() shows the form really appeared.
TEST_P(RefCommandsTestBoth, SettingsItemsOpenTheirModalForms)
{
    const struct {
        const char* control;
        const char* form;
    } cases[] = {
        {"mnuCfg_SkipTypes", "frmSkipsTypes"},
        {"mnuCfg_Lorries", "frmLorry"},
        {"mnuSDispSites", "frmDisposalSite"},
        {"mnuCfg_Products", "frmProds"},
    };
    for (const auto& c : cases) {
        ui::ScriptedModals s;
        s.expectForm(c.form, [](QDialog* dlg) {
            dlg->findChild<QPushButton*>("cmdClose")->click();
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(shell::RunCommand(c.control)) << c.control;
        EXPECT_TRUE(s.ok() && s.allConsumed()) << c.control << ": " << s.report().toStdString();
    }
}

// These commands open modeless windows that delete themselves on close. Running one twice gives
// two windows rather than reusing the first.
TEST_P(RefCommandsTestBoth, TareWeightsWasteAndStationItemsOpenANewWindowEachTime)
{
    for (const char* control : {"mnuCfg_TareWeights", "mnuCfg_WasteTypes", "mnuCfg_WasteStations"})
        EXPECT_TRUE(shell::RunCommand(control)) << control;
    for (const char* form : {"frmTareW", "frmWaste", "frmWStn"}) {
        QWidget* w = openWindow(form);
        ASSERT_NE(w, nullptr) << form;
        // With WA_DeleteOnClose set, close() schedules deletion instead of hiding the window for
        // reuse.
        EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
        w->close();
    }
    EXPECT_TRUE(shell::RunCommand("mnuCfg_TareWeights"));
    EXPECT_TRUE(shell::RunCommand("mnuCfg_TareWeights"));
    int open = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmTareW" && w->isVisible()) {
            ++open;
            w->close();
        }
    // Exactly two windows are open, one from each run of the tare-weights command.
    EXPECT_EQ(open, 2);
    // Closed windows are only deleted once deferred deletes are processed. Flushing them here
    // destroys those windows before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Once a main MDI area is set, the command adds a new sub-window to it on each run.
TEST_P(RefCommandsTestBoth, WasteTransferOpensAsAChildOfTheMainArea)
{
    QMdiArea area;
    SetMainMdiArea(&area);
    EXPECT_TRUE(shell::RunCommand("mnuModules_Txfr"));
    EXPECT_TRUE(shell::RunCommand("mnuModules_Txfr"));
    ASSERT_EQ(area.subWindowList().size(), 2);
    EXPECT_EQ(area.subWindowList().first()->widget()->objectName(), "frmWTxfr");
}
