// The two runs by delivery address: account customers with their lines in delivery order, and
// chosen orders invoiced per customer and delivery postcode, re-invoicing included: their rows,
// logs, dummy numbers, refusals, and all-or-nothing runs, also from two stations at once.
#include "core/settings.h"
#include "core/text.h"
#include "inv_fixture.h"
#include "invoicing/bydelivery.h"
#include "invoicing/runform.h"
#include "refdata/totals.h"
#include "db/transaction.h"
#include "testsupport/backends.h"
#include "testsupport/vmsteps.h"

#include <QFile>
#include <QProcess>

using namespace invtest;
using invoicing::GeneratorKind;
using vb::Variant;

namespace {

const QString kCols = QStringLiteral("  Ref       InvNo Itm   Ticket    Date    Details                   Amount Delivery Address")
    + QString(20, QLatin1Char(' '));

// A line of the chosen-orders log: every field on every line.
QString SiteLine(const QString& ref, int inv, int item, int ticket, const QString& date, const QString& details, const QString& amount,
                 const QString& address)
{
    return " " + core::PadRight(ref, 10) + " " + core::PadLeft(QString::number(inv), 6) + " " + core::PadLeft(QString::number(item), 3)
        + core::PadLeft(QString::number(ticket), 9) + " " + date + " " + core::PadRight(details, 20) + "  " + core::PadLeft(amount, 10)
        + " " + address;
}

class ByDelivery : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        core::SetOpt("#Global", "CustomLabel", "PO: ");
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", Variant("ACME-S"));
        customer("BETA", true, "Beta Builders", "Unit 2, Mill Lane", "NB2 3CD", Variant(""));
        customer("CASH", false, "Cash", "3 Lane, Town", "NB3 3BB", Variant(""));
    }

    int siteOrder(NewOrder o, const QString& dPc)
    {
        const int soNo = order(o);
        db().Execute("UPDATE So SET DPc = ? WHERE SoNo = ?", {dPc, Variant(soNo)});
        return soNo;
    }

    invoicing::RunResult sites(const std::vector<int32_t>& orders, bool dummy = false, bool reinvoice = false,
                               const QString& invDate = "31/03/2026", const invoicing::Progress& progress = {})
    {
        invoicing::RunParams p;
        p.from = "01/03/2026";
        p.to = "31/03/2026";
        p.invoiceDate = invDate;
        p.orders = orders;
        p.dummy = dummy;
        p.reinvoice = reinvoice;
        p.now = RunTime();
        return invoicing::Generate(invoicing::ProgramPlace(), GeneratorKind::DeliverySites, p, progress);
    }

    QStringList headers()
    {
        return rows("SELECT InvoiceNumber, InvoiceDate, Address1, Address2, Address3, Address4, Address5, PostCode, ACRef, SageACRef, "
                    "CompLink, Custom, Status FROM Inv_Hdr ORDER BY InvoiceNumber");
    }
    QStringList lines()
    {
        return rows("SELECT InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT, Custom, OldInvNo FROM Inv_Items "
                    "ORDER BY InvoiceNumber, ItemNo");
    }
    QStringList marks() { return rows("SELECT SoNo, InvNo, InvDate, OldInvNo, OldInvDate FROM So ORDER BY SoNo"); }
};

// ---- Account invoices with their lines in delivery order ---------------------------------------

using ByDeliveryBoth = testsupport::OnBothBackends<ByDelivery>;
CV_BOTH_BACKENDS(ByDeliveryBoth);

