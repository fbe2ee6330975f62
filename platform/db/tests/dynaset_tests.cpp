// Recordsets read by key in pages and the caches of a connection: rows read as moves reach
// them and counted when asked, what another station commits between pages and between reads, a schema or catalogue change between two opens, Find over pages and after
// edits, and Update refusing a row another station changed since Edit.
#include "db_fixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace {

// Rows enough for several pages of a recordset.
constexpr int kRows = 5000;

} // namespace

class DynasetTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        cv->Execute("CREATE TABLE Big (ID COUNTER PRIMARY KEY, N LONG, Label TEXT(20), Amount DOUBLE)");
        db::Transaction tx(cv);
        for (int i = 1; i <= kRows; ++i)
            cv->Execute("INSERT INTO Big (N, Label, Amount) VALUES (?, ?, ?)",
                        {vb::Variant(i), vb::Variant(QStringLiteral("row %1").arg(i)), vb::Variant(i * 0.5)});
        tx.Commit();
    }

    std::shared_ptr<db::Database> Station() { return db::Database::Open(cvPath); }
};
using DynasetTestBoth = OnBothBackends<DynasetTest>;
CV_BOTH_BACKENDS(DynasetTestBoth);

TEST_P(DynasetTestBoth, AnotherStationsChangesShowBetweenPagesWhateverTheOrder)
{
    struct Case {
        const char* sql;
        int firstN; // N of the first row
        int step; // N from one row to the next
        int changeN; // rows far from the first in this order
        int deleteN;
    };
    const Case cases[] = {
        {"Big", 1, 1, 4500, 4600},
        {"SELECT * FROM Big WHERE N > 0 ORDER BY N", 1, 1, 4500, 4600},
        {"SELECT ID, N, Label FROM Big ORDER BY N DESC", kRows, -1, 500, 400},
        {"SELECT Big.*, N * 2 AS Twice FROM Big ORDER BY Label", -1, 0, 990, 980}, // "row 99.." sort last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        cv->Execute("UPDATE Big SET Label = 'row ' & N");
        auto rs = cv->OpenRecordset(c.sql);
        // The rows read so far: on a file, in this order as SQLite finds them, the first page's.
        ASSERT_GT(rs->RecordCount(), 0);
        ASSERT_LE(rs->RecordCount(), kRows);
        if (c.firstN > 0) {
            EXPECT_EQ((*rs)["N"].toLong(), c.firstN);
        }
        // Another station changes one row pages ahead and deletes another.
        auto other = Station();
        other->Execute("UPDATE Big SET Label = 'changed' WHERE N = ?", {vb::Variant(c.changeN)});
        other->Execute("DELETE FROM Big WHERE N = ?", {vb::Variant(c.deleteN)});
        long seen = 0;
        bool sawChange = false, sawDeleted = false;
        std::vector<long> order;
        while (!rs->Eof()) {
            const long n = long((*rs)["N"].toLong());
            order.push_back(n);
            sawChange = sawChange || (n == c.changeN && (*rs)["Label"].toString() == "changed");
            sawDeleted = sawDeleted || n == c.deleteN;
            EXPECT_EQ(rs->AbsolutePosition(), seen);
            ++seen;
            rs->MoveNext();
        }
        EXPECT_TRUE(sawChange);
        EXPECT_FALSE(sawDeleted);
        EXPECT_EQ(seen, kRows - 1);
        EXPECT_EQ(rs->RecordCount(), kRows - 1);
        if (c.step != 0) {
            for (size_t i = 1; i < order.size(); ++i)
                ASSERT_TRUE((order[i] - order[i - 1]) * c.step > 0) << i;
        }
        // Walking back reads the pages again, in reverse.
        rs->MoveLast();
        long back = 0;
        while (!rs->Bof()) {
            ++back;
            rs->MovePrevious();
        }
        EXPECT_EQ(back, kRows - 1);
        other->Execute("INSERT INTO Big (ID, N, Label) VALUES (?, ?, ?)",
                       {vb::Variant(c.deleteN), vb::Variant(c.deleteN), vb::Variant(QStringLiteral("row %1").arg(c.deleteN))});
    }
}

