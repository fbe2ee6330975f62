#include "testsupport/backends.h"
#include "testsupport/coverage.h"
#include "weighbridge/ticket.h"

#include "wb_fixture.h"
#include "vb/vb.h"

#include <QDateTime>

using namespace weighbridge;

namespace {

class TicketTest : public WeighbridgeTest {
protected:
    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        gStationID = "WB1";
        db().Execute("INSERT INTO Customers (CuRef, CustomerRef, BName, Bal, Msg, UseWB) "
                     "VALUES ('ACME', 'OTHER', 'Acme Builders', 0, 'Pays~late', True)");
        db().Execute("INSERT INTO Customers (CuRef, BName, Bal) VALUES ('BETA', 'Beta Ltd', 100)");
        db().Execute("INSERT INTO Suppliers (SupplierRef, Name, Bal, Msg) VALUES ('SUP1', 'Supplier One', -25, 'Call first')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (1, '170904', 'Mixed construction', '')");
        db().Execute("INSERT INTO WasteList (ID, WRef, [Desc], Haz) VALUES (2, '170605', 'Asbestos', 'Y')");
    }

    double bal(const QString& table, const QString& key, const QString& ref)
    {
        return scalar("SELECT Bal FROM " + table + " WHERE " + key + " = ?", {ref}).toDouble();
    }
    double cuBal(const QString& ref) { return bal("Customers", "CuRef", ref); }
    double suBal(const QString& ref) { return bal("Suppliers", "SupplierRef", ref); }
    vb::Variant ticket(int32_t id, const QString& column)
    {
        return scalar("SELECT [" + column + "] FROM Tipping WHERE ID = ?", {id});
    }

    static TicketEntry goodsIn()
    {
        TicketEntry e;
        e.txtDate = "03/02/2025";
        e.txtPartner = "C";
        e.cboPartRef = "ACME";
        e.txtPartDtls = "Acme Builders";
        e.cboRegNo = "ab12 cde";
        e.txtCarrier = "cbdu123";
        e.txtConsignment = "acme01/7";
        e.optSingle = true;
        e.cboLocation = "High Street";
        e.cboMatCode = "170904";
        e.txtMatDesc = "Mixed\r\nconstruction";
        e.txtHazard = "H5, H14";
        e.cboPhysForm = "Solid";
        e.cboDisposal = "R5";
        e.txt1stWeight = "12,340";
        e.txt2ndWeight = "4,120";
        e.txtNettWeight = "8,220";
        e.cboTippChrg = "MIXED";
        e.cboTippChrgIndex = 2;
        e.txtTipChrgDesc = "Mixed waste";
        e.txtTNett = "1,200.00";
        e.txtDocDesc = "Transfer note";
        e.txtDNett = "10.00";
        e.txtVAT = "242.00";
        e.txtGTotal = "1,452.00";
        e.cboDisposalSite = "North Tip";
        e.cboDisposalSiteTag = "EPR/123";
        return e;
    }
};

// A text longer than its column is refused with the column's name, as an order save refuses it:
// nothing of the ticket is written, no balance moves and the save lock is free.
using TicketTestBoth = testsupport::OnBothBackends<TicketTest>;
CV_BOTH_BACKENDS(TicketTestBoth);

TEST_P(TicketTestBoth, AnOverLongTextIsRefusedNamingItsColumn)
{
    struct Case {
        QString TicketEntry::*box;
        int length;
        const char* column;
    };
    const Case cases[] = {
        {&TicketEntry::txtMatDesc, 5000, "MatDesc"},
        {&TicketEntry::txtConsignment, 50, "ConsignmentNo"},
        {&TicketEntry::txtComments, 256, "Comments"},
    };
    for (const Case& c : cases) {
        TicketEntry e = goodsIn();
        e.*c.box = QString(c.length, 'x');
        TicketState s;
        try {
            SaveTicket(*core::gDB, core::gStationID, e, s);
            ADD_FAILURE() << "saved a text too long for " << c.column;
        } catch (const db::DbError& err) {
            EXPECT_TRUE(err.message().contains(QStringLiteral("'%1'").arg(c.column))) << err.message().toStdString();
        }
        EXPECT_EQ(count("Tipping") + count("WAudit") + count("Tip_History"), 0) << c.column;
        EXPECT_DOUBLE_EQ(cuBal("ACME"), 0) << c.column;
        EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString().trimmed(), "") << c.column;
    }
}

