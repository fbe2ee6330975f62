// Loading an order: every stored field back on the screen (nothing of the order shown before
// left), the values the save compares against, the edge cases of the stored texts, the trace,
// and duplicating an order into a new one.
#include "orders_fixture.h"

#include "core/settings.h"

#include "customers/mapref.h"
#include "refdata/lookups.h"
#include "schema/mapdb.h"
#include "sales/indicators.h"
#include "sales/loadorder.h"
#include "sales/saveso.h"
#include "core/dates.h"
#include "core/ordercolumns.h"
#include "core/recordform.h"
#include "testsupport/backends.h"
#include "vb/vb.h"

#include <QDate>

using namespace sales;
using namespace core;

namespace {

// Each case gets the orders fixture with the document charge rated T1, and settings loaded after
// that option.
class LoadOrderTest : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        // The document charge is standard rated: its lines carry 20 % VAT.
        core::SetOpt(QStringLiteral("#Global"), QStringLiteral("WDCVATCd"), QStringLiteral("T1"));
        // The option is set before LoadDocCharge and the settings are loaded last, so both read
        // T1; in another order the charge line would not carry the 20 % VAT the totals below
        // assume.
        refdata::LoadDocCharge(db());
        settings = LoadedOrderSettings();
    }
    // An order on screen with every field the save stores filled in.
    OrderScreen fullOrder()
    {
        // Starts from the fixture's new order for ACME01, whose own values (address "4 Mill Row",
        // notes, skip type "6yd", first price line) are the ones the loading test expects where
        // fullOrder sets nothing.
        OrderScreen s = newOrder("ACME01");
        s.txtBFax = "01632 7";
        s.txtBEmail = "a@b.example";
        s.txtBAtoZ = "NB 12 C3";
        s.cboPrBand = "B";
        s.txtCustom = "PO-77";
        s.txtBExchSO = "5";
        s.txtBSkip = "4yd";
        s.chkBIsDelAdr = true;
        s.txtDContactName = "Site Office";
        s.txtDCompany = "Acme Site";
        s.txtDPostCode = "NB5 5EE";
        s.txtDAddress1 = "Plot 9";
        s.txtDAddress2 = "Quarry Rd";
        s.txtDAddress3 = "Westfield";
        s.txtDTelephone = "01632 8";
        s.txtDMobile = "07700 9";
        s.txtDFax = "01632 9";
        s.txtDEmail = "site@b.example";
        s.txtDAtoZ = "WS 3 A1";
        s.txtSSrNo = "SN-19";
        s.chkSOnRoad = true;
        s.txtSOnRdPermit = "P-123";
        s.chkSDelSmlLorry = true;
        s.cboSDispSite = "Northbridge Recycling Centre";
        s.lblLicenseNo = "EPR/NR2201AB";
        s.txtSDelTm = "AM";
        s.cboSDelLorry = "WX19 KLM";
        s.cboStatus = 3;
        s.txtSColDt = sales::DateOf("24/06/2026");
        s.txtSColTm = "PM";
        s.cboSColLorry = "YK68 PTR";
        s.txtReq = 2.0;
        s.cboTareW = "WX19";
        s.txtSTWDesc = "Skip loader WX19 with chains";
        s.txtSTareWeight = WeightOf("7850");
        s.txtSLaidenWeight = WeightOf("9850");
        // Three waste lines are saved; the loading test deletes the third from the database
        // afterwards, so the screen must come back with only two.
        s.cboSW = {"170904", "170101", "170102"};
        s.wasteDesc = {"Mixed", "Concrete", "Bricks"};
        // Worked weights: 1000 kg on the first line and 600 kg on the second make the 1600
        // expected in txtSWTot once the third line is gone.
        s.txtSWasteWt = WeightOf("1000");
        s.txtSW2Per = ShareOf("30");
        s.txtSW2Kg = WeightOf("600");
        s.txtSW3Per = ShareOf("20");
        s.txtSW3Kg = WeightOf("400");
        s.cboPType = "Card";
        s.chkPPaid = true;
        s.txtPPaidDt = sales::DateOf("10/06/2026");
        s.txtPPaidAmount = 258.0;
        s.cboPmtStatus = 4;
        // Index 2 is the third price line: 10.00 net at 20 % adds 2.00 VAT for 12.00.
        s.priceLines[2] = {"D", "Document charge", 10.0, 2.0, 12.0};
        // 215 net plus 43 VAT (20 % of 215) is 258, the same as the paid amount, so after saving
        // the customer owes nothing.
        s.txtPNTot = 215.00;
        s.txtPVTot = 43.00;
        s.txtGTotal = 258.00;
        return s;
    }
};

