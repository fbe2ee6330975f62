// The system's own SQL, run against the fixture, each with the answer Jet gives.
#include "db_fixture.h"

#include "vb/vb.h"

#include <functional>

namespace {

struct Case {
    const char* name;
    QString sql; // %MISC% stands for cv_misc.mdb's path
    long expected; // rows returned (SELECT) or affected (action)
    std::function<void(db::Database& cv, db::Database& misc, db::Recordset* rs)> check;
};

std::vector<Case> cases()
{
    return {
        {"text compares without case", "SELECT * FROM Opts WHERE Stn='#' AND Form='ShowTFTD'", 1,
         [](auto&, auto&, db::Recordset* rs) { EXPECT_EQ((*rs)["Opts"].toString(), "x1"); }},
        {"delete star", "DELETE * FROM Connections WHERE StnID = 'PC01'", 2,
         [](db::Database& cv, auto&, auto*) { EXPECT_EQ(cv.OpenRecordset("Connections")->RecordCount(), 1); }},
        {"top 1 with yes/no and text", "SELECT TOP 1 * FROM So WHERE Active = 0 AND Cleared='Y'", 1,
         [](auto&, auto&, db::Recordset* rs) { EXPECT_EQ((*rs)["SoNo"].toLong(), 1); }},
        {"CDate of text dates, month-first literal",
         "SELECT * FROM So WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, [Date], [DDate])) >= #03/02/2024#", 2,
         [](auto&, auto&, db::Recordset* rs) {
             EXPECT_EQ((*rs)["SoNo"].toLong(), 2);
             rs->MoveNext();
             EXPECT_EQ((*rs)["SoNo"].toLong(), 3);
         }},
        {"CDate of text dates, day-first literal",
         "SELECT * FROM So WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, [Date], [DDate])) >= #13/02/2024#",
         4,
         {}},
        {"between dates over a text column", "SELECT * FROM Tipping WHERE [Date] Between #02/01/2024# And #02/29/2024#", 3, {}},
        {"join with a bracketed source", "SELECT Types.Desc, DayBook.* FROM (DayBook INNER JOIN Types ON DayBook.TypesNo = Types.TypesNo)",
         3,
         [](auto&, auto&, db::Recordset* rs) {
             EXPECT_EQ((*rs)["Desc"].toString(), "Skip hire");
             EXPECT_EQ((*rs)["Note"].toString(), "first");
         }},
        {"select into with a computed column", "SELECT *, 0 as DBLink INTO DayBook2 FROM [So] WHERE Active = 1", 2,
         [](db::Database& cv, auto&, auto*) {
             auto rs = cv.OpenRecordset("DayBook2");
             EXPECT_EQ(rs->RecordCount(), 2);
             EXPECT_EQ(rs->Fields()["DBLink"].Type(), db::dbLong);
             EXPECT_EQ(rs->Fields()["SoNo"].Type(), db::dbLong);
             EXPECT_EQ(rs->Fields()["SoNo"].Attributes() & db::dbAutoIncrField, 0); // a counter copies as a Long
             EXPECT_EQ(rs->Fields()["CuRef"].Size(), 10);
             EXPECT_EQ(rs->Fields()["OffRoad"].Value().type(), vb::VarType::Boolean);
         }},
        {"select into another file", "SELECT * INTO R_Tipp IN '%MISC%' FROM Tipping WHERE Weight > 1", 4,
         [](auto&, db::Database& misc, auto*) {
             auto rs = misc.OpenRecordset("SELECT * FROM R_Tipp WHERE [Date] = '15/02/2024'");
             EXPECT_EQ(rs->RecordCount(), 1);
             EXPECT_DOUBLE_EQ((*rs)["Weight"].toDouble(), 2.5);
         }},
        {"insert select matched by name into a table with an extra column",
         "INSERT INTO DM_PC01 SELECT * FROM So WHERE CuRef = 'A1'", 2,
         [](db::Database& cv, auto&, auto*) {
             auto rs = cv.OpenRecordset("SELECT * FROM DM_PC01 ORDER BY SoNo");
             EXPECT_EQ((*rs)["SoNo"].toLong(), 1);
             EXPECT_EQ((*rs)["Desc"].toString(), "skip 8yd");
             EXPECT_EQ((*rs)["Printed"].toString(), "N"); // the extra column takes its default
             EXPECT_TRUE((*rs)["Account"].toBool());
         }},
        {"round half to even over a sum (0.125)", "SELECT Round(SUM(Amount), 2) FROM Inv_Items WHERE Grp = 1", 1,
         [](auto&, auto&, db::Recordset* rs) { EXPECT_DOUBLE_EQ((*rs)[0].toDouble(), 0.12); }},
        {"round half to even over a sum (0.375)", "SELECT Round(SUM(Amount), 2) AS R FROM Inv_Items WHERE Grp = 2", 1,
         [](auto&, auto&, db::Recordset* rs) { EXPECT_DOUBLE_EQ((*rs)["R"].toDouble(), 0.38); }},
        {"round half to even", "SELECT Round(Amount) AS R FROM Inv_Items WHERE Grp = 3 ORDER BY Amount", 2,
         [](auto&, auto&, db::Recordset* rs) {
             EXPECT_DOUBLE_EQ((*rs)["R"].toDouble(), 2);
             rs->MoveNext();
             EXPECT_DOUBLE_EQ((*rs)["R"].toDouble(), 4);
         }},
        {"double-quoted strings, Left and Instr", "SELECT * FROM WasteList WHERE left(WRef, 2)=\"17\" AND Instr(Desc, \"wood\")", 2, {}},
        {"NOT of a yes/no column", "SELECT * FROM So WHERE NOT OffRoad", 3, {}},
        {"yes/no column = True", "SELECT * FROM So WHERE Account = True", 2, {}},
        {"DateDiff of a text date", "SELECT DateDiff('d', CDate(DDate), Date()) as DaysOut FROM So WHERE SoNo = 2", 1,
         [](auto&, auto&, db::Recordset* rs) {
             EXPECT_EQ((*rs)["DaysOut"].toLong(), QDate(2024, 3, 5).daysTo(QDate::currentDate()));
         }},
        {"ORDER BY Val", "SELECT * FROM So ORDER BY VAL(Desc)", 4,
         [](auto&, auto&, db::Recordset* rs) {
             std::vector<long long> order;
             for (; !rs->Eof(); rs->MoveNext())
                 order.push_back((*rs)["SoNo"].toLong());
             EXPECT_EQ(order, (std::vector<long long>{1, 3, 2, 4}));
         }},
        {"UPDATE with qualified SET and Access parentheses", "UPDATE SO SET SO.CuRef = 'B1' WHERE (((SO.CuRef)='A1'))", 2,
         [](db::Database& cv, auto&, auto*) {
             EXPECT_EQ(cv.OpenRecordset("SELECT * FROM So WHERE CuRef = 'B1'")->RecordCount(), 2);
         }},
        {"a table of another file", "SELECT * FROM Notes IN '%MISC%' WHERE Body Like 'A*'", 1,
         [](auto&, auto&, db::Recordset* rs) { EXPECT_EQ((*rs)["Body"].Value().type(), vb::VarType::Text); }},
        {"table star with an alias", "SELECT So.* as RevTik FROM So", 4,
         [](auto&, auto&, db::Recordset* rs) { EXPECT_TRUE(rs->Fields().Contains("CuRef")); }},
    };
}

} // namespace

