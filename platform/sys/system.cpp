#include "system.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>

namespace sys {

namespace {

LaunchHook& hook()
{
    static LaunchHook h;
    return h;
}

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
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numeric = false;
        pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = QStringLiteral("/proc/") + pid;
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
    ProgramRun run;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForStarted()) {
        run.error = QStringLiteral("%1 could not be started: %2").arg(program, p.errorString());
        return run;
    }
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
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

QString ShellQuote(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString SubstituteQuoted(const QString& commandLine, const QList<QPair<QString, QString>>& placeholders)
{
    QString out;
    qsizetype i = 0;
    while (i < commandLine.size()) {
        bool replaced = false;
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
