// The Collections search and its picker, and the collection save's writes: the order, the
// balance of the order's customer, and the skip stock on a real status change.
#include "despatch/collect.h"
#include "despatch/frmSOLUp.h"
#include "despatch_fixture.h"

#include "core/flatlist.h"
#include "core/savelock.h"
#include "refdata/stock.h"
#include "sales/frmSO.h"
#include "testsupport/backends.h"
#include "testsupport/coverage.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QDialog>
#include <QFile>
#include <QRegularExpression>

using namespace despatch;
using namespace despatch_test;

namespace {

// Two customers, each with a balance of 500. Only the loaded order's customer's balance may change
// on a save.
class CollectTest : public DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        db().Execute("INSERT INTO Customers (CustomersNo, CuRef, Bal) VALUES (1, 'CUST1', 500)");
        db().Execute("INSERT INTO Customers (CustomersNo, CuRef, Bal) VALUES (2, 'OTHER', 500)");
    }
    void search(int soNo, const char* cuRef, const char* contact, const char* pcFind, const char* telFind)
    {
        // Each search order is a status-15 delivery from three days ago. BPcFind and BTelFind hold
        // the forms without spaces that the search compares against.
        addOrder({soNo, 15, Day(-3), ""});
        db().Execute("UPDATE So SET CuRef = ?, DContact = ?, BPcFind = ?, BTelFind = ?, DName = 'Acme', DPc = '', "
                     "DAdr = 'x' WHERE SoNo = ?",
                     {cuRef, contact, pcFind, telFind, soNo});
    }
    double bal(const char* ref) { return scalar("SELECT Bal FROM Customers WHERE CuRef = ?", {ref}).toDouble(); }
    int64_t inYard() { return scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(); }
    vb::Variant so(const char* col, int soNo) { return scalar(QStringLiteral("SELECT %1 FROM So WHERE SoNo = ?").arg(col), {soNo}); }
};

// Runs the query on the global database and returns the tickets in the query's order.
std::vector<int32_t> find(const CollectionSearchBoxes& b) { return QueryTickets(*core::gDB, CollectionSearch(b)); }

using CollectTestBoth = testsupport::OnBothBackends<CollectTest>;
CV_BOTH_BACKENDS(CollectTestBoth);

TEST_P(CollectTestBoth, SearchesByTheFirstFilledBoxAsPrefixBound)
{
    search(1, "ABC", "Mr O'Brien", "LS11AA", "01131234567");
    search(2, "ABD", "Mrs Smith", "LS12BB", "01139999999");
    search(3, "AB", "Mr O'Brien", "LS11AB", "07700111222");
    search(4, "ZZ", "Nobody", "YO11AA", "01131234");

    struct Case {
        const char* what;
        CollectionSearchBoxes boxes;
        std::vector<int32_t> tickets;
    };
    const Case cases[] = {
        {"prefix, by reference then falling ticket", {"AB", "", "", "", "", "", ""}, {3, 1, 2}},
        {"reference wins over contact", {"ZZ", "Mrs Smith", "", "", "", "", ""}, {4}},
        {"a quote in the text is only text", {"", "Mr O'Brien", "", "", "", "", ""}, {3, 1}},
        {"postcode without its spaces", {"", "", "", "LS1 1A", "", "", ""}, {1, 3}},
        {"telephone by its digits", {"", "", "", "", "", "0113 123-4", ""}, {4, 1}},
        {"nothing matches", {"X'; DROP TABLE So; --", "", "", "", "", "", ""}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find(c.boxes), c.tickets) << c.what;
    // With every box empty there is no query at all.
    EXPECT_TRUE(CollectionSearch({}).sql.isEmpty());
    EXPECT_EQ(count("So"), 4);
}

TEST_F(CollectTest, ASearchByReferenceReadsItsIndexNotEveryOrder)
{
    // This test runs on one backend only. The patterns accept the plan's optional "main." and
    // "COVERING" forms.
    const QString plan = planOf(CollectionSearch({"AB", "", "", "", "", "", ""}).sql);
    EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("SEARCH (main\\.)?So USING (COVERING )?INDEX SO__SoCuRef")))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QRegularExpression(QStringLiteral("SCAN (main\\.)?So\\b")))) << plan.toStdString();
}

