// Recordsets on a server database: the open streams the rows (never the whole result at once);
// a recordset over one table reads its first page and its further keys as moves reach them
// (read whole when the server sorts the result or a transaction is open), and reads later
// pages by key, so it shows what other stations commit as a file's does, and a join keeps its
// values from the open. Edits write by row key and check that the row still holds what Edit
// read; finds run the criteria on the server.
#include "db/recordset_internal.h"

#include "db/catalog.h"
#include "db/database.h"
#include "db/pgconn.h"
#include "db/transaction.h"

#include <QRegularExpression>
#include <climits>
#include <optional>
#include <unordered_set>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::kPage;
using detail::tableNameOf;

namespace {

int typeOfServer(unsigned oid)
{
    switch (oid) {
    case detail::PgType::Bool:
        return dbBoolean;
    case detail::PgType::Int2:
    case detail::PgType::Int4:
    case detail::PgType::Int8:
        return dbLong;
    case detail::PgType::Float4:
    case detail::PgType::Float8:
    case detail::PgType::Numeric:
        return dbDouble;
    case detail::PgType::Bytea:
        return dbLongBinary;
    default:
        return dbText;
    }
}
} // namespace

QString detail::ServerScratchDecl(int jetType)
{
    switch (jetType) {
    case dbBoolean:
        return QStringLiteral("boolean");
    case dbByte:
    case dbInteger:
    case dbLong:
        return QStringLiteral("bigint");
    case dbDate:
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        return QStringLiteral("double precision");
    case dbBinary:
    case dbLongBinary:
        return QStringLiteral("bytea");
    default:
        return QStringLiteral("text COLLATE main.cv_nocase");
    }
}

void Recordset::makeServerPlan(const detail::PgResult& r, const QString& sql, bool byName, const Translated* t)
{
    Catalog& cat = m_db->catalog();
    auto plan = std::make_shared<Plan>();
    plan->sql = sql;
    plan->byName = byName;
    const int n = r.columns();
    plan->sqlColumns = n;
    QVector<BaseTable> bases;
    QStringList dateColumns;
    if (t) {
        bases = t->baseTables;
        dateColumns = t->dateColumns;
    } else {
        auto ref = cat.resolveTable(*tableNameOf(m_source), QString());
        bases.push_back(BaseTable{*ref, *tableNameOf(m_source), 0});
    }
    auto& pb = plan->bases;
    for (const BaseTable& b : bases)
        pb.push_back(BaseTab{b.table, b.alias, b.rowidColumn < n ? b.rowidColumn : -1, -1, {}, {}, {}, Qualified(b.table.schema, b.table.name), {}, {}, {}, {}, {}});
    std::vector<bool> hidden(size_t(n), false);
    for (const BaseTab& b : pb)
        if (b.rowidSql >= 0)
            hidden[size_t(b.rowidSql)] = true;
    auto& cols = plan->cols;
    int exprNo = 1000;
    for (int i = 0; i < n; ++i) {
        const QString name = r.name(i);
        const unsigned oid = r.tableOid(i);
        if (hidden[size_t(i)] || name.startsWith(QLatin1String("__rowid")) || (oid != 0 && name == QLatin1String("rowid")))
            continue;
        Column c;
        c.sqlIndex = i;
        c.name = name;
        QString table;
        const QString origin = oid != 0 ? m_db->serverTableName(oid, r.tableColumn(i), &table) : QString();
        if (!origin.isEmpty()) {
            bool found = false;
            for (const FieldDef& f : cat.fieldDefs(TableRef{QStringLiteral("main"), table}))
                if (f.name.compare(origin, Qt::CaseInsensitive) == 0) {
                    c.def = f;
                    found = true;
                    break;
                }
            if (!found) {
                c.def.type = typeOfServer(r.typeOid(i));
                c.computed = true;
            }
            c.originTable = table;
            c.originColumn = origin;
            c.quoted = Ident(origin);
            for (size_t b = 0; b < pb.size(); ++b)
                if (pb[b].rowidSql >= 0 && pb[b].table.name.compare(table, Qt::CaseInsensitive) == 0) {
                    c.base = int(b);
                    break;
                }
        } else {
            c.computed = true;
            if (name == QLatin1String("?column?"))
                c.name = QStringLiteral("Expr%1").arg(exprNo++);
        }
        c.dateValued = c.computed && dateColumns.contains(name, Qt::CaseInsensitive);
        c.def.name = c.name;
        cols.push_back(c);
    }
    plan->placeColumns(QStringLiteral("$1"));
    // In the order rows are stored (a table by name, or no order asked for): the statement reads
    // on after the last key, and its order goes on the statement reading from it, so that the
    // server plans the two as one (a subquery with an ORDER BY it plans apart).
    const QString stored = byName ? QStringLiteral(" ORDER BY rowid")
                           : t && !t->baseTables.isEmpty() ? QStringLiteral(" ORDER BY %1.rowid").arg(Ident(t->baseTables[0].alias))
                                                            : QString();
    plan->sortKeys = plan->keyset && !stored.isEmpty() && sql.endsWith(stored) && !pb.empty() && pb[0].rowidSql >= 0;
    plan->unorderedSql = plan->sortKeys ? sql.chopped(stored.size()) : sql;
    m_plan = plan;
}

