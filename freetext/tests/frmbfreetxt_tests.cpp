// The free-text order form driven offscreen on a fresh demonstration company: its opening, an
// order taken for a new and for an existing customer through the configured buttons, printing
// (and a refused save that prints nothing), button passwords, the password-guarded Clear, the
// keys, the Paid tick, and the menu and toolbar that open it.
#include "freetext/frmBFreeTxt.h"
#include "freetext/install.h"
#include "freetext/tests/freetext_fixture.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/passwords.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "core/text.h"
#include "db/db.h"
#include "printing/defaults.h"
#include "printing/printcfg.h"
#include "sales/buttondefs.h"
#include "sales/frmBilling.h"
#include "sales/orderscreen.h"
#include "sales/saveso.h"
#include "shell/frmMain.h"
#include "sys/ini.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"
#include "ui/ui.h"
#include "weighbridge/wbentry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <functional>
#include <sodium.h>

using namespace core;
using namespace freetext;
using testsupport::leave;
using testsupport::userClick;

namespace {

class FreeTextFormTest : public FreeTextTest {
protected:
    void SetUp() override
    {
        FreeTextTest::SetUp();
        SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);
        gLoginRequired = false;
        gUserRights = QString(17, QLatin1Char('a')) + QLatin1Char('A'); // right 18
        gSetDelOnPrint = false;
        gSetColOnPrint = false;
        // Save; Save and print the delivery note; the exchange notes (password); Cancel; Close.
        define(0, "Sa&ve;;0;0;1;0;0;0;0");
        define(1, "Del&ivery;;0;0;1;1;0;0;0");
        define(3, "Ex&change;" + sales::PasswordToStore(QString(), QStringLiteral("Swap")) + ";0;0;1;0;0;1;0");
        define(5, "C&ancel;;0;1;0;0;0;0;0");
        define(6, "C&lose;   ;1;0;0;0;0;0;0");
        // The notes print through the station's note-printing program, whose starts are recorded.
        gDBFile = co->cvPath();
        gMiscDBFile = co->miscPath();
        // A company on a server is found as the program finds it: corvane.ini names its database.
        if (co->onServer()) {
            sys::WriteProfileString("Company 1", "Data Directory", co->folder(), gIniFile);
            sys::WriteProfileString("Company 1", "Database", co->cvPath(), gIniFile);
        }
        printing::DeliverCompany(co->folder(), true);
        const QString program = co->folder() + QStringLiteral("notes.sh");
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QStringList record(printing::kNoteRecordFields - 1);
        record[printing::kCfgProgram] = program;
        for (const char* key : {"PrnDelCfg3", "PrnColCfg3"})
            SetOpt(gStationID, QString::fromLatin1(key), printing::JoinRecord(record));
        SetOpt(gStationID, QString::fromLatin1(printing::kPrintMode), QStringLiteral("S"));
        m_previousLaunch = sys::SetLaunchHook([this](const sys::Launch& l) {
            printed << l.arguments.join(QLatin1Char(' ')).section(QLatin1Char(';'), 2, 2);
            return true;
        });
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previousLaunch);
        SetPasswordHashCost(0, 0);
        gUserRights.clear();
        FreeTextTest::TearDown();
    }
    static void define(int n, const QString& value)
    {
        SetOpt(QStringLiteral("#Global"), QStringLiteral("B%1_Cfg").arg(n), value);
    }
    // Typing a box's text and leaving it, as the user does.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->setText(text);
        leave(box);
    }
    static void key(QWidget* w, int qtKey)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
    static void fillOrder(frmBFreeTxt& f)
    {
        f.txtBContactName->setText(QStringLiteral("Fay Turner"));
        f.txtBAddress1->setText(QStringLiteral("9 Kiln Lane"));
        f.cboBAddress2->setEditText(QStringLiteral("Westgate"));
        f.txtPDesc->setPlainText(QStringLiteral("Sand, 2 bulk bags"));
        type(f.txtPNTot, QStringLiteral("100"));
    }
    // The order fillOrder types, for customer FT01, saved with the first button: its ticket.
    int32_t saveAnOrder(frmBFreeTxt& f)
    {
        type(f.txtBCustRef, QStringLiteral("FT01"));
        fillOrder(f);
        userClick(f.cmdB[0]);
        EXPECT_EQ(f.lblBNotice->text(), "Saved!");
        return int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
    }
    static auto password(const QString& typed)
    {
        return [typed](QDialog* d) {
            d->findChild<QLineEdit*>(QStringLiteral("txtPwd"))->setText(typed);
            d->findChild<QPushButton*>(QStringLiteral("cmdOk"))->click();
            return 1;
        };
    }
    // Every order, price line and customer's balance as stored: what a save or a retiring changes.
    QStringList storedOrders()
    {
        return values("SELECT * FROM So ORDER BY SoNo") + values("SELECT * FROM SOItems ORDER BY id") +
               values("SELECT CuRef, Bal, LastSO, Upd FROM Customers ORDER BY CuRef");
    }
    // The form shown and the active window, as the user's is: real focus changes reach its boxes.
    static void showActive(QWidget& f)
    {
        f.resize(1000, 700);
        f.show();
        f.activateWindow();
        QApplication::setActiveWindow(&f);
        QApplication::processEvents();
    }
    // A new free-text order for cuRef saved by station STN2 on its own connection: its ticket.
    int32_t savedOnStation2(db::Database& other, const QString& cuRef)
    {
        FreeTextSettings settings = LoadedFreeTextSettings();
        settings.station = QStringLiteral("STN2");
        FreeTextScreen s = newFreeText(cuRef);
        FreeTextState st;
        const FreeTextSaveResult r = SaveFreeTextOrder(other, settings, s, st, false, core::Tell);
        EXPECT_TRUE(r.saved);
        return r.ticket;
    }
    // A new order for the house account, other than the one fillOrder types.
    static void typeAnotherOrder(frmBFreeTxt& f)
    {
        f.txtBContactName->setText(QStringLiteral("Gail Ward"));
        f.txtPDesc->setPlainText(QStringLiteral("Gravel, 1 bag"));
        type(f.txtPNTot, QStringLiteral("40"));
    }
    static void expectAnotherOrderShown(const frmBFreeTxt& f, const QString& ticketBox)
    {
        EXPECT_EQ(f.txtBContactName->text(), "Gail Ward");
        EXPECT_EQ(f.txtPDesc->toPlainText(), "Gravel, 1 bag");
        EXPECT_EQ(f.txtBCustRef->text(), "HOUSE");
        EXPECT_EQ(f.txtBTicket->text(), ticketBox);
    }
    // The ticket of the note last handed to the note-printing program, from its note table.
    QString noteTicket(const char* table)
    {
        auto misc = db::Database::Open(co->miscPath());
        const auto row = misc->Row(QStringLiteral("SELECT * FROM ") + QLatin1String(table) + QStringLiteral("STN1"));
        const QString ticket = row ? row->Text(QStringLiteral("Ticket")) : QString();
        misc->Close();
        return ticket;
    }

    QStringList printed; // "D" or "C" per note handed to the program
    sys::LaunchHook m_previousLaunch;
};

} // namespace

