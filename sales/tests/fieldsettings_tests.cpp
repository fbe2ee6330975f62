/*
 * Tests ApplyFieldSettings and ClearSection, each run once per database backend through the
 * parameterized fixtures. FieldSettingsTest builds a small form: a tab widget named sstBilling
 * with five pages, plus named controls on the first page and on the form itself. row() writes FS
 * table rows, and each test then calls ApplyFieldSettings for "frmBilling" and checks captions,
 * help tags, tooltips and visibility. ClearSectionTest fills every OrderScreen field and a loaded
 * OrderState, clears one section or "ALL", and compares the result with a fresh screen that holds
 * the new-order defaults.
 */
#include "sales/fieldsettings.h"

#include "rules_fixture.h"
#include "testsupport/backends.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace sales;

namespace {

// Widgets are built fresh for every test, so changes that one test's rows make never reach another
// test.
class FieldSettingsTest : public RulesTest {
protected:
    void SetUp() override
    {
        // The base fixture's setup runs before any widget exists or any row is written.
        RulesTest::SetUp();
        // The form owns every widget below it through Qt parenting; pages given to addTab belong
        // to the tab widget, so freeing the form frees them all.
        form = std::make_unique<QWidget>();
        // Only a row for control "Me" may replace this title; NoRowsChangeNothing checks that it
        // survives.
        form->setWindowTitle("Corvane: Sales Order Entry");
        tabs = new QTabWidget(form.get());
        // Rows address tabs as SST plus a number; SST3 renames the page at index 2, as
        // RowsSetCaptionsHelpAndTooltips checks.
        tabs->setObjectName("sstBilling");
        for (const char* t : {"&Billing", "&Delivery", "&Skip", "&Payments", "&Repeat"})
            tabs->addTab(new QWidget, t);
        // Most controls sit on the first page, but cmdBFind is parented to the form itself, so
        // lookup must reach beyond the tab pages.
        auto* page = tabs->widget(0);
        lbl = make<QLabel>(page, "lblCustom");
        lbl->setText("Custom Field:");
        txt = make<QLineEdit>(page, "txtBCustRef");
        // The leading and trailing spaces match the padded tooltips that rows produce (" Purchase
        // order "); a row with a Null tooltip must leave this text untouched.
        txt->setToolTip(" Customer Account Reference ");
        // The "tag" property carries help text; a row with Null HelpText empties it.
        txt->setProperty("tag", "design help");
        cmd = make<QPushButton>(form.get(), "cmdBFind");
        cmd->setText("&F Cust");
        // Only chkSWTest gets a row; chkSWTwo has no help tag and is expected hidden afterwards,
        // while chkSWTest with help "shown" stays visible.
        chk = make<QCheckBox>(page, "chkSWTest");
        chk2 = make<QCheckBox>(page, "chkSWTwo");
        fra = make<QGroupBox>(page, "fraDtTm");
        // A line edit under a combo-style name: its row Value must not become its text, only help
        // and tooltip apply.
        other = make<QLineEdit>(page, "cboSType");
    }
    // Creates a child and names it, since rows find controls by object name.
    template <class T>
    T* make(QWidget* parent, const char* name)
    {
        auto* w = new T(parent);
        w->setObjectName(name);
        return w;
    }
    // Writes one FS row; any of the last three columns may be vb::Variant::null() to test Null
    // handling.
    void row(const char* formName, const char* control, const vb::Variant& value, const vb::Variant& help,
             const vb::Variant& tip)
    {
        db().Execute("INSERT INTO FS (Form, Control, [Value], HelpText, ToolTip) VALUES (?, ?, ?, ?, ?)",
                     {formName, control, value, help, tip});
    }