using LoadOrderTestBoth = testsupport::OnBothBackends<LoadOrderTest>;
CV_BOTH_BACKENDS(LoadOrderTestBoth);

// Saves a full order, then loads it over a screen that shows a different order with an extra price
// line, days out, an invoice number and other notes. Every field must come from the stored order,
// and whatever that order lacks must come back empty.
TEST_P(LoadOrderTestBoth, EveryStoredFieldComesBackAndNothingOfTheOrderBefore)
{
    OrderScreen saved = fullOrder();
    OrderState st;
    saved.bDist = 3.5;
    saved.dDist = 7.25;
    // st is the save state; the order is loaded into a separate state, ls, below.
    const int32_t ticket = SaveSO(db(), LoadedOrderSettings(), saved, st).ticket;

    // The screen shows another order, with lines and waste the loaded one does not have.
    OrderScreen s = fullOrder();
    s.txtBTicket = ticket;
    s.priceLines[3].code = "1";
    s.priceLines[3].desc = "Left over";
    s.priceLines[3].net = 99.00;
    s.lblDaysOut = "Days Out: 9";
    s.lblPInvNo = "777";
    s.txtCNotes = "other notes";
    // The third waste line is removed only in the database, so the screen still shows it; cboSW(2)
    // and txtSW3Kg must be cleared by the load.
    db().Execute("DELETE FROM So_Waste WHERE LineNo = 3");
    // Both distances are zeroed so that 3.5 and 7.25 can only come back from the stored row.
    s.bDist = s.dDist = 0;
    OrderState ls;
    const LoadResult r = LoadOrder(db(), settings, s, ls, ticket);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.message, "");

    // Each entry pairs a control name with its shown text after loading and its expected text.
    // Number boxes are compared as BoxText gives them, so the format is checked as well as the
    // value.
    const std::pair<const char*, std::pair<QString, QString>> fields[] = {
        {"txtBTicket", {QString::number(s.txtBTicket), QString::number(ticket)}},
        {"txtBCustRef", {s.txtBCustRef, "ACME01"}},
        {"txtBContactName", {s.txtBContactName, saved.txtBContactName}},
        {"txtBAddress1", {s.txtBAddress1, "4 Mill Row"}},
        {"cboBAddress2", {s.cboBAddress2, "Eastside"}},
        {"cboBAddress3", {s.cboBAddress3, "Northbridge"}},
        {"txtBAtoZ", {s.txtBAtoZ, "NB 12 C3"}},
        {"cboPrBand", {s.cboPrBand, "B"}},
        {"txtCustom", {s.txtCustom, "PO-77"}},
        {"txtBExchSO", {s.txtBExchSO, "5"}},
        {"txtBSkip", {s.txtBSkip, "4yd"}},
        {"txtCNotes", {s.txtCNotes, "Gate code 1234"}},
        {"txtBNotes", {s.txtBNotes, "Place on the drive"}},
        {"txtDCompany", {s.txtDCompany, "Acme Site"}},
        {"txtDAddress2", {s.txtDAddress2, "Quarry Rd"}},
        {"txtDEmail", {s.txtDEmail, "site@b.example"}},
        {"txtDAtoZ", {s.txtDAtoZ, "WS 3 A1"}},
        {"cboSType", {s.cboSType, "6yd"}},
        {"txtSSrNo", {s.txtSSrNo, "SN-19"}},
        {"txtSOnRdPermit", {s.txtSOnRdPermit, "P-123"}},
        {"cboSDispSite", {s.cboSDispSite, "Northbridge Recycling Centre"}},
        {"lblLicenseNo", {s.lblLicenseNo, "EPR/NR2201AB"}},
        {"txtSDelDt", {core::BoxText(s.txtSDelDt, kDateBox), "10/06/2026"}},
        {"cboSDelLorry", {s.cboSDelLorry, "WX19 KLM"}},
        {"txtSColDt", {core::BoxText(s.txtSColDt, kDateBox), "24/06/2026"}},
        {"cboSColLorry", {s.cboSColLorry, "YK68 PTR"}},
        {"txtReq", {core::BoxText(s.txtReq, kCountBox), "2"}},
        {"cboTareW", {s.cboTareW, "WX19"}},
        {"txtSTareWeight", {core::BoxText(s.txtSTareWeight, kWeightBox), "7850"}},
        {"txtSLaidenWeight", {core::BoxText(s.txtSLaidenWeight, kWeightBox), "9850"}},
        {"cboSW(1)", {s.cboSW[1], "170101"}},
        {"cboSW(2)", {s.cboSW[2], ""}},
        {"wasteDesc(1)", {s.wasteDesc[1], "Concrete"}},
        {"txtSW2Kg", {core::BoxText(s.txtSW2Kg, kWeightBox), "600"}},
        {"txtSW3Kg", {core::BoxText(s.txtSW3Kg, kWeightBox), ""}},
        {"txtSWTot", {core::BoxText(s.txtSWTot, kWeightBox), "1600"}},
        {"cboPType", {s.cboPType, "Card"}},
        {"txtPPaidDt", {core::BoxText(s.txtPPaidDt, kDateBox), "10/06/2026"}},
        {"txtPPaidAmount", {core::BoxText(s.txtPPaidAmount, kAmountBox), "258"}},
        {"cboPCd(0)", {s.priceLines[0].code, "S"}},
        {"cboPCd(2)", {s.priceLines[2].code, "D"}},
        {"txtPNet(2)", {core::BoxText(s.priceLines[2].net, kAmountBox), "10.00"}},
        {"txtPTot(2)", {core::BoxText(s.priceLines[2].total, kAmountBox), "12.00"}},
        {"cboPCd(3)", {s.priceLines[3].code, ""}},
        {"txtPNet(3)", {core::BoxText(s.priceLines[3].net, kAmountBox), ""}},
        {"txtGTotal", {core::BoxText(s.txtGTotal, kAmountBox), "258.00"}},
        {"lblPInvNo", {s.lblPInvNo, ""}},
        {"lblDaysOut", {s.lblDaysOut, refdata::DaysOut(db(), ticket) < 1 ? QString() : QStringLiteral("Days Out: %1").arg(refdata::DaysOut(db(), ticket))}},
        {"lblBSlDist", {s.lblBSlDist, DistanceText(3.5, settings.distance)}},
        {"lblDSlDist", {s.lblDSlDist, DistanceText(7.25, settings.distance)}},
        {"lblPBalance", {s.lblPBalance, "£0.00"}}, // paid in full: it owes nothing
        {"lblPCredLimit", {s.lblPCredLimit, "£2,500.00"}},
    };
    // The name is streamed so a failure says which control was wrong.
    for (const auto& [name, values] : fields)
        EXPECT_EQ(values.first, values.second) << name;
    EXPECT_TRUE(s.chkBIsDelAdr);
    EXPECT_TRUE(s.chkSOnRoad);
    EXPECT_TRUE(s.chkSDelSmlLorry);
    EXPECT_TRUE(s.chkPPaid);
    EXPECT_EQ(s.cboStatus, 3);
    EXPECT_EQ(s.cboPmtStatus, 4);
    EXPECT_DOUBLE_EQ(s.bDist, 3.5);
    EXPECT_DOUBLE_EQ(s.dDist, 7.25);
    // Only the prefix is checked, since the creation stamp carries the time of the save.
    EXPECT_TRUE(s.lblUpdCre.startsWith("Cr: ")) << s.lblUpdCre.toStdString();

    EXPECT_TRUE(ls.mbOrderLoaded);
    EXPECT_FALSE(ls.mbNewOrder);
    // The state holds the stored status code, not the combo position: position 3 was stored as 20,
    // as position 0 is stored as 5 in the tests below.
    EXPECT_EQ(ls.mLoadedStatus, 20);
    EXPECT_TRUE(ls.mLoadedOnRoad);
    EXPECT_DOUBLE_EQ(ls.mLoadedPaidAmt, 258);
    EXPECT_DOUBLE_EQ(ls.mLoadedTotal, 258);
    // The remembered skip type is upper case, "6YD", while cboSType shows "6yd".
    EXPECT_EQ(ls.msSkipType, "6YD");
    // The skip hire line is priced from the loaded order's type in its band (B).
    const refdata::ProductSlot& skip = settings.products[size_t(refdata::kSkipHireSlot)];
    EXPECT_EQ(skip.desc, "6 Yard Builders Skip");
    EXPECT_DOUBLE_EQ(skip.net, 220);

    // Saved straight back, the order's rows are as they were.
    const long items = count("SOItems");
    // Saving straight back must neither add item rows nor restore the deleted waste line. It must
    // keep the serial and distance, and leave the balance at 0, since 258 was paid against 258.
    SaveSO(db(), settings, s, ls);
    EXPECT_EQ(count("SOItems"), items);
    EXPECT_EQ(count("So_Waste", "SoNo = ?", {ticket}), 2);
    EXPECT_EQ(text("SELECT SkipSNo FROM So WHERE SoNo = ?", {ticket}), "SN-19");
    EXPECT_DOUBLE_EQ(number("SELECT DDist FROM So WHERE SoNo = ?", {ticket}), 7.25);
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'"), 0);
}

