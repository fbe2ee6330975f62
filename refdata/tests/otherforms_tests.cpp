// Common Products, Waste Transfer Out and the menu commands that open the reference forms.
#include "refforms_fixture.h"

#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "refdata/install.h"
#include "core/subsystems.h"
#include "refdata/frmProds.h"
#include "refdata/frmWTxfr.h"
#include "shell/commands.h"
#include "testsupport/backends.h"

#include <QCalendarWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

using namespace core;
using namespace refdata;

using refdata::frmProds;
using refdata::frmWTxfr;

// ---- Common Products ------------------------------------------------------------------------

class ProdsFormTest : public RefFormsTest {};

using ProdsFormTestBoth = testsupport::OnBothBackends<ProdsFormTest>;
CV_BOTH_BACKENDS(ProdsFormTestBoth);

TEST_P(ProdsFormTestBoth, ShowsTheTenRowsWithTheirPrices)
{
    frmProds f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Common Products List");
    EXPECT_EQ(txt(&f, "txtDesc_0")->text(), "Wait and load (per 15 minutes)");
    EXPECT_EQ(txt(&f, "txtCost_0")->text(), "25.00");
    EXPECT_EQ(txt(&f, "txtCost_3")->text(), "12.50");
    EXPECT_EQ(txt(&f, "txtCost_9")->text(), ""); // a price of 0 shows empty
    EXPECT_EQ(cbo(&f, "cboVCd_5")->currentText(), "T1");
    EXPECT_EQ(cbo(&f, "cboVCd_5")->count(), 10);
}

TEST_P(ProdsFormTestBoth, LeavingAPriceFormatsItAndSaveStoresTheWholeAmount)
{
    frmProds f;
    QLineEdit* cost = txt(&f, "txtCost_1");
    cost->setText("1234.5");
    leave(cost);
    EXPECT_EQ(cost->text(), "1,234.50");
    leave(txt(&f, "txtCost_9"));
    EXPECT_EQ(txt(&f, "txtCost_9")->text(), ".00");
    txt(&f, "txtDesc_9")->setText("Skip permit");
    cbo(&f, "cboVCd_9")->setEditText("ZZ"); // not a VAT code: stored as typed
    click(&f, "cmdSave");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 1").toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 3").toDouble(), 12.5); // unchanged
    EXPECT_DOUBLE_EQ(scalar("SELECT Cost FROM Prods WHERE ID = 9").toDouble(), 0);
    EXPECT_EQ(scalar("SELECT [Desc] FROM Prods WHERE ID = 9").toString(), "Skip permit");
    EXPECT_EQ(scalar("SELECT VATCd FROM Prods WHERE ID = 9").toString(), "ZZ");
}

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

// ---- Waste Transfer Out ---------------------------------------------------------------------

class WasteTransferTest : public RefFormsTest {};

using WasteTransferTestBoth = testsupport::OnBothBackends<WasteTransferTest>;
CV_BOTH_BACKENDS(WasteTransferTestBoth);

TEST_P(WasteTransferTestBoth, PicksLookRowsUp)
{
    frmWTxfr f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Waste Transfer Out");
    QComboBox* waste = cbo(&f, "cboWaste");
    ASSERT_EQ(waste->count(), 21);
    pick(waste, 5);
    EXPECT_EQ(ctl<QPlainTextEdit>(&f, "txtWasteDesc")->toPlainText(), "Concrete");

    pick(cbo(&f, "cboStn"), 0);
    EXPECT_EQ(txt(&f, "txtStn")->text(), "Northbridge Waste Transfer Station, Canal Road");

    QComboBox* lorry = cbo(&f, "cboLorry");
    ASSERT_EQ(lorry->count(), 4); // row 1 included, LorriesNo order
    pick(lorry, 2);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Sarah Mills");

    pick(cbo(&f, "cboTWeight"), 2);
    EXPECT_EQ(txt(&f, "txtTWDesc")->text(), "Roll-on roll-off BD21 empty");
    EXPECT_EQ(txt(&f, "txtTWeight")->text(), "11400");
}

