// The order on screen of Sales Order Entry, driven as its user drives it: a Save writes only the
// order shown (never another station's order named in the ticket box, never a new order
// unasked), a load shows nothing of the order shown before, and every way of replacing the
// order asks once, only when another order is asked for.
#include "orders_fixture.h"

#include "core/flatlist.h"
#include "core/formkit.h"
#include "core/notice.h"
#include "core/orderrow.h"
#include "core/recordonscreen.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "core/ticketbox.h"
#include "db/db.h"
#include "sales/frmBilling.h"
#include "sales/loadorder.h"
#include "sales/orderscreen.h"
#include "sales/saveso.h"
#include "sales/schedule.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <utility>

using namespace sales;
using namespace testsupport;

namespace {

const QString kTitle = QStringLiteral("Corvane: Sales Orders");
const int kDiscardFlags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;

QString discard(const QString& load)
{
    return QStringLiteral("The changes to the order on screen are not saved !\r\nDiscard them and %1 ?").arg(load);
}

class SalesOnScreenTest : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        // The other station: a connection of its own, saving through the order save.
        other = db::Database::Open(co->cvPath());
        otherSettings = settings;
        otherSettings.station = QStringLiteral("STN2");
        mine = storedOrder(db(), settings, QStringLiteral("Ann Mine"));
        theirs = storedOrder(*other, otherSettings, QStringLiteral("Bob Theirs"));
    }
    void TearDown() override
    {
        other->Close();
        other.reset();
        OrdersTest::TearDown();
    }

    // An order for ACME01 stored by a station's order save: its ticket.
    static int32_t storedOrder(db::Database& d, const OrderSettings& s, const QString& contact)
    {
        OrderScreen o = newOrder(QStringLiteral("ACME01"));
        o.txtBContactName = contact;
        OrderState st;
        return SaveSO(d, s, o, st).ticket;
    }
    // Everything an order save may write.
    QStringList stored()
    {
        return values("SELECT * FROM So ORDER BY SoNo") + values("SELECT * FROM SOItems ORDER BY id") +
               values("SELECT * FROM SO_Waste ORDER BY SoNo, LineNo") + values("SELECT CuRef, Bal, LastSO, Upd FROM Customers ORDER BY CuRef");
    }
    QString contactOf(int32_t ticket) { return text("SELECT BContact FROM So WHERE SoNo = ?", {ticket}); }

    // The form shown as the active window; it deletes itself once closed.
    static QPointer<frmBilling> openForm()
    {
        QPointer<frmBilling> f = new frmBilling;
        showActive(f);
        return f;
    }
    // The form closed without a question, and gone.
    static void closeForm(QPointer<frmBilling>& f)
    {
        if (f) {
            f->onScreen->RememberValues();
            f->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete f.data();
    }
    // A ticket typed into the box, and the box left with Tab.
    static void typeTicket(frmBilling& f, const QString& ticket)
    {
        retype(f.txtBTicket, ticket);
        pressKey(Qt::Key_Tab);
    }
    // Text typed at the end of the contact name.
    static void typeContact(frmBilling& f, const QString& more)
    {
        focusOn(f.txtBContactName);
        f.txtBContactName->end(false);
        typeKeys(more);
    }

    std::shared_ptr<db::Database> other;
    OrderSettings otherSettings;
    int32_t mine = 0; // this station's order
    int32_t theirs = 0; // the other station's order
};

using SalesOnScreenTestBoth = testsupport::OnBothBackends<SalesOnScreenTest>;
CV_BOTH_BACKENDS(SalesOnScreenTestBoth);

