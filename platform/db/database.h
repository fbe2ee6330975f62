// A database file with the DAO-style object model the business code was written against:
// Jet SQL in (translated for SQLite), recordsets, table definitions and links.
#pragma once

#include "db/jettypes.h"
#include "db/recordset.h"
#include "db/tabledef.h"
#include "vb/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

namespace db {

class Catalog;
struct CopyPlan;
struct Translated;
namespace detail {
class Stmt;
class StmtCache;
struct RowShape;
class PgConn;
class PgResult;
} // namespace detail

// Whether a company database name is a server database (a libpq URI "postgresql://..." or
// "postgres://...", with no password in it) rather than a SQLite file path.
bool IsServerName(const QString& name);

// The longest database name a server keeps, in bytes. It cuts a longer one short without a word,
// so that name would lead to another database.
inline constexpr int kServerNameBytes = 63;
// "" when the database a server name names (its dbname) fits within kServerNameBytes, else why it
// is refused; "" too for a name that names no database or does not parse (libpq says why then).
QString ServerDatabaseNameProblem(const QString& uri);
// The same judgement of a database name itself.
QString DatabaseNameProblem(const QString& database);

// The current row of Database::ReadRows, valid only inside the call that gives it. Columns count
// from 0 in the order the SELECT names them.
class RowView {
public:
    int Count() const;
    QString Name(int col) const;
    // What a recordset field on the same column gives.
    vb::Variant Value(int col) const;
    bool IsNull(int col) const;
    // Value's text, number or yes/no; Null reads as "", 0 and False.
    QString Text(int col) const;
    // Text's characters as UTF-8, written on at the end of out: a stored text's bytes as they lie,
    // for a caller that makes its texts later (elsewhere, or not at all).
    void AppendUtf8(int col, std::string& out) const;
    double Number(int col) const;
    int64_t Long(int col) const;
    bool Bool(int col) const;

private:
    friend class Database;
    RowView(sqlite3_stmt* st, const detail::RowShape& shape) : m_st(st), m_shape(shape) {}
    RowView(const detail::PgResult* rows, const detail::RowShape& shape) : m_st(nullptr), m_shape(shape), m_pg(rows) {}
    vb::Variant serverValue(int col) const;
    sqlite3_stmt* m_st;
    const detail::RowShape& m_shape;
    const detail::PgResult* m_pg = nullptr; // the rows on a server database, m_row the current one
    int m_row = 0;
};

// One row's values by column name (letter case ignored), in column order.
class RowValues {
public:
    void Append(const QString& name, const vb::Variant& value);
    // The column's value; Empty for a column the row does not have.
    vb::Variant operator[](const QString& name) const;
    vb::Variant At(int index) const { return m_values.at(size_t(index)); }
    bool Has(const QString& name) const;
    int Count() const { return int(m_values.size()); }
    QString Name(int index) const { return m_names.at(index); }
    // Text of a column, Null and a missing column read as "".
    QString Text(const QString& name) const;

private:
    QStringList m_names;
    std::vector<vb::Variant> m_values;
};

// A data statement (INSERT, UPDATE or DELETE) translated and prepared once and run again and again
// with new values, for loops that write thousands of rows: each run binds and steps, with no look-up
// of the text. It follows schema changes as Execute does. Made by Database::Prepare; it keeps its
// connection open while it lives.
class Command {
public:
    ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    // Runs the statement with these values and returns the rows it affected.
    long Execute(const std::vector<vb::Variant>& params);

private:
    friend class Database;
    Command(std::shared_ptr<Database> db, const QString& jetSql);
    void prepare();
    std::shared_ptr<Database> m_db;
    QString m_jetSql;
    QString m_serverSql; // the translation, on a server database
    int m_parameterCount = 0;
    sqlite3_stmt* m_stmt = nullptr;
    long m_generation = -1; // the connection's cache generation the statement was prepared in
};

// A table of one connection alone, for the rows a routine works out between its statements: in a
// file's temp schema or the server session's own, so never stored in the database, never
// journalled with it and never seen by another station. Jet SQL names it as any table while it
// lives; it is dropped when it goes. Made by Database::CreateSessionTable.
class SessionTable {
public:
    ~SessionTable();
    SessionTable(const SessionTable&) = delete;
    SessionTable& operator=(const SessionTable&) = delete;
    // Adds rows, each a value for every column in the columns' order.
    void Append(const std::vector<std::vector<vb::Variant>>& rows);

private:
    friend class Database;
    SessionTable(std::shared_ptr<Database> db, const QString& name, const QStringList& columns);
    std::shared_ptr<Database> m_db;
    QString m_name;
    QStringList m_columns; // as SQL names them
};

// A column of a session table: its name and Jet type (dbLong, dbText...).
struct SessionColumn {
    QString name;
    int type;
};

// One thread at a time uses a Database and its recordsets (each thread opens its own).
class Database : public std::enable_shared_from_this<Database> {
public:
    // Opens an existing file read-write; a missing file is a DbError (never created).
    // A connect text (";pwd=...") is accepted and ignored: the files carry no passwords.
    // A server name (IsServerName) opens that server database; one without the layer's
    // catalogue is a DbError as a missing file is.
    static std::shared_ptr<Database> Open(const QString& path, const QString& connect = QString());
    // Opens an existing file to read only (never a server): SQLite refuses it any write at once,
    // so it never waits for another connection's write lock, and it leaves an earlier build's
    // schema for a writing connection to renew. For reading beside this program's own writes.
    static std::shared_ptr<Database> OpenToRead(const QString& path);
    // Makes a new file with the catalogue tables; an existing file is a DbError. A server name
    // makes the catalogue in that existing, empty server database.
    static std::shared_ptr<Database> Create(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString Name() const { return m_path; } // the file path as given
    bool IsOpen() const { return m_db != nullptr || m_pg != nullptr; }
    // Whether the connection is on a server database (else a SQLite file).
    bool IsServer() const { return m_pg != nullptr; }
    // Whether a Transaction (or savepoint) is open on this connection.
    bool InTransaction() const { return m_openTransactions > 0; }
    // Whether the connection to the server database is lost (never on a file). The next action
    // outside a transaction opens it again: a statement, a recordset or a Transaction begun.
    bool ConnectionLost() const;
    // Runs fn once, right after a lost connection is opened again (before the action that opens
    // it goes on); what it throws is logged, not passed on. For what a station owes the others
    // and could not send while the server was away.
    void AfterReconnect(std::function<void()> fn);
    // Whom work on this connection asks when it must put a question to the user mid-way (the save
    // lock's, waiting on another station): the box's text, buttons and title in, the answer out
    // (ui::vbYes ...). The program gives the connection it opens for its user the program's boxes;
    // a batch's, a test's or the command-line program's connection has none, and the work then
    // takes the answer of a box nobody answers.
    using Asker = std::function<int(const QString& text, int buttons, const QString& title)>;
    void SetAsker(Asker asker) { m_asker = std::move(asker); }
    const Asker& UserAsker() const { return m_asker; }

    // Runs an action query (INSERT, UPDATE, DELETE, SELECT INTO, DDL) and returns the rows
    // it affected (0 for DDL). A row-returning SELECT is refused, as Jet does.
    long Execute(const QString& jetSql, const std::vector<vb::Variant>& params = {});
    // An INSERT ... SELECT that copies rows between tables, run as Execute runs it but that a value
    // taken as it stands from a column declared as its target column is (type, collation and
    // checks, each check on that column alone and passed by Null) is not checked again: it met the
    // same checks when it was stored. Every other column written, and one left to its default, is
    // checked as each row is made, as the column stores the value: the value refused is the one
    // Execute refuses, in its words, with nothing written. Worked out from the stored schema once
    // per translation, so a change of either table is seen. On a server the same as Execute.
    long CopyRows(const QString& jetSql, const std::vector<vb::Variant>& params = {});
    // The target columns CopyRows checks for this statement (for tests and diagnostics).
    QStringList CopyRowsChecked(const QString& jetSql);
    // A recordset on a table (by name: every column, updatable) or on Jet SQL.
    std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrTableName,
                                             const std::vector<vb::Variant>& params = {});
    // Single values and rows (rowhelpers.cpp). Value: the first column of the first row, or
    // fallback when there is no row or the value is Null. Row: the first row, or nothing.
    vb::Variant Value(const QString& jetSql, const std::vector<vb::Variant>& params = {},
                      const vb::Variant& fallback = vb::Variant());
    std::optional<RowValues> Row(const QString& jetSql, const std::vector<vb::Variant>& params = {});
    // A data statement kept prepared for many runs (see Command). Refuses any other kind of
    // statement, and Jet SQL that does not translate, at once.
    std::unique_ptr<Command> Prepare(const QString& jetSql);
    // A session table of these columns (see SessionTable); one of the same name made before is
    // replaced.
    std::unique_ptr<SessionTable> CreateSessionTable(const QString& name, const std::vector<SessionColumn>& columns);
    // The order ReadRows gives a SELECT without ORDER BY its rows in: the table's stored order, as
    // a recordset has them, or whichever order the file reads them in (no sort made first), for a
    // caller whose work does not depend on it.
    enum class RowOrder { Stored, Any };
    // Reads the rows of a SELECT once through, in order, calling each for every row: no copy of
    // the rows is made and no statement stays open after the call. For long single passes where a
    // recordset's keys, pages and edits are not wanted. Throws what each throws.
    void ReadRows(const QString& jetSql, const std::vector<vb::Variant>& params,
                  const std::function<void(const RowView&)>& each, RowOrder order = RowOrder::Stored);
    // The tables and links of this file (refreshed on every call).
    db::TableDefs& TableDefs();
    // A new, unappended table definition (append it through TableDefs().Append).
    std::unique_ptr<TableDef> CreateTableDef(const QString& name = QString());
    void Close();
    sqlite3* handle() const { return m_db; } // nullptr on a server database
    // A file whose name no longer leads to the file the connection has open (renamed, deleted or
    // replaced since it was opened); false on a server database.
    bool FileMoved() const;
    pg_conn* pgHandle() const; // the server connection (libpq's PGconn), nullptr on a file
    // Runs fn when the writes now open are stored: at once outside a Transaction, else right
    // after the outer COMMIT; never when the Transaction (or savepoint) it was queued in rolls
    // back. For what lies outside the file (a log line) and must tell only of stored writes.
    void AfterCommit(std::function<void()> fn);

