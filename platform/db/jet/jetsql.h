// The Jet SQL translator: Jet-dialect text in, SQLite SQL (or a table shape for DDL) out.
// A real tokenizer and recursive-descent parser; the database objects run what it gives.
#pragma once

#include "db/jettypes.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <optional>

namespace db {

struct TableRef {
    QString schema; // "main" or the alias of an attached file
    QString name; // the real table name in that schema
};

struct ColumnMeta {
    QString name;
    int type = dbText; // JetType
    bool dateKeyed = false; // a text column a date index keys (its key is Null for a Null or blank text)
    bool notNull = false; // never Null in its table
};

// What the translator needs to know of the database it translates for.
class SchemaCatalog {
public:
    virtual ~SchemaCatalog() = default;
    // A table as written in the SQL (any case, links followed). inFile is the file of an
    // IN '<file>' clause ("" for the connection's own tables); the catalogue attaches it.
    // Returns nothing when there is no such table.
    virtual std::optional<TableRef> resolveTable(const QString& name, const QString& inFile) = 0;
    // The schema alias an IN '<file>' clause refers to, attaching the file (mode=rw) if needed.
    virtual QString schemaForFile(const QString& inFile) = 0;
    virtual QVector<ColumnMeta> columns(const TableRef& table) = 0;
    // The SQL is for a server database (PostgreSQL) rather than SQLite.
    virtual bool serverDialect() const { return false; }
};

enum class StatementKind {
    Select, // sql is a row-returning SELECT
    SelectInto, // sql is the inner SELECT; target (and targetSchema) the new table
    InsertSelect, // sql is the SELECT; target the table; insertColumns the named ones (empty: match by name)
    Dml, // INSERT VALUES, UPDATE, DELETE: sql runs as it is
    CreateTable, // tableDef holds the shape
    CreateIndex, // indexDef holds the index
    DropTable, // target
    DropIndex, // indexDef.name (and indexDef.table when "ON t" is given)
    AlterAddColumn, // target + tableDef.fields[0]
    AlterDropColumn // target + columnName
};

// A base table of a SELECT, for recordsets that edit through joins: the translator adds a
// result column "<alias>.rowid AS __rowid<N>" for each, when the query is a plain SELECT
// (no DISTINCT, GROUP BY, aggregate or UNION).
struct BaseTable {
    TableRef table;
    QString alias; // as written in the query (the table name when none)
    int rowidColumn = -1; // index of its __rowid<N> column in the result
};

// A parameter that is a value stored into a column as it stands (INSERT ... VALUES, UPDATE ... SET).
struct ColumnParam {
    int index = 0; // 0-based
    QString field; // "<table>.<field>"
    int type = dbText; // JetType
};

struct CopyPlan;

struct Translated {
    StatementKind kind = StatementKind::Select;
    QString sql; // SQLite text, parameters '?' kept in order
    TableRef target; // SELECT INTO / INSERT / DROP / ALTER target
    bool targetExists = false; // INSERT target resolved to an existing table
    QStringList insertColumns;
    struct {
        QString name;
        QVector<FieldDef> fields;
    } tableDef;
    IndexDef indexDef;
    QString columnName;
    QVector<BaseTable> baseTables;
    // SELECT / SELECT INTO: the result columns computed as dates (CDate, Date(), #...#, date
    // arithmetic, an IIf with a date branch); SQLite gives them as numbers, Jet as dates.
    QStringList dateColumns;
    int parameterCount = 0;
    // Server only: the parameters stored into columns as they stand, for the layer to check.
    QVector<ColumnParam> columnParams;
    // INSERT ... SELECT: the statement run, its columns matched to the target's; worked out on the
    // first run and kept as long as the translation is.
    mutable QString runSql;
    // The same for Database::CopyRows: which of the target's checks the copy needs.
    mutable std::shared_ptr<const CopyPlan> copyPlan;
};

// Throws DbError with a message that names the fault (and the SQL) when the text is not
// valid Jet SQL, names an unknown table, or holds a second statement after ";".
Translated TranslateJet(const QString& jetSql, SchemaCatalog& catalog);

// SQLite's declared type for a Jet field: VARCHAR(n), LONGTEXT, INTEGER PRIMARY KEY AUTOINCREMENT,
// INT32, INT16, BYTEINT, DOUBLE, CURRENCY, BOOLEAN NOT NULL DEFAULT 0, DATETIME; text is COLLATE NOCASE.
QString SqliteColumnDecl(const FieldDef& f);
// The server database's declaration of the same: text with the case-blind collation, smallint,
// integer, double precision (numbers and dates), boolean, bytea. Counters are declared apart.
QString ServerColumnDecl(const FieldDef& f);
// The Jet type a declared SQLite type stands for (the inverse of the above; unknown -> dbText).
int JetTypeFromDecl(const QString& declType);

} // namespace db
