// The Collections form driven offscreen: a search through the picker, the order as shown, the
// payment rules, Pickup, F10 after another ticket was typed, and the menu command.
#include "despatch/frmCollect.h"
#include "despatch/frmSOLUp.h"
#include "despatch/install.h"
#include "despatch_fixture.h"

#include "core/flatlist.h"
#include "core/formkit.h"
#include "core/storedstamp.h"
#include "core/subsystems.h"
#include "despatch/collect.h"
#include "sales/frmSO.h"
#include "shell/frmMain.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QAction>

#include <functional>
#include <memory>

using namespace despatch;
using namespace despatch_test;

namespace {

class CollectFormTest : public DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        core::gPaymentStatusList = QStringLiteral("Outstanding;Written Off;Part Paid;Paid with Part Written Off;Paid");
        db().Execute("INSERT INTO Customers (CustomersNo, CuRef, Bal) VALUES (1, 'ABX', 500)");
        addOrder({1, 15, Day(-5), ""});
        addOrder({2, 15, Day(-5), ""});
        db().Execute("UPDATE So SET CuRef = 'ABX', DContact = 'Jo' WHERE SoNo IN (1, 2)");
        db().Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (2, 1, 100, 20)");
    }
    static void key(QWidget* w, int k)
    {
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }
    double bal() { return scalar("SELECT Bal FROM Customers WHERE CuRef = 'ABX'").toDouble(); }
};

using CollectFormTestBoth = testsupport::OnBothBackends<CollectFormTest>;
CV_BOTH_BACKENDS(CollectFormTestBoth);

TEST_P(CollectFormTestBoth, FindPickShowPaySave)
{
    frmCollect f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Collections");
    EXPECT_EQ(f.cboSDelLorry->count(), 3); // no lorry and the two on the road, not the one off it
    EXPECT_EQ(f.picOrderStatus->toolTip(), " Ordered ");

    f.txtBCustRef->setText("AB");
    ui::ScriptedModals modals;
    modals.expectForm("frmSOLUp", [](QDialog* d) {
        auto* p = qobject_cast<frmSOLUp*>(d);
        EXPECT_EQ(p->lvw->text(0, 0), "2"); // falling ticket within one reference
        p->lvw->setCurrentRow(0);
        p->cmdSelect->click();
        return p->result();
    });
    key(f.txtBCustRef, Qt::Key_F3);
    EXPECT_TRUE(modals.ok()) << modals.failures().join("\n").toStdString();
    EXPECT_EQ(f.txtBTicket->text(), "2");
    EXPECT_EQ(f.txtBAddress1->text(), "12 high street");
    EXPECT_EQ(f.cboBAddress2->currentText(), "leeds");
    EXPECT_EQ(f.cboStatus->currentText(), "Delivered");
    EXPECT_EQ(f.picOrderStatus->toolTip(), " Delivered ");
    EXPECT_EQ(f.lblOrdValue->text(), "£ 120");
    EXPECT_TRUE(f.lblUpdCre->text().startsWith("Cr: ")) << f.lblUpdCre->text().toStdString();

    // Ticking Paid with an empty amount offers the order value and today.
    f.txtPPaidAmt->clear();
    f.chkPPaid->click();
    EXPECT_EQ(f.txtPPaidAmt->text(), "120.00");
    EXPECT_EQ(f.txtPPaidDt->text(), Day(0));
    EXPECT_EQ(f.cboPmtStatus->currentText(), "Paid");
    EXPECT_EQ(f.picPmtStatus->toolTip(), " Paid ");

    // Pickup: one more request, today's collection date.
    f.cmdPU->click();
    EXPECT_EQ(f.txtReq->text(), "1");
    EXPECT_EQ(f.txtSColDt->text(), Day(0));
    f.cboStatus->setCurrentIndex(4); // Collected
    EXPECT_EQ(f.picOrderStatus->toolTip(), " Collected ");

    // Another order's ticket typed, then F10 from the box: neither order is written.
    const auto yard = scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong();
    const QStringList before = values("SELECT * FROM So ORDER BY SoNo");
    {
        ui::ScriptedModals refused;
        refused.expectMsg("Ticket 1 holds another order, so the collection was not saved.", ui::vbOK, "Corvane: Collections");
        f.txtBTicket->setText("1");
        key(f.txtBTicket, Qt::Key_F10);
        EXPECT_TRUE(refused.ok() && refused.allConsumed()) << refused.report().toStdString();
    }
    EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
    EXPECT_EQ(f.cboStatus->currentText(), "Collected"); // the typing stays
    // Its own ticket again: saved.
    f.txtBTicket->setText("2");
    key(f.txtBTicket, Qt::Key_F10);
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 2").toLong(), 25);
    EXPECT_EQ(scalar("SELECT PaidAmt FROM So WHERE SoNo = 2").toDouble(), 120);
    EXPECT_EQ(scalar("SELECT ColReq FROM So WHERE SoNo = 2").toLong(), 1);
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 1").toLong(), 15);
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(), yard + 1);
    EXPECT_EQ(bal(), 380);
    // The form shows the order as stored and says so.
    EXPECT_EQ(f.txtBTicket->text(), "2");
    EXPECT_EQ(f.cboStatus->currentText(), "Collected");
    EXPECT_EQ(f.txtPPaidAmt->text(), "120");
    EXPECT_EQ(f.lblBNotice->text(), "Saved!");
    EXPECT_FALSE(f.shown->Changed());
    // Cleared, a ticket typed and saved at once writes nothing, and says so.
    f.cmdCancel->click();
    EXPECT_EQ(f.lblBNotice->text(), "");
    f.txtBTicket->setText("1");
    {
        ui::ScriptedModals refused;
        refused.expectMsg("Ticket 1 holds another order, so the collection was not saved.");
        EXPECT_FALSE(f.SaveCollection());
        EXPECT_TRUE(refused.ok() && refused.allConsumed()) << refused.report().toStdString();
    }
    EXPECT_EQ(f.lblBNotice->text(), "Details NOT Saved !");
    EXPECT_EQ(scalar("SELECT DContact FROM So WHERE SoNo = 1").toString(), "Jo");
}

