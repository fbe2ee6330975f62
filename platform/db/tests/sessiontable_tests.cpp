// Database::CreateSessionTable: a connection's own table of in-between rows, named in Jet SQL.
#include "db_fixture.h"

namespace {

using SessionTableTest = OnBothBackends<DbFixture>;
CV_BOTH_BACKENDS(SessionTableTest);

std::unique_ptr<db::SessionTable> Notes(db::Database& d)
{
    return d.CreateSessionTable("Worked", {{"SoNo", db::dbLong}, {"Note", db::dbText}, {"Price", db::dbDouble}});
}

QStringList Lines(db::Database& d, const QString& sql)
{
    QStringList out;
    d.ReadRows(sql, {}, [&](const db::RowView& r) {
        QStringList cells;
        for (int i = 0; i < r.Count(); ++i)
            cells << (r.IsNull(i) ? QStringLiteral("Null") : r.Text(i));
        out << cells.join('|');
    });
    return out;
}

// Joined to a stored table in an INSERT ... SELECT, in a transaction; seen by no other connection
// while it lives; gone with the object, as it is with a transaction rolled back.
TEST_P(SessionTableTest, JoinedInJetSqlAndGoneAfter)
{
    {
        db::Transaction tx(*cv);
        auto worked = Notes(*cv);
        worked->Append({{1, "first", 1.5}, {3, vb::Variant(), 2.25}, {99, "no such order", 0.0}});
        EXPECT_EQ(cv->Execute("INSERT INTO DayBook (TypesNo, Amount, Note) SELECT So.SoNo, w.Price, IIf(w.Note Is Null, So.CuRef, w.Note) "
                              "FROM Worked AS w INNER JOIN So ON So.SoNo = w.SoNo"),
                  2);
        tx.Commit();
        EXPECT_EQ(Lines(*cv, "SELECT TypesNo, Amount, Note FROM DayBook WHERE DBNo > 3 ORDER BY DBNo"), QStringList({"1|1.5|first", "3|2.25|B2"}));
        auto other = db::Database::Open(cvPath);
        EXPECT_THROW(Lines(*other, "SELECT * FROM Worked"), db::DbError);
        EXPECT_THROW(worked->Append({{1, "too few"}}), db::DbError);
    }
    EXPECT_THROW(Lines(*cv, "SELECT * FROM Worked"), db::DbError);
    {
        db::Transaction tx(*cv);
        auto worked = Notes(*cv);
        worked->Append({{2, "undone", 1.0}});
        cv->Execute("INSERT INTO DayBook (TypesNo, Note) SELECT SoNo, Note FROM Worked");
    }
    EXPECT_EQ(Count(*cv, "SELECT * FROM DayBook"), 5);
    // Made again while one of the name lives, it starts empty.
    auto first = Notes(*cv);
    first->Append({{1, "a", 1.0}});
    auto again = Notes(*cv);
    EXPECT_EQ(Lines(*cv, "SELECT Count(*) FROM Worked"), QStringList({"0"}));
}

// Thousands of rows arrive whole (a server takes them a few hundred to a statement).
TEST_P(SessionTableTest, ManyRows)
{
    auto worked = Notes(*cv);
    std::vector<std::vector<vb::Variant>> rows;
    for (int i = 1; i <= 1234; ++i)
        rows.push_back({i, QString::number(i), i * 0.5});
    worked->Append(rows);
    EXPECT_EQ(Lines(*cv, "SELECT Count(*), Sum(SoNo), Sum(Price), Max(Note) FROM Worked"),
              QStringList({"1234|761995|380997.5|999"}));
}

// Each row's texts arrive as given, column by column, whatever the rows before held: a longer
// text, a Null or a letter beyond ASCII in the same column.
TEST_P(SessionTableTest, EachRowsTextsArriveAsGiven)
{
    auto worked = cv->CreateSessionTable("Worked", {{"SoNo", db::dbLong}, {"Note", db::dbText}, {"Details", db::dbMemo}});
    std::vector<std::vector<vb::Variant>> rows;
    QStringList expected;
    for (int i = 1; i <= 40; ++i) {
        const QString note = QString(i % 7, QChar(0xE9)) + QString::number(i);
        const QString details = i % 3 == 0 ? QString() : QStringLiteral("line ") + QString(i, QLatin1Char('x'));
        rows.push_back({i, note, details.isNull() ? vb::Variant() : vb::Variant(details)});
        expected << QStringLiteral("%1|%2|%3").arg(i).arg(note, details.isNull() ? QStringLiteral("Null") : details);
    }
    worked->Append(rows);
    EXPECT_EQ(Lines(*cv, "SELECT SoNo, Note, Details FROM Worked ORDER BY SoNo"), expected);
}

} // namespace
