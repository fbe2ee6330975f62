// The date indexes on dd/MM/yyyy text (So.[Date], Inv_Hdr.InvoiceDate): typical Jet date
// conditions must search them, give the rows they always gave, and keep the file sound.
#include "schema/schema.h"

#include "db/database.h"
#include "db/transaction.h"
#include "vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <set>

[[maybe_unused]] static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using db::Database;
using vb::Variant;

QStringList Rows(sqlite3* h, const QString& sql)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(h, u.constData(), -1, &st, nullptr) != SQLITE_OK)
        return {QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h))};
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        out << cols.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return out;
}

QString Plan(Database& d, const QString& jet)
{
    return Rows(d.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + d.TranslateForTest(jet)).join(QLatin1Char('\n'));
}

std::set<long> Tickets(Database& d, const QString& jet)
{
    std::set<long> out;
    for (auto rs = d.OpenRecordset(jet); !rs->Eof(); rs->MoveNext())
        out.insert(long(rs->Fields()["SoNo"].toLong()));
    return out;
}

class DateIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        schema::CreateCompanyDatabases(dir.path());
        cv = Database::Open(QDir(dir.path()).filePath(schema::CvFileName));
        // Orders over three years as the order form writes them, and texts it never writes.
        db::Transaction t(*cv);
        const QDate first(2023, 1, 1);
        for (int i = 0; i < 1100; ++i)
            add(first.addDays(i).toString(QStringLiteral("dd/MM/yyyy")));
        for (const char* odd : {"5/3/2024", "2024-03-07", "7 Mar 2024", "15.3.2024", "", "  ", "12/05", "45360",
                                "02/13/2024"})
            add(QString::fromLatin1(odd));
        add(Variant::null());
        t.Commit();
    }

    void add(const Variant& date)
    {
        cv->Execute(QStringLiteral("INSERT INTO So ([Date], CuRef, Status) VALUES (?, 'ACME01', 5)"), {date});
    }

    // The tickets whose stored text is a date (with its year) in [from, to], read as CDate reads it.
    std::set<long> expected(const QDate& from, const QDate& to)
    {
        std::set<long> out;
        for (auto rs = cv->OpenRecordset(QStringLiteral("SELECT SoNo, [Date] FROM So")); !rs->Eof(); rs->MoveNext()) {
            bool noYear = false;
            const auto d = vb::ParseDate(rs->Fields()["Date"].toString(), &noYear);
            const double serial = d ? *d : Variant(rs->Fields()["Date"].toString()).toDouble();
            const bool isDate = (d && !noYear) || (!d && Variant(rs->Fields()["Date"].toString()).isNumeric());
            if (isDate && serial >= vb::DateToSerial(from) && serial <= vb::DateToSerial(to))
                out.insert(long(rs->Fields()["SoNo"].toLong()));
        }
        return out;
    }

    QTemporaryDir dir;
    std::shared_ptr<Database> cv;
};

// The ways business code asks for a period of orders: all search the index and give the same rows.
TEST_F(DateIndex, TypicalRangesSearchTheIndexAndGiveTheSameRows)
{
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    const std::set<long> want = expected(from, to);
    ASSERT_EQ(want.size(), 31u + 5u) << "March 2024 and the five other spellings of March dates";
    const char* queries[] = {
        "SELECT * FROM So WHERE [Date] Between #03/01/2024# And #03/31/2024#",
        "SELECT SoNo FROM So WHERE ((CDate([Date]) >= #03/01/2024#) AND (CDate([Date]) <= #03/31/2024#))",
        "SELECT So.SoNo, So.CuRef FROM So WHERE So.[Date] >= #03/01/2024# AND So.[Date] < #04/01/2024#",
        "SELECT [SoNo], [Date] FROM [SO] WHERE [Date] Between #03/01/2024# And #03/31/2024# ORDER BY [SoNo]",
    };
    for (const char* q : queries) {
        SCOPED_TRACE(q);
        const QString plan = Plan(*cv, QString::fromLatin1(q));
        EXPECT_TRUE(plan.contains(QLatin1String("SO__SoDate"))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("SCAN"))) << plan.toStdString();
        EXPECT_EQ(Tickets(*cv, QString::fromLatin1(q)), want);
    }
    // Ordering by the date value reads the index in order too.
    const QString ordered = Plan(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [Date] >= #03/01/2024# ORDER BY CDate([Date])"));
    EXPECT_FALSE(ordered.contains(QLatin1String("TEMP B-TREE"))) << ordered.toStdString();

    // The invoices' date index likewise.
    EXPECT_TRUE(Plan(*cv, QStringLiteral("SELECT * FROM Inv_Hdr WHERE InvoiceDate Between #01/01/2024# And #01/31/2024#"))
                    .contains(QLatin1String("Inv_Hdr__Inv_HdrInvoiceDate")));
}