// A recordset whose statement gives its rows as the database finds them reads its first page at
// the open and the rest as moves reach them: RecordCount counts the rows read so far (every row once
// MoveLast has been), and moves, positions, bookmarks, Find and AddNew are right wherever the
// reading has got to, in stored order, in an index's order and with computed fields.
TEST_P(DynasetTestBoth, RowsAreReadAsMovesReachThemAndCountedWhenAsked)
{
    cv->Execute("CREATE INDEX BigN ON Big (N)");
    struct Case {
        const char* sql;
        int firstN, step;
        bool fileOnly = false; // a server's planner may sort the whole result instead
    };
    const Case cases[] = {
        {"Big", 1, 1},
        {"SELECT * FROM Big ORDER BY ID", 1, 1},
        {"SELECT * FROM Big WHERE N > 0 ORDER BY N DESC", kRows, -1},
        {"SELECT ID, N, Label, Amount, N * 2 AS Twice FROM Big ORDER BY N", 1, 1},
        // Sorted only within each N the index gives in order: the rows still come as found,
        // in a few columns and in more.
        {"SELECT * FROM Big WHERE N > 0 ORDER BY N, ID DESC", 1, 1, true},
        {"SELECT ID, N, Label, Amount, N AS Again FROM Big WHERE N > 0 ORDER BY N, ID DESC", 1, 1, true},
    };
    for (const Case& c : cases) {
        if (c.fileOnly && cv->IsServer())
            continue;
        SCOPED_TRACE(c.sql);
        auto nAt = [&](long pos) { return c.firstN + c.step * pos; };
        auto rs = cv->OpenRecordset(c.sql);
        const long first = rs->RecordCount();
        EXPECT_GE(first, 256);
        EXPECT_LT(first, kRows) << "the whole result read at the open";
        const bool twice = rs->Fields().Contains("Twice");
        long pos = 0, wrong = 0;
        for (; !rs->Eof(); rs->MoveNext(), ++pos) {
            if ((*rs)["N"].toLong() != nAt(pos) || rs->AbsolutePosition() != pos || (twice && (*rs)["Twice"].toLong() != 2 * nAt(pos)))
                ++wrong;
            if (pos == first + 10) {
                EXPECT_GT(rs->RecordCount(), first + 10) << "counted as read";
            }
        }
        EXPECT_EQ(pos, kRows);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(rs->RecordCount(), kRows);
        rs->MovePrevious();
        EXPECT_EQ((*rs)["N"].toLong(), nAt(kRows - 1));

        // Fresh opens: each way of reaching rows not read yet.
        auto fresh = [&] { rs = cv->OpenRecordset(c.sql); };
        fresh();
        rs->MoveLast();
        EXPECT_EQ(rs->RecordCount(), kRows);
        EXPECT_EQ((*rs)["N"].toLong(), nAt(kRows - 1));
        EXPECT_EQ(rs->AbsolutePosition(), kRows - 1);
        fresh();
        rs->SetAbsolutePosition(kRows - 2);
        EXPECT_EQ((*rs)["N"].toLong(), nAt(kRows - 2));
        const db::Bookmark mark = rs->GetBookmark();
        rs->MoveFirst();
        rs->SetBookmark(mark);
        EXPECT_EQ((*rs)["N"].toLong(), nAt(kRows - 2));
        fresh();
        rs->Move(3000);
        EXPECT_EQ((*rs)["N"].toLong(), nAt(3000));
        for (auto find : {&db::Recordset::FindFirst, &db::Recordset::FindLast}) {
            fresh();
            ((*rs).*find)(QStringLiteral("N = %1").arg(nAt(4321)));
            ASSERT_FALSE(rs->NoMatch());
            EXPECT_EQ(rs->AbsolutePosition(), 4321);
        }
        fresh();
        rs->AddNew();
        (*rs)["N"] = kRows + 1;
        rs->Update();
        rs->SetBookmark(rs->LastModified());
        EXPECT_EQ(rs->AbsolutePosition(), kRows) << "after every row of the result";
        EXPECT_EQ(rs->RecordCount(), kRows + 1);
        cv->Execute("DELETE FROM Big WHERE N > ?", {vb::Variant(kRows)});
    }
}

// Rows written while a recordset is part read, by another station or through the recordset
// itself, leave the reading right: every row shown once, the rows read keeping their places,
// rows gone not shown, rows added after them.
TEST_P(DynasetTestBoth, WritesBetweenReadsShowEachRowOnce)
{
    cv->Execute("CREATE INDEX BigN ON Big (N)");
    for (const char* sql : {"SELECT * FROM Big ORDER BY N", "Big"}) {
        SCOPED_TRACE(sql);
        auto rs = cv->OpenRecordset(QString::fromLatin1(sql));
        std::vector<long> ids;
        for (int i = 0; i < 100; ++i, rs->MoveNext())
            ids.push_back(long((*rs)["ID"].toLong()));
        auto idsNow = [&] {
            std::set<long> out;
            auto all = cv->OpenRecordset("SELECT ID FROM Big");
            for (; !all->Eof(); all->MoveNext())
                out.insert(long((*all)["ID"].toLong()));
            return out;
        };
        auto other = Station();
        // Before the rows read in N's order (their places move), far ahead, and at the end.
        other->Execute("INSERT INTO Big (N, Label) VALUES (0, 'first')");
        other->Execute("DELETE FROM Big WHERE N = 4000");
        other->Execute("INSERT INTO Big (N, Label) VALUES (?, 'last')", {vb::Variant(kRows + 1)});
        // This station deletes the current row through the recordset and goes on.
        const long gone = long((*rs)["ID"].toLong());
        rs->Delete();
        for (rs->MoveNext(); !rs->Eof(); rs->MoveNext())
            ids.push_back(long((*rs)["ID"].toLong()));
        const std::set<long> want = idsNow();
        EXPECT_EQ(std::set<long>(ids.begin(), ids.end()), want);
        EXPECT_EQ(ids.size(), want.size()) << "a row shown twice";
        EXPECT_EQ(want.count(gone), 0u);
        rs->MoveLast();
        EXPECT_EQ(rs->RecordCount(), long(want.size()));
        other->Execute("DELETE FROM Big WHERE N = 0 OR N > ?", {vb::Variant(kRows)});
        other->Execute("INSERT INTO Big (N, Label) VALUES (4000, 'row 4000')");
        cv->Execute("INSERT INTO Big (ID, N, Label) VALUES (?, ?, 'again')", {vb::Variant(gone), vb::Variant(gone)});
    }
}

// Another station deletes every row after the last one read and writes a row whose key comes
// before it: reading on finds nothing after that key, and the new row must still show. (A server's
// recordset reads every key at its open.)
TEST_F(DynasetTest, ARowWrittenBeforeTheLastReadShowsWhenNothingFollowsIt)
{
    cv->Execute("DELETE FROM Big WHERE ID = 5");
    auto rs = cv->OpenRecordset("Big");
    rs->MoveNext();
    const long read = rs->RecordCount();
    ASSERT_LT(read, kRows) << "the open read every row";
    rs->SetAbsolutePosition(read - 1);
    const long last = long((*rs)["ID"].toLong());
    auto other = Station();
    other->Execute("DELETE FROM Big WHERE ID > ?", {vb::Variant(last)});
    other->Execute("INSERT INTO Big (ID, N, Label) VALUES (5, 5, 'again')");
    std::vector<long> ids;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        ids.push_back(long((*rs)["ID"].toLong()));
    std::vector<long> want;
    for (long id = 1; id <= last; ++id)
        want.push_back(id);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, want);
    EXPECT_EQ(rs->RecordCount(), last);
}

