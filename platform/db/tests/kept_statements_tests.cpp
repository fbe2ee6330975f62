// Statements a connection keeps prepared: run again with new values without being parsed
// again, and still right when another station changes the tables under them.
#include "db_fixture.h"

#include <libpq-fe.h>
#include <optional>

namespace {

// The statements this connection holds prepared on the server whose text has `part`, and how
// many times each has run.
struct Prepared {
    int statements = 0;
    long long runs = 0;
};

Prepared PreparedOn(db::Database& d, const QString& part)
{
    Prepared out;
    const QByteArray like = "%" + part.toUtf8() + "%";
    const char* values[] = {like.constData()};
    PGresult* r = PQexecParams(d.pgHandle(), "SELECT generic_plans + custom_plans FROM pg_prepared_statements WHERE statement LIKE $1",
                               1, nullptr, values, nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQresultErrorMessage(r);
    for (int i = 0; i < PQntuples(r); ++i) {
        ++out.statements;
        out.runs += std::atoll(PQgetvalue(r, i, 0));
    }
    PQclear(r);
    return out;
}

} // namespace

class KeptStatements : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        cv->Execute("CREATE TABLE Kept (K LONG, V TEXT(20))");
        cv->Execute("INSERT INTO Kept VALUES (1, 'one')");
        cv->Execute("INSERT INTO Kept VALUES (2, 'two')");
    }
    std::shared_ptr<db::Database> Station() { return db::Database::Open(cvPath); }

    // Every way a connection runs a statement again and again, each once more.
    struct Runs {
        vb::Variant value; // Value
        int rows = 0; // ReadRows
        long updated = 0; // Execute
        long commanded = 0; // a kept Command
        int fields = 0; // OpenRecordset
    };
    Runs RunAll(db::Command& update, const vb::Variant& v)
    {
        Runs out;
        out.value = cv->Value("SELECT V FROM Kept WHERE K = ?", {vb::Variant(1)});
        cv->ReadRows("SELECT * FROM Kept WHERE K > ?", {vb::Variant(0)}, [&](const db::RowView&) { ++out.rows; });
        out.updated = cv->Execute("UPDATE Kept SET V = ? WHERE K = ?", {v, vb::Variant(2)});
        out.commanded = update.Execute({v, vb::Variant(1)});
        out.fields = cv->OpenRecordset("SELECT * FROM Kept WHERE K = ?", {vb::Variant(1)})->Fields().Count();
        return out;
    }
};
using KeptStatementsBoth = OnBothBackends<KeptStatements>;
CV_BOTH_BACKENDS(KeptStatementsBoth);