// The order loaded is changed, a ticket typed over it in the ticket box, and the order saved by
// F10 or Alt+V from the box, the Save button, or the close box's Yes: only the order shown is
// written, another station's order never, and a new order only when the user says so.
TEST_P(SalesOnScreenTestBoth, ASaveWritesOnlyTheOrderOnScreen)
{
    ASSERT_GT(mine, 0);
    ASSERT_GT(theirs, 0);
    enum class How { F10, AltV, SaveClicked, AltI, CloseBox };
    enum class Written { Mine, Nothing, NewOrder };
    struct Case {
        const char* name;
        QString key; // typed over the order's number
        How how;
        std::vector<std::pair<QString, int>> boxes;
        Written written;
        bool closes = false;
    };
    const QString theirsKey = QString::number(theirs);
    const QString holdsAnother = QStringLiteral("Ticket %1 holds another order, so the order on screen was not saved.").arg(theirs);
    const QString holdsNone = QStringLiteral("Ticket 999 holds no order !\r\nSave the order on screen as a new order ?");
    const QString saveFirst = QStringLiteral("The changes to the order on screen are not saved !\r\nSave them first ?");
    const Case cases[] = {
        {"its own number typed again, F10", QString::number(mine), How::F10, {}, Written::Mine},
        {"another station's order, F10", theirsKey, How::F10, {{holdsAnother, ui::vbOK}}, Written::Nothing},
        // Nothing of the click acts on the order the box names: its note is not printed.
        {"another station's order, Alt+I: Delivery (save and print)", theirsKey, How::AltI, {{holdsAnother, ui::vbOK}},
         Written::Nothing},
        {"another station's order, Alt+V from the box", theirsKey, How::AltV, {{holdsAnother, ui::vbOK}}, Written::Nothing},
        {"another station's order, Save clicked: asked at the box, Yes", theirsKey, How::SaveClicked,
         {{discard("load ticket " + theirsKey), ui::vbYes}}, Written::Nothing},
        {"a number nothing holds, F10, No", "999", How::F10, {{holdsNone, ui::vbNo}}, Written::Nothing},
        {"a number nothing holds, F10, Yes", "999", How::F10, {{holdsNone, ui::vbYes}}, Written::NewOrder},
        {"a number nothing holds, Save clicked, No", "999", How::SaveClicked, {{holdsNone, ui::vbNo}}, Written::Nothing},
        {"the box emptied, F10, Yes", "", How::F10,
         {{"No ticket is given !\r\nSave the order on screen as a new order ?", ui::vbYes}}, Written::NewOrder},
        {"another station's order, the close box, Yes", theirsKey, How::CloseBox,
         {{saveFirst, ui::vbYes}, {holdsAnother, ui::vbOK}}, Written::Nothing},
        {"its own number, the close box, Yes", QString::number(mine), How::CloseBox, {{saveFirst, ui::vbYes}}, Written::Mine, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE So SET BContact = 'Ann Mine' WHERE SoNo = ?", {mine});
        db().Execute("DELETE FROM So WHERE SoNo > ?", {std::max(mine, theirs)});
        const QStringList theirsBefore = values("SELECT * FROM So WHERE SoNo = ?", {theirs});
        const long orders = count("So");
        QPointer<frmBilling> f = openForm();
        {
            ui::ScriptedModals none;
            typeTicket(*f, QString::number(mine));
            ASSERT_EQ(f->txtBContactName->text(), "Ann Mine");
            typeContact(*f, " Jr");
            retype(f->txtBTicket, c.key);
            ASSERT_TRUE(none.ok()) << none.report().toStdString();
        }
        ui::ScriptedModals modals;
        for (const auto& [text, answer] : c.boxes)
            modals.expectMsg(text, answer, kTitle);
        switch (c.how) {
        case How::F10:
            pressKey(Qt::Key_F10);
            break;
        case How::AltV:
            pressKey(Qt::Key_V, Qt::AltModifier);
            break;
        case How::SaveClicked:
            clickOn(f->cmdB[0]);
            break;
        case How::AltI:
            pressKey(Qt::Key_I, Qt::AltModifier);
            break;
        case How::CloseBox:
            f->close();
            break;
        }
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(values("SELECT * FROM So WHERE SoNo = ?", {theirs}), theirsBefore);
        EXPECT_EQ(contactOf(mine), c.written == Written::Mine ? "Ann Mine Jr" : "Ann Mine");
        EXPECT_EQ(count("So"), orders + (c.written == Written::NewOrder ? 1 : 0));
        if (c.written == Written::NewOrder) {
            EXPECT_EQ(count("So", "BContact = 'Ann Mine Jr'"), 1);
        }
        EXPECT_EQ(f && f->isVisible(), !c.closes);
        closeForm(f);
    }
}

// The order loaded, typed over (its contact, or a paid amount), another station's save of it
// meanwhile, then Save, the close question's Yes or the payment's Update: the refusal asks with No
// as its default, so Enter keeps the typing (and the form) and writes nothing; Yes shows the order
// as stored.
TEST_P(SalesOnScreenTestBoth, TheStaleSaveQuestionKeepsTheTypingAtEnter)
{
    enum class How { Save, Closing, UpdatePayment };
    const struct {
        const char* name;
        How how;
        int answer;
    } cases[] = {
        {"Save, Enter", How::Save, ui::vbNo},
        {"Save, Yes", How::Save, ui::vbYes},
        {"the close question's Yes, Enter", How::Closing, ui::vbNo},
        {"the close question's Yes, Yes", How::Closing, ui::vbYes},
        {"Update, Enter", How::UpdatePayment, ui::vbNo},
        {"Update, Yes", How::UpdatePayment, ui::vbYes},
    };
    const QString company = text("SELECT BName FROM So WHERE SoNo = ?", {mine});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE So SET BName = ? WHERE SoNo = ?", {company, mine});
        QPointer<frmBilling> f = openForm();
        QLineEdit* typedBox = c.how == How::UpdatePayment ? f->txtPPaidAmount : f->txtBContactName;
        {
            ui::ScriptedModals none;
            typeTicket(*f, QString::number(mine));
            ASSERT_EQ(f->txtBCompany->text(), company);
            if (c.how != How::UpdatePayment) {
                typeContact(*f, " Jr");
            } else {
                f->sstBilling->setCurrentIndex(3);
                retype(f->txtPPaidAmount, "10.00");
            }
            ASSERT_TRUE(none.ok()) << none.report().toStdString();
        }
        const QString typed = typedBox->text();
        other->Execute("UPDATE So SET BName = 'Changed There' WHERE SoNo = ?", {mine});
        const QStringList before = stored();
        ui::ScriptedModals modals;
        if (c.how == How::Closing)
            modals.expectMsg(QStringLiteral("The changes to the order on screen are not saved !\r\nSave them first ?"), ui::vbYes, kTitle);
        modals.expectMsg(core::ChangedElsewhereMessage(QStringLiteral("Ticket %1").arg(mine)), c.answer, kTitle,
                         ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        if (c.how == How::Closing)
            f->close();
        else
            clickOn(c.how == How::Save ? f->cmdB[0] : f->cmdUpdPymt);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(stored(), before);
        ASSERT_FALSE(f.isNull());
        EXPECT_TRUE(f->isVisible());
        if (c.answer == ui::vbNo) {
            EXPECT_EQ(typedBox->text(), typed);
            EXPECT_EQ(f->txtBCompany->text(), company);
        } else {
            EXPECT_NE(typedBox->text(), typed);
            EXPECT_EQ(f->txtBCompany->text(), "Changed There");
            EXPECT_FALSE(f->onScreen->Changed());
        }
        closeForm(f);
    }
}

// A paid amount typed and stored by the payment's Update is stored as shown: Close asks nothing
// more, unless something else was typed too.
TEST_P(SalesOnScreenTestBoth, WhatTheUpdateStoredIsNoTyping)
{
    for (const bool contactTyped : {false, true}) {
        SCOPED_TRACE(contactTyped ? "the contact typed too" : "only the paid amount typed");
        QPointer<frmBilling> f = openForm();
        ui::ScriptedModals modals;
        typeTicket(*f, QString::number(mine));
        if (contactTyped)
            typeContact(*f, " Jr");
        f->sstBilling->setCurrentIndex(3);
        retype(f->txtPPaidAmount, "10.00");
        clickOn(f->cmdUpdPymt);
        ASSERT_TRUE(modals.ok()) << modals.report().toStdString();
        EXPECT_DOUBLE_EQ(scalar("SELECT PaidAmt FROM So WHERE SoNo = ?", {mine}).toDouble(), 10.0);
        if (contactTyped)
            modals.expectMsg(QStringLiteral("The changes to the order on screen are not saved !\r\nSave them first ?"), ui::vbNo, kTitle);
        f->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_TRUE(f.isNull() || !f->isVisible());
        EXPECT_EQ(contactOf(mine), "Ann Mine");
        closeForm(f);
        db().Execute("UPDATE So SET PaidAmt = 0 WHERE SoNo = ?", {mine});
    }
}

// The order routines themselves write only the order the form loaded: a save, a payment update
// or a clear whose ticket box names another ticket writes nothing, whoever calls it.
TEST_P(SalesOnScreenTestBoth, TheRoutinesWriteOnlyTheOrderLoaded)
{
    struct Case {
        const char* routine;
        int32_t box;
        QString told;
    };
    const QString notShown = QStringLiteral("The ticket box does not name the order on screen (ticket %1), so it was not saved.").arg(mine);
    const Case cases[] = {
        {"save", theirs, core::TicketHoldsAnotherOrder(theirs)},
        {"save", 999, notShown},
        {"payment update", theirs, core::TicketHoldsAnotherOrder(theirs)},
        {"clear ticket", theirs, QStringLiteral("Ticket %1 is not the order on screen, so it was not cleared.").arg(theirs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.routine) + " " + std::to_string(c.box));
        const QStringList before = stored();
        OrderScreen s;
        OrderState st;
        ASSERT_TRUE(LoadOrder(db(), settings, s, st, mine).found);
        s.txtBContactName = QStringLiteral("Not to be written");
        s.txtPPaidAmount = 100.00;
        s.txtBTicket = c.box;
        QString told;
        const QString routine = c.routine;
        try {
            if (routine == "save") {
                SaveSO(db(), settings, s, st);
            } else if (routine == "payment update") {
                cmdUpdPymt_Click(db(), settings, s, st);
            } else {
                QString refusal;
                EXPECT_FALSE(ClearTicket(db(), settings, s, st, &refusal));
                told = refusal;
            }
        } catch (const core::Refused& refused) {
            told = refused.notice().text;
        }
        EXPECT_TRUE(told.startsWith(c.told)) << told.toStdString();
        EXPECT_EQ(stored(), before);
    }
}

// An order loaded shows nothing of the order shown before it: not the second waste line's
// description in its tooltip (the help line shows it), not the hazard mark of a waste picked from
// the search list, not the colour the paid amount took when Paid was unticked.
TEST_P(SalesOnScreenTestBoth, ALoadShowsNothingOfTheOrderBefore)
{
    OrderScreen withWaste = newOrder(QStringLiteral("ACME01"));
    withWaste.txtBContactName = QStringLiteral("Waste Two");
    withWaste.cboSW[1] = QStringLiteral("170101");
    withWaste.wasteDesc[1] = QStringLiteral("Broken concrete from the yard");
    withWaste.chkPPaid = true;
    withWaste.txtPPaidAmount = 246.00;
    OrderState st;
    const int32_t waste = SaveSO(db(), settings, withWaste, st).ticket;
    ASSERT_GT(waste, 0);

    QPointer<frmBilling> f = openForm();
    ui::ScriptedModals modals;
    typeTicket(*f, QString::number(waste));
    ASSERT_EQ(f->txtBContactName->text(), "Waste Two");
    EXPECT_EQ(f->cboSW[1]->toolTip(), " Broken concrete from the yard ");
    // Asbestos picked from the waste search, onto the third line; Paid unticked.
    pressKey(Qt::Key_S, Qt::AltModifier);
    focusOn(f->txtSWFind);
    typeKeys("asbestos");
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->lvwFind->isVisible() && f->lvwFind->topLevelItemCount() > 0; }, 3000));
    clickLine(f->lvwFind, 0);
    EXPECT_EQ(f->cboSW[2]->currentText(), "170605");
    EXPECT_FALSE(f->lblHazWaste->isHidden());
    pressKey(Qt::Key_P, Qt::AltModifier);
    clickOn(f->chkPPaid);
    ASSERT_FALSE(f->chkPPaid->isChecked());
    ASSERT_NE(f->txtPPaidAmount->palette().color(QPalette::Base), QColor(Qt::white));

    // Another order, without a second waste line, loaded over them.
    modals.expectMsg(discard(QStringLiteral("load ticket %1").arg(mine)), ui::vbYes, kTitle);
    typeTicket(*f, QString::number(mine));
    ASSERT_EQ(f->txtBContactName->text(), "Ann Mine");
    EXPECT_TRUE(f->lblHazWaste->isHidden());
    EXPECT_EQ(f->txtPPaidAmount->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(f->cboSW[1]->toolTip(), "Waste 2");
    pressKey(Qt::Key_S, Qt::AltModifier);
    focusOn(f->cboSW[1]);
    EXPECT_EQ(f->lblFieldHelp->text(), "Waste 2");
    EXPECT_EQ(f->txtWDesc->toolTip(), "Mixed construction and demolition wastes");
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    closeForm(f);
}

