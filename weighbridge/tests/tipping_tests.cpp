// The Tipping screen driven offscreen against a fresh company: opening with its settings, goods
// in and goods out weighed, priced, saved, listed, reloaded, edited and deleted, the keys, the
// settings kept on Close, and the ticket printed through the report file and the text template.
#include "weighbridge/frmTipping.h"
#include "weighbridge/install.h"
#include "weighbridge/tariff.h"
#include "weighbridge/ticketlist.h"
#include "weighbridge/ticketprint.h"

#include "wb_fixture.h"

#include "core/dialogs.h"
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/notice.h"
#include "core/reports.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "core/text.h"
#include "shell/frmMain.h"
#include "printing/catalogue.h"
#include "printing/defaults.h"
#include "printing/merge.h"
#include "printing/printcfg.h"
#include "printing/printdb.h"
#include "report/report.h"
#include "schema/schema.h"
#include "sys/system.h"
#include "vb/vb.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "testsupport/user.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <functional>

using namespace weighbridge;
using testsupport::leave;
using testsupport::pick;

namespace {

void keyUp(QWidget* w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyRelease, qtKey, mods);
    QApplication::sendEvent(w, &e);
}

void type(QLineEdit* box, const QString& text)
{
    box->setText(text);
    leave(box);
}

void typeCombo(QComboBox* c, const QString& text)
{
    c->setEditText(text);
    leave(c);
}

void pickText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    pick(c, i);
}

class TippingTest : public WeighbridgeTest {
protected:
    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        gStationID = "WB1";
        gAppTitle = "Corvane";
        gDataDir = co->folder();
        gDBFile = co->cvPath();
        gMiscDBFile = co->miscPath();
        gReportsDir = co->folder() + "Reports";
        QDir().mkpath(gReportsDir);
        QFile::copy(QStringLiteral(CV_REPORTS_SOURCE_DIR) + "/wbticket.rpt", gReportsDir + "/wbticket.rpt");
        printing::ResetTemplateState();
        // The merge fields a new company is given, in its database wherever that is.
        printing::DeliverMergeFields(co->cvPath(), co->miscPath());

        db().Execute("INSERT INTO Comp (Company, [1LineAddr], Telephone, WMgmtPermit) "
                     "VALUES ('Acme Skips', '1 Yard Lane, Northtown', '01632 960000', 'EPR/AB1234')");
        db().Execute("INSERT INTO Customers (CuRef, CustomerRef, BName, BContact, BAdr1, BPc, BTel, Bal, Msg, "
                     "UseWB, PremiseLic) VALUES ('ACME', 'ACME', 'acme builders', 'jo bloggs', "
                     "'12 high street, Northtown', 'NT1 2AB', '01632 960111', 0, 'Pays~ on time', True, 'wm7-abc-22')");
        db().Execute("INSERT INTO Customers (CuRef, CustomerRef, BName, Bal, UseWB) VALUES ('BETA', 'BETA', 'Beta Ltd', 100, True)");
        db().Execute("INSERT INTO Customers (CuRef, CustomerRef, BName, Bal, UseWB) VALUES ('HIDDEN', 'HIDDEN', 'Not on the bridge', 0, False)");
        db().Execute("INSERT INTO Suppliers (SupplierRef, Name, Adr, Pc, Bal, Msg) "
                     "VALUES ('SUP1', 'Supplier One', '3 Dock Road, Portside', 'PS1 1AA', -25, 'Call first')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (1, '170904', 'Mixed construction', '')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (2, '170605', 'Asbestos', 'Y')");
        // Band A: 50.00 a tonne, no minimum or rounding; a 10.00 document charge; both at T1 (20 %).
        db().Execute("INSERT INTO TippChrg (Ref, EEC, [Desc], VCd, DChrg, DVCd, DDesc, SAProRata, SBProRata) "
                     "VALUES ('MIXED', '170904', 'Mixed waste', 'T1', 10, 'T1', 'Transfer note', 50, 80)");
        db().Execute("INSERT INTO TippChrg (Ref, EEC, [Desc], VCd, DChrg, DVCd, DDesc, SAProRata) "
                     "VALUES ('ASB', '170605', 'Asbestos', 'T1', 0, 'T1', '', 200)");
        db().Execute("INSERT INTO DisposalSites (DisposalSite, LicenseNo) VALUES ('North Quarry', 'LIC-77')");
        SetOpt("#Global", "TippingUnits", "Kg");
        gTipNo = 1;
    }
    void TearDown() override
    {
        printing::ResetTemplateState();
        core::gReport.reset();
        WeighbridgeTest::TearDown();
    }

    double cuBal(const QString& ref) { return scalar("SELECT Bal FROM Customers WHERE CuRef = ?", {ref}).toDouble(); }
    double suBal(const QString& ref) { return scalar("SELECT Bal FROM Suppliers WHERE SupplierRef = ?", {ref}).toDouble(); }
    vb::Variant ticket(int32_t id, const QString& column)
    {
        return scalar("SELECT [" + column + "] FROM Tipping WHERE ID = ?", {id});
    }
    int32_t lastTicket() { return int32_t(scalar("SELECT Max(ID) FROM Tipping").toLong()); }
    static int rowOf(frmTipping& f, int32_t ticketNo)
    {
        for (int i = 0; i < f.lvw->topLevelItemCount(); ++i)
            if (f.lvw->topLevelItem(i)->text(0) == QString::number(ticketNo))
                return i;
        return -1;
    }
    static void clickRow(frmTipping& f, int row)
    {
        QTreeWidgetItem* item = f.lvw->topLevelItem(row);
        f.lvw->setCurrentItem(item);
        emit f.lvw->itemClicked(item, 0);
    }
    // A goods-in ticket of today for ACME stored by the ticket save, with what more gives it: its
    // number.
    int32_t storedTicket(const std::function<void(TicketEntry&)>& more)
    {
        TicketEntry e;
        e.txtDate = QDate::currentDate().toString("dd/MM/yyyy");
        e.cboPartRef = "ACME";
        e.txt1stWeight = "12,340";
        e.txt2ndWeight = "4,120";
        e.txtNettWeight = "8,220";
        more(e);
        TicketState st;
        return SaveTicket(db(), "WB1", e, st).ticketNo;
    }
    // The screen closed without keeping what it holds, and gone.
    static void closeScreen(QPointer<frmTipping>& f)
    {
        ui::ScriptedModals closing;
        closing.expectMsg(QString(), ui::vbNo);
        f->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete f.data();
    }

    // A goods-in ticket as the operator enters it: the weights, ACME, the lorry, the waste by its
    // code, the disposal site and the MIXED tariff.
    static void enterGoodsIn(frmTipping& f)
    {
        type(f.txt1stWeight, "12340");
        type(f.txt2ndWeight, "4120");
        pickText(f.cboPartRef, "ACME");
        typeCombo(f.cboRegNo, "ab12 cde");
        type(f.txtCarrier, "cbdu123");
        typeCombo(f.cboMatCode, "170904");
        pickText(f.cboDisposalSite, "North Quarry");
        pickText(f.cboTippChrg, "MIXED");
        f.txtComments->setText("Gate 2");
    }
};

// ---- Opening ----------------------------------------------------------------------------------------

using TippingTestBoth = testsupport::OnBothBackends<TippingTest>;
CV_BOTH_BACKENDS(TippingTestBoth);

TEST_P(TippingTestBoth, OpensWithTheListsAndTheStationsSettings)
{
    SetOpt("WB1", "TipInPrCopies", "2");
    SetOpt("WB1", "TipOutPrCopies", "3");
    SetOpt("WB1", "TipInTmpl", "/Data/Reports/WBTicket.rpt");
    SetOpt("WB1", "TipOutTmpl", "out.lyt");
    SetOpt("WB1", "TipInChrg", "1");
    frmTipping f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Tipping");
    EXPECT_EQ(gHelpTopic, "tipping");
    EXPECT_EQ(f.lblTicketNo->text(), "New");
    // Tariffs by Ref with their numbers; the remembered position 1 chosen.
    ASSERT_EQ(f.cboTippChrg->count(), 2);
    EXPECT_EQ(f.cboTippChrg->itemText(0), "ASB");
    EXPECT_EQ(f.cboTippChrg->itemData(1).toInt(), 1);
    EXPECT_EQ(f.cboTippChrg->currentText(), "MIXED");
    // Customers on the weighbridge by CuRef, the separator, then the suppliers.
    for (QComboBox* c : {f.cboPartRef, f.cboPRef}) {
        ASSERT_EQ(c->count(), 4);
        EXPECT_EQ(c->itemText(0), "ACME");
        EXPECT_EQ(c->itemText(2), "== Suppliers ==");
        EXPECT_EQ(c->itemText(3), "SUP1");
    }
    EXPECT_EQ(f.mSupplierStart, 3);
    EXPECT_EQ(f.cboPhysForm->itemText(0), "Solid");
    EXPECT_GT(f.cboDisposal->count(), 0);
    EXPECT_EQ(f.cboDisposalSite->itemText(0), "North Quarry");
    EXPECT_EQ(f.cboDisposalSite->currentIndex(), -1);
    EXPECT_EQ(f.cboPrinter->itemText(0), "Do Not Print Report");
    // The goods-in print settings, the template lower-cased with its folder in the tag; the
    // copies box shows the station's goods-in copies.
    EXPECT_EQ(f.txtTemplate->text(), "wbticket.rpt");
    EXPECT_EQ(f.txtTemplate->property("tag").toString(), "/data/reports/");
    EXPECT_EQ(f.mPrCopies[1], 3);
    EXPECT_EQ(f.txtPrintCopies->text(), "2");
    // No tickets yet: both dates are today.
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(f.txtFrom->text(), today);
    EXPECT_EQ(f.txtDate->text(), today);
    EXPECT_EQ(f.lvw->topLevelItemCount(), 0);
}

