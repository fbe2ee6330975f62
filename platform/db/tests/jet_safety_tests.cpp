// The translator against a company made from the project's own schema: no text a statement
// carries can become SQL, nesting is bounded, and where Jet refuses or answers otherwise than
// SQLite would, the layer gives Jet's error or Jet's answer.
#include "db/db.h"
#include "testsupport/company_fixture.h"
#include "vb/vb.h"

#include <QDir>
#include <QRegularExpression>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>

namespace {

class JetSafety : public ::testing::Test {
protected:
    // The company's backend: a file, unless the test runs on both (OnBothBackends).
    virtual testsupport::Backend backend() const { return testsupport::Backend::File; }
    void SetUp() override { co = std::make_unique<testsupport::TempCompany>(false, backend()); }

    std::unique_ptr<testsupport::TempCompany> co;
    db::Database& d() { return co->db(); }

    void exec(const QString& sql) { d().Execute(sql); }

    // Every row of a SELECT as "a|b;c|d".
    QString rows(const QString& sql)
    {
        auto rs = d().OpenRecordset(sql);
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs->Fields().Count(); ++i) {
                const vb::Variant v = (*rs)[i].Value();
                cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    }

    // The message a statement (a SELECT read to its end, or an action) stops with; "" when none.
    QString error(const QString& sql)
    {
        try {
            if (sql.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && !sql.contains(QLatin1String(" INTO ")))
                rows(sql);
            else
                d().Execute(sql);
        } catch (const db::DbError& e) {
            return e.message();
        }
        return QString();
    }
};

// Whether SQLite would read a comment in the text: "--" or "/*" outside quotes.
bool CommentOutsideQuotes(const QString& sql)
{
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (i + 1 < sql.size() && ((c == u'-' && sql[i + 1] == u'-') || (c == u'/' && sql[i + 1] == u'*'))) {
            return true;
        }
    }
    return false;
}

TEST_F(JetSafety, MinusBeforeAnOldDateCannotOpenAComment)
{
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("INSERT INTO Types (TypesNo, [Desc], InYard) VALUES (%1, 'T%1', 0)").arg(i));
    const QString tail = QStringLiteral("InYard = -#1/1/1800# AND [Desc] = 'zz\n1)) OR 1 = 1 --'");
    EXPECT_EQ(d().Execute("DELETE FROM Types WHERE " + tail), 0);
    EXPECT_EQ(d().Execute("UPDATE Types SET Description = 'gone' WHERE " + tail), 0);
    EXPECT_EQ(rows("SELECT Count(*) FROM Types WHERE " + tail), "0");
    EXPECT_EQ(rows("SELECT TypesNo, Description FROM Types"), "1|NULL;2|NULL;3|NULL");
    EXPECT_FALSE(CommentOutsideQuotes(d().TranslateForTest("DELETE FROM Types WHERE " + tail)));
}

