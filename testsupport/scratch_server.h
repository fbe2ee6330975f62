// A fresh, empty PostgreSQL database for a test, on the tests' own server, dropped when the
// object goes (connections still open to it included).
//
//   testsupport::ScratchServerDatabase sdb;
//   auto d = db::Database::Create(sdb.uri());
//
// The server is the one CV_PG_URI names (a maintenance URI whose user may CREATE and DROP
// DATABASE), else the one in the file CV_PG_URI_FILE names, by default the build's
// pgcluster/uri, which ctest's cluster (tools/pgcluster) writes. No server, or a database that
// cannot be made, throws db::DbError.
#pragma once

#include <QString>

namespace testsupport {

// The maintenance URI of the tests' server, or empty when none is set.
QString ServerMaintenanceUri();

// Runs one statement on the database at uri through libpq; a failure throws db::DbError.
void ExecOnServer(const QString& uri, const QString& sql);

class ScratchServerDatabase {
public:
    ScratchServerDatabase();
    ~ScratchServerDatabase();
    ScratchServerDatabase(const ScratchServerDatabase&) = delete;
    ScratchServerDatabase& operator=(const ScratchServerDatabase&) = delete;

    // The database's libpq URI: the maintenance URI with this database's name.
    QString uri() const { return m_uri; }
    QString name() const { return m_name; }

private:
    QString m_maintenance;
    QString m_name;
    QString m_uri;
};

} // namespace testsupport
