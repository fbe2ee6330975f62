// Database::CopyRows: rows copied as Execute copies them, a value from a column declared as its
// target trusted, every other value refused as Execute refuses it.
#include "db_fixture.h"

namespace {

class CopyRowsTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        cv->Execute("CREATE TABLE Short (SoNo LONG, [Desc] TEXT(5))");
    }

    QStringList lines(const QString& sql)
    {
        QStringList out;
        cv->ReadRows(sql, {}, [&](const db::RowView& r) {
            QStringList cells;
            for (int i = 0; i < r.Count(); ++i)
                cells << (r.IsNull(i) ? QStringLiteral("Null") : r.Text(i));
            out << cells.join('|');
        });
        return out;
    }

    // The message of running sql through run, "" when it ran.
    template <typename Run>
    static std::string errorOf(Run run)
    {
        try {
            run();
        } catch (const db::DbError& e) {
            return e.message().toStdString();
        }
        return {};
    }
};
using CopyRowsBoth = OnBothBackends<CopyRowsTest>;
CV_BOTH_BACKENDS(CopyRowsBoth);

constexpr const char* kOrderColumns = "SoNo, CuRef, [Date], DDate, Active, Cleared, [Desc], Amount, OffRoad, Account, Created";

// The orders copied whole into a table of their shape are the orders; on a file only the columns
// the copy does not bring as stored are checked (the key is a counter, Printed is worked out).
TEST_P(CopyRowsBoth, CopiesTheRowsExecuteCopies)
{
    const QString columns = QString::fromLatin1(kOrderColumns);
    cv->Execute("UPDATE So SET Created = #2024-03-01 10:30:00# WHERE SoNo = 2");
    const QString copy = "INSERT INTO DM_PC01 (" + columns + ", Printed) SELECT " + columns + ", IIf(Account, 'Y', 'N') FROM So";
    {
        db::Transaction tx(*cv);
        EXPECT_EQ(cv->CopyRows(copy), 4);
        tx.Commit();
    }
    EXPECT_EQ(lines("SELECT " + columns + " FROM DM_PC01 ORDER BY SoNo"), lines("SELECT " + columns + " FROM So ORDER BY SoNo"));
    EXPECT_EQ(lines("SELECT Printed FROM DM_PC01 ORDER BY SoNo"), QStringList({"Y", "N", "N", "Y"}));
    if (backend() == dbtest::Backend::File) {
        EXPECT_EQ(cv->CopyRowsChecked(copy), QStringList({"SoNo", "Printed"}));
    }
    EXPECT_THROW(cv->CopyRows("UPDATE So SET Cleared = 'N'"), db::DbError);
}

