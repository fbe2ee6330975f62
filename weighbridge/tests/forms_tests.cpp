// The tipping tariff editor and the hazard picker driven offscreen against a fresh company.
#include "weighbridge/frmHazLookUp.h"
#include "weighbridge/frmTippChrg.h"
#include "weighbridge/install.h"

#include "wb_fixture.h"

#include "core/settings.h"
#include "core/subsystems.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "testsupport/backends.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace weighbridge;
using testsupport::click;
using testsupport::leave;
using testsupport::pick;

namespace {

void keyUp(QWidget* w, int qtKey)
{
    QKeyEvent e(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class TariffFormTest : public WeighbridgeTest {
protected:
    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        gStationID = "WB1";
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (1, '170504', 'Soil and stones', '')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (2, '170605', 'Asbestos', 'Y')");
        db().Execute("INSERT INTO TippChrg (Ref, EEC, [Desc], VCd, VRate, DChrg, DVCd, DVRate, DDesc, SAMinChrg, "
                     "SARoundD, SAWtIncr, SARoundU, SAProRata, SBProRata, SCMinChrg) "
                     "VALUES ('SOIL', '170504', 'Soil', 'T1', 20, 10, 'T0', 0, 'Note', 40, 100, 50, 800, 55.5, 60, 1234.5)");
        db().Execute("INSERT INTO TippChrg (Ref, VCd) VALUES ('ASB', 'T1')");
    }

    static QString text(QWidget* f, const char* name) { return testsupport::txt(f, name)->text(); }
    static void type(QWidget* f, const char* name, const QString& value)
    {
        QLineEdit* box = testsupport::txt(f, name);
        box->setText(value);
        leave(box);
    }
};

using TariffFormTestBoth = testsupport::OnBothBackends<TariffFormTest>;
CV_BOTH_BACKENDS(TariffFormTestBoth);

TEST_P(TariffFormTestBoth, OpensWithTheListsAndNoTariff)
{
    frmTippChrg f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Tipping Charges");
    EXPECT_EQ(gHelpTopic, "tippchrg");
    ASSERT_EQ(f.cboID->count(), 2);
    EXPECT_EQ(f.cboID->itemText(0), "1");
    ASSERT_EQ(f.cboRef->count(), 2);
    EXPECT_EQ(f.cboRef->itemText(0), "ASB");
    EXPECT_EQ(f.cboRef->itemData(0).toInt(), 2);
    EXPECT_EQ(f.cboVATCd->count(), 10);
    EXPECT_EQ(f.cboDCVATCd->itemText(1), "T1");
    EXPECT_TRUE(f.cboID->currentText().isEmpty());
    EXPECT_TRUE(f.cboID->isEnabled());
    EXPECT_TRUE(f.cboRef->isEnabled());
    EXPECT_TRUE(f.txtHaz->isHidden());
    EXPECT_TRUE(f.lvwFind->isHidden());
    // The boxes hold no more than their columns.
    EXPECT_EQ(f.cboRef->lineEdit()->maxLength(), 20);
    EXPECT_EQ(f.txtMatCode->maxLength(), 10);
    EXPECT_EQ(f.txtDDesc->maxLength(), 100);
    EXPECT_EQ(f.cboVATCd->lineEdit()->maxLength(), 10);
    EXPECT_EQ(f.cboDCVATCd->lineEdit()->maxLength(), 10);
    f.txtMatDesc->setPlainText(QString(300, 'x'));
    EXPECT_EQ(f.txtMatDesc->toPlainText().size(), 255);
}

TEST_P(TariffFormTestBoth, PickShowsTheTariffInItsPatternsAndSaveWritesItBack)
{
    frmTippChrg f;
    f.cboID->setEditText("1");
    leave(f.cboID);
    EXPECT_FALSE(f.cboID->isEnabled());
    EXPECT_TRUE(f.cboRef->isEnabled());
    EXPECT_EQ(f.cboRef->currentText(), "SOIL");
    EXPECT_EQ(f.txtMatCode->text(), "170504");
    EXPECT_EQ(f.txtMatDesc->toPlainText(), "Soil");
    EXPECT_EQ(text(&f, "txtDocNet"), "10.00");
    EXPECT_EQ(f.cboVATCd->currentText(), "T1");
    EXPECT_EQ(text(&f, "txtVRate"), "20.00");
    EXPECT_EQ(text(&f, "txtDVRate"), ""); // 0 shows empty
    EXPECT_EQ(text(&f, "txtSAMinChrg"), "40.00");
    EXPECT_EQ(text(&f, "txtSARoundD"), "100");
    EXPECT_EQ(text(&f, "txtSAIncr"), "50");
    EXPECT_EQ(text(&f, "txtSARoundU"), "800");
    EXPECT_EQ(text(&f, "txtSAProRata"), "55.50");
    EXPECT_EQ(text(&f, "txtSBProRata"), "60.00");
    EXPECT_EQ(text(&f, "txtSCMinChrg"), "1234.50");
    EXPECT_EQ(text(&f, "txtSBMinChrg"), "");

    // Leaving a box tidies it; thousands separators are read whole.
    struct Case {
        const char* box;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"txtSBMinChrg", "1,000", "1,000.00"},
        {"txtSCRoundU", "1,500", "1,500"},
        {"txtSBRoundD", ",5", ""},
        {"txtSAIncr", "abc", ""},
        {"txtDocNet", "1,000", "1000.00"},
        {"txtSCProRata", "£2", ""},
    };
    for (const Case& c : cases) {
        type(&f, c.box, c.typed);
        EXPECT_EQ(text(&f, c.box), c.shown) << c.box << " " << c.typed;
    }
    f.cboRef->setEditText("soil2");
    f.cboVATCd->setEditText("zz");
    EXPECT_EQ(text(&f, "txtVRate"), "0");
    click(&f, "cmdSave");
    EXPECT_EQ(f.lblDisp->text(), "Details Saved");
    EXPECT_EQ(count("TippChrg"), 2);
    auto row = db().Row("SELECT * FROM TippChrg WHERE ID = 1");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text("Ref"), "SOIL2");
    EXPECT_EQ(row->Text("VCd"), "ZZ");
    EXPECT_DOUBLE_EQ((*row)["VRate"].toDouble(), 0);
    EXPECT_DOUBLE_EQ((*row)["SBMinChrg"].toDouble(), 1000);
    EXPECT_DOUBLE_EQ((*row)["DChrg"].toDouble(), 1000);
    EXPECT_EQ((*row)["SCRoundU"].toInt(), 1500);
    EXPECT_EQ((*row)["SAWtIncr"].toInt(), 0);
    EXPECT_DOUBLE_EQ((*row)["SAProRata"].toDouble(), 55.5);
    EXPECT_EQ(row->Text("EEC"), "170504");
    EXPECT_EQ(row->Text("Haz"), "");
    // Save clears the screen back to choosing, with the lists refilled.
    EXPECT_TRUE(f.cboID->isEnabled());
    EXPECT_TRUE(f.cboID->currentText().isEmpty());
    EXPECT_TRUE(f.txtMatCode->text().isEmpty());
    EXPECT_EQ(f.cboRef->itemText(1), "SOIL2");

