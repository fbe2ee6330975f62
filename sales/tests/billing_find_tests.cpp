// The Sales Order Entry form driven offscreen: an order taken for a new customer, saved, found by
// each finder, loaded, changed, saved again and duplicated; the ticket box, the save refusals,
// the exchange choice, the clear button and a click arriving while a save waits.
#include "orders_fixture.h"

#include "core/flatlist.h"
#include "core/savelock.h"
#include "core/settings.h"
#include "db/db.h"
#include "sales/frmBilling.h"
#include "sales/frmSO.h"
#include "sales/orderscreen.h"
#include "sales/saveso.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace sales;
using namespace testsupport;
using namespace core;

namespace {

class BillingFindTest : public OrdersTest {
protected:
    // A new order typed for a new customer and saved with B1; its ticket.
    int32_t takeOrder(frmBilling& f, const QString& ref)
    {
        f.txtBCustRef->setText(ref);
        leave(f.txtBCustRef); // not found: the reference stays for a new customer
        OrderScreen s = f.ReadScreen();
        const OrderScreen typed = newOrder(ref);
        s.txtBContactName = typed.txtBContactName;
        s.txtBCompany = typed.txtBCompany;
        s.txtBPostCode = typed.txtBPostCode;
        s.txtBAddress1 = typed.txtBAddress1;
        s.cboBAddress2 = typed.cboBAddress2;
        s.cboBAddress3 = typed.cboBAddress3;
        s.txtBTelephone = typed.txtBTelephone;
        s.cboSType = typed.cboSType; // the skip whose hire the first line prices, at its VAT code
        s.priceLines = typed.priceLines;
        s.txtGTotal = typed.txtGTotal;
        f.ShowScreen(s);
        userClick(f.cmdB[0]);
        return f.txtBTicket->text().toInt();
    }
    QString notice(frmBilling& f) { return f.findChild<QLabel*>("lblBNotice")->text(); }
};

using BillingFindTestBoth = testsupport::OnBothBackends<BillingFindTest>;
CV_BOTH_BACKENDS(BillingFindTestBoth);

TEST_P(BillingFindTestBoth, AnOrderTakenFoundLoadedChangedAndDuplicated)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t ticket = takeOrder(f, "NEWC1");
    ASSERT_GT(ticket, 0);
    EXPECT_EQ(notice(f), "Saved!");
    EXPECT_EQ(count("So", "SoNo = ? AND CuRef = 'NEWC1'", {ticket}), 1);
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'NEWC1'"), 246);
    EXPECT_EQ(f.txtLastSo->text(), QString::number(ticket));

    // Cancel (B6) empties the form, ticket number included.
    userClick(f.cmdB[5]);
    EXPECT_EQ(f.txtBTicket->text(), "");
    EXPECT_EQ(f.txtBCustRef->text(), "");
    EXPECT_TRUE(f.txtBCustRef->isEnabled());

    // Each finder field alone finds the ticket.
    struct Finder {
        const char* box;
        const char* typed;
    };
    const Finder finders[] = {{"txtBCustRef", "NEWC"}, {"txtBContactName", " Ann "}, {"txtBCompany", "other"},
                              {"txtBPostCode", "nb38 rj"}, {"txtBAddress1", "4 Mill"}, {"txtBTelephone", "01632-960"},
                              {"txtBMobile", "07700900"}};
    for (const Finder& fi : finders) {
        if (QString(fi.box) == "txtBMobile")
            db().Execute("UPDATE So SET BMob = '07700 900 555', BMobFind = '07700900555'");
        userClick(f.cmdB[5]);
        txt(&f, fi.box)->setText(fi.typed);
        userClick(f.cmdBFTi);
        EXPECT_EQ(f.txtBTicket->text(), QString::number(ticket)) << fi.box;
        EXPECT_EQ(f.txtBAddress1->text(), "4 Mill Row") << fi.box;
        EXPECT_FALSE(f.txtBCustRef->isEnabled()) << fi.box;
    }

    // Changed and saved again: the same row, the balance counted once.
    f.txtBContactName->setText("Ann Changed");
    userClick(f.cmdB[0]);
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(text("SELECT BContact FROM So WHERE SoNo = ?", {ticket}), "Ann Changed");
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'NEWC1'"), 246);

