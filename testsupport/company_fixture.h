// The company every test works on: a fresh data folder in a temporary directory holding
// cv.mdb, cv_misc.mdb and cv_update.mdb made from the project's own schema, with cv.mdb open.
//
//   testsupport::TempCompany co(true);        // with the demonstration company's rows
//   co.db().Execute("UPDATE Types SET InYard = 3 WHERE TypesNo = 1");
//
// Without demo data cv.mdb still holds the rows every new company has (lorry row 1 for
// "no lorry", VAT codes T0-T9, payment types 1-10). The folder and its files go when the
// object does. Creation failures throw db::DbError.
//
//   testsupport::TempCompany co(false, testsupport::Backend::Server);
//
// makes the company database on the tests' server (a ScratchServerDatabase, dropped with the
// object), with the misc tables in it, and only cv_update.mdb in the folder; cvPath() and
// miscPath() are then its URI.
#pragma once

#include "testsupport/backends.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace db {
class Database;
}

namespace testsupport {

class ScratchServerDatabase;

// The backend by its older name.
using CompanyOn = Backend;

class TempCompany {
public:
    explicit TempCompany(bool withDemoData = false, Backend backend = Backend::File);
    ~TempCompany();
    TempCompany(const TempCompany&) = delete;
    TempCompany& operator=(const TempCompany&) = delete;

    // The company data folder, ending in "/" as the system's data folders end in a separator.
    QString folder() const;
    // The company database's name as the program keeps it (gDBFile): cv.mdb's path, or the
    // server database's URI.
    QString cvPath() const;
    bool onServer() const { return m_server != nullptr; }
    QString miscPath() const;
    QString updatePath() const;

    // The open connection to cv.mdb.
    db::Database& db() { return *m_db; }
    std::shared_ptr<db::Database> dbPtr() { return m_db; }

    // Closes cv.mdb (for code that must have the file to itself) and opens it again.
    void closeDb();
    void reopenDb();

private:
    QTemporaryDir m_dir; // declared first: outlives the connection
    std::unique_ptr<ScratchServerDatabase> m_server; // outlives the connection too
    std::shared_ptr<db::Database> m_db;
};

} // namespace testsupport