// An order loaded and saved with nothing changed keeps its delivery address as stored, however
// many ", " it holds: the lines past the boxes stay on the last one.
TEST_P(CollectFormTestBoth, AddressLoadedAndSavedUnchangedIsStoredAsItWas)
{
    const struct {
        QString stored;
        QString line1, line2, line3;
    } cases[] = {
        {QStringLiteral("Flat 3, Wiśniowa Court, 17 Długa Street, Old Market Quarter, Eastmere"), QStringLiteral("Flat 3"),
         QStringLiteral("Wiśniowa Court"), QStringLiteral("17 Długa Street, Old Market Quarter, Eastmere")},
        {"1 High St, Town, ", "1 High St", "Town, ", ""},
        {"A, , C", "A", ", C", ""},
        {", Anytown", ", Anytown", "", ""},
        {"Unit 4", "Unit 4", "", ""},
        {"", "", "", ""},
        {QString(80, QChar('x')) + ", Leeds", QString(80, QChar('x')), "Leeds", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        db().Execute("UPDATE So SET DAdr = ? WHERE SoNo = 2", {c.stored});
        frmCollect f;
        f.txtBTicket->setText("2");
        f.LookUpTicket();
        EXPECT_EQ(f.txtBAddress1->text(), c.line1);
        EXPECT_EQ(f.cboBAddress2->currentText(), c.line2);
        EXPECT_EQ(f.cboBAddress3->currentText(), c.line3);
        ui::ScriptedModals none;
        EXPECT_TRUE(f.SaveCollection());
        EXPECT_TRUE(none.ok()) << none.failures().join("\n").toStdString();
        EXPECT_EQ(scalar("SELECT DAdr FROM So WHERE SoNo = 2").toString(), c.stored);
    }
}

TEST_P(CollectFormTestBoth, EscAndCloseAskBeforeChangesAreLost)
{
    shell::frmMain w;
    shell::SetMainWindow(&w);
    w.show();
    auto* f = new frmCollect;
    QMdiSubWindow* sub = w.mdiArea()->addSubWindow(f);
    sub->show();
    f->txtBTicket->setText("2");
    f->LookUpTicket();
    struct Case {
        const char* how;
        int answer;
        bool lost; // the edit is gone (saved or discarded)
        bool saved;
    };
    // Esc cancels: it asks whether to discard the edit; closing asks whether to save it first.
    const Case cases[] = {
        {"Esc", ui::vbNo, false, false},
        {"Close", ui::vbCancel, false, false},
        {"close box", ui::vbCancel, false, false},
        {"Esc", ui::vbYes, true, false},
        {"Close", ui::vbYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " answered " + std::to_string(c.answer));
        if (f->Loaded().soNo == 0) {
            f->txtBTicket->setText("2");
            f->LookUpTicket();
        }
        f->txtSColTm->setText("After 3");
        ui::ScriptedModals modals;
        const QString how = c.how;
        if (how == "Esc")
            modals.expectMsg("The changes to the collection are not saved !\r\nDiscard them and clear the form ?", c.answer,
                             "Corvane: Collections", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        else
            modals.expectMsg("The changes to the collection are not saved !\r\nSave them first ?", c.answer, "Corvane: Collections",
                             ui::vbYesNoCancel | ui::vbQuestion);
        if (how == "Esc")
            key(f->txtBAddress1, Qt::Key_Escape);
        else if (how == "Close")
            f->cmdClose->click();
        else
            sub->close();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(scalar("SELECT CTime FROM So WHERE SoNo = 2").toString() == "After 3", c.saved);
        if (c.saved)
            break;
        EXPECT_TRUE(sub->isVisible());
        EXPECT_EQ(f->txtSColTm->text() != "After 3", c.lost);
    }
    // Saved on the way out: the window is gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

// Another station collects the order while it is on this form: the save here is refused with
// nothing written and, answered Yes, the form shows the order as stored; saved from there, the
// payment type chosen is stored with it.
TEST_P(CollectFormTestBoth, ASaveOverAnotherStationsChangeIsRefusedAndTheOrderReloaded)
{
    db().Execute("INSERT INTO PmtTypes (PmtTypesNo, [Desc]) VALUES (30, 'Gift Voucher')");
    frmCollect f;
    f.txtBTicket->setText("2");
    f.LookUpTicket();
    ASSERT_EQ(f.Loaded().soNo, 2);

    auto other = LoadCollectionOrder(*core::gDB, 2);
    ASSERT_TRUE(other);
    CollectionOrder v = other->values;
    v.status = 25;
    v.paidAmt = "120";
    v.pmtStatus = 25;
    ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, other->loaded));
    const auto yard = scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong();
    EXPECT_EQ(bal(), 380);

    f.cboStatus->setCurrentIndex(4); // Collected
    f.txtPPaidAmt->setText("120");
    f.txtBContactName->setText("Typed here");
    ui::ScriptedModals modals;
    modals.expectMsg(core::ChangedElsewhereMessage("Ticket 2"), ui::vbYes, "Corvane: Collections");
    f.SaveCollection();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(), yard);
    EXPECT_EQ(bal(), 380);
    EXPECT_EQ(scalar("SELECT DContact FROM So WHERE SoNo = 2").toString(), "Jo");
    // Reloaded: the stored order, ready to be saved over.
    EXPECT_EQ(f.txtBContactName->text(), "Jo");
    EXPECT_EQ(f.cboStatus->currentText(), "Collected");
    f.cboPType->setCurrentIndex(f.cboPType->findText("Gift Voucher"));
    ASSERT_EQ(f.cboPType->currentText(), "Gift Voucher");
    f.SaveCollection();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(scalar("SELECT PmtTypesNo FROM So WHERE SoNo = 2").toLong(), 30);
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(), yard);
    EXPECT_EQ(bal(), 380);
}

