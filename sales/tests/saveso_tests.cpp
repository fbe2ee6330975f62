// Saving an order: the rows of So, SOItems, So_Waste, PrevAddr and Customers, the balance and
// the skip stock with its goods log, the trace, and what a second save, a reused ticket and a
// failed save leave behind.
#include "orders_fixture.h"

#include "core/notice.h"
#include "core/orderrow.h"
#include "core/settings.h"
#include "refdata/lookups.h"
#include "refdata/stock.h"
#include "sales/addresses.h"
#include "sales/buttondefs.h"
#include "sales/fieldsettings.h"
#include "sales/indicators.h"
#include "sales/loadorder.h"
#include "sales/pricing.h"
#include "sales/saveso.h"
#include "sales/schedule.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <functional>

using namespace sales;
using namespace core;

namespace {

QString today()
{
    return vb::FormatDate(vb::Today(), QStringLiteral("dd/MM/yyyy"));
}

class SaveSOTest : public OrdersTest {
protected:
    // Saves and checks the lock is free afterwards.
    SaveOutcome save(OrderScreen& s, OrderState& st)
    {
        SaveOutcome out = SaveSO(db(), LoadedOrderSettings(), s, st);
        EXPECT_EQ(text("SELECT iD FROM [LOCK]"), "");
        return out;
    }
    double bal(const QString& cuRef) { return number("SELECT Bal FROM Customers WHERE CuRef = ?", {cuRef}); }
    QStringList goodsLog()
    {
        QFile f(refdata::GoodsLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines.mid(3); // after the header
    }
};

using SaveSOTestBoth = testsupport::OnBothBackends<SaveSOTest>;
CV_BOTH_BACKENDS(SaveSOTestBoth);

TEST_P(SaveSOTestBoth, NewOrderForANewCustomerWritesEveryTable)
{
    OrderScreen s = newOrder();
    s.cboStatus = 2; // Delivered: one skip goes out
    s.chkSOnRoad = true;
    s.txtSSrNo = "SK-0042";
    s.txtSDelDt = {};
    s.bDist = 4.5;
    s.dDist = 4.5;
    OrderState st;
    const QString before = stock("6yd");
    const SaveOutcome out = save(s, st);

    ASSERT_GT(out.ticket, 0);
    EXPECT_EQ(s.txtBTicket, out.ticket);
    EXPECT_EQ(out.notice, "Saved!");
    EXPECT_EQ(out.statusPanel, "SO: " + QString::number(s.txtBTicket));
    EXPECT_EQ(s.txtSDelDt, sales::DateOf(today())); // an empty delivery date becomes today, in the box too

    const auto so = db().Row("SELECT * FROM So WHERE SoNo = ?", {out.ticket});
    ASSERT_TRUE(so);
    const std::pair<const char*, QString> texts[] = {
        {"Ty", "N"}, {"Date", today()}, {"CuRef", "NEW01"}, {"BContact", "Ann Other"}, {"BName", "Other Builders"},
        {"BPc", "NB3 8RJ"}, {"BPcFind", "NB38RJ"}, {"BAdr", "4 Mill Row, Eastside, Northbridge"}, {"BTel", "(01632) 960-555"},
        {"BTelFind", "01632960555"}, {"BMobFind", "07700900555"}, {"DAdr", "4 Mill Row, Eastside, Northbridge"},
        {"DPc", "NB3 8RJ"}, {"DContact", "Ann Other"}, {"DNotes", "Place on the drive"}, {"CNotes", "Gate code 1234"},
        {"SkipSNo", "SK-0042"}, {"DDate", today()}, {"PrBand", "A"}, {"Cleared", ""}};
    for (const auto& [column, want] : texts)
        EXPECT_EQ(so->Text(column), want) << column;
    const std::pair<const char*, double> numbers[] = {
        {"Active", out.ticket}, {"TypesNo", 3}, {"Status", 15}, {"DLorry", 1}, {"CLorry", 1}, {"PmtTypesNo", 1},
        {"BDist", 4.5}, {"DDist", 4.5}, {"PmtStatus", 0}, {"InvNo", 0}, {"Exch", 0}};
    for (const auto& [column, want] : numbers)
        EXPECT_DOUBLE_EQ((*so)[column].toDouble(), want) << column;
    EXPECT_TRUE((*so)["OnRoad"].toBool());
    EXPECT_FALSE((*so)["Created"].isNullOrEmpty());
    EXPECT_TRUE((*so)["Updated"].isNullOrEmpty()); // a new row, not a reused one

    ASSERT_EQ(count("SOItems", "SoNo = ?", {out.ticket}), 1);
    const auto item = db().Row("SELECT * FROM SOItems WHERE SoNo = ?", {out.ticket});
    EXPECT_EQ(item->Text("Type"), "S");
    EXPECT_EQ((*item)["ItemNo"].toLong(), 1);
    EXPECT_EQ((*item)["Qty"].toLong(), 1);
    EXPECT_DOUBLE_EQ((*item)["Net"].toDouble(), 205);
    EXPECT_DOUBLE_EQ((*item)["VATAmt"].toDouble(), 41);
    EXPECT_EQ(item->Text("VATCd"), "T1"); // the skip type's code, whose 20 % the VAT is
    EXPECT_DOUBLE_EQ((*item)["VATRate"].toDouble(), 20);

    ASSERT_EQ(count("So_Waste", "SoNo = ?", {out.ticket}), 1);
    EXPECT_EQ(text("SELECT Code FROM So_Waste WHERE SoNo = ? AND LineNo = 1", {out.ticket}), "170904");
    EXPECT_EQ(count("PrevAddr", "CuRef = 'NEW01' AND AddressLn1 = '4 Mill Row' AND AddressLn3 = 'Northbridge'"), 1);

    const auto cust = db().Row("SELECT * FROM Customers WHERE CuRef = 'NEW01'");
    ASSERT_TRUE(cust);
    EXPECT_DOUBLE_EQ((*cust)["Bal"].toDouble(), 246);
    EXPECT_EQ((*cust)["LastSO"].toLong(), out.ticket);
    EXPECT_EQ(cust->Text("BNotes"), "Gate code 1234");

    // One skip of the type went out onto the road, and the move is in the goods log.
    EXPECT_EQ(before, "20/0/0");
    EXPECT_EQ(stock("6yd"), "19/1/0");
    const QStringList log = goodsLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(",OUT,6yd,%1,20,0,0,19,1,0,frmBilling").arg(out.ticket))) << log[0].toStdString();

