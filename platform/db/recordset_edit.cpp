// AddNew, Edit, Update and Delete: the edit buffer, counters reserved ahead (or numbered by the
// INSERT when nothing reads them first), and the check that a row another station changed since
// Edit read it is not overwritten.
#include "db/recordset_internal.h"

#include "db/catalog.h"
#include "db/database.h"
#include "db/pgconn.h"
#include "db/transaction.h"

#include <optional>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;

namespace {

// The value a field shows once stored: the Jet type of the column.
vb::Variant asJet(const vb::Variant& stored, int jetType)
{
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

} // namespace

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
    if (m_db->IsServer() && stored.type() == vb::VarType::Text && stored.toString().contains(QChar(0)))
        throw DbError(detail::ServerNulMessage(c.name));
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
    const BaseTab& b = m_bases[size_t(base)];
    const Column& c = m_cols[size_t(b.counterCol)];
    if (m_db->IsServer()) {
        // The counter's own sequence: another station's AddNew gets the next number. Taken as a
        // write, so a rollback gives it back as a file's does.
        std::optional<Transaction> tx;
        if (!m_db->server().inTransaction())
            tx.emplace(*m_db);
        const long long next =
            m_db->server()
                .scalar(QStringLiteral("SELECT nextval(pg_get_serial_sequence($1, $2))"), {vb::Variant(b.target), vb::Variant(c.originColumn)},
                        detail::Reuse::Kept)
                .toLong();
        if (tx)
            tx->Commit();
        return next;
    }
    sqlite3* h = m_db->checkedHandle();
    detail::StmtCache* cache = &m_db->stmts();
    // Inside a transaction the statements below are enough; alone they take the write lock first.
    std::optional<Transaction> tx;
    if (sqlite3_get_autocommit(h))
        tx.emplace(*m_db);
    long long next = 0;
    if (m_db->catalog().hasTable(b.table.schema, QStringLiteral("sqlite_sequence"))) {
        // Moving the sequence on keeps the number ours: another station's AddNew gets the next one.
        const std::vector<vb::Variant> name{vb::Variant(b.table.name)};
        if (detail::Exec(h, b.counterBump, name, cache) == 0)
            detail::Exec(h, b.counterFirst, name, cache);
        next = detail::Scalar(h, b.counterRead, name, cache).toLong();
    } else {
        next = detail::Scalar(h, b.counterNext, {}, cache).toLong();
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
    // The added row goes after every row of the result: those not read yet are read first.
    readAll();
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
    m_counterLater = false;
    // The first base table takes the new row; its counter is known from now on. A counter the
    // INSERT numbers by the same rule is reserved only when something reads it before Update.
    if (m_bases[0].rowidSql >= 0 && m_bases[0].counterCol >= 0) {
        if (counterNumberedByInsert())
            m_counterLater = true;
        else
            takeCounter();
    }
    m_editMode = dbEditAdd;
    m_editRow = -1;
}

bool Recordset::counterNumberedByInsert() const
{
    // AUTOINCREMENT numbers a row max(sequence, highest key) + 1 and moves the sequence on, as
    // the reservation does; a counter that is not the row key keeps its reservation.
    const BaseTab& b = m_bases[0];
    if (b.counterIsRowKey < 0) {
        int yes = 0;
        if (!m_db->IsServer()) {
            const Column& c = m_cols[size_t(b.counterCol)];
            const QByteArray table = b.table.name.toUtf8(), column = c.originColumn.toUtf8();
            int notNull = 0, key = 0, autoinc = 0;
            yes = sqlite3_table_column_metadata(m_db->checkedHandle(), b.schema.constData(), table.constData(), column.constData(),
                                                nullptr, nullptr, &notNull, &key, &autoinc) == SQLITE_OK &&
                  key && autoinc;
        }
        b.counterIsRowKey = yes;
    }
    return b.counterIsRowKey == 1;
}

void Recordset::takeCounter()
{
    m_pendingCounter = reserveCounter(0);
    m_counterLater = false;
    m_buf[size_t(m_bases[0].counterCol)] = vb::Variant(int64_t(m_pendingCounter));
}

void Recordset::readForEdit()
{
    // Edit reads the row afresh: Update then writes only if it still holds these values.
    m_orig.assign(m_cols.size(), vb::Variant::null());
    m_origRead.assign(m_cols.size(), false);
    if (m_db->IsServer()) {
        for (size_t b = 0; b < m_bases.size(); ++b)
            serverReadBase(m_cur, b, true);
        return;
    }
    sqlite3* h = m_db->checkedHandle();
    for (size_t b = 0; b < m_bases.size(); ++b) {
        const BaseTab& base = m_bases[b];
        const long long key = rowid(m_cur, int(b));
        if (base.rowidSql < 0 || key == 0 || base.cols.empty())
            continue;
        Stmt st(h, base.readSql, &m_db->stmts());
        sqlite3_bind_int64(st.get(), 1, key);
        if (!st.step()) {
            if (m_keyset)
                markDeleted(m_cur);
            throw DbError(QStringLiteral("Record is deleted."));
        }
        for (size_t k = 0; k < base.cols.size(); ++k) {
            const size_t col = size_t(base.cols[k]);
            const int storage = sqlite3_column_type(st.get(), int(k));
            m_buf[col] = detail::FromColumn(st.get(), int(k), m_cols[col].def.type);
            m_orig[col] = detail::FromColumn(st.get(), int(k), -1);
            m_origRead[col] = storage != SQLITE_BLOB;
        }
    }
}

Recordset::Stamp Recordset::stamp()
{
    // A server keeps no data version a connection could read: Edit reads the row afresh and
    // Update checks every column.
    if (m_db->IsServer())
        return Stamp{};
    sqlite3* h = m_db->checkedHandle();
    Stamp out;
    out.changes = sqlite3_total_changes64(h);
    // While this connection holds the file's write lock no other connection can commit to it,
    // so the version read once in the transaction holds until the transaction ends.
    const BaseTab& base = m_bases[0];
    const bool writing = !sqlite3_get_autocommit(h) && sqlite3_txn_state(h, base.schema.constData()) == SQLITE_TXN_WRITE;
    if (writing) {
        auto known = m_db->m_versionsInWrite.constFind(base.versionSql);
        if (known != m_db->m_versionsInWrite.constEnd()) {
            out.version = known.value();
            return out;
        }
    }
    Stmt st(h, base.versionSql, &m_db->stmts());
    out.version = st.step() ? st.int64(0) : -1;
    if (writing && out.version >= 0)
        m_db->m_versionsInWrite.insert(base.versionSql, out.version);
    return out;
}

// The row as the page holds it, when the page has every column and nothing was written to the
// file since it was read (by this connection or another): what a fresh read would give.
bool Recordset::editFromPage()
{
    if (!m_keyset || m_changed.count(m_cur) || m_cur < m_pageFirst || m_cur >= m_pageFirst + m_pageCount)
        return false;
    for (int slot : m_slotAt)
        if (slot < 0)
            return false;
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
    // The row is read afresh below (which finds it deleted too): no page of rows around it.
    checkOpen();
    if (m_cur < 0 || m_cur >= m_count)
        throw DbError(QStringLiteral("No current record."));
    if (isDeleted(m_cur))
        throw DbError(QStringLiteral("Record is deleted."));
    if (!Updatable())
        throw DbError(QStringLiteral("Cannot update. Database or object is read-only."), m_source);
    // Computed values as the recordset holds them; the table's columns read afresh below.
    auto changed = m_changed.find(m_cur);
    m_buf.assign(m_cols.size(), vb::Variant::null());
    for (size_t i = 0; i < m_cols.size(); ++i)
        if (changed != m_changed.end())
            m_buf[i] = changed->second[i];
        else if (!m_cols[i].byKey)
            m_buf[i] = cellValue(m_cur, int(i));
    m_dirty.assign(m_cols.size(), false);
    // Taken before the row is read: a write after it makes Update check every column.
    m_editStamp = m_keyset ? stamp() : Stamp{};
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
    m_pendingCounter = 0;
    m_counterLater = false;
}

void Recordset::refreshRow(long pos)
{
    // A snapshot row added here shows what its tables gave it (defaults of a joined table).
    if (m_db->IsServer()) {
        for (size_t b = 0; b < m_bases.size(); ++b)
            serverReadBase(pos, b, false);
        return;
    }
    sqlite3* h = m_db->checkedHandle();
    for (size_t b = 0; b < m_bases.size(); ++b) {
        const BaseTab& base = m_bases[b];
        const long long key = rowid(pos, int(b));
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
    // The same writes on either backend; only how a statement runs and marks its values differs.
    const bool server = m_db->IsServer();
    sqlite3* h = server ? nullptr : m_db->checkedHandle();
    detail::StmtCache* cache = server ? nullptr : &m_db->stmts();
    auto mark = [&](size_t n) { return server ? QStringLiteral("$%1").arg(n) : QStringLiteral("?"); };
    // One statement is atomic by itself; writes to several tables go together.
    std::optional<Transaction> tx;
    if (m_bases.size() > 1)
        tx.emplace(*m_db);
    if (m_editMode == dbEditAdd) {
        std::vector<long long> keys(m_bases.size(), 0);
        for (size_t b = 0; b < m_bases.size(); ++b) {
            if (m_bases[b].rowidSql < 0)
                continue;
            QByteArray written(qsizetype(m_cols.size()) + 1, '\0');
            written[0] = char(b);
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
                written[qsizetype(i) + 1] = 1;
                vals.push_back(counter ? vb::Variant(int64_t(m_pendingCounter)) : detail::ToStorage(m_buf[i], c.def.type, c.name));
            }
            if (b != 0 && !any)
                continue; // a joined table gets a row only when one of its fields was set
            QString sql = m_plan->inserts.value(written);
            if (sql.isEmpty()) {
                QStringList names, marks;
                for (size_t i = 0; i < m_cols.size(); ++i)
                    if (written[qsizetype(i) + 1]) {
                        names << m_cols[i].quoted;
                        marks << mark(size_t(names.size()));
                    }
                const QString& target = m_bases[b].target;
                sql = vals.empty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(target)
                                   : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(target, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
                // Bounded: a recordset writing ever other columns must not pile texts up.
                if (m_plan->inserts.size() >= 64)
                    m_plan->inserts.clear();
                m_plan->inserts.insert(written, sql);
            }
            if (server) {
                // Alone, the insert takes the writers' lock as every server write does.
                detail::PgConn& pg = m_db->server();
                std::optional<Transaction> own;
                if (!pg.inTransaction())
                    own.emplace(*m_db);
                const detail::PgResult r = pg.exec(sql + QStringLiteral(" RETURNING rowid"), vals, m_source, detail::Reuse::Kept);
                if (own)
                    own->Commit();
                keys[b] = r.rows() > 0 ? r.int64(0, 0) : 0;
            } else {
                detail::Exec(h, sql, vals, cache);
                keys[b] = sqlite3_last_insert_rowid(h);
            }
        }
        if (m_counterLater) {
            // The INSERT numbered the row: its key is the counter the buffer shows from now on.
            m_buf[size_t(m_bases[0].counterCol)] = vb::Variant(int64_t(keys[0]));
            m_counterLater = false;
        }
        if (tx)
            tx->Commit();
        const long pos = m_count++;
        for (long long k : keys)
            m_rowids.push_back(k);
        m_del.push_back(0);
        ++m_live;
        for (size_t i = 0; i < m_cols.size(); ++i)
            if (!m_cols[i].byKey)
                m_stored.push_back(m_buf[i]);
        if (m_keyset) {
            if (pos > 0 && m_rowids[size_t(pos)] <= m_rowids[size_t(pos - 1)])
                m_ascending = false;
            keepWritten(pos);
        } else {
            refreshRow(pos);
        }
        m_cur = pos;
        m_lastModified = pos + 1;
    } else {
        if (m_editRow < 0 || m_editRow >= m_count)
            throw DbError(QStringLiteral("No current record."));
        const long pos = m_editRow;
        // Nothing written to the file since Edit read the row: it still holds what Edit read,
        // so the write needs no check of every column. The write lock, taken first, keeps it so.
        // (A server keeps no such stamp: every column is checked there.)
        bool unchanged = false;
        if (!server && m_keyset && m_editStamp.version >= 0) {
            if (!tx && sqlite3_get_autocommit(h))
                tx.emplace(*m_db);
            unchanged = stamp() == m_editStamp;
        }
        for (size_t b = 0; b < m_bases.size(); ++b) {
            QStringList sets;
            std::vector<vb::Variant> vals;
            std::vector<const Column*> checked;
            std::vector<vb::Variant> origs;
            for (size_t i = 0; i < m_cols.size(); ++i) {
                const Column& c = m_cols[i];
                if (c.base != int(b))
                    continue;
                if (m_dirty[i]) {
                    vals.push_back(detail::ToStorage(m_buf[i], c.def.type, c.name));
                    sets << c.quoted + QStringLiteral(" = ") + mark(vals.size());
                }
                if (!unchanged && i < m_origRead.size() && m_origRead[i]) {
                    checked.push_back(&c);
                    origs.push_back(m_orig[i]);
                }
            }
            if (sets.isEmpty())
                continue;
            const long long key = rowid(pos, int(b));
            if (key == 0)
                throw DbError(QStringLiteral("Cannot update: the joined row of '%1' does not exist.").arg(m_bases[b].alias));
            vals.push_back(vb::Variant(int64_t(key)));
            const QString keyMark = mark(vals.size());
            // The row must still hold what Edit read, to the letter.
            QString same;
            for (size_t k = 0; k < checked.size(); ++k) {
                vals.push_back(origs[k]);
                const Column& c = *checked[k];
                const bool text = c.def.type == dbText || c.def.type == dbMemo;
                same += server ? QStringLiteral(" AND %1%2 IS NOT DISTINCT FROM %3")
                                     .arg(c.quoted, text ? QStringLiteral(" COLLATE \"C\"") : QString(), mark(vals.size()))
                               : QStringLiteral(" AND %1 IS ? COLLATE BINARY").arg(c.quoted);
            }
            const QString& target = m_bases[b].target;
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = %3%4").arg(target, sets.join(QLatin1String(", ")), keyMark, same);
            const long n = server ? m_db->serverWrite(sql, vals, m_source) : detail::Exec(h, sql, vals, cache);
            if (n == 0) {
                const QString probe = QStringLiteral("SELECT 1 FROM %1 WHERE rowid = %2").arg(target, mark(1));
                const std::vector<vb::Variant> keyOnly{vb::Variant(int64_t(key))};
                const bool exists = server ? !m_db->server().scalar(probe, keyOnly).isNull() : !detail::Scalar(h, probe, keyOnly, cache).isNull();
                // What the other station wrote is what the recordset shows from now on.
                m_changed.erase(pos);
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
    if (key != 0 && m_db->IsServer())
        m_db->serverWrite(QStringLiteral("DELETE FROM %1 WHERE rowid = $1").arg(m_bases[size_t(b)].target), {vb::Variant(int64_t(key))}, m_source);
    else if (key != 0)
        detail::Exec(m_db->checkedHandle(),
                     QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Qualified(m_bases[size_t(b)].table.schema, m_bases[size_t(b)].table.name)),
                     {vb::Variant(int64_t(key))}, &m_db->stmts());
    markDeleted(m_cur);
}

Bookmark Recordset::LastModified() const
{
    checkOpen();
    if (m_lastModified == 0)
        throw DbError(QStringLiteral("Not a valid bookmark: no record was added or changed."));
    return m_lastModified;
}

} // namespace db