// Each way of putting another order on screen, or emptying it, asks once when typing would go,
// and only then; the order on screen asked for again asks nothing and reads nothing again.
TEST_P(SalesOnScreenTestBoth, ReplacingTheOrderAsksOnceOnlyForAnother)
{
    const QString theirsKey = QString::number(theirs);
    // The ticket finder lists both ACME01 orders; the one of that number is chosen.
    auto pickFound = [](int32_t ticket) {
        return [ticket](QDialog* d) {
            auto* l = d->findChild<core::FlatList*>("lvw");
            for (int i = 0; i < l->rowCount(); ++i)
                if (l->text(i, 2) == QString::number(ticket))
                    l->setCurrentRow(i);
            d->findChild<QPushButton*>("cmdOK")->click();
            return 1;
        };
    };
    auto pickPrevious = [](int32_t ticket) {
        return [ticket](QDialog* d) {
            auto* l = d->findChild<QTreeWidget*>("lvw");
            for (int i = 0; i < l->topLevelItemCount(); ++i)
                if (l->topLevelItem(i)->text(0) == QString::number(ticket))
                    l->setCurrentItem(l->topLevelItem(i));
            d->findChild<QPushButton*>("cmdOK")->click();
            return 1;
        };
    };
    struct Case {
        const char* name;
        bool newOrder; // the form as it opens, a new order, with only what `typed` types
        std::function<void(frmBilling&)> typed;
        std::function<void(frmBilling&)> way;
        QString question; // "" for none
        int answer;
        QString contact; // what the contact box shows after
        QString box; // what the ticket box shows after
        QString mineStored; // the contact stored for this station's order after
        QString picker = QString(); // the picker the way opens, answered by `pick`
        std::function<int(QDialog*)> pick = {};
    };
    const auto edit = [](frmBilling& f) { typeContact(f, " Jr"); };
    const QString mineKey = QString::number(mine);
    const QString mineShown = QStringLiteral("Ann Mine Jr");
    const Case cases[] = {
        {"its own number, the box left with Tab", false, edit, [&](frmBilling& f) { typeTicket(f, mineKey); }, "", 0,
         mineShown, mineKey, "Ann Mine"},
        {"the box clicked into, then Save clicked", false, edit,
         [](frmBilling& f) {
             clickOn(f.txtBTicket);
             clickOn(f.cmdB[0]);
         },
         "", 0, mineShown, mineKey, mineShown},
        {"another number, Tab, No", false, edit, [&](frmBilling& f) { typeTicket(f, theirsKey); },
         discard("load ticket " + theirsKey), ui::vbNo, mineShown, mineKey, "Ann Mine"},
        {"another number, Tab, Yes", false, edit, [&](frmBilling& f) { typeTicket(f, theirsKey); },
         discard("load ticket " + theirsKey), ui::vbYes, "Bob Theirs", theirsKey, "Ann Mine"},
        {"another number, nothing typed", false, nullptr, [&](frmBilling& f) { typeTicket(f, theirsKey); }, "", 0,
         "Bob Theirs", theirsKey, "Ann Mine"},
        {"another number, the focus gone to another window", false, edit,
         [&](frmBilling& f) {
             retype(f.txtBTicket, theirsKey);
             switchToAnotherWindow();
             showActive(&f);
         },
         "", 0, mineShown, theirsKey, "Ann Mine"},
        {"F Ticket, another order picked, No", false, edit,
         [](frmBilling& f) { clickOn(f.cmdBFTi); }, discard("load ticket " + theirsKey), ui::vbNo, mineShown, mineKey, "Ann Mine",
         "frmFindSO", pickFound(theirs)},
        {"F Ticket, the order on screen picked", false, edit,
         [](frmBilling& f) { clickOn(f.cmdBFTi); }, "", 0, mineShown, mineKey, "Ann Mine", "frmFindSO", pickFound(mine)},
        {"Previous orders, another picked, Yes", false, edit,
         [](frmBilling& f) { clickOn(f.cmdBPrevOrd); }, discard("load ticket " + theirsKey), ui::vbYes, "Bob Theirs", theirsKey,
         "Ann Mine", "frmSO", pickPrevious(theirs)},
        {"Dup L, No", false, edit, [](frmBilling& f) { clickOn(f.cmdBDupLastOrd); },
         discard("duplicate the last order of ACME01"), ui::vbNo, mineShown, mineKey, "Ann Mine"},
        {"Cancel clicked, No", false, edit, [](frmBilling& f) { clickOn(f.cmdB[5]); }, discard("start a new order"),
         ui::vbNo, mineShown, mineKey, "Ann Mine"},
        {"Esc in a field, Yes", false, edit,
         [](frmBilling& f) {
             focusOn(f.txtBCompany);
             pressKey(Qt::Key_Escape);
         },
         discard("start a new order"), ui::vbYes, "", "", "Ann Mine"},
        {"Cancel clicked, nothing typed", false, nullptr, [](frmBilling& f) { clickOn(f.cmdB[5]); }, "", 0, "", "",
         "Ann Mine"},
        // On a new order the text a finder searches by is the search, not the order's.
        {"a new order: a contact typed, then F Ticket", true,
         [](frmBilling& f) {
             focusOn(f.txtBContactName);
             typeKeys("Bob");
         },
         [](frmBilling& f) { clickOn(f.cmdBFTi); }, "", 0, "Bob Theirs", theirsKey, "Ann Mine"},
        {"a new order: a contact and a fax typed, then F Ticket, No", true,
         [](frmBilling& f) {
             focusOn(f.txtBContactName);
             typeKeys("Bob");
             focusOn(f.txtBFax);
             typeKeys("0113");
         },
         [](frmBilling& f) { clickOn(f.cmdBFTi); }, discard("load ticket " + theirsKey), ui::vbNo, "Bob", "", "Ann Mine"},
        // A customer found onto a new order is the new order as shown.
        {"a new order: the customer found, then a previous order picked", true,
         [](frmBilling& f) {
             retype(f.txtBCustRef, "ACME01");
             pressKey(Qt::Key_Tab);
         },
         [](frmBilling& f) { clickOn(f.cmdBPrevOrd); }, "", 0, "Bob Theirs", theirsKey, "Ann Mine", "frmSO", pickPrevious(theirs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE So SET BContact = 'Ann Mine' WHERE SoNo = ?", {mine});
        QPointer<frmBilling> f = openForm();
        {
            ui::ScriptedModals none;
            if (!c.newOrder)
                typeTicket(*f, mineKey);
            if (c.typed)
                c.typed(*f);
            ASSERT_TRUE(none.ok()) << none.report().toStdString();
        }
        ui::ScriptedModals modals;
        if (!c.picker.isEmpty())
            modals.expectForm(c.picker, c.pick);
        if (!c.question.isEmpty())
            modals.expectMsg(c.question, c.answer, kTitle, kDiscardFlags);
        c.way(*f);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(f->txtBContactName->text(), c.contact);
        EXPECT_EQ(f->txtBTicket->text(), c.box);
        EXPECT_EQ(contactOf(mine), c.mineStored);
        EXPECT_EQ(contactOf(theirs), "Bob Theirs");
        closeForm(f);
    }
}

} // namespace

// The exchange box reads the exchanged ticket by the ticket boxes' one rule: text that names no
// ticket is told when the box is left, and Save (F10, or a button that saves and prints) says so
// and stores nothing, where "1,2" was stored as ticket 12 even after "Sales Order NOT found!";
// "1,000" names ticket 1000 and a plain number its ticket, as before.
TEST_P(SalesOnScreenTestBoth, TheExchangeBoxNamesATicketByAWholeNumberOrNone)
{
    // Orders a loose reading of the texts would name.
    for (int32_t n : {7, 10, 12, 1000})
        db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (?, 'ACME01', 3, 'NB1 1AA', 1)", {n});
    const QString refusal = NotAWholeExchangeTicket();
    struct Case {
        QString typed;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key; // F10 saves; Alt+I saves and prints the delivery note
    };
    const Case cases[] = {
        {QStringLiteral("1,2"), Qt::NoModifier, Qt::Key_F10},
        {QStringLiteral("1e1"), Qt::NoModifier, Qt::Key_F10},
        {QStringLiteral("1 2"), Qt::NoModifier, Qt::Key_F10},
        {QStringLiteral("7 OR 1=1"), Qt::NoModifier, Qt::Key_F10},
        {QStringLiteral("7; DROP TABLE So"), Qt::NoModifier, Qt::Key_F10},
        {QStringLiteral("7") + QChar(0xa0), Qt::NoModifier, Qt::Key_F10},
        {QStringLiteral("7.5"), Qt::NoModifier, Qt::Key_F10},
        {QStringLiteral("1,2"), Qt::AltModifier, Qt::Key_I},
    };
    const QStringList before = stored();
    QPointer<frmBilling> f = openForm();
    typeTicket(*f, QString::number(mine));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.key == Qt::Key_I ? ", Alt+I" : ", F10"));
        {
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Sales Orders"), ui::vbExclamation);
            retype(f->txtBExchSO, c.typed);
            focusOn(f->txtBContactName);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        {
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Sales Orders"), ui::vbExclamation);
            pressKey(c.key, c.modifiers);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(f->txtBExchSO->text(), c.typed) << "the typing stays to be put right";
    }
    // A whole number, with thousands separators in their places or plain: its ticket.
    for (const auto& [typed, ticket] : {std::pair{"1,000", 1000}, std::pair{"7", 7}}) {
        SCOPED_TRACE(typed);
        ui::ScriptedModals none;
        retype(f->txtBExchSO, QString::fromLatin1(typed));
        focusOn(f->txtBContactName);
        EXPECT_FALSE(f->txtBSkip->text().isEmpty()) << "the exchanged order's skip";
        pressKey(Qt::Key_F10);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(scalar("SELECT Exch FROM So WHERE SoNo = ?", {mine}).toLong(), ticket);
    }
    closeForm(f);
}

