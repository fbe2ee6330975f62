// The despatch job list built from a fixture of orders: which jobs there are, their order and
// numbers around the separator, what the rows carry, unreadable dates, and other stations.
#include "despatch/joblist.h"
#include "despatch/jobs.h"
#include "despatch_fixture.h"

using namespace despatch;
using namespace despatch_test;

namespace {

class JobListTest : public DespatchTest {
protected:
    // (Active, SoNo, BPcFind) of every row in schedule order, "S" for the separator.
    std::vector<std::tuple<long, long, QString>> table()
    {
        std::vector<std::tuple<long, long, QString>> rows;
        auto rs = db().OpenRecordset("SELECT * FROM DM_STN1 ORDER BY Active");
        for (; !rs->Eof(); rs->MoveNext()) {
            const bool sep = (*rs)["Ty"].toString() == "S";
            rows.emplace_back(long((*rs)["Active"].toLong()), long((*rs)["SoNo"].toLong()),
                              sep ? QStringLiteral("S") : (*rs)["BPcFind"].toString());
        }
        return rows;
    }
};

using JobListTestBoth = testsupport::OnBothBackends<JobListTest>;
CV_BOTH_BACKENDS(JobListTestBoth);

TEST_P(JobListTestBoth, JobsAreNumberedInScheduleOrderAroundTheSeparator)
{
    const OrderSpec orders[] = {
        {1, 5, Day(-2), ""}, // open delivery overdue: first
        {2, 10, Day(0), ""}, // open delivery due today
        {3, 5, Day(7), ""}, // open delivery next week: before the separator, by ticket
        {4, 5, "", "", 0, Day(-30)}, // open delivery without a date
        {5, 20, Day(-20), Day(30), 3}, // asked three times: before the separator
        {6, 15, Day(-10), Day(1), 2}, // asked twice
        {7, 15, Day(0), Day(0)}, // delivered today, collected today: both jobs
        {8, 25, Day(-10), Day(2)}, // collected, dated later: after the separator
        {9, 15, "", "", 0, Day(0)}, // delivered, no delivery date, ordered today: the very end
        {10, 30, Day(-100), Day(-90)}, // long finished: no job
        {11, 15, Day(-5), ""}, // no collection date: no collection job
        {12, 15, "31/02/2024", Day(3)}, // an unreadable delivery date builds all the same
    };
    for (const OrderSpec& o : orders)
        addOrder(o);

    BuildDespatchList(db(), station());

    using R = std::tuple<long, long, QString>;
    const std::vector<R> expected = {
        R{1, 1, "D"}, R{2, 2, "D"}, R{3, 3, "D"}, R{4, 4, "D"}, // passes a, b
        R{5, 5, "C"}, R{6, 6, "C"}, R{7, 7, "C"}, // passes c, d; 8 is never given
        R{9, 0, "S"}, // the separator
        R{10, 7, "D"}, R{11, 8, "C"}, R{12, 12, "C"}, // dated, by date
        R{13, 9, "D"}, R{14, 12, "D"}, // by the date text: "" first
    };
    EXPECT_EQ(table(), expected);

    // A collection row carries the collection date as its date; the separator carries nothing but
    // its number and type; every other column is the order's own.
    EXPECT_EQ(scalar("SELECT DDate FROM DM_STN1 WHERE SoNo = 8").toString(), Day(2));
    EXPECT_EQ(scalar("SELECT DDate FROM DM_STN1 WHERE SoNo = 7 AND BPcFind = 'D'").toString(), Day(0));
    EXPECT_EQ(scalar("SELECT DAdr FROM DM_STN1 WHERE SoNo = 8").toString(), "12 high street, leeds");
    EXPECT_EQ(scalar("SELECT Ty FROM DM_STN1 WHERE SoNo = 8").toString(), "N");
    EXPECT_TRUE(scalar("SELECT SoNo FROM DM_STN1 WHERE Ty = 'S'").isNull());
    EXPECT_TRUE(scalar("SELECT DAdr FROM DM_STN1 WHERE Ty = 'S'").isNull());

    // The list shows the unreadable date as stored, marked.
    const std::vector<JobRow> rows = ReadJobRows(db(), station());
    ASSERT_EQ(rows.size(), 13u);
    EXPECT_TRUE(rows[7].separator);
    EXPECT_EQ(rows[12].ticket, "12");
    EXPECT_EQ(rows[12].date, "31/02/2024");
    EXPECT_TRUE(rows[12].dateUnreadable);
    EXPECT_FALSE(rows[10].dateUnreadable);
}

// Every column of a job row but the job's number, kind and date is its order's, column for
// column, with the order's type; a delivery and a collection of one order differ in those three.
TEST_P(JobListTestBoth, EachJobRowIsItsOrderColumnForColumn)
{
    addOrder({21, 5, Day(1), ""});
    addOrder({22, 15, Day(-3), Day(4), 2});
    addOrder({23, 15, Day(0), Day(0), 1});
    db().Execute("UPDATE So SET BName = 'Acme ' & SoNo, DDist = SoNo * 1.5, OnRoad = (SoNo = 22), TypesNo = SoNo - 20, "
                 "DNotes = 'gate ' & SoNo WHERE SoNo > 20");
    BuildDespatchList(db(), station());

    auto order = db().OpenRecordset("SELECT * FROM So WHERE SoNo = 21");
    auto jobs = db().OpenRecordset("SELECT * FROM DM_STN1 WHERE SoNo > 0 ORDER BY Active");
    ASSERT_EQ(jobs->Fields().Count(), order->Fields().Count());
    for (int i = 0; i < order->Fields().Count(); ++i) {
        EXPECT_EQ(jobs->Fields()[i].Name(), order->Fields()[i].Name());
        EXPECT_EQ(jobs->Fields()[i].Type(), order->Fields()[i].Type()) << order->Fields()[i].Name().toStdString();
    }
    QStringList seen;
    for (; !jobs->Eof(); jobs->MoveNext()) {
        const long soNo = long((*jobs)["SoNo"].toLong());
        const QString kind = (*jobs)["BPcFind"].toString();
        seen << QString::number(soNo) + kind;
        order = db().OpenRecordset("SELECT * FROM So WHERE SoNo = ?", {vb::Variant(int32_t(soNo))});
        EXPECT_EQ((*jobs)["DDate"].toString(), (*order)[kind == "C" ? "CDate" : "DDate"].toString()) << soNo;
        for (int i = 0; i < order->Fields().Count(); ++i) {
            const QString name = order->Fields()[i].Name();
            if (name.compare("Active", Qt::CaseInsensitive) && name.compare("BPcFind", Qt::CaseInsensitive) &&
                name.compare("DDate", Qt::CaseInsensitive)) {
                EXPECT_EQ(jobs->Fields()[i].Value().toString(), order->Fields()[i].Value().toString())
                    << soNo << kind.toStdString() << " " << name.toStdString();
            }
        }
    }
    EXPECT_EQ(seen, QStringList({"21D", "22C", "23C", "23D"})); // 23 is delivered: its delivery comes after the separator
}

TEST_P(JobListTestBoth, EmptyScheduleAndOtherStations)
{
    BuildDespatchList(db(), station());
    using R = std::tuple<long, long, QString>;
    EXPECT_EQ(table(), (std::vector<R>{R{2, 0, "S"}}));

    // Another station's table stays as its own last build left it.
    core::gStationID = QStringLiteral("STN2");
    addOrder({1, 5, Day(0), ""});
    BuildDespatchList(db(), station());
    core::gStationID = QStringLiteral("STN1");
    addOrder({2, 5, Day(0), ""});
    BuildDespatchList(db(), station());
    EXPECT_EQ(count("DM_STN2"), 2);
    EXPECT_EQ(count("DM_STN1"), 3);
    // A rebuild drops the table: the columns follow So, the rows are the new ones.
    db().Execute("DELETE FROM So");
    BuildDespatchList(db(), station());
    EXPECT_EQ(table(), (std::vector<R>{R{2, 0, "S"}}));
}

TEST(JobRules, ReadingDates)
{
    struct Case {
        const char* text;
        bool has;
        bool unreadable;
    };
    const Case cases[] = {{"13/12/2026", true, false}, {"1/2/2026", true, false}, {"", false, false}, {"   ", false, false}, {"31/02/2024", false, true}, {"soon", false, true}};
    for (const Case& c : cases) {
        bool bad = false;
        EXPECT_EQ(DayOf(QString::fromLatin1(c.text), &bad).has_value(), c.has) << c.text;
        EXPECT_EQ(bad, c.unreadable) << c.text;
    }
    EXPECT_EQ(*DayOf("01/02/2026") - *DayOf("31/01/2026"), 1);
    EXPECT_EQ(*DayOf("1/2/2026"), *DayOf("01/02/2026"));
}

} // namespace