TEST_P(CollectTestBoth, PickerListsTheQueryAndHandsBackTheChoice)
{
    search(1, "AB1", "", "", "");
    search(2, "AB2", "", "", "");
    // Order 1 has only a postcode and order 2 only an address, so column 3 of the picker shows
    // whichever of the two is filled.
    db().Execute("UPDATE So SET DPc = 'LS1 1AA', DAdr = '' WHERE SoNo = 1");
    db().Execute("UPDATE So SET DPc = '', DAdr = '3 Mill Lane', TypesNo = 2 WHERE SoNo = 2");
    const OrderQuery q = CollectionSearch({"AB", "", "", "", "", "", ""});

    struct Case {
        const char* what;
        std::function<void(frmSOLUp*)> act;
        int32_t picked;
    };
    const Case cases[] = {
        {"select the second row",
         [](frmSOLUp* f) {
             f->lvw->setCurrentRow(1);
             f->cmdSelect->click();
         },
         2},
        {"double click",
         [](frmSOLUp* f) { emit f->lvw->doubleClicked(f->lvw->rowIndex(0)); },
         1},
        {"select with nothing chosen", [](frmSOLUp* f) { f->cmdSelect->click(); }, 0},
        {"cancel", [](frmSOLUp* f) {
             f->lvw->setCurrentRow(0);
             f->cmdCancel->click();
         },
         0},
    };
    for (const Case& c : cases) {
        ui::ScriptedModals modals;
        modals.expectForm("frmSOLUp", [&](QDialog* d) {
            auto* f = qobject_cast<frmSOLUp*>(d);
            EXPECT_EQ(f->windowTitle(), "Corvane: Sales Order Lookup");
            EXPECT_EQ(f->lvw->rowCount(), 2);
            EXPECT_EQ(f->lvw->text(0, 3), "LS1 1AA");
            // Type 2 shows as "8yd".
            EXPECT_EQ(f->lvw->text(1, 2), "8yd");
            EXPECT_EQ(f->lvw->text(1, 3), "3 Mill Lane");
            c.act(f);
            return f->result();
        });
        // The global is preset to 77, so the zero results of the cancel and the empty select prove
        // it was reset.
        sales::gPickedSoNo = 77;
        EXPECT_EQ(PickCollectionOrder(q), c.picked) << c.what;
        EXPECT_TRUE(modals.ok()) << modals.failures().join("\n").toStdString();
    }
}

TEST_P(CollectTestBoth, SaveWritesTheLoadedOrderItsCustomersBalanceAndKeepsTheStatus)
{
    addOrder({10, 15, Day(-5), ""});
    addOrder({11, 15, Day(-5), ""});
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, Net, VATAmt) VALUES (10, 1, 100, 20)");
    auto l = LoadCollectionOrder(*core::gDB, 10);
    ASSERT_TRUE(l);
    // 120 is Net 100 plus VATAmt 20 of the order's one item.
    EXPECT_EQ(l->loaded.orderValue, 120);
    EXPECT_EQ(l->values.address1, "12 high street");
    EXPECT_EQ(l->values.address2, "leeds");
    EXPECT_EQ(l->values.delLorry, "AB12 CDE");

    CollectionOrder v = l->values;
    v.ticket = 11; // typed over the loaded ticket: the loaded order is still the one saved
    v.custRef = "OTHER";
    v.address1 = "1 High St";
    v.address2 = "Town";
    v.address3 = "";
    v.status = 20;
    v.colDate = "";
    v.paidAmt = "£120";
    v.paid = true;
    v.pmtStatus = 25;
    v.colLorry = "XY34 ZZZ";
    const int64_t yard = inYard();
    ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, l->loaded));

    EXPECT_EQ(so("DAdr", 10).toString(), "1 High St, Town"); // the one join: nothing after the last line
    EXPECT_EQ(so("Status", 10).toLong(), 20);
    // The empty collection date became today on the save.
    EXPECT_EQ(so("CDate", 10).toString(), Day(0));
    // The lorry is written by the number that belongs to registration XY34 ZZZ.
    EXPECT_EQ(so("CLorry", 10).toLong(), 3);
    // "£120" is read as 120.
    EXPECT_EQ(so("PaidAmt", 10).toDouble(), 120);
    // The typed reference is not written, and only CUST1's balance moves: 500 - 120 = 380.
    EXPECT_EQ(so("CuRef", 10).toString(), "CUST1");
    EXPECT_EQ(so("DAdr", 11).toString(), "12 high street, leeds");
    EXPECT_EQ(bal("CUST1"), 380);
    EXPECT_EQ(bal("OTHER"), 500);
    EXPECT_EQ(inYard(), yard); // 15 -> 20: still out

    l = LoadCollectionOrder(*core::gDB, 10);
    v = l->values;
    v.paidAmt = "100";
    v.pmtStatus = 15; // part paid: 20.00 still owed
    ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, l->loaded));
    // The earlier payment is replaced, not added to: 380 + 120 - 100 = 400.
    EXPECT_EQ(bal("CUST1"), 400);

    // No ticket loaded, or the Ticket box empty: nothing written.
    v.paidAmt = "0";
    // Neither refused save changes PaidAmt from 100.
    EXPECT_FALSE(SaveCollectionOrder(db(), core::gStationID, v, LoadedOrder{}));
    v.ticket = 0;
    EXPECT_FALSE(SaveCollectionOrder(db(), core::gStationID, v, l->loaded));
    EXPECT_EQ(so("PaidAmt", 10).toDouble(), 100);
}