class Statements : public DbFixture {};
using StatementsBoth = OnBothBackends<Statements>;
CV_BOTH_BACKENDS(StatementsBoth);

// Each case on a fresh company: the files copied again, or a fresh server database, which holds
// the misc tables too (as a server company's does), so %MISC% names the database itself there.
TEST_P(StatementsBoth, GiveJetsAnswers)
{
    cv->Close();
    misc->Close();
    const bool onServer = backend() == dbtest::Backend::Server;
    const QString cleanCv = dir.filePath("clean_cv.mdb"), cleanMisc = dir.filePath("clean_misc.mdb");
    if (!onServer) {
        ASSERT_TRUE(QFile::rename(cvPath, cleanCv));
        ASSERT_TRUE(QFile::rename(miscPath, cleanMisc));
    }
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<testsupport::ScratchServerDatabase> fresh;
        QString cvName = cvPath, miscName = miscPath;
        QFile::remove(miscPath);
        if (onServer) {
            fresh = std::make_unique<testsupport::ScratchServerDatabase>();
            cvName = miscName = fresh->uri();
            MakeCompany(cvName, miscPath);
            auto n = db::Database::Open(cvName);
            n->Execute("CREATE TABLE Notes (ID COUNTER PRIMARY KEY, Body MEMO)");
            n->Execute("INSERT INTO Notes (Body) VALUES ('a note')");
            n->Close();
        } else {
            QFile::remove(cvPath);
            ASSERT_TRUE(QFile::copy(cleanCv, cvPath));
            ASSERT_TRUE(QFile::copy(cleanMisc, miscPath));
        }
        auto d = db::Database::Open(cvName);
        auto m = db::Database::Open(miscName);
        QString sql = c.sql;
        sql.replace("%MISC%", miscName);
        try {
            const bool select = sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive) && !sql.contains(" INTO ");
            if (select) {
                auto rs = d->OpenRecordset(sql);
                EXPECT_EQ(rs->RecordCount(), c.expected);
                if (c.check && !rs->Eof())
                    c.check(*d, *m, rs.get());
            } else {
                EXPECT_EQ(d->Execute(sql), c.expected);
                if (c.check)
                    c.check(*d, *m, nullptr);
            }
        } catch (const db::DbError& e) {
            ADD_FAILURE() << e.message().toStdString() << "\n"
                          << e.sql().toStdString();
        }
        d->Close();
        m->Close();
    }
}

