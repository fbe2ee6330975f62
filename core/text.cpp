/*
 * Implements the text routines of core/text.h on QString, most of them as single passes over the
 * characters. The letter and digit tests here are ASCII-only, so accented letters count as neither
 * capital nor small in IsUpperFirst, SetCaseAt and TranslateChars. AppendProperCase does the
 * casing that AppendProperCaseAddress builds on before it capitalises postcodes. PadRight and
 * PadLeft fall back on RepeatText for long or multi-character pads. Rnd, pick, RandomAlphabet and
 * RandomString all draw from one shared generator, which gives a fixed sequence until Randomize
 * seeds it.
 */
#include "core/text.h"

#include "vb/vb.h"

#include <QComboBox>
#include <QRegularExpression>
#include <array>
#include <chrono>
#include <random>

namespace core {

namespace {

// ASCII ranges only, unlike QChar::isUpper: 'É' is not a capital here.
bool isCapital(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }
bool isSmall(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The characters after which the next letter is capitalised. Digits are in the set, so "3rd"
// becomes "3Rd". The apostrophe is not, so "o'neil" becomes "O'neil".
const QString& properCaseBreaks()
{
    static const QString breaks = QStringLiteral(" 0123456789!\u00A3$%^&*()_-+={}[]:@;~#,./<>?\\|\t");
    return breaks;
}

// 26 capitals, 26 small letters, the digits with a second 0, and 31 punctuation characters.
const QString& randomStringSet()
{
    // '0' appears twice, so pick draws it with a chance of 2 in 94 and every other character with
    // a chance of 1 in 94.
    static const QString set = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        "abcdefghijklmnopqrstuvwxyz"
        "01234567890"
        "!#$%&'()*+,-./:;<=>?@[]^_`{|}~\u00A3");
    return set;
}

// A function-local static, so every caller draws from one stream. Seeded with 5489, it repeats the
// same sequence on every run until Randomize is called.
std::mt19937& generator()
{
    static std::mt19937 g(5489u);
    return g;
}

} // namespace

// With numbersOnly set, 'A' (65) passes no test and becomes 0, while Tab (9) passes the <= 13
// test. Code 8 and up reach that test only because the < 8 test ran first.
int16_t NumericKeyFilter(int16_t keyCode, bool numbersOnly)
{
    if (keyCode >= '0' && keyCode <= '9')
        return keyCode;
    if (keyCode < 8)
        return 0;
    if (!numbersOnly)
        return keyCode;
    if (keyCode == '-' || keyCode == '.' || keyCode <= 13)
        return keyCode;
    return 0;
}

QString PrefixEnd(const QString& prefix)
{
    // U+10FFFF goes in as its two UTF-16 units, because fromUcs4 is given a length of 1 code
    // point.
    return prefix + QString::fromUcs4(U"\U0010FFFF", 1);
}

QString DigitsOnly(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (isDigit(c))
            out += c;
    return out;
}

vb::Variant VarOrDefault(const vb::Variant& value, const vb::Variant& def)
{
    return value.isNull() ? def : value;
}

QString TextBefore(const QString& text, const QString& search)
{
    const qsizetype pos = text.indexOf(search);
    // A match at position 0 also gives the empty text: ("ab-c", "-") gives "ab", but ("-c", "-")
    // gives "".
    if (pos <= 0)
        return QString();
    return text.left(pos);
}

QString TextAfter(const QString& text, const QString& search)
{
    // An empty search matches at 0, so the whole text comes back. ("a-b", "-") gives "b".
    const qsizetype pos = text.indexOf(search);
    if (pos < 0)
        return QString();
    return text.mid(pos + search.length());
}

QString Token(const QString& text, int n, const QString& delimiter)
{
    if (n < 1)
        return QString();
    // Empty pieces are kept, so ("a,,b", 2, ",") gives "" and ("a,,b", 3, ",") gives "b".
    const QStringList pieces = text.split(delimiter, Qt::KeepEmptyParts);
    if (n > pieces.size())
        return QString();
    return pieces.at(n - 1);
}

void AppendProperCase(QString& out, QStringView text)
{
    // Reports case thousands of names and addresses a run: plain ASCII (most of them) is cased
    // and its breaks found by table, anything else as Unicode has it.
    static const std::array<bool, 128> asciiBreak = [] {
        // Built once from the break set, taking only its ASCII members. '£' falls to the string
        // lookup.
        std::array<bool, 128> t{};
        for (QChar c : properCaseBreaks())
            if (c.unicode() < 128)
                t[c.unicode()] = true;
        return t;
    }();
    const QString& breaks = properCaseBreaks();
    const qsizetype at = out.size();
    // The space is made before writing through data(). Each appended position is then overwritten
    // exactly once, and the earlier content of out is left alone.
    out.resize(at + text.size());
    const QChar* in = text.data();
    QChar* to = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character before is read from the source text, not from out. The first character
        // counts as following a space even when out already holds text.
        const char16_t before = i == 0 ? u' ' : in[i - 1].unicode();
        const bool first = before < 128 ? asciiBreak[before] : breaks.contains(QChar(before));
        const char16_t c = in[i].unicode();
        // Non-ASCII characters go through QChar's one-to-one case mapping, so the length always
        // matches the size reserved above.
        if (c >= 128)
            to[i] = first ? in[i].toUpper() : in[i].toLower();
        else if (first && c >= u'a' && c <= u'z')
            to[i] = QChar(char16_t(c - 32));
        else if (!first && c >= u'A' && c <= u'Z')
            to[i] = QChar(char16_t(c + 32));
        else
            to[i] = in[i];
    }
}

