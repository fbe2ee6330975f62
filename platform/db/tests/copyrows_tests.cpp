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

} // namespace
