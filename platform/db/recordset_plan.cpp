// Opening a recordset: the plan learnt from a source text (kept by the connection), the open's
// read of keys and first values, and closing. Apart from paging and editing, which use the plan.
#include "db/recordset_internal.h"

#include "db/catalog.h"
#include "db/database.h"

#include <climits>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;
using detail::CopyCell;
using detail::kAheadPages;
using detail::kNarrow;
using detail::kPage;
using detail::kReadSlice;
using detail::PageRows;
using detail::tableNameOf;

Recordset::Recordset(std::shared_ptr<Database> db, const QString& source, const std::vector<vb::Variant>& params)
    : m_db(std::move(db)), m_source(source), m_params(params)
{
}

Recordset::~Recordset() = default;

namespace {

QString str(const char* p)
{
    return p ? QString::fromUtf8(p) : QString();
}

// A name equal to SQLite's UTF-8 text, for names of ASCII letters (anything else is converted).
bool SameAscii(const QString& name, const char* utf8)
{
    const QChar* p = name.constData();
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == 0 || b >= 0x80 || p[i].unicode() != b)
            return false;
    }
    return utf8[name.size()] == 0;
}

// Whether SQLite reads sql's rows from an index holding every column it asks for.
bool ReadsACoveringIndex(sqlite3* h, const QString& sql)
{
    Stmt st(h, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    bool covering = false;
    while (st.step())
        covering = covering || st.text(3).contains(QLatin1String("COVERING INDEX"));
    return covering;
}

// The temporary b-trees SQLite's plan for sql sorts with: one for the whole ORDER BY or GROUP
// BY, or only for the terms after those an index gives in order (a group at a time).
struct PlannedSorts {
    bool whole = false, inGroups = false;
};
PlannedSorts SortsOf(sqlite3* h, const QString& sql)
{
    Stmt st(h, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    PlannedSorts sorts;
    while (st.step()) {
        const QString detail = st.text(3);
        if (!detail.startsWith(QLatin1String("USE TEMP B-TREE FOR ")))
            continue;
        if (detail.endsWith(QLatin1String("RIGHT PART OF ORDER BY")) || detail.endsWith(QLatin1String(" TERMS OF ORDER BY")))
            sorts.inGroups = true;
        else
            sorts.whole = true;
    }
    return sorts;
}

// Whether SQLite's plan for sql sorts its whole result before the first row: a temporary b-tree
// for the whole ORDER BY or GROUP BY, not only for the terms after those an index gives in order.
bool SortsWholeResult(sqlite3* h, const QString& sql)
{
    const PlannedSorts sorts = SortsOf(h, sql);
    return sorts.whole || !sorts.inGroups;
}

// A name as the translator quotes it ("a""b"), read from sql at pos; empty when none is there.
QString QuotedName(const QString& sql, qsizetype& pos)
{
    if (pos >= sql.size() || sql[pos] != QLatin1Char('"'))
        return QString();
    QString name;
    for (qsizetype i = pos + 1; i < sql.size(); ++i) {
        if (sql[i] != QLatin1Char('"')) {
            name += sql[i];
        } else if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('"')) {
            name += sql[++i];
        } else {
            pos = i + 1;
            return name;
        }
    }
    return QString();
}

// The terms of the statement's last ORDER BY when it ends the statement and each term is a
// column of the table named alias, sorted one way ("alias"."name" or "name", then DESC or not; a
// '+' before it keeps SQLite off an index): each column's name and whether descending.
std::vector<std::pair<QString, bool>> OrderColumns(const QString& sql, const QString& alias)
{
    static const QString orderBy = QStringLiteral(" ORDER BY ");
    qsizetype pos = sql.lastIndexOf(orderBy);
    if (pos < 0)
        return {};
    pos += orderBy.size();
    std::vector<std::pair<QString, bool>> terms;
    for (;;) {
        if (pos < sql.size() && sql[pos] == QLatin1Char('+'))
            ++pos;
        QString name = QuotedName(sql, pos);
        if (pos < sql.size() && sql[pos] == QLatin1Char('.')) {
            if (name.compare(alias, Qt::CaseInsensitive) != 0)
                return {};
            ++pos;
            name = QuotedName(sql, pos);
        }
        if (name.isEmpty())
            return {};
        const bool desc = QStringView(sql).mid(pos).startsWith(QLatin1String(" DESC"));
        pos += desc ? 5 : 0;
        terms.emplace_back(name, desc);
        if (pos == sql.size())
            return terms;
        if (!QStringView(sql).mid(pos).startsWith(QLatin1String(", ")))
            return {};
        pos += 2;
    }
}

int typeOfStorage(int storage)
{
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

} // namespace

void Recordset::makePlan(sqlite3_stmt* st, const QString& sql, bool byName, const Translated* t)
{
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
        auto ref = cat.resolveTable(*tableNameOf(m_source), QString());
        bases.push_back(BaseTable{*ref, *tableNameOf(m_source), n - 1});
    }
    auto& pb = plan->bases;
    for (const BaseTable& b : bases) {
        const QString schema = b.table.schema.isEmpty() ? QStringLiteral("main") : b.table.schema;
        pb.push_back(BaseTab{b.table, b.alias, b.rowidColumn, -1, {}, {}, QStringLiteral("PRAGMA %1.data_version").arg(Ident(schema)),
                             Qualified(b.table.schema, b.table.name), schema.toUtf8(), {}, {}, {}, {}});
    }
    std::vector<bool> hidden(size_t(n), false);
    for (const BaseTab& b : pb)
        if (b.rowidSql >= 0 && b.rowidSql < n)
            hidden[size_t(b.rowidSql)] = true;
    // A base without its rowid column cannot be edited.
    for (BaseTab& b : pb)
        if (b.rowidSql < 0 || b.rowidSql >= n)
            b.rowidSql = -1;

    auto& cols = plan->cols;
    // The tables the columns come from, each with its fields. Columns mostly come from one table
    // in its own order, so the field after the last one found is tried first.
    struct Shape {
        const char* schemaC;
        const char* tableC;
        QString schema, table;
        QVector<FieldDef> defs;
        int base = -1;
        int next = 0;
    };
    std::vector<Shape> shapes;
    int exprNo = 1000;
    for (int i = 0; i < n; ++i) {
        const char* nameC = sqlite3_column_name(st, i);
        if (hidden[size_t(i)] || (nameC && std::strncmp(nameC, "__rowid", 7) == 0))
            continue;
        const char* tableC = sqlite3_column_table_name(st, i);
        const char* originC = sqlite3_column_origin_name(st, i);
        Column c;
        c.sqlIndex = i;
        if (tableC && *tableC && originC && *originC) {
            const char* schemaC = sqlite3_column_database_name(st, i);
            auto sh = std::find_if(shapes.begin(), shapes.end(), [&](const Shape& s) {
                return qstrcmp(s.schemaC, schemaC) == 0 && qstrcmp(s.tableC, tableC) == 0;
            });
            if (sh == shapes.end()) {
                Shape s{schemaC, tableC, str(schemaC), str(tableC), {}, -1, 0};
                s.defs = cat.fieldDefs(TableRef{s.schema, s.table});
                for (size_t b = 0; b < pb.size(); ++b) {
                    if (pb[b].rowidSql >= 0 && pb[b].table.schema.compare(s.schema, Qt::CaseInsensitive) == 0 &&
                        pb[b].table.name.compare(s.table, Qt::CaseInsensitive) == 0) {
                        s.base = int(b);
                        break;
                    }
                }
                shapes.push_back(std::move(s));
                sh = shapes.end() - 1;
            }
            // A name as the table spells it is taken from the table's fields, not converted again.
            QString origin;
            int at = -1;
            if (sh->next < sh->defs.size() && SameAscii(sh->defs[sh->next].name, originC)) {
                at = sh->next;
                origin = sh->defs[at].name;
            } else {
                origin = str(originC);
                for (int f = 0; f < sh->defs.size(); ++f)
                    if (sh->defs[f].name.size() == origin.size() && sh->defs[f].name.compare(origin, Qt::CaseInsensitive) == 0) {
                        at = f;
                        break;
                    }
            }
            if (at >= 0) {
                c.def = sh->defs[at];
                sh->next = at + 1;
            } else {
                const QString decl = str(sqlite3_column_decltype(st, i));
                c.def.type = JetTypeFromDecl(decl);
                c.computed = decl.isEmpty();
            }
            c.originTable = sh->table;
            c.originColumn = origin;
            c.name = qstrcmp(nameC, originC) == 0 ? origin : str(nameC);
            c.quoted = Ident(origin);
            c.base = sh->base;
        } else {
            c.name = str(nameC);
            c.computed = true;
        }
        // As SQLite names it (an expression's own text), before an expression is renamed.
        const QString name = c.name;
        if (c.originColumn.isEmpty() && detail::ResultNameIsExpression(name))
            c.name = QStringLiteral("Expr%1").arg(exprNo++);
        c.dateValued = c.computed && dateColumns.contains(name, Qt::CaseInsensitive);
        c.def.name = c.name;
        cols.push_back(c);
    }
    plan->placeColumns(QStringLiteral("?"));
    plan->findDirect = plan->keyset && !pb[0].alias.contains(QLatin1Char(']'));
    QStringList keyNames;
    for (const Column& c : cols) {
        if (c.byKey)
            keyNames << c.quoted;
        if (!c.byKey || (c.name != c.originColumn && c.name.compare(c.originColumn, Qt::CaseInsensitive) != 0))
            plan->findDirect = false;
    }
    if (plan->keyset) {
        const QString stored = t && !t->baseTables.isEmpty()
                                   ? QStringLiteral(" ORDER BY %1.rowid").arg(Ident(t->baseTables[0].alias))
                                   : QString();
        if (byName) {
            plan->keySql = QStringLiteral("SELECT rowid FROM %1").arg(pb[0].target);
            plan->sortKeys = true;
        } else if (!stored.isEmpty() && sql.endsWith(stored)) {
            plan->keySql = QStringLiteral("SELECT \"__rowid0\" FROM (%1)").arg(sql.chopped(stored.size()));
            plan->sortKeys = true;
            if (plan->storedCount == 0 && plan->keyCols.size() <= kNarrow &&
                ReadsACoveringIndex(sqlite3_db_handle(st), sql.chopped(stored.size())))
                plan->unorderedSql = sql.chopped(stored.size());
        } else {
            plan->sql = plan->seekOrder(sqlite3_db_handle(st));
            plan->keySql = QStringLiteral("SELECT \"__rowid0\" FROM (%1)").arg(plan->sql);
        }
    }
    if (plan->keyset)
        plan->pageSelect = QStringLiteral("SELECT rowid%1%2 FROM %3 WHERE ")
                               .arg(keyNames.isEmpty() ? QString() : QStringLiteral(", "), keyNames.join(QLatin1String(", ")),
                                    Qualified(pb[0].table.schema, pb[0].table.name));
    m_plan = plan;
}

