/*
 * Turns date texts, month and day names, money texts, distances, status codes and condition or
 * address parts into the forms that the business screens and SQL text need. Every date text goes
 * through readDate, which relies on the vb layer's parsing and serial-to-date conversion. So each
 * date routine accepts what that parser accepts and treats anything it rejects as not a date. The
 * distance label takes its unit and factor from the caller, and ProgramDistanceUnit supplies the
 * program-wide pair; no routine keeps state between calls.
 */
#include "core/dates.h"

#include "core/globals.h"
#include "core/text.h"
#include "vb/vb.h"

#include <QDate>
#include <QStringList>
#include <cmath>
#include <optional>

namespace core {

namespace {

// A text counts as a date only when the vb parser gives a serial number and that serial converts
// to a valid calendar day. Both failures come back as nullopt, so callers need a single test.
std::optional<QDate> readDate(const QString& text)
{
    const std::optional<double> serial = vb::ParseDate(text);
    if (!serial)
        return std::nullopt;
    const QDate d = vb::SerialToDate(*serial);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Matches the upper-cased name against the list and builds the short form from the list entry, not
// from the input: the first letter stays upper case and the next keep - 1 letters are lowered.
// "january" with keep 3 gives "J" + "an" = "Jan"; a name not in the list gives "".
QString shortName(const QString& name, const char* const* fullNames, int count, int keep)
{
    const QString upper = name.toUpper();
    for (int i = 0; i < count; ++i) {
        if (upper == QLatin1String(fullNames[i])) {
            const QString full = QLatin1String(fullNames[i]);
            return full.left(1) + full.mid(1, keep - 1).toLower();
        }
    }
    return QString();
}

} // namespace

QString FirstOfMonth(const QString& dateText)
{
    QDate d;
    if (dateText.isEmpty()) {
        d = QDate::currentDate();
    } else {
        const std::optional<QDate> read = readDate(dateText);
        if (!read)
            return QString();
        d = *read;
    }
    // Only the year and month are kept, so "15/06/2023" gives "01/06/2023".
    return QDate(d.year(), d.month(), 1).toString(QStringLiteral("dd/MM/yyyy"));
}

QString MonthAbbrev(const QString& monthName)
{
    static const char* const months[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
                                         "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    return shortName(monthName, months, 12, 3);
}

QString DayAbbrev(const QString& dayName)
{
    static const char* const days[] = {"MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
    return shortName(dayName, days, 7, 2);
}

QString SqlDate(const QString& dateText)
{
    if (dateText.isEmpty())
        return QString();
    // Not a date: no literal at all, so the query fails rather than reading a wrong day.
    const std::optional<QDate> d = readDate(dateText);
    if (!d)
        return QString();
    // A day above 12 cannot be read as a month, so such a date keeps its day-first order:
    // "25/03/2024" stays "25/03/2024", while "05/03/2024" is written month-first as "03/05/2024".
    return d->toString(d->day() > 12 ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("MM/dd/yyyy"));
}

double RoundUpDec(double value, int n)
{
    if (n <= 0)
        n = 1;
    if (n > 8)
        n = 8;
    // With n = 2 and value 1.234: scale is 100, divisor is 10, and whole = floor(123.4) = 123.
    const double scale = std::pow(10.0, n);
    const double divisor = std::pow(10.0, n - 1);
    const double whole = std::floor(value * scale);
    // A product too large to be finite cannot be split into digits, so the value comes back
    // unchanged.
    if (!std::isfinite(whole))
        return value;

    // The last decimal digit of the whole number decides; the digits before it are kept.
    const QString digits = QString::number(whole, 'f', 0);
    // Continuing the example: deciding is 3 and kept is 12, raised to 13, and 13 / 10 gives 1.3.
    // Had whole been 120, kept would stay 12 and the result would be 1.2.
    const int deciding = digits.back().digitValue();
    const QString keptText = digits.left(digits.size() - 1);
    // A one-digit whole leaves "" (or "-" when negative) before the deciding digit, and that reads
    // as 0.
    double kept = (keptText.isEmpty() || keptText == QLatin1String("-")) ? 0.0 : keptText.toDouble();
    if (deciding > 0)
        kept += 1.0;
    return kept / divisor;
}

double ValMoney(const QString& text)
{
    // "£1,234.50" becomes "1234.50" before vb::Val reads it, giving 1234.5.
    return vb::Val(StripChars(text, QStringLiteral(",\u00A3$"), QString()));
}

DistanceUnit ProgramDistanceUnit() { return {gDistUnit, gDistFactor}; }

QString DistanceText(double km, const DistanceUnit& shown)
{
    // Example: 10 km with unit "M" and factor 1.2 gives 10 × 1.2 × 0.6213712 = 7.456, shown as
    // "7.46 Miles"; with unit "K" the same distance shows as "10.00 Km".
    if (km <= 0.0)
        return QString();
    // The road factor belongs to the miles figure only; kilometres show the distance as given.
    if (shown.unit == QLatin1String("M"))
        return vb::Format(km * shown.factor * 0.6213712, QStringLiteral("0.00")) + QStringLiteral(" Miles");
    return vb::Format(km, QStringLiteral("0.00")) + QStringLiteral(" Km");
}

// When either side is empty the other comes back unchanged, so a filter can be built up from
// nothing: "" then "A = 1" then "A = 1 AND B = 2".
QString AndJoin(const QString& conditions, const QString& newCondition)
{
    if (conditions.isEmpty())
        return newCondition;
    if (newCondition.isEmpty())
        return conditions;
    return conditions + QStringLiteral(" AND ") + newCondition;
}

QString JoinAddress(const QString& part1, const QString& part2, const QString& part3)
{
    QStringList parts;
    for (const QString& p : {part1, part2, part3}) {
        const QString t = vb::Trim(p);
        if (!t.isEmpty())
            parts << t;
    }
    QString joined = parts.join(QStringLiteral(", "));
    // Only the final character is checked: a third part "Leeds," ends the text as "..., Leeds",
    // and commas inside a part stay.
    if (joined.endsWith(QLatin1Char(',')))
        joined.chop(1);
    return joined;
}

QString CreatedUpdatedText(const QString& created, const QString& updated)
{
    QString out;
    if (!created.isEmpty())
        out = QStringLiteral("Created: ") + created;
    // With no created text the result starts with a space, as " Updated: <text>".
    if (!updated.isEmpty())
        out += QStringLiteral(" Updated: ") + updated;
    return out;
}

int StatusIndexConv(int value, bool toIndex)
{
    // Code 15 gives 15 / 5 - 1 = 2, and index 2 gives 2 × 5 + 5 = 15; lround takes a code that
    // falls between steps to the nearest position.
    if (toIndex)
        return static_cast<int>(std::lround(value / 5.0 - 1.0));
    return value * 5 + 5;
}

QString StatusLongName(const QString& statusNames, int code)
{
    // Padded so that a short list gives "" instead of running off its end.
    const QStringList names = (statusNames + QStringLiteral(";;;;;")).split(QLatin1Char(';'));
    int entry = 2;
    // Only the multiples of 5 from 5 to 30 pick their own entry: code 15 picks entry 3, which is
    // names[2]; codes 0, 35 or 12 fall back to entry 2.
    if (code >= 5 && code <= 30 && code % 5 == 0)
        entry = code / 5;
    return names.value(entry - 1);
}

QString OwnerNotice(const QString& formCode)
{
    const QString year = QString::number(QDate::currentDate().year());
    // The HTML form gets the entity so that a page shows the symbol; every other form code gets
    // the plain-text "(C)".
    const QString mark = formCode == QLatin1String(kOwnerNoticeHtml) ? QStringLiteral("&copy;") : QStringLiteral("(C)");
    return mark + QStringLiteral(" Corvane Software 2003-") + year;
}

} // namespace core
