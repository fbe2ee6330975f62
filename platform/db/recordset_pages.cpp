// Reading a keyset recordset's values a page at a time by key, moving through its rows and its
// bookmarks. Apart from the open, which hands over the first page, and from editing.
#include "db/recordset_internal.h"

#include "db/database.h"

#include <cstdlib>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;
using detail::CopyCell;
using detail::CopyServerCell;
using detail::MarkUsed;
using detail::PageRows;

void Recordset::checkCurrent()
{
    checkOpen();
    if (m_cur < 0 || m_cur >= m_count)
        throw DbError(QStringLiteral("No current record."));
    ensurePage(m_cur);
    if (isDeleted(m_cur))
        throw DbError(QStringLiteral("Record is deleted."));
}

void Recordset::markDeleted(long pos)
{
    if (m_del[size_t(pos)])
        return;
    m_del[size_t(pos)] = 1;
    m_delSorted.insert(std::upper_bound(m_delSorted.begin(), m_delSorted.end(), pos), pos);
    --m_live;
    m_changed.erase(pos);
}

void Recordset::ensurePage(long pos)
{
    if (!m_keyset || (pos >= m_pageFirst && pos < m_pageFirst + m_pageCount))
        return;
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
    if (m_aheadCount == 0 || first < m_aheadFirst || first + count > m_aheadFirst + m_aheadCount)
        return false;
    const Stamp now = stamp();
    if (!(now == m_pageStamp) || m_pageStamp.version < 0) {
        // Written since the open: what was kept may be stale.
        m_aheadCells.clear();
        m_aheadCount = 0;
        return false;
    }
    const size_t nk = m_keyCols.size();
    m_changed.clear();
    m_pageWidth = nk;
    for (size_t k = 0; k < nk; ++k)
        m_slotAt[k] = int(k);
    // The arena already holds their text.
    m_cells.assign(m_aheadCells.begin() + (first - m_aheadFirst) * long(nk),
                   m_aheadCells.begin() + (first - m_aheadFirst + count) * long(nk));
    m_pageFirst = first;
    m_pageCount = count;
    return true;
}

