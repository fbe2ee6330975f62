// Jet's built-in functions on SQLite, with Jet's Null rules and the BASIC runtime's semantics.
#include "db/jet/jetfunctions.h"

#include "vb/vb.h"

#include <sqlite3.h>

#include <cmath>

namespace db {

namespace {

using vb::Variant;
using vb::VarType;

// Turns an SQLite argument into a Variant of the matching kind: blobs are decoded as CP1252 text,
// and text is read as UTF-8 using its byte length.
Variant arg(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return Variant::null();
    case SQLITE_INTEGER:
        return Variant(int64_t(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_value_double(v));
    case SQLITE_BLOB:
        return Variant(vb::FromCp1252(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)),
                                                 sqlite3_value_bytes(v))));
    default:
        return Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                         sqlite3_value_bytes(v)));
    }
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is freed when the
// function returns.
void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Message set for a non-blank text that cannot be read as a date; callers stop once it is set so
// no later result replaces it.
const char* const kTypeMismatch = "Data type mismatch in criteria expression.";

// A value as a date serial: numbers are serials already, texts are read day first. Null and an
// empty text give nothing (a text date column holds "" for "no date", and the statements that
// compare or sort such columns rely on that); any other text that is not a date is an error,
// set on ctx, and failed is set.
std::optional<double> dateOf(sqlite3_context* ctx, sqlite3_value* v, bool& failed)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        const QString s = arg(v).toString();
        // A date parse comes first, then a numeric text such as "45000" is taken as a serial; only
        // a non-blank text that is neither is an error.
        if (auto d = vb::ParseDate(s))
            return d;
        if (vb::IsNumeric(s))
            return Variant(s).toDouble();
        if (!vb::Trim(s).isEmpty()) {
            failed = true;
            sqlite3_result_error(ctx, kTypeMismatch, -1);
        }
        return std::nullopt;
    }
    }
}

// A value as a number; texts that are not numbers give nothing.
std::optional<double> numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_NULL:
        return std::nullopt;
    default: {
        const Variant t = arg(v);
        if (!vb::IsNumeric(t.toString()))
            return std::nullopt;
        return t.toDouble();
    }
    }
}

QString textOf(sqlite3_value* v) { return arg(v).toString(); }

// Jet's condition test: Null is false, numbers are true when non-zero, and texts go through
// Variant's boolean conversion.
bool truth(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(v) != 0.0;
    default:
        return arg(v).toBool();
    }
}

// ---- the functions ----

void fnCDate(sqlite3_context* ctx, int, sqlite3_value** a)
{
    bool failed = false;
    const auto d = dateOf(ctx, a[0], failed);
    if (failed)
        return;
    if (d)
        sqlite3_result_double(ctx, *d);
    else
        sqlite3_result_null(ctx);
}

// CDate written in a statement: a blank text is no date, as in Jet ("Data type mismatch"); the
// dates the translator reads out of text columns stay lenient (fnCDate).
void fnCDateCall(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // Only a blank text is refused here; Null and every other value follow fnCDate, so CDate(Null)
    // stays Null.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT && vb::Trim(arg(a[0]).toString()).isEmpty())
        return sqlite3_result_error(ctx, kTypeMismatch, -1);
    fnCDate(ctx, 1, a);
}

// "dd/MM/yyyy", as the system writes its dates, read without the general parser: the date index
// reads every row's text on each insert and update.
std::optional<double> plainDate(sqlite3_value* v)
{
    // Exactly ten bytes with '/' at positions 2 and 5 and digits elsewhere; "05/03/2024" fills n
    // with 0,5,0,3,2,0,2,4 and gives year 2024, month 3, day 5.
    if (sqlite3_value_bytes(v) != 10)
        return std::nullopt;
    const unsigned char* t = sqlite3_value_text(v);
    int n[8];
    for (int i = 0, k = 0; i < 10; ++i) {
        if (i == 2 || i == 5) {
            if (t[i] != '/')
                return std::nullopt;
        } else if (t[i] >= '0' && t[i] <= '9') {
            n[k++] = t[i] - '0';
        } else {
            return std::nullopt;
        }
    }
    const QDate d(n[4] * 1000 + n[5] * 100 + n[6] * 10 + n[7], n[2] * 10 + n[3], n[0] * 10 + n[1]);
    // QDate rejects days such as 31/02; years below 100 are left to the general path, matching the
    // '00' test in TextDateKey.
    if (!d.isValid() || d.year() < 100)
        return std::nullopt;
    return vb::DateToSerial(d);
}