    // The customer found by its exact reference, then the last order duplicated into a new one.
    userClick(f.cmdB[5]);
    f.txtBCustRef->setText("NEWC1");
    leave(f.txtBCustRef);
    EXPECT_EQ(f.txtBContactName->text(), "Ann Changed");
    EXPECT_FALSE(f.txtBCustRef->isEnabled());
    userClick(f.cmdBDupLastOrd);
    EXPECT_EQ(notice(f), "Duplicated !");
    EXPECT_EQ(f.txtBTicket->text(), "");
    EXPECT_EQ(f.txtPNet[0]->text(), "205.00");
    userClick(f.cmdB[0]);
    const int32_t copy = f.txtBTicket->text().toInt();
    EXPECT_NE(copy, ticket);
    EXPECT_EQ(count("So"), 2);
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'NEWC1'"), 492);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_P(BillingFindTestBoth, FindersThatFindNothingOrSeveral)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t first = takeOrder(f, "ACME01");
    userClick(f.cmdB[5]);
    const int32_t second = takeOrder(f, "ACME01");
    userClick(f.cmdB[5]);

    // Several tickets: the picker lists them; the second is chosen.
    QString chosen;
    modals.expectForm("frmFindSO", [&](QDialog* d) {
        auto* l = d->findChild<core::FlatList*>("lvw");
        EXPECT_EQ(l->rowCount(), 2);
        l->setCurrentRow(1);
        chosen = l->text(1, 2);
        d->findChild<QPushButton*>("cmdOK")->click();
        return 1;
    });
    f.txtBCustRef->setText("ACME");
    userClick(f.cmdBFTi);
    EXPECT_TRUE(chosen == QString::number(first) || chosen == QString::number(second));
    EXPECT_EQ(f.txtBTicket->text(), chosen);

    // Nothing found while the result set is open: "Not Found !" and the form cleared.
    userClick(f.cmdB[5]);
    f.txtBCompany->setText("O'Nobody");
    userClick(f.cmdBFTi);
    EXPECT_EQ(notice(f), "Not Found !");
    EXPECT_EQ(f.txtBCompany->text(), "");

    // A customer reference with a quote, a deleted customer: not found, nothing written. Cancel
    // over the reference typed asks before it empties the form.
    for (const char* ref : {"O'BRIEN", "GONE1"}) {
        if (QString(ref) == "GONE1")
            modals.expectMsg("Discard them and start a new order ?", ui::vbYes, "Corvane: Sales Orders");
        userClick(f.cmdB[5]);
        f.txtBCustRef->setText(ref);
        leave(f.txtBCustRef);
        EXPECT_EQ(notice(f), "Not Found !") << ref;
        userClick(f.cmdBDupLastOrd);
        EXPECT_EQ(notice(f), "Not Found !") << ref;
        EXPECT_TRUE(f.txtBCustRef->isEnabled()) << ref;
    }
    EXPECT_EQ(count("Customers", "CuRef IN ('O''BRIEN', 'GONE1')"), 0);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_P(BillingFindTestBoth, TheTicketBox)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t ticket = takeOrder(f, "ACME01");
    userClick(f.cmdB[5]);
    const long orders = count("So");

    struct Case {
        const char* typed;
        const char* notice; // "" for none
        const char* box; // the message box, "" for none
    };
    const Case bad[] = {{"12a", "", "Ticket Number must be a whole number !"},
                        {"abc", "", "Ticket Number must be a whole number !"},
                        {"99999", "Ticket 99999 Not Found !", ""},
                        {"99,999", "Ticket 99999 Not Found !", ""},
                        {"9,9999", "", "Ticket Number must be a whole number !"},
                        {"99999\u00A0", "", "Ticket Number must be a whole number !"}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.typed);
        f.lblBNotice->clear();
        if (*c.box)
            modals.expectMsg(c.box, ui::vbOK, "Corvane: Sales Orders", ui::vbExclamation);
        f.txtBTicket->setText(c.typed);
        leave(f.txtBTicket);
        EXPECT_EQ(notice(f), c.notice);
        EXPECT_EQ(f.txtBCustRef->text(), "");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(count("So"), orders);