// A value that does not meet its target's check is refused in Execute's words, whether it comes
// from a column declared otherwise, is worked out, a parameter or a session table's; nothing of
// the statement is written, and the transaction it ran in goes on.
TEST_P(CopyRowsBoth, RefusesWhatExecuteRefuses)
{
    struct Case {
        const char* what;
        const char* sql;
        std::vector<vb::Variant> params;
    };
    const Case cases[] = {
        {"a wider text column", "INSERT INTO DM_PC01 (SoNo, Cleared) SELECT SoNo, CuRef FROM So", {}},
        {"a column of the same name declared wider", "INSERT INTO Short (SoNo, [Desc]) SELECT SoNo, [Desc] FROM So", {}},
        {"a number into whole numbers", "INSERT INTO DM_PC01 (SoNo, Active) SELECT SoNo, Amount FROM So", {}},
        {"a column or another by row", "INSERT INTO DM_PC01 (SoNo, Cleared) SELECT SoNo, IIf(SoNo = 3, CuRef, Cleared) FROM So", {}},
        {"a parameter", "INSERT INTO DM_PC01 (SoNo, Cleared) SELECT SoNo, ? FROM So", {vb::Variant(QStringLiteral("NO"))}},
        {"a parameter after a column failing by row",
         "INSERT INTO DM_PC01 (SoNo, Cleared, Printed) SELECT SoNo, IIf(SoNo = 3, CuRef, Cleared), ? FROM So",
         {vb::Variant(QStringLiteral("NO"))}},
        {"a text constant", "INSERT INTO DM_PC01 (SoNo, Cleared) SELECT SoNo, 'NO' FROM So", {}},
        {"a number constant into whole numbers", "INSERT INTO DM_PC01 (SoNo, Active) SELECT SoNo, 1.5 FROM So", {}},
        {"a constant beside a value passing", "INSERT INTO DM_PC01 (SoNo, Cleared, Printed) SELECT SoNo, Cleared, 'NO' FROM So", {}},
        {"a session table's value", "INSERT INTO DM_PC01 (SoNo, Cleared) SELECT So.SoNo, w.Note FROM Worked AS w INNER JOIN So ON So.SoNo = w.SoNo", {}},
    };
    auto worked = cv->CreateSessionTable("Worked", {{"SoNo", db::dbLong}, {"Note", db::dbText}});
    worked->Append({{1, "Y"}, {2, "too long"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refused = errorOf([&] { cv->Execute(c.sql, c.params); });
        ASSERT_NE(refused, "");
        db::Transaction tx(*cv);
        cv->Execute("INSERT INTO DM_PC01 (SoNo, Cleared) VALUES (100, 'K')");
        EXPECT_EQ(errorOf([&] { cv->CopyRows(c.sql, c.params); }), refused);
        cv->Execute("INSERT INTO DM_PC01 (SoNo, Cleared) VALUES (101, 'K')");
        tx.Commit();
        EXPECT_EQ(lines("SELECT SoNo FROM DM_PC01 ORDER BY SoNo"), QStringList({"100", "101"}));
        EXPECT_EQ(lines("SELECT Count(*) FROM Short"), QStringList({"0"}));
        cv->Execute("DELETE FROM DM_PC01");
    }
}

// A copy trusted while both columns were declared alike is checked again once another station
// narrows the target's column.
TEST_P(CopyRowsBoth, AChangedTargetIsCheckedAgain)
{
    cv->Execute("CREATE TABLE Wide (SoNo LONG, [Desc] TEXT(50))");
    const QString copy = "INSERT INTO Wide (SoNo, [Desc]) SELECT SoNo, [Desc] FROM So";
    EXPECT_EQ(cv->CopyRows(copy), 4);
    if (backend() == dbtest::Backend::File) {
        EXPECT_EQ(cv->CopyRowsChecked(copy), QStringList({"SoNo"}));
    }
    {
        auto other = db::Database::Open(cvPath);
        other->Execute("ALTER TABLE Wide DROP COLUMN [Desc]");
        other->Execute("ALTER TABLE Wide ADD COLUMN [Desc] TEXT(5)");
    }
    const std::string refused = errorOf([&] { cv->Execute(copy); });
    EXPECT_NE(refused.find("too small"), std::string::npos) << refused;
    EXPECT_EQ(errorOf([&] { cv->CopyRows(copy); }), refused);
    EXPECT_EQ(lines("SELECT Count(*) FROM Wide"), QStringList({"4"}));
    if (backend() == dbtest::Backend::File) {
        EXPECT_EQ(cv->CopyRowsChecked(copy), QStringList({"SoNo", "Desc"}));
    }
}

// A value the copy works out is checked as its column stores it: a text that reads as a number
// goes into a number column as one, a whole real into a whole-number column as an integer, a
// number into a text column as its text, whose characters are counted, not its bytes. Whatever
// the value, the copy refuses it when Execute does, in Execute's words, and stores what Execute
// stores. The order's amount goes in as stored, so on a file the rest is checked by the copy.
TEST_P(CopyRowsBoth, WorkedOutValuesAreCheckedAsTheirColumnsStoreThem)
{
    cv->Execute("CREATE TABLE Kinds (SoNo LONG, Amount DOUBLE, Whole LONG, Small BYTE, Num DOUBLE, Day DATETIME, Flag YESNO, "
                "Code TEXT(3))");
    const char* columns[] = {"Whole", "Small", "Num", "Day", "Flag", "Code"};
    const char* values[] = {"'5'", "' 7 '", "'1e3'", "'5.5'", "2.0", "1.5", "300", "-1", "1e300",
                            "12345", "'abc'", "''", "'1'", "True", "Null", "'ééé'",
                            "'éééé'", "#2024-03-01 10:30:00#"};
    for (const char* column : columns) {
        for (const char* value : values) {
            SCOPED_TRACE(std::string(column) + " given " + value);
            // The value on the third of the four orders, on the others one every column takes.
            const QString sql = QStringLiteral("INSERT INTO Kinds (SoNo, Amount, %1) SELECT SoNo, Amount, IIf(SoNo = 3, %2, 0) FROM So")
                                    .arg(QString::fromUtf8(column), QString::fromUtf8(value));
            if (backend() == dbtest::Backend::File) {
                ASSERT_FALSE(cv->CopyRowsChecked(sql).contains("Amount"));
            }
            const std::string refused = errorOf([&] { cv->Execute(sql); });
            const QStringList stored = lines("SELECT * FROM Kinds ORDER BY SoNo");
            cv->Execute("DELETE FROM Kinds");
            EXPECT_EQ(errorOf([&] { cv->CopyRows(sql); }), refused);
            EXPECT_EQ(lines("SELECT * FROM Kinds ORDER BY SoNo"), stored);
            cv->Execute("DELETE FROM Kinds");
        }
    }
}

// The refusal names the row and check Execute names: the first row refused in the order the rows
// are inserted (also when the SELECT sorts them, and never a row it leaves out), and of that row
// the first check in the table's order, or a required value missing, which SQLite refuses before
// any check. Nothing of the copy is left, however many rows it had made.
TEST_P(CopyRowsBoth, NamesTheRowAndCheckExecuteNames)
{
    cv->Execute("CREATE TABLE Kinds (SoNo LONG, Whole LONG, Num DOUBLE, Flag YESNO, Code TEXT(3))");
    auto many = cv->CreateSessionTable("Many", {{"N", db::dbLong}, {"Num", db::dbText}, {"Code", db::dbText}});
    std::vector<std::vector<vb::Variant>> rows;
    for (int n = 1; n <= 2000; ++n)
        rows.push_back({n, n == 1500 ? "x" : "1.5", n == 1200 ? "long" : "ok"});
    many->Append(rows);
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"one refused among many", "INSERT INTO Kinds (SoNo, Code) SELECT N, Code FROM Many"},
        {"the first of two refused", "INSERT INTO Kinds (SoNo, Num, Code) SELECT N, Num, Code FROM Many"},
        {"two checks failing in a row", "INSERT INTO Kinds (SoNo, Code, Whole) SELECT SoNo, IIf(SoNo = 2, 'long', 'ok'), "
                                        "IIf(SoNo = 2, 1.5, 1) FROM So"},
        {"a required value missing too", "INSERT INTO Kinds (SoNo, Code, Flag) SELECT SoNo, IIf(SoNo = 2, 'long', 'ok'), "
                                         "IIf(SoNo = 2, Null, 1) FROM So"},
        // By amount the orders go 3, 4, 1, 2.
        {"rows sorted", "INSERT INTO Kinds (SoNo, Whole, Code) SELECT SoNo, IIf(SoNo = 1, 1.5, 1), IIf(SoNo = 4, 'long', 'ok') "
                        "FROM So ORDER BY Amount"},
        {"rows left out", "INSERT INTO Kinds (SoNo, Code) SELECT TOP 2 SoNo, IIf(SoNo = 1, 'long', 'ok') FROM So ORDER BY Amount"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refused = errorOf([&] { cv->Execute(c.sql); });
        const QStringList stored = lines("SELECT SoNo, Code FROM Kinds ORDER BY SoNo");
        cv->Execute("DELETE FROM Kinds");
        {
            db::Transaction tx(*cv);
            cv->Execute("INSERT INTO Kinds (SoNo) VALUES (0)");
            EXPECT_EQ(errorOf([&] { cv->CopyRows(c.sql); }), refused);
            tx.Commit();
        }
        EXPECT_EQ(lines("SELECT SoNo, Code FROM Kinds WHERE SoNo > 0 ORDER BY SoNo"), stored);
        EXPECT_EQ(lines("SELECT Count(*) FROM Kinds WHERE SoNo = 0"), QStringList({"1"}));
        cv->Execute("DELETE FROM Kinds");
    }
}

} // namespace
