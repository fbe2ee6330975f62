/*
 * Holds one table's definition (a local table, or a link given by a connect string and a source
 * table name) and the collection that lists every table and link in the catalog. A definition's
 * fields are read from the catalog when first asked for and read again whenever the database's
 * schema version differs from the one saved at that load. Append and Delete call Refresh before
 * and after their catalog change, so the name check sees the current catalog and the list
 * afterwards matches it. Refresh keeps an existing TableDef object whenever its name, connect and
 * source still match.
 */
#include "db/tabledef.h"

#include "db/catalog.h"
#include "db/database.h"

#include <QMap>
#include <algorithm>

namespace db {

TableDef::TableDef(const QString& name) : m_name(name) {}

void TableDef::SetConnect(const QString& connect)
{
    m_connect = connect;
}

void TableDef::SetSourceTableName(const QString& name)
{
    // Checked only once appended: before that, the source name and SetConnect may be set in either
    // order.
    if (m_db && !IsLink())
        throw DbError(QStringLiteral("Cannot set a source table on table '%1': it is not a link.").arg(m_name));
    m_sourceTable = name;
}

void TableDef::RefreshLink()
{
    if (!m_db)
        throw DbError(QStringLiteral("Table '%1' is not appended.").arg(m_name));
    if (!IsLink())
        throw DbError(QStringLiteral("Table '%1' is not a link.").arg(m_name));
    Catalog& cat = m_db->catalog();
    // An empty source name means the table has the same name in the linked file.
    LinkInfo link{m_name, m_connect, m_sourceTable.isEmpty() ? m_name : m_sourceTable};
    cat.resolveLink(link); // the file and its table must be there
    cat.addLink(link);
    // Makes the next Fields() read the fields again through the updated link.
    m_fieldsLoaded = false;
}

db::Fields& TableDef::Fields()
{
    // A definition that is not appended returns the fields built on it locally and never reads the
    // catalog.
    if (m_db && (!m_fieldsLoaded || m_fieldsVersion != m_db->m_schemaVersion))
        loadFields();
    return m_fields;
}

void TableDef::loadFields()
{
    Catalog& cat = m_db->catalog();
    TableRef ref;
    if (IsLink()) {
        ref = cat.resolveLink(LinkInfo{m_name, m_connect, m_sourceTable.isEmpty() ? m_name : m_sourceTable});
    } else {
        // An empty result means the catalog holds no such table in schema main.
        auto real = cat.realName(QStringLiteral("main"), m_name);
        if (!real)
            throw DbError(QStringLiteral("Table '%1' does not exist.").arg(m_name));
        ref = TableRef{QStringLiteral("main"), *real};
    }
    m_fields.m_items.clear();
    for (const FieldDef& fd : cat.fieldDefs(ref)) {
        Field f;
        f.m_def = fd;
        f.m_td = this;
        f.m_sourceTable = m_name;
        f.m_sourceField = fd.name;
        m_fields.m_items.push_back(f);
    }
    m_fields.m_appendable = false;
    m_fieldsLoaded = true;
    m_fieldsVersion = m_db->m_schemaVersion;
}

std::vector<IndexDef> TableDef::Indexes()
{
    if (!m_db)
        return {};
    if (IsLink())
        throw DbError(QStringLiteral("Cannot read the indexes of linked table '%1'.").arg(m_name));
    Catalog& cat = m_db->catalog();
    const auto real = cat.realName(QStringLiteral("main"), m_name);
    if (!real)
        throw DbError(QStringLiteral("Table '%1' does not exist.").arg(m_name));
    return cat.indexes(*real);
}

void TableDef::updateCatalogue(const Field& f)
{
    if (!m_db)
        return;
    if (IsLink())
        throw DbError(QStringLiteral("Cannot change field '%1' of linked table '%2'.").arg(f.Name(), m_name));
    Catalog& cat = m_db->catalog();
    // Finds f's position by address: for the third field the ordinal is 2, and a field not in the
    // list gets the field count.
    int ordinal = 0;
    for (const Field& other : m_fields.m_items) {
        if (&other == &f)
            break;
        ++ordinal;
    }
    cat.writeFieldRow(QStringLiteral("main"), m_name, f.m_def, ordinal);
    // The cache is marked current only when the schema version is exactly one past it, for example
    // cached 4 and database 5 gives 5, while cached 3 is left stale so that Fields() reloads.
    if (m_fieldsVersion == m_db->m_schemaVersion - 1)
        m_fieldsVersion = m_db->m_schemaVersion; // the fields in hand are the catalogue's
}

// ---------------------------------------------------------------- TableDefs

TableDef& TableDefs::operator[](int index)
{
    // Negative indexes and indexes at or past Count() throw instead of reaching the vector.
    if (index < 0 || index >= Count())
        throw DbError(QStringLiteral("Item not found in this collection (table %1).").arg(index));
    return *m_items[size_t(index)];
}

TableDef* TableDefs::Find(const QString& name)
{
    for (auto& td : m_items)
        if (td->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return td.get();
    return nullptr;
}

TableDef& TableDefs::operator[](const QString& name)
{
    if (TableDef* td = Find(name))
        return *td;
    throw DbError(QStringLiteral("Item not found in this collection: '%1'.").arg(name));
}

void TableDefs::Refresh()
{
    Catalog& cat = m_db->catalog();
    struct Entry {
        QString name, connect, source;
    };
    // The map's keys sort the entries without regard to case, and a link whose name matches a
    // local table is skipped.
    QMap<QString, Entry> found; // by lower-case name: sorted as DAO lists them
    for (const QString& n : cat.tableNames())
        found.insert(n.toLower(), Entry{n, QString(), QString()});
    for (const LinkInfo& l : cat.links())
        if (!found.contains(l.name.toLower()))
            found.insert(l.name.toLower(), Entry{l.name, l.connect, l.sourceTable});

    std::vector<std::shared_ptr<TableDef>> items;
    for (const Entry& e : found) {
        std::shared_ptr<TableDef> td;
        // An entry whose connect or source has changed gets a new TableDef, with its fields not
        // yet loaded.
        for (auto& old : m_items)
            if (old->m_name == e.name && old->m_connect == e.connect && old->m_sourceTable == e.source)
                td = old;
        if (!td) {
            td = std::make_shared<TableDef>(e.name);
            td->m_connect = e.connect;
            td->m_sourceTable = e.source;
            td->m_db = m_db;
        }
        items.push_back(td);
    }
    m_items = std::move(items);
}

void TableDefs::Append(std::unique_ptr<TableDef> td)
{
    if (!td)
        throw DbError(QStringLiteral("Invalid argument: no table definition."));
    Append(*td);
}

void TableDefs::Append(const TableDef& td)
{
    if (td.m_name.isEmpty())
        throw DbError(QStringLiteral("A table needs a name."));
    // Refreshing first lets tables added by another connection count as duplicates.
    Refresh();
    if (Find(td.m_name))
        throw DbError(QStringLiteral("Table '%1' already exists.").arg(td.m_name));
    Catalog& cat = m_db->catalog();
    if (td.IsLink()) {
        LinkInfo link{td.m_name, td.m_connect, td.m_sourceTable.isEmpty() ? td.m_name : td.m_sourceTable};
        cat.checkLink(link); // a missing file or table is an error here, as Jet gives
        cat.addLink(link);
    } else {
        // Only the field definitions are passed to createTable: td itself stays unappended, and
        // the final Refresh creates the new entry.
        QVector<FieldDef> defs;
        for (const Field& f : td.m_fields.m_items)
            defs.push_back(f.m_def);
        cat.createTable(QStringLiteral("main"), td.m_name, defs);
    }
    Refresh();
}

void TableDefs::Delete(const QString& name)
{
    Refresh();
    TableDef* td = Find(name);
    if (!td)
        throw DbError(QStringLiteral("Item not found in this collection: '%1'.").arg(name));
    Catalog& cat = m_db->catalog();
    if (td->IsLink())
        cat.removeLink(td->m_name);
    else
        cat.dropTable(QStringLiteral("main"), td->m_name);
    Refresh();
}

} // namespace db