TEST_P(TippingTestBoth, OpensInTheModeItsSettingsSay)
{
    struct Case {
        const char* units;
        const char* listType;
        const char* goodsOut;
        const char* partner;
        bool kg;
        const char* option; // the list option chosen, "" none
        bool ticked;
        const char* partnerType;
    };
    const Case cases[] = {
        {"Kg", "1", "1", "C", true, "optIn", false, "C"}, // In unticks the box
        {"CuYd", "2", "0", "", false, "optOut", true, "S"}, // Out ticks it
        {"", "3", "1", "X", true, "optBoth", true, "S"}, // kilograms unless cubic yards are set
        {"kg", "", "0", "C", true, "", false, "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.units) + "/" + c.listType + "/" + c.goodsOut);
        SetOpt("#Global", "TippingUnits", c.units);
        SetOpt("#Global", "Tipping_GoodsOut", c.goodsOut);
        SetOpt("WB1", "ListType", c.listType);
        SetOpt("WB1", "TipPartner", c.partner);
        frmTipping f;
        EXPECT_EQ(f.optKg->isChecked(), c.kg);
        EXPECT_EQ(f.txt1stWeight->isHidden(), !c.kg);
        EXPECT_EQ(f.lblINett->text(), c.kg ? "Nett Weight" : "1 Waste Volume");
        for (QRadioButton* o : {f.optIn, f.optOut, f.optBoth})
            EXPECT_EQ(o->isChecked(), o->objectName() == c.option) << o->objectName().toStdString();
        EXPECT_EQ(f.chkGoodsOut->isChecked(), c.ticked);
        EXPECT_EQ(f.txtPartner->text(), c.partnerType);
    }
}

// ---- Goods in: weigh, price, save, list, reload, edit, delete ------------------------------------------

TEST_P(TippingTestBoth, GoodsInTicketIsWeighedPricedSavedListedReloadedEditedAndDeleted)
{
    frmTipping f;
    // The weights are shown with separators and the nett worked out.
    type(f.txt1stWeight, "4120");
    type(f.txt2ndWeight, "12340"); // the larger second weight swaps them
    EXPECT_EQ(f.txt1stWeight->text(), "12,340");
    EXPECT_EQ(f.txt2ndWeight->text(), "4,120");
    EXPECT_EQ(f.txtNettWeight->text(), "8,220");

    // The customer: goods in with no history shows the details, the producer and its prefix.
    pickText(f.cboPartRef, "ACME");
    EXPECT_EQ(f.txtPartner->text(), "C");
    EXPECT_EQ(f.txtPartDtls->toPlainText(), "Acme Builders, Jo Bloggs, 12 High Street, NT1 2AB, 01632 960111");
    EXPECT_EQ(f.txtProducer->text(), "wm7-abc-22");
    EXPECT_EQ(f.txtConsignment->text(), "WM7-AB/");
    EXPECT_EQ(f.txtMsg->text(), "Pays~ on time");

    typeCombo(f.cboRegNo, "ab12 cde");
    typeCombo(f.cboMatCode, "170904");
    EXPECT_EQ(f.txtMatDesc->toPlainText(), "Mixed construction");
    EXPECT_TRUE(f.txtHaz->isHidden());
    pickText(f.cboDisposalSite, "North Quarry");
    EXPECT_EQ(f.cboDisposalSite->toolTip(), "License No: LIC-77");

    // The tariff prices band A for 8,220 kg: 411.00 + 10.00 document charge + VAT at 20 %.
    pickText(f.cboTippChrg, "MIXED");
    EXPECT_EQ(f.txtTNett->text(), "411.00");
    EXPECT_EQ(f.txtDNett->text(), "10.00");
    EXPECT_EQ(f.txtTipChrgDesc->toPlainText(), "Mixed waste");
    EXPECT_EQ(f.txtDocDesc->toPlainText(), "Transfer note");
    EXPECT_EQ(f.txtVAT->text(), "84.20");
    EXPECT_EQ(f.txtGTotal->text(), "505.20");

    testsupport::click(&f, "cmdSaveNew");
    const int32_t id = lastTicket();
    ASSERT_GT(id, 0);
    EXPECT_EQ(ticket(id, "InOut").toString(), "I");
    EXPECT_EQ(ticket(id, "PType").toString(), "C");
    EXPECT_EQ(ticket(id, "PartnerRef").toString(), "ACME");
    EXPECT_EQ(ticket(id, "RegNo").toString(), "AB12 CDE");
    EXPECT_EQ(ticket(id, "RegFind").toString(), "AB12CDE");
    EXPECT_EQ(ticket(id, "1stWeight").toDouble(), 12340);
    EXPECT_EQ(ticket(id, "2ndWeight").toDouble(), 4120);
    EXPECT_EQ(ticket(id, "NetWeight").toDouble(), 8220);
    EXPECT_EQ(ticket(id, "Units").toString(), "K");
    EXPECT_EQ(ticket(id, "ChargeRef").toString(), "MIXED");
    EXPECT_DOUBLE_EQ(ticket(id, "TChrg").toDouble(), 411);
    EXPECT_DOUBLE_EQ(ticket(id, "DChrg").toDouble(), 10);
    EXPECT_DOUBLE_EQ(ticket(id, "VATAmt").toDouble(), 84.2);
    EXPECT_EQ(ticket(id, "SiteLicense").toString(), "LIC-77");
    EXPECT_EQ(ticket(id, "ConsignmentNo").toString(), "WM7-AB/");
    // Two audit rows, one per weight; the balance moved by the charges; the history written.
    EXPECT_EQ(count("WAudit", "Ticket = ? AND Type = 'M'", {id}), 2);
    EXPECT_EQ(scalar("SELECT Weight FROM WAudit WHERE ID = ?", {ticket(id, "LWAudit")}).toLong(), 12340);
    EXPECT_EQ(scalar("SELECT Weight FROM WAudit WHERE ID = ?", {ticket(id, "TWAudit")}).toLong(), 4120);
    EXPECT_NEAR(cuBal("ACME"), 505.2, 1e-9);
    EXPECT_EQ(scalar("SELECT TR_ID FROM Tip_History WHERE CustRef = 'ACME' AND LorryReg = 'ab12cde'").toLong(), id);
    EXPECT_EQ(scalar("SELECT [Count] FROM Tip_History WHERE CustRef = 'ACME'").toLong(), 1);

    // Save shows the ticket as stored, says so and lists it.
    EXPECT_EQ(f.lblTicketNo->text(), QString::number(id));
    EXPECT_EQ(f.txt1stWeight->text(), "12,340");
    EXPECT_EQ(f.txtMsg->text(), QString("Ticket %1 Saved!").arg(id));
    EXPECT_EQ(f.cboRegNo->findText("AB12 CDE"), 0);
    const int row = rowOf(f, id);
    ASSERT_GE(row, 0);
    EXPECT_EQ(testsupport::cell(&f, row, 2), "In");
    EXPECT_EQ(testsupport::cell(&f, row, 11), "505.20");

    // The list filled afresh shows the stored row.
    f.ListTickets();
    const QStringList expected = {QString::number(id), f.txtDate->text(), "In", "ACME", "AB12 CDE", "North Quarry",
                                  "170904", "Mixed construction", "12,340", "4,120", "8,220", "505.20",
                                  "Acme Builders, Jo Bloggs, 12 High Street, NT1 2AB, 01632 960111"};
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(testsupport::cell(&f, rowOf(f, id), c), expected[c]) << c;

    // Reloaded by a click on its row.
    clickRow(f, rowOf(f, id));
    EXPECT_EQ(f.lblTicketNo->text(), QString::number(id));
    EXPECT_EQ(f.txt1stWeight->text(), "12,340");
    EXPECT_EQ(f.txtGTotal->text(), "505.20");
    EXPECT_EQ(f.txtBal->text(), "£ 505.20");
    EXPECT_TRUE(f.txt1stWeight->toolTip().startsWith(" Manual: "));
    EXPECT_TRUE(f.txt1stWeight->toolTip().endsWith(" : 12340 Kg "));
    EXPECT_EQ(f.cboDisposalSite->property("tag").toString(), "LIC-77");

    // Edited: only the second weight changes; the charge is not worked out again for a loaded
    // ticket whose tariff is the same, so the operator types the new tipping charge.
    type(f.txt2ndWeight, "3120");
    EXPECT_EQ(f.txtNettWeight->text(), "9,220");
    EXPECT_EQ(f.txtTNett->text(), "411.00");
    type(f.txtTNett, "461.00");
    f.txtVAT->setText("94.20");
    testsupport::click(&f, "cmdSaveNew");
    EXPECT_EQ(count("Tipping"), 1);
    EXPECT_EQ(ticket(id, "2ndWeight").toDouble(), 3120);
    EXPECT_EQ(count("WAudit", "Ticket = ?", {id}), 3);
    EXPECT_NEAR(cuBal("ACME"), 505.2 + 60, 1e-9);
    EXPECT_EQ(scalar("SELECT [Count] FROM Tip_History WHERE CustRef = 'ACME'").toLong(), 2);

    // Deleting asks first; No keeps it, Yes deletes it and gives the charges back.
    f.ListTickets();
    testsupport::selectLine(&f, rowOf(f, id));
    {
        ui::ScriptedModals m;
        m.expectMsg("Are you sure your want to delete this entry?", ui::vbNo, "Tipping Summary",
                    ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        testsupport::click(&f, "cmdDelete");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(count("Tipping"), 1);
    {
        ui::ScriptedModals m;
        m.expectMsg("Are you sure your want to delete this entry?", ui::vbYes, "Tipping Summary");
        testsupport::click(&f, "cmdDelete");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(count("Tipping"), 0);
    EXPECT_NEAR(cuBal("ACME"), 0, 1e-9);
    EXPECT_EQ(f.lvw->topLevelItemCount(), 0);
    EXPECT_EQ(count("WAudit"), 3); // the audit trail stays
}

TEST_P(TippingTestBoth, AnInvoicedTicketIsNotDeleted)
{
    frmTipping f;
    enterGoodsIn(f);
    testsupport::click(&f, "cmdSaveNew");
    const int32_t id = lastTicket();
    db().Execute("UPDATE Tipping SET InvNo = 42 WHERE ID = ?", {id});
    const double before = cuBal("ACME");
    testsupport::selectLine(&f, rowOf(f, id));
    ui::ScriptedModals m;
    m.expectMsg("Are you sure your want to delete this entry?", ui::vbYes, "Tipping Summary");
    m.expectMsg("invoice 42", ui::vbOK, "Tipping Summary");
    testsupport::click(&f, "cmdDelete");
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_EQ(count("Tipping"), 1);
    EXPECT_EQ(cuBal("ACME"), before);
}

// ---- Goods out with a supplier ----------------------------------------------------------------------

TEST_P(TippingTestBoth, GoodsOutTicketForASupplier)
{
    frmTipping f;
    f.optOut->setChecked(true);
    EXPECT_TRUE(f.chkGoodsOut->isChecked());
    type(f.txt1stWeight, "15000");
    type(f.txt2ndWeight, "9000");
    pickText(f.cboPartRef, "SUP1");
    EXPECT_EQ(f.txtPartner->text(), "S");
    EXPECT_EQ(f.txtPartDtls->toPlainText(), "Supplier One, 3 Dock Road, PS1 1AA");
    EXPECT_EQ(f.txtMsg->text(), "Call first");
    typeCombo(f.cboRegNo, "YK68 PTR");
    // A tariff on an empty waste brings its own code, description and hazard marker.
    pickText(f.cboTippChrg, "ASB");
    EXPECT_EQ(f.cboMatCode->currentText(), "170605");
    EXPECT_EQ(f.txtMatDesc->toPlainText(), "Asbestos");
    EXPECT_FALSE(f.txtHaz->isHidden());
    EXPECT_EQ(f.txtTNett->text(), "1200.00");
    EXPECT_EQ(f.txtGTotal->text(), "1440.00");
    testsupport::click(&f, "cmdSaveNew");
    const int32_t id = lastTicket();
    EXPECT_EQ(ticket(id, "InOut").toString(), "O");
    EXPECT_EQ(ticket(id, "PType").toString(), "S");
    EXPECT_EQ(ticket(id, "Haz").toString(), "Y");
    EXPECT_EQ(ticket(id, "NetWeight").toDouble(), 6000);
    EXPECT_NEAR(suBal("SUP1"), -25 + 1440, 1e-9);
    EXPECT_EQ(count("WAudit", "Ticket = ?", {id}), 2);
    // The saved ticket stays on screen; Clear goes back to goods in, which switches the Out list
    // to Both.
    EXPECT_TRUE(f.chkGoodsOut->isChecked());
    EXPECT_EQ(f.lblTicketNo->text(), QString::number(id));
    testsupport::click(&f, "cmdClear");
    EXPECT_FALSE(f.chkGoodsOut->isChecked());
    EXPECT_TRUE(f.optBoth->isChecked());
    EXPECT_EQ(testsupport::cell(&f, rowOf(f, id), 2), "Out");

    // Reloading it ticks goods out again.
    clickRow(f, rowOf(f, id));
    EXPECT_TRUE(f.chkGoodsOut->isChecked());
    EXPECT_EQ(f.txtPartner->text(), "S");
    EXPECT_EQ(f.txtBal->text(), "£ 1,415.00");
}

// ---- Entry rules ---------------------------------------------------------------------------------------

TEST_P(TippingTestBoth, ClearReturnsToANewGoodsInTicket)
{
    SetOpt("#Global", "TippingUnits", "CuYd");
    SetOpt("WB1", "TipInTmpl", "/t/in.lyt");
    SetOpt("WB1", "TipOutTmpl", "/t/out.rpt");
    gTipNo = 4;
    gTipPrn = "Do Not Print Report";
    frmTipping f;
    // A goods-in volume ticket saved with the second tariff of the list (MIXED).
    type(f.txtNettWeight, "12.5");
    pickText(f.cboPartRef, "BETA");
    pickText(f.cboTippChrg, "MIXED");
    testsupport::click(&f, "cmdSaveNew");
    const int32_t id = lastTicket();
    EXPECT_EQ(ticket(id, "Units").toString(), "Y");
    EXPECT_EQ(ticket(id, "NetWeight").toDouble(), 12.5);
    EXPECT_EQ(f.state.mTipInChrg, "1");

    // A goods-out entry cleared: goods in, the goods-in tariff and template, the station's copies
    // and printer, and with cubic yards as the default neither unit chosen.
    f.chkGoodsOut->setChecked(true);
    EXPECT_EQ(f.txtTemplate->text(), "out.rpt");
    f.optKg->setChecked(true);
    f.SetUnitCaptions();
    typeCombo(f.cboRegNo, "XY1");
    f.cboTippChrg->setCurrentIndex(-1);
    {
        // The saved ticket's registration and tariff were changed: Clear asks before it empties.
        ui::ScriptedModals modals;
        modals.expectMsg("The changes to the ticket on screen are not saved !\r\nDiscard them and start a new ticket ?", ui::vbYes,
                         "Corvane: Tipping", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        testsupport::click(&f, "cmdClear");
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(f.lblTicketNo->text(), "New");
    EXPECT_FALSE(f.chkGoodsOut->isChecked());
    EXPECT_TRUE(f.cboRegNo->currentText().isEmpty());
    EXPECT_EQ(f.cboTippChrg->currentText(), "MIXED");
    EXPECT_EQ(f.txtTemplate->text(), "in.lyt");
    EXPECT_EQ(f.txtTemplate->property("tag").toString(), "/t/");
    EXPECT_EQ(f.txtPrintCopies->text(), "4");
    EXPECT_EQ(f.cboPrinter->currentText(), "Do Not Print Report");
    EXPECT_FALSE(f.optKg->isChecked());
    EXPECT_FALSE(f.optCuYd->isChecked());
    EXPECT_TRUE(f.txt1stWeight->isHidden());
    EXPECT_EQ(f.lblINett->text(), "1 Waste Volume");
}

// The screen keeps what the station last worked with: the unit chosen, over saves, clears and the
// next opening; the print settings of Printing Options where the station kept none of its own;
// the printer and copies for the next ticket.
TEST_P(TippingTestBoth, KeepsTheStationsUnitTemplatePrinterAndCopies)
{
    SetOpt("#Global", "TippingUnits", "");
    printing::PrintOptions o = printing::ReadPrintOptions(db(), "WB1");
    o.tip.templateIn = "/t/Tip_In.lyt";
    o.tip.templateOut = "/t/tip_out.rpt";
    o.tip.copies = "2";
    ASSERT_TRUE(printing::SavePrintOptions(db(), "WB1", o));
    {
        frmTipping f;
        EXPECT_TRUE(f.optKg->isChecked()) << "no unit set: kilograms";
        EXPECT_FALSE(f.txt1stWeight->isHidden());
        EXPECT_EQ(f.txtTemplate->text(), "tip_in.lyt");
        EXPECT_EQ(f.txtTemplate->property("tag").toString(), "/t/");
        EXPECT_EQ(f.txtPrintCopies->text(), "2");
        f.chkGoodsOut->click();
        EXPECT_EQ(f.txtTemplate->text(), "tip_out.rpt");
        f.chkGoodsOut->click();

        f.optCuYd->click();
        EXPECT_TRUE(f.txt1stWeight->isHidden());
        type(f.txtNettWeight, "12.5");
        pickText(f.cboPartRef, "BETA");
        f.cboPrinter->setEditText("Do Not Print Report");
        f.txtPrintCopies->setText("3");
        keyUp(f.txtPrintCopies, Qt::Key_3);
        testsupport::click(&f, "cmdSaveNew");
        EXPECT_EQ(ticket(lastTicket(), "Units").toString(), "Y");
        EXPECT_TRUE(f.optCuYd->isChecked());
        testsupport::click(&f, "cmdClear");
        EXPECT_TRUE(f.optCuYd->isChecked()) << "the unit stays for the next ticket";
        EXPECT_TRUE(f.txt1stWeight->isHidden());
        EXPECT_EQ(f.txtPrintCopies->text(), "3");
        EXPECT_EQ(f.cboPrinter->currentText(), "Do Not Print Report");
        EXPECT_EQ(f.txtTemplate->text(), "tip_in.lyt");
    }
    frmTipping g;
    EXPECT_TRUE(g.optCuYd->isChecked()) << "and for the next opening";
    EXPECT_EQ(g.txtPrintCopies->text(), "3");
}

// A ticket typed and not saved is not lost without a word: Close and the window's close box ask.
// Cancel keeps it on screen; Yes saves it and closes; No closes without it. Once saved, or
// cleared, the screen closes without a question.
TEST_P(TippingTestBoth, ClosingWithAnUnsavedTicketAsks)
{
    const QString question = "The changes to the ticket on screen are not saved !";
    struct Case {
        bool closeButton; // else the window's close box
        int answer;
        bool closed;
        long tickets;
    };
    const Case cases[] = {
        {true, ui::vbCancel, false, 0},
        {false, ui::vbYes, true, 1},
        {true, ui::vbNo, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        QPointer<frmTipping> f = new frmTipping;
        type(f->txt1stWeight, "12340");
        pickText(f->cboPartRef, "ACME");
        ui::ScriptedModals m;
        m.expectMsg(question, c.answer);
        if (c.closeButton)
            testsupport::click(f, "cmdClose");
        else
            f->close();
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.isNull(), c.closed);
        EXPECT_EQ(count("Tipping"), c.tickets);
        delete f.data();
    }
    QPointer<frmTipping> f = new frmTipping;
    type(f->txt1stWeight, "500");
    {
        ui::ScriptedModals clear;
        clear.expectMsg(question + "\r\nDiscard them and start a new ticket ?", ui::vbYes);
        testsupport::click(f, "cmdClear");
        EXPECT_TRUE(clear.ok() && clear.allConsumed()) << clear.report().toStdString();
    }
    ui::ScriptedModals none;
    testsupport::click(f, "cmdClose");
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

// Each way of putting another ticket on screen or emptying it asks once when typing would go,
// and only then: a click on another ticket of the list, Edit or Space on another, Clear, a
// direction chosen (or Goods Out ticked) while a saved ticket is shown. No keeps the ticket and
// the typing, and the list, direction and box as they were; the ticket on screen clicked again
// asks nothing and keeps the typing.
TEST_P(TippingTestBoth, ReplacingTheTicketAsksOnceOnlyForAnother)
{
    using namespace testsupport;
    SetOpt("WB1", "ListType", "1");
    auto stored = [&](const QString& comments) {
        return storedTicket([&](TicketEntry& e) {
            e.cboRegNo = "AB12 CDE";
            e.txtComments = comments;
        });
    };
    const int32_t first = stored("First"), second = stored("Second");
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    const QString secondKey = QString::number(second);
    const auto discard = [](const QString& load) {
        return "The changes to the ticket on screen are not saved !\r\nDiscard them and " + load + " ?";
    };
    struct Case {
        const char* name;
        bool typing; // the comments typed over first
        std::function<void(frmTipping&)> way;
        QString question; // "" for none
        int answer;
        QString ticket; // the ticket shown after ("New" for none)
        QString comments; // what the comments box shows after
        bool goodsOut = false; // the Goods Out box after
        const char* option = "optIn"; // the direction option chosen after
    };
    const auto otherRow = [&](frmTipping& f) { clickLine(f.lvw, rowOf(f, second)); };
    const auto tickGoodsOut = [](frmTipping& f) {
        focusOn(f.chkGoodsOut);
        pressKey(Qt::Key_Space);
    };
    const Case cases[] = {
        {"another ticket clicked, No", true, otherRow, discard("load ticket " + secondKey), ui::vbNo, QString::number(first), "First 2"},
        {"another ticket clicked, Yes", true, otherRow, discard("load ticket " + secondKey), ui::vbYes, secondKey, "Second"},
        {"another ticket clicked, nothing typed", false, otherRow, "", 0, secondKey, "Second"},
        {"the ticket on screen clicked", true, [&](frmTipping& f) { clickLine(f.lvw, rowOf(f, first)); }, "", 0,
         QString::number(first), "First 2"},
        {"another ticket chosen by the arrow, then Edit, No", true,
         [&](frmTipping& f) {
             focusOn(f.lvw);
             pressKey(Qt::Key_Down);
             clickOn(f.cmdEdit);
         },
         discard("load ticket " + secondKey), ui::vbNo, QString::number(first), "First 2"},
        {"another ticket chosen by the arrow, then Space, Yes", true,
         [&](frmTipping& f) {
             focusOn(f.lvw);
             pressKey(Qt::Key_Down);
             pressKey(Qt::Key_Space);
         },
         discard("load ticket " + secondKey), ui::vbYes, secondKey, "Second"},
        {"Clear, No", true, [](frmTipping& f) { clickOn(f.cmdClear); }, discard("start a new ticket"), ui::vbNo,
         QString::number(first), "First 2"},
        {"Clear, Yes", true, [](frmTipping& f) { clickOn(f.cmdClear); }, discard("start a new ticket"), ui::vbYes, "New", ""},
        {"Out chosen, No", true, [](frmTipping& f) { clickOn(f.optOut); }, discard("start a new ticket"), ui::vbNo,
         QString::number(first), "First 2"},
        // Cleared, the ticket is goods in again, which the Out list shows as Both.
        {"Out chosen, Yes", true, [](frmTipping& f) { clickOn(f.optOut); }, discard("start a new ticket"), ui::vbYes, "New", "",
         false, "optBoth"},
        {"Goods Out ticked, No", true, tickGoodsOut, discard("start a new ticket"), ui::vbNo, QString::number(first), "First 2"},
        {"Goods Out ticked, nothing typed", false, tickGoodsOut, "", 0, "New", "", false, "optBoth"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmTipping> f = new frmTipping;
        showActive(f);
        ASSERT_TRUE(f->optIn->isChecked());
        {
            ui::ScriptedModals none;
            clickLine(f->lvw, rowOf(*f, first));
            ASSERT_EQ(f->lblTicketNo->text(), QString::number(first));
            if (c.typing) {
                focusOn(f->txtComments);
                f->txtComments->end(false);
                typeKeys(" 2");
            }
            ASSERT_TRUE(none.ok()) << none.report().toStdString();
        }
        ui::ScriptedModals modals;
        if (!c.question.isEmpty())
            modals.expectMsg(c.question, c.answer, "Corvane: Tipping", ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        c.way(*f);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(f->lblTicketNo->text(), c.ticket);
        EXPECT_EQ(f->txtComments->text(), c.comments);
        EXPECT_EQ(f->chkGoodsOut->isChecked(), c.goodsOut);
        EXPECT_TRUE(f->findChild<QRadioButton*>(c.option)->isChecked());
        if (c.ticket != "New") {
            ASSERT_NE(f->lvw->currentItem(), nullptr);
            EXPECT_EQ(f->lvw->currentItem()->text(0), c.ticket);
        }
        EXPECT_EQ(ticket(first, "Comments").toString(), "First");
        closeScreen(f);
    }
}

// A ticket loaded from the list, its comments typed over, and another station's save of it
// meanwhile: Save asks with No as the default, so Enter keeps the typing and writes nothing; Yes
// shows the ticket as stored.
TEST_P(TippingTestBoth, TheStaleSaveQuestionKeepsTheTypingAtEnter)
{
    using namespace testsupport;
    SetOpt("WB1", "ListType", "1");
    const int32_t first = storedTicket([](TicketEntry& e) {
        e.cboRegNo = "AB12 CDE";
        e.txtComments = "First";
    });
    ASSERT_GT(first, 0);
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    for (const int answer : {ui::vbNo, ui::vbYes}) {
        SCOPED_TRACE(answer == ui::vbNo ? "Enter" : "Yes");
        db().Execute("UPDATE Tipping SET Comments = 'First' WHERE ID = ?", {first});
        QPointer<frmTipping> f = new frmTipping;
        showActive(f);
        {
            ui::ScriptedModals none;
            clickLine(f->lvw, rowOf(*f, first));
            ASSERT_EQ(f->lblTicketNo->text(), QString::number(first));
            focusOn(f->txtComments);
            f->txtComments->end(false);
            typeKeys(" 2");
            ASSERT_TRUE(none.ok()) << none.report().toStdString();
        }
        other->Execute("UPDATE Tipping SET Comments = 'Theirs' WHERE ID = ?", {first});
        const QStringList before = values("SELECT * FROM Tipping ORDER BY ID");
        ui::ScriptedModals modals;
        modals.expectMsg(QString("Ticket %1 has been changed by another station since it was loaded, so nothing was saved. "
                                 "Load the stored details again?")
                             .arg(first),
                         answer, "Corvane: Tipping", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        clickOn(f->cmdSaveNew);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(values("SELECT * FROM Tipping ORDER BY ID"), before);
        EXPECT_EQ(f->lblTicketNo->text(), QString::number(first));
        EXPECT_EQ(f->txtComments->text(), answer == ui::vbNo ? "First 2" : "Theirs");
        closeScreen(f);
    }
    other->Close();
}

// A ticket loaded keeps nothing of the screen before it: its waste code passed through as it
// stands keeps its hazards, physical form and mode of disposal, and the "e" button on its
// EXEMPT producer brings back no producer of another ticket.
TEST_P(TippingTestBoth, ALoadedTicketKeepsNothingOfTheTicketBefore)
{
    using namespace testsupport;
    auto stored = [&](const QString& code, const QString& hazards, const QString& producer) {
        return storedTicket([&](TicketEntry& e) {
            e.cboMatCode = code;
            e.txtHazard = hazards;
            e.cboPhysForm = "Sludge";
            e.cboDisposal = "D1";
            e.txtProducer = producer;
            e.txtConsignment = "C1/";
        });
    };
    const int32_t first = stored("170904", "H5", "AB12");
    const int32_t second = stored("170605", "H6, H7", "EXEMPT");
    QPointer<frmTipping> f = new frmTipping;
    showActive(f);
    ui::ScriptedModals none;
    f->optBoth->click();
    // The first ticket, its producer exempted by "e" and its code passed through.
    clickLine(f->lvw, rowOf(*f, first));
    ASSERT_EQ(f->lblTicketNo->text(), QString::number(first));
    clickOn(f->cmdExempt);
    ASSERT_EQ(f->txtProducer->text(), "EXEMPT");
    focusOn(f->cboMatCode);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(f->txtHazard->text(), "H5");
    ui::ScriptedModals asked;
    asked.expectMsg("Discard them and load ticket " + QString::number(second) + " ?", ui::vbYes);
    clickLine(f->lvw, rowOf(*f, second));
    ASSERT_EQ(f->lblTicketNo->text(), QString::number(second));
    EXPECT_TRUE(asked.ok() && asked.allConsumed()) << asked.report().toStdString();
    // The second ticket's code passed through as it stands: its hazards stay.
    focusOn(f->cboMatCode);
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(f->cboMatCode->currentText(), "170605");
    EXPECT_EQ(f->txtHazard->text(), "H6, H7");
    EXPECT_EQ(f->cboPhysForm->currentText(), "Sludge");
    EXPECT_EQ(f->cboDisposal->currentText(), "D1");
    // Its EXEMPT producer: "e" brings back what this ticket had before it, which is nothing.
    clickOn(f->cmdExempt);
    EXPECT_EQ(f->txtProducer->text(), "");
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    closeScreen(f);
}

// The question watches every control of the ticket's declaration but those declared as no edit
// of the ticket, and the tariff list the screen fills itself; each control declared as no edit
// is one of the declaration's.
TEST_P(TippingTestBoth, EveryControlOfTheTicketIsWatchedOrDeclaredNotAnEdit)
{
    frmTipping f;
    const std::vector<QWidget*>& watched = f.EditControls();
    const auto isWatched = [&](const QWidget* w) { return std::find(watched.begin(), watched.end(), w) != watched.end(); };
    const auto declaredNoEdit = [](const char* control) {
        const auto& notEdits = TicketControlsNotEdits();
        return std::any_of(notEdits.begin(), notEdits.end(), [&](const NotAnEdit& n) { return qstrcmp(n.control, control) == 0; });
    };
    QStringList problems, declared;
    for (const auto& c : TicketColumns()) {
        if (!c.control)
            continue;
        const QString name = QString::fromLatin1(c.control);
        declared << name;
        const QWidget* w = f.findChild<QWidget*>(name);
        if (!w)
            problems << name + ": no such control";
        else if (isWatched(w) && declaredNoEdit(c.control))
            problems << name + ": watched, though declared no edit";
        else if (!isWatched(w) && !declaredNoEdit(c.control))
            problems << name + ": neither watched nor declared no edit";
    }
    for (const NotAnEdit& n : TicketControlsNotEdits())
        if (!declared.contains(QString::fromLatin1(n.control)))
            problems << QString::fromLatin1(n.control) + ": declared no edit, but no control of the ticket";
    if (!isWatched(f.cboTippChrg))
        problems << "cboTippChrg: the tariff is not watched";
    if (std::find(watched.begin(), watched.end(), nullptr) != watched.end())
        problems << "a watched name has no control";
    EXPECT_EQ(problems, QStringList());
}

// Goods in or out and the list shown are the screen's mode, not the ticket: changed on an empty
// screen, the screen closes without a question (a question would be answered Cancel and named).
TEST_P(TippingTestBoth, ChangingTheModeOnAnEmptyScreenAsksNothing)
{
    struct Case {
        const char* change;
        std::function<void(frmTipping&)> make;
    };
    const Case cases[] = {
        {"goods out ticked", [](frmTipping& f) { f.chkGoodsOut->click(); }},
        {"goods out ticked and back", [](frmTipping& f) { f.chkGoodsOut->click(); f.chkGoodsOut->click(); }},
        {"goods out listed", [](frmTipping& f) { f.optOut->click(); }},
        {"both listed", [](frmTipping& f) { f.optBoth->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        QPointer<frmTipping> f = new frmTipping;
        c.make(*f);
        {
            ui::ScriptedModals none;
            testsupport::click(f, "cmdClose");
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.isNull());
        delete f.data();
    }
}

// The "Get Tare" switch of System Configuration: on, a lorry picked for goods in brings its tare
// from its last ticket; off, the second weight stays for the weighbridge.
TEST_P(TippingTestBoth, GetTareBringsThePickedLorrysTare)
{
    {
        frmTipping f;
        enterGoodsIn(f);
        testsupport::click(&f, "cmdSaveNew");
    }
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        SetOpt("#Global", "GetTare", on ? "1" : "0");
        frmTipping f;
        type(f.txt1stWeight, "11000");
        const int lorry = f.cboRegNo->findText("ab12cde", Qt::MatchFixedString);
        ASSERT_GE(lorry, 0);
        pick(f.cboRegNo, lorry);
        EXPECT_EQ(f.txt2ndWeight->text(), on ? "4,120" : "");
        EXPECT_EQ(f.txtNettWeight->text(), on ? "6,880" : "11,000");
    }
}

TEST_P(TippingTestBoth, TypedNettAndTotalStopTheWorkingOut)
{
    frmTipping f;
    pickText(f.cboTippChrg, "MIXED");
    type(f.txt1stWeight, "3000");
    type(f.txt2ndWeight, "1000");
    EXPECT_EQ(f.txtNettWeight->text(), "2,000");
    EXPECT_EQ(f.txtGTotal->text(), "132.00");
    // Leaving the boxes unchanged sets nothing.
    leave(f.txtNettWeight);
    leave(f.txtGTotal);
    EXPECT_FALSE(f.state.mNettEdited);
    EXPECT_FALSE(f.state.mTotalEdited);
    type(f.txtNettWeight, "2500");
    EXPECT_TRUE(f.state.mNettEdited);
    EXPECT_EQ(f.txtGTotal->text(), "162.00");
    type(f.txt2ndWeight, "500");
    EXPECT_EQ(f.txtNettWeight->text(), "2500"); // kept
    type(f.txtGTotal, "150.00");
    EXPECT_TRUE(f.state.mTotalEdited);
    pickText(f.cboTippChrg, "ASB");
    EXPECT_EQ(f.txtGTotal->text(), "150.00");
    {
        ui::ScriptedModals clear;
        clear.expectMsg("Discard them and start a new ticket ?", ui::vbYes);
        testsupport::click(&f, "cmdClear");
        EXPECT_TRUE(clear.ok() && clear.allConsumed()) << clear.report().toStdString();
    }
    EXPECT_FALSE(f.state.mNettEdited);
    EXPECT_FALSE(f.state.mTotalEdited);
}

// A charge typed over takes its VAT with it when the box is left, at the tariff's code (T1, 20 %),
// and the total too unless the total was typed; the ticket is stored with that VAT.
TEST_P(TippingTestBoth, AChargeTypedOverTakesItsVAT)
{
    frmTipping f;
    pickText(f.cboPartRef, "ACME");
    typeCombo(f.cboRegNo, "ab12 cde");
    pickText(f.cboTippChrg, "MIXED");
    type(f.txt1stWeight, "3000");
    type(f.txt2ndWeight, "1000");
    EXPECT_EQ(f.txtTNett->text(), "100.00");
    EXPECT_EQ(f.txtVAT->text(), "22.00");
    struct Step {
        QLineEdit* box;
        const char* typed;
        const char* vat;
        const char* total;
    };
    const Step steps[] = {
        {f.txtTNett, "150.00", "32.00", "192.00"},
        {f.txtDNett, "0", "30.00", "180.00"},
        {f.txtGTotal, "170.00", "30.00", "170.00"}, // a total typed stays
        {f.txtTNett, "140.00", "28.00", "170.00"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.typed);
        type(st.box, st.typed);
        EXPECT_EQ(f.txtVAT->text(), st.vat);
        EXPECT_EQ(f.txtGTotal->text(), st.total);
    }
    testsupport::click(&f, "cmdSaveNew");
    const int32_t id = lastTicket();
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(ticket(id, "TChrg").toDouble(), 140);
    EXPECT_DOUBLE_EQ(ticket(id, "VATAmt").toDouble(), 28);
    EXPECT_DOUBLE_EQ(ticket(id, "Total").toDouble(), 170);
    EXPECT_NEAR(cuBal("ACME"), 168, 1e-9);
}

TEST_P(TippingTestBoth, ProducerWasteCodeAndExemption)
{
    frmTipping f;
    struct Case {
        const char* producer;
        const char* carrier;
        const char* consignmentBefore;
        const char* consignmentAfter;
    };
    const Case cases[] = {
        {"tk55px", "", "", "TK55PX/"},
        {"EXEMPT", "hauls99north", "", "HAULS9/"},
        {"tk55px", "", "KEEP/1", "KEEP/1"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.producer);
        f.txtCarrier->setText(c.carrier);
        f.txtConsignment->setText(c.consignmentBefore);
        type(f.txtProducer, c.producer);
        EXPECT_EQ(f.txtConsignment->text(), c.consignmentAfter);
    }
    f.txtCarrier->clear();
    f.txtProducer->setText("ab12");
    testsupport::click(&f, "cmdExempt");
    EXPECT_EQ(f.txtProducer->text(), "EXEMPT");
    testsupport::click(&f, "cmdExempt");
    EXPECT_EQ(f.txtProducer->text(), "ab12");

    // A code not in the list is removed; another code empties the hazards, form and disposal.
    typeCombo(f.cboMatCode, "999999");
    EXPECT_TRUE(f.cboMatCode->currentText().isEmpty());
    typeCombo(f.cboMatCode, "170605");
    EXPECT_FALSE(f.txtHaz->isHidden());
    f.txtHazard->setText("H5");
    f.cboPhysForm->setEditText("Solid");
    leave(f.cboMatCode);
    EXPECT_EQ(f.txtHazard->text(), "H5");
    typeCombo(f.cboMatCode, "170904");
    EXPECT_TRUE(f.txtHazard->text().isEmpty());
    EXPECT_TRUE(f.cboPhysForm->currentText().isEmpty());
    EXPECT_TRUE(f.txtHaz->isHidden());

    // The word search lists the matches; a click takes the code.
    f.txtSWFind->setText("asbestos ");
    keyUp(f.txtSWFind, Qt::Key_Space);
    ASSERT_EQ(f.lvwFind->topLevelItemCount(), 1);
    EXPECT_FALSE(f.lvwFind->isHidden());
    f.lvwFind->setCurrentItem(f.lvwFind->topLevelItem(0));
    emit f.lvwFind->itemClicked(f.lvwFind->topLevelItem(0), 0);
    EXPECT_EQ(f.cboMatCode->currentText(), "170605");
    EXPECT_TRUE(f.lvwFind->isHidden());
    EXPECT_TRUE(f.txtSWFind->text().isEmpty());
}

TEST_P(TippingTestBoth, PickersAndPartnerChoices)
{
    db().Execute("INSERT INTO Tipping (ID, [Date], InOut, PartnerRef) VALUES (7, '20/02/2024', 'I', 'ACME')");
    frmTipping f;
    // The hazard picker's codes go into the box and its hover text.
    {
        ui::ScriptedModals m;
        m.expectForm("frmHazLookUp", [](QDialog* dlg) {
            auto* list = dlg->findChild<QTreeWidget*>("lvwHazards");
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                if (list->topLevelItem(i)->text(1) == "H5" || list->topLevelItem(i)->text(1) == "H14")
                    list->topLevelItem(i)->setCheckState(0, Qt::Checked);
            dlg->findChild<QPushButton*>("cmdSave")->click();
            return dlg->result();
        });
        testsupport::click(&f, "cmdHazSelect");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(f.txtHazard->text(), "H5, H14");
    EXPECT_EQ(f.txtHazard->toolTip(), " Hazards: H5, H14 ");

    // The From date's picker lists again, also when cancelled.
    f.txtFrom->setText("01/01/2025");
    f.ListTickets();
    EXPECT_EQ(f.lvw->topLevelItemCount(), 0);
    {
        ui::ScriptedModals m;
        m.expectForm("frmDtLu", [](QDialog* dlg) {
            static_cast<frmDtLu*>(dlg)->msGetDate = "01/02/2024";
            return int(QDialog::Accepted);
        });
        testsupport::click(&f, "cmdDFrLUp");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(f.txtFrom->text(), "01/02/2024");
    EXPECT_EQ(f.lvw->topLevelItemCount(), 1);

    // The template chooser keeps the file and its folder for the direction on screen.
    const QString chosen = gReportsDir + "/wbticket.rpt";
    {
        ui::ScriptedModals m;
        m.expectFile("Weighbridge Ticket Template", chosen);
        testsupport::click(&f, "cmdTTmpIn");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(f.txtTemplate->text(), "wbticket.rpt");
    EXPECT_EQ(f.txtTemplate->property("tag").toString(), gReportsDir + "/");
    EXPECT_EQ(GetOpt("WB1", "TipInTmpl"), chosen);

    // The separator changes neither the type nor the charges; a typed reference is a customer.
    pickText(f.cboPartRef, "SUP1");
    EXPECT_EQ(f.txtPartner->text(), "S");
    pickText(f.cboPartRef, "== Suppliers ==");
    EXPECT_EQ(f.txtPartner->text(), "S");
    EXPECT_TRUE(f.txtPartDtls->toPlainText().isEmpty());
    typeCombo(f.cboPartRef, "sup1");
    EXPECT_EQ(f.txtPartner->text(), "C");
    EXPECT_EQ(f.cboPartRef->currentText(), "SUP1");
    EXPECT_TRUE(f.txtPartDtls->toPlainText().isEmpty()); // no customer SUP1
}

TEST_P(TippingTestBoth, KeysJumpAndDateKeysFillTheDate)
{
    frmTipping f;
    f.show();
    QApplication::setActiveWindow(&f);
    struct Jump {
        int key;
        QWidget* target;
    };
    const Jump jumps[] = {{Qt::Key_0, f.chkGoodsOut}, {Qt::Key_1, f.txt1stWeight}, {Qt::Key_3, f.cboPartRef},
                          {Qt::Key_8, f.txtSWFind},   {Qt::Key_G, f.txtHazard},    {Qt::Key_O, f.cboTippChrg},
                          {Qt::Key_V, f.txtDNett}};
    for (const Jump& j : jumps) {
        f.txtComments->setFocus();
        keyUp(f.txtComments, j.key, Qt::AltModifier);
        EXPECT_TRUE(j.target->hasFocus()) << j.target->objectName().toStdString();
    }
    // Without exactly Alt nothing moves.
    f.txtComments->setFocus();
    keyUp(f.txtComments, Qt::Key_3, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(f.txtComments->hasFocus());
    // Alt+1 goes to the nett box in cubic yards.
    f.optCuYd->click();
    EXPECT_TRUE(f.txt1stWeight->isHidden());
    keyUp(f.txtComments, Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(f.txtNettWeight->hasFocus());

    // F5 puts today plus the station's offset into the ticket date; F3, F10 and Esc leave it.
    gF5Val = 2;
    for (int key : {Qt::Key_F3, Qt::Key_F10, Qt::Key_Escape}) {
        f.txtDate->setText("01/01/2025");
        keyUp(f.txtDate, key);
        EXPECT_EQ(f.txtDate->text(), "01/01/2025");
    }
    keyUp(f.txtDate, Qt::Key_F5);
    EXPECT_EQ(f.txtDate->text(), QDate::currentDate().addDays(2).toString("dd/MM/yyyy"));
}

TEST_P(TippingTestBoth, ListFiltersByDirectionPartnerAndDate)
{
    db().Execute("INSERT INTO Tipping (ID, [Date], InOut, PartnerRef, [1stWeight], Units, NetWeight) "
                 "VALUES (1, '01/03/2025', 'I', 'ACME', 500, 'K', 500)");
    db().Execute("INSERT INTO Tipping (ID, [Date], InOut, PartnerRef, [1stWeight], Units, NetWeight) "
                 "VALUES (2, '05/03/2025', 'O', 'ACME', 0, 'Y', 12.5)");
    db().Execute("INSERT INTO Tipping (ID, [Date], InOut, PartnerRef) VALUES (40000, '06/03/2025', 'I', 'BETA')");
    SetOpt("WB1", "ListType", "1");
    frmTipping f;
    // The From date opens at the latest goods-in ticket.
    EXPECT_EQ(f.txtFrom->text(), "06/03/2025");
    struct Case {
        const char* option;
        const char* from;
        const char* partner;
        QStringList tickets;
    };
    const Case cases[] = {
        {"optIn", "", "", {"1", "40000"}},
        {"optIn", "02/03/2025", "", {"40000"}},
        {"optBoth", "", "", {"1", "2", "40000"}},
        {"optBoth", "", "ACME", {"1", "2"}},
        {"optOut", "01/03/2025", "ACME", {"2"}},
        {"optBoth", "", "== Suppliers ==", {"1", "2", "40000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.from + " " + c.partner);
        f.findChild<QRadioButton*>(c.option)->setChecked(true);
        f.txtFrom->setText(c.from);
        typeCombo(f.cboPRef, c.partner);
        QStringList shown;
        for (int i = 0; i < f.lvw->topLevelItemCount(); ++i)
            shown << f.lvw->topLevelItem(i)->text(0);
        EXPECT_EQ(shown, c.tickets);
    }
    EXPECT_TRUE(f.cboPRef->currentText().isEmpty());
    // Weights "0,000", empty when 0; a volume with one decimal.
    EXPECT_EQ(testsupport::cell(&f, 0, 8), "0,500");
    EXPECT_EQ(testsupport::cell(&f, 1, 8), "");
    EXPECT_EQ(testsupport::cell(&f, 1, 10), "12.5");
}

// The company's Goods Out follows a screen only where it was changed there: one closed as it
// opened leaves the direction another station closed with meanwhile, where it put back its own.
TEST_P(TippingTestBoth, ClosingAsOpenedLeavesTheGoodsOutAnotherStationClosedWith)
{
    SetOpt("WB1", "ListType", "3"); // Both: the box shows the company's direction
    const struct {
        const char* name;
        bool otherCloses; // another station closes with Goods Out meanwhile
        bool clickHere;
        const char* stored;
    } cases[] = {
        {"closed as opened", true, false, "1"},
        {"changed here", false, true, "1"},
        {"neither", false, false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetOpt("#Global", "Tipping_GoodsOut", "0");
        auto* f = new frmTipping;
        ASSERT_FALSE(f->chkGoodsOut->isChecked());
        if (c.otherCloses) {
            std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
            SetOpt(*other, "#Global", "Tipping_GoodsOut", "1");
            other->Close();
        }
        if (c.clickHere)
            f->chkGoodsOut->click();
        testsupport::click(f, "cmdClose");
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(GetOpt("#Global", "Tipping_GoodsOut"), c.stored);
    }
}

TEST_P(TippingTestBoth, CloseKeepsTheSettingsAndTheNextOpeningRestoresThem)
{
    {
        auto* f = new frmTipping;
        f->optOut->setChecked(true);
        f->txtPrintCopies->setText("3");
        keyUp(f->txtPrintCopies, Qt::Key_3); // kept for goods out at once
        EXPECT_EQ(GetOpt("WB1", "TipOutPrCopies"), "3");
        typeCombo(f->cboPRef, "ACME");
        f->SetPartnerType(false);
        testsupport::click(f, "cmdClose");
    }
    EXPECT_EQ(GetOpt("#Global", "Tipping_GoodsOut"), "1");
    EXPECT_EQ(GetOpt("WB1", "ListType"), "2");
    EXPECT_EQ(GetOpt("WB1", "TippRef"), "ACME");
    EXPECT_EQ(GetOpt("WB1", "TipPartner"), "S");
    frmTipping g;
    EXPECT_TRUE(g.optOut->isChecked());
    EXPECT_TRUE(g.chkGoodsOut->isChecked());
    EXPECT_EQ(g.txtPartner->text(), "S");
    EXPECT_TRUE(g.cboPRef->currentText().isEmpty());
    EXPECT_EQ(g.mPrCopies[1], 3);
}

TEST_P(TippingTestBoth, MenuAndToolbarOpenOneMaximisedScreen)
{
    weighbridge::Install(core::Subsystems());
    auto w = std::make_unique<shell::frmMain>();
    shell::SetMainWindow(w.get());
    w->RefreshCommandStates();
    w->show();
    const auto screens = [&] {
        QList<QMdiSubWindow*> l;
        for (QMdiSubWindow* s : w->mdiArea()->subWindowList())
            if (qobject_cast<frmTipping*>(s->widget()) && !s->isHidden())
                l << s;
        return l;
    };
    QAction* item = w->menuControl("mnuModules_Tipping");
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(w->toolbarButton("TipSum")->isEnabled());
    item->trigger();
    QApplication::processEvents();
    ASSERT_EQ(screens().size(), 1);
    EXPECT_TRUE(screens().first()->isMaximized());
    QPointer<frmTipping> first = frmTipping::Instance();
    ASSERT_FALSE(first.isNull());

    // Another child in front: the toolbar button closes it and brings the open screen forward.
    auto* other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = w->mdiArea()->addSubWindow(other);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    w->mdiArea()->setActiveSubWindow(sub);
    w->tbrMain_ButtonClick("TipSum");
    QApplication::processEvents();
    ASSERT_EQ(screens().size(), 1);
    EXPECT_EQ(screens().first()->widget(), first.data());
    EXPECT_EQ(w->mdiArea()->activeSubWindow(), screens().first());

    core::Subsystems().ClearCommands();
    w.reset();
    shell::SetMainWindow(nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- Printing ------------------------------------------------------------------------------------------

// The cups-pdf queue as the printer list shows it, "" when none is reachable.
QString pdfPrinterEntry()
{
    for (const QString& p : report::PrinterNamesWithPorts())
        if (p.endsWith(" on cups-pdf:/"))
            return p;
    return QString();
}

TEST_P(TippingTestBoth, PrintSavesTheNewTicketOnceAndPrintsTheReportFile)
{
    frmTipping f;
    enterGoodsIn(f);
    const QString printer = pdfPrinterEntry();
    f.txtTemplate->setText("wbticket.rpt");
    f.txtTemplate->setProperty("tag", QString("/somewhere/else/")); // the Reports folder's file is printed
    // The template is checked where it was chosen from.
    {
        ui::ScriptedModals m;
        m.expectMsg("Error: Selected template doesn't exist. Re-select a template and try again.", ui::vbOK, "Corvane",
                    ui::vbInformation);
        testsupport::click(&f, "cmdPrint");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    // The first Print saved the ticket and the screen holds it.
    const int32_t id = lastTicket();
    ASSERT_GT(id, 0);
    EXPECT_EQ(f.lblTicketNo->text(), QString::number(id));
    EXPECT_EQ(f.lvw->currentItem()->text(0), QString::number(id));
    const double balance = cuBal("ACME");
    EXPECT_NEAR(balance, 505.2, 1e-9);

    f.txtTemplate->setProperty("tag", gReportsDir + "/");
    f.cboPrinter->setEditText(printer.isEmpty() ? "Nowhere on LPT9:" : printer);
    f.txtPrintCopies->setText("2");
    {
        ui::ScriptedModals m;
        if (printer.isEmpty())
            m.expectMsg("There is no printer \"Nowhere on LPT9:\"", ui::vbOK, "Print Weighbridge Ticket");
        testsupport::click(&f, "cmdPrint");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    // Printing again neither adds a ticket nor moves the balance.
    EXPECT_EQ(count("Tipping"), 1);
    EXPECT_EQ(count("WAudit"), 2);
    EXPECT_NEAR(cuBal("ACME"), balance, 1e-9);
    EXPECT_EQ(GetOpt("WB1", "TipInPrCopies"), "2");
    EXPECT_EQ(GetOpt("WB1", "TipInTmpl"), gReportsDir + "/wbticket.rpt");

    // The ticket data of this station and the report over it.
    {
        auto misc = db::Database::Open(co->miscPath());
        EXPECT_EQ(misc->Value("SELECT TI_ID FROM tmp_ticketdata WHERE Stn = 'WB1'").toLong(), id);
    }
    ASSERT_TRUE(core::gReport);
    const auto doc = core::gReport->Run();
    ASSERT_EQ(doc->pageCount(), 1);
    const QStringList texts = doc->pages[0].texts("D");
    for (const QString& t : {QString::number(id), QString("Acme Skips"), QString("AB12 CDE"), QString("12,340"),
                             QString("8,220"), QString("505.20"), QString("Goods In"), QString("Gate 2")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString() << " in " << texts.join(" | ").toStdString();
    const QString pdf = co->folder() + "ticket.pdf";
    core::gReport->ExportPdf(pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    if (printer.isEmpty())
        GTEST_SKIP() << "no cups-pdf print queue is reachable: the ticket was not printed (make printer)";
    // The queue writes the job: two copies of a one-page ticket.
    const QString home = QDir::homePath() + "/PDF";
    QString found;
    for (int i = 0; i < 300 && found.isEmpty(); ++i) {
        for (const QFileInfo& fi : QDir(home).entryInfoList({"*Weighbridge*Ticket*.pdf"}, QDir::Files, QDir::Time))
            if (fi.size() > 0 && fi.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
                found = fi.filePath();
        if (found.isEmpty())
            QThread::msleep(100);
    }
    EXPECT_FALSE(found.isEmpty()) << "no PDF in " << home.toStdString();
    QFile::remove(found);
}

TEST_P(TippingTestBoth, ReportPrintingThatPrintsNothing)
{
    frmTipping f;
    enterGoodsIn(f);
    testsupport::click(&f, "cmdSaveNew");
    const int32_t id = lastTicket();
    struct Case {
        const char* file;
        const char* printer;
        int copies;
        const char* message; // "" for none
    };
    const Case cases[] = {
        {"missing.rpt", "Do Not Print Report", 1, "Missing Template, "},
        {"wbticket.rpt", "Do Not Print Report", 1, ""},
        {"wbticket.rpt", "Nowhere on LPT9:", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        core::gReport.reset();
        ui::ScriptedModals m;
        if (*c.message)
            m.expectMsg(c.message, ui::vbOK, "Print Weighbridge Ticket", ui::vbExclamation);
        core::TellRefusal([&] { PrintTicketReport(core::ProgramReportPlace(), id, c.file, c.printer, c.copies, core::Tell); });
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        EXPECT_FALSE(core::gReport);
    }
    // A damaged report file is told, not a crash.
    QFile bad(gReportsDir + "/bad.rpt");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("band nonsense here\n");
    bad.close();
    ui::ScriptedModals m;
    m.expectMsg("bad.rpt", ui::vbOK, "Print Weighbridge Ticket");
    EXPECT_FALSE(core::TellRefusal([&] { PrintTicketReport(core::ProgramReportPlace(), id, "bad.rpt", "Nowhere on LPT9:", 1, core::Tell); }));
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();

    // Ticket data that cannot be compiled goes to the caller's tell, and the print goes on.
    {
        auto misc = db::Database::Open(co->miscPath());
        for (const char* table : {"tmp_ticketdata", "str_ticketdata"})
            if (misc->TableDefs().Find(table))
                misc->TableDefs().Delete(table);
        misc->Close();
    }
    QStringList told;
    ui::ScriptedModals none;
    try {
        PrintTicketReport(core::ProgramReportPlace(), id, "wbticket.rpt", "Nowhere on LPT9:", 1, [&](const core::Notice& n) {
            told << n.text;
            return ui::vbOK;
        });
    } catch (const core::Refused& refusal) {
        told << refusal.notice().text;
    }
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(told, (QStringList{printing::CompileFailed().text,
                                 "There is no printer \"Nowhere on LPT9:\": choose one from the list."}));
}

TEST_P(TippingTestBoth, TemplatePathFollowsTheUnits)
{
    EXPECT_EQ(UnitTemplatePath("/t/ticket_cuyd.lyt", true), "/t/ticket_kg.lyt");
    EXPECT_EQ(UnitTemplatePath("/t/ticket_kg.lyt", false), "/t/ticket_cuyd.lyt");
    EXPECT_EQ(UnitTemplatePath("/t/ticket.lyt", false), "/t/ticket.lyt");
    EXPECT_EQ(UnitTemplatePath("/t/Ticket_KG.lyt", false), "/t/Ticket_KG.lyt");
    EXPECT_EQ(TicketPrintCommand("copy {file} {port}", "/tk/out.txt", "LPT1:"),
              (QStringList{"copy", "/tk/out.txt", "LPT1:"}));
    EXPECT_EQ(TicketPrintCommand("lp -d \"{port}\" -- {file}", "/tk/my out.txt", "Office Laser"),
              (QStringList{"lp", "-d", "Office Laser", "--", "/tk/my out.txt"}));
    EXPECT_EQ(TicketPrintCommand("lpr", "/x", "y"), QStringList{"lpr"});
}

TEST_P(TippingTestBoth, PrintThroughATextTemplateAndThePrintCommand)
{
    const QString layouts = gAppPath + "Layouts/";
    printing::InstallLayouts(layouts);
    const QString out = co->folder() + "ticket.txt";
    QList<sys::Launch> launched;
    const auto previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        launched << l;
        return true;
    });
    frmTipping f;
    enterGoodsIn(f);
    f.txtTemplate->setText("Ticket_cuyd.lyt");
    f.txtTemplate->setProperty("tag", layouts);

    // A station whose print record is short is told so; the ticket is saved all the same.
    SetOpt("WB1", "PrnTipCfg", "Printer;LPT1:;");
    {
        ui::ScriptedModals m;
        m.expectMsg("print settings", ui::vbOK, "Print Weighbridge Ticket");
        testsupport::click(&f, "cmdPrint");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_TRUE(launched.isEmpty());
    const int32_t id = lastTicket();
    EXPECT_EQ(f.lblTicketNo->text(), QString::number(id));

    QStringList cfg(15);
    cfg[1] = "Office Laser";
    cfg[11] = out;
    cfg[13] = "lp -d {port} {file}";
    SetOpt("WB1", "PrnTipCfg", cfg.join(";"));
    {
        ui::ScriptedModals m;
        testsupport::click(&f, "cmdPrint");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    sys::SetLaunchHook(previous);
    EXPECT_EQ(count("Tipping"), 1);
    // The Kg variant was merged into the output file and the command started once, no shell.
    QFile page(out);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString text = vb::FromCp1252(page.readAll());
    EXPECT_TRUE(text.contains(QString::number(id))) << text.toStdString();
    EXPECT_TRUE(text.contains("AB12 CDE")) << text.toStdString();
    EXPECT_TRUE(text.contains("First weight:       12340 Kg")) << text.toStdString();
    EXPECT_FALSE(text.contains("Cubic Yards")) << text.toStdString();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].kind, sys::Launch::Program);
    EXPECT_EQ(launched[0].program, "lp");
    EXPECT_EQ(launched[0].arguments, (QStringList{"-d", "Office Laser", out}));
}

// A ticket whose page cannot be written is told, as an order's note is, and its print command is
// not run: the output named a folder, a file in a folder that is not there, a full disk.
TEST_P(TippingTestBoth, ATicketWhosePageCannotBeWrittenIsToldAndNothingRuns)
{
    const QString layouts = gAppPath + "Layouts/";
    printing::InstallLayouts(layouts);
    QDir().mkpath(co->folder() + "tickets");
    QList<sys::Launch> launched;
    const auto previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        launched << l;
        return true;
    });
    frmTipping f;
    enterGoodsIn(f);
    f.txtTemplate->setText("Ticket_kg.lyt");
    f.txtTemplate->setProperty("tag", layouts);
    const struct {
        const char* kind;
        QString output;
        QString why;
    } cases[] = {
        {"a folder", co->folder() + "tickets", "is not a file"},
        {"a missing folder", co->folder() + "gone/ticket.txt", "No such file or directory"},
        {"a full disk", "/dev/full", "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QStringList cfg(15);
        cfg[1] = "Office Laser";
        cfg[11] = c.output;
        cfg[13] = "lp -d {port} {file}";
        SetOpt("WB1", "PrnTipCfg", cfg.join(";"));
        ui::ScriptedModals m;
        m.expectMsg("could not be prepared:", ui::vbOK, "Print Weighbridge Ticket");
        testsupport::click(&f, "cmdPrint");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        const int32_t id = lastTicket();
        const QString shown = m.log().join("\n");
        EXPECT_TRUE(shown.contains(QString("Weighbridge ticket %1 could not be prepared:\r\nCannot write the file %2: ").arg(id).arg(c.output)))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.why)) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("\r\nNothing was printed.")) << shown.toStdString();
        EXPECT_TRUE(launched.isEmpty());
    }
    sys::SetLaunchHook(previous);
    EXPECT_EQ(count("Tipping"), 1);
    EXPECT_TRUE(QFileInfo(co->folder() + "tickets").isDir());
    EXPECT_TRUE(QDir(co->folder() + "tickets").isEmpty());
}

// The load option of a stored ticket is written only when the user changes it: a ticket stored
// without one (rows written before it was filled) shows multiple loads and keeps its Null through
// a save that leaves it so; single loads chosen store "S", multiple chosen over "S" store "M".
TEST_P(TippingTestBoth, TheLoadOptionIsWrittenOnlyWhenTheUserChangesIt)
{
    const struct {
        const char* stored; // nullptr: none
        const char* choose; // "", "Single" or "Multiple"
        const char* after; // nullptr: none
    } cases[] = {
        {nullptr, "", nullptr},
        {nullptr, "Single", "S"},
        {"S", "", "S"},
        {"S", "Multiple", "M"},
        {"M", "", "M"},
        {"M", "Single", "S"},
    };
    frmTipping f;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("stored %1, %2 chosen").arg(c.stored ? c.stored : "none", c.choose).toStdString());
        // Made by the screen, then stored without its option as an older row is.
        enterGoodsIn(f);
        (QString(c.stored) == "M" ? f.optMultiple : f.optSingle)->click();
        testsupport::click(&f, "cmdSaveNew");
        const int32_t id = lastTicket();
        if (!c.stored)
            db().Execute("UPDATE Tipping SET SM = NULL WHERE ID = ?", {id});
        const QStringList before = values("SELECT * FROM Tipping WHERE ID = ?", {id});
        const long countBefore = scalar("SELECT [Count] FROM Tip_History").toLong();
        clickRow(f, rowOf(f, id));
        ASSERT_EQ(f.lblTicketNo->text(), QString::number(id));
        EXPECT_EQ(f.optSingle->isChecked(), QString(c.stored) == "S");
        EXPECT_EQ(f.optMultiple->isChecked(), QString(c.stored) != "S");
        if (QString(c.choose) == "Single")
            f.optSingle->click();
        else if (QString(c.choose) == "Multiple")
            f.optMultiple->click();
        ui::ScriptedModals none;
        testsupport::click(&f, "cmdSaveNew");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        const vb::Variant sm = ticket(id, "SM");
        if (c.after) {
            EXPECT_EQ(sm.toString(), c.after);
        } else {
            EXPECT_TRUE(sm.isNull()) << sm.toString().toStdString();
        }
        // A save that changed nothing stamps nothing and leaves the tip history alone.
        const bool changed = QString(c.choose) != "";
        EXPECT_EQ(values("SELECT * FROM Tipping WHERE ID = ?", {id}) == before, !changed);
        EXPECT_EQ(scalar("SELECT [Count] FROM Tip_History").toLong(), countBefore + (changed ? 1 : 0));
    }
    EXPECT_EQ(count("Tip_History"), 1);
}

// A registration with letters outside ASCII keeps one tip history row on both backends, however
// its letters' case was typed: the screen shows it upper-cased once stored.
TEST_P(TippingTestBoth, ARegistrationOutsideASCIIKeepsOneTipHistoryRow)
{
    const struct {
        const char* first; // typed on the new ticket
        const char* second; // typed over it before the next save ("" keeps it as loaded)
        const char* stored; // the history's registration
    } cases[] = {
        {"öx12 äbc", "", "öx12äbc"},
        {"ÖX12 ÄBC", "öx12 äbc", "ÖX12ÄBC"},
        {"Éa12 ÑÑŒ", "éA12 ññœ", "Éa12ÑÑŒ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        db().Execute("DELETE FROM Tip_History");
        frmTipping f;
        enterGoodsIn(f);
        typeCombo(f.cboRegNo, QString::fromUtf8(c.first));
        testsupport::click(&f, "cmdSaveNew");
        const int32_t id = lastTicket();
        EXPECT_EQ(values("SELECT LorryReg, [Count] FROM Tip_History"), (QStringList{"LorryReg=" + QString::fromUtf8(c.stored), "Count=1"}));

        clickRow(f, rowOf(f, id));
        ASSERT_EQ(f.lblTicketNo->text(), QString::number(id));
        EXPECT_EQ(f.cboRegNo->currentText(), QString::fromUtf8(c.first).toUpper());
        if (*c.second)
            typeCombo(f.cboRegNo, QString::fromUtf8(c.second));
        type(f.txt1stWeight, "13000");
        ui::ScriptedModals none;
        testsupport::click(&f, "cmdSaveNew");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(ticket(id, "1stWeight").toDouble(), 13000);
        EXPECT_EQ(values("SELECT LorryReg, [Count], TR_ID FROM Tip_History"),
                  (QStringList{"LorryReg=" + QString::fromUtf8(c.stored), "Count=2", "TR_ID=" + QString::number(id)}));
    }
}

// ---- The database a routine is given ------------------------------------------------------

class GivenDatabaseTest : public TippingTest {};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

// The ticket list, the screens' look-up lists, the waste search and the template print (its
// settings and the ticket it merges) are read from the company database they are given: a
// second company with its own partners, tickets, waste, tariff, sites, hazards and print record;
// the program's company (the fixture's ACME, BETA, SUP1, MIXED, ASB, North Quarry and no tickets)
// answers otherwise and is left as it was.
TEST_P(GivenDatabaseTestBoth, EveryRoutineWorksInTheDatabaseItIsGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    d.Execute("INSERT INTO Customers (CuRef, CustomerRef, BName, UseWB) VALUES ('ZED', 'ZED', 'Zed Haulage', True)");
    d.Execute("INSERT INTO Suppliers (SupplierRef, Name) VALUES ('SUPX', 'Supplier X')");
    d.Execute("INSERT INTO Tipping ([Date], InOut, PartnerRef, RegNo, RegFind, Location, MatCode, Units, [1stWeight], "
              "[2ndWeight], NetWeight, TChrg) VALUES ('04/03/2024', 'I', 'ZED', 'ZZ99 ZZZ', 'ZZ99ZZZ', 'Bay 9', "
              "'200101', 'K', 9000, 4000, 5000, 40)");
    d.Execute("INSERT INTO Tipping ([Date], InOut, PartnerRef, RegNo, RegFind, Location) "
              "VALUES ('05/03/2024', 'O', 'SUPX', 'YY11 YYY', 'YY11YYY', 'Bay 2')");
    d.Execute("INSERT INTO Tip_History (CustRef, LorryReg, EWCCode, Location) VALUES ('ZED', 'ZZ99 ZZZ', '200101', 'Bay 9')");
    d.Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (7, '200101', 'Paper and card', '')");
    d.Execute("INSERT INTO TippChrg (Ref, EEC, [Desc]) VALUES ('PAPER', '200101', 'Paper')");
    d.Execute("INSERT INTO DisposalSites (DisposalSite, LicenseNo) VALUES ('Zed Pit', 'LIC-Z')");
    for (const char* table : {"EA_Hazard", "EA_Physical", "EA_ModeOfDisposal"})
        d.Execute(QString("DELETE FROM ") + table);
    d.Execute("INSERT INTO EA_Hazard ([No], Code, Description) VALUES (4, 'HZ', 'Zed hazard')");
    d.Execute("INSERT INTO EA_Physical (Code, Description) VALUES ('Z', 'Zed form')");
    d.Execute("INSERT INTO EA_ModeOfDisposal (Code, Description) VALUES ('Z9', 'Zed mode')");
    // Its own catalogue and ticket-data table: the template print compiles its ticket there.
    printing::DeliverMergeFields(other.cvPath(), other.miscPath());
    const QString out = other.folder() + "ticket.txt";
    QStringList cfg(15);
    cfg[1] = "Yard Printer";
    cfg[11] = out;
    cfg[13] = "lp -d {port} {file}";
    SetOpt(d, "WB2", "PrnTipCfg", cfg.join(";"));

    const auto figures = [](db::Database& in) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM Tipping", "SELECT Count(*) FROM Tip_History",
                                "SELECT Count(*) FROM Customers", "SELECT Count(*) FROM Suppliers",
                                "SELECT Count(*) FROM WasteList", "SELECT Count(*) FROM Opts",
                                "SELECT Count(*) FROM TippChrg", "SELECT Count(*) FROM DisposalSites",
                                "SELECT Count(*) FROM EA_Hazard", "SELECT Count(*) FROM EA_Physical"})
            f << in.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());

    const auto firstCells = [](const std::vector<QStringList>& rows) {
        QStringList cells;
        for (const QStringList& r : rows)
            cells << r.join("|");
        return cells.join(" / ");
    };
    QWidget form;
    auto* lvwFind = new QTreeWidget(&form);
    lvwFind->setObjectName("lvwFind");
    const QString layouts = gAppPath + "Layouts/";
    printing::InstallLayouts(layouts);
    QList<sys::Launch> launched;

    // Each routine's answer in the second company; the program's company would answer otherwise.
    struct Case {
        const char* routine;
        std::function<QString()> run;
        QString expected;
    };
    const Case cases[] = {
        {"ListTicketRows", [&] { return firstCells(ListTicketRows(d, "", "", "")); },
         "1|04/03/2024|In|ZED|ZZ99 ZZZ||200101||9,000|4,000|5,000|40.00| / "
         "2|05/03/2024|Out|SUPX|YY11 YYY|||||||0.00|"},
        {"ListTicketRows of a partner from a date", [&] { return firstCells(ListTicketRows(d, "05/03/2024", "O", "SUPX")); },
         "2|05/03/2024|Out|SUPX|YY11 YYY|||||||0.00|"},
        {"LatestTicketDate", [&] { return LatestTicketDate(d, "I") + " " + LatestTicketDate(d, ""); },
         "04/03/2024 05/03/2024"},
        {"ReadPartnerLists",
         [&] {
             const PartnerLists p = ReadPartnerLists(d);
             QStringList numbers;
             for (int32_t n : p.numbers)
                 numbers << QString::number(n != 0);
             return p.refs.join(",") + " " + numbers.join(",") + " " + QString::number(p.supplierStart);
         },
         "ZED,== Suppliers ==,SUPX 1,0,1 2"},
        {"TipHistoryValues", [&] { return TipHistoryValues(d, "LorryReg").join(",") + " " + TipHistoryValues(d, "Location").join(","); },
         "ZZ99 ZZZ Bay 9"},
        {"TicketRegistrations and TicketLocations",
         [&] { return TicketRegistrations(d).join(",") + " " + TicketLocations(d).join(","); },
         "YY11 YYY,ZZ99 ZZZ Bay 2,Bay 9"},
        {"SearchWaste",
         [&] {
             QStringList found;
             for (const WasteRow& r : SearchWaste(d, "paper 20"))
                 found << r.id + " " + r.wRef + " " + r.desc;
             return found.join(",");
         },
         "7 200101 Paper and card"},
        {"FindWaste",
         [&] {
             FindWaste(d, &form, "card");
             return lvwFind->topLevelItemCount() == 1 ? lvwFind->topLevelItem(0)->text(3) : QString();
         },
         "Paper and card"},
        {"StoreWasteItem",
         [&] {
             const WasteDefaults w = ProgramWasteDefaults();
             const bool byId = StoreWasteItem(d, w, 2, 7, "");
             const QString desc = gWasteItems[2].split(';').value(kWiDesc);
             gWasteItems[2].clear();
             const bool byRef = StoreWasteItem(d, w, 2, std::nullopt, "200101");
             const bool none = StoreWasteItem(d, w, 2, 1, "200101") || StoreWasteItem(d, w, 2, std::nullopt, "");
             return QString("%1 %2 %3 ").arg(byId).arg(byRef).arg(none) + desc;
         },
         "1 1 0 Paper and card"},
        {"TariffNumbers and TariffRefs",
         [&] {
             QStringList refs;
             for (const TariffRef& t : TariffRefs(d))
                 refs << t.ref + "=" + QString::number(t.id);
             return TariffNumbers(d).join(",") + " " + refs.join(",");
         },
         "1 PAPER=1"},
        {"PhysicalForms, DisposalModes and DisposalSiteNames",
         [&] { return (PhysicalForms(d) + DisposalModes(d) + DisposalSiteNames(d)).join(","); }, "Zed form,Z9,Zed Pit"},
        {"DisposalSiteLicence",
         [&] { return DisposalSiteLicence(d, "Zed Pit").value_or("none") + " " + DisposalSiteLicence(d, "North Quarry").value_or("none"); },
         "LIC-Z none"},
        {"TicketStored", [&] { return QString("%1 %2").arg(TicketStored(d, 2)).arg(TicketStored(d, 3)); }, "1 0"},
        {"HazardList",
         [&] {
             QStringList hazards;
             for (const Hazard& h : HazardList(d))
                 hazards << h.code + " " + h.description + " " + h.key;
             return hazards.join(",");
         },
         "HZ Zed hazard 4A"},
        {"PrintTicketTemplate",
         [&] {
             const auto previous = sys::SetLaunchHook([&](const sys::Launch& l) {
                 launched << l;
                 return true;
             });
             PrintTicketTemplate({d, other.miscPath(), "WB2"}, 1, layouts + "Ticket_cuyd.lyt", true, core::Tell);
             sys::SetLaunchHook(previous);
             QFile page(out);
             if (!page.open(QIODevice::ReadOnly) || launched.size() != 1)
                 return QString("no page or no command");
             // The page is the given company's ticket 1: the program's company has none.
             const bool itsTicket = page.readAll().contains("ZZ99 ZZZ");
             return QString("%1 ").arg(itsTicket) + launched[0].program + " " + launched[0].arguments.join(" ");
         },
         "1 lp -d Yard Printer " + out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        ui::ScriptedModals none;
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    EXPECT_EQ(figures(db()), programBefore);
}

// The demonstration company's tickets, rows written without some of their texts and with ""
// for a load that is not hazardous, each loaded on the screen and saved as it stands write
// nothing: no time stamp, no tip history, no weight audit, no balance.
class DemoTippingTest : public WeighbridgeTest {
protected:
    DemoTippingTest() : WeighbridgeTest(true) {}
    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        useDemoTickets();
    }
};

using DemoTippingTestBoth = testsupport::OnBothBackends<DemoTippingTest>;
CV_BOTH_BACKENDS(DemoTippingTestBoth);

TEST_P(DemoTippingTestBoth, TheDemonstrationTicketsSavedAsLoadedWriteNothing)
{
    ASSERT_GT(count("Tipping", "Updated IS NULL AND (CarrierRef IS NULL OR Comments IS NULL) AND Haz = ''"), 0);
    auto stored = [&] {
        return values("SELECT * FROM Tipping ORDER BY ID") + values("SELECT * FROM Tip_History") + values("SELECT * FROM WAudit") +
               values("SELECT CuRef, Bal, Upd FROM Customers ORDER BY CuRef") + values("SELECT SupplierRef, Bal FROM Suppliers ORDER BY SupplierRef");
    };
    const QStringList before = stored();
    frmTipping f;
    f.optBoth->setChecked(true);
    f.txtFrom->setText("01/01/2024");
    f.ListTickets();
    auto ids = db().OpenRecordset("SELECT ID FROM Tipping ORDER BY ID");
    for (; !ids->Eof(); ids->MoveNext()) {
        const QString id = ids->Fields()[0].Value().toString();
        SCOPED_TRACE(id.toStdString());
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < f.lvw->topLevelItemCount() && !item; ++i)
            if (f.lvw->topLevelItem(i)->text(0) == id)
                item = f.lvw->topLevelItem(i);
        ASSERT_NE(item, nullptr);
        f.lvw->setCurrentItem(item);
        emit f.lvw->itemClicked(item, 0);
        ASSERT_EQ(f.lblTicketNo->text(), id);
        ui::ScriptedModals none;
        testsupport::click(&f, "cmdSaveNew");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(f.txtMsg->text(), QString("Ticket %1 Saved!").arg(id));
        EXPECT_EQ(stored(), before);
    }
}

} // namespace

// A reference or code typed with an invisible or full-width character into the partner,
// registration, waste code or disposal site box of a ticket: leaving the box says so, Save says
// so and stores nothing, and the ticket save itself refuses it.
TEST_P(TippingTestBoth, LookAlikeReferencesAndCodesAreRefused)
{
    using namespace testsupport;
    SetOpt("WB1", "ListType", "1");
    const int32_t first = storedTicket([](TicketEntry& e) { e.cboRegNo = "AB12 CDE"; });
    ASSERT_GT(first, 0);
    const auto& texts = testsupport::LookAlikes();
    const struct {
        const char* box;
        const char* caption;
        const char* plain;
        QString TicketEntry::*field;
        bool emptied; // the box takes only a code on the waste list: left, it empties itself
    } boxes[] = {
        {"cboPartRef", "Reference", "BETA", &TicketEntry::cboPartRef, false},
        {"cboRegNo", "Registration", "XY12ZZZ", &TicketEntry::cboRegNo, false},
        {"cboMatCode", "Waste Code", "170605", &TicketEntry::cboMatCode, true},
        {"cboDisposalSite", "Disposal Site", "North Quarry", &TicketEntry::cboDisposalSite, false},
    };
    const QString all = QStringLiteral("SELECT * FROM Tipping ORDER BY ID");
    for (const auto& b : boxes) {
        const QString refusal = core::LookAlikeRefusal(QString::fromLatin1(b.caption));
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(b.box) + ": " + t.name);
            const QString typed = t.make(QString::fromLatin1(b.plain));
            const QStringList before = values(all);
            QPointer<frmTipping> f = new frmTipping;
            showActive(f);
            {
                ui::ScriptedModals none;
                clickLine(f->lvw, rowOf(*f, first));
                ASSERT_EQ(f->lblTicketNo->text(), QString::number(first));
                ASSERT_TRUE(none.ok()) << none.report().toStdString();
            }
            QWidget* box = f->findChild<QWidget*>(QString::fromLatin1(b.box));
            ASSERT_NE(box, nullptr);
            {
                ui::ScriptedModals modals;
                modals.expectMsg(refusal, ui::vbOK, "Corvane: Tipping", ui::vbExclamation);
                retype(box, typed);
                focusOn(f->txtComments);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            if (b.emptied) {
                EXPECT_EQ(core::ControlText(box), "");
            } else {
                ui::ScriptedModals modals;
                modals.expectMsg(refusal, ui::vbOK, "Corvane: Tipping", ui::vbExclamation);
                clickOn(f->cmdSaveNew);
                EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
            }
            EXPECT_EQ(values(all), before);
            // The routine refuses it too, a new ticket as one stored.
            for (const bool isNew : {false, true}) {
                TicketEntry e;
                e.lblTicketNo = isNew ? QStringLiteral("New") : QString::number(first);
                e.txtDate = QDate::currentDate().toString("dd/MM/yyyy");
                e.cboPartRef = "ACME";
                e.txt1stWeight = "12,340";
                e.*b.field = typed;
                TicketState st;
                EXPECT_THROW(SaveTicket(db(), "WB1", e, st), core::Refused);
            }
            EXPECT_EQ(values(all), before);
            closeScreen(f);
        }
    }
}
