// Texts that look like a plain key and are not it, for tests of the boxes that name records.
#pragma once

#include <QChar>
#include <QString>

#include <vector>

namespace testsupport {

// The text in full-width letters and digits; spaces and other characters stay.
inline QString FullWidth(const QString& text)
{
    QString wide;
    for (const QChar c : text)
        wide += c.unicode() > 0x20 && c.unicode() < 0x7f ? QChar(c.unicode() - 0x20 + 0xff00) : c;
    return wide;
}

// The text's digits in the digits of another script (zero is that script's zero); a text without
// digits gets that script's one at its end.
inline QString OtherDigits(const QString& text, char16_t zero)
{
    QString out;
    bool any = false;
    for (const QChar c : text) {
        any = any || (c >= u'0' && c <= u'9');
        out += c >= u'0' && c <= u'9' ? QChar(char16_t(zero + (c.unicode() - u'0'))) : c;
    }
    return any ? out : out + QChar(char16_t(zero + 1));
}

// The text's first blank as another blank; with none, that blank after its first character.
inline QString OtherBlank(const QString& text, char16_t blank)
{
    const qsizetype at = text.indexOf(QLatin1Char(' '));
    return at >= 0 ? text.left(at) + QChar(blank) + text.mid(at + 1) : text.left(1) + QChar(blank) + text.mid(1);
}

// The text with c after its first n characters.
inline QString Inside(const QString& text, qsizetype n, char32_t c)
{
    return text.left(n) + QString::fromUcs4(&c, 1) + text.mid(n);
}

struct LookAlike {
    const char* name;
    QString (*make)(const QString& plain);
};

// Characters a server's case-blind compare passes over or takes for plainer ones, where a file
// company's compare does not; typed into boxes and put to both backends alike.
inline const LookAlike kArabicIndicDigits{"Arabic-Indic digits", [](const QString& r) { return OtherDigits(r, 0x0660); }};
inline const LookAlike kTatweelInside{"a tatweel inside", [](const QString& r) { return Inside(r, 1, 0x0640); }};
inline const LookAlike kHebrewAccentInside{"a Hebrew accent inside", [](const QString& r) { return Inside(r, 2, 0x0591); }};
inline const LookAlike kOghamSpaceMark{"the Ogham space mark for a blank", [](const QString& r) { return OtherBlank(r, 0x1680); }};

// An invisible character before or inside the key, its letters full-width, a no-break space
// inside, and characters a server's case-blind compare passes over or takes for plainer ones
// where a file company's compare does not: digits of another script, a tatweel, a Hebrew accent,
// the Ogham space mark. All of them can be typed into a box, one key at a time.
inline const std::vector<LookAlike>& LookAlikes()
{
    static const std::vector<LookAlike> all = {
        {"a zero-width space", [](const QString& r) { return QChar(0x200b) + r; }},
        {"a right-to-left mark", [](const QString& r) { return QChar(0x200f) + r; }},
        {"a right-to-left override", [](const QString& r) { return r.left(1) + QChar(0x202e) + r.mid(1); }},
        {"full-width letters", [](const QString& r) { return FullWidth(r); }},
        {"a no-break space", [](const QString& r) { return r.left(1) + QChar(0xa0) + r.mid(1); }},
        kArabicIndicDigits,
        kTatweelInside,
        kHebrewAccentInside,
        kOghamSpaceMark,
    };
    return all;
}

// One character of each kind that a server's case-blind compare passes over or takes for a
// plainer one, where a file company's compare sees it as it is: asked of the server for every
// character there is. A plain key with a blank and digits is found by each of them there.
inline const std::vector<LookAlike>& ServerLookAlikes()
{
    static const std::vector<LookAlike> all = {
        kArabicIndicDigits,
        {"Devanagari digits", [](const QString& r) { return OtherDigits(r, 0x0966); }},
        kTatweelInside,
        kHebrewAccentInside,
        {"an enclosing Cyrillic sign inside", [](const QString& r) { return Inside(r, 2, 0x0489); }},
        {"a Tibetan sign inside", [](const QString& r) { return Inside(r, 2, 0x0f3e); }},
        {"an NKo mark inside", [](const QString& r) { return Inside(r, 2, 0x07fa); }},
        {"a Mongolian nirugu inside", [](const QString& r) { return Inside(r, 2, 0x180a); }},
        {"an Arabic tail fragment inside", [](const QString& r) { return Inside(r, 2, 0xfe73); }},
        {"a musical stem inside", [](const QString& r) { return Inside(r, 2, 0x1d165); }},
        kOghamSpaceMark,
        {"negative squared letters",
         [](const QString& r) {
             QString out;
             for (const QChar c : r) {
                 const char32_t squared = 0x1f170 + (c.toUpper().unicode() - u'A');
                 out += c.isLetter() && c.unicode() < 0x80 ? QString::fromUcs4(&squared, 1) : QString(c);
             }
             return out;
         }},
    };
    return all;
}

} // namespace testsupport
