#include "db/recordset.h"

#include "db/catalog.h"
#include "db/database.h"
#include "db/jet/jetsql.h"
#include "db/sqlutil.h"
#include "db/transaction.h"

#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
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
    if (type == dbText && size <= 0)
        m_def.size = 255;
}

Field& Field::operator=(const Field& other)
{
    if (this == &other)
        return *this;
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
    if (m_rs || (m_td && m_td->Appended()))
        throw DbError(QStringLiteral("Invalid operation: the attributes of field '%1' cannot change.").arg(m_def.name));
    m_def.counter = (attributes & dbAutoIncrField) != 0;
    if (m_def.counter)
        m_def.type = dbLong;
}

void Field::SetAllowZeroLength(bool on)
{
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
    if (index < 0 || index >= Count())
        throw DbError(QStringLiteral("Item not found in this collection (field %1).").arg(index));
    return m_items[size_t(index)];
}

Field* Fields::Find(const QString& name)
{
    for (Field& f : m_items)
        if (f.m_def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    // "Table.Field" names a column of a join by its base table.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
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
    if (!m_appendable)
        throw DbError(QStringLiteral("Cannot append field '%1': the collection is read-only.").arg(f.Name()));
    if (f.Name().isEmpty())
        throw DbError(QStringLiteral("A field needs a name."));
    if (Contains(f.Name()))
        throw DbError(QStringLiteral("Field '%1' already exists.").arg(f.Name()));
    m_items.push_back(f);
    m_items.back().m_rs = nullptr;
    m_items.back().m_index = -1;
}

// ---------------------------------------------------------------- Recordset internals

struct Recordset::Column {
    QString name;
    FieldDef def;
    bool computed = false;      // no base column: read by storage class
    bool dateValued = false;    // computed as a date: numbers read as dates
    int base = -1;              // index into m_bases; -1 read-only
    QString originTable;        // real table name
    QString originColumn;       // real column name
    int sqlIndex = -1;
};

struct Recordset::BaseTab {
    TableRef table;
    QString alias;
    int rowidSql = -1;          // result column of its rowid
    int counterCol = -1;        // visible column holding its counter
};

struct Recordset::Row {
    std::vector<vb::Variant> values;
    std::vector<long long> rowids;   // per base; 0 = no row (outer join side)
    Bookmark bookmark = 0;
    bool deleted = false;
};

Recordset::Recordset(std::shared_ptr<Database> db, const QString& source, const std::vector<vb::Variant>& params)
    : m_db(std::move(db)), m_source(source), m_params(params)
{
}

Recordset::~Recordset() = default;

namespace {

// A bare name (or [bracketed name]) opens a table; anything else is SQL.
std::optional<QString> tableNameOf(const QString& source)
{
    const QString s = source.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')) && s.count(QLatin1Char('[')) == 1)
        return s.mid(1, s.size() - 2);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_$#@]+$"));
    if (plain.match(s).hasMatch())
        return s;
    return std::nullopt;
}

QString str(const char* p)
{
    return p ? QString::fromUtf8(p) : QString();
}

int typeOfStorage(int storage)
{
    switch (storage) {
    case SQLITE_INTEGER: return dbLong;
    case SQLITE_FLOAT: return dbDouble;
    case SQLITE_BLOB: return dbLongBinary;
    default: return dbText;
    }
}

// The value a field shows once stored: the Jet type of the column.
vb::Variant asJet(const vb::Variant& stored, int jetType)
{
    if (stored.isNull())
        return stored;
    switch (jetType) {
    case dbBoolean: return vb::Variant(stored.toLong() != 0);
    case dbDate: return vb::Variant::fromDate(stored.toDouble());
    default: return stored;
    }
}

} // namespace

void Recordset::open()
{
    sqlite3* h = m_db->checkedHandle();
    Catalog& cat = m_db->catalog();
    QString sql;
    QVector<BaseTable> bases;
    QStringList dateColumns;
    bool byName = false;
    if (auto name = tableNameOf(m_source)) {
        cat.linksFollowed.clear();
        auto ref = cat.resolveTable(*name, QString());
        if (!ref)
            throw DbError(QStringLiteral("Cannot find the input table or query '%1'.").arg(*name), m_source);
        sql = QStringLiteral("SELECT *, rowid AS __rowid0 FROM %1").arg(Qualified(ref->schema, ref->name));
        bases.push_back(BaseTable{*ref, *name, -1});
        byName = true;
    } else {
        Translated t = m_db->translate(m_source);
        if (t.kind != StatementKind::Select)
            throw DbError(QStringLiteral("Invalid operation: an action query cannot open a recordset."), m_source);
        sql = t.sql;
        bases = t.baseTables;
        dateColumns = t.dateColumns;
    }

    Stmt st(h, sql);
    if (!byName)
        st.bindAll(m_params);
    const int n = st.columnCount();
    if (byName)
        bases[0].rowidColumn = n - 1;

    m_cols.clear();
    m_bases.clear();
    m_rows.clear();
    for (const BaseTable& b : bases)
        m_bases.push_back(BaseTab{b.table, b.alias, b.rowidColumn, -1});
    std::vector<bool> hidden(size_t(n), false);
    for (const BaseTab& b : m_bases)
        if (b.rowidSql >= 0 && b.rowidSql < n)
            hidden[size_t(b.rowidSql)] = true;
    // A base without its rowid column cannot be edited.
    for (BaseTab& b : m_bases)
        if (b.rowidSql < 0 || b.rowidSql >= n)
            b.rowidSql = -1;

    std::map<QString, QVector<FieldDef>> shapes;
    int exprNo = 1000;
    for (int i = 0; i < n; ++i) {
        const QString name = str(sqlite3_column_name(st.get(), i));
        if (hidden[size_t(i)] || name.startsWith(QLatin1String("__rowid")))
            continue;
        Column c;
        c.sqlIndex = i;
        c.name = name;
        const QString schema = str(sqlite3_column_database_name(st.get(), i));
        const QString table = str(sqlite3_column_table_name(st.get(), i));
        const QString origin = str(sqlite3_column_origin_name(st.get(), i));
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
                c.def.type = JetTypeFromDecl(str(sqlite3_column_decltype(st.get(), i)));
                c.computed = str(sqlite3_column_decltype(st.get(), i)).isEmpty();
            }
            c.originTable = table;
            c.originColumn = origin;
            for (size_t b = 0; b < m_bases.size(); ++b) {
                if (m_bases[b].rowidSql >= 0 && m_bases[b].table.schema.compare(schema, Qt::CaseInsensitive) == 0 &&
                    m_bases[b].table.name.compare(table, Qt::CaseInsensitive) == 0) {
                    c.base = int(b);
                    break;
                }
            }
        } else {
            c.computed = true;
            if (detail::ResultNameIsExpression(name))
                c.name = QStringLiteral("Expr%1").arg(exprNo++);
        }
        c.dateValued = c.computed && dateColumns.contains(name, Qt::CaseInsensitive);
        c.def.name = c.name;
        m_cols.push_back(c);
    }
    for (size_t b = 0; b < m_bases.size(); ++b)
        for (size_t i = 0; i < m_cols.size(); ++i)
            if (m_cols[i].base == int(b) && m_cols[i].def.counter && m_bases[b].counterCol < 0)
                m_bases[b].counterCol = int(i);

    std::vector<bool> typed(m_cols.size(), false);
    while (st.step()) {
        Row r;
        r.values.reserve(m_cols.size());
        for (size_t i = 0; i < m_cols.size(); ++i) {
            Column& c = m_cols[i];
            const int storage = sqlite3_column_type(st.get(), c.sqlIndex);
            const bool asDate = c.dateValued && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER);
            if (c.computed && !typed[i] && storage != SQLITE_NULL) {
                c.def.type = asDate ? int(dbDate) : typeOfStorage(storage);
                typed[i] = true;
            }
            r.values.push_back(detail::FromColumn(st.get(), c.sqlIndex, asDate ? int(dbDate) : c.computed ? -1 : c.def.type));
        }
        for (const BaseTab& b : m_bases)
            r.rowids.push_back(b.rowidSql >= 0 ? st.int64(b.rowidSql) : 0);
        r.bookmark = m_nextBookmark++;
        m_rows.push_back(std::move(r));
    }

    m_fields.m_items.clear();
    m_fields.m_appendable = false;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        Field f;
        f.m_def = m_cols[i].def;
        f.m_rs = this;
        f.m_index = int(i);
        f.m_sourceTable = m_cols[i].base >= 0 ? m_bases[size_t(m_cols[i].base)].alias : m_cols[i].originTable;
        f.m_sourceField = m_cols[i].originColumn;
        m_fields.m_items.push_back(f);
    }
    m_cur = m_rows.empty() ? -1 : 0;
    m_open = true;
    m_noMatch = false;
    m_editMode = dbEditNone;
    m_buf.clear();
    m_dirty.clear();
    ++m_version;
}