void fnTextDate(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // Only texts can take the fast path; numbers and Null fall through to fnCDate.
    if (sqlite3_value_type(a[0]) == SQLITE_TEXT) {
        if (const auto d = plainDate(a[0]))
            return sqlite3_result_double(ctx, *d);
        bool yearFromClock = false;
        // A text the parser could read only by taking the year from the clock, such as a day and
        // month alone, gives Null instead of a day of the current year.
        if (const auto d = vb::ParseDate(arg(a[0]).toString(), &yearFromClock); d && yearFromClock)
            return sqlite3_result_null(ctx);
    }
    // Everything else reads as fnCDate does, including its mismatch error for other non-dates.
    fnCDate(ctx, 1, a);
}

} // namespace

QString TextDateKey(const QString& c)
{
    // Rearranges dd/MM/yyyy into yyyy-MM-dd so julianday can read it; 2415018.5 is the julian day
    // of 1899-12-30, so "31/12/1899" gives 2415019.5 - 2415018.5 = 1.
    const QString iso = QStringLiteral("substr(%1, 7, 4) || '-' || substr(%1, 4, 2) || '-' || substr(%1, 1, 2)").arg(c);
    // The day back from its julian number is the text only for a real day: SQLite reads 31/02 as
    // 2 March (and strftime of the text gives 31/02 back).
    return QStringLiteral("(CASE WHEN %1 GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]' AND substr(%1, 7, 2) <> '00' "
                          "AND strftime('%d/%m/%Y', julianday(%2)) = %1 THEN julianday(%2) - 2415018.5 ELSE nullif(trim(%1), '') END)")
        .arg(c, iso);
}

namespace {

// Reads like CDate, but the serial goes through a QDate and back, so any time of day is dropped
// and only the day is kept.
void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** a)
{
    bool failed = false;
    const auto d = dateOf(ctx, a[0], failed);
    if (failed)
        return;
    if (d)
        sqlite3_result_double(ctx, vb::DateToSerial(vb::SerialToDate(*d)));
    else
        sqlite3_result_null(ctx);
}

void fnIIf(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // The chosen argument is returned as it stands, type included; SQLite has already evaluated
    // all three arguments before the call.
    sqlite3_result_value(ctx, truth(a[0]) ? a[1] : a[2]);
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(ctx);
    // Null in either argument gives Null; the count is read as a long and narrowed to int.
    resultText(ctx, vb::Left(textOf(a[0]), int(arg(a[1]).toLong())));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Right(textOf(a[0]), int(arg(a[1]).toLong())));
}

void fnMid(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    // A Null in any given argument, length included, gives Null; with no length given, -1 is
    // passed to vb::Mid.
    for (int i = 0; i < n; ++i)
        if (isNull(a[i]))
            return sqlite3_result_null(ctx);
    resultText(ctx, vb::Mid(textOf(a[0]), int(arg(a[1]).toLong()), n > 2 ? int(arg(a[2]).toLong()) : -1));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, textOf(a[0]).size());
}

void fnInStr(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    // InStr(s, find) or InStr(start, s, find[, compare]); always without case, as Jet compares.
    int start = 1;
    sqlite3_value* s = a[0];
    sqlite3_value* f = a[1];
    // With three or more arguments the first is the start position, and the text and the search
    // text each shift one place along.
    if (n >= 3) {
        if (isNull(a[0]))
            return sqlite3_result_null(ctx);
        start = int(arg(a[0]).toLong());
        s = a[1];
        f = a[2];
    }
    if (isNull(s) || isNull(f))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vb::InStr(textOf(s), textOf(f), start, true));
}