// The collection's declaration and the columns it works out are columns of So, each named once;
// a save writes those and Updated, no other column of the order.
TEST_P(CollectTestBoth, TheSaveWritesTheColumnsItHoldsAndNoOther)
{
    // Taken as every column of So. Problems that are simply names of So columns are then dropped,
    // so only the other problems can fail the check.
    const QStringList every = core::UncoveredColumns(db(), "SO", {}, {});
    QStringList problems = testsupport::ColumnCoverageProblems(db(), "SO", CollectionColumns(), CollectionWorkedOutColumns());
    for (const QString& column : every)
        problems.removeAll(column);
    EXPECT_EQ(problems, QStringList());

    addOrder({10, 15, Day(-5), ""});
    // Columns outside the collection's set are given values, so that any write to them would show
    // as a change.
    db().Execute("UPDATE So SET BName = 'Acme', BAdr = '1 Mill Lane', Exch = 7, DNotes = 'gate', SkipSNo = 'S9', "
                 "PrBand = 'B' WHERE SoNo = 10");
    const auto before = db().Row("SELECT * FROM So WHERE SoNo = 10");
    auto l = LoadCollectionOrder(*core::gDB, 10);
    ASSERT_TRUE(l);
    CollectionOrder v = l->values;
    v.contact = "Ann";
    v.company = "Yard Ltd";
    v.postCode = "LS2 2BB";
    v.address1 = "2 Low Road";
    v.telephone = "0113 000";
    v.mobile = "07700 1";
    v.delTime = "AM";
    v.colDate = Day(2);
    v.colTime = "PM";
    v.colReq = "2";
    v.paidAmt = "£10";
    v.paidDate = Day(0);
    v.pmtStatus = 15;
    v.pmtType = "Cash";
    ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, l->loaded));
    const auto after = db().Row("SELECT * FROM So WHERE SoNo = 10");

    QStringList held = core::DeclaredColumns(CollectionColumns());
    for (const core::UnboundColumn& u : CollectionWorkedOutColumns())
        held << QString::fromLatin1(u.column);
    QStringList written, others;
    // Columns are compared as text. Each changed one is sorted as held or other.
    for (const QString& column : every)
        if ((*before)[column].toString() != (*after)[column].toString())
            (held.contains(column, Qt::CaseInsensitive) ? written : others) << column;
    EXPECT_EQ(others, QStringList());
    // The expected order is the column order of every.
    EXPECT_EQ(written.join(' ').toStdString(), "Updated DContact DName DAdr DPc DTel DMob DTime CDate CTime ColReq PmtTypesNo "
                                               "Paid PaidDate PaidAmt PmtStatus");
}

