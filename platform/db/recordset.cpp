/*
 * Implements Jet-style recordsets over SQLite. open turns the source, a bare table name or Jet
 * SQL, into a statement and learns a Plan the database keeps per source text; a recordset over one
 * table with its rowid becomes a keyset of rowids whose column values are read later in pages by
 * key, while any other keeps every value from the open. Field objects route reads and writes to
 * valueAt and setValueAt. AddNew or Edit fill an edit buffer that Update writes and CancelUpdate
 * or a move drops; Find runs criteria in SQL on the base table or on a scratch copy of the rows.
 */
#include "db/recordset.h"

#include "db/catalog.h"
#include "db/database.h"
#include "db/jet/jetsql.h"
#include "db/sqlutil.h"
#include "db/transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <map>
#include <sqlite3.h>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;

// ---------------------------------------------------------------- Field

Field::Field(const QString& name, int type, int size)
{
    m_def.name = name;
    m_def.type = type;
    m_def.size = size;
    // A text field given no size holds 255 characters, the size Size also falls back to.
    if (type == dbText && size <= 0)
        m_def.size = 255;
}

Field& Field::operator=(const Field& other)
{
    if (this == &other)
        return *this;
    // A field bound to a recordset copies the other field's value into the current edit, as
    // assigning one field to another does; an unbound one copies definition and source names,
    // keeping its own owner and index.
    if (m_rs) {
        SetValue(other.Value());
        return *this;
    }
    m_def = other.m_def;
    m_sourceTable = other.m_sourceTable;
    m_sourceField = other.m_sourceField;
    return *this;
}

int Field::Size() const
{
    // Bytes a value of the type takes; text gives its size in characters, and types without a
    // fixed size, such as memo or binary, give 0.
    switch (m_def.type) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
        return 8;
    case dbText:
        return m_def.size > 0 ? m_def.size : 255;
    default:
        return 0;
    }
}

void Field::SetAttributes(int attributes)
{
    // Attributes are fixed once the field belongs to a recordset or its table definition was
    // appended. Only the dbAutoIncrField bit is read: setting it makes the field a Long counter,
    // clearing it leaves the type as it was.
    if (m_rs || (m_td && m_td->Appended()))
        throw DbError(QStringLiteral("Invalid operation: the attributes of field '%1' cannot change.").arg(m_def.name));
    m_def.counter = (attributes & dbAutoIncrField) != 0;
    if (m_def.counter)
        m_def.type = dbLong;
}

void Field::SetAllowZeroLength(bool on)
{
    // Before the table definition is appended the setting is only held in the definition; after,
    // it is written to the catalogue at once. The setters below follow the same rule.
    if (m_rs)
        throw DbError(QStringLiteral("Invalid operation."));
    m_def.allowZeroLength = on;
    if (m_td && m_td->Appended())
        m_td->updateCatalogue(*this);
}

void Field::SetRequired(bool on)
{
    if (m_rs)
        throw DbError(QStringLiteral("Invalid operation."));
    m_def.required = on;
    if (m_td && m_td->Appended())
        m_td->updateCatalogue(*this);
}

void Field::SetDefaultValue(const vb::Variant& v)
{
    if (m_rs)
        throw DbError(QStringLiteral("Invalid operation."));
    m_def.defaultValue = v;
    if (m_td && m_td->Appended())
        m_td->updateCatalogue(*this);
}

void Field::SetDescription(const QString& text)
{
    if (m_rs)
        throw DbError(QStringLiteral("Invalid operation."));
    m_def.description = text;
    if (m_td && m_td->Appended())
        m_td->updateCatalogue(*this);
}

vb::Variant Field::Value() const
{
    // Only a field bound to a recordset has a value; it is read through valueAt by the field's
    // column index, so the edit buffer shows during AddNew or Edit.
    if (!m_rs)
        throw DbError(QStringLiteral("Field '%1' of a table definition has no value.").arg(m_def.name));
    return m_rs->valueAt(m_index);
}

void Field::SetValue(const vb::Variant& v)
{
    if (!m_rs)
        throw DbError(QStringLiteral("Field '%1' of a table definition has no value.").arg(m_def.name));
    m_rs->setValueAt(m_index, v);
}

// ---------------------------------------------------------------- Fields

Field& Fields::operator[](int index)
{
    // An index out of range throws DbError rather than reaching past the vector.
    if (index < 0 || index >= Count())
        throw DbError(QStringLiteral("Item not found in this collection (field %1).").arg(index));
    return m_items[size_t(index)];
}

