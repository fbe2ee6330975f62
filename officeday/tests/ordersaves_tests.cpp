// Sales Order Entry over orders the other paths of the program store: a weighbridge entry and a
// free-text order are refused whole, rows older than their texts and the demonstration orders
// save back unchanged, the customer keeps what an old order no longer knows, and an order whose
// every price line is removed saves. Each on a fresh demonstration company, on both backends.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "core/notice.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "freetext/frmBFreeTxt.h"
#include "freetext/ftorder.h"
#include "officeday/tests/dbdump.h"
#include "officeday/tests/office.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/frmBilling.h"
#include "sales/loadorder.h"
#include "sales/orderscreen.h"
#include "sales/saveso.h"
#include "schema/schema.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "ui/ui.h"
#include "vb/vb.h"
#include "weighbridge/wbentry.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

using officeday::Difference;
using officeday::Dump;

namespace {

class OrderSaves : public testsupport::CompanyTest {
protected:
    OrderSaves() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        officeday::SetOfficeGlobals(db(), co->folder());
        today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        type = db().Value("SELECT [Desc] FROM Types WHERE [Desc] <> '' AND Stock > 2 ORDER BY TypesNo").toString();
        ASSERT_FALSE(type.isEmpty());
        // A first opening adds the settings rows the forms read (with their defaults).
        ui::ScriptedModals any;
        any.expectMsg(QString());
        sales::frmBilling billing;
        freetext::frmBFreeTxt freeText;
    }

    QStringList cv(officeday::Nulls nulls = officeday::Nulls::Told) { return Dump(co->cvPath(), nulls); }
    QString text(const QString& sql, const std::vector<vb::Variant>& params = {}) { return db().Value(sql, params).toString(); }
    double balance(const QString& cuRef) { return db().Value("SELECT Bal FROM Customers WHERE CuRef = ?", {cuRef}).toDouble(); }

    // An order as the order form fills it in from the customer's row.
    sales::OrderScreen order(const QString& cuRef, std::initializer_list<double> nets = {230})
    {
        sales::OrderScreen s;
        const auto c = db().Row("SELECT * FROM Customers WHERE CuRef = ?", {cuRef});
        EXPECT_TRUE(c.has_value());
        s.txtBCustRef = cuRef;
        s.txtBContactName = (*c)["BContact"].toString();
        s.txtBCompany = (*c)["BName"].toString();
        s.txtBPostCode = (*c)["BPc"].toString();
        s.txtBTelephone = (*c)["BTel"].toString();
        s.txtBEmail = (*c)["BEmail"].toString();
        const auto lines = customers::SplitAddress((*c)["BAdr"].toString());
        s.txtBAddress1 = lines[0];
        s.cboBAddress2 = lines[1];
        s.cboBAddress3 = lines[2];
        s.cboPrBand = QStringLiteral("A");
        s.cboSType = type;
        s.cboStatus = 0;
        s.txtSDelDt = sales::DateOf(today);
        s.cboPType = QStringLiteral("Cash");
        int i = 0;
        for (const double net : nets) {
            sales::PriceLine& line = s.priceLines[size_t(i++)];
            line.code = i == 1 ? QStringLiteral("S") : QStringLiteral("D");
            line.desc = QStringLiteral("line %1").arg(i);
            line.net = sales::AmountOf(vb::Format(net, "0.00"));
        }
        sales::AgreeLineVAT(db(), sales::LoadedOrderSettings(), s);
        s.cboSW[0] = QStringLiteral("170904");
        s.wasteDesc[0] = QStringLiteral("Mixed construction and demolition wastes");
        return s;
    }

    int32_t save(sales::OrderScreen s)
    {
        sales::OrderState st;
        ui::ScriptedModals none;
        const int32_t ticket = sales::SaveSO(db(), sales::LoadedOrderSettings(), s, st).ticket;
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        return ticket;
    }

    // Weigh Bridge Entries: ACME01, charges ticked, net 95 on waste 170107 (T1, 20%).
    int32_t weighbridgeEntry()
    {
        weighbridge::WBEntry e;
        e.cboCuRef = QStringLiteral("ACME01");
        e.cboSType = type;
        e.cboSW = QStringLiteral("170107");
        e.txtDesc = QStringLiteral("Mixtures of concrete, bricks, tiles");
        e.txtSDelDt = today;
        e.txtVReg = QStringLiteral("NB12 ABC");
        e.txtSTareWeight = QStringLiteral("1,500");
        e.txtSLadenWeight = QStringLiteral("4200");
        e.txtSWasteWt = QStringLiteral("2,700");
        e.chkCharges = true;
        e.cboVATCd = QStringLiteral("T1");
        e.txtNet = QStringLiteral("95.00");
        e.txtVAT = QStringLiteral("19.00");
        e.txtGT = QStringLiteral("114.00");
        ui::ScriptedModals none;
        const int32_t ticket = weighbridge::SaveWBEntry(db(), weighbridge::LoadedWBEntrySettings(), e);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(text("SELECT VATAmt FROM SO_Waste WHERE SoNo = ?", {ticket}).toDouble(), 19.0);
        return ticket;
    }

