// The record on screen of the six reference forms (Tare Weights, Waste Types, Waste Transfer
// Stations by number and reference; Lorry Details, Skip Types, Disposal Sites by list), on a file
// company and on a server: nothing typed goes without a Yes, Enter keeps it, closing asks to save
// it, and Save writes the row shown, only what changed and never over another station's change.
// Every box where a reference or code is typed refuses invisible or full-width characters, the No
// boxes read a whole number or nothing, and a Save that stores nothing says why. Driven as the office drives the forms: real focus changes, keys typed one by one, list picks and
// clicks.
#include "refforms_fixture.h"

#include "core/notice.h"
#include "core/records.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "core/ticketbox.h"
#include "refdata/products.h"
#include "refdata/refrecords.h"
#include "refdata/frmDisposalSite.h"
#include "refdata/frmLorry.h"
#include "refdata/frmSkipsTypes.h"
#include "refdata/frmTareW.h"
#include "refdata/frmWStn.h"
#include "refdata/frmWaste.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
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

// The routine that writes a form's row, given a text for one of its fields.
using RowWriter = std::function<void(db::Database&, const QString& text)>;
template <class Rec>
RowWriter writer(const core::RecordColumns<Rec>& columns, QString Rec::*field, const char* table, const char* key, int row)
{
    return [&columns, field, table, key, row](db::Database& d, const QString& text) {
        auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key), {row});
        ASSERT_FALSE(rs->Eof());
        Rec rec = core::ReadRecord(*rs, columns);
        rec.*field = text;
        rs->Edit();
        EXPECT_THROW(core::WriteRecord(*rs, rec, columns), core::Refused);
        rs->CancelUpdate();
    };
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
    // Text typed into box is refused with refusal as the box is left by Tab, and again by Save.
    void refusedAtLeaveAndSave(const Screen& s, QWidget* box, const QString& text, const QString& refusal)
    {
        {
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, s.title(), ui::vbExclamation);
            retype(box, text);
            pressKey(Qt::Key_Tab);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        ui::ScriptedModals modals;
        modals.expectMsg(refusal, ui::vbOK, s.title(), ui::vbExclamation);
        clickOn(button("cmdSave"));
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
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

// A reference or code typed with an invisible or full-width character into any box of the six
// forms that names a row (a reference, a waste code, a registration, a skip type's short name, a
// site's name, a VAT code): leaving the box says so, Save says so and stores nothing, and the
// routine that writes the row refuses it.
TEST_P(RefOnScreenTestBoth, LookAlikeReferencesAreRefusedByTheBoxSaveAndTheWrite)
{
    const auto& texts = testsupport::LookAlikes();
    const struct Box {
        const char* form;
        const char* control;
        const char* caption;
        QString plain;
        RowWriter write;
    } boxes[] = {
        {"Tare Weights", "cboRef", "Ref", "SKIP8", writer(TareWeightColumns(), &TareWeight::ref, "TareWeights", "ID", 1)},
        {"Tare Weights", "cboLorry", "Lorry", "YK68PTR", writer(TareWeightColumns(), &TareWeight::lorry, "TareWeights", "ID", 1)},
        {"Waste Types", "cboRef", "Ref", "170504", writer(WasteTypeColumns(), &WasteType::wRef, "WasteList", "ID", 1)},
        {"Waste Transfer Stations", "cboRef", "Ref", "WEST", writer(TransferStationColumns(), &TransferStation::ref, "WTS", "ID", 1)},
        {"Lorry Details", "txtReg", "Reg", "AB12CDE", writer(LorryColumns(), &Lorry::reg, "Lorries", "LorriesNo", 2)},
        {"Skip Types", "txtSDesc", "Short", "8yd", writer(SkipTypeColumns(), &SkipType::desc, "Types", "TypesNo", 1)},
        {"Skip Types", "cboVATCode", "VAT Code", "T1", writer(SkipTypeColumns(), &SkipType::vatCode, "Types", "TypesNo", 1)},
        {"Disposal Sites", "txtSiteName", "Site Name", "Westfield",
         writer(DisposalSiteColumns(), &DisposalSite::disposalSite, "DisposalSites", "ID", 1)},
    };
    for (const Screen& s : screens()) {
        const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(s.table, s.keyColumn);
        for (const Box& b : boxes) {
            if (QLatin1String(b.form) != QLatin1String(s.name))
                continue;
            const QString refusal = LookAlikeRefusal(QString::fromLatin1(b.caption));
            for (const auto& t : texts) {
                SCOPED_TRACE(std::string(s.name) + ", " + b.control + ": " + t.name);
                const QString typed = t.make(b.plain);
                const QStringList before = values(all);
                open(s);
                QWidget* box = form->findChild<QWidget*>(QString::fromLatin1(b.control));
                ASSERT_NE(box, nullptr);
                refusedAtLeaveAndSave(s, box, typed, refusal);
                EXPECT_EQ(values(all), before);
                EXPECT_EQ(ControlText(box), typed) << "the typing stays to be put right";
                b.write(db(), typed);
                EXPECT_EQ(values(all), before);
            }
        }
    }
}

// The No boxes read a whole number or nothing, as the ticket boxes do: text that names no row is
// told when the box is left, and Save says so and stores nothing; "1,000" names row 1000.
TEST_P(RefOnScreenTestBoth, TheNoBoxNamesARowByAWholeNumberOrNone)
{
    const QString refusal = NotAWholeNumber(QStringLiteral("No"));
    const QString texts[] = {QStringLiteral("1,2"),  QStringLiteral("1e1"),   QStringLiteral("1 2"),
                             QStringLiteral("7 OR 1=1"), QStringLiteral("7; DROP TABLE So"),
                             QStringLiteral("7") + QChar(0xa0), QStringLiteral("7.5"), QStringLiteral("3.0"),
                             QStringLiteral("3 x"), QStringLiteral("&H2"), QStringLiteral("2,1")};
    for (const Screen& s : screens()) {
        if (s.list)
            continue;
        // Rows a loose reading of those texts would name.
        for (int n : {3, 7, 10, 12, 1000})
            if (scalar(QStringLiteral("SELECT Count(*) FROM %1 WHERE ID = ?").arg(s.table), {n}).toLong() == 0)
                db().Execute(QStringLiteral("INSERT INTO %1 (ID, %2) VALUES (?, ?)").arg(s.table, s.column), {n, QStringLiteral("Row %1").arg(n)});
        const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(s.table);
        const QStringList before = values(all);
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(s.name) + ": " + text.toStdString());
            open(s);
            retype(field(s), kTyped);
            refusedAtLeaveAndSave(s, number(), text, refusal);
            EXPECT_EQ(values(all), before);
            EXPECT_EQ(field(s)->text(), kTyped);
        }
        // Thousands separators in their places: row 1000, asked for over the typing.
        SCOPED_TRACE(std::string(s.name) + ": 1,000");
        open(s);
        retype(field(s), kTyped);
        {
            ui::ScriptedModals modals;
            modals.expectMsg(s.discard(QStringLiteral("load %1 1000").arg(s.kind)), ui::vbYes, s.title(), kDiscardFlags);
            retype(number(), QStringLiteral("1,000"));
            pressKey(Qt::Key_Tab);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(field(s)->text(), "Row 1000");
        EXPECT_EQ(number()->currentText(), "1000");
        EXPECT_EQ(values(all), before);
    }
}

