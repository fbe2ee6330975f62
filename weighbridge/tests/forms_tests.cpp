// The tipping tariff editor and the hazard picker driven offscreen against a fresh company.
#include "weighbridge/frmHazLookUp.h"
#include "weighbridge/frmTippChrg.h"
#include "weighbridge/install.h"
#include "weighbridge/tariff.h"

#include "wb_fixture.h"

#include "core/formkit.h"
#include "core/notice.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "core/subsystems.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "testsupport/user.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <optional>

using namespace weighbridge;
using testsupport::click;
using testsupport::clickOn;
using testsupport::focusOn;
using testsupport::leave;
using testsupport::pick;
using testsupport::pickFromList;
using testsupport::pressKey;
using testsupport::retype;
using testsupport::showActive;
using testsupport::switchToAnotherWindow;
using testsupport::typeKeys;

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

    // Picked from the reference list, as the user picks.
    showActive(&f);
    pickFromList(f.cboRef, 1); // SOIL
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

// ---- Tipping Charges as its user drives it ----------------------------------------------------

const QString kTariffTitle = "Corvane: Tipping Charges";
constexpr int kDiscardFlags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;

QString discardAnd(const QString& load)
{
    return "The changes to the tariff on screen are not saved !\r\nDiscard them and " + load + " ?";
}

// The tariff of that number loaded by its number box, as the user does (nothing typed yet).
void loadByNumber(frmTippChrg& f, const char* number)
{
    retype(f.cboID, number);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(f.cboID->currentText(), number);
}

// Something typed at the end of the document description.
void typeDocDesc(frmTippChrg& f, const char* typed)
{
    focusOn(f.txtDDesc);
    f.txtDDesc->end(false);
    typeKeys(typed);
}