    // The Jet SQL translated for this connection (for tests and diagnostics).
    QString TranslateForTest(const QString& jetSql);

private:
    friend class Recordset;
    friend class Command;
    friend class SessionTable;
    friend class TableDefs;
    friend class TableDef;
    friend class Catalog;
    friend class Transaction;
    explicit Database(const QString& path);
    static std::shared_ptr<Database> openFile(const QString& path, bool readOnly);
    void configure(bool renew = true);
    // The server backend (pgdatabase.cpp).
    static std::shared_ptr<Database> openServer(const QString& uri, bool create);
    void checkOpen() const;
    detail::PgConn& server() const;
    long serverExecute(const Translated& t, const QString& jetSql, const std::vector<vb::Variant>& params);
    long serverWrite(const QString& sql, const std::vector<vb::Variant>& params, const QString& jetSql);
    // The parameters of a server statement with those stored into columns as they stand held to
    // what the file's columns take (refused in the file's words), and texts held to what the server can keep.
    std::vector<vb::Variant> serverColumnValues(const Translated& t, const std::vector<vb::Variant>& params,
                                                const QString& jetSql) const;
    void serverReadRows(const QString& jetSql, const std::vector<vb::Variant>& params,
                        const std::function<void(const RowView&)>& each);
    void serverBegin();
    // Opens a lost server connection again when no transaction is open on it; true when it did.
    // DbError when the server cannot be reached.
    bool reopenIfLost();
    std::shared_ptr<const detail::RowShape> serverShape(const QString& jetSql, const Translated& t, const detail::PgResult& r);
    QString serverTableName(unsigned oid, int column, QString* table);
    void renewDateIndexes();
    Catalog& catalog();
    sqlite3* checkedHandle() const;
    Translated translate(const QString& jetSql);
    // Translations of row-returning and data statements, kept per Jet text.
    std::shared_ptr<const Translated> translateKept(const QString& jetSql);
    detail::StmtCache& stmts();
    // Drops what was learnt of the schema when this or another connection changed it. Outside a
    // transaction, holdRead keeps the check's read of a file open, so that the statement run next
    // reads in it rather than locking the file again.
    void checkCaches(std::optional<detail::Stmt>* holdRead = nullptr);
    // Server: the look at the catalogue that can go ahead of a statement in its round trip, when
    // caches are to be checked and nothing but another station's change can have made them
    // stale (else checked now, or not needed); its rows given to cachesHold.
    std::optional<QString> lookAhead(bool learning);
    // Checks the caches against what a look at the catalogue read: dropped when it changed.
    // Whether they held.
    bool cachesHold(const detail::PgResult& r);
    void takeStamp(long long cookies, long long version);
    bool checkedInWrite();
    bool holdsWriteLock();
    void clearCaches();
    long runSelectInto(const Translated& t, const std::vector<vb::Variant>& params);
    long runInsertSelect(const Translated& t, const std::vector<vb::Variant>& params);
    std::shared_ptr<const CopyPlan> copyPlan(const QString& jetSql, std::shared_ptr<const Translated>* kept);

