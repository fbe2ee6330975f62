// Windows-1252 for printed text.
#pragma once

#include <QByteArray>
#include <QString>

namespace vb {

// As ToCp1252, for printed text: a letter 1252 lacks as the nearest letter it has, one byte for
// one letter ("Ł" as "L", "ż" as "z", "Σ" as "S"), so fixed columns stay in place; '?' only
// where there is no such letter.
QByteArray ToCp1252Nearest(const QString& s);

} // namespace vb
