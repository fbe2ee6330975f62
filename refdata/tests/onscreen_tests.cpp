// The record on screen of the six reference forms (Tare Weights, Waste Types, Waste Transfer
// Stations by number and reference; Lorry Details, Skip Types, Disposal Sites by list), on a file
// company and on a server: nothing typed goes without a Yes, Enter keeps it, closing asks to save
// it, and Save writes the row shown, only what changed and never over another station's change.
// Driven as the office drives the forms: real focus changes, keys typed one by one, list picks and
// clicks.
#include "refforms_fixture.h"

#include "core/storedstamp.h"
#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWaste.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace testsupport;

namespace {

const int kDiscardFlags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;
const int kCloseFlags = ui::vbYesNoCancel | ui::vbQuestion;
const QString kTyped = QStringLiteral("Typed over");

// One of the six forms and the two stored rows it is tried on.
struct Screen {
    const char* name;
    std::function<QDialog*()> make;
    bool list; // the list pattern; else number and reference
    const char* field; // the box typed over
    const char* table;
    const char* keyColumn;
    const char* column; // the field's column
    int own, other; // keys of two stored rows
    QString otherName; // the other row as its question names it
    QString kind;
    QString subject;
    const char* modify; // the list's Modify button
    const char* clear; // the button that empties the fields, if any
    QString deleteOther; // the list's question before the other row is deleted

    QString title() const { return QStringLiteral("Corvane: ") + subject; }
    QString discard(const QString& load) const
    {
        return QStringLiteral("The changes to the %1 on screen are not saved !\r\nDiscard them and %2 ?").arg(kind, load);
    }
    QString loadOther() const { return QStringLiteral("load %1 %2").arg(kind, otherName); }
    QString closing() const
    {
        return QStringLiteral("The changes to the %1 on screen are not saved !\r\nSave them first ?").arg(kind);
    }
};

const std::vector<Screen>& screens()
{
    static const std::vector<Screen> all = {
        {"Tare Weights", [] { return new frmTareW; }, false, "txtDesc", "TareWeights", "ID", "[Desc]", 1, 2,
         QStringLiteral("2"), QStringLiteral("tare weight"), QStringLiteral("Tare Weights"), nullptr, "cmdClear", QString()},
        {"Waste Types", [] { return new frmWaste; }, false, "txtDesc", "WasteList", "ID", "[Desc]", 1, 2,
         QStringLiteral("2"), QStringLiteral("waste type"), QStringLiteral("Waste Types"), nullptr, nullptr, QString()},
        {"Waste Transfer Stations", [] { return new frmWStn; }, false, "txtDesc", "WTS", "ID", "Description", 1, 2,
         QStringLiteral("2"), QStringLiteral("waste transfer station"), QStringLiteral("Waste Transfer Stations"), nullptr,
         nullptr, QString()},
        {"Lorry Details", [] { return new frmLorry; }, true, "txtName", "Lorries", "LorriesNo", "[Name]", 2, 3,
         QStringLiteral("YK68 PTR"), QStringLiteral("lorry"), QStringLiteral("Lorry Details"), "cmdNew", "cmdCancel",
         QStringLiteral("Are you sure you wish to delete Lorry with the registration, YK68 PTR ?")},
        {"Skip Types", [] { return new frmSkipsTypes; }, true, "txtDesc", "Types", "TypesNo", "Description", 1, 3,
         QStringLiteral("6yd"), QStringLiteral("skip type"), QStringLiteral("Skip Types"), "cmdNew", "cmdCancel",
         QStringLiteral("Are you sure you wish to delete Skip Type, 6yd ?")},
        {"Disposal Sites", [] { return new frmDisposalSite; }, true, "txtLicenseNo", "DisposalSites", "ID", "LicenseNo", 1,
         2, QStringLiteral("Northbridge Recycling Centre"), QStringLiteral("disposal site"),
         QStringLiteral("Disposal Sites"), "cmdModify", "cmdCancel",
         QStringLiteral("Are you sure you wish to delete the Northbridge Recycling Centre Disposal Site ?")},
    };
    return all;
}

class RefOnScreenTest : public RefFormsTest {
protected:
    void SetUp() override
    {
        RefFormsTest::SetUp();
        // A second transfer station to go to.
        db().Execute("INSERT INTO WTS (ID, WTSTNRef, Description, PrBand, TxfrID) VALUES (2, 'EAST', 'Eastmere', 'A', 'E/1')");
    }
    void TearDown() override
    {
        form.reset();
        RefFormsTest::TearDown();
    }