    QString m_path;
    long m_schemaVersion = 0; // moves on with every change of tables or links made here
    long m_savepointSeq = 0; // names of nested transactions
    long m_cacheGeneration = 0; // moves on whenever the caches are dropped (kept commands prepare again)
    // The caches were checked in the write transaction now open (reset whenever one begins or ends).
    bool m_checkedInWrite = false;
    // Each file's data version read in the write transaction now open (emptied whenever one
    // begins or ends): no other connection can commit to a file while it is open.
    QHash<QString, long long> m_versionsInWrite;
    void writeTransactionChanged()
    {
        m_checkedInWrite = false;
        m_versionsInWrite.clear();
    }
    sqlite3* m_db = nullptr;
    std::unique_ptr<detail::StmtCache> m_stmts;
    std::unique_ptr<Catalog> m_catalog;
    // The caches, valid while the files' schema cookies, the catalogue version and the
    // changes made here stay as they were when they were filled.
    QHash<QString, std::shared_ptr<const Translated>> m_translations;
    QHash<QString, std::shared_ptr<const Recordset::Plan>> m_plans;
    QHash<QString, std::shared_ptr<const detail::RowShape>> m_rowShapes; // ReadRows, per Jet text
    long long m_cookies = -1;
    long long m_catalogueVersion = -1;
    long m_cachedSchemaVersion = -1;
    QString m_stampSql; // server
    QStringList m_stampPragmas; // file: the schema cookie of each file, then the catalogue version
    std::unique_ptr<db::TableDefs> m_tableDefs;
    int m_openTransactions = 0; // Transaction objects not yet ended, savepoints included
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<void()>> m_afterReconnect;
    Asker m_asker;
    std::unique_ptr<detail::PgConn> m_pg;
    QHash<unsigned, QHash<int, QString>> m_serverColumns; // table oid -> column number -> name
    QHash<unsigned, QString> m_serverTables; // table oid -> name
};

// Compacts the file in place (VACUUM) under SQLite's own locking, after a copy of it has been
// written to safetyCopy (replaced when there). The copy is read through the connection's own file
// handle while it holds the write lock, so it is the file as committed, with no write half in it.
// Other connections, in this process or another, keep their handles: they wait while it runs and
// read the compacted file afterwards. Throws DbError naming the file when the copy or the
// compaction fails; the file is then as it was.
void CompactDatabase(const QString& path, const QString& safetyCopy);

} // namespace db