QString ProperCase(const QString& text)
{
    // An empty text is returned as it came.
    if (text.isEmpty())
        return text;
    QString out;
    AppendProperCase(out, text);
    return out;
}

void AppendProperCaseAddress(QString& out, QStringView text)
{
    // One per thread: reports make their texts on several threads at once.
    thread_local const QRegularExpression postcode(QStringLiteral("\\b[A-Za-z]{1,2}[0-9][A-Za-z0-9]? ?[0-9][A-Za-z]{2}\\b"));
    const qsizetype at = out.size();
    AppendProperCase(out, text);
    // Every postcode has a letter just before a digit: most addresses have none and need no search.
    const auto letterThenDigit = [&] {
        // The loop starts at at + 1 so that i - 1 never reaches text that was in out before this
        // call.
        for (qsizetype i = at + 1; i < out.size(); ++i)
            if (isDigit(out.at(i)) && (isCapital(out.at(i - 1)) || (out.at(i - 1) >= u'a' && out.at(i - 1) <= u'z')))
                return true;
        return false;
    };
    if (!letterThenDigit())
        return;
    // Works on a copy of the appended part, so match positions count from its start. Each
    // replacement has the same length as the match, so the positions of later matches stay valid.
    // "nb1 2ab" was cased to "Nb1 2Ab" and now becomes "NB1 2AB".
    QString cased = out.mid(at);
    for (auto it = postcode.globalMatch(cased); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        cased.replace(m.capturedStart(), m.capturedLength(), m.captured().toUpper());
    }
    out.truncate(at);
    out += cased;
}

QString ProperCaseAddress(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out;
    AppendProperCaseAddress(out, text);
    return out;
}

QString SetCaseAt(const QString& text, int position, int mode)
{
    // Position counts from 1. Zero, a negative position or a position past the end returns the
    // text unchanged.
    if (text.isEmpty() || position < 1 || position > text.size())
        return text;
    QString out = text;
    const QChar c = text.at(position - 1);
    switch (mode) {
    case 0:
        out[position - 1] = c.toLower();
        break;
    case 1:
        out[position - 1] = c.toUpper();
        break;
    case 2:
        // The toggle judges by the ASCII capital test. 'É' is therefore upper-cased, which leaves
        // it as it is, and 'é' becomes 'É'.
        out[position - 1] = isCapital(c) ? c.toLower() : c.toUpper();
        break;
    default:
        break;
    }
    return out;
}

QString TranslateChars(const QString& text, const QString& fromChars, const QString& toChars, bool ignoreCase)
{
    const QString from = ignoreCase ? fromChars.toUpper() : fromChars;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // With ignoreCase set, upper-case forms are compared, so ("Abc", "ab", "xy", true) gives
        // "Xyc". Without it, 'A' is not found and stays as it is.
        const qsizetype pos = from.indexOf(ignoreCase ? c.toUpper() : c);
        if (pos < 0) {
            out += c;
        } else if (pos < toChars.size()) {
            const QChar r = toChars.at(pos);
            // The replacement takes the case of the replaced character, not the case it has in
            // toChars: ("a", "a", "Z") gives "z".
            out += isCapital(c) ? r.toUpper() : r.toLower();
        }
        // else: no partner, the character is dropped
    }
    return out;
}

bool IsUpperFirst(const QString& text)
{
    return !text.isEmpty() && isCapital(text.front());
}

