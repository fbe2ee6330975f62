/*
 * Works out where a company's databases live from the ini file. A company whose Database value
 * names a server keeps everything in that server database; any other company gets cv.mdb and
 * cv_misc.mdb in its data folder. Relative ini locations are taken from the program folder, and a
 * Data Directory is joined onto the ini's data location. CompanyDatabaseOfFolder checks a bare
 * folder against each numbered company's data folder, comparing spellings after cleaning and
 * resolving links, to find the company's server setting.
 */
#include "schema/companydb.h"

#include "db/database.h"
#include "db/jettypes.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "sys/ini.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace schema {

namespace {

// A URI is longer than the 255 characters other settings are read with.
constexpr int kSettingSize = 2048;

QString withSeparator(const QString& folder)
{
    // Adds "/" only when neither separator ends the folder; "" stays "" so callers can still see
    // that nothing was given.
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))
               ? folder
               : folder + QLatin1Char('/');
}

// Two spellings of one folder compare equal: separators, "." and "..", links.
QString sameFolderKey(const QString& folder)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // canonicalFilePath resolves links but is empty for a path that does not exist, so a missing
    // folder is keyed by its cleaned spelling alone: "data/./co1/" and "data/co1" both give
    // "data/co1".
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    return canonical.isEmpty() ? clean : canonical;
}

} // namespace

bool IsAbsoluteFolder(const QString& folder)
{
    // A ':' as second character counts as a drive, so "C:data" is absolute; "" and one-character
    // names are relative.
    return (folder.size() > 1 && folder.at(1) == QLatin1Char(':')) || folder.startsWith(QLatin1String("\\\\")) ||
           folder.startsWith(QLatin1Char('/'));
}

QString FromProgramFolder(const QString& path, const QString& programFolder)
{
    // A single leading "\" fails IsAbsoluteFolder but is still rooted, so it is returned unchanged
    // as well.
    if (path.isEmpty() || IsAbsoluteFolder(path) || path.startsWith(QLatin1Char('\\')))
        return path;
    QString rest = path;
    // With programFolder "/opt/cv/", "." gives "/opt/cv/" and "./cvmap.mdb" gives
    // "/opt/cv/cvmap.mdb"; only one leading "./" or ".\" is removed.
    if (rest == QLatin1String("."))
        rest.clear();
    else if (rest.startsWith(QLatin1String("./")) || rest.startsWith(QLatin1String(".\\")))
        rest = rest.mid(2);
    return programFolder + rest;
}

QString CompanyDatabaseSetting(const QString& iniFile, int companyNo)
{
    if (companyNo <= 0)
        return QString();
    // Read with kSettingSize so that a long URI is not cut short.
    return sys::ReadProfileString(QStringLiteral("Company %1").arg(companyNo), QString::fromLatin1(kCompanyDatabaseKey),
                                  QString(), iniFile, kSettingSize)
        .trimmed();
}

QString CompanyDatabaseSettingProblem(const QString& setting)
{
    if (setting.isEmpty())
        return QString();
    // The checks run in turn, and only the first problem is reported: not a server name,
    // unreadable by libpq, holding a password, then no host or database.
    if (!db::IsServerName(setting))
        return QStringLiteral("it is not a server database (postgresql://user@host/database)");
    QString database;
    try {
        database = ServerDatabaseName(setting);
    } catch (const db::DbError&) {
        return QStringLiteral("libpq cannot read it (postgresql://user@host/database)");
    }
    try {
        CheckNoPassword(setting);
    } catch (const db::DbError&) {
        return QStringLiteral("it holds a password, which belongs in the user's pgpass file, never in corvane.ini");
    }
    const QUrl url(setting);
    if (!url.isValid() || url.host().isEmpty() || database.isEmpty())
        return QStringLiteral("it needs the server's host and the database's name (postgresql://user@host/database)");
    return QString();
}

QString CompanyDatabaseName(const QString& dataDir, const QString& setting)
{
    // A server name wins and dataDir goes unused.
    if (db::IsServerName(setting))
        return setting;
    return dataDir + CvFileName;
}

QString MiscDatabaseName(const QString& dataDir, const QString& companyDatabase)
{
    if (db::IsServerName(companyDatabase))
        return companyDatabase;
    return dataDir + MiscFileName;
}

QString CompanyDataFolder(const QString& iniFile, const QString& programFolder, int companyNo)
{
    if (companyNo <= 0)
        return QString();
    const QString dir = sys::ReadProfileString(QStringLiteral("Company %1").arg(companyNo), QStringLiteral("Data Directory"),
                                               QString(), iniFile);
    // A value of "OK", in any letter case, counts as no folder.
    if (dir.isEmpty() || dir.toUpper() == QLatin1String("OK"))
        return QString();
    if (IsAbsoluteFolder(dir))
        return dir;
    // The data location as start-up takes it, the program folder when it is missing.
    QString location = withSeparator(FromProgramFolder(
        sys::ReadProfileString(QStringLiteral("Locations"), QStringLiteral("Data"), QString(), iniFile), programFolder));
    // An empty location becomes "/", which the isDir test below then judges like any other.
    if (location.isEmpty())
        location = QStringLiteral("/");
    // With Data "data" and programFolder "/opt/cv/", dir "co1" gives "/opt/cv/data/co1" when that
    // data folder exists, else "/opt/cv/co1".
    if (!QFileInfo(location).isDir())
        location = programFolder;
    return location + dir;
}

QString CompanyDatabaseOfFolder(const QString& iniFile, const QString& programFolder, const QString& folder)
{
    // dataDir keeps the caller's spelling for building the file name; wanted is used only for
    // comparison.
    const QString dataDir = withSeparator(folder);
    const QString wanted = sameFolderKey(folder);
    // The first matching company decides, so a later company with the same folder is never
    // consulted.
    for (int n = 1; n <= kLastCompany; ++n) {
        const QString companyDir = CompanyDataFolder(iniFile, programFolder, n);
        if (!companyDir.isEmpty() && sameFolderKey(companyDir) == wanted)
            return CompanyDatabaseName(dataDir, CompanyDatabaseSetting(iniFile, n));
    }
    // No company claims the folder, so the result is cv.mdb inside it.
    return CompanyDatabaseName(dataDir, QString());
}

} // namespace schema