    f.txtBTicket->setText(QString::number(ticket));
    leave(f.txtBTicket);
    EXPECT_EQ(f.txtBCustRef->text(), "ACME01");
    // Left again, with the order's own number, with or without an edit: nothing is asked or
    // read again.
    leave(f.txtBTicket);
    f.txtBContactName->setText("Edited");
    leave(f.txtBTicket);
    EXPECT_EQ(f.txtBContactName->text(), "Edited");

    // Another order over the edit: asked first; No keeps the edit and the box, Yes loads it. An
    // order whose customer row has gone loads with a message; nothing is written.
    db().Execute("INSERT INTO So (SoNo, CuRef, BAdr, Active) VALUES (900, 'LOST1', '1 Lane', 900)");
    modals.expectMsg("The changes to the order on screen are not saved !\r\nDiscard them and load ticket 900 ?", ui::vbNo,
                     "Corvane: Sales Orders", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
    f.txtBTicket->setText("900");
    leave(f.txtBTicket);
    EXPECT_EQ(f.txtBContactName->text(), "Edited");
    EXPECT_EQ(f.txtBTicket->text(), QString::number(ticket));
    modals.expectMsg("Discard them and load ticket 900 ?", ui::vbYes, "Corvane: Sales Orders");
    modals.expectMsg("Customer 'LOST1' of ticket 900 is not in the customer list !", ui::vbOK, "Sales Orders");
    f.txtBTicket->setText("900");
    leave(f.txtBTicket);
    EXPECT_EQ(f.txtBAddress1->text(), "1 Lane");
    EXPECT_EQ(count("Customers", "CuRef = 'LOST1'"), 0);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
}

TEST_P(BillingFindTestBoth, SaveRefusalsWriteNothing)
{
    frmBilling f;
    ui::ScriptedModals modals;
    struct Case {
        const char* ref;
        const char* address1;
        const char* message;
    };
    const Case cases[] = {
        {"", "", "Billing Address is Blank !\r\nDetails NOT Saved !"}, // one warning only, the address first
        {"X1", "", "Billing Address is Blank !\r\nDetails NOT Saved !"},
        {"", "1 Lane", "No Customer Reference !\r\nDetails NOT Saved !"},
    };
    for (const Case& c : cases) {
        frmBilling g;
        g.txtBCustRef->setText(c.ref);
        g.txtBAddress1->setText(c.address1);
        modals.expectMsg(c.message, ui::vbOK, "Sales Orders", ui::vbExclamation);
        g.cmdB_Click(0);
    }
    EXPECT_EQ(count("So"), 0);
    EXPECT_EQ(count("Customers", "CuRef = 'X1'"), 0);

    // An invoiced ticket cannot be saved or cleared unless EditTicket allows it.
    const int32_t ticket = takeOrder(f, "ACME01");
    db().Execute("UPDATE So SET InvNo = 912 WHERE SoNo = ?", {ticket});
    userClick(f.cmdB[5]);
    f.txtBTicket->setText(QString::number(ticket));
    leave(f.txtBTicket);
    EXPECT_EQ(f.lblPInvNo->text(), "912");
    f.txtBContactName->setText("Not saved");
    modals.expectMsg("This ticket has already been invoiced (912), and can not be changed !", ui::vbOK, "Save Ticket");
    f.cmdB_Click(0);
    modals.expectMsg("This ticket has already been invoiced (912), and can not be changed !", ui::vbOK, "Save Ticket");
    f.cmdB_Click(7); // Clear: the ticket is not retired and the form keeps its contents
    EXPECT_EQ(text("SELECT BContact FROM So WHERE SoNo = ?", {ticket}), "Ann Other");
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {ticket}), "");
    EXPECT_EQ(f.txtBContactName->text(), "Not saved");
    SetOpt("#Global", "EditTicket", "1");
    f.cmdB_Click(0);
    EXPECT_EQ(text("SELECT BContact FROM So WHERE SoNo = ?", {ticket}), "Not saved");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