namespace {

// A name's hash with letter case folded, made without a folded copy.
quint64 FoldedHash(const QString& name)
{
    // FNV-1a over UTF-16 units: each unit is folded, ASCII letters by adding 32 and others by
    // toCaseFolded, before the xor and multiply, so "Name" and "NAME" give one hash.
    quint64 h = 14695981039346656037ull;
    for (QChar ch : name) {
        char16_t u = ch.unicode();
        if (u < 128) {
            if (u >= 'A' && u <= 'Z')
                u = char16_t(u + 32);
        } else {
            u = ch.toCaseFolded().unicode();
        }
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

} // namespace

// Open addressing over the items' folded hashes; a slot holds the item plus one.
struct Fields::NameIndex {
    // hashes[i] is item i's folded hash, compared before the name while probing; mask is the table
    // size, a power of two, minus one.
    std::vector<quint64> hashes; // per item
    std::vector<int> table;
    size_t mask = 0;
};

void Fields::index()
{
    auto ix = std::make_shared<NameIndex>();
    // The size is a power of two, at least 8 and at least twice the items, so the table is at most
    // half full and every probe reaches an empty slot: 5 items give 16 slots.
    size_t size = 8;
    while (size < m_items.size() * 2)
        size *= 2;
    ix->table.assign(size, 0);
    ix->mask = size - 1;
    ix->hashes.resize(m_items.size());
    // Installed before the loop so lookup sees the slots filled so far and skips a later duplicate
    // name.
    m_byName = ix;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QString& name = m_items[size_t(i)].m_def.name;
        const quint64 h = FoldedHash(name);
        ix->hashes[size_t(i)] = h;
        if (lookup(name) >= 0)
            continue; // the first of two fields with one name is the one found
        // Linear probing from the hash's low bits to the next free slot.
        size_t s = size_t(h) & ix->mask;
        while (ix->table[s] != 0)
            s = (s + 1) & ix->mask;
        ix->table[s] = i + 1;
    }
    // The recent-name cache holds item indexes, which may no longer match, so it is emptied.
    for (Recent& r : m_recent)
        r = Recent{};
}

int Fields::lookup(const QString& name) const
{
    // Requires m_byName built by index(); a name sits at its hash slot or after it, before the
    // first empty slot.
    const NameIndex& ix = *m_byName;
    const quint64 h = FoldedHash(name);
    for (size_t s = size_t(h) & ix.mask; ix.table[s] != 0; s = (s + 1) & ix.mask) {
        const int i = ix.table[s] - 1;
        if (ix.hashes[size_t(i)] == h && m_items[size_t(i)].m_def.name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field* Fields::Find(const QString& name)
{
    if (m_byName) {
        // Four recent lookups are remembered by the address of the name's characters, so calling
        // again with the same QString skips hashing; the stored copy of the text is compared too,
        // so a buffer reused for other text misses.
        Recent& r = m_recent[(quintptr(name.constData()) >> 4) & 3];
        if (r.at == name.constData() && r.text.size() == name.size() &&
            std::memcmp(r.text.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0)
            return &m_items[size_t(r.item)];
        const int i = lookup(name);
        if (i >= 0) {
            r.at = name.constData();
            // A copy of the characters, so the cached text does not change with the caller's
            // string.
            r.text = QString(name.constData(), name.size());
            r.item = i;
            return &m_items[size_t(i)];
        }
    } else {
        // Without an index names are compared one by one and the first match wins.
        for (Field& f : m_items)
            if (f.m_def.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
    }
    // "Table.Field" names a column of a join by its base table.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Split at the last dot, so "So.CuRef" gives table So and field CuRef; a leading dot does not
    // count. The source table is a base column's alias or a computed column's origin table, and
    // the field may match the shown name or the source column.
    if (dot > 0) {
        const QString table = name.left(dot), field = name.mid(dot + 1);
        for (Field& f : m_items)
            if (f.m_sourceTable.compare(table, Qt::CaseInsensitive) == 0 &&
                (f.m_def.name.compare(field, Qt::CaseInsensitive) == 0 || f.m_sourceField.compare(field, Qt::CaseInsensitive) == 0))
                return &f;
    }
    return nullptr;
}

bool Fields::Contains(const QString& name) const
{
    // Find updates the recent-name cache, hence the const_cast.
    return const_cast<Fields*>(this)->Find(name) != nullptr;
}

Field& Fields::operator[](const QString& name)
{
    if (Field* f = Find(name))
        return *f;
    throw DbError(QStringLiteral("Item not found in this collection: '%1'.").arg(name));
}

void Fields::Append(const Field& f)
{
    // Plans mark their collection not appendable.
    if (!m_appendable)
        throw DbError(QStringLiteral("Cannot append field '%1': the collection is read-only.").arg(f.Name()));
    if (f.Name().isEmpty())
        throw DbError(QStringLiteral("A field needs a name."));
    // Names are unique ignoring case, and a name matching an existing Table.Field also counts as
    // taken; the appended copy is detached from any recordset.
    if (Contains(f.Name()))
        throw DbError(QStringLiteral("Field '%1' already exists.").arg(f.Name()));
    m_items.push_back(f);
    m_items.back().m_rs = nullptr;
    m_items.back().m_index = -1;
}

// ---------------------------------------------------------------- Recordset internals

namespace {

// Rows read by key at a time: at least kPage, more when a row is a few columns.
constexpr long kPage = 256;
constexpr long kPageCells = 12288;
// Statements of at most this many columns give every key at the open themselves, and the values
// of up to this many pages past the first are kept from it.
constexpr size_t kNarrow = 4;
constexpr long kAheadPages = 8;

long PageRows(size_t width)
{
    // Rows per page so a page holds about kPageCells cells, clamped to kPage..kPageCells: width 4
    // gives 3072 rows, width 100 gives 256, width 0 counts as 1 and gives 12288.
    return std::clamp(kPageCells / long(std::max<size_t>(width, 1)), kPage, kPageCells);
}

// One column of a statement's current row, copied (text into the arena).
template <typename CellT>
void CopyCell(sqlite3_stmt* s, int col, CellT& cell, std::string& arena)
{
    // Numbers are held inline; text and blob bytes go to the end of the arena at off, and a
    // zero-length value appends nothing. The byte count is taken after sqlite3_column_text so it
    // counts the UTF-8 form.
    cell.storage = sqlite3_column_type(s, col);
    if (cell.storage == SQLITE_INTEGER) {
        cell.i = sqlite3_column_int64(s, col);
    } else if (cell.storage == SQLITE_FLOAT) {
        cell.d = sqlite3_column_double(s, col);
    } else if (cell.storage != SQLITE_NULL) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
        cell.bytes = sqlite3_column_bytes(s, col);
        cell.off = quint32(arena.size());
        if (cell.bytes > 0)
            arena.append(p, size_t(cell.bytes));
    }
}

} // namespace

struct Recordset::Column {
    QString name;
    // Catalogue definition, or a type from the declared type; its name is the shown name.
    FieldDef def;
    bool computed = false; // no base column: read by storage class
    bool dateValued = false; // computed as a date: numbers read as dates
    int base = -1; // index into m_bases; -1 read-only
    QString originTable; // real table name
    QString originColumn; // real column name
    QString quoted; // originColumn as an SQL name
    // Position in the statement's row; differs from the column's own index once hidden rowid
    // columns are skipped.
    int sqlIndex = -1;
    bool byKey = false; // read by key in pages (else kept from the open)
    int slot = -1; // index among the key columns, or among the kept values
};

struct Recordset::BaseTab {
    // The table the translation resolved and the alias the statement names it by; the alias is
    // what Table.Field lookups and Find's criteria use.
    TableRef table;
    QString alias;
    int rowidSql = -1; // result column of its rowid
    int counterCol = -1; // visible column holding its counter
    std::vector<int> cols; // the recordset's columns stored in this table
    QString readSql; // those columns of one row, by rowid
    QString versionSql; // the data version of its file
    QString target; // the table as an SQL name
};

// One value of a page as SQLite gave it; text in the page's arena.
struct Recordset::Cell {
    // Which of i or d is live follows storage.
    union {
        long long i; // SQLITE_INTEGER
        double d = 0; // SQLITE_FLOAT
    };
    quint32 off = 0; // text: its bytes in the arena
    qint32 bytes = 0;
    int storage = SQLITE_NULL;

    detail::RawValue raw(const std::string& arena) const
    {
        // An integer also gives its double; text points into arena, so the value must be used
        // before the arena grows again, as a later append may move its bytes.
        detail::RawValue r;
        r.storage = storage;
        if (storage == SQLITE_INTEGER) {
            r.i = i;
            r.d = double(i);
        } else if (storage == SQLITE_FLOAT) {
            r.d = d;
        } else {
            r.text = arena.data() + off;
            r.bytes = bytes;
        }
        return r;
    }
};

// What opening one source text needs, kept by the connection until the schema changes.
struct Recordset::Plan {
    // The statement open runs; it is run again each time the plan is taken from the cache.
    QString sql;
    // The source was a bare table name, so nothing is bound.
    bool byName = false;
    // Result columns, hidden ones included; a prepared statement with another count means the
    // schema changed.
    int sqlColumns = 0;
    std::vector<Column> cols;
    std::vector<BaseTab> bases;
    bool keyset = false;
    // Indexes into cols of the columns read by key; a column's slot is its place here.
    std::vector<int> keyCols;
    // Values kept per row in m_stored, one per column not read by key.
    int storedCount = 0;
    QString pageSelect; // keyset: "SELECT rowid, <key columns> FROM <table> WHERE "
    bool findDirect = false; // every field is its base table's column of that name
    db::Fields fields; // names and shapes, without an owner
    // Learnt at an open: the statement sorts its whole result before the first row, so the open
    // runs the statement giving keys alone and reads values by key when they are asked for.
    mutable bool keysFirst = false;
    // keyset: the statement giving the keys alone, in the open's order or, when that order is the
    // order rows are stored in, in any order (SQLite may then read a small index) to be sorted.
    QString keySql;
    bool sortKeys = false;
    // keyset: the columns by key that opens of this plan have read. A later open reads its pages
    // with them from the start, not again with each further column its caller reads.
    mutable std::vector<unsigned char> used;
};

// Only keeps the source and parameters; no statement runs until open.
Recordset::Recordset(std::shared_ptr<Database> db, const QString& source, const std::vector<vb::Variant>& params)
    : m_db(std::move(db)), m_source(source), m_params(params)
{
}

Recordset::~Recordset() = default;

namespace {

// A bare name (or [bracketed name]) opens a table; anything else is SQL.
std::optional<QString> tableNameOf(const QString& source)
{
    // "[Lorries 2]" gives Lorries 2 and "Orders" gives itself, while "[A].[B]" or anything holding
    // a space is SQL. An empty text passes the loop and is rejected after it.
    const QString s = source.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')) && s.count(QLatin1Char('[')) == 1)
        return s.mid(1, s.size() - 2);
    for (QChar ch : s)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('_') && ch != QLatin1Char('$') &&
            ch != QLatin1Char('#') && ch != QLatin1Char('@'))
            return std::nullopt;
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

QString str(const char* p)
{
    return p ? QString::fromUtf8(p) : QString();
}

int typeOfStorage(int storage)
{
    // Type a computed column shows, guessed from the storage of its first non-null value; null and
    // text give dbText.
    switch (storage) {
    case SQLITE_INTEGER:
        return dbLong;
    case SQLITE_FLOAT:
        return dbDouble;
    case SQLITE_BLOB:
        return dbLongBinary;
    default:
        return dbText;
    }
}

// The value a field shows once stored: the Jet type of the column.
vb::Variant asJet(const vb::Variant& stored, int jetType)
{
    // ToStorage's result turned back into the Jet type; other types show as stored.
    if (stored.isNull())
        return stored;
    switch (jetType) {
    case dbBoolean:
        return vb::Variant(stored.toLong() != 0);
    case dbDate:
        return vb::Variant::fromDate(stored.toDouble());
    default:
        return stored;
    }
}

QString marks(long n)
{
    // n placeholders for an IN list: 3 gives "?,?,?", 0 gives an empty string.
    QString out;
    out.reserve(int(n) * 2);
    for (long i = 0; i < n; ++i)
        out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

} // namespace

void Recordset::makePlan(sqlite3_stmt* st, const QString& sql, bool byName, const Translated* t)
{
    // Learns from the prepared statement which result columns are shown, where each comes from and
    // how it is read. t is null only for a bare table name, whose statement ends with its rowid as
    // __rowid0, hence rowid column n - 1.
    Catalog& cat = m_db->catalog();
    auto plan = std::make_shared<Plan>();
    plan->sql = sql;
    plan->byName = byName;
    const int n = sqlite3_column_count(st);
    plan->sqlColumns = n;
    QVector<BaseTable> bases;
    QStringList dateColumns;
    if (t) {
        bases = t->baseTables;
        dateColumns = t->dateColumns;
    } else {
        // open already resolved this name, so the reference is taken without a check.
        auto ref = cat.resolveTable(*tableNameOf(m_source), QString());
        bases.push_back(BaseTable{*ref, *tableNameOf(m_source), n - 1});
    }
    auto& pb = plan->bases;
    // versionSql reads the data_version of the base's schema, main when it has none.
    for (const BaseTable& b : bases)
        pb.push_back(BaseTab{b.table, b.alias, b.rowidColumn, -1, {}, {},
                             QStringLiteral("PRAGMA %1.data_version").arg(Ident(b.table.schema.isEmpty() ? QStringLiteral("main") : b.table.schema)),
                             Qualified(b.table.schema, b.table.name)});
    // Rowid columns are read for keys but never shown as fields.
    std::vector<bool> hidden(size_t(n), false);
    for (const BaseTab& b : pb)
        if (b.rowidSql >= 0 && b.rowidSql < n)
            hidden[size_t(b.rowidSql)] = true;
    // A base without its rowid column cannot be edited.
    for (BaseTab& b : pb)
        if (b.rowidSql < 0 || b.rowidSql >= n)
            b.rowidSql = -1;

    auto& cols = plan->cols;
    std::map<QString, QVector<FieldDef>> shapes;
    int exprNo = 1000;
    for (int i = 0; i < n; ++i) {
        const QString name = str(sqlite3_column_name(st, i));
        if (hidden[size_t(i)] || name.startsWith(QLatin1String("__rowid")))
            continue;
        Column c;
        c.sqlIndex = i;
        c.name = name;
        const QString schema = str(sqlite3_column_database_name(st, i));
        const QString table = str(sqlite3_column_table_name(st, i));
        const QString origin = str(sqlite3_column_origin_name(st, i));
        // A column straight from a table is typed from the catalogue, else from its declared type,
        // and counts as computed only when it has neither.
        if (!table.isEmpty() && !origin.isEmpty()) {
            const QString key = schema + QLatin1Char('.') + table;
            auto it = shapes.find(key);
            if (it == shapes.end())
                it = shapes.emplace(key, cat.fieldDefs(TableRef{schema, table})).first;
            bool found = false;
            for (const FieldDef& f : it->second) {
                if (f.name.compare(origin, Qt::CaseInsensitive) == 0) {
                    c.def = f;
                    found = true;
                    break;
                }
            }
            if (!found) {
                c.def.type = JetTypeFromDecl(str(sqlite3_column_decltype(st, i)));
                c.computed = str(sqlite3_column_decltype(st, i)).isEmpty();
            }
            c.originTable = table;
            c.originColumn = origin;
            c.quoted = Ident(origin);
            // It is edited through the first base with a rowid whose schema and table match; with
            // none it stays read-only.
            for (size_t b = 0; b < pb.size(); ++b) {
                if (pb[b].rowidSql >= 0 && pb[b].table.schema.compare(schema, Qt::CaseInsensitive) == 0 &&
                    pb[b].table.name.compare(table, Qt::CaseInsensitive) == 0) {
                    c.base = int(b);
                    break;
                }
            }
        } else {
            // No origin: an expression or a column SQLite cannot trace; unnamed expressions become
            // Expr1000, Expr1001, ... in result order.
            c.computed = true;
            if (detail::ResultNameIsExpression(name))
                c.name = QStringLiteral("Expr%1").arg(exprNo++);
        }
        c.dateValued = c.computed && dateColumns.contains(name, Qt::CaseInsensitive);
        // The field name is the shown name, which may differ from originColumn.
        c.def.name = c.name;
        cols.push_back(c);
    }
    // Per base: the first counter among its columns, and the columns it stores in the order
    // readSql lists them, so result column k of readSql is base.cols[k].
    for (size_t b = 0; b < pb.size(); ++b) {
        QStringList names;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].base != int(b))
                continue;
            if (cols[i].def.counter && pb[b].counterCol < 0)
                pb[b].counterCol = int(i);
            if (!cols[i].computed) {
                pb[b].cols.push_back(int(i));
                names << Ident(cols[i].originColumn);
            }
        }
        if (!names.isEmpty())
            pb[b].readSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                .arg(names.join(QLatin1String(", ")), Qualified(pb[b].table.schema, pb[b].table.name));
    }

    // A keyset needs exactly one base table with its rowid; joins and rowid-less sources keep
    // every value.
    plan->keyset = pb.size() == 1 && pb[0].rowidSql >= 0;
    // findDirect puts the alias inside brackets, which a ']' would end.
    plan->findDirect = plan->keyset && !pb[0].alias.contains(QLatin1Char(']'));
    QStringList keyNames;
    for (size_t i = 0; i < cols.size(); ++i) {
        Column& c = cols[i];
        // Slots number key and stored columns separately: for A (table), B (computed), C (table),
        // A has key slot 0, C key slot 1 and B stored slot 0. A field shown under another name
        // than its column rules out findDirect.
        c.byKey = plan->keyset && c.base == 0 && !c.computed;
        if (c.byKey) {
            c.slot = int(plan->keyCols.size());
            plan->keyCols.push_back(int(i));
            keyNames << Ident(c.originColumn);
        } else {
            c.slot = plan->storedCount++;
        }
        if (!c.byKey || c.name.compare(c.originColumn, Qt::CaseInsensitive) != 0)
            plan->findDirect = false;
    }
    if (plan->keyset) {
        // keySql gives the rowids alone. A table opened by name reads them from the table and
        // sorts them, which equals ORDER BY rowid; a translation ending in its stored-order clause
        // runs without it and the keys are sorted; any other order is kept by wrapping the whole
        // statement.
        const QString stored = t && !t->baseTables.isEmpty()
                                   ? QStringLiteral(" ORDER BY %1.rowid").arg(Ident(t->baseTables[0].alias))
                                   : QString();
        if (byName) {
            plan->keySql = QStringLiteral("SELECT rowid FROM %1").arg(pb[0].target);
            plan->sortKeys = true;
        } else if (!stored.isEmpty() && sql.endsWith(stored)) {
            plan->keySql = QStringLiteral("SELECT \"__rowid0\" FROM (%1)").arg(sql.chopped(stored.size()));
            plan->sortKeys = true;
        } else {
            plan->keySql = QStringLiteral("SELECT \"__rowid0\" FROM (%1)").arg(sql);
        }
    }
    if (plan->keyset)
        plan->pageSelect = QStringLiteral("SELECT rowid%1%2 FROM %3 WHERE ")
                               .arg(keyNames.isEmpty() ? QString() : QStringLiteral(", "), keyNames.join(QLatin1String(", ")),
                                    Qualified(pb[0].table.schema, pb[0].table.name));

    // The plan's fields carry names, types and source names; index() builds the name table once,
    // and each open assigns a copy to the recordset.
    plan->fields.m_appendable = false;
    for (size_t i = 0; i < cols.size(); ++i) {
        Field f;
        f.m_def = cols[i].def;
        f.m_index = int(i);
        f.m_sourceTable = cols[i].base >= 0 ? pb[size_t(cols[i].base)].alias : cols[i].originTable;
        f.m_sourceField = cols[i].originColumn;
        plan->fields.m_items.push_back(f);
    }
    plan->fields.index();
    m_plan = plan;
}

void Recordset::open()
{
    sqlite3* h = m_db->checkedHandle();
    m_db->checkCaches();
    // The loop runs at most twice: a kept plan whose statement no longer has its column count
    // clears the caches and is learnt again once; a second mismatch throws.
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<const Translated> t;
        // Plans are kept by the source text exactly as given.
        auto kept = m_db->m_plans.constFind(m_source);
        m_plan = kept != m_db->m_plans.constEnd() ? kept.value() : nullptr;
        QString sql;
        bool byName = false;
        if (m_plan) {
            sql = m_plan->sql;
            byName = m_plan->byName;
        } else if (auto name = tableNameOf(m_source)) {
            Catalog& cat = m_db->catalog();
            cat.linksFollowed.clear();
            auto ref = cat.resolveTable(*name, QString());
            if (!ref)
                throw DbError(QStringLiteral("Cannot find the input table or query '%1'.").arg(*name), m_source);
            // In the order the rows are stored, as a table opens (SQLite might follow an index).
            sql = QStringLiteral("SELECT *, rowid AS __rowid0 FROM %1 ORDER BY rowid").arg(Qualified(ref->schema, ref->name));
            byName = true;
        } else {
            t = m_db->translateKept(m_source);
            if (t->kind != StatementKind::Select)
                throw DbError(QStringLiteral("Invalid operation: an action query cannot open a recordset."), m_source);
            sql = t->sql;
        }

        Stmt st(h, sql, &m_db->stmts());
        // A table opened by name takes no parameters; any given are not bound.
        if (!byName)
            st.bindAll(m_params);
        if (m_plan && st.columnCount() != m_plan->sqlColumns) {
            // The table changed under a kept plan (another station's ALTER): learn it again.
            if (attempt > 0)
                throw DbError(QStringLiteral("The table changed while the recordset was opened."), m_source);
            m_db->clearCaches();
            continue;
        }
        if (!m_plan) {
            makePlan(st.get(), sql, byName, t.get());
            if (m_db->m_plans.size() >= 300)
                m_db->m_plans.clear();
            m_db->m_plans.insert(m_source, m_plan);
        }
        const Plan& plan = *m_plan;
        // The plan's columns are copied because an open sets the types of computed columns from
        // its own rows.
        m_cols = plan.cols;
        m_bases = plan.bases;
        m_baseCount = m_bases.size();
        m_keyset = plan.keyset;
        m_keyCols = plan.keyCols;
        m_storedCount = plan.storedCount;
        m_count = 0;
        m_rowids.clear();
        m_stored.clear();
        m_del.clear();
        m_delSorted.clear();
        m_changed.clear();
        m_cells.clear();
        m_arena.clear();
        m_aheadCells.clear();
        m_aheadArena.clear();
        m_aheadFirst = m_aheadCount = 0;
        m_pageFirst = -1;
        m_pageCount = 0;
        m_findCriteria.clear();
        m_findSql.clear();

        const size_t nk = m_keyCols.size();
        m_used.assign(nk, 0);
        // m_used starts from what earlier opens of this plan read, so their pages are read with
        // those columns from the start; a size mismatch resets the plan's record.
        if (plan.used.size() == nk)
            m_used = plan.used;
        else
            plan.used.assign(nk, 0);
        // Pages read at the open hold every key column in order, so each slot maps to itself.
        m_slotAt.resize(nk);
        for (size_t k = 0; k < nk; ++k)
            m_slotAt[k] = int(k);
        m_pageWidth = nk;
        // The open keeps the values of the first rows; past them, only keys (and computed values).
        const long keep = m_keyset ? PageRows(nk) : 0;
        std::vector<bool> typed(m_cols.size(), false);
        sqlite3_stmt* s = st.get();
        // A wide statement, with more than kNarrow key columns and no stored values, gives only
        // the first page of values; its later keys come from keySql.
        const bool wide = m_keyCols.size() > kNarrow;
        // A wide plan that learnt the statement sorts its result skips stepping it and goes
        // straight to keySql.
        bool more = m_keyset && wide && m_storedCount == 0 && plan.keysFirst;
        m_pageStamp = Stamp{};
        if (m_keyset && !more) {
            m_cells.reserve(size_t(keep) * nk);
            m_arena.reserve(size_t(keep) * nk * 8);
        }
        while (!more && st.step()) {
            if (m_count == 0 && m_keyset) {
                // Taken inside the statement's read, so it dates the values this page holds.
                m_pageStamp = stamp();
                // SQLITE_STMTSTATUS_SORT counts sort steps run so far; a sort seen at the first
                // row sends later opens of this plan down the keys-first path.
                if (wide && m_storedCount == 0 && sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 0) > 0)
                    plan.keysFirst = true;
            }
            // Past the first page only keys are kept: a statement of a few columns goes on giving
            // them; a wide one stops, and a statement giving keys alone reads the rest (in stored
            // order, from whichever index is smallest, sorted here).
            if (m_keyset && m_count == keep && m_storedCount == 0 && wide) {
                more = true;
                break;
            }
            for (const BaseTab& b : m_bases)
                m_rowids.push_back(b.rowidSql >= 0 ? sqlite3_column_int64(s, b.rowidSql) : 0);
            for (size_t i = 0; i < m_cols.size(); ++i) {
                Column& c = m_cols[i];
                if (c.byKey) {
                    // Values of the first keep rows form page 0, rows keep to keep * kAheadPages -
                    // 1 go to the ahead store, and later rows keep only keys. With 4 key columns
                    // keep is 3072, so rows 3072 to 24575 are kept ahead.
                    if (m_count < keep) {
                        m_cells.emplace_back();
                        CopyCell(s, c.sqlIndex, m_cells.back(), m_arena);
                    } else if (m_count < keep * kAheadPages) {
                        m_aheadCells.emplace_back();
                        CopyCell(s, c.sqlIndex, m_aheadCells.back(), m_aheadArena);
                    }
                    continue;
                }
                const int storage = sqlite3_column_type(s, c.sqlIndex);
                const bool asDate = c.dateValued && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER);
                // A computed column takes the type of its first non-null value; numbers in a date
                // column read as dates.
                if (c.computed && !typed[i] && storage != SQLITE_NULL) {
                    c.def.type = asDate ? int(dbDate) : typeOfStorage(storage);
                    typed[i] = true;
                }
                m_stored.push_back(detail::FromColumn(s, c.sqlIndex, asDate ? int(dbDate) : c.computed ? -1
                                                                                                       : c.def.type));
            }
            ++m_count;
        }
        if (m_keyset) {
            m_pageFirst = 0;
            m_pageCount = std::min(m_count, keep);
            m_aheadFirst = keep;
            // Each ahead row holds nk cells.
            m_aheadCount = nk ? long(m_aheadCells.size() / nk) : 0;
        }
        if (more) {
            // Resetting ends the read the first page came from before keySql runs.
            st.reset();
            // The same query giving the keys alone: SQLite reads no other column.
            std::vector<long long> keys;
            keys.reserve(size_t(m_count) * 2);
            {
                Stmt ks(h, plan.keySql, &m_db->stmts());
                if (!byName)
                    ks.bindAll(m_params);
                while (ks.step())
                    keys.push_back(sqlite3_column_int64(ks.get(), 0));
            }
            // Sorting restores stored order to keys read without ORDER BY.
            if (plan.sortKeys)
                std::sort(keys.begin(), keys.end());
            // Another station may have written between the two: the first rows' values count
            // only when their keys are still the first keys.
            if (keys.size() < m_rowids.size() || !std::equal(m_rowids.begin(), m_rowids.end(), keys.begin())) {
                m_pageStamp = Stamp{};
                m_pageFirst = -1;
                m_pageCount = 0;
                m_cells.clear();
                m_arena.clear();
            }
            m_aheadCells.clear();
            m_aheadArena.clear();
            m_aheadCount = 0;
            m_rowids = std::move(keys);
            // m_count becomes the number of keys, the rows of the recordset.
            m_count = long(m_rowids.size());
        }
        break;
    }
    m_del.assign(size_t(m_count), 0);
    m_live = m_count;
    // Keys strictly rising let position search them and Find read ranges of the table; a snapshot
    // never counts as rising.
    m_ascending = m_keyset;
    for (long i = 1; m_keyset && i < m_count; ++i)
        if (m_rowids[size_t(i)] <= m_rowids[size_t(i - 1)]) {
            m_ascending = false;
            break;
        }

    m_fields.m_items.clear(); // a field with an owner assigns values, not shapes
    // Bound to this recordset, with the types learnt at this open.
    m_fields = m_plan->fields;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        Field& f = m_fields.m_items[i];
        f.m_rs = this;
        f.m_def.type = m_cols[i].def.type;
    }
    // An empty recordset starts with no current row, so Eof and Bof both hold.
    m_cur = m_count == 0 ? -1 : 0;
    m_open = true;
    m_noMatch = false;
    m_editMode = dbEditNone;
    m_buf.clear();
    m_dirty.clear();
}

