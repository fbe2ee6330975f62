// Every form whose ticket, reference, number or name box loads a stored record when it is left:
// what was typed and not saved is never replaced without a Yes. Each form is loaded, one field
// changed, and the key box left with the record's own key, another stored key and, where the form
// refuses one, another kind's key: asked, No keeps the change and the key box, Yes loads. A form
// with nothing changed loads without asking. A new record's typing stays its own.
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/passwords.h"
#include "core/settings.h"
#include "customers/frmCust.h"
#include "customers/frmSupplier.h"
#include "db/db.h"
#include "despatch/frmCollect.h"
#include "freetext/frmBFreeTxt.h"
#include "freetext/ftorder.h"
#include "maintenance/demodata.h"
#include "officeday/tests/office.h"
#include "refdata/orderkind.h"
#include "shell/frmUsers.h"
#include "shell/users.h"
#include "testsupport/company_test.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "weighbridge/frmTippChrg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sodium.h>

using testsupport::leave;

namespace {

using Form = std::unique_ptr<QWidget>;
using Enter = std::function<void(QWidget*, const QString&)>;

class KeyBoxes : public testsupport::CompanyTest {
protected:
    KeyBoxes() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        officeday::SetOfficeGlobals(db(), co->folder());
        core::SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        // A first opening adds the settings rows the free-text form reads (with their defaults).
        ui::ScriptedModals any;
        any.expectMsg(QString());
        freetext::frmBFreeTxt first;
    }
    void TearDown() override
    {
        core::SetPasswordHashCost(0, 0);
        CompanyTest::TearDown();
    }

    // A free-text order for the house account: its ticket.
    int32_t freeTextOrder(const QString& desc)
    {
        freetext::FreeTextScreen s;
        s.txtBCustRef = core::gDefNonAcCuRef;
        s.txtBContactName = QStringLiteral("Walk-in");
        s.cboPCd = QStringLiteral("Free Text");
        s.txtPDesc = desc;
        s.txtPNTot = QStringLiteral("100.00");
        s.cboVATCd = QStringLiteral("T1");
        freetext::CalcFreeTextTotals(db(), s);
        freetext::FreeTextState st;
        ui::ScriptedModals none;
        const auto r = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell);
        EXPECT_TRUE(r.saved && none.ok()) << none.report().toStdString();
        return r.ticket;
    }

    // User security on, with JOE given every right and ANN none.
    void twoUsers()
    {
        core::SetOpt(QStringLiteral("#Global"), QStringLiteral("SecType"), QStringLiteral("S1"));
        shell::frmUsers f;
        const QList<int> lines = f.linePositions();
        ASSERT_EQ(shell::WriteUser(QStringLiteral("JOE"), QStringLiteral("joe12345"), QString(lines.constLast(), QLatin1Char('A')), lines),
                  shell::UserWrite::Written);
        ASSERT_EQ(shell::WriteUser(QStringLiteral("ANN"), QStringLiteral("ann12345"), QString(lines.constLast(), QLatin1Char('a')), lines),
                  shell::UserWrite::Written);
    }
};

template <class F>
Form shown()
{
    auto f = std::make_unique<F>();
    f->show();
    return f;
}

