// Reversible scrambling of short stored credentials (the user records). No key: two fixed pairs
// of character tables give two modes, and a random start makes each scrambling look different.
// The tables must never change: stored records can only be read back with the tables that wrote them.
#pragma once

#include <QString>

namespace core {

// The table for "S1", "E1", "S2" or "E2"; every other key gives a fifth table.
QString ScrambleTables(const QString& key);

// One character longer than text. Characters outside the mode's table pass through unchanged.
QString Scramble(const QString& text, int mode);

// One character shorter than text; "" for a text of at most one character.
QString Unscramble(const QString& text, int mode);

} // namespace core
