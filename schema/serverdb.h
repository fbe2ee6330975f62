// Administration of a company database on a PostgreSQL server, outside the data layer: making and
// dropping the database itself, naming another database on the same server, and a plain
// connection for the statements the layer does not run (VACUUM, the catalogue, snapshots).
// Passwords are never in a name: libpq finds them itself (a pgpass file or PGPASSWORD).
#pragma once

#include "db/jettypes.h"

#include <QString>
#include <QStringList>
#include <vector>

struct pg_conn;

namespace schema {

// The database a server name names ("" when it names none).
QString ServerDatabaseName(const QString& uri);
// The same server, user and options with another database.
QString WithServerDatabase(const QString& uri, const QString& database);

// Refuses (DbError) a server name that carries a password: it would be seen in the process list
// and written into settings.
void CheckNoPassword(const QString& uri);

// One plain connection to a server database. DbError (with the server's message) when it cannot
// connect or a statement fails. A connection that fails names the database and the server's host
// and port, or, given a purpose ("to make the database skips"), the server and what it was asked
// for.
class ServerSession {
public:
    explicit ServerSession(const QString& uri, const QString& purpose = QString());
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    void Exec(const QString& sql, const QStringList& params = {});
    // Every row of a query, each value as text ("" for NULL).
    std::vector<QStringList> Rows(const QString& sql, const QStringList& params = {});
    QString Value(const QString& sql, const QStringList& params = {});
    // An identifier quoted for SQL.
    QString Quote(const QString& identifier);

private:
    pg_conn* m_conn = nullptr;
};

// The user tables of a server database as "schema.table" (each part quoted) with their row counts,
// in name order; the catalogue tables of the data layer included. Without stationTables, the
// company's tables each station makes for itself (stationtables.h) are left out, unread.
std::vector<std::pair<QString, long long>> ServerTableCounts(ServerSession& session, bool stationTables = true);
// Those tables each station makes for itself, "schema.table" as above, in name order.
QStringList ServerStationTables(ServerSession& session);

// Makes the empty database a server name names (from template0, owned by the connecting user);
// DbError when it exists or cannot be made. The server's "postgres" database is used to make it.
void CreateServerDatabase(const QString& uri);
// Whether the database a server name names is there (asked of the server's "postgres" database).
bool ServerDatabaseExists(const QString& uri);
// Takes everything made in a database out again, in one transaction: every schema but the
// system's dropped with what it holds, and public made afresh. For a database found empty, after
// a failure part way. keepUnfinishedMark: the mark of a copy that did not finish stays, for a
// copy made into it again, so the database is marked until that copy is checked.
void ClearServerDatabase(const QString& uri, bool keepUnfinishedMark = false);
// A server database found holding tables where an empty one is wanted; the other DbErrors say
// what failed on the way (a server that cannot be reached, a database that cannot be made).
class NotEmptyDatabase : public db::DbError {
public:
    using db::DbError::DbError;
};
// Makes sure a server database is there and holds no table: made when missing (true), used when
// empty (false); a NotEmptyDatabase names a table of one that is not empty.
bool PrepareEmptyServerDatabase(const QString& uri);
// Drops the database a server name names, when it is there.
void DropServerDatabase(const QString& uri);

// A copy of a company into a server database (cvmove) marks the database unfinished with this
// empty schema, made before anything else and dropped once the copy is checked. Its comment names
// where the copy came from.
inline constexpr const char* kUnfinishedCopyMark = "cvmove_unfinished";
// Marks the server database uri as taking a copy from source that is not finished yet (a mark
// already there now names source).
void MarkCopyUnfinished(const QString& uri, const QString& source);
// Takes the mark away once the copy is checked.
void MarkCopyFinished(const QString& uri);
// "" when the server database uri holds no copy that did not finish; else what to say of it: that
// the copy into it did not finish, and which cvmove to run again. DbError when it cannot be asked.
QString UnfinishedCopy(const QString& uri);
// "" when the server database uri holds a company to work on or copy from; else what to say of
// it: a copy into it that did not finish (UnfinishedCopy), or no company at all (a database made
// empty, or left so by a cvmove stopped before it began), with the cvmove that puts one there.
// DbError when it cannot be asked.
QString NoCompanyIn(const QString& uri);

} // namespace schema
