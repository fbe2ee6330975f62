// The Jet SQL translator against a real SQLite database: statements as the system writes them,
// run on a small fixture, must give Jet's answers.
#include "db/jet/jetfunctions.h"
#include "db/jet/jetsql.h"
#include "db/jet/jettranslate_lex.h"
#include "vb/vb.h"

#include <QDate>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;

namespace {

// The catalogue over a plain sqlite3 connection: tables by name without case, IN files attached.
class TestCatalog : public SchemaCatalog {
public:
    // Keeps the raw connection without owning it; the fixture closes it in TearDown.
    explicit TestCatalog(sqlite3* db) : m_db(db) {}

    // An empty inFile searches main; otherwise schemaForFile attaches the file first. The NOCASE
    // match lets "lorries" find Lorries, and the returned name keeps the stored spelling.
    std::optional<TableRef> resolveTable(const QString& name, const QString& inFile) override
    {
        const QString schema = inFile.isEmpty() ? QStringLiteral("main") : schemaForFile(inFile);
        sqlite3_stmt* st = nullptr;
        // The schema goes into the SQL text inside double quotes while the table name is bound, so
        // the text only ever holds "main" or an alias made by schemaForFile.
        const QString sql = QStringLiteral("SELECT name FROM \"%1\".sqlite_master WHERE type = 'table' AND "
                                           "name = ?1 COLLATE NOCASE")
                                .arg(schema);
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), -1, SQLITE_TRANSIENT);
        std::optional<TableRef> out;
        // Only the first matching table is taken.
        if (sqlite3_step(st) == SQLITE_ROW)
            out = TableRef{schema, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))};
        sqlite3_finalize(st);
        return out;
    }

    // Each distinct path is attached once and gets the next alias: file1, file2, and so on. A
    // repeated path returns its earlier alias, so two statements naming the same IN file share one
    // schema.
    QString schemaForFile(const QString& inFile) override
    {
        if (m_files.contains(inFile))
            return m_files.value(inFile);
        const QString alias = QStringLiteral("file%1").arg(m_files.size() + 1);
        // Single quotes in the path are doubled so the path stays one SQL string literal.
        const QString sql = QStringLiteral("ATTACH DATABASE '%1' AS \"%2\"").arg(QString(inFile).replace("'", "''"), alias);
        EXPECT_EQ(sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        m_files.insert(inFile, alias);
        return alias;
    }

    QVector<ColumnMeta> columns(const TableRef& t) override
    {
        QVector<ColumnMeta> out;
        sqlite3_stmt* st = nullptr;
        const QString sql = QStringLiteral("PRAGMA \"%1\".table_info(\"%2\")").arg(t.schema, t.name);
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ColumnMeta c;
            c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            // JetTypeFromDecl turns the SQLite declaration back into a Jet type, the reverse of
            // the SqliteColumnDecl used by create().
            c.type = JetTypeFromDecl(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
            out.push_back(c);
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* m_db;
    // Maps each IN file path, exactly as given, to its attached alias; its size sets the next
    // alias number.
    QMap<QString, QString> m_files;
};

class Translate : public ::testing::Test {
protected:
    sqlite3* db = nullptr;
    // Holds the files that IN statements attach; QTemporaryDir removes it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    // Made after the open in SetUp, because the catalogue keeps the connection handle.
    std::unique_ptr<TestCatalog> cat;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Unknown names must fail, not turn into text.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // Same rule for double-quoted names in table definitions.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // Registered before create() and the inserts, since translated SQL calls the jet_
        // functions.
        RegisterJetFunctions(db);
        cat = std::make_unique<TestCatalog>(db);

        // Every table is built through create(), so the fixture's schema comes from translated Jet
        // definitions.
        create("CREATE TABLE So (SoNo COUNTER, [Date] TEXT(10), DDate TEXT(10), CDate TEXT(10), CuRef TEXT(10), "
               "Active LONG, Cleared TEXT(1), Status LONG, TypesNo LONG)");
        create("CREATE TABLE Opts (Stn TEXT(10), Form TEXT(30), Val TEXT(50))");
        create("CREATE TABLE Tipping (ID COUNTER, [Date] TEXT(10), Location TEXT(30))");
        create("CREATE TABLE DayBook (ID COUNTER, TypesNo LONG, Amount CURRENCY)");
        create("CREATE TABLE Types (TypesNo LONG NOT NULL, [Desc] TEXT(30), Description TEXT(50), "
               "CONSTRAINT pk PRIMARY KEY (TypesNo))");
        create("CREATE TABLE Inv_Items (ID COUNTER, InvoiceNumber LONG, Amount DOUBLE, VAT DOUBLE)");
        create("CREATE TABLE Inv_Hdr (InvoiceNumber LONG, InvoiceDate DATETIME, PaidText TEXT(10), Paid YESNO)");
        create("CREATE TABLE WasteList (ID COUNTER, WRef TEXT(10), [Desc] TEXT(50), EEC YESNO)");
        create("CREATE TABLE Customers (CustomersNo COUNTER, CuRef TEXT(10), Account BIT, BAdr MEMO)");
        create("CREATE TABLE Lorries (LorriesNo COUNTER, Reg TEXT(10), OffRoad YESNO)");
        create("CREATE TABLE Connections (StnID TEXT(10))");
        // One column is literally named "Types.Desc" and another is named after the keyword Order,
        // for the bracketed-name selects.
        create("CREATE TABLE Odd ([Types.Desc] TEXT(5), [Order] LONG)");

        // So's rows mix blank and NULL DDate, a CuRef that differs only by case ('A1' and 'a1'),
        // and day-first text dates.
        exec("INSERT INTO So (Date, DDate, CDate, CuRef, Active, Cleared, Status, TypesNo) VALUES "
             "('01/03/2024', '', '', 'A1', 0, 'N', 10, 1),"
             "('20/02/2024', '02/03/2024', '', 'a1', 0, 'Y', 20, 2),"
             "('21/02/2024', NULL, '', 'C3', 1, 'Y', 10, 1),"
             "('05/03/2024', NULL, '', 'D4', 0, 'Y', 30, 2),"
             "('10/02/2024', '13/02/2024', '', 'E5', 0, 'N', 15, 3)");
        exec("INSERT INTO Opts VALUES ('#', 'showtftd', 'yes'), ('PC01', 'ShowTFTD', 'no')");
        // '29/02/2024' tests a leap day, '02/05/2024' is 2 May when read day-first, and '' is a
        // blank date.
        exec("INSERT INTO Tipping (Date, Location) VALUES ('15/02/2024', 'Yard'), ('02/05/2024', 'Road'), "
             "('29/02/2024', 'Leap'), ('01/02/2024', 'First'), ('', 'Blank')");
        exec("INSERT INTO Types VALUES (1, '10 yard', 'Ten'), (2, '8 yard', 'Eight'), (3, '12 yard', 'Twelve')");
        exec("INSERT INTO DayBook (TypesNo, Amount) VALUES (2, 10.5), (1, 20), (9, 1)");
        // Invoice 1 sums to 0.125 and invoice 2 to 0.375, the half cases for rounding to two
        // places.
        exec("INSERT INTO Inv_Items (InvoiceNumber, Amount, VAT) VALUES (1, 0.0625, 0), (1, 0.0625, 0), "
             "(2, 0.25, 0), (2, 0.125, 0), (3, 7, 1.4)");
        // 45351 is 29 February 2024 and 45354.5 is noon on 3 March 2024, following the serials in
        // the JetDateLiteral test.
        exec("INSERT INTO Inv_Hdr VALUES (1, 45351.0, '29/02/2024', 1), (2, 45354.5, '01/03/2024', 0)");
        exec("INSERT INTO WasteList (WRef, Desc, EEC) VALUES ('17 01 01', 'Wood chips', 1), "
             "('17 02 02', 'Glass', 0), ('18 01', 'wood', 1), ('17x', 'Old WOOD', 0)");
        exec("INSERT INTO Customers (CuRef, Account, BAdr) VALUES ('A1', 1, 'High St'), ('B2', 0, ''), "
             "('C3', 1, NULL)");
        exec("INSERT INTO Lorries (Reg, OffRoad) VALUES ('AB12', 0), ('CD34', 1), ('EF56', 0)");
        // 'PC01' and 'pc01' differ only by case, so a delete of 'PC01' is expected to remove both.
        exec("INSERT INTO Connections VALUES ('PC01'), ('PC02'), ('pc01')");
        exec("INSERT INTO Odd VALUES ('odd', 1)");
    }
    void TearDown() override { sqlite3_close(db); }

    // Runs raw SQLite, not Jet; a failure reports SQLite's message and the statement.
    void exec(const QString& sql)
    {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << "\n"
            << sql.toStdString();
    }

    // The objects layer's part in small: a table from the translated field definitions.
    void create(const QString& jet)
    {
        // The statement must translate as CreateTable. The table is built from its field
        // definitions, with the target schema and table name taken from the translation.
        const Translated t = TranslateJet(jet, *cat);
        ASSERT_EQ(t.kind, StatementKind::CreateTable);
        QStringList cols, pk;
        for (const FieldDef& f : t.tableDef.fields) {
            cols << QStringLiteral("\"%1\" %2").arg(f.name, SqliteColumnDecl(f));
            // Counter fields stay out of the PRIMARY KEY clause, because their own declaration
            // already reads INTEGER PRIMARY KEY AUTOINCREMENT.
            if (f.primaryKey && !f.counter)
                pk << QStringLiteral("\"%1\"").arg(f.name);
        }
        if (!pk.isEmpty())
            cols << QStringLiteral("PRIMARY KEY (%1)").arg(pk.join(", "));
        // Schema, table and column names are double-quoted, so names such as Date and Desc can be
        // used.
        exec(QStringLiteral("CREATE TABLE \"%1\".\"%2\" (%3)").arg(t.target.schema, t.tableDef.name, cols.join(", ")));
    }

    // Runs translated SQL; rows as "a|b;c|d", the rowid columns left out.
    QString rows(const Translated& t, const QVector<QString>& params = {})
    {
        // Rows are joined with ';' and columns with '|'; an empty result gives "" and a prepare
        // failure gives "<error>", which can never match expected rows.
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(db, t.sql.toUtf8().constData(), -1, &st, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db) << "\n"
                                 << t.sql.toStdString();
        if (rc != SQLITE_OK)
            return QStringLiteral("<error>");
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray v = params[i].toUtf8();
            // Parameters are bound as text at positions 1, 2, … in order, so values such as "2" or
            // "-1" reach SQLite as text.
            sqlite3_bind_text(st, i + 1, v.constData(), -1, SQLITE_TRANSIENT);
        }
        QStringList out;
        int step;
        while ((step = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Skips the rowid columns that the translator adds to editable selects, so
                // expected rows list only the user's columns.
                if (QString::fromUtf8(sqlite3_column_name(st, c)).startsWith("__rowid"))
                    continue;
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    row << "NULL";
                    break;
                case SQLITE_INTEGER:
                    row << QString::number(sqlite3_column_int64(st, c));
                    break;
                case SQLITE_FLOAT:
                    // 12 significant digits; a whole double such as 45353.0 prints as 45353, and
                    // 0.12 prints as 0.12.
                    row << QString::number(sqlite3_column_double(st, c), 'g', 12);
                    break;
                default:
                    row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                }
            }
            out << row.join('|');
        }
        // A statement that stops with an error fails the test, even after it returned some rows.
        EXPECT_EQ(step, SQLITE_DONE) << sqlite3_errmsg(db) << "\n"
                                     << t.sql.toStdString();
        sqlite3_finalize(st);
        return out.join(';');
    }

    QString query(const QString& jet, const QVector<QString>& params = {})
    {
        // A translation DbError becomes a test failure and the text "<DbError>", rather than an
        // exception leaving the test.
        try {
            return rows(TranslateJet(jet, *cat), params);
        } catch (const DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
            return QStringLiteral("<DbError>");
        }
    }

    int execute(const QString& jet, const QVector<QString>& params = {})
    {
        // Here a DbError is not caught, so a statement that fails to translate throws out of the
        // test.
        const Translated t = TranslateJet(jet, *cat);
        EXPECT_EQ(t.kind, StatementKind::Dml);
        EXPECT_EQ(rows(t, params), QString());
        // sqlite3_changes counts the rows changed by the most recent statement on the connection,
        // which is the one just run.
        return sqlite3_changes(db);
    }
};