// The statement a keyset in another order than the stored one opens with: when its order is
// columns of the result, with the key as the last term and the terms kept for reading on; else
// as it is. Kept as it is too when the key's term would make SQLite sort the whole result, which
// the open would then read before its first row.
QString Recordset::Plan::seekOrder(sqlite3* h)
{
    const BaseTab& base = bases[0];
    const auto terms = OrderColumns(sql, base.alias);
    std::vector<SeekTerm> found;
    QStringList names;
    for (const auto& [name, desc] : terms) {
        // A name the result gives another column is that column's.
        if (std::any_of(cols.begin(), cols.end(), [&](const Column& c) {
                return c.name.compare(name, Qt::CaseInsensitive) == 0 &&
                       (c.base != 0 || c.computed || c.originColumn.compare(name, Qt::CaseInsensitive) != 0);
            }))
            return sql;
        const auto col = std::find_if(cols.begin(), cols.end(), [&](const Column& c) {
            return c.base == 0 && !c.computed && c.originColumn.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (col == cols.end())
            return sql;
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        if (sqlite3_table_column_metadata(h, base.schema.constData(), base.table.name.toUtf8().constData(),
                                          col->originColumn.toUtf8().constData(), nullptr, nullptr, &notNull, &primaryKey,
                                          &autoIncrement) != SQLITE_OK)
            return sql;
        // A counter is the table's key, never Null.
        found.push_back(SeekTerm{col->sqlIndex, desc, notNull != 0 || autoIncrement != 0});
        names << col->quoted;
    }
    if (found.empty())
        return sql;
    // An index giving the order holds equal rows by key, read one way or the other: the way it
    // sorts nothing, else one it sorts a group at a time.
    auto withKey = [&](bool desc) { return sql + QStringLiteral(", %1.rowid%2").arg(Ident(base.alias), desc ? QStringLiteral(" DESC") : QString()); };
    std::optional<bool> keyDesc;
    for (const bool desc : {found.back().desc, !found.back().desc}) {
        const PlannedSorts sorts = SortsOf(h, withKey(desc));
        if (!sorts.whole && !sorts.inGroups) {
            keyDesc = desc;
            break;
        }
        if (!sorts.whole && !keyDesc)
            keyDesc = desc;
    }
    if (!keyDesc)
        return sql;
    seek = std::move(found);
    seekKeyDesc = *keyDesc;
    seekRead = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(names.join(QLatin1String(", ")), base.target);
    return withKey(seekKeyDesc);
}

void Recordset::Plan::placeColumns(const QString& keyMark)
{
    // Each base table's columns, its counter and the statement reading one of its rows.
    for (size_t b = 0; b < bases.size(); ++b) {
        QStringList names;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (cols[i].base != int(b))
                continue;
            if (cols[i].def.counter && bases[b].counterCol < 0)
                bases[b].counterCol = int(i);
            if (!cols[i].computed) {
                bases[b].cols.push_back(int(i));
                names << cols[i].quoted;
            }
        }
        if (!names.isEmpty())
            bases[b].readSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = %3").arg(names.join(QLatin1String(", ")), bases[b].target, keyMark);
        if (bases[b].counterCol >= 0) {
            BaseTab& t = bases[b];
            const QString highest = QStringLiteral("coalesce((SELECT max(%1) FROM %2), 0)").arg(cols[size_t(t.counterCol)].quoted, t.target);
            const QString seq = QStringLiteral("%1.sqlite_sequence").arg(Ident(t.table.schema));
            t.counterBump = QStringLiteral("UPDATE %1 SET seq = max(seq, %2) + 1 WHERE name = ?").arg(seq, highest);
            t.counterFirst = QStringLiteral("INSERT INTO %1 (name, seq) VALUES (?, %2 + 1)").arg(seq, highest);
            t.counterRead = QStringLiteral("SELECT seq FROM %1 WHERE name = ?").arg(seq);
            t.counterNext = QStringLiteral("SELECT %1 + 1").arg(highest);
        }
    }
    // One base table with its row keys: values read by key a page at a time; anything else
    // keeps every value from the open.
    keyset = bases.size() == 1 && bases[0].rowidSql >= 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        Column& c = cols[i];
        c.byKey = keyset && c.base == 0 && !c.computed;
        if (c.byKey) {
            c.slot = int(keyCols.size());
            keyCols.push_back(int(i));
            keyColumnAt.push_back(c.sqlIndex);
        } else {
            c.slot = storedCount++;
        }
    }
    fields.m_appendable = false;
    for (size_t i = 0; i < cols.size(); ++i) {
        Field f;
        f.m_def = cols[i].def;
        f.m_index = int(i);
        f.m_sourceTable = cols[i].base >= 0 ? bases[size_t(cols[i].base)].alias : cols[i].originTable;
        f.m_sourceField = cols[i].originColumn;
        fields.m_items.push_back(f);
    }
    fields.index();
}