// Order 2 loaded by its ticket, its contact typed over, and another station's save of it meanwhile:
// Save asks with No as the default, so Enter keeps the typing and writes nothing; Yes shows the
// order as stored.
TEST_P(CollectFormTestBoth, TheStaleSaveQuestionKeepsTheTypingAtEnter)
{
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbNo ? "Enter" : "Yes");
        db().Execute("UPDATE So SET DContact = 'Jo' WHERE SoNo = 2");
        QPointer<frmCollect> form = new frmCollect;
        frmCollect& f = *form;
        testsupport::showActive(form);
        {
            ui::ScriptedModals none;
            testsupport::retype(f.txtBTicket, "2");
            testsupport::pressKey(Qt::Key_Tab);
            ASSERT_EQ(f.txtBContactName->text(), "Jo");
            testsupport::focusOn(f.txtBContactName);
            f.txtBContactName->end(false);
            testsupport::typeKeys(" Typed");
            ASSERT_TRUE(none.ok()) << none.report().toStdString();
        }
        other->Execute("UPDATE So SET DContact = 'Changed There' WHERE SoNo = 2");
        const QStringList before = values("SELECT * FROM So WHERE SoNo = 2");
        ui::ScriptedModals modals;
        modals.expectMsg(core::ChangedElsewhereMessage("Ticket 2"), answer, "Corvane: Collections",
                         ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        testsupport::clickOn(f.cmdSave);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(values("SELECT * FROM So WHERE SoNo = 2"), before);
        EXPECT_EQ(f.txtBContactName->text(), answer == ui::vbNo ? "Jo Typed" : "Changed There");
        if (answer == ui::vbNo) {
            EXPECT_EQ(f.lblBNotice->text(), "Details NOT Saved !");
        }
        ui::ScriptedModals closing;
        closing.expectMsg(QString(), ui::vbNo);
        f.close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete form.data();
    }
    other->Close();
}