// A Jet statement and its expected rows, in the format rows() produces.
struct Case {
    const char* jet;
    const char* rows;
};

// Each statement as the system writes it, and Jet's answer over the fixture.
TEST_F(Translate, SelectsGiveJetAnswers)
{
    const Case cases[] = {
        // Text compares without case.
        {"SELECT Val FROM Opts WHERE Stn='#' AND Form='ShowTFTD'", "yes"},
        {"SELECT Val FROM Opts WHERE UCase(Form) = 'showtftd' AND Stn = ?", "yes"},
        {"SELECT CuRef FROM So WHERE CuRef = 'A1' ORDER BY SoNo", "A1;a1"},
        {"SELECT TOP 1 SoNo FROM So WHERE Active = 0 AND Cleared='Y'", "2"},
        {"SELECT TOP 2 SoNo FROM So ORDER BY SoNo DESC", "5;4"},
        // Text dates read day-first; #literals# month-first unless the first number is above 12.
        {"SELECT SoNo FROM So WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, [Date], [DDate])) >= #03/02/2024# "
         "ORDER BY SoNo",
         "2;4"},
        {"SELECT SoNo FROM So WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, [Date], [DDate])) >= #13/02/2024# "
         "ORDER BY SoNo",
         "1;2;3;4;5"},
        {"SELECT Location FROM Tipping WHERE [Date] Between #02/01/2024# And #02/29/2024# ORDER BY ID",
         "Yard;Leap;First"},
        {"SELECT Location FROM Tipping WHERE [Date] > #2024-02-15# ORDER BY ID", "Road;Leap"},
        {"SELECT Location FROM Tipping WHERE [Date] In (#02/29/2024#, #1 Feb 2024#) ORDER BY ID", "Leap;First"},
        // A date column against a text column: the text is read as a date.
        {"SELECT InvoiceNumber FROM Inv_Hdr WHERE InvoiceDate > PaidText", "2"},
        {"SELECT InvoiceNumber FROM Inv_Hdr WHERE InvoiceDate < '01/03/2024'", "1"},
        {"SELECT InvoiceNumber FROM Inv_Hdr WHERE InvoiceDate > #03/02/2024 11:00#", "2"},
        {"SELECT InvoiceNumber FROM Inv_Hdr WHERE InvoiceDate > #03/03/2024 1:00 PM#", ""},
        // Round half to even, over sums too.
        {"SELECT Round(SUM(Amount), 2) FROM Inv_Items WHERE InvoiceNumber = 1", "0.12"},
        {"SELECT Round(SUM(Amount), 2) AS R FROM Inv_Items WHERE InvoiceNumber = 2", "0.38"},
        {"SELECT Round(2.5), Round(3.5)", "2|4"},
        {"SELECT ID FROM WasteList WHERE left(WRef, 2)=\"17\" AND Instr(Desc, \"wood\") ORDER BY ID", "1;4"},
        {"SELECT ID FROM WasteList WHERE EEC ORDER BY ID", "1;3"},
        {"SELECT Reg FROM Lorries WHERE NOT OffRoad ORDER BY LorriesNo", "AB12;EF56"},
        {"SELECT CuRef FROM Customers WHERE Account = True ORDER BY CuRef", "A1;C3"},
        {"SELECT CuRef FROM Customers WHERE Account = False", "B2"},
        {"SELECT CuRef FROM Customers WHERE True <> Account", "B2"},
        {"SELECT CuRef FROM Customers WHERE Account = -1 ORDER BY CuRef", "A1;C3"},
        {"SELECT CuRef FROM Customers WHERE Account ORDER BY CuRef", "A1;C3"},
        {"SELECT CuRef FROM Customers WHERE BAdr = '' OR BAdr Is Null ORDER BY CuRef", "B2;C3"},
        {"SELECT CuRef FROM Customers WHERE NOT BAdr Is Null AND BAdr <> ''", "A1"},
        {"SELECT [Desc] FROM Types ORDER BY VAL(Desc)", "8 yard;10 yard;12 yard"},
        {"SELECT TypesNo, Desc FROM Types WHERE Desc='8 YARD'", "2|8 yard"},
        {"SELECT Types.Desc, DayBook.Amount FROM (DayBook INNER JOIN Types ON DayBook.TypesNo = Types.TypesNo) "
         "ORDER BY DayBook.ID",
         "8 yard|10.5;10 yard|20"},
        {"SELECT [Types.Desc] FROM Types WHERE TypesNo = 3", "12 yard"},
        {"SELECT [Types.Desc], [Order] FROM Odd", "odd|1"},
        {"SELECT Types.TypesNo FROM Types UNION SELECT [Order] FROM Odd ORDER BY Types.TypesNo DESC", "3;2;1"},
        {"SELECT d.Amount, t.Desc FROM DayBook d LEFT JOIN Types AS t ON t.TypesNo = d.TypesNo ORDER BY d.ID",
         "10.5|8 yard;20|10 yard;1|NULL"},
        {"SELECT DayBook.ID FROM DayBook, Types WHERE DayBook.TypesNo = Types.TypesNo AND Types.Desc Like '1*' "
         "ORDER BY DayBook.ID",
         "2"},
        {"SELECT Location FROM Tipping WHERE Location Like '[!A-K]?a*' ORDER BY ID", "Road;Leap"},
        {"SELECT Location FROM Tipping WHERE Location Not Like 'y*' AND Location <> '' ORDER BY ID",
         "Road;Leap;First;Blank"},
        // Scalar and correlated subqueries, IN, EXISTS, GROUP BY, HAVING, UNION.
        {"SELECT ih.InvoiceNumber, (SELECT round(sum(Amount + VAT), 2) FROM Inv_Items WHERE InvoiceNumber = "
         "ih.InvoiceNumber) AS Total FROM Inv_Hdr ih ORDER BY ih.InvoiceNumber",
         "1|0.12;2|0.38"},
        {"SELECT TypesNo FROM Types WHERE TypesNo IN (SELECT TypesNo FROM So WHERE Status >= 20) ORDER BY 1", "2"},
        {"SELECT TypesNo FROM Types t WHERE NOT EXISTS (SELECT * FROM So WHERE So.TypesNo = t.TypesNo)", ""},
        {"SELECT TypesNo, Count(*) AS N FROM So GROUP BY TypesNo HAVING Count(*) > 1 ORDER BY TypesNo", "1|2;2|2"},
        {"SELECT Count(*) as Numb FROM [So];", "5"},
        {"SELECT DISTINCT Cleared FROM So ORDER BY Cleared", "N;Y"},
        {"SELECT First(CuRef), Last(CuRef) FROM So", "A1|E5"},
        {"SELECT CuRef FROM Customers UNION SELECT CuRef FROM So ORDER BY CuRef", "A1;B2;C3;D4;E5"},
        {"SELECT Reg FROM Lorries WHERE LorriesNo = 1 UNION ALL SELECT Reg FROM Lorries WHERE LorriesNo = 1",
         "AB12;AB12"},
        // Operators.
        {"SELECT Reg & '-' & LorriesNo & Null FROM Lorries WHERE LorriesNo = 2", "CD34-2"},
        {"SELECT 7 / 2, 7 \\ 2, 7 Mod 3, 2 ^ 3, -2 + 5 * 2", "3.5|3|1|8|8"},
        {"SELECT IIf(OffRoad, 'off', 'on') FROM Lorries ORDER BY LorriesNo", "on;off;on"},
        {"SELECT Nz(DDate, 'none') FROM So WHERE SoNo = 3", "none"},
        {"SELECT SoNo FROM So WHERE Status Not Between 11 And 20 ORDER BY SoNo", "1;3;4"},
        {"SELECT SoNo FROM So WHERE CuRef Not In ('a1', 'c3') ORDER BY SoNo", "4;5"},
        {"SELECT DateDiff('d', CDate(DDate), #03/05/2024#) as DaysOut FROM So WHERE SoNo = 2", "3"},
        {"SELECT Format(CDate([Date]), 'dd/mm/yyyy') FROM So WHERE SoNo = 1", "01/03/2024"},
        {"SELECT Count(So.SoNo) as Total FROM So WHERE So.CuRef = 'a1';", "2"},
        {"SELECT SoNo FROM So WHERE TypesNo = ? AND Cleared = ?", "2;4"},
        {"SELECT [1stWeight] FROM (SELECT SoNo AS [1stWeight] FROM So WHERE SoNo < 3) AS x ORDER BY 1", "1;2"},
    };
    for (const Case& c : cases) {
        QVector<QString> params;
        // Parameters are chosen from the statement text: "TypesNo = ?" gets 2 and "y", which
        // matches 'Y' without case, and "Stn = ?" gets "#".
        if (QString(c.jet).contains("TypesNo = ?"))
            params = {"2", "y"};
        if (QString(c.jet).contains("Stn = ?"))
            params = {"#"};
        EXPECT_EQ(query(c.jet, params).toStdString(), std::string(c.rows)) << c.jet;
    }
}

