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

struct LookAlike {
    const char* name;
    QString (*make)(const QString& plain);
};

// An invisible character before or inside the key, its letters full-width, a no-break space inside.
inline const std::vector<LookAlike>& LookAlikes()
{
    static const std::vector<LookAlike> all = {
        {"a zero-width space", [](const QString& r) { return QChar(0x200b) + r; }},
        {"a right-to-left mark", [](const QString& r) { return QChar(0x200f) + r; }},
        {"a right-to-left override", [](const QString& r) { return r.left(1) + QChar(0x202e) + r.mid(1); }},
        {"full-width letters", [](const QString& r) { return FullWidth(r); }},
        {"a no-break space", [](const QString& r) { return r.left(1) + QChar(0xa0) + r.mid(1); }},
    };
    return all;
}

} // namespace testsupport