void Recordset::checkOpen() const
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the recordset is closed."));
    if (!m_db || !m_db->IsOpen())
        throw DbError(QStringLiteral("The recordset's database is closed."));
}

void Recordset::checkCurrent()
{
    checkOpen();
    if (m_cur < 0 || m_cur >= m_count)
        throw DbError(QStringLiteral("No current record."));
    // Reading the row's page can show that another station deleted it, hence the deletion check
    // after.
    ensurePage(m_cur);
    if (isDeleted(m_cur))
        throw DbError(QStringLiteral("Record is deleted."));
}

void Recordset::markDeleted(long pos)
{
    if (m_del[size_t(pos)])
        return;
    m_del[size_t(pos)] = 1;
    // m_delSorted stays sorted for AbsolutePosition; values written to the row are dropped.
    m_delSorted.insert(std::upper_bound(m_delSorted.begin(), m_delSorted.end(), pos), pos);
    --m_live;
    m_changed.erase(pos);
}

void Recordset::ensurePage(long pos)
{
    if (!m_keyset || (pos >= m_pageFirst && pos < m_pageFirst + m_pageCount))
        return;
    // A snapshot holds every row, so only a keyset reads pages; the page is as wide as the key
    // columns read so far.
    size_t width = 0;
    for (unsigned char u : m_used)
        width += u;
    const long rows = PageRows(width);
    long first = pos;
    // Walking backwards reads the page that ends here.
    if (m_pageFirst >= 0 && pos == m_pageFirst - 1)
        first = std::max(0L, pos - rows + 1);
    loadPage(first, std::min(rows, m_count - first));
}