TEST_P(StatementsBoth, BoundParameterAndQuotedLiteralCarryAQuote)
{
    EXPECT_EQ(cv->Execute("INSERT INTO Comp (Name, Town) VALUES (?, ?)", {vb::Variant("O'Brien"), vb::Variant("Hull")}), 1);
    auto byParam = cv->OpenRecordset("SELECT * FROM Comp WHERE Name = ?", {vb::Variant("o'brien")});
    ASSERT_EQ(byParam->RecordCount(), 1);
    EXPECT_EQ((*byParam)["Name"].toString(), "O'Brien");
    auto byLiteral = cv->OpenRecordset("SELECT * FROM Comp WHERE Name = " + db::SqlText("O'Brien"));
    EXPECT_EQ(byLiteral->RecordCount(), 1);
    EXPECT_EQ(cv->Execute("UPDATE Comp SET Town = " + db::SqlText("Bishop's Stortford") + " WHERE Name = ?",
                          {vb::Variant("O'Brien")}),
              1);
}

// A value chosen by Switch or IIf from bound parameters is stored in a number column as the
// number it is (the invoice run marks many orders with one such statement).
TEST_P(StatementsBoth, ChosenParametersAreStoredInNumberColumns)
{
    EXPECT_EQ(cv->Execute("UPDATE So SET Active = Switch(CuRef = ?, ?, CuRef = ?, ?), Amount = IIf(CuRef = ?, ?, ?) "
                          "WHERE CuRef IN ('A1', 'B2')",
                          {vb::Variant("A1"), vb::Variant(7), vb::Variant("B2"), vb::Variant(9), vb::Variant("B2"),
                           vb::Variant(1.25), vb::Variant(2.5)}),
              3);
    QStringList rows;
    for (auto rs = cv->OpenRecordset("SELECT CuRef, Active, Amount FROM So WHERE CuRef IN ('A1', 'B2') ORDER BY SoNo");
         !rs->Eof(); rs->MoveNext())
        rows << QStringLiteral("%1 %2 %3").arg((*rs)["CuRef"].toString()).arg((*rs)["Active"].toLong()).arg((*rs)["Amount"].toDouble());
    EXPECT_EQ(rows.join("; "), "A1 7 2.5; A1 7 2.5; B2 9 1.25");
}

// A bound parameter copied among a table's rows is stored in a number column as the number it is
// (the Day Book copies each order with its value so).
TEST_P(StatementsBoth, ParametersCopiedWithRowsAreStoredInNumberColumns)
{
    EXPECT_EQ(cv->Execute("INSERT INTO DM_PC01 (SoNo, CuRef, Active, Amount) SELECT SoNo, CuRef, ?, ? FROM So WHERE CuRef = 'A1'",
                          {vb::Variant(4), vb::Variant(12.5)}),
              2);
    QStringList rows;
    for (auto rs = cv->OpenRecordset("SELECT CuRef, Active, Amount FROM DM_PC01 ORDER BY SoNo"); !rs->Eof(); rs->MoveNext())
        rows << QStringLiteral("%1 %2 %3").arg((*rs)["CuRef"].toString()).arg((*rs)["Active"].toLong()).arg((*rs)["Amount"].toDouble());
    EXPECT_EQ(rows.join("; "), "A1 4 12.5; A1 4 12.5");
}

