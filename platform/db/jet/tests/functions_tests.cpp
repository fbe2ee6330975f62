/*
 * Checks the Jet-style SQL functions that db::RegisterJetFunctions adds to a SQLite connection,
 * using single-expression SELECTs on a fresh in-memory database for each test. The fixture's one()
 * prepares "SELECT expr", steps once and captures the first column's storage class, double and
 * text. error() steps the statement to the end and returns SQLite's message when it fails.
 * Table-driven cases cover text functions and Null propagation, half-to-even rounding, date
 * serials, Format masks, and the first/last/onerow aggregates, each compared with the storage
 * class and value Jet is expected to give.
 */
#include "db/jet/jetfunctions.h"

#include "vb/vb.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>

namespace {

// What one SELECT gives back: its storage class and value as text (or the double).
struct Value {
    // SQLITE_NULL is the default, so a statement that yields no row reads the same as a Null
    // result.
    int type = SQLITE_NULL;
    QString text;
    // For a text result this holds SQLite's numeric reading of that text, so only the numeric
    // tests compare it.
    double number = 0;
};

// Each test gets its own in-memory database, so tables created by one test never reach another.
class JetFunctions : public testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test when the open fails, so no case runs against a null
        // handle.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Registration must come after the open and before any prepare, because the jet_ names
        // exist only on a connection that has registered them.
        db::RegisterJetFunctions(db);
    }
    void TearDown() override { sqlite3_close(db); }

    void exec(const char* sql)
    {
        char* err = nullptr;
        // Streams SQLite's message into the failure text; err stays null when SQLite gave no
        // message.
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }

    // The error a SELECT of expr stops with ("" when it runs).
    QString error(const QString& expr)
    {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = ("SELECT " + expr).toUtf8();
        // A prepare failure returns the connection's message at once, before any stepping.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(db));
        int rc;
        // Steps past every row, so a failure that only shows on a later row still surfaces.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        // SQLITE_DONE means the whole statement ran and gives an empty string; any other code
        // takes the connection's last error message.
        const QString out = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return out;
    }

    Value one(const QString& expr)
    {
        Value v;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = ("SELECT " + expr).toUtf8();
        // EXPECT rather than ASSERT lets the helper still return a value; a failed prepare leaves
        // st null and falls to the default Null Value.
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        if (!st)
            return v;
        // Only the first row is read; with no row, v keeps SQLITE_NULL, 0 and empty text.
        if (sqlite3_step(st) == SQLITE_ROW) {
            // The type is read before the double and text calls, because those conversions can
            // change the column's reported type.
            v.type = sqlite3_column_type(st, 0);
            v.number = sqlite3_column_double(st, 0);
            // For a Null column sqlite3_column_text gives a null pointer, which reads here as an
            // empty string.
            v.text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return v;
    }

    sqlite3* db = nullptr;
};

// Serial day number for 3 February 2024, read day-first as in the comment; jet_cdate('03/02/2024')
// is expected to equal it.
const double kFeb3 = 45325; // 03/02/2024