    QString stored(const Screen& s, int key)
    {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(s.column, s.table, s.keyColumn), {key}).toString();
    }
    QLineEdit* field(const Screen& s) { return txt(form.get(), s.field); }
    QPushButton* button(const char* name) { return ctl<QPushButton>(form.get(), name); }
    QComboBox* number() { return cbo(form.get(), "cboNo"); }
    int lineOf(int key)
    {
        QTreeWidget* l = lvw(form.get());
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            if (ListForm::KeyOf(l->topLevelItem(i)) == key)
                return i;
        ADD_FAILURE() << "no line of " << key;
        return 0;
    }
    // A list's line taken into the fields, as the user takes it.
    void take(const Screen& s, int key)
    {
        clickLine(lvw(form.get()), lineOf(key));
        clickOn(button(s.modify));
    }
    // The form opened, shown and the row of key own on screen.
    void open(const Screen& s)
    {
        form.reset(s.make());
        showActive(form.get());
        if (s.list)
            take(s, s.own);
        ASSERT_EQ(field(s)->text(), stored(s, s.own));
    }

    std::unique_ptr<QDialog> form;
};

using RefOnScreenTestBoth = OnBothBackends<RefOnScreenTest>;
CV_BOTH_BACKENDS(RefOnScreenTestBoth);

} // namespace

// Each way of replacing or emptying the row on screen, with a field typed over and with nothing
// typed: one question, No its default, only where typing would go; closing asks to save it.
TEST_P(RefOnScreenTestBoth, EveryPathThatReplacesTheRowAsksOnce)
{
    enum class Shows { Typed,
                       Own,
                       Other,
                       Empty };
    using Act = std::function<void(const Screen&)>;
    // Where the path is: on every form, on the number-and-reference forms, where a button empties
    // the fields, on the list forms.
    enum class On { Every,
                    Numbered,
                    Clear,
                    Listed };
    struct Case {
        const char* name;
        On on;
        bool typing;
        Act act;
        std::function<void(ui::ScriptedModals&, const Screen&)> expect; // nullptr: nothing asked
        Shows shows;
        bool savedTyped = false;
        bool closed = false;
    };
    const auto discardOther = [](int answer) {
        return [answer](ui::ScriptedModals& m, const Screen& s) { m.expectMsg(s.discard(s.loadOther()), answer, s.title(), kDiscardFlags); };
    };
    const auto discardClear = [](int answer) {
        return [answer](ui::ScriptedModals& m, const Screen& s) {
            m.expectMsg(s.discard(QStringLiteral("clear the form")), answer, s.title(), kDiscardFlags);
        };
    };
    const auto closing = [](int answer) {
        return [answer](ui::ScriptedModals& m, const Screen& s) { m.expectMsg(s.closing(), answer, s.title(), kCloseFlags); };
    };
    // Another row asked for: its number typed in the No box and the box left, or its line taken.
    const Act otherTyped = [this](const Screen& s) {
        if (s.list) {
            take(s, s.other);
        } else {
            retype(number(), QString::number(s.other));
            pressKey(Qt::Key_Tab);
        }
    };
    const Act otherNumberPicked = [this](const Screen& s) { pickFromList(number(), number()->findText(QString::number(s.other))); };
    const Act otherReferencePicked = [this](const Screen& s) {
        QComboBox* ref = cbo(form.get(), "cboRef");
        pickFromList(ref, ref->findData(s.other));
    };
    const Act ownAgain = [this](const Screen& s) {
        retype(number(), QString::number(s.own));
        pressKey(Qt::Key_Tab);
    };
    const Act clear = [this](const Screen& s) { clickOn(button(s.clear)); };
    const Act save = [this](const Screen&) { clickOn(button("cmdSave")); };
    const Act closeButton = [this](const Screen&) { clickOn(button("cmdClose")); };
    const Act esc = [](const Screen&) { pressKey(Qt::Key_Escape); };
    const Act tabThrough = [this](const Screen&) {
        for (int i = 0; i < 20; ++i)
            pressKey(Qt::Key_Tab);
        clickOn(button("cmdClose"));
    };
    const std::vector<Case> cases = {
        {"another row asked for, Enter (No)", On::Every, true, otherTyped, discardOther(ui::vbNo), Shows::Typed},
        {"another row asked for, Yes", On::Every, true, otherTyped, discardOther(ui::vbYes), Shows::Other},
        {"another number picked, No", On::Numbered, true, otherNumberPicked, discardOther(ui::vbNo), Shows::Typed},
        {"another number picked, Yes", On::Numbered, true, otherNumberPicked, discardOther(ui::vbYes), Shows::Other},
        {"another reference picked, No", On::Numbered, true, otherReferencePicked, discardOther(ui::vbNo), Shows::Typed},
        {"another reference picked, Yes", On::Numbered, true, otherReferencePicked, discardOther(ui::vbYes), Shows::Other},
        {"its own number retyped and left", On::Numbered, true, ownAgain, nullptr, Shows::Typed},
        {"Clear or Cancel, No", On::Clear, true, clear, discardClear(ui::vbNo), Shows::Typed},
        {"Clear or Cancel, Yes", On::Clear, true, clear, discardClear(ui::vbYes), Shows::Empty},
        {"Save", On::Every, true, save, nullptr, Shows::Empty, true},
        {"Close, Cancel", On::Every, true, closeButton, closing(ui::vbCancel), Shows::Typed},
        {"Close, No", On::Every, true, closeButton, closing(ui::vbNo), Shows::Typed, false, true},
        {"Close, Yes", On::Every, true, closeButton, closing(ui::vbYes), Shows::Typed, true, true},
        {"Esc, Cancel", On::Every, true, esc, closing(ui::vbCancel), Shows::Typed},
        {"nothing typed: another row asked for", On::Every, false, otherTyped, nullptr, Shows::Other},
        {"nothing typed: another reference picked", On::Numbered, false, otherReferencePicked, nullptr, Shows::Other},
        {"nothing typed: Clear or Cancel", On::Clear, false, clear, nullptr, Shows::Empty},
        {"nothing typed: every control passed through, Close", On::Every, false, tabThrough, nullptr, Shows::Own, false, true},
        // Last for each form: the other row goes.
        {"another line deleted", On::Listed, true,
         [this](const Screen& s) {
             clickLine(lvw(form.get()), lineOf(s.other));
             clickOn(button("cmdDelete"));
         },
         [](ui::ScriptedModals& m, const Screen& s) { m.expectMsg(s.deleteOther, ui::vbYes, QStringLiteral("Corvane")); }, Shows::Typed},
    };
    for (const Screen& s : screens()) {
        const QString own = stored(s, s.own), other = stored(s, s.other);
        for (const Case& c : cases) {
            if ((c.on == On::Numbered && s.list) || (c.on == On::Clear && !s.clear) || (c.on == On::Listed && !s.list))
                continue;
            SCOPED_TRACE(std::string(s.name) + ": " + c.name);
            open(s);
            if (c.typing)
                retype(field(s), kTyped);
            {
                ui::ScriptedModals modals;
                if (c.expect)
                    c.expect(modals, s);
                c.act(s);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(!form->isVisible(), c.closed);
            EXPECT_EQ(stored(s, s.own), c.savedTyped ? kTyped : own);
            EXPECT_EQ(stored(s, s.other), c.on == On::Listed ? QString() : other);
            if (!c.closed) {
                const QString shown = c.shows == Shows::Typed   ? kTyped
                                      : c.shows == Shows::Own   ? own
                                      : c.shows == Shows::Other ? other
                                                                : QString();
                // A list's Save empties the fields for the next row; the others show it as saved.
                EXPECT_EQ(field(s)->text(), c.savedTyped && !s.list ? kTyped : shown);
                if (!s.list && c.shows == Shows::Typed) {
                    EXPECT_EQ(number()->currentText(), QString::number(s.own)) << "the No box names the row on screen";
                }
            }
            // The rows as they were for the next case.
            db().Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(s.table, s.column, s.keyColumn), {own, s.own});
        }
    }
}

