// The order form's rule handlers driven offscreen: status pictures, field settings, clearing,
// price lines, payment, dates, skip type, waste codes and the rights on the order buttons.
#include "sales/frmBilling.h"

#include "rules_fixture.h"
#include "core/orderrow.h"
#include "sales/fieldsettings.h"
#include "testsupport/backends.h"
#include "sys/system.h"
#include "ui/ui.h"
#include "weighbridge/waste.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace sales;
using testsupport::leave;
using testsupport::pick;

namespace {

// Fixture for the order form tests. On top of the base fixture's database it adds two skip types,
// renames product 0, adds two waste codes and sets the on-road certificate options. It empties the
// global waste item list before and after each test, so one test's waste search leaves nothing for
// the next.
class BillingRulesTest : public RulesTest {
protected:
    void SetUp() override
    {
        RulesTest::SetUp();
        // Type '8yd' has a hire period of 7 and a nominal code of 4000, and type 'Grab' has a hire
        // period of 0 with DelCol 'N'; the skip type test picks both and counts on these figures.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, DelCol, HirePrd, VATCode, AcNomCode, InYard) "
                     "VALUES (3, '8yd', '8 Yard Skip', 100, 'Y', '7', 'T1', '4000', 4)");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, Cost, DelCol, HirePrd, VATCode, AcNomCode) "
                     "VALUES (4, 'Grab', 'Grab Lorry', 80, 'N', '0', 'T1', '4100')");
        // The price line tests type code "1" and expect this description, a cost of 10 and VAT
        // code T1 to reach the line.
        db().Execute("UPDATE Prods SET [Desc] = 'Extra Lift', Cost = 10, VATCd = 'T1' WHERE ID = 0");
        // Both waste codes use NoteID 0. Only the second has Haz 'Y', which makes the form show
        // the hazardous warning when that code is taken from the search list.
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, NoteID) VALUES (1, '170101', 'Concrete', True, '', 0)");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, NoteID) VALUES (2, '170601', 'Asbestos', True, 'Y', 0)");
        // These global options are set before any form is built, so a form created in a test
        // already sees them.
        core::SetOpt("#Global", "OnRdCertNet", "25");
        core::SetOpt("#Global", "OnRdCertVATCd", "T1");
        weighbridge::gWasteItems = {};
    }
    void TearDown() override
    {
        weighbridge::gWasteItems = {};
        RulesTest::TearDown();
    }

    // Window is the default role, used for the status pictures; the payment test passes Base to
    // read an edit box's background instead.
    static QColor back(QWidget* w, QPalette::ColorRole role = QPalette::Window) { return w->palette().color(role); }
    // Typing into an editable combo or a box, as the user's edit arrives.
    static void type(QComboBox* c, const QString& text)
    {
        // setText on its own does not emit textEdited, so the signal is emitted by hand to run the
        // handlers that react only to user edits.
        c->lineEdit()->setText(text);
        emit c->lineEdit()->textEdited(text);
    }
    static void type(QLineEdit* e, const QString& text)
    {
        e->setText(text);
        emit e->textEdited(text);
    }
    // MatchFixedString makes the match exact but case-insensitive; the result is -1 when no item
    // has that text.
    static int indexOf(QComboBox* c, const QString& text) { return c->findText(text, Qt::MatchFixedString); }
};

using BillingRulesTestBoth = testsupport::OnBothBackends<BillingRulesTest>;
CV_BOTH_BACKENDS(BillingRulesTestBoth);

// A waste code's note picture opens the EA waste documentation of the help folder at its note;
// while the help folder lacks the page, the click says so and opens nothing.
TEST_P(BillingRulesTestBoth, ANotePictureOpensItsNoteOrSaysThePageIsMissing)
{
    // NoteID 5 gives this code a note. A picture named after that number is written under the i
    // folder, so the form has an image to show for it.
    db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], EEC, Haz, NoteID) VALUES (3, 'AB01X', 'Asbestos sheet', True, 'Y', 5)");
    ASSERT_TRUE(QDir(core::gAppPath).mkpath("i"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(core::gAppPath + "i/5.jpg", "JPG"));
    QStringList opened;
    // The hook records each launch target and returns true, so nothing is really opened. The
    // previous hook is put back before the final checks.
    const sys::LaunchHook previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        opened << l.target;
        return true;
    });
    core::gOnline = true; // the notes are read from the help folder whatever the connection
    frmBilling f;
    type(f.cboSW[0], "AB01X");
    f.ShowWasteCode(0);
    ASSERT_FALSE(f.picEAN[0]->isHidden());
    EXPECT_EQ(f.picEAN[0]->property("tag").toString(), "5");
    // Only a button release is sent, because the picture acts on the release of a click.
    const auto click = [&f] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.picEAN[0], &release);
    };
    {
        // This scope expects exactly one message box. allConsumed proves the box was shown, and
        // the empty list proves nothing was launched while the page was missing.
        ui::ScriptedModals script;
        script.expectMsg("The help page \"eaw_doc.html\" is not in the program's help folder", ui::vbOK, "Corvane: Help");
        click();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        EXPECT_TRUE(opened.isEmpty());
    }
    // Once the help page exists, the same click launches it as a file: URL with a #note_5 fragment
    // built from the picture's tag.
    ASSERT_TRUE(QDir(core::gAppPath).mkpath("help"));
    QFile page(core::gAppPath + "help/eaw_doc.html");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p><a name=\"note_5\">Note 5</a></p>");
    page.close();
    // A script with no expected modals: ok() fails if any message box or form appears during the
    // second click.
    ui::ScriptedModals none;
    click();
    sys::SetLaunchHook(previous);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(opened, QStringList{"file:" + core::gAppPath + "help/eaw_doc.html#note_5"});
}

