// The stored file refuses what a field's Jet type cannot hold, whichever path writes it, with an
// error that names the field; and takes every value the type can hold.
#include "db_fixture.h"
#include "db/busy.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace {

class ValueChecks : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        cv->Execute("CREATE TABLE Vals (ID COUNTER PRIMARY KEY, B BYTE, I SHORT, L LONG, D DOUBLE, C CURRENCY, "
                    "T TEXT(5), M MEMO, W DATETIME, Y YESNO)");
    }

    // The error message of running sql, "" when it ran.
    std::string errorOf(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        try {
            cv->Execute(sql, params);
        } catch (const db::DbError& e) {
            return e.message().toStdString();
        }
        return {};
    }

    long rows(const QString& table) { return cv->OpenRecordset(table)->RecordCount(); }
};
using ValueChecksBoth = OnBothBackends<ValueChecks>;
CV_BOTH_BACKENDS(ValueChecksBoth);

struct Refused {
    const char* column;
    vb::Variant value;
    const char* says; // a part of the message besides the field's name
};

TEST_P(ValueChecksBoth, ParameterisedWritesAreRefusedNamingTheField)
{
    const std::vector<Refused> cases = {
        {"T", vb::Variant(QString(10000, 'x')), "too small"},
        {"T", vb::Variant(QStringLiteral("abcdef")), "too small"},
        {"L", vb::Variant(QStringLiteral("abc")), "whole numbers"},
        {"L", vb::Variant(QStringLiteral("1,000")), "whole numbers"},
        {"L", vb::Variant(int64_t(99999999999)), "Overflow"},
        {"L", vb::Variant(2.5), "whole numbers"},
        {"I", vb::Variant(int64_t(32768)), "Overflow"},
        {"I", vb::Variant(int64_t(-32769)), "Overflow"},
        {"B", vb::Variant(int64_t(300)), "Overflow"},
        {"B", vb::Variant(int64_t(-1)), "Overflow"},
        {"D", vb::Variant(QStringLiteral("abc")), "numbers only"},
        {"D", vb::Variant(std::numeric_limits<double>::infinity()), "Overflow"},
        {"C", vb::Variant(QStringLiteral("12.50 GBP")), "numbers only"},
        {"W", vb::Variant(QStringLiteral("31/02/2024")), "dates only"},
        {"W", vb::Variant(QStringLiteral("tomorrow")), "dates only"},
        {"W", vb::Variant(5e6), "Overflow"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.value.toString().left(20).toStdString());
        const std::string insert = errorOf(QStringLiteral("INSERT INTO Vals (%1) VALUES (?)").arg(c.column), {c.value});
        EXPECT_NE(insert.find(std::string("'Vals.") + c.column + "'"), std::string::npos) << insert;
        EXPECT_NE(insert.find(c.says), std::string::npos) << insert;
        EXPECT_EQ(rows("Vals"), 0);
    }
    // An UPDATE is held to the same rules, and the row keeps what it had.
    cv->Execute("INSERT INTO Vals (L) VALUES (7)");
    EXPECT_NE(errorOf("UPDATE Vals SET L = ?", {vb::Variant(QStringLiteral("abc"))}).find("'Vals.L'"), std::string::npos);
    EXPECT_EQ((*cv->OpenRecordset("Vals"))["L"].toLong(), 7);
}

TEST_P(ValueChecksBoth, SqlPathsAreRefusedToo)
{
    cv->Execute("INSERT INTO Vals (T, L) VALUES ('ok', 1)");
    const std::vector<std::pair<QString, const char*>> cases = {
        {"UPDATE Vals SET B = 300", "'Vals.B'"},
        {"UPDATE Vals SET L = L * 10000000000", "'Vals.L'"},
        {"UPDATE Vals SET T = T & 'longer'", "'Vals.T'"},
        {"UPDATE Vals SET D = 1e400", "'Vals.D'"},
        {"UPDATE Vals SET W = '31/02/2024'", "Data type"}, // the translator's own error
        {"INSERT INTO Vals (T) SELECT [Desc] FROM So", "'Vals.T'"},
        {"INSERT INTO Vals (L) SELECT CuRef FROM So", "'Vals.L'"},
    };
    for (const auto& [sql, field] : cases) {
        SCOPED_TRACE(sql.toStdString());
        const std::string error = errorOf(sql);
        EXPECT_NE(error.find(field), std::string::npos) << error;
    }
    EXPECT_EQ(rows("Vals"), 1);

    // A table made by SELECT INTO, and a column added later, carry the checks as well.
    cv->Execute("SELECT * INTO Vals2 FROM Vals");
    EXPECT_NE(errorOf("INSERT INTO Vals2 (L) VALUES ('abc')").find("'Vals2.L'"), std::string::npos);
    EXPECT_NE(errorOf("INSERT INTO Vals2 (T) VALUES ('abcdef')").find("'Vals2.T'"), std::string::npos);
    cv->Execute("ALTER TABLE Vals ADD COLUMN Extra SHORT");
    EXPECT_NE(errorOf("UPDATE Vals SET Extra = 40000").find("'Vals.Extra'"), std::string::npos);
    auto td = cv->CreateTableDef("Vals3");
    td->Fields().Append(db::Field("N", db::dbByte));
    cv->TableDefs().Append(std::move(td));
    EXPECT_NE(errorOf("INSERT INTO Vals3 (N) VALUES (256)").find("'Vals3.N'"), std::string::npos);
}