// A Save with nothing typed writes nothing: another station's change to the row since it was
// shown stays.
TEST_P(RefOnScreenTestBoth, SavingUnchangedWritesNothing)
{
    for (const Screen& s : screens()) {
        SCOPED_TRACE(s.name);
        open(s);
        db().Execute(QStringLiteral("UPDATE %1 SET %2 = 'Changed elsewhere' WHERE %3 = ?").arg(s.table, s.column, s.keyColumn),
                     {s.own});
        {
            ui::ScriptedModals none;
            clickOn(button("cmdSave"));
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        EXPECT_EQ(stored(s, s.own), "Changed elsewhere");
    }
}

// Another station's change to the row since it was shown here, through its own connection: a
// Save of typing here writes nothing over it, and asks, No the default; Enter keeps the typing,
// Yes shows the row as stored.
TEST_P(RefOnScreenTestBoth, AStaleSaveWritesNothingAndAsks)
{
    struct Case {
        const char* name;
        int answer;
        bool takesStored;
    };
    const Case cases[] = {
        {"Enter (No) keeps the typing", ui::vbNo, false},
        {"Yes shows the stored row", ui::vbYes, true},
    };
    const QString there = QStringLiteral("Changed there");
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    for (const Screen& s : screens()) {
        const QString own = stored(s, s.own);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s.name) + ": " + c.name);
            open(s);
            const QString name = s.list ? lvw(form.get())->topLevelItem(lineOf(s.own))->text(0) : QString::number(s.own);
            station2->Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(s.table, s.column, s.keyColumn),
                              {there, s.own});
            retype(field(s), kTyped);
            {
                ui::ScriptedModals modals;
                modals.expectMsg(ChangedElsewhereMessage(s.kind.left(1).toUpper() + s.kind.mid(1) + QLatin1Char(' ') + name),
                                 c.answer, s.title(), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
                clickOn(button("cmdSave"));
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(stored(s, s.own), there);
            EXPECT_EQ(field(s)->text(), c.takesStored ? there : kTyped);
            if (!s.list) {
                EXPECT_EQ(number()->currentText(), QString::number(s.own));
            }
            if (c.takesStored) {
                // The stored row is the record on screen: closing asks nothing.
                ui::ScriptedModals none;
                clickOn(button("cmdClose"));
                EXPECT_TRUE(none.ok()) << none.report().toStdString();
                EXPECT_FALSE(form->isVisible());
            }
            db().Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(s.table, s.column, s.keyColumn), {own, s.own});
        }
    }
}