// A ticket box holding anything but an empty box or a whole number above 0 is refused at Save
// (and by the buttons that print or clear), whatever the box was left showing: read loosely it
// would name a ticket not typed ("-1" none, so a new order; "9 OR 1=1" ticket 9).
TEST_P(BillingFindTestBoth, ATicketBoxHoldingNoWholeNumberIsRefusedAtSave)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t ticket = takeOrder(f, "ACME01");
    auto stored = [this] {
        return values("SELECT * FROM So ORDER BY SoNo") + values("SELECT * FROM SOItems ORDER BY id") +
               values("SELECT CuRef, Bal, LastSO FROM Customers ORDER BY CuRef");
    };
    const QStringList before = stored();
    struct Case {
        const char* typed;
        int button; // Save, Delivery (save and print) or Clear (retire the ticket)
    };
    const QString loose = QStringLiteral("%1 OR 1=1").arg(ticket);
    const Case cases[] = {
        {"'; DROP TABLE So; --", 0}, {"-1", 0}, {"99999999999999999999", 0}, {"0", 0},   {"1e3", 0},
        {"2147483648", 0},           {"'", 0},  {nullptr, 0},                {nullptr, 1}, {nullptr, 7},
    };
    for (const Case& c : cases) {
        const QString typed = c.typed ? QString::fromLatin1(c.typed) : loose;
        SCOPED_TRACE(typed.toStdString() + " with button " + std::to_string(c.button));
        f.txtBTicket->setText(QString::number(ticket));
        leave(f.txtBTicket);
        f.txtBContactName->setText("Not to be saved");
        modals.expectMsg("Ticket Number must be a whole number !", ui::vbOK, "Corvane: Sales Orders", ui::vbExclamation);
        f.txtBTicket->setText(typed);
        leave(f.txtBTicket);
        modals.expectMsg("Ticket Number must be a whole number !", ui::vbOK, "Sales Orders", ui::vbExclamation);
        f.cmdB_Click(c.button);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(f.txtBTicket->text(), typed);
    }
    f.txtBTicket->setText(QString::number(ticket));
    leave(f.txtBTicket);
    // With spaces around it, or thousands separators, a whole number is the ticket it names.
    f.txtBContactName->setText("Saved");
    f.txtBTicket->setText(QStringLiteral(" %1 ").arg(ticket));
    f.cmdB_Click(0);
    EXPECT_EQ(text("SELECT BContact FROM So WHERE SoNo = ?", {ticket}), "Saved");
    EXPECT_EQ(count("So"), 1);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