// A ticket saved, reloaded, re-weighed, moved to other partners and saved again.
TEST_P(TicketTestBoth, SaveLoadReweighAndPartnerBalance)
{
    TicketState s;
    SaveResult r = SaveTicket(*core::gDB, core::gStationID, goodsIn(), s);
    const int32_t id = r.ticketNo;
    ASSERT_GT(id, 0);
    ASSERT_TRUE(r.message.has_value());
    EXPECT_EQ(*r.message, "");
    EXPECT_EQ(s.mTipInChrg, "2");
    EXPECT_EQ(r.listColumns,
              (QStringList{QString::number(id), "03/02/2025", "In", "ACME", "ab12 cde", "North Tip", "170904",
                           "Mixedconstruction", "12,340", "4,120", "8,220", "1452.00", "Acme Builders"}));

    // Stored: thousands separators read whole, texts upper-cased where the record says so.
    EXPECT_DOUBLE_EQ(ticket(id, "1stWeight").toDouble(), 12340);
    EXPECT_DOUBLE_EQ(ticket(id, "2ndWeight").toDouble(), 4120);
    EXPECT_DOUBLE_EQ(ticket(id, "NetWeight").toDouble(), 8220);
    EXPECT_DOUBLE_EQ(ticket(id, "TChrg").toDouble(), 1200);
    EXPECT_DOUBLE_EQ(ticket(id, "Total").toDouble(), 1452);
    EXPECT_EQ(ticket(id, "RegNo").toString(), "AB12 CDE");
    EXPECT_EQ(ticket(id, "RegFind").toString(), "AB12CDE");
    EXPECT_EQ(ticket(id, "CarrierRef").toString(), "CBDU123");
    EXPECT_EQ(ticket(id, "InOut").toString(), "I");
    EXPECT_EQ(ticket(id, "SM").toString(), "S");
    EXPECT_EQ(ticket(id, "Haz").toString(), "N");
    EXPECT_EQ(ticket(id, "Units").toString(), "K");
    EXPECT_EQ(ticket(id, "CompLink").toInt(), 1);
    EXPECT_EQ(ticket(id, "Created").toString(), ticket(id, "Updated").toString());
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 1452); // found by CuRef, not CustomerRef

    // Two audit rows, the second weight's written first.
    EXPECT_EQ(count("WAudit", "Ticket = ? AND Type = 'M'", {id}), 2);
    const int32_t tw = ticket(id, "TWAudit").toInt();
    const int32_t lw = ticket(id, "LWAudit").toInt();
    EXPECT_LT(tw, lw);
    EXPECT_EQ(scalar("SELECT Weight FROM WAudit WHERE ID = ?", {tw}).toInt(), 4120);
    EXPECT_EQ(scalar("SELECT Weight FROM WAudit WHERE ID = ?", {lw}).toInt(), 12340);
    EXPECT_EQ(count("Tip_History", "CustRef = 'ACME' AND LorryReg = 'ab12cde' AND [Count] = 1 AND TR_ID = ?", {id}), 1);

    // Reloaded as saved.
    TicketState s2;
    auto loaded = LoadTicket(*core::gDB, id, s2);
    ASSERT_TRUE(loaded.has_value());
    TicketEntry e = loaded->entry;
    EXPECT_EQ(e.lblTicketNo, QString::number(id));
    EXPECT_EQ(e.txt1stWeight, "12,340");
    EXPECT_EQ(e.txt2ndWeight, "4,120");
    EXPECT_EQ(e.txtNettWeight, "8,220");
    EXPECT_EQ(e.txtTNett, "1200.00");
    EXPECT_EQ(e.txtGTotal, "1452.00");
    EXPECT_EQ(e.cboRegNo, "AB12 CDE");
    EXPECT_EQ(e.txtConsignment, "ACME01/7");
    EXPECT_TRUE(e.optSingle);
    EXPECT_FALSE(e.chkGoodsOut);
    EXPECT_EQ(e.txtPartner, "C");
    EXPECT_EQ(e.cboTippChrg, "MIXED");
    EXPECT_EQ(e.txtTipChrgDesc, "Mixed waste");
    EXPECT_DOUBLE_EQ(s2.mNettWeight, 8220);
    EXPECT_DOUBLE_EQ(s2.mTotal, 1452);
    EXPECT_TRUE(loaded->txt1stWeightTip.startsWith(" Manual: ")) << loaded->txt1stWeightTip.toStdString();
    EXPECT_TRUE(loaded->txt1stWeightTip.endsWith(" : 12340 Kg "));
    EXPECT_TRUE(loaded->txt2ndWeightTip.endsWith(" : 4120 Kg "));
    EXPECT_EQ(loaded->txtBal, "£ 1,452.00");
    EXPECT_EQ(loaded->entry.txtMsg, "Payslate");
    EXPECT_EQ(loaded->txtHazardTip, " Hazards: H5, H14 ");
    EXPECT_EQ(loaded->cboDisposalSiteTip, "License No: EPR/123");

    // Saved again unchanged: no audit row, no balance move, no tip history counted.
    r = SaveTicket(*core::gDB, core::gStationID, e, s2);
    EXPECT_EQ(r.ticketNo, id);
    EXPECT_FALSE(r.message.has_value());
    EXPECT_EQ(count("WAudit"), 2);
    EXPECT_EQ(ticket(id, "TWAudit").toInt(), tw);
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 1452);
    EXPECT_EQ(count("Tip_History", "[Count] = 1"), 1);

    // Re-weighed: only the second weight changed; the charge goes up by 10.00 and its VAT by 2.00.
    e.txt2ndWeight = "4,000";
    e.txtNettWeight = "8,340";
    e.txtTNett = "1,210.00";
    e.txtVAT = "244.00";
    e.txtGTotal = "1,464.00";
    r = SaveTicket(*core::gDB, core::gStationID, e, s2);
    EXPECT_EQ(count("WAudit"), 3);
    EXPECT_NE(ticket(id, "TWAudit").toInt(), tw);
    EXPECT_EQ(ticket(id, "LWAudit").toInt(), lw);
    EXPECT_DOUBLE_EQ(ticket(id, "NetWeight").toDouble(), 8340);
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 1464);
    EXPECT_EQ(count("Tipping"), 1);

    // Another customer: the old one gets its charges back, the new one takes them.
    e.cboPartRef = "BETA";
    r = SaveTicket(*core::gDB, core::gStationID, e, s2);
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 0);
    EXPECT_DOUBLE_EQ(cuBal("BETA"), 100 + 1464);
    // A supplier with the same charges.
    e.txtPartner = "S";
    e.cboPartRef = "SUP1";
    r = SaveTicket(*core::gDB, core::gStationID, e, s2);
    EXPECT_DOUBLE_EQ(cuBal("BETA"), 100);
    EXPECT_DOUBLE_EQ(suBal("SUP1"), -25 + 1464);
    EXPECT_EQ(*r.message, "");

    // A partner not on file: the ticket is saved, the message line says so.
    e.cboPartRef = "NOBODY";
    r = SaveTicket(*core::gDB, core::gStationID, e, s2);
    EXPECT_DOUBLE_EQ(suBal("SUP1"), -25);
    EXPECT_EQ(*r.message, "Missing Reference, 'NOBODY' in Table, 'Suppliers' !");
    EXPECT_EQ(ticket(id, "PartnerRef").toString(), "NOBODY");
}

