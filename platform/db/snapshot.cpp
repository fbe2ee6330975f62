#include "db/snapshot.h"

#include "db/database.h"

#include <QFile>
#include <sqlite3.h>

namespace db {

namespace {

QString errorOf(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

} // namespace

QString SnapshotTo(Database& source, const QString& snapshot)
{
    // One read transaction for the whole copy: every page from the same committed state.
    // Starting it waits (with the connection's busy wait) while a writer commits.
    sqlite3* target = nullptr;
    QString error;
    if (sqlite3_exec(source.handle(), "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = errorOf(source.handle());
    } else if (sqlite3_open_v2(QFile::encodeName(snapshot).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr) != SQLITE_OK) {
        error = target ? errorOf(target) : QStringLiteral("out of memory");
    } else if (sqlite3_backup* b = sqlite3_backup_init(target, "main", source.handle(), "main")) {
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            error = errorOf(target);
    } else {
        error = errorOf(target);
    }
    sqlite3_close(target);
    sqlite3_exec(source.handle(), "COMMIT", nullptr, nullptr, nullptr);
    return error;
}

} // namespace db