TEST_P(CollectFormTestBoth, AmountRulesTicketLookUpAndDateKeys)
{
    frmCollect f;
    f.txtBTicket->setText("2");
    f.LookUpTicket();
    ASSERT_EQ(f.Loaded().soNo, 2);
    struct Case {
        const char* amount;
        const char* status;
        bool paid; // the tick follows
    };
    for (const Case& c : {Case{"50", "Part Paid", false}, Case{"0", "Outstanding", false}, Case{"120", "Paid", true},
                          Case{"150", "Paid", true}, Case{"50", "Part Paid", false}}) {
        f.txtPPaidAmt->setText(c.amount);
        f.txtPPaidAmt->setFocus();
        f.txtPPaidAmt->clearFocus();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(f.txtPPaidAmt, &out);
        EXPECT_EQ(f.cboPmtStatus->currentText(), c.status) << c.amount;
        EXPECT_EQ(f.chkPPaid->isChecked(), c.paid) << c.amount;
    }
    // Ticking Paid over a part payment is payment in full.
    f.chkPPaid->click();
    EXPECT_EQ(f.txtPPaidAmt->text(), "120.00");
    EXPECT_EQ(f.cboPmtStatus->currentText(), "Paid");
    EXPECT_TRUE(f.chkPPaid->isChecked());
    core::gF6Val = 1;
    key(f.txtSColDt, Qt::Key_F6);
    EXPECT_EQ(f.txtSColDt->text(), Day(1));
    ui::ScriptedModals modals;
    modals.expectMsg("Discard them and clear the form ?", ui::vbYes);
    key(f.txtBAddress1, Qt::Key_Escape);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(f.txtBTicket->text(), "");
    EXPECT_EQ(f.picPmtStatus->toolTip(), " Outstanding ");
}

