// The record on screen: the key box's leaving and picks look up only another key and ask once,
// a Save writes only the record shown, what the form re-formats is no typing, and closing asks.
// Driven as a user drives a form: real focus changes, keys typed one by one, real list picks.
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/recordform.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace core;
using namespace testsupport;

namespace {

struct Lorry {
    QString ref;
    QString name;
    double tare = 0;
};

const RecordColumns<Lorry>& lorryColumns()
{
    static const RecordColumns<Lorry> columns = {
        {"Ref", &Lorry::ref, "cboRef", -1, StoredAs::Text, 0, false, FieldBox{.caption = "Ref", .key = true}},
        {"Name", &Lorry::name, "txtName"},
        {"Tare", &Lorry::tare, "txtTare", -1, StoredAs::Text, 0, false,
         FieldBox{.caption = "Tare", .number = FieldKind::Weight, .format = "#,##0.00", .blankZero = true}},
    };
    return columns;
}

// A form of lorries kept in a map: the reference combo is its key box, Save stores the record
// as the record on screen says.
struct LorryForm {
    QDialog dialog;
    QComboBox* cboRef = MakeComboBox(&dialog, "cboRef");
    QLineEdit* txtName = MakeTextBox(&dialog, "txtName");
    QLineEdit* txtTare = MakeNumberBox(&dialog, "txtTare");
    QPushButton* cmdSave = MakeButton(&dialog, "cmdSave", "&Save");
    RecordForm<Lorry> fields{&dialog, lorryColumns()};
    std::map<QString, Lorry> stored{{"AB12", {"AB12", "Big Blue", 8500}}, {"CD34", {"CD34", "Little Red", 0}}};
    int lookUps = 0;
    std::unique_ptr<RecordOnScreen> shown;

    LorryForm()
    {
        auto* l = new QVBoxLayout(&dialog);
        for (QWidget* w : std::initializer_list<QWidget*>{cboRef, txtName, txtTare, cmdSave})
            l->addWidget(w);
        for (const auto& [ref, lorry] : stored)
            cboRef->addItem(ref);
        cboRef->setCurrentIndex(-1);
        shown = std::make_unique<RecordOnScreen>(
            &dialog, RecordWords{"the lorry on screen", "Lorries", "Reference", "lorry"},
            [this] { return fields.Values({cboRef}); });
        KeyRule rule;
        rule.read = [](const QString& text) -> std::optional<QString> {
            if (text.contains(QLatin1Char('*')))
                return std::nullopt;
            return text.trimmed().toUpper();
        };
        rule.refusal = "Reference may not hold a * !";
        rule.stored = [this](const QString& key) { return stored.count(key) > 0; };
        shown->SetKeyBox(cboRef, rule, [this](const QString& key) {
            ++lookUps;
            if (!stored.count(key) || !shown->MayReplace("load lorry " + key))
                return;
            show(stored.at(key));
        });
        shown->SetSave([this] { return save(); });
        QObject::connect(cmdSave, &QPushButton::clicked, [this] { save(); });
    }

    void show(const Lorry& lorry)
    {
        fields.Show(lorry);
        shown->Remember();
    }

    bool save()
    {
        const RecordOnScreen::SaveAs as = shown->Target();
        if (as == RecordOnScreen::SaveAs::Nothing)
            return false;
        Lorry l = fields.Read();
        l.ref = shown->BoxKey().value_or(QString());
        stored[l.ref] = l;
        show(l);
        return true;
    }
};

const QString kDiscard = "The changes to the lorry on screen are not saved !\r\nDiscard them and load lorry ";
const int kDiscardFlags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;

class RecordOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::EnsureApplication();
        gAppTitle = "Corvane";
        f = std::make_unique<LorryForm>();
        showActive(&f->dialog);
        f->show(f->stored.at("AB12"));
    }
    void TearDown() override
    {
        f.reset();
        gAppTitle.clear();
    }
    std::unique_ptr<LorryForm> f;
};

