// Small helpers over SQLite's C API shared by the database objects (not for business code).
#pragma once

#include "db/jettypes.h"
#include "vb/variant.h"

#include <QHash>
#include <QString>
#include <sqlite3.h>
#include <vector>

namespace db::detail {

// "name" with inner quotes doubled: a name SQLite reads as an identifier whatever it holds.
QString Ident(const QString& name);
// "schema"."name"
QString Qualified(const QString& schema, const QString& name);

// Prepared statements kept for reuse on one connection, keyed on their SQL text. A statement
// is taken out while in use (so a nested use of the same text prepares its own) and reset
// when it comes back. SQLite prepares them again by itself after a schema change.
class StmtCache {
public:
    explicit StmtCache(sqlite3* db) : m_db(db) {}
    ~StmtCache() { clear(); }
    StmtCache(const StmtCache&) = delete;
    StmtCache& operator=(const StmtCache&) = delete;
    sqlite3_stmt* take(const QString& sql); // nullptr when none is ready
    void give(const QString& sql, sqlite3_stmt* st); // reset; finalised when one is kept already
    void clear();

private:
    sqlite3* m_db;
    QHash<QString, sqlite3_stmt*> m_free;
};

// A prepared statement that finalises itself (or goes back to its cache).
class Stmt {
public:
    Stmt(sqlite3* db, const QString& sql, StmtCache* cache = nullptr);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    void bind(int index1, const vb::Variant& v);
    void bindAll(const std::vector<vb::Variant>& params);
    bool step(); // true: a row is ready; false: done; throws on error
    void reset();
    int columnCount() const { return sqlite3_column_count(m_stmt); }
    QString text(int col) const;
    long long int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
    double real(int col) const { return sqlite3_column_double(m_stmt, col); }
    bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
    vb::Variant raw(int col) const; // by storage class: Long, Double, Text, Null
    const QString& sql() const { return m_sql; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_sql;
    StmtCache* m_cache = nullptr;
};

// Binds a value to parameter index1 of st as Stmt::bind does; sql names the statement in errors.
void Bind(sqlite3* db, sqlite3_stmt* st, int index1, const vb::Variant& v, const QString& sql);
// Binds every parameter of st from params; a count that differs from the statement's is an error.
void BindAll(sqlite3* db, sqlite3_stmt* st, const std::vector<vb::Variant>& params, const QString& sql);

// Runs SQL without result rows (one statement), returning sqlite3_changes.
long Exec(sqlite3* db, const QString& sql, const std::vector<vb::Variant>& params = {}, StmtCache* cache = nullptr);
// The first column of the first row, Null when there is none.
vb::Variant Scalar(sqlite3* db, const QString& sql, const std::vector<vb::Variant>& params = {}, StmtCache* cache = nullptr);
[[noreturn]] void Fail(sqlite3* db, const QString& what, const QString& sql = QString());

// A stored value as SQLite gives it: storage class, number, or text bytes (not owned).
struct RawValue {
    int storage = SQLITE_NULL;
    long long i = 0;
    double d = 0;
    const char* text = nullptr;
    int bytes = 0;
};

// A stored SQLite value read as the Jet type of its column (-1: by storage class).
vb::Variant FromRaw(const RawValue& v, int jetType);
vb::Variant FromSqlite(sqlite3_value* v, int jetType);
vb::Variant FromColumn(sqlite3_stmt* st, int col, int jetType);
// A value made ready to store in a column of a Jet type (Date -> serial, Boolean -> 0/1 ...).
// Throws DbError when text cannot become the column's type.
vb::Variant ToStorage(const vb::Variant& v, int jetType, const QString& fieldName);

// The CHECK constraints that hold a column of a stored table to what its Jet type can hold
// (text length, numbers only, the type's range, dates as day serials, yes/no as 0/1), as column
// constraints to follow its declaration; each is named "<table>.<field>:<kind>" so that a
// failure can name the field. Empty for memo, binary and counter columns.
QString ColumnChecks(const QString& table, const FieldDef& f);
// The same for a table on a server database, where the column types hold the rest.
QString ServerColumnChecks(const QString& table, const FieldDef& f);
// What a file's column of a Jet type makes of a bound value: SQLite's column affinity (a text
// that reads as a number becomes that number), then the column's checks above. Gives the value as
// the column keeps it (a whole number as Long), or sets *refused to the kind of the check that
// refuses it (as the constraint names end: "whole", "number", "date", "yesno", "range"). Text
// sizes are left to the column.
vb::Variant AsFileColumnTakes(const vb::Variant& v, int jetType, QString* refused);
// The message of a failed check "<table>.<field>:<kind>", as ValueCheckMessage gives it.
QString ValueCheckMessageOf(const QString& field, const QString& kind);
// Jet's wording for SQLite's message about one of those constraints ("CHECK constraint failed:
// <name>"); empty when the message is about another.
QString ValueCheckMessage(const QString& sqliteMessage);

// A table-valued function over an array of row keys held by the caller, bound as a pointer:
// `SELECT ... FROM cv_keys(?) AS k CROSS JOIN t ON t.rowid = k.value` reads the rows of those
// keys in the array's order, without SQL text or a temporary index as long as the list.
constexpr const char* kKeyListFunction = "cv_keys";
struct KeyList {
    const long long* keys = nullptr;
    size_t count = 0;
};
void RegisterKeyList(sqlite3* db);
// The function Database::CopyRows checks the values it copies with (copyrows.cpp).
void RegisterCopyChecks(sqlite3* db);
// Binds a key list (which must outlive the statement's steps) to parameter index1.
void BindKeyList(sqlite3_stmt* st, int index1, const KeyList* list);

// The name SQLite gives a column without an alias is its expression text; Jet calls those Expr1000...
bool ResultNameIsExpression(const QString& name);

// The file name as SQLite's URI form, opened read-write and never created.
QByteArray RwUri(const QString& path);
// The same file opened to read only.
QByteArray RoUri(const QString& path);
// A path made comparable: absolute, cleaned, symlinks followed when the file exists.
QString NormalPath(const QString& path);

} // namespace db::detail
