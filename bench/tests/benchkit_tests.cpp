// The benchmarks' shared kit: the trace of slow statements on the layer's connection prints what
// it finds and leaves what the layer reads back after a statement as it was; a row's two sides
// run in turn, each as often as the other.
#include "bench/benchkit.h"
#include "testsupport/company_fixture.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Every statement traced, the writes among them through each way the layer runs one: each write
// still counts the rows it changed (an invoice run compares that count with the orders it
// marks, and the Day Book's build returns it).
TEST(BenchTrace, WritesCountTheirRowsWithEveryStatementTraced)
{
    testsupport::TempCompany co(false);
    db::Database& d = co.db();
    const long orders = 3;
    for (long i = 0; i < orders; ++i)
        d.Execute(QStringLiteral("INSERT INTO So (CuRef, InvNo) VALUES ('ACME', 7)"));
    double everyStatement = 0;
    sqlite3_trace_v2(d.handle(), SQLITE_TRACE_PROFILE, benchkit::TraceSlow, &everyStatement);
    struct Case {
        const char* how;
        std::function<long()> write;
        long changed;
    } cases[] = {
        {"Execute", [&] { return d.Execute(QStringLiteral("UPDATE So SET InvNo = 0")); }, orders},
        {"a kept statement",
         [&] { return d.Prepare(QStringLiteral("UPDATE So SET InvDate = Null WHERE SoNo > ?"))->Execute({vb::Variant(int64_t(0))}); },
         orders},
        {"in a transaction",
         [&] {
             db::Transaction t(d);
             const long n = d.Execute(QStringLiteral("DELETE FROM So WHERE SoNo = (SELECT Max(SoNo) FROM So)"));
             t.Commit();
             return n;
         },
         1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.write(), c.changed) << c.how;
    sqlite3_trace_v2(d.handle(), 0, nullptr, nullptr);
}

// Every row's two sides run in turn, the one going first changing each round, each as many times
// as the other whatever stops the repeating: the repetitions asked, a budget either side has used
// up (the slow side no longer runs once while the fast one runs five times), or work too short to
// time once, repeated until each side has run long enough. The runs are timed by a clock of the
// test's own, which each side's work moves on by the time it is said to take: how busy the
// machine is decides nothing.
TEST(BenchTurns, EachSideRunsAsOftenAsTheOtherInTurn)
{
    struct Case {
        const char* what;
        benchkit::Turns turns;
        double layer, raw; // seconds a run of each side takes
        size_t runs;
    } cases[] = {
        {"the repetitions asked", {3, 0, 0, {}, {}}, 0, 0, 3},
        {"a slow layer within the budget", {5, 0.1, 0, {}, {}}, 0.04, 0, 3},
        {"a slow raw side within the budget", {5, 0.1, 0, {}, {}}, 0, 0.04, 3},
        {"a side over the budget at once", {5, 0.001, 0, {}, {}}, 0.005, 0, 1},
        {"short work until both have run long enough", {2, 0, 0.1, {}, {}}, 0.04, 0.04, 3},
        {"short work at most five times the repetitions", {2, 0, 10, {}, {}}, 0.001, 0, 10},
    };
    for (Case& c : cases) {
        std::string order;
        int before = 0, after = 0;
        double now = 0;
        c.turns.before = [&] { ++before; };
        c.turns.after = [&] { ++after; };
        c.turns.clock = [&] { return now; };
        const benchkit::Times t = benchkit::InTurn(c.turns, [&] {
            order += 'L';
            now += c.layer;
        }, [&] {
            order += 'R';
            now += c.raw;
        });
        EXPECT_EQ(t.layer.size(), c.runs) << c.what;
        EXPECT_EQ(t.raw.size(), c.runs) << c.what;
        EXPECT_EQ(before, int(2 * c.runs)) << c.what;
        EXPECT_EQ(after, int(2 * c.runs)) << c.what;
        std::string expected;
        for (size_t i = 0; i < c.runs; ++i)
            expected += i % 2 ? "RL" : "LR";
        EXPECT_EQ(order, expected) << c.what;
        for (const double secs : t.layer)
            EXPECT_NEAR(secs, c.layer, 1e-9) << c.what << ": the layer timed by the clock given";
        for (const double secs : t.raw)
            EXPECT_NEAR(secs, c.raw, 1e-9) << c.what << ": the raw side timed by the clock given";
    }
}

} // namespace
