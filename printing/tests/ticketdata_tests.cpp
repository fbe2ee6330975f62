// The ticket data of a sales order and of a weighbridge ticket, kept per station.
#include "printing/ticketdata.h"
#include "core/formhelpers.h"
#include "printing/printdb.h"
#include "printing_fixture.h"
#include "ui/scripted.h"

using namespace printing;

// Adds a reader of the compiled rows, seen from the misc database the way a merge reads them.
class TicketDataTest : public PrintingTest {
protected:
    // Opens its own connection to the misc database on every call and closes the recordset and the
    // database before returning. Rows are taken through TicketDataSql, so only the given station's
    // rows come back, in Ln order, with every field copied by name.
    std::vector<db::RowValues> rows(const QString& station = QStringLiteral("STN1"))
    {
        auto misc = db::Database::Open(co->miscPath());
        std::vector<db::RowValues> out;
        auto rs = misc->OpenRecordset(TicketDataSql(), {station});
        for (; !rs->Eof(); rs->MoveNext()) {
            db::RowValues r;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                r.Append(rs->Fields()[i].Name(), rs->Fields()[i].Value());
            out.push_back(r);
        }
        rs->Close();
        misc->Close();
        return out;
    }
};

// On a company on a server the ticket data is in its database, each station's rows apart.
using TicketDataBoth = testsupport::OnBothBackends<TicketDataTest>;
CV_BOTH_BACKENDS(TicketDataBoth);

// The fixture's order already has two price lines, the first worth 205 net. The added line brings
// the order to three rows, and its 0.1 net and 0.02 VAT lift the totals to 230.1 and 46.02.
TEST_P(TicketDataBoth, AnOrderGivesOneRowPerPriceLine)
{
    const int32_t ticket = saveOrder();
    db().Execute(QStringLiteral("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (?, 3, 'F', 'Wait', 0.1, 0.02)"),
                 {ticket});
    // A second waste line must not change SOW_: SOW_Code stays the fixture's 170904.
    db().Execute(QStringLiteral("INSERT INTO SO_Waste (SoNo, LineNo, Code, [Desc]) VALUES (?, 2, '170101', 'Concrete')"), {ticket});
    EXPECT_TRUE(CompileSOTicket(place(), ticket));
    const auto r = rows();
    ASSERT_EQ(r.size(), 3u);
    // Values every row must repeat. Yes/No come from boolean columns, and SO_BPcFind is empty
    // because Find columns are never copied.
    const char* const same[][2] = {
        {"CO_Company", "Demo Skip Hire Ltd"},
        {"CU_CuRef", "PRT01"},
        {"CU_BName", "Other Builders"},
        {"CU_Account", "No"},
        {"LO_Reg", "WX19 KLM"},
        {"LO_OffRoad", "No"},
        {"LO2_Reg", "YK68 PTR"},
        {"PT_Desc", "Cash"},
        {"SO_SoNo", "1"},
        {"SO_Paid", "Yes"},
        {"SO_OnRoad", "No"},
        {"SO_DContact", "Site Office"},
        {"SOW_Code", "170904"},
        {"TY_Desc", "6yd"},
        {"SO_OrderNet", "230.1"},
        {"SO_OrderVAT", "46.02"},
        {"SO_OrderTotal", "276.12"},
        {"SO_BPcFind", ""},
    };
    for (const auto& row : r)
        for (const auto& s : same)
            EXPECT_EQ(row.Text(QString::fromLatin1(s[0])), QString::fromLatin1(s[1])) << s[0];
    // Ln counts 1, 2, 3 in ItemNo order, and every row carries STN1.
    const char* const lines[] = {"6 Yard Builders Skip", "Mattress disposal", "Wait"};
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].Text(QStringLiteral("SOI_Description")), QString::fromLatin1(lines[i]));
        EXPECT_EQ(r[i][QStringLiteral("Ln")].toLong(), long(i + 1));
        EXPECT_EQ(r[i].Text(QStringLiteral("Stn")), QStringLiteral("STN1"));
    }
    EXPECT_EQ(r[0][QStringLiteral("SOI_Net")].toDouble(), 205.0);
}