// The ticket box holds a whole number or nothing, as on the order forms: text that only starts
// with a number loads nothing, left or saved from the box, and says so; the order on screen and
// what is stored stay as they were. Read by its leading digits, "1 OR 1=1" loaded ticket 1 and
// "800 x" ticket 800. A number typed with a separator or blanks is the whole ticket.
TEST_P(CollectFormTestBoth, TheTicketBoxReadsAWholeNumberOrNothing)
{
    for (const int ticket : {5, 800, 1234})
        addOrder({ticket, 15, Day(-5), ""});
    frmCollect f;
    testsupport::showActive(&f);
    const auto loadTwo = [&] {
        ui::ScriptedModals none;
        testsupport::retype(f.txtBTicket, "2");
        testsupport::pressKey(Qt::Key_Tab);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        ASSERT_EQ(f.Loaded().soNo, 2);
    };
    const struct {
        const char* typed;
        int loads; // the ticket loaded, 0 for a refusal
    } cases[] = {
        {"1; DROP TABLE So", 0},
        {"1 OR 1=1", 0},
        {"800 x", 0},
        {"5.0", 0},
        {"2abc", 0},
        {"0", 0},
        {"-1", 0},
        {"12,34", 0},
        {"1234\u00A0", 0},
        {"1,234", 1234},
        {" 1234 ", 1234},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        loadTwo();
        const QStringList before = values("SELECT * FROM So ORDER BY SoNo");
        testsupport::retype(f.txtBTicket, c.typed);
        if (!c.loads) {
            // Saved from the box, and the box left: refused both times.
            ui::ScriptedModals modals;
            for (int i = 0; i < 2; ++i)
                modals.expectMsg("Ticket Number must be a whole number !", ui::vbOK, "Corvane: Collections", ui::vbExclamation);
            testsupport::pressKey(Qt::Key_F10);
            EXPECT_EQ(f.lblBNotice->text(), "Details NOT Saved !");
            testsupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(f.Loaded().soNo, 2);
            EXPECT_EQ(f.txtBContactName->text(), "Jo");
            EXPECT_EQ(f.txtBTicket->text(), c.typed);
        } else {
            ui::ScriptedModals none;
            testsupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            EXPECT_EQ(f.Loaded().soNo, c.loads);
            EXPECT_EQ(f.txtBTicket->text(), QString::number(c.loads));
        }
        EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
    }
}