TEST_F(TicketTest, EveryColumnOfTippingIsDeclaredOrLeftOutWithAReason)
{
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "Tipping", TicketColumns(), TicketUnboundColumns()), QStringList());
}

// A row another program or an older version wrote: its one-letter marks in other letter cases
// or missing, its date in another form, its figures Null. Each loads as the screen reads it.
TEST_P(TicketTestBoth, ARowsStoredMarksAndFiguresLoadAsTheScreenReadsThem)
{
    struct Case {
        const char* name;
        const char* date;
        vb::Variant inOut, pType, haz, units, sm, first;
        // What loads: goods out, partner type, hazardous, kg, single, multiple, date, first weight.
        bool out;
        const char* partner;
        bool hazardous, kg, single, multiple;
        const char* shownDate;
        const char* firstWeight; // null: not looked at
    };
    const vb::Variant null;
    const Case cases[] = {
        {"as saved", "03/02/2025", "I", "C", "N", "K", "S", 12340.0, false, "C", false, true, true, false, "03/02/2025", "12,340"},
        {"other letter cases", "3/2/2025", "o", "c", "y", "k", "s", 0.0, true, "S", true, false, false, true, "03/02/2025", nullptr},
        {"all Null", "", null, null, null, null, null, null, true, "S", false, false, false, true, "", nullptr},
    };
    for (const Case& c : cases) {
        db().Execute("INSERT INTO Tipping ([Date], InOut, PType, Haz, Units, SM, [1stWeight], PartnerRef) VALUES (?, ?, ?, ?, ?, ?, ?, 'ACME')",
                     {vb::Variant(c.date), c.inOut, c.pType, c.haz, c.units, c.sm, c.first});
        const int32_t id = int32_t(scalar("SELECT Max(ID) FROM Tipping").toLong());
        TicketState st;
        const auto t = LoadTicket(db(), id, st);
        ASSERT_TRUE(t) << c.name;
        const TicketEntry& e = t->entry;
        EXPECT_EQ(e.lblTicketNo, QString::number(id)) << c.name;
        EXPECT_EQ(e.chkGoodsOut, c.out) << c.name;
        EXPECT_EQ(e.txtPartner, c.partner) << c.name;
        EXPECT_EQ(e.txtHaz, c.hazardous) << c.name;
        EXPECT_EQ(e.optKg, c.kg) << c.name;
        EXPECT_EQ(e.optSingle, c.single) << c.name;
        EXPECT_EQ(e.optMultiple, c.multiple) << c.name;
        EXPECT_EQ(e.txtDate, c.shownDate) << c.name;
        if (c.firstWeight) {
            EXPECT_EQ(e.txt1stWeight, c.firstWeight) << c.name;
        }
        EXPECT_EQ(e.txtTNett, "0.00") << c.name;
        if (!c.kg) {
            EXPECT_EQ(e.txtNettWeight, "0.0") << c.name; // a volume shows its tenths
        }
    }
}

TEST_P(TicketTestBoth, EmptyEntrySavesNothingAndNewTicketsKeepAdding)
{
    TicketState s;
    TicketEntry empty;
    empty.txtTNett = "50";
    EXPECT_EQ(SaveTicket(*core::gDB, core::gStationID, empty, s).ticketNo, 0);
    EXPECT_EQ(count("Tipping"), 0);
    EXPECT_EQ(count("WAudit"), 0);
    EXPECT_EQ(count("Tip_History"), 0);

    // Numbers above 16 bits: the counter goes on from the highest ticket.
    db().Execute("INSERT INTO Tipping (ID, PType, PartnerRef) VALUES (40000, 'C', 'ACME')");
    TicketEntry e = goodsIn();
    e.txt2ndWeight = "";
    e.txtNettWeight = "";
    const int32_t a = SaveTicket(*core::gDB, core::gStationID, e, s).ticketNo;
    const int32_t b = SaveTicket(*core::gDB, core::gStationID, e, s).ticketNo; // still "New": a further ticket
    EXPECT_EQ(a, 40001);
    EXPECT_EQ(b, 40002);
    EXPECT_EQ(count("WAudit", "Ticket = ? AND Weight = 12340", {a}), 1); // no audit row for a weight of 0
    EXPECT_EQ(ticket(a, "TWAudit").toInt(), 0);
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 2 * 1452);
    EXPECT_EQ(count("Tip_History", "[Count] = 2"), 1);
    TicketState s2;
    auto loaded = LoadTicket(*core::gDB, 40002, s2);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->txt2ndWeightTip, " No Audit Details ");
    EXPECT_FALSE(LoadTicket(*core::gDB, 99, s2).has_value());
}

TEST_P(TicketTestBoth, DeleteReversesChargesAndRefusesInvoicedTickets)
{
    TicketState s;
    const int32_t a = SaveTicket(*core::gDB, core::gStationID, goodsIn(), s).ticketNo;
    const int32_t b = SaveTicket(*core::gDB, core::gStationID, goodsIn(), s).ticketNo;
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 2904);
    db().Execute("UPDATE Tipping SET InvNo = 12 WHERE ID = ?", {b});

    EXPECT_EQ(DeleteTicket(*core::gDB, core::gStationID, a), "");
    EXPECT_EQ(count("Tipping", "ID = ?", {a}), 0);
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 1452);

    EXPECT_EQ(DeleteTicket(*core::gDB, core::gStationID, b), QString("Ticket %1 is on invoice 12 and cannot be deleted !").arg(b));
    EXPECT_EQ(count("Tipping", "ID = ?", {b}), 1);
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 1452);
    EXPECT_EQ(DeleteTicket(*core::gDB, core::gStationID, 999), "");
}