// On a server a row's key is taken when it is written and the row shows when its transaction
// ends, so a row with a key below the last one read can show between two reads (a writer that
// holds no writers' lock: another program). A read after any commit takes every key again.
class DynasetTestOnServer : public DynasetTest {
protected:
    dbtest::Backend backend() const override { return dbtest::Backend::Server; }
};

TEST_F(DynasetTestOnServer, ARowWhoseKeyCameBeforeTheLastReadShowsOnceItsWriterCommits)
{
    auto early = Station();
    auto ok = [](PGresult* r) {
        const bool done = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return done;
    };
    ASSERT_TRUE(ok(PQexec(early->pgHandle(), "BEGIN; INSERT INTO main.\"Big\" (\"N\", \"Label\") VALUES (0, 'early')")));
    {
        auto later = Station();
        db::Transaction tx(later);
        for (int i = 1; i <= 3000; ++i)
            later->Execute("INSERT INTO Big (N, Label) VALUES (?, 'later')", {vb::Variant(kRows + i)});
        tx.Commit();
    }
    // Two columns: the first page read at the open holds the early row's key and stops short of
    // the end, so nothing is read on before the commit (a read on after a write anywhere on the
    // server, other tests' databases too, would take every row there is by then).
    auto rs = cv->OpenRecordset("SELECT ID, N FROM Big");
    const long opened = rs->RecordCount();
    EXPECT_GT(opened, kRows + 100);
    rs->SetAbsolutePosition(kRows + 100);
    EXPECT_EQ(rs->RecordCount(), opened) << "read on before the commit";
    ASSERT_LT(rs->RecordCount(), kRows + 3000);
    EXPECT_EQ((*rs)["N"].toLong(), kRows + 101);
    ASSERT_TRUE(ok(PQexec(early->pgHandle(), "COMMIT")));
    std::set<long> ns;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        ns.insert(long((*rs)["N"].toLong()));
    EXPECT_EQ(ns.size(), size_t(kRows + 3001));
    EXPECT_EQ(ns.count(0), 1u) << "the early row";
    EXPECT_EQ(rs->RecordCount(), kRows + 3001);
}

TEST_P(DynasetTestBoth, BookmarksAndPositionsStayRightAcrossDeletes)
{
    auto rs = cv->OpenRecordset("SELECT * FROM Big ORDER BY N DESC");
    rs->SetAbsolutePosition(500);
    EXPECT_EQ((*rs)["N"].toLong(), kRows - 500);
    const db::Bookmark mark = rs->GetBookmark();
    rs->MoveFirst();
    for (int i = 0; i < 3; ++i) {
        rs->Delete();
        rs->MoveNext();
    }
    EXPECT_EQ(rs->RecordCount(), kRows - 3);
    rs->SetBookmark(mark);
    EXPECT_EQ((*rs)["N"].toLong(), kRows - 500);
    EXPECT_EQ(rs->AbsolutePosition(), 497);
    rs->SetAbsolutePosition(0);
    EXPECT_EQ((*rs)["N"].toLong(), kRows - 3);
    rs->AddNew();
    (*rs)["N"] = 5000;
    rs->Update();
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ((*rs)["N"].toLong(), 5000);
    EXPECT_EQ(rs->AbsolutePosition(), kRows - 3);
    EXPECT_EQ(rs->RecordCount(), kRows - 2);
}