// One template serves UCase, LCase, Trim, LTrim and RTrim: Null passes through, anything else is
// turned to text and given to F.
template <QString (*F)(const QString&)>
void fnText1(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, F(textOf(a[0])));
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    const int t = sqlite3_value_type(a[0]);
    // Numbers are returned as doubles at once; only texts go through vb::Val.
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return sqlite3_result_double(ctx, sqlite3_value_double(a[0]));
    sqlite3_result_double(ctx, vb::Val(textOf(a[0])));
}

void fnRound(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    if (isNull(a[0]) || (n > 1 && isNull(a[1])))
        return sqlite3_result_null(ctx);
    // Whole numbers come back unchanged whatever the digit count; a text that is not numeric gives
    // Null rather than an error.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    const auto v = numberOf(a[0]);
    if (!v)
        return sqlite3_result_null(ctx);
    const int digits = n > 1 ? int(arg(a[1]).toLong()) : 0;
    sqlite3_result_double(ctx, vb::Round(*v, digits));
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    bool failed = false;
    const auto d1 = dateOf(ctx, a[1], failed);
    // The second date is read only when the first did not fail, so at most one error is set on
    // ctx.
    const auto d2 = failed ? std::nullopt : dateOf(ctx, a[2], failed);
    if (failed)
        return;
    if (!d1 || !d2)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, vb::DateDiff(textOf(a[0]), *d1, *d2));
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    // The count may be a numeric text; a non-numeric one gives Null, as a Null date does.
    const auto n = numberOf(a[1]);
    bool failed = false;
    const auto d = dateOf(ctx, a[2], failed);
    if (failed)
        return;
    if (!n || !d)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, vb::DateAdd(textOf(a[0]), *n, *d));
}

// Reads the clock on each call, so it is registered without SQLITE_DETERMINISTIC, as fnNow is.
void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, vb::Today());
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, vb::Now());
}

// Part picks the field returned: 0 year, 1 month, 2 day.
template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** a)
{
    bool failed = false;
    const auto d = dateOf(ctx, a[0], failed);
    if (failed)
        return;
    if (!d)
        return sqlite3_result_null(ctx);
    const QDate date = vb::SerialToDate(*d);
    sqlite3_result_int(ctx, Part == 0 ? date.year() : Part == 1 ? date.month()
                                                                : date.day());
}

void fnWeekday(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    bool failed = false;
    const auto d = dateOf(ctx, a[0], failed);
    if (failed)
        return;
    if (!d)
        return sqlite3_result_null(ctx);
    int wd = vb::Weekday(*d);
    if (n > 1 && !isNull(a[1])) {
        // Weekday(d, firstDay): 1 is the given first day of the week.
        const int first = int(arg(a[1]).toLong());
        // Renumbers so the given first day is 1: with wd 3 and first 2, ((3 - 2 + 7) % 7) + 1 = 2;
        // a first day outside 1..7 leaves wd as vb::Weekday gave it.
        if (first >= 1 && first <= 7)
            wd = ((wd - first + 7) % 7) + 1;
    }
    sqlite3_result_int(ctx, wd);
}

void fnNz(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    if (!isNull(a[0]))
        return sqlite3_result_value(ctx, a[0]);
    // With no replacement argument, Null becomes an empty text.
    if (n > 1)
        return sqlite3_result_value(ctx, a[1]);
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

void fnCStr(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, textOf(a[0]));
}

void fnCLng(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // A whole number keeps its full 64-bit value; other values go through numberOf and vb::CLng,
    // and a non-numeric text gives Null.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    const auto v = numberOf(a[0]);
    if (!v)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, vb::CLng(*v));
}

void fnCInt(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // Unlike CLng there is no whole-number shortcut: every value passes through a double to
    // vb::CInt.
    const auto v = numberOf(a[0]);
    if (!v)
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vb::CInt(*v));
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** a)
{
    const auto v = numberOf(a[0]);
    if (!v)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, *v);
}