bool Recordset::takeAhead(long first, long count)
{
    // Only a range wholly within the rows kept ahead is taken from them.
    if (m_aheadCount == 0 || first < m_aheadFirst || first + count > m_aheadFirst + m_aheadCount)
        return false;
    const Stamp now = stamp();
    // The stamp compares the file's data version and this connection's change count; either moving
    // since the open, or no version at all, discards the ahead store for good.
    if (!(now == m_pageStamp) || m_pageStamp.version < 0) {
        // Written since the open: what was kept may be stale.
        m_aheadCells.clear();
        m_aheadArena.clear();
        m_aheadCount = 0;
        return false;
    }
    const size_t nk = m_keyCols.size();
    m_changed.clear();
    m_pageWidth = nk;
    for (size_t k = 0; k < nk; ++k)
        m_slotAt[k] = int(k);
    // Ahead rows hold every key column, so the page gets them all and slots map to themselves;
    // text offsets are rebased into a fresh arena.
    m_cells.assign(m_aheadCells.begin() + (first - m_aheadFirst) * long(nk),
                   m_aheadCells.begin() + (first - m_aheadFirst + count) * long(nk));
    m_arena.clear();
    for (Cell& c : m_cells)
        if (c.storage == SQLITE_TEXT || c.storage == SQLITE_BLOB) {
            const quint32 off = quint32(m_arena.size());
            m_arena.append(m_aheadArena.data() + c.off, size_t(c.bytes));
            c.off = off;
        }
    m_pageFirst = first;
    m_pageCount = count;
    return true;
}