TEST_F(JetFunctions, TextFunctionsAndNullPropagation)
{
    // text is compared only when type is not SQLITE_NULL, so Null cases leave it empty.
    struct Case {
        const char* expr;
        int type;
        const char* text;
    };
    // Worked cases: jet_instr(7, 'Skip Hire Hire', 'hire') gives 11 because the search starts at
    // position 7 and ignores case. jet_replace(..., 3) gives "x-x" because the result starts at
    // position 3 and drops "a-". jet_str(5) keeps a leading space where a minus sign would go.
    // jet_nz(NULL) gives empty text, not Null, and jet_iif(NULL, ...) takes the false branch.
    const Case cases[] = {
        {"jet_left('abcdef', 2)", SQLITE_TEXT, "ab"},
        {"jet_left(NULL, 2)", SQLITE_NULL, ""},
        {"jet_left(123, 1)", SQLITE_TEXT, "1"},
        {"jet_right('abcdef', 2)", SQLITE_TEXT, "ef"},
        {"jet_mid('abcdef', 2, 3)", SQLITE_TEXT, "bcd"},
        {"jet_mid('abcdef', 3)", SQLITE_TEXT, "cdef"},
        {"jet_mid(NULL, 3)", SQLITE_NULL, ""},
        {"jet_len('abc')", SQLITE_INTEGER, "3"},
        {"jet_len(117.5)", SQLITE_INTEGER, "5"},
        {"jet_len(NULL)", SQLITE_NULL, ""},
        {"jet_instr('Skip Hire', 'HIRE')", SQLITE_INTEGER, "6"},
        {"jet_instr(7, 'Skip Hire Hire', 'hire')", SQLITE_INTEGER, "11"},
        {"jet_instr('abc', 'x')", SQLITE_INTEGER, "0"},
        {"jet_instr(NULL, 'x')", SQLITE_NULL, ""},
        {"jet_ucase('ab£')", SQLITE_TEXT, "AB£"},
        {"jet_lcase('AB')", SQLITE_TEXT, "ab"},
        {"jet_trim('  a  ')", SQLITE_TEXT, "a"},
        {"jet_ltrim('  a  ')", SQLITE_TEXT, "a  "},
        {"jet_rtrim('  a  ')", SQLITE_TEXT, "  a"},
        {"jet_trim(NULL)", SQLITE_NULL, ""},
        {"jet_nz(NULL)", SQLITE_TEXT, ""},
        {"jet_nz(NULL, 5)", SQLITE_INTEGER, "5"},
        {"jet_nz('x', 5)", SQLITE_TEXT, "x"},
        {"jet_iif(1, 'a', 'b')", SQLITE_TEXT, "a"},
        {"jet_iif(0, 'a', 'b')", SQLITE_TEXT, "b"},
        {"jet_iif(NULL, 'a', 'b')", SQLITE_TEXT, "b"},
        {"jet_iif('True', 'a', 'b')", SQLITE_TEXT, "a"},
        {"jet_iif('0', 'a', 'b')", SQLITE_TEXT, "b"},
        {"jet_iif(-1, NULL, 'b')", SQLITE_NULL, ""},
        {"jet_space(3)", SQLITE_TEXT, "   "},
        {"jet_str(5)", SQLITE_TEXT, " 5"},
        {"jet_str(-5.5)", SQLITE_TEXT, "-5.5"},
        {"jet_chr(163)", SQLITE_TEXT, "£"},
        {"jet_chr(65)", SQLITE_TEXT, "A"},
        {"jet_asc('£')", SQLITE_INTEGER, "163"},
        {"jet_replace('a-B-b', 'b', 'x')", SQLITE_TEXT, "a-x-x"},
        {"jet_replace('a-B-b', 'b', 'x', 1, 1)", SQLITE_TEXT, "a-x-b"},
        {"jet_replace('a-B-b', 'b', 'x', 3)", SQLITE_TEXT, "x-x"},
        {"jet_replace('a-B-b', 'b', 'x', 1, -1, 0)", SQLITE_TEXT, "a-B-x"},
        {"jet_replace(NULL, 'b', 'x')", SQLITE_NULL, ""},
        {"jet_strcomp('abc', 'ABC')", SQLITE_INTEGER, "0"},
        {"jet_strcomp('abc', 'ABC', 0)", SQLITE_INTEGER, "1"},
        {"jet_strcomp('a', 'b')", SQLITE_INTEGER, "-1"},
        {"jet_cstr(117.15)", SQLITE_TEXT, "117.15"},
        {"jet_cstr(250.0)", SQLITE_TEXT, "250"},
        {"jet_cstr(NULL)", SQLITE_NULL, ""},
        {"jet_isnull(NULL)", SQLITE_INTEGER, "1"},
        {"jet_isnull('')", SQLITE_INTEGER, "0"},
        {"jet_like('Smith', 'sm*')", SQLITE_INTEGER, "1"},
        {"jet_like('Smith', 'S[!m]*')", SQLITE_INTEGER, "0"},
        {"jet_like('AB12', 'AB##')", SQLITE_INTEGER, "1"},
        {"jet_like(NULL, '*')", SQLITE_NULL, ""},
    };
    // SCOPED_TRACE adds the expression to any failure reported inside the loop body.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const Value v = one(c.expr);
        EXPECT_EQ(v.type, c.type);
        // Null cases skip the text check, because one() reads a Null column as empty text.
        if (c.type != SQLITE_NULL) {
            EXPECT_EQ(v.text, QString::fromUtf8(c.text));
        }
    }
}

