// The catalogue of one connection: real table names without case, links and IN files through
// ATTACH, and the Jet shapes of fields kept in the MSys tables of each file. Internal.
#pragma once

#include "db/jet/jetsql.h"
#include "db/jettypes.h"

#include <QHash>
#include <QString>
#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace db {

class Database;
namespace detail {
class PgConn;
}

// The catalogue tables every file holds (created on first need).
constexpr const char* kMSysFields = "MSysFields";
constexpr const char* kMSysLinks = "MSysLinks";

struct LinkInfo {
    QString name;
    QString connect;
    QString sourceTable;
};

class Catalog : public SchemaCatalog {
public:
    explicit Catalog(Database& db) : m_db(db) {}
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    std::optional<TableRef> resolveTable(const QString& name, const QString& inFile) override;
    QString schemaForFile(const QString& inFile) override;
    QVector<ColumnMeta> columns(const TableRef& table) override;
    bool serverDialect() const override;

    // The table's real name in a schema (tables and views), found without case.
    std::optional<QString> realName(const QString& schema, const QString& name);
    // The tables and views of the connection's own database, catalogue tables included.
    QStringList tableNames();
    // The indexes made on a table of the connection's own database by CREATE INDEX (kept as
    // "<table>__<index>"), by the names they were made with, in name order.
    std::vector<IndexDef> indexes(const QString& realTableName);
    // Links of the connection's own file.
    std::vector<LinkInfo> links();
    std::optional<LinkInfo> findLink(const QString& name);
    static QString fileOfConnect(const QString& connect);
    // Resolves a link to the attached table it stands for; DbError when the file or table is missing.
    TableRef resolveLink(const LinkInfo& link);
    // The same errors as resolveLink, also inside a transaction (where no file can be attached).
    void checkLink(const LinkInfo& link);

    // The Jet shapes of a table's fields, in column order: the MSys rows where present,
    // else read from the declared types.
    QVector<FieldDef> fieldDefs(const TableRef& table);

    void ensureMSys(const QString& schema);
    bool hasTable(const QString& schema, const QString& realTableName);
    // CREATE TABLE from Jet shapes, with catalogue rows.
    void createTable(const QString& schema, const QString& name, const QVector<FieldDef>& fields);
    void dropTable(const QString& schema, const QString& realTableName);
    void writeFieldRow(const QString& schema, const QString& table, const FieldDef& f, int ordinal);
    void deleteFieldRow(const QString& schema, const QString& table, const QString& field);
    void addLink(const LinkInfo& link);
    void removeLink(const QString& name);

    // Tables the translator may see that are not in any file (the rows being searched by Find*),
    // or a name standing for a real table (criteria evaluated on a recordset's base table).
    void setScratchTable(const QString& name, const QVector<ColumnMeta>& cols);
    void setScratchAlias(const QString& name, const TableRef& table);
    void clearScratchTable();
    // Tables of the connection's session (Database::CreateSessionTable), in the scratch schema.
    void addSessionTable(const QString& name, const QVector<ColumnMeta>& cols);
    void removeSessionTable(const QString& name);
    // Where the scratch table is: the file's temp schema, or the server session's own.
    QString scratchSchema() const { return serverDialect() ? QStringLiteral("pg_temp") : QStringLiteral("temp"); }

    // What the lookups above learnt is kept until the schema or the catalogue changes.
    void clearCache();
    // Marks a change of the catalogue rows (field shapes, links) for every connection.
    void bumpCatalogueVersion();
    // A statement giving the schema cookies of the connection's files and the catalogue version.
    QString stampSql();
    // The same for a file's connection as PRAGMA statements, each kept prepared: the schema cookie
    // of the main file and of each attached one, then the catalogue version.
    QStringList stampPragmas() const;

    // Links followed while translating the last statement (so DROP TABLE of a link drops the link).
    std::vector<std::pair<TableRef, QString>> linksFollowed;
    QStringList attachedAliases() const
    {
        QStringList aliases;
        for (const auto& [path, alias] : m_attached)
            aliases << alias;
        return aliases;
    }

private:
    sqlite3* handle() const;
    detail::PgConn& server() const;
    // One statement without rows on either backend (written with ?, as for a file).
    long run(const QString& sql, const std::vector<vb::Variant>& params = {});
    QVector<FieldDef> readFieldDefs(const TableRef& table);
    QVector<FieldDef> readServerFieldDefs(const TableRef& table);
    QVector<FieldDef> readServerColumns(const TableRef& table);
    void createServerTable(const QString& name, const QVector<FieldDef>& fields);
    bool aliasInUse(const QString& alias);
    Database& m_db;
    std::map<QString, QString> m_attached; // normalised path -> schema alias
    std::map<QString, sqlite3*> m_peeks; // normalised path -> read-only connection of checkLink
    int m_nextAlias = 1;
    QString m_scratchName;
    QVector<ColumnMeta> m_scratchCols;
    std::optional<TableRef> m_scratchRef;
    QHash<QString, std::pair<QString, QVector<ColumnMeta>>> m_sessionTables; // folded name -> name, columns
    QHash<QString, std::optional<QString>> m_realNames; // schema + "\n" + folded name
    QHash<QString, QVector<FieldDef>> m_fieldDefs; // schema + "\n" + real name
    QHash<QString, QVector<ColumnMeta>> m_columns; // the same, as the translator takes them
    QHash<QString, std::optional<LinkInfo>> m_links; // folded link name
};

// An INSERT ... SELECT as SQLite runs it: the target table, its columns (real names) matched to the
// SELECT's by name as Jet matches them, and the SELECT giving exactly those columns.
struct InsertSelectParts {
    QString schema, table;
    QStringList columns;
    QString select;
    QString sql() const;
};
InsertSelectParts InsertSelectOf(sqlite3* h, Catalog& cat, const Translated& t);

// The SQLite statement an INSERT ... SELECT runs (its columns matched to the target's by name, as
// Jet matches them), worked out once and kept in its translation.
QString InsertSelectSql(sqlite3* h, Catalog& cat, const Translated& t);

} // namespace db