// The statement's rows by place (c0, c1, ...) for a statement reading them, with that statement's
// order: "FROM (...) AS cv_q (...)", and where in stored order the ORDER BY, after where.
QString Recordset::Plan::serverRows(const QString& where) const
{
    const QString from = QStringLiteral(" FROM (%1) AS cv_q (%2)").arg(unorderedSql, placeNames());
    return sortKeys ? from + where + QStringLiteral(" ORDER BY c%1").arg(bases[0].rowidSql) : from + where;
}

void Recordset::openOnServer()
{
    detail::PgConn& pg = m_db->server();
    bool checked = false; // the caches were checked just now, in a round trip of their own
    for (int relearnt = 0;;) {
        // The look at the catalogue goes in the statement's round trip when its plan is kept: a
        // statement made from stale caches is let go of, and made again from fresh ones.
        const std::optional<QString> look = checked ? std::nullopt : m_db->lookAhead(!m_db->m_plans.contains(m_source));
        checked = false;
        bool looked = false; // the look's rows were read
        const long generation = m_db->m_cacheGeneration;
        std::shared_ptr<const Translated> t;
        QString sql, streamed;
        bool first = true, relearn = false, keptPlan = false;
        long keep = 0;
        bool firstPage = false;
        try {
            auto kept = m_db->m_plans.constFind(m_source);
            m_plan = kept != m_db->m_plans.constEnd() ? kept.value() : nullptr;
            keptPlan = m_plan != nullptr;
            bool byName = false;
            // The key first: a column another station adds moves none of the columns a plan knows.
            sql = sourceSql(QStringLiteral("SELECT rowid AS __rowid0, * FROM %1 ORDER BY rowid"), byName, t);
            if (t && t->parameterCount != int(m_params.size()))
                throw DbError(QStringLiteral("Too few parameters. Expected %1, given %2.").arg(t->parameterCount).arg(m_params.size()), m_source);
            // The rows come one at a time: the values of the first page are kept with every row's
            // keys (and computed values); later pages are read by key when they are asked for.
            if (!m_plan) {
                // Learnt from the statement's description: nothing else may run on the connection
                // while the rows stream.
                makeServerPlan(pg.describe(sql, m_source), sql, byName, t.get());
                if (m_db->m_plans.size() >= 300)
                    m_db->m_plans.clear();
                m_db->m_plans.insert(m_source, m_plan);
            }
            const Plan& plan = *m_plan;
            const size_t nk = plan.keyCols.size();
            // What earlier opens of the plan read by key; the first open reads every column.
            const bool learnt = plan.used.size() == nk;
            if (!learnt)
                plan.used.assign(nk, 0);
            // The statement streamed: a keyset whose callers' columns are known gives its keys,
            // those columns and the computed ones alone (a walk reading two fields moves two).
            std::vector<int> at(plan.cols.size(), -1);
            int rowidAt = plan.bases.empty() ? -1 : plan.bases[0].rowidSql;
            std::vector<int> slotAt(nk, -1);
            size_t width = 0;
            QStringList picked; // learnt keyset: the statement's columns streamed
            if (plan.keyset && learnt) {
                picked << QStringLiteral("c%1").arg(rowidAt);
                rowidAt = 0;
                for (size_t i = 0; i < plan.cols.size(); ++i) {
                    const Column& c = plan.cols[i];
                    if (c.byKey && !plan.used[size_t(c.slot)])
                        continue;
                    at[i] = int(picked.size());
                    picked << QStringLiteral("c%1").arg(c.sqlIndex);
                    if (c.byKey)
                        slotAt[size_t(c.slot)] = int(width++);
                }
            } else {
                for (size_t i = 0; i < plan.cols.size(); ++i) {
                    at[i] = plan.cols[i].sqlIndex;
                    if (plan.cols[i].byKey)
                        slotAt[size_t(plan.cols[i].slot)] = int(width++);
                }
            }
            // A keyset opened outside a transaction reads its first page and stops; moves read on
            // (serverReadMore). One the server sorts whole before its first row is read whole, as
            // on a file: every read on would sort it again. In stored order the page is a page of
            // values, as on a file, and its rows carry the snapshot they were read in, which dates
            // the read; in another order it is kPage rows, which the server reads from an index
            // wherever one gives the order.
            std::vector<vb::Variant> params = byName ? std::vector<vb::Variant>() : m_params;
            const QString limit = QStringLiteral(" LIMIT $%1").arg(params.size() + 1);
            const long firstRows = plan.sortKeys ? detail::PageRows(width) : kPage;
            firstPage = plan.keyset && !pg.inTransaction();
            if (firstPage && plan.serverSorts < 0) {
                std::vector<vb::Variant> explained = params;
                explained.emplace_back(int64_t(firstRows));
                const detail::PgResult r = pg.exec(QStringLiteral("EXPLAIN SELECT *") + plan.serverRows() + limit, explained, m_source);
                static const QRegularExpression sortNode(QStringLiteral("^\\s*(->\\s*)?Sort\\b"));
                plan.serverSorts = 0;
                for (int i = 0; i < r.rows(); ++i)
                    if (sortNode.match(r.text(i, 0)).hasMatch())
                        plan.serverSorts = 1;
            }
            firstPage = firstPage && plan.serverSorts == 0;
            keep = firstPage ? firstRows : plan.keyset ? detail::PageRows(width) : 0;
            const QString snapshot = firstPage && plan.sortKeys ? QStringLiteral(", (SELECT pg_current_snapshot()::text)") : QString();
            streamed = sql;
            int streamedColumns = plan.sqlColumns;
            if (!picked.isEmpty()) {
                streamed = QStringLiteral("SELECT ") + picked.join(QLatin1String(", ")) + snapshot + plan.serverRows();
                streamedColumns = int(picked.size());
            } else if (firstPage) {
                streamed = QStringLiteral("SELECT cv_q.*") + snapshot + plan.serverRows();
            }
            if (!snapshot.isEmpty())
                ++streamedColumns;
            if (firstPage) {
                streamed += limit;
                params.emplace_back(int64_t(keep));
            }
            // The columns a row fills, picked once: a walk's row touches the few it reads, not all.
            std::vector<size_t> cells, valued;
            for (size_t i = 0; i < plan.cols.size(); ++i)
                if (!plan.cols[i].byKey)
                    valued.push_back(i);
                else if (at[i] >= 0)
                    cells.push_back(i);
            auto take = [&](const detail::PgResult& r) {
                if (first) {
                    first = false;
                    if (r.columns() != streamedColumns) {
                        relearn = true;
                        return;
                    }
                    plan.startOpen(*this);
                    m_used = plan.used;
                    m_slotAt = slotAt;
                    m_pageWidth = width;
                }
                if (relearn)
                    return;
                if (!snapshot.isEmpty() && m_count == 0 && r.rows() > 0)
                    m_readSnapshot = r.text(0, streamedColumns - 1);
                for (int row = 0; row < r.rows(); ++row) {
                    for (size_t b = 0; b < m_bases.size(); ++b) {
                        const int key = b == 0 ? rowidAt : m_bases[b].rowidSql;
                        m_rowids.push_back(key >= 0 && !r.isNull(row, key) ? r.int64(row, key) : 0);
                    }
                    if (m_count < keep)
                        for (size_t i : cells) {
                            m_cells.emplace_back();
                            detail::CopyServerCell(r, row, at[i], m_cells.back(), m_arena);
                        }
                    for (size_t i : valued)
                        keepServerValue(r, row, at[i], i);
                    ++m_count;
                }
            };
            if (!look) {
                pg.stream(streamed, params, m_source, take, detail::Reuse::Kept);
            } else if (!pg.stream({*look, [&](const detail::PgResult& r) { return looked = true, m_db->cachesHold(r); }}, streamed,
                                  params, m_source, take, detail::Reuse::Kept)) {
                continue;
            }
        } catch (const DbError&) {
            // Failed before the look was read: made from stale caches (or the connection was
            // lost, and is opened again)? Checked now, and opened again when they were.
            if (look && !looked) {
                m_db->checkCaches();
                checked = true;
                if (generation != m_db->m_cacheGeneration)
                    continue;
            }
            // A kept plan naming columns another station took away: learn it again.
            if (first && streamed != sql && keptPlan && relearnt == 0)
                relearn = true;
            else
                throw;
        }
        if (relearn) {
            // The table changed under a kept plan (another station's ALTER): learn it again.
            if (relearnt++ > 0)
                throw DbError(QStringLiteral("The table changed while the recordset was opened."), m_source);
            m_db->clearCaches();
            continue;
        }
        if (m_keyset) {
            m_pageFirst = 0;
            m_pageCount = std::min(m_count, keep);
            m_partial = firstPage && m_count == keep;
        }
        break;
    }
}

