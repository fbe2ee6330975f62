// FindFirst, FindNext, FindLast and FindPrevious: the criteria translated once and run on the base
// table over the recordset's keys, or on a scratch copy of its rows when the fields are not plain columns.
#include "db/recordset_internal.h"

#include "db/catalog.h"
#include "db/database.h"

namespace db {

using detail::Ident;
using detail::Stmt;
using detail::kPage;

namespace {

QString marks(long n)
{
    QString out;
    out.reserve(int(n) * 2);
    for (long i = 0; i < n; ++i)
        out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

const char* kFindTable = "CvFindRows";
const char* kFindPos = "CvFindPos";
} // namespace

QString detail::ScratchDecl(int jetType)
{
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

void Recordset::FindFirst(const QString& criteria) { find(criteria, 0, 1); }
void Recordset::FindLast(const QString& criteria)
{
    checkOpen();
    readAll(); // the last row is the result's
    find(criteria, m_count - 1, -1);
}
void Recordset::FindNext(const QString& criteria) { find(criteria, m_cur + 1, 1); }
void Recordset::FindPrevious(const QString& criteria) { find(criteria, m_cur - 1, -1); }

void Recordset::find(const QString& criteria, long from, int step)
{
    checkOpen();
    CancelUpdate();
    // A search goes on past the rows read so far.
    readAll();
    long hit = -1;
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
    if (m_findCriteria != criteria || m_findSql.isEmpty()) {
        Catalog& cat = m_db->catalog();
        const QString table = QString::fromLatin1(kFindTable);
        cat.setScratchAlias(table, m_bases[0].table);
        struct Cleanup {
            Catalog& cat;
            ~Cleanup() { cat.clearScratchTable(); }
        } cleanup{cat};
        const Translated t =
            m_db->translate(QStringLiteral("SELECT 1 AS CvFindHit FROM %1 AS [%2] WHERE %3").arg(table, m_bases[0].alias, criteria));
        if (t.kind != StatementKind::Select || t.baseTables.size() != 1 || t.baseTables[0].rowidColumn != 0 ||
            t.parameterCount != 0)
            return false;
        m_findSql = t.sql;
        m_findCriteria = criteria;
    }
    hit = -1;
    const QString rid = QStringLiteral("\"__rowid0\"");
    // The first row of [a, b), in the order of the search, whose key the search found.
    auto firstFound = [&](std::vector<long long>& found, long a, long b) {
        std::sort(found.begin(), found.end());
        for (long i = step > 0 ? a : b - 1; i >= a && i < b; i += step)
            if (!isDeleted(i) && std::binary_search(found.begin(), found.end(), rowid(i, 0))) {
                hit = i;
                return true;
            }
        return false;
    };
    if (m_db->IsServer()) {
        // The keys a page at a time, in the order of the search, each page one statement.
        const long page = kPage * 4;
        const QString sql = QStringLiteral("SELECT %1 FROM (%2) AS cv_find WHERE %1 = ANY($1::bigint[])").arg(rid, m_findSql);
        for (long start = from; start >= 0 && start < m_count;) {
            const long a = step > 0 ? start : std::max(0L, start - page + 1);
            const long b = step > 0 ? std::min(m_count, start + page) : start + 1;
            QByteArray keys = "{";
            for (long i = a; i < b; ++i) {
                if (i > a)
                    keys += ',';
                keys += QByteArray::number(rowid(i, 0));
            }
            keys += '}';
            const detail::PgResult r = m_db->server().exec(sql, {vb::Variant(QString::fromLatin1(keys))}, criteria);
            std::vector<long long> found;
            found.reserve(size_t(r.rows()));
            for (int i = 0; i < r.rows(); ++i)
                found.push_back(r.int64(i, 0));
            if (firstFound(found, a, b))
                return true;
            start = step > 0 ? b : a - 1;
        }
        return true;
    }
    sqlite3* h = m_db->checkedHandle();
    if (m_ascending && m_count > 0) {
        // Keys rising: one range of the table in key order, read until the first of ours matches.
        if (from < 0 || from >= m_count)
            return true;
        const long long lo = step > 0 ? rowid(from, 0) : rowid(0, 0);
        const long long hi = step > 0 ? rowid(m_count - 1, 0) : rowid(from, 0);
        const long span = step > 0 ? m_count - from : from + 1;
        if (hi - lo < 4 * span + 64) {
            Stmt st(h, QStringLiteral("SELECT %1 FROM (%2) WHERE %1 >= ? AND %1 <= ? ORDER BY %1%3").arg(rid, m_findSql, step > 0 ? QString() : QStringLiteral(" DESC")),
                    &m_db->stmts());
            sqlite3_bind_int64(st.get(), 1, lo);
            sqlite3_bind_int64(st.get(), 2, hi);
            while (st.step()) {
                const long pos = position(sqlite3_column_int64(st.get(), 0));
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
        if (firstFound(found, a, b))
            return true;
        start = step > 0 ? b : a - 1;
    }
    return true;
}

// The live rows of positions a..b-1 as a find's copy holds them: the position, then the values
// of the columns used. Reading a row's page may find it gone from its table, hence the second check.
std::vector<std::vector<vb::Variant>> Recordset::findCopyRows(long a, long b, const std::vector<int>& used)
{
    std::vector<std::vector<vb::Variant>> rows;
    rows.reserve(size_t(b - a));
    for (long r = a; r < b; ++r) {
        if (isDeleted(r))
            continue;
        const std::vector<vb::Variant> values = rowValues(r);
        if (isDeleted(r))
            continue;
        std::vector<vb::Variant>& row = rows.emplace_back();
        row.reserve(used.size() + 1);
        row.push_back(vb::Variant(int64_t(r)));
        for (int k : used)
            row.push_back(values[size_t(k)]);
    }
    return rows;
}

// The rows copied a page at a time into a session table the criteria are run on (fields that are
// expressions or renamed columns, joins).
long Recordset::findByCopy(const QString& criteria, long from, int step)
{
    if (m_db->IsServer())
        return serverFindByCopy(criteria, from, step);
    sqlite3* h = m_db->checkedHandle();
    Catalog& cat = m_db->catalog();
    // The rows as they are now, not as a page read earlier holds them.
    m_pageFirst = -1;
    m_pageCount = 0;
    m_changed.clear();
    const QString table = QString::fromLatin1(kFindTable);
    std::vector<SessionColumn> columns{SessionColumn{QString::fromLatin1(kFindPos), dbLong}};
    std::vector<int> used;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Column& c = m_cols[i];
        if (std::any_of(columns.begin(), columns.end(), [&](const SessionColumn& m) { return m.name.compare(c.name, Qt::CaseInsensitive) == 0; }))
            continue;
        columns.push_back(SessionColumn{c.name, c.def.type});
        used.push_back(int(i));
    }
    const std::unique_ptr<SessionTable> scratch = m_db->CreateSessionTable(table, columns);
    const QString clear = QStringLiteral("DELETE FROM %1.%2").arg(Ident(cat.scratchSchema()), Ident(table));
    // With one base table the criteria may name it ("So.CuRef = 'A1'").
    const QString alias = m_bases.size() == 1 && !m_bases[0].alias.isEmpty() ? QStringLiteral(" AS [%1]").arg(m_bases[0].alias)
                                                                             : QString();
    const Translated t =
        m_db->translate(QStringLiteral("SELECT %1 FROM %2%3 WHERE %4").arg(QString::fromLatin1(kFindPos), table, alias, criteria));
    for (long start = from; start >= 0 && start < m_count;) {
        const long a = step > 0 ? start : std::max(0L, start - kPage + 1);
        const long b = step > 0 ? std::min(m_count, start + kPage) : start + 1;
        detail::Exec(h, clear);
        scratch->Append(findCopyRows(a, b, used));
        std::vector<long> matches;
        {
            Stmt q(h, t.sql);
            int posCol = 0;
            for (int i = 0; i < q.columnCount(); ++i)
                if (QString::fromUtf8(sqlite3_column_name(q.get(), i)).compare(QString::fromLatin1(kFindPos), Qt::CaseInsensitive) == 0)
                    posCol = i;
            while (q.step())
                matches.push_back(long(q.int64(posCol)));
        }
        if (!matches.empty())
            return step > 0 ? *std::min_element(matches.begin(), matches.end()) : *std::max_element(matches.begin(), matches.end());
        start = step > 0 ? b : a - 1;
    }
    return -1;
}

} // namespace db
