// Every form whose ticket, reference, number or name box loads a stored record when it is left,
// driven as its user drives it (typed keys, Tab, list picks): what was typed and not saved is never
// replaced without a Yes. Each form is loaded, one field changed, and the key box left with the
// record's own key (nothing asked, nothing read again), another stored key (asked once, No keeping
// the change and the key box, Yes loading) and, where the form refuses one, another kind's key. A
// form with nothing changed loads without asking. A new record's typing stays its own.
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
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
    return core::RecordOnScreen::ValuesOf({w}).constFirst();
}

// The first line of a list of ticks clicked and its tick changed with the space bar.
void toggleFirstLine(QListWidget* list)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    QApplication::processEvents();
    testsupport::pressKey(Qt::Key_Space);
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

// Customers and Suppliers, their reference typed and left by Tab: the record's own reference
// reads nothing again and asks nothing; another asks once (No keeps the typing and the box, Yes
// loads); with nothing changed, another loads without asking.
TEST_F(KeyBoxes, CustomersAndSuppliersAskOnlyForAnotherRecord)
{
    db().Execute("INSERT INTO Suppliers (SupplierRef, Contact, Tel) VALUES ('TIP1', 'Al Tip', '0113 1')");
    db().Execute("INSERT INTO Suppliers (SupplierRef, Contact, Tel) VALUES ('TIP2', 'Bo Tip', '0113 2')");
    const struct {
        const char* form;
        std::function<Form()> open;
        const char* keyBox;
        QString own, other, kind, title;
    } rows[] = {
        {"Customers", shown<customers::frmCust>, "cboCustRef", QStringLiteral("ACME01"), QStringLiteral("JONESR"),
         QStringLiteral("customer"), QStringLiteral("Corvane")},
        {"Suppliers", shown<customers::frmSupplier>, "cboSuppRef", QStringLiteral("TIP1"), QStringLiteral("TIP2"),
         QStringLiteral("supplier"), QStringLiteral("Corvane: Suppliers")},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.form);
        Form f = r.open();
        testsupport::showActive(f.get());
        auto* key = static_cast<QComboBox*>(child(f.get(), r.keyBox));
        auto* tel = static_cast<QLineEdit*>(child(f.get(), "txtBTel"));
        const auto enter = [key](const QString& k) {
            testsupport::retype(key, k);
            testsupport::pressKey(Qt::Key_Tab);
        };
        const QString question =
            QStringLiteral("The changes to the %1 on screen are not saved !\r\nDiscard them and load %1 %2 ?").arg(r.kind, r.other);
        const int flags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;
        ui::ScriptedModals boxes;
        enter(r.own);
        const QString ownTel = tel->text();
        ASSERT_FALSE(ownTel.isEmpty());
        testsupport::retype(tel, QStringLiteral("0999 1"));
        enter(r.own.toLower());
        EXPECT_EQ(tel->text(), "0999 1");
        ASSERT_TRUE(boxes.ok()) << boxes.report().toStdString();
        boxes.expectMsg(question, ui::vbNo, r.title, flags);
        enter(r.other);
        EXPECT_EQ(tel->text(), "0999 1");
        EXPECT_EQ(key->currentText(), r.own);
        boxes.expectMsg(question, ui::vbYes, r.title, flags);
        enter(r.other);
        const QString otherTel = tel->text();
        EXPECT_NE(otherTel, ownTel);
        EXPECT_NE(otherTel, "0999 1");
        enter(r.own);
        EXPECT_EQ(tel->text(), ownTel);
        EXPECT_EQ(key->currentText(), r.own);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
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
        testsupport::showActive(&f);
        const auto reference = [&f](const QString& ref) {
            testsupport::retype(f.cboCustRef, ref);
            testsupport::pressKey(Qt::Key_Tab);
        };
        testsupport::retype(f.txtBContact, QStringLiteral("Jo Field"));
        reference(QStringLiteral("new1"));
        EXPECT_EQ(f.cboCustRef->currentText(), "NEW1");
        EXPECT_EQ(f.txtBContact->text(), "Jo Field");
        EXPECT_EQ(f.txtSageAC->text(), "NEW1");
        // A reference put right: the account code follows it while it is still the default.
        reference(QStringLiteral("NEW2"));
        EXPECT_EQ(f.txtBContact->text(), "Jo Field");
        EXPECT_EQ(f.txtSageAC->text(), "NEW2");
        ASSERT_TRUE(boxes.ok()) << boxes.report().toStdString();

        // A stored customer over the new one's typing: asked as ever; at No the new customer
        // keeps its reference.
        boxes.expectMsg(QStringLiteral("Discard them and load customer ACME01 ?"), ui::vbNo, QStringLiteral("Corvane"));
        reference(QStringLiteral("ACME01"));
        EXPECT_EQ(f.cboCustRef->currentText(), "NEW2");
        EXPECT_EQ(f.txtBContact->text(), "Jo Field");
        EXPECT_TRUE(f.IsNewCustomer());
        boxes.expectMsg(QStringLiteral("Discard them and load customer ACME01 ?"), ui::vbYes, QStringLiteral("Corvane"));
        reference(QStringLiteral("ACME01"));
        ASSERT_FALSE(f.IsNewCustomer());
        testsupport::retype(f.txtBTel, QStringLiteral("999"));
        const QString question =
            QStringLiteral("The changes to the customer on screen are not saved !\r\nDiscard them and start the new customer NEW3 ?");
        boxes.expectMsg(question, ui::vbNo, QStringLiteral("Corvane"));
        reference(QStringLiteral("NEW3"));
        EXPECT_EQ(f.cboCustRef->currentText(), "ACME01");
        EXPECT_EQ(f.txtBTel->text(), "999");
        EXPECT_FALSE(f.IsNewCustomer());
        boxes.expectMsg(question, ui::vbYes, QStringLiteral("Corvane"));
        reference(QStringLiteral("NEW3"));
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
