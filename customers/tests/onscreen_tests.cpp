// The customer and the supplier on screen, on a file company and on a server: a Save writes only
// the record shown and never over another station's change, a load shows only the record loaded,
// every path that replaces the record asks once and only when another record was asked for, and
// references with invisible or full-width characters are neither found nor stored. Driven as the
// office drives the forms: real focus changes, keys typed one by one, list picks, shortcuts.
#include "customers/custdata.h"
#include "customers/frmCust.h"
#include "customers/frmFind.h"
#include "customers/frmSupplier.h"
#include "customers/install.h"

#include "cust_fixture.h"

#include "core/flatlist.h"
#include "core/subsystems.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "db/db.h"
#include "shell/frmMain.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace customers;
using namespace testsupport;

namespace {

const int kDiscardFlags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;
const int kCloseFlags = ui::vbYesNoCancel | ui::vbQuestion;
const QString kTyped = QStringLiteral("0999 000111");

// One of the two forms and the records it is tried on.
struct Screen {
    const char* name;
    std::function<QWidget*()> make;
    const char* keyBox;
    const char* table;
    const char* refColumn;
    const char* telColumn;
    const char* contactColumn;
    QString own, other; // two stored records
    QString kind; // "customer"
    QString title; // of its boxes
    // Another station's save of the record with a new contact, through its own connection.
    std::function<void(db::Database&, const QString& ref, const QString& contact)> saveElsewhere;

    QString what() const { return QStringLiteral("the %1 on screen").arg(kind); }
    QString Kind() const { return kind.left(1).toUpper() + kind.mid(1); }
    QString discard(const QString& load) const
    {
        return QStringLiteral("The changes to %1 are not saved !\r\nDiscard them and %2 ?").arg(what(), load);
    }
    QString load(const QString& ref) const { return QStringLiteral("load %1 %2").arg(kind, ref); }
    QString closing() const { return QStringLiteral("The changes to %1 are not saved !\r\nSave them first ?").arg(what()); }
    QString holdsAnother(const QString& ref) const
    {
        return QStringLiteral("Reference %1 holds another %2, so %3 was not saved.").arg(ref, kind, what());
    }
    QString holdsNone(const QString& ref) const
    {
        return QStringLiteral("Reference %1 holds no %2 !\r\nSave %3 as a new %2 ?").arg(ref, kind, what());
    }
    QString noReference() const { return QStringLiteral("No %1 Reference, details NOT saved !").arg(Kind()); }
    bool isCustomers() const { return QLatin1String(table) == QLatin1String("Customers"); }
};

const Screen& customersScreen()
{
    static const Screen s{"Customers", [] { return new frmCust; }, "cboCustRef", "Customers", "CuRef", "BTel", "BContact",
                          QStringLiteral("ACME01"), QStringLiteral("JONESR"), QStringLiteral("customer"),
                          QStringLiteral("Corvane"),
                          [](db::Database& d, const QString& ref, const QString& contact) {
                              CustomerDetails c = *LoadCustomer(d, ref);
                              c.bContact = contact;
                              ASSERT_EQ(SaveCustomer(d, QStringLiteral("STN2"), c, false).outcome, SaveOutcome::Saved);
                          }};
    return s;
}

const Screen& suppliersScreen()
{
    static const Screen s{"Suppliers", [] { return new frmSupplier; }, "cboSuppRef", "Suppliers", "SupplierRef", "Tel",
                          "Contact", QStringLiteral("TIP1"), QStringLiteral("TIP2"), QStringLiteral("supplier"),
                          QStringLiteral("Corvane: Suppliers"),
                          [](db::Database& d, const QString& ref, const QString& contact) {
                              SupplierDetails x = *LoadSupplier(d, ref);
                              x.contact = contact;
                              ASSERT_EQ(SaveSupplier(d, QStringLiteral("STN2"), x, false).outcome, SaveOutcome::Saved);
                          }};
    return s;
}

const std::vector<const Screen*>& screens()
{
    static const std::vector<const Screen*> all = {&customersScreen(), &suppliersScreen()};
    return all;
}

// The text in full-width letters and digits.
QString fullWidth(const QString& text)
{
    QString wide;
    for (const QChar c : text)
        wide += c.unicode() > 0x20 && c.unicode() < 0x7f ? QChar(char16_t(c.unicode() + 0xfee0)) : c;
    return wide;
}

// Text typed key by key where the focus is, letters outside ASCII included (each key gives its
// character, as a keyboard layout or an input method gives it).
void typeText(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    QApplication::processEvents();
}

// The box's text selected and text typed over it.
void retypeText(QComboBox* box, const QString& text)
{
    focusOn(box);
    box->lineEdit()->selectAll();
    if (text.isEmpty())
        pressKey(Qt::Key_Delete);
    else
        typeText(text);
}

// Everything a form shows, control by control: what a load must set whole.
QStringList everythingShown(QWidget* form)
{
    QStringList shown;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty())
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            shown << name + QStringLiteral("=") + e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            shown << name + QStringLiteral("=") + c->currentText() +
                         (c->isEditable() ? QString() : QStringLiteral("#") + QString::number(c->currentIndex()));
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            shown << name + QStringLiteral("=") + (b->isChecked() ? QStringLiteral("ticked") : QStringLiteral("unticked"));
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            shown << name + QStringLiteral("=") + p->toPlainText();
        else if (auto* l = qobject_cast<QLabel*>(w))
            shown << name + QStringLiteral("=") + l->text();
    }
    shown.sort();
    return shown;
}