// A column copied as itself and again as another column's value: each goes where it is named.
TEST_P(StatementsBoth, AColumnCopiedTwiceGoesToBothPlaces)
{
    EXPECT_EQ(cv->Execute("INSERT INTO DM_PC01 (SoNo, CuRef, [Date], DDate) SELECT SoNo, CuRef, [Date], [Date] FROM So WHERE CuRef = 'A1'"), 2);
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM DM_PC01 WHERE DDate = [Date] AND [Date] <> ''").toLong(), 2);
}

TEST_P(StatementsBoth, SecondStatementIsRefusedAndNothingRuns)
{
    EXPECT_THROW(cv->Execute("DELETE FROM Comp; DELETE FROM So"), db::DbError);
    EXPECT_THROW(cv->OpenRecordset("SELECT * FROM Comp; DROP TABLE So"), db::DbError);
    // A value that tries to close the literal stays a value.
    EXPECT_EQ(cv->OpenRecordset("SELECT * FROM Comp WHERE Name = " + db::SqlText("x'; DELETE FROM So; --"))->RecordCount(), 0);
    EXPECT_EQ(Count(*cv, "SELECT * FROM So"), 4);
    EXPECT_EQ(Count(*cv, "Comp"), 1);
    EXPECT_EQ(cv->Execute("DELETE FROM Comp;"), 1); // a trailing ";" is fine
}

TEST_P(StatementsBoth, ExecuteRefusesASelectAndReportsUnknownTables)
{
    EXPECT_THROW(cv->Execute("SELECT * FROM So"), db::DbError);
    EXPECT_THROW(cv->OpenRecordset("SELECT * FROM NoSuchTable"), db::DbError);
    EXPECT_THROW(cv->OpenRecordset("NoSuchTable"), db::DbError);
    EXPECT_THROW(cv->Execute("SELECT * INTO So FROM Comp"), db::DbError); // target exists
}

TEST_P(StatementsBoth, DdlKeepsTheCatalogue)
{
    cv->Execute("CREATE TABLE Lorries (LorriesNo COUNTER PRIMARY KEY, Reg TEXT(8) NOT NULL, Tare DOUBLE, Active YESNO)");
    cv->Execute("CREATE UNIQUE INDEX Reg ON Lorries (Reg)");
    cv->Execute("CREATE INDEX Reg ON DayBook (Note)"); // index names are per table, as in Jet
    cv->Execute("ALTER TABLE Lorries ADD COLUMN Notes MEMO");
    auto& td = cv->TableDefs()["lorries"];
    ASSERT_EQ(td.Fields().Count(), 5);
    EXPECT_EQ(td.Fields()["LorriesNo"].Attributes() & db::dbAutoIncrField, db::dbAutoIncrField);
    EXPECT_EQ(td.Fields()["Reg"].Size(), 8);
    EXPECT_TRUE(td.Fields()["Reg"].Required());
    EXPECT_EQ(td.Fields()["Active"].Type(), db::dbBoolean);
    EXPECT_EQ(td.Fields()["Notes"].Type(), db::dbMemo);
    cv->Execute("INSERT INTO Lorries (Reg) VALUES ('AB12CDE')");
    EXPECT_THROW(cv->Execute("INSERT INTO Lorries (Reg) VALUES ('ab12cde')"), db::DbError); // unique without case
    cv->Execute("DROP INDEX Reg ON Lorries");
    cv->Execute("INSERT INTO Lorries (Reg) VALUES ('ab12cde')");
    cv->Execute("ALTER TABLE Lorries DROP COLUMN Tare");
    EXPECT_EQ(cv->TableDefs()["Lorries"].Fields().Count(), 4);
    cv->Execute("DROP TABLE Lorries");
    EXPECT_FALSE(cv->TableDefs().Contains("Lorries"));
    EXPECT_EQ(cv->Value("SELECT Count(*) FROM MSysFields WHERE TableName = 'Lorries'").toLong(), 0);
}

