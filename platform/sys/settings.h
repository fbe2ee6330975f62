// The per-user settings store: the BASIC SaveSetting/GetSetting/DeleteSetting, an application
// key holding sections of named texts. Kept as INI files (QSettings) in the user's configuration
// folder; names compare without case, as they did in the registry.
#pragma once

#include <QString>

class QSettings;

namespace sys {

// The folder of the store: "<user configuration folder>/corvane" (QStandardPaths, so a test
// that sets QStandardPaths' test mode gets a folder of its own), or the folder set here.
// An empty folder brings back the default.
void SetSettingsFolder(const QString& folder);
QString SettingsFolder();

// The path of one store file in that folder: "<folder>/<name>.ini".
QString SettingsFile(const QString& name);

void SaveSetting(const QString& appName, const QString& section, const QString& key, const QString& value);
QString GetSetting(const QString& appName, const QString& section, const QString& key,
                   const QString& defaultValue = QString());
// Deletes one key, or the whole section when key is empty, or the whole application key when
// section is empty too. Deleting what does not exist does nothing.
void DeleteSetting(const QString& appName, const QString& section = QString(), const QString& key = QString());

// The existing child group or key of settings' current group that matches name without case,
// or name itself when there is none.
QString MatchGroup(const QSettings& settings, const QString& name);
QString MatchKey(const QSettings& settings, const QString& name);

} // namespace sys