using FreeTextFormTestBoth = testsupport::OnBothBackends<FreeTextFormTest>;
CV_BOTH_BACKENDS(FreeTextFormTestBoth);

TEST_P(FreeTextFormTestBoth, OpensAsANewOrderWithTheConfiguredButtons)
{
    define(2, QString()); // an empty definition: no caption
    frmBFreeTxt f;
    EXPECT_EQ(f.windowTitle(), MakeCaption(QStringLiteral("Sales Orders (Free Text)")));
    EXPECT_EQ(gHelpTopic, "bfreetxt");
    const char* captions[] = {"Sa&ve", "Del&ivery", "", "Ex&change", "", "C&ancel", "C&lose"};
    for (int i = 0; i < kActionButtons; ++i)
        EXPECT_EQ(f.cmdB[size_t(i)]->text(), captions[i]) << i;
    EXPECT_EQ(f.txtBCustRef->text(), "HOUSE");
    EXPECT_TRUE(f.cmdBDupLastOrd->isEnabled());
    EXPECT_TRUE(f.cmdBClear->isEnabled());
    EXPECT_FALSE(f.sstBilling->isTabVisible(2));
    EXPECT_EQ(f.sstBilling->tabText(1), "&Details");
    EXPECT_FALSE(f.cboPrBand->isEnabled());
    EXPECT_EQ(f.cboPrBand->currentText(), "A");
    EXPECT_EQ(f.cboVATCd->currentText(), "T1");
    EXPECT_EQ(f.cboPType->currentIndex(), -1);
    EXPECT_EQ(f.cboPCd->currentText(), "Free Text");
    EXPECT_EQ(f.lblChrCount->text(), "150");
    EXPECT_EQ(f.picPaidStatus->property("picture").toString(), "gry");
    EXPECT_EQ(f.picDelStatus->toolTip(), " On Order ");
    EXPECT_EQ(f.lblBNotice->font().pointSizeF(), 10.0);

    // Without right 18 Clear is off; with price bands on, the band can be chosen.
    gUserRights.clear();
    SetOpt(QStringLiteral("#Global"), QStringLiteral("PriceBands"), QStringLiteral("1"));
    frmBFreeTxt g;
    EXPECT_FALSE(g.cmdBClear->isEnabled());
    EXPECT_TRUE(g.cboPrBand->isEnabled());

    // An empty reference turns the customer buttons off.
    g.txtBCustRef->clear();
    EXPECT_FALSE(g.cmdBDupLastOrd->isEnabled());
    EXPECT_FALSE(g.cmdBPrevOrd->isEnabled());
}