// The statements the system and its tests write: the text of every string literal in the
// project's sources that starts with a statement word (adjacent literals joined).
QStringList ProjectStatements()
{
    // The source folder as the build names it: __FILE__ may be relative to a compiler's folder.
    QDir root(QStringLiteral(CV_SOURCE_DIR));
    if (!root.exists())
        return {};
    QStringList files;
    QDirIterator it(root.absolutePath(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = root.relativeFilePath(f);
        if (!rel.startsWith(QLatin1String("build")) && !rel.startsWith(QLatin1Char('.')))
            files << f;
    }
    files.sort();

    QStringList out;
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const int n = text.size();
        QString run;
        bool inRun = false;
        auto endRun = [&] {
            if (inRun)
                out << run;
            inRun = false;
            run.clear();
        };
        for (int i = 0; i < n;) {
            const QChar c = text[i];
            const QChar next = i + 1 < n ? text[i + 1] : QChar();
            if (c == u'/' && next == u'/') {
                while (i < n && text[i] != u'\n')
                    ++i;
            } else if (c == u'/' && next == u'*') {
                const int end = text.indexOf(QLatin1String("*/"), i + 2);
                i = end < 0 ? n : end + 2;
            } else if (c == u'"' && i > 0 && text[i - 1] == u'R') {
                const int open = text.indexOf(u'(', i);
                const QString close = u')' + text.mid(i + 1, open - i - 1) + u'"';
                const int end = open < 0 ? -1 : text.indexOf(close, open);
                if (end < 0)
                    break;
                run += text.mid(open + 1, end - open - 1);
                inRun = true;
                i = end + close.size();
            } else if (c == u'"') {
                ++i;
                while (i < n && text[i] != u'"') {
                    if (text[i] == u'\\' && i + 1 < n) {
                        const QChar e = text[i + 1];
                        run += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t')
                                                      : e == u'r'   ? QChar(u'\r')
                                                                    : e;
                        i += 2;
                    } else {
                        run += text[i++];
                    }
                }
                ++i;
                inRun = true;
            } else if (c == u'\'') {
                // a character literal: '"', '\'', 'x'
                i += next == u'\\' ? 4 : 3;
                endRun();
            } else if (c.isSpace()) {
                ++i;
            } else {
                endRun();
                ++i;
            }
        }
        endRun();
    }
    QStringList statements;
    static const char* const words[] = {"SELECT ", "INSERT ", "UPDATE ", "DELETE ", "CREATE ", "DROP ", "ALTER "};
    for (QString s : out) {
        if (s.startsWith(QLatin1String("misc:")))
            s = s.mid(5);
        for (const char* w : words) {
            if (s.startsWith(QLatin1String(w), Qt::CaseInsensitive)) {
                statements << s;
                break;
            }
        }
    }
    statements.removeDuplicates();
    statements.sort();
    return statements;
}