class OnScreenTest : public CustomersTest {
protected:
    OnScreenTest() : CustomersTest(true) {}

    void SetUp() override
    {
        CustomersTest::SetUp();
        db().Execute("INSERT INTO Suppliers (SupplierRef, Contact, Name, Tel, TelFind, Created, Upd) VALUES "
                     "('TIP1', 'Al Tip', 'Roadstone', '0113 496 0001', '01134960001', '01/02/2024 10:00:00', '01/02/2024 10:00:00')");
        db().Execute("INSERT INTO Suppliers (SupplierRef, Contact, Name, Tel, TelFind, Created, Upd) VALUES "
                     "('TIP2', 'Bo Tip', 'Quarry Lane', '0113 496 0002', '01134960002', '01/02/2024 10:00:00', '01/02/2024 10:00:00')");
        // A second Peter, so a search by contact finds two.
        db().Execute("INSERT INTO Customers (CuRef, BContact, BTel, BTelFind) VALUES ('ACME02', 'Peter Pan', '01632 960999', '01632960999')");
    }
    void TearDown() override
    {
        delete form;
        CustomersTest::TearDown();
    }

    // The form opened as the active window; with ref, that record loaded as the user loads it.
    void open(const Screen& s, const QString& ref = QString())
    {
        delete form;
        form = s.make();
        showActive(form);
        if (!ref.isEmpty()) {
            ui::ScriptedModals none;
            enterKey(s, ref);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
    }
    QComboBox* keyBox(const Screen& s) { return cbo(form, s.keyBox); }
    QLineEdit* tel() { return txt(form, "txtBTel"); }
    QLineEdit* contact() { return txt(form, "txtBContact"); }
    QPushButton* button(const char* name) { return ctl<QPushButton>(form, name); }
    // The key typed into the key box, and the box left by Tab.
    void enterKey(const Screen& s, const QString& key)
    {
        retype(keyBox(s), key);
        pressKey(Qt::Key_Tab);
    }
    QString stored(const Screen& s, const char* column, const QString& ref)
    {
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(QLatin1String(column), QLatin1String(s.table), QLatin1String(s.refColumn)),
                      {ref})
            .toString();
    }
    QString storedTel(const Screen& s, const QString& ref) { return stored(s, s.telColumn, ref); }
    int listIndex(const Screen& s, const QString& ref) { return keyBox(s)->findText(ref); }
    // The record's telephone as it was before the test changed it.
    void putBack(const Screen& s, const QString& ref, const QString& telephone)
    {
        db().Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(QLatin1String(s.table), QLatin1String(s.telColumn), QLatin1String(s.refColumn)),
                     {telephone, ref});
    }

    QPointer<QWidget> form;
};

using OnScreenTestBoth = OnBothBackends<OnScreenTest>;
CV_BOTH_BACKENDS(OnScreenTestBoth);