    // The state now describes the stored row.
    EXPECT_FALSE(st.mbNewOrder);
    EXPECT_EQ(st.mLoadedStatus, 15);
    EXPECT_TRUE(st.mLoadedOnRoad);
    EXPECT_DOUBLE_EQ(st.mLoadedTotal, 246);
}

// The order's save stores every text by one rule, on a file as on a server: control characters
// other than line breaks and tabs are left out, in the order and in the customer it saves.
TEST_P(SaveSOTestBoth, AnOrderSaveStoresNoControlCharacters)
{
    const QChar nul(0), esc(27);
    OrderScreen s = newOrder(QStringLiteral("CTL01"));
    s.txtBContactName = QStringLiteral("Ann") + nul + QStringLiteral(" Other");
    s.txtBCompany = QStringLiteral("Other") + esc + QStringLiteral("[2J Builders");
    s.txtBAddress1 = QStringLiteral("4 Mill") + nul + QStringLiteral(" Row");
    s.txtBNotes = QStringLiteral("Place on") + nul + QStringLiteral(" the drive\r\nGate 12");
    s.txtCNotes = QStringLiteral("Office") + esc + QStringLiteral(" only");
    OrderState st;
    const SaveOutcome out = save(s, st);
    ASSERT_GT(out.ticket, 0);
    const auto row = db().Row("SELECT BContact, BName, BAdr, DNotes, CNotes FROM So WHERE SoNo = ?", {out.ticket});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Text("BContact"), "Ann Other");
    EXPECT_EQ(row->Text("BName"), "Other[2J Builders");
    EXPECT_EQ(row->Text("BAdr"), "4 Mill Row, Eastside, Northbridge");
    EXPECT_EQ(row->Text("DNotes"), "Place on the drive\r\nGate 12");
    EXPECT_EQ(row->Text("CNotes"), "Office only");
    EXPECT_EQ(text("SELECT BContact FROM Customers WHERE CuRef = 'CTL01'"), "Ann Other");
    EXPECT_EQ(text("SELECT BNotes FROM Customers WHERE CuRef = 'CTL01'"), "Office only");
}

TEST_P(SaveSOTestBoth, SavingAgainCountsOnlyWhatChanged)
{
    // Each step edits the order on screen and saves it again without reloading.
    struct Step {
        const char* what;
        const char* total;
        const char* paid;
        int status; // list position
        bool onRoad;
        double balance; // of the customer afterwards
        const char* stock; // 6yd afterwards
    };
    const Step steps[] = {
        {"first save, ordered", "246.00", "", 0, false, 246, "20/0/0"},
        {"saved again unchanged", "246.00", "", 0, false, 246, "20/0/0"},
        {"delivered off road", "246.00", "", 2, false, 246, "19/0/1"},
        {"saved again delivered", "246.00", "", 2, false, 246, "19/0/1"},
        {"moved onto the road", "246.00", "", 2, true, 246, "19/1/0"},
        {"part paid", "246.00", "100.00", 2, true, 146, "19/1/0"},
        {"dearer and paid up", "300.00", "300.00", 2, true, 0, "19/1/0"},
        {"collected", "300.00", "300.00", 4, true, 0, "20/0/0"},
        {"collected again", "300.00", "300.00", 4, true, 0, "20/0/0"},
        {"delivered once more", "300.00", "300.00", 2, true, 0, "19/1/0"},
    };
    OrderScreen s = newOrder();
    OrderState st;
    for (const Step& step : steps) {
        // The price line at 20% VAT makes up the total, as the form keeps them.
        const double total = vb::Val(step.total);
        s.priceLines[0].net = sales::AmountOf(QString::number(total / 1.2, 'f', 2));
        s.priceLines[0].vat = sales::AmountOf(QString::number(total - total / 1.2, 'f', 2));
        s.txtGTotal = sales::AmountOf(step.total);
        s.txtPPaidAmount = sales::AmountOf(step.paid);
        s.cboStatus = step.status;
        s.chkSOnRoad = step.onRoad;
        if (step.status == 4)
            s.txtSColDt = {};
        save(s, st);
        EXPECT_DOUBLE_EQ(bal("NEW01"), step.balance) << step.what;
        EXPECT_EQ(stock("6yd"), step.stock) << step.what;
        if (step.status == 4) {
            EXPECT_EQ(s.txtSColDt, sales::DateOf(today())) << step.what; // Collected without a date: today
        }
    }
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(goodsLog().size(), 5); // out, in+out for the road, in, out
}