    // Free-Text Orders: T1, net 100.00, VAT 20.00.
    int32_t freeTextOrder()
    {
        freetext::FreeTextScreen s;
        s.txtBCustRef = core::gDefNonAcCuRef;
        s.txtBContactName = QStringLiteral("Walk-in");
        s.cboPCd = QStringLiteral("Free Text");
        s.txtPDesc = QStringLiteral("Sand, 2 bulk bags");
        s.txtPNTot = QStringLiteral("100.00");
        s.cboVATCd = QStringLiteral("T1");
        freetext::CalcFreeTextTotals(db(), s);
        freetext::FreeTextState st;
        ui::ScriptedModals none;
        const int32_t ticket = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell).ticket;
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(text("SELECT VATAmt FROM SOItems WHERE SoNo = ?", {ticket}).toDouble(), 20.0);
        return ticket;
    }

    // Sales Order Entry with the ticket typed into its box and the box left.
    std::unique_ptr<sales::frmBilling> openOrder(int32_t ticket)
    {
        auto f = std::make_unique<sales::frmBilling>();
        f->txtBTicket->setText(QString::number(ticket));
        testsupport::leave(f->txtBTicket);
        return f;
    }
    static void pressSave(sales::frmBilling& f) { testsupport::userClick(f.cmdB[0]); }

    // The order opened in Sales Order Entry and saved with nothing changed: no box, and the
    // company's database as it was (a Null told from "").
    void savedUnchanged(int32_t ticket)
    {
        const QStringList before = cv();
        ui::ScriptedModals none;
        {
            auto f = openOrder(ticket);
            EXPECT_EQ(f->txtBTicket->text(), QString::number(ticket));
            ui::Wait(1000); // a time stamp the save wrote would differ
            pressSave(*f);
        }
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(Difference(before, cv()), QString());
    }

    QString today;
    QString type;
};

using OrderSavesBoth = testsupport::OnBothBackends<OrderSaves>;
CV_BOTH_BACKENDS(OrderSavesBoth);

QString weighbridgeBox(int32_t ticket)
{
    return QStringLiteral("Ticket %1 is a Weigh Bridge Entry, please use the Weigh Bridge Entries option from the 'Modules' Menu.").arg(ticket);
}
QString freeTextBox(int32_t ticket)
{
    return QStringLiteral("Ticket %1 is a Free-Text Order, please use the Free-Text Orders option from the 'Modules' Menu.").arg(ticket);
}

