#include "core/text.h"

#include "testsupport/lookalikes.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSet>
#include <algorithm>

using namespace core;

namespace {

const QString kPound = QString(QChar(0x00A3));

TEST(TextCutting, Token)
{
    struct Case {
        const char* text;
        int n;
        const char* delim;
        const char* want;
    };
    const Case cases[] = {
        {"a, b, c", 2, ", ", "b"},
        {"a, b, c", 0, ", ", ""},
        {"a, b, c", 4, ", ", ""},
        {"a, b, c", 3, ", ", "c"},
        {"abc", 1, ",", "abc"},
        {"abc", 2, ",", ""},
        {",x,,y,", 1, ",", ""}, // empty pieces count
        {",x,,y,", 3, ",", ""},
        {",x,,y,", 4, ",", "y"},
        {",x,,y,", 5, ",", ""},
        {"Units=Miles;FudgeFactor=1.2;", 2, ";", "FudgeFactor=1.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " n=" + std::to_string(c.n));
        EXPECT_EQ(Token(c.text, c.n, c.delim), QString(c.want));
    }
}

TEST(TextCutting, FieldCountsFromZeroWithSemicolonDefault)
{
    EXPECT_EQ(Field("a;b;c", 2), "c");
    EXPECT_EQ(Field("a;b;c", 3), "");
    EXPECT_EQ(Field("a;b;c", 0, ""), "a");
    EXPECT_EQ(Field("a|b", 1, "|"), "b");
    EXPECT_EQ(Field("a;;c", 1), "");
    EXPECT_EQ(Field("", 0), "");
}

TEST(TextCutting, TextAfter)
{
    EXPECT_EQ(TextAfter("key=value=2", "="), "value=2");
    EXPECT_EQ(TextAfter("key=", "="), "");
    EXPECT_EQ(TextAfter("novalue", "="), "");
    EXPECT_EQ(TextAfter("a, b", ", "), "b");
}

TEST(TextCutting, TextBefore)
{
    struct Case {
        const char* text;
        const char* search;
        const char* want;
    };
    const Case cases[] = {
        {"key=value", "=", "key"},
        {"=value", "=", ""}, // the search text at position 1
        {"novalue", "=", ""},
        {"a, b, c", ", ", "a"},
        {"", "=", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.search);
        EXPECT_EQ(TextBefore(c.text, c.search), QString(c.want));
    }
}

// Each pop gives the part before the first delimiter and leaves what follows it; a text without
// the delimiter comes back whole and leaves "" behind.
TEST(TextCutting, PopTokenConsumesTheText)
{
    struct Case {
        const char* text;
        const char* delim;
        QStringList pops;
        const char* left;
    };
    const Case cases[] = {
        {"one;two;three", ";", {"one", "two", "three"}, ""},
        {"one;two;three", ";", {"one"}, "two;three"},
        {"no delimiter", ";", {"no delimiter"}, ""},
        {";x", ";", {""}, "x"},
        {"a, b", ", ", {"a"}, "b"},
        {"x;", ";", {"x"}, ""},
        {"", ";", {""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " pops " + std::to_string(c.pops.size()));
        QString t = QString::fromLatin1(c.text);
        QStringList got;
        for (qsizetype i = 0; i < c.pops.size(); ++i)
            got << PopToken(t, QString::fromLatin1(c.delim));
        EXPECT_EQ(got, c.pops);
        EXPECT_EQ(t, QString(c.left));
    }
}

TEST(TextCase, ProperCase)
{
    struct Case {
        QString in;
        QString want;
    };
    const Case cases[] = {
        {"mr o'neil 1st floor", "Mr O'neil 1St Floor"},
        {"ANNE-MARIE", "Anne-Marie"},
        {"", ""},
        {"flat 2b/unit 3", "Flat 2B/Unit 3"},
        {"a\tb", "A\tB"},
        {kPound + "abc", kPound + "Abc"},
        {"x(y)z", "X(Y)Z"},
        {"émile ÉTÉ-àB zoë", "Émile Été-Àb Zoë"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(ProperCase(c.in), c.want);
    }
}

// An address in title case keeps its postcodes in capitals, with or without the blank, wherever
// they stand; other words are title-cased as ProperCase does.
TEST(TextCase, ProperCaseAddressKeepsPostcodesInCapitals)
{
    struct Case {
        QString in;
        QString want;
    };
    const Case cases[] = {
        {"12 HIGH STREET, NORTHBRIDGE, NB1 2AB", "12 High Street, Northbridge, NB1 2AB"},
        {"unit 4, mill lane, nb12ab", "Unit 4, Mill Lane, NB12AB"},
        {"3 mill row, sw1a 1aa, london", "3 Mill Row, SW1A 1AA, London"},
        {"flat 2b, the yard,NB4 7QT", "Flat 2B, The Yard,NB4 7QT"},
        {"Smith, m25 3xy ; b1 1bb", "Smith, M25 3XY ; B1 1BB"},
        {"1 a1 road", "1 A1 Road"}, // no inward code: a road, title-cased
        {"12 HIGH ST, 3 4AB", "12 High St, 3 4Ab"}, // digits, but no letter before one: no postcode
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(ProperCaseAddress(c.in), c.want);
    }
}

TEST(TextCase, SetCaseAt)
{
    struct Case {
        const char* text;
        int pos;
        int mode;
        const char* want;
    };
    const Case cases[] = {
        {"ABC", 2, 0, "AbC"},
        {"abc", 3, 1, "abC"},
        {"aBc", 2, 2, "abc"},
        {"aBc", 1, 2, "ABc"},
        {"a1c", 2, 2, "a1c"},
        {"ABC", 0, 0, "ABC"},
        {"ABC", 4, 0, "ABC"},
        {"ABC", 1, 3, "ABC"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.pos) + "/" + std::to_string(c.mode));
        EXPECT_EQ(SetCaseAt(c.text, c.pos, c.mode), QString(c.want));
    }
}

TEST(TextCase, UpperAndLowerFirstMeanAsciiLettersOnly)
{
    EXPECT_TRUE(IsUpperFirst("Abc"));
    EXPECT_FALSE(IsUpperFirst("abc"));
    EXPECT_FALSE(IsUpperFirst(""));
    EXPECT_FALSE(IsUpperFirst("1A"));
    EXPECT_FALSE(IsUpperFirst(QString(QChar(0x00C9)))); // E acute is no capital letter here

    struct Case {
        QString text;
        bool lower;
    };
    const Case cases[] = {
        {"abc", true}, {"zZ", true}, {"Abc", false}, {"", false}, {"1a", false}, {" a", false},
        {QString(QChar(0x00E9)), false}, // e acute is no small letter here
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLowerFirst(c.text), c.lower) << c.text.toStdString();
}

TEST(TextTranslate, TranslateChars)
{
    EXPECT_EQ(TranslateChars(kPound + "1,234.50", kPound + ","), "1234.50");
    EXPECT_EQ(TranslateChars("A-B", "-", "x"), "AxB");
    EXPECT_EQ(TranslateChars("line1\r\nline2", "\r\n", " "), "line1 line2");
    EXPECT_EQ(TranslateChars("AB 1CD", " "), "AB1CD");
    // replacement takes the case of the replaced character
    EXPECT_EQ(TranslateChars("Aa", "Aa", "bB"), "Bb");
    // first occurrence in the from characters decides
    EXPECT_EQ(TranslateChars("a", "aa", "xy"), "x");
    // case-insensitive lookup
    EXPECT_EQ(TranslateChars("abcABC", "b", "z", true), "azcAZC");
    EXPECT_EQ(TranslateChars("abcABC", "b", "z", false), "azcABC");
}

TEST(TextStrip, DigitsAndStrip)
{
    EXPECT_EQ(DigitsOnly("Tel: 01234 567-890"), "01234567890");
    EXPECT_EQ(DigitsOnly("none"), "");
    EXPECT_EQ(StripChars("A-B C", "- ", "L"), "abc");
    EXPECT_EQ(StripChars("a-b", "-", "U"), "AB");
    EXPECT_EQ(StripChars("a-B", "-", "x"), "aB");
    EXPECT_EQ(Quote("a b"), "\"a b\"");
}

TEST(TextStrip, StripBracesLeavesTheBareName)
{
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"{@Total}", "Total"}, {"{@DATE-CRITERIA}", "DATE-CRITERIA"}, {"CRITERIA", "CRITERIA"},
        {"{a}{b}@c", "abc"},   {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripBraces(c.text), QString(c.want)) << c.text;
}

TEST(TextValues, VarOrDefault)
{
    EXPECT_EQ(VarOrDefault(vb::Variant::null(), vb::Variant("x")), vb::Variant("x"));
    EXPECT_TRUE(VarOrDefault(vb::Variant::null()).isEmpty()); // no default: the Empty value
    EXPECT_FALSE(VarOrDefault(vb::Variant::null()).isNull());
    EXPECT_EQ(VarOrDefault(vb::Variant(5), vb::Variant("x")), vb::Variant(5));
    EXPECT_EQ(VarOrDefault(vb::Variant(""), vb::Variant("x")), vb::Variant("")); // "" is no Null
    EXPECT_EQ(VarOrDefault(vb::Variant(false), vb::Variant(true)), vb::Variant(false));
}

TEST(TextPad, PadAndRepeat)
{
    EXPECT_EQ(PadLeft("12345", 3), "345");
    EXPECT_EQ(PadRight("ab", 4), "ab  ");
    EXPECT_EQ(PadLeft("7", 3, "0"), "007");
    EXPECT_EQ(PadRight("12345", 3), "123");
    EXPECT_EQ(PadRight("ab", 5, "xy"), "abxyx");
    EXPECT_EQ(PadLeft("ab", 5, "xy"), "yxyab"); // the rightmost five of xyxy...ab
    EXPECT_EQ(PadRight("ab", 0), "");

    EXPECT_EQ(RepeatText("ab", 0), "ab");
    EXPECT_EQ(RepeatText("ab", 3), "ababab");
    EXPECT_EQ(RepeatText(QString(1000, 'x'), 5).size(), 3000);
    EXPECT_EQ(RepeatText("x", 5000).size(), 2049);
    EXPECT_EQ(RepeatText("", 100), "");
}

TEST(TextJoin, JoinNonEmpty)
{
    EXPECT_EQ(JoinNonEmpty("  ", "x", ", "), ", x");
    EXPECT_EQ(JoinNonEmpty(" a ", " b ", ", "), "a, b");
    EXPECT_EQ(JoinNonEmpty("", " b ", ", "), "b");
    EXPECT_EQ(JoinNonEmpty(" a", "", ", "), "a");
    EXPECT_EQ(JoinNonEmpty("", "", ", "), "");
}

TEST(TextPostcode, IsUkPostcode)
{
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"ab1 2de", true},
        {"AB12 3DE", true},
        {"A1 2DE", true},
        {"A12 3DE", true},
        {"A1B 2DE", true},
        {"AB1C 2DE", true},
        {"AB12 3DE   ", true},
        {"AB12DE", false},
        {"AB1 2DK", false},
        {"AB1 2KE", false},
        {" AB1 2DE", false},
        {"", false},
        {"A1 2D", false},
        {"AB1  2DE", true}, // later spaces add nothing
        {"AB1-2DE", false},
        {"1AB 2DE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsUkPostcode(c.text), c.ok);
    }
}

// Keys that would pass for another on a server's case-blind compare: invisible characters,
// direction marks, full-width letters, a no-break space, a ligature, a decomposed accent, and
// the other characters that compare passes over or takes for another: a key keeps printable
// ASCII, the letters of the Latin, Greek and Cyrillic alphabets and the common punctuation and
// signs.
TEST(TextKeys, LookAlikeCharactersInAKey)
{
    struct Case {
        QString text;
        bool lookAlike;
    };
    const Case cases[] = {
        {"HILLF01", false},
        {"O'BRIEN & SONS", false},
        {"CAFÉ1", false},
        {"joe smith", false},
        {"", false},
        {QStringLiteral("HILLF01") + QChar(7), true}, // BEL
        {QStringLiteral("\x01JOE"), true},
        {QStringLiteral("JOE") + QChar(0x200B), true}, // zero-width space
        {QChar(0x200F) + QStringLiteral("HILLF01"), true}, // right-to-left mark
        {QStringLiteral("HILL") + QChar(0x00AD) + QStringLiteral("F01"), true}, // soft hyphen
        {QStringLiteral("HILLF01") + QChar(0xFE0F), true}, // variation selector
        {QStringLiteral("HILLF") + QChar(0x034F) + QStringLiteral("01"), true}, // grapheme joiner
        {QString::fromUcs4(U"\uFF28\uFF29\uFF2C\uFF2C\uFF26\uFF10\uFF11"), true}, // full-width HILLF01
        {QStringLiteral("JOE") + QChar(0x00A0) + QStringLiteral("SMITH"), true}, // no-break space
        {QString::fromUcs4(U"\uFB01ELD"), true}, // the fi ligature
        {QStringLiteral("CAFE") + QChar(0x0301), true}, // E and a combining accent
        {QStringLiteral("A") + QChar(0x2028) + QStringLiteral("B"), true}, // line separator
        {QString::fromUcs4(U"A\U000E0041"), true}, // a tag character
        // Letters, digits and blanks as a key is typed in this country, and the punctuation and
        // signs around them.
        {QString::fromUcs4(U"\u00D6X12 \u00C4BC"), false},
        {QString::fromUcs4(U"\u00E9a12 \u00F1\u00F1\u0153"), false},
        {QString::fromUcs4(U"\u0141\u00D3D\u0179 \u0218TEFAN STRA\u00DFE"), false},
        {QString::fromUcs4(U"\u0391\u0398\u0397\u039D\u0391 \u03C2 \u041C\u041E\u0421\u041A\u0412\u0410"), false},
        {QString::fromUcs4(U"ST MARY\u2019S \u2013 \u00A35 \u20AC10 \u00B0 \u00A7 \u00BFQU\u00C9?"), false},
        // Characters a server's compare passes over or takes for another (a plainer letter or
        // digit, or another character that the key box takes): other scripts' digits, marks,
        // spacing marks, modifier letters, other blanks, enclosed letters, Hebrew final forms,
        // kana, Thai vowels written before their consonant, radicals, Latin and Cyrillic letters
        // kept for old texts.
        {QString::fromUcs4(U"ACME\u0660\u0661"), true},
        {QString::fromUcs4(U"A\u0640CME01"), true},
        {QString::fromUcs4(U"AC\u0591ME01"), true},
        {QString::fromUcs4(U"AB12\u1680CDE"), true},
        {QString::fromUcs4(U"Q\u0301"), true},
        {QString::fromUcs4(U"AC\u0F3EME01"), true},
        {QString::fromUcs4(U"AC\u07FAME01"), true},
        {QString::fromUcs4(U"AC\u180AME01"), true},
        {QString::fromUcs4(U"\U0001F170CME01"), true},
        {QString::fromUcs4(U"\u05DA\u05DB"), true},
        {QString::fromUcs4(U"\u3042\u30A2"), true},
        {QString::fromUcs4(U"\u0E40\u0E01"), true},
        {QString::fromUcs4(U"\u2E85\u4EBB"), true},
        {QString::fromUcs4(U"K\uA79BSE"), true},
        {QString::fromUcs4(U"\uA7C1"), true},
        {QString::fromUcs4(U"\u1C82\uA668"), true},
        {QString::fromUcs4(U"ACME\u2780"), true},
        // And whatever else lies outside the letters, punctuation and signs a key keeps.
        {QString::fromUcs4(U"ACME\u2192"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(HasLookAlikeCharacters(c.text), c.lookAlike);
    }
    for (const auto* table : {&testsupport::LookAlikes(), &testsupport::ServerLookAlikes()})
        for (const auto& t : *table) {
            SCOPED_TRACE(t.name);
            EXPECT_TRUE(HasLookAlikeCharacters(t.make(QStringLiteral("AB12 CDE"))));
        }
    EXPECT_EQ(LookAlikeRefusal("Reference"), "Reference may not hold invisible or full-width characters !");
}

TEST(TextKeys, NumericKeyFilter)
{
    struct Case {
        int code;
        bool flag;
        int want;
    };
    const Case cases[] = {
        {'5', true, '5'},
        {'A', true, 0},
        {8, true, 8},
        {13, true, 13},
        {14, true, 0},
        {'-', true, '-'},
        {'.', true, '.'},
        {',', true, 0},
        {7, true, 0},
        {'A', false, 'A'},
        {8, false, 8},
        {0, false, 0},
        {7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.flag ? " numbers" : ""));
        EXPECT_EQ(NumericKeyFilter(static_cast<int16_t>(c.code), c.flag), c.want);
    }
}

TEST(TextRandom, RandomAlphabetIsAPermutation)
{
    Randomize(1234u);
    const QString a = RandomAlphabet();
    ASSERT_EQ(a.size(), 26);
    QString sorted = a;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_NE(RandomAlphabet(), a);
}

TEST(TextRandom, SameSeedSameSequence)
{
    Randomize(7u);
    const QString a = RandomAlphabet() + RandomAlphabet() + RandomString(30);
    Randomize(7u);
    EXPECT_EQ(RandomAlphabet() + RandomAlphabet() + RandomString(30), a);
}

// 94 positions: the letters, the digits with 0 twice, and 31 punctuation marks with the pound sign
// and the apostrophe among them; every position equally likely.
TEST(TextRandom, RandomStringDrawsFromTheSet)
{
    Randomize(42u);
    EXPECT_EQ(RandomString(0), "");
    EXPECT_EQ(RandomString(-3), "");
    EXPECT_EQ(RandomString(1).size(), 1);
    const QString s = RandomString(40000);
    ASSERT_EQ(s.size(), 40000);
    const QSet<QChar> seen(s.begin(), s.end());
    EXPECT_EQ(seen.size(), 93);
    for (QChar c : QString("AZaz09'") + kPound)
        EXPECT_TRUE(seen.contains(c)) << QString(c).toStdString();
    for (QChar c : QString(" \"\\\t"))
        EXPECT_FALSE(seen.contains(c)) << QString(c).toStdString();
    const double ratio = double(s.count('0')) / double(s.count('1'));
    EXPECT_GT(ratio, 1.6);
    EXPECT_LT(ratio, 2.5);
}

TEST(TextCombo, ComboIndexOf)
{
    ui::EnsureApplication();
    QComboBox box;
    EXPECT_EQ(ComboIndexOf(&box, "x", 0), -1); // an empty list
    EXPECT_EQ(ComboIndexOf(nullptr, "x", 0), -1);
    box.addItem("Cash", 5);
    box.addItem("Cheque", 10);
    box.addItem("Card", 15);
    struct Case {
        const char* text;
        int16_t data;
        int want;
    };
    const Case cases[] = {
        {"CHEQUE", -1, 1}, // text, case ignored
        {"nothing", 15, 2}, // item data
        {"card", 5, 0}, // the first entry that matches either way
        {"nothing", 99, -1}, // neither
        {"Car", -1, -1}, // the whole text only
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComboIndexOf(&box, c.text, c.data), c.want) << c.text << " " << c.data;
}

} // namespace
