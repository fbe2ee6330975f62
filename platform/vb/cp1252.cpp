// Windows-1252 text and the CR LF text files the system reads and writes.
#include "vb/vb.h"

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

} // namespace

QByteArray ToCp1252(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    const auto& high = reverseHigh();
    for (const char32_t cp : s.toUcs4()) {
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
            out += char(cp);
        else if (const auto it = high.constFind(cp); it != high.constEnd())
            out += it.value();
        else
            out += '?';
    }
    return out;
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
