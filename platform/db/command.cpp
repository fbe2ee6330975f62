// Command: a data statement kept prepared by its owner for many runs.
#include "db/database.h"
#include "db/catalog.h"
#include "db/jet/jetsql.h"
#include "db/pgconn.h"
#include "db/sqlutil.h"

#include <sqlite3.h>

namespace db {

std::unique_ptr<Command> Database::Prepare(const QString& jetSql)
{
    // Checks the connection first, then translates and prepares at once, so a statement other than
    // an INSERT, UPDATE or DELETE throws here rather than at its first Execute.
    checkOpen();
    std::unique_ptr<Command> c(new Command(shared_from_this(), jetSql));
    c->prepare();
    return c;
}

Command::Command(std::shared_ptr<Database> db, const QString& jetSql) : m_db(std::move(db)), m_jetSql(jetSql) {}

Command::~Command()
{
    // m_stmt stays null on a server connection or after a failed prepare, and sqlite3_finalize
    // accepts a null statement.
    sqlite3_finalize(m_stmt);
}

void Command::prepare()
{
    if (m_db->IsServer()) {
        m_db->checkCaches();
        // The kept SQL is reused only while m_cacheGeneration still equals the value recorded when
        // it was made, so a change seen by checkCaches makes this run translate again.
        if (!m_serverSql.isEmpty() && m_generation == m_db->m_cacheGeneration)
            return;
        const std::shared_ptr<const Translated> t = m_db->translateKept(m_jetSql);
        if (t->kind != StatementKind::Dml && t->kind != StatementKind::InsertSelect)
            throw DbError(QStringLiteral("Only an INSERT, UPDATE or DELETE can be kept prepared."), m_jetSql);
        m_serverSql = t->sql;
        m_parameterCount = t->parameterCount;
        m_generation = m_db->m_cacheGeneration;
        return;
    }
    sqlite3* h = m_db->checkedHandle();
    m_db->checkCaches();
    if (m_stmt && m_generation == m_db->m_cacheGeneration)
        return;
    // The old statement goes before translating, so a throw below leaves m_stmt null and the next
    // call prepares afresh.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    const std::shared_ptr<const Translated> t = m_db->translateKept(m_jetSql);
    if (t->kind != StatementKind::Dml && t->kind != StatementKind::InsertSelect)
        throw DbError(QStringLiteral("Only an INSERT, UPDATE or DELETE can be kept prepared."), m_jetSql);
    // An INSERT ... SELECT has its columns matched to the target's by name against the file, so it
    // runs the SQL InsertSelectSql works out rather than the translated text.
    const QString sql = t->kind == StatementKind::InsertSelect ? InsertSelectSql(h, m_db->catalog(), *t) : t->sql;
    const QByteArray utf8 = sql.toUtf8();
    // The length counts the terminating NUL, and SQLITE_PREPARE_PERSISTENT marks the statement as
    // one kept for many runs.
    if (sqlite3_prepare_v3(h, utf8.constData(), int(utf8.size()) + 1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        detail::Fail(h, QStringLiteral("Cannot prepare the statement"), sql);
    }
    // Recorded only after a successful prepare, so a failure is retried on the next run.
    m_generation = m_db->m_cacheGeneration;
}

long Command::Execute(const std::vector<vb::Variant>& params)
{
    prepare();
    if (m_db->IsServer()) {
        const std::shared_ptr<const Translated> t = m_db->translateKept(m_jetSql);
        if (t->kind == StatementKind::InsertSelect)
            return m_db->Execute(m_jetSql, params); // its columns are matched to the target's on each run there
        // A kept server statement binds exactly the translated number of parameters: given 2 where
        // 3 are expected, this throws before anything is sent.
        if (int(params.size()) != m_parameterCount)
            throw DbError(QStringLiteral("Too few parameters. Expected %1, given %2.").arg(m_parameterCount).arg(params.size()), m_jetSql);
        return m_db->serverWrite(m_serverSql, m_db->serverColumnValues(*t, params, m_jetSql), m_jetSql);
    }
    sqlite3* h = m_db->handle();
    // Reset however the run ends, so the statement holds no lock and keeps no values between runs.
    struct Reset {
        sqlite3_stmt* st;
        ~Reset()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{m_stmt};
    detail::BindAll(h, m_stmt, params, m_jetSql);
    int rc;
    // Any rows a statement yields are stepped past; only the final result code decides success.
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        detail::Fail(h, QStringLiteral("The statement failed"), m_jetSql);
    // sqlite3_changes counts the rows changed by the statement just run on this connection.
    return long(sqlite3_changes(h));
}

} // namespace db