// Each case inserts a bare So row under a new ticket, sets its columns with the SQL in set, loads
// it, and compares one string member reached through a pointer to member. An address splits at
// commas into three lines, with the rest in the third ("a, b, c, d" gives "c, d"). Days out shows
// only for status 15 and at least one day. An invoice number of 0 shows blank. The paid tips show
// an amount or date only when one is stored, and an unknown lorry or skip type id shows empty.
TEST_P(LoadOrderTestBoth, StoredTextsAsTheFormShowsThem)
{
    struct Case {
        const char* name;
        QString set; // columns of the So row, as SQL
        const char* field;
        QString OrderScreen::*member;
        QString want;
    };
    // The dates are worked out from today, so "Days Out: 3" holds on whatever day the test runs.
    const QString threeDaysAgo = vb::FormatDate(vb::Today() - 3, "dd/MM/yyyy");
    const QString today = vb::FormatDate(vb::Today(), "dd/MM/yyyy");
    const Case cases[] = {
        {"address of one piece", "BAdr = '1 High St'", "line 1", &OrderScreen::txtBAddress1, "1 High St"},
        {"address of one piece, line 2", "BAdr = '1 High St'", "line 2", &OrderScreen::cboBAddress2, ""},
        {"address of two pieces", "BAdr = 'a, b'", "line 3", &OrderScreen::cboBAddress3, ""},
        {"address of four pieces", "BAdr = 'a, b, c, d'", "line 3", &OrderScreen::cboBAddress3, "c, d"},
        {"delivered three days ago", "Status = 15, DDate = '" + threeDaysAgo + "'", "days out", &OrderScreen::lblDaysOut, "Days Out: 3"},
        {"delivered today", "Status = 15, DDate = '" + today + "'", "days out", &OrderScreen::lblDaysOut, ""},
        {"ordered", "Status = 5, DDate = '" + threeDaysAgo + "'", "days out", &OrderScreen::lblDaysOut, ""},
        {"invoice 0", "InvNo = 0, InvDate = '01/01/2020'", "invoice", &OrderScreen::lblPInvNo, ""},
        {"invoiced", "InvNo = 1234, InvDate = '01/01/2020'", "invoice date", &OrderScreen::lblPInvDate, "01/01/2020"},
        {"both stamps", "Created = #03/02/2024 09:15#, Updated = #04/02/2024 17:05#", "stamps", &OrderScreen::lblUpdCre,
         "Cr: 02/03/2024 09:15, Up: 02/04/2024 17:05"},
        {"updated only", "Updated = #04/02/2024 17:05#", "stamps", &OrderScreen::lblUpdCre, "Up: 02/04/2024 17:05"},
        {"paid, nothing typed", "Paid = True, PaidAmt = 0, PaidDate = ''", "amount tip", &OrderScreen::txtPPaidAmountTip, " Amount Paid "},
        {"paid, no date", "Paid = True, PaidAmt = 0, PaidDate = ''", "date tip", &OrderScreen::txtPPaidDtTip, " Date Paid "},
        {"paid amount", "PaidAmt = 12.5, PaidDate = '01/05/2026'", "amount tip", &OrderScreen::txtPPaidAmountTip, " Amount Paid (£ 12.5) "},
        {"paid date", "PaidAmt = 12.5, PaidDate = '01/05/2026'", "date tip", &OrderScreen::txtPPaidDtTip, " Date Paid (01/05/2026) "},
        {"unknown lorry", "DLorry = 99", "lorry", &OrderScreen::cboSDelLorry, ""},
        {"lorry Null", "CLorry = Null", "lorry", &OrderScreen::cboSColLorry, ""},
        {"unknown skip type", "TypesNo = 99", "type", &OrderScreen::cboSType, ""},
    };
    // The counter is raised before each insert, so the first case uses 101, the ticket the
    // line-order check below reloads.
    int ticket = 100;
    for (const Case& c : cases) {
        ++ticket;
        db().Execute(QStringLiteral("INSERT INTO So (SoNo, CuRef, Active) VALUES (%1, 'ACME01', %1)").arg(ticket));
        db().Execute(QStringLiteral("UPDATE So SET %1 WHERE SoNo = %2").arg(c.set).arg(ticket));
        OrderScreen s;
        OrderState st;
        s.txtBTicket = ticket;
        ASSERT_TRUE(LoadOrder(db(), settings, s, st, ticket).found) << c.name;
        EXPECT_EQ(s.*c.member, c.want) << c.name << " (" << c.field << ")";
    }

    // A line stored as item 3 shows on the third line, wherever it comes among the rows.
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (101, 3, 'D', 'Doc', 10, 2)");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (101, 1, 'S', 'Skip', 100, 20)");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (101, 7, '1', 'Bad', 1, 0)");
    OrderScreen s;
    OrderState st;
    LoadOrder(db(), settings, s, st, 101);
    EXPECT_EQ(s.priceLines[2].code, "D");
    EXPECT_EQ(s.priceLines[2].desc, "Doc");
    EXPECT_EQ(s.priceLines[2].total, 12.00);
    EXPECT_EQ(s.priceLines[0].code, "S");
    EXPECT_EQ(s.txtGTotal, 132.00);
    EXPECT_DOUBLE_EQ(st.mLoadedTotal, 132);
}