QString Recordset::Plan::placeNames() const
{
    QStringList names;
    for (int i = 0; i < sqlColumns; ++i)
        names << QStringLiteral("c%1").arg(i);
    return names.join(QLatin1String(", "));
}

QStringList Recordset::Plan::keyAndComputed() const
{
    QStringList picked{QStringLiteral("c%1").arg(bases[0].rowidSql)};
    for (const Column& c : cols)
        if (!c.byKey)
            picked << QStringLiteral("c%1").arg(c.sqlIndex);
    return picked;
}

QString Recordset::sourceSql(const QString& byNameSql, bool& byName, std::shared_ptr<const Translated>& t)
{
    if (auto name = tableNameOf(m_source)) {
        Catalog& cat = m_db->catalog();
        cat.linksFollowed.clear();
        auto ref = cat.resolveTable(*name, QString());
        if (!ref)
            throw DbError(QStringLiteral("Cannot find the input table or query '%1'.").arg(*name), m_source);
        byName = true;
        return byNameSql.arg(Qualified(ref->schema, ref->name));
    }
    t = m_db->translateKept(m_source);
    if (t->kind != StatementKind::Select)
        throw DbError(QStringLiteral("Invalid operation: an action query cannot open a recordset."), m_source);
    return t->sql;
}

void Recordset::Plan::startOpen(Recordset& rs) const
{
    // rs holds this plan: the lists live as long as it does.
    rs.m_cols.share(std::shared_ptr<const std::vector<Column>>(rs.m_plan, &cols));
    rs.m_bases.share(std::shared_ptr<const std::vector<BaseTab>>(rs.m_plan, &bases));
    rs.m_baseCount = bases.size();
    rs.m_keyset = keyset;
    rs.m_keyCols = keyCols;
    rs.m_storedCount = storedCount;
    rs.m_count = 0;
    rs.m_partial = false;
    rs.m_readSnapshot.clear();
    rs.m_typed.assign(rs.m_cols.size(), false);
    rs.m_rowids.clear();
    rs.m_stored.clear();
    rs.m_del.clear();
    rs.m_delSorted.clear();
    rs.m_changed.clear();
    rs.m_cells.clear();
    rs.m_arena.clear();
    rs.m_aheadCells.clear();
    rs.m_aheadFirst = rs.m_aheadCount = 0;
    rs.m_pageFirst = -1;
    rs.m_pageCount = 0;
    rs.m_pageStamp = Stamp{};
    rs.m_findCriteria.clear();
    rs.m_findSql.clear();
}