TEST_P(ByDeliveryBoth, AccountInvoicesFollowTheDeliveryPostcodeAndAddress)
{
    siteOrder({"ACME", "10/03/2026", "", {{"Skip A", 100.0, 20.0}}, "far end"}, "ZZ9 9ZZ");
    siteOrder({"ACME", "11/03/2026", "", {{"Skip B", 50.0, 10.0}, {"Tonnage", 5.0, 1.0}}, "2 mill lane"}, "AB1 2CD");
    siteOrder({"ACME", "12/03/2026", "", {{"Skip C", 30.0, 6.0}}, "1 mill lane"}, "AB1 2CD");
    siteOrder({"BETA", "13/03/2026", "", {{"Grab", 70.0, 14.0}}, "yard"}, "NB2 3CD");
    siteOrder({"CASH", "13/03/2026", "", {{"Cash", 10.0, 2.0}}}, "NB3 3BB");

    const auto r = run(GeneratorKind::AccountByDelivery, "01/03/2026", "31/03/2026");
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(rows("SELECT InvoiceNumber, ItemNo, SoNo, Skip, Address FROM Inv_Items ORDER BY InvoiceNumber, ItemNo"),
              QStringList({"1|1|3|Skip C|1 Mill Lane", "1|2|2|Skip B|2 Mill Lane", "1|3|2||Tonnage", "1|4|1|Skip A|Far End",
                           "2|1|4|Grab|Yard"}));
    // Marked with the day of the run; the customer not on account is left.
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate FROM So ORDER BY SoNo"),
              QStringList({"1|1|07/04/2026", "2|1|07/04/2026", "3|1|07/04/2026", "4|2|07/04/2026", "5|0|<null>"}));
    EXPECT_EQ(rows("SELECT ACRef, SageACRef, Address1, PostCode FROM Inv_Hdr ORDER BY InvoiceNumber"),
              QStringList({"ACME|ACME-S|Acme Ltd|NB1 1AA", "BETA|BETA|Beta Builders|NB2 3CD"}));
    const QString head = "\n" + QString(111, '=') + "\nTue 07/04/2026 10:15:30\nCredit Accounts, From: 01/03/2026, To: 31/03/2026, "
                                                    "Inv Date: 31/03/2026\n"
        + kCols + "\n" + QString(111, '-') + "\n";
    EXPECT_TRUE(r.log.join("\n").startsWith(head)) << r.log.join("\n").toStdString();
    EXPECT_EQ(r.log.mid(6, 4), QStringList({
                                   " ACME            1   1        3 12/03/2026 Skip C                     36.00 1 Mill Lane",
                                   "                    2        2 11/03/2026 Skip B                     60.00 2 Mill Lane",
                                   "                    3                     Tonnage                     6.00",
                                   "                    4        1 10/03/2026 Skip A                    120.00 Far End",
                               }));
    EXPECT_EQ(r.log.last(), core::PadLeft("Generated 2 Invoices, Grand Total: 306.00", 74));

    // Run again: nothing left; a dummy run says so too, and a non-account customer finds nothing.
    for (bool dummy : {false, true}) {
        const auto again = run(GeneratorKind::AccountByDelivery, "01/03/2026", "31/03/2026", dummy);
        EXPECT_TRUE(again.ran);
        EXPECT_EQ(again.log.mid(4), QStringList({(dummy ? "Dummy Run: " : "") + QString("Nothing to Invoice !"), QString(111, '-')}));
    }
    db().Execute("UPDATE So SET InvNo = 0 WHERE SoNo = 5");
    EXPECT_TRUE(run(GeneratorKind::AccountByDelivery, "01/03/2026", "31/03/2026", false, "CASH").invoices.empty());
    // Without a period nothing runs at all.
    EXPECT_FALSE(run(GeneratorKind::AccountByDelivery, "", "31/03/2026").ran);
}

// ---- Chosen orders, one invoice per customer and delivery postcode -----------------------------

class Sites : public ByDelivery {
protected:
    void SetUp() override
    {
        ByDelivery::SetUp();
        NewOrder o1{"ACME", "05/03/2026", "", {{"Skip hire 8yd", 150.0, 30.0}, {"Tonnage", 40.0, 8.0}}, "2 mill lane", "PO77"};
        o1.bAdr = "12 station road,northbridge";
        o1.bPc = "NB1 2AB";
        siteOrder(o1, "AB1 2CD"); // 1
        NewOrder o2{"ACME", "06/03/2026", "", {{"Skip hire 6yd", 120.0, Variant::null()}}, "2 Mill Lane"};
        o2.bAdr = "somewhere else";
        siteOrder(o2, "ab1 2cd"); // 2: the same site, written otherwise
        siteOrder({"ACME", "07/03/2026", "", {{"Wait", 15.0, 3.0}}, "9 far end"}, "ZZ9 9ZZ"); // 3
        NewOrder o4{"BETA", "08/03/2026", "", {{"Grab hire", 70.0, 14.0}}, "unit 2"};
        o4.bAdr = "unit 2,mill lane,a,b,c,d,e";
        siteOrder(o4, "NB2 3CD"); // 4
        siteOrder({"BETA", "09/03/2026", "", {}}, "NB2 3CD"); // 5: no price lines
        siteOrder({"CASH", "10/03/2026", "", {{"Cash", 10.0, 2.0}}}, "NB3 3BB"); // 6: not on account
        siteOrder({"ACME", "20/04/2026", "", {{"Later", 1.0, 0.0}}}, "AB1 2CD"); // 7: after the period
        siteOrder({"ACME", "11/03/2026", "", {{"Gone", 0.0, 0.0}}}, "AB1 2CD"); // 8: not live
        db().Execute("UPDATE So SET Active = 0 WHERE SoNo = 8");
        siteOrder({"BETA", "12/03/2026", "", {{"Nothing", 0.0, 0.0}}, "", "", true}, "NB2 3CD"); // 9: paid, worth 0
    }
};

