// Numbers as BASIC sees them: Val, Round, the integer conversions, CStr and IsNumeric.
#include "vb/vb.h"
#include "vb/digits.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace vb {

namespace {

// A non-negative double as decimal digits: value = 0.<digits> x 10^pointPos, i.e. the decimal
// point sits after the first pointPos digits (pointPos may be <= 0 or beyond the digits).
struct Decimal {
    // Only the characters '0' to '9' appear here, with no sign or point; 123.4 at 4 significant
    // digits is "1234" with pointPos 3.
    std::string digits;
    int pointPos = 0;
};

// sig significant digits, as printf rounds them. With sig = 800 the expansion is exact
// (glibc prints every digit of a double's true value).
Decimal toDecimal(double a, int sig)
{
    char buf[1000];
    // For a = 0.05 and sig = 3 this prints "5.00e-02". The loop collects "500" and the exponent is
    // -2, so pointPos is -1: 0.500 x 10^-1.
    std::snprintf(buf, sizeof buf, "%.*e", sig - 1, a);
    Decimal d;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += *p;
    int e = 0;
    if (*p == 'e')
        e = std::atoi(p + 1);
    // printf puts the point after the first digit, while Decimal puts it before, hence the +1.
    d.pointPos = e + 1;
    return d;
}

// Val skips these anywhere inside a number, not only in front of it.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

} // namespace

// Reads the longest numeric prefix and skips blanks even between digits. It returns 0 when no
// digit is read or the conversion fails.
double Val(const QString& s)
{
    const int n = s.size();
    int i = 0;
    while (i < n && isBlank(s[i]))
        ++i;
    // The & needs at least one character after it to count as a hex or octal prefix.
    if (i + 1 < n && s[i] == u'&') {
        const QChar kind = s[i + 1].toUpper();
        if (kind == u'H' || kind == u'O') {
            const int base = kind == u'H' ? 16 : 8;
            uint64_t v = 0;
            int digits = 0;
            for (i += 2; i < n; ++i) {
                if (isBlank(s[i]))
                    continue;
                // d is worked out before the digit check, but it is used only once ok holds.
                const int d = QStringView(s).mid(i, 1).toInt(nullptr, base);
                const bool ok = base == 16 ? s[i].isDigit() || QString("abcdefABCDEF").contains(s[i])
                                           : (s[i] >= u'0' && s[i] <= u'7');
                if (!ok)
                    break;
                v = v * base + uint64_t(d);
                ++digits;
                // Stops reading once the value passes 32 bits, so later digits cannot overflow v;
                // the cast below keeps the low 32 bits.
                if (v > 0xFFFFFFFFull)
                    break;
            }
            // The BASIC reads short hex constants as signed 16-bit, longer ones as 32-bit.
            if (v <= 0xFFFF && (base == 16 ? digits <= 4 : v <= 0xFFFF))
                return double(int16_t(uint16_t(v)));
            // "&HFFFF" has four digits and gives -1, but "&H0FFFF" has five and gives 65535. Octal
            // goes by value alone, so "&O177777" gives -1.
            return double(int32_t(uint32_t(v)));
        }
    }
    QString buf;
    bool seenDigit = false, seenPoint = false;
    // A sign counts only here, right after the leading blanks; a sign found later ends the scan.
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        buf += s[i++];
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (isBlank(c))
            continue;
        if (c >= u'0' && c <= u'9') {
            buf += c;
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            buf += c;
            seenPoint = true;
        } else if ((c == u'e' || c == u'E' || c == u'd' || c == u'D') && seenDigit) {
            int j = i + 1;
            while (j < n && isBlank(s[j]))
                ++j;
            QString exp = "e";
            if (j < n && (s[j] == u'+' || s[j] == u'-'))
                exp += s[j++];
            while (j < n && isBlank(s[j]))
                ++j;
            // If no digit follows, the letter and any sign are dropped and the mantissa stands:
            // "12e+" gives 12.
            if (j >= n || !(s[j] >= u'0' && s[j] <= u'9'))
                break;
            for (; j < n; ++j) {
                if (isBlank(s[j]))
                    continue;
                if (!(s[j] >= u'0' && s[j] <= u'9'))
                    break;
                exp += s[j];
            }
            buf += exp;
            break;
        } else {
            break;
        }
    }
    // A lone "." or "-" gives 0 here.
    if (!seenDigit)
        return 0.0;
    bool ok = false;
    const double v = buf.toDouble(&ok);
    return ok ? v : 0.0;
}