void Recordset::checkOpen() const
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the recordset is closed."));
    if (!m_db || !m_db->IsOpen())
        throw DbError(QStringLiteral("The recordset's database is closed."));
}

void Recordset::checkCurrent() const
{
    checkOpen();
    if (m_cur < 0 || m_cur >= int(m_rows.size()))
        throw DbError(QStringLiteral("No current record."));
    if (m_rows[size_t(m_cur)].deleted)
        throw DbError(QStringLiteral("Record is deleted."));
}

int Recordset::firstLive(int from, int step) const
{
    for (int i = from; i >= 0 && i < int(m_rows.size()); i += step)
        if (!m_rows[size_t(i)].deleted)
            return i;
    return step > 0 ? int(m_rows.size()) : -1;
}

long Recordset::RecordCount() const
{
    checkOpen();
    return long(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return !r.deleted; }));
}

bool Recordset::Eof() const
{
    checkOpen();
    return m_cur >= int(m_rows.size()) || RecordCount() == 0;
}

bool Recordset::Bof() const
{
    checkOpen();
    return m_cur < 0 || RecordCount() == 0;
}

void Recordset::MoveFirst()
{
    checkOpen();
    if (RecordCount() == 0)
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    m_cur = firstLive(0, 1);
}

void Recordset::MoveLast()
{
    checkOpen();
    if (RecordCount() == 0)
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    m_cur = firstLive(int(m_rows.size()) - 1, -1);
}

