// Database::ReadRows: one pass over a SELECT, each value as a recordset gives it.
#include "db_fixture.h"

#include "vb/vb.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Fixture for the tests below, each run on both backends; its one helper walks a recordset and a
// ReadRows pass over the same text side by side, so any difference between the two readers shows
// value by value.
class ReadRowsTest : public DbFixture {
protected:
    // Every row as ReadRows gives it, and checks each value against the same column of a
    // recordset on the same text: name, value and each of the conversions.
    long CompareWithRecordset(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        // The recordset is opened before the pass, and the callback moves it one row per call, so
        // both cursors stay level on the same row.
        auto rs = cv->OpenRecordset(sql, params);
        long rows = 0;
        cv->ReadRows(sql, params, [&](const db::RowView& r) {
            SCOPED_TRACE(rows);
            EXPECT_FALSE(rs->Eof());
            // If ReadRows gives more rows than the recordset holds, that row is reported once and
            // skipped rather than read past the recordset's end.
            if (rs->Eof())
                return;
            EXPECT_EQ(r.Count(), rs->Fields().Count());
            // The loop stops at the shorter field list, so a count mismatch reported just above
            // never indexes past either list.
            for (int i = 0; i < r.Count() && i < rs->Fields().Count(); ++i) {
                const vb::Variant v = rs->Fields()[i].Value();
                SCOPED_TRACE(rs->Fields()[i].Name().toStdString() + " = " + v.toString().toStdString());
                EXPECT_EQ(r.Name(i), rs->Fields()[i].Name());
                EXPECT_EQ(r.Value(i).type(), v.type());
                EXPECT_TRUE(r.Value(i) == v);
                EXPECT_EQ(r.IsNull(i), v.isNull());
                // Text gives a null QString for both Null and empty values, and the Variant's text
                // otherwise.
                EXPECT_EQ(r.Text(i), v.isNullOrEmpty() ? QString() : v.toString());
                std::string utf8("before|");
                // AppendUtf8 adds to what the string already holds; the "before|" prefix must
                // still lead the result.
                r.AppendUtf8(i, utf8);
                EXPECT_EQ(QString::fromStdString(utf8), QStringLiteral("before|") + r.Text(i));
                // Number, Long and Bool read 0, 0 and false for a Null or empty value, and the
                // Variant's conversion otherwise.
                EXPECT_DOUBLE_EQ(r.Number(i), v.isNullOrEmpty() ? 0.0 : v.toDouble());
                EXPECT_EQ(r.Long(i), v.isNullOrEmpty() ? 0 : v.toLong());
                EXPECT_EQ(r.Bool(i), v.isNullOrEmpty() ? false : v.toBool());
            }
            rs->MoveNext();
            ++rows;
        });
        // Ending at Eof proves ReadRows gave no fewer rows than the recordset has.
        EXPECT_TRUE(rs->Eof());
        return rows;
    }
};
using ReadRowsTestBoth = OnBothBackends<ReadRowsTest>;
// Makes each TEST_P of this fixture run once on each backend.
CV_BOTH_BACKENDS(ReadRowsTestBoth);