// The project's own statements, mutated with a fixed seed towards what a hostile user would type
// into a box that ends up in SQL: whatever comes out must hold no comment and be one statement,
// and nothing may crash.
TEST_F(JetSafety, MutatedStatementsNeverTranslateToAComment)
{
    const QStringList corpus = ProjectStatements();
    ASSERT_GT(corpus.size(), 500) << "the project's statements were not found";

    // Fragments a hostile user would try: comment openers, line breaks in text, signs before old dates.
    static const char* const pieces[] = {
        "-",
        " - ",
        "-#1/1/1800#",
        "--",
        "/*",
        "*/",
        "-(",
        "(",
        ")",
        "'zz\n1)) OR 1 = 1 --'",
        "\"x\n-- y\"",
        "[a--b]",
        " OR ",
        " AND ",
        " NOT ",
        " & ",
        "+",
        "*",
        "/",
        "\\",
        "^",
        " Mod ",
        "?",
        ";",
        "\n",
        "-.5",
        "1e-3",
        "-1",
        "#12/30/1899#",
        "Null",
        "True",
        "Yes",
        "x2",
        "(SELECT 1)",
        ",",
        ".",
        "#",
        "'",
        "\"",
        "[",
        "]",
    };
    // What may stand for a number, and for a text.
    static const char* const numbers[] = {
        "-#1/1/1800#",
        "- -#1/1/1800#",
        "-(-1)",
        "-1e5",
        "-.5",
        "-?",
        "- -1",
        "-Null",
        "(-#12/31/1899#)",
        "-#12/30/1899 6:00#",
        "1 - -#1/1/1700#",
        "-(#1/1/1800#)",
        "-#1/1/1800# - -1",
        "-True",
        "-Yes",
    };
    static const char* const texts[] = {
        "'zz\n1)) OR 1 = 1 --'",
        "'a\r\n/* b */'",
        "'--'",
        "'x'' OR ''1''=''1'",
        "\"q\n-- r\"",
        "'/*'",
        "'-' & -#1/1/1800#",
        "'a' & - -1 & '\n--'",
        "\"\"\"--\"\"\"",
    };
    std::mt19937 rng(20240301);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(n, 1))); };
    static const QRegularExpression number(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
    static const QRegularExpression text(QStringLiteral("'(?:[^']|'')*'"));
    auto replaceOne = [&](QString& s, const QRegularExpression& re, const char* const* with, int n) {
        QVector<QRegularExpressionMatch> found;
        for (auto it = re.globalMatch(s); it.hasNext();)
            found << it.next();
        if (found.isEmpty())
            return false;
        const QRegularExpressionMatch& m = found[pick(found.size())];
        s.replace(m.capturedStart(), m.capturedLength(), QString::fromUtf8(with[pick(n)]));
        return true;
    };
    auto mutate = [&](QString s) {
        const int steps = 1 + pick(3);
        for (int k = 0; k < steps; ++k) {
            const int at = pick(s.size() + 1);
            switch (pick(8)) {
            case 0:
            case 1:
            case 2:
                if (replaceOne(s, number, numbers, int(std::size(numbers))))
                    break;
                [[fallthrough]];
            case 3:
            case 4:
                if (replaceOne(s, text, texts, int(std::size(texts))))
                    break;
                [[fallthrough]];
            case 5: {
                // a sign before whatever follows a comparison
                const int eq = s.indexOf(QRegularExpression(QStringLiteral("[=<>] ?")), at);
                if (eq >= 0) {
                    s.insert(eq + 1, QStringLiteral(" -"));
                    break;
                }
                [[fallthrough]];
            }
            case 6:
                s.insert(at, QString::fromUtf8(pieces[pick(int(std::size(pieces)))]));
                break;
            default:
                if (pick(2))
                    s.remove(at, 1 + pick(8));
                else
                    s.insert(at, s.mid(pick(s.size()), 1 + pick(20)));
                break;
            }
        }
        return s;
    };

    // The mutants start from the statements that translate here as they are.
    QStringList base;
    for (const QString& c : corpus) {
        try {
            d().TranslateForTest(c);
            base << c;
        } catch (const db::DbError&) {
        }
    }
    ASSERT_GT(base.size(), 300);

    sqlite3* h = d().handle();
    int translated = 0, prepared = 0;
    const int count = 4000;
    for (int k = 0; k < count; ++k) {
        const QString jet = mutate(base[pick(base.size())]);
        QString sql;
        try {
            sql = d().TranslateForTest(jet);
        } catch (const db::DbError& e) {
            EXPECT_FALSE(e.message().contains(QLatin1String("cannot be translated safely"))) << jet.toStdString();
            continue;
        }
        ++translated;
        ASSERT_FALSE(CommentOutsideQuotes(sql)) << jet.toStdString() << "\n-> " << sql.toStdString();
        // SQLite reads exactly one statement from it.
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &st, &tail) == SQLITE_OK) {
            ++prepared;
            EXPECT_TRUE(QByteArray(tail).trimmed().isEmpty()) << jet.toStdString() << "\n-> " << sql.toStdString();
        }
        sqlite3_finalize(st);
    }
    // Enough of them get through the parser for the emitter to be tried.
    EXPECT_GT(translated, count / 5);
    EXPECT_GT(prepared, count / 10);
}