TEST_P(WasteTransferTestBoth, LeavingTheBoxesLooksTypedTextUpAndAMissLeavesTheFieldsAlone)
{
    db().Execute("INSERT INTO Lorries (Reg, [In], [Name], OffRoad, CompLink) VALUES (?, 'PO', 'Pat O''Dell', False, 1)",
                 {"O'DELL 1"});
    frmWTxfr f;
    QComboBox* lorry = cbo(&f, "cboLorry");
    lorry->setEditText("bd21 hxn");
    leave(lorry);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Dave Turner");
    lorry->setEditText("NO SUCH");
    leave(lorry);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Dave Turner");
    lorry->setEditText("O'DELL 1");
    leave(lorry);
    EXPECT_EQ(txt(&f, "txtLDesc")->text(), "Pat O'Dell");

    QComboBox* stn = cbo(&f, "cboStn");
    stn->setEditText("x' OR 'a'='a");
    leave(stn);
    EXPECT_TRUE(txt(&f, "txtStn")->text().isEmpty());
    stn->setEditText("nbwts");
    leave(stn);
    EXPECT_EQ(txt(&f, "txtStn")->text(), "Northbridge Waste Transfer Station, Canal Road");
}

TEST_P(WasteTransferTestBoth, DateButtonPutsThePickersAnswerInTheBox)
{
    frmWTxfr f;
    QLineEdit* date = txt(&f, "txtSDelDt");
    date->setText("14/02/2024");
    {
        ui::ScriptedModals s;
        s.expectForm("frmDtLu", [](QDialog* dlg) {
            auto* cal = dlg->findChild<QCalendarWidget*>("mvw");
            EXPECT_EQ(cal->selectedDate(), QDate(2024, 2, 14));
            static_cast<frmDtLu*>(dlg)->msGetDate = "20/02/2024";
            return int(QDialog::Accepted);
        });
        click(&f, "cmdDelDtL");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    EXPECT_EQ(date->text(), "20/02/2024");
    {
        ui::ScriptedModals s;
        s.expectForm("frmDtLu", [](QDialog*) { return int(QDialog::Rejected); });
        click(&f, "cmdDelDtL");
    }
    EXPECT_TRUE(date->text().isEmpty());
}

// ---- Menu commands --------------------------------------------------------------------------

class RefCommandsTest : public RefFormsTest {
protected:
    void SetUp() override
    {
        RefFormsTest::SetUp();
        core::Subsystems().ClearCommands();
        refdata::Install(core::Subsystems());
    }
    void TearDown() override
    {
        core::Subsystems().ClearCommands();
        SetMainMdiArea(nullptr);
        RefFormsTest::TearDown();
    }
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

TEST_P(RefCommandsTestBoth, TareWeightsWasteAndStationItemsOpenANewWindowEachTime)
{
    for (const char* control : {"mnuCfg_TareWeights", "mnuCfg_WasteTypes", "mnuCfg_WasteStations"})
        EXPECT_TRUE(shell::RunCommand(control)) << control;
    for (const char* form : {"frmTareW", "frmWaste", "frmWStn"}) {
        QWidget* w = openWindow(form);
        ASSERT_NE(w, nullptr) << form;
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
    EXPECT_EQ(open, 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_P(RefCommandsTestBoth, WasteTransferOpensAsAChildOfTheMainArea)
{
    QMdiArea area;
    SetMainMdiArea(&area);
    EXPECT_TRUE(shell::RunCommand("mnuModules_Txfr"));
    EXPECT_TRUE(shell::RunCommand("mnuModules_Txfr"));
    ASSERT_EQ(area.subWindowList().size(), 2);
    EXPECT_EQ(area.subWindowList().first()->widget()->objectName(), "frmWTxfr");
}