// A value kept from the statement (a computed column, or every column of a snapshot); the first
// value not Null types a computed column (its field too, when the recordset is open).
void Recordset::keepServerValue(const detail::PgResult& r, int row, int col, size_t i)
{
    const Column& c = m_cols[i];
    vb::Variant v = r.value(row, col, c.computed ? -1 : c.def.type);
    const bool number = v.type() == vb::VarType::Double || v.type() == vb::VarType::Long;
    if (c.dateValued && number)
        v = vb::Variant::fromDate(v.toDouble());
    if (c.computed && !m_typed[i] && !v.isNull()) {
        m_cols.own()[i].def.type = c.dateValued && number ? int(dbDate) : typeOfServer(r.typeOid(col));
        m_typed[i] = true;
        if (m_open)
            m_fields.m_items[i].m_def.type = m_cols[i].def.type;
    }
    m_stored.push_back(v);
}

// Reads on past the rows read so far. In stored order (sortKeys) a slice at a time
// after the last key, while the snapshot a read sees is the last read's: then no transaction has
// ended since, so the rows after the last key are the ones the open would have given. Otherwise
// (written since, here or by another station; inside a transaction, whose own writes leave the
// snapshot as it was; or an order the server may give differently from one run to the next, as
// ties or a parallel scan can) every row is read again to the end and the ones not yet held
// follow those read, which keep their places. Whether rows are left to read.
bool Recordset::serverReadMore(long upTo)
{
    const Plan& plan = *m_plan;
    detail::PgConn& pg = m_db->server();
    if (plan.readOnSql.isEmpty()) {
        QStringList picked = plan.keyAndComputed();
        if (plan.sortKeys)
            picked << QStringLiteral("(SELECT pg_current_snapshot()::text)");
        const int after = plan.byName ? 1 : int(m_params.size()) + 1;
        plan.readOnSql = QStringLiteral("SELECT ") + picked.join(QLatin1String(", ")) +
                         (plan.sortKeys ? plan.serverRows(QStringLiteral(" WHERE c%1 > $%2").arg(plan.bases[0].rowidSql).arg(after)) +
                                              QStringLiteral(" LIMIT $%1").arg(after + 1)
                                        : plan.serverRows());
    }
    std::unordered_set<long long> held;
    bool fromStart = !plan.sortKeys || pg.inTransaction();
    bool more = false;
    for (;;) {
        if (fromStart)
            held.insert(m_rowids.begin(), m_rowids.end());
        const long slice = fromStart ? LONG_MAX : sliceFor(upTo);
        std::vector<vb::Variant> params = plan.byName ? std::vector<vb::Variant>() : m_params;
        if (plan.sortKeys) {
            params.emplace_back(int64_t(fromStart ? LLONG_MIN : m_rowids.back()));
            params.push_back(slice == LONG_MAX ? vb::Variant::null() : vb::Variant(int64_t(slice + 1)));
        }
        long n = 0;
        bool stale = false;
        QString seen;
        pg.stream(
            plan.readOnSql, params, m_source, [&](const detail::PgResult& r) {
                for (int row = 0; row < r.rows() && !stale; ++row) {
                    if (plan.sortKeys && seen.isEmpty()) {
                        seen = r.text(row, r.columns() - 1);
                        stale = !fromStart && seen != m_readSnapshot;
                        if (stale)
                            break;
                    }
                    if (n == slice) {
                        more = true;
                        break;
                    }
                    const long long key = r.int64(row, 0);
                    if (fromStart && held.count(key))
                        continue;
                    m_rowids.push_back(key);
                    int at = 1;
                    for (size_t i = 0; i < m_cols.size(); ++i)
                        if (!m_cols[i].byKey)
                            keepServerValue(r, row, at++, i);
                    ++m_count;
                    ++n;
                }
            },
            detail::Reuse::Kept);
        // No row where one followed the last read: rows went since.
        stale = stale || (!fromStart && seen.isEmpty());
        m_readSnapshot = seen;
        if (!stale)
            return more;
        fromStart = true;
    }
}

