/*
 * Reads and writes "key=value" entries under "[section]" headers of an ini file, matching both
 * names without regard to case. Both entry points first load the whole file as lines through
 * readLines; the helpers then find a section's header, where the section ends, and the key's line
 * within it. ReadProfileString only looks; WriteProfileString changes the lines in memory
 * (replacing, inserting or, for a nullopt value, removing a key) and writes the whole file back
 * with CRLF line ends.
 */
#include "ini.h"

#include "vb/vb.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace sys {

namespace {

// The file as lines, without their line ends; nullopt when it cannot be read.
std::optional<QStringList> readLines(const QString& file, bool* exists)
{
    QFile f(file);
    *exists = f.exists();
    // A missing file reads as no lines with exists false, unlike an unreadable one (nullopt), so a
    // write can still create it.
    if (!*exists)
        return QStringList();
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = vb::FromCp1252(f.readAll());
    // CRLF must be replaced before a lone CR, or each CRLF would become two line ends and add a
    // blank line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\r\nb\r\n" splits into "a", "b", "", and the last empty entry is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimBlanks(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// The section name of a "[name]" line, nullopt for any other line.
std::optional<QString> sectionOf(const QString& line)
{
    const QString t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    // With no ']' the rest of the line is the name ("[Main" gives "Main"); "[ Main ]x" gives "
    // Main " before trimming, so "Main".
    return trimBlanks(t.mid(1, close < 0 ? -1 : close - 1));
}

// The key of a "key=value" line, nullopt for lines without "=" and for comments.
std::optional<QString> keyOf(const QString& line)
{
    const QString t = trimBlanks(line);
    // A line starting ';' is a comment even when it holds '='.
    if (t.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return trimBlanks(t.left(eq));
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the section's "[name]" line, or -1.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto s = sectionOf(lines[i]);
        if (s && sameName(*s, section))
            return i;
    }
    return -1;
}

// Index after the last line of the section that starts at header.
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    qsizetype i = header + 1;
    // A section runs up to the next header line; with two headers of the same name only the first
    // is ever found.
    while (i < lines.size() && !sectionOf(lines[i]))
        ++i;
    return i;
}

qsizetype findKey(const QStringList& lines, qsizetype header, qsizetype end, const QString& key)
{
    for (qsizetype i = header + 1; i < end; ++i) {
        const auto k = keyOf(lines[i]);
        if (k && sameName(*k, trimBlanks(key)))
            return i;
    }
    return -1;
}

QString oneLine(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

} // namespace

QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& iniFile, int bufferSize)
{
    // One character is kept back, as for a terminator: bufferSize 5 allows at most 4 characters; a
    // size of 0 or less makes every result "".
    const int room = bufferSize > 0 ? bufferSize - 1 : 0;
    QString def = defaultValue;
    // Only trailing blanks leave the default; leading blanks stay.
    while (!def.isEmpty() && isBlank(def.back()))
        def.chop(1);
    def = def.left(room);

    bool exists = false;
    const auto lines = readLines(iniFile, &exists);
    if (!lines || !exists)
        return def;
    const qsizetype header = findSection(*lines, section);
    if (header < 0)
        return def;
    const qsizetype at = findKey(*lines, header, sectionEnd(*lines, header), key);
    if (at < 0)
        return def;
    const QString& line = (*lines)[at];
    // The value is everything after the first '=': "a = b=c" gives "b=c".
    QString value = trimBlanks(line.mid(line.indexOf(QLatin1Char('=')) + 1));
    // One pair of matching quotes is taken off ("'x'" gives x); unmatched ones ("\"x'") stay.
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            value = value.mid(1, value.size() - 2);
    }
    return value.left(room);
}

bool WriteProfileString(const QString& section, const QString& key, const std::optional<QString>& value,
                        const QString& iniFile)
{
    bool exists = false;
    auto read = readLines(iniFile, &exists);
    if (!read)
        return false;
    QStringList lines = *read;
    // Line breaks become spaces so a key, section or value can never add lines to the file.
    const QString keyName = oneLine(key);
    const QString sectionName = oneLine(section);

    qsizetype header = findSection(lines, sectionName);
    if (header < 0) {
        // Removing a key from a section that is not there succeeds without writing the file.
        if (!value)
            return true; // nothing to delete
        lines << QLatin1Char('[') + sectionName + QLatin1Char(']');
        lines << keyName + QLatin1Char('=') + oneLine(*value);
    } else {
        const qsizetype end = sectionEnd(lines, header);
        const qsizetype at = findKey(lines, header, end, keyName);
        if (!value) {
            if (at < 0)
                return true;
            lines.removeAt(at);
        } else if (at >= 0) {
            lines[at] = keyName + QLatin1Char('=') + oneLine(*value);
        } else {
            // After the section's last line that is not blank.
            qsizetype insertAt = end;
            // The new key goes before any trailing blank lines, keeping the blank line that
            // separates this section from the next.
            while (insertAt > header + 1 && trimBlanks(lines[insertAt - 1]).isEmpty())
                --insertAt;
            lines.insert(insertAt, keyName + QLatin1Char('=') + oneLine(*value));
        }
    }

    QString text;
    for (const QString& l : lines)
        text += l + QLatin1String("\r\n");
    QSaveFile out(iniFile);
    out.setDirectWriteFallback(true); // a writable file in a folder we cannot write
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(vb::ToCp1252(text));
    return out.commit();
}

} // namespace sys