// Leaving the key box, by Tab or a click, with its own key, another key, a key nothing holds or
// text that names none; a pick from its list; the focus going to another window.
TEST_F(RecordOnScreenTest, TheKeyBoxLooksUpOnlyAnotherKeyAndAsksOncePerLeave)
{
    struct Case {
        const char* name;
        bool typing; // the name changed first
        std::function<void(LorryForm&)> leave;
        QString question; // "" for none
        int answer;
        int lookUps;
        const char* shownName; // what the name box shows after
        const char* box; // what the key box shows after
    };
    auto typedAndTabbed = [](const char* key) {
        return [key](LorryForm& l) {
            retype(l.cboRef, key);
            pressKey(Qt::Key_Tab);
        };
    };
    const Case cases[] = {
        {"own key, Tab", true, typedAndTabbed(" ab12"), "", 0, 0, "Big Blue 2", " ab12"},
        {"own key, Save clicked", true,
         [](LorryForm& l) {
             focusOn(l.cboRef);
             clickOn(l.cmdSave);
         },
         "", 0, 0, "Big Blue 2", "AB12"},
        {"another key, No", true, typedAndTabbed("cd34"), kDiscard + "CD34 ?", ui::vbNo, 1, "Big Blue 2", "AB12"},
        {"another key, Yes", true, typedAndTabbed("cd34"), kDiscard + "CD34 ?", ui::vbYes, 1, "Little Red", "CD34"},
        {"another key, nothing typed", false, typedAndTabbed("CD34"), "", 0, 1, "Little Red", "CD34"},
        {"a key nothing holds", true, typedAndTabbed("EF56"), "", 0, 1, "Big Blue 2", "EF56"},
        {"the start of a listed key: what is typed, not completed", true, typedAndTabbed("C"), "", 0, 1, "Big Blue 2", "C"},
        {"text that names no key", true, typedAndTabbed("E*"), "Reference may not hold a * !", ui::vbOK, 0, "Big Blue 2", "E*"},
        {"picked from the list, No", true, [](LorryForm& l) { pickFromList(l.cboRef, 1); }, kDiscard + "CD34 ?",
         ui::vbNo, 1, "Big Blue 2", "AB12"},
        {"picked from the list, Yes", true, [](LorryForm& l) { pickFromList(l.cboRef, 1); }, kDiscard + "CD34 ?",
         ui::vbYes, 1, "Little Red", "CD34"},
        {"another window", true,
         [](LorryForm& l) {
             retype(l.cboRef, "CD34");
             switchToAnotherWindow();
             showActive(&l.dialog);
         },
         "", 0, 0, "Big Blue 2", "CD34"},
    };
    const auto original = f->stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f->stored = original;
        f->show(f->stored.at("AB12"));
        f->lookUps = 0;
        if (c.typing) {
            focusOn(f->txtName);
            f->txtName->end(false);
            typeKeys(" 2");
        }
        {
            ui::ScriptedModals modals;
            if (!c.question.isEmpty())
                modals.expectMsg(c.question, c.answer, "Corvane: Lorries",
                                 c.answer == ui::vbOK ? ui::vbExclamation : kDiscardFlags);
            c.leave(*f);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(f->lookUps, c.lookUps);
        EXPECT_EQ(f->txtName->text(), c.shownName);
        EXPECT_EQ(f->cboRef->currentText(), c.box);
        // With the record's own key in the box, passing through it again asks and reads nothing.
        f->cboRef->setEditText(f->shown->ShownKey());
        ui::ScriptedModals none;
        focusOn(f->txtTare);
        focusOn(f->cboRef);
        focusOn(f->txtName);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(f->lookUps, c.lookUps);
    }
}

// The combo matches the text typed to an entry of its list as it loses the focus, to another
// window or to its own list too: that is no leave, so nothing is looked up.
TEST_F(RecordOnScreenTest, AListedKeyLeftForAnotherWindowOrTheListLooksNothingUp)
{
    focusOn(f->txtName);
    f->txtName->end(false);
    typeKeys(" 2");
    retype(f->cboRef, "CD34");
    ui::ScriptedModals none;
    switchToAnotherWindow();
    showActive(&f->dialog);
    f->cboRef->showPopup();
    QApplication::processEvents();
    f->cboRef->hidePopup();
    QApplication::processEvents();
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(f->lookUps, 0);
    EXPECT_EQ(f->txtName->text(), "Big Blue 2");
}

