// The BASIC's text functions, with its 1-based positions and forgiving bounds.
#include "vb/vb.h"

namespace vb {

QString Left(const QString& s, int n)
{
    // QString::left returns the whole text when n is longer than it, so only n <= 0 needs its own
    // case.
    return n <= 0 ? QString() : s.left(n);
}

QString Right(const QString& s, int n)
{
    return n <= 0 ? QString() : s.right(n);
}

QString Mid(const QString& s, int start1, int length)
{
    // A start below 1 is treated as 1 and a start past the end gives an empty text; a negative
    // length, the default, takes the rest.
    if (start1 < 1)
        start1 = 1;
    if (start1 > s.size())
        return QString();
    return length < 0 ? s.mid(start1 - 1) : s.mid(start1 - 1, length);
}

int InStr(const QString& s, const QString& find, int start1, bool textCompare)
{
    if (start1 < 1)
        start1 = 1;
    // This check comes before the empty-search case, so InStr(s, "", start) gives 0 when start is
    // past the end.
    if (start1 > s.size())
        return 0;
    if (find.isEmpty())
        return start1;
    const int at = int(s.indexOf(find, start1 - 1, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive));
    // indexOf returns -1 when absent, so adding 1 gives the BASIC's 0.
    return at + 1;
}

int InStrRev(const QString& s, const QString& find)
{
    // An empty search text gives the length of s, which is 0 for an empty s.
    if (find.isEmpty())
        return int(s.size());
    return int(s.lastIndexOf(find)) + 1;
}

QString LTrim(const QString& s)
{
    int i = 0;
    // Only the space U+0020 is trimmed; tabs and other blanks stay.
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    int i = int(s.size());
    while (i > 0 && s[i - 1] == u' ')
        --i;
    return s.left(i);
}

QString Trim(const QString& s)
{
    return LTrim(RTrim(s));
}

QString UCase(const QString& s)
{
    return s.toUpper();
}

QString LCase(const QString& s)
{
    return s.toLower();
}

QString Space(int n)
{
    return n <= 0 ? QString() : QString(n, u' ');
}

QString String(int n, QChar c)
{
    return n <= 0 ? QString() : QString(n, c);
}

QString Replace(const QString& s, const QString& find, const QString& with)
{
    // An empty search text would match between every pair of characters, so s comes back
    // unchanged.
    if (find.isEmpty())
        return s;
    QString out = s;
    return out.replace(find, with, Qt::CaseSensitive);
}

QStringList Split(const QString& s, const QString& sep)
{
    // Checked before the separator so that an empty text gives no parts rather than one empty one.
    if (s.isEmpty())
        return {};
    if (sep.isEmpty())
        return {s};
    return s.split(sep, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

namespace {

// kind chooses which fields count: c for Char, and chars, ranges and negate for Set; Any, Star and
// Digit use none.
struct LikeToken {
    enum Kind { Char,
                Any,
                Star,
                Digit,
                Set } kind;
    QChar c;
    QString chars; // Set: single characters
    QVector<QPair<QChar, QChar>> ranges; // Set: ranges
    bool negate = false;
};

QChar fold(QChar c) { return c.toCaseFolded(); }

QVector<LikeToken> parseLike(const QString& p)
{
    QVector<LikeToken> toks;
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'*') {
            // Runs of stars collapse into one token, so '**' behaves as '*' and leaves one
            // backtrack point.
            if (toks.isEmpty() || toks.back().kind != LikeToken::Star)
                toks.push_back({LikeToken::Star, {}, {}, {}, false});
        } else if (c == u'?') {
            toks.push_back({LikeToken::Any, {}, {}, {}, false});
        } else if (c == u'#') {
            toks.push_back({LikeToken::Digit, {}, {}, {}, false});
        } else if (c == u'[') {
            const int end = p.indexOf(u']', i + 1);
            // A '[' with no closing ']' is matched as a literal character.
            if (end < 0) {
                toks.push_back({LikeToken::Char, c, {}, {}, false});
                continue;
            }
            LikeToken t{LikeToken::Set, {}, {}, {}, false};
            int j = i + 1;
            // '!' negates the set only as the first character after '['.
            if (j < end && p[j] == u'!') {
                t.negate = true;
                ++j;
            }
            for (; j < end; ++j) {
                // A range needs a character on each side inside the brackets, so in '[a-]' both
                // 'a' and '-' are single characters.
                if (j + 2 < end && p[j + 1] == u'-') {
                    t.ranges.push_back({fold(p[j]), fold(p[j + 2])});
                    j += 2;
                } else {
                    t.chars += fold(p[j]);
                }
            }
            toks.push_back(t);
            // The loop's ++i then steps past the ']'.
            i = end;
        } else {
            toks.push_back({LikeToken::Char, fold(c), {}, {}, false});
        }
    }
    return toks;
}

bool matchOne(const LikeToken& t, QChar c)
{
    const QChar f = fold(c);
    switch (t.kind) {
    case LikeToken::Char:
        return t.c == f;
    case LikeToken::Any:
        return true;
    case LikeToken::Digit:
        // Digit tests the unfolded character against ASCII 0 to 9 only.
        return c >= u'0' && c <= u'9';
    case LikeToken::Set: {
        bool in = t.chars.contains(f);
        for (const auto& r : t.ranges)
            if (f >= r.first && f <= r.second)
                in = true;
        // Comparing with negate flips the result for '[!..]' sets.
        return in != t.negate;
    }
    case LikeToken::Star:
        return true;
    }
    return false;
}

} // namespace

bool Like(const QString& s, const QString& pattern)
{
    const QVector<LikeToken> toks = parseLike(pattern);
    // Greedy match with one backtrack point per star.
    int si = 0, ti = 0, starTi = -1, starSi = 0;
    const int n = int(s.size()), m = int(toks.size());
    while (si < n) {
        // A star records where it stands and first tries matching nothing.
        if (ti < m && toks[ti].kind == LikeToken::Star) {
            starTi = ti++;
            starSi = si;
        } else if (ti < m && matchOne(toks[ti], s[si])) {
            ++ti;
            ++si;
        } else if (starTi >= 0) {
            ti = starTi + 1;
            si = ++starSi;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest, so '' LIKE '*' is true.
    while (ti < m && toks[ti].kind == LikeToken::Star)
        ++ti;
    return ti == m;
}

} // namespace vb