// Each case's totals are summed in pence. For "pennies", 0.1 and 0.2 as doubles would not add to
// exactly 0.3, but 10 + 20 pence give "0.3". A credit keeps its sign: -12.5 and -2.5 give -15.
TEST_P(TicketDataBoth, TotalsAreExactAndAlwaysWritten)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> lines;
        const char* net;
        const char* vat;
        const char* total;
    };
    const Case cases[] = {
        {"100 and 50", {{100, 20}, {50, 10}}, "150", "30", "180"},
        {"a million and a penny", {{1000000.01, 0}}, "1000000.01", "0", "1000000.01"},
        {"pennies", {{0.1, 0.02}, {0.2, 0.04}}, "0.3", "0.06", "0.36"},
        {"zero", {{0, 0}}, "0", "0", "0"},
        {"a credit", {{-12.5, -2.5}}, "-12.5", "-2.5", "-15"},
    };
    const int32_t ticket = saveOrder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's lines so that each case counts only its own.
        db().Execute(QStringLiteral("DELETE * FROM SOItems WHERE SoNo = ?"), {ticket});
        int n = 1;
        for (const auto& [net, vat] : c.lines)
            db().Execute(QStringLiteral("INSERT INTO SOItems (SoNo, ItemNo, [Type], Description, Net, VATAmt) VALUES (?, ?, 'S', 'x', ?, ?)"),
                         {ticket, n++, net, vat});
        EXPECT_TRUE(CompileSOTicket(place(), ticket));
        const auto r = rows();
        ASSERT_EQ(r.size(), c.lines.size());
        EXPECT_EQ(r.back().Text(QStringLiteral("SO_OrderNet")), QString::fromLatin1(c.net));
        EXPECT_EQ(r.back().Text(QStringLiteral("SO_OrderVAT")), QString::fromLatin1(c.vat));
        EXPECT_EQ(r.back().Text(QStringLiteral("SO_OrderTotal")), QString::fromLatin1(c.total));
        // Where a template asks for money, a zero total prints as 0.00.
        EXPECT_EQ(mergeLines({QStringLiteral(".LM 0"), QStringLiteral(".TM 0"), QStringLiteral("«SOOrderTotal:M.4»")}, ticket),
                  vb::Format(vb::Val(QString::fromLatin1(c.total)), QStringLiteral("#0.00")).rightJustified(4));
    }
    // No price lines, or no order: no rows.
    db().Execute(QStringLiteral("DELETE * FROM SOItems WHERE SoNo = ?"), {ticket});
    // The compile still succeeds. The previous case's rows are gone because prepare deletes the
    // station's rows before the fill finds no lines.
    EXPECT_TRUE(CompileSOTicket(place(), ticket));
    EXPECT_TRUE(rows().empty());
}

// The fixture's partner ACME01 exists both as a supplier and as a customer, so reading the wrong
// table shows up in the name.
TEST_P(TicketDataBoth, AWeighbridgeTicketReadsItsOwnPartner)
{
    const int32_t tip = saveTipTicket();
    EXPECT_TRUE(CompileTipTicket(place(), tip));
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    // A supplier's ticket: the supplier, never the customer with the same reference.
    EXPECT_EQ(r[0].Text(QStringLiteral("CU_CuRef")), QStringLiteral("ACME01"));
    EXPECT_EQ(r[0].Text(QStringLiteral("CU_BName")), QStringLiteral("Acme Metals Recycling"));
    EXPECT_EQ(r[0].Text(QStringLiteral("CU_BContact")), QStringLiteral("Dan Steel"));
    // No supplier column is renamed to Account, so CU_Account stays empty. TI_RegFind is empty
    // because Find columns are skipped.
    EXPECT_EQ(r[0].Text(QStringLiteral("CU_Account")), QString());
    EXPECT_EQ(r[0].Text(QStringLiteral("TI_ID")), QString::number(tip));
    EXPECT_EQ(r[0].Text(QStringLiteral("TI_RegFind")), QString());
    EXPECT_EQ(r[0].Text(QStringLiteral("CO_Company")), QStringLiteral("Demo Skip Hire Ltd"));

    // A customer's ticket with that reference reads the customer.
    db().Execute(QStringLiteral("UPDATE Tipping SET PType = 'C' WHERE ID = ?"), {tip});
    EXPECT_TRUE(CompileTipTicket(place(), tip));
    r = rows();
    EXPECT_EQ(r[0].Text(QStringLiteral("CU_BName")), QStringLiteral("Acme Building Services Ltd"));
    EXPECT_EQ(r[0].Text(QStringLiteral("CU_Account")), QStringLiteral("Yes"));

    struct Case {
        const char* haz;
        const char* units;
        const char* tiHaz;
        const char* tiUnits;
    };
    // Translation matches case exactly: lower-case "y" gives no HAZARDOUS and "k" gives CuYd. Any
    // Units other than "K", empty included, gives CuYd.
    const Case cases[] = {
        {"Y", "K", "HAZARDOUS", "Kg"},
        {"N", "Y", "", "CuYd"},
        {"y", "k", "", "CuYd"},
        {"", "", "", "CuYd"},
    };
    for (const Case& c : cases) {
        db().Execute(QStringLiteral("UPDATE Tipping SET Haz = ?, Units = ? WHERE ID = ?"),
                     {QString::fromLatin1(c.haz), QString::fromLatin1(c.units), tip});
        EXPECT_TRUE(CompileTipTicket(place(), tip));
        r = rows();
        EXPECT_EQ(r[0].Text(QStringLiteral("TI_Haz")), QString::fromLatin1(c.tiHaz)) << c.haz;
        EXPECT_EQ(r[0].Text(QStringLiteral("TI_Units")), QString::fromLatin1(c.tiUnits)) << c.units;
    }
}