void Recordset::loadPage(long first, long count)
{
    // The open's stamp still holds (m_pageStamp is the open's while its pages are taken).
    if (takeAhead(first, count))
        return;
    m_aheadCells.clear();
    m_aheadArena.clear();
    m_aheadCount = 0;
    sqlite3* h = m_db->checkedHandle();
    const size_t nk = m_keyCols.size();
    // Only the columns asked for so far: a walk reading two fields reads two columns.
    QString names;
    // Result column k + 1 of either select holds the kth column read, column 0 being the rowid.
    m_pageWidth = 0;
    for (size_t k = 0; k < nk; ++k) {
        if (m_used[k]) {
            m_slotAt[k] = int(m_pageWidth++);
            names += QStringLiteral(", ") + Ident(m_cols[size_t(m_keyCols[k])].originColumn);
        } else {
            m_slotAt[k] = -1;
        }
    }
    const QString select = QStringLiteral("SELECT rowid%1 FROM %2 WHERE ")
                               .arg(names, Qualified(m_bases[0].table.schema, m_bases[0].table.name));
    m_changed.clear();
    m_pageStamp = Stamp{};
    // Every cell starts null; a key the read never returns leaves its row null and marked deleted.
    m_cells.assign(size_t(count) * m_pageWidth, Cell{});
    m_arena.clear();
    m_pageFirst = -1;
    m_pageCount = 0;
    std::vector<unsigned char> seen(size_t(count), 0);
    const size_t width = m_pageWidth;
    bool stamped = false;
    // The stamp is taken with the first row returned, while the read is open.
    auto take = [&](sqlite3_stmt* s, long idx) {
        if (!stamped) {
            m_pageStamp = stamp(); // inside the page's read
            stamped = true;
        }
        seen[size_t(idx)] = 1;
        for (size_t k = 0; k < width; ++k)
            CopyCell(s, int(k) + 1, m_cells[size_t(idx) * width + k], m_arena);
    };
    bool rising = true;
    for (long i = 1; i < count && rising; ++i)
        rising = rowid(first + i, 0) > rowid(first + i - 1, 0);
    const long long lo = rowid(first, 0), hi = rowid(first + count - 1, 0);
    // A range read when keys rise and lie close: hi - lo under 4 * count + 64. With 256 keys from
    // 1000 to 1900 the span 900 is under 1088, so rows 1000 to 1900 are read and the others passed
    // over.
    if (rising && hi - lo < 4 * count + 64) {
        // Keys close together in rising order: one range of the table, rows not ours passed over.
        Stmt st(h, select + QStringLiteral("rowid >= ? AND rowid <= ? ORDER BY rowid"), &m_db->stmts());
        sqlite3_bind_int64(st.get(), 1, lo);
        sqlite3_bind_int64(st.get(), 2, hi);
        long idx = 0;
        while (st.step()) {
            const long long key = sqlite3_column_int64(st.get(), 0);
            // Both sides rise, so a merge walk pairs each returned row with its position.
            while (idx < count && rowid(first + idx, 0) < key)
                ++idx;
            if (idx < count && rowid(first + idx, 0) == key)
                take(st.get(), idx++);
        }
    } else {
        // Keys apart or out of order: looked up one by one in rising order (the table is read
        // forwards), through a list the statement reads in place.
        std::vector<std::pair<long long, long>> order;
        order.reserve(size_t(count));
        for (long i = 0; i < count; ++i)
            order.emplace_back(rowid(first + i, 0), i);
        std::sort(order.begin(), order.end());
        std::vector<long long> keys(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            keys[i] = order[i].first;
        // keys stays alive until the statement ends, as the list points into it.
        const detail::KeyList list{keys.data(), keys.size()};
        QString cols;
        for (size_t k = 0; k < nk; ++k)
            if (m_used[k])
                cols += QStringLiteral(", t.") + Ident(m_cols[size_t(m_keyCols[k])].originColumn);
        Stmt st(h,
                QStringLiteral("SELECT t.rowid%1 FROM %2(?) AS k CROSS JOIN %3 AS t ON t.rowid = k.value")
                    .arg(cols, QLatin1String(detail::kKeyListFunction), Qualified(m_bases[0].table.schema, m_bases[0].table.name)),
                &m_db->stmts());
        detail::BindKeyList(st.get(), 1, &list);
        size_t at = 0;
        while (st.step()) {
            const long long key = sqlite3_column_int64(st.get(), 0);
            // The walk expects rows in the list's rising key order and maps each back to its page
            // index through order.
            while (at < order.size() && order[at].first < key)
                ++at;
            if (at < order.size() && order[at].first == key)
                take(st.get(), order[at++].second);
        }
    }
    m_pageFirst = first;
    m_pageCount = count;
    // A key no longer in the table: another station deleted the row.
    for (long i = 0; i < count; ++i)
        if (!seen[size_t(i)])
            markDeleted(first + i);
}

namespace {

// A column by key now read: the recordset's pages and its plan's later opens read it.
void MarkUsed(std::vector<unsigned char>& used, std::vector<unsigned char>& planUsed, int slot)
{
    used[size_t(slot)] = 1;
    if (size_t(slot) < planUsed.size())
        planUsed[size_t(slot)] = 1;
}

} // namespace

void Recordset::needColumn(int slot)
{
    // A column the page was read without: read the page again with it.
    MarkUsed(m_used, m_plan->used, slot);
    // With no page held, the next ensurePage reads the column anyway.
    if (m_slotAt[size_t(slot)] < 0 && m_pageFirst >= 0)
        loadPage(m_pageFirst, m_pageCount);
}

vb::Variant Recordset::cellValue(long pos, int col) const
{
    const Column& c = m_cols[size_t(col)];
    // Stored values are row-major, storedCount per row; a key column reads from the held page at
    // its slot, so pos must be in the page and the column read into it.
    if (!c.byKey)
        return m_stored[size_t(pos) * size_t(m_storedCount) + size_t(c.slot)];
    const Cell& cell = m_cells[size_t(pos - m_pageFirst) * m_pageWidth + size_t(m_slotAt[size_t(c.slot)])];
    return detail::FromRaw(cell.raw(m_arena), c.def.type);
}

std::vector<vb::Variant> Recordset::rowValues(long pos)
{
    // Values written to the row since its page was read win over the page.
    auto it = m_changed.find(pos);
    if (it != m_changed.end())
        return it->second;
    ensurePage(pos);
    // All key columns are read so every field has a value.
    for (size_t k = 0; k < m_keyCols.size(); ++k)
        if (m_slotAt[k] < 0)
            needColumn(int(k));
    std::vector<vb::Variant> out;
    out.reserve(m_cols.size());
    for (size_t i = 0; i < m_cols.size(); ++i)
        out.push_back(isDeleted(pos) ? vb::Variant::null() : cellValue(pos, int(i)));
    return out;
}

long Recordset::firstLive(long from, int step)
{
    // Steps from from by step over rows known deleted; reading a keyset page may reveal more. Past
    // either end it gives m_count or -1, which is Eof or Bof.
    for (long i = from; i >= 0 && i < m_count; i += step) {
        if (m_del[size_t(i)])
            continue;
        if (m_keyset) {
            ensurePage(i);
            if (m_del[size_t(i)])
                continue;
        }
        return i;
    }
    return step > 0 ? m_count : -1;
}

long Recordset::RecordCount() const
{
    checkOpen();
    // Every key is known at the open, so this counts all rows minus those seen deleted; rows
    // deleted elsewhere count until their page is read.
    return m_live;
}

bool Recordset::Eof() const
{
    checkOpen();
    // With no live row both Eof and Bof hold wherever m_cur is.
    return m_cur >= m_count || m_live == 0;
}

bool Recordset::Bof() const
{
    checkOpen();
    return m_cur < 0 || m_live == 0;
}

void Recordset::MoveFirst()
{
    checkOpen();
    if (m_live == 0)
        throw DbError(QStringLiteral("No current record."));
    // Moving drops any AddNew or Edit not yet saved.
    CancelUpdate();
    m_cur = firstLive(0, 1);
}

void Recordset::MoveLast()
{
    checkOpen();
    if (m_live == 0)
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    m_cur = firstLive(m_count - 1, -1);
}

void Recordset::MoveNext()
{
    if (Eof())
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    // From the last live row this gives m_count, so Eof becomes true.
    m_cur = firstLive(m_cur + 1, 1);
}

void Recordset::MovePrevious()
{
    if (Bof())
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    m_cur = firstLive(m_cur - 1, -1);
}

void Recordset::Move(long rows)
{
    checkOpen();
    if (rows == 0) {
        // Move 0 only checks there is a current record, then drops any edit.
        checkCurrent();
        CancelUpdate();
        return;
    }
    if (Eof() && rows > 0)
        throw DbError(QStringLiteral("No current record."));
    if (Bof() && rows < 0)
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    const int step = rows > 0 ? 1 : -1;
    // One live row per step: from 0 with row 2 deleted, Move 3 visits 1, 3 and 4. Running off
    // either end stops there, at Eof or Bof.
    for (long k = 0; k < std::labs(rows); ++k) {
        m_cur = firstLive(m_cur + step, step);
        if (m_cur < 0 || m_cur >= m_count)
            break;
    }
}

long Recordset::AbsolutePosition() const
{
    checkOpen();
    if (m_cur < 0 || m_cur >= m_count || isDeleted(m_cur))
        return -1;
    // Counts deleted rows before m_cur: at 5 with rows 1 and 3 deleted it gives 3.
    return m_cur - long(std::lower_bound(m_delSorted.begin(), m_delSorted.end(), m_cur) - m_delSorted.begin());
}

void Recordset::SetAbsolutePosition(long pos)
{
    checkOpen();
    if (pos < 0 || pos >= m_live)
        throw DbError(QStringLiteral("Invalid argument: position %1.").arg(pos));
    CancelUpdate();
    // Each deleted row at or before the index moves it on: position 3 with rows 1 and 3 deleted
    // gives 4, then 5, the row AbsolutePosition calls 3.
    long idx = pos;
    for (long d : m_delSorted) {
        if (d > idx)
            break;
        ++idx;
    }
    m_cur = firstLive(idx, 1);
}

vb::Variant Recordset::valueAt(int col)
{
    checkOpen();
    // During AddNew or Edit the buffer is read, so pending values and defaults show.
    if (m_editMode != dbEditNone)
        return m_buf[size_t(col)];
    const Column& c = m_cols[size_t(col)];
    if (c.byKey)
        MarkUsed(m_used, m_plan->used, c.slot); // so that a page read now reads it
    checkCurrent();
    if (!m_changed.empty()) {
        auto it = m_changed.find(m_cur);
        if (it != m_changed.end())
            return it->second[size_t(col)];
    }
    // A column the held page lacks reads the page again, which may show the row deleted.
    if (c.byKey && (!m_used[size_t(c.slot)] || m_slotAt[size_t(c.slot)] < 0)) {
        needColumn(c.slot);
        if (isDeleted(m_cur))
            throw DbError(QStringLiteral("Record is deleted."));
    }
    return cellValue(m_cur, col);
}

void Recordset::setValueAt(int col, const vb::Variant& v)
{
    checkOpen();
    if (m_editMode == dbEditNone)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const Column& c = m_cols[size_t(col)];
    // Only a table column of an editable base can be set; computed and counter values are refused.
    if (c.base < 0 || c.computed)
        throw DbError(QStringLiteral("Field '%1' cannot be updated.").arg(c.name));
    if (c.def.counter)
        throw DbError(QStringLiteral("Field '%1' cannot be updated: it is a counter.").arg(c.name));
    // ToStorage gives the value in the column's storage form; text length is checked on it in
    // characters, and the buffer holds it back in Jet form, so a Boolean field reads as true or
    // false.
    const vb::Variant stored = detail::ToStorage(v, c.def.type, c.name);
    if (c.def.type == dbText && c.def.size > 0 && stored.toString().size() > c.def.size)
        throw DbError(QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add.").arg(c.name));
    m_buf[size_t(col)] = asJet(stored, c.def.type);
    m_dirty[size_t(col)] = true;
}

bool Recordset::Updatable() const
{
    // Editable when any base has its rowid column.
    for (const BaseTab& b : m_bases)
        if (b.rowidSql >= 0)
            return true;
    return false;
}

long long Recordset::reserveCounter(int base)
{
    sqlite3* h = m_db->checkedHandle();
    const BaseTab& b = m_bases[size_t(base)];
    const Column& c = m_cols[size_t(b.counterCol)];
    detail::StmtCache* cache = &m_db->stmts();
    // Inside a transaction the statements below are enough; alone they take the write lock first.
    std::optional<Transaction> tx;
    if (sqlite3_get_autocommit(h))
        tx.emplace(*m_db);
    // highest is the counter column's largest value, 0 for an empty table.
    const QString highest = QStringLiteral("coalesce((SELECT max(%1) FROM %2), 0)").arg(c.quoted, b.target);
    long long next = 0;
    if (m_db->catalog().hasTable(b.table.schema, QStringLiteral("sqlite_sequence"))) {
        // Moving the sequence on keeps the number ours: another station's AddNew gets the next one.
        const QString seq = QStringLiteral("%1.sqlite_sequence").arg(Ident(b.table.schema));
        const std::vector<vb::Variant> name{vb::Variant(b.table.name)};
        // The sequence moves to one past both its value and the highest: seq 10 with highest 7
        // gives 11, seq 3 with highest 7 gives 8. With no row for the table, one is inserted at
        // highest + 1.
        if (detail::Exec(h, QStringLiteral("UPDATE %1 SET seq = max(seq, %2) + 1 WHERE name = ?").arg(seq, highest), name, cache) == 0)
            detail::Exec(h, QStringLiteral("INSERT INTO %1 (name, seq) VALUES (?, %2 + 1)").arg(seq, highest), name, cache);
        next = detail::Scalar(h, QStringLiteral("SELECT seq FROM %1 WHERE name = ?").arg(seq), name, cache).toLong();
    } else {
        // Without sqlite_sequence the number is only highest + 1, and nothing records it.
        next = detail::Scalar(h, QStringLiteral("SELECT %1 + 1").arg(highest), {}, cache).toLong();
    }
    if (tx)
        tx->Commit();
    return next;
}

void Recordset::AddNew()
{
    checkOpen();
    if (!Updatable())
        throw DbError(QStringLiteral("Cannot update. Database or object is read-only."), m_source);
    CancelUpdate();
    // The buffer starts null; table columns take their converted default, and Booleans without one
    // take false.
    m_buf.assign(m_cols.size(), vb::Variant::null());
    m_dirty.assign(m_cols.size(), false);
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Column& c = m_cols[i];
        if (c.base >= 0 && !c.def.counter && !c.def.defaultValue.isNullOrEmpty())
            m_buf[i] = asJet(detail::ToStorage(c.def.defaultValue, c.def.type, c.name), c.def.type);
        else if (c.base >= 0 && c.def.type == dbBoolean)
            m_buf[i] = vb::Variant(false);
    }
    m_pendingCounter = 0;
    // The first base table takes the new row; its counter is known from now on.
    if (m_bases[0].rowidSql >= 0 && m_bases[0].counterCol >= 0) {
        // Where sqlite_sequence exists the number is written to it here, before any Update, so
        // cancelling the edit does not give it back.
        m_pendingCounter = reserveCounter(0);
        m_buf[size_t(m_bases[0].counterCol)] = vb::Variant(int64_t(m_pendingCounter));
    }
    m_editMode = dbEditAdd;
    m_editRow = -1;
}

void Recordset::readForEdit()
{
    // Edit reads the row afresh: Update then writes only if it still holds these values.
    sqlite3* h = m_db->checkedHandle();
    m_orig.assign(m_cols.size(), vb::Variant::null());
    m_origRead.assign(m_cols.size(), false);
    for (size_t b = 0; b < m_bases.size(); ++b) {
        const BaseTab& base = m_bases[b];
        const long long key = rowid(m_cur, int(b));
        // Bases without a rowid, without a joined row (key 0) or without stored columns are not
        // read.
        if (base.rowidSql < 0 || key == 0 || base.cols.empty())
            continue;
        Stmt st(h, base.readSql, &m_db->stmts());
        sqlite3_bind_int64(st.get(), 1, key);
        // No row under the key: another station deleted it.
        if (!st.step()) {
            if (m_keyset)
                markDeleted(m_cur);
            throw DbError(QStringLiteral("Record is deleted."));
        }
        for (size_t k = 0; k < base.cols.size(); ++k) {
            const size_t col = size_t(base.cols[k]);
            const int storage = sqlite3_column_type(st.get(), int(k));
            // m_buf gets the Jet-typed value for editing, m_orig the value read by storage class
            // that Update compares with IS; blobs are not compared.
            m_buf[col] = detail::FromColumn(st.get(), int(k), m_cols[col].def.type);
            m_orig[col] = detail::FromColumn(st.get(), int(k), -1);
            m_origRead[col] = storage != SQLITE_BLOB;
        }
    }
}

Recordset::Stamp Recordset::stamp()
{
    sqlite3* h = m_db->checkedHandle();
    Stmt st(h, m_bases[0].versionSql, &m_db->stmts());
    Stamp out;
    out.version = st.step() ? st.int64(0) : -1;
    out.changes = sqlite3_total_changes64(h);
    return out;
}

// The row as the page holds it, when the page has every column and nothing was written to the
// file since it was read (by this connection or another): what a fresh read would give.
bool Recordset::editFromPage()
{
    // Written values, a row outside the page or a page missing a key column all need a fresh read.
    if (!m_keyset || m_changed.count(m_cur) || m_cur < m_pageFirst || m_cur >= m_pageFirst + m_pageCount)
        return false;
    for (int slot : m_slotAt)
        if (slot < 0)
            return false;
    // The stamps match only when nothing was written since the page was read.
    if (!(m_editStamp == m_pageStamp))
        return false;
    m_orig.assign(m_cols.size(), vb::Variant::null());
    m_origRead.assign(m_cols.size(), false);
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Column& c = m_cols[i];
        if (!c.byKey)
            continue;
        const Cell& cell = m_cells[size_t(m_cur - m_pageFirst) * m_pageWidth + size_t(m_slotAt[size_t(c.slot)])];
        const detail::RawValue r = cell.raw(m_arena);
        m_buf[i] = detail::FromRaw(r, c.def.type);
        m_orig[i] = detail::FromRaw(r, -1);
        m_origRead[i] = cell.storage != SQLITE_BLOB;
    }
    return true;
}

