// The order form keeps what it holds: edits not saved are asked about before the form closes
// or is cleared, every stored address comes back byte for byte, a duplicated order starts as a
// new one, a save shows the order as stored, Tab follows the Delivery tab as it is read, the
// waste search follows the typing, and the web map says when it has no address.
#include "orders_fixture.h"

#include "core/dates.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/recordonscreen.h"
#include "core/notice.h"
#include "sales/frmBilling.h"
#include "sales/saveso.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace sales;
using namespace testsupport;
using namespace core;

namespace {

class OrderFormTest : public OrdersTest {
protected:
    // A new order for the customer on screen (found by its reference, or new), priced, given
    // what `more` types in, and saved with Save; its ticket.
    int32_t takeOrder(frmBilling& f, const QString& ref, bool newCustomer, const std::function<void()>& more = {})
    {
        f.txtBCustRef->setText(ref);
        leave(f.txtBCustRef);
        OrderScreen s = f.ReadScreen();
        const OrderScreen typed = newOrder(ref);
        if (newCustomer) {
            s.txtBContactName = typed.txtBContactName;
            s.txtBPostCode = typed.txtBPostCode;
            s.txtBAddress1 = typed.txtBAddress1;
            s.cboBAddress2 = typed.cboBAddress2;
            s.cboBAddress3 = typed.cboBAddress3;
        }
        s.cboSType = typed.cboSType;
        s.priceLines = typed.priceLines;
        s.txtGTotal = typed.txtGTotal;
        f.ShowScreen(s);
        if (more)
            more();
        userClick(f.cmdB[0]);
        return f.txtBTicket->text().toInt();
    }
    void loadTicket(frmBilling& f, int32_t ticket)
    {
        f.txtBTicket->setText(QString::number(ticket));
        leave(f.txtBTicket);
    }
    // The form shown and active, so the focus moves as the user moves it.
    static void showActive(frmBilling& f)
    {
        f.resize(1200, 800);
        f.show();
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
    }
    // A key pressed and released in the focused control.
    static void key(int qtKey, const QString& text = QString())
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        if (QApplication::focusWidget() == w) {
            QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier, text);
            QApplication::sendEvent(w, &release);
        }
        QApplication::processEvents();
    }
    static void typeText(const QString& text)
    {
        for (const QChar c : text)
            key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c == ' ' ? Qt::Key_Space : Qt::Key_unknown,
                QString(c));
    }
    static void escIn(QWidget* w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
};

using OrderFormTestBoth = testsupport::OnBothBackends<OrderFormTest>;
CV_BOTH_BACKENDS(OrderFormTestBoth);