void Recordset::open()
{
    if (m_db->IsServer()) {
        openOnServer();
        finishOpen();
        return;
    }
    sqlite3* h = m_db->checkedHandle();
    // The check's read stays open until the open has read its rows: the file is locked once.
    std::optional<Stmt> checkRead;
    m_db->checkCaches(&checkRead);
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<const Translated> t;
        auto kept = m_db->m_plans.constFind(m_source);
        m_plan = kept != m_db->m_plans.constEnd() ? kept.value() : nullptr;
        QString sql;
        bool byName = false;
        if (m_plan) {
            sql = m_plan->sql;
            byName = m_plan->byName;
        } else {
            // In the order the rows are stored, as a table opens (SQLite might follow an index).
            sql = sourceSql(QStringLiteral("SELECT *, rowid AS __rowid0 FROM %1 ORDER BY rowid"), byName, t);
        }

        std::optional<Stmt> st;
        st.emplace(h, m_plan && !m_plan->unorderedSql.isEmpty() ? m_plan->unorderedSql : sql, &m_db->stmts());
        if (!byName)
            st->bindAll(m_params);
        if (m_plan && st->columnCount() != m_plan->sqlColumns) {
            // The table changed under a kept plan (another station's ALTER): learn it again.
            if (attempt > 0)
                throw DbError(QStringLiteral("The table changed while the recordset was opened."), m_source);
            m_db->clearCaches();
            continue;
        }
        if (!m_plan) {
            makePlan(st->get(), sql, byName, t.get());
            if (m_db->m_plans.size() >= 300)
                m_db->m_plans.clear();
            m_db->m_plans.insert(m_source, m_plan);
            // The plan's own statement, where it is not the text prepared to learn it.
            const QString& run = m_plan->unorderedSql.isEmpty() ? m_plan->sql : m_plan->unorderedSql;
            if (run != sql) {
                st.reset();
                st.emplace(h, run, &m_db->stmts());
                if (!byName)
                    st->bindAll(m_params);
            }
        }
        const Plan& plan = *m_plan;
        plan.startOpen(*this);

        const size_t nk = m_keyCols.size();
        m_used.assign(nk, 0);
        if (plan.used.size() == nk)
            m_used = plan.used;
        else
            plan.used.assign(nk, 0);
        m_slotAt.resize(nk);
        for (size_t k = 0; k < nk; ++k)
            m_slotAt[k] = int(k);
        m_pageWidth = nk;
        // The open keeps the values of the first rows; past them, only keys (and computed values).
        const long keep = m_keyset ? PageRows(nk) : 0;
        m_typed.assign(m_cols.size(), false);
        sqlite3_stmt* s = st->get();
        const bool wide = m_keyCols.size() > kNarrow;
        bool more = m_keyset && wide && m_storedCount == 0 && plan.keysFirst;
        m_pageStamp = Stamp{};
        if (m_keyset && !more) {
            m_cells.reserve(size_t(keep) * nk);
            m_arena.reserve(size_t(keep) * nk * 8);
        }
        // An unordered statement gives its rows in whatever order SQLite reads them.
        const bool unordered = m_keyset && !plan.unorderedSql.isEmpty();
        bool rising = true;
        // A statement that sorted its whole result before its first row, or an unordered one,
        // is read to the end (its keys alone when it is wide); one that gives its rows in order
        // as it finds them stops after the first page, and moves read on from there.
        bool sorted = false;
        const int* keyAt = plan.keyColumnAt.data();
        while (!more && st->step()) {
            if (m_count == 0 && m_keyset) {
                // Taken inside the statement's read, so it dates the values this page holds.
                m_pageStamp = m_readStamp = stamp();
                sorted = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_SORT, 0) > 0;
                // Sorted a group at a time, the rows come as they are found: the open stops after
                // its first page as for a statement that does not sort.
                if (sorted && plan.sortsWhole < 0)
                    plan.sortsWhole = SortsWholeResult(h, st->sql()) ? 1 : 0;
                sorted = sorted && plan.sortsWhole == 1;
                if (wide && m_storedCount == 0 && sorted)
                    plan.keysFirst = true;
            }
            if (m_keyset && m_count == keep && !sorted && !unordered) {
                m_partial = true;
                break;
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
            if (unordered && m_count > 0 && m_rowids[size_t(m_count)] < m_rowids[size_t(m_count - 1)])
                rising = false;
            // The key columns' values: the first page's, then those kept ahead, then none.
            std::vector<Cell>* to = m_count < keep ? &m_cells : m_count < keep * kAheadPages ? &m_aheadCells : nullptr;
            for (size_t k = 0; to && k < nk; ++k)
                CopyCell(s, keyAt[k], to->emplace_back(), m_arena);
            if (m_storedCount > 0)
                keepStored(s, false);
            ++m_count;
        }
        if (m_keyset) {
            m_pageFirst = 0;
            m_pageCount = std::min(m_count, keep);
            m_aheadFirst = keep;
            m_aheadCount = nk ? long(m_aheadCells.size() / nk) : 0;
            if (!rising)
                putInStoredOrder(keep);
        }
        if (more) {
            st->reset();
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
            m_aheadCount = 0;
            m_rowids = std::move(keys);
            m_count = long(m_rowids.size());
        }
        break;
    }
    finishOpen();
}

