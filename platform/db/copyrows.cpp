// Database::CopyRows: an INSERT ... SELECT whose values copied from columns declared as their
// targets are are not checked a second time.
#include "db/catalog.h"
#include "db/database.h"
#include "db/sqlutil.h"
#include "db/transaction.h"

#include <algorithm>
#include <QRegularExpression>
#include <limits>
#include <sqlite3.h>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;

// What CopyRows runs for one translation.
struct CopyPlan {
    QString insert;
    // Skip the target's checks while inserting (else the insert checks as Execute does).
    bool trusted = false;
    // The checks left to do on the new rows (rowid above the one bound): the failing check's number.
    QString recheck;
    // When some checked columns are given a constant or a parameter, the same value on every row:
    // whether the first new row fails their checks. Only then is recheck run; else recheckRest,
    // which leaves their checks out.
    QString constantsFail;
    QString recheckRest;
    QStringList checkNames; // of the recheck's checks, in order
    QString lastRowid; // the largest rowid before the insert
    QStringList checked; // the target columns checked
};

namespace {

struct Check {
    QString name; // the constraint's name, empty when it has none
    QString expr;
};

struct StoredColumn {
    QString name;
    std::vector<Check> checks;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The position after the quoted name or string starting at i ('...', "...", `...` or [...]).
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    const QChar open = s[i];
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    for (++i; i < s.size(); ++i) {
        if (s[i] != close)
            continue;
        if (close != QLatin1Char(']') && i + 1 < s.size() && s[i + 1] == close) {
            ++i; // a doubled quote stands for itself
            continue;
        }
        return i + 1;
    }
    return i;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[');
}

QString unquote(const QString& token)
{
    if (token.isEmpty() || !isQuote(token[0]))
        return token;
    const QChar close = token[0] == QLatin1Char('[') ? QLatin1Char(']') : token[0];
    QString inner = token.mid(1, token.size() - 2);
    if (close != QLatin1Char(']'))
        inner.replace(QString(2, close), QString(close));
    return inner;
}

// The position after the parenthesis group opening at i.
qsizetype skipGroup(const QString& s, qsizetype i)
{
    int depth = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (isQuote(c)) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth == 0)
            return i + 1;
        ++i;
    }
    return i;
}

// A column definition or table constraint's tokens: words, quoted names, groups "(...)".
QStringList tokens(const QString& s)
{
    QStringList out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        qsizetype end = i + 1;
        if (isQuote(c))
            end = skipQuoted(s, i);
        else if (c == QLatin1Char('('))
            end = skipGroup(s, i);
        else if (isNameChar(c))
            for (end = i; end < s.size() && isNameChar(s[end]);)
                ++end;
        else if (c.isSpace()) {
            ++i;
            continue;
        }
        out << s.mid(i, end - i);
        i = end;
    }
    return out;
}

// The checks of one definition: "CONSTRAINT name CHECK (expr)" or "CHECK (expr)".
std::vector<Check> checksOf(const QStringList& toks)
{
    std::vector<Check> out;
    QString pending;
    for (qsizetype i = 0; i < toks.size(); ++i) {
        const QString& t = toks[i];
        if (t.compare(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive) == 0 && i + 1 < toks.size()) {
            pending = unquote(toks[++i]);
        } else if (t.compare(QLatin1String("CHECK"), Qt::CaseInsensitive) == 0 && i + 1 < toks.size() &&
                   toks[i + 1].startsWith(QLatin1Char('('))) {
            const QString group = toks[++i];
            out.push_back(Check{pending, group.mid(1, group.size() - 2).trimmed()});
            pending.clear();
        } else {
            pending.clear();
        }
    }
    return out;
}