    // Shown again: stored 1000 with two decimals, no separator.
    f.LoadTariff(1);
    EXPECT_EQ(text(&f, "txtSBMinChrg"), "1000.00");
}

TEST_P(TariffFormTestBoth, NewAddsTheTariffOnlyWhenSaved)
{
    frmTippChrg f;
    click(&f, "cmdNew");
    EXPECT_EQ(f.lblDisp->text(), "New Record");
    EXPECT_EQ(count("TippChrg"), 2); // nothing added yet
    EXPECT_FALSE(f.cboID->isEnabled());
    EXPECT_TRUE(f.cboRef->isEnabled());

    f.cboRef->setEditText("wood");
    f.txtSWFind->setText("17 soil");
    keyUp(f.txtSWFind, Qt::Key_Space);
    ASSERT_FALSE(f.lvwFind->isHidden());
    ASSERT_EQ(f.lvwFind->topLevelItemCount(), 1);
    f.lvwFind->setCurrentItem(f.lvwFind->topLevelItem(0));
    emit f.lvwFind->itemClicked(f.lvwFind->topLevelItem(0), 0);
    EXPECT_TRUE(f.lvwFind->isHidden());
    EXPECT_TRUE(f.txtSWFind->text().isEmpty());
    EXPECT_EQ(f.txtMatCode->text(), "170504");
    EXPECT_EQ(f.txtMatDesc->toPlainText(), "Soil and stones");
    EXPECT_TRUE(f.txtHaz->isHidden());
    type(&f, "txtSAProRata", "45");
    click(&f, "cmdSave");
    EXPECT_EQ(count("TippChrg"), 3);
    EXPECT_EQ(count("TippChrg", "Ref = 'WOOD' AND EEC = '170504' AND SAProRata = 45 AND ID = 3"), 1);
    EXPECT_EQ(f.cboID->count(), 3); // listed at once

    // New then Close leaves no tariff behind.
    {
        frmTippChrg g;
        click(&g, "cmdNew");
        click(&g, "cmdClose");
    }
    EXPECT_EQ(count("TippChrg"), 3);

    // Save without a tariff chosen or New is refused.
    frmTippChrg h;
    h.cboRef->setEditText("LOST");
    click(&h, "cmdSave");
    EXPECT_EQ(h.lblDisp->text(), "Choose a tariff or press New before saving !");
    EXPECT_EQ(count("TippChrg"), 3);

    // Weights beyond 16 bits are refused too.
    h.LoadTariff(2);
    type(&h, "txtSARoundU", "40,000");
    click(&h, "cmdSave");
    EXPECT_EQ(h.lblDisp->text(), "Round Dn, Wt Incr and Round Up hold at most 32,767 Kg !");
    EXPECT_EQ(count("TippChrg", "SARoundU = 0 AND ID = 2"), 1);
}