// Switch gives the value of its first true condition, each condition read as IIf reads it, and
// Null when none is; in an UPDATE each row gets its own value.
TEST_F(Translate, SwitchChoosesTheFirstTrueCondition)
{
    // Lorry 2 meets neither condition, so Switch gives Null.
    EXPECT_EQ(query("SELECT Switch(LorriesNo = 1, 'one', LorriesNo = 3, 'three') FROM Lorries ORDER BY LorriesNo"), "one;NULL;three");
    EXPECT_EQ(query("SELECT Switch(OffRoad, 'off', True, 'on') FROM Lorries ORDER BY LorriesNo"), "on;off;on");
    // The text '0' counts as false and 'True' as true, as in jet_iif.
    EXPECT_EQ(query("SELECT Switch('0', 'a', 'True', 'b', True, 'c')"), "b");
    EXPECT_EQ(query("SELECT Switch(LorriesNo > 1, LorriesNo * 10, LorriesNo > 0, LorriesNo) FROM Lorries ORDER BY LorriesNo"), "1;20;30");
    // The parameters are bound in the order of the question marks; 'y' matches 'Y' without case,
    // picking lorries 3 and 1.
    EXPECT_EQ(query("SELECT Reg FROM Lorries WHERE Switch(LorriesNo = ?, 'y', LorriesNo = ?, 'y') = 'Y' ORDER BY LorriesNo", {"3", "1"}),
              "AB12;EF56");
    // The parameters bind in order: 3 and THREE, 2 and TWO, then the IN list 2, 3. Each row gets
    // its own branch.
    EXPECT_EQ(execute("UPDATE Lorries SET Reg = Switch(LorriesNo = ?, ?, LorriesNo = ?, ?) WHERE LorriesNo IN (?, ?)", {"3", "THREE", "2", "TWO", "2", "3"}), 2);
    EXPECT_EQ(query("SELECT Reg FROM Lorries ORDER BY LorriesNo"), "AB12;TWO;THREE");
    // No arguments, or an odd count of them, is refused at translation.
    for (const char* bad : {"SELECT Switch() FROM Lorries", "SELECT Switch(OffRoad) FROM Lorries", "SELECT Switch(OffRoad, 1, True) FROM Lorries"})
        EXPECT_THROW(TranslateJet(QString::fromUtf8(bad), *cat), DbError) << bad;
}