void fnFormat(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    // An absent or Null mask reaches vb::Format as an empty QString.
    const QString mask = n > 1 && !isNull(a[1]) ? textOf(a[1]) : QString();
    if (isNull(a[0])) {
        // Null stays Null, unless the mask has a fourth section, which is what Null shows.
        const QString shown = vb::Format(Variant::null(), mask);
        if (shown.isEmpty())
            return sqlite3_result_null(ctx);
        return resultText(ctx, shown);
    }
    resultText(ctx, vb::Format(arg(a[0]), mask));
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, vb::Like(textOf(a[0]), textOf(a[1])) ? 1 : 0);
}

void fnIsNull(sqlite3_context* ctx, int, sqlite3_value** a)
{
    sqlite3_result_int(ctx, isNull(a[0]) ? 1 : 0);
}

// Abs, Int, Fix, Sgn keep a whole number whole.
template <int Op>
void fnNumber1(sqlite3_context* ctx, int, sqlite3_value** a)
{
    // Op selects the operation: 0 Abs, 1 Int, 2 Fix, 3 Sgn; for a whole number, Int and Fix leave
    // it as it is.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(a[0]);
        sqlite3_int64 r = v;
        if (Op == 0)
            r = v < 0 ? -v : v;
        else if (Op == 3)
            r = v > 0 ? 1 : v < 0 ? -1
                                  : 0;
        return sqlite3_result_int64(ctx, r);
    }
    const auto v = numberOf(a[0]);
    if (!v)
        return sqlite3_result_null(ctx);
    switch (Op) {
    case 0:
        return sqlite3_result_double(ctx, std::fabs(*v));
    case 1:
        // Int rounds down and Fix rounds toward zero: Int(-2.5) is -3, Fix(-2.5) is -2.
        return sqlite3_result_double(ctx, std::floor(*v));
    case 2:
        return sqlite3_result_double(ctx, std::trunc(*v));
    default:
        return sqlite3_result_int(ctx, *v > 0 ? 1 : *v < 0 ? -1
                                                           : 0);
    }
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::Space(int(arg(a[0]).toLong())));
}

void fnStr(sqlite3_context* ctx, int, sqlite3_value** a)
{
    const auto v = numberOf(a[0]);
    if (!v)
        return sqlite3_result_null(ctx);
    // Str leaves a blank where a positive number's sign would be.
    const QString s = vb::CStr(*v);
    // So 5 gives " 5" and -5 gives "-5".
    resultText(ctx, *v < 0 ? s : u' ' + s);
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** a)
{
    const auto v = numberOf(a[0]);
    if (!v)
        return sqlite3_result_null(ctx);
    const int64_t code = vb::CLng(*v);
    // Codes outside 0..255 give Null; the single byte is decoded as CP1252.
    if (code < 0 || code > 255)
        return sqlite3_result_null(ctx);
    resultText(ctx, vb::FromCp1252(QByteArray(1, char(code))));
}

void fnAsc(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    const QString s = textOf(a[0]);
    if (s.isEmpty())
        return sqlite3_result_null(ctx);
    // The first character is encoded as CP1252 and read unsigned, so codes 128..255 stay positive.
    sqlite3_result_int(ctx, uchar(vb::ToCp1252(s.left(1)).at(0)));
}