TEST_P(BillingRulesTestBoth, StatusPicturesFollowTheLists)
{
    frmBilling f;
    // A new form shows the first order status: grey with " Ordered ".
    EXPECT_EQ(back(f.picOrderStatus), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(f.picOrderStatus->toolTip(), " Ordered ");
    // Entries are in combo index order, 0 to 5. Each colour and space-padded tooltip must follow
    // the picked index.
    const std::pair<QColor, const char*> orders[] = {
        {QColor(0xC0, 0xC0, 0xC0), " Ordered "}, {QColor(0xC0, 0xFF, 0xC0), " Delivery Assigned "}, {QColor(0x00, 0xC0, 0x00), " Delivered "}, {QColor(0xFF, 0xFF, 0x80), " Collection Assigned "}, {QColor(0xC0, 0xC0, 0x00), " Collected "}, {QColor(0x80, 0x00, 0x80), " Close "}};
    for (int i = 0; i < 6; ++i) {
        pick(f.cboStatus, i);
        EXPECT_EQ(back(f.picOrderStatus), orders[i].first) << i;
        EXPECT_EQ(f.picOrderStatus->toolTip(), orders[i].second);
    }
    // The payment status combo has five entries, indices 0 to 4, each with its own colour and
    // tooltip.
    const std::pair<QColor, const char*> payments[] = {
        {QColor(0x00, 0x00, 0xFF), " Not Paid "}, {QColor(0x00, 0x00, 0x00), " Written Off "}, {QColor(0xFF, 0x00, 0xFF), " Part Paid "}, {QColor(0xFF, 0xFF, 0xFF), " Paid and Part Written Off "}, {QColor(0x00, 0xFF, 0x00), " Fully Paid "}};
    for (int i = 0; i < 5; ++i) {
        pick(f.cboPmtStatus, i);
        EXPECT_EQ(back(f.picPmtStatus), payments[i].first) << i;
        EXPECT_EQ(f.picPmtStatus->toolTip(), payments[i].second);
    }
}

TEST_P(BillingRulesTestBoth, PicturesFollowAnOrderShown)
{
    db().Execute("INSERT INTO Customers (CuRef, Account, CreditLimit) VALUES ('ACC1', True, '1000')");
    frmBilling f;
    // As a load shows an order: statuses, the on-road tick, the totals, the ticket.
    OrderScreen s = f.ReadScreen();
    s.txtBTicket = 41;
    s.txtBCustRef = "ACC1";
    s.cboStatus = 2;
    s.cboPmtStatus = 2;
    s.chkSOnRoad = true;
    s.lblPCredLimit = "1000";
    s.lblPBalance = "950";
    s.txtGTotal = 75.00;
    // The order is marked as already stored before it is shown, and the test then expects the
    // previous-orders and update-payment buttons to be enabled.
    f.state.mbNewOrder = false;
    f.ShowScreen(s);
    EXPECT_EQ(f.picOrderStatus->toolTip(), " Delivered ");
    // The expected warning comes from the balance plus the order total compared with the credit
    // limit: 950 + 75 = 1025, which is above 1000. For that case the test expects an orange
    // account type label.
    EXPECT_EQ(f.picPmtStatus->toolTip(), " New Account Balance (\u00A3 1025) Exceeds Credit Limit (\u00A3 1000) ");
    EXPECT_EQ(back(f.lblACType), QColor(0xFF, 0x80, 0x00));
    // The on-road tick shown from the order enables the permit box.
    EXPECT_TRUE(f.txtSOnRdPermit->isEnabled());
    EXPECT_TRUE(f.cmdBPrevOrd->isEnabled());
    EXPECT_TRUE(f.cmdUpdPymt->isEnabled());
    // Choosing a payment status shows it until the totals change again.
    pick(f.cboPmtStatus, 4);
    EXPECT_EQ(f.picPmtStatus->toolTip(), " Fully Paid ");
    // With no customer reference the previous-orders button turns off.
    f.txtBCustRef->clear();
    EXPECT_FALSE(f.cmdBPrevOrd->isEnabled());
}

TEST_P(BillingRulesTestBoth, FieldSettingsAppliedAtLoad)
{
    // SST3 names the tab at index 2, so the tab number counts from 1. A row with a Null Value but
    // HelpText puts that text into the control's tag and, padded with spaces, into its tooltip.
    // The row for 'Me' sets the window title.
    db().Execute("INSERT INTO FS (Form, Control, [Value], HelpText, ToolTip) VALUES ('frmBilling', 'SST3', 'Skips', Null, Null)");
    db().Execute("INSERT INTO FS (Form, Control, [Value], HelpText, ToolTip) VALUES ('frmBilling', 'txtBCustRef', Null, 'The account', Null)");
    db().Execute("INSERT INTO FS (Form, Control, [Value], HelpText, ToolTip) VALUES ('frmBilling', 'Me', 'Orders', Null, Null)");
    // This row belongs to another form, so tab 0 keeps its "&Billing" text.
    db().Execute("INSERT INTO FS (Form, Control, [Value], HelpText, ToolTip) VALUES ('frmBFreeTxt', 'SST1', 'Elsewhere', Null, Null)");
    frmBilling f;
    EXPECT_EQ(f.sstBilling->tabText(2), "Skips");
    EXPECT_EQ(f.sstBilling->tabText(0), "&Billing");
    EXPECT_EQ(f.txtBCustRef->property("tag").toString(), "The account");
    EXPECT_EQ(f.txtBCustRef->toolTip(), " The account ");
    EXPECT_EQ(f.windowTitle(), "Orders");
}

// Every field of the order on screen, named, for comparing two screens.
QStringList dump(const OrderScreen& s)
{
    QStringList d;
    auto t = [&](const char* n, const QString& v) { d << QString(n) + "=" + v; };
    auto b = [&](const char* n, bool v) { d << QString(n) + "=" + (v ? "1" : "0"); };
    auto a = [&](const char* n, const core::NumberBox& v) { t(n, core::BoxText(v, kAmountBox)); };
    auto dt = [&](const char* n, const core::DateBox& v) { t(n, core::BoxText(v, kDateBox)); };
    auto w = [&](const char* n, const core::NumberBox& v) { t(n, core::BoxText(v, kWeightBox)); };
    auto sh = [&](const char* n, const core::NumberBox& v) { t(n, core::BoxText(v, kShareBox)); };
    t("txtBTicket", QString::number(s.txtBTicket));
    t("txtLastSo", s.txtLastSo);
    t("txtBCustRef", s.txtBCustRef);
    t("txtBContactName", s.txtBContactName);
    t("txtBCompany", s.txtBCompany);
    t("txtBPostCode", s.txtBPostCode);
    t("lblBPostCodeDisp", s.lblBPostCodeDisp);
    t("txtBAddress1", s.txtBAddress1);
    t("cboBAddress2", s.cboBAddress2);
    t("cboBAddress3", s.cboBAddress3);
    b("chkBIsDelAdr", s.chkBIsDelAdr);
    t("txtBTelephone", s.txtBTelephone);
    t("txtBMobile", s.txtBMobile);
    t("txtBFax", s.txtBFax);
    t("txtBAtoZ", s.txtBAtoZ);
    t("txtBEmail", s.txtBEmail);
    t("cboPrBand", s.cboPrBand);
    t("txtCustom", s.txtCustom);
    t("txtBExchSO", s.txtBExchSO);
    t("txtBSkip", s.txtBSkip);
    t("txtCNotes", s.txtCNotes);
    t("lblBSlDist", s.lblBSlDist);
    t("lblGDest", s.lblGDest);
    t("lblDaysOut", s.lblDaysOut);
    t("txtBNotes", s.txtBNotes);
    t("txtDContactName", s.txtDContactName);
    t("txtDCompany", s.txtDCompany);
    b("chkDDefault", s.chkDDefault);
    t("txtDPostCode", s.txtDPostCode);
    t("lblDPostCodeDisp", s.lblDPostCodeDisp);
    t("txtDAddress1", s.txtDAddress1);
    t("txtDAddress2", s.txtDAddress2);
    t("txtDAddress3", s.txtDAddress3);
    t("txtDTelephone", s.txtDTelephone);
    t("txtDMobile", s.txtDMobile);
    t("txtDFax", s.txtDFax);
    t("txtDAtoZ", s.txtDAtoZ);
    t("txtDEmail", s.txtDEmail);
    t("lblDSlDist", s.lblDSlDist);
    t("lblDGDest", s.lblDGDest);
    t("cboSType", s.cboSType);
    t("lblSSkipInfo", s.lblSSkipInfo);
    t("txtSSrNo", s.txtSSrNo);
    b("chkSOnRoad", s.chkSOnRoad);
    t("txtSOnRdPermit", s.txtSOnRdPermit);
    b("chkSDelSmlLorry", s.chkSDelSmlLorry);
    t("cboSDispSite", s.cboSDispSite);
    t("lblLicenseNo", s.lblLicenseNo);
    dt("txtSDelDt", s.txtSDelDt);
    t("txtSDelTm", s.txtSDelTm);
    t("cboSDelLorry", s.cboSDelLorry);
    t("cboStatus", QString::number(s.cboStatus));
    dt("txtSColDt", s.txtSColDt);
    t("txtSColTm", s.txtSColTm);
    t("cboSColLorry", s.cboSColLorry);
    t("txtReq", core::BoxText(s.txtReq, kCountBox));
    w("txtSLaidenWeight", s.txtSLaidenWeight);
    t("cboTareW", s.cboTareW);
    t("txtSTWDesc", s.txtSTWDesc);
    w("txtSTareWeight", s.txtSTareWeight);
    w("txtSWasteWt", s.txtSWasteWt);
    sh("txtSW2Per", s.txtSW2Per);
    sh("txtSW3Per", s.txtSW3Per);
    w("txtSW2Kg", s.txtSW2Kg);
    w("txtSW3Kg", s.txtSW3Kg);
    w("txtSWTot", s.txtSWTot);
    t("txtSFreeText", s.txtSFreeText);
    t("lblACType", s.lblACType);
    b("lblOnHold", s.lblOnHold);
    t("lblPCredLimit", s.lblPCredLimit);
    t("lblPBalance", s.lblPBalance);
    t("lblPNomCode", s.lblPNomCode);
    t("lblPInvNo", s.lblPInvNo);
    t("lblPInvDate", s.lblPInvDate);
    b("chkPPaid", s.chkPPaid);
    dt("txtPPaidDt", s.txtPPaidDt);
    a("txtPPaidAmount", s.txtPPaidAmount);
    t("cboPmtStatus", QString::number(s.cboPmtStatus));
    t("cboPType", s.cboPType);
    a("txtPNTot", s.txtPNTot);
    a("txtPVTot", s.txtPVTot);
    a("txtGTotal", s.txtGTotal);
    t("lblUpdCre", s.lblUpdCre);
    b("chkUpdCust", s.chkUpdCust);
    // Repeated lines reuse the same name without an index, so a difference in these is found by
    // its position in the list.
    for (int i = 0; i < kWasteLines; ++i) {
        t("cboSW", s.cboSW[i]);
        t("wasteDesc", s.wasteDesc[i]);
    }
    for (int i = 0; i < kPriceLines; ++i) {
        t("cboPCd", s.priceLines[i].code);
        t("txtPDesc", s.priceLines[i].desc);
        a("txtPNet", s.priceLines[i].net);
        a("txtPVAT", s.priceLines[i].vat);
        a("txtPTot", s.priceLines[i].total);
    }
    return d;
}

TEST_P(BillingRulesTestBoth, ClearingGivesANewOrderWithNothingLeftOver)
{
    // The customer is on hold, yet after clearing the screen must not report a hold.
    db().Execute("INSERT INTO Customers (CuRef, Account, OnHold) VALUES ('ACC1', True, True)");
    core::SetOpt("#Global", "DefPaymentType", "Cash");
    // No modals are expected. Any message box during loading, showing or clearing fails the last
    // check.
    ui::ScriptedModals sm;
    frmBilling f;
    // Read before anything is filled in, this is the reference the cleared screen must match.
    OrderScreen fresh = f.ReadScreen();

    // An order with something everywhere, its marks and notices on screen.
    OrderScreen s = f.ReadScreen();
    s.txtBTicket = 41;
    s.txtBCustRef = "ACC1";
    s.txtBContactName = "Ann";
    s.cboBAddress2 = "Lower Road";
    s.chkBIsDelAdr = true;
    s.cboPrBand = "C";
    // A 255 character collection note checks that long text is cleared too.
    s.txtCNotes = QString(255, 'n');
    s.txtBNotes = "gate";
    s.txtDAddress1 = "Plot 4";
    s.lblDPostCodeDisp = "XY1 2ZZ";
    s.cboSType = "8yd";
    s.chkSOnRoad = true;
    s.txtSOnRdPermit = "P1";
    s.lblLicenseNo = "EA1";
    s.txtSColDt = sales::DateOf("01/01/2030");
    s.cboStatus = 4;
    s.txtSLaidenWeight = 7500.0;
    s.txtSW2Per = 10.0;
    s.cboSW = {"170101", "170601", "999"};
    s.wasteDesc = {"Concrete", "Asbestos", ""};
    s.lblACType = "CREDIT ACCOUNT";
    s.lblOnHold = true;
    s.lblPBalance = "950";
    s.chkPPaid = true;
    s.txtPPaidAmount = 120.00;
    s.cboPmtStatus = 4;
    s.cboPType = "Card";
    // Three filled price lines and one empty one, so clearing must reset every price line.
    s.priceLines = {PriceLine{"S", "", 100.0, {}, {}}, PriceLine{"O", "", 25.0, {}, {}}, PriceLine{"1", "", 10.0, {}, {}},
                    PriceLine()};
    s.txtGTotal = 162.00;
    s.lblUpdCre = "Cr: x";
    f.ShowScreen(s);
    // These state flags and the extra marks below are set after ShowScreen, so the test can check
    // that ClearSection resets each of them.
    f.state.mbNewOrder = false;
    f.state.mbOrderLoaded = true;
    f.state.msSkipType = "8YD";
    f.state.miHirePeriod = 7;
    f.lblHazWaste->show();
    f.picEAN[1]->show();
    f.ShowNotice("Saved!", 0);
    f.sstBilling->setCurrentIndex(3);
    f.txtBCustRef->setEnabled(false);
    f.EnableOrderButtons();
    // This guard makes the later check that the payment button turns off meaningful.
    ASSERT_TRUE(f.cmdUpdPymt->isEnabled());

    // Clearing everything, with false as the second argument, must undo each mark set above.
    f.ClearSection("ALL", false);

    fresh.txtLastSo.clear(); // a text box like the others
    fresh.txtPNTot = fresh.txtPVTot = fresh.txtGTotal = 0.00; // the totals summed to nothing
    EXPECT_EQ(dump(f.ReadScreen()), dump(fresh));
    EXPECT_TRUE(f.state.mbNewOrder);
    EXPECT_FALSE(f.state.mbOrderLoaded);
    EXPECT_EQ(f.state.msSkipType, "");
    EXPECT_EQ(f.state.miHirePeriod, 0);
    EXPECT_TRUE(f.lblHazWaste->isHidden());
    for (QLabel* p : f.picEAN)
        EXPECT_TRUE(p->isHidden());
    EXPECT_EQ(f.cboSW[1]->toolTip(), "Waste 2");
    EXPECT_EQ(f.cboSW[2]->toolTip(), "Waste 3");
    EXPECT_EQ(f.lblBNotice->text(), "");
    EXPECT_EQ(f.sstBilling->currentIndex(), 0);
    // After clearing, the view returns to tab 0 and tab 1 is disabled.
    EXPECT_FALSE(f.sstBilling->isTabEnabled(1));
    EXPECT_TRUE(f.txtBCustRef->isEnabled());
    EXPECT_FALSE(f.txtSOnRdPermit->isEnabled());
    EXPECT_FALSE(f.cmdUpdPymt->isEnabled());
    // All five order buttons, indices 0 to 4, are disabled for a new order.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(f.cmdB[size_t(i)]->isEnabled()) << i;
    EXPECT_FALSE(f.cmdBDupLastOrd->isEnabled());
    EXPECT_EQ(f.picOrderStatus->toolTip(), " Ordered ");
    // The cleared payment picture says " Outstanding ", a text that is not among the five payment
    // status tooltips.
    EXPECT_EQ(f.picPmtStatus->toolTip(), " Outstanding ");
    EXPECT_FALSE(f.ReadScreen().custOnHold);
    EXPECT_TRUE(sm.ok()) << sm.report().toStdString();
}

TEST_P(BillingRulesTestBoth, PriceLinesTypedAndChecked)
{
    ui::ScriptedModals sm;
    frmBilling f;
    // Typing the product code fills the line: net 10.00 gives VAT 2.00 under T1 (20%), and the
    // only line makes the grand total 12.00.
    type(f.cboPCd[0], "1");
    EXPECT_EQ(f.txtPDesc[0]->text(), "Extra Lift");
    EXPECT_EQ(f.txtPNet[0]->text(), "10.00");
    EXPECT_EQ(f.txtPVAT[0]->text(), "2.00");
    EXPECT_EQ(f.txtGTotal->text(), "12.00");

    // Typed amounts: 12.5 on a product line, then figures that are no amount or below 0.
    f.txtPNet[0]->setText("12.5");
    leave(f.txtPNet[0]);
    EXPECT_EQ(f.txtPNet[0]->text(), "12.50");
    EXPECT_EQ(f.txtPVAT[0]->text(), "2.50");
    EXPECT_EQ(f.txtPTot[0]->text(), "15.00");
    EXPECT_EQ(f.txtGTotal->text(), "15.00");

    // The thousands separator is dropped. A line without a product code gets no VAT, so the grand
    // total is 15.00 + 1200.00 = 1215.00.
    f.txtPNet[1]->setText("1,200.00");
    leave(f.txtPNet[1]);
    EXPECT_EQ(f.txtPNet[1]->text(), "1200.00");
    EXPECT_EQ(f.txtPVAT[1]->text(), "0.00"); // no product code: no VAT
    EXPECT_EQ(f.txtGTotal->text(), "1215.00");

    // The three messages are queued in the order of the inputs below: text that is not a number, a
    // negative amount, and a 500 digit figure.
    sm.expectMsg("'12abc' is not an amount, please enter pounds and pence such as 1200.00 !");
    sm.expectMsg("A price line cannot be below 0.00 !");
    sm.expectMsg("'" + QString(500, '9') + "' is not an amount");
    // After each refusal the box keeps what was typed, no VAT is filled in and the grand total
    // stays the same. EXPECT_NO_THROW checks that even the huge figure does not throw.
    for (const QString& bad : {QString("12abc"), QString("-10.00"), QString(500, '9')}) {
        f.txtPNet[2]->setText(bad);
        EXPECT_NO_THROW(leave(f.txtPNet[2]));
        EXPECT_EQ(f.txtPNet[2]->text(), bad);
        EXPECT_EQ(f.txtPVAT[2]->text(), "");
        EXPECT_EQ(f.txtGTotal->text(), "1215.00");
    }
    // A VAT edited by hand is only reformatted.
    f.txtPVAT[0]->setText("3");
    leave(f.txtPVAT[0]);
    EXPECT_EQ(f.txtPVAT[0]->text(), "3.00");
    EXPECT_EQ(f.txtPTot[0]->text(), "15.00");
    EXPECT_TRUE(sm.ok() && sm.allConsumed()) << sm.report().toStdString();
}

TEST_P(BillingRulesTestBoth, PaymentAgainstTheOrderTotal)
{
    ui::ScriptedModals sm;
    frmBilling f;
    // Product code 1 with a net of 100 gives an order value of 100 + 20 VAT = 120.00.
    type(f.cboPCd[0], "1");
    f.txtPNet[0]->setText("100");
    leave(f.txtPNet[0]);
    ASSERT_EQ(f.txtGTotal->text(), "120.00");

    // Paying more than the order value shows an OK-only message. The amount is then cut down to
    // the order value, its box turns red, and the status becomes index 4, Fully Paid.
    sm.expectMsg("Paid amount (150) is greater than Order Value (120) !", ui::vbOK, QString(), ui::vbOKOnly);
    f.txtPPaidAmount->setText("150");
    leave(f.txtPPaidAmount);
    EXPECT_EQ(f.txtPPaidAmount->text(), "120.00");
    EXPECT_EQ(back(f.txtPPaidAmount, QPalette::Base), QColor(0xFF, 0, 0));
    EXPECT_EQ(f.cboPmtStatus->currentIndex(), 4);
    EXPECT_EQ(f.picPmtStatus->toolTip(), " Fully Paid ");

    // An amount below the order value gives index 2, the status shown earlier as Part Paid.
    f.txtPPaidAmount->setText("50");
    leave(f.txtPPaidAmount);
    EXPECT_EQ(f.cboPmtStatus->currentIndex(), 2);

    // An amount that is not a number is refused. The text is kept and the payment status is left
    // as it was.
    sm.expectMsg("'fifty' is not an amount");
    f.txtPPaidAmount->setText("fifty");
    leave(f.txtPPaidAmount);
    EXPECT_EQ(f.txtPPaidAmount->text(), "fifty");
    EXPECT_EQ(f.cboPmtStatus->currentIndex(), 2);

    // Ticking Paid with an empty amount takes the order value: white, Paid.
    f.txtPPaidAmount->clear();
    // The paid date is today, written as dd/MM/yyyy.
    f.chkPPaid->click();
    EXPECT_EQ(f.txtPPaidAmount->text(), "120.00");
    EXPECT_EQ(f.txtPPaidDt->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(back(f.txtPPaidAmount, QPalette::Base), QColor(Qt::white));
    // Unticking empties both the amount and the date.
    f.chkPPaid->click();
    EXPECT_EQ(f.txtPPaidAmount->text(), "");
    EXPECT_EQ(f.txtPPaidDt->text(), "");
    EXPECT_TRUE(sm.ok() && sm.allConsumed()) << sm.report().toStdString();
}

TEST_P(BillingRulesTestBoth, ImpossibleDatesAreRefused)
{
    ui::ScriptedModals sm;
    // The flag is read when the form is built, so it has to be set before the form is constructed.
    core::gSetDelDate = true; // read when the form loads
    frmBilling f;
    // The form is shown and activated so that focus can be checked: a refused date must send the
    // focus back to the delivery date box.
    f.show();
    f.activateWindow();
    QApplication::processEvents();
    // The inputs are a day that does not exist, a year-first form and a word. For each one the
    // text stays, the collection date stays empty and the focus returns.
    for (const char* bad : {"31/02/2026", "2026-13-01", "soon"}) {
        sm.expectMsg(QString("'") + bad + "' is not a date, please enter the date as dd/mm/yyyy !");
        f.txtSColDt->clear();
        f.txtSDelDt->setFocus();
        f.txtSDelDt->setText(bad);
        EXPECT_NO_THROW(leave(f.txtSDelDt));
        QApplication::processEvents();
        EXPECT_EQ(f.txtSDelDt->text(), bad);
        EXPECT_EQ(f.txtSColDt->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), f.txtSDelDt);
    }
    // A valid delivery date is copied to the collection date unchanged, because no skip type has
    // set a hire period yet.
    f.txtSDelDt->setText("10/03/2025");
    leave(f.txtSDelDt);
    EXPECT_EQ(f.txtSColDt->text(), "10/03/2025"); // SetDelDate: no hire period yet
    EXPECT_TRUE(sm.ok() && sm.allConsumed()) << sm.report().toStdString();
}

TEST_P(BillingRulesTestBoth, CalendarAndDayKeys)
{
    ui::ScriptedModals sm;
    frmBilling f;
    QDate opened;
    // The scripted date dialog records the date its calendar opens at, clicks 12 March 2026 and
    // returns 1 to accept.
    sm.expectForm("frmDtLu", [&opened](QDialog* d) {
        auto* cal = d->findChild<QCalendarWidget*>("mvw");
        opened = cal->selectedDate();
        emit cal->clicked(QDate(2026, 3, 12));
        return 1;
    });
    f.txtSColDt->setText("02/03/2026");
    f.cmdSColDtL->click();
    // The calendar opens at the date already in the box, and the clicked date is written back as
    // dd/MM/yyyy.
    EXPECT_EQ(opened, QDate(2026, 3, 2));
    EXPECT_EQ(f.txtSColDt->text(), "12/03/2026");
    // Returning 0 cancels the dialog, which leaves the delivery date box empty.
    sm.expectForm("frmDtLu", [](QDialog*) { return 0; });
    f.cmdDelDtL->click();
    EXPECT_EQ(f.txtSDelDt->text(), ""); // cancelled: the box emptied

    // Releasing F5 or F7 writes today plus gF5Val or gF7Val days, here 0 and 3 days.
    core::gF5Val = 0;
    core::gF7Val = 3;
    for (auto [key, days] : {std::pair{Qt::Key_F5, 0}, std::pair{Qt::Key_F7, 3}}) {
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(f.txtSDelDt, &release);
        EXPECT_EQ(f.txtSDelDt->text(), QDate::currentDate().addDays(days).toString("dd/MM/yyyy"));
    }
    // Releasing a digit key changes nothing, so ordinary typing is left alone.
    f.txtSDelDt->setText("1");
    QKeyEvent digit(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, "1");
    QApplication::sendEvent(f.txtSDelDt, &digit);
    EXPECT_EQ(f.txtSDelDt->text(), "1");
    EXPECT_TRUE(sm.ok() && sm.allConsumed()) << sm.report().toStdString();
}

TEST_P(BillingRulesTestBoth, SkipTypeChosenOnTheForm)
{
    frmBilling f;
    f.txtSDelDt->setText("10/03/2025");
    f.chkSOnRoad->setChecked(true);
    f.chkSOnRoad_LostFocus();
    EXPECT_EQ(f.cboPCd[0]->currentText(), "O");
    EXPECT_TRUE(f.txtSOnRdPermit->isEnabled());

    pick(f.cboSType, indexOf(f.cboSType, "Grab"));
    EXPECT_FALSE(f.fraDtTm->isEnabled());
    EXPECT_FALSE(f.cboStatus->isEnabled());
    EXPECT_FALSE(f.chkSOnRoad->isChecked());
    EXPECT_FALSE(f.txtSOnRdPermit->isEnabled());
    EXPECT_EQ(f.cboPCd[0]->currentText(), "S"); // the on-road line went, skip hire took its place
    EXPECT_EQ(f.txtPDesc[0]->text(), "Grab Lorry");

    // The collection date is emptied so that choosing '8yd' refills it: 10/03/2025 plus the 7 day
    // hire period gives 17/03/2025.
    f.txtSColDt->clear();
    pick(f.cboSType, indexOf(f.cboSType, "8yd"));
    EXPECT_TRUE(f.fraDtTm->isEnabled());
    EXPECT_EQ(f.txtPDesc[0]->text(), "8 Yard Skip");
    EXPECT_EQ(f.txtPNet[0]->text(), "100.00");
    EXPECT_EQ(f.txtSColDt->text(), "17/03/2025");
    EXPECT_EQ(f.lblPNomCode->text(), "4100");
    // The skip list follows the choice, and the info label shows cost plus VAT: 100 + 20 = 120.00.
    ASSERT_NE(f.lvwSSkip->currentItem(), nullptr);
    EXPECT_EQ(f.lvwSSkip->currentItem()->text(0), "8yd");
    EXPECT_EQ(f.lblSSkipInfo->text(), "8 Yard Skip Cost: \u00A3120.00");
}

TEST_P(BillingRulesTestBoth, WasteCodesAndWeights)
{
    ui::ScriptedModals sm;
    frmBilling f;
    // An unknown code gets a "Not Defined !" tooltip and no description.
    type(f.cboSW[2], "999");
    EXPECT_EQ(f.cboSW[2]->toolTip(), "999 - Not Defined !");
    EXPECT_EQ(f.ReadScreen().wasteDesc[2], "");
    type(f.cboSW[0], "170101");
    EXPECT_EQ(f.txtWDesc->text(), "Concrete");

    // Taking a hazardous code from the search list puts it on the first empty line.
    weighbridge::FindWaste(db(), &f, "asbestos");
    ASSERT_EQ(f.lvwFind->topLevelItemCount(), 1);
    f.lvwFind->setCurrentItem(f.lvwFind->topLevelItem(0));
    f.lvwFind_Click();
    EXPECT_EQ(f.cboSW[1]->currentText(), "170601");
    EXPECT_EQ(f.cboSW[1]->toolTip(), " HAZARDOUS: Asbestos ");
    EXPECT_FALSE(f.lblHazWaste->isHidden());
    EXPECT_TRUE(f.lvwFind->isHidden());
    EXPECT_EQ(f.ReadScreen().wasteDesc[1], "Asbestos");

    // Laden 7,500 minus tare 3,000 gives 4,500. Waste 2 at 10% gets 450, and the first waste gets
    // the rest, 4,050, with thousands separators in each figure.
    type(f.txtSLaidenWeight, "7,500");
    type(f.txtSTareWeight, "3000");
    type(f.txtSW2Per, "10");
    EXPECT_EQ(f.txtSWTot->text(), "4,500");
    EXPECT_EQ(f.txtSW2Kg->text(), "450");
    EXPECT_EQ(f.txtSWasteWt->text(), "4,050");
    // A weight with a unit letter is refused and the typed text is kept.
    sm.expectMsg("'7.5t' is not a weight");
    f.txtSLaidenWeight->setText("7.5t");
    leave(f.txtSLaidenWeight);
    EXPECT_EQ(f.txtSLaidenWeight->text(), "7.5t");
    EXPECT_TRUE(sm.ok() && sm.allConsumed()) << sm.report().toStdString();
}

TEST_P(BillingRulesTestBoth, PaymentSavedAloneFromTheForm)
{
    // The customer's balance is 500 and order 41 has one item of 100 net plus 20 VAT, so the test
    // expects an order total of 120.
    db().Execute("INSERT INTO Customers (CuRef, Account, Bal) VALUES ('ACC1', True, 500)");
    db().Execute("INSERT INTO So (SoNo, CuRef, Active, PaidAmt, PmtStatus) VALUES (41, 'ACC1', 41, 0, 5)");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net, VATAmt) VALUES (41, 1, 'S', 100, 20)");
    ui::ScriptedModals none;
    frmBilling f;
    // The ticket number alone does not enable the payment button. Leaving the ticket box loads
    // stored order 41 and enables it.
    f.txtBTicket->setText("41");
    f.EnableOrderButtons();
    EXPECT_FALSE(f.cmdUpdPymt->isEnabled()); // not stored yet as far as the form knows
    leave(f.txtBTicket);
    ASSERT_TRUE(f.cmdUpdPymt->isEnabled());
    OrderScreen s = f.ReadScreen();
    EXPECT_EQ(s.txtGTotal.ValueOr(0), 120.00);
    s.chkPPaid = true;
    s.txtPPaidAmount = 120.00;
    s.cboPmtStatus = 4;
    // The payment is shown as paid in full before the payment button is clicked.
    f.ShowScreen(s);
    f.cmdUpdPymt->click();
    EXPECT_EQ(f.lblBNotice->text(), "Payment Details Updated!");
    EXPECT_DOUBLE_EQ(scalar("SELECT PaidAmt FROM So WHERE SoNo = 41").toDouble(), 120);
    EXPECT_EQ(scalar("SELECT PmtStatus FROM So WHERE SoNo = 41").toInt(), 25);
    // The balance drops by the payment: 500 - 120 = 380, both in the database and on the label.
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'ACC1'").toDouble(), 380);
    EXPECT_EQ(f.lblPBalance->text(), "380");
    EXPECT_TRUE(none.ok() && none.allConsumed()) << none.report().toStdString();
}