TEST_P(FreeTextFormTestBoth, AnOrderForANewCustomerSavedAndFoundAgain)
{
    frmBFreeTxt f;
    f.show();
    // A new reference: leaving the box finds nobody.
    type(f.txtBCustRef, QStringLiteral("FT01"));
    EXPECT_EQ(f.lblBNotice->text(), "Not Found !");
    EXPECT_TRUE(f.txtBCustRef->isEnabled());
    fillOrder(f);
    EXPECT_EQ(f.txtPVTot->text(), "20.00");
    EXPECT_EQ(f.txtGTotal->text(), "120.00");
    EXPECT_EQ(f.lblChrCount->text(), "133");

    // Save only: saved, then the form is emptied for the next order.
    userClick(f.cmdB[0]);
    const int32_t ticket = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
    EXPECT_EQ(text("SELECT CuRef FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), "FT01");
    EXPECT_EQ(text("SELECT [Type] FROM SOItems WHERE SoNo = ?", {vb::Variant(ticket)}), "F");
    EXPECT_EQ(balance("FT01"), 120.0);
    EXPECT_EQ(f.lblBNotice->text(), "Saved!");
    EXPECT_EQ(f.txtBTicket->text(), "");
    EXPECT_EQ(f.txtBCustRef->text(), "HOUSE");
    EXPECT_EQ(f.txtPDesc->toPlainText(), "");

    // Found again by its ticket number: loaded, the reference locked.
    type(f.txtBTicket, QString::number(ticket));
    EXPECT_EQ(f.txtBCustRef->text(), "FT01");
    EXPECT_FALSE(f.txtBCustRef->isEnabled());
    EXPECT_EQ(f.txtPDesc->toPlainText(), "Sand, 2 bulk bags");
    EXPECT_EQ(f.txtGTotal->text(), "120.00");
    // Paid and saved again: the balance comes down, nothing is asked.
    f.sstBilling->setCurrentIndex(1);
    f.chkPPaid->click();
    EXPECT_EQ(f.lblPPaidAmount->text(), "120.00");
    EXPECT_EQ(f.txtPPaidDt->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(f.picPaidStatus->property("picture").toString(), "grn");
    ui::ScriptedModals none;
    userClick(f.cmdB[0]);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(balance("FT01"), 0.0);
    EXPECT_EQ(count("So"), 1);
}

// Save on the form as it opens, and on the form emptied after a save, is refused with its box:
// nothing to sell stores no order for the house account. A description alone, or an amount
// alone, is a sale.
TEST_P(FreeTextFormTestBoth, SaveOnAnEmptyFormIsRefusedAndStoresNothing)
{
    frmBFreeTxt f;
    f.show();
    ASSERT_EQ(f.txtBCustRef->text(), "HOUSE");
    long orders = count("So"), lines = count("SOItems");
    QString house = text("SELECT Upd FROM Customers WHERE CuRef = 'HOUSE'");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "the form as it opens" : "the form emptied by a save");
        ui::ScriptedModals boxes;
        boxes.expectMsg(QStringLiteral("No Description and no Amount !\r\nDetails NOT Saved !"), ui::vbOK,
                        QStringLiteral("Free-Text Orders"));
        userClick(f.cmdB[0]);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(count("So"), orders);
        EXPECT_EQ(count("SOItems"), lines);
        EXPECT_EQ(text("SELECT Upd FROM Customers WHERE CuRef = 'HOUSE'"), house);
        if (round == 1) {
            // An amount alone is a sale; saved, the form is emptied for the next order.
            type(f.txtPNTot, QStringLiteral("15"));
            ui::ScriptedModals none;
            userClick(f.cmdB[0]);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            EXPECT_EQ(count("So"), orders + 1);
            ASSERT_EQ(f.txtPNTot->text(), "");
            ASSERT_EQ(f.txtPDesc->toPlainText(), "");
            orders = count("So");
            lines = count("SOItems");
            house = text("SELECT Upd FROM Customers WHERE CuRef = 'HOUSE'");
        }
    }
}

// A ticket box that holds neither nothing nor a whole number above 0 is refused at Save, with
// nothing stored: read loosely, "-19" saved the order again as a new ticket and "9 OR 1=1" over 9.
TEST_P(FreeTextFormTestBoth, ATicketBoxHoldingNoWholeNumberIsRefusedAtSave)
{
    frmBFreeTxt f;
    f.show();
    const int32_t ticket = saveAnOrder(f);
    ASSERT_GT(ticket, 0);
    type(f.txtBTicket, QString::number(ticket));
    ASSERT_EQ(f.txtBCustRef->text(), "FT01");
    const QStringList before = storedOrders();
    const QString loose = QString::number(ticket) + QStringLiteral(" OR 1=1");
    for (const QString& typed : {QStringLiteral("-") + QString::number(ticket), QStringLiteral("'"), QStringLiteral("1e3"),
                                 QStringLiteral("0"), QStringLiteral("99999999999999999999"), QStringLiteral("2147483648"), loose}) {
        SCOPED_TRACE(typed.toStdString());
        f.txtPDesc->setPlainText(QStringLiteral("Not to be saved"));
        f.txtBTicket->setText(typed);
        ui::ScriptedModals boxes;
        boxes.expectMsg(QStringLiteral("Ticket Number must be a whole number !"), ui::vbOK, QStringLiteral("Free-Text Orders"));
        userClick(f.cmdB[0]);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(storedOrders(), before);
        EXPECT_EQ(f.txtBTicket->text(), typed);
    }
    // Spaces around a whole number are no fault.
    f.txtBTicket->setText(QStringLiteral(" %1 ").arg(ticket));
    ui::ScriptedModals none;
    userClick(f.cmdB[0]);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(text("SELECT Description FROM SOItems WHERE SoNo = ?", {vb::Variant(ticket)}), "Not to be saved");
}

// The ticket box left holding text that is neither empty nor a whole number loads nothing: it
// says so, and the order typed on the form stays there. Save, a print button, a save that then
// empties the form, Clear and the save that closing asks for refuse the text too, storing,
// printing and emptying nothing. Read loosely, "19 OR 1=1" loaded order 19 over the typed order
// without a word and Save then reported 19 saved; the save closing asks for read "19\0" as 19.
// Spaces around a number are no fault: that order loads. Control characters come in pasted.
TEST_P(FreeTextFormTestBoth, LeavingTheTicketBoxWithNoWholeNumberLoadsNothing)
{
    define(2, "Save+C&lear;;0;1;1;0;0;0;0"); // a refused save must not go on to empty the form
    frmBFreeTxt& f = *new frmBFreeTxt; // closed, it deletes itself
    QPointer<frmBFreeTxt> open(&f);
    testsupport::showActive(&f);
    const int32_t ticket = saveAnOrder(f);
    ASSERT_GT(ticket, 0);
    const QString t = QString::number(ticket);
    const QStringList before = storedOrders();
    struct Case {
        const char* name;
        QString typed;
        bool pasted; // a control character, which only a paste brings
        bool loads; // a whole number: the stored order comes onto the form
    };
    const Case cases[] = {
        {"OR 1=1 after it", t + QStringLiteral(" OR 1=1"), false, false},
        {"a NUL after it", t + QChar(0), true, false},
        {"a BEL after it", t + QChar(7), true, false},
        {"a slash after it", t + QLatin1Char('/'), false, false},
        {"a NUL before it", QChar(0) + t, true, false},
        {"a no-break space after it", t + QChar(0x00A0), false, false},
        {"a comma before it", QLatin1Char(',') + t, false, false},
        {"blanks around it", QLatin1Char(' ') + t + QLatin1Char(' '), false, true},
    };
    const QString refusal = QStringLiteral("Ticket Number must be a whole number !");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ui::ScriptedModals discard; // Cancel: an empty form, the last case's typing discarded
            discard.expectMsg(QStringLiteral("Discard them and clear the form ?"), ui::vbYes);
            testsupport::clickOn(f.cmdB[5]);
            EXPECT_TRUE(discard.ok()) << discard.report().toStdString();
        }
        typeAnotherOrder(f);
        if (c.pasted) {
            testsupport::focusOn(f.txtBTicket);
            f.txtBTicket->setText(c.typed);
        } else {
            testsupport::retype(f.txtBTicket, c.typed);
        }
        ASSERT_EQ(f.txtBTicket->text(), c.typed);
        {
            ui::ScriptedModals modals;
            if (!c.loads)
                modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Corvane: Sales Orders (Free Text)"), ui::vbExclamation);
            else // the order typed on screen goes only at a Yes
                modals.expectMsg(QStringLiteral("Discard them and load ticket ") + t + QStringLiteral(" ?"), ui::vbYes);
            testsupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(storedOrders(), before);
        if (c.loads) {
            EXPECT_EQ(f.txtBCustRef->text(), "FT01");
            EXPECT_EQ(f.txtPDesc->toPlainText(), "Sand, 2 bulk bags");
            continue;
        }
        expectAnotherOrderShown(f, c.typed);
        for (QPushButton* button : {f.cmdB[0], f.cmdB[1], f.cmdB[2], f.cmdBClear}) {
            SCOPED_TRACE(button->objectName().toStdString());
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Free-Text Orders"), ui::vbExclamation);
            userClick(button);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(storedOrders(), before);
            expectAnotherOrderShown(f, c.typed);
        }
        EXPECT_TRUE(printed.isEmpty());
        {
            // Closing asks about the unsaved order; saving it first is refused, and the form stays.
            ui::ScriptedModals modals;
            modals.expectMsg(QStringLiteral("The changes to the order on screen are not saved !"), ui::vbYes);
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Free-Text Orders"), ui::vbExclamation);
            f.close();
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            ASSERT_TRUE(f.isVisible());
            EXPECT_EQ(storedOrders(), before);
            expectAnotherOrderShown(f, c.typed);
        }
    }
    delete open.data();
}

