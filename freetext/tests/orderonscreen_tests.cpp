// The order on the free-text form as the user drives it: a Save (F10, the button's shortcut, the
// close question's Yes) writes only the order on screen, whatever the ticket box names by then; a
// load shows the order loaded and nothing of the one before; every way of replacing the order
// asks once, and only when another order (or none) is asked for. Real focus changes, keys typed
// one by one, shortcuts pressed where the focus is.
#include "freetext/frmBFreeTxt.h"
#include "freetext/tests/freetext_fixture.h"

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace freetext;
using namespace testsupport;

namespace {

const QString kTitle = QStringLiteral("Corvane: Sales Orders (Free Text)");
const int kAsk = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;

class FreeTextOnScreenTest : public FreeTextTest {
protected:
    void SetUp() override
    {
        FreeTextTest::SetUp();
        core::gLoginRequired = false;
        core::gUserRights = QString(17, QLatin1Char('a')) + QLatin1Char('A'); // right 18: Clear
        // Save (and clear); Cancel; Close.
        define(0, "Sa&ve;;0;0;1;0;0;0;0");
        define(5, "C&ancel;;0;1;0;0;0;0;0");
        define(6, "C&lose;;1;0;0;0;0;0;0");
    }
    void TearDown() override
    {
        core::gUserRights.clear();
        FreeTextTest::TearDown();
    }
    static void define(int n, const char* value)
    {
        core::SetOpt(QStringLiteral("#Global"), QStringLiteral("B%1_Cfg").arg(n), QString::fromLatin1(value));
    }
    // A stored order: the customer's, with its description.
    int32_t stored(const QString& cuRef, const QString& desc)
    {
        FreeTextScreen s = newFreeText(cuRef);
        s.txtPDesc = desc;
        FreeTextState st;
        // A customer on file already is the one loaded.
        st.newCustomer = count(QStringLiteral("Customers"), QStringLiteral("CuRef = ?"), {cuRef}) == 0;
        s.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = ?", {cuRef});
        return save(s, st);
    }
    // Every order, price line and customer as stored.
    QStringList storedOrders()
    {
        return values("SELECT * FROM So ORDER BY SoNo") + values("SELECT * FROM SOItems ORDER BY id") +
               values("SELECT * FROM Customers ORDER BY CuRef");
    }
    QStringList orderRows(int32_t ticket)
    {
        return values("SELECT * FROM So WHERE SoNo = ?", {ticket}) + values("SELECT * FROM SOItems WHERE SoNo = ?", {ticket});
    }
    // The ticket typed into the box and the box left with Tab, nothing asked.
    static void load(frmBFreeTxt& f, int32_t ticket)
    {
        ui::ScriptedModals none;
        retype(f.txtBTicket, QString::number(ticket));
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        ASSERT_EQ(f.txtBTicket->text(), QString::number(ticket));
    }
    // The user's change to the description.
    static void changeDescription(frmBFreeTxt& f)
    {
        f.sstBilling->setCurrentIndex(1);
        focusOn(f.txtPDesc);
        f.txtPDesc->moveCursor(QTextCursor::End);
        typeKeys(QStringLiteral(" more"));
        f.sstBilling->setCurrentIndex(0);
    }
};

using FreeTextOnScreenTestBoth = testsupport::OnBothBackends<FreeTextOnScreenTest>;
CV_BOTH_BACKENDS(FreeTextOnScreenTestBoth);

// Order A loaded and its description changed, then the ticket box retyped and saved from it (F10,
// the Save button's shortcut) or on closing (Yes): its own ticket saves A; another order's, of any
// kind, is refused as holding another order and changes nothing, never the "changed by another
// station" question of an order not loaded; a ticket nothing holds, or none, is saved as a new
// order only at a Yes to a question that says so.
TEST_P(FreeTextOnScreenTestBoth, ASaveWritesOnlyTheOrderOnScreen)
{
    const int32_t a = stored(QStringLiteral("FT01"), QStringLiteral("Sand, 2 bulk bags"));
    const int32_t b = stored(QStringLiteral("FT02"), QStringLiteral("Gravel, 1 bag"));
    const int32_t skipOrder = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 5, QStringLiteral(" "));
    const int32_t free = skipOrder + 50;
    enum class How { F10,
                     Shortcut,
                     Closing };
    enum class Saved { IntoA,
                       Nothing,
                       New };
    const QString holds = QStringLiteral("Ticket %1 holds another order, so the order on screen was not saved.");
    const QString noOrder = QStringLiteral("Ticket %1 holds no order !\r\nSave the order on screen as a new order ?").arg(free);
    const QString noTicket = QStringLiteral("No ticket is given !\r\nSave the order on screen as a new order ?");
    struct Case {
        const char* name;
        QString typed;
        How how;
        QString told; // "" for nothing
        int answer;
        Saved saved;
    };
    const Case cases[] = {
        {"its own ticket, F10", QString::number(a), How::F10, "", 0, Saved::IntoA},
        {"its own ticket with blanks, the shortcut", QStringLiteral(" %1 ").arg(a), How::Shortcut, "", 0, Saved::IntoA},
        {"another free-text order, F10", QString::number(b), How::F10, holds.arg(b), ui::vbOK, Saved::Nothing},
        {"another free-text order, the shortcut", QString::number(b), How::Shortcut, holds.arg(b), ui::vbOK, Saved::Nothing},
        {"a skip-hire order, F10", QString::number(skipOrder), How::F10, holds.arg(skipOrder), ui::vbOK, Saved::Nothing},
        {"a ticket nothing holds, No", QString::number(free), How::F10, noOrder, ui::vbNo, Saved::Nothing},
        {"a ticket nothing holds, Yes", QString::number(free), How::F10, noOrder, ui::vbYes, Saved::New},
        {"no ticket, Yes", QString(), How::Shortcut, noTicket, ui::vbYes, Saved::New},
        {"another order, closing", QString::number(b), How::Closing, holds.arg(b), ui::vbOK, Saved::Nothing},
        {"a ticket nothing holds, closing, Yes", QString::number(free), How::Closing, noOrder, ui::vbYes, Saved::New},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = storedOrders();
        const QStringList orderA = orderRows(a);
        const long orders = count("So");
        const double owed = balance("FT01");
        QPointer<frmBFreeTxt> f = new frmBFreeTxt; // closed, it deletes itself
        showActive(f);
        load(*f, a);
        changeDescription(*f);
        retype(f->txtBTicket, c.typed);
        {
            ui::ScriptedModals modals;
            if (c.how == How::Closing)
                modals.expectMsg(QStringLiteral("The changes to the order on screen are not saved !\r\nSave them first ?"), ui::vbYes,
                                 kTitle);
            if (!c.told.isEmpty())
                modals.expectMsg(c.told, c.answer, kTitle, c.answer == ui::vbOK ? ui::vbExclamation : kAsk);
            if (c.how == How::F10)
                pressKey(Qt::Key_F10);
            else if (c.how == How::Shortcut)
                pressKey(Qt::Key_V, Qt::AltModifier);
            else
                f->close();
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        switch (c.saved) {
        case Saved::IntoA:
            EXPECT_EQ(count("So"), orders);
            EXPECT_EQ(text("SELECT Description FROM SOItems WHERE SoNo = ?", {a}), "Sand, 2 bulk bags more");
            EXPECT_EQ(balance("FT01"), owed);
            break;
        case Saved::Nothing:
            EXPECT_EQ(storedOrders(), before);
            ASSERT_FALSE(f.isNull());
            EXPECT_EQ(f->txtPDesc->toPlainText(), "Sand, 2 bulk bags more"); // the typing stays
            EXPECT_EQ(f->txtBTicket->text(), c.typed);
            break;
        case Saved::New: {
            EXPECT_EQ(count("So"), orders + 1);
            EXPECT_EQ(orderRows(a), orderA); // the order loaded is left as stored
            const int32_t made = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
            EXPECT_NE(made, a);
            EXPECT_EQ(text("SELECT Description FROM SOItems WHERE SoNo = ?", {made}), "Sand, 2 bulk bags more");
            EXPECT_EQ(balance("FT01"), owed + 120.0); // a second order is owed for
            break;
        }
        }
        delete f.data();
        // The next case starts from A as first stored.
        db().Execute("DELETE FROM SOItems WHERE SoNo > ?", {skipOrder});
        db().Execute("DELETE FROM So WHERE SoNo > ?", {skipOrder});
        db().Execute("UPDATE SOItems SET Description = 'Sand, 2 bulk bags' WHERE SoNo = ?", {a});
        db().Execute("UPDATE Customers SET Bal = 120 WHERE CuRef = 'FT01'");
    }
}

// Order A loaded, its description typed over, and another station's save of it meanwhile: F10 asks
// with No as the default, so Enter keeps the typing and writes nothing; Yes shows the order as
// stored.
TEST_P(FreeTextOnScreenTestBoth, TheStaleSaveQuestionKeepsTheTypingAtEnter)
{
    const int32_t a = stored(QStringLiteral("FT01"), QStringLiteral("Sand, 2 bulk bags"));
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbNo ? "Enter" : "Yes");
        db().Execute("UPDATE So SET BName = 'Sand Co' WHERE SoNo = ?", {a});
        QPointer<frmBFreeTxt> f = new frmBFreeTxt; // closed, it deletes itself
        showActive(f);
        load(*f, a);
        changeDescription(*f);
        other->Execute("UPDATE So SET BName = 'Changed There' WHERE SoNo = ?", {a});
        const QStringList before = storedOrders();
        {
            ui::ScriptedModals modals;
            modals.expectMsg(QStringLiteral("Ticket %1 has been changed by another station since it was loaded, so nothing was saved. "
                                            "Load the stored details again?")
                                 .arg(a),
                             answer, kTitle, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            focusOn(f->txtBTicket);
            pressKey(Qt::Key_F10);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(storedOrders(), before);
        ASSERT_FALSE(f.isNull());
        EXPECT_EQ(f->txtPDesc->toPlainText(), answer == ui::vbNo ? "Sand, 2 bulk bags more" : "Sand, 2 bulk bags");
        EXPECT_EQ(f->txtBCompany->text(), answer == ui::vbNo ? "Sand Co" : "Changed There");
        {
            ui::ScriptedModals closing;
            closing.expectMsg(QString(), ui::vbNo);
            f->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete f.data();
    }
    other->Close();
}

// Another station's new order takes the number typed over the order on screen before the save:
// the save, from the box, refuses it as another order's and writes nothing.
TEST_P(FreeTextOnScreenTestBoth, ANumberTypedOverTheOrderThatAnotherStationTookIsNotSavedOver)
{
    const int32_t a = stored(QStringLiteral("FT01"), QStringLiteral("Sand, 2 bulk bags"));
    frmBFreeTxt f;
    showActive(&f);
    load(f, a);
    changeDescription(f);
    const int32_t typed = a + 1;
    retype(f.txtBTicket, QString::number(typed));
    {
        ui::ScriptedModals none; // no order of that number yet: leaving the box loads nothing
        pressKey(Qt::Key_Tab);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    FreeTextSettings station2 = LoadedFreeTextSettings();
    station2.station = QStringLiteral("STN2");
    FreeTextScreen theirs = newFreeText(QStringLiteral("FT05"));
    FreeTextState theirState;
    {
        ui::ScriptedModals none;
        ASSERT_EQ(SaveFreeTextOrder(*other, station2, theirs, theirState, false, core::Tell).ticket, typed);
    }
    other->Close();
    const QStringList before = storedOrders();
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("Ticket %1 holds another order, so the order on screen was not saved.").arg(typed), ui::vbOK, kTitle);
    focusOn(f.txtBContactName);
    pressKey(Qt::Key_F10);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(storedOrders(), before);
    EXPECT_EQ(f.txtPDesc->toPlainText(), "Sand, 2 bulk bags more");
}

// An order with an exchange ticket, on the account of a customer on file, its Upd Cust ticked,
// then another order loaded: the second shows what is stored for it alone (no exchange ticket,
// no Upd Cust, its own customer's account or none, its own line or none), and saved as loaded
// it writes nothing of the first.
TEST_P(FreeTextOnScreenTestBoth, ALoadShowsTheOrderLoadedAndNothingOfTheOneBefore)
{
    const int32_t skipOrder = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    db().Execute("UPDATE Customers SET Bal = 300, CreditLimit = '1000', Account = True, AcNomCode = '4000' WHERE CuRef = 'ACME01'");
    FreeTextScreen first = newFreeText(QStringLiteral("ACME01"));
    first.txtBExchSO = QString::number(skipOrder);
    first.txtBSkip = QStringLiteral("6yd");
    FreeTextState st;
    st.newCustomer = false;
    first.txtBUpd = text("SELECT Upd FROM Customers WHERE CuRef = 'ACME01'");
    const int32_t a = save(first, st);
    ASSERT_EQ(scalar("SELECT Exch FROM So WHERE SoNo = ?", {a}).toLong(), skipOrder);
    // The second orders: one of a customer on file, one whose customer is not, one with no line.
    const int32_t ofCustomer = stored(QStringLiteral("FT02"), QStringLiteral("Gravel, 1 bag"));
    const int32_t notOnFile = stored(QStringLiteral("FT03"), QStringLiteral("Logs, 1 crate"));
    db().Execute("DELETE FROM Customers WHERE CuRef = 'FT03'");
    const int32_t noLine = stored(QStringLiteral("FT04"), QStringLiteral("Topsoil"));
    db().Execute("DELETE FROM SOItems WHERE SoNo = ?", {noLine});
    struct Case {
        const char* name;
        int32_t ticket;
        const char* balance; // lblPBalance
        const char* account; // lblACType
        const char* desc; // txtPDesc
        enum { Saves,
               Refused,
               NotSaved } save; // F10: stored as loaded, refused as nothing to sell
    };
    const Case cases[] = {
        {"a customer on file", ofCustomer, "£120.00", "CASH ACCOUNT", "Gravel, 1 bag", Case::Saves},
        {"a customer not on file", notOnFile, "", "CASH ACCOUNT", "Logs, 1 crate", Case::NotSaved},
        {"no price line", noLine, "£120.00", "CASH ACCOUNT", "", Case::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmBFreeTxt f;
        showActive(&f);
        load(f, a);
        ASSERT_EQ(f.txtBExchSO->text(), QString::number(skipOrder));
        ASSERT_EQ(f.lblACType->text(), "CREDIT ACCOUNT");
        clickOn(f.chkUpdCust);
        ASSERT_TRUE(f.chkUpdCust->isChecked());
        load(f, c.ticket);
        EXPECT_EQ(f.txtBExchSO->text(), "");
        EXPECT_EQ(f.txtBSkip->text(), "");
        EXPECT_FALSE(f.chkUpdCust->isChecked());
        EXPECT_EQ(f.lblPBalance->text(), c.balance);
        EXPECT_EQ(f.lblACType->text(), c.account);
        EXPECT_EQ(f.lblPCredLimit->text(), QString(*c.balance ? "£0.00" : ""));
        EXPECT_EQ(f.lblPNomCode->text(), "");
        EXPECT_EQ(f.txtPDesc->toPlainText(), c.desc);
        if (!*c.desc) {
            EXPECT_EQ(f.txtPNTot->text(), "");
        }
        if (c.save == Case::NotSaved)
            continue;
        const QStringList before = storedOrders();
        ui::ScriptedModals modals;
        if (c.save == Case::Refused)
            modals.expectMsg(QStringLiteral("No Description and no Amount !"));
        focusOn(f.txtBContactName);
        pressKey(Qt::Key_F10);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        // Saved as loaded: no exchange and no customer update come from the first order.
        EXPECT_EQ(storedOrders(), before);
    }
}

// What replaces, re-reads or empties the order on screen asks once, and only where something
// typed would be lost to another order (or none): leaving the ticket box with the order's own
// number, or passing through it to Save, asks nothing and reads nothing. What counts as typing is
// every field a save stores: the A to Z Ref, the exchange ticket and the customer reference too.
TEST_P(FreeTextOnScreenTestBoth, ReplacingTheOrderAsksOnceAndOnlyForAnotherOrder)
{
    // Two orders of one customer, A saved last (the one Dup Last Order copies).
    const int32_t b = stored(QStringLiteral("FT01"), QStringLiteral("Gravel, 1 bag"));
    const int32_t a = stored(QStringLiteral("FT01"), QStringLiteral("Sand, 2 bulk bags"));
    const int32_t skipOrder = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    const auto discard = [](const QString& load) {
        return QStringLiteral("The changes to the order on screen are not saved !\r\nDiscard them and %1 ?").arg(load);
    };
    const auto typeInto = [](QWidget* box, const char* text) {
        focusOn(box);
        typeKeys(QString::fromLatin1(text));
    };
    enum class After { Kept,
                       OtherShown,
                       Emptied,
                       SavedA };
    struct Case {
        const char* name;
        bool fromNew; // a new order on screen, else order A loaded
        std::function<void(frmBFreeTxt&)> type; // the typing; none when null
        std::function<void(frmBFreeTxt&, ui::ScriptedModals&)> act;
        QString question; // "" for none
        int answer;
        After after;
        QString box = QString(); // what the ticket box shows after, when kept: the order's own
        std::function<void(ui::ScriptedModals&)> picker = nullptr; // a picker shown before the question
        QString told = QString(); // a refusal told
    };
    const auto leaveWith = [](int32_t ticket) {
        return [ticket](frmBFreeTxt& f, ui::ScriptedModals&) {
            retype(f.txtBTicket, QString::number(ticket));
            pressKey(Qt::Key_Tab);
        };
    };
    const auto description = [](frmBFreeTxt& f) { changeDescription(f); };
    const auto click = [](QPushButton* frmBFreeTxt::*button) {
        return [button](frmBFreeTxt& f, ui::ScriptedModals&) { clickOn(f.*button); };
    };
    const Case cases[] = {
        {"the box clicked into, then Save", false, description,
         [](frmBFreeTxt& f, ui::ScriptedModals&) {
             clickOn(f.txtBTicket);
             clickOn(f.cmdB[0]);
         },
         "", 0, After::SavedA},
        {"its own ticket retyped and left", false, description,
         [a](frmBFreeTxt& f, ui::ScriptedModals&) {
             retype(f.txtBTicket, QStringLiteral(" %1").arg(a));
             pressKey(Qt::Key_Tab);
         },
         "", 0, After::Kept},
        {"another ticket, No", false, description, leaveWith(b), discard(QStringLiteral("load ticket %1").arg(b)), ui::vbNo, After::Kept},
        {"another ticket, Yes", false, description, leaveWith(b), discard(QStringLiteral("load ticket %1").arg(b)), ui::vbYes,
         After::OtherShown},
        {"another ticket, nothing typed", false, nullptr, leaveWith(b), "", 0, After::OtherShown},
        {"the A to Z Ref alone changed", false, [&](frmBFreeTxt& f) { typeInto(f.txtBAtoZ, "Z9"); }, leaveWith(b),
         discard(QStringLiteral("load ticket %1").arg(b)), ui::vbNo, After::Kept},
        {"the exchange ticket alone changed", false,
         [&](frmBFreeTxt& f) { typeInto(f.txtBExchSO, QString::number(skipOrder).toLatin1().constData()); }, leaveWith(b),
         discard(QStringLiteral("load ticket %1").arg(b)), ui::vbNo, After::Kept},
        {"the customer reference alone changed, on a new order", true,
         [&](frmBFreeTxt& f) {
             retype(f.txtBCustRef, QStringLiteral("FT09"));
             ui::ScriptedModals none;
             focusOn(f.txtBContactName); // its Find finds nobody
         },
         leaveWith(b), discard(QStringLiteral("load ticket %1").arg(b)), ui::vbNo, After::Kept},
        {"another window", false, description,
         [b](frmBFreeTxt& f, ui::ScriptedModals&) {
             retype(f.txtBTicket, QString::number(b));
             switchToAnotherWindow();
             showActive(&f);
         },
         "", 0, After::Kept, QString::number(b)},
        {"a previous order picked, No", false, description, click(&frmBFreeTxt::cmdBPrevOrd),
         discard(QStringLiteral("load ticket %1").arg(b)), ui::vbNo, After::Kept, QString(),
         [b](ui::ScriptedModals& modals) {
             modals.expectForm(QStringLiteral("frmSO"), [b](QDialog* d) {
                 auto* l = d->findChild<QTreeWidget*>(QStringLiteral("lvw"));
                 for (int i = 0; i < l->topLevelItemCount(); ++i)
                     if (l->topLevelItem(i)->text(0) == QString::number(b))
                         l->setCurrentItem(l->topLevelItem(i));
                 d->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                 return 1;
             });
         }},
        {"Cancel, No", false, description, [](frmBFreeTxt& f, ui::ScriptedModals&) { clickOn(f.cmdB[5]); },
         discard(QStringLiteral("clear the form")), ui::vbNo, After::Kept},
        {"Cancel, Yes", false, description, [](frmBFreeTxt& f, ui::ScriptedModals&) { clickOn(f.cmdB[5]); },
         discard(QStringLiteral("clear the form")), ui::vbYes, After::Emptied},
        {"Cancel, nothing typed", false, nullptr, [](frmBFreeTxt& f, ui::ScriptedModals&) { clickOn(f.cmdB[5]); }, "", 0,
         After::Emptied},
        {"Esc in a field, Yes", false, description,
         [](frmBFreeTxt& f, ui::ScriptedModals&) {
             focusOn(f.txtBContactName);
             pressKey(Qt::Key_Escape);
         },
         discard(QStringLiteral("clear the form")), ui::vbYes, After::Emptied},
        {"Dup Last Order, No", false, description, click(&frmBFreeTxt::cmdBDupLastOrd),
         discard(QStringLiteral("copy ticket %1").arg(a)), ui::vbNo, After::Kept},
        {"Clear, No", false, description, click(&frmBFreeTxt::cmdBClear), discard(QStringLiteral("clear ticket %1").arg(a)), ui::vbNo,
         After::Kept},
        {"Clear with another order's ticket typed, by its shortcut", false, description,
         [b](frmBFreeTxt& f, ui::ScriptedModals&) {
             retype(f.txtBTicket, QString::number(b));
             pressKey(Qt::Key_E, Qt::AltModifier);
         },
         "", 0, After::Kept, QString::number(b), nullptr,
         QStringLiteral("Ticket %1 is not the order on screen, so it was not cleared. Load it first to clear it.").arg(b)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = storedOrders();
        frmBFreeTxt f;
        showActive(&f);
        if (!c.fromNew)
            load(f, a);
        const QString keyBefore = f.txtBTicket->text();
        if (c.type)
            c.type(f);
        const QString desc = f.txtPDesc->toPlainText();
        const QString aToZ = f.txtBAtoZ->text();
        ui::ScriptedModals modals;
        if (c.picker)
            c.picker(modals);
        if (!c.question.isEmpty())
            modals.expectMsg(c.question, c.answer, kTitle, kAsk);
        if (!c.told.isEmpty())
            modals.expectMsg(c.told, ui::vbOK, QStringLiteral("Free-Text Orders"), ui::vbExclamation);
        c.act(f, modals);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        switch (c.after) {
        case After::Kept:
            EXPECT_EQ(f.txtPDesc->toPlainText(), desc);
            EXPECT_EQ(f.txtBAtoZ->text(), aToZ);
            EXPECT_EQ(f.txtBTicket->text().trimmed(), c.box.isNull() ? keyBefore : c.box);
            EXPECT_EQ(storedOrders(), before);
            break;
        case After::OtherShown:
            EXPECT_EQ(f.txtPDesc->toPlainText(), "Gravel, 1 bag");
            EXPECT_EQ(f.txtBTicket->text(), QString::number(b));
            break;
        case After::Emptied:
            EXPECT_EQ(f.txtPDesc->toPlainText(), "");
            EXPECT_EQ(f.txtBTicket->text(), "");
            EXPECT_EQ(storedOrders(), before);
            break;
        case After::SavedA:
            EXPECT_EQ(text("SELECT Description FROM SOItems WHERE SoNo = ?", {a}), "Sand, 2 bulk bags more");
            EXPECT_EQ(f.lblBNotice->text(), "Saved!");
            db().Execute("UPDATE SOItems SET Description = 'Sand, 2 bulk bags' WHERE SoNo = ?", {a});
            break;
        }
    }
}

} // namespace