void Recordset::finishOpen()
{
    m_del.assign(size_t(m_count), 0);
    m_live = m_count;
    m_ascending = m_keyset;
    for (long i = 1; m_keyset && i < m_count; ++i)
        if (m_rowids[size_t(i)] <= m_rowids[size_t(i - 1)]) {
            m_ascending = false;
            break;
        }

    m_fields.m_items.clear(); // a field with an owner assigns values, not shapes
    m_fields = m_plan->fields;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        Field& f = m_fields.m_items[i];
        f.m_rs = this;
        f.m_def.type = m_cols[i].def.type;
    }
    m_cur = m_count == 0 ? -1 : 0;
    m_open = true;
    m_noMatch = false;
    m_editMode = dbEditNone;
    m_buf.clear();
    m_dirty.clear();
}

// Rows an unordered statement gave in an index's order, put in the order they are stored. The
// values read with them stay while every row's were kept; past that, pages read them by key.
void Recordset::putInStoredOrder(long keep)
{
    const size_t n = size_t(m_count), nk = m_keyCols.size();
    // The rows in key order: through a table over the keys' span when they lie close together,
    // as a table's keys mostly do, by sorting otherwise.
    std::vector<quint32> order;
    order.reserve(n);
    const auto [lo, hi] = std::minmax_element(m_rowids.begin(), m_rowids.end());
    const unsigned long long span = n ? static_cast<unsigned long long>(*hi - *lo) + 1 : 0;
    std::vector<long long> keys;
    keys.reserve(n);
    if (span <= 4 * n + 64) {
        const long long low = n ? *lo : 0;
        std::vector<quint32> at(span, quint32(-1));
        for (size_t row = 0; row < n; ++row)
            at[size_t(m_rowids[row] - low)] = quint32(row);
        for (size_t k = 0; k < span; ++k)
            if (at[k] != quint32(-1)) {
                order.push_back(at[k]);
                keys.push_back(low + static_cast<long long>(k));
            }
    } else {
        std::vector<std::pair<long long, quint32>> keyed(n);
        for (size_t row = 0; row < n; ++row)
            keyed[row] = {m_rowids[row], quint32(row)};
        std::sort(keyed.begin(), keyed.end());
        for (const auto& k : keyed) {
            order.push_back(k.second);
            keys.push_back(k.first);
        }
    }
    m_rowids = std::move(keys);

    const bool all = nk > 0 && m_cells.size() + m_aheadCells.size() == n * nk;
    if (!all) {
        m_cells.clear();
        m_aheadCells.clear();
        m_aheadCount = 0;
        m_arena.clear();
        m_pageFirst = -1;
        m_pageCount = 0;
        return;
    }
    // The cells move; their text stays where it is in the one arena. A row's cells are in the
    // first page's list or, from row keep on, in the list kept ahead.
    const size_t firstRows = std::min(n, size_t(keep));
    std::vector<Cell> first(firstRows * nk), ahead((n - firstRows) * nk);
    const Cell* from[2] = {m_cells.data(), m_aheadCells.data()};
    const size_t start[2] = {0, firstRows};
    Cell* to = first.data();
    for (size_t pos = 0; pos < n; ++pos) {
        if (pos == firstRows)
            to = ahead.data();
        const size_t row = order[pos];
        const int later = row >= firstRows ? 1 : 0;
        to = std::copy_n(from[later] + (row - start[later]) * nk, nk, to);
    }
    m_cells = std::move(first);
    m_aheadCells = std::move(ahead);
    m_aheadCount = long(m_aheadCells.size() / nk);
}