TEST_P(TicketTestBoth, NettWeightAndNumberBoxes)
{
    struct Case {
        const char *first, *second; // typed
        const char *shownFirst, *shownSecond, *nett;
        double kept;
    };
    const Case cases[] = {
        {"12340", "4120", "12,340", "4,120", "8,220", 8220},
        {"4,120", "12,340", "12,340", "4,120", "8,220", 8220}, // swapped
        {"1,000", "", "1,000", "", "1,000", 1000},
        {"500", "500", "500", "500", "", 0},
        {"", "", "", "", "", 0},
        {"abc", "25", "025", "", "025", 25}, // at least three digits
    };
    for (const Case& c : cases) {
        TicketEntry e;
        TicketState s;
        e.txt1stWeight = c.first;
        e.txt2ndWeight = c.second;
        CalcNettWeight(e, s);
        EXPECT_EQ(e.txt1stWeight, c.shownFirst) << c.first << " " << c.second;
        EXPECT_EQ(e.txt2ndWeight, c.shownSecond) << c.first << " " << c.second;
        EXPECT_EQ(e.txtNettWeight, c.nett) << c.first << " " << c.second;
        EXPECT_DOUBLE_EQ(s.mNettWeight, c.kept);
    }
    EXPECT_DOUBLE_EQ(ChargeValue("1,200.00"), 1200);
    EXPECT_DOUBLE_EQ(ChargeValue("£1,000"), 1000);
    EXPECT_DOUBLE_EQ(WeightValue("1,000"), 1000);
}

TEST_P(TicketTestBoth, PartnerBalanceUpdates)
{
    struct Case {
        const char* table;
        const char* ref;
        double amount;
        const char* answer;
        double acme, sup1;
    };
    const Case cases[] = {
        {"customers", "ACME", 20, "", 20, -25},
        {"CUSTOMERS", "acme", -12.5, "", 7.5, -25},
        {"Suppliers", "SUP1", 5, "", 7.5, -20},
        {"Tipping", "ACME", 5, "Invalid Table, 'Tipping'", 7.5, -20},
        {"Customers", "OTHER", 5, "Missing Reference, 'OTHER' in Table, 'Customers' !", 7.5, -20},
        {"Customers", "O'Neil", 5, "Missing Reference, 'O'Neil' in Table, 'Customers' !", 7.5, -20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpdateBalance(*core::gDB, c.table, c.ref, c.amount), c.answer) << c.table << " " << c.ref;
        EXPECT_DOUBLE_EQ(cuBal("ACME"), c.acme) << c.table << " " << c.ref;
        EXPECT_DOUBLE_EQ(suBal("SUP1"), c.sup1) << c.table << " " << c.ref;
    }
    const QString upd = scalar("SELECT Upd FROM Customers WHERE CuRef = 'ACME'").toString();
    EXPECT_TRUE(QDateTime::fromString(upd, "dd/MM/yyyy hh:mm:ss").isValid()) << upd.toStdString();

    // A balance with no value counts as 0.
    db().Execute("UPDATE Customers SET Bal = Null WHERE CuRef = 'BETA'");
    EXPECT_EQ(UpdateBalance(*core::gDB, "Customers", "BETA", 3), "");
    EXPECT_DOUBLE_EQ(cuBal("BETA"), 3);

    EXPECT_EQ(GetCustomerBalMsg(*core::gDB, "acme"), "7.5~Payslate");
    EXPECT_EQ(GetSupplierBalMsg(*core::gDB, "SUP1"), "-20~Call first");
    EXPECT_EQ(GetCustomerBalMsg(*core::gDB, "SUP1"), "~~~~");
    EXPECT_EQ(GetSupplierBalMsg(*core::gDB, "ACME"), "~~~~");
}

TEST_P(TicketTestBoth, WeightAuditRowsAndTexts)
{
    const int32_t a = SaveWeightAudit(*core::gDB, "M", 12340, 40001);
    const int32_t b = SaveWeightAudit(*core::gDB, "A", 880, 7);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(scalar("SELECT Ticket FROM WAudit WHERE ID = ?", {a}).toInt(), 40001);
    const double written = scalar("SELECT [DateTime] FROM WAudit WHERE ID = ?", {a}).toDouble();
    EXPECT_NEAR(written, vb::Now(), 1.0 / 24 / 60);

    // Monday 3 February 2025, 14:05:09.
    const double monday = vb::DateTimeToSerial(QDateTime(QDate(2025, 2, 3), QTime(14, 5, 9)));
    db().Execute("UPDATE WAudit SET [DateTime] = ?", {vb::Variant::fromDate(monday)});
    EXPECT_EQ(WeightAuditText(*core::gDB, a), " Manual: Mon 03/02/2025 14:05:09 : 12340 Kg ");
    EXPECT_EQ(WeightAuditText(*core::gDB, b), " Auto: Mon 03/02/2025 14:05:09 : 880 Kg ");
    EXPECT_EQ(WeightAuditText(*core::gDB, 0), " No Audit Details ");
    EXPECT_EQ(WeightAuditText(*core::gDB, 777), " No Audit Details (ID: 777) ");
}

TEST_P(TicketTestBoth, LoadShowsThePartnersBalance)
{
    TicketState s;
    TicketEntry e = goodsIn();
    e.chkGoodsOut = true;
    e.txtPartner = "S";
    e.cboPartRef = "SUP1";
    e.txtTNett = e.txtDNett = e.txtVAT = "";
    e.optKg = false;
    e.txtNettWeight = "6.5";
    const int32_t out = SaveTicket(*core::gDB, core::gStationID, e, s).ticketNo;
    auto loaded = LoadTicket(*core::gDB, out, s);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->entry.chkGoodsOut);
    EXPECT_EQ(loaded->entry.txtPartner, "S");
    EXPECT_FALSE(loaded->entry.optKg);
    EXPECT_EQ(loaded->entry.txtNettWeight, "6.5");
    EXPECT_EQ(loaded->txtBal, "£ -25.00");
    EXPECT_EQ(loaded->entry.txtMsg, "Call first");
    EXPECT_EQ(s.mTipOutChrg, "2");

    // A goods-out ticket of a customer shows the customer's balance; 0 shows nothing.
    e.txtPartner = "C";
    e.cboPartRef = "ACME";
    e.lblTicketNo = QString::number(out);
    SaveTicket(*core::gDB, core::gStationID, e, s);
    loaded = LoadTicket(*core::gDB, out, s);
    EXPECT_EQ(loaded->txtBal, "");
    EXPECT_EQ(loaded->entry.txtMsg, "Payslate");
    db().Execute("UPDATE Customers SET Bal = 0.5 WHERE CuRef = 'ACME'");
    EXPECT_EQ(LoadTicket(*core::gDB, out, s)->txtBal, "£ .50");
}

