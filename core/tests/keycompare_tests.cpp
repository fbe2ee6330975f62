// Keys as each backend compares them: a file company's compare folds ASCII letter case only, a
// server's case-blind compare passes over some characters and takes others for plainer ones.
// Every character a key box takes must be judged by both as a file company judges it.
#include "core/text.h"

#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

class KeyCompareTest : public testsupport::CompanyTest {};

using KeyCompareTestBoth = testsupport::OnBothBackends<KeyCompareTest>;
CV_BOTH_BACKENDS(KeyCompareTestBoth);

// The one character (QString::fromUcs4 drops a byte order mark at the start).
QString character(char32_t c)
{
    if (!QChar::requiresSurrogates(c))
        return QString(QChar(char16_t(c)));
    const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(pair, 2);
}

QString codePoints(const QString& text)
{
    QStringList out;
    for (const char32_t c : text.toUcs4())
        out << QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return out.join(QLatin1Char(' '));
}

} // namespace

// Every character there is, put between two letters, as far as a key box takes it: the backend
// takes two such keys for one only when they differ in letter case alone (ASCII or not: a file
// company tells "é" from "É" where a server does not, as it does for every letter), and passes
// over none of them.
TEST_P(KeyCompareTestBoth, AKeyABoxTakesIsTheSameKeyOnlyForItsLetterCase)
{
    std::vector<QString> keys = {QStringLiteral("AB")};
    for (char32_t c = 0x20; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString key = QLatin1Char('A') + character(c) + QLatin1Char('B');
        if (!HasLookAlikeCharacters(key))
            keys.push_back(key);
    }
    ASSERT_GT(keys.size(), 1000u) << "the letters and signs of a key are taken";
    db().Execute("CREATE TABLE KeyProbe (ID LONG, K TEXT(10))");
    {
        db::Transaction tx(db());
        for (size_t i = 0; i < keys.size(); ++i)
            db().Execute("INSERT INTO KeyProbe (ID, K) VALUES (?, ?)", {int32_t(i), keys[i]});
        tx.Commit();
    }
    EXPECT_EQ(count("KeyProbe", "K = ?", {QStringLiteral("AB")}), 1) << "no character is passed over";
    auto groups = db().OpenRecordset("SELECT K, Count(*) AS N FROM KeyProbe GROUP BY K HAVING Count(*) > 1");
    int caseGroups = 0;
    for (; !groups->Eof(); groups->MoveNext()) {
        const QString one = (*groups)["K"].Value().toString();
        QStringList others;
        auto same = db().OpenRecordset("SELECT K FROM KeyProbe WHERE K = ? ORDER BY ID", {one});
        for (; !same->Eof(); same->MoveNext()) {
            const QString k = (*same)["K"].Value().toString();
            if (k.toCaseFolded() != one.toCaseFolded())
                others << codePoints(k);
        }
        EXPECT_TRUE(others.isEmpty()) << codePoints(one).toStdString() << " is taken for " << others.join(", ").toStdString();
        ++caseGroups;
    }
    EXPECT_GE(caseGroups, 26) << "ASCII letters compare without case";
}
