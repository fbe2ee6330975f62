// The data layer's calls without recordsets on each backend: the same Jet SQL gives the same
// values, rows, counts and error texts on a file and on a server database.
#include "db_fixture.h"

#include "db/busy.h"

#include <QDate>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <libpq-fe.h>
#include <thread>

namespace {

using dbtest::Backend;
using vb::Variant;

class BackendTest : public DbBackendFixture {};

TEST_P(BackendTest, OpensWhatItMadeAndRefusesTheRest)
{
    EXPECT_EQ(cv->IsServer(), GetParam() == Backend::Server);
    EXPECT_EQ(cv->handle() == nullptr, cv->IsServer());
    EXPECT_EQ(cv->pgHandle() == nullptr, !cv->IsServer());
    EXPECT_EQ(db::IsServerName(cvPath), cv->IsServer());
    try {
        db::Database::Create(cvPath);
        FAIL() << "made twice";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database '%1' already exists.").arg(cvPath));
    }
    if (GetParam() == Backend::Server) {
        // An existing database without the layer's catalogue is no company database.
        testsupport::ScratchServerDatabase empty;
        try {
            db::Database::Open(empty.uri());
            FAIL() << "opened a database without the catalogue";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Could not find file '%1'.").arg(empty.uri()));
        }
        EXPECT_THROW(db::Database::Open(QString(empty.uri()).replace(empty.name(), QStringLiteral("cv_no_such_db"))), db::DbError);
    }
    cv->Close();
    EXPECT_FALSE(cv->IsOpen());
    EXPECT_THROW(cv->Execute("DELETE FROM So"), db::DbError);
}

TEST_P(BackendTest, SelectsGiveJetAnswers)
{
    struct Case {
        const char* sql;
        const char* want;
    };
    const Case cases[] = {
        {"SELECT Count(*) FROM So WHERE CuRef = 'a1'", "2"}, // text compares without case
        {"SELECT Count(*) FROM So WHERE Cleared = 'Y'", "2"},
        {"SELECT Count(*) FROM So WHERE CuRef IN ('b2', 'C3')", "2"},
        {"SELECT Count(*) FROM So WHERE CuRef > 'a1'", "2"},
        {"SELECT Count(*) FROM WasteList WHERE [Desc] Like '*wood*'", "3"},
        {"SELECT Count(*) FROM WasteList WHERE WRef Like '17##0?'", "3"},
        {"SELECT Count(*) FROM WasteList WHERE [Desc] Like '[!w]*'", "2"},
        {"SELECT Count(*) FROM So WHERE OffRoad = True", "1"},
        {"SELECT Count(*) FROM So WHERE OffRoad", "1"},
        {"SELECT Count(*) FROM So WHERE Not Account", "2"},
        {"SELECT Count(*) FROM So WHERE Account = -1 AND Active = 0", "1"},
        {"SELECT Count(*) FROM So WHERE DDate Is Null", "1"},
        {"SELECT Count(*) FROM So WHERE DDate = ''", "1"},
        {"SELECT Count(*) FROM Tipping WHERE CDate([Date]) >= #02/15/2024#", "3"},
        {"SELECT Count(*) FROM Tipping WHERE CDate([Date]) Between #02/01/2024# And #02/29/2024#", "3"},
        {"SELECT Sum(Amount) FROM DayBook WHERE TypesNo = 1", "125"},
        {"SELECT Sum(Weight) / Count(*) FROM Tipping", "2.3"},
        {"SELECT Max(SoNo) FROM So", "4"},
        {"SELECT Left([Desc], 4) & '-' & Amount FROM So WHERE SoNo = 1", "skip-117.5"},
        {"SELECT IIf(Amount > 100, 'big', 'small') FROM So WHERE SoNo = 3", "small"},
        {"SELECT Nz(DDate, 'none') FROM So WHERE SoNo = 3", "none"},
        {"SELECT UCase(Name) & ', ' & Town FROM Comp", "CORVANE SKIPS, Leeds"},
        {"SELECT Mid(Name, 9, 5) FROM Comp", "Skips"},
        {"SELECT InStr(Name, 'SKIPS') FROM Comp", "9"},
        {"SELECT Len(Town) + 1 FROM Comp", "6"},
        {"SELECT Year(CDate([Date])) * 100 + Month(CDate([Date])) FROM Tipping WHERE ID = 3", "202402"},
        {"SELECT Format(CDate([Date]), 'dd/mm/yyyy') FROM Tipping WHERE ID = 3", "29/02/2024"},
        {"SELECT Format(Amount, '0.00') & '|' & Format(Amount * 10, '#,##0.00') & '|' & Format(Amount / 100, '00.0') FROM So "
         "WHERE SoNo = 2",
         "250.00|2,500.00|02.5"},
        {"SELECT DateDiff('d', CDate([Date]), #03/01/2024#) FROM Tipping WHERE ID = 2", "15"},
        {"SELECT Count(*) FROM So INNER JOIN DM_PC01 ON So.SoNo = DM_PC01.SoNo", "0"},
        {"SELECT Count(*) FROM DayBook AS d INNER JOIN Types AS t ON d.TypesNo = t.TypesNo WHERE t.[Desc] = 'skip HIRE'", "2"},
        {"SELECT Count(*) FROM So WHERE CuRef IN (SELECT CuRef FROM So WHERE Amount > 200)", "2"},
        {"SELECT Count(*) FROM (SELECT DISTINCT CuRef FROM So) AS q", "3"},
        {"SELECT TOP 1 [Desc] FROM So ORDER BY Amount DESC", "12 wood"},
        {"SELECT Round(Sum(Amount), 1) FROM Inv_Items", "6.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            EXPECT_EQ(cv->Value(QString::fromUtf8(c.sql)).toString(), QString::fromUtf8(c.want));
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.message().toStdString() << "\n" << e.sql().toStdString();
        }
    }
}

// Rows come in the order asked for, text without case, with each column's Jet type.
TEST_P(BackendTest, RowsKeepOrderAndTypes)
{
    QStringList descs;
    cv->ReadRows("SELECT [Desc] FROM WasteList ORDER BY [Desc], WRef", {}, [&](const db::RowView& r) { descs << r.Text(0); });
    EXPECT_EQ(descs, QStringList({"Concrete", "Hardwood mix", "Wood", "wood"}));

    cv->Execute("UPDATE So SET Created = ? WHERE SoNo = 2", {Variant::fromDateTime(QDateTime(QDate(2024, 2, 15), QTime(9, 30)))});
    const auto row = cv->Row("SELECT SoNo, CuRef, Amount, OffRoad, Created, DDate, SoNo * 2 AS Twice FROM So WHERE SoNo = ?", {Variant(2)});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->Count(), 7);
    EXPECT_EQ((*row)["sono"].type(), vb::VarType::Long);
    EXPECT_EQ(row->Text("CuRef"), "A1");
    EXPECT_EQ((*row)["Amount"].type(), vb::VarType::Double);
    EXPECT_EQ((*row)["Amount"].toDouble(), 250);
    EXPECT_EQ((*row)["OffRoad"].type(), vb::VarType::Boolean);
    EXPECT_TRUE((*row)["OffRoad"].toBool());
    EXPECT_EQ((*row)["Created"].type(), vb::VarType::Date);
    EXPECT_EQ((*row)["Created"].toDateTime(), QDateTime(QDate(2024, 2, 15), QTime(9, 30)));
    EXPECT_EQ(row->Text("DDate"), "05/03/2024");
    EXPECT_EQ((*row)["Twice"].toLong(), 4);
    EXPECT_FALSE(cv->Row("SELECT * FROM So WHERE SoNo = 99").has_value());
    EXPECT_EQ(cv->Value("SELECT CuRef FROM So WHERE SoNo = 99", {}, Variant("none")).toString(), "none");

