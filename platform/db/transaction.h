// Writes that belong together: BEGIN IMMEDIATE when no transaction is open (so the write lock
// is taken first and a busy file is waited for like any other write), a savepoint when one is.
// The destructor rolls back whatever was not committed, so an exception undoes the lot.
// Work queued with Database::AfterCommit runs after the outer COMMIT and is dropped with a rollback.
#pragma once

#include <QString>
#include <memory>

namespace db {

class Database;

class Transaction {
public:
    explicit Transaction(Database& db);
    explicit Transaction(const std::shared_ptr<Database>& db) : Transaction(*db) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();
    void Rollback();
    bool Nested() const { return !m_savepoint.isEmpty(); }
    bool Active() const { return !m_done; }

private:
    Database& m_db;
    void end();
    QString m_savepoint; // empty for the outer transaction
    bool m_done = false;
    size_t m_queuedBefore = 0; // after-commit work queued before this one began
};

} // namespace db