// A number typed into the ticket box that no order has yet ("Not Found"), then taken by another
// station's new order before this one is saved: the save never writes over that order. It is
// stored as a new ticket, whose number the user is told. Dup L under a typed number makes a copy
// that is a new order of its own, and Clear never retires an order the form did not load.
TEST_P(BillingFindTestBoth, ANumberTypedAheadNeverTakesAnotherStationsOrder)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t first = takeOrder(f, "ACME01");
    ASSERT_GT(first, 0);
    userClick(f.cmdB[5]);

    // The other station: a connection of its own, saving through the order save.
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    OrderSettings otherSettings = settings;
    otherSettings.station = QStringLiteral("STN2");
    auto otherSaves = [&] {
        OrderScreen s = newOrder(QStringLiteral("JONESR"));
        s.txtBContactName = QStringLiteral("Robert Jones");
        OrderState st;
        return SaveSO(*other, otherSettings, s, st).ticket;
    };
    auto storedOrder = [this](int32_t t) {
        return values("SELECT * FROM So WHERE SoNo = ?", {t}) + values("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY id", {t}) +
               values("SELECT * FROM SO_Waste WHERE SoNo = ? ORDER BY LineNo", {t}) +
               values("SELECT Bal, LastSO FROM Customers WHERE CuRef = 'JONESR'");
    };
    auto typeAhead = [&](int32_t t) {
        userClick(f.cmdB[5]);
        f.txtBTicket->setText(QString::number(t));
        leave(f.txtBTicket);
        EXPECT_EQ(notice(f), QStringLiteral("Ticket %1 Not Found !").arg(t));
    };
    auto nextTicket = [this] { return int32_t(scalar("SELECT Max(SoNo) FROM So").toLong()) + 1; };

    struct Case {
        const char* way;
        bool dupLast; // Dup L pressed after the number was typed
    };
    for (const Case& c : {Case{"typed", false}, Case{"typed, then Dup L", true}}) {
        SCOPED_TRACE(c.way);
        const int32_t typed = nextTicket();
        typeAhead(typed);
        if (c.dupLast) {
            // The copy is a new order of its own: the typed number goes.
            f.txtBCustRef->setText("ACME01");
            leave(f.txtBCustRef);
            userClick(f.cmdBDupLastOrd);
            EXPECT_EQ(notice(f), "Duplicated !");
            EXPECT_EQ(f.txtBTicket->text(), "");
        }
        const int32_t theirs = otherSaves();
        ASSERT_EQ(theirs, typed);
        const QStringList theirsStored = storedOrder(theirs);
        const long orders = count("So");
        if (!c.dupLast)
            modals.expectMsg(QStringLiteral("Ticket %1 holds another order, so this order was saved as a new ticket: Ticket %2 !")
                                 .arg(typed)
                                 .arg(typed + 1),
                             ui::vbOK, "Sales Orders", ui::vbInformation);
        int32_t mine = 0;
        if (c.dupLast) {
            userClick(f.cmdB[0]);
            mine = f.txtBTicket->text().toInt();
        } else {
            mine = takeOrder(f, "ACME01");
        }
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(mine, typed + 1);
        EXPECT_EQ(count("So"), orders + 1);
        EXPECT_EQ(storedOrder(theirs), theirsStored);
        EXPECT_EQ(text("SELECT CuRef FROM So WHERE SoNo = ?", {mine}), "ACME01");
    }

    // Clear on a form that loaded nothing: the other station's order is not retired.
    const int32_t typed = nextTicket();
    typeAhead(typed);
    const int32_t theirs = otherSaves();
    ASSERT_EQ(theirs, typed);
    const QStringList theirsStored = storedOrder(theirs);
    modals.expectMsg(QStringLiteral("Clear (delete) ticket %1 ?").arg(typed), ui::vbYes);
    modals.expectMsg(QStringLiteral("Ticket %1 is not the order on screen, so it was not cleared.").arg(typed), ui::vbOK, "Sales Orders");
    userClick(f.cmdB[7]);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(storedOrder(theirs), theirsStored);
    other->Close();
}

TEST_P(BillingFindTestBoth, ClearButtonRetiresTheTicketOnlyWhenConfirmed)
{
    frmBilling f;
    const int32_t ticket = takeOrder(f, "ACME01");
    const double balance = scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'").toDouble();
    {
        // No: the order, its balance and the form stay as they are.
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("Clear (delete) ticket %1 ?").arg(ticket), ui::vbNo, QString(),
                         ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        userClick(f.cmdB[7]);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_NE(text("SELECT Cleared FROM So WHERE SoNo = ?", {ticket}), "Y");
        EXPECT_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'").toDouble(), balance);
        EXPECT_EQ(f.txtBTicket->text(), QString::number(ticket));
        EXPECT_EQ(f.txtBCustRef->text(), "ACME01");
    }
    {
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("Clear (delete) ticket %1 ?").arg(ticket), ui::vbYes);
        userClick(f.cmdB[7]);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {ticket}), "Y");
    EXPECT_EQ(f.txtBTicket->text(), "");
    // The next new order takes the retired ticket.
    EXPECT_EQ(takeOrder(f, "HILLF01"), ticket);
}