TEST_P(SaveSOTestBoth, StockMovesFollowTheChangeOfStatus)
{
    struct Case {
        int before; // stored status
        bool beforeOnRoad;
        int after; // status on screen
        bool onRoad;
        const char* stock; // 6yd afterwards, from 20/0/0 (with the stored skip counted where it stands)
    };
    const Case cases[] = {
        {0, false, 15, false, "19/0/1"}, {5, false, 20, true, "19/1/0"}, {10, false, 25, false, "20/0/0"},
        {5, false, 30, false, "20/0/0"}, {15, false, 25, false, "21/0/-1"}, {20, true, 30, true, "21/-1/0"},
        {25, false, 15, true, "19/1/0"}, {30, false, 20, false, "19/0/1"}, {15, true, 15, false, "20/-1/1"},
        {15, false, 15, true, "20/1/-1"}, {20, true, 20, false, "20/-1/1"}, {15, false, 20, false, "20/0/0"},
        {25, false, 30, false, "20/0/0"},
    };
    for (const Case& c : cases) {
        db().Execute("UPDATE Types SET InYard = 20, OnRoad = 0, OffRoad = 0 WHERE [Desc] = '6yd'");
        db().Execute("DELETE FROM So");
        db().Execute("INSERT INTO So (SoNo, CuRef, Status, OnRoad, TypesNo, Active) VALUES (500, 'ACME01', ?, ?, 3, 500)",
                     {c.before, c.beforeOnRoad});
        OrderScreen s;
        OrderState st;
        ASSERT_TRUE(LoadOrder(db(), settings, s, st, 500).found);
        s.txtBTicket = 500;
        s.cboStatus = c.after / 5 - 1;
        s.chkSOnRoad = c.onRoad;
        save(s, st);
        EXPECT_EQ(stock("6yd"), c.stock) << c.before << (c.beforeOnRoad ? " on road" : "") << " -> " << c.after
                                         << (c.onRoad ? " on road" : "");
    }
}

TEST_P(SaveSOTestBoth, AReusedTicketForgetsItsFormerOrder)
{
    // A retired ticket that had been invoiced, with three price lines and two waste lines.
    db().Execute("INSERT INTO So (SoNo, Cleared, Active, CuRef, InvNo, InvDate, OldInvNo, OldInvDate, Status, PmtStatus, "
                 "DDate, CDate, CustomersNo, CustRef, SkipPr, [Date], Created) "
                 "VALUES (7, 'Y', 0, '', 912, '01/02/2024', 850, '01/01/2024', 5, 25, '01/01/2024', '09/01/2024', 4, 'OLD', 99, "
                 "'01/01/2024', #01/01/2024#)");
    for (int i = 1; i <= 3; ++i)
        db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net) VALUES (7, ?, '1', 10)", {i});
    db().Execute("INSERT INTO So_Waste (SoNo, LineNo, Code) VALUES (7, 1, '170101')");
    db().Execute("INSERT INTO So_Waste (SoNo, LineNo, Code) VALUES (7, 2, '170102')");

    OrderScreen s = newOrder();
    s.cboStatus = 0;
    OrderState st;
    const SaveOutcome out = save(s, st);
    EXPECT_EQ(out.ticket, 7);
    const auto so = db().Row("SELECT * FROM So WHERE SoNo = 7");
    EXPECT_EQ(so->Text("Cleared"), " ");
    EXPECT_EQ((*so)["Active"].toLong(), 7);
    EXPECT_EQ(so->Text("Date"), today());
    EXPECT_EQ((*so)["InvNo"].toLong(), 0);
    EXPECT_EQ(so->Text("InvDate"), "");
    EXPECT_EQ((*so)["OldInvNo"].toLong(), 0);
    EXPECT_EQ(so->Text("OldInvDate"), "");
    EXPECT_EQ((*so)["CustomersNo"].toLong(), 0);
    EXPECT_EQ(so->Text("CustRef"), "");
    EXPECT_EQ((*so)["PmtStatus"].toLong(), 0);
    EXPECT_EQ(so->Text("CDate"), "");
    EXPECT_EQ(so->Text("DDate"), "10/06/2026");
    EXPECT_FALSE((*so)["Updated"].isNullOrEmpty());
    EXPECT_GT((*so)["Created"].toDateSerial(), vb::Today() - 1);
    EXPECT_EQ(count("SOItems", "SoNo = 7"), 1);
    EXPECT_EQ(count("So_Waste", "SoNo = 7"), 1);
    EXPECT_EQ(text("SELECT Code FROM So_Waste WHERE SoNo = 7"), "170904");

    // Loaded again, the ticket is not shown as invoiced.
    OrderScreen shown;
    OrderState shownState;
    shown.txtBTicket = 7;
    ASSERT_TRUE(LoadOrder(db(), settings, shown, shownState, 7).found);
    EXPECT_EQ(shown.lblPInvNo, "");
    EXPECT_EQ(shown.lblPInvDate, "");
}

TEST_P(SaveSOTestBoth, ClearTicketRetiresTheRowAndTheNextOrderTakesIt)
{
    OrderScreen s = newOrder();
    OrderState st;
    const int32_t first = save(s, st).ticket;
    EXPECT_TRUE(ClearTicket(db(), LoadedOrderSettings(), s, st));
    EXPECT_EQ(s.txtBTicket, first); // kept on the emptied form
    EXPECT_EQ(s.txtBCustRef, "");
    EXPECT_TRUE(st.mbNewOrder);
    const auto so = db().Row("SELECT * FROM So WHERE SoNo = ?", {first});
    EXPECT_EQ(so->Text("Cleared"), "Y");
    EXPECT_EQ((*so)["Active"].toLong(), 0);
    EXPECT_EQ(so->Text("CuRef"), "");
    EXPECT_EQ((*so)["TypesNo"].toLong(), 0);
    EXPECT_EQ((*so)["Status"].toLong(), 5);
    EXPECT_EQ(so->Text("DDate"), today());
    EXPECT_EQ(count("SOItems", "SoNo = ?", {first}), 1); // lines stay until the ticket is reused

    // Saving the emptied form under the retired number makes a new order, not an edit of the
    // retired row left marked cleared.
    OrderScreen next = newOrder("NEXT1");
    next.txtBTicket = s.txtBTicket;
    OrderState nextState = st;
    const int32_t second = save(next, nextState).ticket;
    EXPECT_EQ(second, first);
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {second}), " ");
    EXPECT_EQ(text("SELECT CuRef FROM So WHERE SoNo = ?", {second}), "NEXT1");
    EXPECT_DOUBLE_EQ(bal("NEXT1"), 246);

    OrderScreen none;
    none.txtBTicket = 999;
    OrderState noneState;
    EXPECT_FALSE(ClearTicket(db(), LoadedOrderSettings(), none, noneState));
    EXPECT_EQ(none.txtBTicket, 999);
}