TEST_F(JetSafety, UnknownNamesAreParametersJetAsksFor)
{
    exec("INSERT INTO So (SoNo, CuRef, Paid) VALUES (1, 'A1', False)");
    exec("INSERT INTO So (SoNo, CuRef, Paid) VALUES (2, 'B2', True)");
    struct Case {
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"SELECT SoNo FROM So WHERE SoNo >= 1 AND SoNo <= x2", "Too few parameters. Expected 1."},
        {"UPDATE So SET Custom = NoSuchCol WHERE SoNo = 1", "Too few parameters. Expected 1."},
        {"SELECT SoNo FROM So WHERE CuRef = a1 OR CuRef = b1 OR CuRef = A1", "Too few parameters. Expected 2."},
        {"INSERT INTO So (SoNo, CuRef) VALUES (3, Nobody)", "Too few parameters. Expected 1."},
        {"DELETE FROM So WHERE CuRef = Nobody", "Too few parameters. Expected 1."},
        {"SELECT SoNo FROM So WHERE SoNo IN (SELECT SoNo FROM So WHERE CuRef = Nobody)",
         "Too few parameters. Expected 1."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(c.sql).toStdString(), c.error) << c.sql;
    EXPECT_EQ(rows("SELECT SoNo, Custom FROM So"), "1|NULL;2|NULL");
    // A name SQLite sees unresolved is an error there too, never a text.
    EXPECT_NE(error("SELECT * FROM (SELECT SoNo FROM So) AS x WHERE Nobody = 'Nobody'"), "");

    // Yes/No and On/Off are True and False; result names stay usable.
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE Paid = Yes"), "2");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE Paid = No OR Paid = Off"), "1");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE On AND Paid <> On"), "1");
    EXPECT_EQ(d().Execute("UPDATE So SET Paid = Yes WHERE SoNo = 1"), 1);
    EXPECT_EQ(rows("SELECT SoNo AS N FROM So WHERE Paid ORDER BY N DESC"), "2;1");
    EXPECT_EQ(rows("SELECT SoNo * 2 AS Twice FROM So ORDER BY Twice"), "2;4");
    EXPECT_EQ(rows("SELECT SoNo AS [No] FROM So ORDER BY [No] DESC"), "2;1");
}

TEST_F(JetSafety, ASubqueryValueMatchingTwoRowsIsRefused)
{
    exec("INSERT INTO Customers (CuRef, CustomerRef) VALUES ('A1', 'R1')");
    exec("INSERT INTO Customers (CuRef, CustomerRef) VALUES ('B2', 'R1')");
    exec("INSERT INTO Customers (CuRef, CustomerRef) VALUES ('C3', 'R2')");
    exec("INSERT INTO So (SoNo, CuRef) VALUES (1, 'A1')");
    exec("INSERT INTO So (SoNo, CuRef) VALUES (2, 'C3')");
    const QString twoRows = "SELECT SoNo FROM So WHERE CuRef = (SELECT CuRef FROM Customers WHERE CustomerRef = 'R1')";
    EXPECT_TRUE(error(twoRows).contains("At most one record can be returned by this subquery.")) << error(twoRows).toStdString();
    EXPECT_TRUE(error("UPDATE So SET Custom = (SELECT CuRef FROM Customers WHERE CustomerRef = 'R1') WHERE SoNo = 1")
                    .contains("At most one record can be returned by this subquery."));
    EXPECT_EQ(rows("SELECT Custom FROM So WHERE SoNo = 1"), "NULL");
    // One row, none, an aggregate or TOP 1: a value as before.
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE CuRef = (SELECT CuRef FROM Customers WHERE CustomerRef = 'R2')"), "2");
    EXPECT_EQ(rows("SELECT (SELECT CuRef FROM Customers WHERE CustomerRef = 'R9') FROM So WHERE SoNo = 1"), "NULL");
    EXPECT_EQ(rows("SELECT (SELECT Max(CuRef) FROM Customers WHERE CustomerRef = 'R1') AS M FROM So WHERE SoNo = 1"), "B2");
    EXPECT_EQ(rows("SELECT (SELECT TOP 1 CuRef FROM Customers WHERE CustomerRef = 'R1') AS M FROM So WHERE SoNo = 1"), "A1");
    EXPECT_EQ(rows("SELECT s.SoNo, (SELECT c.CustomerRef FROM Customers c WHERE c.CuRef = s.CuRef) AS R FROM So s"),
              "1|R1;2|R2");
}

