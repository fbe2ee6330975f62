// Fields of a recordset or table definition, and the collection that finds them by name
// without case. Apart from the recordset's paging and editing, which they only call into.
#include "db/recordset_internal.h"

#include "db/catalog.h"
#include "db/database.h"
#include "db/tabledef.h"

#include <cstring>

namespace db {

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

void Field::noValue() const
{
    throw DbError(QStringLiteral("Field '%1' of a table definition has no value.").arg(m_def.name));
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

namespace {

// A name's hash with letter case folded, made without a folded copy.
quint64 FoldedHash(const QString& name)
{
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

// The same name without case, as QString::compare(Qt::CaseInsensitive) finds it; ASCII letters
// folded here, anything else left to Qt.
bool SameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.compare(b, Qt::CaseInsensitive) == 0;
    const QChar* p = a.constData();
    const QChar* q = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = p[i].unicode(), y = q[i].unicode();
        if (x >= 128 || y >= 128)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= 'A' && x <= 'Z')
            x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// Open addressing over the items' folded hashes; a slot holds the item plus one.
struct Fields::NameIndex {
    std::vector<quint64> hashes; // per item
    std::vector<int> table;
    size_t mask = 0;
};

void Fields::index()
{
    auto ix = std::make_shared<NameIndex>();
    size_t size = 8;
    while (size < m_items.size() * 2)
        size *= 2;
    ix->table.assign(size, 0);
    ix->mask = size - 1;
    ix->hashes.resize(m_items.size());
    m_byName = ix;
    for (int i = 0; i < int(m_items.size()); ++i) {
        const QString& name = m_items[size_t(i)].m_def.name;
        const quint64 h = FoldedHash(name);
        ix->hashes[size_t(i)] = h;
        if (lookup(name) >= 0)
            continue; // the first of two fields with one name is the one found
        size_t s = size_t(h) & ix->mask;
        while (ix->table[s] != 0)
            s = (s + 1) & ix->mask;
        ix->table[s] = i + 1;
    }
    for (Recent& r : m_recent)
        r = Recent{};
    for (RecentUtf8& r : m_recentUtf8)
        r = RecentUtf8{};
}

namespace {

// A name's slot among the recent ones is picked by its address, and its pair's other slot taken
// when that one holds another name: literals side by side (the linker packs them) pick the same
// slot, and with one slot each would put the other out at every read of a walk.
template <typename Recent, typename At>
Recent& RecentToFill(Recent* recent, size_t s, At at)
{
    Recent& own = recent[s];
    Recent& other = recent[s ^ 1];
    const bool ownTaken = own.at != nullptr && own.at != at;
    return ownTaken && (other.at == nullptr || other.at == at) ? other : own;
}

} // namespace

int Fields::lookup(const QString& name) const
{
    const NameIndex& ix = *m_byName;
    const quint64 h = FoldedHash(name);
    for (size_t s = size_t(h) & ix.mask; ix.table[s] != 0; s = (s + 1) & ix.mask) {
        const int i = ix.table[s] - 1;
        if (ix.hashes[size_t(i)] == h && SameName(m_items[size_t(i)].m_def.name, name))
            return i;
    }
    return -1;
}

int Fields::findIndex(const QString& name) const
{
    if (m_byName) {
        const size_t s = (quintptr(name.constData()) >> 4) & 3;
        for (const Recent* r : {&m_recent[s], &m_recent[s ^ 1]})
            if (r->at == name.constData() && r->text.size() == name.size() &&
                std::memcmp(r->text.constData(), name.constData(), size_t(name.size()) * sizeof(QChar)) == 0)
                return r->item;
        const int i = lookup(name);
        if (i >= 0) {
            Recent& r = RecentToFill(m_recent, s, name.constData());
            r.at = name.constData();
            // A text the name owns is shared: changed in place it moves, so the address no
            // longer matches. Raw or literal data may change under it, so that is copied.
            r.text = name.data_ptr().isMutable() ? name : QString(name.constData(), name.size());
            r.item = i;
            return i;
        }
    } else {
        for (int i = 0; i < Count(); ++i)
            if (m_items[size_t(i)].m_def.name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
    }
    // "Table.Field" names a column of a join by its base table.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString table = name.left(dot), field = name.mid(dot + 1);
        for (int i = 0; i < Count(); ++i) {
            const Field& f = m_items[size_t(i)];
            if (f.m_sourceTable.compare(table, Qt::CaseInsensitive) == 0 &&
                (f.m_def.name.compare(field, Qt::CaseInsensitive) == 0 || f.m_sourceField.compare(field, Qt::CaseInsensitive) == 0))
                return i;
        }
    }
    return -1;
}

Field* Fields::Find(const QString& name)
{
    const int i = findIndex(name);
    return i < 0 ? nullptr : &m_items[size_t(i)];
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

Field& Fields::findUtf8(const char* name)
{
    // Kept by address and text (the answer depends on the text alone), so that the next read of
    // the same literal costs a compare of a few bytes rather than a QString made and freed.
    if (m_byName && name) {
        const size_t s = (quintptr(name) >> 3) & 3;
        const RecentUtf8& other = m_recentUtf8[s ^ 1];
        if (other.at == name && std::strcmp(other.text.constData(), name) == 0)
            return m_items[size_t(other.item)];
        const QString text = QString::fromUtf8(name);
        const int i = findIndex(text);
        if (i < 0)
            throw DbError(QStringLiteral("Item not found in this collection: '%1'.").arg(text));
        RecentUtf8& r = RecentToFill(m_recentUtf8, s, name);
        r.at = name;
        r.text = QByteArray(name);
        r.item = i;
        return m_items[size_t(i)];
    }
    return (*this)[QString::fromUtf8(name)];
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

} // namespace db
