#include "paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <dirent.h>

namespace sys {

QString FromWindowsSeparators(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

namespace {

QString joinParts(const QStringList& parts, qsizetype count)
{
    QStringList head = parts.mid(0, count);
    QString joined = head.join(QLatin1Char('/'));
    if (joined.isEmpty() && count > 0 && parts.first().isEmpty())
        return QStringLiteral("/"); // the root itself
    return joined;
}

// The entry of a folder whose name equals the part but for case; of several, the first in
// name order. Read straight from the folder: a missing file is looked for in folders such as
// /etc, and listing those through QDir (sorted, with file details) was the cost of the lookup.
QString caseMatchIn(const QString& folder, const QString& part)
{
    DIR* d = ::opendir(QFile::encodeName(folder).constData());
    if (!d)
        return QString();
    QString best;
    while (const dirent* e = ::readdir(d)) {
        const QString name = QFile::decodeName(e->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (name.compare(part, Qt::CaseInsensitive) == 0 && (best.isNull() || name < best))
            best = name;
    }
    ::closedir(d);
    return best;
}

} // namespace

QString ResolvePathCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString part = parts[i];
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            continue;
        const QString folder = joinParts(parts, i);
        const QString here = folder.isEmpty() ? QStringLiteral(".") : folder;
        const QString candidate = folder.isEmpty() ? part
                                                   : (folder.endsWith(QLatin1Char('/')) ? folder + part : folder + QLatin1Char('/') + part);
        if (QFileInfo::exists(candidate))
            continue;
        const QString match = caseMatchIn(here, part);
        if (match.isNull())
            break; // nothing below a missing component can exist
        parts[i] = match;
    }
    return parts.join(QLatin1Char('/'));
}

QString NativePath(const QString& path)
{
    return ResolvePathCase(FromWindowsSeparators(path));
}

bool HasWildcards(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

bool WildcardMatch(const QString& name, const QString& pattern)
{
    QString pat = pattern;
    QString tail; // what may follow the translated part
    bool noDots = false;
    if (pat.endsWith(QLatin1String(".*"))) {
        // "name.*" also matches a name with no extension at all, as the system does.
        pat.chop(2);
        tail = QStringLiteral("(\\..*)?");
    } else if (pat.endsWith(QLatin1Char('.')) && pat.size() > 1) {
        // "*." matches names without an extension.
        pat.chop(1);
        noDots = true;
    }
    QString rx;
    for (const QChar c : pat) {
        if (c == QLatin1Char('*'))
            rx += noDots ? QStringLiteral("[^.]*") : QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += noDots ? QStringLiteral("[^.]") : QStringLiteral(".");
        else
            rx += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx + tail),
                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re.match(name).hasMatch();
}

namespace {

bool entryCounts(const QFileInfo& fi, const SearchOptions& options)
{
    if (!options.hidden && fi.fileName().startsWith(QLatin1Char('.')))
        return false;
    return fi.isDir() ? options.folders : options.files;
}

} // namespace

bool SearchFinds(const QString& path, const SearchOptions& options)
{
    QString p = FromWindowsSeparators(path.trimmed().isEmpty() ? QString() : path);
    if (p.isEmpty())
        return false;
    if (p.endsWith(QLatin1Char('/')) && p.size() > 1) {
        // A folder named with its closing separator.
        while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
            p.chop(1);
        if (HasWildcards(p))
            return false;
        const QFileInfo fi(ResolvePathCase(p));
        return fi.isDir() && options.folders;
    }
    if (p == QLatin1String("/"))
        return options.folders;
    const qsizetype cut = p.lastIndexOf(QLatin1Char('/'));
    const QString folder = cut < 0 ? QString() : (cut == 0 ? QStringLiteral("/") : p.left(cut));
    const QString name = p.mid(cut + 1);
    if (HasWildcards(folder))
        return false; // wildcards only in the last component
    if (!HasWildcards(name)) {
        const QFileInfo fi(ResolvePathCase(p));
        return fi.exists() && entryCounts(fi, options);
    }
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : ResolvePathCase(folder);
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (WildcardMatch(fi.fileName(), name) && entryCounts(fi, options))
            return true;
    }
    return false;
}

} // namespace sys