TEST_P(BillingFindTestBoth, ExchangePreviousOrdersAndAddresses)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t first = takeOrder(f, "ACME01");
    userClick(f.cmdB[5]);
    const int32_t second = takeOrder(f, "ACME01");

    // Closing the picker with its close box picks nothing: the ticket on screen is never
    // taken as its own exchanged ticket.
    modals.expectForm("frmSO", [](QDialog* d) {
        d->close();
        return 0;
    });
    userClick(f.cmdBExchange);
    EXPECT_EQ(f.txtBExchSO->text(), "");
    modals.expectForm("frmSO", [&](QDialog* d) {
        auto* l = d->findChild<QTreeWidget*>("lvw");
        EXPECT_EQ(l->topLevelItemCount(), 1); // the ticket on screen left out
        d->findChild<QPushButton*>("cmdOK")->click();
        return 1;
    });
    userClick(f.cmdBExchange);
    EXPECT_EQ(f.txtBExchSO->text(), QString::number(first));

    // Previous orders: the first order reopened, the exchange chosen above discarded at Yes.
    modals.expectForm("frmSO", [&](QDialog* d) {
        auto* l = d->findChild<QTreeWidget*>("lvw");
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            if (l->topLevelItem(i)->text(0) == QString::number(first))
                l->setCurrentItem(l->topLevelItem(i));
        d->findChild<QPushButton*>("cmdOK")->click();
        return 1;
    });
    modals.expectMsg(QStringLiteral("Discard them and load ticket %1 ?").arg(first), ui::vbYes, "Corvane: Sales Orders");
    userClick(f.cmdBPrevOrd);
    EXPECT_EQ(f.txtBTicket->text(), QString::number(first));

    // A previous delivery address into the delivery fields.
    modals.expectForm("frmPrevAdr", [](QDialog* d) {
        d->findChild<QPushButton*>("cmdOK")->click();
        return 1;
    });
    f.txtDAddress1->setText("elsewhere");
    f.txtDPostCode->setText("");
    f.cmdDPrevAdr_Click(); // on the delivery tab, which opens with "Diff Del Adr" ticked
    EXPECT_EQ(f.txtDAddress1->text(), "4 Mill Row");
    EXPECT_EQ(f.txtDPostCode->text(), "NB3 8RJ");

    // Only the ticket on screen among the customer's orders: nothing to exchange.
    db().Execute("UPDATE So SET CuRef = 'OTHER' WHERE SoNo = ?", {second});
    userClick(f.cmdBExchange);
    EXPECT_EQ(notice(f), "Not Found !");
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(BillingFindTestBoth, AnExchangedTicketTypedIn)
{
    frmBilling f;
    ui::ScriptedModals modals;
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (301, 'ACME01', 2, 'NB1 1AA', 301)");
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (302, 'ACME01', 3, Null, 302)");
    struct Case {
        const char* typed;
        const char* deliveryPostcode;
        bool notFound;
        const char* skip; // txtBSkip afterwards
        const char* notice2;
    };
    const Case cases[] = {
        {"301", "NB1 1AA", false, "4yd", ""},
        {"301", "nb1 1aa", false, "4yd", "Exchange Delivery Address Different !"}, // exact comparison
        {"302", "NB9 9ZZ", false, "6yd", ""}, // no stored postcode never differs
        {"303", "", true, "old", ""},
        {"30x", "", false, "old", ""}, // no whole number: told so below, and nothing looked up
        {"", "", false, "old", ""},
    };
    auto* notice2 = f.findChild<QLabel*>("lblBNotice2");
    for (const Case& c : cases) {
        f.txtBSkip->setText("old");
        notice2->clear();
        f.txtDPostCode->setText(c.deliveryPostcode);
        f.txtBExchSO->setText(c.typed);
        if (c.notFound)
            modals.expectMsg("Sales Order NOT found!", ui::vbOK, QString(), ui::vbInformation);
        if (QLatin1String(c.typed) == QLatin1String("30x"))
            modals.expectMsg(NotAWholeExchangeTicket(), ui::vbOK, "Sales Orders", ui::vbExclamation);
        leave(f.txtBExchSO);
        EXPECT_EQ(f.txtBSkip->text(), c.skip) << c.typed;
        EXPECT_EQ(notice2->text(), c.notice2) << c.typed << " " << c.deliveryPostcode;
        EXPECT_EQ(f.txtBExchSO->text(), c.typed);
    }
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_TRUE(modals.allConsumed());
}