void Recordset::loadPage(long first, long count)
{
    // The open's stamp still holds (m_pageStamp is the open's while its pages are taken).
    if (takeAhead(first, count))
        return;
    // The page read now replaces the arena, and with it the text of the values kept ahead.
    m_aheadCells.clear();
    m_aheadCount = 0;
    if (m_db->IsServer()) {
        // The key columns asked for so far, one statement a page.
        const size_t nk = m_keyCols.size();
        std::vector<std::pair<long long, long>> order;
        order.reserve(size_t(count));
        for (long i = 0; i < count; ++i)
            order.emplace_back(rowid(first + i, 0), i);
        std::sort(order.begin(), order.end());
        QString names;
        m_pageWidth = 0;
        for (size_t k = 0; k < nk; ++k) {
            if (m_used[k]) {
                m_slotAt[k] = int(m_pageWidth++);
                names += QStringLiteral(", ") + m_cols[size_t(m_keyCols[k])].quoted;
            } else {
                m_slotAt[k] = -1;
            }
        }
        m_changed.clear();
        m_pageStamp = Stamp{};
        const size_t width = m_pageWidth;
        m_cells.assign(size_t(count) * width, Cell{});
        m_arena.clear();
        m_pageFirst = -1;
        m_pageCount = 0;
        // Keys close together (a table's rows in the order of its key) are read as one range of
        // the key's index, the rows between that the page lacks passed over below: the server
        // looks each key of a list up from the index's root, some four times the cost of a row
        // of a range. Keys far apart are looked up one by one.
        const long long lo = order.empty() ? 0 : order.front().first, hi = order.empty() ? 0 : order.back().first;
        detail::PgResult r;
        if (hi - lo < 2LL * count) {
            r = m_db->server().exec(QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid BETWEEN $1 AND $2").arg(names, m_bases[0].target),
                                    {vb::Variant(int64_t(lo)), vb::Variant(int64_t(hi))}, m_source, detail::Reuse::Kept);
        } else {
            QByteArray keys;
            keys.reserve(int(count) * 8);
            keys += '{';
            for (long i = 0; i < count; ++i) {
                if (i)
                    keys += ',';
                keys += QByteArray::number(rowid(first + i, 0));
            }
            keys += '}';
            r = m_db->server().exec(QStringLiteral("SELECT rowid%1 FROM %2 WHERE rowid = ANY($1::bigint[])").arg(names, m_bases[0].target),
                                    {vb::Variant(QString::fromLatin1(keys))}, m_source, detail::Reuse::Kept);
        }
        std::vector<unsigned char> seen(size_t(count), 0);
        for (int row = 0; row < r.rows(); ++row) {
            const long long key = r.int64(row, 0);
            for (auto it = std::lower_bound(order.begin(), order.end(), std::make_pair(key, long(-1)));
                 it != order.end() && it->first == key; ++it) {
                seen[size_t(it->second)] = 1;
                for (size_t k = 0; k < width; ++k)
                    CopyServerCell(r, row, int(k) + 1, m_cells[size_t(it->second) * width + k], m_arena);
            }
        }
        m_pageFirst = first;
        m_pageCount = count;
        // A key no longer in the table: another station deleted the row.
        for (long i = 0; i < count; ++i)
            if (!seen[size_t(i)])
                markDeleted(first + i);
        return;
    }
    sqlite3* h = m_db->checkedHandle();
    const size_t nk = m_keyCols.size();
    // Only the columns asked for so far: a walk reading two fields reads two columns.
    QString names;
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
    m_cells.assign(size_t(count) * m_pageWidth, Cell{});
    m_arena.clear();
    m_pageFirst = -1;
    m_pageCount = 0;
    std::vector<unsigned char> seen(size_t(count), 0);
    const size_t width = m_pageWidth;
    bool stamped = false;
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
    if (rising && hi - lo < 4 * count + 64) {
        // Keys close together in rising order: one range of the table, rows not ours passed over.
        Stmt st(h, select + QStringLiteral("rowid >= ? AND rowid <= ? ORDER BY rowid"), &m_db->stmts());
        sqlite3_bind_int64(st.get(), 1, lo);
        sqlite3_bind_int64(st.get(), 2, hi);
        long idx = 0;
        while (st.step()) {
            const long long key = sqlite3_column_int64(st.get(), 0);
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

void Recordset::needColumn(int slot)
{
    // A column the page was read without: read the page again with it.
    MarkUsed(m_used, m_plan->used, slot);
    if (m_slotAt[size_t(slot)] < 0 && m_pageFirst >= 0)
        loadPage(m_pageFirst, m_pageCount);
}

std::vector<vb::Variant> Recordset::rowValues(long pos)
{
    auto it = m_changed.find(pos);
    if (it != m_changed.end())
        return it->second;
    ensurePage(pos);
    // Every column the page lacks, read with it in one go.
    int missing = -1;
    for (size_t k = 0; k < m_keyCols.size(); ++k)
        if (m_slotAt[k] < 0) {
            MarkUsed(m_used, m_plan->used, int(k));
            missing = int(k);
        }
    if (missing >= 0)
        needColumn(missing);
    std::vector<vb::Variant> out;
    out.reserve(m_cols.size());
    for (size_t i = 0; i < m_cols.size(); ++i)
        out.push_back(isDeleted(pos) ? vb::Variant::null() : cellValue(pos, int(i)));
    return out;
}

long Recordset::firstLive(long from, int step)
{
    for (long i = from; i >= 0; i += step) {
        if (i >= m_count) {
            // Past the rows read so far: read on, when there are more.
            if (step < 0 || !m_partial)
                break;
            readMore(i);
            if (i >= m_count)
                break;
        }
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
    return m_live;
}

// Every row read so far deleted while more are still to read: the current (deleted) row is
// neither, and the next move reads on.
bool Recordset::Eof() const
{
    checkOpen();
    return m_cur >= m_count || (m_live == 0 && !m_partial);
}

bool Recordset::Bof() const
{
    checkOpen();
    return m_cur < 0 || (m_live == 0 && !m_partial);
}

void Recordset::MoveFirst()
{
    checkOpen();
    if (m_live == 0 && m_partial)
        readMore(m_count);
    if (m_live == 0)
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    m_cur = firstLive(0, 1);
}

void Recordset::MoveLast()
{
    checkOpen();
    readAll();
    if (m_live == 0)
        throw DbError(QStringLiteral("No current record."));
    CancelUpdate();
    m_cur = firstLive(m_count - 1, -1);
}

void Recordset::MoveNext()
{
    checkOpen();
    // A walk's step: the next row at hand and no edit to drop.
    if (m_editMode == dbEditNone && atHand(m_cur + 1)) {
        ++m_cur;
        return;
    }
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
        if (m_cur < 0 || m_cur >= m_count)
            break;
    }
}

long Recordset::AbsolutePosition() const
{
    checkOpen();
    if (m_cur < 0 || m_cur >= m_count || isDeleted(m_cur))
        return -1;
    return m_cur - long(std::lower_bound(m_delSorted.begin(), m_delSorted.end(), m_cur) - m_delSorted.begin());
}

void Recordset::SetAbsolutePosition(long pos)
{
    checkOpen();
    while (pos >= m_live && m_partial)
        readMore(m_count + (pos - m_live));
    if (pos < 0 || pos >= m_live)
        throw DbError(QStringLiteral("Invalid argument: position %1.").arg(pos));
    CancelUpdate();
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
    const Column& c = m_cols[size_t(col)];
    // A walk's read: no edit, no row written here since the page was read, the row at hand and
    // the column read with it and asked for before (so the plan knows it).
    if (m_editMode == dbEditNone && m_changed.empty() && atHand(m_cur) &&
        (!c.byKey || (m_used[size_t(c.slot)] && m_slotAt[size_t(c.slot)] >= 0)))
        return cellValue(m_cur, col);
    if (m_editMode != dbEditNone) {
        if (m_counterLater && col == m_bases[0].counterCol)
            takeCounter();
        return m_buf[size_t(col)];
    }
    if (c.byKey)
        MarkUsed(m_used, m_plan->used, c.slot); // so that a page read now reads it
    checkCurrent();
    if (!m_changed.empty()) {
        auto it = m_changed.find(m_cur);
        if (it != m_changed.end())
            return it->second[size_t(col)];
    }
    if (c.byKey && (!m_used[size_t(c.slot)] || m_slotAt[size_t(c.slot)] < 0)) {
        needColumn(c.slot);
        if (isDeleted(m_cur))
            throw DbError(QStringLiteral("Record is deleted."));
    }
    return cellValue(m_cur, col);
}

Bookmark Recordset::GetBookmark() const
{
    checkOpen();
    if (m_cur < 0 || m_cur >= m_count)
        throw DbError(QStringLiteral("No current record."));
    if (isDeleted(m_cur))
        throw DbError(QStringLiteral("Record is deleted."));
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
    ensurePage(pos);
}

long Recordset::position(long long key) const
{
    // Keys in rising order only.
    auto it = std::lower_bound(m_rowids.begin(), m_rowids.end(), key);
    if (it == m_rowids.end() || *it != key)
        return -1;
    return long(it - m_rowids.begin());
}

} // namespace db