// New, a reference and a charge typed, another tariff picked from the reference list: No keeps
// every box as typed, the reference too, and Save stores the new tariff; Yes shows the tariff
// picked. No tariff on file is written over.
TEST_P(TariffFormTestBoth, APickFromTheReferenceListAnsweredNoKeepsTheNewTariffAsTyped)
{
    const QStringList onFile = values("SELECT * FROM TippChrg ORDER BY ID");
    for (const int answer : {ui::vbYes, ui::vbNo}) {
        SCOPED_TRACE(answer == ui::vbNo ? "No" : "Yes");
        frmTippChrg f;
        showActive(&f);
        clickOn(f.cmdNew);
        retype(f.cboRef, "GLASS");
        retype(f.txtDocNet, "7");
        {
            ui::ScriptedModals modals;
            modals.expectMsg(discardAnd("load tariff 1"), answer, kTariffTitle, kDiscardFlags);
            pickFromList(f.cboRef, f.cboRef->findText("SOIL"));
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        if (answer == ui::vbYes) {
            EXPECT_EQ(f.cboID->currentText(), "1");
            EXPECT_EQ(f.cboRef->currentText(), "SOIL");
            EXPECT_EQ(f.txtDocNet->text(), "10.00");
            EXPECT_FALSE(f.cboRef->isEnabled());
            continue;
        }
        EXPECT_EQ(f.cboRef->currentText(), "GLASS");
        EXPECT_EQ(f.txtDocNet->text(), "7.00");
        EXPECT_EQ(f.cboID->currentText(), "");
        ui::ScriptedModals none;
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(f.lblDisp->text(), "Details Saved");
    }
    EXPECT_EQ(values("SELECT * FROM TippChrg WHERE ID <= 2 ORDER BY ID"), onFile);
    EXPECT_EQ(count("TippChrg"), 3);
    EXPECT_EQ(count("TippChrg", "ID = 3 AND Ref = 'GLASS' AND DChrg = 7"), 1);
}

// The number box, left by Tab or picked from its list with something typed and no tariff on
// screen: a tariff's number asks once (No keeps the typing and empties the box again), a number
// no tariff has loads nothing, text that is not a whole number is refused and loads nothing, and
// the focus going to another window does nothing.
TEST_P(TariffFormTestBoth, TheNumberBoxAsksOnceAndTakesOnlyAWholeNumber)
{
    const QString notANumber = "Tariff Number must be a whole number !";
    const auto typedAndTabbed = [](const char* text) {
        return [text](frmTippChrg& f) {
            retype(f.cboID, text);
            pressKey(Qt::Key_Tab);
        };
    };
    const auto picked = [](int index) { return [index](frmTippChrg& f) { pickFromList(f.cboID, index); }; };
    struct Case {
        const char* name;
        bool typing; // the document description typed first
        std::function<void(frmTippChrg&)> act;
        QString told; // "" for no box
        int answer;
        const char* ref; // the reference shown after ("" for no tariff)
        const char* number; // the number box after
    };
    const Case cases[] = {
        {"a tariff's number, No", true, typedAndTabbed("1"), discardAnd("load tariff 1"), ui::vbNo, "", ""},
        {"a tariff's number, Yes", true, typedAndTabbed("1"), discardAnd("load tariff 1"), ui::vbYes, "SOIL", "1"},
        {"picked from the list, No", true, picked(1), discardAnd("load tariff 2"), ui::vbNo, "", ""},
        {"picked from the list, Yes", true, picked(1), discardAnd("load tariff 2"), ui::vbYes, "ASB", "2"},
        {"nothing typed", false, typedAndTabbed("2"), "", 0, "ASB", "2"},
        {"blanks around it", false, typedAndTabbed(" 2 "), "", 0, "ASB", "2"},
        {"a number no tariff has", true, typedAndTabbed("99"), "", 0, "", "99"},
        // The box takes five characters.
        {"1; DROP TABLE So", true, typedAndTabbed("1; DROP TABLE So"), notANumber, ui::vbOK, "", "1; DR"},
        {"1 OR 1=1", true, typedAndTabbed("1 OR 1=1"), notANumber, ui::vbOK, "", "1 OR "},
        {"800 x", false, typedAndTabbed("800 x"), notANumber, ui::vbOK, "", "800 x"},
        {"5.0", false, typedAndTabbed("5.0"), notANumber, ui::vbOK, "", "5.0"},
        {"2abc", false, typedAndTabbed("2abc"), notANumber, ui::vbOK, "", "2abc"},
        {"0", false, typedAndTabbed("0"), notANumber, ui::vbOK, "", "0"},
        {"1,2", false, typedAndTabbed("1,2"), notANumber, ui::vbOK, "", "1,2"},
        {"a no-break space after it", false, typedAndTabbed("2\u00A0"), notANumber, ui::vbOK, "", "2\u00A0"},
        {"another window", true,
         [](frmTippChrg& f) {
             retype(f.cboID, "1");
             switchToAnotherWindow();
             showActive(&f);
         },
         "", 0, "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmTippChrg f;
        showActive(&f);
        if (c.typing)
            typeDocDesc(f, "Typed");
        ui::ScriptedModals modals;
        if (!c.told.isEmpty())
            modals.expectMsg(c.told, c.answer, kTariffTitle, c.answer == ui::vbOK ? ui::vbExclamation : kDiscardFlags);
        c.act(f);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(f.cboRef->currentText(), c.ref);
        EXPECT_EQ(f.cboID->currentText(), c.number);
        EXPECT_EQ(f.cboID->isEnabled(), !*c.ref);
        EXPECT_EQ(f.txtDDesc->text(), *c.ref ? (QString(c.ref) == "SOIL" ? "Note" : "") : c.typing ? "Typed" : "");
    }
    EXPECT_EQ(count("TippChrg"), 2);
}

// With a tariff on screen, loaded by number (the reference list still open) and changed: the
// reference of another tariff picked asks once; the tariff's own reference picked, or a reference
// typed and passed on by Tab, loads nothing and keeps the reference as typed.
TEST_P(TariffFormTestBoth, TheReferenceListAsksOnlyForAnotherTariff)
{
    struct Case {
        const char* name;
        std::function<void(frmTippChrg&)> act;
        int answer; // 0: no question
        const char* ref; // the reference box after
        const char* number;
        bool typingKept;
    };
    const Case cases[] = {
        {"another tariff, No", [](frmTippChrg& f) { pickFromList(f.cboRef, f.cboRef->findText("ASB")); }, ui::vbNo, "SOIL", "1", true},
        {"another tariff, Yes", [](frmTippChrg& f) { pickFromList(f.cboRef, f.cboRef->findText("ASB")); }, ui::vbYes, "ASB", "2", false},
        {"its own reference", [](frmTippChrg& f) { pickFromList(f.cboRef, f.cboRef->findText("SOIL")); }, 0, "SOIL", "1", true},
        {"a reference typed",
         [](frmTippChrg& f) {
             retype(f.cboRef, "asb");
             pressKey(Qt::Key_Tab);
         },
         0, "asb", "1", true},
        {"another tariff's reference typed",
         [](frmTippChrg& f) {
             retype(f.cboRef, "ASB");
             pressKey(Qt::Key_Tab);
         },
         0, "ASB", "1", true},
        {"another tariff's reference typed, then picked",
         [](frmTippChrg& f) {
             retype(f.cboRef, "ASB");
             pickFromList(f.cboRef, f.cboRef->findText("ASB"));
         },
         ui::vbNo, "ASB", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmTippChrg f;
        showActive(&f);
        loadByNumber(f, "1");
        typeDocDesc(f, " 2");
        ui::ScriptedModals modals;
        if (c.answer)
            modals.expectMsg(discardAnd("load tariff 2"), c.answer, kTariffTitle, kDiscardFlags);
        c.act(f);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(f.cboRef->currentText(), c.ref);
        EXPECT_EQ(f.cboID->currentText(), c.number);
        EXPECT_EQ(f.txtDDesc->text(), c.typingKept ? "Note 2" : "");
    }
}

// A box the form shows in its own pattern reads the same once it tidies it: 1234.5 shown as
// "1234.50" and tidied to "1,234.50" as the user passes through is no typing, so the next pick
// asks nothing.
TEST_P(TariffFormTestBoth, WhatTheFormReformatsIsNoTyping)
{
    SetOpt("#Global", "PriceBands", "3");
    frmTippChrg f;
    showActive(&f);
    loadByNumber(f, "1");
    QLineEdit* minC = testsupport::txt(&f, "txtSCMinChrg");
    ASSERT_EQ(minC->text(), "1234.50");
    focusOn(minC);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(minC->text(), "1,234.50");
    ui::ScriptedModals none;
    pickFromList(f.cboRef, f.cboRef->findText("ASB"));
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(f.cboID->currentText(), "2");
}

// Closing with typing not saved asks "Save them first ?", by the Close button, the close box or
// Esc: Yes saves and closes, No closes without saving, Cancel keeps the form as it is; nothing
// typed closes without a word.
TEST_P(TariffFormTestBoth, ClosingAsksWhenTypingIsNotSaved)
{
    const QString question = "The changes to the tariff on screen are not saved !\r\nSave them first ?";
    struct Case {
        const char* name;
        const char* typed;
        int answer;
        bool closes;
        const char* stored; // tariff 1's document description after
    };
    const Case cases[] = {
        {"nothing typed", "", 0, true, "Note"},
        {"Yes", "X", ui::vbYes, true, "NoteX"},
        {"No", "X", ui::vbNo, true, "Note"},
        {"Cancel", "X", ui::vbCancel, false, "Note"},
    };
    const std::pair<const char*, std::function<void(frmTippChrg&)>> ways[] = {
        {"Close button", [](frmTippChrg& f) { clickOn(f.cmdClose); }},
        {"close box", [](frmTippChrg& f) { f.close(); }},
        {"Esc", [](frmTippChrg&) { pressKey(Qt::Key_Escape); }},
    };
    for (const auto& [way, close] : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way) + ", " + c.name);
            frmTippChrg f;
            showActive(&f);
            loadByNumber(f, "1");
            typeDocDesc(f, c.typed);
            ui::ScriptedModals modals;
            if (*c.typed)
                modals.expectMsg(question, c.answer, kTariffTitle, ui::vbYesNoCancel | ui::vbQuestion);
            close(f);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(f.isVisible(), !c.closes);
            EXPECT_EQ(scalar("SELECT DDesc FROM TippChrg WHERE ID = 1").toString(), c.stored);
            db().Execute("UPDATE TippChrg SET DDesc = 'Note' WHERE ID = 1");
        }
    }
}