// Ticket 0 and a ticket with no row both report not found and leave the screen and the state as
// they were, still a new order. An order whose customer has no row still loads its own fields,
// with a message instead.
TEST_P(LoadOrderTestBoth, NothingToLoadAndAMissingCustomer)
{
    OrderScreen s = newOrder();
    s.txtBTicket = 77;
    OrderState st;
    const OrderScreen before = s;
    for (int32_t ticket : {0, 4242}) {
        const LoadResult r = LoadOrder(db(), settings, s, st, ticket);
        EXPECT_FALSE(r.found) << ticket;
        EXPECT_EQ(s.txtBCustRef, before.txtBCustRef) << ticket;
        EXPECT_EQ(s.priceLines[0].net, before.priceLines[0].net) << ticket;
        EXPECT_TRUE(st.mbNewOrder) << ticket;
    }

    // The doubled quote stores the reference GONE'S, which the message and the screen show with a
    // single quote.
    db().Execute("INSERT INTO So (SoNo, CuRef, BName, Active) VALUES (88, 'GONE''S', 'Gone Ltd', 88)");
    s.txtBTicket = 88;
    const LoadResult r = LoadOrder(db(), settings, s, st, 88);
    ASSERT_TRUE(r.found);
    EXPECT_EQ(r.message, "Customer 'GONE'S' of ticket 88 is not in the customer list !");
    EXPECT_EQ(s.txtBCustRef, "GONE'S");
    EXPECT_EQ(s.txtBCompany, "Gone Ltd");
    // With no customer row there is no balance to show, so the label stays empty.
    EXPECT_EQ(s.lblPBalance, "");
    EXPECT_EQ(count("Customers", "CuRef = ?", {"GONE'S"}), 0); // loading writes nothing
}

