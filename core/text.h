// Small text routines shared by the whole program: cutting at delimiters, fixed-width padding,
// case rules, character translation, key filtering, the UK postcode shape, random letters.
// Positions count from 1 unless noted; comparisons are case-sensitive unless noted.
#pragma once

#include "vb/variant.h"

#include <QString>
#include <cstdint>

class QComboBox;

namespace core {

// Key code to keep, or 0 to drop it. Digits always pass; with numbersOnly also "-", "." and the
// control codes 8..13; without it every code from 8 up. Codes 0..7 are always dropped.
int16_t NumericKeyFilter(int16_t keyCode, bool numbersOnly);

QString DigitsOnly(const QString& text);

// The texts that begin with prefix, as a range of an index: from prefix up to (not including)
// PrefixEnd(prefix), the prefix followed by the highest character there is.
QString PrefixEnd(const QString& prefix);

// The value, or for Null the default (the Empty value when none is given).
vb::Variant VarOrDefault(const vb::Variant& value, const vb::Variant& def = vb::Variant());

QString TextBefore(const QString& text, const QString& search); // "" when absent or at the start
QString TextAfter(const QString& text, const QString& search); // "" when absent or at the end

// The n-th piece (from 1) of text cut at every delimiter; "" when n is out of range.
QString Token(const QString& text, int n, const QString& delimiter);

QString ProperCase(const QString& text);
// ProperCase of text written on at the end of out (the same letters, no copy of text made).
void AppendProperCase(QString& out, QStringView text);
// An address in title case with every UK postcode in it (outward and inward code, with or
// without the blank between) kept in capitals: "12 high st, nb1 2ab" gives "12 High St, NB1 2AB".
QString ProperCaseAddress(const QString& text);
// ProperCaseAddress of text written on at the end of out.
void AppendProperCaseAddress(QString& out, QStringView text);

// mode 0 lower, 1 upper, 2 toggle; the text unchanged for a bad position or mode.
QString SetCaseAt(const QString& text, int position, int mode);

// Each character found in fromChars becomes the character at the same place in toChars (cased
// like the replaced character), or is deleted when toChars is too short.
QString TranslateChars(const QString& text, const QString& fromChars, const QString& toChars = QString(),
                       bool ignoreCase = false);

bool IsUpperFirst(const QString& text);
bool IsLowerFirst(const QString& text);

// Fixed-width fields; a missing or empty pad means one space. A longer text loses its end
// (PadRight) or its start (PadLeft).
QString PadRight(const QString& text, int width, const QString& pad = QString());
QString PadLeft(const QString& text, int width, const QString& pad = QString());

// text n times (once for n <= 1); stops as soon as the result passes 2048 characters.
QString RepeatText(const QString& text, int n);

bool IsUkPostcode(const QString& text);

// Whether a key (a customer or supplier reference, a user name) holds a character that makes a
// look-alike of another key: a control or format character (a zero-width space, a direction
// mark), another character nothing shows, one a plainer character stands for (full-width
// letters, a no-break space, ligatures), or any other character but printable ASCII, the letters
// of the Latin, Greek and Cyrillic alphabets and the common punctuation and signs (a Hebrew
// accent, a tatweel, Arabic-Indic digits, the Ogham space mark). A server's case-blind compare
// passes over such characters or takes them for others where a file company's does not, so such
// a key is neither looked up nor stored.
bool HasLookAlikeCharacters(const QString& text);
// What the user is told of such a key: "<caption> may not hold invisible or full-width characters !"
QString LookAlikeRefusal(const QString& caption);

// Whether a spreadsheet would read the text as a formula: its first character other than a blank
// is one of = + - @.
bool ReadsAsFormula(const QString& text);

// The program-wide random generator: start-up seeds it once from the clock.
void Randomize();
void Randomize(uint32_t seed);
double Rnd(); // a fraction in [0, 1)

QString RandomAlphabet(); // A..Z once each, in random order
QString RandomString(int length); // characters of the 94-character set; "" for 0 or less

// The part before the first delimiter; text keeps what follows it (or becomes "" when absent).
QString PopToken(QString& text, const QString& delimiter);

QString Quote(const QString& text); // between double quotes

// first and second trimmed, joined by separator when both are non-empty (judged before trimming).
QString JoinNonEmpty(const QString& first, const QString& second, const QString& separator);

// The n-th field (from 0) of text split at delimiter (";" when missing or ""); "" past the last.
QString Field(const QString& text, int n, const QString& delimiter = QString());

// Every one of chars removed, then "L" lower-cases and "U" upper-cases.
QString StripChars(const QString& text, const QString& chars, const QString& caseLetter);

// Without "{", "}" and "@": a report field's bare name.
QString StripBraces(const QString& text);

// Index of the first entry whose text equals text (case ignored) or whose item data equals
// itemData; -1 when none.
int ComboIndexOf(const QComboBox* combo, const QString& text, int16_t itemData);

} // namespace core