TEST_P(ReadRowsTestBoth, GivesWhatARecordsetGives)
{
    cv->Execute("UPDATE So SET Created = #03/05/2024 10:30:00# WHERE SoNo = 1");
    cv->Execute("UPDATE So SET Cleared = '7', Amount = 250 WHERE SoNo = 3");
    struct Case {
        const char* what;
        QString sql;
        std::vector<vb::Variant> params;
        long rows;
    };
    const Case cases[] = {
        {"a table's columns: text, long, double, yes/no, date, Null", "SELECT * FROM So ORDER BY SoNo", {}, 4},
        {"computed columns: a date, a number, text or Null, an unnamed expression",
         "SELECT SoNo, CDate(So.[Date]) AS D, Amount * 2 AS Twice, IIf(OffRoad, CuRef, Null) AS R, Len(CuRef) + 1, "
         "Amount > 100 FROM So ORDER BY SoNo",
         {},
         4},
        {"a join, currency", "SELECT Types.[Desc], DayBook.* FROM DayBook INNER JOIN Types ON DayBook.TypesNo = Types.TypesNo "
                             "ORDER BY DBNo",
         {},
         3},
        {"bound values", "SELECT * FROM Tipping WHERE Weight > ? AND [Date] <> ? ORDER BY ID", {vb::Variant(1.0), vb::Variant("01/03/2024")}, 3},
        {"no row", "SELECT * FROM So WHERE SoNo = ?", {vb::Variant(99)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case passes only if every row matches the recordset and the row count is the one
        // expected; on "no row" the callback is never called and 0 comes back.
        EXPECT_EQ(CompareWithRecordset(c.sql, c.params), c.rows);
    }
}

TEST_P(ReadRowsTestBoth, RefusesWhatIsNotARowSource)
{
    // Any row given fails the test, so each refusal must come before a first row.
    auto none = [](const db::RowView&) { FAIL() << "no row expected"; };
    EXPECT_THROW(cv->ReadRows("DELETE FROM So", {}, none), db::DbError);
    EXPECT_THROW(cv->ReadRows("SELECT * FROM Nowhere", {}, none), db::DbError);
    EXPECT_THROW(cv->ReadRows("SELECT * FROM So WHERE SoNo = ?", {}, none), db::DbError); // a value missing
    // The count is still the fixture's four rows, so the refused DELETE removed nothing.
    EXPECT_EQ(Count(*cv, "So"), 4);
}

// What the caller does inside the pass: reads the same text again, writes, or throws. A throw
// ends the pass and leaves the statement fit for the next one.
TEST_P(ReadRowsTestBoth, NestedReadsWritesAndThrows)
{
    const QString sql = QStringLiteral("SELECT SoNo, CuRef FROM So ORDER BY SoNo");
    QStringList seen;
    {
        db::Transaction tx(*cv);
        // The outer pass is still open while the inner one re-reads the same text and an UPDATE
        // writes to So.
        cv->ReadRows(sql, {}, [&](const db::RowView& outer) {
            long inner = 0;
            cv->ReadRows(sql, {}, [&](const db::RowView&) { ++inner; });
            cv->Execute("UPDATE So SET Active = Active + 10 WHERE SoNo = ?", {vb::Variant(outer.Long(0))});
            seen << QStringLiteral("%1:%2:%3").arg(outer.Long(0)).arg(outer.Text(1)).arg(inner);
        });
        tx.Commit();
    }
    // The trailing 4 on each entry shows every nested read saw all four rows; the outer pass still
    // gave its four rows in SoNo order despite the writes.
    EXPECT_EQ(seen, QStringList({"1:A1:4", "2:A1:4", "3:B2:4", "4:C3:4"}));
    EXPECT_EQ(Count(*cv, "SELECT * FROM So WHERE Active >= 10"), 4);

    int calls = 0;
    EXPECT_THROW(cv->ReadRows(sql, {}, [&](const db::RowView&) {
        if (++calls == 2)
            throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // The throw on the second row leaves ReadRows, and no third call follows.
    EXPECT_EQ(calls, 2);
    seen.clear();
    // The same text read again after the throw starts from the first row and gives all four.
    cv->ReadRows(sql, {}, [&](const db::RowView& r) { seen << r.Text(1); });
    EXPECT_EQ(seen, QStringList({"A1", "A1", "B2", "C3"}));
}

// The columns are learnt again when the table changes, here or at another station.
TEST_P(ReadRowsTestBoth, SeesATableChangedSinceTheLastRead)
{
    const QString sql = QStringLiteral("SELECT * FROM Comp");
    // Lists each column as "Name=value", so a change in the columns' set, order or values shows as
    // a different list.
    auto columns = [&] {
        QStringList names;
        cv->ReadRows(sql, {}, [&](const db::RowView& r) {
            for (int i = 0; i < r.Count(); ++i)
                names << r.Name(i) + QLatin1Char('=') + r.Text(i);
        });
        return names;
    };
    EXPECT_EQ(columns(), QStringList({"ID=1", "Name=Corvane Skips", "Town=Leeds"}));
    cv->Execute("ALTER TABLE Comp ADD COLUMN Phone TEXT(20)");
    // The column added on this connection appears at the next pass; its Null value reads as empty
    // text.
    EXPECT_EQ(columns(), QStringList({"ID=1", "Name=Corvane Skips", "Town=Leeds", "Phone="}));
    {
        // A second connection reshapes the table, so this connection must learn the columns again
        // rather than keep the ones it read before.
        auto other = db::Database::Open(cvPath);
        other->Execute("ALTER TABLE Comp DROP COLUMN Town");
        other->Execute("ALTER TABLE Comp ADD COLUMN Since DATETIME");
        other->Execute("UPDATE Comp SET Since = #03/05/2024#, Phone = '0113'");
        other->Close();
    }
    // Town is gone and Since, set by a month-first literal, reads back day-first.
    EXPECT_EQ(columns(), QStringList({"ID=1", "Name=Corvane Skips", "Phone=0113", "Since=05/03/2024"}));
    CompareWithRecordset(sql);
}

} // namespace

namespace {

// A period read in any order: the same rows, and on a file in the order the date index gives them
// (no sort made first); a recordset's stored order is the default.
TEST_P(ReadRowsTestBoth, AnyOrderGivesTheSameRowsAsTheIndexReadsThem)
{
    // The index is on the same expression the WHERE compares, so the file backend can walk it for
    // the period.
    cv->Execute("CREATE INDEX SoDate ON So (CDate([Date]))");
    const QString sql = QStringLiteral("SELECT SoNo FROM So AS s WHERE CDate([Date]) Between ? And ?");
    const std::vector<vb::Variant> period{vb::Variant::fromDate(vb::DateToSerial(QDate(2024, 2, 1))),
                                          vb::Variant::fromDate(vb::DateToSerial(QDate(2024, 3, 31)))};
    auto read = [&](db::Database::RowOrder order) {
        QList<long> soNos;
        cv->ReadRows(sql, period, [&](const db::RowView& r) { soNos << long(r.Long(0)); }, order);
        return soNos;
    };
    // Stored order gives the rows by SoNo.
    EXPECT_EQ(read(db::Database::RowOrder::Stored), QList<long>({1, 2, 3, 4}));
    const QList<long> any = read(db::Database::RowOrder::Any);
    // Only the file backend is held to the date index's order; on the other, Any need only give
    // the same rows.
    if (backend() == dbtest::Backend::File) {
        EXPECT_EQ(any, QList<long>({2, 4, 1, 3})); // 15/02, 28/02, 01/03, 02/03
    }
    QList<long> sorted = any;
    // Sorting Any's result and matching it to 1 to 4 shows each row comes once and none is
    // missing.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, QList<long>({1, 2, 3, 4}));
}

} // namespace
