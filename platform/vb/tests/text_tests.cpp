/*
 * Checks the text functions, Like patterns, Windows-1252 conversion, control-character filtering
 * and text files against fixed expected values. The Cp1252 tests convert all 256 byte values to
 * text and back and spot-check single code points; the nearest-letter test also needs one output
 * byte per input code point. The file test writes, appends to and rewrites a file in a temporary
 * directory, reading raw bytes to see what lands on disk.
 */
#include "vb/vb.h"
#include "vb/cp1252.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(TextFunctions, OneBasedAndForgiving)
{
    // Counts beyond the text's length return the whole text, and counts of zero or less return an
    // empty text.
    EXPECT_EQ(vb::Left("abcdef", 2), "ab");
    EXPECT_EQ(vb::Left("ab", 5), "ab");
    EXPECT_EQ(vb::Left("ab", 0), "");
    EXPECT_EQ(vb::Right("abcdef", 2), "ef");
    EXPECT_EQ(vb::Right("ab", 9), "ab");
    EXPECT_EQ(vb::Mid("abcdef", 2, 3), "bcd");
    EXPECT_EQ(vb::Mid("abcdef", 4), "def");
    EXPECT_EQ(vb::Mid("abc", 5), "");
    // InStr gives a 1-based position or 0. With textCompare it ignores case, an empty search text
    // is found at the start position, and a start past the end finds nothing.
    EXPECT_EQ(vb::InStr("abcabc", "c"), 3);
    EXPECT_EQ(vb::InStr("abcabc", "c", 4), 6);
    EXPECT_EQ(vb::InStr("abc", "C"), 0);
    EXPECT_EQ(vb::InStr("abc", "C", 1, true), 3);
    EXPECT_EQ(vb::InStr("abc", "x"), 0);
    EXPECT_EQ(vb::InStr("abc", ""), 1);
    EXPECT_EQ(vb::InStr("abc", "a", 9), 0);
    EXPECT_EQ(vb::InStrRev("a\\b\\c", "\\"), 4);
    EXPECT_EQ(vb::InStrRev("abc", "x"), 0);
    EXPECT_EQ(vb::Trim("  a b \t "), "a b \t"); // blanks only, as the BASIC
    EXPECT_EQ(vb::LTrim("  a "), "a ");
    EXPECT_EQ(vb::RTrim("  a "), "  a");
    EXPECT_EQ(vb::UCase("abc£"), "ABC£");
    EXPECT_EQ(vb::LCase("ABC"), "abc");
    EXPECT_EQ(vb::Space(3), "   ");
    // String repeats the one character n times.
    EXPECT_EQ(vb::String(3, u'*'), "***");
    EXPECT_EQ(vb::Replace("a,b,,c", ",", ";"), "a;b;;c");
    // Replace matches case exactly, so the capital A stays.
    EXPECT_EQ(vb::Replace("aAa", "a", "x"), "xAx");
    // Split keeps empty parts between separators, but an empty input gives no parts at all rather
    // than one empty part.
    EXPECT_EQ(vb::Split("a,b,,c", ","), QStringList({"a", "b", "", "c"}));
    EXPECT_TRUE(vb::Split("", ",").isEmpty());
}