TEST_P(BillingRulesTestBoth, OrderButtonsKeepTheUsersRights)
{
    core::gLoginRequired = true;
    // Every right is 'A' except the one at position 70. That single change disables only cmdB[2];
    // the other order buttons and the previous-orders button stay enabled.
    QString rights(80, QChar('A'));
    rights[70] = 'c'; // B3
    core::gUserRights = rights;
    frmBilling f;
    f.txtBCustRef->setText("ACC1");
    f.EnableOrderButtons();
    f.EnableCustomerButtons();
    EXPECT_TRUE(f.cmdB[0]->isEnabled());
    EXPECT_TRUE(f.cmdB[1]->isEnabled());
    EXPECT_FALSE(f.cmdB[2]->isEnabled());
    EXPECT_TRUE(f.cmdB[3]->isEnabled());
    EXPECT_TRUE(f.cmdBPrevOrd->isEnabled());
}

TEST_P(BillingRulesTestBoth, NotesAndCollectionRequest)
{
    ui::ScriptedModals sm;
    frmBilling f;
    f.txtBNotes->setPlainText("gate");
    f.txtCNotes->setPlainText("call first");
    // Copy joins the ticket note and the collection note with '^'. Paste splits the clipboard on
    // '^' and adds each part on a new line of its own box.
    f.cmdNoteCopy->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "gate^call first");
    EXPECT_TRUE(f.cmdNotesPaste->isEnabled());
    f.cmdNotesPaste->click();
    EXPECT_EQ(f.txtBNotes->toPlainText(), "gate\ngate");
    EXPECT_EQ(f.txtCNotes->toPlainText(), "call first\ncall first");

    // The first part alone is 300 characters, beyond 225, so the paste is refused as a whole and
    // the ticket notes stay as they were.
    QApplication::clipboard()->setText(QString(300, 'x') + "^");
    sm.expectMsg("The ticket notes would be longer than 225 characters, nothing was pasted !");
    f.cmdNotesPaste->click();
    EXPECT_EQ(f.txtBNotes->toPlainText(), "gate\ngate");

    // With a collection date a week ahead, the pick-up button sets the request count to 1 and
    // moves the collection date to today.
    f.txtSColDt->setText(QDate::currentDate().addDays(7).toString("dd/MM/yyyy"));
    f.cmdPU->click();
    EXPECT_EQ(f.txtReq->text(), "1");
    EXPECT_EQ(f.txtSColDt->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(sm.ok() && sm.allConsumed()) << sm.report().toStdString();
}

} // namespace
