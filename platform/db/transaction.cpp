#include "db/transaction.h"

#include "db/database.h"
#include "db/pgconn.h"
#include "db/pgcounters.h"
#include "db/sqlutil.h"

#include <libpq-fe.h>

#include <sqlite3.h>

#include <exception>

namespace db {

Transaction::Transaction(Database& db) : m_db(db)
{
    if (db.IsServer()) {
        if (!db.server().inTransaction()) {
            db.reopenIfLost();
            db.writeTransactionChanged();
            try {
                db.serverBegin();
            } catch (const DbError&) {
                // Nothing was begun: a connection found lost at the BEGIN is opened again and
                // the transaction begun there.
                if (!db.reopenIfLost())
                    throw;
                db.serverBegin();
            }
        } else {
            m_savepoint = QStringLiteral("cv_tx%1").arg(++db.m_savepointSeq);
            // One text for every savepoint (its mark a parameter), so it is kept prepared.
            db.server().execOpening({QStringLiteral("SAVEPOINT ") + m_savepoint},
                                    detail::KeepCountersSql(db.server(), QStringLiteral("$1::text")), {vb::Variant(m_savepoint)},
                                    QStringLiteral("SAVEPOINT ") + m_savepoint);
        }
        m_queuedBefore = db.m_afterCommit.size();
        ++db.m_openTransactions;
        return;
    }
    sqlite3* h = db.checkedHandle();
    if (sqlite3_get_autocommit(h)) {
        db.writeTransactionChanged();
        detail::Exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        m_savepoint = QStringLiteral("cv_tx%1").arg(++db.m_savepointSeq);
        detail::Exec(h, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    m_queuedBefore = db.m_afterCommit.size();
    ++db.m_openTransactions;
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

void Transaction::end()
{
    m_done = true;
    if (m_db.m_openTransactions > 0)
        --m_db.m_openTransactions;
}

void Transaction::Commit()
{
    if (m_done)
        throw DbError(QStringLiteral("The transaction has already ended."));
    const QString sql = m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint;
    if (m_db.IsServer()) {
        m_db.server().script(sql);
    } else {
        // A failed COMMIT (a reader still holding the file past the busy timeout) leaves the
        // transaction open, so the destructor can still roll it back.
        detail::Exec(m_db.checkedHandle(), sql);
    }
    end();
    if (!m_savepoint.isEmpty())
        return;
    m_db.writeTransactionChanged();
    // The writes are stored: what waited for them runs now, all of it even when one part fails.
    std::vector<std::function<void()>> queued;
    queued.swap(m_db.m_afterCommit);
    std::exception_ptr first;
    for (auto& fn : queued) {
        try {
            fn();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

void Transaction::Rollback()
{
    if (m_done)
        return;
    end();
    // What was queued for writes that are now undone is dropped with them.
    if (m_db.m_afterCommit.size() > m_queuedBefore)
        m_db.m_afterCommit.resize(m_queuedBefore);
    if (m_savepoint.isEmpty())
        m_db.writeTransactionChanged();
    if (pg_conn* c = m_db.pgHandle()) {
        if (PQtransactionStatus(c) == PQTRANS_IDLE)
            return;
        // The counters first, while this transaction still holds the writers' lock.
        if (PQtransactionStatus(c) == PQTRANS_INTRANS)
            PQclear(PQexec(c, detail::RestoreCountersSql(m_savepoint.isEmpty() ? QStringLiteral("tx") : m_savepoint)
                                  .toUtf8()
                                  .constData()));
        const QByteArray undo = m_savepoint.isEmpty() ? QByteArrayLiteral("ROLLBACK")
                                                      : "ROLLBACK TO " + m_savepoint.toUtf8() + "; RELEASE " + m_savepoint.toUtf8();
        PQclear(PQexec(c, undo.constData()));
        return;
    }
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