// INSERT ... VALUES with several rows adds them all, each value made ready for its column.
TEST_F(Translate, InsertOfSeveralRows)
{
    // Question marks count across all rows: IJ12 is the second row's Reg and -1 the third row's
    // OffRoad.
    EXPECT_EQ(execute("INSERT INTO Lorries (Reg, OffRoad) VALUES ('GH78', True), (?, False), ('KL90', ?)", {"IJ12", "-1"}), 3);
    // True and the bound "-1" are both stored as 1, and False as 0.
    EXPECT_EQ(query("SELECT Reg, OffRoad FROM Lorries WHERE LorriesNo > 3 ORDER BY LorriesNo"), "GH78|1;IJ12|0;KL90|1");
    // Rows of differing width, a trailing comma and a missing comma are all refused.
    for (const char* bad : {"INSERT INTO Lorries (Reg, OffRoad) VALUES ('A', 1), ('B')", "INSERT INTO Lorries (Reg) VALUES ('A'), ('B', 1)",
                            "INSERT INTO Lorries (Reg) VALUES ('A'),", "INSERT INTO Lorries (Reg) VALUES ('A') ('B')"})
        EXPECT_THROW(TranslateJet(QString::fromUtf8(bad), *cat), DbError) << bad;
}

TEST_F(Translate, DateFunctionsUseToday)
{
    // Four days ago as dd/MM/yyyy text, the day-first form that CDate reads, so DateDiff against
    // Date() is 4.
    const QString today = QDate::currentDate().addDays(-4).toString("dd/MM/yyyy");
    exec(QStringLiteral("UPDATE So SET DDate = '%1' WHERE SoNo = 5").arg(today));
    EXPECT_EQ(query("SELECT SoNo, DateDiff('d', CDate(DDate), Date()) as DaysOut FROM So WHERE SoNo = 5"), "5|4");
    // The text column DDate is compared with date arithmetic: Date() - 5 is a serial five days
    // ago.
    EXPECT_EQ(query("SELECT SoNo FROM So WHERE DDate >= Date() - 5 AND DDate < Now()"), "5");
}