    // Every column of a table, and no row identity among them.
    QStringList names;
    cv->ReadRows("SELECT * FROM Comp", {}, [&](const db::RowView& r) {
        for (int i = 0; i < r.Count(); ++i)
            names << r.Name(i);
    });
    EXPECT_EQ(names, QStringList({"ID", "Name", "Town"}));
    EXPECT_THROW(cv->ReadRows("DELETE FROM So", {}, [](const db::RowView&) {}), db::DbError);
}

TEST_P(BackendTest, WritesCountTheirRowsAndCountersFollowHandValues)
{
    EXPECT_EQ(cv->Execute("UPDATE So SET Active = Active + 1 WHERE CuRef = ?", {Variant("A1")}), 2);
    EXPECT_EQ(cv->Execute("UPDATE So SET OffRoad = True, [Desc] = [Desc] & '!' WHERE Amount < ?", {Variant(100)}), 2);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM So WHERE OffRoad AND [Desc] Like '*!'").toLong(), 2);
    EXPECT_EQ(cv->Execute("INSERT INTO Types ([Desc]) VALUES (?)", {Variant("Wait time")}), 1);
    EXPECT_EQ(cv->Value("SELECT Max(TypesNo) FROM Types").toLong(), 3);
    // A counter written by hand: the next one follows it.
    EXPECT_EQ(cv->Execute("INSERT INTO Types (TypesNo, [Desc]) VALUES (10, 'Ten')"), 1);
    cv->Execute("INSERT INTO Types ([Desc]) VALUES ('Next')");
    EXPECT_EQ(cv->Value("SELECT TypesNo FROM Types WHERE [Desc] = 'next'").toLong(), 11);
    EXPECT_EQ(cv->Execute("INSERT INTO DM_PC01 SELECT * FROM So WHERE Active = 1"), 2);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM DM_PC01 WHERE Printed = 'N'").toLong(), 2);
    EXPECT_EQ(cv->Execute("SELECT CuRef, Sum(Amount) AS Total INTO CuTotals FROM So GROUP BY CuRef"), 3);
    EXPECT_EQ(cv->Value("SELECT Total FROM CuTotals WHERE CuRef = 'a1'").toDouble(), 367.5);
    EXPECT_EQ(cv->Execute("DELETE FROM So WHERE Amount > ?", {Variant(100)}), 2);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM So").toLong(), 2);
    EXPECT_EQ(cv->Execute("INSERT INTO Opts (Stn, Form) VALUES (?, ?)", {Variant("PC01"), Variant::null()}), 1);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM Opts WHERE Form Is Null").toLong(), 1);
}