TEST_P(TariffFormTestBoth, PickByReferenceWasteCodeAndBandsBAndC)
{
    SetOpt("#Global", "PriceBands", "0");
    frmTippChrg f;
    EXPECT_FALSE(f.lblSB->isEnabled());
    EXPECT_FALSE(testsupport::txt(&f, "txtSCProRata")->isEnabled());
    EXPECT_TRUE(testsupport::txt(&f, "txtSAProRata")->isEnabled());

    pick(f.cboRef, 1); // SOIL
    EXPECT_FALSE(f.cboID->isEnabled());
    EXPECT_FALSE(f.cboRef->isEnabled());
    EXPECT_EQ(f.cboID->currentText(), "1");
    EXPECT_EQ(text(&f, "txtSBProRata"), "60.00"); // shown though greyed
    click(&f, "cmdSave");
    EXPECT_EQ(count("TippChrg", "ID = 1 AND SBProRata = 60 AND SCMinChrg = 1234.5"), 1);

    // A code typed in: the description comes from the waste list when none is on screen.
    click(&f, "cmdClear");
    EXPECT_TRUE(f.cboRef->isEnabled());
    f.txtMatCode->setText("170605");
    leave(f.txtMatCode);
    EXPECT_EQ(f.txtMatDesc->toPlainText(), "Asbestos");
    EXPECT_FALSE(f.txtHaz->isHidden());
    f.txtMatDesc->setPlainText("Kept");
    f.txtMatCode->setText("170504");
    leave(f.txtMatCode);
    EXPECT_EQ(f.txtMatDesc->toPlainText(), "Kept");

    // Esc empties the search and hides the list.
    f.txtSWFind->setText("  ");
    keyUp(f.txtSWFind, Qt::Key_Space);
    EXPECT_EQ(f.lvwFind->topLevelItemCount(), 2);
    keyUp(f.txtSWFind, Qt::Key_Escape);
    EXPECT_TRUE(f.lvwFind->isHidden());
    EXPECT_TRUE(f.txtSWFind->text().isEmpty());
}

