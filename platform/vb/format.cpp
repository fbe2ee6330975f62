// Format: the BASIC's number and date masks, in UK English whatever the machine's locale.
#include "vb/vb.h"
#include "vb/digits.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace vb {

namespace {

// Indexed by Weekday() - 1, so Sunday comes first.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
// The pound sign, used in the currency mask and stripped from numeric texts.
const QChar kPound(0x00A3);

// Pads to at least two digits; a wider value such as a year is kept whole.
QString twoDigits(int v) { return QString::number(v).rightJustified(2, u'0'); }

// ---------------------------------------------------------------- masks

// Splits a mask at ";" outside quotes and escapes.
QStringList sections(const QString& mask)
{
    // Each section comes back with its quotes and backslash escapes still in place, for the
    // section parsers to read. For example "#,##0;(#,##0);\-" gives three sections.
    QStringList out;
    QString cur;
    bool quoted = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < mask.size()) {
            cur += c;
            cur += mask[++i];
            continue;
        }
        if (!quoted && c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

enum class MaskKind { Number,
                      Date,
                      Text };

// The first unquoted, unescaped 0 or # decides Number at once. Otherwise any of the date letters
// makes it Date ("dd/mm/yyyy", and also "Yes" because of y and s), and a mask with neither, such
// as ">", is Text.
MaskKind classify(const QString& mask)
{
    bool dateChars = false;
    bool quoted = false;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'0' || c == u'#')
            return MaskKind::Number;
        if (QStringLiteral("dmyhnswqctDMYHNSWQCT").contains(c))
            dateChars = true;
    }
    return dateChars ? MaskKind::Date : MaskKind::Text;
}

// The expansions of the named number masks; an empty string means the mask is not one of them. The
// currency form carries its own second section, so -5 shows as "-£5.00".
QString namedNumberMask(const QString& mask)
{
    const QString m = mask.trimmed().toLower();
    if (m == "currency")
        return QString(kPound) + "#,##0.00;-" + QString(kPound) + "#,##0.00";
    if (m == "fixed")
        return "0.00";
    if (m == "standard")
        return "#,##0.00";
    if (m == "percent")
        return "0.00%";
    if (m == "scientific")
        return "0.00E+00";
    return QString();
}

// The named date and time masks, written with the letters formatDateMask reads; an empty string
// means the mask is not one of them.
QString namedDateMask(const QString& mask)
{
    const QString m = mask.trimmed().toLower();
    if (m == "long date")
        return "dd mmmm yyyy";
    if (m == "medium date")
        return "dd-mmm-yy";
    if (m == "short date")
        return "dd/mm/yyyy";
    if (m == "long time")
        return "hh:nn:ss";
    if (m == "medium time")
        return "hh:nn AM/PM";
    if (m == "short time")
        return "hh:nn";
    return QString();
}

// ---------------------------------------------------------------- numbers