// An order whose stored map reference is empty gets one worked out from its postcode against a
// demo map database, and its distance from the base grid. A stored reference keeps its stored
// distance.
TEST_P(LoadOrderTestBoth, AnEmptyMapReferenceIsWorkedOutFromThePostcode)
{
    const QString map = co->folder() + "demo-map.mdb";
    schema::CreateMapDatabase(map, true);
    gMapFile = map;
    gMapBooks = "OS";
    gMapBookList = "NB;WS;";
    // Sets the base grid, gBaseX and gBaseY, from a postcode, so the distance worked out at load
    // time has a starting point.
    customers::PostcodeToGrid(customers::ProgramMapSettings(), "NB4 7QT", gBaseX, gBaseY);
    // Settings are taken again after the map globals change; the ones loaded in SetUp were loaded
    // before them.
    settings = LoadedOrderSettings();
    db().Execute("INSERT INTO So (SoNo, CuRef, BPc, BA2Z, BDist, DPc, DA2Z, DDist, Active) "
                 "VALUES (70, 'ACME01', 'NB1 1AA', '', 0, 'NB1 2AB', 'kept', 1.5, 70)");
    OrderScreen s;
    OrderState st;
    s.txtBTicket = 70;
    ASSERT_TRUE(LoadOrder(db(), settings, s, st, 70).found);
    // The worked reference must be present and must not be the value "NF".
    EXPECT_FALSE(s.txtBAtoZ.isEmpty());
    EXPECT_NE(s.txtBAtoZ, "NF");
    EXPECT_GT(s.bDist, 0);
    EXPECT_EQ(s.lblBSlDist, DistanceText(s.bDist, settings.distance));
    EXPECT_EQ(s.txtDAtoZ, "kept"); // a stored reference stays, with its stored distance
    EXPECT_DOUBLE_EQ(s.dDist, 1.5);
    EXPECT_EQ(s.lblDSlDist, DistanceText(1.5, settings.distance));
}