// A telephone typed over the record on screen, another key typed in the key box (which keeps the
// focus) and Save pressed by Alt+S: the typing goes to the record shown, to a new record the user
// agreed to, or nowhere; never into another stored record, and never under no key.
TEST_P(OnScreenTestBoth, ASaveWritesOnlyTheRecordOnScreen)
{
    enum class Key { OwnAsTyped, Other, Unknown, LookAlike, Empty };
    enum class Goes { ToOwn, ToNew, Nowhere };
    struct Case {
        const char* name;
        bool fromNew; // Clear pressed first: a new record on screen
        Key key;
        std::function<QString(const Screen&)> told; // nullptr: nothing asked
        int answer;
        Goes goes;
    };
    const QString unknown = QStringLiteral("NEW9");
    const Case cases[] = {
        {"its own key, in lower case", false, Key::OwnAsTyped, nullptr, 0, Goes::ToOwn},
        {"another stored key", false, Key::Other, [](const Screen& s) { return s.holdsAnother(s.other); }, ui::vbOK,
         Goes::Nowhere},
        {"a key nothing holds, No", false, Key::Unknown, [&](const Screen& s) { return s.holdsNone(unknown); }, ui::vbNo,
         Goes::Nowhere},
        {"a key nothing holds, Yes", false, Key::Unknown, [&](const Screen& s) { return s.holdsNone(unknown); }, ui::vbYes,
         Goes::ToNew},
        {"a look-alike of another key", false, Key::LookAlike,
         [](const Screen&) { return core::LookAlikeRefusal(QStringLiteral("Reference")); }, ui::vbOK, Goes::Nowhere},
        {"no key", false, Key::Empty, [](const Screen& s) { return s.noReference(); }, ui::vbOK, Goes::Nowhere},
        {"a new record under a stored key", true, Key::Other, [](const Screen& s) { return s.holdsAnother(s.other); },
         ui::vbOK, Goes::Nowhere},
        {"a new record under a new key", true, Key::Unknown, nullptr, 0, Goes::ToNew},
    };
    for (const Screen* s : screens()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s->name) + ": " + c.name);
            const QString ownTel = storedTel(*s, s->own), otherTel = storedTel(*s, s->other);
            const long before = count(s->table);
            open(*s, s->own);
            if (c.fromNew)
                clickOn(button("cmdClear"));
            retype(tel(), kTyped);
            const QString key = c.key == Key::OwnAsTyped ? s->own.toLower() + QStringLiteral(" ")
                                : c.key == Key::Other    ? s->other
                                : c.key == Key::Unknown  ? unknown
                                : c.key == Key::LookAlike ? fullWidth(s->other)
                                                          : QString();
            retypeText(keyBox(*s), key);
            {
                ui::ScriptedModals modals;
                if (c.told)
                    modals.expectMsg(c.told(*s), c.answer, s->title);
                pressKey(Qt::Key_S, Qt::AltModifier);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(storedTel(*s, s->own), c.goes == Goes::ToOwn ? kTyped : ownTel);
            EXPECT_EQ(storedTel(*s, s->other), otherTel);
            EXPECT_EQ(count(s->table), before + (c.goes == Goes::ToNew ? 1 : 0));
            if (c.goes == Goes::ToNew) {
                EXPECT_EQ(storedTel(*s, unknown), kTyped);
            } else {
                // What was typed stays on screen; a saved supplier empties the form.
                EXPECT_EQ(tel()->text(), c.goes == Goes::ToOwn && !s->isCustomers() ? QString() : kTyped);
            }
            putBack(*s, s->own, ownTel);
            db().Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(s->table), QLatin1String(s->refColumn)), {unknown});
        }
    }
}