TEST_F(Translate, PlainSelectsCarryRowidsFirst)
{
    const Translated t = TranslateJet("SELECT Types.Desc, DayBook.* FROM (DayBook INNER JOIN Types ON "
                                      "DayBook.TypesNo = Types.TypesNo)",
                                      *cat);
    EXPECT_EQ(t.kind, StatementKind::Select);
    // baseTables lists the FROM tables in order, each with the index of its rowid column at the
    // front of the select list: DayBook at 0 and Types at 1.
    ASSERT_EQ(t.baseTables.size(), 2);
    EXPECT_EQ(t.baseTables[0].table.name, "DayBook");
    EXPECT_EQ(t.baseTables[0].rowidColumn, 0);
    EXPECT_EQ(t.baseTables[1].alias, "Types");
    EXPECT_EQ(t.baseTables[1].rowidColumn, 1);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, t.sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
    // Two rowid columns, then Types.Desc, then DayBook's three columns.
    EXPECT_EQ(sqlite3_column_count(st), 2 + 1 + 3);
    EXPECT_STREQ(sqlite3_column_name(st, 2), "Desc");
    EXPECT_STREQ(sqlite3_column_name(st, 3), "ID");
    sqlite3_finalize(st);

    // An alias on So.* is dropped; the rowid still names the row.
    const Translated rev = TranslateJet("SELECT So.* as RevTik FROM So WHERE SoNo = 4", *cat);
    ASSERT_EQ(rev.baseTables.size(), 1);
    // rows() drops the rowid column, leaving So's nine columns; the '' in the output is the blank
    // CDate.
    EXPECT_EQ(rows(rev), "4|05/03/2024|NULL||D4|0|Y|30|2");

    // Nothing to edit through: no rowid columns.
    for (const char* jet : {"SELECT DISTINCT CuRef FROM So", "SELECT Count(*) FROM So",
                            "SELECT CuRef FROM So GROUP BY CuRef", "SELECT CuRef FROM So UNION SELECT CuRef FROM So"}) {
        // Each of these is a distinct, aggregate, grouped or union query.
        const Translated x = TranslateJet(jet, *cat);
        EXPECT_TRUE(x.baseTables.isEmpty()) << jet;
        EXPECT_FALSE(x.sql.contains("rowid")) << jet;
    }
}

TEST_F(Translate, DmlChangesTheRightRows)
{
    // 'PC01' also matches 'pc01', so two rows go.
    EXPECT_EQ(execute("DELETE * FROM Connections WHERE StnID = 'PC01'"), 2);
    EXPECT_EQ(query("SELECT StnID FROM Connections"), "PC02");
    // SO matches So without case, and the CuRef compare matches both 'A1' and 'a1'.
    EXPECT_EQ(execute("UPDATE SO SET SO.CuRef = 'B1' WHERE (((SO.CuRef)='A1'))"), 2);
    EXPECT_EQ(query("SELECT SoNo FROM So WHERE CuRef = 'b1' ORDER BY SoNo"), "1;2");
    // Status was 10, 20, 10, 30 and 15, a total of 85; four rows (all but SoNo 3) gain 1, making
    // 89. Active becomes 1 on those four, and row 3 already held 1, making 5.
    EXPECT_EQ(execute("UPDATE [So] SET [Active] = 1, [DDate] = [CDate], Status = Status + 1 WHERE [SoNo] <> 3"), 4);
    EXPECT_EQ(query("SELECT Sum(Status), Sum(Active) FROM So"), "89|5");
    // A date given to a text column is written as Jet writes it; text given to a date column is read.
    EXPECT_EQ(execute("UPDATE So SET DDate = #03/05/2024# WHERE SoNo = 1"), 1);
    EXPECT_EQ(execute("UPDATE Inv_Hdr SET InvoiceDate = '02/03/2024', Paid = True WHERE InvoiceNumber = 2"), 1);
    EXPECT_EQ(query("SELECT DDate FROM So WHERE SoNo = 1"), "05/03/2024");
    // '02/03/2024' is read day-first as 2 March, serial 45353.
    EXPECT_EQ(query("SELECT InvoiceDate, Paid FROM Inv_Hdr WHERE InvoiceNumber = 2"), "45353|1");
    // Any non-zero value makes a yes/no True, stored as 1.
    EXPECT_EQ(execute("UPDATE Lorries SET OffRoad = -1 WHERE LorriesNo = 1"), 1);
    EXPECT_EQ(execute("INSERT INTO Lorries (Reg, OffRoad) VALUES ('GH78', ?)", {"-1"}), 1);
    // AB12 was just set, CD34 was already off road in the fixture, and GH78 was just inserted.
    EXPECT_EQ(query("SELECT Reg, OffRoad FROM Lorries WHERE OffRoad = True ORDER BY LorriesNo"), "AB12|1;CD34|1;GH78|1");
    // Quotes through a bound parameter and through a literal.
    EXPECT_EQ(execute("INSERT INTO Customers (CuRef, Account) VALUES (?, False)", {"O'Brien"}), 1);
    EXPECT_EQ(execute("INSERT INTO Customers (CuRef, BAdr) VALUES ('O''Neil', \"Say \"\"hi\"\"\")"), 1);
    // The fourth customer gets CustomersNo 4; BAdr was not given, so it is Null. The double-quoted
    // text is a Jet string literal and matches 'O'Brien' without case.
    EXPECT_EQ(query("SELECT CustomersNo, Account, BAdr FROM Customers WHERE CuRef = \"o'brien\""), "4|0|NULL");
    EXPECT_EQ(query("SELECT BAdr FROM Customers WHERE CuRef = 'O''Neil'"), "Say \"hi\"");
    // UPDATE over an inner join edits the first table.
    EXPECT_EQ(execute("UPDATE DayBook INNER JOIN Types ON DayBook.TypesNo = Types.TypesNo SET DayBook.Amount = 0 "
                      "WHERE Types.Desc = '8 YARD'"),
              1);
    // Only DayBook's TypesNo 2 row joins '8 yard', so only its amount becomes 0.
    EXPECT_EQ(query("SELECT Amount FROM DayBook ORDER BY ID"), "0;20;1");
}

