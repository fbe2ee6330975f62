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
        ASSERT_TRUE(shell::WriteUser(QStringLiteral("JOE"), QStringLiteral("joe12345"), QString(lines.constLast(), QLatin1Char('A')), lines));
        ASSERT_TRUE(shell::WriteUser(QStringLiteral("ANN"), QStringLiteral("ann12345"), QString(lines.constLast(), QLatin1Char('a')), lines));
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
    const int32_t ftOwn = freeTextOrder(QStringLiteral("Sand, 2 bulk bags"));
    const int32_t ftOther = freeTextOrder(QStringLiteral("Gravel, 1 bag"));
    twoUsers();
    const QString tariffOwn = db().Value("SELECT Ref FROM TippChrg WHERE ID = 1").toString();
    const QString tariffOther = db().Value("SELECT Ref FROM TippChrg WHERE ID = 2").toString();
    ASSERT_FALSE(tariffOwn.isEmpty());
    ASSERT_FALSE(tariffOther.isEmpty());
    // A skip-hire order for the free-text form: the demonstration's first.
    ASSERT_EQ(db().Value("SELECT Ty FROM So WHERE SoNo = 1").toString(), "N");

    const auto ticket = [](const QString& n) { return QStringLiteral("load ticket ") + n; };
    const Enter pickRef = [](QWidget* f, const QString& ref) {
        auto* c = static_cast<QComboBox*>(child(f, "cboRef"));
        testsupport::pick(c, c->findText(ref));
    };
    const Enter userName = [](QWidget* f, const QString& name) {
        auto* c = static_cast<QComboBox*>(child(f, "cboLogName"));
        c->setEditText(name);
        leave(c->lineEdit());
    };
    const KeyBoxCase cases[] = {
        {"Free-Text Orders", shown<freetext::frmBFreeTxt>, "txtBTicket", "txtPDesc", QString::number(ftOwn),
         QString::number(ftOther), QStringLiteral("1"), QStringLiteral("the order on screen"), ticket,
         QStringLiteral("Corvane: Sales Orders (Free Text)"), typedAndLeft("txtBTicket"), typedAndLeft("txtBTicket"), nullptr},
        {"Collections", shown<despatch::frmCollect>, "txtBTicket", "txtBTelephone", QStringLiteral("1"), QStringLiteral("2"), QString(),
         QStringLiteral("the collection"), ticket, QStringLiteral("Corvane: Collections"), typedAndLeft("txtBTicket"),
         typedAndLeft("txtBTicket"), nullptr},
        // Loaded by number, the number box is shut: the reference list picks another.
        {"Tipping Charges", shown<weighbridge::frmTippChrg>, "cboRef", "txtMatCode", tariffOwn, tariffOther, QString(),
         QStringLiteral("the tariff on screen"),
         [&](const QString& r) { return QStringLiteral("load tariff ") + (r == tariffOwn ? QStringLiteral("1") : QStringLiteral("2")); },
         QStringLiteral("Corvane: Tipping Charges"), [](QWidget* f, const QString&) { typedAndLeft("cboID")(f, QStringLiteral("1")); },
         pickRef,
         [](QWidget* f) {
             testsupport::click(f, "cmdClear");
             typedAndLeft("cboID")(f, QStringLiteral("1"));
         }},
        {"User Access", shown<shell::frmUsers>, "cboLogName", "lstAccess", QStringLiteral("JOE"), QStringLiteral("ANN"), QString(),
         QStringLiteral("the rights on screen"), [](const QString& n) { return QStringLiteral("show the rights of ") + n; },
         QStringLiteral("Corvane: User Access Rights"), userName, userName, nullptr},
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
        f.show();
        const auto name = [&](const QString& n) {
            f.cboLogName->setEditText(n);
            leave(f.cboLogName->lineEdit());
        };
        name(QStringLiteral("NEWU"));
        ASSERT_TRUE(f.tickedPositions().isEmpty());
        f.lstAccess->item(0)->setCheckState(Qt::Checked);
        f.txtPwd->setText(QStringLiteral("new12345"));
        name(QStringLiteral("NEWV"));
        EXPECT_EQ(f.tickedPositions(), QList<int>{f.linePositions().constFirst()});
        EXPECT_EQ(f.txtPwd->text(), "new12345");
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
    }
    {
        SCOPED_TRACE("Tipping Charges");
        ui::ScriptedModals boxes;
        weighbridge::frmTippChrg f;
        f.show();
        f.txtDDesc->setText(QStringLiteral("Typed before a tariff was chosen"));
        boxes.expectMsg(QStringLiteral("Discard them and load tariff 1 ?"), ui::vbNo, QStringLiteral("Corvane: Tipping Charges"));
        typedAndLeft("cboID")(&f, QStringLiteral("1"));
        EXPECT_EQ(f.cboID->currentText(), "");
        EXPECT_TRUE(f.cboID->isEnabled());
        EXPECT_EQ(f.txtDDesc->text(), "Typed before a tariff was chosen");
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
}

} // namespace
