/*
 * Scrambles text by walking a running position through the mode's table pair. The first output
 * character is the E character at a random start. Each input character found in the S table moves
 * the position on by its 1-based index there, wrapping at the table's length, and is written as
 * the E character at the new position. Unscramble walks the same positions back from the
 * differences between neighbouring E indexes.
 */
#include "core/scramble.h"

#include "core/text.h"

namespace core {

namespace {

// Each E table holds exactly the characters of its S table, in another order.
const char kS1[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char kE1[] = "0M2SYU1IG4EOPR835FCZLNBDT79WHAK6XJQV";
const char kS2[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~!#$%&()*+-./:<=>?@[]";
const char kE2[] = "qU-$e#9~?!M6&G5AtWyQE[fP<8dV4OH2:*>NbF1Yx0@DiKzIn/vhBca+)uoLSjwrCkp%g3=]sJ(RTmZlX.7";
const char kOther[] = "1Z(oT!q&W8xG-:htb3p@)VPS>%B[DNiEX=/A<jF#JeYU*y2d5H$KzM4sc.~nQuwIfRLOk0]Crlm9gv6+7?a";

// Both functions wrap positions at the S table's length and index the E table with them, so each
// pair must be of equal length.
static_assert(sizeof(kS1) - 1 == 36 && sizeof(kE1) - 1 == 36);
static_assert(sizeof(kS2) - 1 == 83 && sizeof(kE2) - 1 == 83 && sizeof(kOther) - 1 == 83);

// Mode 1 or 2 names its own pair; any other mode gets the fifth table as both S and E.
QString modeKey(char letter, int mode)
{
    return QLatin1Char(letter) + QString::number(mode);
}

} // namespace

QString ScrambleTables(const QString& key)
{
    if (key == QLatin1String("S1"))
        return QLatin1String(kS1);
    if (key == QLatin1String("E1"))
        return QLatin1String(kE1);
    if (key == QLatin1String("S2"))
        return QLatin1String(kS2);
    if (key == QLatin1String("E2"))
        return QLatin1String(kE2);
    return QLatin1String(kOther);
}

QString Scramble(const QString& text, int mode)
{
    const QString s = ScrambleTables(modeKey('S', mode));
    const QString e = ScrambleTables(modeKey('E', mode));
    const int n = static_cast<int>(s.size());

    // The start lies in 1..n; the clamp keeps it at n should Rnd() * n reach n.
    int pos = static_cast<int>(Rnd() * n) + 1;
    if (pos > n)
        pos = n;
    QString out;
    out.reserve(text.size() + 1);
    out += e.at(pos - 1);
    for (QChar c : text) {
        const int p = static_cast<int>(s.indexOf(c)) + 1;
        if (p == 0) {
            out += c;
            continue;
        }
        // Example with n = 36: start 35 and a character at S index 4 give 39, wrapped to 3, so E's
        // third character is written.
        pos += p;
        if (pos > n)
            pos -= n;
        out += e.at(pos - 1);
    }
    return out;
}

QString Unscramble(const QString& text, int mode)
{
    if (text.size() <= 1)
        return QString();
    const QString s = ScrambleTables(modeKey('S', mode));
    const QString e = ScrambleTables(modeKey('E', mode));
    const int n = static_cast<int>(s.size());

    int prev = static_cast<int>(e.indexOf(text.at(0))) + 1;
    QString out;
    out.reserve(text.size() - 1);
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int q = static_cast<int>(e.indexOf(c)) + 1;
        if (q == 0) {
            out += c;
            continue;
        }
        // Reverses that step: with prev 35 and q 3, diff is -32, plus 36 gives 4, the S index of
        // the original character.
        int diff = q - prev;
        if (diff < 1)
            diff += n;
        prev = q;
        out += s.at(diff - 1);
    }
    return out;
}

} // namespace core
