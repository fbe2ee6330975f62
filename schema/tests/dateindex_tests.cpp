// The date indexes on dd/MM/yyyy text (So.[Date], Inv_Hdr.InvoiceDate): typical Jet date
// conditions must search them, give the rows they always gave, and keep the file sound.
#include "schema/schema.h"

#include "db/database.h"
#include "db/transaction.h"
#include "testsupport/company_fixture.h"
#include "testsupport/scratch_server.h"
#include "vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <set>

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
    // The invoices' date index likewise.
    EXPECT_TRUE(Plan(*cv, QStringLiteral("SELECT * FROM Inv_Hdr WHERE InvoiceDate Between #01/01/2024# And #01/31/2024#"))
                    .contains(QLatin1String("Inv_Hdr__Inv_HdrInvoiceDate")));
}

// Period work as the despatch list, the invoice runs and the day book ask for it, with the dates
// bound: each condition searches an index, so a period costs what it holds, not the years behind it.
TEST_F(DateIndex, PeriodConditionsWithBoundDatesSearchIndexes)
{
    const char* queries[] = {
        "SELECT SoNo FROM So WHERE Status < 15 OR CDate(DDate) >= ? OR CDate([Date]) >= ? OR CDate([CDate]) >= ?",
        "SELECT SoNo FROM So WHERE Nz(InvNo, 0) = 0 AND (CDate(So.DDate) Between ? AND ? OR ((So.DDate = '' Or So.DDate Is Null) "
        "AND CDate(So.[Date]) Between ? AND ?))",
        "SELECT * FROM So WHERE CDate([CDate]) Between ? And ? AND TypesNo = ?",
        // The ticket browser's month by collection date, in ticket order.
        "SELECT SoNo, [Date], BContact, BName FROM So WHERE ((CDate([CDate]) Between ? AND ?) OR (([CDate] Is Null OR "
        "[CDate] = '') AND CDate([Date]) Between ? AND ?)) ORDER BY SoNo + 0",
        // The same in ticket order as written, and a month by order date in ticket order.
        "SELECT SoNo, [Date], BContact, BName FROM So WHERE ((CDate([CDate]) Between ? AND ?) OR (([CDate] Is Null OR "
        "[CDate] = '') AND CDate([Date]) Between ? AND ?)) ORDER BY SoNo",
        "SELECT * FROM So WHERE CDate([Date]) >= ? AND CDate([Date]) <= ? ORDER BY So.SoNo DESC",
        // An invoice run's credit-account orders of a period, in customer order.
        "SELECT So.SoNo, SOItems.Net FROM (So LEFT JOIN SOItems ON SOItems.SoNo = So.SoNo) LEFT JOIN Customers ON "
        "Customers.CuRef = So.CuRef WHERE (Nz(So.InvNo, 0) = 0) AND So.SoNo IN (SELECT P.SoNo FROM So AS P WHERE "
        "CDate(P.DDate) Between ? AND ? OR ((P.DDate = '' Or P.DDate Is Null) AND CDate(P.[Date]) Between ? AND ?)) AND "
        "EXISTS (SELECT * FROM Customers AS A WHERE A.CuRef = So.CuRef AND A.Account) ORDER BY So.CuRef, So.SoNo",
    };
    for (const char* q : queries) {
        SCOPED_TRACE(q);
        const QString plan = Plan(*cv, QString::fromLatin1(q));
        EXPECT_FALSE(plan.contains(QLatin1String("SCAN"))) << plan.toStdString();
    }
    // The same rows as the date function reads them: the odd spellings of March among them.
    const Variant from = Variant::fromDate(vb::DateToSerial(QDate(2024, 3, 1)));
    const Variant to = Variant::fromDate(vb::DateToSerial(QDate(2024, 3, 31)));
    std::set<long> got;
    cv->ReadRows(QStringLiteral("SELECT SoNo FROM So WHERE CDate([Date]) Between ? And ?"), {from, to},
                 [&](const db::RowView& r) { got.insert(long(r.Long(0))); });
    EXPECT_EQ(got, expected(QDate(2024, 3, 1), QDate(2024, 3, 31)));
    got.clear();
    cv->ReadRows(QStringLiteral("SELECT SoNo FROM So WHERE ? <= CDate([Date]) AND CDate([Date]) < ?"), {from, to},
                 [&](const db::RowView& r) { got.insert(long(r.Long(0))); });
    EXPECT_EQ(got, expected(QDate(2024, 3, 1), QDate(2024, 3, 30)));
}