bool IsLowerFirst(const QString& text)
{
    return !text.isEmpty() && isSmall(text.front());
}

QString PadRight(const QString& text, int width, const QString& pad)
{
    if (width <= 0)
        return QString();
    if (pad.size() <= 1 && width <= 2048) // one pad character: no repeated text to build
        return text.size() >= width ? text.left(width) : text + QString(width - text.size(), pad.isEmpty() ? u' ' : pad[0]);
    const QString p = pad.isEmpty() ? QStringLiteral(" ") : pad;
    // The pad is repeated width times and then cut: ("ab", 5, "xy") gives "ab" + "xyxyxyxyxy", cut
    // to "abxyx".
    return (text + RepeatText(p, width)).left(width);
}

QString PadLeft(const QString& text, int width, const QString& pad)
{
    if (width <= 0)
        return QString();
    if (pad.size() <= 1 && width <= 2048)
        return text.size() >= width ? text.right(width) : QString(width - text.size(), pad.isEmpty() ? u' ' : pad[0]) + text;
    const QString p = pad.isEmpty() ? QStringLiteral(" ") : pad;
    // The cut keeps the right end: ("ab", 5, "xy") gives the last five of "xyxyxyxyxyab", which is
    // "yxyab".
    return (RepeatText(p, width) + text).right(width);
}

QString RepeatText(const QString& text, int n)
{
    QString out = text;
    if (text.isEmpty())
        return out;
    for (int i = 2; i <= n; ++i) {
        // The size is checked before each append, so the result can pass 2048 by up to one copy. A
        // 2000-character text with n = 5 stops after two copies, at 4000 characters.
        if (out.size() > 2048)
            break;
        out += text;
    }
    return out;
}

bool ReadsAsFormula(const QString& text)
{
    // Only plain spaces are skipped; a tab counts as the first character. An all-space or empty
    // text gives false.
    for (const QChar c : text)
        if (c != QLatin1Char(' '))
            return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@');
    return false;
}

namespace {

// Whether a key may hold c: printable ASCII, the letters of the Latin, Greek and Cyrillic
// alphabets (their old and phonetic letters left out), and the punctuation and signs of Latin-1,
// of General Punctuation and the currency signs. A server's case-blind compare passes over, or
// takes for a plainer one, nearly every other character where a file company's compare sees it
// as it is: marks (Hebrew accents), a tatweel, digits of other scripts, blanks other than the
// space, enclosed letters, final forms, kana of either kind, Thai vowels before their consonant.
// Two keys made of these are the same key on a server only where they differ in letter case.
bool keyCharacter(char32_t c)
{
    // Refuses the control codes 0x00..0x1F and DEL, and takes every other ASCII code.
    if (c < 0x80)
        return c >= 0x20 && c != 0x7F;
    const auto in = [c](char32_t first, char32_t last) { return c >= first && c <= last; };
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Other:
        // These are the Latin-1 Supplement and Latin Extended-A and -B blocks, the Greek and
        // Cyrillic blocks up to Cyrillic Supplement, and Latin Extended Additional and Greek
        // Extended.
        return in(0x00C0, 0x024F) || in(0x0370, 0x052F) || in(0x1E00, 0x1FFF);
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        // U+00A0 lies in this range but is a space separator, so the default case refuses it
        // before this range is ever checked.
        return in(0x00A0, 0x00FF) || in(0x2010, 0x205F) || in(0x20A0, 0x20CF);
    default: // marks, numbers, blanks, modifier letters, controls, formats, the unassigned
        return false;
    }
}

} // namespace

bool HasLookAlikeCharacters(const QString& text)
{
    // A plainer character stands for it, or the text is not in its composed form.
    if (text.normalized(QString::NormalizationForm_KC) != text)
        return true;
    for (const char32_t c : text.toUcs4())
        if (!keyCharacter(c))
            return true;
    return false;
}

QString LookAlikeRefusal(const QString& caption)
{
    return QStringLiteral("%1 may not hold invisible or full-width characters !").arg(caption);
}

