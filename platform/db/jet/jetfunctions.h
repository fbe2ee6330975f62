// Jet's built-in functions as SQLite functions. The translator calls them by these names:
// Jet function Foo(...) becomes jet_foo(...) (lower case); Date() -> jet_date(), Now() -> jet_now(),
// "a LIKE b" -> jet_like(a, b), IIf -> jet_iif, and so on. Aggregates SUM/COUNT/AVG/MIN/MAX stay
// SQLite's own; First/Last become jet_first/jet_last.
#pragma once

#include <QString>

struct sqlite3;

namespace db {

// Registers: jet_cdate, jet_iif, jet_left, jet_mid, jet_right, jet_len, jet_instr (case-insensitive),
// jet_ucase, jet_lcase, jet_trim, jet_ltrim, jet_rtrim, jet_val, jet_round (half to even), jet_datediff,
// jet_dateadd, jet_date, jet_now, jet_year, jet_month, jet_day, jet_nz, jet_cstr, jet_clng, jet_cint,
// jet_cdbl, jet_format, jet_like, jet_isnull, jet_abs, jet_int, jet_fix, jet_space, jet_str,
// jet_datevalue, jet_weekday, jet_first, jet_last, jet_sgn, jet_chr, jet_asc, jet_replace, jet_strcomp,
// and the aggregate jet_onerow (a subquery's value; a second row is Jet's "At most one record can be
// returned by this subquery." error).
// Dates are REAL serials (days since 1899-12-30); text arguments that are dates are read day-first.
// Null and an empty text give Null; any other text that is not a date is Jet's error "Data type
// mismatch in criteria expression.".
void RegisterJetFunctions(sqlite3* db);

// A stored text column read as a date: what the translator emits for CDate(column) and for a text
// column compared with a date. It reads as jet_cdate does except that a text without a year is
// Null, not a day of the current year.
inline constexpr const char* kTextDateFunction = "jet_textdate";

// The key of a date index on a text column (CREATE INDEX ... (CDate(column))), written with
// SQLite's own functions only, so that any SQLite tool can check and change the file: a
// "dd/MM/yyyy" text that is a real day gives its date serial (as kTextDateFunction does), Null
// and a blank text give Null, and any other text gives itself, trimmed. Numbers sort before
// texts, so a range of dates on the key reads only days, and the other texts (read through
// kTextDateFunction) are the key's range from ''.
QString TextDateKey(const QString& column);

} // namespace db