TEST_P(OrderFormTestBoth, EditsNotSavedAreAskedAboutBeforeEscCloseOrTheCloseBoxLoseThem)
{
    QMdiArea area;
    area.show();
    struct Case {
        const char* how; // "Esc" (Cancel: the form cleared), "Close" or "close box"
        int answer;
        bool gone; // the window closed (or the form cleared, for Esc)
        bool saved;
    };
    // Esc empties the form: it asks whether to discard the edits (No keeps them); closing asks
    // whether to save them first.
    const Case cases[] = {
        {"Esc", ui::vbNo, false, false},           {"Close", ui::vbCancel, false, false},
        {"close box", ui::vbCancel, false, false}, {"Esc", ui::vbYes, true, false},
        {"Close", ui::vbNo, true, false},          {"close box", ui::vbYes, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " answered " + std::to_string(c.answer));
        auto* f = new frmBilling;
        QMdiSubWindow* sub = area.addSubWindow(f);
        sub->show();
        const int32_t ticket = takeOrder(*f, "ESC01", true);
        ASSERT_GT(ticket, 0);
        EXPECT_FALSE(f->onScreen->Changed()); // just saved
        f->txtBNotes->setPlainText("Behind the gate");
        ui::ScriptedModals modals;
        const QString how = c.how;
        if (how == "Esc")
            modals.expectMsg("The changes to the order on screen are not saved !\r\nDiscard them and start a new order ?", c.answer,
                             "Corvane: Sales Orders", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        else
            modals.expectMsg("The changes to the order on screen are not saved !\r\nSave them first ?", c.answer,
                             "Corvane: Sales Orders", ui::vbYesNoCancel | ui::vbQuestion);
        if (how == "Esc")
            escIn(f->txtBContactName);
        else if (how == "Close")
            userClick(f->cmdB[6]);
        else
            sub->close();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(text("SELECT DNotes FROM So WHERE SoNo = ?", {ticket}) == "Behind the gate", c.saved);
        if (how == "Esc") {
            EXPECT_EQ(f->txtBTicket->text().isEmpty(), c.gone);
            EXPECT_EQ(f->txtBNotes->toPlainText().isEmpty(), c.gone);
        } else {
            EXPECT_EQ(!sub->isVisible(), c.gone);
        }
        if (sub->isVisible()) {
            f->onScreen->Remember();
            sub->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Nothing changed: nothing is asked.
    auto* f = new frmBilling;
    QMdiSubWindow* sub = area.addSubWindow(f);
    sub->show();
    ui::ScriptedModals none;
    userClick(f->cmdB[6]);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(none.ok() && none.allConsumed()) << none.report().toStdString();
}

TEST_P(OrderFormTestBoth, StoredAddressesComeBackByteForByte)
{
    const QString long255 = QStringLiteral("Unit 7, ") + QString(247, QChar('x'));
    const QString cases[] = {
        QStringLiteral("Flat 2, 10 High St, Anytown, Kent"),
        QStringLiteral("Flat 2,10 High St,Anytown,Kent"),
        QStringLiteral("1 High St, Anytown, "),
        QStringLiteral("A, , C, D"),
        QStringLiteral(", Anytown"),
        QStringLiteral(" 1 High St ,  Anytown "),
        long255,
    };
    // (A line break no one can type in a one-line box is stored as a blank: the form kit's rule.)
    int n = 0;
    for (const QString& stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        const QString ref = QStringLiteral("ADR%1").arg(++n);
        const QString delivery = stored.size() > 250 ? stored : QStringLiteral("Site ") + stored;
        db().Execute("INSERT INTO Customers (CuRef, BContact, BPc, BAdr, DDAdr, DAdr, DPc, PymType) "
                     "VALUES (?, 'Ann', 'NB3 8RJ', ?, True, ?, 'NB3 8RJ', 1)",
                     {ref, stored, delivery});
        auto check = [&](int32_t ticket) {
            EXPECT_EQ(text("SELECT BAdr FROM So WHERE SoNo = ?", {ticket}), stored);
            EXPECT_EQ(text("SELECT DAdr FROM So WHERE SoNo = ?", {ticket}), delivery);
            EXPECT_EQ(text("SELECT BAdr FROM Customers WHERE CuRef = ?", {ref}), stored);
            EXPECT_EQ(text("SELECT DAdr FROM Customers WHERE CuRef = ?", {ref}), delivery);
        };
        // A new order taken for the customer, with no edit of the address.
        frmBilling f;
        ui::ScriptedModals modals;
        const int32_t ticket = takeOrder(f, ref, false);
        ASSERT_GT(ticket, 0) << modals.report().toStdString();
        check(ticket);
        // The order loaded again and saved with no edit.
        userClick(f.cmdB[5]);
        loadTicket(f, ticket);
        EXPECT_FALSE(f.onScreen->Changed());
        userClick(f.cmdB[0]);
        check(ticket);
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    }
}

// Address lines that each fit their box but together do not fit the address column they are
// stored in are refused naming the address, and nothing is saved: the billing address, the
// order's own delivery address, and a new customer's default delivery address (stored with the
// customer whether or not the order has a delivery address of its own).
TEST_P(OrderFormTestBoth, AnAddressTooLongInAllIsRefusedNamingTheAddress)
{
    const QString line(255, QLatin1Char('x'));
    struct Case {
        const char* ref;
        const char* address;
        std::function<void(frmBilling&)> type;
    };
    const Case cases[] = {
        {"LONG1", "Billing", [&](frmBilling& f) { f.txtBAddress1->setText(line); }},
        {"LONG2", "Delivery",
         [&](frmBilling& f) {
             f.chkBIsDelAdr->setChecked(true);
             f.txtDAddress1->setText(line);
             f.txtDAddress2->setText("Northbridge");
         }},
        {"LONG3", "Delivery",
         [&](frmBilling& f) {
             f.txtDAddress1->setText(line);
             f.txtDAddress2->setText("Northbridge");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        frmBilling f;
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("%1 Address is too long: at most 255 characters in all !\r\nDetails NOT Saved !").arg(c.address));
        const int32_t ticket = takeOrder(f, c.ref, true, [&] { c.type(f); });
        EXPECT_EQ(ticket, 0);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(count("So", QStringLiteral("CuRef = '%1'").arg(c.ref)), 0);
        EXPECT_EQ(count("Customers", QStringLiteral("CuRef = '%1'").arg(c.ref)), 0);
    }
}

// The save refuses such an address itself, whoever calls it, before anything is written.
TEST_P(OrderFormTestBoth, TheSaveItselfRefusesAnAddressTooLongForItsColumn)
{
    const QString line(255, QLatin1Char('x'));
    struct Case {
        const char* address;
        std::function<void(OrderScreen&)> type;
    };
    const Case cases[] = {
        {"Billing", [&](OrderScreen& s) { s.cboBAddress2 = line; }},
        {"Delivery",
         [&](OrderScreen& s) {
             s.chkBIsDelAdr = true;
             s.txtDAddress1 = line;
             s.txtDAddress3 = "Northbridge";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        OrderScreen s = newOrder("LONG9");
        c.type(s);
        OrderState st;
        const long orders = count("So");
        try {
            SaveSO(db(), settings, s, st);
            ADD_FAILURE() << "saved";
        } catch (const core::Refused& r) {
            EXPECT_EQ(r.notice().text, QStringLiteral("%1 Address is too long: at most 255 characters in all !\r\nDetails NOT Saved !").arg(c.address));
        }
        EXPECT_EQ(count("So"), orders);
        EXPECT_EQ(count("Customers", "CuRef = 'LONG9'"), 0);
        EXPECT_EQ(text("SELECT iD FROM [LOCK]"), "");
    }
}

TEST_P(OrderFormTestBoth, ASaveShowsTheOrderAsStored)
{
    db().Execute("INSERT INTO Customers (CuRef, BContact, BPc, BAdr, Account, Bal, PymType) "
                 "VALUES ('ACC01', 'Ann', 'NB3 8RJ', '4 Mill Row, Northbridge', True, 30, 4)");
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t ticket = takeOrder(f, "ACC01", false);
    ASSERT_GT(ticket, 0);
    // The balance label is the customer's balance as the save left it: 30.00 + 246.00.
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'ACC01'"), 276);
    EXPECT_EQ(ValMoney(f.lblPBalance->text()), 276);
    EXPECT_FALSE(f.lblUpdCre->text().isEmpty());
    EXPECT_EQ(f.findChild<QLabel*>("lblBNotice")->text(), "Saved!");
    EXPECT_FALSE(f.onScreen->Changed());
}

TEST_P(OrderFormTestBoth, WeightsAreStoredAsTheWholeKilogramsTyped)
{
    db().Execute("INSERT INTO Customers (CuRef, BContact, BPc, BAdr, Account, Bal, PymType) "
                 "VALUES ('ACC01', 'Ann', 'NB3 8RJ', '4 Mill Row, Northbridge', True, 30, 4)");
    // A weight typed with its thousands separators is the whole weight; leaving a box holding
    // no weight says so, and it is stored as none.
    struct Case {
        const char* typed;
        int64_t stored;
        bool refused;
    };
    const Case cases[] = {
        {"7,500", 7500, false},  {"1,200,000", 1200000, false}, {"7500", 7500, false},
        {" 12 ", 12, false},     {"", 0, false},                {"abc", 0, true},
        {"7.5t", 8, true}, // the number it begins with, rounded to the even kilogram
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        frmBilling f;
        ui::ScriptedModals modals;
        for (QLineEdit* box : {f.txtSLaidenWeight, f.txtSTareWeight}) {
            if (c.refused)
                modals.expectMsg(QStringLiteral("'%1' is not a weight, please enter whole kilograms such as 7500 !")
                                     .arg(QString(c.typed).trimmed()));
            box->setText(c.typed);
            leave(box);
        }
        const int32_t ticket = takeOrder(f, "ACC01", false);
        ASSERT_GT(ticket, 0);
        EXPECT_EQ(number("SELECT Lwt FROM So WHERE SoNo = ?", {ticket}), c.stored);
        EXPECT_EQ(number("SELECT TWt FROM So WHERE SoNo = ?", {ticket}), c.stored);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
}

// What the user types is read as the routines read it: a price code with blanks or in lower
// case is priced and stored as that product with its VAT code, and an exchanged ticket typed
// with its thousands separator is that ticket, shown and stored, not the number before the ",".
TEST_P(OrderFormTestBoth, CodesAndTicketsAreStoredAsTheyAreRead)
{
    db().Execute("INSERT INTO Customers (CuRef, BContact, BPc, BAdr, Account, Bal, PymType) "
                 "VALUES ('ACC01', 'Ann', 'NB3 8RJ', '4 Mill Row, Northbridge', True, 30, 4)");
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, Active) VALUES (1, 'ACME01', 2, 1)");
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, Active) VALUES (1234, 'ACME01', 3, 1234)");
    const QString skip1 = text("SELECT [Desc] FROM Types WHERE TypesNo = 2");
    const QString skip1234 = text("SELECT [Desc] FROM Types WHERE TypesNo = 3");
    ASSERT_NE(skip1, skip1234);
    struct Case {
        const char* code; // typed into the second price line
        const char* storedCode;
        const char* exchanged; // typed into the exchange ticket box
        int32_t storedExchange;
        const QString* skip; // the exchanged skip shown
    };
    const Case cases[] = {
        {" a ", "A", "1,234", 1234, &skip1234},
        {"a", "A", " 1,234", 1234, &skip1234},
        {"A", "A", "1234", 1234, &skip1234},
        {"A ", "A", "1", 1, &skip1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + std::string("|") + c.exchanged);
        frmBilling f;
        ui::ScriptedModals modals;
        showActive(f);
        const int slot = refdata::ProductSlotOf("A");
        const refdata::ProductSlot product = f.m_settings.products[size_t(slot)];
        ASSERT_FALSE(product.vatCd.isEmpty());
        const int32_t ticket = takeOrder(f, "ACC01", false, [&] {
            f.cboPCd[1]->lineEdit()->clear();
            f.FocusField(f.cboPCd[1]);
            QApplication::processEvents();
            typeText(c.code);
            f.FocusField(f.txtBContactName); // leaving the code box ends its typing
            QApplication::processEvents();
            EXPECT_EQ(f.txtPDesc[1]->text(), product.desc);
            f.txtBExchSO->setText(c.exchanged);
            leave(f.txtBExchSO);
            EXPECT_EQ(f.txtBSkip->text(), *c.skip);
        });
        ASSERT_GT(ticket, 0);
        auto items = db().OpenRecordset("SELECT * FROM SOItems WHERE SoNo = ? AND ItemNo = 2", {ticket});
        ASSERT_FALSE(items->Eof());
        EXPECT_EQ((*items)["Type"].toString(), c.storedCode);
        EXPECT_EQ((*items)["VATCd"].toString(), product.vatCd);
        EXPECT_EQ(number("SELECT Exch FROM So WHERE SoNo = ?", {ticket}), c.storedExchange);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
}

TEST_P(OrderFormTestBoth, ADuplicatedOrderStartsAsANewOrder)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t old = takeOrder(f, "DUP01", true);
    ASSERT_GT(old, 0);
    db().Execute("UPDATE So SET Status = 15, DLorry = 2, CLorry = 3, DDate = '07/06/2026', DTime = 'AM', "
                 "CDate = '14/06/2026', CTime = 'PM', ColReq = 2, SkipSNo = 'S123', Paid = True, PaidAmt = 246, "
                 "PaidDate = '07/06/2026', PmtStatus = 25 WHERE SoNo = ?",
                 {old});
    userClick(f.cmdB[5]);
    f.txtBCustRef->setText("DUP01");
    leave(f.txtBCustRef);
    userClick(f.cmdBDupLastOrd);
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    // The old order's customer, address and lines come over ...
    EXPECT_EQ(f.txtBAddress1->text(), "4 Mill Row");
    EXPECT_EQ(f.cboSType->currentText(), "6yd");
    EXPECT_EQ(f.txtPNet[0]->text(), "205.00");
    // ... but not what happened to it.
    EXPECT_EQ(f.cboStatus->currentIndex(), 0);
    EXPECT_EQ(f.cboSDelLorry->currentText(), "");
    EXPECT_EQ(f.cboSColLorry->currentText(), "");
    EXPECT_EQ(f.txtSDelDt->text(), today);
    EXPECT_EQ(f.txtSDelTm->text(), "");
    EXPECT_NE(f.txtSColDt->text(), "14/06/2026");
    EXPECT_EQ(f.txtSColTm->text(), "");
    EXPECT_EQ(f.txtReq->text(), "");
    EXPECT_EQ(f.txtSSrNo->text(), "");
    EXPECT_FALSE(f.chkPPaid->isChecked());
    EXPECT_EQ(f.txtPPaidAmount->text(), "");
    EXPECT_EQ(f.txtPPaidDt->text(), "");
    EXPECT_EQ(f.cboPmtStatus->currentIndex(), -1);
    EXPECT_EQ(f.txtBTicket->text(), "");
    // Saved, it is a second order; the first is as it was.
    userClick(f.cmdB[0]);
    const int32_t copy = f.txtBTicket->text().toInt();
    ASSERT_GT(copy, old);
    EXPECT_EQ(number("SELECT Status FROM So WHERE SoNo = ?", {copy}), 5);
    EXPECT_EQ(number("SELECT PaidAmt FROM So WHERE SoNo = ?", {copy}), 0);
    EXPECT_EQ(number("SELECT Status FROM So WHERE SoNo = ?", {old}), 15);
    EXPECT_EQ(text("SELECT CDate FROM So WHERE SoNo = ?", {old}), "14/06/2026");
}

TEST_P(OrderFormTestBoth, DuplicatingOverALoadedOrderSavesANewTicketAndLeavesTheLoadedOneAlone)
{
    frmBilling f;
    ui::ScriptedModals modals;
    const int32_t old = takeOrder(f, "DUP02", true);
    ASSERT_GT(old, 0);
    // Delivered and paid through the form: the figures kept beside it follow.
    loadTicket(f, old);
    OrderScreen s = f.ReadScreen();
    s.cboStatus = 2;
    s.chkPPaid = true;
    s.txtPPaidAmount = 246.00;
    s.cboPmtStatus = 4;
    f.ShowScreen(s);
    userClick(f.cmdB[0]);
    ASSERT_EQ(number("SELECT Status FROM So WHERE SoNo = ?", {old}), 15);
    ASSERT_EQ(number("SELECT PmtStatus FROM So WHERE SoNo = ?", {old}), 25);
    auto row = [this](int32_t ticket) {
        QStringList cells;
        auto rs = db().OpenRecordset("SELECT * FROM So WHERE SoNo = ?", {ticket});
        for (int i = 0; i < rs->Fields().Count(); ++i)
            cells << rs->Fields()[i].Name() + "=" + (*rs)[i].toString();
        return cells.join("; ");
    };
    const QString oldRow = row(old);
    const double balance = number("SELECT Bal FROM Customers WHERE CuRef = 'DUP02'");
    const QString skips = stock("6yd");

    // With that order still on the form, its customer's last order is duplicated and saved.
    ASSERT_EQ(f.txtBTicket->text().toInt(), old);
    userClick(f.cmdBDupLastOrd);
    EXPECT_EQ(f.txtBTicket->text(), "");
    userClick(f.cmdB[0]);
    const int32_t copy = f.txtBTicket->text().toInt();
    EXPECT_GT(copy, old);
    EXPECT_EQ(row(old), oldRow);
    EXPECT_EQ(number("SELECT Status FROM So WHERE SoNo = ?", {copy}), 5);
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'DUP02'"), balance + 246.00);
    EXPECT_EQ(stock("6yd"), skips);
    EXPECT_EQ(number("SELECT LastSO FROM Customers WHERE CuRef = 'DUP02'"), copy);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
}

TEST_P(OrderFormTestBoth, TabOnTheDeliveryTabFollowsTheFieldsAsRead)
{
    frmBilling f;
    showActive(f);
    f.chkBIsDelAdr->setChecked(true);
    f.FocusField(f.txtDContactName);
    QApplication::processEvents();
    QStringList order;
    for (int i = 0; i < 14; ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        order << QApplication::focusWidget()->objectName();
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{"txtDContactName", "txtDCompany", "txtDPostCode", "txtDAddress1", "txtDAddress2",
                                  "txtDAddress3", "cmdDMap", "cmdDPrevAdr", "chkDDefault", "txtDTelephone", "txtDMobile",
                                  "txtDFax", "txtDAtoZ", "txtDEmail"}));

    // Typing on after Tab from the first address line goes into the second line.
    f.FocusField(f.txtDAddress1);
    QApplication::processEvents();
    typeText("1 High St");
    key(Qt::Key_Tab);
    typeText("Anytown");
    EXPECT_EQ(f.txtDAddress1->text(), "1 High St");
    EXPECT_EQ(f.txtDAddress2->text(), "Anytown");

    // Nothing on the tab is cut: every box and button shows at least its size hint's height.
    const QImage shot = f.sstBilling->grab().toImage();
    EXPECT_TRUE(shot.save(co->folder() + "delivery_tab.png"));
    for (QWidget* w : std::initializer_list<QWidget*>{f.txtDAddress1, f.txtDAddress3, f.cmdDMap, f.cmdDPrevAdr,
                                                      f.chkDDefault, f.txtDEmail})
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
}

TEST_P(OrderFormTestBoth, TheWasteSearchFollowsTheTypingAndShowsWholeDescriptions)
{
    frmBilling f;
    showActive(f);
    f.FocusField(f.txtSWFind);
    QApplication::processEvents();
    typeText("concrete");
    EXPECT_EQ(f.txtSWFind->text(), "concrete");
    // The search runs once the typing pauses: waited for, however long a busy machine takes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.lvwFind->isVisible() && f.lvwFind->topLevelItemCount() > 0; }, 60000));
    EXPECT_EQ(QApplication::focusWidget(), f.txtSWFind);
    // Typing goes on in the box, where it was.
    typeText(" bricks");
    EXPECT_EQ(f.txtSWFind->text(), "concrete bricks");
    // The description wraps in its column rather than being cut.
    EXPECT_TRUE(f.lvwFind->wordWrap());
    EXPECT_EQ(f.lvwFind->textElideMode(), Qt::ElideNone);
    EXPECT_EQ(f.lvwFind->header()->sectionResizeMode(3), QHeaderView::Stretch);
}

TEST_P(OrderFormTestBoth, TheWebMapSaysWhenItHasNoAddress)
{
    QStringList opened;
    auto previous = sys::SetLaunchHook([&opened](const sys::Launch& l) {
        opened << l.target;
        return true;
    });
    gIniMapURL.clear();
    frmBilling f;
    f.txtBPostCode->setText("NB7 9ST");
    {
        ui::ScriptedModals modals;
        modals.expectMsg("No web map address is set");
        f.cmdBMap->click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_TRUE(opened.isEmpty());
    gIniMapURL = QStringLiteral("https://maps.example/maps?hl=en");
    gMapZoom = QStringLiteral("12");
    f.cmdBMap->click();
    EXPECT_EQ(opened, QStringList{"https://maps.example/maps?hl=en&q=NB7+9ST%2cUK&z=12"});
    sys::SetLaunchHook(previous);
}

} // namespace