TEST_P(KeptStatementsBoth, AnotherStationsTableChangesReachStatementsRunBefore)
{
    auto update = cv->Prepare("UPDATE Kept SET V = ? WHERE K = ?");
    const Runs first = RunAll(*update, vb::Variant(QStringLiteral("x")));
    EXPECT_EQ(first.value.toString(), "one");
    EXPECT_EQ(first.rows, 2);
    EXPECT_EQ(first.updated, 1);
    EXPECT_EQ(first.commanded, 1);
    EXPECT_EQ(first.fields, 2);

    // Another station gives the table a column more, then makes it again with V a number.
    auto other = Station();
    other->Execute("ALTER TABLE Kept ADD COLUMN Extra LONG");
    const Runs wider = RunAll(*update, vb::Variant(QStringLiteral("y")));
    EXPECT_EQ(wider.value.toString(), "x");
    EXPECT_EQ(wider.rows, 2);
    EXPECT_EQ(wider.fields, 3);

    other->Execute("DROP TABLE Kept");
    EXPECT_THROW(cv->Value("SELECT V FROM Kept WHERE K = ?", {vb::Variant(1)}), db::DbError);
    EXPECT_THROW(update->Execute({vb::Variant(1.5), vb::Variant(1)}), db::DbError);
    other->Execute("CREATE TABLE Kept (K LONG, V DOUBLE)");
    other->Execute("INSERT INTO Kept VALUES (1, 0.5)");
    other->Execute("INSERT INTO Kept VALUES (2, 0.25)");
    const Runs remade = RunAll(*update, vb::Variant(2.5));
    EXPECT_EQ(remade.value.type(), vb::VarType::Double);
    EXPECT_DOUBLE_EQ(remade.value.toDouble(), 0.5);
    EXPECT_EQ(remade.updated, 1);
    EXPECT_EQ(remade.commanded, 1);
    EXPECT_EQ(remade.fields, 2);
    EXPECT_DOUBLE_EQ(other->Value("SELECT V FROM Kept WHERE K = 1").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(other->Value("SELECT V FROM Kept WHERE K = 2").toDouble(), 2.5);
}

TEST_P(KeptStatementsBoth, AFailedRunInsideATransactionLeavesTheStatementUsable)
{
    cv->Execute("CREATE UNIQUE INDEX KeyOnce ON Kept (K)");
    auto insert = cv->Prepare("INSERT INTO Kept (K, V) VALUES (?, ?)");
    db::Transaction tx(cv);
    // The first run of the text fails (prepared and run in one go), the next ones work.
    EXPECT_THROW(insert->Execute({vb::Variant(1), vb::Variant(QStringLiteral("again"))}), db::DbError);
    EXPECT_EQ(insert->Execute({vb::Variant(3), vb::Variant(QStringLiteral("three"))}), 1);
    EXPECT_THROW(insert->Execute({vb::Variant(2), vb::Variant(QStringLiteral("again"))}), db::DbError);
    EXPECT_EQ(insert->Execute({vb::Variant(4), vb::Variant(QStringLiteral("four"))}), 1);
    tx.Commit();
    EXPECT_EQ(Count(*cv, "SELECT * FROM Kept"), 4);
}

class KeptStatementsOnServer : public KeptStatements {
protected:
    dbtest::Backend backend() const override { return dbtest::Backend::Server; }
};

TEST_F(KeptStatementsOnServer, EachTextIsPreparedOnceAndRunPreparedAfter)
{
    auto update = cv->Prepare("UPDATE Kept SET V = ? WHERE K = ?");
    for (int i = 0; i < 5; ++i)
        RunAll(*update, vb::Variant(QStringLiteral("v%1").arg(i)));
    struct Case {
        const char* part;
        int statements;
        long long runs;
    };
    // Value and the recordset select differently (the recordset's later opens only the columns
    // its first read); Execute and the Command share one text.
    for (const Case& c : {Case{"WHERE \"K\" = $1", 3, 10}, Case{"WHERE \"K\" > $1", 1, 5}, Case{"SET \"V\" = $1", 1, 10}}) {
        SCOPED_TRACE(c.part);
        const Prepared p = PreparedOn(*cv, QString::fromLatin1(c.part));
        EXPECT_EQ(p.statements, c.statements);
        EXPECT_EQ(p.runs, c.runs);
    }
    // A change of tables made here lets them go; the next runs prepare the texts again.
    cv->Execute("ALTER TABLE Kept ADD COLUMN Extra LONG");
    RunAll(*update, vb::Variant(QStringLiteral("after")));
    const Prepared after = PreparedOn(*cv, QStringLiteral("SET \"V\" = $1"));
    EXPECT_EQ(after.statements, 1);
    EXPECT_EQ(after.runs, 2);
}

TEST_F(KeptStatementsOnServer, ATableChangedWithoutTheCatalogueKnowingIsPreparedAgain)
{
    // What another station may do between this connection's look at the catalogue and its next
    // statement: the table changes under plans kept for it.
    auto update = cv->Prepare("UPDATE Kept SET V = ? WHERE K = ?");
    RunAll(*update, vb::Variant(QStringLiteral("x")));
    auto columns = [&] {
        int n = 0;
        cv->ReadRows("SELECT * FROM Kept WHERE K > ?", {vb::Variant(0)}, [&](const db::RowView& row) { n = row.Count(); });
        return n;
    };
    struct Case {
        const char* change; // made beside the layer
        bool inTransaction;
        int columns; // SELECT * gives
    };
    const Case cases[] = {
        {"ALTER TABLE main.\"Kept\" ADD COLUMN \"Extra\" integer", false, 3},
        {"ALTER TABLE main.\"Kept\" ADD COLUMN \"Extra2\" integer", true, 4},
        {"ALTER TABLE main.\"Kept\" DROP COLUMN \"Extra\"", true, 3},
        {"ALTER TABLE main.\"Kept\" DROP COLUMN \"Extra2\"", false, 2},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ++round;
        testsupport::ExecOnServer(cvPath, QString::fromLatin1(c.change));
        std::optional<db::Transaction> tx;
        if (c.inTransaction)
            tx.emplace(cv);
        EXPECT_EQ(columns(), c.columns);
        EXPECT_EQ(update->Execute({vb::Variant(QStringLiteral("r%1").arg(round)), vb::Variant(2)}), 1);
        EXPECT_EQ(cv->OpenRecordset("SELECT * FROM Kept WHERE K = ?", {vb::Variant(2)})->Fields()["V"].toString(),
                  QStringLiteral("r%1").arg(round));
        if (tx)
            tx->Commit();
        EXPECT_EQ(Station()->Value("SELECT V FROM Kept WHERE K = 2").toString(), QStringLiteral("r%1").arg(round));
    }
}

TEST_F(KeptStatementsOnServer, ARecordsetOpenedAgainAfterAColumnWentIsLearntAgain)
{
    cv->Execute("ALTER TABLE Kept ADD COLUMN Extra LONG");
    cv->Execute("UPDATE Kept SET Extra = K * 10");
    auto open = [&] {
        long sum = 0;
        int fields = 0;
        for (auto rs = cv->OpenRecordset("SELECT * FROM Kept WHERE K > ? ORDER BY K", {vb::Variant(0)}); !rs->Eof(); rs->MoveNext()) {
            sum += long((*rs)["K"].toLong());
            fields = rs->Fields().Count();
        }
        return std::make_pair(sum, fields);
    };
    EXPECT_EQ(open(), std::make_pair(3L, 3));
    EXPECT_EQ(open(), std::make_pair(3L, 3)); // reads K alone now
    // Gone beside the catalogue, as between this connection's look at it and the open.
    testsupport::ExecOnServer(cvPath, "ALTER TABLE main.\"Kept\" DROP COLUMN \"Extra\"");
    EXPECT_EQ(open(), std::make_pair(3L, 2));
    EXPECT_EQ(open(), std::make_pair(3L, 2));
}