// Get Tare: a goods-in lorry weighed before brings the second weight of its newest ticket and
// the nett weight follows; nothing for goods out, a second weight typed, or an unknown lorry.
TEST_P(TicketTestBoth, ALorryWeighedBeforeBringsItsTare)
{
    TicketState s;
    TicketEntry older = goodsIn();
    older.txt2ndWeight = "4,500";
    SaveTicket(*core::gDB, core::gStationID, older, s);
    SaveTicket(*core::gDB, core::gStationID, goodsIn(), s); // the newest: 4,120
    struct Case {
        const char* name;
        std::function<void(TicketEntry&)> change;
        bool recalled;
        const char* second;
        const char* nett;
    };
    const std::vector<Case> cases{
        {"goods in, no second weight", [](TicketEntry&) {}, true, "4,120", "8,220"},
        {"typed with its blank", [](TicketEntry& e) { e.cboRegNo = "AB12 CDE"; }, true, "4,120", "8,220"},
        {"a second weight typed", [](TicketEntry& e) { e.txt2ndWeight = "3,000"; }, false, "3,000", ""},
        {"goods out", [](TicketEntry& e) { e.chkGoodsOut = true; }, false, "", ""},
        {"a lorry never weighed", [](TicketEntry& e) { e.cboRegNo = "NEW 1"; }, false, "", ""},
    };
    for (const Case& c : cases) {
        TicketEntry e;
        e.cboRegNo = "ab12cde";
        e.txt1stWeight = "12,340";
        c.change(e);
        TicketState t;
        EXPECT_EQ(RecallTare(*core::gDB, e, t), c.recalled) << c.name;
        EXPECT_EQ(e.txt2ndWeight, c.second) << c.name;
        EXPECT_EQ(e.txtNettWeight, c.nett) << c.name;
    }
}

TEST_P(TicketTestBoth, TipHistoryRecallsTheLatestTicket)
{
    db().Execute("UPDATE Customers SET BContact = 'jo bloggs', BAdr1 = '1 high street, town', BPc = 'ab1 2cd', "
                 "PremiseLic = 'ab12345', BTel = '' WHERE CuRef = 'ACME'");
    TicketState s;
    TicketEntry first = goodsIn();
    first.txtConsignment = "";
    first.txtCarrierDtls = "Carrier One";
    SaveTicket(*core::gDB, core::gStationID, first, s);
    TicketEntry second = goodsIn();
    second.cboRegNo = "XY99 ZZZ";
    second.cboMatCode = "170605";
    second.txtHazard = "H7";
    second.cboTippChrg = "ASBESTOS";
    second.optSingle = false;
    second.optMultiple = true;
    const int32_t latest = SaveTicket(*core::gDB, core::gStationID, second, s).ticketNo;
    EXPECT_EQ(count("Tip_History"), 2);

    // By customer with the lorry box empty: the newest row, whichever lorry.
    TicketEntry e;
    e.cboPartRef = "ACME";
    e.txtCarrier = "";
    TicketState rs;
    ASSERT_TRUE(RecallTipHistory(*core::gDB, e, rs, "C"));
    EXPECT_EQ(e.cboRegNo, "XY99ZZZ");
    EXPECT_EQ(e.cboMatCode, "170605");
    EXPECT_EQ(rs.mLastMatCode, "170605");
    EXPECT_TRUE(e.txtHaz);
    EXPECT_EQ(e.txtMatDesc, "Asbestos");
    EXPECT_EQ(e.txtHazard, "H7");
    EXPECT_EQ(e.cboTippChrg, "ASBESTOS");
    EXPECT_TRUE(e.optMultiple);
    EXPECT_FALSE(e.optSingle);
    EXPECT_EQ(e.txtCarrier, "cbdu123");
    EXPECT_EQ(e.txtPartDtls, "Acme Builders, Jo Bloggs, 1 High Street, AB1 2CD");
    EXPECT_EQ(e.txtProducer, "ab12345");
    EXPECT_EQ(e.txtProdPC, "ab1 2cd");
    EXPECT_EQ(e.txtConsignment, "acme01/7"); // filled from the history first

    // By lorry, typed with its blank: the partner comes from that lorry's row.
    TicketEntry byLorry;
    byLorry.cboRegNo = "AB12 CDE";
    byLorry.txtHazard = "H1";
    RecallByLorry(*core::gDB, byLorry, rs);
    EXPECT_EQ(byLorry.cboPartRef, "ACME");
    EXPECT_EQ(byLorry.cboMatCode, "170904");
    EXPECT_EQ(byLorry.txtHazard, "H1"); // kept: not empty
    EXPECT_EQ(byLorry.txtCarrierDtls, "Carrier One");
    EXPECT_TRUE(byLorry.optSingle);

    // Goods out recalls nothing; an unknown partner finds no row.
    TicketEntry out;
    out.chkGoodsOut = true;
    out.cboRegNo = "AB12CDE";
    RecallByLorry(*core::gDB, out, rs);
    EXPECT_TRUE(out.cboPartRef.isEmpty());
    TicketEntry none;
    none.cboPartRef = "NOBODY";
    EXPECT_FALSE(RecallTipHistory(*core::gDB, none, rs, "C"));
    EXPECT_TRUE(none.cboRegNo.isEmpty());

    // The consignment prefix from the producer's licence when the history leaves it empty; an
    // unknown recalled waste code is emptied.
    db().Execute("UPDATE Tip_History SET Consignment = '', EWCCode = '999999' WHERE TR_ID = ?", {latest});
    TicketEntry c;
    c.cboPartRef = "ACME";
    c.cboRegNo = "XY99ZZZ";
    ASSERT_TRUE(RecallTipHistory(*core::gDB, c, rs, "C"));
    EXPECT_EQ(c.txtConsignment, "AB1234/");
    EXPECT_TRUE(c.cboMatCode.isEmpty());
    EXPECT_FALSE(c.txtHaz);
}

