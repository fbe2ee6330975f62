// Windows-1252 text and the CR LF text files the system reads and writes.
#include "vb/vb.h"
#include "vb/cp1252.h"

#include <QFile>
#include <QHash>

namespace vb {

namespace {

// 0x80..0x9F. The five bytes 1252 leaves undefined map to the C1 controls of the same value,
// so that every byte survives a read and a write.
const char16_t kHigh[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

const QHash<char32_t, char>& reverseHigh()
{
    static const QHash<char32_t, char> map = [] {
        QHash<char32_t, char> m;
        for (int i = 0; i < 32; ++i)
            m.insert(kHigh[i], char(0x80 + i));
        return m;
    }();
    return map;
}

// The byte of a code point 1252 has; 0 when it has none (U+0000 itself is byte 0 too).
char byteOf(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return char(cp);
    const auto& high = reverseHigh();
    const auto it = high.constFind(cp);
    return it != high.constEnd() ? it.value() : '\0';
}

// Letters without a decomposition to a base letter, and the Greek alphabet, each as the one
// Latin letter nearest to it.
const QHash<char32_t, char>& nearestLetters()
{
    static const QHash<char32_t, char> map = [] {
        QHash<char32_t, char> m;
        const std::pair<char32_t, char> pairs[] = {
            {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'}, {0x0138, 'k'}, {0x013F, 'L'},
            {0x0140, 'l'}, {0x0141, 'L'}, {0x0142, 'l'}, {0x0149, 'n'}, {0x014A, 'N'}, {0x014B, 'n'}, {0x0166, 'T'},
            {0x0167, 't'}, {0x0180, 'b'}, {0x0197, 'I'}, {0x01B5, 'Z'}, {0x01B6, 'z'}, {0x0218, 'S'}, {0x0219, 's'},
            {0x021A, 'T'}, {0x021B, 't'}, {0x0259, 'e'}, {0x018F, 'E'}, {0x2010, '-'}, {0x2011, '-'}, {0x2012, '-'},
            {0x2212, '-'}, {0x2032, '\''}, {0x2033, '"'}};
        for (const auto& [cp, c] : pairs)
            m.insert(cp, c);
        // Greek capitals from U+0391 and small letters from U+03B1; the capitals have no letter
        // at U+03A2, where the small letters have the final sigma.
        const char greek[] = "AVGDEZITIKLMNXOPRsSTYFXPO";
        for (int i = 0; i < 25; ++i) {
            if (i != 17)
                m.insert(char32_t(0x0391 + i), greek[i]);
            m.insert(char32_t(0x03B1 + i), char(QChar::toLower(char32_t(greek[i]))));
        }
        return m;
    }();
    return map;
}

// The nearest byte of a code point 1252 lacks: its base letter ("ż" is "z" and a dot above),
// or the letter of the table above; '?' when there is none.
char nearestByte(char32_t cp)
{
    const auto& letters = nearestLetters();
    if (const auto it = letters.constFind(cp); it != letters.constEnd())
        return it.value();
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D);
    const QList<uint> parts = decomposed.toUcs4();
    if (!parts.isEmpty() && parts.first() != cp) {
        const char32_t base = parts.first();
        if (const char b = byteOf(base); b != '\0' && base >= 0x20)
            return b;
        if (const auto it = letters.constFind(base); it != letters.constEnd())
            return it.value();
    }
    return '?';
}

bool dropped(char32_t cp, bool keepBreaks)
{
    if (keepBreaks && (cp == u'\r' || cp == u'\n' || cp == u'\t'))
        return false;
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || (cp >= 0xD800 && cp < 0xE000) || cp == 0xFFFE || cp == 0xFFFF;
}

QString withoutControls(const QString& s, bool keepBreaks)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
            continue;
        }
        const char16_t u = c.unicode();
        if (!keepBreaks && (u == u'\r' || u == u'\n' || u == u'\t' || u == 0x0B || u == 0x0C)) {
            // CR LF is one line break.
            if (u == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n')
                ++i;
            out += QLatin1Char(' ');
        } else if (!dropped(u, keepBreaks)) {
            out += c;
        }
    }
    return out;
}

} // namespace

QByteArray ToCp1252(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (const char32_t cp : s.toUcs4()) {
        const char b = byteOf(cp);
        out += (b != '\0' || cp == 0) ? b : '?';
    }
    return out;
}

QByteArray ToCp1252Nearest(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (const char32_t cp : s.toUcs4()) {
        const char b = byteOf(cp);
        out += (b != '\0' || cp == 0) ? b : nearestByte(cp);
    }
    return out;
}

QString OneLineText(const QString& s)
{
    return withoutControls(s, false);
}

QString PlainText(const QString& s)
{
    return withoutControls(s, true);
}

QString FromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = uchar(b);
        out += (u >= 0x80 && u < 0xA0) ? QChar(kHigh[u - 0x80]) : QChar(u);
    }
    return out;
}

bool WriteTextFile(const QString& path, const QString& text, bool append)
{
    QString crlf;
    crlf.reserve(text.size() + text.size() / 16);
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            crlf += u'\r';
        crlf += text[i];
    }
    QFile f(path);
    const QIODevice::OpenMode mode = append ? (QIODevice::WriteOnly | QIODevice::Append)
                                            : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!f.open(mode))
        return false;
    const QByteArray bytes = ToCp1252(crlf);
    return f.write(bytes) == bytes.size() && f.flush();
}

std::optional<QString> ReadTextFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = FromCp1252(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace vb
