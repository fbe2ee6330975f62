// Job updates written to the ticked orders, the state icons and status names, and marking orders
// delivered or collected when their notes print: So, the skip stock and the goods log.
#include "despatch/collect.h"
#include "despatch/joblist.h"
#include "despatch/jobs.h"
#include "despatch/printjobs.h"
#include "despatch_fixture.h"

#include "core/orderrow.h"
#include "core/savelock.h"
#include "refdata/stock.h"
#include "sales/loadorder.h"
#include "sales/saveso.h"
#include "testsupport/company_fixture.h"
#include "testsupport/backends.h"

#include <QFile>
#include <QTimer>
#include <functional>

using namespace despatch;
using namespace despatch_test;

namespace {

class JobsTest : public DespatchTest {
protected:
    QString col(int soNo, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM So WHERE SoNo = ?").arg(QLatin1String(column)), {soNo}).toString();
    }
    double updated(int soNo) { return scalar("SELECT Updated FROM So WHERE SoNo = ?", {soNo}).toDouble(); }
};

using JobsTestBoth = testsupport::OnBothBackends<JobsTest>;
CV_BOTH_BACKENDS(JobsTestBoth);

TEST_P(JobsTestBoth, UpdateWritesEveryTickedOrderAtOnce)
{
    addOrder({1, 5, Day(1), ""});
    addOrder({2, 5, Day(2), ""});
    addOrder({3, 5, Day(3), ""});
    const double before = updated(1), before3 = updated(3);

    // A lorry alone: both orders get it and a new Updated; nothing else changes.
    UpdateResult r = UpdateJobs(db(), core::gStationID, {"", "", "XY34 ZZZ", "", -1}, {1, 2});
    EXPECT_TRUE(r.message.isEmpty());
    for (int so : {1, 2}) {
        EXPECT_EQ(col(so, "DLorry"), "3");
        EXPECT_GT(updated(so), before);
        EXPECT_EQ(col(so, "Status"), "5");
        EXPECT_EQ(col(so, "DDate"), Day(so));
    }
    EXPECT_EQ(col(3, "DLorry"), "2");
    EXPECT_EQ(updated(3), before3);

    // Dates are stored as dates whatever form they were typed in; a status and a collection lorry;
    // an unknown registration is no lorry (0).
    r = UpdateJobs(db(), core::gStationID, {" 1/2/27 ", "3-2-2027", "NOBODY", "AB12 CDE", 1}, {3});
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.delDate, "01/02/2027");
    EXPECT_EQ(col(3, "DDate"), "01/02/2027");
    EXPECT_EQ(col(3, "CDate"), "03/02/2027");
    EXPECT_EQ(col(3, "DLorry"), "0");
    EXPECT_EQ(col(3, "CLorry"), "2");
    EXPECT_EQ(col(3, "Status"), "10");
    // The save lock is free again.
    EXPECT_TRUE(scalar("SELECT iD FROM [LOCK]").toString().isEmpty());
}

// Marking a job Delivered moves its skip out once; collecting it later brings that skip back, so
// the counts end where they began, and the goods log has one line each way.
TEST_P(JobsTestBoth, AStatusAcrossTheYardMovesTheSkipOnceEachWay)
{
    addOrder({1, 10, Day(0), ""});
    auto typeCounts = [&] {
        return std::vector<int64_t>{scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(),
                                    scalar("SELECT OnRoad FROM Types WHERE TypesNo = 1").toLong(),
                                    scalar("SELECT OffRoad FROM Types WHERE TypesNo = 1").toLong()};
    };
    auto logged = [](const char* direction) {
        QFile log(refdata::GoodsLogPath());
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(QString::fromLatin1(log.readAll()).count(QStringLiteral(",%1,6yd,1,").arg(QLatin1String(direction))));
    };
    QFile::remove(refdata::GoodsLogPath());
    UpdateJobs(db(), core::gStationID, {"", "", "", "", 2}, {1}); // Delivered
    EXPECT_EQ(typeCounts(), (std::vector<int64_t>{9, 0, 1}));
    UpdateJobs(db(), core::gStationID, {"", "", "", "", 3}, {1}); // Collection Assigned: still out
    EXPECT_EQ(typeCounts(), (std::vector<int64_t>{9, 0, 1}));
    EXPECT_EQ(logged("OUT"), 1);

    auto loaded = LoadCollectionOrder(*core::gDB, 1);
    ASSERT_TRUE(loaded);
    CollectionOrder v = loaded->values;
    v.status = 25;
    ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, loaded->loaded));
    EXPECT_EQ(typeCounts(), (std::vector<int64_t>{10, 0, 0}));
    UpdateJobs(db(), core::gStationID, {"", "", "", "", 4}, {1}); // Collected again: nothing more comes back
    EXPECT_EQ(typeCounts(), (std::vector<int64_t>{10, 0, 0}));
    EXPECT_EQ(logged("IN"), 1);
    EXPECT_EQ(logged("OUT"), 1);
}