// Another station's work on the record meanwhile, through its own connection: its change is never
// written over (the question's default is No: Enter keeps the typing, Yes shows what is stored),
// a record it deleted is stored again only at a Yes, and a reference it took for a new record is
// refused as another's.
TEST_P(OnScreenTestBoth, AnotherStationsWorkIsNeverWrittenOver)
{
    enum class Elsewhere { Changed, Deleted, TookTheNewKey };
    struct Case {
        const char* name;
        Elsewhere elsewhere;
        int answer;
        bool stored; // the typing was stored
        bool storedShown; // the form shows the record as stored there
    };
    const Case cases[] = {
        {"changed there, Enter", Elsewhere::Changed, ui::vbNo, false, false},
        {"changed there, Yes loads it", Elsewhere::Changed, ui::vbYes, false, true},
        {"deleted there, No", Elsewhere::Deleted, ui::vbNo, false, false},
        {"deleted there, Yes stores it again", Elsewhere::Deleted, ui::vbYes, true, false},
        {"a new record's key taken there", Elsewhere::TookTheNewKey, ui::vbOK, false, false},
    };
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    int n = 0;
    for (const Screen* s : screens()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s->name) + ": " + c.name);
            // A record of the case's own.
            const QString ref = QStringLiteral("ST%1").arg(++n), newKey = QStringLiteral("NW%1").arg(n);
            db().Execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, 'Ann Case', '0113 000')")
                             .arg(QLatin1String(s->table), QLatin1String(s->refColumn), QLatin1String(s->contactColumn), QLatin1String(s->telColumn)),
                         {ref});
            open(*s, ref);
            ASSERT_EQ(contact()->text(), "Ann Case");
            const QString key = c.elsewhere == Elsewhere::TookTheNewKey ? newKey : ref;
            if (c.elsewhere == Elsewhere::TookTheNewKey) {
                clickOn(button("cmdClear"));
                enterKey(*s, newKey);
            }
            retype(tel(), kTyped);
            QString told;
            int flags = -1;
            switch (c.elsewhere) {
            case Elsewhere::Changed:
                s->saveElsewhere(*station2, ref, QStringLiteral("Changed There"));
                told = core::ChangedElsewhereMessage(s->Kind() + QStringLiteral(" ") + ref);
                flags = ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2;
                break;
            case Elsewhere::Deleted:
                station2->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(s->table), QLatin1String(s->refColumn)), {ref});
                told = s->holdsNone(ref);
                break;
            case Elsewhere::TookTheNewKey:
                station2->Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, 'Theirs')")
                                      .arg(QLatin1String(s->table), QLatin1String(s->refColumn), QLatin1String(s->contactColumn)),
                                  {newKey});
                told = s->holdsAnother(newKey);
                break;
            }
            {
                ui::ScriptedModals modals;
                modals.expectMsg(told, c.answer, s->title, flags);
                clickOn(button("cmdOkay"));
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            const bool deletedForGood = c.elsewhere == Elsewhere::Deleted && !c.stored;
            EXPECT_EQ(count(s->table, QStringLiteral("%1 = ?").arg(QLatin1String(s->refColumn)), {key}), deletedForGood ? 0 : 1);
            EXPECT_EQ(storedTel(*s, key) == kTyped, c.stored);
            if (c.elsewhere == Elsewhere::TookTheNewKey) {
                EXPECT_EQ(stored(*s, s->contactColumn, newKey), "Theirs");
            }
            if (c.elsewhere == Elsewhere::Changed) {
                EXPECT_EQ(stored(*s, s->contactColumn, ref), "Changed There");
            }
            if (!c.stored) {
                // Still on screen as typed, unless the stored details were taken.
                EXPECT_EQ(tel()->text() == kTyped, !c.storedShown);
                EXPECT_EQ(contact()->text(), c.storedShown ? QStringLiteral("Changed There")
                                             : c.elsewhere == Elsewhere::TookTheNewKey ? QString()
                                                                                       : QStringLiteral("Ann Case"));
            }
        }
    }
}

// The save routines decide under their lock from what is stored then, whatever the form read
// before: a new record never goes under a reference a row holds, and an edit only ever goes to
// the row loaded while it still carries the reference.
TEST_P(OnScreenTestBoth, TheSaveRoutinesWriteOnlyTheRowLoaded)
{
    enum class Meanwhile { Nothing, Deleted, DeletedAndTaken };
    enum class Under { Own, Other, Free };
    struct Case {
        const char* name;
        bool isNew;
        Meanwhile meanwhile; // to the row loaded, by another station
        Under under; // the reference saved under
        SaveOutcome outcome;
    };
    const Case cases[] = {
        {"new, under a free reference", true, Meanwhile::Nothing, Under::Free, SaveOutcome::Saved},
        {"new, under a reference a row holds", true, Meanwhile::Nothing, Under::Other, SaveOutcome::Taken},
        {"the row loaded", false, Meanwhile::Nothing, Under::Own, SaveOutcome::Saved},
        {"the row loaded, under another row's reference", false, Meanwhile::Nothing, Under::Other, SaveOutcome::Taken},
        {"the row loaded, under a free reference", false, Meanwhile::Nothing, Under::Free, SaveOutcome::Gone},
        {"the row loaded, deleted meanwhile", false, Meanwhile::Deleted, Under::Own, SaveOutcome::Gone},
        {"the row loaded, deleted and its reference taken meanwhile", false, Meanwhile::DeletedAndTaken, Under::Own,
         SaveOutcome::Taken},
    };
    int n = 0;
    for (const Screen* s : screens()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s->name) + ": " + c.name);
            const QString own = QStringLiteral("RA%1").arg(++n), other = QStringLiteral("RB%1").arg(n),
                          free = QStringLiteral("RC%1").arg(n);
            for (const QString& ref : {own, other})
                db().Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, '0113 000')")
                                 .arg(QLatin1String(s->table), QLatin1String(s->refColumn), QLatin1String(s->telColumn)),
                             {ref});
            const QString under = c.under == Under::Own ? own : c.under == Under::Other ? other : free;
            const auto meanwhile = [&] {
                if (c.meanwhile == Meanwhile::Nothing)
                    return;
                db().Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(s->table), QLatin1String(s->refColumn)), {own});
                if (c.meanwhile == Meanwhile::DeletedAndTaken)
                    db().Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, '0113 999')")
                                     .arg(QLatin1String(s->table), QLatin1String(s->refColumn), QLatin1String(s->telColumn)),
                                 {own});
            };
            const long rows = count(s->table) - (c.meanwhile == Meanwhile::Deleted ? 1 : 0);
            SaveOutcome outcome;
            if (s->isCustomers()) {
                CustomerDetails x = c.isNew ? CustomerDetails{} : *LoadCustomer(db(), own);
                meanwhile();
                x.cuRef = under;
                x.bTel = kTyped;
                outcome = SaveCustomer(db(), gStationID, x, c.isNew).outcome;
            } else {
                SupplierDetails x = c.isNew ? SupplierDetails{} : *LoadSupplier(db(), own);
                meanwhile();
                x.supplierRef = under;
                x.tel = kTyped;
                outcome = SaveSupplier(db(), gStationID, x, c.isNew).outcome;
            }
            EXPECT_EQ(int(outcome), int(c.outcome));
            const bool saved = c.outcome == SaveOutcome::Saved;
            EXPECT_EQ(count(s->table), rows + (saved && c.isNew ? 1 : 0));
            EXPECT_EQ(count(s->table, QStringLiteral("%1 = ?").arg(QLatin1String(s->telColumn)), {kTyped}), saved ? 1 : 0);
            if (saved) {
                EXPECT_EQ(storedTel(*s, under), kTyped);
            }
            EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString().trimmed(), "");
            db().Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(s->table), QLatin1String(s->telColumn)), {kTyped});
        }
    }
}