TEST_P(BackendTest, FaultsGiveTheSameWords)
{
    cv->Execute("CREATE TABLE Plant (Reg TEXT(8) NOT NULL, Tare DOUBLE, CONSTRAINT pk PRIMARY KEY (Reg))");
    cv->Execute("INSERT INTO Plant VALUES ('AB12', 7.5)");
    struct Case {
        const char* sql;
        const char* message;
    };
    const Case cases[] = {
        {"INSERT INTO Plant VALUES ('ab12', 1)", "The statement failed: UNIQUE constraint failed: Plant.Reg"},
        {"INSERT INTO Plant (Tare) VALUES (1)", "The statement failed: NOT NULL constraint failed: Plant.Reg"},
        {"INSERT INTO Plant VALUES ('ABCDEFGHIJ', 1)", "The field 'Plant.Reg' is too small to accept the amount of data you attempted to add."},
        {"UPDATE Nowhere SET A = 1", nullptr},
        {"SELECT * FROM So", "Cannot execute a select query."},
        {"DROP TABLE Nowhere", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            cv->Execute(QString::fromUtf8(c.sql));
            ADD_FAILURE() << "ran";
        } catch (const db::DbError& e) {
            if (c.message) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            }
        }
    }
    // After a fault the connection goes on as before.
    EXPECT_EQ(cv->Value("SELECT Tare FROM Plant WHERE Reg = 'ab12'").toDouble(), 7.5);
}

