// Transactions: commit, rollback on leaving the scope, savepoints inside, and write paths that
// wait for the write lock instead of failing while another station writes.
#include "db_fixture.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <thread>

class TransactionTest : public DbFixture {};
using TransactionTestBoth = OnBothBackends<TransactionTest>;
CV_BOTH_BACKENDS(TransactionTestBoth);

TEST_P(TransactionTestBoth, NestedRollbackUndoesOnlyTheInnerPart)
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

// An undone write leaves no row, and the counter it took is given back, as the file's own counter
// is: a failed invoice run leaves no gap in the invoice numbers. Each way a write is undone:
// the scope left, an error thrown out of it, a savepoint left inside a transaction that goes on,
// and a lone statement that fails. Afterwards the connection is outside any transaction and a
// committed write keeps the next number.
TEST_P(TransactionTestBoth, AnUndoneWriteLeavesNoRowAndGivesItsCounterBack)
{
    // By statement and by a recordset's new row.
    const auto write = [&](const QString& desc, bool byRecordset) {
        if (!byRecordset) {
            cv->Execute("INSERT INTO Types ([Desc]) VALUES (?)", {vb::Variant(desc)});
            return;
        }
        auto rs = cv->OpenRecordset("Types");
        rs->AddNew();
        rs->Fields()["Desc"] = desc;
        rs->Update();
    };
    const auto writeLost = [&] {
        write("lost", false);
        write("lost too", true);
    };
    struct Case {
        const char* what;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the scope left", [&] {
             db::Transaction tx(cv);
             EXPECT_FALSE(tx.Nested());
             writeLost();
         }},
        {"an error thrown out of the scope", [&] {
             try {
                 db::Transaction tx(cv);
                 writeLost();
                 throw std::runtime_error("handler failed");
             } catch (const std::runtime_error&) {
             }
         }},
        {"a savepoint left, the transaction going on", [&] {
             db::Transaction outer(cv);
             write("kept a", false);
             {
                 db::Transaction inner(cv);
                 EXPECT_TRUE(inner.Nested());
                 writeLost();
             }
             write("kept b", true);
             outer.Commit();
         }},
        {"a lone statement that fails", [&] {
             EXPECT_THROW(cv->Execute("INSERT INTO Types ([Desc]) VALUES (?)", {vb::Variant(QString(60, 'x'))}), db::DbError);
         }},
    };
    const auto numbers = [&] {
        QStringList out;
        for (auto rs = cv->OpenRecordset("SELECT TypesNo FROM Types ORDER BY TypesNo"); !rs->Eof(); rs->MoveNext())
            out << QString::number((*rs)["TypesNo"].toLong());
        return out;
    };
    const auto unbroken = [](qsizetype n) {
        QStringList out;
        for (qsizetype i = 1; i <= n; ++i)
            out << QString::number(i);
        return out;
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.undo();
        EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] LIKE 'lost*'"), 0);
        {
            db::Transaction tx(cv);
            EXPECT_FALSE(tx.Nested());
            write(QStringLiteral("kept %1").arg(++n), true);
            tx.Commit();
        }
        const QStringList now = numbers();
        EXPECT_EQ(now, unbroken(now.size()));
    }
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] LIKE 'kept*'"), 6);
}