// |v| with 15 significant digits rounded half away from zero at `decimals` places:
// the integer digits (no leading zeros, "" for zero) and exactly `decimals` fraction digits.
void roundForDisplay(double a, int decimals, std::string& intPart, std::string& fracPart)
{
    // %.14e writes 15 significant digits, one before the point and fourteen after. The point
    // position is one more than the exponent: 1234.5 gives digits "123450000000000" and pointPos
    // 4. Cutting to 15 digits first is why 2.675, stored just below that value, still rounds to
    // 2.68.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", a);
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    int pointPos = std::atoi(p + 1) + 1;
    // Zero is a single digit so that the cut below keeps nothing but zeros.
    if (a == 0.0) {
        digits = std::string(1, '0');
        pointPos = 1;
    }
    // The count of leading digits that lie at or above 10^-decimals. When it is negative (0.0004
    // at two places gives -1) nothing survives and the value shows as zero.
    const int keep = pointPos + decimals;
    std::string kept;
    bool up = false;
    if (keep < 0) {
        kept.clear();
    } else {
        if (int(digits.size()) < keep)
            digits.append(size_t(keep - int(digits.size())), '0');
        kept = digits.substr(0, size_t(keep));
        // The digit just past the cut decides the rounding. When keep is 0, for 0.006 at two
        // places, the first digit '6' rounds an empty string up to "1" and moves the point, which
        // gives 0.01.
        up = size_t(keep) < digits.size() && digits[size_t(keep)] >= '5';
    }
    if (up)
        detail::IncrementDigits(kept, pointPos);
    // kept holds the digits down to 10^-decimals; the first (pointPos) are the integer part.
    const int intLen = int(kept.size()) - decimals;
    // Without a carry intLen equals pointPos. When the value is below 1, the fraction is padded on
    // the left: 0.05 at two places keeps "5" with intLen -1, so the fraction is "05".
    if (intLen > 0) {
        intPart = kept.substr(0, size_t(intLen));
        fracPart = kept.substr(size_t(intLen));
    } else {
        intPart.clear();
        fracPart = std::string(size_t(-intLen), '0') + kept;
    }
    // Only zero leaves leading zeros here, as "0", and it becomes "".
    size_t nz = intPart.find_first_not_of('0');
    intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

// One character or literal of a number mask; Zero forces a digit and Hash shows one only when
// needed.
struct Item {
    enum Kind { Zero,
                Hash,
                Point,
                Comma,
                Percent,
                Exp,
                Literal } kind;
    // For Exp, the E keeps the mask's case and the sign marks whether a plus is written for
    // positive exponents.
    QString text; // Literal text; for Exp the sign character ("+" or "-") and the E's case
};

// "E" or "e" is an exponent only when + or - follows it; otherwise it is a literal. A quote with
// no closing quote takes the rest of the section, and % is kept with its text so it prints where
// it stands while also scaling the value.
QVector<Item> parseNumberSection(const QString& sec)
{
    QVector<Item> items;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec[i];
        if (c == u'0')
            items.push_back({Item::Zero, {}});
        else if (c == u'#')
            items.push_back({Item::Hash, {}});
        else if (c == u'.')
            items.push_back({Item::Point, {}});
        else if (c == u',')
            items.push_back({Item::Comma, {}});
        else if (c == u'%')
            items.push_back({Item::Percent, QStringLiteral("%")});
        else if ((c == u'E' || c == u'e') && i + 1 < sec.size() && (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
            items.push_back({Item::Exp, QString(c) + sec[i + 1]});
            ++i;
        } else if (c == u'"') {
            const int end = sec.indexOf(u'"', i + 1);
            const QString lit = end < 0 ? sec.mid(i + 1) : sec.mid(i + 1, end - i - 1);
            items.push_back({Item::Literal, lit});
            i = end < 0 ? int(sec.size()) : end;
        } else if (c == u'\\' && i + 1 < sec.size()) {
            items.push_back({Item::Literal, QString(sec[++i])});
        } else {
            items.push_back({Item::Literal, QString(c)});
        }
    }
    return items;
}

// One section applied to a non-negative value; the caller adds the sign.
QString formatNumberSection(double a, const QString& sec)
{
    // Only the first E and the first point before it are structural; placeholders after the E are
    // read later as exponent digits.
    const QVector<Item> items = parseNumberSection(sec);
    int firstPh = -1, lastPh = -1, point = -1, exp = -1;
    for (int i = 0; i < items.size(); ++i) {
        const Item::Kind k = items[i].kind;
        if (k == Item::Exp && exp < 0)
            exp = i;
        if (k == Item::Point && point < 0 && exp < 0)
            point = i;
        if ((k == Item::Zero || k == Item::Hash) && exp < 0) {
            if (firstPh < 0)
                firstPh = i;
            lastPh = i;
        }
    }
    // A section with no placeholders prints its literals alone, for example "\N\i\l" prints "Nil"
    // and "\Z" prints "Z".
    if (firstPh < 0) {
        // No digit placeholders: the literals alone.
        QString out;
        for (const Item& it : items)
            out += it.kind == Item::Literal || it.kind == Item::Percent ? it.text : QString();
        return out;
    }
    // The integer placeholders end at the point, at the E, or after the last placeholder.
    const int intEnd = point >= 0 ? point : (exp >= 0 ? exp : lastPh + 1);
    // Integer part: placeholders before the point; grouping when a comma sits between two of
    // them; commas right after the last one scale by a thousand each.
    int intPh = 0, minInt = 0, scale = 0;
    bool group = false, seenZero = false, interiorLiterals = false;
    int lastIntPh = -1;
    for (int i = 0; i < intEnd; ++i)
        if (items[i].kind == Item::Zero || items[i].kind == Item::Hash)
            lastIntPh = i;
    // minInt counts every placeholder from the first 0 onwards, so "#0" forces one digit and "0#"
    // forces two. A comma after the last integer placeholder divides by 1000 ("#,##0," shows
    // 1234567 as 1,235). A comma between placeholders turns on grouping, and a comma before the
    // first does neither.
    for (int i = 0; i < intEnd; ++i) {
        const Item& it = items[i];
        if (it.kind == Item::Zero || it.kind == Item::Hash) {
            ++intPh;
            if (it.kind == Item::Zero)
                seenZero = true;
            if (seenZero)
                ++minInt;
        } else if (it.kind == Item::Comma) {
            if (i > lastIntPh && lastIntPh >= 0)
                ++scale;
            else if (i > firstPh)
                group = true;
        } else if (it.kind == Item::Literal && i > firstPh && i < lastIntPh) {
            interiorLiterals = true;
        }
    }
    // minDec is the position of the last 0 after the point, so "0.0#" shows one to two decimals
    // and "0.#0" always two.
    int maxDec = 0, minDec = 0;
    if (point >= 0) {
        const int decEnd = exp >= 0 ? exp : int(items.size());
        for (int i = point + 1; i < decEnd; ++i) {
            if (items[i].kind == Item::Zero || items[i].kind == Item::Hash) {
                ++maxDec;
                if (items[i].kind == Item::Zero)
                    minDec = maxDec;
            }
        }
    }
    bool percent = false;
    for (const Item& it : items)
        if (it.kind == Item::Percent)
            percent = true;
    // One scaling by 100 however many % signs there are.
    if (percent)
        a *= 100.0;
    for (int i = 0; i < scale; ++i)
        a /= 1000.0;

    int exponent = 0;
    if (exp >= 0 && a != 0.0) {
        // Scientific: as many integer digits as the mask has integer placeholders (at least one).
        const int lead = std::max(1, intPh);
        // a = 12345 with "0.00E+00": lead 1, exponent 4, mantissa 1.2345. When rounding carries
        // into an extra digit (9.996 rounds to "10.00"), the exponent is raised and the mantissa
        // recomputed as 0.9996, which the rounding below shows as 1.00.
        exponent = int(std::floor(std::log10(a))) - (lead - 1);
        double m = a / std::pow(10.0, exponent);
        std::string ip, fp;
        roundForDisplay(m, maxDec, ip, fp);
        if (int(ip.size()) > lead) {
            ++exponent;
            m = a / std::pow(10.0, exponent);
        }
        a = m;
    }

    std::string ip, fp;
    roundForDisplay(a, maxDec, ip, fp);
    // Trailing zeros beyond the forced decimals are dropped; "0.##" with 0.5 keeps "5".
    while (int(fp.size()) > minDec && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    QString intDigits = QString::fromStdString(ip);
    if (intDigits.size() < minInt)
        intDigits = QString(minInt - intDigits.size(), u'0') + intDigits;

    QString out;
    // Literals before the first placeholder.
    const int prefixEnd = point >= 0 ? std::min(firstPh, point) : firstPh;
    for (int i = 0; i < prefixEnd; ++i)
        if (items[i].kind == Item::Literal || items[i].kind == Item::Percent)
            out += items[i].text;
    if (interiorLiterals && !group) {
        // Digits fill the placeholders from the right; the leftmost takes any extra digits.
        QStringList pieces;
        // 5551234 in "000-0000" deals 4, 3, 2, 1 to the right-hand placeholders, then the dash,
        // then 5 and 5, and the first placeholder takes the rest: "555-1234". With 12345678 the
        // first placeholder takes "12" and the result is "1234-5678".
        int di = intDigits.size();
        for (int i = lastIntPh; i >= firstPh; --i) {
            const Item& it = items[i];
            if (it.kind == Item::Zero || it.kind == Item::Hash) {
                if (i == firstPh) {
                    pieces.prepend(intDigits.left(di));
                    di = 0;
                } else if (di > 0) {
                    pieces.prepend(intDigits.mid(--di, 1));
                }
            } else if (it.kind == Item::Literal || it.kind == Item::Percent) {
                pieces.prepend(it.text);
            }
        }
        out += pieces.join(QString());
    } else {
        if (group) {
            // A comma goes before each digit that has a multiple of three digits after it:
            // "1234567" becomes "1,234,567".
            QString g;
            for (int i = 0; i < intDigits.size(); ++i) {
                if (i > 0 && (intDigits.size() - i) % 3 == 0)
                    g += u',';
                g += intDigits[i];
            }
            intDigits = g;
        }
        out += intDigits;
        // Literals inside the integer part (with grouping) go after the digits.
        for (int i = firstPh; i < intEnd; ++i)
            if ((items[i].kind == Item::Literal || items[i].kind == Item::Percent) && i > lastIntPh)
                out += items[i].text;
    }
    // The point is written even when no decimal digits remain, so "0.##" shows 5 as "5.". Literals
    // between the point and the E, or up to the end of the section, are written in place among the
    // digits.
    if (point >= 0) {
        out += u'.';
        const int decEnd = exp >= 0 ? exp : int(items.size());
        int di = 0;
        for (int i = point + 1; i < decEnd; ++i) {
            const Item& it = items[i];
            if (it.kind == Item::Zero || it.kind == Item::Hash) {
                if (di < int(fp.size()))
                    out += QChar(fp[size_t(di++)]);
            } else if (it.kind == Item::Literal || it.kind == Item::Percent) {
                out += it.text;
            }
        }
    }
    // The E keeps the mask's case. A minus is always written for a negative exponent, a plus only
    // for "E+". The exponent is padded to the count of 0s after the E: "1.23E+04".
    if (exp >= 0) {
        const QString e = items[exp].text;
        out += e[0];
        if (exponent < 0)
            out += u'-';
        else if (e[1] == u'+')
            out += u'+';
        int expDigits = 0;
        int i = exp + 1;
        for (; i < items.size() && (items[i].kind == Item::Zero || items[i].kind == Item::Hash); ++i)
            if (items[i].kind == Item::Zero)
                ++expDigits;
        out += QString::number(std::abs(exponent)).rightJustified(expDigits, u'0');
        for (; i < items.size(); ++i)
            if (items[i].kind == Item::Literal || items[i].kind == Item::Percent)
                out += items[i].text;
    } else if (point < 0) {
        // Literals after the last placeholder when there is no decimal part (handled above
        // only for literals inside the integer range).
        for (int i = intEnd; i < items.size(); ++i)
            if (items[i].kind == Item::Literal || items[i].kind == Item::Percent)
                out += items[i].text;
    }
    return out;
}

// Checks the printed text rather than the value, so -0.001 with "0.00" counts as zero. A digit 1
// to 9 written literally in the section also counts as not zero.
bool displaysAsZero(double a, const QString& sec)
{
    const QString shown = formatNumberSection(a, sec);
    for (const QChar c : shown)
        if (c >= u'1' && c <= u'9')
            return false;
    return true;
}

// Infinities and NaN skip the mask. A non-empty second section replaces the minus sign and is
// given the magnitude ("(#,##0)" shows -5 as "(5)"). A non-empty third section is used for exactly
// zero. Otherwise the first section applies, with a minus sign only when something other than
// zeros shows.
QString formatNumber(double v, const QString& mask)
{
    if (!std::isfinite(v))
        return CStr(v);
    const QString named = namedNumberMask(mask);
    const QStringList secs = sections(named.isEmpty() ? mask : named);
    if (v < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatNumberSection(-v, secs[1]);
    if (v == 0 && secs.size() >= 3 && !secs[2].isEmpty())
        return formatNumberSection(0, secs[2]);
    const QString sec = secs[0];
    if (v < 0) {
        // A value that shows as nothing but zeros takes no minus sign.
        if (displaysAsZero(-v, sec))
            return formatNumberSection(0, sec);
        return u'-' + formatNumberSection(-v, sec);
    }
    return formatNumberSection(v, sec);
}

// ---------------------------------------------------------------- dates

QString generalDate(double serial)
{
    // Shows the time alone when the date is the epoch day (0.75 is "18:00:00"), the date alone at
    // midnight, and otherwise both: 1.5 is "31/12/1899 12:00:00".
    const QDateTime dt = SerialToDateTime(serial);
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QString date = twoDigits(d.day()) + u'/' + twoDigits(d.month()) + u'/' + QString::number(d.year()).rightJustified(4, u'0');
    const QString time = twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second());
    const bool hasTime = t != QTime(0, 0);
    const bool hasDate = d != QDate(1899, 12, 30);
    if (hasTime && !hasDate)
        return time;
    return hasTime ? date + u' ' + time : date;
}

struct DateToken {
    enum Kind { Lit,
                Day,
                Month,
                Year,
                Hour,
                Minute,
                Second,
                AmPm,
                Weekday,
                WeekOfYear,
                Quarter,
                DayOfYear,
                General,
                LongTime } kind;
    // How many times the letter ran: for Day 1 to 6, for Month 1 to 4, for Year 2 or 4, for Hour,
    // Minute and Second 1 or 2, and for AmPm the length of the AM/PM form.
    int count = 0;
    // The text of a literal, or the AM/PM form as it is written in the mask.
    QString text;
};

// Turns the mask into tokens, re-reads some month tokens as minutes, then writes each token from
// the serial's date and time. The tokens are matched case-insensitively, and a character that
// starts no token is copied as it is.
QString formatDateMask(double serial, const QString& mask)
{
    QVector<DateToken> toks;
    const int n = mask.size();
    auto runOf = [&](int i, QChar c) {
        int j = i;
        while (j < n && mask[j].toLower() == c)
            ++j;
        return j - i;
    };
    for (int i = 0; i < n;) {
        const QChar c = mask[i];
        const QChar lc = c.toLower();
        if (c == u'"') {
            const int end = mask.indexOf(u'"', i + 1);
            toks.push_back({DateToken::Lit, 0, end < 0 ? mask.mid(i + 1) : mask.mid(i + 1, end - i - 1)});
            i = end < 0 ? n : end + 1;
        } else if (c == u'\\' && i + 1 < n) {
            toks.push_back({DateToken::Lit, 0, QString(mask[i + 1])});
            i += 2;
        } else if (mask.mid(i, 5).compare("AM/PM", Qt::CaseInsensitive) == 0) {
            // The AM/PM text keeps the mask's case, so "am/pm" writes "am" or "pm".
            toks.push_back({DateToken::AmPm, 5, mask.mid(i, 5)});
            i += 5;
        } else if (mask.mid(i, 3).compare("A/P", Qt::CaseInsensitive) == 0) {
            toks.push_back({DateToken::AmPm, 3, mask.mid(i, 3)});
            i += 3;
        } else if (mask.mid(i, 4).compare("AMPM", Qt::CaseInsensitive) == 0) {
            // Stored as "AM/PM" so the output below can take "AM" or "PM" from it.
            toks.push_back({DateToken::AmPm, 4, QStringLiteral("AM/PM")});
            i += 4;
        } else if (lc == u'd') {
            // d gives the day number, dd two digits, ddd and dddd the weekday name, ddddd the
            // short date and dddddd or longer the long date.
            const int r = runOf(i, u'd');
            toks.push_back({DateToken::Day, std::min(r, 6), {}});
            i += r;
        } else if (lc == u'm') {
            const int r = runOf(i, u'm');
            toks.push_back({DateToken::Month, std::min(r, 4), {}});
            i += r;
        } else if (lc == u'y') {
            const int r = runOf(i, u'y');
            // y alone is the day of the year, yyy is a two-digit year followed by the day of the
            // year, yy is two digits, and yyyy or longer is four.
            if (r == 1)
                toks.push_back({DateToken::DayOfYear, 1, {}});
            else if (r == 3) {
                toks.push_back({DateToken::Year, 2, {}});
                toks.push_back({DateToken::DayOfYear, 1, {}});
            } else
                toks.push_back({DateToken::Year, r >= 4 ? 4 : 2, {}});
            i += r;
        } else if (lc == u'h' || lc == u'n' || lc == u's') {
            const int r = runOf(i, lc);
            const DateToken::Kind k = lc == u'h' ? DateToken::Hour : lc == u'n' ? DateToken::Minute
                                                                                : DateToken::Second;
            toks.push_back({k, std::min(r, 2), {}});
            i += r;
        } else if (lc == u'w') {
            const int r = runOf(i, u'w');
            toks.push_back({r >= 2 ? DateToken::WeekOfYear : DateToken::Weekday, r, {}});
            i += r;
        } else if (lc == u'q') {
            toks.push_back({DateToken::Quarter, 1, {}});
            ++i;
        } else if (lc == u'c') {
            toks.push_back({DateToken::General, 1, {}});
            ++i;
        } else if (lc == u't' && runOf(i, u't') >= 5) {
            toks.push_back({DateToken::LongTime, 5, {}});
            i += runOf(i, u't');
        } else {
            toks.push_back({DateToken::Lit, 0, QString(c)});
            ++i;
        }
    }
    // "m" after an hour, or before a second, is the minute.
    bool twelveHour = false;
    // Only months of one or two letters can become minutes, decided by the nearest non-literal
    // token on either side, so "hh:mm" and "mm:ss" give minutes and "dd/mm" a month. The whole
    // loop runs before any output, so an AM/PM anywhere in the mask makes every hour a 12-hour
    // one.
    for (int i = 0; i < toks.size(); ++i) {
        if (toks[i].kind == DateToken::AmPm)
            twelveHour = true;
        if (toks[i].kind != DateToken::Month || toks[i].count > 2)
            continue;
        int p = i - 1;
        while (p >= 0 && toks[p].kind == DateToken::Lit)
            --p;
        int q = i + 1;
        while (q < toks.size() && toks[q].kind == DateToken::Lit)
            ++q;
        if ((p >= 0 && toks[p].kind == DateToken::Hour) || (q < toks.size() && toks[q].kind == DateToken::Second))
            toks[i].kind = DateToken::Minute;
    }

    const QDateTime dt = SerialToDateTime(serial);
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The empty string also stands for a serial outside years 100 to 9999.
    if (!d.isValid() || d.year() < 100 || d.year() > 9999)
        return QString(); // beyond the dates a serial can hold
    const int wd = Weekday(serial); // 1 = Sunday
    QString out;
    for (const DateToken& tk : toks) {
        switch (tk.kind) {
        case DateToken::Lit:
            out += tk.text;
            break;
        case DateToken::Day:
            if (tk.count == 1)
                out += QString::number(d.day());
            else if (tk.count == 2)
                out += twoDigits(d.day());
            else if (tk.count == 3)
                out += QString::fromLatin1(kDayNames[wd - 1]).left(3);
            else if (tk.count == 4)
                out += QString::fromLatin1(kDayNames[wd - 1]);
            else if (tk.count == 5)
                out += formatDateMask(serial, "dd/mm/yyyy");
            else
                out += formatDateMask(serial, "dd mmmm yyyy");
            break;
        case DateToken::Month:
            if (tk.count == 1)
                out += QString::number(d.month());
            else if (tk.count == 2)
                out += twoDigits(d.month());
            else if (tk.count == 3)
                out += QString::fromLatin1(kMonthNames[d.month() - 1]).left(3);
            else
                out += QString::fromLatin1(kMonthNames[d.month() - 1]);
            break;
        case DateToken::Year:
            out += tk.count == 2 ? twoDigits(d.year() % 100) : QString::number(d.year()).rightJustified(4, u'0');
            break;
        case DateToken::Hour: {
            int h = t.hour();
            // In 12-hour form 0 shows as 12 and 13 as 1.
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += tk.count == 2 ? twoDigits(h) : QString::number(h);
            break;
        }
        case DateToken::Minute:
            out += tk.count >= 2 ? twoDigits(t.minute()) : QString::number(t.minute());
            break;
        case DateToken::Second:
            out += tk.count >= 2 ? twoDigits(t.second()) : QString::number(t.second());
            break;
        case DateToken::AmPm: {
            const bool pm = t.hour() >= 12;
            // "A/P" takes its first or third character; the AM/PM forms take their first or last
            // two.
            if (tk.count == 3) {
                const QChar c = pm ? tk.text[2] : tk.text[0];
                out += c;
            } else {
                const QString s = pm ? tk.text.mid(3, 2) : tk.text.left(2);
                out += s;
            }
            break;
        }
        case DateToken::Weekday:
            out += QString::number(wd);
            break;
        case DateToken::WeekOfYear: {
            // Week 1 holds 1 January; weeks start on Sunday.
            const double jan1 = DateToSerial(QDate(d.year(), 1, 1));
            // DateDiff "ww" counts the Sundays from 1 January up to the date, so when 1 January is
            // a Saturday, 2 January is in week 2.
            out += QString::number(DateDiff("ww", jan1, serial) + 1);
            break;
        }
        case DateToken::Quarter:
            out += QString::number((d.month() - 1) / 3 + 1);
            break;
        case DateToken::DayOfYear:
            out += QString::number(d.dayOfYear());
            break;
        case DateToken::General:
            out += generalDate(serial);
            break;
        case DateToken::LongTime:
            out += twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second());
            break;
        }
    }
    return out;
}

// Applies only to texts that IsNumeric accepts. Parentheses and a trailing minus each negate, and
// commas, pound signs and blanks are removed before Val: "(1,234)" gives -1234 and "£5-" gives -5.
bool textToNumber(const QString& s, double& out)
{
    if (!IsNumeric(s))
        return false;
    QString t = s.trimmed();
    bool neg = false;
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        neg = true;
        t = t.mid(1, t.size() - 2);
    }
    t.remove(u',');
    t.remove(kPound);
    t.remove(u' ');
    if (t.endsWith(u'-')) {
        neg = !neg;
        t.chop(1);
    } else if (t.endsWith(u'+')) {
        t.chop(1);
    }
    out = Val(t);
    if (neg)
        out = -out;
    return true;
}