TEST_F(JetFunctions, NumbersRoundHalfToEven)
{
    // want is compared as an exact double, so each expected literal must be exactly the double the
    // function returns.
    struct Case {
        const char* expr;
        int type;
        double want;
    };
    // Worked cases: 0.125 to two places gives 0.12 because the kept digit 2 is even, and 0.375
    // gives 0.38. jet_round(7) keeps an integer as SQLITE_INTEGER, while the text '2.5' is read as
    // a number and rounded to a float. jet_int(-2.5) floors to -3, while jet_fix(-2.5) cuts toward
    // zero to -2. jet_val(' 1 2') ignores spaces inside the leading digits.
    const Case cases[] = {
        {"jet_round(2.5)", SQLITE_FLOAT, 2},
        {"jet_round(3.5)", SQLITE_FLOAT, 4},
        {"jet_round(0.125, 2)", SQLITE_FLOAT, 0.12},
        {"jet_round(0.375, 2)", SQLITE_FLOAT, 0.38},
        // Halves on the decimal value, not on the double just above it.
        {"jet_round(0.12345, 4)", SQLITE_FLOAT, 0.1234},
        {"jet_round(0.00005, 4)", SQLITE_FLOAT, 0},
        {"jet_round('2.5')", SQLITE_FLOAT, 2},
        {"jet_round(7)", SQLITE_INTEGER, 7},
        {"jet_clng(2.5)", SQLITE_INTEGER, 2},
        {"jet_clng(3.5)", SQLITE_INTEGER, 4},
        {"jet_cint('1.5')", SQLITE_INTEGER, 2},
        {"jet_cdbl('1,234.5')", SQLITE_FLOAT, 1234.5},
        {"jet_val('12abc')", SQLITE_FLOAT, 12},
        {"jet_val(' 1 2')", SQLITE_FLOAT, 12},
        {"jet_val('abc')", SQLITE_FLOAT, 0},
        {"jet_abs(-3)", SQLITE_INTEGER, 3},
        {"jet_abs(-2.5)", SQLITE_FLOAT, 2.5},
        {"jet_int(-2.5)", SQLITE_FLOAT, -3},
        {"jet_fix(-2.5)", SQLITE_FLOAT, -2},
        {"jet_sgn(-0.1)", SQLITE_INTEGER, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const Value v = one(c.expr);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.number, c.want);
    }
    // Null input, and text that jet_clng cannot read, give Null rather than a value or an error.
    for (const char* e : {"jet_round(NULL)", "jet_clng(NULL)", "jet_clng('abc')", "jet_val(NULL)", "jet_abs(NULL)"}) {
        SCOPED_TRACE(e);
        EXPECT_EQ(one(e).type, SQLITE_NULL);
    }
}

TEST_F(JetFunctions, RoundOfSums)
{
    // Group 1 sums 0.1 + 0.025, which is 0.125 in decimal; group 2 sums 0.25 + 0.125, which is
    // 0.375. These are the two half cases for two places.
    exec("CREATE TABLE t (g INTEGER, x REAL); INSERT INTO t VALUES (1, 0.1), (1, 0.025), (2, 0.25), (2, 0.125)");
    sqlite3_stmt* st = nullptr;
    // ORDER BY g fixes the order of the groups, so the two steps read group 1 and then group 2.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT g, jet_round(sum(x), 2) FROM t GROUP BY g ORDER BY g", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_double(st, 1), 0.12); // 0.125
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_double(st, 1), 0.38); // 0.375
    sqlite3_finalize(st);
}