// A rollback gives back the counter of a table made or made again since this connection last
// wrote (a server finds its counters once per change of tables and reads only those at BEGIN):
// by another station between two of this connection's transactions, or inside the transaction
// itself before a savepoint is left.
TEST_P(TransactionTestBoth, AnUndoneWriteGivesBackTheCounterOfATableMadeSince)
{
    auto other = db::Database::Open(cvPath);
    // Written after a read, so that the write is not the first to see the last change of tables.
    const auto lastWrite = [&] {
        EXPECT_GT(Count(*cv, "SELECT * FROM Types"), 0);
        db::Transaction tx(cv);
        cv->Execute("INSERT INTO Types ([Desc]) VALUES ('known')");
        tx.Commit();
    };
    struct Case {
        const char* what;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"made by another station", [&] {
             lastWrite();
             other->Execute("CREATE TABLE Fresh (ID COUNTER PRIMARY KEY, Name TEXT(10))");
             db::Transaction tx(cv);
             cv->Execute("INSERT INTO Fresh (Name) VALUES ('lost')");
         }},
        {"made again by another station", [&] {
             other->Execute("CREATE TABLE Fresh (ID COUNTER PRIMARY KEY, Name TEXT(10))");
             for (const char* name : {"old", "old", "old"})
                 other->Execute("INSERT INTO Fresh (Name) VALUES (?)", {vb::Variant(QString::fromLatin1(name))});
             lastWrite();
             other->Execute("DROP TABLE Fresh");
             other->Execute("CREATE TABLE Fresh (ID COUNTER PRIMARY KEY, Name TEXT(10))");
             db::Transaction tx(cv);
             cv->Execute("INSERT INTO Fresh (Name) VALUES ('lost')");
         }},
        {"made inside the transaction, a savepoint left", [&] {
             lastWrite();
             db::Transaction tx(cv);
             cv->Execute("CREATE TABLE Fresh (ID COUNTER PRIMARY KEY, Name TEXT(10))");
             {
                 db::Transaction inner(cv);
                 cv->Execute("INSERT INTO Fresh (Name) VALUES ('lost')");
             }
             tx.Commit();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.undo();
        cv->Execute("INSERT INTO Fresh (Name) VALUES ('kept')");
        EXPECT_EQ(cv->Value("SELECT ID FROM Fresh WHERE Name = 'kept'").toLong(), 1);
        EXPECT_EQ(Count(*cv, "SELECT * FROM Fresh"), 1);
        cv->Execute("DROP TABLE Fresh");
    }
}

// Work queued for after the commit runs once the outer COMMIT has stored the writes, and only
// for the parts that were kept.
TEST_P(TransactionTestBoth, AfterCommitWorkRunsOnlyForStoredWrites)
{
    QStringList ran;
    cv->AfterCommit([&] { ran << "outside"; });
    EXPECT_EQ(ran, QStringList{"outside"});
    ran.clear();
    {
        db::Transaction outer(cv);
        cv->AfterCommit([&] { ran << "outer"; });
        {
            db::Transaction inner(cv);
            cv->AfterCommit([&] { ran << "inner undone"; });
        }
        {
            db::Transaction inner(cv);
            cv->AfterCommit([&] { ran << "inner kept"; });
            inner.Commit();
        }
        EXPECT_TRUE(ran.isEmpty()); // nothing before the outer commit
        outer.Commit();
    }
    EXPECT_EQ(ran, (QStringList{"outer", "inner kept"}));
    ran.clear();
    {
        db::Transaction rolledBack(cv);
        cv->AfterCommit([&] { ran << "rolled back"; });
    }
    {
        db::Transaction next(cv);
        next.Commit();
    }
    EXPECT_TRUE(ran.isEmpty());
}

// A statement that fails inside a transaction undoes itself alone: the caller catches the error
// and the transaction goes on to commit what came before and after it.
TEST_P(TransactionTestBoth, AFailedStatementLeavesTheTransactionGoingOn)
{
    cv->Execute("CREATE UNIQUE INDEX TypesDesc ON Types ([Desc])");
    struct Case {
        const char* what;
        std::function<void()> fail; // throws a DbError, having written nothing
    };
    const Case cases[] = {
        {"a duplicate key by statement", [&] { cv->Execute("INSERT INTO Types ([Desc]) VALUES ('Skip hire')"); }},
        {"a duplicate key by recordset", [&] {
             auto rs = cv->OpenRecordset("Types");
             rs->AddNew();
             (*rs)["Desc"] = "Tipping";
             rs->Update();
         }},
        {"a duplicate key by prepared command", [&] { cv->Prepare("INSERT INTO Types ([Desc]) VALUES (?)")->Execute({vb::Variant("Skip hire")}); }},
        {"a statement naming no such column", [&] { cv->OpenRecordset("SELECT NoSuchColumn FROM Types"); }},
        {"a value too wide for its column", [&] { cv->Execute("UPDATE Comp SET Town = ?", {vb::Variant(QString(60, QLatin1Char('x')))}); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool nested : {false, true}) {
            const QString before = QStringLiteral("before %1").arg(++n), after = QStringLiteral("after %1").arg(n);
            db::Transaction tx(cv);
            std::optional<db::Transaction> inner;
            if (nested)
                inner.emplace(cv);
            cv->Execute("INSERT INTO Types ([Desc]) VALUES (?)", {vb::Variant(before)});
            EXPECT_THROW(c.fail(), db::DbError);
            cv->Execute("INSERT INTO Types ([Desc]) VALUES (?)", {vb::Variant(after)});
            auto rs = cv->OpenRecordset("SELECT * FROM Types WHERE [Desc] = ?", {vb::Variant(before)});
            EXPECT_EQ(rs->RecordCount(), 1);
            if (inner)
                inner->Commit();
            tx.Commit();
            EXPECT_EQ(Count(*cv, QStringLiteral("SELECT * FROM Types WHERE [Desc] = '%1' OR [Desc] = '%2'").arg(before, after)), 2);
        }
    }
    EXPECT_EQ(Count(*cv, "SELECT * FROM Types WHERE [Desc] = 'Skip hire' OR [Desc] = 'Tipping'"), 2);
    EXPECT_EQ(Count(*cv, "SELECT * FROM Comp WHERE Town = 'Leeds'"), 1);
}

TEST_P(TransactionTestBoth, CommitTwiceIsAnError)
{
    db::Transaction tx(cv);
    tx.Commit();
    EXPECT_THROW(tx.Commit(), db::DbError);
}

// Another station holds the write lock for a moment: SELECT INTO, DDL and Update wait for it.
TEST_P(TransactionTestBoth, WritePathsWaitForAnotherStationsWrite)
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

// A write transaction lets the connection skip its schema check once it has made one, since no
// other connection can change the file meanwhile; changes made elsewhere before or between
// transactions, and this connection's own inside one, must still be seen.
TEST_P(TransactionTestBoth, SchemaChangesAreSeenAroundAndInsideAWriteTransaction)
{
    auto other = db::Database::Open(cvPath);
    auto columns = [&] { return cv->OpenRecordset("SELECT * FROM Types WHERE TypesNo = 1")->Fields().Count(); };
    const int before = columns();

    // Another connection's change between two of this connection's transactions.
    {
        db::Transaction tx(cv);
        EXPECT_EQ(columns(), before);
        tx.Commit();
    }
    other->Execute("ALTER TABLE Types ADD COLUMN Extra LONG");
    {
        db::Transaction tx(cv);
        EXPECT_EQ(columns(), before + 1);
        cv->Execute("UPDATE Types SET Extra = 7 WHERE TypesNo = 1");
        // This connection's own changes inside the transaction: a column, then a catalogue default.
        cv->Execute("ALTER TABLE Types ADD COLUMN Mine TEXT(10)");
        EXPECT_EQ(columns(), before + 2);
        cv->Execute("UPDATE Types SET Mine = 'x' WHERE TypesNo = 1");
        cv->TableDefs()["Types"].Fields()["Mine"].SetDefaultValue(vb::Variant(QStringLiteral("fresh")));
        auto add = cv->OpenRecordset("Types");
        add->AddNew();
        EXPECT_EQ((*add)["Mine"].toString(), "fresh");
        add->CancelUpdate();
        EXPECT_EQ(cv->Value("SELECT Mine FROM Types WHERE TypesNo = 1").toString(), "x");
        // Rolled back with the rest.
    }
    EXPECT_EQ(columns(), before + 1);
    EXPECT_THROW(cv->OpenRecordset("SELECT Mine FROM Types"), db::DbError);
    EXPECT_EQ(cv->Value("SELECT Extra FROM Types WHERE TypesNo = 1", {}, vb::Variant(0)).toLong(), 0);

    // Outside any transaction another connection's change is seen at once.
    other->Execute("ALTER TABLE Types DROP COLUMN Extra");
    EXPECT_EQ(columns(), before);
    EXPECT_THROW(cv->Execute("UPDATE Types SET Extra = 1"), db::DbError);
}