// A weighbridge entry and a free-text order are not opened by Sales Order Entry (nor saved or
// cleared over by its routines), and a weighbridge entry not by Free-Text Orders: the box names
// the screen to use, the form is emptied, nothing stored changes.
TEST_P(OrderSavesBoth, OrdersOfAnotherKindAreRefusedAndKeepEverything)
{
    const int32_t entry = weighbridgeEntry();
    const int32_t freeText = freeTextOrder();
    const struct {
        const char* name;
        int32_t ticket;
        QString box;
        QString cuRef;
    } cases[] = {
        {"a weighbridge entry", entry, weighbridgeBox(entry), "ACME01"},
        {"a free-text order", freeText, freeTextBox(freeText), "HOUSE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = cv();
        const double owed = balance(c.cuRef);
        {
            ui::ScriptedModals boxes;
            boxes.expectMsg(c.box, ui::vbOK, QStringLiteral("Corvane"));
            auto f = openOrder(c.ticket);
            EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
            EXPECT_EQ(f->txtBTicket->text(), QString()) << "the form is emptied";
            EXPECT_EQ(f->txtBCustRef->text(), QString());
        }
        // The routines themselves, with the ticket in the box of a form holding it as loaded: the
        // save and the clear refuse. (A form holding no loaded order stores a new ticket instead.)
        {
            sales::OrderScreen s = order(QStringLiteral("ACME01"));
            s.txtBTicket = c.ticket;
            sales::OrderState st;
            st.mbNewOrder = false;
            st.msLoadedStamp = core::OrderStamp(db(), c.ticket);
            try {
                sales::SaveSO(db(), sales::LoadedOrderSettings(), s, st);
                ADD_FAILURE() << "saved over " << c.name;
            } catch (const core::Refused& refused) {
                EXPECT_EQ(refused.notice().text, c.box);
            }
            QString refusal;
            EXPECT_FALSE(sales::ClearTicket(db(), sales::LoadedOrderSettings(), s, st, &refusal));
            EXPECT_EQ(refusal, c.box);
        }
        EXPECT_EQ(balance(c.cuRef), owed);
        EXPECT_EQ(Difference(before, cv()), QString());
    }

    // Free-Text Orders refuses the weighbridge entry as it refuses a sales order.
    const QStringList before = cv();
    {
        ui::ScriptedModals boxes;
        boxes.expectMsg(weighbridgeBox(entry), ui::vbOK, QStringLiteral("Corvane"));
        freetext::frmBFreeTxt f;
        f.txtBTicket->setText(QString::number(entry));
        testsupport::leave(f.txtBTicket);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(f.txtBTicket->text(), QString());
    }
    EXPECT_EQ(Difference(before, cv()), QString());
}

// Rows written before their texts were kept: an order with no type (Null or "") that the form
// holds whole, and lorries 0 (the column's default), saved as they stand change nothing; a row
// with no type that holds a free-text line is refused.
TEST_P(OrderSavesBoth, OlderRowsSavedUnchangedKeepWhatTheyHold)
{
    const struct {
        const char* name;
        const char* older;
    } cases[] = {
        {"no type (Null)", "UPDATE So SET Ty = NULL WHERE SoNo = ?"},
        {"no type (\"\")", "UPDATE So SET Ty = '' WHERE SoNo = ?"},
        {"lorries 0", "UPDATE So SET DLorry = 0, CLorry = 0 WHERE SoNo = ?"},
        {"all three", "UPDATE So SET Ty = NULL, DLorry = 0, CLorry = 0 WHERE SoNo = ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t ticket = save(order(QStringLiteral("ACME01"), {230, 12.5}));
        ASSERT_GT(ticket, 0);
        db().Execute(QString::fromLatin1(c.older), {ticket});
        savedUnchanged(ticket);
    }

    const int32_t freeText = freeTextOrder();
    db().Execute("UPDATE So SET Ty = NULL WHERE SoNo = ?", {freeText});
    const QStringList before = cv();
    {
        ui::ScriptedModals boxes;
        boxes.expectMsg(freeTextBox(freeText));
        auto f = openOrder(freeText);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_EQ(Difference(before, cv()), QString());
}

// The demonstration orders as cvsetup stores them (no map references, no delivery company, the
// customer's details of the day), opened and saved unchanged: neither they nor their customers
// change, the customers' e-mail addresses included.
TEST_P(OrderSavesBoth, DemonstrationOrdersSavedUnchangedWriteNothing)
{
    ASSERT_EQ(db().Value("SELECT Count(*) FROM So").toLong(), 0);
    schema::AddDemoOrders(db());
    std::vector<std::pair<int32_t, QString>> orders;
    // The house account's order too: its buyer's address is typed on the order.
    for (auto rs = db().OpenRecordset("SELECT SoNo, CuRef FROM So ORDER BY SoNo"); !rs->Eof(); rs->MoveNext())
        orders.emplace_back(int32_t((*rs)["SoNo"].toLong()), (*rs)["CuRef"].toString());
    ASSERT_EQ(orders.size(), 7u);
    for (const auto& [ticket, cuRef] : orders) {
        SCOPED_TRACE(cuRef.toStdString());
        const QString email = text("SELECT BEmail FROM Customers WHERE CuRef = ?", {cuRef});
        savedUnchanged(ticket);
        EXPECT_EQ(text("SELECT BEmail FROM Customers WHERE CuRef = ?", {cuRef}), email);
    }
    for (const char* cuRef : {"HILLF01", "ACME01", "OAKWOOD"})
        EXPECT_FALSE(text("SELECT BEmail FROM Customers WHERE CuRef = ?", {QString::fromLatin1(cuRef)}).isEmpty()) << cuRef;
}

// An order taken before its customer's details changed, re-saved unchanged, leaves the
// customer's newer details; a detail the user does change on the order reaches the customer.
TEST_P(OrderSavesBoth, ReSavingAnOldOrderLeavesTheCustomersNewerDetails)
{
    const int32_t ticket = save(order(QStringLiteral("ACME01")));
    ASSERT_GT(ticket, 0);
    auto c = customers::LoadCustomer(db(), QStringLiteral("ACME01"));
    ASSERT_TRUE(c.has_value());
    c->bTel = QStringLiteral("01632 960999");
    c->bFax = QStringLiteral("01632 960998");
    c->bEmail = QStringLiteral("office@acme-building.example");
    c->bAdr = {QStringLiteral("Unit 7, Riverside Park"), QStringLiteral("Quay Street"), QStringLiteral("Northbridge")};
    ASSERT_EQ(customers::SaveCustomer(db(), core::gStationID, *c, false).outcome, customers::SaveOutcome::Saved);
    const QStringList customer = Dump(co->cvPath());

    savedUnchanged(ticket);

    // The user types a new mobile number on the order: that, and only that, reaches the customer.
    ui::ScriptedModals none;
    {
        auto f = openOrder(ticket);
        f->txtBMobile->setText(QStringLiteral("07700 900999"));
        pressSave(*f);
    }
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    const auto row = db().Row("SELECT * FROM Customers WHERE CuRef = 'ACME01'");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ((*row)["BMob"].toString(), "07700 900999");
    EXPECT_EQ((*row)["BMobFind"].toString(), "07700900999");
    EXPECT_EQ((*row)["BTel"].toString(), "01632 960999");
    EXPECT_EQ((*row)["BFax"].toString(), "01632 960998");
    EXPECT_EQ((*row)["BEmail"].toString(), "office@acme-building.example");
    EXPECT_EQ((*row)["BAdr"].toString(), "Unit 7, Riverside Park, Quay Street, Northbridge");
}

// What a load shows saves back to what was stored, whatever the shape of the address: the
// same BAdr and DAdr, no PrevAddr row.
TEST_P(OrderSavesBoth, AddressesOfEveryShapeSaveBackAsStored)
{
    const struct {
        const char* name;
        const char* line1;
        const char* line2;
        const char* line3;
    } shapes[] = {
        {"line 1 empty", "", "", "Northbridge"},
        {"line 1 empty, line 2 and town", "", "Mill Lane", "Northbridge"},
        {"line 2 empty", "3 High Street", "", "Northbridge"},
        {"four parts", "Unit 3", "Mill Lane", "Eastmere, Westshire"},
        {"extra separators", "Unit 3, , Yard", "Mill Lane, ", "Northbridge"},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        sales::OrderScreen s = order(QStringLiteral("ACME01"));
        s.txtBAddress1 = QString::fromLatin1(shape.line1);
        s.cboBAddress2 = QString::fromLatin1(shape.line2);
        s.cboBAddress3 = QString::fromLatin1(shape.line3);
        s.chkBIsDelAdr = true;
        s.txtDAddress1 = QString::fromLatin1(shape.line1);
        s.txtDAddress2 = QString::fromLatin1(shape.line2);
        s.txtDAddress3 = QString::fromLatin1(shape.line3);
        const int32_t ticket = save(s);
        ASSERT_GT(ticket, 0);
        const QString bAdr = text("SELECT BAdr FROM So WHERE SoNo = ?", {ticket});
        const long prev = db().Value("SELECT Count(*) FROM PrevAddr").toLong();
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            savedUnchanged(ticket);
        }
        EXPECT_EQ(text("SELECT BAdr FROM So WHERE SoNo = ?", {ticket}), bAdr);
        EXPECT_EQ(db().Value("SELECT Count(*) FROM PrevAddr").toLong(), prev);
    }
}

// An order whose every price line is cleared on the form saves: no lines stored, its totals
// and its customer's balance follow.
TEST_P(OrderSavesBoth, EveryPriceLineRemovedSaves)
{
    for (const int lines : {1, 2}) {
        SCOPED_TRACE(lines);
        const int32_t ticket = save(lines == 1 ? order(QStringLiteral("ACME01"), {230}) : order(QStringLiteral("ACME01"), {230, 40}));
        ASSERT_GT(ticket, 0);
        const double owed = balance(QStringLiteral("ACME01"));
        const double total = db().Value("SELECT Sum(Net + VATAmt) FROM SOItems WHERE SoNo = ?", {ticket}).toDouble();
        ASSERT_GT(total, 0);
        ASSERT_EQ(db().Value("SELECT Count(*) FROM SOItems WHERE SoNo = ?", {ticket}).toLong(), lines);
        ui::ScriptedModals none;
        {
            auto f = openOrder(ticket);
            for (QComboBox* code : f->cboPCd)
                code->setEditText(QString());
            pressSave(*f);
            EXPECT_EQ(f->txtGTotal->text().toDouble(), 0.0);
        }
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(db().Value("SELECT Count(*) FROM SOItems WHERE SoNo = ?", {ticket}).toLong(), 0);
        EXPECT_NEAR(balance(QStringLiteral("ACME01")), owed - total, 0.001);
    }
}

} // namespace