// A reference or code typed with an invisible or full-width character into Sales Order Entry (a
// product code, a waste code, the tare weight, the disposal site): leaving the box says so, Save
// says so and stores nothing, and the order save itself refuses it, the customer's reference too.
TEST_P(SalesOnScreenTestBoth, LookAlikeReferencesAndCodesAreRefused)
{
    const auto& texts = testsupport::LookAlikes();
    using Set = std::function<void(OrderScreen&, const QString&)>;
    const struct {
        const char* box; // "" for no box of the form tried
        const char* caption;
        const char* plain;
        Set set;
    } boxes[] = {
        {"cboPCd_0", "Product Code", "S1", [](OrderScreen& o, const QString& t) { o.priceLines[0].code = t; }},
        {"cboSW_0", "Waste Code", "170504", [](OrderScreen& o, const QString& t) { o.cboSW[0] = t; }},
        {"cboTareW", "Tare Weight", "SKIP8", [](OrderScreen& o, const QString& t) { o.cboTareW = t; }},
        {"cboSDispSite", "Disposal Site", "Westfield", [](OrderScreen& o, const QString& t) { o.cboSDispSite = t; }},
        {"", "Customer Reference", "ACME01", [](OrderScreen& o, const QString& t) { o.txtBCustRef = t; }},
    };
    const QStringList before = stored();
    for (const auto& b : boxes) {
        const QString refusal = core::LookAlikeRefusal(QString::fromLatin1(b.caption));
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(b.caption) + ": " + t.name);
            const QString typed = t.make(QString::fromLatin1(b.plain));
            if (*b.box) {
                QPointer<frmBilling> f = openForm();
                typeTicket(*f, QString::number(mine));
                auto* box = f->findChild<QWidget*>(QString::fromLatin1(b.box));
                ASSERT_NE(box, nullptr);
                // The page of the form that holds it, shown as the user shows it.
                for (QWidget* w = box; w; w = w->parentWidget())
                    if (const int page = f->sstBilling->indexOf(w); page >= 0)
                        f->sstBilling->setCurrentIndex(page);
                {
                    ui::ScriptedModals modals;
                    modals.expectMsg(refusal, ui::vbOK, kTitle, ui::vbExclamation);
                    retype(box, typed);
                    focusOn(f->txtBContactName);
                    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
                }
                {
                    ui::ScriptedModals modals;
                    modals.expectMsg(refusal, ui::vbOK, kTitle, ui::vbExclamation);
                    pressKey(Qt::Key_F10);
                    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
                }
                EXPECT_EQ(stored(), before);
                closeForm(f);
            }
            // The order save refuses it, for a new order as for one loaded.
            for (const bool isNew : {true, false}) {
                OrderScreen o = newOrder(QStringLiteral("ACME01"));
                OrderState st;
                if (!isNew) {
                    ASSERT_TRUE(LoadOrder(db(), settings, o, st, mine).found);
                }
                b.set(o, typed);
                EXPECT_THROW(SaveSO(db(), settings, o, st), core::Refused);
            }
            EXPECT_EQ(stored(), before);
        }
    }
}