TEST_P(SaveSOTestBoth, EveryRoutineWorksInTheDatabaseItIsGiven)
{
    // A second company with the same reference rows: all the order does lands there, and the
    // program's company keeps nothing of it.
    testsupport::TempCompany other(true, backend());
    const auto figures = [](db::Database& d) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM So", "SELECT Count(*) FROM SOItems", "SELECT Count(*) FROM So_Waste",
                                "SELECT Count(*) FROM PrevAddr", "SELECT Count(*) FROM AddrHist", "SELECT Count(*) FROM Opts",
                                "SELECT Count(*) FROM FS",
                                "SELECT Count(*) FROM Customers", "SELECT Sum(Bal) FROM Customers",
                                "SELECT InYard FROM Types WHERE [Desc] = '6yd'"})
            f << d.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());
    const QStringList otherBefore = figures(other.db());
    auto otherBal = [&] { return other.db().Value("SELECT Bal FROM Customers WHERE CuRef = 'NEW01'").toDouble(); };
    // A lorry, a payment type and a skip type's name only the other company has: each is
    // looked up there, and back.
    other.db().Execute("INSERT INTO Lorries (LorriesNo, Reg) VALUES (77, 'OTHER 1')");
    other.db().Execute("INSERT INTO PmtTypes (PmtTypesNo, [Desc]) VALUES (77, 'Other Pay')");
    other.db().Execute("UPDATE Types SET [Desc] = '6 yard' WHERE [Desc] = '6yd'");
    const int64_t typesNo = other.db().Value("SELECT TypesNo FROM Types WHERE [Desc] = '6 yard'").toLong();
    auto otherInYard = [&] { return other.db().Value("SELECT InYard FROM Types WHERE TypesNo = ?", {typesNo}).toLong(); };
    const int64_t inYard = otherInYard();

    OrderScreen s = newOrder();
    s.cboStatus = 2; // Delivered: the skip goes out
    s.cboSDelLorry = "OTHER 1";
    s.cboPType = "Other Pay";
    s.cboSType = "6 yard";
    OrderState st;
    const SaveOutcome out = SaveSO(other.db(), LoadedOrderSettings(), s, st);
    const auto row = other.db().Row("SELECT DLorry, PmtTypesNo, TypesNo FROM So WHERE SoNo = ? AND CuRef = 'NEW01'", {out.ticket});
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["DLorry"].toLong(), 77);
    EXPECT_EQ((*row)["PmtTypesNo"].toLong(), 77);
    EXPECT_EQ((*row)["TypesNo"].toLong(), typesNo);
    EXPECT_EQ(other.db().Value("SELECT PymType FROM Customers WHERE CuRef = 'NEW01'").toLong(), 77);
    EXPECT_DOUBLE_EQ(otherBal(), 246);
    EXPECT_EQ(otherInYard(), inYard - 1);

    OrderScreen loaded;
    loaded.txtBTicket = out.ticket; // the ticket box the load starts from
    OrderState loadedState;
    ASSERT_TRUE(LoadOrder(other.db(), settings, loaded, loadedState, out.ticket).found);
    EXPECT_EQ(loaded.priceLines[0].net, 205.00);
    EXPECT_EQ(loaded.cboSDelLorry, "OTHER 1");
    EXPECT_EQ(loaded.cboPType, "Other Pay");
    EXPECT_EQ(loaded.cboSType, "6 yard");

    loaded.txtPPaidAmount = 46.00;
    loaded.cboPmtStatus = 2; // Part Paid
    ASSERT_TRUE(cmdUpdPymt_Click(other.db(), settings, loaded, loadedState));
    EXPECT_DOUBLE_EQ(otherBal(), 200);

    EXPECT_EQ(refdata::GetOrderStatusName(other.db(), core::gOrderStatusList, out.ticket), "Delivered");

    QString refusal;
    ASSERT_TRUE(ClearTicket(other.db(), LoadedOrderSettings(), loaded, loadedState, &refusal)) << refusal.toStdString();
    EXPECT_DOUBLE_EQ(otherBal(), 0);
    EXPECT_EQ(otherInYard(), inYard);

    // The action buttons' definitions and passwords, the clear password and the field settings.
    std::vector<ButtonDefOnScreen> tabs;
    for (const QString& text : ReadButtonDefTexts(other.db()))
        tabs.push_back({text, ParseButtonDef(text)});
    tabs[0].shown.caption = "&Other";
    ASSERT_TRUE(SaveButtonDefs(other.db(), core::gStationID, tabs));
    EXPECT_EQ(ReadButtonDefs(other.db())[0].caption, "&Other");
    ButtonDef old = ReadButtonDefs(other.db())[1];
    old.password = "Boss"; // clear text, as an old definition holds it
    core::SetOpt(other.db(), "#Global", ButtonDefKey(1), ComposeButtonDef(old));
    QString nowStored;
    EXPECT_TRUE(ButtonPasswordMatches(other.db(), 1, "Boss", "Boss", &nowStored));
    EXPECT_NE(nowStored, "Boss");
    EXPECT_EQ(ReadButtonDefs(other.db())[1].password, nowStored);
    core::SetOpt(other.db(), "#", "ClearPWD", "Del Me");
    EXPECT_TRUE(ClearPasswordMatches(other.db(), "Del Me"));
    EXPECT_NE(core::GetOptFrom(other.db(), "#", "ClearPWD"), "Del Me");
    const size_t settingsBefore = ReadFieldSettings(other.db(), "frmBilling").size();
    other.db().Execute("INSERT INTO FS (Form, Control, [Value]) VALUES ('frmBilling', 'lblOther', 'Other')");
    EXPECT_EQ(ReadFieldSettings(other.db(), "frmBilling").size(), settingsBefore + 1);

    EXPECT_EQ(figures(db()), programBefore);
    EXPECT_NE(figures(other.db()), otherBefore);
}