QWidget* child(QWidget* form, const char* name)
{
    QWidget* w = form->findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// What a control shows, as the forms compare it.
QString shownText(QWidget* w)
{
    return core::ShownRecord::Snapshot({QPointer<QWidget>(w)}).constFirst();
}

// The user's edit of one field.
void change(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(e->text() + QStringLiteral(" 2"));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(p->toPlainText() + QStringLiteral(" 2"));
    else if (auto* l = qobject_cast<QListWidget*>(w))
        l->item(0)->setCheckState(l->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    else
        ADD_FAILURE() << "no edit for " << w->objectName().toStdString();
}

void typeInto(QWidget* box, const QString& text)
{
    if (auto* c = qobject_cast<QComboBox*>(box))
        c->setEditText(text);
    else
        static_cast<QLineEdit*>(box)->setText(text);
}

// The key typed into the box and the box left.
Enter typedAndLeft(const char* keyBox)
{
    return [keyBox](QWidget* f, const QString& key) {
        QWidget* box = child(f, keyBox);
        typeInto(box, key);
        leave(box);
    };
}

// The first line of a list of ticks clicked and its tick changed with the space bar.
void toggleFirstLine(QListWidget* list)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
    testsupport::pressKey(Qt::Key_Space);
}

struct KeyBoxCase {
    const char* form;
    std::function<Form()> open;
    const char* keyBox;
    const char* field; // the one field changed
    QString own, other, otherKind; // keys ("" for no other kind)
    QString what; // the record in the question
    std::function<QString(const QString&)> load; // the look-up in the question
    QString title;
    Enter first; // loads the record at the start
    Enter enter; // the key box used with a key
    std::function<void(QWidget*)> unchanged; // the key box left on a form with nothing changed
};

TEST_F(KeyBoxes, LeavingAKeyBoxNeverReplacesTypingWithoutAYes)
{
    maintenance::AddDemoTicketsAndOrders(db()); // skip-hire orders 1 to 7, as the demonstration has
    db().Execute("INSERT INTO Suppliers (SupplierRef, Contact, Tel) VALUES ('TIP1', 'Al Tip', '0113 1')");
    db().Execute("INSERT INTO Suppliers (SupplierRef, Contact, Tel) VALUES ('TIP2', 'Bo Tip', '0113 2')");
    const KeyBoxCase cases[] = {
        {"Customers", shown<customers::frmCust>, "cboCustRef", "txtBTel", QStringLiteral("ACME01"), QStringLiteral("JONESR"),
         QString(), QStringLiteral("the customer on screen"), [](const QString& r) { return QStringLiteral("load customer ") + r; },
         QStringLiteral("Corvane"), typedAndLeft("cboCustRef"), typedAndLeft("cboCustRef"), nullptr},
        {"Suppliers", shown<customers::frmSupplier>, "cboSuppRef", "txtBTel", QStringLiteral("TIP1"), QStringLiteral("TIP2"),
         QString(), QStringLiteral("the supplier on screen"), [](const QString& r) { return QStringLiteral("load supplier ") + r; },
         QStringLiteral("Corvane: Suppliers"), typedAndLeft("cboSuppRef"), typedAndLeft("cboSuppRef"), nullptr},
    };

    for (const KeyBoxCase& c : cases) {
        SCOPED_TRACE(c.form);
        // The other record as it shows when loaded.
        QString otherShown;
        {
            ui::ScriptedModals none;
            Form g = c.open();
            c.first(g.get(), c.own);
            c.enter(g.get(), c.other);
            otherShown = shownText(child(g.get(), c.field));
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        Form f = c.open();
        QWidget* field = child(f.get(), c.field);
        QWidget* key = child(f.get(), c.keyBox);
        ui::ScriptedModals boxes;
        c.first(f.get(), c.own);
        ASSERT_TRUE(boxes.ok()) << boxes.report().toStdString();
        const QString ownKey = shownText(key), ownShown = shownText(field);
        ASSERT_NE(ownShown, otherShown);
        change(field);
        const QString typed = shownText(field);

        const auto question = [&](const QString& k) {
            return QStringLiteral("The changes to %1 are not saved !\r\nDiscard them and %2 ?").arg(c.what, c.load(k));
        };
        for (const QString& k : {c.own, c.other}) {
            SCOPED_TRACE(k.toStdString() + ", No");
            boxes.expectMsg(question(k), ui::vbNo, c.title, ui::vbQuestion | ui::vbYesNo);
            c.enter(f.get(), k);
            EXPECT_EQ(shownText(field), typed);
            EXPECT_EQ(shownText(key), ownKey);
        }
        if (!c.otherKind.isEmpty()) {
            SCOPED_TRACE("another kind's key");
            boxes.expectMsg(refdata::SalesOrderKindMessage(c.otherKind.toInt()), ui::vbOK);
            c.enter(f.get(), c.otherKind);
            EXPECT_EQ(shownText(field), typed);
            EXPECT_EQ(shownText(key), ownKey);
        }
        {
            SCOPED_TRACE("Yes");
            boxes.expectMsg(question(c.other), ui::vbYes, c.title);
            c.enter(f.get(), c.other);
            EXPECT_EQ(shownText(field), otherShown);
        }
        {
            SCOPED_TRACE("nothing changed");
            if (c.unchanged)
                c.unchanged(f.get());
            else
                c.enter(f.get(), c.own);
            EXPECT_EQ(shownText(field), ownShown);
            EXPECT_EQ(shownText(key), ownKey);
        }
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        EXPECT_TRUE(boxes.allConsumed()) << boxes.report().toStdString();
    }
}

// Free-Text Orders and Collections, driven as their user drives them: an order loaded by its
// ticket, one field typed into, then the ticket box retyped and left with Tab. The order's own
// ticket asks nothing and reads nothing again (the typing stays); another order's asks once, No
// keeping the typing and the box, Yes loading it; Free-Text refuses another kind's ticket with
// its message. With nothing typed, another order loads without a question.
TEST_F(KeyBoxes, TheTicketBoxAsksOnlyWhenAnotherOrderWouldReplaceTheTyping)
{
    maintenance::AddDemoTicketsAndOrders(db()); // skip-hire orders 1 to 7, as the demonstration has
    const int32_t ftOwn = freeTextOrder(QStringLiteral("Sand, 2 bulk bags"));
    const int32_t ftOther = freeTextOrder(QStringLiteral("Gravel, 1 bag"));
    ASSERT_EQ(db().Value("SELECT Ty FROM So WHERE SoNo = 1").toString(), "N");
    const auto onDetails = [](QWidget* f) { static_cast<freetext::frmBFreeTxt*>(f)->sstBilling->setCurrentIndex(1); };
    const struct {
        const char* form;
        std::function<Form()> open;
        const char* field; // the one field typed into
        std::function<void(QWidget*)> toField; // brings the field into view
        QString own, other, otherKind; // tickets ("" for no other kind)
        QString what;
        QString title;
    } cases[] = {
        {"Free-Text Orders", [] { return Form(new freetext::frmBFreeTxt); }, "txtPDesc", onDetails, QString::number(ftOwn),
         QString::number(ftOther), QStringLiteral("1"), QStringLiteral("the order on screen"),
         QStringLiteral("Corvane: Sales Orders (Free Text)")},
        {"Collections", [] { return Form(new despatch::frmCollect); }, "txtBTelephone", nullptr, QStringLiteral("1"),
         QStringLiteral("2"), QString(), QStringLiteral("the collection"), QStringLiteral("Corvane: Collections")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const auto leaveWith = [](QWidget* f, const QString& key) {
            testsupport::retype(child(f, "txtBTicket"), key);
            testsupport::pressKey(Qt::Key_Tab);
        };
        const auto shownField = [&](QWidget* f) { return shownText(child(f, c.field)); };
        QString otherShown;
        {
            ui::ScriptedModals none;
            Form g = c.open();
            testsupport::showActive(g.get());
            leaveWith(g.get(), c.other);
            otherShown = shownField(g.get());
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        Form f = c.open();
        testsupport::showActive(f.get());
        QWidget* key = child(f.get(), "txtBTicket");
        ui::ScriptedModals boxes;
        leaveWith(f.get(), c.own);
        ASSERT_TRUE(boxes.ok()) << boxes.report().toStdString();
        const QString ownShown = shownField(f.get());
        ASSERT_NE(ownShown, otherShown);
        if (c.toField)
            c.toField(f.get());
        testsupport::focusOn(child(f.get(), c.field));
        testsupport::pressKey(Qt::Key_End);
        testsupport::typeKeys(QStringLiteral(" 2"));
        const QString typed = shownField(f.get());
        ASSERT_EQ(typed, ownShown + QStringLiteral(" 2"));
        {
            SCOPED_TRACE("its own ticket");
            leaveWith(f.get(), QStringLiteral(" ") + c.own);
            EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
            EXPECT_EQ(shownField(f.get()), typed);
        }
        const QString question =
            QStringLiteral("The changes to %1 are not saved !\r\nDiscard them and load ticket %2 ?").arg(c.what, c.other);
        const int flags = ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2;
        {
            SCOPED_TRACE("another order's, No");
            boxes.expectMsg(question, ui::vbNo, c.title, flags);
            leaveWith(f.get(), c.other);
            EXPECT_EQ(shownField(f.get()), typed);
            EXPECT_EQ(shownText(key), c.own);
        }
        if (!c.otherKind.isEmpty()) {
            SCOPED_TRACE("another kind's");
            boxes.expectMsg(refdata::SalesOrderKindMessage(c.otherKind.toInt()), ui::vbOK);
            leaveWith(f.get(), c.otherKind);
            EXPECT_EQ(shownField(f.get()), typed);
            EXPECT_EQ(shownText(key), c.own);
        }
        {
            SCOPED_TRACE("another order's, Yes");
            boxes.expectMsg(question, ui::vbYes, c.title, flags);
            leaveWith(f.get(), c.other);
            EXPECT_EQ(shownField(f.get()), otherShown);
        }
        {
            SCOPED_TRACE("nothing typed");
            leaveWith(f.get(), c.own);
            EXPECT_EQ(shownField(f.get()), ownShown);
            EXPECT_EQ(shownText(key), c.own);
        }
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        EXPECT_TRUE(boxes.allConsumed()) << boxes.report().toStdString();
    }
}

// Tipping Charges (a tariff loaded by its number, another picked from the reference list) and
// User Access (the name box typed and left), driven as their user does: another record's key
// over typing asks once, No keeps the typing and the box, Yes loads; the record's own key asks
// nothing; with nothing typed another record loads without a word.
TEST_F(KeyBoxes, TariffsAndUsersAskOnlyForAnotherRecord)
{
    twoUsers();
    const QString tariffOwn = db().Value("SELECT Ref FROM TippChrg WHERE ID = 1").toString();
    const QString tariffOther = db().Value("SELECT Ref FROM TippChrg WHERE ID = 2").toString();
    ASSERT_FALSE(tariffOwn.isEmpty());
    ASSERT_FALSE(tariffOther.isEmpty());
    const auto pickRef = [](QWidget* f, const QString& ref) {
        auto* c = static_cast<QComboBox*>(child(f, "cboRef"));
        testsupport::pickFromList(c, c->findText(ref));
    };
    const auto typedAndTabbed = [](const char* box) {
        return [box](QWidget* f, const QString& key) {
            testsupport::retype(child(f, box), key);
            testsupport::pressKey(Qt::Key_Tab);
        };
    };
    struct Case {
        const char* form;
        std::function<Form()> open;
        const char* keyBox; // where the key shows
        const char* field; // the field changed
        std::function<void(QWidget*)> change;
        QString own, other;
        QString question; // asked for the other key
        QString title;
        Enter first; // loads the own record
        Enter enter; // the key entered
        std::function<void(QWidget*)> again; // the own record loaded again with nothing changed
    };
    const Case cases[] = {
        {"Tipping Charges", [] { return Form(new weighbridge::frmTippChrg); }, "cboRef", "txtMatCode",
         [](QWidget* f) {
             testsupport::focusOn(child(f, "txtMatCode"));
             static_cast<QLineEdit*>(child(f, "txtMatCode"))->end(false);
             testsupport::typeKeys(QStringLiteral(" 2"));
         },
         tariffOwn, tariffOther,
         QStringLiteral("The changes to the tariff on screen are not saved !\r\nDiscard them and load tariff 2 ?"),
         QStringLiteral("Corvane: Tipping Charges"), [&](QWidget* f, const QString&) { typedAndTabbed("cboID")(f, QStringLiteral("1")); },
         pickRef,
         [&](QWidget* f) {
             testsupport::clickOn(child(f, "cmdClear"));
             typedAndTabbed("cboID")(f, QStringLiteral("1"));
         }},
        {"User Access", [] { return Form(new shell::frmUsers); }, "cboLogName", "lstAccess",
         [](QWidget* f) { toggleFirstLine(static_cast<QListWidget*>(child(f, "lstAccess"))); }, QStringLiteral("JOE"),
         QStringLiteral("ANN"), QStringLiteral("The changes to the user on screen are not saved !\r\nDiscard them and show the rights of ANN ?"),
         QStringLiteral("Corvane: User Access Rights"), typedAndTabbed("cboLogName"), typedAndTabbed("cboLogName"),
         [&](QWidget* f) { typedAndTabbed("cboLogName")(f, QStringLiteral("JOE")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        QString otherShown;
        {
            ui::ScriptedModals none;
            Form g = c.open();
            testsupport::showActive(g.get());
            c.first(g.get(), c.own);
            c.enter(g.get(), c.other);
            otherShown = shownText(child(g.get(), c.field));
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        Form f = c.open();
        testsupport::showActive(f.get());
        QWidget* field = child(f.get(), c.field);
        QWidget* key = child(f.get(), c.keyBox);
        ui::ScriptedModals boxes;
        c.first(f.get(), c.own);
        ASSERT_TRUE(boxes.ok()) << boxes.report().toStdString();
        const QString ownKey = shownText(key), ownShown = shownText(field);
        ASSERT_NE(ownShown, otherShown);
        c.change(f.get());
        const QString typed = shownText(field);
        ASSERT_NE(typed, ownShown);
        {
            SCOPED_TRACE("its own key");
            c.enter(f.get(), c.own);
            EXPECT_EQ(shownText(field), typed);
            EXPECT_EQ(shownText(key), ownKey);
            EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        }
        {
            SCOPED_TRACE("another key, No");
            boxes.expectMsg(c.question, ui::vbNo, c.title, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
            c.enter(f.get(), c.other);
            EXPECT_EQ(shownText(field), typed);
            EXPECT_EQ(shownText(key), ownKey);
        }
        {
            SCOPED_TRACE("another key, Yes");
            boxes.expectMsg(c.question, ui::vbYes, c.title);
            c.enter(f.get(), c.other);
            EXPECT_EQ(shownText(field), otherShown);
        }
        {
            SCOPED_TRACE("nothing changed");
            c.again(f.get());
            EXPECT_EQ(shownText(field), ownShown);
            EXPECT_EQ(shownText(key), ownKey);
        }
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        EXPECT_TRUE(boxes.allConsumed()) << boxes.report().toStdString();
    }
}

// Where nothing stored is on screen, a new key takes what was typed for it; where a stored
// record is, starting a new one asks first.
TEST_F(KeyBoxes, ANewRecordKeepsWhatWasTypedForIt)
{
    {
        SCOPED_TRACE("Customers");
        ui::ScriptedModals boxes;
        customers::frmCust f;
        f.show();
        f.txtBContact->setText(QStringLiteral("Jo Field"));
        typedAndLeft("cboCustRef")(&f, QStringLiteral("new1"));
        EXPECT_EQ(f.cboCustRef->currentText(), "NEW1");
        EXPECT_EQ(f.txtBContact->text(), "Jo Field");
        EXPECT_EQ(f.txtSageAC->text(), "NEW1");
        // A reference put right: the account code follows it while it is still the default.
        typedAndLeft("cboCustRef")(&f, QStringLiteral("NEW2"));
        EXPECT_EQ(f.txtBContact->text(), "Jo Field");
        EXPECT_EQ(f.txtSageAC->text(), "NEW2");
        ASSERT_TRUE(boxes.ok()) << boxes.report().toStdString();

        // A stored customer over the new one's typing: asked as ever.
        boxes.expectMsg(QStringLiteral("Discard them and load customer ACME01 ?"), ui::vbYes, QStringLiteral("Corvane"));
        typedAndLeft("cboCustRef")(&f, QStringLiteral("ACME01"));
        ASSERT_FALSE(f.IsNewCustomer());
        f.txtBTel->setText(QStringLiteral("999"));
        const QString question =
            QStringLiteral("The changes to the customer on screen are not saved !\r\nDiscard them and start the new customer NEW3 ?");
        boxes.expectMsg(question, ui::vbNo, QStringLiteral("Corvane"));
        typedAndLeft("cboCustRef")(&f, QStringLiteral("NEW3"));
        EXPECT_EQ(f.cboCustRef->currentText(), "ACME01");
        EXPECT_EQ(f.txtBTel->text(), "999");
        EXPECT_FALSE(f.IsNewCustomer());
        boxes.expectMsg(question, ui::vbYes, QStringLiteral("Corvane"));
        typedAndLeft("cboCustRef")(&f, QStringLiteral("NEW3"));
        EXPECT_TRUE(f.IsNewCustomer());
        EXPECT_EQ(f.txtBTel->text(), "");
        EXPECT_EQ(f.txtSageAC->text(), "NEW3");
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    {
        SCOPED_TRACE("User Access");
        twoUsers();
        ui::ScriptedModals boxes;
        shell::frmUsers f;
        testsupport::showActive(&f);
        const auto name = [&](const QString& n) {
            testsupport::retype(f.cboLogName, n);
            testsupport::pressKey(Qt::Key_Tab);
        };
        name(QStringLiteral("NEWU"));
        ASSERT_TRUE(f.tickedPositions().isEmpty());
        toggleFirstLine(f.lstAccess);
        testsupport::focusOn(f.txtPwd);
        testsupport::typeKeys(QStringLiteral("new12345"));
        name(QStringLiteral("NEWV"));
        EXPECT_EQ(f.tickedPositions(), QList<int>{f.linePositions().constFirst()});
        EXPECT_EQ(f.txtPwd->text(), "new12345");
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
    }
    {
        SCOPED_TRACE("Tipping Charges");
        ui::ScriptedModals boxes;
        weighbridge::frmTippChrg f;
        testsupport::showActive(&f);
        testsupport::focusOn(f.txtDDesc);
        testsupport::typeKeys(QStringLiteral("Typed before a tariff was chosen"));
        boxes.expectMsg(QStringLiteral("Discard them and load tariff 1 ?"), ui::vbNo, QStringLiteral("Corvane: Tipping Charges"));
        testsupport::retype(f.cboID, QStringLiteral("1"));
        testsupport::pressKey(Qt::Key_Tab);
        EXPECT_EQ(f.cboID->currentText(), "");
        EXPECT_TRUE(f.cboID->isEnabled());
        EXPECT_EQ(f.txtDDesc->text(), "Typed before a tariff was chosen");
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
}

} // namespace