// The values a row keeps from its statement (computed columns), from their place in the open's
// statement or, resumed, in the statement reading on (after the key).
void Recordset::keepStored(sqlite3_stmt* s, bool resumed)
{
    for (size_t i = 0; i < m_cols.size(); ++i) {
        const Column& c = m_cols[i];
        if (c.byKey)
            continue;
        const int at = resumed ? 1 + c.slot : c.sqlIndex;
        const int storage = sqlite3_column_type(s, at);
        const bool asDate = c.dateValued && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER);
        const int type = asDate ? int(dbDate) : c.computed ? -1 : c.def.type;
        if (c.computed && !m_typed[i] && storage != SQLITE_NULL) {
            m_cols.own()[i].def.type = asDate ? int(dbDate) : typeOfStorage(storage);
            m_typed[i] = true;
            if (m_open) // typed by a row read after the open: its field too
                m_fields.m_items[i].m_def.type = m_cols[i].def.type;
        }
        m_stored.push_back(detail::FromColumn(s, at, type));
    }
}

// A slice as large as what was read before it, from a page up to a limit: a walk runs few
// statements, and no read holds a window up long.
long Recordset::sliceFor(long upTo) const
{
    return upTo == LONG_MAX ? LONG_MAX : std::max(upTo + 1 - m_count, std::clamp(m_count, kPage, kReadSlice));
}

