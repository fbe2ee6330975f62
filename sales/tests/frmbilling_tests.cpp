// The Sales Order Entry form driven offscreen on a fresh company: how it opens, what its set-up
// reads (settings, rights, button definitions, lists), the tab changes, the notices with their
// timers, the screen binding, the opening from the menu, and the tabs as they are drawn.
#include "sales/frmBilling.h"
#include "sales/install.h"
#include "shell/frmMain.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QTreeWidget>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace core;
using namespace sales;

namespace {

// True when the widget's Base colour equals its Button colour; the tests below expect this greyed
// look exactly where a control is disabled.
bool isGrey(const QWidget* w)
{
    return w->palette().color(QPalette::Base) == w->palette().color(QPalette::Button);
}

// Each test starts from a fresh company given by CompanyTest. The login flag and the rights string
// are globals read when a form is built, so they are reset both before and after every test;
// otherwise one test's rights would reach the next.
class BillingFormTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The two status lists are set before any form is built; with them in place the form is
        // expected to offer 6 order statuses and 5 payment statuses.
        gOrderStatusList = QString::fromLatin1(kOrderStatusList);
        gPaymentStatusList = QString::fromLatin1(kPaymentStatusList);
        gLoginRequired = false;
        gUserRights.clear();
    }
    void TearDown() override
    {
        gLoginRequired = false;
        gUserRights.clear();
        CompanyTest::TearDown();
    }
    // Writes a key under "#Global". The form reads its settings when it is constructed, so a
    // setting must be written before the frmBilling it is meant to affect is created.
    void setting(const char* key, const QString& value)
    {
        SetOpt(QStringLiteral("#Global"), QString::fromLatin1(key), value);
    }
};

using BillingFormTestBoth = testsupport::OnBothBackends<BillingFormTest>;
// Registers every TEST_P of this fixture once for each backend that OnBothBackends supplies.
CV_BOTH_BACKENDS(BillingFormTestBoth);

