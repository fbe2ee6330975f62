/*
 * Builds a company in a fresh temporary folder, with its database either as a file or on a scratch
 * server database, and opens it. The path getters derive each database name from the folder or
 * from the server URI.
 */
#include "testsupport/company_fixture.h"

#include "db/database.h"
#include "schema/companydb.h"
#include "schema/schema.h"
#include "testsupport/scratch_server.h"

#include <QDir>

namespace testsupport {

TempCompany::TempCompany(bool withDemoData, Backend backend)
{
    if (!m_dir.isValid())
        throw db::DbError(QStringLiteral("Cannot make a temporary company folder: %1").arg(m_dir.errorString()));
    if (backend == Backend::Server)
        m_server = std::make_unique<ScratchServerDatabase>();
    // An empty URI makes file databases in the folder.
    schema::CreateCompanyDatabases(m_dir.path(), withDemoData, m_server ? m_server->uri() : QString());
    m_db = db::Database::Open(cvPath());
}

TempCompany::~TempCompany()
{
    // Closed explicitly because other holders of the shared pointer, such as gDB, may keep the
    // object alive past this reset.
    if (m_db)
        m_db->Close();
    m_db.reset();
}

QString TempCompany::folder() const { return m_dir.path() + QLatin1Char('/'); }
QString TempCompany::cvPath() const { return m_server ? m_server->uri() : m_dir.filePath(schema::CvFileName); }
QString TempCompany::miscPath() const { return schema::MiscDatabaseName(folder(), cvPath()); }
QString TempCompany::updatePath() const { return m_dir.filePath(schema::UpdateFileName); }

void TempCompany::closeDb()
{
    if (m_db)
        m_db->Close();
    m_db.reset();
}

// Gives a new Database object, so any shared pointer taken earlier still points at the closed one.
void TempCompany::reopenDb()
{
    closeDb();
    m_db = db::Database::Open(cvPath());
}

} // namespace testsupport