    // The pointer members below do not own their widgets; they die with form.
    std::unique_ptr<QWidget> form;
    QTabWidget* tabs = nullptr;
    QLabel* lbl = nullptr;
    QLineEdit* txt = nullptr;
    QPushButton* cmd = nullptr;
    QCheckBox *chk = nullptr, *chk2 = nullptr;
    QGroupBox* fra = nullptr;
    QLineEdit* other = nullptr;
};

using FieldSettingsTestBoth = testsupport::OnBothBackends<FieldSettingsTest>;
CV_BOTH_BACKENDS(FieldSettingsTestBoth);

TEST_P(FieldSettingsTestBoth, NoRowsChangeNothing)
{
    // The row names a different form, so rows must be filtered by form name and this one changes
    // nothing.
    row("frmBFreeTxt", "lblCustom", "PO Number:", "help", "tip");
    ApplyFieldSettings(db(), form.get(), "frmBilling", tabs);
    EXPECT_EQ(lbl->text(), "Custom Field:");
    EXPECT_EQ(txt->toolTip(), " Customer Account Reference ");
    EXPECT_EQ(txt->property("tag").toString(), "design help");
    EXPECT_EQ(form->windowTitle(), "Corvane: Sales Order Entry");
    EXPECT_EQ(tabs->tabText(2), "&Skip");
}

TEST_P(FieldSettingsTestBoth, RowsSetCaptionsHelpAndTooltips)
{
    const vb::Variant null = vb::Variant::null();
    // Control names match regardless of case: LBLCUSTOM reaches lblCustom.
    row("frmBilling", "LBLCUSTOM", "PO Number:", "The customer's order number", "Purchase order");
    row("frmBilling", "txtBCustRef", null, null, null);
    row("frmBilling", "cmdBFind", "Find", "Finds customers", null);
    row("frmBilling", "fraDtTm", "When", null, null);
    row("frmBilling", "chkSWTest", "Test", "shown", null);
    // Only the caption reaches the tab: the page at index 2 keeps an empty tag despite this row's
    // help text.
    row("frmBilling", "SST3", "Skips", "no tag", "no tip");
    // With five pages there is no SST9; the row is skipped without error.
    row("frmBilling", "SST9", "Nowhere", null, null);
    // "Me" targets the form: the Value becomes the window title, but the form's tag stays empty.
    row("frmBilling", "Me", "Orders", "x", "y");
    // A control the form lacks is skipped.
    row("frmBilling", "txtNoSuchBox", "x", "y", "z");
    row("frmBilling", "cboSType", "not a caption", "Pick a skip", null);
    ApplyFieldSettings(db(), form.get(), "frmBilling", tabs);

    EXPECT_EQ(lbl->text(), "PO Number:");
    EXPECT_EQ(lbl->property("tag").toString(), "The customer's order number");
    EXPECT_EQ(lbl->toolTip(), " Purchase order ");
    // Null help and tooltip: the tag emptied, the tooltip kept; a Null value empties the text.
    EXPECT_EQ(txt->property("tag").toString(), "");
    EXPECT_EQ(txt->toolTip(), " Customer Account Reference ");
    EXPECT_EQ(txt->text(), "");
    EXPECT_EQ(cmd->text(), "Find");
    EXPECT_EQ(cmd->toolTip(), " Finds customers ");
    EXPECT_EQ(fra->title(), "When");
    EXPECT_EQ(chk->text(), "Test");
    EXPECT_FALSE(chk->isHidden());
    EXPECT_TRUE(chk2->isHidden()); // chkSWT... without a tag
    EXPECT_EQ(tabs->tabText(2), "Skips");
    EXPECT_EQ(tabs->widget(2)->property("tag").toString(), "");
    EXPECT_EQ(form->windowTitle(), "Orders");
    EXPECT_EQ(form->property("tag").toString(), "");
    EXPECT_EQ(other->text(), ""); // only help and tooltip for other kinds
    EXPECT_EQ(other->property("tag").toString(), "Pick a skip");
    EXPECT_EQ(other->toolTip(), " Pick a skip ");
}

// Starts each test from a fully filled order, so any field that ClearSection misses shows as left
// over.
class ClearSectionTest : public RulesTest {
protected:
    // An order with something in every field.
    static OrderScreen fullOrder()
    {
        OrderScreen s;
        s.txtBTicket = 1234;
        s.txtLastSo = "1,240";
        s.txtBCustRef = "ACC1";
        s.txtBContactName = "Ann";
        s.txtBCompany = "Acme";
        s.txtBPostCode = "AB1 2CD";
        s.lblBPostCodeDisp = "AB1 2CD";
        s.txtBAddress1 = "1 High St";
        s.cboBAddress2 = "Lower";
        s.cboBAddress3 = "Town";
        s.chkBIsDelAdr = true;
        s.txtBTelephone = "0123";
        s.txtBMobile = "0777";
        s.txtBFax = "0124";
        s.txtBAtoZ = "12 B3";
        s.txtBEmail = "a@b.c";
        s.cboPrBand = "C";
        s.txtCustom = "PO1";
        s.txtBExchSO = "1200";
        s.txtBSkip = "8yd";
        // A 500-character note; failure messages print only its first 20 characters.
        s.txtCNotes = QString(500, 'n');
        s.lblBSlDist = "3.00 Km";
        s.lblGDest = "High St";
        s.lblDaysOut = "Days Out: 3";
        s.txtBNotes = "gate code";
        s.txtDContactName = "Bob";
        s.txtDCompany = "Site";
        s.chkDDefault = true;
        s.txtDPostCode = "XY1 2ZZ";
        s.lblDPostCodeDisp = "XY1 2ZZ";
        s.txtDAddress1 = "Plot 4";
        s.txtDAddress2 = "Estate";
        s.txtDAddress3 = "City";
        s.txtDTelephone = "1";
        s.txtDMobile = "2";
        s.txtDFax = "3";
        s.txtDAtoZ = "4";
        s.txtDEmail = "5";
        s.lblDSlDist = "4.00 Km";
        s.lblDGDest = "Plot 4";
        s.cboSType = "8yd";
        s.lblSSkipInfo = "8 Yard Skip Cost: \u00A3120.00";
        s.txtSSrNo = "S1";
        s.chkSOnRoad = true;
        s.txtSOnRdPermit = "P1";
        s.chkSDelSmlLorry = true;
        s.cboSDispSite = "Tip";
        s.lblLicenseNo = "L1";
        s.txtSDelDt = sales::DateOf("01/01/2026");
        s.txtSDelTm = "am";
        s.cboSDelLorry = "AB12";
        s.cboStatus = 4;
        s.txtSColDt = sales::DateOf("08/01/2026");
        s.txtSColTm = "pm";
        s.cboSColLorry = "CD34";
        s.txtReq = 2.0;
        s.txtSLaidenWeight = WeightOf("7500");
        s.cboTareW = "T1";
        s.txtSTWDesc = "tare";
        s.txtSTareWeight = WeightOf("3000");
        // The third waste code is not a valid code, so even bad entries must be wiped.
        s.cboSW = {"170101", "170102", "bad"};
        s.wasteDesc = {"Concrete", "Bricks", ""};
        s.txtSWasteWt = WeightOf("4,500");
        s.txtSW2Per = ShareOf("10");
        s.txtSW3Per = ShareOf("5");
        s.txtSW2Kg = WeightOf("450");
        s.txtSW3Kg = WeightOf("225");
        s.txtSWTot = WeightOf("4,500");
        s.txtSFreeText = "free";
        s.lblACType = "CREDIT ACCOUNT";
        s.lblOnHold = true;
        s.lblPCredLimit = "1000";
        s.lblPBalance = "950";
        s.lblPNomCode = "4000";
        s.lblPInvNo = "77";
        s.lblPInvDate = "02/02/2026";
        s.chkPPaid = true;
        s.txtPPaidDt = sales::DateOf("01/01/2026");
        s.txtPPaidAmount = 120.0;
        s.cboPmtStatus = 4;
        s.cboPType = "Cash";
        // Every price line is filled, and after clearing each one must equal a default PriceLine.
        s.priceLines = {PriceLine{"S", "a", 1.0, 1.0, 2.0}, PriceLine{"O", "b", 2.0, 2.0, 4.0},
                        PriceLine{"D", "c", 3.0, 3.0, 6.0}, PriceLine{"1", "d", 4.0, 4.0, 8.0}};
        s.txtPNTot = 10.00;
        s.txtPVTot = 10.00;
        s.txtGTotal = 20.00;
        s.lblUpdCre = "Cr: x, Up: y";
        s.chkUpdCust = true;
        return s;
    }
    // State of an order loaded from storage; clearing must turn it back into a new order and zero
    // the loaded figures.
    static OrderState loadedState()
    {
        OrderState st;
        st.mbOrderLoaded = true;
        st.mbNewOrder = false;
        st.mLoadedStatus = 25;
        st.mLoadedOnRoad = true;
        st.mLoadedPaidAmt = 120;
        st.mLoadedTotal = 20;
        st.msSkipType = "8YD";
        st.miHirePeriod = 7;
        // This default payment type survives clearing and also ends up as cboPType.
        st.msDefPaymentType = "Not Known";
        return st;
    }
};

using ClearSectionTestBoth = testsupport::OnBothBackends<ClearSectionTest>;
CV_BOTH_BACKENDS(ClearSectionTestBoth);

TEST_P(ClearSectionTestBoth, AllGivesANewOrderWithNothingLeftOver)
{
    // A fixed date keeps the expected delivery date deterministic: 10/03/2026.
    const QDate today(2026, 3, 10);
    struct Case {
        bool keepTicket;
        bool setDelDate;
        int32_t ticket;
        const char* collection;
    };
    // Case 1 resets the ticket to 0; case 2 keeps 1234; case 3 sets gSetDelDate, so the collection
    // date also becomes today instead of empty.
    const Case cases[] = {
        {false, false, 0, ""},
        {true, false, 1234, ""},
        {false, true, 0, "10/03/2026"},
    };
    for (const Case& c : cases) {
        // gSetDelDate is a global read during clearing, so it must be set before each ClearSection
        // call.
        core::gSetDelDate = c.setDelDate;
        OrderScreen s = fullOrder();
        OrderState st = loadedState();
        ClearSection(LoadedOrderSettings(), s, st, "ALL", c.keepTicket, today);

        // The expected screen: a fresh one with the new-order defaults.
        OrderScreen e;
        e.txtBTicket = c.ticket;
        e.cboPrBand = "A";
        e.lblACType = "CASH ACCOUNT";
        e.txtSDelDt = sales::DateOf("10/03/2026");
        e.txtSColDt = sales::DateOf(c.collection);
        e.cboStatus = 0;
        e.cboPmtStatus = -1;
        e.cboPType = "Not Known";
        e.txtPNTot = e.txtPVTot = e.txtGTotal = 0.00;
        // Everything but these must be as a fresh screen holds it; compare field by field through
        // the form's own copy of the value, member by member.
        EXPECT_EQ(s.txtBTicket, e.txtBTicket);
        // Every text field here must come back empty after "ALL".
        const QString all[] = {s.txtLastSo, s.txtBCustRef, s.txtBContactName, s.txtBCompany, s.txtBPostCode,
                               s.lblBPostCodeDisp, s.txtBAddress1, s.cboBAddress2, s.cboBAddress3,
                               s.txtBTelephone, s.txtBMobile, s.txtBFax, s.txtBAtoZ, s.txtBEmail, s.txtCustom,
                               s.txtBExchSO, s.txtBSkip, s.txtCNotes, s.lblBSlDist, s.lblGDest, s.lblDaysOut,
                               s.txtBNotes, s.txtDContactName, s.txtDCompany, s.txtDPostCode, s.lblDPostCodeDisp,
                               s.txtDAddress1, s.txtDAddress2, s.txtDAddress3, s.txtDTelephone, s.txtDMobile,
                               s.txtDFax, s.txtDAtoZ, s.txtDEmail, s.lblDSlDist, s.lblDGDest, s.cboSType,
                               s.lblSSkipInfo, s.txtSSrNo, s.txtSOnRdPermit, s.cboSDispSite, s.lblLicenseNo,
                               s.txtSDelTm, s.cboSDelLorry, s.txtSColTm, s.cboSColLorry,
                               s.cboTareW, s.txtSTWDesc, s.txtSFreeText,
                               s.lblPCredLimit, s.lblPBalance, s.lblPNomCode, s.lblPInvNo, s.lblPInvDate,
                               s.lblUpdCre};
        for (const QString& v : all)
            EXPECT_EQ(v, "") << "left over: " << v.left(20).toStdString();
        // Number boxes must be empty rather than zero; the three totals, in contrast, must hold
        // 0.0.
        for (const core::NumberBox& n : {s.txtReq, s.txtSLaidenWeight, s.txtSTareWeight, s.txtSWasteWt, s.txtSW2Per,
                                          s.txtSW3Per, s.txtSW2Kg, s.txtSW3Kg, s.txtSWTot})
            EXPECT_TRUE(n.IsEmpty()) << "left over: " << n.TypedText().toStdString();
        EXPECT_TRUE(s.txtPPaidDt.IsEmpty());
        EXPECT_TRUE(s.txtPPaidAmount.IsEmpty());
        // Waste codes and descriptions are cleared line by line.
        for (int i = 0; i < kWasteLines; ++i) {
            EXPECT_EQ(s.cboSW[i], "");
            EXPECT_EQ(s.wasteDesc[i], "");
        }
        for (int i = 0; i < kPriceLines; ++i) {
            EXPECT_EQ(s.priceLines[i], PriceLine());
        }
        // Every tick box and the on-hold flag end up unset.
        for (bool tick : {s.chkBIsDelAdr, s.chkDDefault, s.chkSOnRoad, s.chkSDelSmlLorry, s.chkPPaid, s.chkUpdCust,
                          s.lblOnHold})
            EXPECT_FALSE(tick);
        EXPECT_EQ(s.cboPrBand, e.cboPrBand);
        EXPECT_EQ(s.lblACType, e.lblACType);
        EXPECT_EQ(s.txtSDelDt, e.txtSDelDt);
        EXPECT_EQ(s.txtSColDt, e.txtSColDt);
        EXPECT_EQ(s.cboStatus, 0);
        EXPECT_EQ(s.cboPmtStatus, -1);
        EXPECT_EQ(s.cboPType, "Not Known");
        for (const core::NumberBox& total : {s.txtPNTot, s.txtPVTot, s.txtGTotal})
            EXPECT_EQ(total, 0.0);

        // The state now marks a new, unloaded order with its loaded figures zeroed, while the
        // default payment type is kept.
        EXPECT_TRUE(st.mbNewOrder);
        EXPECT_FALSE(st.mbOrderLoaded);
        EXPECT_EQ(st.mLoadedStatus, 0);
        EXPECT_EQ(st.mLoadedPaidAmt, 0);
        EXPECT_FALSE(st.mLoadedOnRoad);
        EXPECT_EQ(st.mLoadedTotal, 0);
        EXPECT_EQ(st.msSkipType, "");
        EXPECT_EQ(st.miHirePeriod, 0);
        EXPECT_EQ(st.msDefPaymentType, "Not Known");
        // And as a whole, fields the checks above do not name included.
        EXPECT_TRUE(s == e);
    }
}

TEST_P(ClearSectionTestBoth, ASectionClearsItsOwnFields)
{
    const QDate today(2026, 3, 10);
    struct Case {
        const char* section;
        bool billingKept, deliveryKept, skipKept, paymentKept;
    };
    // Each section name clears only its own group; the unknown name "XYZ" clears all four, like
    // "ALL".
    const Case cases[] = {
        {"BIL", false, true, true, true},
        {"DEL", true, false, true, true},
        {"SKI", true, true, false, true},
        {"PAY", true, true, true, false},
        {"XYZ", false, false, false, false},
    };
    for (const Case& c : cases) {
        OrderScreen s = fullOrder();
        OrderState st = loadedState();
        // The ticket is never kept here; each section is cleared against the same fixed date.
        ClearSection(LoadedOrderSettings(), s, st, c.section, false, today);
        // Tags failures with the section name, since all cases share one loop.
        SCOPED_TRACE(c.section);
        // Each pair checks one text or number field and one tick box or line that belong to the
        // section.
        EXPECT_EQ(s.txtBContactName.isEmpty(), !c.billingKept);
        EXPECT_EQ(s.chkBIsDelAdr, c.billingKept);
        EXPECT_EQ(s.txtDAddress1.isEmpty(), !c.deliveryKept);
        EXPECT_EQ(s.chkDDefault, c.deliveryKept);
        EXPECT_EQ(s.cboSType.isEmpty(), !c.skipKept);
        EXPECT_EQ(s.cboSW[1].isEmpty(), !c.skipKept);
        EXPECT_EQ(s.txtPPaidAmount.IsEmpty(), !c.paymentKept);
        EXPECT_EQ(s.priceLines[0].code.isEmpty(), !c.paymentKept);
        // Whatever the section: the new-order state, today's delivery date, status Ordered.
        EXPECT_EQ(s.txtSDelDt, sales::DateOf("10/03/2026"));
        EXPECT_EQ(s.cboStatus, 0);
        EXPECT_EQ(s.cboPmtStatus, -1);
        // The nominal code is emptied for every section, even those whose payment fields are kept.
        EXPECT_EQ(s.lblPNomCode, "");
        EXPECT_TRUE(st.mbNewOrder);
        EXPECT_EQ(st.msSkipType, "");
    }
}

} // namespace