// Whatever the form showed before, and however the next record comes (its key typed and left, a
// pick from the list, a find), what the form shows then is that record alone: the same as a form
// just opened shows of it.
TEST_P(OnScreenTestBoth, ALoadShowsOnlyTheRecordLoaded)
{
    db().Execute("INSERT INTO Customers (CuRef, BContact, BName, BAdr, BPc, BTel, BFax, BMob, BEmail, DContact, DName, DAdr, DPc, "
                 "DTel, DFax, DMob, DEmail, SmLorry, DiffDel, AcCustRef, AcNomCode, CreditLimit, PymType, PrBand, Account, VATCode, "
                 "PremiseLic, OnHold, UseWB, Msg, Bal, Created, Upd) VALUES ('FULL1', 'Fay Full', 'Full Ltd', '1 Lane, Town, Shire', "
                 "'AB1 2CD', '0113 1', '0113 2', '07700 1', 'fay@full.example', 'Del Full', 'Full Site', '2 Yard, Dock', 'AB9 9ZZ', "
                 "'0113 3', '0113 4', '07700 2', 'site@full.example', True, True, 'FULLAC', '4001', '750', 4, 'C', True, 'T0', "
                 "'PL-1', True, True, 'Ring first', 12.5, '01/02/2024 09:30', '03/02/2024 10:15')");
    db().Execute("INSERT INTO Customers (CuRef, BContact) VALUES ('BARE1', 'Zed Bare')");
    db().Execute("INSERT INTO Suppliers (SupplierRef, Contact, Name, Adr, Pc, Tel, Fax, Mob, CreditLimit, Bal, Msg, TxfrID, PrBand, "
                 "Created, Upd) VALUES ('FULL1', 'Fay Full', 'Full Ltd', '1 Lane, Town, Shire', 'AB1 2CD', '0113 1', '0113 2', "
                 "'07700 1', 750, 12.5, 'Ring first', 'TX-1', 'C', '01/02/2024 09:30:00', '03/02/2024 10:15:00')");
    db().Execute("INSERT INTO Suppliers (SupplierRef, Contact) VALUES ('BARE1', 'Zed Bare')");
    const QString bare = QStringLiteral("BARE1"), full = QStringLiteral("FULL1");

    enum class Before { Loaded, Saved, NotFound };
    enum class Comes { KeyLeft, Picked, Found };
    struct Case {
        const char* name;
        Before before;
        Comes comes;
    };
    const Case cases[] = {
        {"loaded, then the key left", Before::Loaded, Comes::KeyLeft},
        {"loaded, then picked", Before::Loaded, Comes::Picked},
        {"loaded, then found", Before::Loaded, Comes::Found},
        {"saved, then the key left", Before::Saved, Comes::KeyLeft},
        {"a find of nothing, then the key left", Before::NotFound, Comes::KeyLeft},
        {"a find of nothing, then found", Before::NotFound, Comes::Found},
    };
    for (const Screen* s : screens()) {
        open(*s, bare);
        const QStringList fresh = everythingShown(form);
        ASSERT_TRUE(fresh.contains(QStringLiteral("txtBContact=Zed Bare")));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s->name) + ": " + c.name);
            open(*s, full);
            ASSERT_EQ(contact()->text(), "Fay Full");
            ui::ScriptedModals modals;
            // The search typed over the full record is typing that the load replaces.
            const auto searchContact = [&](const QString& text) {
                retype(keyBox(*s), QString());
                retype(contact(), text);
                pressKey(Qt::Key_F3);
            };
            switch (c.before) {
            case Before::Loaded:
                break;
            case Before::Saved:
                clickOn(button("cmdOkay"));
                if (!s->isCustomers())
                    enterKey(*s, full); // a saved supplier empties the form
                break;
            case Before::NotFound:
                if (!s->isCustomers())
                    modals.expectMsg(QStringLiteral("Not Found !"), ui::vbOK, s->title);
                searchContact(QStringLiteral("Nobody"));
                modals.expectMsg(s->discard(s->load(bare)), ui::vbYes, s->title, kDiscardFlags);
                break;
            }
            switch (c.comes) {
            case Comes::KeyLeft:
                enterKey(*s, bare);
                break;
            case Comes::Picked:
                pickFromList(keyBox(*s), listIndex(*s, bare));
                break;
            case Comes::Found:
                if (c.before != Before::NotFound)
                    modals.expectMsg(s->discard(s->load(bare)), ui::vbYes, s->title, kDiscardFlags);
                searchContact(QStringLiteral("Zed B"));
                break;
            }
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(everythingShown(form), fresh);
        }
    }
}