// Checks the state right after construction, with no settings or definitions written.
TEST_P(BillingFormTestBoth, OpensAsANewEmptyOrder)
{
    frmBilling f;
    EXPECT_EQ(f.objectName(), "frmBilling");
    EXPECT_EQ(f.windowTitle(), MakeCaption("Sales Order Entry"));
    EXPECT_EQ(gHelpTopic, "billing");
    // Five tabs; on a new order only Delivery (1) and Repeat (4) start disabled.
    EXPECT_EQ(f.sstBilling->count(), 5);
    const QStringList tabs{"&Billing", "&Delivery", "&Skip", "&Payments", "&Repeat"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.sstBilling->tabText(i), tabs[i]);
    EXPECT_EQ(f.sstBilling->currentIndex(), 0);
    EXPECT_TRUE(f.sstBilling->isTabEnabled(0));
    EXPECT_FALSE(f.sstBilling->isTabEnabled(1));
    EXPECT_TRUE(f.sstBilling->isTabEnabled(2));
    EXPECT_TRUE(f.sstBilling->isTabEnabled(3));
    EXPECT_FALSE(f.sstBilling->isTabEnabled(4));

    EXPECT_EQ(f.txtBTicket->text(), "");
    EXPECT_EQ(f.txtLastSo->text(), ""); // no order yet
    EXPECT_EQ(f.txtSDelDt->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    EXPECT_EQ(f.cboStatus->count(), 6);
    EXPECT_EQ(f.cboStatus->currentText(), "Ordered");
    EXPECT_EQ(f.cboPmtStatus->count(), 5);
    // An index of -1 means no payment status is chosen yet, while the order status opens at
    // "Ordered".
    EXPECT_EQ(f.cboPmtStatus->currentIndex(), -1);
    EXPECT_EQ(f.cboPrBand->currentText(), "A");
    EXPECT_EQ(f.cboPType->currentIndex(), -1); // no default payment type
    // Each price line's code combo holds 13 codes, digits 1-9 then A, D, O, S, and none is
    // selected.
    for (QComboBox* c : f.cboPCd) {
        ASSERT_EQ(c->count(), 13);
        QString codes;
        for (int i = 0; i < c->count(); ++i)
            codes += c->itemText(i);
        EXPECT_EQ(codes, "123456789ADOS");
        EXPECT_EQ(c->currentText(), "");
    }
    EXPECT_TRUE(f.state.mbNewOrder);
    EXPECT_FALSE(f.state.mbOrderLoaded);
    EXPECT_FALSE(f.mbUpdateCustomer);
    EXPECT_FALSE(f.mbButtonBusy);
    EXPECT_EQ(f.miEnterKey, 0);
    EXPECT_EQ(f.state.msSkipType, "");
    EXPECT_EQ(f.lblBNotice->font().pointSizeF(), 10.0);
    // No definitions in a new company: no action buttons.
    for (QPushButton* b : f.cmdB)
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_TRUE(f.chkUpdCust->isHidden());
    EXPECT_TRUE(f.lblHazWaste->isHidden());
    EXPECT_TRUE(f.lblOnHold->isHidden());
    EXPECT_TRUE(f.lvwFind->isHidden());
    EXPECT_FALSE(f.cmdUpdPymt->isEnabled());
    EXPECT_FALSE(f.txtSOnRdPermit->isEnabled());
    EXPECT_FALSE(f.lblSOnRdPermit->isEnabled());
}

// Design details other parts of the form rely on: names, captions, tooltips kept with their
// blanks, lengths, alignment.
TEST_P(BillingFormTestBoth, ControlsCarryTheirDesign)
{
    frmBilling f;
    struct Tip {
        const char* name;
        const char* tip;
    };
    // Tooltips are compared exactly as designed, leading and trailing blanks and spelling
    // included, so any trimming or rewording of a design tooltip fails here.
    const Tip tips[] = {
        {"txtBTicket", " Sales Order / Ticket Number "},
        {"txtLastSo", " Last Sales Order Number "},
        {"cmdBDupLastOrd", " Duplicate Selected Customer's Last Order "},
        {"cmdB_7", " B8: Clear (Delete) Ticket "},
        {"cmdBFind", " Find Existing Customers with Data in Blue Labeled Fields "},
        {"cmdBMap", " Click to View Post Code / Address on Map in a Browser  "},
        {"cboBAddress3", " Town / City "},
        {"txtCNotes", " Private Notes for Office Use Only - Not Printed on Tickets "},
        {"cmdNotesPaste", "Paste Notes"},
        {"txtBNotes", " Notes for Printing on Driver Tickets "},
        {"chkUpdCust", " On Save, Update Customer Contact Details From Above "},
        {"cmdDPrevAdr", " List of Previous Delivery Addresses "},
        {"txtSOnRdPermit", " Council On Road Permit Reference Number "},
        {"cboSDispSite", "Disposal Site where the waste will be disposed of"},
        {"txtReq", " Number of Times Customer Has Requested the Skip tobe Collected "},
        {"txtSW2Kg", " Waste Type 2 in Kgs "},
        {"cmdUpdPymt", " Update / Save Payment Details "},
        {"cboPCd_0", " General Products 1-9, A, Doc chrg, On rd fee, Skip hire "},
        {"cmdB_1", "B2: Save & Print Delivery Ticket "},
        {"cmdB_6", " B7: Exit Sales Order Entry FOrm "},
        {"chkRExchange", " Collect Previous Skip at the Same Time ? "},
        {"cmdRUpdate", " Update / Save Repeat Schedule Details "},
    };
    for (const Tip& t : tips) {
        auto* w = f.findChild<QWidget*>(QString::fromLatin1(t.name));
        // ASSERT stops this test at the first name not found, before the null pointer is used.
        ASSERT_NE(w, nullptr) << t.name;
        EXPECT_EQ(w->toolTip(), QString::fromLatin1(t.tip)) << t.name;
    }
    struct Max {
        const char* name;
        int max;
    };
    const Max lengths[] = {{"txtBCustRef", 10}, {"txtBContactName", 50}, {"txtBPostCode", 10}, {"txtBAddress1", 255},
                           {"txtBTelephone", 20}, {"txtBEmail", 60}, {"txtCustom", 15}, {"txtDAddress3", 255},
                           {"txtSDelDt", 10}, {"txtSColTm", 15}, {"txtSOnRdPermit", 15}};
    for (const Max& m : lengths)
        EXPECT_EQ(f.findChild<QLineEdit*>(QString::fromLatin1(m.name))->maxLength(), m.max) << m.name;
    // Boxes of several lines keep their length too.
    f.txtBNotes->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(f.txtBNotes->toPlainText().size(), 225);
    f.txtCNotes->setPlainText(QString(500, QLatin1Char('y')));
    EXPECT_EQ(f.txtCNotes->toPlainText().size(), 255);
    f.txtBAtoZ->setPlainText(QString(80, QLatin1Char('z')));
    EXPECT_EQ(f.txtBAtoZ->toPlainText().size(), 50);

    // Masking with AlignHorizontal_Mask drops any vertical alignment flags, so only the horizontal
    // part is compared.
    EXPECT_EQ(f.txtBTicket->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(f.txtBExchSO->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(f.txtSSrNo->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(f.txtWDesc->isReadOnly());
    EXPECT_TRUE(f.txtSWTot->isReadOnly());
    EXPECT_TRUE(f.txtGTotal->isReadOnly());
    // "&&" shows a literal ampersand in the group box title, while a single "&", as in "Diff Del
    // Ad&r", marks the mnemonic letter.
    EXPECT_EQ(f.fraDtTm->title(), " Date && Time of ");
    EXPECT_EQ(f.chkBIsDelAdr->text(), "Diff Del Ad&r");
    EXPECT_EQ(f.lblCNotes->text(), "Notes: (Max. 255 Characters)");
    EXPECT_EQ(f.lvwFind->headerItem()->text(1), "EEC Codes");
    EXPECT_EQ(f.lvwSSkip->headerItem()->text(3), "Off Road");
    EXPECT_EQ(f.lvwSNear->headerItem()->text(4), "Details");
    EXPECT_EQ(f.lblFieldHelp->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
    EXPECT_EQ(f.lblBNotice2->palette().color(QPalette::WindowText), QColor(Qt::magenta));
    EXPECT_TRUE(f.lblBNotice2->font().bold());
    EXPECT_EQ(f.lblBNotice2->font().pointSizeF(), 12.0);
    EXPECT_EQ(f.lblHazWaste->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(f.txtLastSo->palette().color(QPalette::Text), QColor(0x80, 0, 0x80));
    EXPECT_FALSE(f.txtLastSo->hasFrame());
    // Every element of the arrays is found under its indexed name.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(f.findChild<QPushButton*>(QStringLiteral("cmdB_%1").arg(i)), f.cmdB[size_t(i)]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.findChild<QLineEdit*>(QStringLiteral("txtPTot_%1").arg(i)), f.txtPTot[size_t(i)]);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.findChild<QLabel*>(QStringLiteral("picEAN_%1").arg(i)), f.picEAN[size_t(i)]);
}

// Each case writes three settings and then builds a new form, because the settings are read only
// at construction.
TEST_P(BillingFormTestBoth, SettingsReadAtLoad)
{
    struct Case {
        const char* priceBands;
        const char* useSkipSrNo;
        const char* customLabel;
        bool bands;
        bool serials;
        const char* custom;
    };
    // Only a numeric value above zero switches a feature on. "0", "" and "x" leave price bands
    // off; "1" and "2" turn them on. For serial numbers, " 3 apples" also counts as on. An empty
    // CustomLabel falls back to "Custom Field:".
    const Case cases[] = {
        {"0", "", "", false, false, "Custom Field:"},
        {"", "0", "Site Ref:", false, false, "Site Ref:"},
        {"x", "abc", "", false, false, "Custom Field:"},
        {"1", "1", "PO No:", true, true, "PO No:"},
        {"2", " 3 apples", "", true, true, "Custom Field:"},
    };
    for (const Case& c : cases) {
        setting("PriceBands", QString::fromLatin1(c.priceBands));
        setting("UseSkipSrNo", QString::fromLatin1(c.useSkipSrNo));
        setting("CustomLabel", QString::fromLatin1(c.customLabel));
        frmBilling f;
        SCOPED_TRACE(std::string("PriceBands=") + c.priceBands + " UseSkipSrNo=" + c.useSkipSrNo);
        // Whether or not bands are enabled, the band combo always holds three bands with "A"
        // selected.
        EXPECT_EQ(f.cboPrBand->isEnabled(), c.bands);
        EXPECT_EQ(isGrey(f.cboPrBand), !c.bands);
        EXPECT_EQ(f.cboPrBand->currentText(), "A");
        EXPECT_EQ(f.cboPrBand->count(), 3);
        EXPECT_EQ(f.txtSSrNo->isEnabled(), c.serials);
        EXPECT_EQ(f.lblSSize->isEnabled(), c.serials);
        EXPECT_EQ(isGrey(f.txtSSrNo), !c.serials);
        EXPECT_EQ(f.lblCustom->text(), QString::fromLatin1(c.custom));
    }
}

// The new order's collection date: with no skip type yet and not on the road, the delivery
// date when SetDelDate is on, else nothing (OnRd1Day does not count off the road).
TEST_P(BillingFormTestBoth, NewOrderCollectionDateFollowsSetDelDate)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    struct Case {
        bool setDelDate;
        bool onRd1Day;
        QString collection;
    };
    const Case cases[] = {{true, false, today}, {false, false, QString()}, {false, true, QString()}, {true, true, today}};
    for (const Case& c : cases) {
        gSetDelDate = c.setDelDate;
        gOnRd1Day = c.onRd1Day;
        frmBilling f;
        EXPECT_EQ(f.txtSDelDt->text(), today);
        EXPECT_EQ(f.txtSColDt->text(), c.collection) << c.setDelDate << c.onRd1Day;
    }
    // The fixture does not restore these two globals, so the test puts them back itself.
    gSetDelDate = false;
    gOnRd1Day = false;
}

TEST_P(BillingFormTestBoth, RightsApplyToTheButtonsOnlyWhenLoginIsRequired)
{
    // Every button gets a caption, so none is hidden for lack of a definition and only the enabled
    // state is under test.
    for (int i = 0; i < 8; ++i)
        setting(QStringLiteral("B%1_Cfg").arg(i).toLatin1().constData(), QStringLiteral("B%1").arg(i));
    // 68 filler characters put the rights for buttons B1 to B8 at 1-based positions 69 to 76,
    // which map to cmdB[0] to cmdB[7].
    const QString pad(68, QLatin1Char('x'));
    struct Case {
        bool login;
        QString rights;
        std::array<bool, 8> enabled;
    };
    // With rights not decided, a new order has cmdB[0] to cmdB[4] disabled and cmdB[5] to cmdB[7]
    // enabled.
    const std::array<bool, 8> designed{false, false, false, false, false, true, true, true};
    // Last case traced: '1' and '-' deny B1 and B2, 'Z' grants B3, then ' ', 'z' and '?' deny B4
    // to B6, 'Q' grants B7 and '.' denies B8, giving {f,f,t,f,f,f,t,f}. A position the string does
    // not reach keeps its designed state.
    const Case cases[] = {
        // Not required: the rights are not read.
        {false, pad + "AAAAAAAA", designed},
        {false, pad + "aaaaaaaa", designed},
        // Lower case at 71 and 76 denies B3 and B8; the others are granted even with no order.
        {true, pad + "AAaAAAAa", {true, true, false, true, true, true, true, false}},
        // 70 characters: only B1 and B2 are decided.
        {true, pad + "Ab", {true, false, false, false, false, true, true, true}},
        {true, pad + "bA", {false, true, false, false, false, true, true, true}},
        // Shorter than 69: nothing decided.
        {true, QStringLiteral("AAAA"), designed},
        // Only A-Z grants.
        {true, pad + "1-Z z?Q.", {false, false, true, false, false, false, true, false}},
    };
    for (const Case& c : cases) {
        gLoginRequired = c.login;
        gUserRights = c.rights;
        frmBilling f;
        // The failure message prints only from index 68, where the rights for the eight buttons
        // begin.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(f.cmdB[size_t(i)]->isEnabled(), c.enabled[size_t(i)])
                << "login " << c.login << " rights " << c.rights.mid(68).toStdString() << " button " << i;
    }
}

TEST_P(BillingFormTestBoth, ButtonDefinitionsGiveCaptionsOrHideTheButtons)
{
    struct Case {
        int button;
        const char* definition; // nullptr: no setting at all
        bool hidden;
        const char* caption;
    };
    // The first ';'-separated field is the caption. An empty caption hides the button whatever
    // flags follow, while a single blank (button 6) is not empty and shows.
    const Case cases[] = {
        {0, ";;1;1;1;0;0;0;0", true, ""}, // flags without a caption: hidden all the same
        {1, "Deliver", false, "Deliver"}, // a caption alone
        {2, "Co&llect;pw;0;0;1;0;1;0;0", false, "Co&llect"},
        {3, "", true, ""},
        {4, nullptr, true, ""},
        {5, "Cancel;;0;1", false, "Cancel"},
        {6, " ;;1", false, " "},
        {7, "Wipe;;0;1;0;0;0;0;1", false, "Wipe"},
    };
    for (const Case& c : cases)
        if (c.definition)
            setting(QStringLiteral("B%1_Cfg").arg(c.button).toLatin1().constData(), QString::fromLatin1(c.definition));
    frmBilling f;
    f.show();
    for (const Case& c : cases) {
        QPushButton* b = f.cmdB[size_t(c.button)];
        EXPECT_EQ(b->isHidden(), c.hidden) << c.button;
        if (!c.hidden) {
            EXPECT_EQ(b->text(), QString::fromLatin1(c.caption)) << c.button;
        }
        // The stored definition is the raw setting with eleven ';' appended. A missing setting
        // stores just the eleven.
        EXPECT_EQ(f.msButtonDef[size_t(c.button)],
                  QString::fromLatin1(c.definition ? c.definition : "") + QStringLiteral(";;;;;;;;;;;"))
            << c.button;
    }
    // Entries past the first eight stay empty.
    for (size_t i = 8; i < f.msButtonDef.size(); ++i)
        EXPECT_EQ(f.msButtonDef[i], "");
    // A definition changed while the form is open reaches the form when it is next opened.
    setting("B3_Cfg", QStringLiteral("Swap"));
    EXPECT_TRUE(f.cmdB[3]->isHidden());
    frmBilling again;
    EXPECT_EQ(again.cmdB[3]->text(), "Swap");
}

TEST_P(BillingFormTestBoth, ListsFilledFromTheirTables)
{
    // The types are inserted 8YD first, yet the combo must list 4YD then 8YD, each with its
    // TypesNo as item data.
    db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (7, '8YD', 'Eight yard')");
    db().Execute("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (3, '4YD', 'Four yard')");
    // Lorries is emptied so the combo can only hold these rows. The off-road 'OFF 1' must be left
    // out, and the rest are listed by registration.
    db().Execute("DELETE FROM Lorries");
    db().Execute("INSERT INTO Lorries (LorriesNo, Reg, OffRoad) VALUES (4, 'ZZ11 AAA', False)");
    db().Execute("INSERT INTO Lorries (LorriesNo, Reg, OffRoad) VALUES (5, 'AB12 CDE', False)");
    db().Execute("INSERT INTO Lorries (LorriesNo, Reg, OffRoad) VALUES (6, 'OFF 1', True)");
    // AddrHist rows with Ln 2 feed Address2 and those with Ln 3 feed Address3. The duplicate 'High
    // Street' appears only once, and the entries come out sorted.
    db().Execute("INSERT INTO AddrHist (Ln, [Text]) VALUES (2, 'High Street')");
    db().Execute("INSERT INTO AddrHist (Ln, [Text]) VALUES (2, 'High Street')");
    db().Execute("INSERT INTO AddrHist (Ln, [Text]) VALUES (2, 'Church Lane')");
    db().Execute("INSERT INTO AddrHist (Ln, [Text]) VALUES (3, 'Northampton')");
    db().Execute("INSERT INTO TareWeights (ID, Ref, [Desc], Weight) VALUES (9, 'T9', 'Lorry and skip', 7000)");
    db().Execute("INSERT INTO TareWeights (ID, Ref, [Desc], Weight) VALUES (2, 'T2', 'Small', 5000)");
    db().Execute("INSERT INTO DisposalSites (DisposalSite, LicenseNo) VALUES ('Quarry Lane', 'L1')");
    db().Execute("UPDATE PmtTypes SET [Desc] = 'Cheque' WHERE PmtTypesNo = 2");
    // DefPaymentType selects "Cheque" (type 2), while the first item still carries type 1, so the
    // list holds every payment type.
    setting("DefPaymentType", QStringLiteral("Cheque"));
    // The highest order number is shown with a group separator: 1234 becomes "1,234".
    db().Execute("INSERT INTO So (SoNo, Ty) VALUES (1234, 'N')");

    frmBilling f;
    // Joins each item's text with "=data" when the item has data, so texts and stored keys are
    // checked in a single list.
    const auto items = [](QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i)
            l << c->itemText(i) + (c->itemData(i).isValid() ? "=" + c->itemData(i).toString() : QString());
        return l;
    };
    EXPECT_EQ(items(f.cboSType), QStringList({"4YD=3", "8YD=7"}));
    EXPECT_EQ(f.cboSType->currentText(), "");
    EXPECT_EQ(items(f.cboSDelLorry), QStringList({"AB12 CDE=5", "ZZ11 AAA=4"}));
    EXPECT_EQ(items(f.cboSColLorry), items(f.cboSDelLorry));
    EXPECT_EQ(items(f.cboBAddress2), QStringList({"Church Lane", "High Street"}));
    EXPECT_EQ(items(f.cboBAddress3), QStringList({"Northampton"}));
    EXPECT_EQ(items(f.cboTareW), QStringList({"T2=2", "T9=9"}));
    EXPECT_EQ(items(f.cboSDispSite), QStringList({"Quarry Lane"}));
    EXPECT_EQ(f.cboPType->itemData(0).toInt(), 1);
    EXPECT_EQ(f.cboPType->currentText(), "Cheque");
    EXPECT_EQ(f.state.msDefPaymentType, "Cheque");
    EXPECT_EQ(f.txtLastSo->text(), "1,234");
}

// The paste button's state is decided when the form is built. With text on the clipboard it is
// enabled; after an image replaces the text it is disabled.
TEST_P(BillingFormTestBoth, PasteFollowsTheClipboard)
{
    QClipboard* clip = QApplication::clipboard();
    clip->setText(QStringLiteral("a note"));
    {
        // Each form lives in its own scope, so it is destroyed before the clipboard changes.
        frmBilling f;
        EXPECT_TRUE(f.cmdNotesPaste->isEnabled());
    }
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clip->setImage(picture);
    {
        frmBilling f;
        EXPECT_FALSE(f.cmdNotesPaste->isEnabled());
    }
    // Emptied so later tests do not see a clipboard left over from this one.
    clip->clear();
}

TEST_P(BillingFormTestBoth, ChangingTabsMovesTheFocusAndFillsTheNominalCode)
{
    // The Payments tab is expected to copy this global nominal code into its label.
    gAcNomCode = QStringLiteral("4000");
    frmBilling f;
    // The window is shown and made active offscreen; otherwise hasFocus could never be true.
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();

    f.sstBilling->setCurrentIndex(2);
    EXPECT_TRUE(f.cboSType->hasFocus());
    f.sstBilling->setCurrentIndex(0);
    EXPECT_TRUE(f.txtBCustRef->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    // With the customer ref disabled, returning to Billing moves the focus to the contact name
    // instead.
    f.txtBCustRef->setEnabled(false);
    f.sstBilling->setCurrentIndex(3);
    EXPECT_EQ(f.lblPNomCode->text(), "4000");
    f.sstBilling->setCurrentIndex(0);
    EXPECT_TRUE(f.txtBContactName->hasFocus());
    // A loaded order's code stays.
    f.lblPNomCode->setText(QStringLiteral("4100"));
    f.sstBilling->setCurrentIndex(3);
    EXPECT_EQ(f.lblPNomCode->text(), "4100");
    // The find list is visible during this last tab change, which must still go through without
    // failure.
    f.lvwFind->show();
    f.sstBilling->setCurrentIndex(0);
    // The fixture does not clear this global, so the test does it.
    gAcNomCode.clear();
}

TEST_P(BillingFormTestBoth, NoticesStayOrGoWithTheirTimers)
{
    frmBilling f;
    // Both timers run from the opening with their design intervals.
    EXPECT_TRUE(f.tmrNotice->isActive());
    // The first notice times out after 10 s and the second after 1 s.
    EXPECT_EQ(f.tmrNotice->interval(), 10000);
    EXPECT_TRUE(f.tmrNotice2->isActive());
    EXPECT_EQ(f.tmrNotice2->interval(), 1000);

    struct Step {
        const char* text;
        int seconds;
        const char* shown;
        bool running;
        int interval;
    };
    // One table for both panels: each step shows a notice and says what the panel then holds.
    const Step steps[] = {
        {"Saved", 0, "Saved", false, -1}, // 0 keeps the text, the timer stopped
        {"", 10, "Saved", false, -1}, // an empty text changes nothing
        {"Order 12 saved", 10, "Order 12 saved", true, 10000},
        {"", 0, "Order 12 saved", true, 10000}, // nor stops the running timer
        {"Long", 40, "Long", true, 32000}, // a 16-bit count of ms: at most 32 s
        {"Short", 1, "Short", true, 1000},
        {"Back", -3, "Back", false, -1},
    };
    // Both panels run the same table, each with its own label and timer; each run begins with
    // "Saved"/0, which stops the timer that was running since opening.
    for (int panel = 0; panel < 2; ++panel) {
        QLabel* label = panel == 0 ? f.lblBNotice : f.lblBNotice2;
        QTimer* timer = panel == 0 ? f.tmrNotice : f.tmrNotice2;
        for (const Step& s : steps) {
            if (panel == 0)
                f.ShowNotice(QString::fromLatin1(s.text), s.seconds);
            else
                f.ShowNotice2(QString::fromLatin1(s.text), s.seconds);
            SCOPED_TRACE(std::string(s.text) + " panel " + std::to_string(panel));
            EXPECT_EQ(label->text(), QString::fromLatin1(s.shown));
            EXPECT_EQ(timer->isActive(), s.running);
            if (s.interval > 0) {
                EXPECT_EQ(timer->interval(), s.interval);
            }
        }
    }

    // Clearing the form empties the notice line; the second panel waits for its own time-out.
    f.ShowNotice(QStringLiteral("Not Found !"), 0);
    f.ShowNotice2(QStringLiteral("Exchange Delivery Address Different !"), 10);
    // "ALL" clears the first notice line at once, while the second panel's text and timer run on.
    f.ClearSection(QStringLiteral("ALL"), false);
    EXPECT_EQ(f.lblBNotice->text(), "");
    EXPECT_EQ(f.lblBNotice2->text(), "Exchange Delivery Address Different !");
    EXPECT_TRUE(f.tmrNotice2->isActive());

    // The ticks, for real: a notice for a second goes once its timer runs out, and the timer
    // stops; a notice for 0 seconds outlives it. Waited for by the timer, never by a clock.
    f.ShowNotice(QStringLiteral("stays"), 0);
    f.ShowNotice2(QStringLiteral("goes"), 1);
    EXPECT_EQ(f.lblBNotice2->text(), "goes");
    // qWaitFor polls while events are processed until the timer stops; 60 s is only an upper
    // bound, so the test waits no longer than the timer needs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.tmrNotice2->isActive(); }, 60000));
    EXPECT_EQ(f.lblBNotice2->text(), "");
    EXPECT_EQ(f.lblBNotice->text(), "stays");
    // A new notice restarts the time-out.
    f.ShowNotice(QStringLiteral("first"), 1);
    // Once less than 500 ms remain, a new 1 s notice re-arms the timer at its full interval, so
    // the time left grows again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.tmrNotice->remainingTime() < 500; }, 60000));
    const int left = f.tmrNotice->remainingTime();
    f.ShowNotice(QStringLiteral("second"), 1);
    EXPECT_EQ(f.lblBNotice->text(), "second");
    EXPECT_GT(f.tmrNotice->remainingTime(), left);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.tmrNotice->isActive(); }, 60000));
    EXPECT_EQ(f.lblBNotice->text(), "");
}

// Ticking the box sets mbUpdateCustomer and the chkUpdCust field of ReadScreen; unticking clears
// the flag and leaves the box hidden.
TEST_P(BillingFormTestBoth, UpdCustMirrorsItsTick)
{
    frmBilling f;
    f.show();
    f.chkUpdCust->setChecked(true);
    EXPECT_TRUE(f.mbUpdateCustomer);
    EXPECT_TRUE(f.ReadScreen().chkUpdCust);
    f.chkUpdCust->setChecked(false);
    EXPECT_FALSE(f.mbUpdateCustomer);
    EXPECT_TRUE(f.chkUpdCust->isHidden());
}

TEST_P(BillingFormTestBoth, RepeatTabIsDormantWithItsDailyPanel)
{
    frmBilling f;
    f.show();
    EXPECT_FALSE(f.sstBilling->isTabEnabled(4));
    EXPECT_FALSE(f.optWeekly->isEnabled());
    EXPECT_TRUE(f.optDaily->isChecked());
    EXPECT_TRUE(f.optDlyEvryXDays->isChecked());
    EXPECT_EQ(f.txtMlyDayofMth->text(), "1");
    EXPECT_EQ(f.txtMlyNoOfMth->text(), "2");
    EXPECT_EQ(f.txtMlyTheNoOfMth->text(), "2");
    EXPECT_EQ(f.cboMlyRegDayNo->itemText(4), "Last");
    EXPECT_EQ(f.cboYlyEveryMth->itemText(11), "December");
    EXPECT_EQ(f.cboYlyDay->itemText(0), "Monday");
    EXPECT_EQ(f.dtpStart->displayFormat(), "ddd, dd/MM/yyyy");
    // The prompt text is kept in a "tag" property, with its blanks, not in a tooltip.
    EXPECT_EQ(f.chkRActive->property("tag").toString(), " Is this Repeat Schedule Active ? ");
    EXPECT_TRUE(f.txtRRecurID->isHidden());

    // Exactly one panel shows: that of the kind chosen.
    struct Case {
        QRadioButton* kind;
        QWidget* panel;
    };
    // Daily comes last, so the form ends on its opening kind; each tick must show its own panel
    // and hide the other three.
    const Case cases[] = {{f.optWeekly, f.picWeekly}, {f.optMonthly, f.picMonthly}, {f.optYearly, f.picYearly},
                          {f.optDaily, f.picDaily}};
    for (const Case& c : cases) {
        c.kind->setChecked(true);
        for (QWidget* p : {f.picDaily, f.picWeekly, f.picMonthly, f.picYearly})
            EXPECT_EQ(p->isHidden(), p != c.panel) << c.kind->objectName().toStdString() << " " << p->objectName().toStdString();
    }
    // "Every" puts at least one day.
    f.sstBilling->setTabEnabled(4, true); // as if the tab took input
    f.txtDlyNoOfDays->setText(QStringLiteral("0"));
    f.optDlyEvryXDays->click();
    EXPECT_EQ(f.txtDlyNoOfDays->text(), "1");
    f.txtDlyNoOfDays->setText(QStringLiteral("3"));
    f.optDlyEvryXDays->click();
    EXPECT_EQ(f.txtDlyNoOfDays->text(), "3");
}

TEST_P(BillingFormTestBoth, ScreenRoundTripsThroughTheBindingTable)
{
    frmBilling f;
    // A new order reads back today's delivery date, status index 0 and no payment status (-1).
    OrderScreen s = f.ReadScreen();
    EXPECT_EQ(s.txtSDelDt, sales::DateOf(QDate::currentDate().toString("dd/MM/yyyy")));
    EXPECT_EQ(s.cboStatus, 0);
    EXPECT_EQ(s.cboPmtStatus, -1);
    s.txtBTicket = 12;
    s.txtBCustRef = QStringLiteral("SMITH1");
    s.txtBAtoZ = QStringLiteral("12 C4");
    s.chkBIsDelAdr = true;
    s.cboStatus = 2;
    s.cboPmtStatus = 4;
    s.cboPrBand = QStringLiteral("C");
    s.cboSW = {QStringLiteral("17 01 01"), QStringLiteral("17 02 01"), QString()};
    s.wasteDesc = {QStringLiteral("Concrete"), QStringLiteral("Wood"), QString()};
    s.priceLines[1].code = QStringLiteral("D");
    s.priceLines[1].net = 10.00;
    s.lblOnHold = true;
    s.lblUpdCre = QStringLiteral("Cr: 01/02/2026, Up: 03/02/2026");
    s.txtBNotes = QStringLiteral("Gate code 1234");
    s.txtCNotes = QStringLiteral("Pays late");
    // ShowScreen writes every field through the binding table, and ReadScreen must return the same
    // values.
    f.ShowScreen(s);
    const OrderScreen r = f.ReadScreen();
    EXPECT_EQ(f.txtBTicket->text(), "12");
    EXPECT_EQ(r.txtBTicket, s.txtBTicket);
    EXPECT_EQ(r.txtBCustRef, s.txtBCustRef);
    EXPECT_EQ(r.txtBAtoZ, s.txtBAtoZ);
    EXPECT_TRUE(r.chkBIsDelAdr);
    EXPECT_EQ(r.cboStatus, 2);
    // The status is held as an index: 2 shows "Delivered".
    EXPECT_EQ(f.cboStatus->currentText(), "Delivered");
    EXPECT_EQ(r.cboPmtStatus, 4);
    EXPECT_EQ(r.cboPrBand, "C");
    EXPECT_EQ(r.cboSW, s.cboSW);
    EXPECT_EQ(r.wasteDesc, s.wasteDesc);
    EXPECT_EQ(r.priceLines[1].code, QStringLiteral("D"));
    EXPECT_EQ(r.priceLines[1].net, 10.00);
    EXPECT_TRUE(r.lblOnHold);
    EXPECT_EQ(r.lblUpdCre, s.lblUpdCre);
    EXPECT_EQ(r.txtBNotes, s.txtBNotes);
    EXPECT_EQ(r.txtCNotes, s.txtCNotes);
    // The first waste description fills txtWDesc, and each description also becomes its waste
    // combo's tooltip with a blank on each side, as in " Wood ".
    EXPECT_EQ(f.txtWDesc->text(), QStringLiteral("Concrete"));
    EXPECT_EQ(f.cboSW[1]->toolTip(), QStringLiteral(" Wood "));
}

TEST_P(BillingFormTestBoth, MenuAndToolbarOpenOneMaximisedChildWindow)
{
    // The station ID and the database path of the test company are set before the module is
    // installed and the main window is built.
    gStationID = QStringLiteral("STN1");
    gDBFile = co->cvPath();
    // Installs the sales commands into the shared Subsystems; they are cleared again at the end so
    // later tests start without them.
    sales::Install(core::Subsystems());
    auto w = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(w.get());
    w->RefreshCommandStates();
    w->show();
    // Counts only visible child windows that hold a frmBilling.
    const auto forms = [&] {
        QList<QMdiSubWindow*> l;
        for (QMdiSubWindow* s : w->mdiArea()->subWindowList())
            if (qobject_cast<frmBilling*>(s->widget()) && !s->isHidden())
                l << s;
        return l;
    };

    QAction* item = w->menuControl(QStringLiteral("mnuModules_SalesOrders"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(w->toolbarButton(QStringLiteral("SO"))->isEnabled());
    // The menu item opens one order form, maximised and active.
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(forms().size(), 1);
    EXPECT_TRUE(forms().first()->isMaximized());
    EXPECT_EQ(w->mdiArea()->activeSubWindow(), forms().first());

    // Another child in front: the toolbar closes it and brings the open order form forward.
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("frmOther"));
    other->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = w->mdiArea()->addSubWindow(other);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    w->mdiArea()->setActiveSubWindow(sub);
    // A QPointer follows the first form, so whether it is destroyed later can be checked without
    // touching a freed object.
    QPointer<frmBilling> first = qobject_cast<frmBilling*>(forms().first()->widget());
    w->tbrMain_ButtonClick(QStringLiteral("SO"));
    QApplication::processEvents();
    ASSERT_EQ(forms().size(), 1);
    EXPECT_EQ(forms().first()->widget(), first.data());
    EXPECT_EQ(w->mdiArea()->activeSubWindow(), forms().first());
    EXPECT_TRUE(forms().first()->isMaximized());

    // The order form in front: the menu closes it and opens a fresh one.
    item->trigger();
    QApplication::processEvents();
    // Posted deletions are flushed so the form closed by the menu is destroyed and the QPointer
    // turns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(forms().size(), 1);
    EXPECT_TRUE(first.isNull());

    core::Subsystems().ClearCommands();
    // The main window is destroyed first, then the global pointer to it is cleared.
    w.reset();
    shell::SetMainWindow(nullptr);
}

// Each tab drawn offscreen, as the user would see it, saved as a picture.
TEST_P(BillingFormTestBoth, EveryTabRendersOffscreen)
{
    // The temporary directory and the pictures saved in it are removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    frmBilling f;
    f.resize(1280, 860);
    f.show();
    QApplication::processEvents();
    for (int i = 0; i < f.sstBilling->count(); ++i) {
        f.sstBilling->setCurrentIndex(i);
        QApplication::processEvents();
        const QPixmap shot = f.grab();
        ASSERT_FALSE(shot.isNull()) << i;
        const QString file = dir.filePath(QStringLiteral("tab%1.png").arg(i));
        ASSERT_TRUE(shot.save(file)) << i;
        // A saved PNG over 1000 bytes is taken as more than an empty image.
        EXPECT_GT(QFileInfo(file).size(), 1000) << i;
        // Something is drawn: the picture is not one colour.
        const QImage img = shot.toImage();
        bool varied = false;
        // Every seventh pixel in each direction is compared with the top-left one, and the search
        // stops at the first difference.
        const QRgb first = img.pixel(0, 0);
        for (int y = 0; y < img.height() && !varied; y += 7)
            for (int x = 0; x < img.width() && !varied; x += 7)
                varied = img.pixel(x, y) != first;
        EXPECT_TRUE(varied) << i;
        // The ticket notes float at the same place over every tab.
        EXPECT_TRUE(f.txtBNotes->isVisible());
        EXPECT_GT(f.txtBNotes->height(), 20) << i;
    }
}

// A form closed and destroyed with the focus still in one of its price line boxes: the box's
// leave handler belongs to a form half gone by then, so it must not run (it would show its
// "not an amount" box from freed members).
TEST_P(BillingFormTestBoth, DestroyedWithTheFocusInAPriceBoxItRunsNoLeaveHandler)
{
    struct Case {
        const char* box;
        const char* typed; // what the box holds, a text its leave handler refuses where it has one
    };
    // Payments tab price boxes: code combos and net, VAT and total edits.
    const Case cases[] = {{"cboPCd_0", "x"}, {"cboPCd_3", "9"}, {"txtPNet_0", "x"}, {"txtPVAT_1", "x"}, {"txtPTot_2", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // Records any modal box opened while the form is destroyed; the log must stay empty.
        ui::ScriptedModals modals;
        auto* f = new frmBilling;
        f->show();
        f->activateWindow();
        QApplication::setActiveWindow(f);
        // The Payments tab is shown so its price boxes are visible and can take the focus.
        f->sstBilling->setCurrentIndex(3);
        QApplication::processEvents();
        auto* box = f->findChild<QWidget*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        if (auto* e = qobject_cast<QLineEdit*>(box))
            e->setText(QString::fromLatin1(c.typed));
        else if (auto* combo = qobject_cast<QComboBox*>(box))
            combo->setEditText(QString::fromLatin1(c.typed));
        box->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        // The form is deleted directly, with the focus still in the box, instead of being closed
        // first.
        delete f;
        QApplication::processEvents();
        EXPECT_EQ(modals.log(), QStringList());
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    }
}

} // namespace