TEST_F(JetFunctions, DatesAreSerials)
{
    struct Case {
        const char* expr;
        int type;
        double want;
    };
    // Worked cases: '02/13/2024' can only be month-first because there is no 13th month, so it
    // gives 13 February, kFeb3 + 10. jet_datediff('d', 45325.9, 45326.1) is 1 because it counts
    // day boundaries crossed, not elapsed time. jet_dateadd('m', 1, '31/01/2024') gives 29
    // February (kFeb3 + 26), the month's last day. 3 February 2024 is a Saturday: weekday 7
    // counting from Sunday, or 6 with 2 as the first day.
    const Case cases[] = {
        {"jet_cdate('03/02/2024')", SQLITE_FLOAT, kFeb3},
        {"jet_cdate('3 Feb 2024 12:00')", SQLITE_FLOAT, kFeb3 + 0.5},
        {"jet_cdate('02/13/2024')", SQLITE_FLOAT, kFeb3 + 10},
        {"jet_cdate(45325)", SQLITE_FLOAT, kFeb3},
        {"jet_cdate(45325.25)", SQLITE_FLOAT, kFeb3 + 0.25},
        {"jet_datevalue('03/02/2024 18:00')", SQLITE_FLOAT, kFeb3},
        {"jet_datediff('d', '03/02/2024', '10/02/2024')", SQLITE_INTEGER, 7},
        {"jet_datediff('d', 45325.9, 45326.1)", SQLITE_INTEGER, 1},
        {"jet_datediff('m', '31/01/2024', 45325)", SQLITE_INTEGER, 1},
        {"jet_datediff('yyyy', '31/12/2023', '01/01/2024')", SQLITE_INTEGER, 1},
        {"jet_dateadd('m', 1, '31/01/2024')", SQLITE_FLOAT, kFeb3 + 26},
        {"jet_dateadd('d', -3, 45325)", SQLITE_FLOAT, kFeb3 - 3},
        {"jet_year('03/02/2024')", SQLITE_INTEGER, 2024},
        {"jet_month('03/02/2024')", SQLITE_INTEGER, 2},
        {"jet_day('03/02/2024')", SQLITE_INTEGER, 3},
        {"jet_day(45325.75)", SQLITE_INTEGER, 3},
        {"jet_weekday('03/02/2024')", SQLITE_INTEGER, 7},
        {"jet_weekday('03/02/2024', 2)", SQLITE_INTEGER, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const Value v = one(c.expr);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.number, c.want);
    }
    // Null, and the empty text a text date column holds for "no date", give Null.
    for (const char* e : {"jet_cdate(NULL)", "jet_cdate('')", "jet_cdate('  ')", "jet_year('')",
                          "jet_datediff('d', NULL, 45325)", "jet_dateadd('d', 1, NULL)", "jet_datevalue('')"}) {
        SCOPED_TRACE(e);
        EXPECT_EQ(one(e).type, SQLITE_NULL);
    }
    // Any other text that is not a date is Jet's error, never a quiet Null.
    for (const char* e : {"jet_cdate('31/02/2024')", "jet_cdate('abc')", "jet_year('abc')", "jet_month('13/13/2024')",
                          "jet_day('x')", "jet_weekday('x')", "jet_datevalue('x')", "jet_datediff('d', 'x', 45325)",
                          "jet_datediff('d', 45325, 'x')", "jet_dateadd('d', 1, 'x')"}) {
        SCOPED_TRACE(e);
        // error() steps the statement, so an error raised by the function during execution comes
        // back as this message.
        EXPECT_EQ(error(e), "Data type mismatch in criteria expression.");
    }
    // A fractional number of intervals is rounded, not cut off.
    EXPECT_EQ(one("jet_dateadd('d', 1.7, 45325)").number, kFeb3 + 2);
    // Date comparisons are numeric once both sides go through CDate.
    EXPECT_EQ(one("jet_cdate('03/02/2024') < jet_cdate('10/01/2025')").number, 1);

    // jet_date() equals vb::Today() as a whole-day serial; both are read at nearly the same
    // moment.
    EXPECT_EQ(one("jet_date()").number, vb::Today());
    // jet_now() must fall between the start of today and just past the next midnight.
    EXPECT_GE(one("jet_now()").number, vb::Today());
    EXPECT_LT(one("jet_now()").number, vb::Today() + 1.0001);
}