void Recordset::Edit()
{
    checkCurrent();
    if (!Updatable())
        throw DbError(QStringLiteral("Cannot update. Database or object is read-only."), m_source);
    // Computed values as the recordset holds them; the table's columns read afresh below.
    auto changed = m_changed.find(m_cur);
    m_buf.assign(m_cols.size(), vb::Variant::null());
    // Computed and stored values come from what the recordset holds; a written row's values all
    // come from m_changed.
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (changed != m_changed.end())
            m_buf[i] = changed->second[i];
        else if (!m_cols[i].byKey)
            m_buf[i] = cellValue(m_cur, int(i));
    m_dirty.assign(m_cols.size(), false);
    // Taken before the row is read: a write after it makes Update check every column.
    m_editStamp = m_keyset ? stamp() : Stamp{};
    // For a snapshot editFromPage always declines, so the row is read from its tables.
    if (!editFromPage())
        readForEdit();
    m_editMode = dbEditInProgress;
    m_editRow = m_cur;
}

void Recordset::CancelUpdate()
{
    m_editMode = dbEditNone;
    m_buf.clear();
    m_dirty.clear();
    m_orig.clear();
    m_origRead.clear();
    m_editStamp = Stamp{};
    m_editRow = -1;
    // A counter number AddNew reserved is forgotten, not given back.
    m_pendingCounter = 0;
}

void Recordset::refreshRow(long pos)
{
    // A snapshot row added here shows what its tables gave it (defaults of a joined table).
    sqlite3* h = m_db->checkedHandle();
    for (size_t b = 0; b < m_bases.size(); ++b) {
        const BaseTab& base = m_bases[b];
        const long long key = rowid(pos, int(b));
        // Bases without a joined row, without stored columns, or whose row is gone keep the values
        // held.
        if (key == 0 || base.cols.empty())
            continue;
        Stmt st(h, base.readSql, &m_db->stmts());
        sqlite3_bind_int64(st.get(), 1, key);
        if (!st.step())
            continue;
        for (size_t k = 0; k < base.cols.size(); ++k) {
            const Column& c = m_cols[size_t(base.cols[k])];
            m_stored[size_t(pos) * size_t(m_storedCount) + size_t(c.slot)] = detail::FromColumn(st.get(), int(k), c.def.type);
        }
    }
}