// The station and trace an order's routines follow are those of the settings given, not the
// program's: the save takes the save lock as the given station (a lock that station left
// is its own) and traces into that station's file of the given folder.
TEST_P(SaveSOTestBoth, TheStationAndTraceAreThoseOfTheSettingsGiven)
{
    ASSERT_EQ(core::gStationID, "STN1");
    core::gSOLogging = false;
    OrderSettings given = LoadedOrderSettings();
    given.station = "STN9";
    given.traceOn = true;
    given.traceFolder = co->folder() + "given/";
    ASSERT_TRUE(QDir().mkpath(given.traceFolder));
    db().Execute("UPDATE [LOCK] SET iD = 'STN9'");
    OrderScreen s = newOrder();
    OrderState st;
    const int32_t ticket = SaveSO(db(), given, s, st).ticket;
    ASSERT_GT(ticket, 0);
    EXPECT_EQ(text("SELECT iD FROM [LOCK]"), "");
    db().Execute("UPDATE [LOCK] SET iD = 'STN9'");
    s.txtPPaidAmount = 10.0;
    ASSERT_TRUE(cmdUpdPymt_Click(db(), given, s, st));
    EXPECT_EQ(text("SELECT iD FROM [LOCK]"), "");

    const auto trace = vb::ReadTextFile(OrderLogPath(given, QDate::currentDate()));
    ASSERT_TRUE(trace);
    EXPECT_TRUE(OrderLogPath(given, QDate::currentDate()).startsWith(given.traceFolder + "solog-STN9-"));
    EXPECT_TRUE(trace->contains("SaveSO(): current ticket saved with Ticket No: " + QString::number(ticket)));
    EXPECT_FALSE(QFile::exists(OrderLogPath(LoadedOrderSettings(), QDate::currentDate())));
}

TEST_P(SaveSOTestBoth, ClearTicketGivesBackWhatTheOrderBookedOrRefuses)
{
    struct Case {
        int status; // list position
        bool onRoad;
        const char* paid;
        double balance; // NEW01's balance after the clear
        const char* stock; // 6yd after the clear
    } cases[] = {
        {0, false, "", 0, "20/0/0"}, // ordered: nothing out
        {2, true, "46.00", 0, "20/0/0"}, // delivered on the road: the skip comes back
        {2, false, "246.00", 0, "20/0/0"},
        {4, false, "100.00", 0, "20/0/0"}, // collected: out and in again already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        db().Execute("UPDATE Types SET InYard = 20, OnRoad = 0, OffRoad = 0 WHERE [Desc] = '6yd'");
        db().Execute("UPDATE Customers SET Bal = 0 WHERE CuRef = 'NEW01'");
        OrderScreen s = newOrder();
        s.cboStatus = c.status;
        s.chkSOnRoad = c.onRoad;
        s.txtPPaidAmount = sales::AmountOf(c.paid);
        OrderState st;
        const int32_t ticket = save(s, st).ticket;
        QString refusal;
        ASSERT_TRUE(ClearTicket(db(), LoadedOrderSettings(), s, st, &refusal));
        EXPECT_EQ(refusal, "");
        EXPECT_DOUBLE_EQ(bal("NEW01"), c.balance);
        EXPECT_EQ(stock("6yd"), c.stock);
        // Retired once: a second clear gives nothing back again.
        EXPECT_FALSE(ClearTicket(db(), LoadedOrderSettings(), s, st, &refusal));
        EXPECT_EQ(refusal, QStringLiteral("Ticket %1 has already been cleared.").arg(ticket));
        EXPECT_DOUBLE_EQ(bal("NEW01"), c.balance);
        EXPECT_EQ(stock("6yd"), c.stock);
        // Saved again under the retired number, the row is an order once more.
        OrderScreen again = newOrder();
        again.txtBTicket = s.txtBTicket;
        OrderState againState;
        EXPECT_EQ(save(again, againState).ticket, ticket);
        EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {ticket}), " ");
        EXPECT_EQ(number("SELECT Active FROM So WHERE SoNo = ?", {ticket}), ticket);
        ASSERT_TRUE(ClearTicket(db(), LoadedOrderSettings(), again, againState));
    }

    // An invoiced order is refused: nothing given back, nothing written, the screen kept.
    OrderScreen s = newOrder();
    s.cboStatus = 2;
    OrderState st;
    db().Execute("UPDATE Customers SET Bal = 0 WHERE CuRef = 'NEW01'");
    const int32_t ticket = save(s, st).ticket;
    db().Execute("UPDATE So SET InvNo = 88 WHERE SoNo = ?", {ticket});
    const QString before = stock("6yd");
    const QString cleared = text("SELECT Cleared FROM So WHERE SoNo = ?", {ticket});
    const OrderScreen shown = s;
    QString refusal;
    EXPECT_FALSE(ClearTicket(db(), LoadedOrderSettings(), s, st, &refusal));
    EXPECT_EQ(refusal, QStringLiteral("Ticket %1 is on invoice 88 and can not be cleared.").arg(ticket));
    EXPECT_EQ(s, shown);
    EXPECT_DOUBLE_EQ(bal("NEW01"), 246);
    EXPECT_EQ(stock("6yd"), before);
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {ticket}), cleared);
    EXPECT_EQ(number("SELECT Active FROM So WHERE SoNo = ?", {ticket}), ticket);
}

