/*
 * Keeps per-user settings in one file, settings.ini in the settings folder, through QSettings in
 * INI format. Every call opens its own QSettings on that file, enters the application group and
 * then each section level, and matches each group and key name against those already stored, so a
 * name keeps the case it was first saved with.
 */
#include "settings.h"

#include "paths.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace sys {

namespace {

// One value for the whole process, empty until SetSettingsFolder sets it; SettingsFolder falls
// back to the default while it is empty.
QString& folderOverride()
{
    static QString folder;
    return folder;
}

// A linear scan in stored order: the first case-insensitive match wins. With no match the name
// comes back as given, so a new group or key is created in the caller's case.
QString matchIn(const QStringList& names, const QString& name)
{
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return name;
}

// Enters app and each level of section ("\" or "/" between levels), matching names without case.
void enter(QSettings& s, const QString& appName, const QString& section)
{
    QStringList levels{appName};
    if (!section.isEmpty())
        levels += FromWindowsSeparators(section).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Each level is matched among the children of the group entered just before it, so every
    // lookup must follow the previous beginGroup.
    for (const QString& level : levels)
        s.beginGroup(MatchGroup(s, level));
}

} // namespace

void SetSettingsFolder(const QString& folder)
{
    folderOverride() = folder;
}

QString SettingsFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/corvane");
}

QString SettingsFile(const QString& name)
{
    return SettingsFolder() + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QString MatchGroup(const QSettings& settings, const QString& name)
{
    return matchIn(settings.childGroups(), name);
}

QString MatchKey(const QSettings& settings, const QString& name)
{
    return matchIn(settings.childKeys(), name);
}

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value)
{
    QDir().mkpath(SettingsFolder());
    QSettings s(SettingsFile(QStringLiteral("settings")), QSettings::IniFormat);
    enter(s, appName, section);
    s.setValue(MatchKey(s, key), value);
}

QString GetSetting(const QString& appName, const QString& section, const QString& key, const QString& defaultValue)
{
    QSettings s(SettingsFile(QStringLiteral("settings")), QSettings::IniFormat);
    enter(s, appName, section);
    const QVariant v = s.value(MatchKey(s, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void DeleteSetting(const QString& appName, const QString& section, const QString& key)
{
    QSettings s(SettingsFile(QStringLiteral("settings")), QSettings::IniFormat);
    // With no section, the application group is matched at the top level and removed whole,
    // without being entered.
    if (section.isEmpty()) {
        s.remove(MatchGroup(s, appName));
        return;
    }
    enter(s, appName, section);
    if (key.isEmpty())
        s.remove(QString()); // everything in the current group
    else
        s.remove(MatchKey(s, key));
}

} // namespace sys
