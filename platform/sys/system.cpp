/*
 * Connects the program to the machine and to other processes: host name, network state and the
 * process list are read on each call from Qt and /proc. Every routine that starts a program, shell
 * command, URL or document, except RunProgram, hands a Launch description to the hook when one is
 * set and starts nothing itself. RunProgram waits for its child through QProcess.
 * StartProgramWatched spawns with posix_spawnp, polls waitpid for a while and leaves a child that
 * is still running to a detached reaper thread.
 */
#include "system.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The process's environment, handed to posix_spawnp so a watched program inherits it.
extern char** environ;

namespace sys {

namespace {

// The launch hook read by every starting routine below; it stays empty until SetLaunchHook sets
// one.
LaunchHook& hook()
{
    static LaunchHook h;
    return h;
}

// An interface counts only when it is up, running and not loopback, and only through an address
// that is neither loopback, link-local nor null; the first such address ends the search.
bool interfaceUp()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning) || (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& a : i.addressEntries()) {
            const QHostAddress ip = a.ip();
            if (!ip.isLoopback() && !ip.isLinkLocal() && !ip.isNull())
                return true;
        }
    }
    return false;
}

} // namespace

QString HostComputerName()
{
    // Everything before the first dot: "station1.example.lan" gives "station1", and a name without
    // a dot is returned whole.
    const QString host = QSysInfo::machineHostName();
    return host.section(QLatin1Char('.'), 0, 0);
}

bool IsOnline()
{
    // An interface with a routable address is what "online" meant to the old check. The
    // platform's network-information plugins are not asked: loading them (D-Bus, GIO) cost
    // more of the start-up than everything else the shell does before its window.
    return interfaceUp();
}

QStringList RunningExecutableNames()
{
    QStringList names;
    // Each process has a folder in /proc named by its numeric id, and the number test skips all
    // other folders. Names are listed once per process, so a program running twice appears twice.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = QStringLiteral("/proc/") + pid;
        // symLinkTarget is empty when the link cannot be read, and the kernel's command name in
        // comm is used instead.
        const QString exe = QFileInfo(base + QStringLiteral("/exe")).symLinkTarget();
        if (!exe.isEmpty()) {
            names << QFileInfo(exe).fileName();
            continue;
        }
        QFile comm(base + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly)) {
            const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
            if (!name.isEmpty())
                names << name;
        }
    }
    return names;
}

LaunchHook SetLaunchHook(LaunchHook h)
{
    LaunchHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    return RunProgram(program, arguments, ProgramFiles{}, timeoutMs);
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments, ProgramFiles files, int timeoutMs)
{
    // exitCode stays -1 on every early return, so ok() holds only after a normal exit with code 0.
    ProgramRun run;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    // The program is waited for: it ends with its caller, however that ends (a station killed
    // during a backup's pg_restore check left it restoring on the server). The caller's files
    // take the place of the channels in the child, after QProcess has set them up.
    const pid_t caller = ::getpid();
    // Runs in the child between fork and exec. The getppid check covers a caller that ended before
    // prctl took effect: that child would never receive the signal, so it exits with 127 instead
    // of running on.
    p.setChildProcessModifier([caller, files] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != caller)
            ::_exit(127);
        // A failed dup2 ends the child with 127 before exec, so the program never runs with the
        // wrong input or output.
        if (files.input >= 0 && ::dup2(files.input, STDIN_FILENO) < 0)
            ::_exit(127);
        if (files.output >= 0 && ::dup2(files.output, STDOUT_FILENO) < 0)
            ::_exit(127);
    });
    p.start(program, arguments);
    if (!p.waitForStarted()) {
        run.error = QStringLiteral("%1 could not be started: %2").arg(program, p.errorString());
        return run;
    }
    // On expiry the child is killed and waited for, so the pipe can be read to its end: the output
    // written up to the kill is kept and exitCode stays -1.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        run.output = QString::fromLocal8Bit(p.readAll());
        run.error = QStringLiteral("%1 did not finish in time").arg(program);
        return run;
    }
    run.output = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit) {
        run.error = QStringLiteral("%1 ended abnormally").arg(program);
        return run;
    }
    run.exitCode = p.exitCode();
    return run;
}

void KeepNewFilesFromOthers()
{
    ::umask(S_IRWXO);
}

bool MakeReadOnlyForGroup(const QString& path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ReadGroup);
}

bool TakeFromOthers(const QString& path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && QFile::setPermissions(path, QFile::permissions(path) & ~others);
}

bool StartProgram(const QString& program, const QStringList& arguments)
{
    Launch l;
    l.kind = Launch::Program;
    l.program = program;
    l.arguments = arguments;
    if (hook())
        return hook()(l);
    return QProcess::startDetached(program, arguments);
}

// The launch hook never writes *pid, so the 0 set first is what a caller reads after a hooked
// launch.
bool StartProgram(const QString& program, const QStringList& arguments, qint64* pid)
{
    *pid = 0;
    Launch l;
    l.kind = Launch::Program;
    l.program = program;
    l.arguments = arguments;
    if (hook())
        return hook()(l);
    return QProcess::startDetached(program, arguments, QString(), pid);
}

