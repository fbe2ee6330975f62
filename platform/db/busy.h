// Writers of several stations wait for each other instead of failing. A connection that finds the
// file locked by another keeps trying, a few milliseconds apart, for up to BusyWaitLimit (long
// enough for an invoice run, a payment marking, a backup snapshot or a schema update on a large
// company); once the wait has lasted a moment it calls the wait hook (the program shows the busy
// pointer). When the limit runs out, the statement fails with a message naming the work that holds
// the file, as that work registered itself with a BusyWork.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;
struct pg_conn;

namespace db {

// The longest wait, in milliseconds: 10 minutes. Tests shorten it; 0 or less brings it back.
int BusyWaitLimit();
void SetBusyWaitLimit(int ms);

// The longest wait for a table while holding the writers' lock of a server database, in
// milliseconds: 5 seconds. Every other station's write waits behind that lock meanwhile, so a
// table held elsewhere (a backup's dump reading it) ends the statement with a message instead
// of stopping the office. 0 or less brings it back.
int TableWaitLimit();
void SetTableWaitLimit(int ms);

// Called on the waiting thread once per wait that lasts more than a quarter of a second.
void SetBusyWaitHook(std::function<void()> hook);

// Long work on a database file, registered for the length of a scope: what it is ("the invoice
// run on station STN1") in a file beside the database that this process holds locked, so a
// register left by a process that died counts for nothing. On a server database the register is
// a connection of its own named for the work, which ends with the process.
class BusyWork {
public:
    BusyWork(const QString& dbPath, const QString& what);
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

private:
    int m_fd = -1;
    QString m_file;
    pg_conn* m_pg = nullptr;
};

// The registered work that holds dbPath now, joined with " and "; "" when none.
QString BusyWorkOf(const QString& dbPath);

// Removes the work registers of the database file dbPath that ended processes left behind (a run
// that was killed): those nobody holds locked whose process is not running on this machine.
// Returns the files removed. Nothing on a server, where a register ends with its connection.
QStringList RemoveEndedWork(const QString& dbPath);

namespace detail {
// Puts the wait on a new connection.
void InstallBusyWait(sqlite3* db);
// Called once a wait has lasted a quarter of a second (the server backend's own wait).
void BusyWaitLasted();
// The reason a statement gave up waiting on db: who holds the file, and for how long it waited.
QString BusyMessage(sqlite3* db);
// The same reason for a wait on the registered work given ("" when none is known).
QString BusyMessageFor(const QString& work);
// The reason a statement under the writers' lock gave up waiting for a table (TableWaitLimit).
QString TableBusyMessageFor(const QString& work);
} // namespace detail

} // namespace db