TEST(Like, JetWildcardsWithoutCase)
{
    struct Case {
        const char* s;
        const char* p;
        bool want;
    };
    // '#' matches one digit, and '[..]' matches one character from a set with ranges, '!' negating
    // it; '[*]' is a literal star. Letters match without case, so 'M' is in '[a-z]'. A star can
    // match nothing, so '' LIKE '*' holds, but '?' needs one character.
    const Case cases[] = {
        {"Smith", "sm*", true},
        {"Smith", "*ITH", true},
        {"Smith", "*m*t*", true},
        {"Smith", "S?ith", true},
        {"Smith", "S?th", false},
        {"AB12", "AB##", true},
        {"AB1X", "AB##", false},
        {"b", "[abc]", true},
        {"d", "[abc]", false},
        {"d", "[!abc]", true},
        {"B", "[!abc]", false},
        {"M", "[a-z]", true},
        {"5", "[a-z]", false},
        {"a*b", "a[*]b", true},
        {"axb", "a[*]b", false},
        {"", "*", true},
        {"", "?", false},
        {"abc", "abc", true},
        {"abcd", "abc", false},
        {"SK1 2AB", "SK# #[A-Z][A-Z]", true},
        {"aaa", "*a", true},
        {"mississippi", "*sip*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " LIKE " << c.p);
        EXPECT_EQ(vb::Like(c.s, c.p), c.want);
    }
}

TEST(Cp1252, EveryByteRoundTrips)
{
    // Builds every byte value from 0 to 255 once, in order.
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    const QString text = vb::FromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(vb::ToCp1252(text), all);
    // One byte becomes a different code point, while 0x81 and 0x9D keep their own value as code
    // points.
    EXPECT_EQ(text[0x80], QChar(0x20AC));
    EXPECT_EQ(text[0x81], QChar(0x81));
    EXPECT_EQ(text[0x9D], QChar(0x9D));
    EXPECT_EQ(text[0x92], QChar(0x2019));

    EXPECT_EQ(vb::ToCp1252(QString::fromUtf8("£«»é€")), QByteArray("\xA3\xAB\xBB\xE9\x80"));
    // Each character outside the code page becomes one '?', even the emoji that takes two UTF-16
    // units.
    EXPECT_EQ(vb::ToCp1252(QString::fromUtf8("a中b😀")), QByteArray("a?b?"));
}

TEST(Cp1252, LettersItLacksPrintAsTheNearestLetterOneByteEach)
{
    struct Case {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"Łukasz Żółć", "Lukasz Z\xF3lc"}, // ó is a letter of 1252
        {"Mężczyźnie ąęśń", "Mezczyznie aesn"},
        {"Γιώργος Παππάς", "Giorgos Pappas"},
        {"ΣΩΚΡΑΤΗΣ ς", "SOKRATIS s"},
        {"Đorđe Ħal ı", "Dorde Hal i"},
        {"Ştefan Țară", "Stefan Tara"},
        // What 1252 has stays as it is; what has no letter stays '?'.
        {"Zoë Šimůnek €5", "Zo\xEB \x8Aimunek \x80" "5"},
        {"中😀", "??"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vb::ToCp1252Nearest(text), QByteArray(c.bytes));
        // The byte count must equal the number of code points, not UTF-16 units, so a surrogate
        // pair gives one byte.
        EXPECT_EQ(vb::ToCp1252Nearest(text).size(), text.toUcs4().size());
    }
}

TEST(ControlCharacters, OneLineAndPlainTextKeepOnlyWhatABoxCanHold)
{
    struct Case {
        QString text, oneLine, plain;
    };
    // NUL, ESC, DEL, a C1 character and a lone high surrogate, which both filters must drop.
    const QChar nul(0), esc(27), del(0x7F), c1(0x85), lone(0xD800);
    // CR LF becomes one space on one line but is kept as it is in plain text; plain text keeps LF,
    // CR and tab but drops vertical tab and form feed ('tdef'). An emoji survives both as a valid
    // surrogate pair.
    const Case cases[] = {
        {QStringLiteral("12 High St\r\nLeeds"), QStringLiteral("12 High St Leeds"), QStringLiteral("12 High St\r\nLeeds")},
        {QStringLiteral("a\nb\rc\td\ve\ff"), QStringLiteral("a b c d e f"), QStringLiteral("a\nb\rc\tdef")},
        {QStringLiteral("A") + nul + QStringLiteral("B") + esc + QStringLiteral("@C") + del + c1 + lone,
         QStringLiteral("AB@C"), QStringLiteral("AB@C")},
        {QString::fromUtf8("Łukasz 😀 \xEF\xBF\xBE=1"), QString::fromUtf8("Łukasz 😀 =1"), QString::fromUtf8("Łukasz 😀 =1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(vb::OneLineText(c.text), c.oneLine);
        EXPECT_EQ(vb::PlainText(c.text), c.plain);
    }
}

TEST(TextFiles, CrLfAnd1252)
{
    // The directory and everything in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("out.txt");
    // Each lone '\n' is written as CR LF, while a '\r\n' already in the text stays a single CR LF.
    ASSERT_TRUE(vb::WriteTextFile(path, QString::fromUtf8("£1\nb\r\nc\n")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\xA3"
                                      "1\r\nb\r\nc\r\n"));
    f.close();
    // Reading turns CR LF back into '\n' and decodes the byte back to '£'.
    EXPECT_EQ(vb::ReadTextFile(path), QString::fromUtf8("£1\nb\nc\n"));

    // With append the text goes on the end; without it, as next, the file is replaced.
    ASSERT_TRUE(vb::WriteTextFile(path, "d\n", true));
    EXPECT_EQ(vb::ReadTextFile(path), QString::fromUtf8("£1\nb\nc\nd\n"));
    ASSERT_TRUE(vb::WriteTextFile(path, "e"));
    EXPECT_EQ(vb::ReadTextFile(path), QString("e"));

    // A missing file gives no value rather than an empty text, and writing into absent folders
    // fails.
    EXPECT_FALSE(vb::ReadTextFile(dir.filePath("missing.txt")).has_value());
    EXPECT_FALSE(vb::WriteTextFile(dir.filePath("no/such/folder/x.txt"), "x"));
}

} // namespace