TEST_F(JetFunctions, FormatThroughTheRuntime)
{
    struct Case {
        const char* expr;
        const char* want;
    };
    // Worked cases: 'Currency' adds the pound sign and two decimals, '#.00' drops the leading zero
    // of 0.5, and the text '03/02/2024' is read day-first as a date before 'Ddd' names its
    // weekday. Without a mask, 117.15 prints as its plain number text.
    const Case cases[] = {
        {"jet_format(1234.5, '#,##0.00')", "1,234.50"},
        {"jet_format(1234.5, 'Currency')", "£1,234.50"},
        {"jet_format(0.5, '#.00')", ".50"},
        {"jet_format(45325.5, 'dd/MM/yyyy hh:mm')", "03/02/2024 12:00"},
        {"jet_format('03/02/2024', 'Ddd dd/mm/yy')", "Sat 03/02/24"},
        {"jet_format('12.5', '0.00')", "12.50"},
        {"jet_format(12345, '#,0')", "12,345"},
        {"jet_format(117.15)", "117.15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        const Value v = one(c.expr);
        EXPECT_EQ(v.type, SQLITE_TEXT);
        EXPECT_EQ(v.text, QString::fromUtf8(c.want));
    }
    // With a one-section mask, Null stays Null.
    EXPECT_EQ(one("jet_format(NULL, '0.00')").type, SQLITE_NULL);
    // Null shows a mask's fourth section.
    const Value nil = one("jet_format(NULL, '0;-0;\\Z;\\N\\i\\l')");
    EXPECT_EQ(nil.type, SQLITE_TEXT);
    EXPECT_EQ(nil.text, "Nil");
}

TEST_F(JetFunctions, FirstAndLastTakeRowsAsTheyCome)
{
    exec("CREATE TABLE t (g INTEGER, v TEXT);"
         "INSERT INTO t VALUES (1, NULL), (1, 'b'), (1, 'c'), (2, 'x'), (2, NULL)");
    sqlite3_stmt* st = nullptr;
    // The inner ORDER BY rowid feeds rows to the aggregates in insert order, and that order
    // decides which value is first or last.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT g, jet_first(v), jet_last(v) FROM (SELECT * FROM t ORDER BY rowid) GROUP BY g ORDER BY g",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(st, 1), SQLITE_NULL); // the first row's Null, as Jet's First
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), "c");
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "x");
    // Group 2's last row holds Null, so jet_last gives Null rather than going back to 'x'.
    EXPECT_EQ(sqlite3_column_type(st, 2), SQLITE_NULL);
    sqlite3_finalize(st);

    // An aggregate over no rows still returns one row, and its value is Null.
    EXPECT_EQ(one("jet_first(v) FROM t WHERE 0").type, SQLITE_NULL);
}

TEST_F(JetFunctions, OneRowValueRefusesASecondRow)
{
    exec("CREATE TABLE t (g INTEGER, v TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (2, 'c')");
    // One matching row gives its value and no matching row gives Null; two matching rows stop the
    // statement with Jet's subquery message.
    EXPECT_EQ(one("(SELECT jet_onerow(v) FROM t WHERE g = 1)").text, "a");
    EXPECT_EQ(one("(SELECT jet_onerow(v) FROM t WHERE g = 3)").type, SQLITE_NULL);
    EXPECT_EQ(error("(SELECT jet_onerow(v) FROM t WHERE g = 2)"), "At most one record can be returned by this subquery.");
}

} // namespace