// A number typed into the ticket box of a form holding no loaded order, free then, and taken by
// another station's new order before this one is saved: Save writes nothing and says that ticket
// holds another order, offering no reload, as none was loaded. The typed order stays on screen.
// So on a new form, and on one a save emptied (which still knows the order it saved), whatever
// kind of order took the number: a sales order or a weighbridge entry is no order of this form's
// to name, and the order on screen is what was not saved.
TEST_P(FreeTextFormTestBoth, ANumberTypedAheadThatAnotherStationTookIsNotSavedOver)
{
    frmBFreeTxt f;
    f.show();
    // The other station: a connection of its own, saving through each kind's own save.
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    sales::OrderSettings otherOrderSettings = settings;
    otherOrderSettings.station = QStringLiteral("STN2");
    struct Kind {
        const char* name;
        std::function<int32_t(const QString& cuRef)> save; // a new order of that kind: its ticket
    };
    const Kind kinds[] = {
        {"a free-text order", [&](const QString& cuRef) { return savedOnStation2(*other, cuRef); }},
        {"a sales order",
         [&](const QString& cuRef) {
             sales::OrderScreen s = newOrder(cuRef);
             sales::OrderState st;
             return sales::SaveSO(*other, otherOrderSettings, s, st).ticket;
         }},
        {"a weighbridge entry",
         [&](const QString& cuRef) {
             weighbridge::WBEntry e;
             e.cboCuRef = cuRef;
             e.cboSType = QStringLiteral("2yd");
             e.cboSW = QStringLiteral("170504");
             e.txtSDelDt = QStringLiteral("05/03/2024");
             e.txtSWasteWt = QStringLiteral("2,700");
             return weighbridge::SaveWBEntry(*other, {otherOrderSettings.station}, e);
         }},
    };
    int customers = 0;
    for (const Kind& kind : kinds) {
        for (const bool savedFirst : {false, true}) {
            SCOPED_TRACE(std::string(savedFirst ? "a form a save emptied, " : "a new form, ") + kind.name);
            if (savedFirst)
                saveAnOrder(f);
            typeAnotherOrder(f);
            const int32_t typed = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong()) + 1;
            {
                ui::ScriptedModals none; // no order of that number yet: nothing loads, nothing is said
                f.txtBTicket->setText(QString::number(typed));
                leave(f.txtBTicket);
                EXPECT_TRUE(none.ok()) << none.report().toStdString();
            }
            {
                ui::ScriptedModals none;
                ASSERT_EQ(kind.save(QStringLiteral("FT%1").arg(10 + customers++)), typed);
                EXPECT_TRUE(none.ok()) << none.report().toStdString();
            }
            const QStringList before = storedOrders();
            ui::ScriptedModals modals;
            modals.expectMsg(QStringLiteral("Ticket %1 holds another order, so the order on screen was not saved.").arg(typed), ui::vbOK,
                             QStringLiteral("Free-Text Orders"), ui::vbExclamation);
            userClick(f.cmdB[0]);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            EXPECT_EQ(storedOrders(), before);
            expectAnotherOrderShown(f, QString::number(typed));
            userClick(f.cmdB[5]);
        }
    }
    other->Close();

    // The form's own order, saved and emptied, its number typed again and saved with F10 from the
    // box, which is never left: the form no longer holds that order, so it is not saved over.
    const int32_t saved = saveAnOrder(f);
    typeAnotherOrder(f);
    f.txtBTicket->setText(QString::number(saved));
    const QStringList before = storedOrders();
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("Ticket %1 holds another order, so the order on screen was not saved.").arg(saved), ui::vbOK,
                     QStringLiteral("Free-Text Orders"), ui::vbExclamation);
    key(f.txtBTicket, Qt::Key_F10);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(storedOrders(), before);
    expectAnotherOrderShown(f, QString::number(saved));
}

