#include "db/busy.h"

#include "db/database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

namespace {

constexpr int kDefaultLimit = 10 * 60 * 1000;
constexpr int kDefaultTableLimit = 5 * 1000;
constexpr int kHookAfter = 250;
std::atomic<int> g_limit{kDefaultLimit};
std::atomic<int> g_tableLimit{kDefaultTableLimit};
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

// The name a server connection registering work carries (the server keeps at most 63 bytes).
const char kServerWorkPrefix[] = "cv-work ";

QByteArray serverWorkName(const QString& what)
{
    QByteArray name = kServerWorkPrefix + what.toUtf8();
    if (name.size() > 63) {
        name.truncate(63);
        // Not in the middle of a letter.
        while (!name.isEmpty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
            name.chop(1);
        if (!name.isEmpty() && static_cast<unsigned char>(name.back()) >= 0xC0)
            name.chop(1);
    }
    return name;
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

int TableWaitLimit()
{
    return g_tableLimit.load();
}

void SetTableWaitLimit(int ms)
{
    g_tableLimit = ms > 0 ? ms : kDefaultTableLimit;
}

void SetBusyWaitHook(std::function<void()> hook)
{
    g_hook = std::move(hook);
}

BusyWork::BusyWork(const QString& dbPath, const QString& what)
{
    if (IsServerName(dbPath)) {
        if (!ServerDatabaseNameProblem(dbPath).isEmpty())
            return; // the work's own connection is refused the same name
        pg_conn* c = PQconnectdb(dbPath.toUtf8().constData());
        const QByteArray name = serverWorkName(what);
        const char* params[] = {name.constData()};
        PGresult* r = PQstatus(c) == CONNECTION_OK
                          ? PQexecParams(c, "SELECT set_config('application_name', $1, false)", 1, nullptr, params, nullptr, nullptr, 0)
                          : nullptr;
        const bool named = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (named)
            m_pg = c;
        else
            PQfinish(c); // the work goes on unnamed
        return;
    }
    // The registers runs that died left beside the file (a station's killed backup, say) go as
    // this one is made, whatever work they named.
    RemoveEndedWork(dbPath);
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
    PQfinish(m_pg);
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_file).constData());
    ::close(m_fd);
}

QString BusyWorkOf(const QString& dbPath)
{
    if (IsServerName(dbPath)) {
        // The connections named for work on this database: a process that ended has none.
        if (!ServerDatabaseNameProblem(dbPath).isEmpty())
            return QString();
        pg_conn* c = PQconnectdb(dbPath.toUtf8().constData());
        QStringList works;
        if (PQstatus(c) == CONNECTION_OK) {
            const char* params[] = {kServerWorkPrefix};
            PGresult* r = PQexecParams(c,
                                       "SELECT substr(application_name, length($1) + 1) FROM pg_stat_activity "
                                       "WHERE datname = current_database() AND starts_with(application_name, $1) "
                                       "ORDER BY backend_start, pid",
                                       1, nullptr, params, nullptr, nullptr, 0);
            for (int i = 0; PQresultStatus(r) == PGRES_TUPLES_OK && i < PQntuples(r); ++i)
                works << QString::fromUtf8(PQgetvalue(r, i, 0)).trimmed();
            PQclear(r);
        }
        PQfinish(c);
        works.removeAll(QString());
        return works.join(QStringLiteral(" and "));
    }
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

QStringList RemoveEndedWork(const QString& dbPath)
{
    if (IsServerName(dbPath))
        return {};
    // "<file>-work.<pid>-<n>", or its name with a "." before it while it is being made.
    const QString prefix = registerPrefix(dbPath);
    const QRegularExpression name(QStringLiteral("^\\.?") + QRegularExpression::escape(prefix) +
                                  QStringLiteral("(\\d+)-\\d+$"));
    const QDir dir = QFileInfo(canonical(dbPath)).absoluteDir();
    QStringList removed;
    const QStringList entries =
        dir.entryList({prefix + QLatin1Char('*'), QLatin1Char('.') + prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = name.match(entry);
        if (!m.hasMatch())
            continue;
        // A process that is running here keeps its register, locked or not yet locked.
        bool ok = false;
        const pid_t pid = pid_t(m.captured(1).toLongLong(&ok));
        if (!ok || pid <= 0 || ::kill(pid, 0) == 0 || errno == EPERM)
            continue;
        // Held by a process elsewhere: still at work.
        const QString file = dir.filePath(entry);
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0 && ::unlink(QFile::encodeName(file).constData()) == 0)
            removed << file;
        ::close(fd);
    }
    return removed;
}

namespace detail {

void BusyWaitLasted()
{
    if (g_hook)
        g_hook();
}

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

QString TableBusyMessageFor(const QString& work)
{
    const QString waited = waitText(g_tableLimit.load());
    if (work.isEmpty())
        return QStringLiteral("A table this needs is in use elsewhere and did not come free within %1. Try again in a moment.")
            .arg(waited);
    return QStringLiteral("A table this needs is in use by %1 and did not come free within %2. Try again when it has finished.")
        .arg(work, waited);
}

} // namespace detail

} // namespace db