// New and Clear empty the screen only once the user agrees to lose what was typed.
TEST_P(TariffFormTestBoth, NewAndClearAskBeforeTheyEmptyTheScreen)
{
    for (QPushButton* frmTippChrg::*button : {&frmTippChrg::cmdNew, &frmTippChrg::cmdClear}) {
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            frmTippChrg f;
            const bool isNew = button == &frmTippChrg::cmdNew;
            SCOPED_TRACE(std::string(isNew ? "New" : "Clear") + (answer == ui::vbNo ? ", No" : ", Yes"));
            showActive(&f);
            loadByNumber(f, "1");
            typeDocDesc(f, " 2");
            ui::ScriptedModals modals;
            modals.expectMsg(discardAnd(isNew ? "start a new tariff" : "clear the screen"), answer, kTariffTitle, kDiscardFlags);
            clickOn(f.*button);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(f.txtDDesc->text(), answer == ui::vbNo ? "Note 2" : "");
            EXPECT_EQ(f.cboID->currentText(), answer == ui::vbNo ? "1" : "");
            if (answer == ui::vbYes) {
                EXPECT_EQ(f.lblDisp->text(), isNew ? "New Record" : "");
            }
        }
    }
}

// Save by its shortcut straight from the number box: the tariff on screen is written, or a new
// one once the user agrees; a number naming another tariff, or text naming none, stores nothing.
TEST_P(TariffFormTestBoth, SaveWritesOnlyTheTariffOnScreen)
{
    struct Case {
        const char* name;
        const char* loaded; // the tariff loaded first ("" for none)
        const char* number; // typed into the number box without leaving it
        QString told; // "" for no box
        int answer;
        int storedAs; // the tariff written (0 for none)
    };
    const Case cases[] = {
        {"the tariff on screen", "1", nullptr, "", 0, 1},
        {"another tariff's number", "", "2", "Tariff Number 2 holds another tariff, so the tariff on screen was not saved.", ui::vbOK, 0},
        {"a number no tariff has, No", "", "99",
         "Tariff Number 99 holds no tariff !\r\nSave the tariff on screen as a new tariff ?", ui::vbNo, 0},
        {"a number no tariff has, Yes", "", "99",
         "Tariff Number 99 holds no tariff !\r\nSave the tariff on screen as a new tariff ?", ui::vbYes, 3},
        {"not a whole number", "", "1 or", "Tariff Number must be a whole number !", ui::vbOK, 0},
        {"no number", "", "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = values("SELECT * FROM TippChrg ORDER BY ID");
        const QStringList others = values("SELECT * FROM TippChrg WHERE ID <> ? ORDER BY ID", {c.storedAs});
        frmTippChrg f;
        showActive(&f);
        if (*c.loaded)
            loadByNumber(f, c.loaded);
        typeDocDesc(f, "Typed");
        if (c.number)
            retype(f.cboID, c.number);
        ui::ScriptedModals modals;
        if (!c.told.isEmpty())
            modals.expectMsg(c.told, c.answer, kTariffTitle);
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(values("SELECT * FROM TippChrg WHERE ID <> ? ORDER BY ID", {c.storedAs}), others);
        if (c.storedAs) {
            EXPECT_EQ(scalar("SELECT DDesc FROM TippChrg WHERE ID = ?", {c.storedAs}).toString(), *c.loaded ? "NoteTyped" : "Typed");
            EXPECT_EQ(f.lblDisp->text(), "Details Saved");
            db().Execute("DELETE FROM TippChrg WHERE ID = 3");
            db().Execute("UPDATE TippChrg SET DDesc = 'Note' WHERE ID = 1");
        } else {
            EXPECT_EQ(f.txtDDesc->text(), *c.loaded ? "NoteTyped" : "Typed");
        }
        EXPECT_EQ(values("SELECT * FROM TippChrg ORDER BY ID"), before);
    }
}

// Another station's work on the tariff loaded here, through its own connection, then Save: its
// change is never written over (Enter keeps the typing, Yes shows the tariff as stored), and a
// tariff it deleted is stored again, under a new number, only at a Yes.
TEST_P(TariffFormTestBoth, AnotherStationsTariffIsNeverWrittenOver)
{
    enum class Elsewhere { Changed,
                           Deleted };
    struct Case {
        const char* name;
        Elsewhere elsewhere;
        int answer; // No is what Enter gives
        bool stored; // the typing was stored, as a new tariff
        bool storedShown; // the form shows the tariff as the other station stored it
    };
    const Case cases[] = {
        {"changed there, Enter", Elsewhere::Changed, ui::vbNo, false, false},
        {"changed there, Yes loads it", Elsewhere::Changed, ui::vbYes, false, true},
        {"deleted there, Enter", Elsewhere::Deleted, ui::vbNo, false, false},
        {"deleted there, Yes stores it again", Elsewhere::Deleted, ui::vbYes, true, false},
    };
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A tariff of the case's own, as tariff 1 is.
        db().Execute("INSERT INTO TippChrg (Ref, EEC, [Desc], VCd, VRate, DChrg, DVCd, DVRate, DDesc, SAMinChrg, "
                     "SARoundD, SAWtIncr, SARoundU, SAProRata, SBProRata, SCMinChrg) "
                     "SELECT Ref, EEC, [Desc], VCd, VRate, DChrg, DVCd, DVRate, DDesc, SAMinChrg, "
                     "SARoundD, SAWtIncr, SARoundU, SAProRata, SBProRata, SCMinChrg FROM TippChrg WHERE ID = 1");
        const int32_t id = int32_t(scalar("SELECT Max(ID) FROM TippChrg").toLong());
        const QString number = QString::number(id);
        frmTippChrg f;
        showActive(&f);
        loadByNumber(f, qPrintable(number));
        typeDocDesc(f, "Typed");
        QString told;
        int flags = 0;
        if (c.elsewhere == Elsewhere::Changed) {
            // The other station's own save of the tariff with a new description.
            std::optional<Tariff> theirs = LoadTariff(*station2, id);
            ASSERT_TRUE(theirs);
            theirs->desc = "Changed There";
            ASSERT_EQ(SaveTariff(*station2, "WB2", *theirs).outcome, TariffSaved::Saved);
            told = core::ChangedElsewhereMessage("Tariff " + number);
            flags = ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2;
        } else {
            station2->Execute("DELETE FROM TippChrg WHERE ID = ?", {id});
            told = "Tariff Number " + number + " holds no tariff !\r\nSave the tariff on screen as a new tariff ?";
            flags = kDiscardFlags;
        }
        const QStringList before = values("SELECT * FROM TippChrg ORDER BY ID");
        {
            ui::ScriptedModals modals;
            modals.expectMsg(told, c.answer, kTariffTitle, flags);
            clickOn(f.cmdSave);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        if (c.stored) {
            EXPECT_EQ(count("TippChrg", "ID > ? AND Ref = 'SOIL' AND DDesc = 'NoteTyped' AND SAProRata = 55.5", {id}), 1);
            EXPECT_EQ(count("TippChrg", "ID = ?", {id}), 0);
            EXPECT_EQ(f.lblDisp->text(), "Details Saved");
        } else {
            EXPECT_EQ(values("SELECT * FROM TippChrg ORDER BY ID"), before);
            EXPECT_NE(f.lblDisp->text(), "Details Saved");
            EXPECT_EQ(f.txtDDesc->text(), c.storedShown ? "Note" : "NoteTyped");
            EXPECT_EQ(f.txtMatDesc->toPlainText(), c.storedShown ? "Changed There" : "Soil");
        }
        if (c.elsewhere == Elsewhere::Changed) {
            EXPECT_EQ(scalar("SELECT DDesc FROM TippChrg WHERE ID = ?", {id}).toString(), "Note");
        }
    }
}

// The form destroyed while it is shown with a tariff's number in its box and the focus there:
// nothing of the form runs on the way out.
TEST_P(TariffFormTestBoth, DestroyedWithANumberInItsBox)
{
    for (const char* number : {"1", "99", "x"}) {
        SCOPED_TRACE(number);
        ui::ScriptedModals none;
        auto f = std::make_unique<frmTippChrg>();
        showActive(f.get());
        typeDocDesc(*f, "Typed");
        retype(f->cboID, number);
        ASSERT_TRUE(f->cboID->hasFocus());
        f.reset();
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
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

// A reference or code typed with an invisible or full-width character into the reference, EEC
// code or either VAT code box: leaving the box says so, Save says so and stores nothing, and the
// tariff save itself refuses it.
TEST_P(TariffFormTestBoth, LookAlikeReferencesAndCodesAreRefused)
{
    const auto& texts = testsupport::LookAlikes();
    const struct {
        const char* box;
        const char* caption;
        const char* plain;
        QString Tariff::*field;
    } boxes[] = {
        {"cboRef", "Ref", "ASB", &Tariff::ref},
        {"txtMatCode", "EEC Code", "170605", &Tariff::eec},
        {"cboVATCd", "VAT Code", "T0", &Tariff::vCd},
        {"cboDCVATCd", "VAT Code", "T1", &Tariff::dVCd},
    };
    const QString all = QStringLiteral("SELECT * FROM TippChrg ORDER BY ID");
    const QStringList before = values(all);
    for (const auto& b : boxes) {
        const QString refusal = core::LookAlikeRefusal(QString::fromLatin1(b.caption));
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(b.box) + ": " + t.name);
            const QString typed = t.make(QString::fromLatin1(b.plain));
            frmTippChrg f;
            showActive(&f);
            loadByNumber(f, "1");
            QWidget* box = f.findChild<QWidget*>(QString::fromLatin1(b.box));
            ASSERT_NE(box, nullptr);
            {
                ui::ScriptedModals modals;
                modals.expectMsg(refusal, ui::vbOK, kTariffTitle, ui::vbExclamation);
                retype(box, typed);
                pressKey(Qt::Key_Tab);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            {
                ui::ScriptedModals modals;
                modals.expectMsg(refusal, ui::vbOK, kTariffTitle, ui::vbExclamation);
                pressKey(Qt::Key_S, Qt::AltModifier);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(values(all), before);
            EXPECT_EQ(core::ControlText(box), typed) << "the typing stays to be put right";
            // The routine refuses it too, a new tariff as one loaded.
            for (const int32_t id : {1, 0}) {
                Tariff tariff = *LoadTariff(db(), 1);
                tariff.id = id;
                tariff.*b.field = typed;
                EXPECT_THROW(SaveTariff(db(), gStationID, tariff), core::Refused);
            }
            EXPECT_EQ(values(all), before);
        }
    }
}