TEST_P(BackendTest, TransactionsKeepOrUndoTheLot)
{
    std::vector<QString> log;
    {
        db::Transaction tx(*cv);
        cv->Execute("DELETE FROM So WHERE SoNo = 1");
        {
            db::Transaction inner(*cv);
            EXPECT_TRUE(inner.Nested());
            cv->Execute("DELETE FROM So WHERE SoNo = 2");
            cv->AfterCommit([&] { log.push_back("inner"); });
        } // rolled back alone
        cv->AfterCommit([&] { log.push_back("outer"); });
        EXPECT_TRUE(log.empty());
        tx.Commit();
    }
    EXPECT_EQ(log, std::vector<QString>({"outer"}));
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM So").toLong(), 3);
    {
        db::Transaction tx(*cv);
        cv->Execute("DELETE FROM So");
        auto cmd = cv->Prepare("INSERT INTO Comp (Name) VALUES (?)");
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cmd->Execute({Variant(QStringLiteral("Firm %1").arg(i))}), 1);
    }
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM So").toLong(), 3);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM Comp").toLong(), 1);
}

// One writer at a time: a second connection's write waits for the first's transaction and gives
// up with the busy message when the wait runs out.
TEST_P(BackendTest, WritersFollowEachOther)
{
    const int limit = db::BusyWaitLimit();
    db::SetBusyWaitLimit(300);
    auto other = db::Database::Open(cvPath);
    {
        db::Transaction tx(*cv);
        cv->Execute("UPDATE Comp SET Town = 'York'");
        try {
            db::Transaction theirs(*other);
            other->Execute("UPDATE Comp SET Town = 'Hull'");
            theirs.Commit();
            ADD_FAILURE() << "two writers at once";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains("did not come free")) << e.message().toStdString();
        }
        // What is not committed is not seen elsewhere.
        EXPECT_EQ(other->Value("SELECT Town FROM Comp").toString(), "Leeds");
        tx.Commit();
    }
    EXPECT_EQ(other->Execute("UPDATE Comp SET Town = 'Hull'"), 1);
    EXPECT_EQ(cv->Value("SELECT Town FROM Comp").toString(), "Hull");
    db::SetBusyWaitLimit(limit);
}

// Another connection's change of a table is seen at the next statement here.
TEST_P(BackendTest, FollowsAnotherConnectionsSchemaChange)
{
    auto insert = cv->Prepare("INSERT INTO WasteList (WRef, [Desc]) VALUES (?, ?)");
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM WasteList").toLong(), 4);
    {
        auto other = db::Database::Open(cvPath);
        other->Execute("ALTER TABLE WasteList ADD COLUMN Hazard YESNO");
        other->Execute("CREATE INDEX WasteWRef ON WasteList (WRef)");
        other->Close();
    }
    EXPECT_EQ(insert->Execute({Variant("9"), Variant("nine")}), 1);
    EXPECT_EQ(cv->Execute("UPDATE WasteList SET Hazard = True WHERE WRef = '9'"), 1);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM WasteList WHERE Hazard = False").toLong(), 4);
    cv->Execute("DROP INDEX WasteWRef ON WasteList");
    cv->Execute("ALTER TABLE WasteList DROP COLUMN Hazard");
    EXPECT_THROW(cv->Execute("UPDATE WasteList SET Hazard = True"), db::DbError);
    cv->Execute("DROP TABLE WasteList");
    EXPECT_THROW(insert->Execute({Variant("10"), Variant("ten")}), db::DbError);
}

CV_BOTH_BACKENDS(BackendTest);

class BackendOnServer : public DbFixture {
protected:
    Backend backend() const override { return Backend::Server; }
};