void Recordset::Update()
{
    checkOpen();
    if (m_editMode == dbEditNone)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    sqlite3* h = m_db->checkedHandle();
    detail::StmtCache* cache = &m_db->stmts();
    // One statement is atomic by itself; writes to several tables go together.
    std::optional<Transaction> tx;
    if (m_bases.size() > 1)
        tx.emplace(*m_db);
    if (m_editMode == dbEditAdd) {
        std::vector<long long> keys(m_bases.size(), 0);
        for (size_t b = 0; b < m_bases.size(); ++b) {
            if (m_bases[b].rowidSql < 0)
                continue;
            QString names, qs;
            std::vector<vb::Variant> vals;
            bool any = false;
            for (size_t i = 0; i < m_cols.size(); ++i) {
                const Column& c = m_cols[i];
                if (c.base != int(b))
                    continue;
                // Base 0 writes its reserved counter even when no field was set.
                const bool counter = b == 0 && int(i) == m_bases[b].counterCol && m_pendingCounter > 0;
                if (!m_dirty[i] && !counter)
                    continue;
                any = any || m_dirty[i];
                if (!vals.empty()) {
                    names += QLatin1String(", ");
                    qs += QLatin1String(",");
                }
                names += c.quoted;
                qs += QLatin1Char('?');
                vals.push_back(counter ? vb::Variant(int64_t(m_pendingCounter)) : detail::ToStorage(m_buf[i], c.def.type, c.name));
            }
            if (b != 0 && !any)
                continue; // a joined table gets a row only when one of its fields was set
            const QString& target = m_bases[b].target;
            // A new row with no values set takes the table's defaults.
            if (vals.empty())
                detail::Exec(h, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target), {}, cache);
            else
                detail::Exec(h, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(target, names, qs), vals, cache);
            // Each base inserted gives its rowid; a base skipped keeps 0 as its key.
            keys[b] = sqlite3_last_insert_rowid(h);
        }
        if (tx)
            tx->Commit();
        // The new row goes at the end, whatever the order of the open.
        const long pos = m_count++;
        for (long long k : keys)
            m_rowids.push_back(k);
        m_del.push_back(0);
        ++m_live;
        for (size_t i = 0; i < m_cols.size(); ++i)
            if (!m_cols[i].byKey)
                m_stored.push_back(m_buf[i]);
        if (m_keyset) {
            // A key not above the previous one ends the rising order findDirect and position rely
            // on.
            if (pos > 0 && m_rowids[size_t(pos)] <= m_rowids[size_t(pos - 1)])
                m_ascending = false;
            keepWritten(pos);
        } else {
            refreshRow(pos);
        }
        m_cur = pos;
        // Bookmarks are positions plus one.
        m_lastModified = pos + 1;
    } else {
        if (m_editRow < 0 || m_editRow >= m_count)
            throw DbError(QStringLiteral("No current record."));
        const long pos = m_editRow;
        // Nothing written to the file since Edit read the row: it still holds what Edit read,
        // so the write needs no check of every column. The write lock, taken first, keeps it so.
        bool unchanged = false;
        // Only a keyset with a valid stamp from Edit can skip the checks; a snapshot always
        // compares every column it read.
        if (m_keyset && m_editStamp.version >= 0) {
            if (!tx && sqlite3_get_autocommit(h))
                tx.emplace(*m_db);
            unchanged = stamp() == m_editStamp;
        }
        for (size_t b = 0; b < m_bases.size(); ++b) {
            QString sets, same;
            std::vector<vb::Variant> vals, origs;
            for (size_t i = 0; i < m_cols.size(); ++i) {
                const Column& c = m_cols[i];
                if (c.base != int(b))
                    continue;
                if (m_dirty[i]) {
                    if (!sets.isEmpty())
                        sets += QLatin1String(", ");
                    sets += c.quoted + QLatin1String(" = ?");
                    vals.push_back(detail::ToStorage(m_buf[i], c.def.type, c.name));
                }
                if (!unchanged && i < m_origRead.size() && m_origRead[i]) {
                    // IS matches NULL with NULL, and BINARY makes a change of letter case count in
                    // a NOCASE column. Parameters follow the text: new values, then the rowid,
                    // then the originals.
                    same += QLatin1String(" AND ") + c.quoted + QLatin1String(" IS ? COLLATE BINARY");
                    origs.push_back(m_orig[i]);
                }
            }
            // A base none of whose columns changed is neither written nor checked.
            if (sets.isEmpty())
                continue;
            const long long key = rowid(pos, int(b));
            if (key == 0)
                throw DbError(QStringLiteral("Cannot update: the joined row of '%1' does not exist.").arg(m_bases[b].alias));
            vals.push_back(vb::Variant(int64_t(key)));
            vals.insert(vals.end(), origs.begin(), origs.end());
            const QString& target = m_bases[b].target;
            const long n = detail::Exec(h, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(target, sets, same), vals, cache);
            // No row updated: the row either changed since Edit read it or is gone, told apart by
            // whether its key still exists.
            if (n == 0) {
                const bool exists =
                    !detail::Scalar(h, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(target), {vb::Variant(int64_t(key))}, cache)
                         .isNull();
                // What the other station wrote is what the recordset shows from now on.
                m_changed.erase(pos);
                // Dropping the held page makes the next read fetch the row again.
                m_pageFirst = -1;
                m_pageCount = 0;
                if (!m_keyset)
                    refreshRow(pos);
                CancelUpdate();
                if (exists)
                    throw DbError(QStringLiteral("Could not save: the record was changed by another station after you began "
                                                 "to edit it. Your change was not written."));
                throw DbError(QStringLiteral("The record was deleted by another user."));
            }
        }
        if (tx)
            tx->Commit();
        if (m_keyset) {
            keepWritten(pos);
        } else {
            // A snapshot's held values become the buffer, every column included.
            for (size_t i = 0; i < m_cols.size(); ++i)
                m_stored[size_t(pos) * size_t(m_storedCount) + size_t(m_cols[i].slot)] = m_buf[i];
        }
        m_lastModified = pos + 1;
    }
    CancelUpdate();
}

void Recordset::keepWritten(long pos)
{
    // The values just written are the row's while its page is the one held; a row past the page
    // is read with its page when it is next looked at, so nothing is kept for it (a long run of
    // AddNew keeps no copy of every row).
    if (pos >= m_pageFirst && pos < m_pageFirst + m_pageCount)
        m_changed[pos] = m_buf;
    else
        m_changed.erase(pos);
}

int Recordset::baseForDelete() const
{
    // One base table: that one. Over a join: the table giving most of the fields.
    int best = -1, bestCount = -1;
    for (size_t b = 0; b < m_bases.size(); ++b) {
        if (m_bases[b].rowidSql < 0)
            continue;
        const int n = int(std::count_if(m_cols.begin(), m_cols.end(), [&](const Column& c) { return c.base == int(b); }));
        // Ties go to the earlier base: a join with three fields from each table deletes from the
        // first.
        if (n > bestCount) {
            best = int(b);
            bestCount = n;
        }
    }
    return best;
}

void Recordset::Delete()
{
    checkCurrent();
    const int b = baseForDelete();
    if (b < 0)
        throw DbError(QStringLiteral("Cannot update. Database or object is read-only."), m_source);
    CancelUpdate();
    const long long key = rowid(m_cur, b);
    // With no joined row (key 0) nothing is deleted, but the recordset row is still marked
    // deleted; otherwise only the chosen table loses its row.
    if (key != 0)
        detail::Exec(m_db->checkedHandle(),
                     QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Qualified(m_bases[size_t(b)].table.schema, m_bases[size_t(b)].table.name)),
                     {vb::Variant(int64_t(key))}, &m_db->stmts());
    markDeleted(m_cur);
}

Bookmark Recordset::GetBookmark() const
{
    checkOpen();
    if (m_cur < 0 || m_cur >= m_count)
        throw DbError(QStringLiteral("No current record."));
    if (isDeleted(m_cur))
        throw DbError(QStringLiteral("Record is deleted."));
    // Positions plus one, so 0 is never a bookmark and LastModified can use it for none.
    return m_cur + 1;
}

void Recordset::SetBookmark(Bookmark b)
{
    checkOpen();
    const long pos = long(b - 1);
    if (pos < 0 || pos >= m_count || isDeleted(pos))
        throw DbError(QStringLiteral("Not a valid bookmark."));
    CancelUpdate();
    m_cur = pos;
    // The page holding the row is read at once.
    ensurePage(pos);
}

Bookmark Recordset::LastModified() const
{
    checkOpen();
    if (m_lastModified == 0)
        throw DbError(QStringLiteral("Not a valid bookmark: no record was added or changed."));
    return m_lastModified;
}

void Recordset::Requery()
{
    checkOpen();
    CancelUpdate();
    m_lastModified = 0;
    // open reuses the kept plan when one exists and reads the rows afresh.
    open();
}

void Recordset::Close()
{
    CancelUpdate();
    m_open = false;
    m_fields.m_items.clear();
    m_fields.m_byName.reset();
    m_cols.clear();
    m_bases.clear();
    m_rowids.clear();
    m_stored.clear();
    m_del.clear();
    m_delSorted.clear();
    m_cells.clear();
    m_arena.clear();
    m_aheadCells.clear();
    m_aheadArena.clear();
    m_aheadCount = 0;
    m_changed.clear();
    m_count = m_live = 0;
    m_pageFirst = -1;
    m_pageCount = 0;
    // The plan stays in the database's cache for later opens; only this recordset's hold on it
    // goes.
    m_plan.reset();
}

long Recordset::position(long long key) const
{
    // Keys in rising order only.
    auto it = std::lower_bound(m_rowids.begin(), m_rowids.end(), key);
    // Binary search, valid only while m_rowids rises and holds one key per row, as in a keyset.
    if (it == m_rowids.end() || *it != key)
        return -1;
    return long(it - m_rowids.begin());
}

// ---------------------------------------------------------------- Find

void Recordset::FindFirst(const QString& criteria) { find(criteria, 0, 1); }
void Recordset::FindLast(const QString& criteria) { find(criteria, m_count - 1, -1); }
// FindNext starts after the current row and FindPrevious before it; find clamps the start to
// -1..m_count.
void Recordset::FindNext(const QString& criteria) { find(criteria, m_cur + 1, 1); }
void Recordset::FindPrevious(const QString& criteria) { find(criteria, m_cur - 1, -1); }

