// A shown message box takes no key for this long after it appears, no repeat of a held key and
// no release of a key whose press it did not take: a key typed on as a question comes up never
// answers it.
#pragma once

namespace ui {

inline constexpr int kBoxKeyGraceMs = 500;

} // namespace ui