// Save by its shortcut from the key box (no leave): the record on screen, never another.
TEST_F(RecordOnScreenTest, SaveWritesOnlyTheRecordOnScreen)
{
    struct Case {
        const char* name;
        bool fromNew; // the form emptied first: a new lorry
        const char* key;
        QString told;
        int answer;
        const char* storedUnder; // "" when nothing is stored
    };
    const Case cases[] = {
        {"its own key", false, "ab12", "", 0, "AB12"},
        {"another stored key", false, "CD34",
         "Reference CD34 holds another lorry, so the lorry on screen was not saved.", ui::vbOK, ""},
        {"a key nothing holds, No", false, "EF56",
         "Reference EF56 holds no lorry !\r\nSave the lorry on screen as a new lorry ?", ui::vbNo, ""},
        {"a key nothing holds, Yes", false, "EF56",
         "Reference EF56 holds no lorry !\r\nSave the lorry on screen as a new lorry ?", ui::vbYes, "EF56"},
        {"text that names no key", false, "E*", "Reference may not hold a * !", ui::vbOK, ""},
        {"a new lorry", true, "EF56", "", 0, "EF56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = f->stored;
        if (c.fromNew) {
            f->show({});
            f->shown->RememberKey(QString());
        } else {
            f->show(f->stored.at("AB12"));
        }
        focusOn(f->txtName);
        typeKeys("Typed");
        retype(f->cboRef, c.key);
        ui::ScriptedModals modals;
        if (!c.told.isEmpty())
            modals.expectMsg(c.told, c.answer, "Corvane: Lorries");
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        auto after = f->stored;
        if (*c.storedUnder) {
            ASSERT_TRUE(after.count(c.storedUnder));
            EXPECT_TRUE(after.at(c.storedUnder).name.endsWith("Typed"));
            after.erase(c.storedUnder);
        }
        auto others = before;
        others.erase(c.storedUnder);
        ASSERT_EQ(after.size(), others.size());
        for (const auto& [ref, lorry] : others)
            EXPECT_EQ(after.at(ref).name, lorry.name) << ref.toStdString();
        f->stored = before;
    }
}

// A box the form shows in its own format reads the same in another: no typing; Null and "" are
// one value; a figure changed is.
TEST_F(RecordOnScreenTest, WhatTheFormReformatsIsNoTyping)
{
    EXPECT_EQ(f->txtTare->text(), "8,500.00");
    for (const char* same : {"8500.00", "8500", "8,500.00"}) {
        f->txtTare->setText(same);
        EXPECT_FALSE(f->shown->Changed()) << same;
    }
    f->show(f->stored.at("CD34"));
    EXPECT_EQ(f->txtTare->text(), "");
    f->txtTare->setText("0");
    EXPECT_FALSE(f->shown->Changed());
    f->txtTare->setText("8,501");
    EXPECT_TRUE(f->shown->Changed());
}

// Closing by the close box or Esc asks when typing is not saved: Yes saves (a refused save keeps
// the form), No discards, Cancel keeps.
TEST_F(RecordOnScreenTest, ClosingAsksAndDoesAsAnswered)
{
    struct Case {
        const char* name;
        const char* typed; // into the name box; "" for nothing
        const char* key; // typed into the key box before closing
        std::vector<std::pair<QString, int>> boxes;
        bool closes;
        const char* storedName; // AB12's name after
    };
    const QString question = "The changes to the lorry on screen are not saved !\r\nSave them first ?";
    const Case cases[] = {
        {"unchanged", "", "AB12", {}, true, "Big Blue"},
        {"typed then put back", "X\b", "AB12", {}, true, "Big Blue"},
        {"yes saves", "X", "AB12", {{question, ui::vbYes}}, true, "Big BlueX"},
        {"no discards", "X", "AB12", {{question, ui::vbNo}}, true, "Big Blue"},
        {"cancel keeps", "X", "AB12", {{question, ui::vbCancel}}, false, "Big Blue"},
        {"yes, but the key names another", "X", "CD34",
         {{question, ui::vbYes}, {"Reference CD34 holds another lorry", ui::vbOK}}, false, "Big Blue"},
    };
    for (const Case& c : cases) {
        for (const bool byEsc : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byEsc ? " (Esc)" : " (close)"));
            f = std::make_unique<LorryForm>();
            showActive(&f->dialog);
            f->show(f->stored.at("AB12"));
            focusOn(f->txtName);
            f->txtName->end(false);
            typeKeys(c.typed);
            f->cboRef->setEditText(c.key);
            ui::ScriptedModals modals;
            for (const auto& [text, answer] : c.boxes)
                modals.expectMsg(text, answer, "Corvane: Lorries");
            if (byEsc) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(&f->dialog, &esc);
            } else {
                f->dialog.close();
            }
            EXPECT_EQ(!f->dialog.isVisible(), c.closes);
            EXPECT_EQ(f->stored.at("AB12").name, c.storedName);
            EXPECT_EQ(f->stored.count("CD34") ? f->stored.at("CD34").name : QString(), "Little Red");
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
    }
}

TEST(RecordOnScreen, AChildWindowsCloseBoxAsksAndAFailedSaveKeepsItOpen)
{
    ui::EnsureApplication();
    QMdiArea area;
    auto* form = new QWidget;
    auto* box = MakeTextBox(form, "txtName");
    int saves = 0;
    bool fail = true;
    RecordOnScreen shown(form, {"the order on screen", "Sales Orders", "Ticket", "order"},
                         [box] { return RecordOnScreen::ValuesOf({box}); });
    shown.SetSave([&] {
        ++saves;
        if (fail)
            throw std::runtime_error("disk full");
        return true;
    });
    QMdiSubWindow* sub = area.addSubWindow(form);
    area.show();
    sub->show();
    box->setText("typed");
    {
        ui::ScriptedModals modals;
        modals.expectMsg("Save them first ?", ui::vbYes).expectMsg("disk full");
        sub->close();
        EXPECT_TRUE(sub->isVisible());
        EXPECT_TRUE(shown.Changed());
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    {
        ui::ScriptedModals modals;
        modals.expectMsg("The changes to the order on screen are not saved !", ui::vbNo);
        sub->close();
        EXPECT_FALSE(shown.Changed()); // discarded: a second close asks no more
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(saves, 1);
}

} // namespace