// The row's columns of one base table read afresh: into the edit buffer (and as Edit read them),
// or into the recordset's kept values.
void Recordset::serverReadBase(long pos, size_t b, bool forEdit)
{
    const BaseTab& base = m_bases[b];
    const long long key = rowid(pos, int(b));
    if (base.rowidSql < 0 || key == 0 || base.cols.empty())
        return;
    const detail::PgResult r = m_db->server().exec(base.readSql, {vb::Variant(int64_t(key))}, m_source, detail::Reuse::Kept);
    if (r.rows() == 0) {
        if (forEdit) {
            // Gone from its table: gone from the recordset too, as a dynaset finds it.
            markDeleted(pos);
            throw DbError(QStringLiteral("Record is deleted."));
        }
        return;
    }
    for (size_t k = 0; k < base.cols.size(); ++k) {
        const size_t col = size_t(base.cols[k]);
        const Column& c = m_cols[col];
        if (forEdit) {
            m_buf[col] = r.value(0, int(k), c.def.type);
            m_orig[col] = r.value(0, int(k));
            m_origRead[col] = c.def.type != dbBinary && c.def.type != dbLongBinary;
        } else if (!c.byKey) {
            m_stored[size_t(pos) * size_t(m_storedCount) + size_t(c.slot)] = r.value(0, int(k), c.def.type);
        }
    }
}

