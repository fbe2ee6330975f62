/*
 * Turns values and names into SQL text: quoted strings, whole numbers, Jet date literals and
 * table-name parts, throwing DbError for input that fails the checks.
 */
#include "db/quoting.h"

#include "db/jettypes.h"

#include <QRegularExpression>

namespace db {

QString SqlText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString SqlLong(long long value)
{
    return QString::number(value);
}

std::optional<long long> ParseWholeNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    // toLongLong fails past the long long range, so a digit string too long to fit also gives
    // nothing.
    const long long v = m.captured(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString SqlLong(const QString& text)
{
    const auto v = ParseWholeNumber(text);
    if (!v)
        throw DbError(QStringLiteral("'%1' is not a whole number.").arg(text));
    // Written back from the parsed value, so " +007 " becomes 7.
    return QString::number(*v);
}

QString SqlDateLiteral(const QDate& date)
{
    if (!date.isValid())
        throw DbError(QStringLiteral("Not a valid date."));
    // Day 5 of month 3 is written #03/05/yyyy#; day 25 of month 3 is written #25/03/yyyy#.
    const QString fmt = date.day() <= 12 ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy");
    return QLatin1Char('#') + date.toString(fmt) + QLatin1Char('#');
}

QString SqlNamePart(const QString& part)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!re.match(part).hasMatch())
        throw DbError(QStringLiteral("'%1' cannot be part of a table name.").arg(part));
    return part;
}

} // namespace db