// Each way of replacing, re-reading or emptying the record on screen, with a telephone typed over
// it and with nothing typed: one question (its default No) only where something typed would be
// lost to another record, the form emptied or closed; none for the record's own key, a look at
// its list, or the focus going to another window.
TEST_P(OnScreenTestBoth, EveryPathThatReplacesTheRecordAsksOnce)
{
    enum class Shows { Typed, Own, Other, Empty, AsSaved };
    using Expect = std::function<void(ui::ScriptedModals&, const Screen&)>;
    using Act = std::function<void(const Screen&)>;
    struct Case {
        const char* name;
        bool typing; // a telephone typed over the record first
        Act act;
        Expect expect; // nullptr: nothing asked
        Shows shows;
        bool savedTyped = false; // the record's stored telephone is the one typed
        bool closed = false;
    };
    const auto discard = [](int answer, std::function<QString(const Screen&)> load) -> Expect {
        return [answer, load](ui::ScriptedModals& m, const Screen& s) { m.expectMsg(s.discard(load(s)), answer, s.title, kDiscardFlags); };
    };
    const auto closing = [](int answer) -> Expect {
        return [answer](ui::ScriptedModals& m, const Screen& s) { m.expectMsg(s.closing(), answer, s.title, kCloseFlags); };
    };
    const auto loadOwn = [](const Screen& s) { return s.load(s.own); };
    const auto loadOther = [](const Screen& s) { return s.load(s.other); };
    const auto clearing = [](const Screen&) { return QStringLiteral("clear the form"); };
    const Act otherKeyTabbed = [this](const Screen& s) { enterKey(s, s.other); };
    const Act otherPicked = [this](const Screen& s) { pickFromList(keyBox(s), listIndex(s, s.other)); };
    const Act f3 = [](const Screen&) { pressKey(Qt::Key_F3); };
    const Act clear = [this](const Screen&) { clickOn(button("cmdClear")); };
    const Act closeButton = [this](const Screen&) { clickOn(button("cmdCancel")); };
    // Several found: the picker's choice is another record.
    const Act pickFound = [this](const Screen& s) {
        if (s.isCustomers()) {
            retype(keyBox(s), QString());
            retype(contact(), QStringLiteral("Peter"));
        } else {
            // Typed into the reference box, which completes it from its list: the completion
            // deleted.
            retype(keyBox(s), QStringLiteral("TIP"));
            pressKey(Qt::Key_Delete);
        }
        pressKey(Qt::Key_F3);
    };
    const Case cases[] = {
        {"its own key retyped and left", true, [this](const Screen& s) { enterKey(s, s.own.toLower()); }, nullptr, Shows::Typed},
        {"the key box clicked into, then Save clicked", true,
         [this](const Screen& s) {
             clickOn(keyBox(s));
             clickOn(button("cmdOkay"));
         },
         nullptr, Shows::AsSaved, true},
        {"another key left, No", true, otherKeyTabbed, discard(ui::vbNo, loadOther), Shows::Typed},
        {"another key left, Yes", true, otherKeyTabbed, discard(ui::vbYes, loadOther), Shows::Other},
        {"another key picked, No", true, otherPicked, discard(ui::vbNo, loadOther), Shows::Typed},
        {"another key picked, Yes", true, otherPicked, discard(ui::vbYes, loadOther), Shows::Other},
        {"F3 reads the record again, No", true, f3, discard(ui::vbNo, loadOwn), Shows::Typed},
        {"F3 reads the record again, Yes", true, f3, discard(ui::vbYes, loadOwn), Shows::Own},
        {"Find reads the record again, No", true, [this](const Screen&) { clickOn(button("cmdFind")); },
         discard(ui::vbNo, loadOwn), Shows::Typed},
        {"a record chosen from those found, No", true, pickFound,
         [](ui::ScriptedModals& m, const Screen& s) {
             const QString wanted = s.isCustomers() ? QStringLiteral("Peter Pan") : s.other;
             m.expectForm(QStringLiteral("frmFind"), [wanted](QDialog* d) {
                 auto* picker = static_cast<frmFind*>(d);
                 for (int row = 0; row < picker->lvw->rowCount(); ++row)
                     if (picker->lvw->text(row, 0) == wanted)
                         picker->lvw->setCurrentRow(row);
                 picker->cmdOK->click();
                 return int(QDialog::Accepted);
             });
             m.expectMsg(s.discard(s.load(s.isCustomers() ? QStringLiteral("ACME02") : s.other)), ui::vbNo, s.title, kDiscardFlags);
         },
         Shows::Typed},
        {"Clear, No", true, clear, discard(ui::vbNo, clearing), Shows::Typed},
        {"Clear, Yes", true, clear, discard(ui::vbYes, clearing), Shows::Empty},
        {"another key typed, then another window", true,
         [this](const Screen& s) {
             retype(keyBox(s), s.other);
             switchToAnotherWindow();
             showActive(form);
         },
         nullptr, Shows::Typed},
        {"the reference list opened and closed", true,
         [this](const Screen& s) {
             keyBox(s)->showPopup();
             QApplication::processEvents();
             keyBox(s)->hidePopup();
             QApplication::processEvents();
         },
         nullptr, Shows::Typed},
        {"Close, Cancel", true, closeButton, closing(ui::vbCancel), Shows::Typed},
        {"Close, No", true, closeButton, closing(ui::vbNo), Shows::Typed, false, true},
        {"Close, Yes", true, closeButton, closing(ui::vbYes), Shows::Typed, true, true},
        {"the close box, Yes", true, [this](const Screen&) { form->close(); }, closing(ui::vbYes), Shows::Typed, true, true},
        {"Esc, No", true, [](const Screen&) { pressKey(Qt::Key_Escape); }, closing(ui::vbNo), Shows::Typed, false, true},
        {"Esc, Cancel", true, [](const Screen&) { pressKey(Qt::Key_Escape); }, closing(ui::vbCancel), Shows::Typed},
        {"nothing typed: another key left", false, otherKeyTabbed, nullptr, Shows::Other},
        {"nothing typed: F3", false, f3, nullptr, Shows::Own},
        {"nothing typed: Clear", false, clear, nullptr, Shows::Empty},
        {"nothing typed: Close", false, closeButton, nullptr, Shows::Own, false, true},
    };
    for (const Screen* s : screens()) {
        const QString ownTel = storedTel(*s, s->own), otherTel = storedTel(*s, s->other);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(s->name) + ": " + c.name);
            open(*s, s->own);
            if (c.typing)
                retype(tel(), kTyped);
            {
                ui::ScriptedModals modals;
                if (c.expect)
                    c.expect(modals, *s);
                c.act(*s);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(!form || !form->isVisible(), c.closed);
            EXPECT_EQ(storedTel(*s, s->own), c.savedTyped ? kTyped : ownTel);
            EXPECT_EQ(storedTel(*s, s->other), otherTel);
            if (!c.closed) {
                const QString shown = c.shows == Shows::Typed   ? kTyped
                                      : c.shows == Shows::Own   ? ownTel
                                      : c.shows == Shows::Other ? otherTel
                                      : c.shows == Shows::AsSaved && s->isCustomers() ? kTyped
                                                                                    : QString();
                EXPECT_EQ(tel()->text(), shown);
                if (c.shows == Shows::Typed && !QByteArray(c.name).contains("window")) {
                    EXPECT_EQ(keyBox(*s)->currentText().toUpper(), s->own) << "the key box names the record on screen";
                }
            }
            putBack(*s, s->own, ownTel);
        }
    }
}