TEST_F(Translate, IntoAndInsertSelect)
{
    // The target is main.DayBook2, with no rowid columns.
    const Translated into = TranslateJet("SELECT *, 0 as DBLink INTO DayBook2 FROM [So] WHERE Status >= 20", *cat);
    EXPECT_EQ(into.kind, StatementKind::SelectInto);
    EXPECT_EQ(into.target.schema, "main");
    EXPECT_EQ(into.target.name, "DayBook2");
    EXPECT_TRUE(into.baseTables.isEmpty());
    // The translated SQL returns the rows meant for the new table; rows() reads them here without
    // creating DayBook2.
    EXPECT_EQ(rows(into), "2|20/02/2024|02/03/2024||a1|0|Y|20|2|0;4|05/03/2024|NULL||D4|0|Y|30|2|0");

    const QString misc = dir.filePath("cv_misc.mdb");
    // IN attaches the file through schemaForFile, so the target schema is an alias, not main.
    const Translated remote = TranslateJet(
        QStringLiteral("SELECT * INTO R_Tipp IN '%1' FROM Tipping WHERE Location = 'yard'").arg(misc), *cat);
    EXPECT_EQ(remote.kind, StatementKind::SelectInto);
    EXPECT_NE(remote.target.schema, "main");
    EXPECT_EQ(remote.target.name, "R_Tipp");
    EXPECT_EQ(rows(remote), "1|15/02/2024|Yard");
    // A Types table is made straight in the attached schema, so the IN read finds 'Remote' and not
    // the rows of main's Types.
    exec(QStringLiteral("CREATE TABLE \"%1\".Types (TypesNo INT32, \"Desc\" VARCHAR(30))").arg(remote.target.schema));
    exec(QStringLiteral("INSERT INTO \"%1\".Types VALUES (7, 'Remote')").arg(remote.target.schema));
    EXPECT_EQ(query(QStringLiteral("SELECT Desc FROM Types IN '%1'").arg(misc)), "Remote");

    const Translated ins = TranslateJet("INSERT INTO Types SELECT TypesNo + 10 AS TypesNo, Desc FROM Types", *cat);
    EXPECT_EQ(ins.kind, StatementKind::InsertSelect);
    // targetExists is true and insertColumns is empty when no column list is given.
    EXPECT_TRUE(ins.targetExists);
    EXPECT_EQ(ins.target.name, "Types");
    EXPECT_TRUE(ins.insertColumns.isEmpty());

    // The IN clause after the column list names the same path, so the alias already made for it is
    // reused.
    const Translated cols = TranslateJet(
        QStringLiteral("INSERT INTO Types (TypesNo, Desc) IN '%1' SELECT SoNo, CuRef FROM So").arg(misc), *cat);
    EXPECT_EQ(cols.kind, StatementKind::InsertSelect);
    EXPECT_EQ(cols.target.schema, remote.target.schema);
    EXPECT_EQ(cols.insertColumns, QStringList({"TypesNo", "Desc"}));
    // So has five rows, so rows() joins them with four separators.
    EXPECT_EQ(rows(cols).count(';'), 4);

    // SELECT INTO an existing table is refused, as is IN on the source of a plain SELECT.
    EXPECT_THROW(TranslateJet("SELECT * INTO Types FROM So", *cat), DbError);
    EXPECT_THROW(TranslateJet(QStringLiteral("SELECT * FROM So IN '%1'").arg(misc), *cat), DbError);
}