// Rows are read by page, edited and deleted by their row key: every table the layer makes on a
// server (the company's, a CREATE TABLE, a make-table query) has that key indexed, so an edit
// reads one row of a large table, not all of them.
TEST_F(BackendOnServer, EveryTableIndexesItsRowKey)
{
    cv->Execute("CREATE TABLE Plain (N LONG)");
    cv->Execute("SELECT CuRef, Amount INTO SoCopy FROM So");
    PGresult* r = PQexec(cv->pgHandle(),
                         "SELECT c.relname, EXISTS (SELECT 1 FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
                         "AND a.attnum = i.indkey[0] WHERE i.indrelid = c.oid AND i.indisunique AND i.indnkeyatts = 1 "
                         "AND a.attname = 'rowid') FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                         "WHERE n.nspname = 'main' AND c.relkind = 'r' AND c.relname NOT LIKE 'MSys%' ORDER BY 1");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    QStringList tables, unindexed;
    for (int i = 0; i < PQntuples(r); ++i) {
        tables << QString::fromUtf8(PQgetvalue(r, i, 0));
        if (*PQgetvalue(r, i, 1) != 't')
            unindexed << tables.back();
    }
    PQclear(r);
    EXPECT_TRUE(tables.contains("So") && tables.contains("Plain") && tables.contains("SoCopy")) << tables.join(' ').toStdString();
    EXPECT_EQ(unindexed, QStringList());
}

// Another session of the server holding a table from a statement of its own in an open
// transaction (a backup reading it, a station part way through dropping it), until it is let go
// or a minute has passed, whichever is first: a wait that has no bound still ends, and a wait
// that ends before the holder lets go is one that gave up.
class TableHolder {
public:
    TableHolder(const QString& uri, const char* statement)
    {
        m_conn = PQconnectdb(uri.toUtf8().constData());
        for (const char* sql : {"BEGIN", "SET search_path = main", statement}) {
            PGresult* r = PQexec(m_conn, sql);
            EXPECT_NE(PQresultStatus(r), PGRES_FATAL_ERROR) << PQresultErrorMessage(r);
            PQclear(r);
        }
        m_thread = std::thread([this] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!m_letGo && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            PQclear(PQexec(m_conn, "ROLLBACK"));
        });
    }
    ~TableHolder()
    {
        m_letGo = true;
        m_thread.join();
        PQfinish(m_conn);
    }

private:
    PGconn* m_conn = nullptr;
    std::atomic<bool> m_letGo{false};
    std::thread m_thread;
};

// A statement waits for a table another session holds no longer than its bound, and then says
// what holds it: under the writers' lock, where every other station's write waits behind it,
// TableWaitLimit (5 seconds); outside a transaction, as long as a write waits for the writers'
// lock. Only a server has tables of their own to wait for; a file's writers wait for each other
// as WritersFollowEachOther shows.
TEST_F(BackendOnServer, ATableWaitEndsWithinItsBoundSayingWhatHoldsTheTable)
{
    const int limit = db::BusyWaitLimit();
    struct Case {
        const char* name;
        const char* holder; // what the other session does with the table
        int busyLimit; // the busy limit the station's connection opens with
        bool inTransaction; // the station's statement runs under the writers' lock
        const char* statement;
        int bound; // ms
        const char* said;
    };
    const Case cases[] = {
        {"a drop while a backup reads the table", "SELECT count(*) FROM \"Types\"", 30000, true, "DROP TABLE Types", 5000,
         "A table this needs is in use by the backup on station STN9 and did not come free within 5 seconds."},
        {"a read while a station drops the table", "LOCK TABLE \"Types\" IN ACCESS EXCLUSIVE MODE", 2000, false,
         "SELECT Count(*) FROM Types", 2000,
         "The database is in use by the backup on station STN9 and did not come free within 2 seconds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::SetBusyWaitLimit(c.busyLimit);
        auto station = db::Database::Open(cvPath);
        const db::BusyWork work(cvPath, QStringLiteral("the backup on station STN9"));
        const TableHolder holder(cvPath, c.holder);
        QElapsedTimer waited;
        waited.start();
        try {
            if (c.inTransaction) {
                db::Transaction tx(*station);
                station->Execute(QString::fromLatin1(c.statement));
                tx.Commit();
            } else {
                station->Value(QString::fromLatin1(c.statement));
            }
            ADD_FAILURE() << "the statement did not wait";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.said))) << e.message().toStdString();
        }
        // It gave up (the message says so) at its bound, not for the holder's letting go.
        EXPECT_GE(waited.elapsed(), c.bound - 100);
        EXPECT_LT(waited.elapsed(), 60000);
        station->Close();
    }
    db::SetBusyWaitLimit(limit);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM Types").toLong(), 2) << "the table is there, as it was";
}

} // namespace