// SQLite's own steps to read the rows of a statement.
long long Steps(Database& d, const QString& jet)
{
    long long n = 0;
    sqlite3_trace_v2(
        d.handle(), SQLITE_TRACE_PROFILE,
        [](unsigned, void* sum, void* st, void*) {
            *static_cast<long long*>(sum) += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(st), SQLITE_STMTSTATUS_VM_STEP, 1);
            return 0;
        },
        &n);
    d.ReadRows(jet, {}, [](const db::RowView&) {});
    sqlite3_trace_v2(d.handle(), 0, nullptr, nullptr);
    return n;
}

// A period written as two bounds on one date (>= and <=, > and <), or as one bound, searches the
// index from bound to bound: within a few times the work of the same period as a Between (each
// row's date is worked out again), however many years lie after it, and the rows the date function
// gives.
TEST_F(DateIndex, BoundsOnOneDateSearchBetweenThem)
{
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    const long long between = Steps(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [Date] Between #03/01/2024# And #03/31/2024#"));
    struct Case {
        const char* where;
        QDate from, to;
    } cases[] = {
        {"CDate([Date]) >= #03/01/2024# AND CDate([Date]) <= #03/31/2024#", from, to},
        {"(CDate([Date]) > #02/29/2024#) AND DName Is Null AND (CDate([Date]) < #04/01/2024#)", from, to},
        {"#03/01/2024# <= CDate([Date]) AND CDate([Date]) <= #03/31/2024#", from, to},
        {"[Date] >= #03/01/2024# AND [Date] <= #03/31/2024#", from, to},
    };
    for (const Case& c : cases) {
        const QString jet = QStringLiteral("SELECT SoNo FROM So WHERE ") + QString::fromLatin1(c.where);
        SCOPED_TRACE(jet.toStdString());
        EXPECT_FALSE(Plan(*cv, jet).contains(QLatin1String("SCAN"))) << Plan(*cv, jet).toStdString();
        EXPECT_LE(Steps(*cv, jet), 3 * between);
        EXPECT_EQ(Tickets(*cv, jet), expected(c.from, c.to));
    }
    // One bound: from it to the end of the days, or from the start of them to it.
    for (const auto& [where, a, b] : {std::tuple{"CDate([Date]) >= #12/01/2025#", QDate(2025, 12, 1), QDate(2099, 1, 1)},
                                      std::tuple{"CDate([Date]) < #01/31/2023#", QDate(1900, 1, 1), QDate(2023, 1, 30)}}) {
        const QString jet = QStringLiteral("SELECT SoNo FROM So WHERE ") + QString::fromLatin1(where);
        SCOPED_TRACE(jet.toStdString());
        EXPECT_FALSE(Plan(*cv, jet).contains(QLatin1String("SCAN")));
        EXPECT_LE(Steps(*cv, jet), 3 * between);
        EXPECT_EQ(Tickets(*cv, jet), expected(a, b));
    }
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

// The date indexes use SQLite's own functions only: the sqlite3 shell checks the file and changes
// a dated column, and the program then finds the row by its new date. A text that is no date can
// be stored; a date condition that reads it is Jet's error, as on any other text column.
TEST_F(DateIndex, AnySqliteToolChecksAndChangesTheFile)
{
    const QString file = QDir(dir.path()).filePath(schema::CvFileName);
    cv->Close();
    const QStringList shell = {QStringLiteral("PRAGMA integrity_check;"),
                               QStringLiteral("UPDATE So SET [Date] = '20/06/2031' WHERE SoNo = 1;"),
                               QStringLiteral("UPDATE So SET DDate = '21/06/2031', [CDate] = 'soon' WHERE SoNo = 2;"),
                               QStringLiteral("PRAGMA integrity_check;")};
    QProcess p;
    p.start(QStringLiteral("sqlite3"), QStringList{file} + shell);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("ok"), QStringLiteral("ok")}));

    cv = Database::Open(file);
    EXPECT_EQ(Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [Date] Between #06/01/2031# And #06/30/2031#")),
              std::set<long>{1});
    EXPECT_EQ(Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE DDate >= #06/21/2031#")), std::set<long>{2});
    try {
        Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [CDate] >= #01/01/2024#"));
        ADD_FAILURE() << "read";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Data type mismatch"))) << e.message().toStdString();
    }
}

