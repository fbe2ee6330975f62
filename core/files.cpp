/*
 * Cuts and joins path text that may use either separator, checks for and makes folders, copies
 * files through the sys layer, and builds the pipe-separated filters the file-open dialog takes.
 * The text routines never touch the disk. The disk routines first turn paths into native form
 * (sys::NativePath or sys::FromWindowsSeparators) and report a failure by throwing
 * std::runtime_error through fail. FileDialog builds its filter from BuildFilter, which looks each
 * extension up in describe.
 */
#include "files.h"

#include "globals.h"
#include "sys/paths.h"
#include "sys/system.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVersionNumber>

#include <stdexcept>

namespace core {

namespace {

bool isSep(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The later of the two separators wins, so a path with mixed separators splits at its last one;
// the result is -1 when there is neither, since both searches then give -1.
qsizetype lastSep(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

// Descriptions of the file types the pickers offer, by extension in capitals.
QString describe(const QString& ext)
{
    static const struct {
        const char* ext;
        const char* desc;
    } table[] = {
        {"BAS", "Basic Source Files"},
        {"BAT", "Batch Files"},
        {"BMP", "Bit Map"},
        {"DBF", "Database"},
        {"DOC", "Word Documents"},
        {"DOT", "Word Templates"},
        {"EXE", "Programs"},
        {"FRM", "Form Files"},
        {"GIF", "Gif Image"},
        {"HTM", "HTML Files"},
        {"INI", "INI Files"},
        {"JPG", "JPeg Image"},
        {"LOG", "Log Files"},
        {"MDB", "Access"},
        {"MDW", "Secure Access"},
        {"MOV", "Movie Files"},
        {"SYS", "System"},
        {"TIF", "Tagged Image Format"},
        {"TMP", "Temp Files"},
        {"TXT", "Text Files"},
        {"XLS", "Excel Files"},
        {"ZIP", "Zip Files"},
    };
    // The match is exact on the extension in capitals; an unlisted one such as "RPT" falls through
    // to "RPT Files".
    for (const auto& row : table) {
        if (ext == QLatin1String(row.ext))
            return QString::fromLatin1(row.desc);
    }
    return ext + QStringLiteral(" Files");
}

[[noreturn]] void fail(const QString& what)
{
    // toStdString passes the message on as UTF-8 text.
    throw std::runtime_error(what.toStdString());
}

} // namespace

QString AddBackslash(const QString& path)
{
    if (!path.isEmpty() && isSep(path.back()))
        return path;
    return path + QLatin1Char('/');
}

QString EnsureTrailingSep(const QString& path)
{
    const QString p = path.trimmed();
    if (p.isEmpty())
        return QString();
    // A drive such as "C:" keeps its form, so "  C:  " comes back as "C:" while "data" becomes
    // "data/".
    if (p.endsWith(QLatin1Char(':')) || isSep(p.back()))
        return p;
    return p + QLatin1Char('/');
}

QString FolderWithSep(const QString& path)
{
    return EnsureTrailingSep(path);
}

QString PathPart(const QString& path)
{
    // Both separators and the drive colon count here, unlike in FileNamePart: "C:\data\a.txt" is
    // cut after the last "\" to give "C:\data\", and "C:a.txt" gives "C:".
    const qsizetype at = std::max(lastSep(path), path.lastIndexOf(QLatin1Char(':')));
    return at < 0 ? QString() : path.left(at + 1);
}

QString FileNamePart(const QString& path)
{
    const qsizetype at = lastSep(path);
    return at < 0 ? path : path.mid(at + 1);
}

QString BaseName(const QString& fileName)
{
    const QString name = fileName.trimmed();
    // The cut is at the first dot, not the last: "report.v2.txt" gives "report".
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

bool FileExists(const QString& path)
{
    // This returns before any search, so an empty path is never searched for.
    if (path.isEmpty())
        return false;
    return sys::SearchFinds(path, sys::SearchOptions{true, false, false});
}

bool DirExists(const QString& path)
{
    return sys::SearchFinds(path, sys::SearchOptions{true, true, false});
}

bool FolderExists(const QString& path)
{
    return DirExists(path);
}

void MakePath(const QString& path)
{
    ui::WaitCursor hourglass;
    // The path is made to end with "/", so the last separator the loop finds also closes the
    // deepest folder.
    const QString p = sys::FromWindowsSeparators(FolderWithSep(path));
    // The root is never created: the search for separators starts after it.
    qsizetype start = p.startsWith(QLatin1Char('/')) ? 1 : 0;
    // Each turn checks the next prefix that ends at a separator: for "/a/b/" it checks "/a/" and
    // then "/a/b/", creating each one that is absent, until the whole path exists or no separator
    // is left.
    while (!FolderExists(p)) {
        const qsizetype sep = p.indexOf(QLatin1Char('/'), start);
        if (sep < 0)
            break;
        if (!FolderExists(p.left(sep + 1))) {
            // The folder is created without its closing separator, and its name is first passed
            // through sys::ResolvePathCase.
            const QString folder = sys::ResolvePathCase(p.left(sep));
            if (!QDir().mkdir(folder))
                fail(QStringLiteral("Cannot create the folder %1").arg(folder));
        }
        start = sep + 1;
    }
}

QString TempFolder()
{
    QString t = QDir::tempPath();
    // Closing separators are dropped, but a lone "/" is kept because a size of 1 stops the loop.
    while (t.size() > 1 && t.endsWith(QLatin1Char('/')))
        t.chop(1);
    return t;
}

bool CopyOver(const QString& source, const QString& destination)
{
    if (!FileExists(source))
        return false;
    const QString from = sys::NativePath(source);
    const QString to = sys::NativePath(destination);
    // The destination is made writable by its owner before it is removed, so a read-only file can
    // be replaced; a failed removal throws before any copy is tried.
    if (QFileInfo(to).isFile()) {
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
        if (!QFile::remove(to))
            fail(QStringLiteral("Cannot replace %1").arg(to));
    }
    // QFile::copy refuses a destination that already exists, which is why the destination was
    // removed above.
    if (!QFile::copy(from, to))
        fail(QStringLiteral("Cannot copy %1 to %2").arg(from, to));
    // The copy is filled with the company's data; the original's mode came with it.
    sys::TakeFromOthers(to);
    return true;
}

void OpenInNotepad(const QString& path)
{
    if (!sys::OpenDocument(sys::NativePath(path)))
        fail(QStringLiteral("No text editor could open %1").arg(path));
}

QString AppVersion()
{
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    // An unset or unreadable version gives a null number and so the fixed default; a two-part
    // version such as "2.4" is filled out as "2.4.0".
    if (v.isNull())
        return QStringLiteral("0.1.0");
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString BrowseFolder(QWidget* owner, const QString& title)
{
    const QString chosen = ui::GetExistingDirectory(title, QDir::rootPath(), owner);
    if (chosen.isEmpty())
        return QString();
    return AddBackslash(chosen);
}

QString BuildFilter(const QString& extensions)
{
    if (extensions.isEmpty())
        return QString();
    // A closing ";" is added so the loop's last search finds an end for the last extension:
    // "rpt;lyt" becomes "rpt;lyt;" and yields "|RPT Files, *.RPT|*.RPT|LYT Files, *.LYT|*.LYT".
    QString list = extensions;
    if (!list.endsWith(QLatin1Char(';')))
        list += QLatin1Char(';');
    QString out;
    qsizetype from = 0;
    for (qsizetype semi = list.indexOf(QLatin1Char(';')); semi >= 0; semi = list.indexOf(QLatin1Char(';'), from)) {
        const QString ext = list.mid(from, semi - from).toUpper();
        out += QStringLiteral("|%1, *.%2|*.%2").arg(describe(ext), ext);
        from = semi + 1;
    }
    return out;
}

QString FileDialog(const QString& extensions, const QString& title, bool mustExist,
                   const QString& initialFolder, const QString& initialFile)
{
    QString filter = QStringLiteral("All Files|*.*");
    ui::FileDialogOptions options;
    options.mustExist = mustExist;
    options.selectedFilter = 0;
    // With extensions given, "All Files" stays first, and the filter at index 1, the first listed
    // type, is the one shown at the start.
    if (!extensions.isEmpty()) {
        filter = QStringLiteral("All Files (*.*)|*.*") + BuildFilter(extensions);
        options.selectedFilter = 1;
    }
    // The program folder is used as it stands, while a given folder goes through sys::NativePath.
    QString start = initialFolder.isEmpty() ? gAppPath : sys::NativePath(initialFolder);
    if (!initialFile.isEmpty())
        start = AddBackslash(start) + initialFile;
    QString chosen = ui::GetOpenFileName(title, start, filter, &options);
    // A dot anywhere in the path, even in a folder name, counts as an extension, so only a path
    // with no dot at all gets ".TXT".
    if (!chosen.isEmpty() && !chosen.contains(QLatin1Char('.')))
        chosen = chosen.trimmed() + QStringLiteral(".TXT");
    return chosen;
}

} // namespace core