// The saves work in the company database they are given: the other company's order, skip
// stock and balance move, the program's company keeps nothing of it.
TEST_P(JobsTestBoth, TheSavesWorkInTheDatabaseTheyAreGiven)
{
    testsupport::TempCompany other;
    other.db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad) VALUES (1, '6yd', 'Six yard skip', 10, 0, 0)");
    other.db().Execute("INSERT INTO Customers (CuRef, BName, Bal) VALUES ('CUST1', 'Cust One', 0)");
    addOrder({1, 10, Day(0), ""}, &other.db());
    auto figures = [](db::Database& d) {
        return QStringList{d.Value("SELECT Count(*) FROM So").toString(), d.Value("SELECT Status FROM So WHERE SoNo = 1").toString(),
                           d.Value("SELECT InYard FROM Types WHERE TypesNo = 1").toString(),
                           d.Value("SELECT Nz(PaidAmt, 0) FROM So WHERE SoNo = 1").toString()};
    };
    const QStringList program = figures(db());

    EXPECT_EQ(UpdateJobs(other.db(), core::gStationID, {"", "", "", "", 2}, {1}).message, QString()); // Delivered
    EXPECT_EQ(figures(other.db()), QStringList({"1", "15", "9", "0"}));

    auto loaded = LoadCollectionOrder(other.db(), 1);
    ASSERT_TRUE(loaded);
    CollectionOrder v = loaded->values;
    v.status = 25; // Collected
    v.paidAmt = "30";
    ASSERT_TRUE(SaveCollectionOrder(other.db(), core::gStationID, v, loaded->loaded));
    EXPECT_EQ(figures(other.db()), QStringList({"1", "25", "10", "30"}));

    // Printing its notes marks the other company's order under that company's save lock; the
    // program's lock stays with the station holding it, so taking that one would wait.
    addOrder({2, 5, Day(0), ""}, &other.db());
    db().Execute("UPDATE [LOCK] SET iD = 'STN9'");
    const PrintMarking marking{true, true, QStringLiteral("STN2")};
    auto statusAndYard = [&] {
        return QStringList{other.db().Value("SELECT Status FROM So WHERE SoNo = 2").toString(),
                           other.db().Value("SELECT InYard FROM Types WHERE TypesNo = 1").toString(),
                           other.db().Value("SELECT iD FROM [LOCK]").toString()};
    };
    EXPECT_TRUE(MarkOnPrint(other.db(), marking, {'D', 2}));
    EXPECT_EQ(statusAndYard(), QStringList({"15", "9", ""}));
    EXPECT_TRUE(MarkOnPrint(other.db(), marking, {'C', 2}));
    EXPECT_EQ(statusAndYard(), QStringList({"25", "10", ""}));

    EXPECT_EQ(figures(db()), program);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "STN9");
}

// Another station saving holds the save lock: the update waits for it, then writes.
TEST_P(JobsTestBoth, UpdateWaitsForTheSaveLock)
{
    addOrder({1, 5, Day(1), ""});
    db().Execute("UPDATE [LOCK] SET iD = 'OTHER'");
    core::SetSystemLockQuestionDelay(60000);
    QString seenWhileWaiting;
    QTimer::singleShot(300, [&] {
        seenWhileWaiting = col(1, "DLorry");
        db().Execute("UPDATE [LOCK] SET iD = ''");
    });
    UpdateJobs(db(), core::gStationID, {"", "", "XY34 ZZZ", "", -1}, {1});
    EXPECT_EQ(seenWhileWaiting, "2");
    EXPECT_EQ(col(1, "DLorry"), "3");
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
    core::SetSystemLockQuestionDelay(0);
}