void Recordset::MoveNext()
{
    if (Eof())
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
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
    for (long k = 0; k < std::labs(rows); ++k) {
        m_cur = firstLive(m_cur + step, step);
        if (m_cur < 0 || m_cur >= int(m_rows.size()))
            break;
    }
}

long Recordset::AbsolutePosition() const
{
    checkOpen();
    if (m_cur < 0 || m_cur >= int(m_rows.size()) || m_rows[size_t(m_cur)].deleted)
        return -1;
    long pos = 0;
    for (int i = 0; i < m_cur; ++i)
        if (!m_rows[size_t(i)].deleted)
            ++pos;
    return pos;
}

void Recordset::SetAbsolutePosition(long pos)
{
    checkOpen();
    if (pos < 0 || pos >= RecordCount())
        throw DbError(QStringLiteral("Invalid argument: position %1.").arg(pos));
    CancelUpdate();
    long seen = -1;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_rows[size_t(i)].deleted && ++seen == pos) {
            m_cur = i;
            return;
        }
}

vb::Variant Recordset::valueAt(int col) const
{
    checkOpen();
    if (m_editMode != dbEditNone)
        return m_buf[size_t(col)];
    checkCurrent();
    return m_rows[size_t(m_cur)].values[size_t(col)];
}

void Recordset::setValueAt(int col, const vb::Variant& v)
{
    checkOpen();
    if (m_editMode == dbEditNone)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    const Column& c = m_cols[size_t(col)];
    if (c.base < 0 || c.computed)
        throw DbError(QStringLiteral("Field '%1' cannot be updated.").arg(c.name));
    if (c.def.counter)
        throw DbError(QStringLiteral("Field '%1' cannot be updated: it is a counter.").arg(c.name));
    const vb::Variant stored = detail::ToStorage(v, c.def.type, c.name);
    if (c.def.type == dbText && c.def.size > 0 && stored.toString().size() > c.def.size)
        throw DbError(QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add.").arg(c.name));
    m_buf[size_t(col)] = asJet(stored, c.def.type);
    m_dirty[size_t(col)] = true;
}

bool Recordset::Updatable() const
{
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
    Transaction tx(*m_db);
    {
        long long next = detail::Scalar(h, QStringLiteral("SELECT max(%1) FROM %2")
                                               .arg(Ident(c.originColumn), Qualified(b.table.schema, b.table.name)))
                             .toLong();
        const bool hasSeq = detail::Scalar(h, QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name = 'sqlite_sequence'")
                                                  .arg(Ident(b.table.schema)))
                                .toLong() > 0;
        if (hasSeq) {
            const vb::Variant seq = detail::Scalar(h, QStringLiteral("SELECT seq FROM %1.sqlite_sequence WHERE name = ?")
                                                          .arg(Ident(b.table.schema)),
                                                   {vb::Variant(b.table.name)});
            next = std::max(next, static_cast<long long>(seq.toLong())) + 1;
            // Moving the sequence on keeps the number ours: another station's AddNew gets the next one.
            if (seq.isNull())
                detail::Exec(h, QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) VALUES (?, ?)").arg(Ident(b.table.schema)),
                             {vb::Variant(b.table.name), vb::Variant(int64_t(next))});
            else
                detail::Exec(h, QStringLiteral("UPDATE %1.sqlite_sequence SET seq = ? WHERE name = ?").arg(Ident(b.table.schema)),
                             {vb::Variant(int64_t(next)), vb::Variant(b.table.name)});
        } else {
            next += 1;
        }
        tx.Commit();
        return next;
    }
}