TEST_P(SaveSOTestBoth, ASaveUnderARetiredTicketTakesThatTicketNotTheFirstRetired)
{
    OrderState st;
    OrderScreen a = newOrder();
    const int32_t first = save(a, st).ticket;
    OrderScreen b = newOrder();
    OrderState stB;
    const int32_t second = save(b, stB).ticket;
    ASSERT_TRUE(ClearTicket(db(), LoadedOrderSettings(), a, st));
    ASSERT_TRUE(ClearTicket(db(), LoadedOrderSettings(), b, stB));
    OrderScreen next = newOrder("NEXT1");
    next.txtBTicket = second;
    OrderState nextState;
    EXPECT_EQ(save(next, nextState).ticket, second);
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {second}), " ");
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = ?", {first}), "Y");
    // A new order without a number takes the lowest retired ticket.
    OrderScreen fresh = newOrder("NEXT1");
    OrderState freshState;
    EXPECT_EQ(save(fresh, freshState).ticket, first);
}

TEST_P(SaveSOTestBoth, PriceAndWasteLinesAsTheFormHoldsThem)
{
    db().Execute("INSERT INTO So (SoNo, Ty, CuRef, Active) VALUES (40, 'N', 'ACME01', 40)");
    for (int i = 1; i <= 3; ++i)
        db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net, VATCd, VATRate) VALUES (40, ?, 'X', 1, 'T9', 17.5)", {i});
    const long firstId = scalar("SELECT Min(id) FROM SOItems").toLong();
    OrderScreen s;
    OrderState st;
    s.txtBTicket = 40;
    ASSERT_TRUE(LoadOrder(db(), settings, s, st, 40).found);
    for (int i = 0; i < kPriceLines; ++i)
        s.priceLines[size_t(i)] = PriceLine();
    s.priceLines[1].code = "1";
    s.priceLines[1].desc = "Mattress disposal";
    s.priceLines[1].net = 25.00;
    s.priceLines[1].vat = 5.00;
    s.priceLines[3].code = "F"; // not a product code: no VAT code, whatever its row held
    s.priceLines[3].desc = "Other";
    s.priceLines[3].net = 10.00;
    s.priceLines[3].vat = 0.00;
    // Waste given on line 3 only, with a weight shown with its thousands separator.
    s.cboSW = {"", "", "170101"};
    s.wasteDesc = {"", "", "Concrete"};
    s.txtSW3Per = ShareOf("40");
    s.txtSW3Kg = WeightOf("1,500");
    s.txtSWasteWt = WeightOf("2,250");
    save(s, st);

    auto items = db().OpenRecordset("SELECT * FROM SOItems WHERE SoNo = 40 ORDER BY id");
    ASSERT_EQ(items->RecordCount(), 2);
    EXPECT_EQ((*items)["id"].toLong(), firstId); // the existing rows are reused first
    EXPECT_EQ((*items)["ItemNo"].toLong(), 2);
    EXPECT_EQ((*items)["VATCd"].toString(), refdata::gProdVATCd[0]);
    items->MoveNext();
    EXPECT_EQ((*items)["ItemNo"].toLong(), 4);
    EXPECT_EQ((*items)["Type"].toString(), "F");
    EXPECT_EQ((*items)["VATCd"].toString(), "");
    EXPECT_DOUBLE_EQ((*items)["VATRate"].toDouble(), 0);
    EXPECT_DOUBLE_EQ((*items)["VATAmt"].toDouble(), 0);

    auto waste = db().OpenRecordset("SELECT * FROM So_Waste WHERE SoNo = 40 ORDER BY LineNo");
    ASSERT_EQ(waste->RecordCount(), 2);
    EXPECT_EQ((*waste)["Code"].toString(), "");
    EXPECT_EQ((*waste)["Wt"].toLong(), 2250);
    EXPECT_TRUE((*waste)["Per"].isNull());
    waste->MoveNext();
    EXPECT_EQ((*waste)["LineNo"].toLong(), 2);
    EXPECT_EQ((*waste)["Code"].toString(), "170101");
    EXPECT_EQ((*waste)["Desc"].toString(), "Concrete");
    EXPECT_DOUBLE_EQ((*waste)["Per"].toDouble(), 40);
    EXPECT_EQ((*waste)["Wt"].toLong(), 1500);

    // No waste at all: the lines go.
    s.cboSW = {"", " ", ""};
    s.txtSWasteWt = s.txtSW2Kg = s.txtSW3Kg = {};
    save(s, st);
    EXPECT_EQ(count("So_Waste", "SoNo = 40"), 0);
}

