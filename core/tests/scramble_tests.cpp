#include "core/scramble.h"
#include "core/text.h"

#include "vb/vb.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace core;

namespace {

class ScrambleTest : public ::testing::Test {
protected:
    void SetUp() override { Randomize(20240611u); }
};

TEST_F(ScrambleTest, TablesHaveTheirLengthsAndEachEHoldsItsS)
{
    const std::pair<const char*, int> sizes[] = {{"S1", 36}, {"E1", 36}, {"S2", 83}, {"E2", 83}, {"X", 83}, {"S3", 83}};
    for (const auto& [key, n] : sizes) {
        SCOPED_TRACE(key);
        const QString t = ScrambleTables(key);
        EXPECT_EQ(t.size(), n);
        const QSet<QChar> unique(t.begin(), t.end());
        EXPECT_EQ(unique.size(), n); // each character once
        for (QChar c : t)
            EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << "not printable: " << int(c.unicode());
    }
    for (int mode : {1, 2}) {
        QString s = ScrambleTables("S" + QString::number(mode));
        QString e = ScrambleTables("E" + QString::number(mode));
        EXPECT_NE(s, e);
        std::sort(s.begin(), s.end());
        std::sort(e.begin(), e.end());
        EXPECT_EQ(s, e) << "mode " << mode;
    }
}

// Records already stored must keep reading back: these texts were written with the tables above,
// so a change to any table shows up here before it breaks the users of a live company.
TEST_F(ScrambleTest, StoredRecordsStillReadBack)
{
    EXPECT_EQ(Unscramble(QStringLiteral("L7M>Kwmf-uAa8pYQH@+3UW>B]?Oh(AxpM1%5KmVjG/"), 2),
              QStringLiteral("MANAGER~secret~ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    EXPECT_EQ(Unscramble(QStringLiteral("APMLY4B 31VK"), 1), QStringLiteral("SYSTEM 2024"));
}

TEST_F(ScrambleTest, EmptyTextGivesOneCharacterOfE)
{
    for (int mode : {1, 2}) {
        const QString out = Scramble("", mode);
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(ScrambleTables("E" + QString::number(mode)).contains(out.at(0)));
        EXPECT_EQ(Unscramble(out, mode), "");
    }
    EXPECT_EQ(Unscramble("", 2), "");
    EXPECT_EQ(Unscramble("x", 2), "");
}

TEST_F(ScrambleTest, CharactersOutsideTheTablePassThroughAndKeepThePosition)
{
    // mode 1 scrambles capitals and digits only
    const QString out = Scramble("AB c-D", 1);
    ASSERT_EQ(out.size(), 7);
    EXPECT_EQ(out.mid(3, 3), " c-");
    EXPECT_EQ(Unscramble(out, 1), "AB c-D");
    // without the pass-through characters the scrambled letters are the same as long as
    // the start is the same: the running position did not move
    Randomize(5u);
    const QString a = Scramble("ABD", 1);
    Randomize(5u);
    const QString b = Scramble("AB--D", 1);
    EXPECT_EQ(b, a.left(3) + "--" + a.right(1));
}

TEST_F(ScrambleTest, SameTextScramblesDifferentlyButReadsBack)
{
    const QString text = "ANDY~pa55word~AbCdEfGh";
    QSet<QString> outputs;
    for (int i = 0; i < 20; ++i) {
        const QString s = Scramble(text, 2);
        EXPECT_EQ(s.size(), text.size() + 1);
        EXPECT_EQ(Unscramble(s, 2), text);
        outputs.insert(s);
    }
    EXPECT_GT(outputs.size(), 1);
}

TEST_F(ScrambleTest, CaseCountsInBothLookups)
{
    const QString s = Scramble("aA", 2);
    EXPECT_EQ(Unscramble(s, 2), "aA");
    EXPECT_NE(Unscramble(s, 2), "AA");
    // mode 1 has no small letters: they pass through as they are
    const QString m1 = Scramble("a", 1);
    EXPECT_EQ(m1.at(1), QLatin1Char('a'));
}

TEST_F(ScrambleTest, EveryStartAndWrapRoundTrips)
{
    // walk the start position over the whole table, with texts whose sums land on n and past it
    for (int mode : {1, 2}) {
        const QString s = ScrambleTables("S" + QString::number(mode));
        const int n = static_cast<int>(s.size());
        const QString last = QString(s.at(n - 1)); // position n: a full turn
        const QString texts[] = {last, last + last, s, QString(s).append(s.left(5)), s.at(0) + last + s.at(n - 2)};
        for (int seed = 0; seed < 200; ++seed) {
            Randomize(static_cast<uint32_t>(seed));
            for (const QString& t : texts)
                ASSERT_EQ(Unscramble(Scramble(t, mode), mode), t) << "mode " << mode << " seed " << seed;
        }
        // a full turn (p = n) leaves the running position where it was
        Randomize(3u);
        const QString twice = Scramble(last + last, mode);
        EXPECT_EQ(twice.at(0), twice.at(1));
        EXPECT_EQ(twice.at(1), twice.at(2));
    }
}

TEST_F(ScrambleTest, AllPrintableAnd1252CharactersRoundTrip)
{
    QByteArray bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x7F)
            bytes.append(static_cast<char>(b));
    const QString all = vb::FromCp1252(bytes);
    for (int mode : {1, 2, 3}) {
        for (int i = 0; i < 10; ++i) {
            const QString s = Scramble(all, mode);
            EXPECT_EQ(s.size(), all.size() + 1);
            EXPECT_EQ(Unscramble(s, mode), all) << "mode " << mode;
        }
    }
}

} // namespace
