// modFileManipulation: paths and files, the temporary folder, copies, the text editor, the
// program version, and the folder and file-open dialogs.
//
// Paths: the business code writes "\" between folders. Every routine here takes "\" and "/"
// alike as separators. The text routines (AddBackslash .. BaseName) only cut and join text;
// AddBackslash and EnsureTrailingSep add the native "/", so paths built with them are native.
// The routines that touch the disk first turn "\" into "/" and find a stored name whose letter
// case differs (sys::NativePath), as names on the old file system ignored case.
#pragma once

#include <QString>

class QWidget;

namespace core {

// ---- Text of paths ----
QString AddBackslash(const QString& path); // "/" added unless it ends with a separator; "" gives "/"
QString EnsureTrailingSep(const QString& path); // trimmed; "" stays ""; ends with ":" or a separator: unchanged
QString FolderWithSep(const QString& path); // the same as EnsureTrailingSep
QString PathPart(const QString& path); // up to and including the last ":" or separator
QString FileNamePart(const QString& path); // after the last separator (":" does not count)
QString BaseName(const QString& fileName); // trimmed, up to its first "."

// ---- The disk ----
// A search for the path finds a file ("*" and "?" match in the last component; folders and
// hidden entries, whose names begin with ".", are not found). False for "".
bool FileExists(const QString& path);
// A search that also lists folders finds the path: a folder (with or without a closing
// separator) or a file; hidden entries excluded.
bool DirExists(const QString& path);
bool FolderExists(const QString& path); // the same as DirExists
// Creates every missing folder of the path, outermost first. Throws std::runtime_error naming
// the folder that could not be created; the folders made before it stay.
void MakePath(const QString& path);
QString TempFolder(); // without a closing separator
// Copies source over destination (deleting it first, also when read-only). False, with nothing
// changed, when the source is not an existing file; throws std::runtime_error when the copy fails.
bool CopyOver(const QString& source, const QString& destination);
// Opens the file in the desktop's text editor, the path passed as it is, not waiting for it.
// Throws std::runtime_error when no editor could be started.
void OpenInNotepad(const QString& path);
// "<major>.<minor>.<revision>" of the program: the application version main() sets from the
// build (QCoreApplication::applicationVersion), else "0.1.0".
QString AppVersion();

// ---- Dialogs ----
// The folder chosen, ending with a separator; "" when cancelled.
QString BrowseFolder(QWidget* owner, const QString& title);
// The file chosen in the Open dialog; "" when cancelled. extensions like "RPT;LYT" ("" = all
// files); initialFolder "" = the program folder. A chosen path without any "." gets ".TXT".
QString FileDialog(const QString& extensions, const QString& title, bool mustExist,
                   const QString& initialFolder = QString(), const QString& initialFile = QString());
// "|<description>, *.<EXT>|*.<EXT>" for each listed extension, in capitals; "" for "".
QString BuildFilter(const QString& extensions);

} // namespace core