void Recordset::AddNew()
{
    checkOpen();
    if (!Updatable())
        throw DbError(QStringLiteral("Cannot update. Database or object is read-only."), m_source);
    CancelUpdate();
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
    const int base = m_bases[0].rowidSql >= 0 ? 0 : -1;
    if (base >= 0 && m_bases[0].counterCol >= 0) {
        m_pendingCounter = reserveCounter(0);
        m_buf[size_t(m_bases[0].counterCol)] = vb::Variant(int64_t(m_pendingCounter));
    }
    m_editMode = dbEditAdd;
    m_editRow = -1;
}

void Recordset::Edit()
{
    checkCurrent();
    if (!Updatable())
        throw DbError(QStringLiteral("Cannot update. Database or object is read-only."), m_source);
    m_buf = m_rows[size_t(m_cur)].values;
    m_dirty.assign(m_cols.size(), false);
    m_editMode = dbEditInProgress;
    m_editRow = m_cur;
}

void Recordset::CancelUpdate()
{
    m_editMode = dbEditNone;
    m_buf.clear();
    m_dirty.clear();
    m_editRow = -1;
    m_pendingCounter = 0;
}

void Recordset::refreshRow(Row& row)
{
    sqlite3* h = m_db->checkedHandle();
    for (size_t b = 0; b < m_bases.size(); ++b) {
        if (row.rowids[b] == 0)
            continue;
        std::vector<size_t> cols;
        QStringList names;
        for (size_t i = 0; i < m_cols.size(); ++i)
            if (m_cols[i].base == int(b)) {
                cols.push_back(i);
                names << Ident(m_cols[i].originColumn);
            }
        if (cols.empty())
            continue;
        Stmt st(h, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                       .arg(names.join(QLatin1String(", ")), Qualified(m_bases[b].table.schema, m_bases[b].table.name)));
        st.bind(1, vb::Variant(int64_t(row.rowids[b])));
        if (!st.step())
            continue;
        for (size_t k = 0; k < cols.size(); ++k)
            row.values[cols[k]] = detail::FromColumn(st.get(), int(k), m_cols[cols[k]].def.type);
    }
}