// Station 1 types the next free number ahead, then its order; station 2's new order takes that
// number; station 1 clicks into the ticket box and then on Save. Leaving the box on the way asks
// before the other order replaces the typed one. At No the typed order stays and the box is
// emptied (the form holds a new order), so Save stores it as a ticket of its own and station 2's
// order is untouched; at Yes station 2's order is shown, and saving it leaves it as it was.
TEST_P(FreeTextFormTestBoth, PassingThroughTheTicketBoxNeverSwapsTheTypedOrderForAnotherStationsWithoutAYes)
{
    frmBFreeTxt f;
    showActive(f);
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    // A click takes the focus to what is clicked first, as the user's does.
    auto focus = [](QWidget* w) {
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    };
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbNo ? "No" : "Yes");
        const QString theirCustomer = answer == ui::vbNo ? QStringLiteral("FT08") : QStringLiteral("FT09");
        userClick(f.cmdB[5]); // Cancel: an empty form
        const int32_t typed = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong()) + 1;
        {
            ui::ScriptedModals none; // no order of that number yet: nothing loads, nothing is said
            focus(f.txtBTicket);
            f.txtBTicket->setText(QString::number(typed));
            focus(f.txtBContactName);
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        typeAnotherOrder(f);
        {
            ui::ScriptedModals none;
            ASSERT_EQ(savedOnStation2(*other, theirCustomer), typed);
        }
        const auto theirs = [&] {
            return values("SELECT * FROM So WHERE SoNo = ?", {typed}) + values("SELECT * FROM SOItems WHERE SoNo = ? ORDER BY id", {typed});
        };
        const QStringList stored = theirs();
        const long orders = count("So");

        focus(f.txtBTicket);
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("The changes to the order on screen are not saved !\r\nDiscard them and load ticket %1 ?").arg(typed),
                         answer, QStringLiteral("Corvane: Sales Orders (Free Text)"), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
        focus(f.cmdB[0]);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        if (answer == ui::vbNo) {
            expectAnotherOrderShown(f, QString());
            userClick(f.cmdB[0]);
            EXPECT_EQ(f.lblBNotice->text(), "Saved!");
            EXPECT_EQ(count("So"), orders + 1);
            EXPECT_EQ(scalar("SELECT Description FROM SOItems WHERE SoNo = ?", {typed + 1}).toString(), "Gravel, 1 bag");
        } else {
            EXPECT_EQ(f.txtBCustRef->text(), theirCustomer);
            EXPECT_EQ(f.txtPDesc->toPlainText(), "Sand, 2 bulk bags");
            userClick(f.cmdB[0]);
            EXPECT_EQ(count("So"), orders);
        }
        EXPECT_EQ(theirs(), stored);
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    }
    other->Close();
}