TEST_P(JobsTestBoth, AnUnreadableDateWritesNothing)
{
    addOrder({1, 5, Day(1), ""});
    addOrder({2, 5, Day(2), ""});
    const double before[] = {0, updated(1), updated(2)};
    struct Case {
        const char* del;
        const char* col;
        const char* message;
    };
    const Case cases[] = {{"", "31/02/2024", "Invalid Collection Date; "},
                          {"soon", "", "Invalid Delivery Date; "},
                          {"32/1/2027", "x", "Invalid Delivery Date; Invalid Collection Date; "}};
    for (const Case& c : cases) {
        const UpdateResult r = UpdateJobs(db(), core::gStationID, {c.del, c.col, "AB12 CDE", "", 2}, {1, 2});
        EXPECT_EQ(r.message, c.message);
        for (int so : {1, 2}) {
            EXPECT_EQ(col(so, "Status"), "5");
            EXPECT_EQ(updated(so), before[so]);
        }
    }
}

// Another station collects and is paid for a listed order while this station's list shows it
// delivered: Update leaves that order as stored and names it, and writes the others. The
// station's own writes are not taken for another's.
TEST_P(JobsTestBoth, UpdateLeavesAnOrderChangedSinceListedAndWritesTheRest)
{
    db().Execute("INSERT INTO Customers (CustomersNo, CuRef, Bal) VALUES (1, 'CUST1', 0)");
    addOrder({1, 15, Day(-2), Day(0)}); // a collection job
    addOrder({2, 10, Day(0), ""}); // a delivery job
    addOrder({3, 15, Day(0), Day(0)}); // both
    db().Execute("INSERT INTO SOItems (SoNo, ItemNo, [Type], Net, VATAmt) VALUES (1, 1, 'S', 100, 20)");
    BuildDespatchList(db(), station());

    core::gStationID = QStringLiteral("STN2");
    auto loaded = LoadCollectionOrder(*core::gDB, 1);
    ASSERT_TRUE(loaded);
    CollectionOrder v = loaded->values;
    v.status = 25;
    v.paid = true;
    v.paidAmt = "120";
    v.pmtStatus = 25;
    ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, loaded->loaded));
    core::gStationID = QStringLiteral("STN1");
    const QString collected = scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toString();

    UpdateResult r = UpdateJobs(db(), core::gStationID, {"", "", "XY34 ZZZ", "", 2}, {1, 2, 3, 3}); // Delivered
    EXPECT_EQ(r.changedElsewhere, std::vector<int32_t>{1});
    EXPECT_EQ(col(1, "Status"), "25");
    EXPECT_EQ(col(1, "DLorry"), "2");
    EXPECT_EQ(col(1, "PaidAmt"), "120");
    EXPECT_EQ(col(1, "Active"), "-1");
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toString(), QString::number(collected.toInt() - 1))
        << "2 goes out; 1 stays in the yard";
    for (int so : {2, 3}) {
        EXPECT_EQ(col(so, "Status"), "15") << so;
        EXPECT_EQ(col(so, "DLorry"), "3") << so;
    }
    EXPECT_EQ(core::ListedOrdersChangedMessage(r.changedElsewhere),
              "Changed by another station since the list was loaded, so left as stored: Ticket 1. Everything else was "
              "saved. Load the stored details again?");

    // Again from the same list: this station's own writes stand, the other's still does.
    r = UpdateJobs(db(), core::gStationID, {"", "", "", "", 3}, {3, 2, 1});
    EXPECT_EQ(r.changedElsewhere, std::vector<int32_t>{1});
    EXPECT_EQ(col(2, "Status"), "20");
    EXPECT_EQ(col(3, "Status"), "20");
    EXPECT_EQ(col(1, "Status"), "25");

    // Listed again, the collected order is written like any other.
    BuildDespatchList(db(), station());
    r = UpdateJobs(db(), core::gStationID, {"", "", "", "AB12 CDE", -1}, {1});
    EXPECT_TRUE(r.changedElsewhere.empty());
    EXPECT_EQ(col(1, "CLorry"), "2");
    EXPECT_EQ(col(1, "Status"), "25");
    EXPECT_TRUE(scalar("SELECT iD FROM [LOCK]").toString().isEmpty());
}