// Each trace line of a load is checked in order: the So, Customers, items and waste queries with
// their record counts, the skip type and payment method looked up from TypesNo 3 and PmtTypesNo 2,
// one line per item numbered from 0, and the closing line.
TEST_P(LoadOrderTestBoth, TraceLinesInTheirOrder)
{
    db().Execute("INSERT INTO So (SoNo, CuRef, TypesNo, PmtTypesNo, Active) VALUES (1234, 'ACME01', 3, 2, 1234)");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (1234, 1, 'S', 'Skip', 100, 20)");
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (1234, 2, 'D', 'Doc', 10, 2)");
    // Logging is switched on before the settings are loaded again, so the settings used by
    // LoadOrder see it.
    gSOLogging = true;
    settings = LoadedOrderSettings();
    OrderScreen s;
    s.txtBTicket = 1234;
    OrderState st;
    LoadOrder(db(), settings, s, st, 1234);
    // The log is the one for today's date, the day the load writes to.
    auto file = vb::ReadTextFile(OrderLogPath(settings, QDate::currentDate()));
    ASSERT_TRUE(file);
    QStringList messages;
    for (const QString& line : file->split('\n', Qt::SkipEmptyParts))
        messages << line.mid(16);
    const QStringList want = {
        "LoadOrder(): executed, SELECT * FROM So WHERE SoNo = 1234, returned 1 record(s)",
        "LoadOrder(): executed, SELECT * FROM Customers WHERE CuRef = 'ACME01', returned 1 record(s)",
        "LoadOrder(): skip type, 6yd",
        "LoadOrder(): payment method, Cheque",
        "LoadOrder(): executed, SELECT * FROM SOItems WHERE SoNo = 1234, returned 2 record(s)",
        "LoadOrder(): item 0, S Skip",
        "LoadOrder(): item 1, D Doc",
        "LoadOrder(): executed, SELECT * FROM So_Waste WHERE SoNo = 1234 ORDER By LineNo, returned 0 record(s)",
        "LoadOrder(): finished loading order (1234)",
    };
    EXPECT_EQ(messages, want);
}