TEST_F(Translate, DefinitionsComeOutAsShapes)
{
    const Translated t = TranslateJet(
        "CREATE TABLE Lorries2 (ID COUNTER, Reg TEXT(8) NOT NULL, Notes MEMO, Axles BYTE, Seats SHORT, Kms LONG, "
        "Ratio SINGLE, Load DOUBLE, Price CURRENCY, Bought DATETIME, Active YESNO DEFAULT True, Code VARCHAR "
        "DEFAULT 'X', CONSTRAINT pk PRIMARY KEY (ID))",
        *cat);
    ASSERT_EQ(t.kind, StatementKind::CreateTable);
    ASSERT_EQ(t.tableDef.fields.size(), 12);
    // COUNTER maps to dbLong with the counter flag, SHORT to dbInteger, and VARCHAR without a size
    // to dbText.
    const int types[] = {dbLong, dbText, dbMemo, dbByte, dbInteger, dbLong, dbSingle, dbDouble, dbCurrency,
                         dbDate, dbBoolean, dbText};
    for (int i = 0; i < 12; ++i) {
        const FieldDef& f = t.tableDef.fields[i];
        EXPECT_EQ(f.type, types[i]) << f.name.toStdString();
        // The declared type leads back to the Jet type.
        if (!f.counter) {
            // Counter fields are skipped, since their declaration is INTEGER PRIMARY KEY
            // AUTOINCREMENT.
            EXPECT_EQ(JetTypeFromDecl(SqliteColumnDecl(f)), f.type) << f.name.toStdString();
        }
    }
    EXPECT_TRUE(t.tableDef.fields[0].counter);
    EXPECT_TRUE(t.tableDef.fields[0].primaryKey);
    EXPECT_EQ(t.tableDef.fields[1].size, 8);
    EXPECT_TRUE(t.tableDef.fields[1].required);
    // A VARCHAR given no size gets 255.
    EXPECT_EQ(t.tableDef.fields[11].size, 255);
    EXPECT_EQ(t.tableDef.fields[11].defaultValue, vb::Variant("X"));
    EXPECT_EQ(SqliteColumnDecl(t.tableDef.fields[0]), "INTEGER PRIMARY KEY AUTOINCREMENT");
    EXPECT_EQ(SqliteColumnDecl(t.tableDef.fields[1]), "VARCHAR(8) NOT NULL COLLATE NOCASE");
    // YESNO is declared NOT NULL, and True is stored as 1.
    EXPECT_EQ(SqliteColumnDecl(t.tableDef.fields[10]), "BOOLEAN NOT NULL DEFAULT 1");
    // Text columns get COLLATE NOCASE.
    EXPECT_EQ(SqliteColumnDecl(t.tableDef.fields[11]), "VARCHAR(255) DEFAULT 'X' COLLATE NOCASE");

    const Translated idx = TranslateJet("CREATE UNIQUE INDEX TypesNo ON types (typesno DESC)", *cat);
    EXPECT_EQ(idx.kind, StatementKind::CreateIndex);
    EXPECT_TRUE(idx.indexDef.unique);
    // Table and column names come back in their stored spelling: types becomes Types and typesno
    // becomes TypesNo.
    EXPECT_EQ(idx.indexDef.table, "Types");
    EXPECT_EQ(idx.indexDef.columns, QStringList{"TypesNo"});
    // The index is really created, so the DROP INDEX below has one to drop.
    exec(idx.sql);

    const Translated drop = TranslateJet("DROP TABLE [lorries];", *cat);
    EXPECT_EQ(drop.kind, StatementKind::DropTable);
    // [lorries] resolves to the stored name Lorries; this statement is translated only, not run.
    EXPECT_EQ(drop.target.name, "Lorries");
    const Translated dropIdx = TranslateJet("DROP INDEX TypesNo ON Types", *cat);
    EXPECT_EQ(dropIdx.kind, StatementKind::DropIndex);
    EXPECT_EQ(dropIdx.indexDef.name, "TypesNo");
    EXPECT_EQ(dropIdx.indexDef.table, "Types");
    exec(dropIdx.sql);

    const Translated add = TranslateJet("ALTER TABLE Lorries ADD COLUMN Depot TEXT(20)", *cat);
    EXPECT_EQ(add.kind, StatementKind::AlterAddColumn);
    ASSERT_EQ(add.tableDef.fields.size(), 1);
    EXPECT_EQ(add.tableDef.fields[0].size, 20);
    // The added column must exist before the drop is translated, because depot is resolved to the
    // stored Depot.
    exec(add.sql);
    const Translated dropCol = TranslateJet("ALTER TABLE Lorries DROP COLUMN depot", *cat);
    EXPECT_EQ(dropCol.kind, StatementKind::AlterDropColumn);
    EXPECT_EQ(dropCol.columnName, "Depot");
    exec(dropCol.sql);
}

TEST_F(Translate, FaultsAreRefused)
{
    const char* bad[] = {
        "SELECT * FROM So; DELETE * FROM So", // a second statement
        "SELECT * FROM So WHERE SoNo = 1; ;",
        "SELECT * FROM Nowhere", // unknown table
        "DELETE * FROM Nowhere WHERE x = 1",
        "INSERT INTO Nowhere VALUES (1)",
        "UPDATE Nowhere SET a = 1",
        "SELECT FROM So", // syntax
        "SELECT * FROM So WHERE",
        "SELECT * FROM So WHERE CuRef = 'A1",
        "SELECT * FROM So WHERE [CuRef = 'A1'",
        "SELECT * FROM So WHERE Date > #31/31/2024#",
        "SELECT * FROM So WHERE SoNo = (1",
        "SELECT Frobnicate(SoNo) FROM So", // unknown function
        "SELECT Left(CuRef) FROM So", // argument count
        "SELECT x.SoNo FROM So", // unknown qualifier
        "SELECT So.Nothing FROM So",
        "UPDATE So INNER JOIN Types ON So.TypesNo = Types.TypesNo SET Types.Desc = 'x'",
        "UPDATE So LEFT JOIN Types ON So.TypesNo = Types.TypesNo SET So.Status = 1",
        "INSERT INTO So (SoNo, CuRef) VALUES (1)",
        "CREATE TABLE Types (a LONG)", // exists
        "CREATE TABLE T2 (a WIDGET)",
        "GRANT ALL ON So",
    };
    // Each refused statement's DbError carries a non-empty message and exactly the Jet text it was
    // given.
    for (const char* jet : bad) {
        try {
            TranslateJet(jet, *cat);
            ADD_FAILURE() << "accepted: " << jet;
        } catch (const DbError& e) {
            EXPECT_FALSE(e.message().isEmpty());
            EXPECT_EQ(e.sql(), QString(jet));
        }
    }
    try {
        TranslateJet("SELECT * FROM Nowhere", *cat);
    } catch (const DbError& e) {
        // The message names the missing table.
        EXPECT_TRUE(e.message().contains("'Nowhere' not found")) << e.message().toStdString();
    }
}

TEST_F(Translate, ParametersCountedInOrder)
{
    // The question marks are counted from left to right: CuRef, then the two IN values, then the
    // Like pattern.
    const Translated t = TranslateJet("SELECT SoNo FROM So WHERE CuRef = ? AND Status IN (?, ?) AND "
                                      "[Date] Like ?",
                                      *cat);
    EXPECT_EQ(t.parameterCount, 4);
    EXPECT_EQ(rows(t, {"a1", "20", "10", "*/02/*"}), "2");
}

// Deep nesting is refused with a clear error before it can exhaust the stack, here or in SQLite.
TEST_F(Translate, DeepNestingIsRefused)
{
    // Returns piece repeated n times.
    auto repeat = [](const QString& piece, int n) {
        QString out;
        out.reserve(piece.size() * n);
        for (int i = 0; i < n; ++i)
            out += piece;
        return out;
    };
    // Each statement nests brackets, unary operators, subqueries, calls, operator chains or joins
    // thousands deep, and translation is expected to refuse each one.
    const QString deep[] = {
        "SELECT " + repeat("(", 2800) + "1" + repeat(")", 2800),
        "SELECT SoNo FROM So WHERE SoNo = " + repeat("-", 12800) + "1",
        "SELECT SoNo FROM So WHERE " + repeat("NOT ", 12800) + "Active",
        "SELECT SoNo FROM So WHERE SoNo IN " + repeat("(SELECT SoNo FROM So WHERE SoNo IN ", 10000) + "(1)" +
            repeat(")", 10000),
        "SELECT " + repeat("(SELECT ", 10000) + "1" + repeat(")", 10000),
        "SELECT " + repeat("Left(", 5000) + "'a'" + repeat(", 1)", 5000),
        "SELECT 1" + repeat(" * 1", 100000),
        "SELECT 2" + repeat(" ^ 1", 100000),
        "SELECT * FROM " + repeat("(", 3000) + "So" + repeat(")", 3000),
        "SELECT * FROM So" + repeat(" INNER JOIN Types ON 1 = 1", 3000),
    };
    for (const QString& jet : deep) {
        SCOPED_TRACE(jet.left(60).toStdString());
        try {
            TranslateJet(jet, *cat);
            ADD_FAILURE() << "accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith("Query is too complex")) << e.message().left(200).toStdString();
        }
    }
    // Nesting as deep as any real statement goes still runs.
    EXPECT_EQ(query("SELECT " + repeat("(", 40) + "SoNo" + repeat(")", 40) + " FROM So WHERE SoNo = " +
                    repeat("-(", 20) + "1" + repeat(")", 20)),
              "1");
    // IN nested ten deep still selects the two rows 2 and 3.
    EXPECT_EQ(query("SELECT Count(*) FROM So WHERE SoNo IN " + repeat("(SELECT SoNo FROM So WHERE SoNo IN ", 10) +
                    "(2, 3)" + repeat(")", 10)),
              "2");
}