TEST_F(JetSafety, UnorderedRowsComeInStoredOrder)
{
    // The descriptions' index would give 5,4,3,2,1,6.
    const char* descs[] = {"e", "d", "c", "b", "a", "f"};
    for (int i = 0; i < 6; ++i)
        exec(QStringLiteral("INSERT INTO Types (TypesNo, [Desc]) VALUES (%1, '%2')").arg(i + 1).arg(descs[i]));
    EXPECT_EQ(rows("SELECT TypesNo FROM Types"), "1;2;3;4;5;6");
    EXPECT_EQ(rows("SELECT TypesNo, Desc FROM Types WHERE Desc >= 'b'"), "1|e;2|d;3|c;4|b;6|f");
    EXPECT_EQ(rows("SELECT TOP 2 TypesNo FROM Types WHERE Desc > 'a'"), "1;2");
    EXPECT_EQ(rows("SELECT TypesNo FROM Types ORDER BY Desc"), "5;4;3;2;1;6");
    exec("SELECT TypesNo, [Desc] INTO TypesCopy FROM Types WHERE Desc < 'f'");
    EXPECT_EQ(rows("SELECT TypesNo FROM TypesCopy"), "1;2;3;4;5");
}

TEST_F(JetSafety, RuntimeAnswersInSql)
{
    exec("INSERT INTO So (SoNo, CuRef, InvNo) VALUES (1, 'A1', Null)");
    exec("INSERT INTO So (SoNo, CuRef, InvNo) VALUES (2, 'B2', 60)");
    struct Case {
        const char* sql;
        const char* want;
    };
    const Case cases[] = {
        // Round decides halves on the decimal value, half to even.
        {"SELECT Round(0.12345, 4), Round(0.00005, 4), Round(2.675, 2), Round(2.5)", "0.1234|0|2.68|2"},
        // DateAdd rounds a fraction first.
        {"SELECT Format(DateAdd('d', 1.7, #03/02/2024#), 'dd/mm/yyyy')", "04/03/2024"},
        // Nz(Null) beside a number is 0.
        {"SELECT SoNo FROM So WHERE Nz(Null) > 50", ""},
        {"SELECT SoNo FROM So WHERE Nz(InvNo) > 50", "2"},
        {"SELECT SoNo FROM So WHERE 50 < Nz(InvNo)", "2"},
        {"SELECT SoNo FROM So WHERE Nz(InvNo) = 0", "1"},
        {"SELECT IIf(Nz(Null) > 50, 'y', 'n'), Nz(Null) & 'x'", "n|x"},
        {"SELECT SoNo FROM So WHERE Nz(InvNo) Between -1 And 1", "1"},
        {"SELECT SoNo FROM So WHERE Nz(InvNo) In (0, 7)", "1"},
        // Null shows a fourth Format section.
        {"SELECT Format(Null, '0;-0;\\Z;\\N\\i\\l'), Format(0, '0;-0;\\Z;\\N\\i\\l')", "Nil|Z"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rows(c.sql).toStdString(), c.want) << c.sql;
}

// Is Null on a date-keyed column also asks for a Null date key where that lets SQLite search the
// date index (a condition, a subquery's condition), never inside a function's argument: no index
// is searched there, and SQLite works out every part of an AND written as a value, so the key's
// date functions would run on every row the statement reads.
TEST_F(JetSafety, ADateKeyedIsNullSearchesTheIndexOnlyWhereItCan)
{
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (1, '01/03/2024', '05/03/2024', '')");
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (2, '02/03/2024', '', Null)");
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (3, '03/03/2024', Null, '  ')");
    struct Case {
        const char* jet;
        bool keyed;
        const char* want;
    };
    const Case cases[] = {
        {"SELECT SoNo FROM So WHERE DDate Is Null", true, "3"},
        {"SELECT SoNo FROM So WHERE NOT (DDate = '' OR DDate Is Null)", true, "1"},
        {"SELECT SoNo FROM So WHERE CDate(IIf([DDate] = '' Or [DDate] Is Null, [Date], [DDate])) >= #03/02/2024#", false,
         "1;2;3"},
        {"SELECT SoNo, IIf([CDate] Is Null, 'none', [CDate]) FROM So", false, "1|;2|none;3|  "},
        {"SELECT SoNo FROM So WHERE Nz((SELECT Max(SoNo) FROM So WHERE DDate Is Null), 0) = SoNo", true, "3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(d().TranslateForTest(c.jet).contains("strftime"), c.keyed) << c.jet;
        EXPECT_EQ(rows(c.jet).toStdString(), c.want) << c.jet;
    }
}

using JetSafetyBoth = testsupport::OnBothBackends<JetSafety>;
CV_BOTH_BACKENDS(JetSafetyBoth);

// A text that is not a date is an error in SQL, as in Jet. An empty text stays "no date": the
// despatch board's statements compare and sort text date columns that hold "" for an order
// without a delivery or collection date.
TEST_P(JetSafetyBoth, TextThatIsNotADateIsAnError)
{
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (1, '01/03/2024', '05/03/2024', '')");
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (2, '02/03/2024', '', Null)");
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (3, '03/03/2024', Null, '  ')");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, [Date], [DDate])) >= "
                   "#03/02/2024#"),
              "1;2;3");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE DDate > #01/01/2024#"), "1");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE CDate([CDate]) > #01/01/2024# OR [CDate] Is Null"), "2");
    EXPECT_EQ(rows("SELECT SoNo FROM So ORDER BY CDate([CDate]), CDate([DDate]) DESC, SoNo"), "1;2;3");
    EXPECT_EQ(rows("SELECT SoNo, DateDiff('d', CDate(DDate), #03/07/2024#) FROM So"), "1|2;2|NULL;3|NULL");

    exec("UPDATE So SET DDate = 'soon' WHERE SoNo = 2");
    const QString mismatch = QStringLiteral("Data type mismatch in criteria expression.");
    for (const char* sql : {"SELECT SoNo FROM So WHERE CDate(IIF([DDate] = '' or [DDate] Is Null, [Date], [DDate])) >= "
                            "#03/02/2024#",
                            "SELECT SoNo FROM So WHERE DDate > #01/01/2024#", "SELECT CDate(DDate) FROM So",
                            "SELECT SoNo FROM So ORDER BY CDate(DDate)", "SELECT Year(DDate) FROM So",
                            "UPDATE So SET Updated = CDate(DDate)", "SELECT CDate('31/02/2024')"}) {
        EXPECT_TRUE(error(sql).contains(mismatch)) << sql << ": " << error(sql).toStdString();
    }
}