TEST_P(TariffFormTestBoth, SettingsMenuOpensTheEditor)
{
    core::Subsystems().ClearCommands();
    weighbridge::Install(core::Subsystems());
    ui::ScriptedModals s;
    s.expectForm("frmTippChrg", [](QDialog* dlg) {
        EXPECT_EQ(dlg->findChild<QComboBox*>("cboID")->count(), 2);
        dlg->findChild<QPushButton*>("cmdClose")->click();
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(shell::RunCommand("mnuCfg_TippingCharges"));
    EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    core::Subsystems().ClearCommands();
}

// ---- Hazard picker -------------------------------------------------------------------------

class HazardTest : public WeighbridgeTest {
protected:
    // Opens the picker over selected, ticks the codes and presses the button.
    QString run(const QString& selected, QStringList tick, const char* button, QStringList* shownTicked = nullptr)
    {
        ui::ScriptedModals s;
        s.expectForm("frmHazLookUp", [&](QDialog* dlg) {
            auto* list = dlg->findChild<QTreeWidget*>("lvwHazards");
            EXPECT_EQ(dlg->windowTitle(), "Hazards");
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = list->topLevelItem(i);
                if (shownTicked && item->checkState(0) == Qt::Checked)
                    *shownTicked << item->text(1);
                if (tick.contains(item->text(1)))
                    item->setCheckState(0, Qt::Checked);
            }
            dlg->findChild<QPushButton*>(button)->click();
            return dlg->result();
        });
        const QString answer = frmHazLookUp::StartUp(selected);
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
        return answer;
    }
};

using HazardTestBoth = testsupport::OnBothBackends<HazardTest>;
CV_BOTH_BACKENDS(HazardTestBoth);

TEST_P(HazardTestBoth, ReturnsTheTickedCodes)
{
    struct Case {
        const char* selected;
        QStringList tick;
        const char* button;
        const char* answer;
    };
    const Case cases[] = {
        {"", {"H1", "H4"}, "cmdSave", "H1, H4"},
        {"H9", {"H14", "H2"}, "cmdSave", "H2, H14"}, // in list order
        {"", {"H5"}, "cmdSave", "H5"},
        {"H2, H5", {}, "cmdSave", ""}, // nothing ticked empties the box
        {"", {}, "cmdSave", ""},
        {"H2, H5", {"H1"}, "cmdClose", "H2, H5"},
        {"", {"H1"}, "cmdClose", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.selected, c.tick, c.button), c.answer) << c.selected << " " << c.button;

    QStringList ticked;
    run("H2, H5", {}, "cmdClose", &ticked);
    EXPECT_TRUE(ticked.isEmpty()) << ticked.join(",").toStdString();
}

TEST_P(HazardTestBoth, ListsTheHazardTableInOrder)
{
    frmHazLookUp f;
    ASSERT_EQ(f.lvwHazards->topLevelItemCount(), 15);
    EXPECT_EQ(f.lvwHazards->topLevelItem(0)->text(1), "H1");
    EXPECT_EQ(f.lvwHazards->topLevelItem(0)->text(2), "Explosive");
    EXPECT_EQ(f.lvwHazards->topLevelItem(0)->data(0, Qt::UserRole).toString(), "1A");
    EXPECT_EQ(f.lvwHazards->topLevelItem(14)->text(1), "H14");
    EXPECT_EQ(f.Label1->text(), "Please select 1 or more hazards");

    db().Execute("DELETE FROM EA_Hazard");
    frmHazLookUp empty;
    EXPECT_EQ(empty.lvwHazards->topLevelItemCount(), 0);
    EXPECT_EQ(run("", {}, "cmdSave"), "");
}

} // namespace