// Rounds half to even on the 15-digit decimal. A negative digits is treated as 0, and the sign is
// put back at the end.
double Round(double v, int digits)
{
    if (!std::isfinite(v) || v == 0.0)
        return v;
    if (digits < 0)
        digits = 0;
    // Decide on the decimal the number was written as, its 15 significant digits (as CStr shows
    // it), not on the binary double: 0.12345 stored just above is still a tie, and goes to even.
    Decimal d = toDecimal(std::fabs(v), 15);
    if (d.pointPos > 15)
        d = toDecimal(std::fabs(v), 800); // more whole digits than that: every digit counts
    // keep is the number of leading digits to keep. Take 2.345 with 2 digits: the digits are
    // "234500000000000" and pointPos is 1, so keep is 3. kept is "234" and rest starts with 5 and
    // zeros; 4 is even, so the result is 2.34.
    const int keep = d.pointPos + digits;
    // The value lies wholly below the last kept place and below half of it: 0.0009 with 2 digits
    // gives pointPos -3 and keep -1.
    if (keep < 0)
        return 0.0;
    // Pads with zeros when more places are asked for than there are digits, for example 20
    // decimals.
    if (int(d.digits.size()) < keep)
        d.digits.append(size_t(keep - int(d.digits.size())), '0');
    std::string kept = d.digits.substr(0, size_t(keep));
    const std::string rest = d.digits.substr(size_t(keep));
    bool up = false;
    if (!rest.empty()) {
        if (rest[0] > '5')
            up = true;
        else if (rest[0] == '5') {
            // A 5 is a tie only when every digit after it is zero; any later nonzero digit rounds
            // up.
            const bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
            // An empty kept counts as even, so 0.5 with 0 digits (pointPos 0, keep 0) rounds to 0.
            const bool odd = !kept.empty() && ((kept.back() - '0') % 2 == 1);
            up = beyond || odd;
        }
    }
    int pointPos = d.pointPos;
    if (up)
        detail::IncrementDigits(kept, pointPos);
    if (kept.empty())
        return 0.0;
    // Rebuilt in the same 0.<digits>e<pos> form and parsed as decimal text, so the result is the
    // double nearest the rounded decimal.
    std::string text = "0." + kept + "e" + std::to_string(pointPos);
    const double r = QString::fromStdString(text).toDouble();
    return v < 0 ? -r : r;
}

int64_t CLng(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v); // the default rounding mode: half to even
    // This bound is 2^63, the first double past the int64_t range, where the plain cast would be
    // undefined.
    if (r >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return int64_t(r);
}