// An exchanged ticket typed with a thousands separator is the whole number: the check finds that
// order (no "not found" box) and the save stores it.
TEST_P(FreeTextFormTestBoth, TheExchangedTicketTypedWithASeparatorIsFoundAndSavedWhole)
{
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (1, 'ACME01', 3, 'NB1 1AA', 1)");
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (1234, 'ACME01', 5, 'NB1 1AA', 1234)");
    frmBFreeTxt f;
    f.show();
    type(f.txtBCustRef, QStringLiteral("FT01"));
    fillOrder(f);
    {
        ui::ScriptedModals none;
        type(f.txtBExchSO, QStringLiteral("1,234"));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    EXPECT_EQ(f.txtBSkip->text(), "12yd");
    userClick(f.cmdB[0]);
    EXPECT_EQ(f.lblBNotice->text(), "Saved!");
    EXPECT_EQ(scalar("SELECT Exch FROM So WHERE CuRef = 'FT01'").toLong(), 1234);
}

TEST_P(FreeTextFormTestBoth, AnExistingCustomerFoundPrintedAndARefusedSavePrintsNothing)
{
    frmBFreeTxt f;
    f.show();
    // Typed over the default reference but never found: the save is refused and nothing prints.
    f.txtBCustRef->setText(QStringLiteral("ACME01"));
    fillOrder(f);
    {
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("Customer reference already exists, please select a different reference !"));
        userClick(f.cmdB[1]);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(count("So"), 0);
    EXPECT_TRUE(printed.isEmpty());

    // Found: the credit customer's details come in and the reference is locked.
    f.txtBCustRef->setText(QString());
    f.txtBContactName->setText(QStringLiteral("Peter"));
    userClick(f.cmdBFind);
    EXPECT_EQ(f.txtBCustRef->text(), "ACME01");
    EXPECT_FALSE(f.txtBCustRef->isEnabled());
    EXPECT_EQ(f.lblACType->text(), "CREDIT ACCOUNT");
    EXPECT_EQ(f.txtBPostCode->text(), "NB1 2AB");

    // Save and print the delivery note: the marking message first, then the note.
    gSetDelOnPrint = true;
    {
        ui::ScriptedModals modals;
        modals.expectMsg(QStringLiteral("Marking Record as Being Delivered."), ui::vbOK, QStringLiteral("MarkDelCol"));
        userClick(f.cmdB[1]);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    const int32_t ticket = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
    EXPECT_EQ(printed, QStringList{"D"});
    EXPECT_EQ(noteTicket("dn_"), QString::number(ticket));
    EXPECT_EQ(f.txtBTicket->text(), QString::number(ticket)); // the order stays on the form
    EXPECT_EQ(balance("ACME01"), 120.0);

    // The exchange button asks its password: a wrong letter case does nothing, silently; the
    // right one with blanks around prints the delivery note and the exchanged ticket's note.
    {
        ui::ScriptedModals modals;
        modals.expectForm(QStringLiteral("frmPwd"), password(QStringLiteral("swap")));
        userClick(f.cmdB[3]);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    const int32_t exchanged = addOrder(QStringLiteral("N"), QStringLiteral("ACME01"), 15, QStringLiteral(" "));
    f.txtBExchSO->setText(QString::number(exchanged));
    gSetDelOnPrint = false;
    {
        ui::ScriptedModals modals;
        modals.expectForm(QStringLiteral("frmPwd"), password(QStringLiteral("  Swap ")));
        userClick(f.cmdB[3]);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(printed, (QStringList{"D", "D", "C"}));
    EXPECT_EQ(noteTicket("dn_"), QString::number(ticket));
    EXPECT_EQ(noteTicket("cn_"), QString::number(exchanged));
    EXPECT_EQ(count("So"), 2); // the order saved again, not a new one
    EXPECT_EQ(text("SELECT Exch FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), QString::number(exchanged));

    // Cancel empties the form; with the reference emptied, a save button saves nothing.
    userClick(f.cmdB[5]);
    EXPECT_EQ(f.txtBTicket->text(), "");
    EXPECT_TRUE(f.txtBCustRef->isEnabled());
    f.txtBCustRef->clear();
    fillOrder(f);
    userClick(f.cmdB[1]);
    EXPECT_EQ(count("So"), 2);
    EXPECT_EQ(printed.size(), 3);
}

TEST_P(FreeTextFormTestBoth, ClearAsksThePasswordAndRetiresTheOrder)
{
    frmBFreeTxt f;
    f.show();
    {
        ui::ScriptedModals none; // no ticket on screen: no prompt
        userClick(f.cmdBClear);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    type(f.txtBCustRef, QStringLiteral("FT02"));
    fillOrder(f);
    userClick(f.cmdB[0]);
    const int32_t ticket = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
    type(f.txtBTicket, QString::number(ticket));
    ASSERT_EQ(balance("FT02"), 120.0);

    const auto refused = [&](const QString& typed) {
        ui::ScriptedModals modals;
        modals.expectForm(QStringLiteral("frmPwd"), password(typed));
        modals.expectMsg(QStringLiteral("Password Incorrect!"), ui::vbOK, QStringLiteral("Security"));
        userClick(f.cmdBClear);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << typed.toStdString() << modals.report().toStdString();
    };
    refused(QStringLiteral("anything")); // no clear password set: every answer refused
    SetOpt(QStringLiteral("#"), QStringLiteral("ClearPWD"), HashStoredPassword(QStringLiteral("Pw 1")));
    refused(QStringLiteral(" Pw 1")); // exactly, blanks counting
    refused(QStringLiteral("pw 1"));
    {
        ui::ScriptedModals modals; // the prompt closed: nothing, silently
        modals.expectForm(QStringLiteral("frmPwd"), [](QDialog* d) {
            d->reject();
            return 0;
        });
        userClick(f.cmdBClear);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_NE(text("SELECT Cleared FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), "Y");

    {
        ui::ScriptedModals modals;
        modals.expectForm(QStringLiteral("frmPwd"), password(QStringLiteral("Pw 1")));
        userClick(f.cmdBClear);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {vb::Variant(ticket)}), "Y");
    EXPECT_EQ(count("SOItems", "SoNo = ?", {vb::Variant(ticket)}), 0);
    EXPECT_EQ(balance("FT02"), 0.0);
    EXPECT_EQ(f.txtBTicket->text(), QString::number(ticket));
    EXPECT_EQ(f.txtBContactName->text(), "");
    EXPECT_EQ(f.txtBCustRef->text(), "HOUSE");
    EXPECT_TRUE(f.txtBCustRef->isEnabled());
}

TEST_P(FreeTextFormTestBoth, KeysPressTheButtonsAndFind)
{
    frmBFreeTxt f;
    f.show();
    f.txtBCustRef->setText(QString());
    f.txtBContactName->setText(QStringLiteral("Mary"));
    key(f.txtBTicket, Qt::Key_F3); // Find, from any field with the order keys
    EXPECT_EQ(f.txtBCustRef->text(), "HILLF01");
    EXPECT_FALSE(f.txtBCustRef->isEnabled());
    fillOrder(f);
    key(f.txtBTelephone, Qt::Key_F10); // button 0: save (and clear)
    EXPECT_EQ(count("So", "CuRef = 'HILLF01'"), 1);
    EXPECT_EQ(f.txtBCustRef->text(), "HOUSE");
    f.txtBContactName->setText(QStringLiteral("Someone"));
    {
        ui::ScriptedModals discard; // button 5: cancel, which asks before the typing goes
        discard.expectMsg(QStringLiteral("Discard them and clear the form ?"), ui::vbYes);
        key(f.txtBContactName, Qt::Key_Escape);
        EXPECT_TRUE(discard.ok() && discard.allConsumed()) << discard.report().toStdString();
    }
    EXPECT_EQ(f.txtBContactName->text(), "");
    // Not from a box without the order keys.
    f.txtPNTot->setText(QStringLiteral("5"));
    key(f.txtPNTot, Qt::Key_F10);
    EXPECT_EQ(count("So"), 1);
    // Amount boxes take numbers only; the reference box takes capitals.
    f.txtPNTot->clear();
    f.txtPNTot->setFocus();
    for (const char* k : {"1", "x", "2", ".", "5"}) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(k));
        QApplication::sendEvent(f.txtPNTot, &press);
    }
    EXPECT_EQ(f.txtPNTot->text(), "12.5");
    f.txtBCustRef->setEnabled(true);
    f.txtBCustRef->clear();
    f.txtBCustRef->setFocus();
    QKeyEvent small(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(f.txtBCustRef, &small);
    EXPECT_EQ(f.txtBCustRef->text(), "A");
}

TEST_P(FreeTextFormTestBoth, PaidTickKeepsADateAlreadyThere)
{
    frmBFreeTxt f;
    fillOrder(f);
    f.txtPPaidDt->setText(QStringLiteral("01/03/2026"));
    f.chkPPaid->click();
    EXPECT_EQ(f.txtPPaidDt->text(), "01/03/2026");
    EXPECT_EQ(f.lblPPaidAmount->text(), "120.00");
    f.chkPPaid->click();
    EXPECT_EQ(f.txtPPaidDt->text(), "");
    EXPECT_EQ(f.lblPPaidAmount->text(), "");
    EXPECT_EQ(f.picPaidStatus->property("picture").toString(), "gry");
}

TEST_P(FreeTextFormTestBoth, MenuAndToolbarOpenTheOneForm)
{
    gDBFile = co->cvPath();
    freetext::Install(core::Subsystems());
    auto w = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(w.get());
    w->RefreshCommandStates();
    w->show();
    const auto forms = [&] {
        QList<QMdiSubWindow*> l;
        for (QMdiSubWindow* s : w->mdiArea()->subWindowList())
            if (qobject_cast<frmBFreeTxt*>(s->widget()) && !s->isHidden())
                l << s;
        return l;
    };
    QAction* item = w->menuControl(QStringLiteral("mnuModules_FreeText"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(forms().size(), 1);
    w->tbrMain_ButtonClick(QStringLiteral("FreeTxt"));
    QApplication::processEvents();
    ASSERT_EQ(forms().size(), 1);

    // A save shows its ticket in the status bar; the close button closes the form.
    auto* f = qobject_cast<frmBFreeTxt*>(forms().first()->widget());
    type(f->txtBCustRef, QStringLiteral("FT03"));
    fillOrder(*f);
    userClick(f->cmdB[0]);
    const int32_t ticket = int32_t(scalar("SELECT Max(SoNo) FROM So").toLong());
    EXPECT_EQ(w->panel(3)->text(), QStringLiteral("SO: %1").arg(ticket));
    userClick(f->cmdB[6]);
    QApplication::processEvents();
    EXPECT_TRUE(forms().isEmpty());
    shell::SetMainWindow(nullptr);
}

// An order typed and not saved is not lost without a word: the configured Close and the window's
// close box ask. Cancel keeps it on screen; Yes saves it first and closes; No closes without it.
TEST_P(FreeTextFormTestBoth, ClosingWithAnUnsavedOrderAsks)
{
    const QString question = QStringLiteral("The changes to the order on screen are not saved !");
    struct Case {
        bool closeButton; // else the window's close box
        int answer;
        bool closed;
        long orders;
    };
    const Case cases[] = {
        {true, ui::vbCancel, false, 0},
        {false, ui::vbNo, true, 0},
        {true, ui::vbYes, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        db().Execute("DELETE FROM So");
        QPointer<frmBFreeTxt> f = new frmBFreeTxt;
        f->txtBCustRef->setText(QStringLiteral("FT01"));
        fillOrder(*f);
        ui::ScriptedModals m;
        m.expectMsg(question, c.answer);
        if (c.closeButton)
            userClick(f->cmdB[6]);
        else
            f->close();
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.isNull(), c.closed);
        EXPECT_EQ(count("So"), c.orders);
        delete f.data();
    }
    // Saved, it closes without a question.
    frmBFreeTxt* f = new frmBFreeTxt;
    QPointer<frmBFreeTxt> open = f;
    f->txtBCustRef->setText(QStringLiteral("FT02"));
    fillOrder(*f);
    ui::ScriptedModals none;
    userClick(f->cmdB[0]);
    f->close();
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(count("So", "CuRef = 'FT02'"), 1);
}

// Saved through a button of the form on screen, the order closes without a question: the
// clicks move the focus as the user's do, so what leaving a box looks up after the save is part
// of what was saved.
TEST_P(FreeTextFormTestBoth, ClosingRightAfterASaveAsksNothing)
{
    const struct {
        const char* name;
        int button; // the save
        bool loaded; // a stored order edited, else a new one
    } cases[] = {
        {"a new order saved and cleared", 0, false},
        {"a new order saved and printed", 1, false},
        {"a stored order edited and saved", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmBFreeTxt> f = new frmBFreeTxt;
        showActive(*f);
        ui::ScriptedModals none;
        if (c.loaded) {
            FreeTextScreen s = newFreeText(QStringLiteral("FT04"));
            FreeTextState st;
            const int32_t ticket = save(s, st);
            type(f->txtBTicket, QString::number(ticket));
            // The user goes on to another box before typing.
            f->txtBContactName->setFocus();
            QApplication::processEvents();
            f->txtPDesc->setPlainText(QStringLiteral("Sand, 3 bulk bags"));
        } else {
            type(f->txtBCustRef, QStringLiteral("FT03"));
            fillOrder(*f);
        }
        // A click takes the focus to its button first, as the user's does.
        auto click = [](QPushButton* b) {
            b->setFocus(Qt::MouseFocusReason);
            QApplication::processEvents();
            userClick(b);
            QApplication::processEvents();
        };
        click(f->cmdB[c.button]);
        click(f->cmdB[6]);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_TRUE(f.isNull());
        delete f.data();
    }
}

TEST_P(FreeTextFormTestBoth, APostcodeLookedUpHereLeavesTheSalesOrdersDistancesAlone)
{
    // Each order form keeps its order's distances: a look-up on this form once changed the
    // distance the sales order form was about to save.
    db().Execute("INSERT INTO So (SoNo, Ty, CuRef, BPc, BA2Z, BDist, DPc, DA2Z, DDist, Active) "
                 "VALUES (70, 'N', 'ACME01', 'NB1 1AA', 'NB 1 A1', 3.5, 'NB1 2AB', 'NB 1 A2', 1.5, 70)");
    sales::frmBilling billing;
    ASSERT_TRUE(billing.ReloadTicket(70));
    EXPECT_DOUBLE_EQ(billing.ReadScreen().bDist, 3.5);
    frmBFreeTxt f;
    type(f.txtBPostCode, "ZZ9 9ZZ");
    EXPECT_EQ(f.lblBPostCodeDisp->text(), "ZZ9 9ZZ");
    EXPECT_DOUBLE_EQ(billing.ReadScreen().bDist, 3.5);
    EXPECT_DOUBLE_EQ(billing.ReadScreen().dDist, 1.5);
}

// Text that names no ticket in the exchange box, typed key by key: leaving the box says so, and
// Save says so and stores nothing, where "1,2" was stored as ticket 12; "1,000" is ticket 1000.
TEST_P(FreeTextFormTestBoth, TheExchangeBoxNamesATicketByAWholeNumberOrNone)
{
    // Orders a loose reading of the texts would name.
    for (int32_t n : {7, 10, 12, 1000})
        db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, DPc, Active) VALUES (?, 'ACME01', 3, 'NB1 1AA', 1)", {n});
    const QString refusal = sales::NotAWholeExchangeTicket();
    const QString texts[] = {QStringLiteral("1,2"),      QStringLiteral("1e1"),
                             QStringLiteral("1 2"),      QStringLiteral("7 OR 1=1"),
                             QStringLiteral("7; DROP TABLE So"), QStringLiteral("7") + QChar(0xa0),
                             QStringLiteral("7.5")};
    frmBFreeTxt f;
    testsupport::showActive(&f);
    type(f.txtBCustRef, QStringLiteral("FT01"));
    fillOrder(f);
    const QStringList before = values("SELECT * FROM So ORDER BY SoNo");
    for (const QString& typed : texts) {
        SCOPED_TRACE(typed.toStdString());
        {
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Free-Text Orders"), ui::vbExclamation);
            testsupport::retype(f.txtBExchSO, typed);
            testsupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        {
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Free-Text Orders"), ui::vbExclamation);
            testsupport::clickOn(f.cmdB[0]);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
        EXPECT_EQ(f.txtBExchSO->text(), typed);
    }
    ui::ScriptedModals none;
    testsupport::retype(f.txtBExchSO, QStringLiteral("1,000"));
    testsupport::pressKey(Qt::Key_Tab);
    testsupport::clickOn(f.cmdB[0]);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(f.lblBNotice->text(), "Saved!");
    EXPECT_EQ(scalar("SELECT Exch FROM So WHERE CuRef = 'FT01'").toLong(), 1000);
}

// A customer reference typed with an invisible or full-width character: leaving its box says
// so, Save says so and stores nothing; the order save refuses it, and a VAT code so given (the
// form's VAT box is a list, the routine takes any text) too.
TEST_P(FreeTextFormTestBoth, LookAlikeReferencesAndCodesAreRefused)
{
    const QString texts[] = {QChar(0x200b) + QStringLiteral("FT01"), QChar(0x200f) + QStringLiteral("FT01"),
                             QStringLiteral("F") + QChar(0x202e) + QStringLiteral("T01"),
                             QStringLiteral("\uff26\uff34\uff10\uff11"), QStringLiteral("FT") + QChar(0xa0) + QStringLiteral("01")};
    const QString refusal = LookAlikeRefusal(QStringLiteral("Customer Reference"));
    frmBFreeTxt f;
    testsupport::showActive(&f);
    fillOrder(f);
    const QStringList before = values("SELECT * FROM So ORDER BY SoNo");
    for (const QString& typed : texts) {
        SCOPED_TRACE(typed.toStdString());
        {
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Corvane: Sales Orders (Free Text)"), ui::vbExclamation);
            testsupport::retype(f.txtBCustRef, typed);
            testsupport::focusOn(f.txtBContactName);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        {
            ui::ScriptedModals modals;
            modals.expectMsg(refusal, ui::vbOK, QStringLiteral("Corvane: Sales Orders (Free Text)"), ui::vbExclamation);
            testsupport::clickOn(f.cmdB[0]);
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        }
        EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
        for (const bool vatCode : {false, true}) {
            FreeTextScreen s = newFreeText(vatCode ? QStringLiteral("FT01") : typed);
            if (vatCode)
                s.cboVATCd = QChar(0x200b) + QStringLiteral("T1");
            FreeTextState st;
            const auto r = SaveFreeTextOrder(db(), LoadedFreeTextSettings(), s, st, false, core::Tell);
            EXPECT_FALSE(r.saved);
            EXPECT_EQ(r.refusal.text, vatCode ? LookAlikeRefusal(QStringLiteral("VAT Code")) : refusal);
        }
        EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
    }
}
