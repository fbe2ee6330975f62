// The machine and other programs: computer name, network state, the process list, starting
// programs and opening documents, web pages and mail through the desktop's default handlers.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace sys {

// The host name up to its first "." (the short name a Windows computer name corresponds to).
QString HostComputerName();

// True when a network interface other than loopback is up and running with an address that is
// neither loopback nor link-local. No host is contacted.
bool IsOnline();

// Executable file names of the running processes (from /proc: the name of the program file, or
// the kernel's command name when the program file cannot be read). Empty when /proc is missing.
QStringList RunningExecutableNames();

// ---- Running a program to its end ----------------------------------------------------------
// What a program run to its end gave: its exit code (-1 when it did not start, crashed or ran out
// of time), what it wrote to stdout and stderr together, and why it failed when it did not run.
struct ProgramRun {
    int exitCode = -1;
    QString output;
    QString error; // "" when it ran to its end
    bool ok() const { return error.isEmpty() && exitCode == 0; }
};
// Runs a program with an argument list (never through a shell) and waits for it, at most
// timeoutMs (killed then). Not subject to the launch hook: the caller needs the program's work.
// The program is killed when its caller's process ends first.
ProgramRun RunProgram(const QString& program, const QStringList& arguments, int timeoutMs = 30 * 60 * 1000);
// The same with the program's standard input read from, or its standard output written to, a
// file the caller holds open (-1: none read, and stdout into output with stderr). The file is
// reached through the descriptor, never by a name; output then holds stderr alone.
struct ProgramFiles {
    int input = -1;
    int output = -1;
};
ProgramRun RunProgram(const QString& program, const QStringList& arguments, ProgramFiles files,
                      int timeoutMs = 30 * 60 * 1000);

// ---- Files holding company data ----------------------------------------------------------
// Every program of the system calls this first: from then on the files and folders it, or a
// program it starts, makes are its owner's and its group's only (0660, 0770: the umask is 007,
// whatever it was). The group keeps write access: the stations of an office share the company's
// data folder as members of one group, each writes cv.mdb, cv_misc.mdb and the logs there, and
// SQLite gives a database's journal the database's own mode.
void KeepNewFilesFromOthers();
// A copy of company data that only its maker writes (a backup archive, its work copies, a dump,
// a safety copy): readable by the owner and the group, written by the owner only (0640).
bool MakeReadOnlyForGroup(const QString& path);
// A file made by copying another carries the original's mode: the others' access is taken away.
bool TakeFromOthers(const QString& path);

// ---- Starting programs ----------------------------------------------------------------------
// Everything below goes through the launch hook when one is set (tests record instead of
// starting anything); the hook's answer is the result.
struct Launch {
    enum Kind { Program,
                Shell,
                Url,
                Document } kind = Program;
    QString program; // Program: the executable; Shell: "/bin/sh"
    QStringList arguments; // Program and Shell: the argument list
    QString target; // Url: the URL; Document: the file path
};
using LaunchHook = std::function<bool(const Launch&)>;
LaunchHook SetLaunchHook(LaunchHook hook); // returns the previous hook

// Starts a program with an argument list, not waiting for it. False when it could not start.
bool StartProgram(const QString& program, const QStringList& arguments = QStringList());
// The same, giving the started process's id in *pid (0 when the launch hook answered).
bool StartProgram(const QString& program, const QStringList& arguments, qint64* pid);
// Whether the process of that id (from StartProgram) is still running.
bool ProcessRunning(qint64 pid);

// What a program started to run on did in its first moments: it could not start, it ended with
// an exit status (-1: by a signal) and what it wrote, or it is still at work and runs on.
struct StartWatch {
    bool started = false;
    bool running = false;
    qint64 pid = 0; // 0 when the launch hook answered
    int exitCode = -1;
    QString output; // stdout and stderr together, when it ended while watched
    QString error; // why it could not start
    // Could not start, or ended while watched with an exit status other than 0.
    bool failed() const { return !started || (!running && exitCode != 0); }
    // What a failure says: why it did not start, or how it ended and what it wrote.
    QString failure() const;
};
// Starts a program with an argument list, not waiting for it beyond watchMs: a program that is
// still at work then runs on (reaped when it ends). wait(ms) passes the time while watching (a
// sleep when not given; a form passes one that keeps its windows alive). Through the launch hook,
// whose answer is whether it started and ended well.
StartWatch StartProgramWatched(const QString& program, const QStringList& arguments, int watchMs,
                               const std::function<void(int)>& wait = {});

// A text quoted for /bin/sh: in single quotes, an embedded quote as '\''.
QString ShellQuote(const QString& text);
// A user-configured command line with each placeholder (e.g. "{file}") replaced by its value
// quoted for the shell, so a file name never becomes part of the command.
QString SubstituteQuoted(const QString& commandLine, const QList<QPair<QString, QString>>& placeholders);
// Runs a user-configured command line through /bin/sh -c, not waiting for it. Only for command
// lines the user typed into the configuration; never build one from data.
bool RunShellCommand(const QString& commandLine);

// The desktop's default handler for a URL ("http:...", "mailto:...") or a local file.
bool OpenUrl(const QString& url);
bool OpenDocument(const QString& path);

// Closing another program's window by its title has no portable form here: no window is found
// and nothing is closed.
bool FindTopLevelWindow(const QString& title);

} // namespace sys