// Associative runs are written flat: SQLite's parser stack would overflow on one bracket a step.
TEST_F(Translate, LongRunsOfOrAndConcatenationRun)
{
    QStringList terms, pieces, sums;
    // The terms test SoNo 3 to 302, so only rows 3, 4 and 5 can match.
    for (int i = 0; i < 300; ++i)
        terms << QStringLiteral("SoNo = %1").arg(i + 3);
    for (int i = 0; i < 60; ++i)
        pieces << QStringLiteral("'%1'").arg(i % 10);
    for (int i = 0; i < 300; ++i)
        sums << (i % 3 == 2 ? QStringLiteral("- 1") : QStringLiteral("+ 1"));
    EXPECT_EQ(query("SELECT SoNo FROM So WHERE " + terms.mid(0, 91).join(" OR ") + " ORDER BY SoNo"), "3;4;5");
    EXPECT_EQ(query("SELECT SoNo FROM So WHERE " + terms.join(" OR ") + " ORDER BY SoNo"), "3;4;5");
    // 91 terms of <> rule out SoNo 3 to 93, leaving rows 1 and 2.
    EXPECT_EQ(query("SELECT Count(*) FROM So WHERE " + QStringList(terms.mid(0, 91)).replaceInStrings("=", "<>").join(" AND ")),
              "2");
    // 32 pieces cycle through the digits 0 to 9.
    EXPECT_EQ(query("SELECT " + pieces.mid(0, 32).join(" & ")), "01234567890123456789012345678901");
    // 60 one-character pieces, plus empty text for Null, plus '1' for SoNo, give length 61.
    EXPECT_EQ(query("SELECT Len(" + pieces.join(" & ") + " & Null & SoNo) FROM So WHERE SoNo = 1"), "61");
    // Every third term is - 1: 200 plus and 100 minus over 300 terms make 100.
    EXPECT_EQ(query("SELECT 0 " + sums.join(' ')), "100");
    // Order and grouping survive: AND binds tighter than OR, brackets are kept, - is left to right.
    EXPECT_EQ(query("SELECT SoNo FROM So WHERE SoNo = 1 OR SoNo = 2 AND Status = 10 OR (SoNo = 3 OR SoNo = 4) AND "
                    "Status = 30 ORDER BY SoNo"),
              "1;4");
    // The date terms are month-first: 2 March + 1 - 1 - 1 March is 1 day.
    EXPECT_EQ(query("SELECT 10 - 2 - 3, 10 - (2 - 3), 10 - 2 + 3, #03/02/2024# + 1 - 1 - #03/01/2024#"), "5|11|11|1");
    EXPECT_EQ(query("SELECT Format(#03/02/2024# - 1 + 2, 'dd/mm/yyyy')"), "03/03/2024");
    // + binds tighter than &, so 1 + 2 becomes 3 before concatenation.
    EXPECT_EQ(query("SELECT 'a' & 1 + 2 & 'b'"), "a3b");
}

TEST_F(Translate, MinusBeforeANegativeNumberIsNeverAComment)
{
    // In SQLite, two adjacent minus signs start a comment, so the translated SQL must never
    // contain "--".
    for (const char* jet : {"SELECT -#1/1/1800#", "SELECT - -#1/1/1800#", "SELECT 1 - -#1/1/1800#",
                            "SELECT -(-#1/1/1800#)", "SELECT --#1/1/1800#"}) {
        const Translated t = TranslateJet(jet, *cat);
        EXPECT_FALSE(t.sql.contains("--")) << jet << " -> " << t.sql.toStdString();
    }
    // #1/1/1800# is serial -36522. Negated it gives 36522, negated twice it gives -36522, and 1 -
    // 36522 gives -36521.
    EXPECT_EQ(query("SELECT -#1/1/1800#, - -#1/1/1800#, 1 - -#1/1/1800#"), "36522|-36522|-36521");
}

TEST(JetDateLiteral, ReadsAsJetDoes)
{
    struct D {
        const char* text;
        double serial;
    };
    // Two-digit years such as 24 read as 2024, 12/30/1899 is serial 0, and a time alone gives a
    // fraction of day 0.
    const D cases[] = {
        {"03/02/2024", 45353}, // 2 March: month first
        {"13/02/2024", 45335}, // 13 February: no 13th month
        {"2/29/2024", 45351},
        {"2024-03-02", 45353},
        {"2 Mar 2024", 45353},
        {"02-Mar-24", 45353},
        {"12/30/1899", 0},
        {"03/02/2024 18:00", 45353.75},
        {"03/02/2024 6:00 PM", 45353.75},
        {"12:00", 0.5},
    };
    for (const D& d : cases) {
        const auto s = jet::JetDateLiteral(d.text);
        ASSERT_TRUE(s.has_value()) << d.text;
        EXPECT_DOUBLE_EQ(*s, d.serial) << d.text;
    }
    // An impossible day or month, plain words, an hour past 23 and empty text all give no value.
    for (const char* badText : {"31/31/2024", "02/30/2024", "hello", "25:00", ""})
        EXPECT_FALSE(jet::JetDateLiteral(badText).has_value()) << badText;
}

} // namespace