// What replaces, re-reads or empties the collection on screen asks once, and only where what was
// typed would be lost to another order (or none): passing through the Ticket box with the order's
// own ticket asks nothing and reads nothing, so Save saves. The Cust Ref box, searched and never
// stored, is no typing. A Save from a box naming another ticket writes nothing.
TEST_P(CollectFormTestBoth, ReplacingTheCollectionAsksOnceAndOnlyForAnotherOrder)
{
    const auto discard = [](const char* load) {
        return QStringLiteral("The changes to the collection are not saved !\r\nDiscard them and %1 ?").arg(QLatin1String(load));
    };
    const auto collectionTime = [](frmCollect& f) {
        testsupport::focusOn(f.txtSColTm);
        testsupport::typeKeys("After 3");
    };
    const auto leaveWith = [](const char* ticket) {
        return [ticket](frmCollect& f) {
            testsupport::retype(f.txtBTicket, ticket);
            testsupport::pressKey(Qt::Key_Tab);
        };
    };
    enum class After { Kept,
                       OneShown,
                       Emptied,
                       Saved };
    struct Case {
        const char* name;
        std::function<void(frmCollect&)> type; // none when null
        std::function<void(frmCollect&)> act;
        QString question; // "" for none
        int answer;
        After after;
        QString told = QString(); // a refusal told after
        bool picks = false; // the order picker shown first
    };
    const Case cases[] = {
        {"its own ticket retyped and left, then Save", collectionTime,
         [](frmCollect& f) {
             testsupport::retype(f.txtBTicket, " 2");
             testsupport::pressKey(Qt::Key_Tab);
             testsupport::clickOn(f.cmdSave);
         },
         "", 0, After::Saved},
        {"another ticket, No", collectionTime, leaveWith("1"), discard("load ticket 1"), ui::vbNo, After::Kept},
        {"another ticket, Yes", collectionTime, leaveWith("1"), discard("load ticket 1"), ui::vbYes, After::OneShown},
        {"another ticket, nothing typed", nullptr, leaveWith("1"), "", 0, After::OneShown},
        {"another ticket, the Cust Ref alone typed", [](frmCollect& f) { testsupport::retype(f.txtBCustRef, "AB"); }, leaveWith("1"), "",
         0, After::OneShown},
        {"Cancel, No", collectionTime, [](frmCollect& f) { testsupport::clickOn(f.cmdCancel); }, discard("clear the form"), ui::vbNo,
         After::Kept},
        {"Cancel, Yes", collectionTime, [](frmCollect& f) { testsupport::clickOn(f.cmdCancel); }, discard("clear the form"), ui::vbYes,
         After::Emptied},
        {"Cancel, nothing typed", nullptr, [](frmCollect& f) { testsupport::clickOn(f.cmdCancel); }, "", 0, After::Emptied},
        {"Find picking the order on screen, No", collectionTime,
         [](frmCollect& f) {
             testsupport::focusOn(f.txtBCustRef);
             testsupport::pressKey(Qt::Key_F3);
         },
         discard("load ticket 2"), ui::vbNo, After::Kept, QString(), true},
        {"another window", collectionTime,
         [](frmCollect& f) {
             testsupport::retype(f.txtBTicket, "1");
             testsupport::switchToAnotherWindow();
             testsupport::showActive(&f);
         },
         "", 0, After::Kept},
        {"another order's ticket, saved from the box", collectionTime,
         [](frmCollect& f) {
             testsupport::retype(f.txtBTicket, "1");
             testsupport::pressKey(Qt::Key_F10);
         },
         "", 0, After::Kept, "Ticket 1 holds another order, so the collection was not saved."},
        {"a ticket no order holds, saved from the box", collectionTime,
         [](frmCollect& f) {
             testsupport::retype(f.txtBTicket, "999");
             testsupport::pressKey(Qt::Key_F10);
         },
         "", 0, After::Kept, "Ticket 999 holds no order, so the collection was not saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().Execute("UPDATE So SET CTime = NULL");
        const QStringList before = values("SELECT * FROM So ORDER BY SoNo");
        frmCollect f;
        testsupport::showActive(&f);
        {
            ui::ScriptedModals none;
            testsupport::retype(f.txtBTicket, "2");
            testsupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        ASSERT_EQ(f.Loaded().soNo, 2);
        if (c.type)
            c.type(f);
        const QString typed = f.txtSColTm->text();
        ui::ScriptedModals modals;
        // The several orders of reference ABX: the one on screen picked.
        if (c.picks)
            modals.expectForm("frmSOLUp", [](QDialog* d) {
                auto* p = qobject_cast<frmSOLUp*>(d);
                for (int i = 0; i < p->lvw->rowCount(); ++i)
                    if (p->lvw->text(i, 0) == "2")
                        p->lvw->setCurrentRow(i);
                p->cmdSelect->click();
                return p->result();
            });
        if (!c.question.isEmpty())
            modals.expectMsg(c.question, c.answer, "Corvane: Collections", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        if (!c.told.isEmpty())
            modals.expectMsg(c.told, ui::vbOK, "Corvane: Collections", ui::vbExclamation);
        c.act(f);
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
        switch (c.after) {
        case After::Kept:
            EXPECT_EQ(f.txtSColTm->text(), typed);
            EXPECT_EQ(f.Loaded().soNo, 2);
            EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
            break;
        case After::OneShown:
            EXPECT_EQ(f.Loaded().soNo, 1);
            EXPECT_EQ(f.txtBTicket->text(), "1");
            break;
        case After::Emptied:
            EXPECT_EQ(f.txtBTicket->text(), "");
            EXPECT_EQ(f.txtSColTm->text(), "");
            EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
            break;
        case After::Saved:
            EXPECT_EQ(scalar("SELECT CTime FROM So WHERE SoNo = 2").toString(), "After 3");
            EXPECT_EQ(f.lblBNotice->text(), "Saved!");
            break;
        }
    }
}

TEST_P(CollectFormTestBoth, MenuAndToolbarShowOneCollectionsForm)
{
    shell::frmMain w;
    shell::SetMainWindow(&w);
    despatch::Install(core::Subsystems());
    w.RefreshCommandStates();
    EXPECT_TRUE(w.menuControl("mnuModules_Col")->isEnabled());
    EXPECT_TRUE(w.toolbarButton("Collect")->isEnabled());
    w.show();
    w.menuControl("mnuModules_Col")->trigger();
    w.menuControl("mnuModules_Col")->trigger();
    w.tbrMain_ButtonClick("Collect");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == "frmCollect" && !sub->isHidden())
            ++n;
    EXPECT_EQ(n, 1);
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
        sub->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
}

} // namespace