TEST_P(BillingFindTestBoth, AClickWhileASaveWaitsIsDropped)
{
    frmBilling f;
    const int32_t ticket = takeOrder(f, "ACME01");
    db().Execute("UPDATE [LOCK] SET iD = 'OTHER'");
    f.txtBContactName->setText("Second save");
    int dropped = 0;
    // While the save waits for the other station's lock: a second save, a ticket search and
    // a Cancel arrive; then the other station lets go.
    QTimer::singleShot(300, &f, [&] {
        f.cmdB_Click(0);
        f.cmdB_Click(5);
        f.txtBCompany->setText("");
        userClick(f.cmdBFTi);
        dropped = f.txtBTicket->text() == QString::number(ticket) ? 1 : 0;
        db().Execute("UPDATE [LOCK] SET iD = ''");
    });
    f.cmdB_Click(0);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(text("SELECT BContact FROM So WHERE SoNo = ?", {ticket}), "Second save");
    EXPECT_EQ(f.txtBTicket->text(), QString::number(ticket)); // Cancel did not run
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'"), 246);
    EXPECT_EQ(text("SELECT iD FROM [LOCK]"), "");
}

// An order saved with nothing changed, loaded and saved through the form twice, changes neither
// the order nor its customer: not a payment type stored as none (as a weighbridge entry or the
// payment update stores it) or as Not Known, not the texts its rows were written without, not
// their stamps. The customer's usual payment type follows only a type the user picks; a new
// order saved with the Payment box empty is stored Not Known, its new customer paying Cash.
TEST_P(BillingFindTestBoth, AnOrderSavedUnchangedChangesNeitherItNorItsCustomer)
{
    frmBilling f;
    ui::ScriptedModals modals;
    ASSERT_EQ(f.cboPType->currentText(), ""); // no default payment type
    const int32_t ticket = takeOrder(f, "NEWC1");
    ASSERT_GT(ticket, 0);
    auto pmtType = [&] { return int(number("SELECT PmtTypesNo FROM So WHERE SoNo = ?", {ticket})); };
    auto pymType = [&] { return int(number("SELECT PymType FROM Customers WHERE CuRef = 'NEWC1'")); };
    EXPECT_EQ(pmtType(), 10);
    EXPECT_EQ(pymType(), 1);

    auto order = [&] {
        return values("SELECT * FROM So WHERE SoNo = ?", {ticket}) + values("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY ItemNo", {ticket}) +
               values("SELECT * FROM So_Waste WHERE SoNo = ? ORDER BY LineNo", {ticket});
    };
    auto customer = [&] { return values("SELECT * FROM Customers WHERE CuRef = 'NEWC1'"); };
    auto load = [&] {
        userClick(f.cmdB[5]); // Cancel: an empty form
        f.txtBTicket->setText(QString::number(ticket));
        leave(f.txtBTicket);
    };
    auto save = [&] {
        userClick(f.cmdB[0]);
        EXPECT_EQ(notice(f), "Saved!");
    };
    struct Case {
        const char* what;
        int stored;
        const char* shown;
    };
    const Case cases[] = {{"stored with no payment type", 0, ""}, {"stored as Not Known", 10, "Not Known"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().Execute("UPDATE So SET PmtTypesNo = ?, Updated = NULL WHERE SoNo = ?", {c.stored, ticket});
        db().Execute("UPDATE Customers SET PymType = 1, Upd = '02/02/2024 14:05' WHERE CuRef = 'NEWC1'");
        emptyTextsToNull("So", "SoNo = ?", {ticket});
        emptyTextsToNull("Customers", "CuRef = 'NEWC1'");
        const QStringList storedOrder = order(), storedCustomer = customer();
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            load();
            EXPECT_EQ(f.cboPType->currentText(), c.shown);
            save();
            EXPECT_EQ(order(), storedOrder);
            EXPECT_EQ(customer(), storedCustomer);
        }
    }

    // A payment type the user picks is the order's and becomes the customer's usual one; saved
    // again unchanged, both stay.
    load();
    pick(f.cboPType, f.cboPType->findText("Card"));
    save();
    EXPECT_EQ(pmtType(), 3);
    EXPECT_EQ(pymType(), 3);
    const QStringList picked = order() + customer();
    load();
    save();
    EXPECT_EQ(order() + customer(), picked);
}

} // namespace