// When a mask has both ">" and "<", ">" wins.
QString formatText(const QString& s, const QString& mask)
{
    // Text masks: ">" upper case, "<" lower case; anything else leaves the text as it is.
    if (mask.contains(u'>'))
        return s.toUpper();
    if (mask.contains(u'<'))
        return s.toLower();
    return s;
}

} // namespace

QString FormatDate(double serial, const QString& mask)
{
    // The form dates are stored in, written at once.
    if (mask == QLatin1String("dd/MM/yyyy")) {
        // Only this exact mask with capital MM and a four-digit year is written digit by digit.
        // Years outside 1000 to 9999 go on through formatDateMask like any other mask.
        const QDate d = SerialToDate(serial);
        if (d.isValid() && d.year() >= 1000 && d.year() <= 9999) {
            const int y = d.year(), m = d.month(), day = d.day();
            const char16_t out[10] = {char16_t(u'0' + day / 10), char16_t(u'0' + day % 10), u'/', char16_t(u'0' + m / 10),
                                      char16_t(u'0' + m % 10), u'/', char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10),
                                      char16_t(u'0' + y / 10 % 10), char16_t(u'0' + y % 10)};
            return QString(reinterpret_cast<const QChar*>(out), 10);
        }
    }
    if (mask.isEmpty() || mask.trimmed().compare("General Date", Qt::CaseInsensitive) == 0)
        return generalDate(serial);
    const QString named = namedDateMask(mask);
    return formatDateMask(serial, named.isEmpty() ? mask : named);
}