// References with invisible or full-width characters, or with characters a server's compare
// passes over or takes for others (Arabic-Indic digits, a tatweel, a Hebrew accent, the Ogham
// space mark), name no record on either backend: the key box loads nothing and says so, a save
// stores nothing, and the routines neither find nor store them.
TEST_P(OnScreenTestBoth, LookAlikeReferencesAreNeitherFoundNorStored)
{
    const auto& texts = testsupport::LookAlikes();
    const QString refusal = core::LookAlikeRefusal(QStringLiteral("Reference"));
    for (const Screen* s : screens()) {
        const long rows = count(s->table);
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(s->name) + ": " + t.name);
            const QString key = t.make(s->other);
            open(*s);
            {
                ui::ScriptedModals modals;
                modals.expectMsg(refusal, ui::vbOK, s->title, ui::vbExclamation);
                retypeText(keyBox(*s), key);
                pressKey(Qt::Key_Tab);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(keyBox(*s)->currentText(), key);
            EXPECT_EQ(contact()->text(), "") << "nothing loaded";
            retype(tel(), kTyped);
            {
                ui::ScriptedModals modals;
                modals.expectMsg(refusal, ui::vbOK, s->title);
                pressKey(Qt::Key_S, Qt::AltModifier);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(count(s->table), rows);
            // The routines, with a BEL at the end too.
            for (const QString& ref : {key, s->other + QChar(7)}) {
                if (s->isCustomers()) {
                    EXPECT_FALSE(LoadCustomer(db(), ref));
                    CustomerDetails c;
                    c.cuRef = ref;
                    EXPECT_NE(SaveCustomer(db(), gStationID, c, true).outcome, SaveOutcome::Saved);
                } else {
                    EXPECT_FALSE(LoadSupplier(db(), ref));
                    SupplierDetails x;
                    x.supplierRef = ref;
                    EXPECT_NE(SaveSupplier(db(), gStationID, x, true).outcome, SaveOutcome::Saved);
                }
            }
            EXPECT_EQ(count(s->table), rows);
        }
    }
}

