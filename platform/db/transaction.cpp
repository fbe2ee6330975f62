#include "db/transaction.h"

#include "db/database.h"
#include "db/sqlutil.h"

#include <sqlite3.h>

namespace db {

Transaction::Transaction(Database& db) : m_db(db)
{
    sqlite3* h = db.checkedHandle();
    if (sqlite3_get_autocommit(h)) {
        db.m_checkedInWrite = false;
        detail::Exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        m_savepoint = QStringLiteral("cv_tx%1").arg(++db.m_savepointSeq);
        detail::Exec(h, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        Rollback();
    } catch (...) {
        // A destructor must not throw; the connection reports the state on its next use.
    }
}

void Transaction::Commit()
{
    if (m_done)
        throw DbError(QStringLiteral("The transaction has already ended."));
    sqlite3* h = m_db.checkedHandle();
    // A failed COMMIT (a reader still holding the file past the busy timeout) leaves the
    // transaction open, so the destructor can still roll it back.
    detail::Exec(h, m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
    if (m_savepoint.isEmpty())
        m_db.m_checkedInWrite = false;
}

void Transaction::Rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_savepoint.isEmpty())
        m_db.m_checkedInWrite = false;
    sqlite3* h = m_db.handle();
    if (!h || sqlite3_get_autocommit(h))
        return; // closed, or SQLite already rolled back after an error
    if (m_savepoint.isEmpty()) {
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray sp = m_savepoint.toUtf8();
        sqlite3_exec(h, ("ROLLBACK TO " + sp).constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, ("RELEASE " + sp).constData(), nullptr, nullptr, nullptr);
    }
}

} // namespace db