// Checks in order: the general and named masks first, then the Yes/No, True/False and On/Off
// words, which test only for zero, and then the mask's own characters. A text mask changes only
// the case of the number's plain form.
QString Format(double v, const QString& mask)
{
    if (mask.isEmpty() || mask.trimmed().compare("General Number", Qt::CaseInsensitive) == 0)
        return CStr(v);
    if (!namedNumberMask(mask).isEmpty())
        return formatNumber(v, mask);
    if (!namedDateMask(mask).isEmpty() || mask.trimmed().compare("General Date", Qt::CaseInsensitive) == 0)
        return FormatDate(v, mask);
    const QString m = mask.trimmed().toLower();
    if (m == "yes/no")
        return v != 0 ? "Yes" : "No";
    if (m == "true/false")
        return v != 0 ? "True" : "False";
    if (m == "on/off")
        return v != 0 ? "On" : "Off";
    switch (classify(mask)) {
    case MaskKind::Number:
        return formatNumber(v, mask);
    case MaskKind::Date:
        return FormatDate(v, mask);
    case MaskKind::Text:
        break;
    }
    return formatText(CStr(v), mask);
}

// Formats by the variant's type. Text that holds a number is formatted as that number, and text
// that is neither a number nor, under a date mask, a date comes back unchanged.
QString Format(const Variant& v, const QString& mask)
{
    switch (v.type()) {
    case VarType::Empty:
        return QString();
    case VarType::Null: {
        // A fourth section is what Null shows ("0;-0;\Z;\N\i\l"); without one, nothing.
        const QStringList secs = sections(mask);
        return secs.size() >= 4 ? formatNumberSection(0, secs[3]) : QString();
    }
    case VarType::Boolean: {
        const QString m = mask.trimmed().toLower();
        if (mask.isEmpty() || m == "true/false")
            return v.toBool() ? "True" : "False";
        // True is the number -1, so "0" shows "-1" and "Yes/No" shows "Yes".
        return Format(v.toBool() ? -1.0 : 0.0, mask);
    }
    case VarType::Long:
    case VarType::Double:
        return Format(v.toDouble(), mask);
    case VarType::Date: {
        if (mask.isEmpty())
            return generalDate(v.toDateSerial());
        return Format(v.toDateSerial(), mask);
    }
    case VarType::Text: {
        const QString s = v.toString();
        if (mask.isEmpty())
            return s;
        // The mask counts as a date mask when it is a named date mask, General Date, or an unnamed
        // mask whose characters classify as Date.
        const bool dateMask = !namedDateMask(mask).isEmpty() || mask.trimmed().compare("General Date", Qt::CaseInsensitive) == 0 || (namedNumberMask(mask).isEmpty() && classify(mask) == MaskKind::Date);
        double num = 0;
        if (dateMask) {
            // A number in a text is a serial, as the BASIC converts it; otherwise a date text.
            if (textToNumber(s, num))
                return FormatDate(num, mask);
            if (const auto serial = ParseDate(s))
                return FormatDate(*serial, mask);
            return s;
        }
        if (textToNumber(s, num))
            return Format(num, mask);
        if (classify(mask) == MaskKind::Text && namedNumberMask(mask).isEmpty())
            return formatText(s, mask);
        return s;
    }
    }
    return QString();
}

} // namespace vb