// A price line is stored under the code pricing read it by (trimmed, upper case), with that
// product's VAT code and rate; a code of blanks is a line not in use.
TEST_P(SaveSOTestBoth, APriceLineIsStoredUnderTheCodeItIsPricedBy)
{
    OrderSettings priced = settings;
    const refdata::ProductSlot skip = {"6 Yard Skip", "T1", 150.0, 5.0, 31.0};
    const refdata::ProductSlot permit = {"Road permit", "T0", 25.0, 0.0, 0.0};
    priced.products[size_t(refdata::ProductSlotOf("S"))] = skip;
    priced.products[size_t(refdata::ProductSlotOf("O"))] = permit;
    ASSERT_GT(refdata::VATRateOf("T1"), 0);
    struct Case {
        const char* typed;
        const char* stored; // null: no line stored
        const refdata::ProductSlot* product;
    };
    const Case cases[] = {
        {"S", "S", &skip},       {" S ", "S", &skip},     {"s", "S", &skip},  {"S ", "S", &skip},
        {" o", "O", &permit},    {"F", "F", nullptr}, // no product: no VAT code of its own
        {"  ", nullptr, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OrderScreen s = newOrder(QStringLiteral("NEW%1").arg(++n));
        s.priceLines = {};
        s.priceLines[1].code = c.typed;
        cboPCd_Change(priced, s, 1);
        EXPECT_EQ(s.priceLines[1].desc, c.product ? c.product->desc : QString());
        OrderState st;
        const int32_t ticket = SaveSO(db(), priced, s, st).ticket;
        ASSERT_GT(ticket, 0);
        auto items = db().OpenRecordset("SELECT * FROM SOItems WHERE SoNo = ?", {ticket});
        if (!c.stored) {
            EXPECT_TRUE(items->Eof());
            continue;
        }
        ASSERT_EQ(items->RecordCount(), 1);
        EXPECT_EQ((*items)["ItemNo"].toLong(), 2);
        EXPECT_EQ((*items)["Type"].toString(), c.stored);
        EXPECT_EQ((*items)["VATCd"].toString(), c.product ? c.product->vatCd : QString());
        EXPECT_DOUBLE_EQ((*items)["VATRate"].toDouble(), c.product ? refdata::VATRateOf(c.product->vatCd) : 0.0);
        EXPECT_DOUBLE_EQ((*items)["Net"].toDouble(), c.product ? c.product->net + c.product->extra : 0.0);
    }
}

// The exchanged ticket is the whole number its box shows: "1,234" is ticket 1234, stored so and
// its delivery address copied, never ticket 1. Text that names no ticket ("1,2" read as 12,
// "1 OR 1=1" as 1) copies nothing and is refused by the save, storing nothing.
TEST_P(SaveSOTestBoth, TheExchangedTicketIsTheWholeNumberTyped)
{
    db().Execute("INSERT INTO So (SoNo, CuRef, DName, DPc, DA2Z, DAdr, Active) VALUES (1, 'ACME01', 'First Co', 'NB1 1AA', 'P1', '1 First St', 1)");
    db().Execute("INSERT INTO So (SoNo, CuRef, DName, DPc, DA2Z, DAdr, Active) VALUES (1234, 'ACME01', 'Site Co', 'NB2 2BB', 'P2', '9 Site Rd', 1234)");
    db().Execute("INSERT INTO So (SoNo, CuRef, DName, DPc, DA2Z, DAdr, Active) VALUES (12, 'ACME01', 'Twelve Co', 'NB3 3CC', 'P3', '12 Row', 12)");
    struct Case {
        const char* typed;
        int32_t ticket; // the exchanged ticket read; -1 for text that names none, which the save refuses
        const char* company; // copied from it ("" when none is)
    };
    const Case cases[] = {
        {"1,234", 1234, "Site Co"}, {" 1,234 ", 1234, "Site Co"}, {"1234", 1234, "Site Co"}, {"1", 1, "First Co"},
        {"", 0, ""},                {"none", -1, ""},             {"1,2", -1, ""},         {"1 OR 1=1", -1, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OrderScreen s = newOrder(QStringLiteral("NEW%1").arg(++n));
        s.txtBExchSO = c.typed;
        EXPECT_EQ(CopyExchangeAddress(db(), settings, s), c.ticket > 0);
        EXPECT_EQ(s.txtDCompany, c.company);
        OrderState st;
        if (c.ticket < 0) {
            const QStringList before = values("SELECT * FROM So ORDER BY SoNo");
            EXPECT_THROW(SaveSO(db(), settings, s, st), core::Refused);
            EXPECT_EQ(values("SELECT * FROM So ORDER BY SoNo"), before);
            continue;
        }
        EXPECT_EQ(TicketNumberOf(c.typed), c.ticket);
        const int32_t ticket = save(s, st).ticket;
        EXPECT_EQ(scalar("SELECT Exch FROM So WHERE SoNo = ?", {ticket}).toLong(), c.ticket);
    }
}

TEST_P(SaveSOTestBoth, PreviousAddressIsKeptPerCustomer)
{
    // Another customer's row with the same first line does not stand for this customer's.
    db().Execute("INSERT INTO PrevAddr (CuRef, AddressLn1) VALUES ('ACME01', '4 MILL ROW')");
    OrderScreen s = newOrder("NEW01");
    OrderState st;
    save(s, st);
    EXPECT_EQ(count("PrevAddr", "CuRef = 'NEW01'"), 1);
    save(s, st);
    EXPECT_EQ(count("PrevAddr", "CuRef = 'NEW01'"), 1);

    // The delivery address of its own, an apostrophe in it.
    s.chkBIsDelAdr = true;
    s.txtDAddress1 = "St John's Yard";
    s.txtDAddress3 = "Westfield";
    s.txtDContactName = "Site Office";
    save(s, st);
    EXPECT_EQ(count("PrevAddr", "CuRef = 'NEW01'"), 2);
    EXPECT_EQ(text("SELECT Contact FROM PrevAddr WHERE AddressLn1 = ?", {"St John's Yard"}), "Site Office");
    EXPECT_EQ(text("SELECT DAdr FROM So"), "St John's Yard, Westfield");
}

TEST_P(SaveSOTestBoth, HouseOrdersAndCustomersSavedWhenTheyShouldBe)
{
    // An existing order of another customer whose row has gone: the save adds the row again.
    db().Execute("INSERT INTO So (SoNo, CuRef, Active) VALUES (60, 'GONE1', 60)");
    OrderScreen s = newOrder("GONE1");
    s.txtBTicket = 60;
    OrderState st;
    st.mbNewOrder = false;
    st.msLoadedStamp = core::OrderStamp(db(), 60); // as loading the order leaves it
    save(s, st);
    EXPECT_EQ(count("Customers", "CuRef = 'GONE1'"), 1);

    // An existing order for the house customer leaves its row alone; its balance still moves.
    db().Execute("INSERT INTO So (SoNo, CuRef, Active) VALUES (61, 'HOUSE', 61)");
    OrderScreen h = newOrder("HOUSE");
    h.txtBTicket = 61;
    h.txtBContactName = "Walk-in";
    OrderState hs;
    hs.mbNewOrder = false;
    hs.msLoadedStamp = core::OrderStamp(db(), 61);
    save(h, hs);
    EXPECT_EQ(text("SELECT BName FROM Customers WHERE CuRef = 'HOUSE'"), "Cash Sales");
    EXPECT_DOUBLE_EQ(bal("HOUSE"), 246);
    EXPECT_EQ(number("SELECT LastSO FROM Customers WHERE CuRef = 'HOUSE'"), 61);
}

TEST_P(SaveSOTestBoth, AFailedSaveWritesNothingAndFreesTheLock)
{
    db().Execute("INSERT INTO So (SoNo, Cleared, Active) VALUES (3, 'Y', 0)");
    OrderScreen s = newOrder("FAIL1");
    s.cboStatus = 2;
    s.txtPPaidDt = sales::DateOf("01/01/2026 and more"); // longer than the column holds: the row is refused
    OrderState st;
    const OrderScreen before = s;
    const QString stockBefore = stock("6yd");
    EXPECT_THROW(SaveSO(db(), LoadedOrderSettings(), s, st), std::exception);
    EXPECT_EQ(text("SELECT iD FROM [LOCK]"), "");
    EXPECT_EQ(count("Customers", "CuRef = 'FAIL1'"), 0);
    EXPECT_EQ(count("AddrHist"), 0);
    EXPECT_EQ(count("PrevAddr"), 0);
    EXPECT_EQ(text("SELECT Cleared FROM So WHERE SoNo = 3"), "Y");
    EXPECT_EQ(count("So"), 1);
    EXPECT_EQ(stock("6yd"), stockBefore);
    EXPECT_EQ(s.txtBTicket, before.txtBTicket);
    EXPECT_TRUE(st.mbNewOrder);

    // The same order, put right, saves.
    s.txtPPaidDt = sales::DateOf("01/01/2026");
    EXPECT_EQ(save(s, st).ticket, 3);
}

TEST_P(SaveSOTestBoth, PriceLinesWithoutATicketAreRefusedWithoutABox)
{
    // Inside the save's transaction no box may wait for a click: the refusal is thrown, for the
    // form's error boundary to show once the transaction is undone.
    ui::ScriptedModals boxes; // no box is expected
    OrderScreen s = newOrder("NOTICKET");
    s.priceLines[0].code = "S";
    s.priceLines[0].net = 100.00;
    for (const int32_t ticket : {0, -4}) {
        s.txtBTicket = ticket;
        try {
            SaveSOItems(db(), LoadedOrderSettings(), s);
            ADD_FAILURE() << ticket << ": no refusal";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Ticket Number not Set - this should NOT happen. Please report this to support.");
        }
    }
    EXPECT_EQ(count("SOItems"), 0);
    EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
}

TEST_P(SaveSOTestBoth, TraceLinesOfASave)
{
    gSOLogging = true;
    OrderScreen s = newOrder();
    OrderState st;
    const int32_t ticket = save(s, st).ticket;
    auto file = vb::ReadTextFile(OrderLogPath(LoadedOrderSettings(), QDate::currentDate()));
    ASSERT_TRUE(file);
    QStringList messages;
    for (const QString& line : file->split('\n', Qt::SkipEmptyParts))
        messages << line.mid(16); // after "dd/MM hh:mm:ss: "
    const QStringList want = {
        "SaveSO(): saving customer details ... calling savecust()",
        QStringLiteral("SaveSO(): executed, SELECT * FROM SO WHERE SoNo=0 ORDER BY SoNo, returned 0 record(s)"),
        "SaveSO(): new sales order ....",
        "SaveSO(): executed, SELECT TOP 1 * FROM So WHERE Active = 0 AND Cleared='Y', returned 0 record(s) - checking for any cleared records",
        "SaveSO(): creating a new record ....",
        "SaveSO(): calling gatherso",
        QStringLiteral("SaveSO(): current ticket saved with Ticket No: %1").arg(ticket),
        "SaveSO(): now save the items for this ticket ....",
        QStringLiteral("SaveSOItems():  executed, SELECT * FROM SOItems WHERE SONO = %1, returned 0 record(s)").arg(ticket),
        "SaveSOItems():  creating a new record, item 1 ...",
    };
    ASSERT_GE(messages.size(), want.size() + 2);
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(messages[i], want[i]) << i;
    EXPECT_TRUE(messages[want.size()].startsWith("SaveSOItems(): item 1 saved with id: "));
    EXPECT_EQ(messages.last(), QString(45, '-'));
}

} // namespace

// Saved as stored, an order keeps its time stamp and its customer the customer's: other
// stations' lists take a stamp that moves for an order changed. A change stamps them both.
TEST_P(SaveSOTestBoth, SavedAsStoredTheOrderAndItsCustomerKeepTheirStamps)
{
    OrderScreen s = newOrder("STAMP1");
    OrderState st;
    const int32_t ticket = save(s, st).ticket;
    ASSERT_GT(ticket, 0);
    const QString upd = QStringLiteral("01/01/2020 10:00");
    db().Execute("UPDATE Customers SET Upd = ? WHERE CuRef = 'STAMP1'", {upd});
    auto updated = [&] { return scalar("SELECT Updated FROM So WHERE SoNo = ?", {ticket}); };
    ASSERT_TRUE(updated().isNull());

    struct Step {
        const char* what;
        std::function<void(OrderScreen&)> edit;
        bool stamped;
    };
    const Step steps[] = {
        {"loaded and saved unchanged", [](OrderScreen&) {}, false},
        {"a waste weight changed", [](OrderScreen& o) { o.txtSWasteWt = WeightOf("1,200"); }, true},
        {"the customer's telephone changed", [](OrderScreen& o) { o.txtBTelephone = "01632 960999"; }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        db().Execute("UPDATE So SET Updated = NULL WHERE SoNo = ?", {ticket});
        OrderScreen o;
        OrderState ost;
        o.txtBTicket = ticket;
        ASSERT_TRUE(LoadOrder(db(), settings, o, ost, ticket).found);
        step.edit(o);
        save(o, ost);
        EXPECT_EQ(!updated().isNull(), step.stamped);
        // The customer's row changes only with its details.
        const bool customerChanged = QString(step.what).contains("customer");
        EXPECT_EQ(text("SELECT Upd FROM Customers WHERE CuRef = 'STAMP1'") != upd, customerChanged);
    }
}