// The marking of a print is a save from the list too: an order changed since it was listed is
// not marked, its note still prints from what is stored.
TEST_P(JobsTestBoth, PrintMarkingLeavesAnOrderChangedSinceListed)
{
    addOrder({1, 15, Day(-2), Day(0)});
    addOrder({2, 15, Day(-2), Day(0)});
    BuildDespatchList(db(), station());
    // Another station assigns the first collection to a lorry.
    core::gStationID = QStringLiteral("STN2");
    auto loaded = LoadCollectionOrder(*core::gDB, 1);
    ASSERT_TRUE(loaded);
    CollectionOrder v = loaded->values;
    v.status = 20;
    v.colLorry = "XY34 ZZZ";
    ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, loaded->loaded));
    core::gStationID = QStringLiteral("STN1");

    const PrintMarking marking{false, true, QStringLiteral("STN1")};
    bool left = false;
    EXPECT_FALSE(MarkOnPrint(db(), marking, {'C', 1}, &left));
    EXPECT_TRUE(left);
    EXPECT_EQ(col(1, "Status"), "20");
    EXPECT_EQ(col(1, "Active"), "1");
    EXPECT_TRUE(MarkOnPrint(db(), marking, {'C', 2}, &left));
    EXPECT_FALSE(left);
    EXPECT_EQ(col(2, "Status"), "25");
    // A reprint from the same list: nothing to mark, and not taken for another station's change.
    EXPECT_FALSE(MarkOnPrint(db(), marking, {'C', 2}, &left));
    EXPECT_FALSE(left);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

// One rule for Active on every path that marks an order collected, closed or delivered again:
// minus the ticket once collected or closed, the ticket while the skip is out.
TEST_P(JobsTestBoth, EveryPathKeepsActiveByOneRule)
{
    db().Execute("INSERT INTO Customers (CustomersNo, CuRef, Bal) VALUES (1, 'CUST1', 0)");
    core::gDefNonAcCuRef = QStringLiteral("HOUSE");
    using Mark = std::function<void(int soNo, int status)>;
    const Mark collections = [&](int soNo, int status) {
        auto l = LoadCollectionOrder(*core::gDB, soNo);
        ASSERT_TRUE(l);
        CollectionOrder v = l->values;
        v.status = status;
        ASSERT_TRUE(SaveCollectionOrder(db(), core::gStationID, v, l->loaded));
    };
    const Mark update = [&](int soNo, int status) {
        BuildDespatchList(db(), station());
        EXPECT_TRUE(UpdateJobs(db(), core::gStationID, {"", "", "", "", status / 5 - 1}, {soNo}).changedElsewhere.empty());
    };
    const Mark print = [&](int soNo, int status) {
        BuildDespatchList(db(), station());
        EXPECT_TRUE(MarkOnPrint(db(), {true, true, station()}, {status == 25 ? 'C' : 'D', soNo}));
    };
    const Mark orderForm = [&](int soNo, int status) {
        sales::OrderSettings settings = sales::LoadedOrderSettings();
        sales::OrderScreen s;
        sales::OrderState st;
        ASSERT_TRUE(sales::LoadOrder(db(), settings, s, st, soNo).found);
        s.txtBTicket = soNo;
        s.cboStatus = status / 5 - 1;
        sales::SaveSO(db(), settings, s, st);
    };
    // The order form's note buttons and customer history's Collected mark through these.
    const Mark shared = [&](int soNo, int status) {
        if (status == 25)
            refdata::SkipIn(db(), soNo, Day(0), QStringLiteral("frmSORecs"));
        else
            refdata::SkipOut(db(), soNo, QString());
    };
    const struct {
        const char* path;
        const Mark& mark;
        int from, to;
    } cases[] = {
        {"Collections", collections, 15, 25}, {"Collections", collections, 25, 15}, {"Collections", collections, 15, 30},
        {"Update", update, 15, 25},           {"Update", update, 25, 15},           {"Update", update, 15, 30},
        {"Update", update, 20, 25},           {"print", print, 15, 25},             {"print", print, 10, 15},
        {"order form", orderForm, 15, 25},    {"order form", orderForm, 25, 15},    {"order form", orderForm, 15, 30},
        {"marking", shared, 15, 25},          {"marking", shared, 25, 15},
    };
    int soNo = 100;
    for (const auto& c : cases) {
        ++soNo;
        addOrder({soNo, c.from, Day(-3), Day(0)});
        c.mark(soNo, c.to);
        const std::string what = std::string(c.path) + " " + std::to_string(c.from) + " -> " + std::to_string(c.to);
        EXPECT_EQ(col(soNo, "Status").toInt(), c.to) << what;
        EXPECT_EQ(col(soNo, "Active").toInt(), c.to >= 25 ? -soNo : soNo) << what;
    }
}

