// The benchmarks' trace of slow statements on the layer's connection: it prints what it finds and
// leaves what the layer reads back after a statement as it was.
#include "bench/benchkit.h"
#include "testsupport/company_fixture.h"

#include <gtest/gtest.h>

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

} // namespace
