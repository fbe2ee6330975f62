// Database::CopyRows: an INSERT ... SELECT whose values copied from columns declared as their
// targets are not checked a second time; the rest are checked as each row is made.
#include "db/catalog.h"
#include "db/database.h"
#include "db/sqlutil.h"
#include "db/transaction.h"

#include <algorithm>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sqlite3.h>

namespace db {

using detail::Ident;
using detail::Qualified;
using detail::Stmt;

// What CopyRows runs for one translation.
struct CopyPlan {
    QString insert; // as translated
    // Skip the target's checks while inserting (else the insert runs as Execute runs it).
    bool trusted = false;
    // What a trusted copy runs: the insert whose rows are each checked as they are made, by
    // cv_copychecks on the values of the columns not copied as stored.
    QString run;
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
    // A STRICT table checks types its own way; neither kind is made by this layer.
    const QStringList after = tokens(createSql.mid(close));
    if (open >= createSql.size() || after.contains(QLatin1String("WITHOUT"), Qt::CaseInsensitive) ||
        after.contains(QLatin1String("STRICT"), Qt::CaseInsensitive))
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
        // A conflict clause could put a default in place of a Null the row was checked with.
        if (toks.contains(QLatin1String("CONFLICT"), Qt::CaseInsensitive))
            return std::nullopt;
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
    bool notNull = false;
};

std::optional<Declared> declared(sqlite3* h, const QString& schema, const QString& table, const QString& column)
{
    const char* type = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(h, schema.toUtf8().constData(), table.toUtf8().constData(), column.toUtf8().constData(), &type,
                                      &collation, &notNull, &primaryKey, &autoinc) != SQLITE_OK)
        return std::nullopt;
    return Declared{QString::fromUtf8(type ? type : "").toUpper(), QString::fromUtf8(collation ? collation : "").toUpper(), primaryKey != 0,
                    notNull != 0};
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

// The checks this layer writes for a column (ColumnChecks), which cv_copychecks asks of a value
// itself; any other check leaves the copy to SQLite's own checks.
enum CheckKind : char {
    kSize = 'S', // length(c) <= n
    kWhole = 'W', // typeof(c) IN ('integer', 'null')
    kNumber = 'N', // typeof(c) NOT IN ('text', 'blob'), or an earlier build's list of three types
    kBetween = 'B', // c BETWEEN lo AND hi
    kFromBelow = 'F', // c >= lo AND c < hi
    kYesNo = 'Y', // c IN (0, 1)
    // NOT NULL: SQLite refuses a Null there before it asks any check of the row.
    kRequired = 'R',
};

struct KnownCheck {
    CheckKind kind;
    QString lo, hi; // the literals as written
};

// SQLite's affinity of a declared type, by SQLite's letters: A blob, B text, C numeric, D integer,
// E real.
char affinityOf(const QString& type)
{
    if (type.contains(QLatin1String("INT")))
        return 'D';
    if (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB")) || type.contains(QLatin1String("TEXT")))
        return 'B';
    if (type.isEmpty() || type.contains(QLatin1String("BLOB")))
        return 'A';
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB")))
        return 'E';
    return 'C';
}

std::optional<KnownCheck> knownCheck(const QString& expr, const QString& column, char affinity)
{
    static const QString name = QStringLiteral("(\"(?:[^\"]|\"\")*\"|\\[[^\\]]*\\]|`(?:[^`]|``)*`|[A-Za-z_][A-Za-z0-9_$]*)");
    static const QString number = QStringLiteral("([-+]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][-+]?[0-9]+)?)");
    auto form = [](const char* pattern) {
        const QString p = QString::fromLatin1(pattern).replace(QLatin1String("@c"), name).replace(QLatin1String("@n"), number);
        return QRegularExpression(p, QRegularExpression::CaseInsensitiveOption);
    };
    // typeof() gives its names in lower case, and the lists compare them exactly.
    static const std::pair<CheckKind, QRegularExpression> forms[] = {
        {kSize, form("^length\\s*\\(\\s*@c\\s*\\)\\s*<=\\s*([0-9]+)$")},
        {kWhole, form("^typeof\\s*\\(\\s*@c\\s*\\)\\s+IN\\s*\\(\\s*(?-i:'integer')\\s*,\\s*(?-i:'null')\\s*\\)$")},
        {kNumber, form("^typeof\\s*\\(\\s*@c\\s*\\)\\s+(?:NOT\\s+IN\\s*\\(\\s*(?-i:'text')\\s*,\\s*(?-i:'blob')\\s*\\)|"
                       "IN\\s*\\(\\s*(?-i:'integer')\\s*,\\s*(?-i:'real')\\s*,\\s*(?-i:'null')\\s*\\))$")},
        {kBetween, form("^@c\\s+BETWEEN\\s+@n\\s+AND\\s+@n$")},
        {kFromBelow, form("^@c\\s*>=\\s*@n\\s+AND\\s+@c\\s*<\\s*@n$")},
        {kYesNo, form("^@c\\s+IN\\s*\\(\\s*0\\s*,\\s*1\\s*\\)$")},
    };
    for (const auto& [kind, re] : forms) {
        const QRegularExpressionMatch m = re.match(expr.trimmed());
        if (!m.hasMatch())
            continue;
        if (unquote(m.captured(1)).compare(column, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        switch (kind) {
        case kSize:
            // The length of a number depends on how the column stores it: text and blob columns only.
            if (affinity != 'A' && affinity != 'B')
                return std::nullopt;
            return KnownCheck{kind, m.captured(2), QString()};
        case kBetween:
        case kFromBelow:
        case kYesNo: {
            // A text column compares the bounds as texts.
            if (affinity == 'B')
                return std::nullopt;
            if (kind == kFromBelow && unquote(m.captured(3)).compare(column, Qt::CaseInsensitive) != 0)
                return std::nullopt;
            if (kind == kYesNo)
                return KnownCheck{kind, QString(), QString()};
            return KnownCheck{kind, m.captured(2), m.captured(kind == kBetween ? 3 : 4)};
        }
        default:
            return KnownCheck{kind, QString(), QString()};
        }
    }
    return std::nullopt;
}

// A literal's value as SQLite reads it in the check.
std::optional<long double> literalValue(sqlite3* h, const QString& literal)
{
    Stmt st(h, QStringLiteral("SELECT ") + literal);
    if (!st.step())
        return std::nullopt;
    const int type = sqlite3_column_type(st.get(), 0);
    if (type == SQLITE_INTEGER)
        return static_cast<long double>(sqlite3_column_int64(st.get(), 0));
    if (type == SQLITE_FLOAT)
        return static_cast<long double>(sqlite3_column_double(st.get(), 0));
    return std::nullopt;
}

// One line of cv_copychecks' list: the value's argument, its column's affinity, the check, its
// bounds (exactly, in hexadecimal) and its name.
QString checkLine(int arg, char affinity, CheckKind kind, long double lo, long double hi, const QString& name)
{
    char head[160];
    std::snprintf(head, sizeof head, "%d %c %c %La %La ", arg, affinity, char(kind), lo, hi);
    return QString::fromLatin1(head) + name + QLatin1Char('\n');
}

// The list cv_copychecks reads, once per run of its statement.
struct RowCheck {
    int arg = 0;
    char affinity = 'A';
    char kind = 0;
    long double lo = 0, hi = 0;
    std::string failed; // as SQLite words its own check's failure
};
using RowChecks = std::vector<RowCheck>;

std::unique_ptr<RowChecks> readChecks(const unsigned char* text)
{
    auto out = std::make_unique<RowChecks>();
    for (const char* p = reinterpret_cast<const char*>(text); p && *p;) {
        const char* end = std::strchr(p, '\n');
        RowCheck c;
        int used = 0;
        if (!end || std::sscanf(p, "%d %c %c %La %La%n", &c.arg, &c.affinity, &c.kind, &c.lo, &c.hi, &used) != 5 ||
            p + used >= end || p[used] != ' ')
            return nullptr;
        c.failed = "CHECK constraint failed: " + std::string(p + used + 1, end);
        out->push_back(std::move(c));
        p = end + 1;
    }
    return out;
}

struct ValueFree {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};

// A value as a column of the affinity stores it, by SQLite's rules: in a numeric column a text
// that reads as a number becomes one and a whole real an integer, in a real column an integer a
// real, in a text column a number its text.
struct Stored {
    int type = SQLITE_NULL;
    long double number = 0;
    sqlite3_value* value = nullptr; // what its text is read from
};

Stored storedAs(sqlite3_value* v, char affinity, std::unique_ptr<sqlite3_value, ValueFree>& copy)
{
    Stored s{sqlite3_value_type(v), 0, v};
    if (affinity == 'B') {
        if (s.type == SQLITE_INTEGER || s.type == SQLITE_FLOAT)
            s.type = SQLITE_TEXT;
        return s;
    }
    if (affinity != 'A' && s.type == SQLITE_TEXT) {
        copy.reset(sqlite3_value_dup(v));
        if (!copy)
            return Stored{SQLITE_NULL, 0, nullptr};
        s.value = copy.get();
        s.type = sqlite3_value_numeric_type(s.value);
    }
    if (s.type == SQLITE_INTEGER) {
        s.number = static_cast<long double>(sqlite3_value_int64(s.value));
        if (affinity == 'E')
            s.type = SQLITE_FLOAT;
    } else if (s.type == SQLITE_FLOAT) {
        const double r = sqlite3_value_double(s.value);
        s.number = r;
        if ((affinity == 'C' || affinity == 'D') && r > -9223372036854775808.0 && r < 9223372036854775808.0 &&
            static_cast<double>(static_cast<sqlite3_int64>(r)) == r)
            s.type = SQLITE_INTEGER;
    }
    return s;
}

// length() as SQLite counts it: the bytes of a blob, else the characters before the first NUL.
long long lengthOf(const Stored& s)
{
    if (s.type == SQLITE_BLOB)
        return sqlite3_value_bytes(s.value);
    const unsigned char* z = sqlite3_value_text(s.value);
    if (!z)
        return 0;
    const unsigned char* z0 = z;
    while (const unsigned char c = *z) {
        ++z;
        if (c >= 0xc0)
            for (; (*z & 0xc0) == 0x80; ++z)
                ++z0;
    }
    return z - z0;
}

bool fails(const RowCheck& c, const Stored& s)
{
    if (s.type == SQLITE_NULL)
        return false; // a Null passes every check
    const bool number = s.type == SQLITE_INTEGER || s.type == SQLITE_FLOAT;
    switch (c.kind) {
    case kSize:
        // Each character is a byte or more: a text of no more bytes than that fits uncounted.
        return sqlite3_value_bytes(s.value) > c.lo && lengthOf(s) > c.lo;
    case kWhole:
        return s.type != SQLITE_INTEGER;
    case kNumber:
        return !number;
    // A text or blob is greater than any number.
    case kBetween:
        return !number || !(s.number >= c.lo && s.number <= c.hi);
    case kFromBelow:
        return !number || !(s.number >= c.lo && s.number < c.hi);
    case kYesNo:
        return !number || !(s.number == 0 || s.number == 1);
    default:
        return false;
    }
}

// cv_copychecks(list, value...): Null when the row's values pass their columns' checks, else the
// error SQLite gives for its own check, naming the first that fails in the table's order.
void copyChecks(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* checks = static_cast<RowChecks*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<RowChecks> read;
    if (!checks) {
        read = readChecks(sqlite3_value_text(argv[0]));
        if (!read)
            return sqlite3_result_error(ctx, "cv_copychecks: the list of checks cannot be read", -1);
        checks = read.get();
    }
    const RowCheck* failed = nullptr;
    int at = -1;
    Stored value;
    std::unique_ptr<sqlite3_value, ValueFree> copy;
    for (const RowCheck& c : *checks) {
        if (c.arg <= 0 || c.arg >= argc)
            return sqlite3_result_error(ctx, "cv_copychecks: a check names no value", -1);
        if (c.kind == kRequired) {
            if (sqlite3_value_type(argv[c.arg]) == SQLITE_NULL)
                break; // the row is SQLite's to refuse
            continue;
        }
        if (c.arg != at) {
            copy.reset();
            value = storedAs(argv[c.arg], c.affinity, copy);
            if (!value.value)
                return sqlite3_result_error_nomem(ctx);
            at = c.arg;
        }
        if (fails(c, value)) {
            failed = &c;
            break;
        }
    }
    if (failed) {
        sqlite3_result_error(ctx, failed->failed.c_str(), -1);
        sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_CHECK);
    } else {
        sqlite3_result_null(ctx);
    }
    if (read)
        sqlite3_set_auxdata(ctx, 0, read.release(), [](void* p) { delete static_cast<RowChecks*>(p); });
}

struct TargetColumn {
    QString defaultValue;
    bool generated = false;
};

QHash<QString, TargetColumn> targetColumns(sqlite3* h, const QString& schema, const QString& table)
{
    QHash<QString, TargetColumn> out;
    Stmt st(h, QStringLiteral("SELECT name, dflt_value, hidden FROM pragma_table_xinfo(?, ?)"));
    st.bind(1, vb::Variant(table));
    st.bind(2, vb::Variant(schema));
    while (st.step())
        out.insert(st.text(0).toLower(), TargetColumn{st.text(1), st.int64(2) != 0});
    return out;
}

CopyPlan makePlan(sqlite3* h, Catalog& cat, const Translated& t)
{
    const InsertSelectParts parts = InsertSelectOf(h, cat, t);
    CopyPlan plan;
    plan.insert = parts.sql();
    const auto target = storedColumns(storedSql(h, parts.schema, parts.table));
    auto everyCheckedColumn = [&] {
        plan.trusted = false;
        plan.checked.clear();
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
    QStringList trusted;
    for (int i = 0; i < parts.columns.size(); ++i) {
        const QString& into = parts.columns[i];
        const auto intoDecl = declared(h, parts.schema, parts.table, into);
        if (!intoDecl)
            return everyCheckedColumn();
        // A key given Null takes a new rowid, which the row's checks cannot see.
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
    // a default) is checked as each row is made, by the row's values: cv_copychecks is given the
    // value of every such column, and of every required one, in the table's order.
    const QHash<QString, TargetColumn> columns = targetColumns(h, parts.schema, parts.table);
    QStringList values, required, checks;
    for (const StoredColumn& c : *target) {
        const bool toCheck = !c.checks.empty() && !trusted.contains(c.name, Qt::CaseInsensitive);
        const auto decl = declared(h, parts.schema, parts.table, c.name);
        if (!decl)
            return everyCheckedColumn();
        if (!toCheck && !decl->notNull)
            continue;
        if (toCheck)
            plan.checked << c.name;
        QString value;
        const auto listed = std::find_if(parts.columns.begin(), parts.columns.end(),
                                         [&](const QString& n) { return n.compare(c.name, Qt::CaseInsensitive) == 0; });
        if (listed != parts.columns.end()) {
            value = QStringLiteral("cv_copied.c%1").arg(listed - parts.columns.begin());
        } else {
            const TargetColumn column = columns.value(c.name.toLower());
            if (column.generated || decl->primaryKey) {
                if (toCheck)
                    return everyCheckedColumn();
                continue;
            }
            value = column.defaultValue.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("(%1)").arg(column.defaultValue);
        }
        values << value;
        const int arg = int(values.size()); // the list is argument 0
        const char affinity = affinityOf(decl->type);
        if (decl->notNull)
            required << checkLine(arg, affinity, kRequired, 0, 0, QStringLiteral("-"));
        if (!toCheck)
            continue;
        for (const Check& check : c.checks) {
            const QString name = check.name.isEmpty() ? check.expr : check.name;
            const auto known = knownCheck(check.expr, c.name, affinity);
            if (!known || name.contains(QLatin1Char('\n')))
                return everyCheckedColumn();
            long double lo = 0, hi = 0;
            if (known->kind == kSize) {
                lo = known->lo.toLongLong();
            } else if (!known->lo.isEmpty()) {
                const auto l = literalValue(h, known->lo);
                const auto u = literalValue(h, known->hi);
                if (!l || !u)
                    return everyCheckedColumn();
                lo = *l;
                hi = *u;
            }
            checks << checkLine(arg, affinity, known->kind, lo, hi, name);
        }
    }
    plan.trusted = true;
    plan.run = plan.insert;
    if (checks.isEmpty())
        return plan;
    QStringList into, names, row;
    for (int i = 0; i < parts.columns.size(); ++i) {
        into << Ident(parts.columns[i]);
        names << QStringLiteral("c%1").arg(i);
        row << QStringLiteral("cv_copied.c%1").arg(i);
    }
    // The checks ride on the first value, which they leave as it is. SQLite reads a plain SELECT
    // straight into the insert, working out each row's values as it inserts the row (no second
    // pass over the rows, no copy of them); one that sorts or limits its rows it runs first and
    // hands on in their final order, so that the call meets only the rows inserted, in turn
    // (CopyRowsBoth.NamesTheRowAndCheckExecuteNames holds it to that).
    const QString list = (required + checks).join(QString()).replace(QLatin1Char('\''), QLatin1String("''"));
    row[0] = QStringLiteral("coalesce(cv_copychecks('%1', %2), %3)").arg(list, values.join(QLatin1String(", ")), row[0]);
    plan.run = QStringLiteral("INSERT INTO %1 (%2) WITH cv_copied (%3) AS (%4) SELECT %5 FROM cv_copied")
                   .arg(Qualified(parts.schema, parts.table), into.join(QLatin1String(", ")), names.join(QLatin1String(", ")),
                        parts.select, row.join(QLatin1String(", ")));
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

void detail::RegisterCopyChecks(sqlite3* db)
{
    // Called only by the statements CopyRows makes: never from a schema, a view or a trigger, so
    // that any SQLite tool can still open and change the file.
    sqlite3_create_function_v2(db, "cv_copychecks", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, copyChecks, nullptr, nullptr,
                               nullptr);
}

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
    // A savepoint of its own: a statement stopped by a refused value leaves none of its rows,
    // whether or not SQLite keeps a statement journal for it.
    Transaction tx(*this);
    long n = 0;
    try {
        const ChecksLeftOut noChecks(h);
        n = detail::Exec(h, plan->run, params);
    } catch (const DbError& e) {
        throw DbError(e.message(), plan->insert); // the statement as Execute names it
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
