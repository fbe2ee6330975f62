// Texts of a given length for tests of values longer than their room.
#pragma once

#include <QString>

namespace testsupport {

// A text of exactly size characters made of seed and spaces, the last one no space: the longest
// value a column of that size holds.
inline QString Sized(const QString& seed, int size)
{
    QString t;
    while (t.size() < size)
        t += seed + QLatin1Char(' ');
    t.truncate(size);
    if (t.endsWith(QLatin1Char(' ')))
        t[size - 1] = QLatin1Char('x');
    return t;
}

} // namespace testsupport
