// The system save lock: the first row of table LOCK holds the ID of the station that is saving
// (empty or Null when free). Saves that write several tables take it just before their first
// write and clear it right after their last. A station that finds another's ID waits, keeping its
// windows alive, and after about six seconds asks whether that station is really saving (not
// while long work registered on the file, such as an invoice run, goes on: then it just waits).
// The questions go to the connection's asker (db::Database::SetAsker): the program's boxes on the
// connection it opens for its user; on one with no asker each has a box's unanswered answer, No.
//
// The row is taken and released with conditional updates (free -> mine, mine -> free, and a
// takeover only from the holder the user agreed to clear), so two stations never both believe
// they hold it. Station IDs compare exactly, letter case included.
#pragma once

#include <QString>

namespace db {
class Database;
}

namespace core {

// Returns once the lock is the station's: at once when free or already its own; else after the
// holder frees it or the user takes it over. On gDB, or on the given connection.
void SetSystemLock(const QString& station);
void SetSystemLock(db::Database& database, const QString& station);

// Returns once the lock is no longer the station's: frees it when it is the station's; when
// another station holds it, waits until that one frees it or the user clears it.
void ClearSystemLock(const QString& station);
void ClearSystemLock(db::Database& database, const QString& station);

// The lock held by station on database for the length of a scope, released however the scope
// ends; by default gStationID's on gDB.
class SystemLockScope {
public:
    SystemLockScope();
    SystemLockScope(db::Database& database, const QString& station);
    ~SystemLockScope();
    SystemLockScope(const SystemLockScope&) = delete;
    SystemLockScope& operator=(const SystemLockScope&) = delete;

private:
    db::Database& m_database;
    QString m_station;
};

// Frees the lock when it is still the station's, inside the transaction the caller holds open on
// database: the lock is then let go exactly when that transaction commits, with no write of its
// own. Returns false, writing nothing, when the station no longer holds it.
bool ReleaseSystemLockWith(db::Database& database, const QString& station);

// How long a wait goes on (in milliseconds) before the question, and again after each answer
// that keeps waiting: 6000. Tests shorten it; 0 or less brings the default back.
void SetSystemLockQuestionDelay(int ms);

} // namespace core