using SitesBoth = testsupport::OnBothBackends<Sites>;
CV_BOTH_BACKENDS(SitesBoth);

TEST_P(SitesBoth, TheListAndItsSetting)
{
    invoicing::DeliveryListParams p;
    p.from = "01/03/2026";
    p.to = "31/03/2026";
    db().Execute("UPDATE So SET InvNo = 12 WHERE SoNo = 3");
    const auto list = invoicing::ListOrdersForDelivery(*core::gDB, p);
    QStringList shown;
    for (const auto& o : list)
        shown << QString("%1|%2|%3|%4|%5|%6|%7|%8").arg(o.soNo).arg(o.date, o.cuRef, o.dPc, o.dAdr).arg(int(o.paid)).arg(o.value).arg(int(o.invoiced));
    EXPECT_EQ(shown, QStringList({"1|05/03/2026|ACME|AB1 2CD|2 mill lane|0|228|0", "2|06/03/2026|ACME|ab1 2cd|2 Mill Lane|0|120|0",
                                  "3|07/03/2026|ACME|ZZ9 9ZZ|9 far end|0|18|1", "5|09/03/2026|BETA|NB2 3CD||0|0|0",
                                  "9|12/03/2026|BETA|NB2 3CD||1|0|0", "4|08/03/2026|BETA|NB2 3CD|unit 2|0|84|0"}));
    struct Case {
        const char* what;
        QString customer;
        bool excludePaid, ignoreZero;
        std::vector<int32_t> soNos;
    };
    const Case cases[] = {
        {"one customer", "beta", false, false, {5, 9, 4}},
        {"paid left out", "", true, false, {1, 2, 3, 5, 4}},
        {"zero orders left out", "", false, true, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        invoicing::DeliveryListParams q = p;
        q.customer = c.customer;
        q.excludePaid = c.excludePaid;
        q.ignoreZero = c.ignoreZero;
        std::vector<int32_t> got;
        for (const auto& o : invoicing::ListOrdersForDelivery(*core::gDB, q))
            got.push_back(o.soNo);
        EXPECT_EQ(got, c.soNos);
    }

    p.customer = "ACME";
    p.excludePaid = true;
    EXPECT_EQ(invoicing::GInvParamsText(p), "01/03/2026;31/03/2026;ACME;Y;N;");
    const auto back = invoicing::GInvParamsFrom("01/03/2026;31/03/2026;ACME;Y;N;");
    EXPECT_EQ(QStringList({back.from, back.to, back.customer}), QStringList({"01/03/2026", "31/03/2026", "ACME"}));
    EXPECT_TRUE(back.excludePaid);
    EXPECT_FALSE(back.ignoreZero);
    const auto shortText = invoicing::GInvParamsFrom("01/02/2026");
    EXPECT_EQ(shortText.to, "");
    EXPECT_FALSE(shortText.excludePaid);
}

// Only live orders are listed, so years of closed ones in the period add next to nothing to the
// listing's work, counted as SQLite's own steps. File only: the steps are SQLite's.
TEST_F(Sites, ClosedOrdersInThePeriodCostNothing)
{
    invoicing::DeliveryListParams p;
    p.from = "01/01/2016";
    p.to = "31/12/2026";
    std::vector<int32_t> listed;
    auto steps = [&] {
        return testsupport::VmSteps(core::gDB->handle(), [&] {
            listed.clear();
            for (const auto& o : invoicing::ListOrdersForDelivery(*core::gDB, p))
                listed.push_back(o.soNo);
        });
    };
    const long long few = steps();
    const std::vector<int32_t> live = listed;
    {
        // Ten years of closed account orders, a few a day.
        db::Transaction t(*core::gDB);
        auto closed = core::gDB->Prepare("INSERT INTO So (CuRef, [Date], DDate, Active) VALUES ('ACME', ?, ?, 0)");
        for (int i = 0; i < 4000; ++i) {
            const QString day = QDate(2016, 1, 1).addDays(i).toString("dd/MM/yyyy");
            closed->Execute({day, day});
        }
        t.Commit();
    }
    const long long many = steps();
    EXPECT_EQ(listed, live);
    EXPECT_EQ(live.size(), 7u); // the fixture's live account orders: March's six and April's one
    EXPECT_LT(many, few + 2000) << few << " steps before, " << many << " after";
}

// Periods that are not two dates, and a run of nothing, are refused before anything is read or written.
TEST_P(SitesBoth, RefusedRanges)
{
    const QStringList before = snapshot();
    struct Case {
        QString from, to, message;
    };
    const Case cases[] = {
        {"", "31/03/2026", "Enter the period to list, From: and To: !"},
        {"01/03/2026", " ", "Enter the period to list, From: and To: !"},
        {"31/02/2026", "31/03/2026", "From: 31/02/2026 is not a date !"},
        {"01/03/2026", "soon", "To: soon is not a date !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        invoicing::DeliveryListParams p;
        p.from = c.from;
        p.to = c.to;
        try {
            invoicing::ListOrdersForDelivery(*core::gDB, p);
            ADD_FAILURE() << "listed";
        } catch (const invoicing::RunRefused& e) {
            EXPECT_EQ(e.text(), c.message);
        }
    }
    try {
        sites({});
        ADD_FAILURE() << "ran";
    } catch (const invoicing::RunRefused& e) {
        EXPECT_EQ(e.text(), "Tick the orders to invoice !");
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_P(SitesBoth, ARunMakesAnInvoicePerCustomerAndSite)
{
    const auto r = sites({1, 2, 3, 5, 4});
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{1, 2, 3}));
    // The parts of the first order's billing address, no billing name, Status 5; a sixth and
    // further parts share the fifth line, none is lost.
    EXPECT_EQ(headers(), QStringList({
                             "1|31/03/2026|12 Station Road|Northbridge||||NB1 2AB|ACME|ACME-S|1|PO: PO77|5",
                             "2|31/03/2026|||||||ACME|ACME-S|1||5",
                             "3|31/03/2026|Unit 2|Mill Lane|A|B|C,D,E||BETA||1||5",
                         }));
    EXPECT_EQ(lines(), QStringList({
                           "1|1|05/03/2026|Skip hire 8yd|1|2 Mill Lane|150|30|PO77|0",
                           "1|2|05/03/2026||1|Tonnage|40|8|PO77|0",
                           "1|3|06/03/2026|Skip hire 6yd|2|2 Mill Lane|120|0||0",
                           "2|1|07/03/2026|Wait|3|9 Far End|15|3||0",
                           "3|1|08/03/2026|Grab hire|4|Unit 2|70|14||0",
                       }));
    // Marked with the invoice date; the order without price lines is left as it was.
    EXPECT_EQ(marks().mid(0, 5), QStringList({"1|1|31/03/2026|0|<null>", "2|1|31/03/2026|0|<null>", "3|2|31/03/2026|0|<null>",
                                              "4|3|31/03/2026|0|<null>", "5|0|<null>|0|<null>"}));
    EXPECT_EQ(r.log, QStringList({
                         QString(70, '='),
                         "07/04/2026 10:15",
                         "Paramters, From: 01/03/2026 to 31/03/2026 | Customer: ",
                         QString(70, '-'),
                         "",
                         kCols,
                         SiteLine("ACME", 1, 1, 1, "05/03/2026", "Skip hire 8yd", "180.00", "2 Mill Lane"),
                         SiteLine("ACME", 1, 2, 1, "05/03/2026", "", "48.00", "Tonnage"),
                         SiteLine("ACME", 1, 3, 2, "06/03/2026", "Skip hire 6yd", "120.00", "2 Mill Lane"),
                         core::PadLeft("# Invoice 1 31/03/2026 Total: 348.00", 74),
                         "",
                         SiteLine("ACME", 2, 1, 3, "07/03/2026", "Wait", "18.00", "9 Far End"),
                         "",
                         SiteLine("BETA", 3, 1, 4, "08/03/2026", "Grab hire", "84.00", "Unit 2"),
                     }));
}

// A dummy run numbers its invoices where a real run would begin and writes nothing; the same
// key after another key starts a new invoice.
TEST_P(SitesBoth, DummyRunNumbersWhereARealRunWould)
{
    invoicesOnFile(120);
    const QStringList before = snapshot();
    const auto r = sites({1, 3, 2}, true);
    EXPECT_EQ(snapshot(), before);
    // Listed order: 1 and 2 share their site, so 3 comes last.
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{121, 122}));
    EXPECT_EQ(r.log[1], "07/04/2026 10:15" + QString(20, ' ') + "D U M M Y   R U N");
    EXPECT_EQ(r.log[6], SiteLine("ACME", 121, 1, 1, "05/03/2026", "Skip hire 8yd", "180.00", "2 Mill Lane"));
    // Listed 1 (AB1 2CD), 2 (AB1 2CE), 3 (AB12CD): 1 and 3 have the same key, but 2 comes between.
    db().Execute("UPDATE So SET DPc = 'AB1 2CE' WHERE SoNo = 2");
    db().Execute("UPDATE So SET DPc = 'AB12CD' WHERE SoNo = 3");
    EXPECT_EQ(sites({1, 2, 3}, true).invoices, (std::vector<int32_t>{121, 122, 123}));
}