long Recordset::serverFindByCopy(const QString& criteria, long from, int step)
{
    detail::PgConn& pg = m_db->server();
    Catalog& cat = m_db->catalog();
    // The rows as they are now, not as a page read earlier holds them.
    if (m_keyset) {
        m_pageFirst = -1;
        m_pageCount = 0;
        m_changed.clear();
    }
    const QString table = QStringLiteral("CvFindRows");
    const QString pos = QStringLiteral("CvFindPos");
    std::vector<SessionColumn> columns{SessionColumn{pos, dbLong}};
    QVector<ColumnMeta> meta{ColumnMeta{pos, dbLong}};
    std::vector<int> used;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Column& c = m_cols[i];
        if (std::any_of(meta.begin(), meta.end(), [&](const ColumnMeta& m) { return m.name.compare(c.name, Qt::CaseInsensitive) == 0; }))
            continue;
        columns.push_back(SessionColumn{c.name, c.def.type});
        meta.push_back(ColumnMeta{c.name, c.def.type});
        used.push_back(int(i));
    }
    const QString scratch = Qualified(QStringLiteral("pg_temp"), table);
    // The criteria are translated for the copy's columns before there is a copy: a page the
    // recordset's own statement answers needs none.
    Translated t;
    {
        struct Cleanup {
            Catalog& cat;
            ~Cleanup() { cat.clearScratchTable(); }
        } cleanup{cat};
        cat.setScratchTable(table, meta);
        const QString alias = m_bases.size() == 1 && !m_bases[0].alias.isEmpty() ? QStringLiteral(" AS [%1]").arg(m_bases[0].alias) : QString();
        t = m_db->translate(QStringLiteral("SELECT %1 FROM %2%3 WHERE %4").arg(pos, table, alias, criteria));
    }
    std::unique_ptr<SessionTable> copy;

    // One table's rows (renamed or computed fields): the criteria run on the recordset's own
    // statement over a page of its keys, with no copy of the rows. A row the statement no longer
    // gives (an added or edited row its WHERE leaves out) is searched in a copy, as before.
    QString onStatement;
    const int keyParam = int(m_params.size()) + 1;
    if (m_keyset && m_bases.size() == 1 && m_bases[0].rowidSql >= 0 && t.parameterCount == 0 && t.sql.count(scratch) == 1) {
        const Plan& plan = *m_plan;
        const QString key = QStringLiteral("c%1").arg(m_bases[0].rowidSql);
        QStringList places, fields{key + QStringLiteral(" AS ") + Ident(pos), key + QStringLiteral(" AS rowid")};
        for (int i = 0; i < plan.sqlColumns; ++i)
            places << QStringLiteral("c%1").arg(i);
        for (int k : used) {
            const Column& c = m_cols[size_t(k)];
            const bool text = c.def.type == dbText || c.def.type == dbMemo;
            // A text field compares case-blind, as the copy's text column does.
            fields << (text ? QStringLiteral("c%1::text COLLATE main.cv_nocase AS %2") : QStringLiteral("c%1 AS %2"))
                          .arg(QString::number(c.sqlIndex), Ident(c.name));
        }
        QString search = t.sql;
        search.replace(scratch, Ident(table));
        onStatement = QStringLiteral("WITH %1 AS (SELECT %2 FROM (%3) AS cv_q (%4) WHERE c%5 = ANY($%6::bigint[])) "
                                     "SELECT cv_r.%7, cv_r.%7 IN (SELECT cv_s.%7 FROM (%8) AS cv_s) FROM %1 AS cv_r")
                          .arg(Ident(table), fields.join(QLatin1String(", ")), plan.sql, places.join(QLatin1String(", ")),
                               QString::number(m_bases[0].rowidSql), QString::number(keyParam), Ident(pos), search);
    }
    for (long start = from; start >= 0 && start < m_count;) {
        const long a = step > 0 ? start : std::max(0L, start - kPage + 1);
        const long b = step > 0 ? std::min(m_count, start + kPage) : start + 1;
        if (!onStatement.isEmpty()) {
            QByteArray keys = "{";
            for (long i = a; i < b; ++i)
                keys += (i > a ? "," : "") + QByteArray::number(rowid(i, 0));
            keys += '}';
            std::vector<vb::Variant> vals = m_params;
            vals.push_back(vb::Variant(QString::fromLatin1(keys)));
            QHash<long long, bool> given; // key -> whether it matches
            const detail::PgResult r = pg.exec(onStatement, vals, criteria);
            for (int i = 0; i < r.rows(); ++i)
                given.insert(r.int64(i, 0), !r.isNull(i, 1) && r.text(i, 1) == QLatin1String("t"));
            bool whole = true;
            for (long i = step > 0 ? a : b - 1; i >= a && i < b; i += step) {
                if (isDeleted(i))
                    continue;
                const auto g = given.constFind(rowid(i, 0));
                if (g == given.constEnd()) {
                    whole = false;
                    break;
                }
                if (g.value())
                    return i;
            }
            if (whole) {
                start = step > 0 ? b : a - 1;
                continue;
            }
        }
        if (!copy)
            copy = m_db->CreateSessionTable(table, columns);
        pg.exec(QStringLiteral("DELETE FROM %1").arg(scratch));
        copy->Append(findCopyRows(a, b, used));
        const detail::PgResult q = pg.exec(t.sql, {}, criteria);
        int posCol = 0;
        for (int i = 0; i < q.columns(); ++i)
            if (q.name(i).compare(pos, Qt::CaseInsensitive) == 0)
                posCol = i;
        std::vector<long> matches;
        for (int i = 0; i < q.rows(); ++i)
            matches.push_back(long(q.int64(i, posCol)));
        if (!matches.empty())
            return step > 0 ? *std::min_element(matches.begin(), matches.end()) : *std::max_element(matches.begin(), matches.end());
        start = step > 0 ? b : a - 1;
    }
    return -1;
}

} // namespace db