// Three compiles under three station IDs share one table. The fixture order gives two rows and the
// tip ticket one.
TEST_P(TicketDataBoth, StationsKeepTheirOwnRows)
{
    const int32_t first = saveOrder();
    const int32_t second = saveOrder();
    const int32_t tip = saveTipTicket();
    // Two stations compiling one after the other, in between each other's compile and merge.
    core::gStationID = QStringLiteral("STN1");
    EXPECT_TRUE(CompileSOTicket(place(), first));
    core::gStationID = QStringLiteral("STN2");
    EXPECT_TRUE(CompileSOTicket(place(), second));
    core::gStationID = QStringLiteral("STN3");
    EXPECT_TRUE(CompileTipTicket(place(), tip));
    EXPECT_EQ(rows(QStringLiteral("STN1")).size(), 2u);
    for (const auto& r : rows(QStringLiteral("STN1")))
        EXPECT_EQ(r.Text(QStringLiteral("SO_SoNo")), QString::number(first));
    for (const auto& r : rows(QStringLiteral("STN2")))
        EXPECT_EQ(r.Text(QStringLiteral("SO_SoNo")), QString::number(second));
    ASSERT_EQ(rows(QStringLiteral("STN3")).size(), 1u);
    // A station's second compile replaces only its own rows.
    core::gStationID = QStringLiteral("STN1");
    // STN1 recompiles with the one-row tip ticket, so its two order rows become one while STN2
    // keeps its two.
    EXPECT_TRUE(CompileTipTicket(place(), tip));
    EXPECT_EQ(rows(QStringLiteral("STN1")).size(), 1u);
    EXPECT_EQ(rows(QStringLiteral("STN2")).size(), 2u);
}

// A table without Stn and Ln, holding a stray row 99, is dropped and made again from
// str_ticketdata. Only the order's two rows remain.
TEST_P(TicketDataBoth, ATicketDataTableWithoutStationsIsMadeAgain)
{
    const int32_t ticket = saveOrder();
    {
        auto misc = db::Database::Open(co->miscPath());
        misc->Execute(QStringLiteral("CREATE TABLE tmp_ticketdata (SO_SoNo LONG)"));
        misc->Execute(QStringLiteral("INSERT INTO tmp_ticketdata (SO_SoNo) VALUES (99)"));
        misc->Close();
    }
    EXPECT_TRUE(CompileSOTicket(place(), ticket));
    const auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Text(QStringLiteral("SO_SoNo")), QString::number(ticket));
    EXPECT_EQ(r[0].Text(QStringLiteral("CU_CuRef")), QStringLiteral("PRT01"));
}

// With str_ticketdata deleted and no tmp_ticketdata present, each compile must return false, show
// no box and create no table.
TEST_P(TicketDataBoth, WithoutEitherTableNothingIsCompiledAndTheCallerTellsIt)
{
    const int32_t ticket = saveOrder();
    const int32_t tip = saveTipTicket();
    {
        auto misc = db::Database::Open(co->miscPath());
        misc->TableDefs().Delete(QStringLiteral("str_ticketdata"));
        misc->Close();
    }
    const struct {
        const char* routine;
        std::function<bool()> compile;
    } cases[] = {
        {"CompileSOTicket", [&] { return CompileSOTicket(place(), ticket); }},
        {"CompileTipTicket", [&] { return CompileTipTicket(place(), tip); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        // With no expected boxes, any box the compile opens makes ok() fail.
        ui::ScriptedModals none; // the routine opens no box
        EXPECT_FALSE(c.compile());
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        auto misc = db::Database::Open(co->miscPath());
        EXPECT_FALSE(misc->TableDefs().Find(QStringLiteral("tmp_ticketdata")));
        misc->Close();
    }
    // What its callers tell.
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("Error: Compilation of data failed. Please contact your system administrator."), ui::vbOK,
                     QStringLiteral("Corvane"), ui::vbCritical);
    core::Tell(CompileFailed());
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}