TEST_P(CollectTestBoth, SkipMovesOnlyOnARealStatusChange)
{
    struct Case {
        int before, after;
        int yardChange;
        int64_t activeSign;
        const char* logged; // "IN", "OUT" or nothing
    };
    const Case cases[] = {
        {15, 25, +1, -1, "IN"}, {15, 30, +1, -1, "IN"},  {15, 5, +1, -1, "IN"}, {25, 15, -1, +1, "OUT"},
        {25, 20, -1, +1, "OUT"}, {15, 15, 0, +1, nullptr}, {15, 20, 0, +1, nullptr}, {25, 30, 0, -1, nullptr},
    };
    int soNo = 100;
    for (const Case& c : cases) {
        ++soNo;
        // Orders at status 25 or above start with yesterday's collection date, and those below it
        // with none.
        addOrder({soNo, c.before, Day(-5), c.before >= 25 ? Day(-1) : QString()});
        // The log is removed before each case, so the text read afterwards holds only this case's
        // lines.
        QFile::remove(refdata::GoodsLogPath());
        auto l = LoadCollectionOrder(*core::gDB, soNo);
        ASSERT_TRUE(l);
        CollectionOrder v = l->values;
        v.status = c.after;
        const int64_t yard = inYard();
        ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, l->loaded));
        const QString what = QStringLiteral("%1 -> %2").arg(c.before).arg(c.after);
        EXPECT_EQ(inYard() - yard, c.yardChange) << what.toStdString();
        EXPECT_EQ(so("Status", soNo).toLong(), c.after) << what.toStdString();
        EXPECT_EQ(so("Active", soNo).toLong(), c.activeSign * soNo) << what.toStdString();
        QFile log(refdata::GoodsLogPath());
        const QString text = log.open(QIODevice::ReadOnly) ? QString::fromLatin1(log.readAll()) : QString();
        // A moved skip logs ",IN,6yd,<ticket>," or ",OUT,6yd,<ticket>," and names frmCollect.
        if (c.logged)
            EXPECT_TRUE(text.contains(QStringLiteral(",%1,6yd,%2,").arg(c.logged).arg(soNo)) && text.contains("frmCollect"))
                << what.toStdString() << text.toStdString();
        else
            EXPECT_FALSE(text.contains(QStringLiteral(",6yd,%1,").arg(soNo))) << what.toStdString();
    }
}

TEST_P(CollectTestBoth, SaveRollsBackWholeAndFreesTheSaveLock)
{
    addOrder({20, 15, Day(-5), ""});
    auto l = LoadCollectionOrder(*core::gDB, 20);
    CollectionOrder v = l->values;
    v.status = 25;
    v.paidAmt = "50";
    // A customer row the balance update cannot write: the order and stock stay as they were.
    refuseUpdates("Customers", "Bal");
    const int64_t yard = inYard();
    EXPECT_ANY_THROW(SaveCollectionOrder(db(), core::gStationID, v, l->loaded));
    EXPECT_EQ(so("Status", 20).toLong(), 15);
    EXPECT_EQ(so("PaidAmt", 20).toDouble(), 0);
    EXPECT_EQ(inYard(), yard);
    // No LOCK row keeps a station id after the failure.
    EXPECT_EQ(scalar("SELECT Count(*) FROM [LOCK] WHERE Nz(iD, '') <> ''").toLong(), 0);
}

TEST_P(CollectTestBoth, PaymentAndPickupRules)
{
    struct Pay {
        const char* amount;
        int fromAmount, derived;
    };
    // Against 120 owed: 50 gives 15, 0 or empty gives 5, and 120 or more gives 25.
    for (const Pay& p : {Pay{"50", 15, 15}, Pay{"0", 5, 5}, Pay{"120", 25, 25}, Pay{"150", 25, 25}, Pay{"", 5, 5}})
        EXPECT_EQ(std::make_pair(PaymentStatusFromAmount(p.amount, 120), DerivePaymentStatus(p.amount, 120)),
                  std::make_pair(p.fromAmount, p.derived))
            << p.amount;
    // With nothing owed, even an empty amount counts as paid (25).
    EXPECT_EQ(DerivePaymentStatus("", 0), 25);
    // The currency sign is followed by a space, and no trailing zero is added.
    EXPECT_EQ(OrderValueText(123.5), "£ 123.5");

    const QDate today(2026, 12, 13);
    struct Pick {
        QString req, date, wantReq, wantDate;
    };
    // With today 13/12/2026: an empty pickup becomes 1 dated today; "2" dated 20/12 becomes 3
    // dated today; "1" dated 06/12 becomes 2 and keeps its date.
    for (const Pick& p : {Pick{"", "", "1", "13/12/2026"}, Pick{"2", "20/12/2026", "3", "13/12/2026"},
                          Pick{"1", "06/12/2026", "2", "06/12/2026"}}) {
        QString req = p.req, date = p.date;
        Pickup(req, date, today);
        EXPECT_EQ(req, p.wantReq);
        EXPECT_EQ(date, p.wantDate);
    }
    // Tips are padded with a space on each side.
    EXPECT_EQ(OrderStatusSquare(30).tip, " Close ");
    EXPECT_EQ(OrderStatusSquare(30).colour, QColor(128, 0, 128));
    EXPECT_EQ(PaymentStatusSquare(0, Qt::gray).tip, " Outstanding ");
}

} // namespace