// Columns a date index keys (DDate, CDate) store a text that is no date, as any text column
// does; a date condition, a date function or a date column given it is the type error. A
// server's index keeps such a text apart from the dates, and a range still reads the dates.
TEST_P(JetSafetyBoth, ADateKeyedColumnStoresATextThatIsNoDate)
{
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (1, '01/03/2024', '05/03/2024', '')");
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (2, '02/03/2024', '', Null)");
    exec("INSERT INTO So (SoNo, [Date], DDate, [CDate]) VALUES (3, '03/03/2024', '12/05', '07/03/2024')");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE DDate >= #03/01/2024# AND DDate < #04/01/2024#"), "1");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE [CDate] Between #03/01/2024# And #03/31/2024# OR DDate > #03/01/2024#"), "1;3");

    for (const char* sql : {"UPDATE So SET DDate = 'soon' WHERE SoNo = 2", "UPDATE So SET [CDate] = 'later' WHERE SoNo = 3",
                            "INSERT INTO So (SoNo, [Date], DDate) VALUES (4, '04/03/2024', 'next week')"})
        EXPECT_EQ(error(sql), "") << sql;
    EXPECT_EQ(rows("SELECT SoNo, DDate FROM So WHERE SoNo >= 2 ORDER BY SoNo"), "2|soon;3|12/05;4|next week");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE [CDate] = 'LATER'"), "3");

    const QString mismatch = QStringLiteral("Data type mismatch in criteria expression.");
    for (const char* sql : {"SELECT SoNo FROM So WHERE DDate > #01/01/2024#", "SELECT SoNo FROM So WHERE DDate <= #01/01/2030#",
                            "SELECT SoNo FROM So WHERE DDate >= #03/01/2024# AND DDate < #04/01/2024#",
                            "SELECT SoNo FROM So WHERE DDate Between #03/01/2024# And #03/31/2024#",
                            "SELECT SoNo FROM So WHERE [CDate] = #03/07/2024#", "SELECT CDate(DDate) FROM So",
                            "UPDATE So SET Updated = DDate WHERE SoNo = 2"}) {
        EXPECT_TRUE(error(sql).contains(mismatch)) << sql << ": " << error(sql).toStdString();
    }
    exec("UPDATE So SET DDate = '' WHERE SoNo IN (2, 4)");
    exec("UPDATE So SET [CDate] = Null WHERE SoNo = 3");
    EXPECT_EQ(rows("SELECT SoNo FROM So WHERE DDate >= #03/01/2024# AND DDate < #04/01/2024#"), "1");
}