// A stored text without a year is no day at all for the index: CDate of it in a query would change
// with the clock, and an index entry that changes with the clock corrupts the file once the row is
// changed or deleted. CDate of a literal still reads it as this year.
TEST_F(DateIndex, TextWithoutYearIsNoDateAndTheFileStaysSound)
{
    auto rs = cv->OpenRecordset(QStringLiteral("SELECT SoNo, CDate([Date]) AS D, CDate('12/05') AS L FROM So WHERE [Date] = '12/05'"));
    ASSERT_FALSE(rs->Eof());
    EXPECT_TRUE(rs->Fields()["D"].isNull());
    EXPECT_EQ(vb::SerialToDate(rs->Fields()["L"].Value().toDateSerial()), QDate(QDate::currentDate().year(), 5, 12));
    const long ticket = long(rs->Fields()["SoNo"].toLong());
    rs.reset();

    cv->Execute(QStringLiteral("UPDATE So SET [Date] = '13/05/2027' WHERE SoNo = ?"), {Variant(int64_t(ticket))});
    EXPECT_EQ(Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [Date] = #05/13/2027#")), std::set<long>{ticket});
    cv->Execute(QStringLiteral("DELETE FROM So WHERE [Date] Is Null OR Trim([Date]) = ''"));
    cv->Execute(QStringLiteral("DELETE FROM So WHERE [Date] Between #01/01/2023# And #12/31/2023#"));
    EXPECT_EQ(Rows(cv->handle(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [Date] < #01/01/2024#")).size(), 0u);
}

// A text that is not a date is an error wherever SQL reads it as one; the date index reads every
// row's, so an indexed date column refuses such a text. Other text columns still take it.
TEST_F(DateIndex, IndexedDateColumnRefusesTextThatIsNoDate)
{
    try {
        cv->Execute(QStringLiteral("UPDATE So SET [Date] = 'soon' WHERE SoNo = 1"));
        ADD_FAILURE() << "stored";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Data type mismatch"))) << e.message().toStdString();
    }
    EXPECT_THROW(add(Variant("31/02/2024")), db::DbError);
    auto rs = cv->OpenRecordset(QStringLiteral("SELECT [Date] FROM So WHERE SoNo = 1"));
    EXPECT_EQ(rs->Fields()["Date"].toString(), QStringLiteral("01/01/2023"));
    cv->Execute(QStringLiteral("UPDATE So SET DDate = 'soon', CNotes = 'not a date' WHERE SoNo = 1"));
}

// A compacted copy keeps the index and its use (compaction rebuilds it through the function).
TEST_F(DateIndex, SurvivesCompaction)
{
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("compacted.mdb"));
    cv->Close();
    ASSERT_TRUE(QFile::copy(QDir(dir.path()).filePath(schema::CvFileName), copy));
    db::CompactDatabase(copy, QDir(dir.path()).filePath(QStringLiteral("safety.mdb")));
    auto c = Database::Open(copy);
    EXPECT_TRUE(Plan(*c, QStringLiteral("SELECT * FROM So WHERE [Date] Between #03/01/2024# And #03/31/2024#"))
                    .contains(QLatin1String("SO__SoDate")));
    EXPECT_EQ(Rows(c->handle(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
}

// CDate(column) in Jet DDL makes such an index on any table's text column, and only on text.
TEST_F(DateIndex, DdlMakesDateKeysOnTextColumnsOnly)
{
    cv->Execute(QStringLiteral("CREATE TABLE Visits (Id COUNTER PRIMARY KEY, Seen TEXT(10), Num LONG)"));
    cv->Execute(QStringLiteral("CREATE INDEX VisitsSeen ON Visits (CDate(Seen))"));
    cv->Execute(QStringLiteral("INSERT INTO Visits (Seen) VALUES ('02/01/2024')"));
    cv->Execute(QStringLiteral("INSERT INTO Visits (Seen) VALUES ('01/02/2024')"));
    const QString range = QStringLiteral("SELECT Seen FROM Visits WHERE Seen Between #01/15/2024# And #12/31/2024#");
    EXPECT_TRUE(Plan(*cv, range).contains(QLatin1String("Visits__VisitsSeen")));
    auto rs = cv->OpenRecordset(range);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields()["Seen"].toString(), QStringLiteral("01/02/2024"));
    EXPECT_THROW(cv->Execute(QStringLiteral("CREATE INDEX VisitsNum ON Visits (CDate(Num))")), db::DbError);
    EXPECT_THROW(cv->Execute(QStringLiteral("CREATE INDEX VisitsNone ON Visits (CDate(Missing))")), db::DbError);
}

} // namespace