void Recordset::Update()
{
    checkOpen();
    if (m_editMode == dbEditNone)
        throw DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    sqlite3* h = m_db->checkedHandle();
    Transaction tx(*m_db);
    {
        if (m_editMode == dbEditAdd) {
            Row r;
            r.values = m_buf;
            r.rowids.assign(m_bases.size(), 0);
            for (size_t b = 0; b < m_bases.size(); ++b) {
                if (m_bases[b].rowidSql < 0)
                    continue;
                QStringList names, marks;
                std::vector<vb::Variant> vals;
                bool any = false;
                for (size_t i = 0; i < m_cols.size(); ++i) {
                    const Column& c = m_cols[i];
                    if (c.base != int(b))
                        continue;
                    const bool counter = b == 0 && int(i) == m_bases[b].counterCol && m_pendingCounter > 0;
                    if (!m_dirty[i] && !counter)
                        continue;
                    any = any || m_dirty[i];
                    names << Ident(c.originColumn);
                    marks << QStringLiteral("?");
                    vals.push_back(counter ? vb::Variant(int64_t(m_pendingCounter)) : detail::ToStorage(m_buf[i], c.def.type, c.name));
                }
                if (b != 0 && !any)
                    continue;   // a joined table gets a row only when one of its fields was set
                const QString target = Qualified(m_bases[b].table.schema, m_bases[b].table.name);
                if (names.isEmpty())
                    detail::Exec(h, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target));
                else
                    detail::Exec(h, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(target, names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                                 vals);
                r.rowids[b] = sqlite3_last_insert_rowid(h);
            }
            refreshRow(r);
            r.bookmark = m_nextBookmark++;
            m_rows.push_back(std::move(r));
            m_cur = int(m_rows.size()) - 1;
            m_lastModified = m_rows.back().bookmark;
        } else {
            if (m_editRow < 0 || m_editRow >= int(m_rows.size()))
                throw DbError(QStringLiteral("No current record."));
            Row& row = m_rows[size_t(m_editRow)];
            for (size_t b = 0; b < m_bases.size(); ++b) {
                QStringList sets;
                std::vector<vb::Variant> vals;
                for (size_t i = 0; i < m_cols.size(); ++i) {
                    const Column& c = m_cols[i];
                    if (c.base != int(b) || !m_dirty[i])
                        continue;
                    sets << Ident(c.originColumn) + QStringLiteral(" = ?");
                    vals.push_back(detail::ToStorage(m_buf[i], c.def.type, c.name));
                }
                if (sets.isEmpty())
                    continue;
                if (row.rowids[b] == 0)
                    throw DbError(QStringLiteral("Cannot update: the joined row of '%1' does not exist.").arg(m_bases[b].alias));
                vals.push_back(vb::Variant(int64_t(row.rowids[b])));
                const long n = detail::Exec(h, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                                                   .arg(Qualified(m_bases[b].table.schema, m_bases[b].table.name),
                                                        sets.join(QLatin1String(", "))),
                                            vals);
                if (n == 0)
                    throw DbError(QStringLiteral("The record was deleted by another user."));
            }
            row.values = m_buf;
            refreshRow(row);
            m_lastModified = row.bookmark;
        }
        tx.Commit();
    }
    ++m_version;
    CancelUpdate();
}

int Recordset::baseForDelete() const
{
    // One base table: that one. Over a join: the table giving most of the fields.
    int best = -1, bestCount = -1;
    for (size_t b = 0; b < m_bases.size(); ++b) {
        if (m_bases[b].rowidSql < 0)
            continue;
        const int n = int(std::count_if(m_cols.begin(), m_cols.end(), [&](const Column& c) { return c.base == int(b); }));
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
    Row& row = m_rows[size_t(m_cur)];
    if (row.rowids[size_t(b)] != 0)
        detail::Exec(m_db->checkedHandle(),
                     QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Qualified(m_bases[size_t(b)].table.schema, m_bases[size_t(b)].table.name)),
                     {vb::Variant(int64_t(row.rowids[size_t(b)]))});
    row.deleted = true;
    ++m_version;
}

Bookmark Recordset::GetBookmark() const
{
    checkCurrent();
    return m_rows[size_t(m_cur)].bookmark;
}

void Recordset::SetBookmark(Bookmark b)
{
    checkOpen();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].bookmark == b && !m_rows[i].deleted) {
            CancelUpdate();
            m_cur = int(i);
            return;
        }
    throw DbError(QStringLiteral("Not a valid bookmark."));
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
    open();
}

void Recordset::Close()
{
    CancelUpdate();
    m_open = false;
    m_rows.clear();
    m_fields.m_items.clear();
    m_cols.clear();
    m_bases.clear();
}

// ---------------------------------------------------------------- Find

void Recordset::FindFirst(const QString& criteria) { find(criteria, 0, 1); }
void Recordset::FindLast(const QString& criteria) { find(criteria, int(m_rows.size()) - 1, -1); }
void Recordset::FindNext(const QString& criteria) { find(criteria, m_cur + 1, 1); }
void Recordset::FindPrevious(const QString& criteria) { find(criteria, m_cur - 1, -1); }

