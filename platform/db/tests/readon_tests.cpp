// Recordsets in another order than the stored one, read on a slice at a time past the open's
// first page: every order gives the rows a single read of the same statement gives (ties, Nulls,
// text compared case-blind, both directions, mixed), writes between two slices show as they do in
// stored order, and an order read on by its place in the result reads right too.
#include "db_fixture.h"

#include <sqlite3.h>

#include <map>
#include <set>

namespace {

// Rows enough for the open's first page and three slices after it.
constexpr int kRows = 20000;

} // namespace

class ReadOnTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        cv->Execute("CREATE TABLE Seek (ID COUNTER PRIMARY KEY, N LONG, Label TEXT(20), Grp LONG)");
        cv->Execute("CREATE INDEX SeekLabel ON Seek (Label)");
        cv->Execute("CREATE INDEX SeekGrp ON Seek (Grp)");
        cv->Execute("CREATE INDEX SeekGrpLabel ON Seek (Grp, Label)");
        // Labels equal but for their letters' case, and groups of thousands of ties; Nulls more
        // than the open's first page holds, so that a slice ends on one either way.
        const char* labels[] = {"apple", "Banana", "APPLE", "cherry", "Apple", "banana"};
        db::Transaction tx(cv);
        for (int i = 1; i <= kRows; ++i)
            cv->Execute("INSERT INTO Seek (N, Label, Grp) VALUES (?, ?, ?)",
                        {vb::Variant(i), i % 4 == 0 ? vb::Variant::null() : vb::Variant(QStringLiteral("%1%2").arg(labels[i % 6]).arg(i % 40)),
                         i % 3 == 0 ? vb::Variant::null() : vb::Variant(i % 7)});
        tx.Commit();
        // Sorted one way, then the other: no Jet index says so.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(cvPath.toUtf8().constData(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "CREATE INDEX SeekGrpLabelDown ON Seek (Grp, Label DESC)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    std::shared_ptr<db::Database> Station() { return db::Database::Open(cvPath); }

    // The values of the order's columns (terms) of each row, as the order compares them: rows in
    // two lists with the same values in every place are in the same order but for rows level on
    // every term.
    std::vector<QStringList> SortValues(const std::vector<long>& ids, const QStringList& terms)
    {
        std::map<long, QHash<QString, QString>> values;
        cv->ReadRows("SELECT ID, Label, Grp FROM Seek", {}, [&](const db::RowView& r) {
            auto& v = values[long(r.Long(0))];
            v[QStringLiteral("ID")] = r.Text(0);
            for (int col : {1, 2})
                v[r.Name(col)] = r.IsNull(col) ? QStringLiteral("(Null)") : r.Text(col).toLower();
        });
        std::vector<QStringList> out;
        for (long id : ids) {
            QStringList row;
            for (const QString& t : terms)
                row << values[id][t];
            out.push_back(row);
        }
        return out;
    }

    // The IDs a single read of sql gives, in its order.
    std::vector<long> OneRead(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        std::vector<long> ids;
        cv->ReadRows(sql, params, [&](const db::RowView& r) { ids.push_back(long(r.Long(0))); });
        return ids;
    }
};

