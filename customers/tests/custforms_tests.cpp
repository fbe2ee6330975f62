// The customer, find-results, supplier and account forms driven offscreen against a fresh
// company, as the office would use them: typing, leaving fields, clicking, answering boxes.
#include "customers/frmAccount.h"
#include "customers/frmCust.h"
#include "customers/frmFind.h"
#include "customers/frmSupplier.h"
#include "customers/install.h"

#include "cust_fixture.h"

#include "core/flatlist.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/busy.h"
#include "db/db.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "sys/system.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace core;

using namespace customers;

namespace {

using testsupport::click;
using testsupport::ctl;
using testsupport::leave;
using testsupport::txt;
using testsupport::userClick;

// Sends only a KeyRelease, with no matching press, straight to the widget through sendEvent, so
// the widget handles it before the call returns. The Esc check on the customer form and the F3
// search on the supplier form read the form's state right after this call.
void keyUp(QWidget* w, int qtKey)
{
    QKeyEvent e(QEvent::KeyRelease, qtKey, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
// The user's tick of a row: the box's click reaches the list's rows so.
void tick(frmAccount& f, int row, Qt::CheckState state)
{
    // Writes the check state through the model's CheckStateRole on the tick column rather than
    // through a widget, which is how a click on the row's box arrives. The tests read the Account
    // column straight after, so the form must write it while setData runs.
    f.lvw->model()->setData(f.lvw->rowIndex(row, frmAccount::colTick), state, Qt::CheckStateRole);
}

void type(QLineEdit* box, const QString& text)
{
    // setText alone fires no focus-out, so whatever the form does on leaving a box (upper-casing,
    // looking up a reference) happens only when the test also calls leave().
    box->setText(text);
}

// Adds to the customers fixture a record of every launch request, so the map buttons can be
// checked without anything being opened.
class CustFormsTest : public CustomersTest {
protected:
    void SetUp() override
    {
        CustomersTest::SetUp();
        // Emptied in each SetUp so one test's launches are never seen by the next.
        launched.clear();
        // The hook records the target and returns true, acting as a launch that worked; the hook
        // it replaces is kept so TearDown can put it back.
        previousHook = sys::SetLaunchHook([this](const sys::Launch& l) {
            launched << l.target;
            return true;
        });
    }
    void TearDown() override
    {
        // Restored before the base TearDown, the reverse of the order SetUp used.
        sys::SetLaunchHook(previousHook);
        CustomersTest::TearDown();
    }
    // Row count of the Customers table, taken through the fixture's count().
    long customers() { return count("Customers"); }

    // A new customer typed into the form and saved.
    void enterCustomer(frmCust& f, const QString& ref, const QString& contact, const QString& company,
                       const QString& pc, const QString& tel, const QString& mob = QString(),
                       const QString& email = QString())
    {
        // Leaving the reference box is what looks the reference up. The ASSERT requires that the
        // reference is not stored yet; a failed ASSERT returns only from this helper, so the test
        // itself carries on.
        f.cboCustRef->setEditText(ref);
        leave(f.cboCustRef);
        ASSERT_TRUE(f.IsNewCustomer());
        type(f.txtBContact, contact);
        type(f.txtBCompany, company);
        type(f.txtBAdr1, "1 " + company + " Lane");
        type(f.txtBAdr3, "Kent");
        type(f.txtBPc, pc);
        // Leaving the postcode box is what upper-cases it on the form, as the first test checks
        // with "ab1 2cd".
        leave(f.txtBPc);
        type(f.txtBTel, tel);
        type(f.txtBMob, mob);
        type(f.txtBEmail, email);
        // No ScriptedModals is active here, so the save is expected to raise no box at all.
        click(&f, "cmdOkay");
    }

    // Launch targets, in the order they were asked for.
    QStringList launched;
    // The hook in force before SetUp, put back by TearDown.
    sys::LaunchHook previousHook;
};

using CustFormsTestBoth = testsupport::OnBothBackends<CustFormsTest>;
// Registers the parameterised suite, so each TEST_P on CustFormsTestBoth runs once for each
// backend.
CV_BOTH_BACKENDS(CustFormsTestBoth);

TEST_P(CustFormsTestBoth, CustomerFormCreatesFindsChangesAndDeletes)
{
    frmCust f;
    // Opening the form sets its title and the global help topic, starts the price band at A,
    // enables History and fills the payment types.
    EXPECT_EQ(f.windowTitle(), "Corvane: Customers");
    EXPECT_EQ(gHelpTopic, "cust");
    EXPECT_EQ(f.cboPrBand->currentText(), "A");
    EXPECT_TRUE(f.cmdHistory->isEnabled());
    EXPECT_GT(f.cboPType->count(), 0);

    // A new reference with a quote: the account code starts as the reference.
    f.cboCustRef->setEditText("o'brien&s");
    // Leaving the box upper-cases the reference and copies it into the account code box. The quote
    // and ampersand must both survive the lookup.
    leave(f.cboCustRef);
    EXPECT_EQ(f.cboCustRef->currentText(), "O'BRIEN&S");
    EXPECT_EQ(f.txtSageAC->text(), "O'BRIEN&S");
    type(f.txtBContact, "Ann O'Brien");
    type(f.txtBCompany, "O'Brien & Sons");
    type(f.txtBAdr1, "1 High St");
    type(f.txtBAdr3, "Kent");
    type(f.txtBPc, "ab1 2cd");
    leave(f.txtBPc);
    // The box keeps the space, "AB1 2CD"; the search copy checked below drops it.
    EXPECT_EQ(f.txtBPc->text(), "AB1 2CD");
    type(f.txtBTel, "(01234) 567-890");
    f.chkWB->setChecked(true);
    f.cboPType->setCurrentIndex(f.cboPType->findText("Cash"));
    click(&f, "cmdOkay");
    EXPECT_EQ(customers(), 1);
    // The form shows the customer as stored, and says it saved.
    EXPECT_FALSE(f.IsNewCustomer());
    EXPECT_EQ(f.txtBContact->text(), "Ann O'Brien");
    EXPECT_EQ(f.txtBAdr1->text(), "1 High St");
    EXPECT_EQ(f.txtBAdr2->text(), "Kent");
    EXPECT_FALSE(f.txtCustNo->text().isEmpty());
    EXPECT_EQ(f.lblBNotice->text(), "Saved!");
    // The only stored reference, so it sits first in the box's list.
    EXPECT_EQ(f.cboCustRef->findText("O'BRIEN&S"), 0);
    // The address is the typed lines joined with ", ", with the empty line left out.
    EXPECT_EQ(scalar("SELECT BAdr FROM Customers").toString(), "1 High St, Kent");
    // The search copies drop spaces and punctuation: "ab1 2cd" becomes "AB12CD", and "(01234)
    // 567-890" becomes "01234567890".
    EXPECT_EQ(scalar("SELECT BPcFind FROM Customers").toString(), "AB12CD");
    EXPECT_EQ(scalar("SELECT BTelFind FROM Customers").toString(), "01234567890");
    EXPECT_TRUE(scalar("SELECT UseWB FROM Customers").toBool());
    EXPECT_EQ(scalar("SELECT AcCustRef FROM Customers").toString(), "O'BRIEN&S");

    // These two telephones share the prefix "01234 111", which the several-hits search further
    // down depends on.
    enterCustomer(f, "HILL1", "Bob Hill", "Hill Farm", "AB1 9XY", "01234 111222", "07700 900111", "bob@hill.example");
    enterCustomer(f, "HILL2", "Bob Hillier", "Hillside", "CD3 4EF", "01234 111333", "07700 900222", "bob@side.example");
    ASSERT_EQ(customers(), 3);

    // Find by each field: one hit shows the customer.
    struct Case {
        const char* box;
        const char* typed;
        const char* ref;
    };
    // Each entry is typed with a different case or different separators from the stored text. Each
    // must match exactly one customer: "01234-111 3" has to reach HILL2's "01234 111333" and not
    // HILL1's "01234 111222", and "hill f" has to match Hill Farm but not Hillside.
    const Case single[] = {
        {"cboCustRef", "o'b", "O'BRIEN&S"},
        {"txtBContact", "ann o", "O'BRIEN&S"},
        {"txtBCompany", "hill f", "HILL1"},
        {"txtBPc", "cd34", "HILL2"},
        {"txtBAdr1", "1 High", "O'BRIEN&S"},
        {"txtBTel", "01234-111 3", "HILL2"},
        {"txtBMob", "07700 900 1", "HILL1"},
        {"txtBEmail", "BOB@SIDE", "HILL2"},
    };
    for (const Case& c : single) {
        // Clearing first makes the one box in the case the only thing searched. No box is
        // expected, because the customer shown was just found and nothing on screen has changed.
        click(&f, "cmdClear");
        // The reference is a combo box, and txt() looks up line edits by name, so the reference is
        // set separately.
        if (QString(c.box) == "cboCustRef")
            f.cboCustRef->setEditText(c.typed);
        else
            txt(&f, c.box)->setText(c.typed);
        click(&f, "cmdFind");
        // Streaming the box name into each failure shows which case failed.
        EXPECT_EQ(f.cboCustRef->currentText(), c.ref) << c.box;
        EXPECT_FALSE(f.IsNewCustomer()) << c.box;
        EXPECT_FALSE(f.txtCustNo->text().isEmpty()) << c.box;
    }

    // Several hits open Find Results headed by the column searched; the choice is shown.
    click(&f, "cmdClear");
    // A prefix of both HILL telephones but not of O'Brien's, so the search finds two customers and
    // opens the picker.
    f.txtBTel->setText("01234 111");
    {
        // While s is in scope, modal windows are answered from its script; expectForm runs the
        // lambda on the frmFind dialog when it appears.
        ui::ScriptedModals s;
        s.expectForm("frmFind", [](QDialog* d) {
            auto* picker = static_cast<frmFind*>(d);
            // The first column is headed with the search copy that was matched, not with the
            // reference.
            EXPECT_EQ(picker->lvw->headerText(0), "BTELFind");
            EXPECT_EQ(picker->lvw->rowCount(), 2);
            // Column 2 joins the company and the stored address: "Hillside" + ", " + "1 Hillside
            // Lane, Kent".
            EXPECT_EQ(picker->lvw->text(1, 1), "Hillside, 1 Hillside Lane, Kent");
            picker->lvw->setCurrentRow(1);
            picker->cmdOK->click();
            return int(QDialog::Accepted);
        });
        click(&f, "cmdFind");
        // ok() holds when every box shown matched the script; allConsumed() holds when every box
        // scripted was shown.
        EXPECT_TRUE(s.ok()) << s.report().toStdString();
        EXPECT_TRUE(s.allConsumed());
    }
    EXPECT_EQ(f.cboCustRef->currentText(), "HILL2");
    EXPECT_EQ(f.txtBAdr1->text(), "1 Hillside Lane");
    EXPECT_EQ(f.txtBAdr2->text(), "Kent");

    // Closing the picker changes nothing.
    click(&f, "cmdClear");
    f.txtBTel->setText("01234 111");
    {
        ui::ScriptedModals s;
        s.expectForm("frmFind", [](QDialog* d) {
            // Cancelling returns Rejected, and the form must then leave what was typed on screen
            // and show no customer.
            static_cast<frmFind*>(d)->cmdCancel->click();
            return int(QDialog::Rejected);
        });
        click(&f, "cmdFind");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    // No customer is loaded, yet the typed telephone stays, and that unsaved text makes the next
    // Clear ask.
    EXPECT_EQ(f.cboCustRef->currentText(), "");
    EXPECT_EQ(f.txtBTel->text(), "01234 111");

    // Nothing found. Clear empties what was typed, once the user agrees.
    const QString clearing = "The changes to the customer on screen are not saved !\r\nDiscard them and clear the form ?";
    {
        ui::ScriptedModals s;
        // Expected boxes are queued in order. The first Clear asks because of the telephone left
        // over from the cancelled search.
        s.expectMsg(clearing, ui::vbYes, "Corvane");
        click(&f, "cmdClear");
        f.txtBContact->setText("Nobody");
        click(&f, "cmdFind");
        // On the customer form a failed search is reported on the label, not in a box; the
        // supplier form does show a box.
        EXPECT_EQ(f.lblBNotice->text(), "Not Found !");

        // Change a shown customer: the new telephone and its search copy are stored.
        s.expectMsg(clearing, ui::vbYes, "Corvane");
        // This Clear asks because "Nobody" was typed and never saved.
        click(&f, "cmdClear");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    // A lower-case reference still finds HILL1, because leaving the box upper-cases it before the
    // lookup.
    f.cboCustRef->setEditText("hill1");
    leave(f.cboCustRef);
    ASSERT_FALSE(f.IsNewCustomer());
    f.txtBTel->setText("0113 496 0000");
    f.txtDAdr1->setText("Yard 2");
    click(&f, "cmdOkay");
    // The search copy is rebuilt from the changed telephone: "0113 496 0000" becomes
    // "01134960000".
    EXPECT_EQ(scalar("SELECT BTelFind FROM Customers WHERE CuRef = 'HILL1'").toString(), "01134960000");
    // A single delivery line is stored unchanged as the whole delivery address.
    EXPECT_EQ(scalar("SELECT DAdr FROM Customers WHERE CuRef = 'HILL1'").toString(), "Yard 2");
    EXPECT_EQ(customers(), 3);

    // Delete a customer with no orders, after the question.
    f.cboCustRef->setEditText("HILL2");
    leave(f.cboCustRef);
    {
        ui::ScriptedModals s;
        // Default button 2 puts the focus on No, so only an explicit Yes deletes.
        s.expectMsg("Are you sure you want to delete this customer?", ui::vbYes, "Corvane",
                    ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
        click(&f, "cmdDel");
        EXPECT_TRUE(s.ok()) << s.report().toStdString();
        EXPECT_TRUE(s.allConsumed());
    }
    EXPECT_EQ(customers(), 2);
    // After a delete the form is cleared and the reference is removed from the box's list.
    EXPECT_TRUE(f.cboCustRef->currentText().isEmpty());
    EXPECT_EQ(f.cboCustRef->findText("HILL2"), -1);

    // A customer with an order is never deleted; the user is told why.
    co->db().Execute("INSERT INTO So (CuRef) VALUES (?)", {"O'BRIEN&S"});
    f.cboCustRef->setEditText("O'BRIEN&S");
    leave(f.cboCustRef);
    {
        ui::ScriptedModals s;
        s.expectMsg("Customer has ordered previously. Cannot delete customers who have orders on the system.",
                    ui::vbOK, "Corvane", ui::vbInformation);
        click(&f, "cmdDel");
        EXPECT_TRUE(s.ok()) << s.report().toStdString();
    }
    EXPECT_EQ(customers(), 2);
    // The refused customer stays on screen.
    EXPECT_EQ(f.cboCustRef->currentText(), "O'BRIEN&S");

    // Del right after Clear does nothing (no box expected).
    click(&f, "cmdClear");
    {
        ui::ScriptedModals s;
        // An empty script makes any box that appears a failure of ok().
        click(&f, "cmdDel");
        EXPECT_TRUE(s.ok()) << s.report().toStdString();
    }
    EXPECT_EQ(customers(), 2);
}

TEST_P(CustFormsTestBoth, StoredAddressesComeBackByteForByte)
{
    // Joined addresses that splitting on ", " would not rebuild as they were: a trailing
    // separator, an empty part, extra spaces, a newline, and one exactly at the column's length
    // ("Unit 7, " is 8 characters, plus 247 makes 255).
    const QString cases[] = {
        QStringLiteral("Flat 2, 10 High St, Anytown, Kent"),
        QStringLiteral("1 High St, Anytown, "),
        QStringLiteral("A, , C, D"),
        QStringLiteral(" 1 High St ,  Anytown "),
        QStringLiteral("1 High St\nAnytown, Kent"),
        QStringLiteral("Unit 7, ") + QString(247, QChar('x')),
    };
    frmCust f;
    int n = 0;
    for (const QString& stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        const QString ref = QStringLiteral("ADR%1").arg(++n);
        // Inserted straight into the table, so the row has the joined texts but none of the
        // per-line copies the form writes.
        db().Execute("INSERT INTO Customers (CuRef, BAdr, DAdr) VALUES (?, ?, ?)", {ref, stored, stored});
        f.cboCustRef->setEditText(ref);
        leave(f.cboCustRef);
        ASSERT_FALSE(f.IsNewCustomer());
        click(&f, "cmdOkay");
        EXPECT_EQ(f.lblBNotice->text(), "Saved!");
        // Showing the row and saving it with no change must write the same text back, character
        // for character.
        EXPECT_EQ(scalar("SELECT BAdr FROM Customers WHERE CuRef = ?", {ref}).toString(), stored);
        EXPECT_EQ(scalar("SELECT DAdr FROM Customers WHERE CuRef = ?", {ref}).toString(), stored);
    }
}

// Lines typed with ", " in them come back on the lines they were typed on when the customer is
// found again, while the address text is the one join every other form reads.
TEST_P(CustFormsTestBoth, TypedAddressLinesComeBackAsTyped)
{
    // typed is what goes into the three boxes, stored is the joined text expected in the table,
    // and shown is what the boxes hold once the customer is read back.
    const struct {
        std::array<QString, 3> typed;
        QString stored;
        std::array<QString, 3> shown; // on the form once found again
    } cases[] = {
        {{QStringLiteral("Flat 3, Wiśniowa Court"), QStringLiteral("17 Długa Street"), "Old Market Quarter, Eastmere"},
         QStringLiteral("Flat 3, Wiśniowa Court, 17 Długa Street, Old Market Quarter, Eastmere"),
         {QStringLiteral("Flat 3, Wiśniowa Court"), QStringLiteral("17 Długa Street"), "Old Market Quarter, Eastmere"}},
        {{"Unit 4, Mill Lane", "", "Leeds"}, "Unit 4, Mill Lane, Leeds", {"Unit 4, Mill Lane", "", "Leeds"}},
        {{"1 High St", "Anytown", "Kent, UK"}, "1 High St, Anytown, Kent, UK", {"1 High St", "Anytown", "Kent, UK"}},
        {{"1 High St", "", "Kent"}, "1 High St, Kent", {"1 High St", "Kent", ""}}, // lines move up over an empty one
        // A line longer than the copy beside the text holds: the text keeps it all.
        {{QString(61, QChar('x')) + ", Yard", "Leeds", ""}, QString(61, QChar('x')) + ", Yard, Leeds",
         {QString(61, QChar('x')), "Yard", "Leeds"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString ref = QStringLiteral("LINES%1").arg(++n);
        {
            frmCust f;
            f.cboCustRef->setEditText(ref);
            leave(f.cboCustRef);
            ASSERT_TRUE(f.IsNewCustomer());
            // i % 3 puts the same three lines into both the billing and the delivery boxes.
            QLineEdit* boxes[] = {f.txtBAdr1, f.txtBAdr2, f.txtBAdr3, f.txtDAdr1, f.txtDAdr2, f.txtDAdr3};
            for (int i = 0; i < 6; ++i)
                type(boxes[i], c.typed[size_t(i % 3)]);
            // A save of typed lines must raise no box.
            ui::ScriptedModals none;
            click(&f, "cmdOkay");
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            EXPECT_EQ(f.lblBNotice->text(), "Saved!");
        }
        EXPECT_EQ(scalar("SELECT BAdr FROM Customers WHERE CuRef = ?", {ref}).toString(), c.stored);
        EXPECT_EQ(scalar("SELECT DAdr FROM Customers WHERE CuRef = ?", {ref}).toString(), c.stored);
        // Reads the per-line copy columns, writing null as "<null>" so a null and an empty string
        // compare differently; if no row exists the list comes back empty.
        auto copies = [&] {
            const auto r = db().Row("SELECT BAdr1, BAdr2, BAdr3, DAdr1, DAdr2, DAdr3 FROM Customers WHERE CuRef = ?", {ref});
            QStringList out;
            for (int i = 0; r && i < r->Count(); ++i)
                out << (r->At(i).isNull() ? QStringLiteral("<null>") : r->At(i).toString());
            return out;
        };
        // A snapshot of the copies, taken before the unchanged save.
        const QStringList before = copies();
        frmCust f;
        f.cboCustRef->setEditText(ref);
        leave(f.cboCustRef);
        ASSERT_FALSE(f.IsNewCustomer());
        // Lines that themselves contain ", ", like "Flat 3, Wiśniowa Court", come back whole.
        // Splitting the joined text alone could not give this, so the per-line copies are what the
        // form shows.
        EXPECT_EQ((std::array<QString, 3>{f.txtBAdr1->text(), f.txtBAdr2->text(), f.txtBAdr3->text()}), c.shown);
        EXPECT_EQ((std::array<QString, 3>{f.txtDAdr1->text(), f.txtDAdr2->text(), f.txtDAdr3->text()}), c.shown);
        // Saved again with nothing changed: the address and its lines stay as they are.
        click(&f, "cmdOkay");
        EXPECT_EQ(f.lblBNotice->text(), "Saved!");
        EXPECT_EQ(scalar("SELECT BAdr FROM Customers WHERE CuRef = ?", {ref}).toString(), c.stored);
        EXPECT_EQ(copies(), before);
        // Changed to lines the text gives back by itself: no other lines are shown again.
        type(f.txtBAdr1, "2 Low Rd");
        type(f.txtBAdr2, "Leeds");
        type(f.txtBAdr3, "");
        click(&f, "cmdOkay");
        EXPECT_EQ(scalar("SELECT BAdr FROM Customers WHERE CuRef = ?", {ref}).toString(), "2 Low Rd, Leeds");
        EXPECT_EQ(f.txtBAdr1->text(), "2 Low Rd");
        EXPECT_EQ(f.txtBAdr2->text(), "Leeds");
        EXPECT_EQ(f.txtBAdr3->text(), "");
    }
}

TEST_P(CustFormsTestBoth, CustomerFormRefusesBadInputWithoutSaving)
{
    frmCust f;
    // Saving with no reference says so and writes nothing.
    f.txtBContact->setText("Someone");
    {
        ui::ScriptedModals s;
        // Only the message text is scripted here.
        s.expectMsg("No Customer Reference", ui::vbOK);
        click(&f, "cmdOkay");
        EXPECT_TRUE(s.ok()) << s.report().toStdString();
        EXPECT_TRUE(s.allConsumed());
    }
    EXPECT_EQ(customers(), 0);
    // The refused save keeps what was typed.
    EXPECT_EQ(f.txtBContact->text(), "Someone"); // nothing lost

    // Boxes take no more than their columns hold; quotes and non-ASCII text are stored as typed.
    f.cboCustRef->setEditText("ABCDEFGHIJKLMNOP");
    // The box's maxLength of 10 cuts the 16 letters down to the first 10.
    EXPECT_EQ(f.cboCustRef->currentText(), "ABCDEFGHIJ");
    leave(f.cboCustRef);
    f.txtBCompany->setText(QString(80, 'x'));
    // 80 characters are cut to the box's 50.
    EXPECT_EQ(f.txtBCompany->text().size(), 50);
    f.txtBContact->setText(QStringLiteral("Zoë \"Ziggy\" D'Arcy"));
    // 200 euro signs against a length of 100: the limit counts characters, not bytes, so 100 of
    // them are stored.
    f.txtMsg->setText(QString(200, QChar(0x20ac)));
    click(&f, "cmdOkay");
    EXPECT_EQ(customers(), 1);
    EXPECT_EQ(scalar("SELECT BContact FROM Customers").toString(), QStringLiteral("Zoë \"Ziggy\" D'Arcy"));
    EXPECT_EQ(scalar("SELECT Msg FROM Customers").toString(), QString(100, QChar(0x20ac)));

    // The same reference again as a new customer is refused as another customer's.
    click(&f, "cmdClear");
    f.txtBContact->setText("Twin");
    // Set without leaving the box, so the form still treats this as a new customer; the save
    // itself must find that the reference is taken and refuse.
    f.cboCustRef->setEditText("ABCDEFGHIJ");
    // Not left through the box (a click on Save would look it up first): the flag stays new.
    {
        ui::ScriptedModals s;
        s.expectMsg("Reference ABCDEFGHIJ holds another customer, so the customer on screen was not saved.", ui::vbOK,
                    "Corvane", ui::vbExclamation);
        click(&f, "cmdOkay");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    // Still one row; the first customer is not overwritten.
    EXPECT_EQ(customers(), 1);
}

// The three lines of an address are stored joined: lines that each fit their box but together do
// not fit the address column are refused naming the address, not the column, and nothing is
// written.
TEST_P(CustFormsTestBoth, AnAddressTooLongInAllIsRefusedNamingTheAddress)
{
    // caption is the name the message must use, and delivery picks which of the two addresses is
    // filled.
    const struct {
        const char* caption;
        bool delivery;
    } cases[] = {{"Billing Address", false}, {"Delivery Address", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.caption);
        CustomerDetails c;
        c.cuRef = QStringLiteral("LONG1");
        // A reference to whichever address array the case picks, so the change at the end of the
        // loop edits the same array.
        std::array<QString, 3>& lines = k.delivery ? c.dAdr : c.bAdr;
        lines = {QString(255, QLatin1Char('x')), QStringLiteral("Town"), QString()};
        // CheckCustomer looks at each field alone, so it passes this address; only the save
        // measures the joined text.
        EXPECT_EQ(CheckCustomer(c), ""); // each line fits its box
        const SaveResult r = SaveCustomer(db(), QStringLiteral("STN1"), c, true);
        EXPECT_EQ(r.outcome, SaveOutcome::Refused);
        EXPECT_EQ(r.message, QStringLiteral("%1 is too long: at most 255 characters in all, details NOT saved !").arg(QLatin1String(k.caption)));
        EXPECT_EQ(customers(), 0);
        // 249 + 2 + 4 = 255, exactly the limit. The empty third line adds no separator.
        lines[0] = QString(249, QLatin1Char('x')); // with ", Town": 255
        EXPECT_EQ(SaveCustomer(db(), QStringLiteral("STN1"), c, true).outcome, SaveOutcome::Saved);
        // Emptied so the next case starts again from zero customers.
        db().Execute("DELETE FROM Customers");
    }
}

// A reference the accounts import matches invoices on is refused when a spreadsheet would read
// it as a formula: the export writes it as stored.
TEST_P(CustFormsTestBoth, AReferenceThatReadsAsAFormulaIsRefused)
{
    // control is the box, caption the name used in the message, and value what is typed.
    const struct {
        const char* control;
        const char* caption;
        const char* value;
    } cases[] = {
        {"txtSageAC", "Sage A/C", "=CMD"}, {"txtSageAC", "Sage A/C", " @SUM"}, {"txtNomCd", "Nominal Code", "-4000"},
        {"txtNomCd", "Nominal Code", "+4000"}, {"cboCustRef", "Reference", "=A1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.value);
        frmCust f;
        // FORM1 gives the form a reference; the last case then overwrites it in the same box.
        f.cboCustRef->setEditText(QStringLiteral("FORM1"));
        QWidget* w = f.findChild<QWidget*>(QLatin1String(c.control));
        ASSERT_TRUE(w);
        // The reference is a combo box and the others are line edits, so each is set its own way.
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setEditText(QLatin1String(c.value));
        else
            qobject_cast<QLineEdit*>(w)->setText(QLatin1String(c.value));
        ui::ScriptedModals s;
        s.expectMsg(QStringLiteral("%1 may not begin with =, +, - or @, details NOT saved !").arg(QLatin1String(c.caption)));
        click(&f, "cmdOkay");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
        // Nothing is stored, even though FORM1 would otherwise be a valid new customer.
        EXPECT_EQ(customers(), 0);
    }
    // Inside a reference, or in a box the import does not match on, the signs are ordinary.
    frmCust f;
    // A minus inside a reference or code passes, and a company starting with = passes, because the
    // company box is not checked this way.
    f.cboCustRef->setEditText(QStringLiteral("A-1"));
    f.txtSageAC->setText(QStringLiteral("ACME-1"));
    f.txtBCompany->setText(QStringLiteral("=Equals Ltd"));
    click(&f, "cmdOkay");
    EXPECT_EQ(customers(), 1);
}

// The account codes the accounts import matches invoices on are refused holding an invisible or
// full-width character, as the reference is: typed into the box, Save says so and stores nothing.
TEST_P(CustFormsTestBoth, AnAccountCodeWithALookAlikeCharacterIsRefused)
{
    const QString fullWidth = QString(QChar(0xFF21)) + QChar(0xFF23); // "ＡＣ"
    const struct {
        const char* control;
        const char* caption;
        QString value;
    } cases[] = {
        {"txtSageAC", "Sage A/C", QString("ACME") + QChar(0x200B) + "1"}, {"txtSageAC", "Sage A/C", fullWidth + "ME1"},
        {"txtNomCd", "Nominal Code", QString("40") + QChar(0x202E) + "00"}, {"txtNomCd", "Nominal Code", QString("4000") + QChar(0x00A0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.value.toStdString());
        frmCust f;
        // The form is shown and made active before the typing and clicking helpers act on it.
        testsupport::showActive(&f);
        testsupport::retype(f.cboCustRef, QStringLiteral("FORM1"));
        testsupport::retype(f.findChild<QWidget*>(QLatin1String(c.control)), c.value);
        ui::ScriptedModals s;
        s.expectMsg(QStringLiteral("%1 may not hold invisible or full-width characters !").arg(QLatin1String(c.caption)));
        testsupport::clickOn(f.findChild<QPushButton*>("cmdOkay"));
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
        // Each refusal leaves the table empty.
        EXPECT_EQ(customers(), 0);
    }
}

// Each box of the customer form takes as many characters as a save accepts, and one more is
// refused naming the field.
TEST_F(CustFormsTest, EachCustomerBoxTakesWhatASaveAccepts)
{
    using C = CustomerDetails;
    // control is the box, field the name the message uses, width the length a save accepts, and
    // text returns the matching member of CustomerDetails so it can be filled.
    struct Case {
        const char* control;
        const char* field;
        int width;
        // Each lambda captures nothing, so it converts to this plain function pointer.
        QString& (*text)(C&);
    };
    const Case cases[] = {
        {"cboCustRef", "Reference", 10, [](C& c) -> QString& { return c.cuRef; }},
        {"txtBContact", "Billing Contact", 50, [](C& c) -> QString& { return c.bContact; }},
        {"txtBCompany", "Billing Company", 50, [](C& c) -> QString& { return c.bName; }},
        {"txtBAdr1", "Billing Address line 1", 255, [](C& c) -> QString& { return c.bAdr[0]; }},
        {"txtBAdr2", "Billing Address line 2", 255, [](C& c) -> QString& { return c.bAdr[1]; }},
        {"txtBAdr3", "Billing Address line 3", 255, [](C& c) -> QString& { return c.bAdr[2]; }},
        {"txtBPc", "Billing Post Code", 10, [](C& c) -> QString& { return c.bPc; }},
        {"txtBTel", "Billing Telephone", 20, [](C& c) -> QString& { return c.bTel; }},
        {"txtBFax", "Billing Fax", 20, [](C& c) -> QString& { return c.bFax; }},
        {"txtBMob", "Billing Mobile", 20, [](C& c) -> QString& { return c.bMob; }},
        {"txtBEmail", "Billing Email", 60, [](C& c) -> QString& { return c.bEmail; }},
        {"txtDContact", "Delivery Contact", 50, [](C& c) -> QString& { return c.dContact; }},
        {"txtDCompany", "Delivery Company", 50, [](C& c) -> QString& { return c.dName; }},
        {"txtDAdr1", "Delivery Address line 1", 255, [](C& c) -> QString& { return c.dAdr[0]; }},
        {"txtDAdr2", "Delivery Address line 2", 255, [](C& c) -> QString& { return c.dAdr[1]; }},
        {"txtDAdr3", "Delivery Address line 3", 255, [](C& c) -> QString& { return c.dAdr[2]; }},
        {"txtDPc", "Delivery Post Code", 10, [](C& c) -> QString& { return c.dPc; }},
        {"txtDTel", "Delivery Telephone", 20, [](C& c) -> QString& { return c.dTel; }},
        {"txtDFax", "Delivery Fax", 20, [](C& c) -> QString& { return c.dFax; }},
        {"txtDMob", "Delivery Mobile", 20, [](C& c) -> QString& { return c.dMob; }},
        {"txtDEmail", "Delivery Email", 60, [](C& c) -> QString& { return c.dEmail; }},
        {"txtSageAC", "Sage A/C", 10, [](C& c) -> QString& { return c.acCustRef; }},
        {"txtNomCd", "Nominal Code", 6, [](C& c) -> QString& { return c.acNomCode; }},
        {"txtCrdLmt", "Credit Limit", 20, [](C& c) -> QString& { return c.creditLimit; }},
        {"cboPrBand", "Price Band", 1, [](C& c) -> QString& { return c.prBand; }},
        {"cboVATCode", "VAT Code", 10, [](C& c) -> QString& { return c.vatCode; }},
        {"txtPremiseLic", "Premise Lic", 20, [](C& c) -> QString& { return c.premiseLic; }},
        {"txtMsg", "Message", 100, [](C& c) -> QString& { return c.msg; }},
    };
    // One form serves all the cases, since only each box's maxLength is read from it.
    frmCust f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.control);
        QWidget* w = f.findChild<QWidget*>(QLatin1String(k.control));
        ASSERT_TRUE(w);
        // A line edit is checked directly and a combo box through its line edit; a combo with a
        // fixed list has none, so its length is not checked on the form.
        QLineEdit* box = qobject_cast<QLineEdit*>(w);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            box = combo->lineEdit(); // none for a fixed list
        if (box) {
            EXPECT_EQ(box->maxLength(), k.width);
        }

        // Fresh details with only a short reference set, so the field under test is the only one
        // that can fail; the Reference case overwrites it.
        C c;
        c.cuRef = QStringLiteral("W1");
        // Exactly width characters pass. One more must give the field's own message, for example
        // "Billing Post Code is too long: at most 10 characters, details NOT saved !".
        k.text(c) = QString(k.width, QLatin1Char('x'));
        EXPECT_EQ(CheckCustomer(c), "");
        k.text(c) += QLatin1Char('x');
        EXPECT_EQ(CheckCustomer(c),
                  QStringLiteral("%1 is too long: at most %2 characters, details NOT saved !").arg(QLatin1String(k.field)).arg(k.width));
    }
}

TEST_P(CustFormsTestBoth, CustomerFormShowsBalanceStampsAndPriceBands)
{
    // Inserted directly with a balance, both stamps and band B, so the form only reads them.
    co->db().Execute("INSERT INTO Customers (CuRef, Bal, Created, Upd, PrBand) VALUES "
                     "('RICH', 1234.5, '01/02/2024 09:30', '03/02/2024 10:15:59', 'B')");
    co->db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('POOR', -2)");
    // Set before the form opens, and the form then opens with the band box disabled.
    SetOpt("#Global", "PriceBands", "0");
    frmCust f;
    EXPECT_FALSE(f.cboPrBand->isEnabled());
    f.cboCustRef->setEditText("rich");
    leave(f.cboCustRef);
    // The balance is shown with a thousands separator and two decimals: 1234.5 becomes
    // "£1,234.50".
    EXPECT_EQ(f.lblCurBal->text(), QStringLiteral("Current Bal: £1,234.50"));
    // The updated stamp is cut to minutes, so its seconds are dropped.
    EXPECT_EQ(f.lblUpdated->text(), "Created: 01/02/2024 09:30 Updated: 03/02/2024 10:15");
    EXPECT_EQ(f.cboPrBand->currentText(), "B");
    f.cboCustRef->setEditText("POOR");
    leave(f.cboCustRef);
    // A balance of -2 leaves the label empty.
    EXPECT_TRUE(f.lblCurBal->text().isEmpty());

    // Price bands off: "A" right after opening, "" after a Clear.
    frmCust g;
    g.cboCustRef->setEditText("NEW1");
    // Leaving the box with a new reference resets the band, so "" is stored.
    leave(g.cboCustRef);
    click(&g, "cmdOkay");
    EXPECT_EQ(scalar("SELECT PrBand FROM Customers WHERE CuRef = 'NEW1'").toString(), "");
    frmCust h;
    h.cboCustRef->setEditText("NEW2");
    // h saves without leaving the reference box, so the band it opened with, A, is stored.
    click(&h, "cmdOkay");
    EXPECT_EQ(scalar("SELECT PrBand FROM Customers WHERE CuRef = 'NEW2'").toString(), "A");
}

TEST_P(CustFormsTestBoth, CustomerFormKeysAndMap)
{
    // Inserted with its search copy, which is the column the F3 search matches.
    co->db().Execute("INSERT INTO Customers (CuRef, BTel, BTelFind) VALUES ('T1', '0113 496', '0113496')");
    // Globals the map buttons build their address from; the expected launches below show how.
    gIniMapURL = "https://maps.example/?hl=en";
    gMapZoom = "12";
    // QPointer because the form deletes itself once Esc closes it; the end of the test checks that
    // it became null.
    QPointer<frmCust> f = new frmCust;
    testsupport::showActive(f);
    testsupport::retype(f->txtBTel, "0113-49");
    // The typed "0113-49" loses its separators and is matched against T1's copy "0113496".
    testsupport::pressKey(Qt::Key_F3);
    EXPECT_EQ(f->cboCustRef->currentText(), "T1");
    // Passing through the reference box with the customer's own reference reads nothing again:
    // the change stays, and asks nothing.
    testsupport::retype(f->txtBTel, "999");
    {
        ui::ScriptedModals none;
        // Tabbing out of a box that still holds the loaded reference must not read the customer
        // again; if it did, the typed 999 would be lost or a box would ask.
        testsupport::focusOn(f->cboCustRef);
        testsupport::pressKey(Qt::Key_Tab);
        EXPECT_EQ(f->txtBTel->text(), "999");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }

    f->txtBPc->setText("AB1");
    f->txtBAdr1->setText("1 Lane");
    f->txtBAdr3->setText("Town");
    click(f, "cmdBMap");
    f->txtDPc->setText("AB1 2CD");
    // A full delivery postcode with no delivery lines gives a search on the postcode alone.
    click(f, "cmdDMap");
    // The launch hook recorded both URLs and opened nothing.
    EXPECT_EQ(launched, (QStringList{"https://maps.example/?hl=en&q=1+Lane%2cTown%2cUK&z=12",
                                     "https://maps.example/?hl=en&q=AB1+2CD%2cUK&z=12"}));

    // Esc in a searched field closes the form, once the user lets the changes go.
    {
        ui::ScriptedModals s;
        // Answering No to "save them first" closes the form without saving.
        s.expectMsg("The changes to the customer on screen are not saved !\r\nSave them first ?", ui::vbNo, "Corvane");
        keyUp(f->txtBContact, Qt::Key_Escape);
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    // The form is removed with a deferred delete, so posted deletions are flushed before the
    // QPointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_P(CustFormsTestBoth, FindResultsListsAndLeavesTheChoice)
{
    // Three rows: one with a company and an address, one with an address only, and one with
    // neither.
    co->db().Execute("INSERT INTO Customers (CuRef, BName, BAdr) VALUES ('ABC1', 'Hill Farm', '1 Lane, Town')");
    co->db().Execute("INSERT INTO Customers (CuRef, BName, BAdr) VALUES ('ABC2', '', '1 Lane, Town')");
    co->db().Execute("INSERT INTO Customers (CuRef) VALUES ('ABC3')");
    // Eight search terms; only the first, matched against the reference, is set here.
    QStringList t(8);
    t[0] = "abc";
    auto found = OpenSearch(db(), *CustomerSearch(t));
    {
        // The picker lists the open recordset and heads its first column with the name it is
        // given.
        frmFind picker(nullptr, *found, "CuRef");
        EXPECT_EQ(picker.windowTitle(), "Corvane: Find Results");
        EXPECT_EQ(picker.lvw->headerText(0), "CuRef");
        EXPECT_EQ(picker.lvw->headerText(1), "Contact");
        ASSERT_EQ(picker.lvw->rowCount(), 3);
        // Column 2 joins company and address and leaves out an empty company; with neither, it is
        // empty.
        const char* col2[] = {"Hill Farm, 1 Lane, Town", "1 Lane, Town", ""};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(picker.lvw->text(i, 0), QStringLiteral("ABC%1").arg(i + 1));
            EXPECT_EQ(picker.lvw->text(i, 1), col2[i]);
            EXPECT_TRUE(picker.lvw->key(i).toString().endsWith('C'));
        }
        // The first row starts out current, and the recordset stands at Eof once everything is
        // listed.
        EXPECT_EQ(picker.lvw->currentRow(), 0);
        EXPECT_TRUE(found->Eof());
        picker.lvw->setCurrentRow(1);
        // OK moves the recordset onto the row chosen.
        picker.cmdOK->click();
        ASSERT_FALSE(found->Eof());
        EXPECT_EQ((*found)["CuRef"].toString(), "ABC2");
    }
    {
        frmFind picker(nullptr, *found, "CuRef");
        // A double click accepts the row, just as OK does.
        emit picker.lvw->doubleClicked(picker.lvw->rowIndex(2));
        EXPECT_EQ((*found)["CuRef"].toString(), "ABC3");
    }
    {
        frmFind picker(nullptr, *found, "CuRef");
        picker.cmdOK->click(); // the first row, as it started
        EXPECT_EQ((*found)["CuRef"].toString(), "ABC1");
    }
    {
        frmFind picker(nullptr, *found, "CuRef");
        // Cancel leaves the recordset at Eof, so the caller sees that nothing was chosen.
        picker.cmdCancel->click();
        EXPECT_TRUE(found->Eof());
    }
    t[0] = "zzz";
    // No reference starts with zzz, so the list is empty.
    auto none = OpenSearch(db(), *CustomerSearch(t));
    frmFind empty(nullptr, *none, "CuRef");
    EXPECT_EQ(empty.lvw->rowCount(), 0);
}

// The rows past the first slice come while the picker answers: a row the user has moved to
// stays the current one as they come, and the columns are fitted at the first rows and the end.
TEST_P(CustFormsTestBoth, FindResultsKeepTheRowChosenWhileTheRestAreListed)
{
    // More than the first slice, so rows are still being listed after the constructor returns.
    constexpr int kCustomers = 1200;
    {
        // All the inserts go into one transaction and are committed together.
        db::Transaction tx(db());
        for (int i = 1; i <= kCustomers; ++i)
            db().Execute("INSERT INTO Customers (CuRef, BName) VALUES (?, 'Farm')", {vb::Variant(QStringLiteral("FIL%1").arg(i, 4, 10, QLatin1Char('0')))});
        tx.Commit();
    }
    QStringList t(8);
    t[0] = "FIL";
    auto found = OpenSearch(db(), *CustomerSearch(t));
    frmFind picker(nullptr, *found, "CuRef");
    // Only the first slice is listed when the constructor returns.
    ASSERT_TRUE(picker.filling());
    ASSERT_LT(picker.lvw->rowCount(), kCustomers);
    EXPECT_EQ(picker.lvw->currentRow(), 0);
    // Row 3 holds FIL0004. The rest of the listing must leave it current.
    picker.lvw->setCurrentRow(3);
    // Events are processed until listing ends, since the remaining rows come in during event
    // processing.
    while (picker.filling())
        QApplication::processEvents();
    EXPECT_EQ(picker.lvw->rowCount(), kCustomers);
    EXPECT_EQ(picker.lvw->currentRow(), 3) << "the first row made current again as rows came";
    picker.cmdOK->click();
    EXPECT_EQ((*found)["CuRef"].toString(), "FIL0004");
}

// One rule for every save, on a file as on a server: control characters other than line breaks
// and tabs are left out, whether they come through a routine's record or a box of several lines.
TEST_P(CustFormsTestBoth, SavesStoreNoControlCharactersOnEitherBackend)
{
    // NUL, ESC and BEL: control characters that are not line breaks or tabs.
    const QChar nul(0), esc(27), bell(7);
    CustomerDetails c;
    c.cuRef = QStringLiteral("CTL1");
    c.bName = QStringLiteral("Acme") + nul + QStringLiteral(" Skips") + esc;
    c.bContact = QStringLiteral("Ann") + bell + QStringLiteral(" Other");
    c.bAdr = {QStringLiteral("1 High") + nul + QStringLiteral(" St"), QString(), QStringLiteral("Town")};
    c.msg = QStringLiteral("Pays") + nul + QStringLiteral(" late");
    // Saved through SaveCustomer directly, with no form involved.
    const SaveResult r = SaveCustomer(db(), QStringLiteral("STN1"), c, true);
    ASSERT_EQ(r.outcome, SaveOutcome::Saved) << r.message.toStdString();
    EXPECT_EQ(scalar("SELECT BName FROM Customers WHERE CuRef = 'CTL1'").toString(), "Acme Skips");
    EXPECT_EQ(scalar("SELECT BContact FROM Customers WHERE CuRef = 'CTL1'").toString(), "Ann Other");
    EXPECT_EQ(scalar("SELECT BAdr FROM Customers WHERE CuRef = 'CTL1'").toString(), "1 High St, Town");
    EXPECT_EQ(scalar("SELECT Msg FROM Customers WHERE CuRef = 'CTL1'").toString(), "Pays late");

    // A supplier's message, a box of several lines: its lines stay, the rest goes.
    QPointer<frmSupplier> f = new frmSupplier;
    f->cboSuppRef->setEditText("CTL2");
    leave(f->cboSuppRef);
    f->txtBCompany->setText("Roadstone");
    // A multi-line box: the \n is kept, while the NUL and ESC are dropped.
    f->txtMsg->setPlainText(QStringLiteral("Line") + nul + QStringLiteral(" one\nLine") + esc + QStringLiteral(" two"));
    click(f, "cmdOkay");
    EXPECT_EQ(scalar("SELECT Msg FROM Suppliers WHERE SupplierRef = 'CTL2'").toString(), "Line one\nLine two");
    delete f;
}

TEST_P(CustFormsTestBoth, SupplierFormSavesFindsAndShowsPence)
{
    QPointer<frmSupplier> f = new frmSupplier;
    EXPECT_EQ(f->windowTitle(), "Corvane: Suppliers");
    EXPECT_EQ(gHelpTopic, "supplier");
    EXPECT_FALSE(f->cboPrBand->isEnabled()); // PriceBands not set: off

    struct New {
        const char* ref;
        const char* contact;
        const char* company;
        const char* adr1;
        const char* pc;
        const char* tel;
    };
    // The references are typed in lower case; they are stored upper-cased, as TIP1 and TIP2.
    const New rows[] = {{"tip2", "Al Road", "Roadstone", "Station Road", "ls1 4ab", "0113 496 0000"},
                        {"tip1", "Bea O'Hara", "O'Hara & Co", "Quay", "LS2 7CD", "0113 496 1111"}};
    for (const New& r : rows) {
        f->cboSuppRef->setEditText(r.ref);
        leave(f->cboSuppRef);
        EXPECT_TRUE(f->IsNewRecord());
        f->txtBContact->setText(r.contact);
        f->txtBCompany->setText(r.company);
        f->txtBAdr1->setText(r.adr1);
        f->txtBAdr3->setText("Leeds");
        f->txtBPc->setText(r.pc);
        // Leaving the postcode box upper-cases it, as on the customer form.
        leave(f->txtBPc);
        f->txtBTel->setText(r.tel);
        // Stored as a number, read back below as 500.5.
        f->txtLimit->setText("500.5");
        f->txtMsg->setPlainText("Line one\nLine two");
        click(f, "cmdOkay");
    }
    EXPECT_EQ(scalar("SELECT Count(*) FROM Suppliers").toLong(), 2);
    EXPECT_EQ(scalar("SELECT Adr FROM Suppliers WHERE SupplierRef = 'TIP2'").toString(), "Station Road, Leeds");
    // "ls1 4ab" becomes the copy "LS14AB".
    EXPECT_EQ(scalar("SELECT PcFind FROM Suppliers WHERE SupplierRef = 'TIP2'").toString(), "LS14AB");
    // The supplier is stored with band A even though price bands are off.
    EXPECT_EQ(scalar("SELECT PrBand FROM Suppliers WHERE SupplierRef = 'TIP2'").toString(), "A");
    EXPECT_EQ(scalar("SELECT CreditLimit FROM Suppliers WHERE SupplierRef = 'TIP1'").toDouble(), 500.5);
    // The list after a save holds the new reference.
    EXPECT_EQ(f->cboSuppRef->count(), 2);
    EXPECT_GE(f->cboSuppRef->findText("TIP1"), 0);

    // One hit by telephone typed with other separators.
    f->txtBTel->setText("(0113) 496-1");
    // F3 on key release searches by telephone. "(0113) 496-1" loses its separators and matches
    // TIP1's "0113 496 1111" but not TIP2's "0113 496 0000".
    keyUp(f->txtBTel, Qt::Key_F3);
    EXPECT_EQ(f->cboSuppRef->currentText(), "TIP1");
    EXPECT_EQ(f->txtBCompany->text(), "O'Hara & Co");
    EXPECT_EQ(f->txtBAdr2->text(), "Leeds");
    // The message keeps its line break after the round trip.
    EXPECT_EQ(f->txtMsg->toPlainText(), "Line one\nLine two");
    EXPECT_FALSE(f->IsNewRecord());

    // A change is written to that supplier; the balance box shows pence.
    co->db().Execute("UPDATE Suppliers SET Bal = 2.5 WHERE SupplierRef = 'TIP1'");
    click(f, "cmdClear");
    f->cboSuppRef->setEditText("tip1");
    leave(f->cboSuppRef);
    // The supplier form shows the balance in a box, as "£ 2.50", with a space after the sign and
    // two decimals.
    EXPECT_EQ(f->txtBal->text(), QStringLiteral("£ 2.50"));
    f->txtBMob->setText("07700 900 555");
    click(f, "cmdOkay");
    // The mobile's search copy drops its spaces.
    EXPECT_EQ(scalar("SELECT MobFind FROM Suppliers WHERE SupplierRef = 'TIP1'").toString(), "07700900555");
    EXPECT_EQ(scalar("SELECT Count(*) FROM Suppliers").toLong(), 2);

    // Several hits: the picker lists supplier rows by their own columns.
    f->txtBPc->setText("ls");
    {
        ui::ScriptedModals s;
        s.expectForm("frmFind", [](QDialog* d) {
            auto* picker = static_cast<frmFind*>(d);
            // The supplier picker is headed by the supplier's search column.
            EXPECT_EQ(picker->lvw->headerText(0), "PcFind");
            EXPECT_EQ(picker->lvw->text(1, 1), "Roadstone, Station Road, Leeds");
            // Supplier keys end in S, where customer keys end in C.
            EXPECT_TRUE(picker->lvw->key(1).toString().endsWith('S'));
            picker->lvw->setCurrentRow(1);
            picker->cmdOK->click();
            return int(QDialog::Accepted);
        });
        click(f, "cmdFind");
        EXPECT_TRUE(s.ok()) << s.report().toStdString();
    }
    EXPECT_EQ(f->cboSuppRef->currentText(), "TIP2");

    // Nothing found, and no reference on a save.
    click(f, "cmdClear");
    f->txtBContact->setText("Nobody");
    f->txtBCompany->setText("x");
    {
        ui::ScriptedModals s;
        // The supplier form reports a failed search in a box, unlike the customer form's label.
        s.expectMsg("Not Found !", ui::vbOK);
        click(f, "cmdFind");
        // The second box is queued once the first has been answered.
        s.expectMsg("No Supplier Reference", ui::vbOK);
        click(f, "cmdOkay");
        EXPECT_TRUE(s.ok()) << s.report().toStdString();
        EXPECT_TRUE(s.allConsumed());
    }
    EXPECT_EQ(scalar("SELECT Count(*) FROM Suppliers").toLong(), 2);
    delete f;
}

TEST_P(CustFormsTestBoth, AccountFormTicksAtOnce)
{
    // B2 is on account, A1 is not, and a row with an empty reference is not either.
    co->db().Execute("INSERT INTO Customers (CuRef, BName, BContact, BAdr, BPc, Account) VALUES ('B2', 'Two', 'Tess', '2 Rd', 'AB1', True)");
    co->db().Execute("INSERT INTO Customers (CuRef, Account) VALUES ('A1', False)");
    co->db().Execute("INSERT INTO Customers (CuRef, Account) VALUES ('', False)");
    frmAccount f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Customer on Account");
    EXPECT_EQ(gHelpTopic, "account");
    EXPECT_TRUE(f.optOnAcc->isChecked());
    // Only B2 is on account.
    ASSERT_EQ(f.lvw->rowCount(), 1);
    EXPECT_EQ(f.lvw->text(0, frmAccount::colRef), "B2");
    // The address column joins the address and the postcode.
    EXPECT_EQ(f.lvw->text(0, frmAccount::colAddress), "2 Rd, AB1");
    EXPECT_TRUE(f.lvw->isTicked(0));
    EXPECT_EQ(f.lblCount->text(), "Records: 1");

    f.optNonAcc->click();
    // A single row, so the row with an empty reference is left out of the list.
    ASSERT_EQ(f.lvw->rowCount(), 1);
    // Missing texts show as "-", and an empty address with an empty postcode still joins to ", ".
    EXPECT_EQ(f.lvw->text(0, frmAccount::colCompany), "-");
    EXPECT_EQ(f.lvw->text(0, frmAccount::colContact), "-");
    EXPECT_EQ(f.lvw->text(0, frmAccount::colAddress), ", ");
    // The key is a number followed by c.
    EXPECT_EQ(f.lvw->key(0).toString(), "1c");
    tick(f, 0, Qt::Checked);
    EXPECT_TRUE(scalar("SELECT Account FROM Customers WHERE CuRef = 'A1'").toBool());
    EXPECT_EQ(f.lvw->rowCount(), 1); // stays until the view is chosen again

    f.optOnAcc->click();
    // Both customers are now on account; row 1 is B2, as the next tick shows.
    EXPECT_EQ(f.lvw->rowCount(), 2);
    tick(f, 1, Qt::Unchecked);
    EXPECT_FALSE(scalar("SELECT Account FROM Customers WHERE CuRef = 'B2'").toBool());
    f.optBoth->click();
    // Both views count 2, so the empty reference is left out here too.
    EXPECT_EQ(f.lblCount->text(), "Records: 2");

    co->db().Execute("DELETE FROM Customers");
    f.optOnAcc->click();
    // An empty table gives a count of zero.
    EXPECT_EQ(f.lblCount->text(), "Records: 0");
}

TEST_P(CustFormsTestBoth, AccountFormListsEveryCustomerWhileItAnswersAndEscStops)
{
    // 1203 is more than twice 500, so both a full listing and a stopped one can be seen.
    const int customers = 1203, firstRows = 500;
    {
        db::Transaction tr(co->db());
        // Inserted from R1203 down, so neither the listed order (R0001 first) nor the keys checked
        // below can come from insertion order.
        for (int i = customers; i >= 1; --i)
            co->db().Execute("INSERT INTO Customers (CuRef, Account) VALUES (?, ?)",
                             {vb::Variant(QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0'))), vb::Variant(i % 2 == 0)});
        tr.Commit();
    }
    frmAccount f;
    f.show();
    // Capped at 100000 turns, so a listing that never ends fails the test instead of hanging it.
    auto waitFilled = [&] {
        for (int turns = 0; f.Filling() && turns < 100000; ++turns)
            QApplication::processEvents();
        ASSERT_FALSE(f.Filling());
    };
    // A KeyPress sent to the form itself, unlike keyUp's release sent to a box.
    auto esc = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&f, &press);
    };

    // The first rows at once, the rest while the window answers, the count growing.
    f.optBoth->click();
    EXPECT_EQ(f.lvw->rowCount(), firstRows);
    EXPECT_EQ(f.lblCount->text(), QStringLiteral("Records: %1").arg(firstRows));
    EXPECT_TRUE(f.Filling());
    waitFilled();
    ASSERT_EQ(f.lvw->rowCount(), customers);
    EXPECT_EQ(f.lblCount->text(), QStringLiteral("Records: %1").arg(customers));
    // The first row, the first row after the first slice, and the last row.
    for (int row : {0, firstRows, customers - 1}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(f.lvw->text(row, frmAccount::colRef), QStringLiteral("R%1").arg(row + 1, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(f.lvw->key(row).toString(), QStringLiteral("%1c").arg(row + 1));
        EXPECT_EQ(f.lvw->isTicked(row), (row + 1) % 2 == 0);
    }

    // Esc stops where it is; a tick meanwhile is written at once.
    f.optBoth->click();
    esc();
    EXPECT_FALSE(f.Filling());
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    EXPECT_EQ(f.lvw->rowCount(), firstRows);
    // A tick on a stopped list is still written straight away.
    tick(f, 0, Qt::Checked);
    EXPECT_TRUE(scalar("SELECT Account FROM Customers WHERE CuRef = 'R0001'").toBool());

    // Another view while one fills starts afresh.
    f.optBoth->click();
    f.optOnAcc->click();
    waitFilled();
    // The on-account view re-lists from the start: 601 even customers plus R0001, ticked above,
    // makes 602.
    EXPECT_EQ(f.lvw->rowCount(), customers / 2 + 1); // R0001 ticked above
}

TEST_P(CustFormsTestBoth, FormWritesKeepTheSearchCopies)
{
    frmCust f;
    // Typed with odd separators so that each search copy has something to remove.
    enterCustomer(f, "C1", "Ann", "Acre", "ab1 2cd", "(01234) 5-6", "07700 900-1", "a@b.example");
    f.cboCustRef->setEditText("C1");
    leave(f.cboCustRef);
    f.txtBPc->setText("zz9 9zz");
    leave(f.txtBPc);
    // A cleared mobile must leave its copy empty, not the old digits.
    f.txtBMob->clear();
    click(&f, "cmdOkay");
    frmSupplier s;
    // A supplier saved without leaving the reference box.
    s.cboSuppRef->setEditText("S1");
    s.txtBPc->setText("LS1 4AB");
    s.txtBTel->setText("0113-496 0000");
    click(&s, "cmdOkay");
    // The fixture's check that the search copies agree with their texts, labelled "form saves" in
    // its failure output.
    expectCopiesAgree("form saves");
    EXPECT_EQ(scalar("SELECT BPcFind FROM Customers").toString(), "ZZ99ZZ");
    EXPECT_EQ(scalar("SELECT BMobFind FROM Customers").toString(), "");
}

TEST_P(CustFormsTestBoth, AFailedSaveIsReportedAndKeepsWhatWasTyped)
{
    frmCust f;
    f.show();
    f.cboCustRef->setEditText("LOCKED1");
    leave(f.cboCustRef);
    f.txtBContact->setText("Kate O'Neill");
    {
        // Another station is in the middle of a write; ours gives up after a short wait.
        auto other = db::Database::Open(co->cvPath());
        db::Transaction holding(*other);
        const int limit = db::BusyWaitLimit();
        // A shorter busy wait makes the save give up soon. The old limit is restored right after
        // the click, before any check can fail.
        db::SetBusyWaitLimit(50);
        ui::ScriptedModals s;
        s.expectMsg("could not be completed", ui::vbOK);
        userClick(f.cmdOkay);
        db::SetBusyWaitLimit(limit);
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    // The failed save wrote nothing, and the typed contact is still on screen.
    EXPECT_EQ(customers(), 0);
    EXPECT_EQ(f.txtBContact->text(), "Kate O'Neill");
    ui::ScriptedModals none;
    // The holding transaction ended with its scope, so the same save now goes through with no box.
    userClick(f.cmdOkay);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(count("Customers", "CuRef = ?", {"LOCKED1"}), 1);
}

TEST_P(CustFormsTestBoth, MenuAndToolbarItemsOpenTheForms)
{
    // A real main window, set as the main window and given the customers commands, so the menus
    // can be triggered.
    shell::frmMain w;
    shell::SetMainWindow(&w);
    customers::Install(core::Subsystems());
    w.RefreshCommandStates();
    for (const char* item : {"mnuModules_Cust", "mnuModules_Supp", "mnuTools_AccMark"}) {
        EXPECT_TRUE(w.menuControl(item)->isEnabled()) << item;
        // An enabled item still showing the not-available tip would mean it was wired to nothing.
        EXPECT_NE(w.menuControl(item)->toolTip(), shell::kNotAvailableTip) << item;
    }
    EXPECT_TRUE(w.toolbarButton("Cust")->isEnabled());

    // Counts visible MDI children whose widget has the given object name.
    auto children = [&w](const char* name) {
        int n = 0;
        for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == name && !sub->isHidden())
                ++n;
        return n;
    };
    // The customer form opens maximised; the toolbar opens no second one.
    w.show();
    w.menuControl("mnuModules_Cust")->trigger();
    ASSERT_EQ(children("frmCust"), 1);
    EXPECT_TRUE(w.mdiArea()->subWindowList().first()->isMaximized());
    // The toolbar button finds the form already open and does not open a second one.
    w.tbrMain_ButtonClick("Cust");
    EXPECT_EQ(children("frmCust"), 1);

    // The account list replaces it as the active child.
    w.menuControl("mnuTools_AccMark")->trigger();
    // The customer form goes away through a deferred delete, so posted deletions are flushed
    // before counting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(children("frmAccount"), 1);
    EXPECT_EQ(children("frmCust"), 0);

    // Suppliers is modal over the main window.
    {
        ui::ScriptedModals s;
        // The supplier form is modal, with the main window as its parent.
        s.expectForm("frmSupplier", [&w](QDialog* d) {
            EXPECT_EQ(d->parentWidget(), &w);
            d->findChild<QPushButton*>("cmdCancel")->click();
            return int(QDialog::Rejected);
        });
        w.menuControl("mnuModules_Supp")->trigger();
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
    // Closes every child, flushes deletions, clears the commands and unsets the main window, so
    // later tests start without this window.
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
}

// The demonstration company's customers, rows written without some of their texts, each shown
// on the form and saved as it stands keep their row and its time stamp; a change is stamped.
class DemoCustFormsTest : public CustomersTest {
protected:
    // Built on the demonstration company, not on an empty one.
    DemoCustFormsTest() : CustomersTest(true) {}
};

using DemoCustFormsTestBoth = testsupport::OnBothBackends<DemoCustFormsTest>;
CV_BOTH_BACKENDS(DemoCustFormsTestBoth);

TEST_P(DemoCustFormsTestBoth, CustomersSavedAsShownKeepTheirRowAndStamp)
{
    // Requires ACME01 to have null texts, the case that checks null is not turned into empty on
    // save.
    ASSERT_GT(count("Customers", "CuRef = 'ACME01' AND DContact IS NULL AND BFax IS NULL"), 0);
    QStringList refs;
    for (auto rs = db().OpenRecordset("SELECT CuRef FROM Customers ORDER BY CuRef"); !rs->Eof(); rs->MoveNext())
        refs << rs->Fields()[0].Value().toString();
    ASSERT_FALSE(refs.isEmpty());
    frmCust f;
    // Clears the form, then loads an existing reference; the ASSERT returns only from the lambda.
    auto show = [&](const QString& ref) {
        click(&f, "cmdClear");
        f.cboCustRef->setEditText(ref);
        leave(f.cboCustRef);
        ASSERT_FALSE(f.IsNewCustomer());
    };
    // The whole row as text, time stamp included.
    auto row = [&](const QString& ref) { return values("SELECT * FROM Customers WHERE CuRef = ?", {ref}); };
    for (const QString& ref : refs) {
        SCOPED_TRACE(ref.toStdString());
        const QStringList before = row(ref);
        show(ref);
        ui::ScriptedModals none;
        click(&f, "cmdOkay");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(f.lblBNotice->text(), "Saved!");
        // Saving a row as shown must change nothing, not even its Upd stamp.
        EXPECT_EQ(row(ref), before);
    }
    show("ACME01");
    type(f.txtBFax, "01632 960235");
    click(&f, "cmdOkay");
    EXPECT_EQ(scalar("SELECT BFax FROM Customers WHERE CuRef = 'ACME01'").toString(), "01632 960235");
    // A real change must move the stamp away from the one the demonstration row carries.
    EXPECT_NE(scalar("SELECT Upd FROM Customers WHERE CuRef = 'ACME01'").toString(), "08/01/2024 09:15");
}

} // namespace