void fnReplace(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    // Replace(s, find, with[, start[, count[, compare]]]): text from start on, at most count
    // replacements (-1 all); without case unless compare 0 (binary) is asked for.
    if (isNull(a[0]))
        return sqlite3_result_null(ctx);
    // start, count and compare default to 1, -1 and text comparison when they are absent or Null.
    const int start = n > 3 && !isNull(a[3]) ? int(arg(a[3]).toLong()) : 1;
    int64_t count = n > 4 && !isNull(a[4]) ? arg(a[4]).toLong() : -1;
    const bool binary = n > 5 && !isNull(a[5]) && arg(a[5]).toLong() == 0;
    // Text before start is left out of the result, not copied through.
    const QString s = vb::Mid(textOf(a[0]), start);
    const QString find = textOf(a[1]);
    const QString with = textOf(a[2]);
    // An empty search text returns the tail from start unchanged, which also keeps the loop below
    // from matching at one place forever.
    if (find.isEmpty())
        return resultText(ctx, s);
    QString out;
    qsizetype from = 0;
    // A negative count is never decremented, so every match is replaced; with count 2, replacing
    // "-" by "+" in "a-b-c-d" gives "a+b+c-d", and count 0 replaces nothing.
    while (count != 0) {
        const qsizetype at = s.indexOf(find, from, binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(s).mid(from, at - from);
        out += with;
        // Searching resumes after the replaced text, so a replacement that contains the search
        // text is not replaced again.
        from = at + find.size();
        if (count > 0)
            --count;
    }
    out += QStringView(s).mid(from);
    resultText(ctx, out);
}

void fnStrComp(sqlite3_context* ctx, int n, sqlite3_value** a)
{
    if (isNull(a[0]) || isNull(a[1]))
        return sqlite3_result_null(ctx);
    // Text comparison unless compare 0 (binary) is asked for, as Jet compares text.
    const bool binary = n > 2 && !isNull(a[2]) && arg(a[2]).toLong() == 0;
    const int c = QString::compare(textOf(a[0]), textOf(a[1]), binary ? Qt::CaseSensitive : Qt::CaseInsensitive);
    // QString::compare may return any negative or positive int; it is folded to -1, 0 or 1.
    sqlite3_result_int(ctx, c < 0 ? -1 : c > 0 ? 1
                                               : 0);
}

// ---- First / Last ----

struct FirstLastState {
    // SQLite zeroes the aggregate memory on first use, so seen starts false and value null without
    // a constructor running.
    bool seen = false;
    sqlite3_value* value = nullptr;
};

// Frees the held copy and clears the pointer so a later free or final call does not touch it
// again.
void freeState(FirstLastState* st)
{
    if (st && st->value) {
        sqlite3_value_free(st->value);
        st->value = nullptr;
    }
}

template <bool First>
void firstLastStep(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto* st = static_cast<FirstLastState*>(sqlite3_aggregate_context(ctx, sizeof(FirstLastState)));
    if (!st)
        return sqlite3_result_error_nomem(ctx);
    // First keeps the value of the first row stepped; Last frees the previous copy and keeps each
    // new one.
    if (First && st->seen)
        return;
    freeState(st);
    // The argument is valid only during this call, so a private copy is kept.
    st->value = sqlite3_value_dup(a[0]);
    st->seen = true;
}

void firstLastFinal(sqlite3_context* ctx)
{
    // A size of 0 returns null when no row was stepped, which gives Null.
    auto* st = static_cast<FirstLastState*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value)
        return sqlite3_result_null(ctx);
    // sqlite3_result_value copies the value, so the state's copy can be freed right after.
    sqlite3_result_value(ctx, st->value);
    freeState(st);
}

// The value of a subquery that must match at most one row.
void oneRowStep(sqlite3_context* ctx, int, sqlite3_value** a)
{
    auto* st = static_cast<FirstLastState*>(sqlite3_aggregate_context(ctx, sizeof(FirstLastState)));
    if (!st)
        return sqlite3_result_error_nomem(ctx);
    // A second row sets the error; the first row's copy stays in the state for firstLastFinal to
    // free.
    if (st->seen)
        return sqlite3_result_error(ctx, "At most one record can be returned by this subquery.", -1);
    st->value = sqlite3_value_dup(a[0]);
    st->seen = true;
}

// One row of the registration table; a name may appear several times with different argument
// counts, and SQLite picks the entry that matches the count of arguments in the call.
struct Scalar {
    const char* name;
    int nArg;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

} // namespace

