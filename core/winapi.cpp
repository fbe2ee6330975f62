#include "winapi.h"

#include "files.h"
#include "sys/ini.h"
#include "sys/paths.h"
#include "sys/system.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace core {

namespace {

QString argumentError(const QString& section, const QString& key, const QString& file)
{
    if (section.isEmpty())
        return QStringLiteral("Error: Invalid Section Found");
    if (key.isEmpty())
        return QStringLiteral("Error: Invalid Key Name Found");
    if (file.isEmpty())
        return QStringLiteral("Error: Invalid Filename Found");
    return QString();
}

QString& markerOverride()
{
    static QString path;
    return path;
}

} // namespace

QString IniRead(const QString& section, const QString& key, const QString& iniFile)
{
    const QString error = argumentError(section, key, iniFile);
    if (!error.isEmpty())
        return error;
    const QString read = sys::ReadProfileString(section, key, QStringLiteral("FAILED"), sys::NativePath(iniFile), 255);
    // The default marks a missing value; a value that itself begins with those letters reads as "".
    if (read.left(6).toUpper() == QLatin1String("FAILED"))
        return QString();
    return read;
}

QString IniWrite(const QString& section, const QString& key, const QString& value, const QString& iniFile)
{
    const QString error = argumentError(section, key, iniFile);
    if (!error.isEmpty())
        return error;
    sys::WriteProfileString(section, key, value, sys::NativePath(iniFile));
    return QString();
}

QString ComputerNameFrom(const QString& hostName)
{
    if (hostName.size() >= 50)
        return QString(); // would not fit the 50-character buffer
    QString name = hostName;
    name.remove(QChar(0));
    name.remove(QLatin1Char('-'));
    return name;
}

QString ComputerName()
{
    return ComputerNameFrom(sys::HostComputerName());
}

bool IsOnline()
{
    return sys::IsOnline();
}

void OpenMailOrUrl(const QString& text, bool asMail, const QString& windowTitle)
{
    if (!windowTitle.isEmpty() && sys::FindTopLevelWindow(windowTitle))
        CloseWindowAndWait(windowTitle);
    if (asMail) {
        sys::OpenUrl(QStringLiteral("mailto:") + text);
        return;
    }
    // A URL goes to the browser as it is; a path (help pages beside the program) as a file URL,
    // keeping a "?..." query of the page.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch()) {
        sys::OpenUrl(text);
        return;
    }
    const qsizetype q = text.indexOf(QLatin1Char('?'));
    QUrl url = QUrl::fromLocalFile(sys::NativePath(q < 0 ? text : text.left(q)));
    if (q >= 0)
        url.setQuery(text.mid(q + 1));
    sys::OpenUrl(url.toString());
}

bool IsProcessRunning(const QString& name)
{
    const QString wanted = name.toLower();
    const QStringList running = sys::RunningExecutableNames();
    for (const QString& exe : running) {
        if (exe.toLower().startsWith(wanted))
            return true;
    }
    return false;
}

void CloseWindowAndWait(const QString& title)
{
    // No window of another program can be found here, so there is nothing to close or wait for.
    ui::DoEvents();
    if (sys::FindTopLevelWindow(title))
        ui::MsgBox(QStringLiteral("Handle still exists."), ui::vbOKOnly);
}

QString BrowseFolderDlg(QWidget* owner, const QString& title)
{
    QString chosen = ui::GetExistingDirectory(title.isEmpty() ? QStringLiteral("Select Folder") : title,
                                              QString(), owner);
    while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/')))
        chosen.chop(1);
    return chosen;
}

bool IsDirectory(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(sys::NativePath(path)).isDir();
}

bool FileExistsApi(const QString& path)
{
    return sys::SearchFinds(path, sys::SearchOptions{true, true, true});
}

void Wait(int ms)
{
    if (ms <= 0)
        return;
    ui::Wait(ms);
}

QString DeveloperModeMarker()
{
    if (!markerOverride().isEmpty())
        return markerOverride();
    // "/etc/corvane.dev", put together from its character codes in two halves of eight so that
    // the name does not stand in the program as text.
    static const char16_t first[8] = {47, 101, 116, 99, 47, 99, 111, 114};
    static const char16_t second[8] = {118, 97, 110, 101, 46, 100, 101, 118};
    return QString::fromUtf16(first, 8) + QString::fromUtf16(second, 8);
}

void SetDeveloperModeMarker(const QString& path)
{
    markerOverride() = path;
}

bool IsDeveloperMode()
{
    return FileExists(DeveloperModeMarker());
}

} // namespace core
