// Table definitions and links, DAO style.
#pragma once

#include "db/jettypes.h"
#include "db/recordset.h"

#include <QString>
#include <memory>
#include <vector>

namespace db {

class Database;

class TableDef {
public:
    explicit TableDef(const QString& name = QString());
    QString Name() const { return m_name; }
    // A link: ";DATABASE=<file>" and the table's name in that file; "" for a table of this file.
    QString Connect() const { return m_connect; }
    QString SourceTableName() const { return m_sourceTable; }
    void SetConnect(const QString& connect); // of an appended link: call RefreshLink
    void SetSourceTableName(const QString& name);
    bool IsLink() const { return !m_connect.isEmpty(); }
    // Checks the linked file and table again and stores the link's new Connect.
    void RefreshLink();

    // The fields; of a link, those of its source table (the linked file is opened for it).
    db::Fields& Fields();
    Field CreateField(const QString& name, int type, int size = 0) const { return Field(name, type, size); }
    bool Appended() const { return m_db != nullptr; }
    // The indexes made on the table by CREATE INDEX, by the names they were made with, read
    // afresh (a primary key shows in its fields). None before the table is appended.
    std::vector<IndexDef> Indexes();

private:
    friend class TableDefs;
    friend class Field;
    void loadFields();
    void updateCatalogue(const Field& f);

    QString m_name;
    QString m_connect;
    QString m_sourceTable;
    Database* m_db = nullptr; // set once appended / read from the file
    db::Fields m_fields;
    bool m_fieldsLoaded = false;
    long m_fieldsVersion = -1;
};

class TableDefs {
public:
    int Count() const { return int(m_items.size()); }
    TableDef& operator[](int index);
    TableDef& operator[](const QString& name); // DbError "Item not found in this collection."
    TableDef* Find(const QString& name); // without case; nullptr when absent
    bool Contains(const QString& name) { return Find(name) != nullptr; }
    // Creates the table (or stores the link, after checking its file and source table).
    void Append(std::unique_ptr<TableDef> td);
    void Append(const TableDef& td);
    // Drops a table of this file, or removes a link (the linked table is untouched).
    void Delete(const QString& name);
    void Refresh();
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

private:
    friend class Database;
    explicit TableDefs(Database* db) : m_db(db) {}
    Database* m_db;
    std::vector<std::shared_ptr<TableDef>> m_items;
};

} // namespace db
