// INI files read and written the way the Windows profile functions do it: "[Section]" lines
// followed by "Key=Value" lines; section and key names compared without case; values trimmed of
// blanks and of one pair of surrounding quotes on reading; Windows-1252 text with CR LF.
#pragma once

#include <QString>
#include <optional>

namespace sys {

// GetPrivateProfileString: the value of key in section, or defaultValue (trailing blanks
// removed) when the file, section or key is missing. The result is cut to bufferSize - 1
// characters, as a buffer of that size would hold.
QString ReadProfileString(const QString& section, const QString& key, const QString& defaultValue,
                          const QString& iniFile, int bufferSize = 255);

// WritePrivateProfileString: writes "key=value" into section. An existing key (first one, any
// case) is replaced in place, a new key goes after the last line of its section, a new section
// is added at the end of the file, and a missing file is created. A nullopt value deletes the
// key. A line break in the key or value would start a new line of the file, so each becomes a
// blank. False when the file cannot be read or written.
bool WriteProfileString(const QString& section, const QString& key, const std::optional<QString>& value,
                        const QString& iniFile);

} // namespace sys
