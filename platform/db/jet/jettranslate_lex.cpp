/*
 * Turns Jet SQL text into tokens, and reads the text of a #date# literal as a serial day number.
 * Tokenize scans left to right and picks each token's kind from its first character. It ends the
 * vector with an End token placed at the text's length, so a reader can always look one token
 * ahead. JetDateLiteral tries three date patterns in turn, then a bare time, builds the day from
 * QDate and adds the time's fraction of a day. Tokenizing errors throw DbError with a 1-based
 * position, while a bad date only yields nullopt and the caller decides what to report.
 */
#include "db/jet/jettranslate_lex.h"

#include "db/jettypes.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace db::jet {

namespace {

// QChar's tests cover Unicode, so accented letters and non-Latin digits also continue a name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Positions are reported 1-based: a string left open at offset 0 is reported "at position 1".
[[noreturn]] void lexError(const QString& what, const QString& sql, int pos)
{
    throw DbError(QStringLiteral("Syntax error: %1 at position %2 in SQL statement").arg(what).arg(pos + 1), sql);
}

} // namespace

QVector<Token> Tokenize(const QString& sql)
{
    QVector<Token> out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        // The first ']' after the opening one ends the name whatever lies between, so a name
        // cannot itself hold ']'; a name of only blanks is refused.
        if (c == QLatin1Char('[')) {
            const int close = sql.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                lexError(QStringLiteral("unterminated [name]"), sql, i);
            t.kind = Tok::Bracket;
            t.text = sql.mid(i + 1, close - i - 1);
            if (t.text.trimmed().isEmpty())
                lexError(QStringLiteral("empty [name]"), sql, i);
            i = close + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Either quote delimits text; the same quote doubled stands for itself.
            int j = i + 1;
            QString text;
            bool closed = false;
            // A doubled quote of the opening kind adds one quote to the text: 'it''s' gives it's.
            // The other quote kind needs no doubling, so 'say "hi"' keeps its double quotes.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += sql[j++];
            }
            if (!closed)
                lexError(QStringLiteral("unterminated string"), sql, i);
            t.kind = Tok::String;
            t.text = text;
            i = j;
        } else if (c == QLatin1Char('#')) {
            const int close = sql.indexOf(QLatin1Char('#'), i + 1);
            if (close < 0)
                lexError(QStringLiteral("unterminated #date#"), sql, i);
            t.kind = Tok::Date;
            t.text = sql.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            // The dot is taken as a decimal point when a digit or no name character follows it:
            // "1.5" and "1." are numbers, while "1.a" gives the number 1, then ".", then the name
            // a.
            if (j < n && sql[j] == QLatin1Char('.') && (j + 1 >= n || !isNameChar(sql[j + 1]) || sql[j + 1].isDigit())) {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            // The exponent is consumed only when digits follow it, with an optional sign. In "2e"
            // no digit follows, so j stays on the 'e' and the check below turns "2e" into a name,
            // while "1e5" and "1E-3" stay numbers.
            if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            if (j < n && isNameChar(sql[j])) {
                // A name that starts with digits, such as 1stWeight.
                while (j < n && isNameChar(sql[j]))
                    ++j;
                t.kind = Tok::Ident;
            } else {
                t.kind = Tok::Number;
            }
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            t.kind = Tok::Ident;
            t.text = sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('?')) {
            t.kind = Tok::Param;
            t.text = QStringLiteral("?");
            ++i;
        } else {
            t.kind = Tok::Op;
            // The two-character operators are tried first, so "<=" is one token and not "<"
            // followed by "=".
            const QStringView two = QStringView(sql).mid(i, 2);
            if (two == QLatin1String("<=") || two == QLatin1String(">=") || two == QLatin1String("<>")) {
                t.text = two.toString();
                i += 2;
            } else if (QStringLiteral("(),.*+-/\\&=<>^;!").contains(c)) {
                // "!" separates table and field in Jet, as "." does.
                t.text = c == QLatin1Char('!') ? QStringLiteral(".") : QString(c);
                ++i;
            } else {
                lexError(QStringLiteral("unexpected character '%1'").arg(c), sql, i);
            }
        }
        out.push_back(t);
    }
    // The End token sits one past the last character, so an error at the end of the text is
    // reported there; the parser's peek never moves past it.
    Token end;
    end.kind = Tok::End;
    end.pos = n;
    out.push_back(end);
    return out;
}

