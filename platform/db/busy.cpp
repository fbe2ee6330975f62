#include "db/busy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

namespace {

constexpr int kDefaultLimit = 10 * 60 * 1000;
constexpr int kHookAfter = 250;
std::atomic<int> g_limit{kDefaultLimit};
std::function<void()> g_hook;
std::atomic<int> g_workSeq{0};

// One wait at a time per thread: a connection serves one thread, and a wait blocks it.
thread_local QElapsedTimer t_waited;
thread_local bool t_hooked = false;

int waitForLock(void*, int count)
{
    if (count == 0) {
        t_waited.start();
        t_hooked = false;
    }
    const qint64 waited = t_waited.elapsed();
    if (waited >= g_limit.load())
        return 0;
    if (!t_hooked && waited >= kHookAfter) {
        t_hooked = true;
        if (g_hook)
            g_hook();
    }
    // Short sleeps: a writer that commits often leaves only short gaps between its transactions.
    sqlite3_sleep(count < 20 ? 2 : 10);
    return 1;
}

QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

// The register files of a database are "<file name>-work.<n>" beside it.
QString registerPrefix(const QString& dbPath)
{
    return QFileInfo(canonical(dbPath)).fileName() + QStringLiteral("-work.");
}

QString waitText(int ms)
{
    if (ms >= 120000)
        return QStringLiteral("%1 minutes").arg(ms / 60000);
    if (ms < 2000)
        return QStringLiteral("a second");
    return QStringLiteral("%1 seconds").arg(ms / 1000);
}

} // namespace

int BusyWaitLimit()
{
    return g_limit.load();
}

void SetBusyWaitLimit(int ms)
{
    g_limit = ms > 0 ? ms : kDefaultLimit;
}

void SetBusyWaitHook(std::function<void()> hook)
{
    g_hook = std::move(hook);
}

BusyWork::BusyWork(const QString& dbPath, const QString& what)
{
    const QString path = canonical(dbPath);
    const QString folder = QFileInfo(path).absolutePath();
    const QString name = registerPrefix(dbPath) + QStringLiteral("%1-%2").arg(::getpid()).arg(++g_workSeq);
    // Written and locked under a name nobody reads, then renamed: a reader never finds it unlocked.
    const QString temp = folder + QStringLiteral("/.") + name;
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // the work goes on unnamed
    const QByteArray text = what.toUtf8();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, text.constData(), size_t(text.size())) != text.size() ||
        ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(folder + QLatin1Char('/') + name).constData()) != 0) {
        ::unlink(QFile::encodeName(temp).constData());
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_file = folder + QLatin1Char('/') + name;
}

BusyWork::~BusyWork()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_file).constData());
    ::close(m_fd);
}

QString BusyWorkOf(const QString& dbPath)
{
    const QDir dir = QFileInfo(canonical(dbPath)).absoluteDir();
    QStringList works;
    for (const QString& name : dir.entryList({registerPrefix(dbPath) + QLatin1Char('*')}, QDir::Files, QDir::Name)) {
        const QString file = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
            // Nobody holds it: left by a process that ended without removing it.
            ::unlink(QFile::encodeName(file).constData());
        } else {
            QFile f;
            if (f.open(fd, QIODevice::ReadOnly))
                works << QString::fromUtf8(f.readAll()).trimmed();
        }
        ::close(fd);
    }
    works.removeAll(QString());
    return works.join(QStringLiteral(" and "));
}

namespace detail {

void InstallBusyWait(sqlite3* db)
{
    sqlite3_busy_handler(db, waitForLock, nullptr);
}

QString BusyMessage(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    return BusyMessageFor(file && *file ? BusyWorkOf(QString::fromUtf8(file)) : QString());
}

QString BusyMessageFor(const QString& work)
{
    const QString waited = waitText(g_limit.load());
    if (work.isEmpty())
        return QStringLiteral("The database is in use by another station and did not come free within %1. Try again later.")
            .arg(waited);
    return QStringLiteral("The database is in use by %1 and did not come free within %2. Try again when it has finished.")
        .arg(work, waited);
}

} // namespace detail

} // namespace db