// The rows of one statement on the file's own handle, each row's columns joined by "|".
QStringList Rows(sqlite3* h, const QString& sql)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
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

// A check that SQLite builds into a b-tree costs that b-tree on every row written. A file made by
// an earlier build had such checks on its number and date columns: they are written over at open,
// and refuse what they refused.
TEST_F(ValueChecks, NumberChecksBuildNothingPerRowAndOlderFilesGetThemAtOpen)
{
    const QString insert = QStringLiteral("EXPLAIN INSERT INTO Vals (D, C, W) VALUES (1, 2, 3)");
    auto ephemeral = [&] { return Rows(cv->handle(), insert).filter(QStringLiteral("OpenEphemeral")).size(); };
    EXPECT_EQ(ephemeral(), 0);

    // The checks as an earlier build wrote them.
    const QString old = QStringLiteral("IN ('integer', 'real', 'null')");
    for (const char* sql : {"PRAGMA writable_schema = ON",
                            "UPDATE sqlite_master SET sql = replace(sql, 'NOT IN (''text'', ''blob'')', "
                            "'IN (''integer'', ''real'', ''null'')') WHERE name = 'Vals'",
                            "PRAGMA writable_schema = OFF"})
        ASSERT_EQ(sqlite3_exec(cv->handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    ASSERT_TRUE(Rows(cv->handle(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Vals'")).join(QString()).contains(old));
    cv->Close();

    cv = db::Database::Open(cvPath);
    EXPECT_EQ(Rows(cv->handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE instr(sql, '%1') > 0").arg(QString(old).replace(QLatin1String("'"), QLatin1String("''")))),
              QStringList());
    EXPECT_EQ(ephemeral(), 0);
    EXPECT_EQ(Rows(cv->handle(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    for (const char* column : {"D", "C", "W"}) {
        const std::string error = errorOf(QStringLiteral("INSERT INTO Vals (%1) VALUES (?)").arg(QLatin1String(column)), {vb::Variant(QStringLiteral("abc"))});
        EXPECT_NE(error.find(std::string("'Vals.") + column + "'"), std::string::npos) << error;
    }
    EXPECT_EQ(errorOf("INSERT INTO Vals (D, C, W) VALUES (1.5, 2, 45352.5)"), "");
    EXPECT_EQ(rows("Vals"), 1);
}

// A connection opened to read renews nothing and waits for no writer: beside another connection
// holding the write lock on a file with an earlier build's checks, it opens at once and reads; the
// file keeps the old checks for a writing open to renew, and the reader is refused any write.
TEST_F(ValueChecks, AConnectionToReadWaitsForNoWriterAndRenewsNothing)
{
    const QString old = QStringLiteral("IN (''integer'', ''real'', ''null'')");
    for (const char* sql : {"PRAGMA writable_schema = ON",
                            "UPDATE sqlite_master SET sql = replace(sql, 'NOT IN (''text'', ''blob'')', "
                            "'IN (''integer'', ''real'', ''null'')') WHERE name = 'Vals'",
                            "PRAGMA writable_schema = OFF", "INSERT INTO Vals (D) VALUES (1)", "BEGIN IMMEDIATE"})
        ASSERT_EQ(sqlite3_exec(cv->handle(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    // A wait for the writer would last the busy limit, a minute, which only a wait reaches.
    db::SetBusyWaitLimit(60000);
    QElapsedTimer opening;
    opening.start();
    std::shared_ptr<db::Database> reader;
    ASSERT_NO_THROW(reader = db::Database::OpenToRead(cvPath));
    EXPECT_LT(opening.elapsed(), 60000);
    EXPECT_EQ(reader->Value("SELECT Count(*) FROM Vals").toLong(), 1);
    EXPECT_EQ(Rows(reader->handle(), QStringLiteral("SELECT name FROM sqlite_master WHERE instr(sql, '%1') > 0").arg(old)),
              QStringList{QStringLiteral("Vals")});
    opening.restart();
    EXPECT_THROW(reader->Execute("INSERT INTO Vals (D) VALUES (2)"), db::DbError);
    EXPECT_LT(opening.elapsed(), 60000);
    db::SetBusyWaitLimit(0);
    ASSERT_EQ(sqlite3_exec(cv->handle(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
}

TEST_P(ValueChecksBoth, EveryValueTheTypesHoldIsStored)
{
    const std::vector<std::pair<const char*, std::vector<vb::Variant>>> cases = {
        {"B", {vb::Variant(int64_t(0)), vb::Variant(int64_t(255)), vb::Variant(QStringLiteral("12"))}},
        {"I", {vb::Variant(int64_t(-32768)), vb::Variant(int64_t(32767))}},
        {"L", {vb::Variant(int64_t(-2147483648LL)), vb::Variant(int64_t(2147483647)), vb::Variant(4.0)}},
        {"D", {vb::Variant(-1.5e300), vb::Variant(QStringLiteral("117.5")), vb::Variant(int64_t(3))}},
        {"C", {vb::Variant(922337203685477.0), vb::Variant(0.01)}},
        {"T", {vb::Variant(QStringLiteral("abcde")), vb::Variant(QString()), vb::Variant(int64_t(12345))}},
        {"M", {vb::Variant(QString(100000, 'm'))}},
        {"W", {vb::Variant::fromDate(45352.75), vb::Variant(-657434.0), vb::Variant(2958465.5)}},
        {"Y", {vb::Variant(true), vb::Variant(false)}},
    };
    long expected = 0;
    for (const auto& [column, values] : cases) {
        for (const vb::Variant& v : values) {
            SCOPED_TRACE(std::string(column) + " <- " + v.toString().left(20).toStdString());
            EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO Vals (%1) VALUES (?)").arg(column), {v}), "");
            ++expected;
        }
        EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO Vals (%1) VALUES (Null)").arg(column)), "") << column;
        ++expected;
    }
    EXPECT_EQ(rows("Vals"), expected);
    EXPECT_EQ(errorOf("UPDATE Vals SET Y = True WHERE B = 0"), "");
    EXPECT_EQ(errorOf("UPDATE Vals SET W = #2/29/2024# WHERE B = 0"), "");
}

TEST_P(ValueChecksBoth, RecordsetRefusesOverflowAndNaN)
{
    auto rs = cv->OpenRecordset("Vals");
    rs->AddNew();
    const std::vector<std::pair<const char*, vb::Variant>> cases = {
        {"D", vb::Variant(QStringLiteral("1e400"))},
        {"D", vb::Variant(QStringLiteral("-1E400"))},
        {"D", vb::Variant(std::nan(""))},
        {"C", vb::Variant(1e20)},
        {"L", vb::Variant(QStringLiteral("99999999999"))},
        {"I", vb::Variant(int64_t(40000))},
        {"B", vb::Variant(int64_t(256))},
        {"B", vb::Variant(int64_t(-1))},
        {"W", vb::Variant(1e9)},
    };
    for (const auto& [column, value] : cases) {
        SCOPED_TRACE(std::string(column) + " <- " + value.toString().toStdString());
        try {
            (*rs)[QString::fromLatin1(column)] = value;
            ADD_FAILURE() << "stored";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(column))) << e.message().toStdString();
        }
    }
    (*rs)["D"] = vb::Variant(QStringLiteral("1e300"));
    (*rs)["L"] = vb::Variant(2.5); // a Long field rounds half to even, as Jet does
    rs->Update();
    auto back = cv->OpenRecordset("Vals");
    EXPECT_DOUBLE_EQ((*back)["D"].toDouble(), 1e300);
    EXPECT_EQ((*back)["L"].toLong(), 2);
    EXPECT_TRUE((*back)["W"].isNull());
}

// A server's texts end at a NUL character: a text holding one is refused there, naming the field
// it was for, rather than stored cut short; a file keeps it whole.
TEST_P(ValueChecksBoth, ATextHoldingNulIsKeptWholeOrRefused)
{
    const QString text = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    std::string viaRecordset;
    try {
        auto rs = cv->OpenRecordset("Vals");
        rs->AddNew();
        (*rs)["T"] = text;
        rs->Update();
    } catch (const db::DbError& e) {
        viaRecordset = e.message().toStdString();
    }
    const std::string viaInsert = errorOf("INSERT INTO Vals (M) VALUES (?)", {vb::Variant(text)});
    const std::string viaUpdate = errorOf("UPDATE Vals SET T = ?", {vb::Variant(text)});
    const std::string inCondition = errorOf("DELETE FROM Vals WHERE M = ? AND ID < 0", {vb::Variant(text)});
    if (GetParam() == testsupport::Backend::File) {
        EXPECT_EQ(viaRecordset + viaInsert + viaUpdate + inCondition, "");
        EXPECT_EQ(cv->Value("SELECT M FROM Vals WHERE M Is Not Null").toString(), text);
        EXPECT_EQ(cv->Value("SELECT Count(*) FROM Vals WHERE T = ?", {vb::Variant(text)}).toLong(), 2);
        return;
    }
    for (const auto& [message, field] : {std::pair{viaRecordset, "'T'"}, {viaInsert, "'Vals.M'"}, {viaUpdate, "'Vals.T'"}}) {
        EXPECT_NE(message.find(field), std::string::npos) << message;
        EXPECT_NE(message.find("NUL"), std::string::npos) << message;
    }
    EXPECT_NE(inCondition.find("NUL"), std::string::npos) << inCondition;
    EXPECT_EQ(rows("Vals"), 0);
    cv->Execute("INSERT INTO Vals (T) VALUES ('abcd')");
    EXPECT_NE(errorOf("UPDATE Vals SET T = ?", {vb::Variant(text)}).find("'Vals.T'"), std::string::npos);
    EXPECT_EQ((*cv->OpenRecordset("Vals"))["T"].toString(), "abcd");
}

} // namespace