// A Null order date is found through the date index (its key is Null), not by reading every
// order: the shutdown's order-date fix asks for them. A blank date is not Null and stays out.
TEST_F(DateIndex, NullDatesAreFoundThroughTheIndex)
{
    const QString nulls = QStringLiteral("SELECT * FROM [So] WHERE [Date] Is Null ORDER BY SoNo");
    const QString plan = Plan(*cv, nulls);
    EXPECT_TRUE(plan.contains(QLatin1String("SO__SoDate"))) << plan.toStdString();
    EXPECT_FALSE(plan.contains(QLatin1String("SCAN So"))) << plan.toStdString();
    const std::set<long> nullTickets = Tickets(*cv, nulls);
    ASSERT_EQ(nullTickets.size(), 1u);
    EXPECT_EQ(Rows(cv->handle(), QStringLiteral("SELECT \"Date\" IS NULL FROM So WHERE SoNo = %1").arg(*nullTickets.begin())),
              QStringList{QStringLiteral("1")});
    // The other ways of asking keep their meaning: Is Not Null, and Null on a column without a date index.
    EXPECT_EQ(Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [Date] Is Not Null")).size(), 1100u + 9u);
    EXPECT_EQ(Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE DDate Is Null")).size(), 1110u);
    EXPECT_EQ(Tickets(*cv, QStringLiteral("SELECT SoNo FROM So WHERE [Date] Is Null Or [Date] = ''")).size(), 2u);
}

// A file whose date index an earlier build keyed otherwise gets it made again at open, as this
// build makes it: keyed with the program's own function (no other SQLite tool could read the
// file), or comparing a text with strftime of itself, which SQLite 3.40 gives back for 31/02/2024
// (keyed as 2 March). Its ranges still search it; an impossible day there is no date, as for CDate.
TEST_F(DateIndex, OlderFileGetsItsDateIndexRenewedAtOpen)
{
    const QString c = QStringLiteral("\"Date\"");
    const QString iso = QStringLiteral("substr(%1, 7, 4) || '-' || substr(%1, 4, 2) || '-' || substr(%1, 1, 2)").arg(c);
    const QString earlierKeys[] = {
        QStringLiteral("jet_textdate(%1)").arg(c),
        QStringLiteral("(CASE WHEN %1 GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' AND substr(%1, 7, 2) <> '00' "
                       "AND strftime('%d/%m/%Y', %2) = %1 THEN julianday(%2) - 2415018.5 ELSE nullif(trim(%1), '') END)")
            .arg(c, iso),
    };
    const QString indexSql = QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'SO__SoDate'");
    const QStringList today = Rows(cv->handle(), indexSql);
    ASSERT_EQ(today.size(), 1);
    const QString q = QStringLiteral("SELECT SoNo FROM So WHERE [Date] Between #03/01/2024# And #03/31/2024#");
    const std::set<long> march = expected(QDate(2024, 3, 1), QDate(2024, 3, 31));
    for (const QString& key : earlierKeys) {
        SCOPED_TRACE(key.toStdString());
        const QByteArray remake = QStringLiteral("DROP INDEX SO__SoDate; CREATE INDEX \"SO__SoDate\" ON \"SO\" (%1)").arg(key).toUtf8();
        ASSERT_EQ(sqlite3_exec(cv->handle(), remake.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        cv->Close();
        cv = Database::Open(QDir(dir.path()).filePath(schema::CvFileName));
        EXPECT_EQ(Rows(cv->handle(), indexSql), today);
        EXPECT_TRUE(Plan(*cv, q).contains(QLatin1String("SO__SoDate")));
        EXPECT_EQ(Tickets(*cv, q), march);

        cv->Execute(QStringLiteral("UPDATE So SET [Date] = '31/02/2024' WHERE [Date] = '02/03/2024'"));
        try {
            Tickets(*cv, q);
            ADD_FAILURE() << "31/02/2024 read as a day";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("Data type mismatch"))) << e.message().toStdString();
        }
        EXPECT_EQ(Rows(cv->handle(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        cv->Execute(QStringLiteral("UPDATE So SET [Date] = '02/03/2024' WHERE [Date] = '31/02/2024'"));
    }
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

// The rows of one statement run on a server connection as it stands, columns joined by "|".
QStringList ServerRows(Database& d, const QString& sql)
{
    QStringList out;
    PGresult* r = PQexec(d.pgHandle(), sql.toUtf8().constData());
    for (int i = 0; i < PQntuples(r); ++i) {
        QStringList cols;
        for (int c = 0; c < PQnfields(r); ++c)
            cols << QString::fromUtf8(PQgetvalue(r, i, c));
        out << cols.join(QLatin1Char('|'));
    }
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        out << QStringLiteral("error: ") + QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return out;
}

// A server database made by an earlier build keyed its date indexes with the date function, which
// refuses a text that is no date, so an order could not keep one as a file does. Opened, it gets
// the later functions and its date indexes are made again on the key; ranges still search them.
TEST(ServerDateIndex, OlderDatabaseGetsItsDateIndexesRenewedAtOpen)
{
    testsupport::TempCompany co(false, testsupport::Backend::Server);
    const QString dateKeyed = QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = 'main' AND indexdef LIKE '%%1(%' ORDER BY 1");
    const QStringList keyed = ServerRows(co.db(), dateKeyed.arg(QLatin1String("jet_datekey")));
    ASSERT_TRUE(keyed.contains(QLatin1String("SO__SoDDate"))) << keyed.join(QLatin1Char(',')).toStdString();
    co.closeDb();
    testsupport::ExecOnServer(co.cvPath(), QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION main.jet_textdate(t text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $f$
BEGIN
  IF btrim(t, ' ') = '' THEN RETURN NULL; END IF;
  IF t COLLATE "C" !~ '^\d{1,2}/\d{1,2}/\d{4}$' THEN RAISE EXCEPTION 'Data type mismatch in criteria expression.'; END IF;
  RETURN to_date(t, 'DD/MM/YYYY') - date '1899-12-30';
END $f$;
DO $$ DECLARE ix record; BEGIN
  FOR ix IN SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'main' AND indexdef LIKE '%jet_datekey(%' LOOP
    EXECUTE format('DROP INDEX main.%I', ix.indexname);
    EXECUTE replace(ix.indexdef, 'jet_datekey(', 'jet_textdate(');
  END LOOP;
END $$;
DROP FUNCTION main.jet_datekey(text);
DROP FUNCTION main.cv_put(text, text, integer);
DROP FUNCTION main.cv_readdate(text, integer, boolean);
DROP FUNCTION main.cv_nulls_first();
DO $$ DECLARE k record; BEGIN
  FOR k IN SELECT c.conrelid::regclass AS tab, c.conname FROM pg_constraint c
           JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attname = 'rowid'
           WHERE c.connamespace = 'main'::regnamespace AND c.contype = 'u' AND c.conkey = ARRAY[a.attnum] LOOP
    EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', k.tab, k.conname);
  END LOOP;
END $$;)SQL"));
    // The fault: such an index refuses a row whose dated text is no date.
    try {
        testsupport::ExecOnServer(co.cvPath(), QStringLiteral("INSERT INTO main.\"SO\" (\"DDate\") VALUES ('soon')"));
        ADD_FAILURE() << "stored";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("Data type mismatch"))) << e.message().toStdString();
    }

    co.reopenDb();
    Database& cv = co.db();
    EXPECT_EQ(ServerRows(cv, dateKeyed.arg(QLatin1String("jet_textdate"))), QStringList());
    EXPECT_EQ(ServerRows(cv, dateKeyed.arg(QLatin1String("jet_datekey"))), keyed);
    // Nor had such a database its row keys indexed.
    EXPECT_EQ(ServerRows(cv, QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'rowid' "
                                            "WHERE c.relnamespace = 'main'::regnamespace AND c.relkind = 'r' AND NOT EXISTS (SELECT 1 FROM pg_index i "
                                            "WHERE i.indrelid = c.oid AND i.indisunique AND i.indnkeyatts = 1 AND i.indkey[0] = a.attnum)")),
              QStringList());
    cv.Execute(QStringLiteral("INSERT INTO So ([Date], DDate, CuRef, Status) VALUES ('01/03/2024', 'soon', 'ACME01', 5)"));
    cv.Execute(QStringLiteral("INSERT INTO So ([Date], DDate, CuRef, Status) VALUES ('02/03/2024', '05/03/2024', 'ACME01', 5)"));
    const QString q = QStringLiteral("SELECT SoNo FROM So WHERE [Date] Between #03/01/2024# And #03/31/2024#");
    EXPECT_EQ(Tickets(cv, q).size(), 2u);
    ServerRows(cv, QStringLiteral("SET enable_seqscan = off"));
    const QString plan = ServerRows(cv, QStringLiteral("EXPLAIN ") + cv.TranslateForTest(q)).join(QLatin1Char('\n'));
    EXPECT_TRUE(plan.contains(QLatin1String("SO__SoDate"))) << plan.toStdString();
    EXPECT_EQ(cv.Value(QStringLiteral("SELECT Count(*) FROM So WHERE DDate = 'soon'")).toLong(), 1);
}

// The key of an earlier build read only four-digit years: " 10/06/26 " was kept apart as no date,
// where a file reads it as 10 June 2026. Opened, the database gets today's key and its date indexes
// are made again, so a search of the index finds the row.
TEST(ServerDateIndex, OlderKeyIsRemadeAtOpen)
{
    testsupport::TempCompany co(false, testsupport::Backend::Server);
    co.db().Execute(QStringLiteral("INSERT INTO So ([Date], DDate, CuRef, Status) VALUES ('01/06/2026', ' 10/06/26 ', 'ACME01', 5)"));
    co.closeDb();
    testsupport::ExecOnServer(co.cvPath(), QStringLiteral(R"SQL(
DROP FUNCTION main.cv_readdate(text, integer, boolean);
DROP FUNCTION main.cv_nulls_first();
CREATE OR REPLACE FUNCTION main.jet_datekey(t text) RETURNS double precision LANGUAGE plpgsql IMMUTABLE AS $f$
DECLARE m text[] := regexp_match(btrim(t, ' ') COLLATE "C", '^(\d{1,2})/(\d{1,2})/(\d{4})$');
BEGIN
  IF btrim(t, ' ') = '' THEN RETURN NULL; END IF;
  IF m IS NULL THEN RETURN 'NaN'; END IF;
  RETURN make_date(m[3]::int, m[2]::int, m[1]::int) - date '1899-12-30';
END $f$;
REINDEX INDEX main."SO__SoDDate";)SQL"));
    const QString byIndex = QStringLiteral("SET enable_seqscan = off; SELECT count(*) FROM main.\"SO\" WHERE main.jet_datekey(\"DDate\") = 46183");
    co.reopenDb();
    Database& cv = co.db();
    EXPECT_EQ(ServerRows(cv, byIndex), QStringList{QStringLiteral("1")});
    const QString q = QStringLiteral("SELECT SoNo FROM So WHERE DDate = #06/10/2026#");
    EXPECT_EQ(Tickets(cv, q).size(), 1u);
}

// A server database made by an earlier build has the date reader's type error written twice, in
// CDate of a text and in a stored text's date, which differ only in reading a date without a year;
// two such bodies may drift apart (played here by swapping that one argument). Opened, both get
// the one body, and each reads as the file reads.
TEST(ServerDateFunctions, OlderDatabaseGetsOneDateReaderAtOpen)
{
    testsupport::TempCompany co(false, testsupport::Backend::Server);
    co.db().Execute(QStringLiteral("INSERT INTO So ([Date], DDate, CuRef, Status) VALUES ('01/06/2026', '12/05', 'ACME01', 5)"));
    co.closeDb();
    testsupport::ExecOnServer(co.cvPath(), QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION main.jet_textdate(t text) RETURNS double precision LANGUAGE plpgsql STABLE AS $$
DECLARE v double precision := main.cv_readdate(t, extract(year FROM current_date)::integer, false);
BEGIN
  IF v = 'NaN' THEN RAISE EXCEPTION 'Data type mismatch in criteria expression.'; END IF;
  RETURN v;
END $$;
CREATE OR REPLACE FUNCTION main.jet_cdate(t text) RETURNS double precision LANGUAGE plpgsql STABLE AS $$
DECLARE v double precision := main.cv_readdate(t, extract(year FROM current_date)::integer, true);
BEGIN
  IF v = 'NaN' THEN RAISE EXCEPTION 'Data type mismatch in criteria expression.'; END IF;
  RETURN v;
END $$;
DROP FUNCTION main.cv_date(text, boolean);)SQL"));
    co.reopenDb();
    Database& cv = co.db();
    for (const char* f : {"jet_textdate", "jet_cdate"}) {
        const QStringList body = ServerRows(cv, QStringLiteral("SELECT prosrc FROM pg_proc WHERE oid = 'main.%1(text)'::regprocedure").arg(QLatin1String(f)));
        ASSERT_EQ(body.size(), 1) << f;
        EXPECT_TRUE(body[0].contains(QLatin1String("main.cv_date(t,"))) << f << ": " << body[0].toStdString();
    }
    const QString thisYear = QString::number(QDate::currentDate().year());
    const struct {
        const char* sql;
        const char* value; // nullptr: the type error
    } cases[] = {
        {"SELECT Format(CDate(DDate), 'dd/mm/yyyy') FROM So WHERE [Date] = '01/06/2026'", ""},
        {"SELECT Format(CDate('12/05'), 'dd/mm/yyyy') FROM So WHERE [Date] = '01/06/2026'", "12/05/"},
        {"SELECT Format(CDate(DDate & ''), 'dd/mm/yyyy') FROM So WHERE [Date] = '01/06/2026'", "12/05/"},
        {"SELECT Format(CDate('31/02/2024'), 'dd/mm/yyyy') FROM So WHERE [Date] = '01/06/2026'", nullptr},
        {"SELECT Format(CDate([Date]), 'dd/mm/yyyy') FROM So WHERE [Date] = '01/06/2026'", "01/06/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            const vb::Variant v = cv.Value(QString::fromLatin1(c.sql));
            ASSERT_NE(c.value, nullptr) << v.toString().toStdString();
            const QString want = QString::fromLatin1(c.value);
            EXPECT_EQ(v.isNull() ? QString() : v.toString(), want.endsWith(QLatin1Char('/')) ? want + thisYear : want);
        } catch (const db::DbError& e) {
            EXPECT_EQ(c.value, nullptr) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("Data type mismatch"))) << e.message().toStdString();
        }
    }
}

// A sort says where its Nulls go (first ascending, as on a file); the company's indexes keep them
// there too, so the long lists still walk an index for their order instead of sorting the table.
// A database made before gets its indexes made again at open.
TEST(ServerSortIndex, SortsWalkTheIndexesWithNullsWhereTheSortPutsThem)
{
    testsupport::TempCompany co(false, testsupport::Backend::Server);
    co.closeDb();
    // As an earlier build made them: Nulls last ascending.
    testsupport::ExecOnServer(co.cvPath(), QStringLiteral(R"SQL(
DROP FUNCTION main.cv_nulls_first();
DROP INDEX main."Customers__CustomersCuRef";
CREATE INDEX "Customers__CustomersCuRef" ON main."Customers" ("CuRef");
DROP INDEX main."SO__SoCreated";
CREATE INDEX "SO__SoCreated" ON main."SO" ("Created" DESC);
INSERT INTO main."Customers" ("CuRef") SELECT CASE WHEN g % 10 = 0 THEN NULL ELSE 'C' || g END FROM generate_series(1, 20000) g;
INSERT INTO main."SO" ("Created") SELECT CASE WHEN g % 10 = 0 THEN NULL ELSE g END FROM generate_series(1, 20000) g;
ANALYZE main."Customers";
ANALYZE main."SO";)SQL"));
    co.reopenDb();
    Database& cv = co.db();
    const struct {
        const char* sql;
        const char* index;
        const char* first;
    } cases[] = {
        {"SELECT TOP 3 CuRef FROM Customers ORDER BY CuRef", "Customers__CustomersCuRef", ""},
        {"SELECT TOP 3 CuRef FROM Customers ORDER BY CuRef DESC", "Customers__CustomersCuRef", "C9999"},
        {"SELECT TOP 3 CLng(Created) FROM So ORDER BY Created", "SO__SoCreated", ""},
        {"SELECT TOP 3 CLng(Created) FROM So ORDER BY Created DESC", "SO__SoCreated", "19999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString plan = ServerRows(cv, QStringLiteral("EXPLAIN ") + cv.TranslateForTest(QString::fromLatin1(c.sql))).join(QLatin1Char('\n'));
        EXPECT_TRUE(plan.contains(QLatin1String(c.index))) << plan.toStdString();
        EXPECT_FALSE(plan.contains(QLatin1String("Sort"))) << plan.toStdString();
        const vb::Variant v = cv.Value(QString::fromLatin1(c.sql));
        EXPECT_EQ(v.isNull() ? QString() : v.toString(), QString::fromLatin1(c.first));
    }
}

// A partial index: CREATE INDEX ... WHERE, the condition on the table's own columns, made on
// either backend and read back with the index; a statement whose condition holds the index's
// as written finds its rows through it. On a server, an index made again at open (its Nulls
// first) keeps its condition.
TEST(PartialIndex, MadeReadBackAndSearchedOnEitherBackend)
{
    for (const testsupport::Backend backend : {testsupport::Backend::File, testsupport::Backend::Server}) {
        const bool server = backend == testsupport::Backend::Server;
        SCOPED_TRACE(server ? "server" : "file");
        testsupport::TempCompany co(false, backend);
        // The company's own: the collected orders by collection date.
        auto conditionOf = [&](const char* name) {
            for (const db::IndexDef& ix : co.db().TableDefs()["So"].Indexes())
                if (ix.name == QLatin1String(name))
                    return ix.where;
            return QStringLiteral("<no index>");
        };
        const QString collected = conditionOf("SoCollected");
        EXPECT_TRUE(collected.contains(QLatin1String("Status")) && collected.contains(QLatin1String("25"))) << collected.toStdString();
        EXPECT_EQ(conditionOf("SoCuRef"), QString());

        // What a condition may not hold: a parameter, another table's column, a subquery.
        for (const char* refused : {"CREATE INDEX Bad ON So (CuRef) WHERE Status = ?",
                                    "CREATE INDEX Bad ON So (CuRef) WHERE Customers.CuRef = 'A'",
                                    "CREATE INDEX Bad ON So (CuRef) WHERE Status IN (SELECT Status FROM So)"}) {
            SCOPED_TRACE(refused);
            EXPECT_THROW(co.db().Execute(QString::fromLatin1(refused)), db::DbError);
        }
        EXPECT_EQ(conditionOf("Bad"), QStringLiteral("<no index>"));

        {
            db::Transaction t(co.db());
            for (int i = 0; i < 300; ++i)
                co.db().Execute(QStringLiteral("INSERT INTO So (CuRef, [Date], [CDate], Status) VALUES ('ACME01', '01/01/2024', ?, ?)"),
                                {vb::Variant(QDate(2024, 1, 1).addDays(i).toString(QStringLiteral("dd/MM/yyyy"))), vb::Variant(i % 3 ? 30 : 25)});
            t.Commit();
        }
        auto plan = [&](const QString& q) {
            // On a file, asked to search the index alone: SQLite refuses when the statement's
            // condition does not hold the index's (its own estimates may choose another).
            if (!server)
                return Rows(co.db().handle(), QStringLiteral("EXPLAIN QUERY PLAN ") +
                                                  co.db().TranslateForTest(q).replace(QLatin1String("AS \"So\""),
                                                                                      QLatin1String("AS \"So\" INDEXED BY \"SO__SoCollected\"")))
                    .join(QLatin1Char('\n'));
            ServerRows(co.db(), QStringLiteral("ANALYZE main.\"SO\""));
            ServerRows(co.db(), QStringLiteral("SET enable_seqscan = off"));
            return ServerRows(co.db(), QStringLiteral("EXPLAIN ") + co.db().TranslateForTest(q)).join(QLatin1Char('\n'));
        };
        // The date written as the column's or through CDate: either searches the index.
        const QString byColumn = QStringLiteral("SELECT SoNo FROM So WHERE Status = 25 AND [CDate] Between #03/01/2024# And #03/31/2024#");
        const QString byCDate = QStringLiteral("SELECT SoNo FROM So WHERE Status = 25 AND CDate([CDate]) Between #03/01/2024# And #03/31/2024#");
        for (const QString& march : {byColumn, byCDate}) {
            SCOPED_TRACE(march.toStdString());
            EXPECT_EQ(Tickets(co.db(), march).size(), 11u); // every third day of March from the 1st
            EXPECT_TRUE(plan(march).contains(QLatin1String("SO__SoCollected"))) << plan(march).toStdString();
        }
        if (!server)
            continue;
        co.closeDb();
        // As an earlier build made its indexes: Nulls last ascending.
        testsupport::ExecOnServer(co.cvPath(), QStringLiteral(R"SQL(
DROP FUNCTION main.cv_nulls_first();
DROP INDEX main."SO__SoCollected";
CREATE INDEX "SO__SoCollected" ON main."SO" ("Status", (main.jet_datekey("CDate"))) WHERE "Status" = 25;)SQL"));
        co.reopenDb();
        EXPECT_EQ(conditionOf("SoCollected"), collected);
        EXPECT_TRUE(plan(byCDate).contains(QLatin1String("SO__SoCollected"))) << plan(byCDate).toStdString();
        EXPECT_EQ(Tickets(co.db(), byCDate).size(), 11u);
    }
}

} // namespace