// The charge of a tariff on the ticket: each charge's VAT at its own code's rate.
TEST_P(TicketTestBoth, TariffChargeOnTheTicket)
{
    // Band A: 100 kg steps, at least 50.00, 80.00 a tonne, VAT T1 (20 %); document 10.00 at T0.
    db().Execute("INSERT INTO TippChrg (Ref, EEC, [Desc], VCd, DChrg, DVCd, DDesc, SAMinChrg, SAWtIncr, SAProRata) "
                 "VALUES ('MIXED', '170605', 'Mixed waste', 'T1', 10, 'T0', 'Transfer note', 50, 100, 80)");
    db().Execute("INSERT INTO TippChrg (Ref, VCd, DChrg, DVCd, SAProRata) VALUES ('ZERO', 'T0', 5, 'T1', 100)");
    TicketEntry e;
    TicketState s;
    e.txtNettWeight = "2,340";
    e.cboTippChrg = "mixed";
    ASSERT_TRUE(ApplyTippingCharge(*core::gDB, refdata::LoadedVATRates(), e, s, 1));
    EXPECT_EQ(e.txtTNett, "192.00");
    EXPECT_EQ(e.txtDNett, "10.00");
    EXPECT_EQ(e.txtVAT, "38.40"); // 20 % of 192, nothing on the zero-rated document charge
    EXPECT_EQ(e.txtGTotal, "240.40");
    EXPECT_EQ(e.txtTipChrgDesc, "Mixed waste");
    EXPECT_EQ(e.txtDocDesc, "Transfer note");
    EXPECT_EQ(e.cboMatCode, "170605"); // the tariff's waste, both boxes being empty
    EXPECT_TRUE(e.txtHaz);
    EXPECT_EQ(e.txtMatDesc, "Asbestos");
    EXPECT_DOUBLE_EQ(s.mTotal, 240.4);
    EXPECT_EQ(s.mLastTariff, "MIXED");

    // A zero-rated tariff: VAT only on the document charge.
    e.cboTippChrg = "ZERO";
    e.cboMatCode = "170904";
    ASSERT_TRUE(ApplyTippingCharge(*core::gDB, refdata::LoadedVATRates(), e, s, 2));
    EXPECT_EQ(e.txtTNett, "234.00");
    EXPECT_EQ(e.txtVAT, "1.00");
    EXPECT_EQ(e.txtGTotal, "240.00");
    EXPECT_EQ(e.cboMatCode, "170904");

    // A loaded ticket keeps its charges until another tariff is chosen; no tariff changes nothing.
    e.lblTicketNo = "7";
    e.txtTNett = "1.00";
    EXPECT_FALSE(ApplyTippingCharge(*core::gDB, refdata::LoadedVATRates(), e, s, 2));
    EXPECT_EQ(e.txtTNett, "1.00");
    e.lblTicketNo = "New";
    EXPECT_FALSE(ApplyTippingCharge(*core::gDB, refdata::LoadedVATRates(), e, s, 0));
    EXPECT_FALSE(ApplyTippingCharge(*core::gDB, refdata::LoadedVATRates(), e, s, 99));
    EXPECT_EQ(e.txtTNett, "1.00");

    // What the save stores is what was shown.
    e.cboPartRef = "ACME";
    e.txtTNett.clear();
    ASSERT_TRUE(ApplyTippingCharge(*core::gDB, refdata::LoadedVATRates(), e, s, 2));
    const int32_t id = SaveTicket(*core::gDB, core::gStationID, e, s).ticketNo;
    EXPECT_DOUBLE_EQ(ticket(id, "VATAmt").toDouble(), 1);
    EXPECT_DOUBLE_EQ(ticket(id, "Total").toDouble(), 240);
    EXPECT_DOUBLE_EQ(cuBal("ACME"), 240);
}