// A second Generate over orders it has invoiced is refused; re-invoicing takes an order off its
// old invoice, lines and all, onto the new one.
TEST_P(SitesBoth, ReinvoicingMovesAnOrderFromItsOldInvoice)
{
    sites({1, 2, 3});
    ASSERT_EQ(refdata::GetInvoiceTotals(db(), 1), "3;348.00;310.00;38.00");
    const QStringList before = snapshot();
    try {
        sites({2, 4});
        ADD_FAILURE() << "invoiced twice";
    } catch (const invoicing::RunRefused& e) {
        EXPECT_EQ(e.text(), invoicing::kAlreadyInvoiced);
    }
    EXPECT_EQ(snapshot(), before);

    const auto r = sites({2, 4}, false, true, "15/04/2026");
    EXPECT_EQ(r.invoices, (std::vector<int32_t>{3, 4}));
    EXPECT_EQ(rows("SELECT InvoiceNumber, ItemNo, SoNo, Amount, OldInvNo FROM Inv_Items ORDER BY InvoiceNumber, ItemNo"),
              QStringList({"-1|3|2|120|1", "1|1|1|150|0", "1|2|1|40|0", "2|1|3|15|0", "3|1|2|120|0", "4|1|4|70|0"}));
    EXPECT_EQ(refdata::GetInvoiceTotals(db(), 1), "2;228.00;190.00;38.00");
    EXPECT_EQ(marks().mid(0, 4), QStringList({"1|1|31/03/2026|0|<null>", "2|3|15/04/2026|1|31/03/2026", "3|2|31/03/2026|0|<null>",
                                              "4|4|15/04/2026|0|<null>"}));

    // Failed half-way, a re-invoicing run leaves both invoices as they were.
    const QStringList after = snapshot();
    invoicing::Progress failing;
    int seen = 0;
    failing.status = [&](const QString&) {
        if (++seen == 2)
            throw std::runtime_error("stopped");
    };
    EXPECT_THROW(sites({2, 3}, false, true, "20/04/2026", failing), std::runtime_error);
    EXPECT_EQ(snapshot(), after);
}