// The first order leaves a balance of 200 after 46 paid, so its total is 246. Its copy is saved
// unpaid and adds another 246, giving 446. A second save of the copy must change neither the
// balance nor the skip stock.
TEST_P(LoadOrderTestBoth, ADuplicatedOrderSavesAsANewOneChargedOnce)
{
    OrderScreen first = newOrder("ACME01");
    first.cboStatus = 2; // delivered
    first.txtPPaidAmount = 46.00;
    OrderState st;
    const int32_t original = SaveSO(db(), LoadedOrderSettings(), first, st).ticket;
    // Invoicing the original afterwards checks that the copy does not take over its invoice
    // number.
    db().Execute("UPDATE So SET InvNo = 555, InvDate = '01/06/2026' WHERE SoNo = ?", {original}); // since invoiced
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'"), 200);
    EXPECT_EQ(stock("6yd"), "19/0/1");

    // A cleared form, the customer found, the last order duplicated.
    OrderScreen s;
    OrderState fresh;
    s.txtBCustRef = "ACME01";
    // The source ticket is the customer's LastSO; the copy keeps no ticket of its own until it is
    // saved.
    const LoadResult r = DuplicateOrder(db(), settings, s, fresh, int32_t(number("SELECT LastSO FROM Customers WHERE CuRef = 'ACME01'")));
    ASSERT_TRUE(r.found);
    EXPECT_EQ(s.txtBTicket, 0);
    EXPECT_EQ(s.txtBAddress1, "4 Mill Row");
    EXPECT_EQ(s.lblPInvNo, ""); // the copy is not the invoiced order
    EXPECT_TRUE(fresh.mbNewOrder);
    EXPECT_EQ(fresh.mLoadedStatus, 0);

    // The copy is a new order of its own: ordered, nothing paid, its skip still in the yard.
    EXPECT_EQ(s.cboStatus, 0);
    // The paid amount is an empty box, not 0, so the copy shows nothing typed.
    EXPECT_EQ(s.txtPPaidAmount, core::NumberBox());
    const int32_t copy = SaveSO(db(), LoadedOrderSettings(), s, fresh).ticket;
    EXPECT_NE(copy, original);
    EXPECT_EQ(count("So"), 2);
    // Status 5 is what the copy's position 0, ordered, is stored as.
    EXPECT_EQ(number("SELECT Status FROM So WHERE SoNo = ?", {copy}), 5);
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'"), 446);
    EXPECT_EQ(stock("6yd"), "19/0/1");
    // Saved once more: nothing is counted twice.
    SaveSO(db(), LoadedOrderSettings(), s, fresh);
    EXPECT_DOUBLE_EQ(number("SELECT Bal FROM Customers WHERE CuRef = 'ACME01'"), 446);
    EXPECT_EQ(stock("6yd"), "19/0/1");
    // After the copy is saved, LastSO points at it, not at the original.
    EXPECT_EQ(number("SELECT LastSO FROM Customers WHERE CuRef = 'ACME01'"), copy);
}

// A duplicated order keeps the customer, the addresses, the skip, the waste and the price lines
// of the order it copies, and starts afresh what the classification of So's columns resets:
// each shown field of the copy, by its control, against the order loaded.
TEST_P(LoadOrderTestBoth, ADuplicatedOrderResetsTheFieldsOfTheColumnsClassifiedSo)
{
    // The same stored order is loaded into one screen and duplicated into another. Every
    // OrderColumns entry with a control whose shown text differs is collected. The list must match
    // exactly, so a field reset that should be kept, or kept that should be reset, fails the test.
    OrderScreen saved = fullOrder();
    OrderState st;
    const int32_t ticket = SaveSO(db(), LoadedOrderSettings(), saved, st).ticket;
    // Invoicing the stored order makes the invoice number and date differ between the loaded
    // screen and the copy.
    db().Execute("UPDATE So SET InvNo = 555, InvDate = '01/06/2026' WHERE SoNo = ?", {ticket});
    OrderScreen loaded;
    loaded.txtBTicket = ticket;
    OrderState loadedState;
    ASSERT_TRUE(LoadOrder(db(), settings, loaded, loadedState, ticket).found);
    OrderScreen copy;
    OrderState copyState;
    ASSERT_TRUE(DuplicateOrder(db(), settings, copy, copyState, ticket).found);

    QStringList reset;
    for (const core::RecordColumn<OrderScreen>& c : OrderColumns())
        if (c.control && core::ShownText(loaded, c) != core::ShownText(copy, c))
            reset << c.controlName();
    // The names follow the order of OrderColumns, not the order of the screen.
    EXPECT_EQ(reset.join(' '), "txtBTicket txtBExchSO txtBSkip lblDaysOut txtSSrNo txtSDelDt txtSDelTm cboSDelLorry cboStatus "
                               "txtSColDt txtSColTm cboSColLorry txtReq lblPInvNo lblPInvDate chkPPaid txtPPaidDt "
                               "txtPPaidAmount cboPmtStatus cboPType lblUpdCre");
    // The copy has no paid amount or date, so both tips fall back to their bare texts.
    EXPECT_EQ(copy.txtPPaidDtTip, " Date Paid ");
    EXPECT_EQ(copy.txtPPaidAmountTip, " Amount Paid ");
}

} // namespace