TEST_P(DynasetTestBoth, FindLooksAtTheRowsAsTheyAreNow)
{
    struct Case {
        const char* sql;
        const char* criteria;
    };
    // Plain columns run the criteria on the table; renamed and computed fields go through a copy.
    const Case cases[] = {
        {"SELECT * FROM Big ORDER BY N", "Label = 'row 650' OR Label = 'marked'"},
        {"SELECT * FROM Big ORDER BY N DESC", "Label = 'row 650' OR Label = 'marked'"},
        {"SELECT ID, N, Label AS Tag, N * 2 AS Twice FROM Big ORDER BY N", "Tag = 'row 650' OR Tag = 'marked'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        cv->Execute("UPDATE Big SET Label = 'row ' & N");
        auto rs = cv->OpenRecordset(c.sql);
        const QString criteria = QString::fromUtf8(c.criteria);
        rs->FindFirst(criteria);
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_EQ((*rs)["N"].toLong(), 650);
        rs->FindNext(criteria);
        EXPECT_TRUE(rs->NoMatch());
        EXPECT_EQ((*rs)["N"].toLong(), 650); // stays where it was
        // An edit through this recordset and one by another station are both searched.
        rs->MoveFirst();
        rs->Move(9);
        const long tenth = long((*rs)["N"].toLong());
        rs->Edit();
        rs->Fields()[2] = "marked";
        rs->Update();
        Station()->Execute("UPDATE Big SET Label = 'marked' WHERE N = 4990 OR N = 10");
        rs->MoveLast();
        rs->FindFirst(criteria);
        ASSERT_FALSE(rs->NoMatch());
        const long first = long((*rs)["N"].toLong());
        EXPECT_TRUE(first == tenth || first == 10 || first == 4990);
        int hits = 1;
        for (rs->FindNext(criteria); !rs->NoMatch(); rs->FindNext(criteria))
            ++hits;
        EXPECT_EQ(hits, tenth == 10 || tenth == 4990 ? 3 : 4);
        rs->FindLast(criteria);
        const long last = long((*rs)["N"].toLong());
        rs->FindPrevious(criteria);
        ASSERT_FALSE(rs->NoMatch());
        EXPECT_NE((*rs)["N"].toLong(), last);
        // A row gone is not found.
        rs->FindFirst("N = 650");
        ASSERT_FALSE(rs->NoMatch());
        rs->Delete();
        rs->FindFirst(criteria.contains("Tag") ? "Tag = 'row 650'" : "Label = 'row 650'");
        EXPECT_TRUE(rs->NoMatch());
        cv->Execute("INSERT INTO Big (N, Label) VALUES (650, 'row 650')");
    }
}

// A Find over renamed and computed fields searches every row the recordset shows: a computed
// value, a text compared case-blind, and rows its WHERE leaves out since (one added here, one
// edited out of it).
TEST_P(DynasetTestBoth, FindOverComputedFieldsSearchesEveryRowShown)
{
    auto rs = cv->OpenRecordset("SELECT ID, N, Label AS Tag, N * 2 AS Twice FROM Big WHERE N <= 3000 ORDER BY N DESC");
    rs->AddNew();
    (*rs)["N"] = 9000;
    (*rs)["Tag"] = "Added";
    rs->Update();
    rs->FindFirst("N = 20");
    ASSERT_FALSE(rs->NoMatch());
    rs->Edit();
    (*rs)["N"] = 8000;
    rs->Update();
    struct Case {
        const char* criteria;
        bool last; // FindLast, else FindFirst
        int n; // N of the row found, 0 for none
    };
    const Case cases[] = {
        {"Twice = 5000", false, 2500},
        {"Twice > 5990 AND Tag Like 'ROW*'", false, 3000},
        {"Twice < 10", true, 1},
        {"Tag = 'added'", false, 9000},
        {"N > 7000", false, 8000},
        {"Tag = 'row 20'", true, 8000},
        {"Tag = 'nowhere' OR Twice < 0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        if (c.last)
            rs->FindLast(c.criteria);
        else
            rs->FindFirst(c.criteria);
        if (c.n == 0) {
            EXPECT_TRUE(rs->NoMatch());
        } else {
            ASSERT_FALSE(rs->NoMatch());
            EXPECT_EQ((*rs)["N"].toLong(), c.n);
        }
    }
    rs->FindLast("Twice < 10");
    rs->FindPrevious("Twice < 10");
    EXPECT_EQ((*rs)["N"].toLong(), 2);
}

TEST_P(DynasetTestBoth, SchemaAndCatalogueChangesBetweenOpensAreSeen)
{
    auto countFields = [&](db::Database& d) { return d.OpenRecordset("Big")->Fields().Count(); };
    const int before = countFields(*cv);
    EXPECT_EQ(cv->OpenRecordset("SELECT * FROM Big WHERE N = 1")->Fields().Count(), before);
    // This connection's own change.
    cv->Execute("ALTER TABLE Big ADD COLUMN Extra TEXT(10)");
    EXPECT_EQ(countFields(*cv), before + 1);
    EXPECT_EQ(cv->OpenRecordset("SELECT * FROM Big WHERE N = 1")->Fields().Count(), before + 1);
    // Another station's change, after this connection kept what it learnt.
    auto other = Station();
    other->Execute("ALTER TABLE Big ADD COLUMN Extra2 LONG");
    EXPECT_EQ(countFields(*cv), before + 2);
    auto rs = cv->OpenRecordset("SELECT * FROM Big WHERE N = 1");
    EXPECT_EQ(rs->Fields().Count(), before + 2);
    EXPECT_EQ(rs->Fields()["Extra2"].Type(), db::dbLong);
    other->Execute("ALTER TABLE Big DROP COLUMN Extra2");
    EXPECT_EQ(cv->OpenRecordset("SELECT * FROM Big WHERE N = 1")->Fields().Count(), before + 1);
    EXPECT_THROW(cv->OpenRecordset("SELECT Extra2 FROM Big"), db::DbError);
    // A default set through another station's table definition (a catalogue row, no DDL).
    other->TableDefs()["Big"].Fields()["Label"].SetDefaultValue(vb::Variant(QStringLiteral("fresh")));
    auto add = cv->OpenRecordset("Big");
    add->AddNew();
    EXPECT_EQ((*add)["Label"].toString(), "fresh");
    add->CancelUpdate();
    // A table dropped and made again with other columns by another station.
    other->Execute("DROP TABLE Big");
    EXPECT_THROW(cv->OpenRecordset("Big"), db::DbError);
    other->Execute("CREATE TABLE Big (Code TEXT(5))");
    other->Execute("INSERT INTO Big VALUES ('x1')");
    auto again = cv->OpenRecordset("SELECT * FROM Big WHERE Code = 'x1'");
    EXPECT_EQ(again->Fields().Count(), 1);
    EXPECT_EQ((*again)["Code"].toString(), "x1");
}

TEST_P(DynasetTestBoth, UpdateRefusesARowChangedByAnotherStationSinceEdit)
{
    auto mine = cv->OpenRecordset("SELECT * FROM Big WHERE N = 7");
    auto other = Station();
    auto theirs = other->OpenRecordset("SELECT * FROM Big WHERE N = 7");
    mine->Edit();
    theirs->Edit();
    (*theirs)["Amount"] = 100;
    theirs->Update();
    (*mine)["Label"] = "mine";
    try {
        mine->Update();
        ADD_FAILURE() << "the other station's change was overwritten";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains("changed by another station")) << e.message().toStdString();
    }
    EXPECT_EQ(mine->EditMode(), db::dbEditNone);
    EXPECT_EQ(Count(*cv, "SELECT * FROM Big WHERE N = 7 AND Amount = 100 AND Label = 'row 7'"), 1);
    EXPECT_DOUBLE_EQ((*mine)["Amount"].toDouble(), 100); // the recordset shows what the other station wrote
    // Editing again starts from the row as it is now.
    mine->Edit();
    (*mine)["Label"] = "mine";
    mine->Update();
    EXPECT_EQ(Count(*cv, "SELECT * FROM Big WHERE N = 7 AND Amount = 100 AND Label = 'mine'"), 1);
    // A row deleted meanwhile is reported as deleted.
    mine->Edit();
    other->Execute("DELETE FROM Big WHERE N = 7");
    (*mine)["Label"] = "late";
    EXPECT_THROW(mine->Update(), db::DbError);
    EXPECT_EQ(Count(*cv, "SELECT * FROM Big WHERE N = 7"), 0);
}

// Edit may take the row from the page the open read, and Update may skip its check of every
// column, only while nothing was written to the file since: a write by another station or by
// this connection in between is seen, whichever way it came.
TEST_P(DynasetTestBoth, EditAndUpdateSeeWritesMadeSinceThePageWasRead)
{
    auto other = Station();
    struct Case {
        const char* what;
        std::function<void()> write; // sets Amount of row 7 to 100
    };
    const Case between[] = {
        {"another station", [&] { other->Execute("UPDATE Big SET Amount = 100 WHERE N = 7"); }},
        {"this connection", [&] { cv->Execute("UPDATE Big SET Amount = 100 WHERE N = 7"); }},
        {"another recordset of this connection", [&] {
             auto rs = cv->OpenRecordset("SELECT * FROM Big WHERE N = 7");
             rs->Edit();
             (*rs)["Amount"] = 100;
             rs->Update();
         }},
    };
    for (const Case& c : between) {
        SCOPED_TRACE(c.what);
        cv->Execute("UPDATE Big SET Amount = 3.5, Label = 'row 7' WHERE N = 7");
        // Between the open's page and Edit: Edit shows the write and Update keeps it.
        auto rs = cv->OpenRecordset("SELECT * FROM Big WHERE N = 7");
        EXPECT_DOUBLE_EQ((*rs)["Amount"].toDouble(), 3.5);
        c.write();
        rs->Edit();
        EXPECT_DOUBLE_EQ((*rs)["Amount"].toDouble(), 100);
        (*rs)["Label"] = "edited";
        rs->Update();
        EXPECT_EQ(Count(*cv, "SELECT * FROM Big WHERE N = 7 AND Amount = 100 AND Label = 'edited'"), 1);

        // Between Edit and Update: refused, the write stays, whether or not a transaction is open.
        for (bool inTransaction : {false, true}) {
            SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
            cv->Execute("UPDATE Big SET Amount = 3.5, Label = 'row 7' WHERE N = 7");
            auto again = cv->OpenRecordset("SELECT * FROM Big WHERE N = 7");
            again->Edit();
            c.write();
            std::optional<db::Transaction> tx;
            if (inTransaction)
                tx.emplace(cv);
            (*again)["Label"] = "lost";
            EXPECT_THROW(again->Update(), db::DbError);
            if (tx)
                tx->Commit();
            EXPECT_EQ(Count(*cv, "SELECT * FROM Big WHERE N = 7 AND Amount = 100 AND Label = 'row 7'"), 1);
        }
    }
    // Nothing in between: the page's values are the row's, and the write lands.
    db::Transaction tx(cv);
    for (int n = 1; n <= 50; ++n) {
        auto rs = cv->OpenRecordset("SELECT * FROM Big WHERE N = ?", {vb::Variant(n)});
        rs->Edit();
        EXPECT_EQ((*rs)["Label"].toString(), QStringLiteral("row %1").arg(n));
        (*rs)["Amount"] = (*rs)["Amount"].toDouble() + 1;
        rs->Update();
    }
    tx.Commit();
    EXPECT_EQ(Count(*cv, "SELECT * FROM Big WHERE N <= 50 AND Amount = N * 0.5 + 1"), 49); // row 7 was set apart
}

// Inside a write transaction no other station can commit, so Edit and Update take the file's
// data version once per transaction. A write by this connection between Edit and Update is still
// refused, and so is another station's write between two transactions.
TEST_P(DynasetTestBoth, EditInsideAWriteTransactionStillRefusesAStaleRow)
{
    auto other = Station();
    std::optional<db::Transaction> tx;
    struct Case {
        const char* what;
        std::function<void()> between; // sets Amount of row 7 to 100, or leaves it
        bool refused;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"this connection", [&] { cv->Execute("UPDATE Big SET Amount = 100 WHERE N = 7"); }, true},
        {"another recordset of this connection", [&] {
             auto rs = cv->OpenRecordset("SELECT * FROM Big WHERE N = 7");
             rs->Edit();
             (*rs)["Amount"] = 100;
             rs->Update();
         },
         true},
        {"another station between two transactions", [&] {
             tx->Commit();
             other->Execute("UPDATE Big SET Amount = 100 WHERE N = 7");
             tx.emplace(cv);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cv->Execute("UPDATE Big SET Amount = 3.5, Label = 'row 7' WHERE N = 7");
        tx.emplace(cv);
        auto rs = cv->OpenRecordset("SELECT * FROM Big WHERE N >= 5 AND N <= 9");
        rs->FindFirst("N = 7");
        ASSERT_FALSE(rs->NoMatch());
        rs->Edit();
        c.between();
        (*rs)["Label"] = "edited";
        if (c.refused)
            EXPECT_THROW(rs->Update(), db::DbError);
        else
            rs->Update();
        tx->Commit();
        const char* want = c.refused ? "SELECT * FROM Big WHERE N = 7 AND Amount = 100 AND Label = 'row 7'"
                                     : "SELECT * FROM Big WHERE N = 7 AND Amount = 3.5 AND Label = 'edited'";
        EXPECT_EQ(Count(*cv, want), 1);
    }
    // A row another station deleted is found deleted by Edit.
    auto rs = cv->OpenRecordset("SELECT * FROM Big WHERE N >= 5 AND N <= 9");
    rs->FindFirst("N = 6");
    ASSERT_FALSE(rs->NoMatch());
    other->Execute("DELETE FROM Big WHERE N = 6");
    EXPECT_THROW(rs->Edit(), db::DbError);
    EXPECT_EQ(rs->RecordCount(), 4);
}

// Find, Edit and Update in one transaction read what they need: the matching row, the file's
// data version once, and no page of the rows around a match.
// File only: it reads SQLite's own statement trace.
TEST_F(DynasetTest, FindEditUpdateInATransactionReadsOnlyTheRows)
{
    cv->Execute("CREATE TABLE Wide (ID COUNTER PRIMARY KEY, A TEXT(20), B TEXT(20), C TEXT(20), D TEXT(20), Msg TEXT(50))");
    {
        db::Transaction t(cv);
        for (int i = 1; i <= 3000; ++i)
            cv->Execute("INSERT INTO Wide (A, B, C, D, Msg) VALUES ('a', 'b', 'c', 'd', ?)",
                        {vb::Variant(i % 500 == 250 ? QStringLiteral("stop") : QString())});
        t.Commit();
    }
    std::vector<QByteArray> ran;
    db::Transaction t(cv);
    auto rs = cv->OpenRecordset("SELECT * FROM Wide");
    sqlite3_trace_v2(
        cv->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* list, void*, void* sql) {
            static_cast<std::vector<QByteArray>*>(list)->emplace_back(static_cast<const char*>(sql));
            return 0;
        },
        &ran);
    int edited = 0;
    for (rs->FindFirst("Msg = 'stop'"); !rs->NoMatch(); rs->FindNext("Msg = 'stop'")) {
        rs->Edit();
        (*rs)["Msg"] = "done";
        rs->Update();
        ++edited;
    }
    sqlite3_trace_v2(cv->handle(), 0, nullptr, nullptr);
    t.Commit();
    EXPECT_EQ(edited, 6);
    EXPECT_EQ(Count(*cv, "SELECT * FROM Wide WHERE Msg = 'done'"), 6);
    long versions = 0, pages = 0;
    for (const QByteArray& sql : ran) {
        versions += sql.contains("data_version");
        pages += sql.startsWith("SELECT rowid") || sql.startsWith("SELECT t.rowid");
    }
    EXPECT_LE(versions, 1);
    EXPECT_EQ(pages, 0);
}

// An open checks the caches and reads its rows in one read of the file, and that read ends with
// the open: another station commits at once beside every kind of recordset left open, the first
// open after its change of the catalogue included.
TEST_F(DynasetTest, AnOpenRecordsetHoldsNoLockOnTheFile)
{
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(cvPath.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    int n = 0;
    auto otherWrites = [&] {
        const QByteArray sql = QStringLiteral("BEGIN IMMEDIATE; INSERT INTO Big (N) VALUES (%1); COMMIT;").arg(100000 + ++n).toUtf8();
        const int rc = sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc;
    };
    const struct {
        const char* what;
        const char* source;
        bool catalogueChanged;
    } cases[] = {
        {"a table by name", "Big", false},
        {"rows by key", "SELECT * FROM Big WHERE N <= 300", false},
        {"no row", "SELECT * FROM Big WHERE N = -1", false},
        {"a few columns in stored order", "SELECT ID, N FROM Big", false},
        {"a sorted wide read", "SELECT * FROM Big ORDER BY Label", false},
        {"values kept from the open", "SELECT Count(*) AS C, Sum(Amount) AS S FROM Big", false},
        {"the first open after another station's catalogue change", "SELECT * FROM Big WHERE N <= 300", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.catalogueChanged)
            Station()->TableDefs()["Big"].Fields()["Label"].SetDefaultValue(vb::Variant(QStringLiteral("new")));
        auto rs = cv->OpenRecordset(c.source);
        EXPECT_EQ(otherWrites(), SQLITE_OK);
        auto again = cv->OpenRecordset(c.source);
        EXPECT_EQ(otherWrites(), SQLITE_OK);
        EXPECT_EQ(rs->Eof(), again->Eof());
    }
    sqlite3_close(other);
}

// Field look-ups are kept by the text's address for speed: a name changed in place, another
// letter case or a name outside ASCII still finds the right field, and a missing one none.
TEST_P(DynasetTestBoth, FieldNamesAreFoundWhateverTheirCaseOrBuffer)
{
    auto rs = cv->OpenRecordset(QStringLiteral("SELECT N AS AA, Label AS BB, Amount AS [Größe] FROM Big WHERE N = 3"));
    QString name = QString::fromLatin1("AA");
    EXPECT_EQ(rs->Fields()[name].toLong(), 3);
    name[0] = QLatin1Char('B'); // the same buffer, another name
    name[1] = QLatin1Char('b');
    EXPECT_EQ(rs->Fields()[name].toString(), "row 3");
    EXPECT_DOUBLE_EQ((*rs)[QStringLiteral("GRÖßE")].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ((*rs)[QStringLiteral("größe")].toDouble(), 1.5);
    name[1] = QLatin1Char('x');
    EXPECT_EQ(rs->Fields().Find(name), nullptr);
    EXPECT_THROW((*rs)[name], db::DbError);
    // UTF-8 names side by side, as the linker packs literals, read in turn; then one changed where it lies.
    char packed[] = "AA\0BB\0aa\0bB";
    for (int round = 0; round < 3; ++round)
        for (int at : {0, 3, 6, 9})
            EXPECT_EQ((*rs)[packed + at].toString(), at % 6 == 0 ? "3" : "row 3") << at;
    packed[3] = 'A';
    packed[4] = 'A';
    EXPECT_EQ((*rs)[packed + 3].toLong(), 3);
    packed[4] = 'x';
    EXPECT_THROW((*rs)[packed + 3], db::DbError);
}

// A recordset of a few columns keeps values past its first page from the open; a write made
// since by this connection (not only by another station) still shows when the walk gets there.
TEST_P(DynasetTestBoth, ValuesKeptFromTheOpenGiveWayToThisConnectionsWrites)
{
    auto rs = cv->OpenRecordset("SELECT ID, N, Label FROM Big");
    ASSERT_GT(rs->RecordCount(), 0); // the rows read so far
    cv->Execute("UPDATE Big SET Label = 'mine' WHERE N = ?", {vb::Variant(kRows - 10)});
    cv->Execute("DELETE FROM Big WHERE N = ?", {vb::Variant(kRows - 5)});
    long seen = 0;
    bool sawMine = false;
    for (; !rs->Eof(); rs->MoveNext(), ++seen) {
        const long n = long((*rs)["N"].toLong());
        EXPECT_NE(n, kRows - 5);
        if (n == kRows - 10)
            sawMine = (*rs)["Label"].toString() == "mine";
    }
    EXPECT_TRUE(sawMine);
    EXPECT_EQ(seen, kRows - 1);
    EXPECT_EQ(rs->RecordCount(), kRows - 1);
}

// A few columns read without an order, on a table wide enough that SQLite reads them from an
// index in another order than the rows are stored: the rows still come in stored order, past the
// first page too, and a page past the first shows what was written since the open, by another
// station or this connection, and otherwise the values the open kept; walking back reads the
// pages again.
TEST_P(DynasetTestBoth, AnUnorderedReadFromAnIndexShowsWritesPastItsFirstPage)
{
    constexpr long kRefs = 8000; // three pages at four columns
    cv->Execute("CREATE TABLE Refs (ID COUNTER PRIMARY KEY, CuRef TEXT(10), Grp LONG, N LONG, Notes TEXT(255))");
    cv->Execute("CREATE INDEX RefsByCuRef ON Refs (CuRef, Grp, N)");
    auto refOf = [](long id) { return QStringLiteral("R%1").arg((id * 7919) % kRefs, 5, 10, QLatin1Char('0')); };
    {
        db::Transaction t(*cv);
        auto add = cv->Prepare(QStringLiteral("INSERT INTO Refs (CuRef, Grp, N, Notes) VALUES (?, ?, ?, ?)"));
        for (long id = 1; id <= kRefs; ++id)
            add->Execute({vb::Variant(refOf(id)), vb::Variant(int(id % 7)), vb::Variant(int(id)),
                          vb::Variant(QString(200, QLatin1Char('x')))});
        t.Commit();
    }
    std::set<long> moved, gone; // rows changed and deleted by the cases so far
    enum class Writer { AnotherStation,
                        ThisConnection,
                        Nobody };
    for (Writer writer : {Writer::AnotherStation, Writer::ThisConnection, Writer::Nobody}) {
        SCOPED_TRACE(int(writer));
        auto rs = cv->OpenRecordset("SELECT ID, CuRef, Grp, N FROM Refs");
        auto other = Station();
        if (writer != Writer::Nobody) {
            // Past the first page, after the open.
            db::Database& d = writer == Writer::AnotherStation ? *other : *cv;
            const long change = 6000 + long(writer), remove = 7000 + long(writer);
            d.Execute("UPDATE Refs SET CuRef = 'moved', N = -N WHERE ID = ?", {vb::Variant(int(change))});
            d.Execute("DELETE FROM Refs WHERE ID = ?", {vb::Variant(int(remove))});
            moved.insert(change);
            gone.insert(remove);
        }
        std::vector<long> ids; // as the walk should give them
        for (long id = 1; id <= kRefs; ++id)
            if (!gone.count(id))
                ids.push_back(id);
        // A row as "ID CuRef Grp N".
        auto want = [&](long id) {
            return QStringLiteral("%1 %2 %3 %4").arg(id).arg(moved.count(id) ? QStringLiteral("moved") : refOf(id)).arg(id % 7).arg(moved.count(id) ? -id : id);
        };
        auto shown = [&] {
            return QStringLiteral("%1 %2 %3 %4")
                .arg((*rs)["ID"].toLong())
                .arg((*rs)["CuRef"].toString())
                .arg((*rs)["Grp"].toLong())
                .arg((*rs)["N"].toLong());
        };
        size_t at = 0;
        long wrong = 0;
        for (; !rs->Eof() && at < ids.size(); rs->MoveNext(), ++at)
            if (shown() != want(ids[at]) && ++wrong < 5)
                ADD_FAILURE() << shown().toStdString() << " where " << want(ids[at]).toStdString() << " was due";
        EXPECT_TRUE(rs->Eof());
        EXPECT_EQ(at, ids.size());
        EXPECT_EQ(rs->RecordCount(), long(ids.size()));
        for (rs->MoveLast(); !rs->Bof() && at > 0; rs->MovePrevious())
            if (shown() != want(ids[--at]) && ++wrong < 5)
                ADD_FAILURE() << "back: " << shown().toStdString() << " where " << want(ids[at]).toStdString() << " was due";
        EXPECT_TRUE(rs->Bof());
        EXPECT_EQ(at, 0u);
        EXPECT_EQ(wrong, 0);
    }
}

// A later page shows the rows of its keys alone, whether its keys lie close together (read as a
// range of the key, over rows the recordset leaves out) or far apart (looked up one by one).
TEST_P(DynasetTestBoth, ALaterPageShowsItsOwnRowsWhereverItsKeysLie)
{
    const char* cases[] = {
        "SELECT * FROM Big WHERE N Mod 7 <> 0", // the second page's keys: every row but a seventh
        "SELECT * FROM Big WHERE N Mod 7 <> 0 ORDER BY N Mod 3, N", // spread over the table
    };
    for (const char* sql : cases) {
        SCOPED_TRACE(sql);
        cv->Execute("UPDATE Big SET Label = 'row ' & N");
        auto rs = cv->OpenRecordset(sql);
        // The rows read so far: on a file, the first page's.
        ASSERT_GT(rs->RecordCount(), 0);
        ASSERT_LE(rs->RecordCount(), kRows - kRows / 7);
        // Past the first page: a row left out changed, a row shown changed and one deleted.
        auto other = Station();
        other->Execute("UPDATE Big SET Label = 'changed' WHERE N IN (4004, 4001)");
        other->Execute("DELETE FROM Big WHERE N = 4007");
        std::set<long> seen;
        long wrong = 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            const long n = long((*rs)["N"].toLong());
            seen.insert(n);
            const QString label = (*rs)["Label"].toString();
            if ((n % 7 == 0 || long((*rs)["ID"].toLong()) != n || label != (n == 4001 ? QStringLiteral("changed") : QStringLiteral("row %1").arg(n))) &&
                ++wrong < 5)
                ADD_FAILURE() << n << " " << label.toStdString();
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(long(seen.size()), kRows - kRows / 7 - 1);
        EXPECT_FALSE(seen.count(4007));
        EXPECT_EQ(rs->RecordCount(), kRows - kRows / 7 - 1);
        other->Execute("INSERT INTO Big (ID, N, Label) VALUES (4007, 4007, 'row 4007')");
    }
}

TEST_P(DynasetTestBoth, ConcurrentReadModifyWriteLosesNothing)
{
    // Eight stations add one to the same row; a refused Update is tried again, any other failure
    // is reported. Whatever was reported as saved is in the total, nothing more.
    cv->Execute("CREATE TABLE Tally (ID COUNTER PRIMARY KEY, Total LONG)");
    cv->Execute("INSERT INTO Tally (Total) VALUES (0)");
    constexpr int kStations = 8, kEach = 25;
    std::atomic<int> saved{0}, refused{0}, failed{0};
    std::vector<std::shared_ptr<db::Database>> stations;
    for (int s = 0; s < kStations; ++s)
        stations.push_back(Station());
    std::vector<std::thread> threads;
    for (int s = 0; s < kStations; ++s) {
        threads.emplace_back([&, d = stations[size_t(s)]] {
            for (int i = 0; i < kEach; ++i) {
                for (int attempt = 0;; ++attempt) {
                    try {
                        auto rs = d->OpenRecordset("SELECT * FROM Tally WHERE ID = 1");
                        rs->Edit();
                        (*rs)["Total"] = (*rs)["Total"].toLong() + 1;
                        rs->Update();
                        ++saved;
                        break;
                    } catch (const db::DbError& e) {
                        if (!e.message().contains("changed by another station") || attempt > 1000) {
                            ++failed; // reported to the caller: must not have been written
                            break;
                        }
                        ++refused;
                    }
                }
            }
        });
    }
    for (auto& t : threads)
        t.join();
    auto rs = cv->OpenRecordset("SELECT Total FROM Tally WHERE ID = 1");
    EXPECT_EQ((*rs)["Total"].toLong(), saved.load());
    EXPECT_EQ(saved.load() + failed.load(), kStations * kEach);
    EXPECT_GT(saved.load(), 0);
}

TEST_P(DynasetTestBoth, LaterOpensOfATextStillGiveColumnsTheFirstDidNotRead)
{
    // The first open of each text reads N alone; the next ones may read only that, and must
    // still give every other column, on the first page and past it, as it is now.
    const char* const texts[] = {"Big", "SELECT * FROM Big WHERE N > 0 ORDER BY N DESC", "SELECT Big.*, N * 2 AS Twice FROM Big ORDER BY N"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        long sum = 0;
        for (auto rs = cv->OpenRecordset(text); !rs->Eof(); rs->MoveNext())
            sum += long((*rs)["N"].toLong());
        EXPECT_EQ(sum, long(kRows) * (kRows + 1) / 2);
        for (int round = 0; round < 2; ++round) {
            auto rs = cv->OpenRecordset(text);
            auto other = Station();
            other->Execute("UPDATE Big SET Label = ? WHERE N IN (1, 2, 4999, 5000)", {vb::Variant(QStringLiteral("now %1").arg(round))});
            int seen = 0;
            for (; !rs->Eof(); rs->MoveNext(), ++seen) {
                const int n = int((*rs)["N"].toLong());
                const QString label = (*rs)["Label"].toString();
                // The last two rows are pages past the change; the first two may have been read
                // before it.
                if (seen >= kRows - 2) {
                    ASSERT_EQ(label, QStringLiteral("now %1").arg(round));
                } else if (n > 2 && n < 4999) {
                    ASSERT_EQ(label, QStringLiteral("row %1").arg(n));
                }
                ASSERT_DOUBLE_EQ((*rs)["Amount"].toDouble(), n * 0.5);
            }
            EXPECT_EQ(seen, kRows);
            // Every field of a row at once, as a Find by copy reads them.
            rs->FindFirst("Label = 'now " + QString::number(round) + "' AND Amount > 2000");
            ASSERT_FALSE(rs->NoMatch());
            EXPECT_GE((*rs)["N"].toLong(), 4999);
        }
    }
}