int CInt(double v)
{
    // Rounds to a whole number through CLng first, then clamps to the int range.
    const int64_t r = CLng(v);
    if (r > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(r);
}

int64_t Fix(double v)
{
    // Truncates toward zero: -2.5 gives -2. The value is already whole, so CLng only clamps it.
    return CLng(std::trunc(v));
}

int64_t Int(double v)
{
    // Floors: -2.5 gives -3, where Fix gives -2.
    return CLng(std::floor(v));
}

QString CStr(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0 ? "-Inf" : "Inf";
    if (v == 0.0)
        return "0";
    Decimal d = toDecimal(std::fabs(v), 15);
    if (d.pointPos > 15)
        d = toDecimal(std::fabs(v), 800); // more whole digits than that: every digit counts
    // Strips trailing zeros but keeps at least one digit.
    while (d.digits.size() > 1 && d.digits.back() == '0')
        d.digits.pop_back();
    const int exp = d.pointPos - 1;
    std::string out = v < 0 ? "-" : "";
    // Scientific from 1E+15 up and below 0.00001: 0.00001 prints as "0.00001", but 0.000001 prints
    // as "1E-06". The exponent has at least two digits.
    if (exp >= 15 || exp < -5) {
        out += d.digits[0];
        if (d.digits.size() > 1)
            out.append(1, '.').append(d.digits, 1);
        char eb[16];
        std::snprintf(eb, sizeof eb, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        out += eb;
    } else if (d.pointPos <= 0) {
        // 0.05 has digits "5" and pointPos -1, so it prints as "0.05".
        out += "0." + std::string(size_t(-d.pointPos), '0') + d.digits;
    } else if (int(d.digits.size()) <= d.pointPos) {
        // The zeros stripped from a whole number go back here: 1200 has digits "12" and pointPos
        // 4.
        out += d.digits + std::string(size_t(d.pointPos - int(d.digits.size())), '0');
    } else {
        out += d.digits.substr(0, size_t(d.pointPos)) + "." + d.digits.substr(size_t(d.pointPos));
    }
    return QString::fromStdString(out);
}

// Accepts a wider grammar than Val reads: parentheses, thousands commas and a trailing sign.
bool IsNumeric(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    int i = 0;
    const int n = s.size();
    // The prefix needs at least one digit after it, and every remaining character must be a digit
    // of that base, with no blanks.
    if (n > 2 && s[0] == u'&' && (s[1].toUpper() == u'H' || s[1].toUpper() == u'O')) {
        const bool hex = s[1].toUpper() == u'H';
        for (i = 2; i < n; ++i) {
            const QChar c = s[i];
            const bool ok = hex ? (c.isDigit() || QString("abcdefABCDEF").contains(c)) : (c >= u'0' && c <= u'7');
            if (!ok)
                return false;
        }
        return true;
    }
    // Skips only spaces; tabs inside the text make it fail.
    auto skipSpaces = [&] { while (i < n && s[i] == u' ') ++i; };
    bool sign = false, paren = false;
    if (s[i] == u'(') {
        paren = true;
        ++i;
        skipSpaces();
    }
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        sign = true;
        ++i;
        skipSpaces();
    }
    // This one character may sit before or after the sign, as the two sign checks on either side
    // of it allow.
    if (i < n && s[i] == QChar(0x00A3)) {
        ++i;
        skipSpaces();
    }
    if (!sign && i < n && (s[i] == u'+' || s[i] == u'-')) {
        sign = true;
        ++i;
        skipSpaces();
    }
    int digits = 0;
    // A comma is allowed only after the first digit, so ",5" fails; where the commas fall is not
    // checked.
    while (i < n && (s[i].isDigit() || (s[i] == u',' && digits > 0))) {
        if (s[i].isDigit())
            ++digits;
        ++i;
    }
    if (i < n && s[i] == u'.') {
        ++i;
        while (i < n && s[i].isDigit()) {
            ++digits;
            ++i;
        }
    }
    // Counts integer and fraction digits together, so ".5" and "5." pass while "." fails.
    if (digits == 0)
        return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-'))
            ++i;
        int ed = 0;
        while (i < n && s[i].isDigit()) {
            ++ed;
            ++i;
        }
        if (ed == 0)
            return false;
    }
    skipSpaces();
    // A trailing sign, as in "5-", is allowed only without a leading sign or parentheses.
    if (!sign && !paren && i < n && (s[i] == u'+' || s[i] == u'-')) {
        ++i;
        skipSpaces();
    }
    if (paren) {
        // Parentheses rule out any sign: "(5)" passes but "(-5)" fails.
        if (sign || i >= n || s[i] != u')')
            return false;
        ++i;
    }
    return i == n;
}

} // namespace vb