void Recordset::readMore(long upTo)
{
    if (!m_partial)
        return;
    const long before = m_count;
    m_partial = m_db->IsServer() ? serverReadMore(upTo) : fileReadMore(upTo);
    m_del.resize(size_t(m_count), 0);
    m_live += m_count - before;
    for (long i = std::max(1L, before); m_ascending && i < m_count; ++i)
        m_ascending = m_rowids[size_t(i)] > m_rowids[size_t(i - 1)];
}

bool Recordset::fileReadMore(long upTo)
{
    const Plan& plan = *m_plan;
    const int rowidAt = m_bases[0].rowidSql;
    if (plan.readOnSql.isEmpty()) {
        // After the last key in stored order; after the last row's terms by the plan's order (the
        // condition, made for that row's values, follows); after as many rows as were read else.
        const QString after = plan.sortKeys ? QStringLiteral(" WHERE c%1 > ?").arg(rowidAt)
                              : plan.seek.empty() ? QStringLiteral(" LIMIT -1 OFFSET ?")
                                                  : QString();
        plan.readOnSql = QStringLiteral("WITH cv_q (%1) AS (%2) SELECT %3 FROM cv_q%4")
                             .arg(plan.placeNames(), plan.sql, plan.keyAndComputed().join(QLatin1String(", ")), after);
    }
    sqlite3* h = m_db->checkedHandle();
    std::optional<Stmt> st;
    // The last row read is gone from its table: written since.
    bool lost = false;
    auto run = [&](bool fromStart) {
        std::vector<vb::Variant> params = plan.byName ? std::vector<vb::Variant>() : m_params;
        if (plan.sortKeys)
            params.emplace_back(int64_t(fromStart ? LLONG_MIN : m_rowids.back()));
        else if (plan.seek.empty())
            params.emplace_back(int64_t(fromStart ? 0 : m_count));
        if (fromStart || plan.seek.empty()) {
            st.emplace(h, plan.readOnSql, &m_db->stmts());
            st->bindAll(params);
            return st->step();
        }
        Stmt last(h, plan.seekRead, &m_db->stmts());
        last.bind(1, vb::Variant(int64_t(m_rowids.back())));
        if (!last.step()) {
            lost = true;
            return false;
        }
        st.emplace(h, plan.readOnSql + plan.seekCondition(last.get(), int(params.size()) + 1), &m_db->stmts());
        // The statement's own values, then the last row's terms as stored, then its key.
        int at = 1;
        for (const vb::Variant& v : params)
            st->bind(at++, v);
        for (size_t k = 0; k < plan.seek.size(); ++k)
            if (sqlite3_bind_value(st->get(), at++, sqlite3_column_value(last.get(), int(k))) != SQLITE_OK)
                detail::Fail(h, QStringLiteral("bind"), st->sql());
        if (sqlite3_bind_int64(st->get(), at, m_rowids.back()) != SQLITE_OK)
            detail::Fail(h, QStringLiteral("bind"), st->sql());
        return st->step();
    };
    bool row = run(false);
    // An empty read-on is checked too: rows written since the last read may all have keys before
    // it (the rows after it deleted), and only the stamp tells. Taken after the statement ended,
    // it can only be newer than what the read saw, which reads again for nothing, never misses.
    Stamp now = stamp();
    if (lost || !(now == m_readStamp)) {
        // Written since the last read (here or by another station): where the rows read so far
        // end in the result is no longer known. Every row is read again and the ones not yet
        // held follow them; the rows held keep their places (and their bookmarks).
        std::unordered_set<long long> held(m_rowids.begin(), m_rowids.end());
        row = run(true);
        now = row ? stamp() : Stamp{};
        for (; row; row = st->step()) {
            const long long key = st->int64(0);
            if (held.count(key))
                continue;
            m_rowids.push_back(key);
            keepStored(st->get(), true);
            ++m_count;
        }
    } else {
        const long slice = sliceFor(upTo);
        for (long n = 0; row && n < slice; row = st->step(), ++n) {
            m_rowids.push_back(st->int64(0));
            keepStored(st->get(), true);
            ++m_count;
        }
    }
    m_readStamp = now;
    return row;
}