// The customer form as the office has it, a child window of the main window: its window's close
// box over typing asks whether to save first; Cancel keeps it, No closes it with nothing saved.
// A record whose postcodes are stored in small letters, every control passed through by Tab with
// nothing typed: the postcode boxes show them in capitals, and that is no typing. Close asks
// nothing and stores nothing; a telephone typed as well is still asked about.
TEST_P(OnScreenTestBoth, APostcodePutInCapitalsIsNoTyping)
{
    for (const Screen* s : screens()) {
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(s->name) + (typed ? ": a telephone typed" : ": nothing typed"));
            const std::vector<const char*> columns =
                s->isCustomers() ? std::vector<const char*>{"BPc", "DPc"} : std::vector<const char*>{"Pc"};
            for (const char* column : columns)
                db().Execute(QStringLiteral("UPDATE %1 SET %2 = 'ls1 4ab' WHERE %3 = ?")
                                 .arg(QLatin1String(s->table), QLatin1String(column), QLatin1String(s->refColumn)),
                             {s->own});
            const QString ownTel = storedTel(*s, s->own);
            open(*s, s->own);
            ASSERT_EQ(txt(form, "txtBPc")->text(), "ls1 4ab");
            ui::ScriptedModals modals;
            // Round the form by Tab, back to the reference box.
            focusOn(keyBox(*s));
            int presses = 0;
            do {
                pressKey(Qt::Key_Tab);
            } while (QApplication::focusWidget() != keyBox(*s) && ++presses < 200);
            ASSERT_LT(presses, 200);
            EXPECT_EQ(txt(form, "txtBPc")->text(), "LS1 4AB");
            if (typed) {
                retype(tel(), kTyped);
                modals.expectMsg(s->closing(), ui::vbNo, s->title, kCloseFlags);
            }
            form->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_TRUE(form.isNull() || !form->isVisible());
            for (const char* column : columns)
                EXPECT_EQ(stored(*s, column, s->own), "ls1 4ab") << column;
            EXPECT_EQ(storedTel(*s, s->own), ownTel);
        }
    }
}

TEST_F(OnScreenTest, TheCustomerWindowsCloseBoxAsksFirst)
{
    shell::frmMain w;
    shell::SetMainWindow(&w);
    customers::Install(core::Subsystems());
    w.RefreshCommandStates();
    showActive(&w);
    w.menuControl("mnuModules_Cust")->trigger();
    QMdiSubWindow* child = w.mdiArea()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* f = qobject_cast<frmCust*>(child->widget());
    ASSERT_NE(f, nullptr);
    const Screen& s = customersScreen();
    const QString ownTel = storedTel(s, s.own);
    retype(f->cboCustRef, s.own);
    pressKey(Qt::Key_Tab);
    retype(f->txtBTel, kTyped);
    for (const int answer : {ui::vbCancel, ui::vbNo}) {
        ui::ScriptedModals modals;
        modals.expectMsg(s.closing(), answer, s.title, kCloseFlags);
        child->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(w.mdiArea()->subWindowList().contains(child), answer == ui::vbCancel);
    }
    EXPECT_EQ(storedTel(s, s.own), ownTel);
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
}

} // namespace