bool IsUkPostcode(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QString upper = text.toUpper();
    const QString trimmed = vb::Trim(upper);
    if (trimmed.size() <= 4)
        return false;
    static const QString badEnd = QStringLiteral("CIKMOV");
    // The trimmed text must be longer than four characters, and neither of its last two characters
    // may be one of C, I, K, M, O or V.
    if (badEnd.contains(trimmed.at(trimmed.size() - 1)) || badEnd.contains(trimmed.at(trimmed.size() - 2)))
        return false;

    QString pattern;
    bool spaceSeen = false;
    // The pattern is built from the untrimmed upper-case text. Only the first blank maps to S, and
    // later blanks and characters other than ASCII letters and digits add nothing. "SW1A 1AA"
    // gives AANASNAA.
    for (QChar c : upper) {
        if (isDigit(c)) {
            pattern += QLatin1Char('N');
        } else if (isCapital(c)) {
            pattern += QLatin1Char('A');
        } else if (c == QLatin1Char(' ') && !spaceSeen) {
            pattern += QLatin1Char('S');
            spaceSeen = true;
        }
    }
    static const QStringList shapes = {
        QStringLiteral("ANSNAA"),
        QStringLiteral("ANNSNAA"),
        QStringLiteral("AANSNAA"),
        QStringLiteral("AANNSNAA"),
        QStringLiteral("ANASNAA"),
        QStringLiteral("AANASNAA"),
    };
    return shapes.contains(pattern);
}

void Randomize()
{
    // The 64-bit tick count is folded to 32 bits by xor-ing its two halves.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    Randomize(static_cast<uint32_t>(now ^ (now >> 32)));
}

void Randomize(uint32_t seed)
{
    generator().seed(seed);
}

double Rnd()
{
    // A new distribution object is made on each call, but the shared generator keeps its position
    // between calls.
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator());
}

namespace {
// A whole number from 0 to count - 1, as the BASIC Int(Rnd * count).
int pick(int count)
{
    const int i = static_cast<int>(Rnd() * count);
    // Clamps the result in case Rnd() * count rounds up to count.
    return i < count ? i : count - 1;
}
} // namespace

QString RandomAlphabet()
{
    QString remaining = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString out;
    while (out.size() < 26) {
        // Each letter drawn is removed from remaining, so the 26 draws give every letter exactly
        // once.
        const int i = pick(static_cast<int>(remaining.size()));
        out += remaining.at(i);
        remaining.remove(i, 1);
    }
    return out;
}

QString RandomString(int length)
{
    const QString& set = randomStringSet();
    QString out;
    // For a length of 0 or less the loop never runs and "" is returned.
    while (out.size() < length)
        out += set.at(pick(static_cast<int>(set.size())));
    return out;
}

QString PopToken(QString& text, const QString& delimiter)
{
    // An empty delimiter counts as not found: the whole text is returned and text is cleared.
    // ("a;b;c", ";") returns "a" and leaves "b;c".
    const qsizetype pos = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    if (pos < 0) {
        QString all = text;
        text.clear();
        return all;
    }
    const QString head = text.left(pos);
    text = text.mid(pos + delimiter.size());
    return head;
}

QString Quote(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString JoinNonEmpty(const QString& first, const QString& second, const QString& separator)
{
    // Emptiness is judged before trimming, so ("a", " ", "-") gives "a-".
    if (!first.isEmpty() && !second.isEmpty())
        return vb::Trim(first) + separator + vb::Trim(second);
    if (!first.isEmpty())
        return vb::Trim(first);
    return vb::Trim(second);
}

QString Field(const QString& text, int n, const QString& delimiter)
{
    if (n < 0)
        return QString();
    const QString d = delimiter.isEmpty() ? QStringLiteral(";") : delimiter;
    const QStringList fields = text.split(d, Qt::KeepEmptyParts);
    // Fields count from 0 and empty fields are kept: ("a;;b", 1) gives "".
    return n < fields.size() ? fields.at(n) : QString();
}

QString StripChars(const QString& text, const QString& chars, const QString& caseLetter)
{
    QString out;
    for (QChar c : text)
        if (!chars.contains(c))
            out += c;
    // Only an exact upper-case "L" or "U" changes case; "l" leaves the case as it is.
    if (caseLetter == QLatin1String("L"))
        return out.toLower();
    if (caseLetter == QLatin1String("U"))
        return out.toUpper();
    return out;
}

QString StripBraces(const QString& text)
{
    return StripChars(text, QStringLiteral("{}@"), QString());
}

int ComboIndexOf(const QComboBox* combo, const QString& text, int16_t itemData)
{
    if (!combo)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        // Both tests run on each entry in turn, so an earlier entry that matches by data wins over
        // a later one that matches by text. Item data that is not a number reads as 0 and so
        // matches an itemData of 0.
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
        if (combo->itemData(i).toInt() == itemData)
            return i;
    }
    return -1;
}

} // namespace core