// The columns of a stored CREATE TABLE with the checks each declares; nothing when the table has
// no rowid or a check of its own that no one column owns.
std::optional<std::vector<StoredColumn>> storedColumns(const QString& createSql)
{
    qsizetype open = 0;
    while (open < createSql.size() && createSql[open] != QLatin1Char('('))
        open = isQuote(createSql[open]) ? skipQuoted(createSql, open) : open + 1;
    const qsizetype close = skipGroup(createSql, open);
    if (open >= createSql.size() || tokens(createSql.mid(close)).contains(QLatin1String("WITHOUT"), Qt::CaseInsensitive))
        return std::nullopt;
    // The definitions, split at the commas outside quotes and groups.
    QStringList defs;
    qsizetype from = open + 1;
    for (qsizetype i = from; i < close - 1;) {
        const QChar c = createSql[i];
        if (isQuote(c)) {
            i = skipQuoted(createSql, i);
        } else if (c == QLatin1Char('(')) {
            i = skipGroup(createSql, i);
        } else {
            if (c == QLatin1Char(',')) {
                defs << createSql.mid(from, i - from);
                from = i + 1;
            }
            ++i;
        }
    }
    defs << createSql.mid(from, close - 1 - from);
    std::vector<StoredColumn> columns;
    for (const QString& def : defs) {
        const QStringList toks = tokens(def);
        if (toks.isEmpty())
            continue;
        static const QStringList tableConstraints{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("UNIQUE"),
                                                  QStringLiteral("CHECK"), QStringLiteral("FOREIGN")};
        if (!isQuote(toks[0][0]) && tableConstraints.contains(toks[0], Qt::CaseInsensitive)) {
            if (!checksOf(toks).empty())
                return std::nullopt;
            continue;
        }
        columns.push_back(StoredColumn{unquote(toks[0]), checksOf(toks.mid(1))});
    }
    return columns;
}

QString storedSql(sqlite3* h, const QString& schema, const QString& table)
{
    Stmt st(h, QStringLiteral("SELECT sql FROM %1 WHERE type = 'table' AND name = ? COLLATE NOCASE").arg(Qualified(schema, QStringLiteral("sqlite_master"))));
    st.bind(1, vb::Variant(table));
    return st.step() ? st.text(0) : QString();
}

struct Declared {
    QString type, collation;
    bool primaryKey = false;
};

std::optional<Declared> declared(sqlite3* h, const QString& schema, const QString& table, const QString& column)
{
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(h, schema.toUtf8().constData(), table.toUtf8().constData(), column.toUtf8().constData(), &type,
                                      &collation, &notNull, &primaryKey, &autoinc) != SQLITE_OK)
        return std::nullopt;
    return Declared{QString::fromUtf8(type ? type : "").toUpper(), QString::fromUtf8(collation ? collation : "").toUpper(), primaryKey != 0};
}

// Whether a check holds for any value its column held when stored: it names that column alone
// (it prepares over a row of that one column) and a Null passes it, as a Null from an outer join
// must.
bool ownColumnCheck(sqlite3* h, const QString& column, const QString& expr)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT NOT (%1) FROM (SELECT NULL AS %2)").arg(expr, Ident(column)).toUtf8();
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    const bool nullPasses = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 0;
    sqlite3_finalize(st);
    return nullPasses;
}

// The items of a plain SELECT's list, as written; nothing for any other query.
QStringList selectItems(const QString& query)
{
    const QString select = query.trimmed();
    const QStringList toks = tokens(select);
    if (toks.isEmpty() || toks[0].compare(QLatin1String("SELECT"), Qt::CaseInsensitive) != 0)
        return {};
    for (const QString& t : toks)
        for (const char* compound : {"UNION", "INTERSECT", "EXCEPT", "DISTINCT"})
            if (t.compare(QLatin1String(compound), Qt::CaseInsensitive) == 0)
                return {};
    QStringList items;
    qsizetype from = 6;
    for (qsizetype i = from; i < select.size();) {
        const QChar c = select[i];
        if (isQuote(c)) {
            i = skipQuoted(select, i);
        } else if (c == QLatin1Char('(')) {
            i = skipGroup(select, i);
        } else if (isNameChar(c)) {
            qsizetype end = i;
            while (end < select.size() && isNameChar(select[end]))
                ++end;
            if (select.mid(i, end - i).compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) {
                items << select.mid(from, i - from).trimmed();
                return items;
            }
            i = end;
        } else {
            if (c == QLatin1Char(',')) {
                items << select.mid(from, i - from).trimmed();
                from = i + 1;
            }
            ++i;
        }
    }
    return {};
}