bool ProcessRunning(qint64 pid)
{
    // Signal 0 only asks whether the process is there. A detached child is reaped by init; where
    // nothing reaps it, a finished one stays a zombie ("Z" in its stat line) and counts as ended.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM))
        return false;
    // A kill answered with EPERM means a process of another user exists, so it gets this far. When
    // stat cannot be read, the process counts as running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself hold ")" or spaces, so the state letter is found
    // after the last ")": in "42 (my prog) Z 1" it is two characters on, "Z". With no ")" at all
    // the process counts as running.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

QString StartWatch::failure() const
{
    if (!started)
        return error;
    if (running || exitCode == 0)
        return QString();
    // A negative exitCode is how StartProgramWatched records an end by a signal; any output
    // follows on a new line after CR LF.
    const QString how = exitCode < 0 ? QStringLiteral("It was ended by a signal.")
                                     : QStringLiteral("It ended at once with exit status %1.").arg(exitCode);
    return output.isEmpty() ? how : how + QStringLiteral("\r\n") + output;
}

StartWatch StartProgramWatched(const QString& program, const QStringList& arguments, int watchMs,
                               const std::function<void(int)>& wait)
{
    StartWatch w;
    Launch l;
    l.kind = Launch::Program;
    l.program = program;
    l.arguments = arguments;
    // Nothing is spawned here: pid stays 0, running stays false, and exitCode 0 or -1 makes
    // failed() follow the hook's answer.
    if (hook()) {
        w.started = hook()(l);
        w.exitCode = w.started ? 0 : -1;
        if (!w.started)
            w.error = QStringLiteral("%1 could not be started.").arg(program);
        return w;
    }
    // What it writes goes to a file nobody can open by name: a program that runs on may go on
    // writing there with no reader, and one that ends at once is read back from it.
    char name[] = "/tmp/cvstart-XXXXXX";
    // Unlinked at once, the file is reachable only through the descriptor the child inherits. When
    // mkstemp fails, out is -1 and the child keeps this process's stdout and stderr.
    const int out = ::mkstemp(name);
    if (out >= 0)
        ::unlink(name);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&files, out, 1);
        posix_spawn_file_actions_adddup2(&files, out, 2);
        // After the two dup2 actions the child needs no extra copy of the descriptor.
        posix_spawn_file_actions_addclose(&files, out);
    }
    // The program starts with no signal blocked and the default actions (SIGPIPE ends it).
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const QByteArray file = QFile::encodeName(program);
    // The byte arrays must outlive argv, whose entries point into them; argv[0] is the program as
    // given.
    std::vector<QByteArray> encoded{file};
    for (const QString& a : arguments)
        encoded.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for a name without a slash and returns its error number instead
    // of setting errno, which is why strerror is given spawned.
    const int spawned = ::posix_spawnp(&pid, file.constData(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0) {
        if (out >= 0)
            ::close(out);
        w.error = QStringLiteral("%1 could not be started: %2").arg(program, QString::fromLocal8Bit(std::strerror(spawned)));
        return w;
    }
    w.started = true;
    w.pid = pid;
    QElapsedTimer watched;
    watched.start();
    int status = 0;
    pid_t ended = 0;
    // Polls every 10 ms until the child has ended or watchMs has passed; a caller's wait can keep
    // its windows alive meanwhile.
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && !watched.hasExpired(watchMs)) {
        if (wait)
            wait(10);
        else
            QThread::msleep(10);
    }
    if (ended == pid) {
        w.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The child moved the shared file offset, so it is rewound before reading, and only the
        // first 4096 bytes are kept. A program that wrote "missing file\n" and exited with 2 gives
        // exitCode 2 and output "missing file".
        if (out >= 0 && ::lseek(out, 0, SEEK_SET) == 0) {
            QByteArray text(4096, Qt::Uninitialized);
            const ssize_t n = ::read(out, text.data(), size_t(text.size()));
            w.output = QString::fromLocal8Bit(text.left(n > 0 ? n : 0)).trimmed();
        }
    } else {
        // A detached thread blocks in waitpid, so the child is reaped whenever it ends and does
        // not stay a zombie; the call is repeated only when a signal interrupts it.
        w.running = true;
        // Reaped when it ends, however long after.
        std::thread([pid] {
            int s = 0;
            while (::waitpid(pid, &s, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    if (out >= 0)
        ::close(out);
    return w;
}

QString ShellQuote(const QString& text)
{
    QString q = text;
    // Each quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s', which the
    // shell reads back as it's.
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString SubstituteQuoted(const QString& commandLine, const QList<QPair<QString, QString>>& placeholders)
{
    QString out;
    qsizetype i = 0;
    while (i < commandLine.size()) {
        bool replaced = false;
        // At each position the placeholders are tried in list order and the first that starts
        // there wins, so a longer name sharing a prefix must come before a shorter one. An empty
        // name is skipped because it would match at every position. "view {file}" with {file} set
        // to a b gives "view 'a b'".
        for (const auto& [name, value] : placeholders) {
            if (!name.isEmpty() && QStringView(commandLine).mid(i).startsWith(name)) {
                out += ShellQuote(value);
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += commandLine[i++];
    }
    return out;
}

bool RunShellCommand(const QString& commandLine)
{
    Launch l;
    l.kind = Launch::Shell;
    l.program = QStringLiteral("/bin/sh");
    l.arguments = {QStringLiteral("-c"), commandLine};
    if (hook())
        return hook()(l);
    return QProcess::startDetached(l.program, l.arguments);
}

bool OpenUrl(const QString& url)
{
    Launch l;
    l.kind = Launch::Url;
    l.target = url;
    if (hook())
        return hook()(l);
    // QDesktopServices needs a GUI application; without one xdg-open is started detached, and the
    // result only tells whether it started.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
    return QDesktopServices::openUrl(QUrl(url, QUrl::TolerantMode));
}

bool OpenDocument(const QString& path)
{
    Launch l;
    l.kind = Launch::Document;
    l.target = path;
    if (hook())
        return hook()(l);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool FindTopLevelWindow(const QString&)
{
    return false;
}

} // namespace sys
