// A shown message box takes no key for this long after it appears, no repeat of a held key and
// no release of a key whose press it did not take: a key typed on as a question comes up never
// answers it.
#pragma once

namespace ui {

inline constexpr int kBoxKeyGraceMs = 500;

// The key (a Qt::Key) whose press answered a box, as a key or as a button's shortcut (Alt and its
// letter): its release, and the repeats of it held down, are the box's too, and reach no window
// until it is let go. The real boxes say so themselves; a responder that stands for a box answered
// by a key says it too.
void HoldUntilReleased(int key);

// How long the boxes shown from now on take no key: kBoxKeyGraceMs unless set. Tests lengthen it so
// that keys sent as a box comes up fall inside it however slowly the machine runs; 0 or less brings
// the default back. Returns the previous value.
int SetBoxKeyGrace(int ms);

} // namespace ui