// Whether an item of a SELECT's list is a literal or a parameter (perhaps named by AS), which
// gives every row the same value.
bool isConstantItem(const QString& item)
{
    static const QRegularExpression constant(
        QStringLiteral("^([-+]?[0-9]+(\\.[0-9]*)?([eE][-+]?[0-9]+)?|'([^']|'')*'|\\?[0-9]*|[:@$][A-Za-z_][A-Za-z0-9_]*)"
                       "(\\s+(AS\\s+)?(\"[^\"]*\"|\\[[^\\]]*\\]|`[^`]*`|[A-Za-z_][A-Za-z0-9_]*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    return constant.match(item).hasMatch();
}

QStringList sortedExprs(const std::vector<Check>& checks)
{
    QStringList out;
    for (const Check& c : checks)
        out << c.expr;
    out.sort();
    return out;
}

const StoredColumn* findColumn(const std::vector<StoredColumn>& columns, const QString& name)
{
    for (const StoredColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool hasTriggers(sqlite3* h, const QString& schema, const QString& table)
{
    for (const QString& where : {QStringLiteral("temp"), schema}) {
        Stmt st(h, QStringLiteral("SELECT 1 FROM %1 WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE")
                       .arg(Qualified(where, QStringLiteral("sqlite_master"))));
        st.bind(1, vb::Variant(table));
        if (st.step())
            return true;
    }
    return false;
}

CopyPlan makePlan(sqlite3* h, Catalog& cat, const Translated& t)
{
    const InsertSelectParts parts = InsertSelectOf(h, cat, t);
    CopyPlan plan;
    plan.insert = parts.sql();
    const auto target = storedColumns(storedSql(h, parts.schema, parts.table));
    auto everyCheckedColumn = [&] {
        if (target)
            for (const StoredColumn& c : *target)
                if (!c.checks.empty())
                    plan.checked << c.name;
        return plan;
    };
    if (!target || hasTriggers(h, parts.schema, parts.table))
        return everyCheckedColumn(); // a trigger's own writes would go unchecked too
    Stmt select(h, parts.select);
    if (select.columnCount() != int(parts.columns.size()))
        return everyCheckedColumn();
    QHash<QString, std::optional<std::vector<StoredColumn>>> sources; // schema + "." + table
    QStringList trusted, constant;
    const QStringList items = selectItems(parts.select);
    for (int i = 0; i < parts.columns.size(); ++i) {
        const QString& into = parts.columns[i];
        if (items.size() == parts.columns.size() && isConstantItem(items[i]))
            constant << into;
        const auto intoDecl = declared(h, parts.schema, parts.table, into);
        if (!intoDecl)
            return everyCheckedColumn();
        // New rows are found by their rowid, above the last: the copy must not set it.
        if (intoDecl->primaryKey)
            return everyCheckedColumn();
        auto str = [](const char* p) { return p ? QString::fromUtf8(p) : QString(); };
        const QString schema = str(sqlite3_column_database_name(select.get(), i));
        const QString table = str(sqlite3_column_table_name(select.get(), i));
        const QString origin = str(sqlite3_column_origin_name(select.get(), i));
        if (table.isEmpty() || origin.isEmpty())
            continue;
        const QString key = schema + QLatin1Char('.') + table;
        if (!sources.contains(key))
            sources.insert(key, storedColumns(storedSql(h, schema, table)));
        const auto& source = sources[key];
        const StoredColumn* from = source ? findColumn(*source, origin) : nullptr;
        const StoredColumn* to = findColumn(*target, into);
        const auto fromDecl = declared(h, schema, table, origin);
        if (!from || !to || !fromDecl || fromDecl->type != intoDecl->type || fromDecl->collation != intoDecl->collation ||
            sortedExprs(from->checks) != sortedExprs(to->checks))
            continue;
        if (std::all_of(to->checks.begin(), to->checks.end(), [&](const Check& c) { return ownColumnCheck(h, to->name, c.expr); }))
            trusted << to->name;
    }
    // What the copy does not bring as it was stored (worked out, from another kind of column, or
    // a default) is checked on the new rows.
    QStringList failing, cases, constantFailing, restFailing, restCases;
    for (const StoredColumn& c : *target) {
        if (c.checks.empty() || trusted.contains(c.name, Qt::CaseInsensitive))
            continue;
        plan.checked << c.name;
        const bool same = constant.contains(c.name, Qt::CaseInsensitive);
        for (const Check& check : c.checks) {
            plan.checkNames << (check.name.isEmpty() ? check.expr : check.name);
            failing << QStringLiteral("NOT (%1)").arg(check.expr);
            cases << QStringLiteral("WHEN NOT (%1) THEN %2").arg(check.expr).arg(plan.checkNames.size() - 1);
            (same ? constantFailing : restFailing) << failing.last();
            if (!same)
                restCases << cases.last();
        }
    }
    plan.trusted = true;
    const QString table = Qualified(parts.schema, parts.table);
    plan.lastRowid = QStringLiteral("SELECT max(rowid) FROM %1").arg(table);
    if (!failing.isEmpty())
        plan.recheck = QStringLiteral("SELECT CASE %1 END FROM %2 WHERE rowid > ? AND (%3) LIMIT 1")
                           .arg(cases.join(QLatin1Char(' ')), table, failing.join(QLatin1String(" OR ")));
    // A constant's checks are asked of one row: if it fails them, every row does, and the full
    // recheck finds the same row and check as ever.
    if (!constantFailing.isEmpty()) {
        plan.constantsFail = QStringLiteral("SELECT coalesce(%1, 0) FROM %2 WHERE rowid > ? ORDER BY rowid LIMIT 1")
                                 .arg(constantFailing.join(QLatin1String(" OR ")), table);
        if (!restFailing.isEmpty())
            plan.recheckRest = QStringLiteral("SELECT CASE %1 END FROM %2 WHERE rowid > ? AND (%3) LIMIT 1")
                                   .arg(restCases.join(QLatin1Char(' ')), table, restFailing.join(QLatin1String(" OR ")));
    }
    return plan;
}

// SQLite leaves out the checks of a statement prepared while this is set; it is set for the one
// statement and cleared however that ends.
class ChecksLeftOut {
public:
    explicit ChecksLeftOut(sqlite3* h) : m_h(h) { detail::Exec(h, QStringLiteral("PRAGMA ignore_check_constraints = 1")); }
    ~ChecksLeftOut() { sqlite3_exec(m_h, "PRAGMA ignore_check_constraints = 0", nullptr, nullptr, nullptr); }
    ChecksLeftOut(const ChecksLeftOut&) = delete;
    ChecksLeftOut& operator=(const ChecksLeftOut&) = delete;

private:
    sqlite3* m_h;
};

} // namespace

std::shared_ptr<const CopyPlan> Database::copyPlan(const QString& jetSql, std::shared_ptr<const Translated>* kept)
{
    checkOpen();
    catalog();
    checkCaches();
    *kept = translateKept(jetSql);
    const Translated& t = **kept;
    if (t.kind != StatementKind::InsertSelect)
        throw DbError(QStringLiteral("CopyRows runs an INSERT INTO ... SELECT only."), jetSql);
    if (m_pg)
        return nullptr;
    if (!t.copyPlan)
        t.copyPlan = std::make_shared<const CopyPlan>(makePlan(checkedHandle(), catalog(), t));
    return t.copyPlan;
}

long Database::CopyRows(const QString& jetSql, const std::vector<vb::Variant>& params)
{
    std::shared_ptr<const Translated> kept;
    const auto plan = copyPlan(jetSql, &kept);
    if (!plan)
        return Execute(jetSql, params);
    sqlite3* h = checkedHandle();
    if (!plan->trusted)
        return detail::Exec(h, plan->insert, params, &stmts());
    // One savepoint: a value refused after the insert takes the copied rows with it.
    Transaction tx(*this);
    const vb::Variant last = detail::Scalar(h, plan->lastRowid);
    if (!last.isNull() && last.toLong() == std::numeric_limits<int64_t>::max()) {
        const long n = detail::Exec(h, plan->insert, params, &stmts()); // new rowids are then anywhere
        tx.Commit();
        return n;
    }
    long n = 0;
    {
        const ChecksLeftOut noChecks(h);
        n = detail::Exec(h, plan->insert, params);
    }
    const vb::Variant above(int64_t(last.isNull() ? 0 : last.toLong()));
    QString recheck = plan->recheck;
    if (!plan->constantsFail.isEmpty()) {
        Stmt st(h, plan->constantsFail, &stmts());
        st.bind(1, above);
        if (!st.step() || st.int64(0) == 0)
            recheck = plan->recheckRest;
    }
    if (!recheck.isEmpty()) {
        Stmt st(h, recheck, &stmts());
        st.bind(1, above);
        if (st.step()) {
            const QString constraint = plan->checkNames.value(int(st.int64(0)));
            const QString message = detail::ValueCheckMessage(QStringLiteral("CHECK constraint failed: ") + constraint);
            throw DbError(message.isEmpty() ? QStringLiteral("The statement failed: CHECK constraint failed: ") + constraint : message,
                          plan->insert);
        }
    }
    tx.Commit();
    return n;
}

QStringList Database::CopyRowsChecked(const QString& jetSql)
{
    std::shared_ptr<const Translated> kept;
    const auto plan = copyPlan(jetSql, &kept);
    return plan ? plan->checked : QStringList();
}

} // namespace db