namespace {

const char* kFindTable = "CvFindRows";
const char* kFindPos = "CvFindPos";

QString scratchDecl(int jetType)
{
    switch (jetType) {
    case dbText:
    case dbMemo: return QStringLiteral("TEXT COLLATE NOCASE");
    case dbBoolean: return QStringLiteral("BOOLEAN");
    case dbByte:
    case dbInteger:
    case dbLong: return QStringLiteral("INTEGER");
    case dbDate: return QStringLiteral("DATETIME");
    case dbCurrency:
    case dbSingle:
    case dbDouble: return QStringLiteral("DOUBLE");
    default: return QString();
    }
}

} // namespace

void Recordset::find(const QString& criteria, int from, int step)
{
    checkOpen();
    CancelUpdate();
    if (m_findVersion != m_version || m_findCriteria != criteria) {
        // The criteria run as a query over this recordset's rows, copied into a scratch table.
        sqlite3* h = m_db->checkedHandle();
        Catalog& cat = m_db->catalog();
        const QString table = QString::fromLatin1(kFindTable);
        QStringList decls{Ident(QString::fromLatin1(kFindPos)) + QStringLiteral(" INTEGER")};
        QStringList marks{QStringLiteral("?")};
        QVector<ColumnMeta> meta{ColumnMeta{QString::fromLatin1(kFindPos), dbLong}};
        std::vector<int> used;
        for (size_t i = 0; i < m_cols.size(); ++i) {
            const Column& c = m_cols[i];
            if (std::any_of(meta.begin(), meta.end(), [&](const ColumnMeta& m) { return m.name.compare(c.name, Qt::CaseInsensitive) == 0; }))
                continue;
            decls << Ident(c.name) + QLatin1Char(' ') + scratchDecl(c.def.type);
            marks << QStringLiteral("?");
            meta.push_back(ColumnMeta{c.name, c.def.type});
            used.push_back(int(i));
        }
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
        {
            Stmt ins(h, QStringLiteral("INSERT INTO temp.%1 VALUES (%2)").arg(Ident(table), marks.join(QLatin1String(", "))));
            for (size_t r = 0; r < m_rows.size(); ++r) {
                if (m_rows[r].deleted)
                    continue;
                ins.bind(1, vb::Variant(int64_t(r)));
                for (size_t k = 0; k < used.size(); ++k)
                    ins.bind(int(k) + 2, m_rows[r].values[size_t(used[k])]);
                while (ins.step()) {
                }
                ins.reset();
            }
        }
        cat.setScratchTable(table, meta);
        // With one base table the criteria may name it ("So.CuRef = 'A1'").
        const QString alias = m_bases.size() == 1 && !m_bases[0].alias.isEmpty()
                                  ? QStringLiteral(" AS [%1]").arg(m_bases[0].alias)
                                  : QString();
        const Translated t = m_db->translate(QStringLiteral("SELECT %1 FROM %2%3 WHERE %4")
                                                 .arg(QString::fromLatin1(kFindPos), table, alias, criteria));
        std::vector<int> matches;
        {
            Stmt q(h, t.sql);
            int posCol = 0;
            for (int i = 0; i < q.columnCount(); ++i)
                if (QString::fromUtf8(sqlite3_column_name(q.get(), i)).compare(QString::fromLatin1(kFindPos), Qt::CaseInsensitive) == 0)
                    posCol = i;
            while (q.step())
                matches.push_back(int(q.int64(posCol)));
        }
        std::sort(matches.begin(), matches.end());
        m_findMatches = std::move(matches);
        m_findCriteria = criteria;
        m_findVersion = m_version;
    }
    int hit = -1;
    if (step > 0) {
        auto it = std::lower_bound(m_findMatches.begin(), m_findMatches.end(), std::max(from, 0));
        if (it != m_findMatches.end())
            hit = *it;
    } else {
        auto it = std::upper_bound(m_findMatches.begin(), m_findMatches.end(), from);
        if (it != m_findMatches.begin())
            hit = *(it - 1);
    }
    if (hit >= 0 && hit < int(m_rows.size()) && !m_rows[size_t(hit)].deleted) {
        m_cur = hit;
        m_noMatch = false;
    } else {
        m_noMatch = true;
    }
}

} // namespace db
