// The server backend's connection: libpq under the same values and errors as the file backend.
// Internal to the database objects.
#pragma once

#include "db/jettypes.h"
#include "vb/variant.h"

#include <QHash>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db::detail {

// The advisory lock every writing transaction on a server database takes first (with key 1).
constexpr int kServerWriterLock = 0x43565752;

// One statement's result rows, read by row and column.
class PgResult {
public:
    PgResult() = default;
    explicit PgResult(pg_result* r) : m_r(r) {}
    ~PgResult();
    PgResult(PgResult&& o) noexcept : m_r(o.m_r) { o.m_r = nullptr; }
    PgResult& operator=(PgResult&& o) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    int columns() const;
    QString name(int col) const;
    unsigned typeOid(int col) const;
    unsigned tableOid(int col) const; // 0 for a computed column
    int tableColumn(int col) const; // the column's number in that table
    bool isNull(int row, int col) const;
    QString text(int row, int col) const;
    long long int64(int row, int col) const;
    // The value as its server type gives it (Long, Double, Boolean, Text, Null), read as a
    // column of jetType reads it (-1: by the server type).
    vb::Variant value(int row, int col, int jetType = -1) const;
    long affected() const; // rows an INSERT, UPDATE or DELETE changed
    pg_result* get() const { return m_r; }

private:
    pg_result* m_r = nullptr;
};

// Whether a statement's text is prepared on the connection once and run prepared after (a
// text the layer sends again and again: translations, page reads, row writes) or parsed and
// planned where it is sent (one-off and scratch-table statements, whose parameter types may
// differ from one run to the next).
enum class Reuse { Once, Kept };

class PgConn {
public:
    // Connects to the server database the libpq URI names; DbError when it cannot.
    explicit PgConn(const QString& uri);
    ~PgConn();
    PgConn(const PgConn&) = delete;
    PgConn& operator=(const PgConn&) = delete;

    pg_conn* get() const { return m_conn; }
    // Runs one statement with $1.. bound from params. jetSql names the statement in errors.
    PgResult exec(const QString& sql, const std::vector<vb::Variant>& params = {}, const QString& jetSql = QString(),
                  Reuse reuse = Reuse::Once);
    // Runs statements without parameters (several may be given, ";" apart).
    void script(const QString& sql);
    vb::Variant scalar(const QString& sql, const std::vector<vb::Variant>& params = {}, Reuse reuse = Reuse::Once);
    // Runs one write as a transaction of its own in one round trip: begin's statements (without
    // parameters) open it, the write runs and COMMIT ends it. When
    // one of begin's statements fails with busyState (a lock not free at once), nothing ran, no
    // transaction is left open and the result is false: the caller begins the slow way. When
    // the write fails, undo runs in the transaction before it is rolled back; with no undo the
    // write has no savepoint (its transaction is the statement).
    bool execAlone(const QStringList& begin, const QString& busyState, const QString& undo, const QString& sql,
                   const std::vector<vb::Variant>& params, const QString& jetSql, Reuse reuse, PgResult* out);
    // Runs lead's statements (without parameters) and then sql, kept, in one round trip: the
    // opening of a transaction or a savepoint, whose last statement is the same text every time.
    // Nothing is ended or undone here: a failure throws as exec does, and the caller ends what
    // the lead began.
    PgResult execOpening(const QStringList& lead, const QString& sql, const std::vector<vb::Variant>& params,
                         const QString& jetSql);
    // The columns a statement gives (names, types, source tables), without running it.
    PgResult describe(const QString& sql, const QString& jetSql = QString());
    // Runs one statement and hands its results to each as they come: one row at a time, then
    // the last, with no rows (every one of them describes the columns). A large result is never
    // held whole.
    void stream(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql,
                const std::function<void(const PgResult&)>& each, Reuse reuse = Reuse::Once);
    // A read without parameters sent (kept) ahead of a statement in its round trip, whose rows
    // say whether the statement's results still count (a look at the catalogue).
    struct Ahead {
        QString sql;
        std::function<bool(const PgResult&)> holds;
    };
    // stream with ahead first: false, with the statement's results (or failure) let go of, when
    // ahead's rows did not hold.
    bool stream(const Ahead& ahead, const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql,
                const std::function<void(const PgResult&)>& each, Reuse reuse);
    // The schema changed: kept statements are prepared afresh (and the old ones let go).
    void forgetKept();
    // Whether a transaction block is open on the connection (failed ones included); never on a
    // lost connection, whose transaction the server has rolled back.
    bool inTransaction() const;
    // Whether the connection to the server is lost (the server stopped or restarted, the network
    // dropped it): every statement fails until it is opened again.
    bool lost() const;
    // Opens the lost connection again, as a new session: the statements kept and the counters
    // found went with the old one, and the session's settings are made again. DbError, saying
    // the connection is lost, when the server cannot be reached.
    void reopen();
    // The settings every session of the connection starts with (statements without parameters),
    // run now and again whenever the connection is opened again.
    void setSession(const QString& sql);
    // The counters' sequences (pgcounters.h) as the catalogue version found them; let go of
    // with the kept statements when the schema changes.
    struct Counters {
        long long version = -1; // not found yet
        QString oids; // an oid[] literal
    } counters;

private:
    // A write's own transaction around it (execAlone), or an opening's lead (execOpening: not ended).
    struct Alone {
        QList<QByteArray> begin;
        QString busyState;
        QByteArray undo;
        bool ends = true; // COMMIT after the write, ROLLBACK after a failure
    };
    enum class Ran { Done, Stale, Busy, NotHeld };
    // underWritersLock: the statement ran in a transaction (or a write's own), which holds the
    // writers' lock, so a table wait that ran out was TableWaitLimit's; by default, whether a
    // transaction is open now.
    [[noreturn]] void fail(pg_result* r, const QString& sql, std::optional<bool> underWritersLock = std::nullopt);
    // Busy only for a write alone whose lock was not free.
    // NotHeld only when ahead's rows did not hold.
    Ran run(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql, bool singleRow,
            const std::function<void(pg_result*)>& take, Reuse reuse, const Alone* alone = nullptr, const Ahead* ahead = nullptr);
    // One attempt; Stale (nothing taken) when a kept statement's plan no longer fits its tables.
    Ran runOnce(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql, bool singleRow,
                const std::function<void(pg_result*)>& take, Reuse reuse, const Alone* alone, const Ahead* ahead);
    pg_conn* m_conn = nullptr;
    QString m_uri;
    QString m_session; // setSession's statements
    QHash<QString, QByteArray> m_kept; // statement text -> its name on the server
    long m_keptSeq = 0; // names are never used twice, so a name left behind can do no harm
    bool m_dropKept = false; // statements let go of, to deallocate before the next one
};

// A parameter's text as the server reads it: numbers as numbers, dates as day serials, yes/no
// as 1 or 0; nothing for Null.
QByteArray PgParamText(const vb::Variant& v, bool* isNull);
// A server's texts cannot hold the character NUL (libpq would cut the text there): a value that
// holds one is refused, naming the field it was for.
QString ServerNulMessage(const QString& field);

} // namespace db::detail
