// Transactions: commit, rollback on leaving the scope, savepoints inside, and write paths that
// wait for the write lock instead of failing while another station writes.
#include "db_fixture.h"

#include <thread>

class TransactionTest : public DbFixture {};

TEST_F(TransactionTest, CommitKeepsAndLeavingTheScopeRollsBack)
{
    {
        db::Transaction tx(cv);
        EXPECT_FALSE(tx.Nested());
        cv->Execute("INSERT INTO Types ([Desc]) VALUES ('kept')");
        tx.Commit();
    }
    try {
        db::Transaction tx(cv);
        cv->Execute("INSERT INTO Types ([Desc]) VALUES ('lost')");
        auto rs = cv->OpenRecordset("Types");
        rs->AddNew();
        rs->Fields()["Desc"] = "lost too";
        rs->Update();
        throw std::runtime_error("handler failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] = 'kept'"), 1);
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] LIKE 'lost*'"), 0);
    // The connection is usable and outside any transaction afterwards.
    db::Transaction again(cv);
    EXPECT_FALSE(again.Nested());
}

TEST_F(TransactionTest, NestedRollbackUndoesOnlyTheInnerPart)
{
    db::Transaction outer(cv);
    cv->Execute("INSERT INTO Types ([Desc]) VALUES ('outer')");
    {
        db::Transaction inner(cv);
        EXPECT_TRUE(inner.Nested());
        cv->Execute("INSERT INTO Types ([Desc]) VALUES ('inner')");
    }
    {
        db::Transaction inner(cv);
        cv->Execute("INSERT INTO Types ([Desc]) VALUES ('inner kept')");
        inner.Commit();
    }
    outer.Commit();
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] = 'outer'"), 1);
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] = 'inner'"), 0);
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] = 'inner kept'"), 1);
}

TEST_F(TransactionTest, CommitTwiceIsAnError)
{
    db::Transaction tx(cv);
    tx.Commit();
    EXPECT_THROW(tx.Commit(), db::DbError);
}

// Another station holds the write lock for a moment: SELECT INTO, DDL and Update wait for it.
TEST_F(TransactionTest, WritePathsWaitForAnotherStationsWrite)
{
    auto other = db::Database::Open(cvPath);
    for (const char* sql : {"SELECT * INTO SoCopy FROM So", "CREATE TABLE Tmp (A LONG)",
                            "ALTER TABLE So ADD COLUMN Extra LONG"}) {
        auto holder = std::make_unique<db::Transaction>(other);
        other->Execute("UPDATE Comp SET Town = 'York'");
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder->Commit();
        });
        EXPECT_NO_THROW(cv->Execute(QString::fromUtf8(sql))) << sql;
        release.join();
    }
    EXPECT_EQ(Count(*cv, "SELECT * FROM SoCopy"), 4);
}
