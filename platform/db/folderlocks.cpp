/*
 * Checks that a shared folder enforces the file locks SQLite relies on, by opening one probe
 * database twice there through the VFS set with SetFolderLockProbeVfs. The first connection takes
 * a write lock with BEGIN IMMEDIATE and the second must then fail with SQLITE_BUSY. Any other
 * outcome fills a reason that Refusal turns into a DbError. Both connections are closed before the
 * probe file and its -journal file are deleted, whether the folder passes or is refused.
 */
#include "db/folderlocks.h"

#include "db/jettypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace db {

namespace {

// VFS name passed to every sqlite3_open_v2 of the probe; nullptr selects SQLite's default.
const char* gProbeVfs = nullptr;

// Owns one connection handle and closes it when the scope ends; closing a null handle does
// nothing.
struct Conn {
    sqlite3* h = nullptr;
    ~Conn() { sqlite3_close(h); }
    // The handle stays null only when SQLite could not allocate it, hence the fixed text.
    QString error() const { return h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory"); }
};

QString Refusal(const QString& folder, const QString& why)
{
    return QStringLiteral(
               "The company's data folder %1 does not keep the file locks its database needs: %2. Two workstations "
               "writing the database at once would damage it, so it is not opened. Mount the shared folder with "
               "working locks (SMB/CIFS without the nobrl option; NFS without nolock and with its lock daemon "
               "running), or keep the company database on a PostgreSQL server.")
        .arg(QDir::toNativeSeparators(folder), why);
}

} // namespace

// Swaps in the new VFS name and hands back the old one so a test can restore it.
const char* SetFolderLockProbeVfs(const char* vfs)
{
    const char* previous = gProbeVfs;
    gProbeVfs = vfs;
    return previous;
}

void CheckFolderLocks(const QString& folder)
{
    // A name of its own on every station and run: two stations starting together must not meet
    // each other's probe.
    const QString probe = QDir(folder).filePath(QStringLiteral(".cvlocks-%1-%2.probe")
                                                    .arg(QCoreApplication::applicationPid())
                                                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    const QByteArray path = QFile::encodeName(probe);
    QString why;
    {
        // The block ends both connections' lives before the probe files are removed below, so
        // neither file is still held open when it is deleted.
        Conn first, second;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.constData(), &first.h, flags, gProbeVfs) != SQLITE_OK) {
            why = QStringLiteral("a file cannot be made in it (%1)").arg(first.error());
            // The write lock alone, nothing written: the probe costs no disk flush.
        } else if (sqlite3_exec(first.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            why = QStringLiteral("a write lock cannot be taken (%1)").arg(first.error());
        } else if (sqlite3_open_v2(path.constData(), &second.h, flags, gProbeVfs) != SQLITE_OK) {
            why = QStringLiteral("a second connection cannot open a file there (%1)").arg(second.error());
        } else {
            // No busy wait: the first connection keeps its lock to the end, so waiting only delays.
            sqlite3_busy_timeout(second.h, 0);
            const int rc = sqlite3_exec(second.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // Only SQLITE_BUSY, after masking off the extended code bits, proves the lock held;
            // success or any other error becomes the refusal reason.
            if (rc == SQLITE_OK)
                why = QStringLiteral("a second connection was not stopped by the first one's write lock");
            else if ((rc & 0xff) != SQLITE_BUSY)
                why = QStringLiteral("a second connection could not test the lock (%1)").arg(second.error());
            sqlite3_exec(second.h, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (first.h)
            sqlite3_exec(first.h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    QFile::remove(probe);
    QFile::remove(probe + QStringLiteral("-journal"));
    if (!why.isEmpty())
        throw DbError(Refusal(folder, why));
}

} // namespace db