// After the last row read in the plan's order: by its terms' values (the statement's parameters
// after its own, in the terms' order, then the key's). Null sorts first ascending and last
// descending, as SQLite sorts it; each comparison takes its column's collation, as the ORDER BY.
QString Recordset::Plan::seekCondition(sqlite3_stmt* last, int first) const
{
    const std::vector<SeekTerm>& terms = seek;
    const size_t n = terms.size();
    const bool desc = seekKeyDesc;
    auto col = [&](size_t k) { return QStringLiteral("c%1").arg(terms[k].sqlIndex); };
    auto value = [&](size_t k) { return QStringLiteral("?%1").arg(first + int(k)); };
    auto isNull = [&](size_t k) { return sqlite3_column_type(last, int(k)) == SQLITE_NULL; };
    const QString key = QStringLiteral("c%1").arg(bases[0].rowidSql), keyValue = QStringLiteral("?%1").arg(first + int(n));
    const QString past = desc ? QStringLiteral(" < ") : QStringLiteral(" > ");
    // The term SQLite starts its search of the index from is said to be narrow: the statement's
    // own WHERE may bound the same column (a range of invoice numbers read by number), and
    // SQLite, weighing the two alike, would start from the statement's and step again over every
    // row read before.
    auto start = [](const QString& bound) { return QStringLiteral("likelihood(%1, 0.001)").arg(bound); };
    // One way with no Null to pass: a row value, which SQLite searches an index from.
    bool oneWay = true;
    for (size_t k = 0; k < n; ++k)
        oneWay = oneWay && terms[k].desc == desc && !isNull(k) && (!desc || terms[k].notNull);
    if (oneWay) {
        QStringList cols, values;
        for (size_t k = 0; k < n; ++k) {
            cols << col(k);
            values << value(k);
        }
        return QStringLiteral(" WHERE ") + start(QStringLiteral("(%1, %2)%3(%4, %5)")
                                                     .arg(cols.join(QLatin1String(", ")), key, past, values.join(QLatin1String(", ")), keyValue));
    }
    // Term by term: past the last row's value, or level with it and past it on the terms after;
    // the first term's bound lets SQLite start from an index.
    QString cond = key + past + keyValue, bound;
    for (size_t k = n; k-- > 0;) {
        const QString c = col(k), v = value(k);
        QString level, after;
        if (isNull(k)) {
            level = c + QStringLiteral(" IS NULL");
            after = terms[k].desc ? QString() : c + QStringLiteral(" IS NOT NULL");
            bound = terms[k].desc ? level : QString();
        } else {
            level = c + QStringLiteral(" = ") + v;
            after = !terms[k].desc ? c + QStringLiteral(" > ") + v
                    : terms[k].notNull ? c + QStringLiteral(" < ") + v
                                       : QStringLiteral("(%1 < %2 OR %1 IS NULL)").arg(c, v);
            bound = !terms[k].desc ? c + QStringLiteral(" >= ") + v : terms[k].notNull ? c + QStringLiteral(" <= ") + v : QString();
        }
        cond = QStringLiteral("(%1(%2 AND %3))").arg(after.isEmpty() ? QString() : after + QStringLiteral(" OR "), level, cond);
    }
    return QStringLiteral(" WHERE ") + (bound.isEmpty() ? QString() : start(bound) + QStringLiteral(" AND ")) + cond;
}

void Recordset::failClosed() const
{
    if (!m_open)
        throw DbError(QStringLiteral("Operation is not allowed when the recordset is closed."));
    throw DbError(QStringLiteral("The recordset's database is closed."));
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
    m_aheadCount = 0;
    m_changed.clear();
    m_partial = false;
    m_readSnapshot.clear();
    m_count = m_live = 0;
    m_pageFirst = -1;
    m_pageCount = 0;
    m_plan.reset();
}

} // namespace db