// A date text reads to the same date on both backends, in a column's date and through a date
// condition on its key: day first, two-digit years, blanks around, the separators and month names
// a file takes, a number as a serial. A date without a year is Null in a column and this year's
// in CDate of a value; the same texts are the type error, impossible days among them (SQLite's
// own date functions read 31/02 as 2 March).
TEST_P(JetSafetyBoth, DateTextsReadTheSameOnBothBackends)
{
    struct Case {
        const char* text;
        const char* date; // "dd/MM/yyyy hh:mm"; "" Null; nullptr the type error
    };
    const Case cases[] = {
        {" 10/06/26 ", "10/06/2026 00:00"}, {"10/6/26", "10/06/2026 00:00"},  {"3-2-2024", "03/02/2024 00:00"},
        {"3.2.24", "03/02/2024 00:00"},     {"3/2/30", "03/02/1930 00:00"},   {"3 Feb 2024", "03/02/2024 00:00"},
        {"Feb 3, 2024", "03/02/2024 00:00"}, {"Sat 03/02/2024", "03/02/2024 00:00"},
        {"2024-02-03", "03/02/2024 00:00"}, {"03/02/2024 2:05 PM", "03/02/2024 14:05"},
        {"02/13/2024", "13/02/2024 00:00"}, {"Feb 2024", "01/02/2024 00:00"}, {"06/2024", "01/06/2024 00:00"},
        {"45000", "15/03/2023 00:00"},      {"12/05", ""},                    {"", ""},
        {"   ", ""},                        {"29/02/2024", "29/02/2024 00:00"}, {"32/01/2024", nullptr},
        {"31/02/2024", nullptr},            {"29/02/2023", nullptr},          {"31/04/2024", nullptr},
        {"00/01/2024", nullptr},            {"13/13/2024", nullptr},
        {"soon", nullptr},                  {"1/2/3/4", nullptr},             {"03/02/2024 13:00 PM", nullptr},
        {"10/06/26x", nullptr},
    };
    exec("CREATE TABLE Visits (Id LONG, Seen TEXT(30))");
    exec("CREATE INDEX VisitsSeen ON Visits (CDate(Seen))");
    exec("INSERT INTO Visits (Id, Seen) VALUES (1, '')");
    const QString mismatch = QStringLiteral("Data type mismatch in criteria expression.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        d().Execute(QStringLiteral("UPDATE Visits SET Seen = ?"), {vb::Variant(QString::fromUtf8(c.text))});
        const QString read = QStringLiteral("SELECT Format(CDate(Seen), 'dd/mm/yyyy hh:nn') FROM Visits");
        if (!c.date) {
            EXPECT_TRUE(error(read).contains(mismatch)) << error(read).toStdString();
            EXPECT_TRUE(error("SELECT Id FROM Visits WHERE Seen > #01/01/1900#").contains(mismatch));
            continue;
        }
        EXPECT_EQ(error(read), "");
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(c.date), QStringLiteral("dd/MM/yyyy HH:mm"));
        if (!when.isValid()) {
            EXPECT_EQ(rows(read), "NULL");
            EXPECT_EQ(rows("SELECT Id FROM Visits WHERE Seen > #01/01/1900#"), "");
            continue;
        }
        EXPECT_EQ(rows(read), QString::fromLatin1(c.date));
        const QString day = when.date().toString(QStringLiteral("MM/dd/yyyy"));
        const QString next = when.date().addDays(1).toString(QStringLiteral("MM/dd/yyyy"));
        EXPECT_EQ(rows(QStringLiteral("SELECT Id FROM Visits WHERE Seen >= #%1# AND Seen < #%2#").arg(day, next)), "1");
    }
    const QString thisYear = QString::number(QDate::currentDate().year());
    exec("UPDATE Visits SET Seen = '12/05'");
    EXPECT_EQ(rows("SELECT Format(CDate(Seen & ''), 'dd/mm/yyyy') FROM Visits"), QStringLiteral("12/05/") + thisYear);
    EXPECT_EQ(rows("SELECT Year(Seen & '') FROM Visits"), thisYear);
}