namespace {

// Only the first three letters count, in any case: "Sep", "Sept" and "September" all give 9. A
// name shorter than three letters or unknown gives 0, which then makes QDate invalid.
int monthFromName(const QString& name)
{
    static const char* names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    const QString l = name.toLower();
    if (l.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        if (QString::fromLatin1(names[m]) == l.left(3))
            return m + 1;
    }
    return 0;
}

// One- or two-digit years pivot at 30: "29" gives 2029, "30" gives 1930, "5" gives 2005. Three-
// and four-digit years are kept as written.
int fullYear(const QString& y)
{
    int v = y.toInt();
    if (y.size() <= 2)
        v += v < 30 ? 2000 : 1900;
    return v;
}

// Reads "h:mm[:ss] [AM|PM]" as a fraction of a day. With AM or PM the hour must be 1 to 12; 12 AM
// becomes hour 0, 12 PM stays 12 and 1 PM becomes 13. Without them the hour may run to 23.
std::optional<double> timeFraction(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(am|pm)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ap = m.captured(4).toLower();
    if (!ap.isEmpty()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        if (ap == QLatin1String("am") && h == 12)
            h = 0;
        else if (ap == QLatin1String("pm") && h != 12)
            h += 12;
    }
    if (h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    // For example "6:00 PM" becomes hour 18, giving 64800 / 86400 = 0.75.
    return (h * 3600 + mi * 60 + s) / 86400.0;
}

} // namespace

std::optional<double> JetDateLiteral(const QString& textIn)
{
    const QString text = textIn.trimmed();
    static const QRegularExpression numeric(
        QStringLiteral("^(\\d{1,4})[/\\-.](\\d{1,2}|[A-Za-z]{3,9})[/\\-.](\\d{1,4})(?:\\s+(.*))?$"));
    static const QRegularExpression named(
        QStringLiteral("^(\\d{1,2})\\s+([A-Za-z]{3,9}),?\\s+(\\d{2,4})(?:\\s+(.*))?$"));
    static const QRegularExpression namedFirst(
        QStringLiteral("^([A-Za-z]{3,9})\\s+(\\d{1,2}),?\\s+(\\d{2,4})(?:\\s+(.*))?$"));

    int y = 0, mo = 0, d = 0;
    QString rest;
    if (auto m = numeric.match(text); m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
        rest = m.captured(4);
        // A first field of three or more digits can only be a year, so the fields read year,
        // month, day.
        if (a.size() > 2) { // yyyy-mm-dd
            y = a.toInt();
            mo = b.at(0).isDigit() ? b.toInt() : monthFromName(b);
            d = c.toInt();
        } else {
            y = fullYear(c);
            if (!b.at(0).isDigit()) { // dd-MMM-yyyy
                d = a.toInt();
                mo = monthFromName(b);
            } else if (a.toInt() <= 12) { // month-first, as Jet reads literals
                mo = a.toInt();
                d = b.toInt();
            } else { // the first number cannot be a month: day-first
                d = a.toInt();
                mo = b.toInt();
            }
        }
    } else if (auto m2 = named.match(text); m2.hasMatch()) {
        d = m2.captured(1).toInt();
        mo = monthFromName(m2.captured(2));
        y = fullYear(m2.captured(3));
        rest = m2.captured(4);
    } else if (auto m3 = namedFirst.match(text); m3.hasMatch()) {
        mo = monthFromName(m3.captured(1));
        d = m3.captured(2).toInt();
        y = fullYear(m3.captured(3));
        rest = m3.captured(4);
    } else {
        // None of the date forms matched, so the whole text is read as a time alone, giving a
        // serial from 0 up to just under 1 on day 0.
        return timeFraction(text);
    }
    // A month of 0 from an unknown name, or a day past the month's end, makes the date invalid,
    // and the literal is refused.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    double serial = double(QDate(1899, 12, 30).daysTo(date));
    // A time that does not parse refuses the whole literal. Otherwise the fraction is added:
    // serial 2 with 6:00 (0.25) gives 2.25, while serial -1 gives -1.25, not -0.75.
    if (!rest.trimmed().isEmpty()) {
        const auto t = timeFraction(rest);
        if (!t)
            return std::nullopt;
        // Before day 0 Jet counts the time away from zero, as the day part.
        serial = serial < 0 ? serial - *t : serial + *t;
    }
    return serial;
}

} // namespace db::jet
