// modAPI: the INI file, the computer name, the network state, web pages and mail, the process
// list, the folder picker and two file-system tests; and the wait that keeps the windows alive
// and the developer-mode test.
#pragma once

#include <QString>

class QWidget;

namespace core {

// The value of key in section of the INI file; "" when the file, section or key is missing or
// when the value begins with the letters "FAILED" in any case. An empty section, key or file
// gives "Error: Invalid Section Found", "Error: Invalid Key Name Found" or
// "Error: Invalid Filename Found" (checked in that order). At most 254 characters.
QString IniRead(const QString& section, const QString& key, const QString& iniFile);
// Writes key=value into section (file, section and key created as needed). "" or the same error
// texts as IniRead; a write that fails is not reported.
QString IniWrite(const QString& section, const QString& key, const QString& value, const QString& iniFile);

// The computer name: the host name without NUL characters and without "-" ("" when unreadable).
QString ComputerName();
// The cleaning rule on its own: a name of 50 characters or more could not be read (""),
// otherwise every NUL and "-" removed.
QString ComputerNameFrom(const QString& hostName);

bool IsOnline();

// Closes the window of that title first when it exists (it never does here), then opens the
// text as "mailto:" + text in the mail client, or in the web browser (a URL, or a local file).
void OpenMailOrUrl(const QString& text, bool asMail, const QString& windowTitle = QString());

// True when a running process's executable file name begins with name, case ignored.
bool IsProcessRunning(const QString& name);

// Asks the window of that title to close and waits for its program to end. Other programs'
// windows cannot be found here, so nothing is closed; pending events run once, and a window
// still found afterwards is reported with "Handle still exists.".
void CloseWindowAndWait(const QString& title);

// The folder picked (no closing separator), "" when cancelled; "" title reads "Select Folder".
QString BrowseFolderDlg(QWidget* owner, const QString& title = QString());

bool IsDirectory(const QString& path);
// A search for the path ("*" and "?" allowed in the last component) finds a file or folder.
bool FileExistsApi(const QString& path);

// Returns after ms milliseconds, handling window events meanwhile. Each wait has its own
// deadline, so waits nest (an inner wait's caller returns first). ms <= 0 returns at once.
void Wait(int ms);

// True while the developer-mode marker file exists; asked afresh each time.
bool IsDeveloperMode();
// The marker path, "/etc/corvane.dev" unless a test sets another ("" brings the default back).
QString DeveloperModeMarker();
void SetDeveloperModeMarker(const QString& path);

} // namespace core