void RegisterJetFunctions(sqlite3* db)
{
    static const Scalar scalars[] = {
        {"jet_cdate", 1, fnCDate, true},
        {"jet_cdatefn", 1, fnCDateCall, true},
        {"jet_datevalue", 1, fnDateValue, true},
        {"jet_iif", 3, fnIIf, true},
        {"jet_left", 2, fnLeft, true},
        {"jet_right", 2, fnRight, true},
        {"jet_mid", 2, fnMid, true},
        {"jet_mid", 3, fnMid, true},
        {"jet_len", 1, fnLen, true},
        {"jet_instr", 2, fnInStr, true},
        {"jet_instr", 3, fnInStr, true},
        {"jet_instr", 4, fnInStr, true},
        {"jet_ucase", 1, fnText1<vb::UCase>, true},
        {"jet_lcase", 1, fnText1<vb::LCase>, true},
        {"jet_trim", 1, fnText1<vb::Trim>, true},
        {"jet_ltrim", 1, fnText1<vb::LTrim>, true},
        {"jet_rtrim", 1, fnText1<vb::RTrim>, true},
        {"jet_val", 1, fnVal, true},
        {"jet_round", 1, fnRound, true},
        {"jet_round", 2, fnRound, true},
        {"jet_datediff", 3, fnDateDiff, true},
        {"jet_datediff", 4, fnDateDiff, true},
        {"jet_datediff", 5, fnDateDiff, true},
        {"jet_dateadd", 3, fnDateAdd, true},
        {"jet_date", 0, fnDate, false},
        {"jet_now", 0, fnNow, false},
        {"jet_year", 1, fnDatePart<0>, true},
        {"jet_month", 1, fnDatePart<1>, true},
        {"jet_day", 1, fnDatePart<2>, true},
        {"jet_weekday", 1, fnWeekday, true},
        {"jet_weekday", 2, fnWeekday, true},
        {"jet_nz", 1, fnNz, true},
        {"jet_nz", 2, fnNz, true},
        {"jet_cstr", 1, fnCStr, true},
        {"jet_clng", 1, fnCLng, true},
        {"jet_cint", 1, fnCInt, true},
        {"jet_cdbl", 1, fnCDbl, true},
        {"jet_format", 1, fnFormat, true},
        {"jet_format", 2, fnFormat, true},
        {"jet_format", 3, fnFormat, true},
        {"jet_format", 4, fnFormat, true},
        {"jet_like", 2, fnLike, true},
        {"jet_isnull", 1, fnIsNull, true},
        {"jet_abs", 1, fnNumber1<0>, true},
        {"jet_int", 1, fnNumber1<1>, true},
        {"jet_fix", 1, fnNumber1<2>, true},
        {"jet_sgn", 1, fnNumber1<3>, true},
        {"jet_space", 1, fnSpace, true},
        {"jet_str", 1, fnStr, true},
        {"jet_chr", 1, fnChr, true},
        {"jet_asc", 1, fnAsc, true},
        {"jet_replace", 3, fnReplace, true},
        {"jet_replace", 4, fnReplace, true},
        {"jet_replace", 5, fnReplace, true},
        {"jet_replace", 6, fnReplace, true},
        {"jet_strcomp", 2, fnStrComp, true},
        {"jet_strcomp", 3, fnStrComp, true},
    };
    for (const Scalar& s : scalars) {
        // Deterministic functions may be used in index expressions, and SQLite may reuse their
        // results for equal arguments.
        const int flags = SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, s.name, s.nArg, flags, nullptr, s.fn, nullptr, nullptr, nullptr);
    }
    // Deterministic in truth and free of side effects: an index may hold its values.
    sqlite3_create_function_v2(db, kTextDateFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               fnTextDate, nullptr, nullptr, nullptr);
    // Aggregates pass step and final callbacks in place of a scalar function; jet_onerow shares
    // firstLastFinal with jet_first and jet_last.
    sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8, nullptr, nullptr, firstLastStep<true>,
                               firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8, nullptr, nullptr, firstLastStep<false>,
                               firstLastFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_onerow", 1, SQLITE_UTF8, nullptr, nullptr, oneRowStep, firstLastFinal,
                               nullptr);
}

} // namespace db