// The last places where SQLite would answer otherwise than Jet: + of two texts, CDate of a blank,
// TOP with ties at its end, DISTINCTROW.
TEST_P(StatementsBoth, TextPlusBlankCDateTopTiesAndDistinctRowAsJet)
{
    cv->Execute("CREATE TABLE Scores (ID COUNTER PRIMARY KEY, Name TEXT(20), Pts LONG, TypesNo LONG)");
    const struct {
        const char* name;
        int pts;
        int type;
    } rows[] = {{"Ann", 5, 1}, {"Bob", 9, 1}, {"Cy", 7, 2}, {"Di", 9, 2}, {"Ed", 7, 1}, {"Flo", 3, 2}};
    for (const auto& r : rows)
        cv->Execute("INSERT INTO Scores (Name, Pts, TypesNo) VALUES (?, ?, ?)", {QString::fromLatin1(r.name), r.pts, r.type});
    cv->Execute("INSERT INTO Types ([Desc]) VALUES ('One')");
    cv->Execute("INSERT INTO Types ([Desc]) VALUES ('Two')");

    // + joins texts; a Null makes it Null; numbers still add.
    EXPECT_EQ(cv->Value("SELECT 'A' + 'B' AS v").toString(), "AB");
    EXPECT_EQ(cv->Value("SELECT Name + '!' AS v FROM Scores WHERE Pts = 5").toString(), "Ann!");
    EXPECT_EQ(cv->Value("SELECT Name + Null AS v FROM Scores WHERE Pts = 5", {}, vb::Variant("Null")).toString(), "Null");
    EXPECT_EQ(cv->Value("SELECT Pts + 1 AS v FROM Scores WHERE Name = 'Cy'").toLong(), 8);

    // CDate of a blank text is no date; of a date text, the date.
    EXPECT_THROW(cv->Value("SELECT CDate('') AS v"), db::DbError);
    EXPECT_THROW(cv->Value("SELECT CDate('   ') AS v"), db::DbError);
    EXPECT_EQ(vb::Format(cv->Value("SELECT CDate('24/11/2026') AS v"), "dd/mm/yyyy"), "24/11/2026");

    // TOP n with ORDER BY keeps the rows tied with the n-th.
    struct Top {
        const char* sql;
        QStringList names;
    };
    const Top tops[] = {
        {"SELECT TOP 1 * FROM Scores ORDER BY Pts DESC", {"Bob", "Di"}},
        {"SELECT TOP 2 Name FROM Scores ORDER BY Pts DESC", {"Bob", "Di"}},
        {"SELECT TOP 3 Name FROM Scores ORDER BY Pts DESC", {"Bob", "Di", "Cy", "Ed"}},
        {"SELECT TOP 2 Name FROM Scores WHERE TypesNo = 1 ORDER BY Pts", {"Ann", "Ed"}},
        {"SELECT TOP 1 Name FROM Scores ORDER BY Pts DESC, Name", {"Bob"}},
        {"SELECT TOP 10 Name FROM Scores ORDER BY Pts", {"Flo", "Ann", "Cy", "Ed", "Bob", "Di"}},
        {"SELECT TOP 1 Name FROM Scores WHERE Pts > 100 ORDER BY Pts", {}},
    };
    for (const Top& t : tops) {
        SCOPED_TRACE(t.sql);
        QStringList names;
        for (auto rs = cv->OpenRecordset(t.sql); !rs->Eof(); rs->MoveNext())
            names << (*rs)["Name"].toString();
        // Tied rows come in no set order.
        QStringList want = t.names;
        std::sort(names.begin(), names.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want);
    }

    // A TOP 1 subquery that refers to the row outside it gives that row's first match.
    EXPECT_EQ(cv->Value("SELECT (SELECT TOP 1 s2.Name FROM Scores AS s2 WHERE s2.TypesNo = Types.TypesNo ORDER BY s2.Pts DESC) "
                        "AS v FROM Types WHERE TypesNo = 2")
                  .toString(),
              "Di");

    // DISTINCTROW: every row of one table; over a join, one row per row of the shown table.
    EXPECT_EQ(cv->OpenRecordset("SELECT DISTINCTROW Pts FROM Scores")->RecordCount(), 6);
    EXPECT_EQ(cv->OpenRecordset("SELECT DISTINCT Pts FROM Scores")->RecordCount(), 4);
    EXPECT_EQ(cv->OpenRecordset("SELECT DISTINCTROW Types.* FROM Types INNER JOIN Scores ON Types.TypesNo = Scores.TypesNo")
                  ->RecordCount(),
              2);
    EXPECT_EQ(cv->OpenRecordset("SELECT DISTINCTROW Types.[Desc], Scores.Name FROM Types INNER JOIN Scores ON "
                                "Types.TypesNo = Scores.TypesNo")
                  ->RecordCount(),
              6);
    // A DISTINCTROW recordset over one table can still be edited.
    auto rs = cv->OpenRecordset("SELECT DISTINCTROW * FROM Scores WHERE Name = 'Cy'");
    rs->Edit();
    (*rs)["Pts"] = 8;
    rs->Update();
    EXPECT_EQ(cv->Value("SELECT Pts FROM Scores WHERE Name = 'Cy'").toLong(), 8);
}