TEST(JobRules, StatusNamesAndIcons)
{
    const std::pair<const char*, int> names[] = {{"Ordered", 5}, {"del asgn", 10}, {"DELIVERED", 15}, {"Col Asgn", 20}, {"Collected", 25}, {"Closed", 30}, {"Delivery Assigned", 0}, {"", 0}};
    for (const auto& [text, code] : names)
        EXPECT_EQ(NumericStatus(text), code) << text;

    struct Case {
        const char* ty;
        const char* status;
        const char* req;
        const char* date;
        const char* icon;
    };
    const Case cases[] = {
        {"C", "Collected", "3", "01/01/2027", "Col"},
        {"C", "Delivered", "3", "01/01/2027", "Cr1+"},
        {"C", "Delivered", " - ", "01/01/2027", "Cr1"},
        {"C", "Delivered", "1", "", "Cr1"},
        {"C", "Col Asgn", "3", "01/01/2027", "ColAgn"},
        {"C", "Closed", " - ", "", "CClosed"},
        {"C", "Delivered", " - ", "", "CPend"},
        {"D", "Ordered", " - ", "", "Ord"},
        {"D", "Del Asgn", " - ", "", "DelAgn"},
        {"D", "Collected", " - ", "", "Delvrd"},
        {"D", "Closed", " - ", "", "DClosed"},
        {"D", "", " - ", "", ""},
    };
    for (const Case& c : cases) {
        JobRow row;
        row.ty = c.ty;
        row.status = c.status;
        row.req = c.req;
        row.date = c.date;
        EXPECT_EQ(JobIconKey(row), c.icon) << c.ty << " " << c.status << " " << c.req;
    }
}

TEST_P(JobsTestBoth, PrintMarksOnlyARealChange)
{
    QFile::remove(refdata::GoodsLogPath());
    struct Case {
        char kind;
        int status;
        bool setDel, setCol;
        bool changed;
        int statusAfter;
        int inYard; // type 1's yard count after, from 10
    };
    const Case cases[] = {
        {'D', 5, true, false, true, 15, 9}, // delivered: the skip leaves the yard
        {'D', 15, true, false, false, 15, 10}, // already delivered: a reprint moves nothing
        {'D', 5, false, true, false, 5, 10}, // the setting is off
        {'C', 20, false, true, true, 25, 11}, // collected: the skip comes back
        {'C', 25, true, true, false, 25, 10}, // already collected: stays collected, not live
        {'C', 15, true, false, false, 15, 10}, // collection setting off
    };
    int soNo = 0;
    for (const Case& c : cases) {
        ++soNo;
        db().Execute("UPDATE Types SET InYard = 10 WHERE TypesNo = 1");
        addOrder({soNo, c.status, Day(0), Day(0)});
        EXPECT_EQ(MarkOnPrint(db(), {c.setDel, c.setCol, QStringLiteral("STN1")}, {c.kind, soNo}), c.changed) << soNo;
        EXPECT_EQ(col(soNo, "Status").toInt(), c.statusAfter) << soNo;
        EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(), c.inYard) << soNo;
        // Active: the ticket while live, negated once collected, never back to live by a print.
        EXPECT_EQ(col(soNo, "Active").toInt(), c.statusAfter >= 25 ? -soNo : soNo) << soNo;
    }
    // The two moves are in the goods log.
    QFile log(refdata::GoodsLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(log.readAll());
    EXPECT_EQ(text.count(",OUT,6yd,1,"), 1);
    EXPECT_EQ(text.count(",IN,6yd,4,"), 1);
    EXPECT_EQ(text.count(",6yd,"), 2);
}

} // namespace