// A Save that stores nothing says why: the No box names no row, or the row on screen was deleted
// by another station (through its own connection) since it was shown.
TEST_P(RefOnScreenTestBoth, ASaveThatStoresNothingSaysWhy)
{
    enum class Why { Emptied, NoSuchRow, DeletedElsewhere };
    const struct {
        const char* name;
        Why why;
    } cases[] = {
        {"the No box emptied", Why::Emptied},
        {"a number no row has", Why::NoSuchRow},
        {"deleted by another station", Why::DeletedElsewhere},
    };
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    for (const Screen& s : screens()) {
        const QString all = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(s.table, s.keyColumn);
        for (const auto& c : cases) {
            if (s.list && c.why != Why::DeletedElsewhere)
                continue;
            SCOPED_TRACE(std::string(s.name) + ": " + c.name);
            open(s);
            const QString name = s.list ? lvw(form.get())->topLevelItem(lineOf(s.own))->text(0) : QString::number(s.own);
            retype(field(s), kTyped);
            QString told;
            switch (c.why) {
            case Why::Emptied:
                retype(number(), QString());
                pressKey(Qt::Key_Tab);
                told = QStringLiteral("The No box names no %1, so nothing was saved.").arg(s.kind);
                break;
            case Why::NoSuchRow:
                retype(number(), QStringLiteral("99"));
                pressKey(Qt::Key_Tab);
                told = QStringLiteral("No 99 holds no %1, so nothing was saved.").arg(s.kind);
                break;
            case Why::DeletedElsewhere:
                station2->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(s.table, s.keyColumn), {s.own});
                told = DeletedElsewhereMessage(s.kind.left(1).toUpper() + s.kind.mid(1) + QLatin1Char(' ') + name);
                break;
            }
            const QStringList before = values(all);
            {
                ui::ScriptedModals modals;
                modals.expectMsg(told, ui::vbOK, s.title(), ui::vbExclamation);
                clickOn(button("cmdSave"));
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(values(all), before);
            EXPECT_EQ(field(s)->text(), kTyped) << "the typing stays";
            // Deleted last: the form's other cases need the row.
            form.reset();
        }
    }
}