// Nulls sort first ascending and last descending on both backends, as Jet puts them, blanks
// next to them; TOP n over a sort counts the Nulls among its rows.
TEST_P(JetSafetyBoth, NullsSortFirstAscendingAndLastDescending)
{
    exec("CREATE TABLE Visits (Id LONG, Who TEXT(30), Seen TEXT(10), Amount DOUBLE)");
    exec("CREATE INDEX VisitsWho ON Visits (Who)");
    exec("INSERT INTO Visits VALUES (1, 'b', '02/03/2024', 5)");
    exec("INSERT INTO Visits VALUES (2, Null, Null, Null)");
    exec("INSERT INTO Visits VALUES (3, '', '', 2)");
    exec("INSERT INTO Visits VALUES (4, 'A', '01/03/2024', Null)");
    exec("CREATE TABLE Marks (Id COUNTER PRIMARY KEY, VisitId LONG)");
    exec("INSERT INTO Marks (VisitId) VALUES (3)");
    exec("INSERT INTO Marks (VisitId) VALUES (1)");
    const struct {
        const char* sql;
        const char* ids;
    } cases[] = {
        {"SELECT Id FROM Visits ORDER BY Who", "2;3;4;1"},
        {"SELECT Id FROM Visits ORDER BY Who DESC", "1;4;3;2"},
        {"SELECT Id FROM Visits ORDER BY Amount, Id", "2;4;3;1"},
        {"SELECT Id FROM Visits ORDER BY Amount DESC, Id DESC", "1;3;4;2"},
        {"SELECT Id FROM Visits ORDER BY CDate(Seen), Id", "2;3;4;1"},
        {"SELECT Id FROM Visits ORDER BY UCase(Who) DESC", "1;4;3;2"},
        {"SELECT TOP 1 Id FROM Visits ORDER BY Who", "2"},
        {"SELECT TOP 2 Id FROM Visits ORDER BY Amount, Id", "2;4"},
        {"SELECT TOP 2 Id FROM Visits ORDER BY Amount DESC", "1;3"},
        {"SELECT TOP 1 Id FROM Visits WHERE Id > 1 ORDER BY Who DESC", "4"},
        {"SELECT Id FROM Visits UNION SELECT Null FROM Visits ORDER BY Id DESC", "4;3;2;1;NULL"},
        {"SELECT Visits.Id FROM Visits LEFT JOIN Marks ON Visits.Id = Marks.VisitId ORDER BY Marks.Id, Visits.Id", "2;4;3;1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows(QString::fromLatin1(c.sql)), QString::fromLatin1(c.ids)) << c.sql;
}

} // namespace