namespace {

const char* kFindTable = "CvFindRows";
const char* kFindPos = "CvFindPos";

QString scratchDecl(int jetType)
{
    // Declared types for the scratch copy, so the criteria compare with the column's affinity;
    // text compares ignoring case, and other types get no declared type.
    switch (jetType) {
    case dbText:
    case dbMemo:
        return QStringLiteral("TEXT COLLATE NOCASE");
    case dbBoolean:
        return QStringLiteral("BOOLEAN");
    case dbByte:
    case dbInteger:
    case dbLong:
        return QStringLiteral("INTEGER");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        return QStringLiteral("DOUBLE");
    default:
        return QString();
    }
}

} // namespace

void Recordset::find(const QString& criteria, long from, int step)
{
    checkOpen();
    CancelUpdate();
    long hit = -1;
    // findDirect returns false when it cannot run the criteria on the table itself, and the copy
    // search runs instead. A miss sets NoMatch and leaves the current row.
    if (!findDirect(criteria, std::clamp(from, -1L, m_count), step, hit))
        hit = findByCopy(criteria, std::clamp(from, -1L, m_count), step);
    if (hit >= 0) {
        m_cur = hit;
        m_noMatch = false;
    } else {
        m_noMatch = true;
    }
}

// The criteria run in SQL on the base table itself, over the recordset's keys from `from` on,
// stopping at the first match: the cost follows the rows looked at. False when the fields are
// not simply the table's columns (then the rows are searched through a scratch table).
bool Recordset::findDirect(const QString& criteria, long from, int step, long& hit)
{
    if (!m_keyset || !m_plan->findDirect)
        return false;
    sqlite3* h = m_db->checkedHandle();
    if (m_findCriteria != criteria || m_findSql.isEmpty()) {
        Catalog& cat = m_db->catalog();
        const QString table = QString::fromLatin1(kFindTable);
        // The scratch alias makes the translator read the scratch table's name as the base table,
        // so criteria resolve to its columns; Cleanup removes the alias on every exit.
        cat.setScratchAlias(table, m_bases[0].table);
        struct Cleanup {
            Catalog& cat;
            ~Cleanup() { cat.clearScratchTable(); }
        } cleanup{cat};
        const Translated t =
            m_db->translate(QStringLiteral("SELECT 1 AS CvFindHit FROM %1 AS [%2] WHERE %3").arg(table, m_bases[0].alias, criteria));
        // The direct path needs the rowid as the first column and no parameters; any other
        // translation falls back to the copy search.
        if (t.kind != StatementKind::Select || t.baseTables.size() != 1 || t.baseTables[0].rowidColumn != 0 ||
            t.parameterCount != 0)
            return false;
        // The translation is kept for repeated finds with the same criteria.
        m_findSql = t.sql;
        m_findCriteria = criteria;
    }
    hit = -1;
    const QString rid = QStringLiteral("\"__rowid0\"");
    if (m_ascending && m_count > 0) {
        // Keys rising: one range of the table in key order, read until the first of ours matches.
        if (from < 0 || from >= m_count)
            return true;
        // Forward, the range runs from the start row's key to the last key; backward, from the
        // first key to the start row's key, read in descending order.
        const long long lo = step > 0 ? rowid(from, 0) : rowid(0, 0);
        const long long hi = step > 0 ? rowid(m_count - 1, 0) : rowid(from, 0);
        const long span = step > 0 ? m_count - from : from + 1;
        // The same closeness test as loadPage: the span of keys under 4 * rows + 64.
        if (hi - lo < 4 * span + 64) {
            Stmt st(h, QStringLiteral("SELECT %1 FROM (%2) WHERE %1 >= ? AND %1 <= ? ORDER BY %1%3").arg(rid, m_findSql, step > 0 ? QString() : QStringLiteral(" DESC")),
                    &m_db->stmts());
            sqlite3_bind_int64(st.get(), 1, lo);
            sqlite3_bind_int64(st.get(), 2, hi);
            while (st.step()) {
                const long pos = position(sqlite3_column_int64(st.get(), 0));
                // Keys outside the recordset, or on the far side of the start, are passed over.
                if (pos >= 0 && !isDeleted(pos) && (step > 0 ? pos >= from : pos <= from)) {
                    hit = pos;
                    break;
                }
            }
            return true;
        }
    }
    // Any order: the keys a page at a time, in the order of the search.
    for (long start = from; start >= 0 && start < m_count;) {
        // Batches of kPage keys bound as an IN list: searching back from row 300 takes rows 45 to
        // 300, then 0 to 44.
        const long a = step > 0 ? start : std::max(0L, start - kPage + 1);
        const long b = step > 0 ? std::min(m_count, start + kPage) : start + 1;
        std::vector<long long> found;
        {
            Stmt st(h, QStringLiteral("SELECT %1 FROM (%2) WHERE %1 IN (%3)").arg(rid, m_findSql, marks(b - a)), &m_db->stmts());
            for (long i = a; i < b; ++i)
                sqlite3_bind_int64(st.get(), int(i - a) + 1, rowid(i, 0));
            while (st.step())
                found.push_back(sqlite3_column_int64(st.get(), 0));
        }
        // Matches are sorted and each row of the batch looked up in search order, so the nearest
        // live match wins.
        std::sort(found.begin(), found.end());
        for (long i = step > 0 ? a : b - 1; i >= a && i < b; i += step)
            if (!isDeleted(i) && std::binary_search(found.begin(), found.end(), rowid(i, 0))) {
                hit = i;
                return true;
            }
        start = step > 0 ? b : a - 1;
    }
    return true;
}

// The rows copied a page at a time into a scratch table the criteria are run on (fields that are
// expressions or renamed columns, joins).
long Recordset::findByCopy(const QString& criteria, long from, int step)
{
    sqlite3* h = m_db->checkedHandle();
    Catalog& cat = m_db->catalog();
    // The rows as they are now, not as a page read earlier holds them.
    m_pageFirst = -1;
    m_pageCount = 0;
    m_changed.clear();
    const QString table = QString::fromLatin1(kFindTable);
    // The scratch table has the row position first, then one column per field; a field repeating
    // an earlier name, ignoring case, is left out.
    QStringList decls{Ident(QString::fromLatin1(kFindPos)) + QStringLiteral(" INTEGER")};
    QStringList qs{QStringLiteral("?")};
    QVector<ColumnMeta> meta{ColumnMeta{QString::fromLatin1(kFindPos), dbLong}};
    std::vector<int> used;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Column& c = m_cols[i];
        if (std::any_of(meta.begin(), meta.end(), [&](const ColumnMeta& m) { return m.name.compare(c.name, Qt::CaseInsensitive) == 0; }))
            continue;
        decls << Ident(c.name) + QLatin1Char(' ') + scratchDecl(c.def.type);
        qs << QStringLiteral("?");
        meta.push_back(ColumnMeta{c.name, c.def.type});
        used.push_back(int(i));
    }
    // The scratch table is made anew for each search; Cleanup drops it and unregisters it on every
    // exit.
    detail::Exec(h, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(Ident(table)));
    detail::Exec(h, QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(Ident(table), decls.join(QLatin1String(", "))));
    struct Cleanup {
        sqlite3* h;
        Catalog& cat;
        QString table;
        ~Cleanup()
        {
            cat.clearScratchTable();
            sqlite3_exec(h, QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(Ident(table)).toUtf8().constData(), nullptr, nullptr, nullptr);
        }
    } cleanup{h, cat, table};
    // The translator sees the scratch table's columns with the fields' Jet types.
    cat.setScratchTable(table, meta);
    // With one base table the criteria may name it ("So.CuRef = 'A1'").
    const QString alias = m_bases.size() == 1 && !m_bases[0].alias.isEmpty() ? QStringLiteral(" AS [%1]").arg(m_bases[0].alias)
                                                                             : QString();
    const Translated t =
        m_db->translate(QStringLiteral("SELECT %1 FROM %2%3 WHERE %4").arg(QString::fromLatin1(kFindPos), table, alias, criteria));
    for (long start = from; start >= 0 && start < m_count;) {
        const long a = step > 0 ? start : std::max(0L, start - kPage + 1);
        const long b = step > 0 ? std::min(m_count, start + kPage) : start + 1;
        // Each batch replaces the table's rows, at most kPage of them.
        detail::Exec(h, QStringLiteral("DELETE FROM temp.%1").arg(Ident(table)));
        {
            Stmt ins(h, QStringLiteral("INSERT INTO temp.%1 VALUES (%2)").arg(Ident(table), qs.join(QLatin1String(", "))));
            for (long r = a; r < b; ++r) {
                if (isDeleted(r))
                    continue;
                const std::vector<vb::Variant> values = rowValues(r);
                // Reading the row's page can show it deleted.
                if (isDeleted(r))
                    continue;
                ins.bind(1, vb::Variant(int64_t(r)));
                for (size_t k = 0; k < used.size(); ++k)
                    ins.bind(int(k) + 2, values[size_t(used[k])]);
                // Steps the insert to its end before the next row.
                while (ins.step()) {
                }
                ins.reset();
            }
        }
        std::vector<long> matches;
        {
            Stmt q(h, t.sql);
            int posCol = 0;
            // The position column is found by name, the first column by default.
            for (int i = 0; i < q.columnCount(); ++i)
                if (QString::fromUtf8(sqlite3_column_name(q.get(), i)).compare(QString::fromLatin1(kFindPos), Qt::CaseInsensitive) == 0)
                    posCol = i;
            while (q.step())
                matches.push_back(long(q.int64(posCol)));
        }
        // Smallest position going forward, largest going back: the match nearest the start in this
        // batch.
        if (!matches.empty())
            return step > 0 ? *std::min_element(matches.begin(), matches.end()) : *std::max_element(matches.begin(), matches.end());
        start = step > 0 ? b : a - 1;
    }
    return -1;
}

} // namespace db