// Two stations invoicing the same chosen orders at the same moment: one makes the invoices, the
// other is refused, every time.
TEST_P(SitesBoth, TwoStationsNeverInvoiceAnOrderTwice)
{
    const int live = int(count("So", "Active > 0 AND SoNo IN (SELECT SoNo FROM SOItems)"));
    co->closeDb();
    QStringList made;
    for (int round = 0; round < 3; ++round) {
        const QString start = co->folder() + QString("start-%1").arg(round);
        std::vector<std::unique_ptr<QProcess>> stations;
        for (const char* id : {"STNA", "STNB"}) {
            auto p = std::make_unique<QProcess>();
            p->start(CV_INVOICING_STATION, {co->cvPath(), id, "sites", "01/03/2026", "31/03/2026", start});
            ASSERT_TRUE(p->waitForStarted());
            stations.push_back(std::move(p));
        }
        QFile(start).open(QIODevice::WriteOnly);
        QStringList round_made;
        for (auto& p : stations) {
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            round_made << QString::fromLatin1(p->readAllStandardOutput()).trimmed();
        }
        round_made.sort();
        made << round_made.join(",");
        // Ready for the next round.
        auto d = db::Database::Open(co->cvPath());
        d->Execute("DELETE FROM Inv_Items");
        d->Execute("DELETE FROM Inv_Hdr");
        if (round < 2)
            d->Execute("UPDATE So SET InvNo = 0, InvDate = Null");
    }
    // Every live order is taken, whatever its date or customer: ACME's two sites, BETA and CASH.
    EXPECT_EQ(made, QStringList({"4,refused", "4,refused", "4,refused"}));
    co->reopenDb();
    core::gDB = co->dbPtr();
    EXPECT_EQ(count("So", "InvNo > 0"), live);
    EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "");
}

} // namespace