// Each order read through a recordset, the open's first page and the slices after it, gives the
// rows one read of the statement gives, each once, in an order with the same values in every
// place (rows level on every term may come either way), every computed value with its row.
TEST_F(ReadOnTest, EveryOrderReadInSlicesGivesTheRowsOneReadGives)
{
    struct Case {
        const char* sql;
        QStringList terms; // the order's columns
        std::vector<vb::Variant> params;
    };
    const Case cases[] = {
        {"SELECT ID, Label, Grp FROM Seek ORDER BY Label", {"Label"}, {}},
        {"SELECT ID, Label AS Name, Grp FROM Seek ORDER BY Label DESC", {"Label"}, {}},
        {"SELECT ID, Label, Grp FROM Seek ORDER BY Grp", {"Grp"}, {}},
        {"SELECT ID, Label, Grp, N * 2 AS Twice FROM Seek WHERE N > ? ORDER BY Grp DESC", {"Grp"}, {vb::Variant(10)}},
        {"SELECT ID, Label, Grp FROM Seek ORDER BY Grp, Label", {"Grp", "Label"}, {}},
        {"SELECT ID, Label, Grp FROM Seek ORDER BY Grp, Label DESC", {"Grp", "Label"}, {}},
        {"SELECT ID, Label, Grp FROM Seek ORDER BY Grp DESC, Label", {"Grp", "Label"}, {}},
        {"SELECT *, N * 2 AS Twice FROM Seek ORDER BY ID DESC", {"ID"}, {}},
        // Read on by the rows' place: the order's column is not in the result.
        {"SELECT ID, Label, N FROM Seek ORDER BY Grp", {"Grp"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const std::vector<long> want = OneRead(QString::fromLatin1(c.sql), c.params);
        auto rs = cv->OpenRecordset(QString::fromLatin1(c.sql), c.params);
        ASSERT_LT(rs->RecordCount() * 4, long(want.size())) << "read whole at the open";
        const bool twice = rs->Fields().Contains("Twice");
        std::vector<long> ids;
        long wrongTwice = 0;
        for (; !rs->Eof(); rs->MoveNext()) {
            ids.push_back(long((*rs)["ID"].toLong()));
            wrongTwice += twice && (*rs)["Twice"].toLong() != 2 * (*rs)["ID"].toLong();
        }
        EXPECT_EQ(std::set<long>(ids.begin(), ids.end()), std::set<long>(want.begin(), want.end()));
        EXPECT_EQ(ids.size(), want.size()) << "a row shown twice";
        EXPECT_EQ(SortValues(ids, c.terms), SortValues(want, c.terms));
        EXPECT_EQ(wrongTwice, 0);
        EXPECT_EQ(rs->RecordCount(), long(want.size()));
        // Back from the end, and from a fresh open straight to the last row.
        rs->MovePrevious();
        const long last = ids.back();
        EXPECT_EQ((*rs)["ID"].toLong(), last);
        rs = cv->OpenRecordset(QString::fromLatin1(c.sql), c.params);
        rs->MoveLast();
        EXPECT_EQ((*rs)["ID"].toLong(), last);
        EXPECT_EQ(rs->AbsolutePosition(), long(want.size()) - 1);
    }
}

// Another station writes between two slices, a row that sorts before the last row read and one
// that sorts after it, and deletes a row not read yet; or this station moves the last row read
// to the end of the order: every row there is shows once, the rows read keep their places, and
// the rows read after the write follow the statement's order.
TEST_F(ReadOnTest, WritesBetweenSlicesShowEachRowOnce)
{
    struct Case {
        const char* sql;
        QStringList terms; // the order's columns
        const char* before; // sorts before the rows read
        const char* after; // sorts after every row
        const char* moveLast; // this station's edit that sorts its row last
    };
    const Case cases[] = {
        {"SELECT ID, Label, Grp FROM Seek ORDER BY Label", {"Label"}, "INSERT INTO Seek (N, Label, Grp) VALUES (0, 'aaa', 1)",
         "INSERT INTO Seek (N, Label, Grp) VALUES (0, 'zzz', 1)", "UPDATE Seek SET Label = 'zzzz' WHERE ID = ?"},
        {"SELECT ID, Label, Grp FROM Seek ORDER BY Grp DESC, Label", {"Grp", "Label"}, "INSERT INTO Seek (N, Label, Grp) VALUES (0, 'b', 100)",
         "INSERT INTO Seek (N, Label, Grp) VALUES (0, 'b', Null)", "UPDATE Seek SET Grp = -1 WHERE ID = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        for (const bool here : {false, true}) {
            SCOPED_TRACE(here ? "this station" : "another station");
            auto rs = cv->OpenRecordset(QString::fromLatin1(c.sql));
            const long opened = rs->RecordCount();
            ASSERT_LT(opened, kRows / 4);
            // To the last row of the first slice past the open's, and no further.
            std::vector<long> read;
            for (long i = 0; i < 2 * opened; ++i) {
                if (i > 0)
                    rs->MoveNext();
                read.push_back(long((*rs)["ID"].toLong()));
            }
            ASSERT_EQ(rs->RecordCount(), 2 * opened) << "read on past the slice";
            ASSERT_LT(rs->RecordCount(), kRows) << "read to the end";
            const std::vector<long> ahead = OneRead(QString::fromLatin1(c.sql));
            const long gone = ahead[size_t(3 * opened)];
            auto other = Station();
            if (here) {
                cv->Execute(QString::fromLatin1(c.moveLast), {vb::Variant(int64_t(read.back()))});
            } else {
                other->Execute(QString::fromLatin1(c.before));
                other->Execute(QString::fromLatin1(c.after));
                other->Execute("DELETE FROM Seek WHERE ID = ?", {vb::Variant(int64_t(gone))});
            }
            std::vector<long> ids = read;
            for (rs->MoveNext(); !rs->Eof(); rs->MoveNext())
                ids.push_back(long((*rs)["ID"].toLong()));
            const std::vector<long> now = OneRead(QString::fromLatin1(c.sql));
            EXPECT_EQ(std::set<long>(ids.begin(), ids.end()), std::set<long>(now.begin(), now.end()));
            EXPECT_EQ(ids.size(), now.size()) << "a row shown twice";
            EXPECT_EQ(rs->RecordCount(), long(now.size()));
            for (size_t i = 0; i < read.size(); ++i) {
                rs->SetAbsolutePosition(long(i));
                if ((*rs)["ID"].toLong() != read[i]) {
                    ADD_FAILURE() << "row " << i << " moved";
                    break;
                }
            }
            // The rows after those read, in the statement's order.
            std::vector<long> rest(ids.begin() + long(read.size()), ids.end()), inOrder;
            const std::set<long> later(rest.begin(), rest.end());
            for (long id : now)
                if (later.count(id))
                    inOrder.push_back(id);
            EXPECT_EQ(SortValues(rest, c.terms), SortValues(inOrder, c.terms));
            if (!here) {
                cv->Execute("DELETE FROM Seek WHERE N = 0");
                cv->Execute("INSERT INTO Seek (ID, N, Label, Grp) VALUES (?, ?, 'apple1', 1)", {vb::Variant(int64_t(gone)), vb::Variant(int64_t(gone))});
            }
        }
    }
}

// Each slice starts where the last one ended, where the statement's own WHERE bounds the order's
// column too (Pay Invoices reads a range of invoice numbers by number): SQLite does the work the
// same statement without that bound does (its condition written so that no index can take it),
// not a step again over every row read before each slice.
TEST_F(ReadOnTest, EachSliceStartsWhereTheLastEnded)
{
    struct Case {
        const char* bounded;
        const char* unbounded;
    };
    const Case cases[] = {
        {"SELECT ID, Label, Grp FROM Seek WHERE ID BETWEEN 1 AND 30000 ORDER BY ID",
         "SELECT ID, Label, Grp FROM Seek WHERE ID + 0 BETWEEN 1 AND 30000 ORDER BY ID"},
        {"SELECT ID, Label, Grp FROM Seek WHERE Grp >= 0 ORDER BY Grp", "SELECT ID, Label, Grp FROM Seek WHERE Grp + 0 >= 0 ORDER BY Grp"},
    };
    // The virtual machine's steps of the statements reading on.
    long long steps = 0;
    sqlite3_trace_v2(
        cv->handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void* total, void* stmt, void*) {
            auto* st = static_cast<sqlite3_stmt*>(stmt);
            const long long n = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
            if (QByteArray(sqlite3_sql(st)).startsWith("WITH cv_q"))
                *static_cast<long long*>(total) += n;
            return 0;
        },
        &steps);
    auto walk = [&](const char* sql) {
        steps = 0;
        long rows = 0;
        for (auto rs = cv->OpenRecordset(QString::fromLatin1(sql)); !rs->Eof(); rs->MoveNext())
            ++rows;
        return std::pair(rows, steps);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bounded);
        const auto [rows, bounded] = walk(c.bounded);
        const auto [same, unbounded] = walk(c.unbounded);
        EXPECT_EQ(rows, same);
        EXPECT_GT(unbounded, 0) << "nothing read on";
        EXPECT_LT(bounded, unbounded * 13 / 10) << unbounded;
    }
    sqlite3_trace_v2(cv->handle(), 0, nullptr, nullptr);
}