// A charge typed over, or a VAT left behind, is stored with the VAT of the charges at the codes
// of the ticket's tariff (T1 20 % on the weight, T0 on the document), the total with it unless
// the total was typed; the partner's balance moves by what is stored. Without a tariff there is
// no code to work from and the VAT shown stands.
TEST_P(TicketTestBoth, TheSaveStoresTheVATOfTheChargesAtTheTariffsCodes)
{
    db().Execute("INSERT INTO TippChrg (Ref, VCd, DChrg, DVCd, SAProRata) VALUES ('MIXED', 'T1', 10, 'T0', 80)");
    struct Case {
        const char* name;
        const char* tariff;
        const char* net;
        const char* vat;
        const char* total;
        bool totalTyped;
        double storedVAT, storedTotal;
    };
    const Case cases[] = {
        {"the charge typed over", "MIXED", "150.00", "38.40", "198.40", false, 30, 190},
        {"the tariff typed in lower case", "mixed", "150.00", "", "", false, 30, 190},
        {"the total typed", "MIXED", "150.00", "38.40", "175.00", true, 30, 175},
        {"agreeing already", "MIXED", "150.00", "30.00", "190.00", false, 30, 190},
        {"agreeing, with a total of its own", "MIXED", "150.00", "30.00", "175.00", false, 30, 175},
        {"no tariff of the name", "OTHER", "150.00", "38.40", "198.40", false, 38.4, 198.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = cuBal("ACME");
        TicketEntry e = goodsIn();
        e.cboTippChrg = c.tariff;
        e.txtTNett = c.net;
        e.txtDNett = "10.00";
        e.txtVAT = c.vat;
        e.txtGTotal = c.total;
        TicketState s;
        s.mTotalEdited = c.totalTyped;
        const int32_t id = SaveTicket(*core::gDB, core::gStationID, e, s).ticketNo;
        ASSERT_GT(id, 0);
        EXPECT_DOUBLE_EQ(ticket(id, "VATAmt").toDouble(), c.storedVAT);
        EXPECT_DOUBLE_EQ(ticket(id, "Total").toDouble(), c.storedTotal);
        EXPECT_NEAR(cuBal("ACME") - before, 160 + c.storedVAT, 1e-9);
    }
}

// A stored ticket loaded and saved as it stands writes nothing: not its time stamp, not its tip
// history's count; a change is written, stamped and counted.
TEST_P(TicketTestBoth, SavedAsLoadedItWritesNothing)
{
    TicketState s;
    const int32_t id = SaveTicket(*core::gDB, core::gStationID, goodsIn(), s).ticketNo;
    ASSERT_GT(id, 0);
    const QString old = "01/01/2020 08:00:00";
    auto dump = [&] {
        QStringList all;
        for (const char* sql : {"SELECT * FROM Tipping", "SELECT * FROM Tip_History", "SELECT * FROM WAudit",
                                "SELECT CuRef, Bal, Upd FROM Customers ORDER BY CuRef"}) {
            auto rs = db().OpenRecordset(sql);
            for (; !rs->Eof(); rs->MoveNext())
                for (int i = 0; i < rs->Fields().Count(); ++i)
                    all << rs->Fields()[i].Value().toString();
        }
        return all;
    };
    struct Step {
        const char* name;
        std::function<void(TicketEntry&)> change;
        bool written;
    };
    const std::vector<Step> steps{
        {"as loaded", [](TicketEntry&) {}, false},
        {"the comments changed", [](TicketEntry& e) { e.txtComments = "Sheeted"; }, true},
        {"as loaded again", [](TicketEntry&) {}, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        db().Execute("UPDATE Tipping SET Updated = ? WHERE ID = ?", {old, id});
        const long count = scalar("SELECT [Count] FROM Tip_History").toLong();
        const QStringList before = dump();
        TicketState ls;
        auto loaded = LoadTicket(*core::gDB, id, ls);
        ASSERT_TRUE(loaded);
        TicketEntry e = loaded->entry;
        step.change(e);
        EXPECT_EQ(SaveTicket(*core::gDB, core::gStationID, e, ls).ticketNo, id);
        if (step.written) {
            EXPECT_NE(ticket(id, "Updated").toString(), old);
            EXPECT_EQ(scalar("SELECT [Count] FROM Tip_History").toLong(), count + 1);
        } else {
            EXPECT_EQ(dump(), before);
        }
        TicketState again;
        ASSERT_TRUE(LoadTicket(*core::gDB, id, again));
        EXPECT_EQ(ls.mStoredStamp, again.mStoredStamp);
    }
}

// A ticket written before its texts were filled (none for ""; "" for a load that is not
// hazardous, where the screen stores "N") saved as it stands writes nothing. Changed, it keeps
// the flag as stored while the flag reads the same; a flag the user changes is stored "Y" or "N".
TEST_P(TicketTestBoth, ATicketWithoutItsTextsOrItsHazardLetterSavedAsItStands)
{
    TicketState s;
    const int32_t id = SaveTicket(*core::gDB, core::gStationID, goodsIn(), s).ticketNo;
    ASSERT_GT(id, 0);
    const QString old = "01/01/2020 08:00:00";
    struct Case {
        const char* what;
        vb::Variant haz; // as stored
        std::function<void(TicketEntry&)> change;
        bool written;
        const char* hazAfter; // "<none>" for Null
    };
    const Case cases[] = {
        {"not hazardous as \"\"", QString(""), [](TicketEntry&) {}, false, ""},
        {"not hazardous as none", vb::Variant::null(), [](TicketEntry&) {}, false, "<none>"},
        {"the comments changed", QString(""), [](TicketEntry& e) { e.txtComments = "Sheeted"; }, true, ""},
        {"made hazardous", QString(""), [](TicketEntry& e) { e.txtHaz = true; }, true, "Y"},
        {"made not hazardous", QString("Y"), [](TicketEntry& e) { e.txtHaz = false; }, true, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emptyTextsToNull("Tipping", "ID = ?", {id});
        db().Execute("UPDATE Tipping SET Haz = ?, Updated = ? WHERE ID = ?", {c.haz, old, id});
        const long history = scalar("SELECT [Count] FROM Tip_History").toLong();
        const QStringList before = values("SELECT * FROM Tipping WHERE ID = ?", {id});
        TicketState ls;
        auto loaded = LoadTicket(*core::gDB, id, ls);
        ASSERT_TRUE(loaded);
        TicketEntry e = loaded->entry;
        c.change(e);
        EXPECT_EQ(SaveTicket(*core::gDB, core::gStationID, e, ls).ticketNo, id);
        EXPECT_EQ(ticket(id, "Updated").toString() != old, c.written);
        EXPECT_EQ(scalar("SELECT [Count] FROM Tip_History").toLong(), history + (c.written ? 1 : 0));
        if (!c.written) {
            EXPECT_EQ(values("SELECT * FROM Tipping WHERE ID = ?", {id}), before);
        }
        const vb::Variant haz = ticket(id, "Haz");
        EXPECT_EQ(haz.isNull() ? QString("<none>") : haz.toString(), QString(c.hazAfter));
    }
}

// The texts of the ticket and of its tip history are stored as every save stores a text: a
// control character (a NUL, which a server refuses) is left out, and the tip history of the
// texts as stored is found again by the next ticket.
TEST_P(TicketTestBoth, TheTicketAndItsHistoryKeepTheControlCharacterRule)
{
    const QString nul(QChar(0));
    struct Case {
        QString TicketEntry::*box;
        QString typed;
        const char* column; // of Tip_History
        const char* stored;
    };
    const Case cases[] = {
        {&TicketEntry::cboRegNo, "ab12" + nul + " cde", "LorryReg", "ab12cde"},
        {&TicketEntry::txtCarrier, "cbdu" + nul + "123", "CarrierRef", "cbdu123"},
        {&TicketEntry::txtCarrierDtls, "Carrier" + QString(QChar(1)) + " Ltd", "CarrierDtl", "Carrier Ltd"},
        {&TicketEntry::txtProducer, "wm7" + nul, "PremiseLic", "wm7"},
        {&TicketEntry::txtProdPC, "NT1" + nul + " 2AB", "ProdPC", "NT1 2AB"},
        {&TicketEntry::txtConsignment, "acme" + nul + "01/7", "Consignment", "acme01/7"},
        {&TicketEntry::cboLocation, "High" + nul + " Street", "Location", "High Street"},
        {&TicketEntry::txtHazard, "H5," + nul + " H14", "Hazards", "H5, H14"},
        {&TicketEntry::cboPhysForm, "So" + nul + "lid", "PhysicalForm", "Solid"},
        {&TicketEntry::cboDisposal, "R" + nul + "5", "Disposal", "R5"},
        {&TicketEntry::cboTippChrg, "MI" + nul + "XED", "TipChrg", "MIXED"},
    };
    TicketEntry e = goodsIn();
    for (const Case& c : cases)
        e.*c.box = c.typed;
    for (int n = 1; n <= 2; ++n) {
        TicketState s;
        const int32_t id = SaveTicket(*core::gDB, core::gStationID, e, s).ticketNo;
        ASSERT_GT(id, 0);
        EXPECT_EQ(ticket(id, "RegNo").toString(), "AB12 CDE");
        EXPECT_EQ(ticket(id, "RegFind").toString(), "AB12CDE");
        EXPECT_EQ(count("Tip_History"), 1);
        EXPECT_EQ(scalar("SELECT [Count] FROM Tip_History").toLong(), n);
        for (const Case& c : cases)
            EXPECT_EQ(scalar(QString("SELECT [%1] FROM Tip_History").arg(c.column)).toString(), c.stored) << c.column;
    }
}

TEST_P(TicketTestBoth, PickingAPartner)
{
    db().Execute("UPDATE Customers SET BContact = 'jo', BAdr1 = '1 high st, town', BPc = 'ab1 2cd', "
                 "PremiseLic = 'wml123456', Msg = 'Pays' & Chr(13) & Chr(10) & 'late' WHERE CuRef = 'BETA'");
    db().Execute("UPDATE Suppliers SET Contact = 'ann', Adr = 'yard 2, dock road', Pc = 'xy1 1aa', Tel = '0161' "
                 "WHERE SupplierRef = 'SUP1'");
    db().Execute("INSERT INTO TippChrg (Ref, VCd, SAProRata) VALUES ('FLAT', 'T1', 100)");
    const int supplierStart = 3; // ACME, BETA, then "== Suppliers =="

    // A customer without history: details, producer, consignment prefix, message; the charge runs.
    TicketEntry e;
    TicketState s;
    e.cboPartRef = "beta";
    e.txtNettWeight = "1000";
    e.cboTippChrg = "FLAT";
    ApplyPartner(*core::gDB, refdata::LoadedVATRates(), e, s, 1, supplierStart, 1);
    EXPECT_EQ(e.txtPartner, "C");
    EXPECT_EQ(e.cboPartRef, "BETA");
    EXPECT_EQ(e.txtPartDtls, "Beta Ltd, Jo, 1 High St, AB1 2CD");
    EXPECT_EQ(e.txtProducer, "wml123456");
    EXPECT_EQ(e.txtConsignment, "WML123/");
    EXPECT_EQ(e.txtMsg, "Pays late");
    EXPECT_EQ(e.txtGTotal, "120.00");

    // A supplier: its own details; a loaded ticket's charge is worked out again after a pick.
    TicketEntry su;
    su.lblTicketNo = "5";
    su.cboPartRef = "SUP1";
    su.cboTippChrg = "FLAT";
    su.txtNettWeight = "2000";
    s.mLastTariff = "FLAT";
    ApplyPartner(*core::gDB, refdata::LoadedVATRates(), su, s, 4, supplierStart, 1);
    EXPECT_EQ(su.txtPartner, "S");
    EXPECT_EQ(su.txtPartDtls, "Supplier One, Ann, Yard 2, XY1 1AA, 0161");
    EXPECT_EQ(su.txtMsg, "Call first");
    EXPECT_EQ(su.txtGTotal, "240.00");

    // The separator line empties the details; a total typed over is kept.
    TicketEntry sep;
    sep.cboPartRef = "== Suppliers ==";
    sep.txtPartDtls = "old";
    ApplyPartner(*core::gDB, refdata::LoadedVATRates(), sep, s, 2, supplierStart, 1);
    EXPECT_TRUE(sep.txtPartDtls.isEmpty());
    TicketEntry typed;
    typed.cboPartRef = "NOBODY";
    typed.txtPartDtls = "old";
    typed.txtGTotal = "99.00";
    s.mTotalEdited = true;
    ApplyPartner(*core::gDB, refdata::LoadedVATRates(), typed, s, -1, supplierStart, 1);
    EXPECT_EQ(typed.txtPartner, "C");
    EXPECT_TRUE(typed.txtPartDtls.isEmpty());
    EXPECT_EQ(typed.txtGTotal, "99.00");
}

} // namespace
