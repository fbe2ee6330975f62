// The Jet SQL translator's emitter: walks the parse tree and writes SQLite SQL, resolving tables
// and column types through the catalogue so that dates, yes/no columns and text compare as in Jet.
//
// Choices the database objects rely on:
// - Every identifier is written quoted ("Desc", "Date"), every table as "schema"."name" AS "alias"
//   (the alias is the one written, else the table name as written).
// - A plain SELECT (no DISTINCT, GROUP BY, HAVING, aggregate, UNION; tables only in FROM) starts
//   with one "<alias>".rowid AS "__rowid<N>" column per base table, N = 0.. in FROM order; the
//   rest of the result follows them. baseTables[N].rowidColumn is N.
// - An unnamed computed result column is named Expr1000, Expr1001 ... as Jet names them.
// - [a.b] is the column "a.b" when a table in scope has one, else column b of table a.
// - UPDATE over inner joins becomes UPDATE ... FROM <the other tables> WHERE <the ON conditions>;
//   the ON conditions then follow SET, so "?" inside them would change place: none is written so.
#include "db/jet/jetfunctions.h"
#include "db/jet/jetsql.h"
#include "db/jet/jettranslate_ast.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace db {

using namespace jet;

namespace {

// How many tables and subqueries a FROM list names, joins counted through.
int sourceCount(const QVector<SourceP>& from)
{
    int n = 0;
    std::vector<const Source*> todo;
    for (const SourceP& f : from)
        todo.push_back(f.get());
    while (!todo.empty()) {
        const Source* x = todo.back();
        todo.pop_back();
        if (x->kind == Source::Join) {
            todo.push_back(x->left.get());
            todo.push_back(x->right.get());
        } else {
            ++n;
        }
    }
    return n;
}

// The kind of value an expression gives, as far as the translator can tell.
enum class Ty { Unknown,
                Text,
                Date,
                Number,
                Bool,
                Null };

// An emitted expression.
struct Em {
    QString sql;
    Ty ty = Ty::Unknown;
    bool column = false; // a plain column reference (its declared collation applies)
    bool compound = false; // an operator expression: needs ( ) as an operand
    bool boolLit = false; // True or False as written
    bool boolVal = false;
    bool mayBeDate = false; // IIf of a date and a text: a date on some rows, a text on others
    QString nzOf; // Nz(x) without a second argument: x, for a comparison with a number
    QString textDateOf; // a stored text column read as a date: that column
    // A condition on a date index's key: its two ranges, the days and the other texts (sql is
    // "(keyDays OR keyTexts)").
    QString keyDays, keyTexts;
    // Its parts, so that two bounds on one key (>= and <=) join into one range: the column, the
    // condition on the key, the same on the date function, and whether it has an upper end.
    QString keyColumn, keyBound, keyPlain;
    bool keyBoundedAbove = false;
    bool dateKeyed = false; // a plain column reference to a text column a date index keys
    bool notNull = false; // a plain column reference to a column that is never Null in its table
    bool keyedTextDate = false; // the date of such a column (textDateOf)
    int param = 0; // a parameter as it stands: its number
};

QString quoteId(const QString& name)
{
    // Built in one allocation: a statement quotes every name it holds.
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    if (name.contains(QLatin1Char('"')))
        out += QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        out += name;
    out += QLatin1Char('"');
    return out;
}

// Names equal without case. Jet's case folding maps a character to one character, so names of
// another length differ: most names a look-up passes are told apart without folding a letter.
bool sameName(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a == b || a.compare(b, Qt::CaseInsensitive) == 0);
}

QString quoteText(QString s)
{
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

QString quoteTable(const TableRef& t)
{
    return quoteId(t.schema) + QLatin1Char('.') + quoteId(t.name);
}

QString operand(const Em& e)
{
    return e.compound ? QLatin1Char('(') + e.sql + QLatin1Char(')') : e.sql;
}

QString serialText(double serial)
{
    QString s = QString::number(serial, 'g', 17);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QLatin1String(".0");
    return s;
}

Ty tyOfJet(int type)
{
    switch (type) {
    case dbText:
    case dbMemo:
        return Ty::Text;
    case dbDate:
        return Ty::Date;
    case dbBoolean:
        return Ty::Bool;
    case dbBinary:
    case dbLongBinary:
        return Ty::Unknown;
    default:
        return Ty::Number;
    }
}

// Beside a date, read as a date: text, and an IIf whose date branch may give the row's value.
bool dateable(const Em& e) { return e.ty == Ty::Text || e.mayBeDate; }
bool numeric(const Em& e) { return e.ty == Ty::Number || e.ty == Ty::Date; }
// Nz(x) gives "" for Null, which Jet reads as 0 beside a number; SQLite would compare it as text.
Em nzAsZero(Em e)
{
    e.sql = QStringLiteral("jet_nz(%1, 0)").arg(e.nzOf);
    e.nzOf.clear();
    return e;
}
bool noCollation(const Em& e)
{
    return e.ty == Ty::Number || e.ty == Ty::Date || e.ty == Ty::Bool || e.ty == Ty::Null;
}

// The function table: Jet name -> SQLite name, result kind, argument counts.
enum class ResultOf { Fixed,
                      Arg1,
                      IIf };
struct FuncInfo {
    const char* sqlName;
    Ty ty;
    ResultOf result;
    int minArgs, maxArgs;
    bool aggregate;
};

const QHash<QString, FuncInfo>& functions()
{
    static const QHash<QString, FuncInfo> table = {
        {QStringLiteral("cdate"), {"jet_cdatefn", Ty::Date, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("datevalue"), {"jet_datevalue", Ty::Date, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("date"), {"jet_date", Ty::Date, ResultOf::Fixed, 0, 0, false}},
        {QStringLiteral("now"), {"jet_now", Ty::Date, ResultOf::Fixed, 0, 0, false}},
        {QStringLiteral("dateadd"), {"jet_dateadd", Ty::Date, ResultOf::Fixed, 3, 3, false}},
        {QStringLiteral("datediff"), {"jet_datediff", Ty::Number, ResultOf::Fixed, 3, 5, false}},
        {QStringLiteral("year"), {"jet_year", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("month"), {"jet_month", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("day"), {"jet_day", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("weekday"), {"jet_weekday", Ty::Number, ResultOf::Fixed, 1, 2, false}},
        {QStringLiteral("iif"), {"jet_iif", Ty::Unknown, ResultOf::IIf, 3, 3, false}},
        {QStringLiteral("nz"), {"jet_nz", Ty::Unknown, ResultOf::Arg1, 1, 2, false}},
        {QStringLiteral("isnull"), {"jet_isnull", Ty::Bool, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("left"), {"jet_left", Ty::Text, ResultOf::Fixed, 2, 2, false}},
        {QStringLiteral("right"), {"jet_right", Ty::Text, ResultOf::Fixed, 2, 2, false}},
        {QStringLiteral("mid"), {"jet_mid", Ty::Text, ResultOf::Fixed, 2, 3, false}},
        {QStringLiteral("len"), {"jet_len", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("instr"), {"jet_instr", Ty::Number, ResultOf::Fixed, 2, 4, false}},
        {QStringLiteral("ucase"), {"jet_ucase", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("lcase"), {"jet_lcase", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("trim"), {"jet_trim", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("ltrim"), {"jet_ltrim", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("rtrim"), {"jet_rtrim", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("space"), {"jet_space", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("replace"), {"jet_replace", Ty::Text, ResultOf::Fixed, 3, 3, false}},
        {QStringLiteral("strcomp"), {"jet_strcomp", Ty::Number, ResultOf::Fixed, 2, 3, false}},
        {QStringLiteral("chr"), {"jet_chr", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("asc"), {"jet_asc", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("val"), {"jet_val", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("str"), {"jet_str", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("cstr"), {"jet_cstr", Ty::Text, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("clng"), {"jet_clng", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("cint"), {"jet_cint", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("cdbl"), {"jet_cdbl", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("format"), {"jet_format", Ty::Text, ResultOf::Fixed, 1, 2, false}},
        {QStringLiteral("round"), {"jet_round", Ty::Number, ResultOf::Fixed, 1, 2, false}},
        {QStringLiteral("abs"), {"jet_abs", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("int"), {"jet_int", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("fix"), {"jet_fix", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("sgn"), {"jet_sgn", Ty::Number, ResultOf::Fixed, 1, 1, false}},
        {QStringLiteral("sum"), {"sum", Ty::Number, ResultOf::Fixed, 1, 1, true}},
        {QStringLiteral("avg"), {"avg", Ty::Number, ResultOf::Fixed, 1, 1, true}},
        {QStringLiteral("count"), {"count", Ty::Number, ResultOf::Fixed, 1, 1, true}},
        {QStringLiteral("min"), {"min", Ty::Unknown, ResultOf::Arg1, 1, 1, true}},
        {QStringLiteral("max"), {"max", Ty::Unknown, ResultOf::Arg1, 1, 1, true}},
        {QStringLiteral("first"), {"jet_first", Ty::Unknown, ResultOf::Arg1, 1, 1, true}},
        {QStringLiteral("last"), {"jet_last", Ty::Unknown, ResultOf::Arg1, 1, 1, true}},
    };
    return table;
}

// An outer join among the sources: its columns may be Null whatever their tables hold.
bool outerJoined(const QVector<SourceP>& from)
{
    for (const SourceP& src : from)
        if (src->kind == Source::Join && (src->join != QLatin1String("INNER") || outerJoined({src->left, src->right})))
            return true;
    return false;
}

bool hasAggregate(const ExprP& e)
{
    if (!e)
        return false;
    if (e->kind == EK::Func) {
        auto it = functions().constFind(e->text);
        if (it != functions().constEnd() && it->aggregate)
            return true;
    }
    for (const ExprP& a : e->args) {
        if (hasAggregate(a))
            return true;
    }
    return false; // a subquery's aggregates are its own
}

struct ScopeTable {
    QString alias; // the qualifier the SQL uses for it
    QString written; // the table name as written
    TableRef ref;
    bool isTable = true; // false: a subquery in FROM
    bool loaded = false;
    QVector<ColumnMeta> cols;
};

struct Scope {
    QVector<ScopeTable> tables;
    QStringList aliases; // the SELECT's result column names given with AS
    Scope* parent = nullptr;
};

enum class Mode { TopSelect,
                  Inner };

class Emitter {
public:
    Emitter(const QString& sql, SchemaCatalog& catalog) : m_sql(sql), m_cat(catalog), m_server(catalog.serverDialect()) {}

    Translated run(const Statement& st);

private:
    const QString& m_sql;
    SchemaCatalog& m_cat;
    // The SQL is for a server database: $n parameters, true/false, the server's collation and
    // types, and none of the file backend's date-index forms.
    bool m_server = false;
    QString nocase() const { return m_server ? QStringLiteral(" COLLATE main.cv_nocase") : QStringLiteral(" COLLATE NOCASE"); }
    // A value that may be a date (an IIf of a date and a parameter) is a number on the server,
    // where a collation on a number is an error; SQLite ignores one.
    bool collates(const Em& e) const { return !noCollation(e) && !(m_server && e.mayBeDate); }
    // A number taken as a condition is true when it is not 0; SQLite takes it so, the server
    // wants a truth value.
    QString condition(const Em& e) const
    {
        return m_server && e.ty == Ty::Number ? QStringLiteral("(%1 <> 0)").arg(operand(e)) : operand(e);
    }
    QString ifNull() const { return m_server ? QStringLiteral("coalesce") : QStringLiteral("ifnull"); }
    int m_params = 0;
    QVector<ColumnParam> m_columnParams;
    QString m_coreFrom, m_coreWhere; // of the SELECT coreSql wrote last, for TOP's ties
    const Select* m_top = nullptr; // the statement's own SELECT: its date columns are noted
    const Select* m_ordered = nullptr; // the SELECT whose rows are returned or stored: kept in stored order
    QStringList* m_dateColumns = nullptr;
    QStringList m_unknownNames; // bare names that are neither columns nor result names
    QString m_firstAlias; // the name the next SELECT gives its first column
    bool m_dateKeyed = false; // a condition searches a date index
    int m_inArguments = 0; // function arguments being written around this point (0 in a subquery's own)
    // Sets a count for a scope and gives the count before it back when the scope ends.
    struct KeepCount {
        KeepCount(int& count, int value) : m_count(count), m_before(count) { count = value; }
        ~KeepCount() { m_count = m_before; }
        KeepCount(const KeepCount&) = delete;
        KeepCount& operator=(const KeepCount&) = delete;
        int& m_count;
        int m_before;
    };

    [[noreturn]] void fail(const QString& what) const
    {
        throw DbError(QStringLiteral("%1 in SQL statement: %2").arg(what, m_sql), m_sql);
    }

    TableRef resolveTable(const QString& name, const QString& inFile)
    {
        const auto ref = m_cat.resolveTable(name, inFile);
        if (!ref) {
            if (inFile.isEmpty())
                fail(QStringLiteral("Input table '%1' not found").arg(name));
            fail(QStringLiteral("Input table '%1' not found in '%2'").arg(name, inFile));
        }
        return *ref;
    }

    void load(ScopeTable& t)
    {
        if (!t.loaded && t.isTable) {
            t.cols = m_cat.columns(t.ref);
            t.loaded = true;
        }
    }

    static const ColumnMeta* findColumn(const ScopeTable& t, const QString& name)
    {
        for (const ColumnMeta& c : t.cols) {
            if (sameName(c.name, name))
                return &c;
        }
        return nullptr;
    }

    ScopeTable* findTable(Scope* sc, const QString& qual)
    {
        for (Scope* s = sc; s; s = s->parent) {
            for (ScopeTable& t : s->tables) {
                if (sameName(t.alias, qual))
                    return &t;
            }
            for (ScopeTable& t : s->tables) {
                if (sameName(t.written, qual))
                    return &t;
            }
        }
        return nullptr;
    }

    bool knownUnqualified(Scope* sc, const QString& name)
    {
        for (Scope* s = sc; s; s = s->parent) {
            for (ScopeTable& t : s->tables) {
                load(t);
                if (findColumn(t, name))
                    return true;
            }
        }
        return false;
    }

    Em column(const Expr& e, Scope* sc);
    Em func(const Expr& e, Scope* sc);
    Em switchOf(const Expr& e, Scope* sc);
    Em compare(const QString& op, Em l, Em r);
    Em expr(const ExprP& e, Scope* sc);
    Em toDate(const Em& e)
    {
        Em out;
        out.sql = QStringLiteral("%1(%2)").arg(QLatin1String(storedTextDate(e) ? kTextDateFunction : "jet_cdate"), e.sql);
        out.ty = Ty::Date;
        if (storedTextDate(e)) {
            out.textDateOf = e.sql;
            out.keyedTextDate = e.dateKeyed;
        }
        return out;
    }
    // The key of a date index on a text column, and its two ranges: the days, and the other
    // texts. A file's key keeps such a text itself (numbers sort before texts, texts before
    // blobs); a server's is NaN for it (above every number).
    QString dateKey(const QString& column) const
    {
        return m_server ? QStringLiteral("main.jet_datekey(%1)").arg(column) : TextDateKey(column);
    }
    QString daysOnly(const QString& key) const
    {
        return key + (m_server ? QStringLiteral(" < 'NaN'") : QStringLiteral(" < ''"));
    }
    QString otherTexts(const QString& key) const
    {
        return m_server ? key + QStringLiteral(" = 'NaN'") : key + QStringLiteral(" >= '' AND ") + key + QStringLiteral(" < x''");
    }
    // A condition on a stored text column's date, written so that SQLite can answer it from a
    // date index on the column: the "dd/MM/yyyy" days through the key's range of numbers, any
    // other text through the key's texts, read as the column's own date function reads them.
    // The condition on the key is before + key + after; plain is the same on the function.
    void onDateKey(Em& out, const QString& column, const QString& before, const QString& after, const QString& plain,
                   bool boundedAbove, bool keyed)
    {
        if (m_server && !keyed)
            return; // the server reads the plain condition: it has no index to search
        if (!m_server)
            m_dateKeyed = true;
        const QString key = dateKey(column);
        out.keyColumn = column;
        out.keyBound = before + key + after;
        out.keyPlain = plain;
        out.keyBoundedAbove = boundedAbove;
        out.keyDays = before + key + after;
        // A range open above would run on into the texts: they are numbers only here.
        if (!boundedAbove)
            out.keyDays += QStringLiteral(" AND ") + daysOnly(key);
        // The texts' range closed above too (every text sorts before any blob), or SQLite would take
        // it for a large part of the table.
        out.keyTexts = otherTexts(key) + QStringLiteral(" AND ") + plain;
        out.sql = QStringLiteral("(") + out.keyDays + QStringLiteral(" OR (") + out.keyTexts + QStringLiteral("))");
        out.compound = false;
    }
    // Bounds on one date key among the conditions of an AND (a >= and a <=, a Between and a <)
    // joined into one condition, so that SQLite searches the key's range between them rather than
    // from one bound to the end of the index.
    void joinKeyBounds(QVector<Em>& ems)
    {
        for (int first = 0; first < ems.size(); ++first) {
            if (ems[first].keyColumn.isEmpty())
                continue;
            QStringList bounds{ems[first].keyBound}, plains{ems[first].keyPlain};
            bool boundedAbove = ems[first].keyBoundedAbove;
            for (int i = first + 1; i < ems.size();) {
                if (ems[i].keyColumn != ems[first].keyColumn) {
                    ++i;
                    continue;
                }
                bounds << ems[i].keyBound;
                plains << ems[i].keyPlain;
                boundedAbove = boundedAbove || ems[i].keyBoundedAbove;
                ems.remove(i);
            }
            if (bounds.size() == 1)
                continue;
            const QString column = ems[first].keyColumn;
            Em joined;
            joined.ty = Ty::Bool;
            onDateKey(joined, column, QString(), QString(), plains.join(QStringLiteral(" AND ")), boundedAbove, true);
            const QString key = dateKey(column);
            joined.keyBound = bounds.join(QStringLiteral(" AND "));
            joined.keyDays = joined.keyBound + (boundedAbove ? QString() : QStringLiteral(" AND ") + daysOnly(key));
            joined.sql = QStringLiteral("(") + joined.keyDays + QStringLiteral(" OR (") + joined.keyTexts + QStringLiteral("))");
            ems[first] = joined;
        }
    }
    // A text column read as a date goes through the function the date indexes are made of, so
    // that SQLite finds the index for a range on it.
    static bool storedTextDate(const Em& e) { return e.column && e.ty == Ty::Text; }
    static bool isOrdering(const QString& op)
    {
        return op == QLatin1String("=") || op == QLatin1String("<") || op == QLatin1String("<=") ||
               op == QLatin1String(">") || op == QLatin1String(">=");
    }
    // A value stored into a column: text given to a date column is read as a date, a date given to
    // a text column is written as Jet writes it.
    Em forColumn(const Em& v, int jetType, const QString& field)
    {
        if (jetType == dbBoolean && v.ty != Ty::Bool) {
            // The store keeps True as 1, whatever non-zero value Jet code gives (-1 mostly).
            Em out;
            out.sql = QStringLiteral("%1(%2, 0) <> 0").arg(ifNull(), operand(v));
            out.ty = Ty::Bool;
            out.compound = true;
            return out;
        }
        if (jetType == dbDate && dateable(v))
            return toDate(v);
        if ((jetType == dbText || jetType == dbMemo) && v.ty == Ty::Date) {
            Em out;
            out.sql = QStringLiteral("jet_format(%1, 'General Date')").arg(v.sql);
            out.ty = Ty::Text;
            return out;
        }
        if (!m_server)
            return v; // the file's column checks hold the value to the field's type
        // A parameter is checked by the layer before it is sent, as the file's column would take it.
        if (v.param > 0) {
            if (jetType >= 0)
                m_columnParams.push_back({v.param - 1, field, jetType});
            return v;
        }
        // Any other value goes into a number or date column through main.cv_put, which refuses
        // what the file's column checks refuse, in the same words (and reads a text, such as the
        // server makes of a Switch or IIf of parameters, as the number it holds).
        const bool number = jetType == dbByte || jetType == dbInteger || jetType == dbLong || jetType == dbSingle ||
                            jetType == dbDouble || jetType == dbCurrency || jetType == dbDate;
        if (number && v.ty != Ty::Null && v.ty != Ty::Bool) {
            Em out;
            out.sql = QStringLiteral("main.cv_put(%1, %2, %3)").arg(v.sql, quoteText(field)).arg(jetType);
            out.ty = jetType == dbDate ? Ty::Date : Ty::Number;
            return out;
        }
        return v;
    }

    QString selectSql(const Select& s, Scope* parent, Mode mode, QVector<BaseTable>* bases, Ty* firstTy);
    QString coreSql(const Select& s, Scope& sc, Mode mode, bool plain, QVector<BaseTable>* bases, Ty* firstTy);
    QString sourceSql(const SourceP& src, Scope& sc, Scope* parent);
};

Em Emitter::column(const Expr& e, Scope* sc)
{
    QString qual = e.qual;
    QString name = e.name;
    // [Types.Desc]: a column of that very name when a table here has one, else Types.Desc.
    if (e.dotted && !knownUnqualified(sc, name)) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        qual = name.left(dot);
        name = name.mid(dot + 1);
    }
    Em out;
    out.column = true;
    if (!qual.isEmpty()) {
        ScopeTable* t = findTable(sc, qual);
        if (!t)
            fail(QStringLiteral("Unknown table or alias '%1' in '%1.%2'").arg(qual, name));
        load(*t);
        const ColumnMeta* c = findColumn(*t, name);
        if (!c && t->isTable && !t->cols.isEmpty())
            fail(QStringLiteral("Unknown field '%1.%2'").arg(qual, name));
        out.sql = quoteId(t->alias) + QLatin1Char('.') + quoteId(c ? c->name : name);
        out.ty = c ? tyOfJet(c->type) : Ty::Unknown;
        out.dateKeyed = c && c->dateKeyed;
        out.notNull = c && c->notNull;
        return out;
    }
    for (Scope* s = sc; s; s = s->parent) {
        for (ScopeTable& t : s->tables) {
            load(t);
            if (const ColumnMeta* c = findColumn(t, name)) {
                out.sql = quoteId(c->name);
                out.ty = tyOfJet(c->type);
                out.dateKeyed = c->dateKeyed;
                out.notNull = c->notNull;
                return out;
            }
        }
    }
    out.column = false;
    // A result column's name (ORDER BY Total) stays a name.
    bool allKnown = true;
    for (Scope* s = sc; s; s = s->parent) {
        for (const QString& a : s->aliases) {
            if (sameName(a, name)) {
                out.sql = quoteId(name);
                return out;
            }
        }
        for (const ScopeTable& t : s->tables)
            allKnown = allKnown && t.isTable && !t.cols.isEmpty();
    }
    // Yes/No and On/Off are Jet's names for True and False.
    const QString lower = name.toLower();
    if (!e.dotted && (lower == QLatin1String("yes") || lower == QLatin1String("on") || lower == QLatin1String("no") ||
                      lower == QLatin1String("off"))) {
        out.boolVal = lower == QLatin1String("yes") || lower == QLatin1String("on");
        out.sql = out.boolVal ? QStringLiteral("1") : QStringLiteral("0");
        out.ty = Ty::Bool;
        out.boolLit = true;
        return out;
    }
    // Any other name, when every table here is known, is one Jet would ask for as a parameter:
    // refused, never read as text.
    if (allKnown && !m_unknownNames.contains(name, Qt::CaseInsensitive))
        m_unknownNames << name;
    out.sql = quoteId(name);
    return out;
}

Em Emitter::func(const Expr& e, Scope* sc)
{
    if (e.text == QLatin1String("switch") && !e.star)
        return switchOf(e, sc);
    auto it = functions().constFind(e.text);
    if (it == functions().constEnd())
        fail(QStringLiteral("Undefined function '%1' in expression").arg(e.text));
    const FuncInfo& f = *it;
    Em out;
    if (e.star) {
        if (e.text != QLatin1String("count"))
            fail(QStringLiteral("'*' is only allowed in Count(*)"));
        out.sql = QStringLiteral("count(*)");
        out.ty = Ty::Number;
        return out;
    }
    if (e.args.size() < f.minArgs || e.args.size() > f.maxArgs)
        fail(QStringLiteral("Wrong number of arguments used with function '%1'").arg(e.text));
    QVector<Em> args;
    QStringList parts;
    {
        const KeepCount inArguments(m_inArguments, m_inArguments + 1);
        for (const ExprP& a : e.args) {
            args.push_back(expr(a, sc));
            parts << args.back().sql;
        }
    }
    out.sql = QLatin1String(f.sqlName) + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (e.text == QLatin1String("cdate") && storedTextDate(args.value(0))) {
        out.sql = toDate(args[0]).sql;
        out.textDateOf = args[0].sql;
        // A condition on it searches the column's date index, on a server too.
        out.keyedTextDate = args[0].dateKeyed;
    }
    switch (f.result) {
    case ResultOf::Fixed:
        out.ty = f.ty;
        break;
    case ResultOf::Arg1:
        out.ty = args.value(0).ty;
        if (e.text == QLatin1String("nz") && args.size() == 1)
            out.nzOf = args[0].sql;
        break;
    case ResultOf::IIf: {
        const Ty a = args[1].ty, b = args[2].ty;
        out.ty = a == b ? a : (a == Ty::Null ? b : (b == Ty::Null ? a : Ty::Unknown));
        out.mayBeDate = out.ty != Ty::Date && (a == Ty::Date || b == Ty::Date || args[1].mayBeDate ||
                                               args[2].mayBeDate);
        break;
    }
    }
    return out;
}

// Switch(condition1, value1, condition2, value2, ...): the value of the first true condition, Null
// when none is. Each condition is true as IIf takes it; a value is worked out only when chosen.
Em Emitter::switchOf(const Expr& e, Scope* sc)
{
    if (e.args.size() < 2 || e.args.size() % 2 != 0)
        fail(QStringLiteral("Wrong number of arguments used with function '%1'").arg(e.text));
    Em out;
    QString sql = QStringLiteral("CASE");
    bool first = true;
    for (int i = 0; i < e.args.size(); i += 2) {
        const Em cond = expr(e.args[i], sc);
        const Em value = expr(e.args[i + 1], sc);
        // A comparison or yes/no value is 1, 0 or Null already; anything else is read as IIf reads it.
        sql += QStringLiteral(" WHEN ") + (cond.ty == Ty::Bool ? operand(cond) : QStringLiteral("jet_iif(%1, 1, 0)").arg(cond.sql)) + QStringLiteral(" THEN ") + operand(value);
        if (first) {
            out.ty = value.ty;
            first = false;
        } else if (out.ty != value.ty) {
            out.ty = out.ty == Ty::Null ? value.ty : (value.ty == Ty::Null ? out.ty : Ty::Unknown);
        }
        out.mayBeDate = out.mayBeDate || value.ty == Ty::Date || value.mayBeDate;
    }
    out.mayBeDate = out.mayBeDate && out.ty != Ty::Date;
    out.sql = sql + QStringLiteral(" END");
    return out;
}

Em Emitter::compare(const QString& op, Em l, Em r)
{
    Em out;
    out.ty = Ty::Bool;
    out.compound = true;
    // A yes/no value against True/False: the store holds 1 for True, Jet's literal is -1, and any
    // non-zero value counts as True.
    if ((op == QLatin1String("=") || op == QLatin1String("<>")) && l.boolLit != r.boolLit) {
        const Em& other = l.boolLit ? r : l;
        const bool value = l.boolLit ? l.boolVal : r.boolVal;
        if (other.ty == Ty::Bool) {
            const bool wantTrue = (op == QLatin1String("=")) == value;
            out.sql = operand(other) + (wantTrue ? QLatin1String(" <> 0") : QLatin1String(" = 0"));
            return out;
        }
    }
    if (!l.nzOf.isEmpty() && numeric(r))
        l = nzAsZero(l);
    if (!r.nzOf.isEmpty() && numeric(l))
        r = nzAsZero(r);
    if (l.ty == Ty::Date && dateable(r))
        r = toDate(r);
    else if (r.ty == Ty::Date && dateable(l))
        l = toDate(l);
    out.sql = operand(l) + QLatin1Char(' ') + op + QLatin1Char(' ') + operand(r);
    if (isOrdering(op) && l.textDateOf.isEmpty() != r.textDateOf.isEmpty()) {
        const bool left = !l.textDateOf.isEmpty();
        const QString other = operand(left ? r : l);
        const QString middle = QLatin1Char(' ') + op + QLatin1Char(' ');
        // Which way the range runs: column > value, or value < column, has no upper end.
        const bool above = op.startsWith(QLatin1Char(left ? '>' : '<'));
        onDateKey(out, left ? l.textDateOf : r.textDateOf, left ? QString() : other + middle, left ? middle + other : QString(),
                  out.sql, !above, left ? l.keyedTextDate : r.keyedTextDate);
        return out;
    }
    // Text compares without case: columns are declared NOCASE; anything else is told so here.
    if (!l.column && !r.column && collates(l) && collates(r))
        out.sql += nocase();
    return out;
}

Em Emitter::expr(const ExprP& ep, Scope* sc)
{
    const Expr& e = *ep;
    Em out;
    switch (e.kind) {
    case EK::Number:
        out.sql = e.text;
        out.ty = Ty::Number;
        return out;
    case EK::String:
        out.sql = quoteText(e.text);
        out.ty = Ty::Text;
        return out;
    case EK::Date:
        out.sql = serialText(e.serial);
        out.ty = Ty::Date;
        return out;
    case EK::Null:
        out.sql = QStringLiteral("NULL");
        out.ty = Ty::Null;
        return out;
    case EK::Bool:
        out.sql = m_server ? (e.value ? QStringLiteral("true") : QStringLiteral("false")) : (e.value ? QStringLiteral("1") : QStringLiteral("0"));
        out.ty = Ty::Bool;
        out.boolLit = true;
        out.boolVal = e.value;
        return out;
    case EK::Param:
        // Numbered: a date condition writes its value twice.
        out.sql = (m_server ? QStringLiteral("$%1") : QStringLiteral("?%1")).arg(++m_params);
        out.param = m_params;
        return out;
    case EK::Column:
        return column(e, sc);
    case EK::Func:
        return func(e, sc);
    case EK::Paren: {
        out = expr(e.args[0], sc);
        out.sql = QLatin1Char('(') + out.sql + QLatin1Char(')');
        out.compound = false;
        return out;
    }
    case EK::Unary: {
        const Em a = expr(e.args[0], sc);
        out.compound = true;
        if (e.text == QLatin1String("NOT")) {
            out.sql = QStringLiteral("NOT ") + operand(a);
            out.ty = Ty::Bool;
        } else if (e.text == QLatin1String("-")) {
            // Never "--": SQLite would read the rest of the line as a comment.
            const QString inner = operand(a);
            out.sql = QStringLiteral("-") +
                      (inner.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + inner + QLatin1Char(')') : inner);
            out.ty = a.ty == Ty::Date ? Ty::Date : Ty::Number;
            // -1 is Jet's True: "YesNoColumn = -1" asks for the True rows.
            if (e.args[0]->kind == EK::Number && e.args[0]->text == QLatin1String("1")) {
                out.boolLit = true;
                out.boolVal = true;
            }
        } else {
            return a;
        }
        return out;
    }
    case EK::Binary: {
        const QString& op = e.text;
        Em l = expr(e.args[0], sc);
        Em r = expr(e.args[1], sc);
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
            op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">="))
            return compare(op, l, r);
        out.compound = true;
        if (op == QLatin1String("XOR")) {
            out.sql = QStringLiteral("(%1 <> 0) <> (%2 <> 0)").arg(operand(l), operand(r));
            out.ty = Ty::Bool;
        } else if (op == QLatin1String("/")) {
            // Jet divides in floating point; SQLite would divide two integers as integers.
            out.sql = QStringLiteral("CAST(%1 AS %3) / %2").arg(l.sql, operand(r), m_server ? QStringLiteral("double precision") : QStringLiteral("REAL"));
            out.ty = Ty::Number;
        } else if (op == QLatin1String("\\")) {
            out.sql = QStringLiteral("CAST(jet_clng(%1) AS INTEGER) / CAST(jet_clng(%2) AS INTEGER)").arg(l.sql, r.sql);
            out.ty = Ty::Number;
        } else if (op == QLatin1String("MOD")) {
            out.sql = QStringLiteral("CAST(jet_clng(%1) AS INTEGER) % CAST(jet_clng(%2) AS INTEGER)").arg(l.sql, r.sql);
            out.ty = Ty::Number;
        } else if (op == QLatin1String("^")) {
            out.sql = QStringLiteral("pow(%1, %2)").arg(l.sql, r.sql);
            out.compound = false;
            out.ty = Ty::Number;
        } else {
            out.sql = operand(l) + QLatin1Char(' ') + op + QLatin1Char(' ') + operand(r);
            out.ty = Ty::Number;
        }
        return out;
    }
    case EK::Chain: {
        // Written flat, without brackets around each step: SQLite's parser stack holds about a
        // hundred open brackets, and an OR list or a run of & pieces is often longer.
        const QString& family = e.text;
        QStringList parts;
        Ty ty = Ty::Unknown;
        QVector<Em> ems;
        int keyedAt = -1, keyedCount = 0;
        for (const ExprP& a : e.args)
            ems << expr(a, sc);
        if (family == QLatin1String("AND")) {
            joinKeyBounds(ems);
            if (ems.size() == 1)
                return ems[0];
        }
        for (int i = 0; i < ems.size(); ++i) {
            if (!ems[i].keyDays.isEmpty()) {
                keyedAt = i;
                ++keyedCount;
            }
        }
        // A Null among texts makes the whole Null, as it does there.
        if (family == QLatin1String("+") && std::all_of(e.ops.begin(), e.ops.end(), [](const QString& op) { return op == QLatin1String("+"); }) &&
            std::all_of(ems.begin(), ems.end(), [](const Em& x) { return x.ty == Ty::Text || x.ty == Ty::Null; }) &&
            std::any_of(ems.begin(), ems.end(), [](const Em& x) { return x.ty == Ty::Text; })) {
            // Jet's + joins two texts ("A" + "B" is "AB"), and a Null makes the whole Null.
            for (const Em& x : ems)
                parts << operand(x);
            out.compound = true;
            out.sql = parts.join(QStringLiteral(" || "));
            out.ty = Ty::Text;
            return out;
        }
        for (int i = 0; i < ems.size(); ++i) {
            const Em& x = ems[i];
            if (family == QLatin1String("&")) {
                // Jet's & joins text and takes Null as "".
                if (x.ty == Ty::Text || x.ty == Ty::Unknown)
                    parts << QStringLiteral("%1(%2, '')").arg(ifNull(), x.sql);
                else if (x.ty == Ty::Date)
                    parts << QStringLiteral("%1(jet_format(%2, 'General Date'), '')").arg(ifNull(), x.sql);
                else
                    parts << QStringLiteral("%1(jet_cstr(%2), '')").arg(ifNull(), x.sql);
                continue;
            }
            if (i > 0)
                parts << e.ops[i - 1];
            parts << (family == QLatin1String("AND") || family == QLatin1String("OR") ? condition(x) : operand(x));
            if (family == QLatin1String("+")) {
                // A date plus or minus days is still a date; two dates' difference is a number.
                ty = i == 0 ? x.ty : ((ty == Ty::Date) != (x.ty == Ty::Date) ? Ty::Date : Ty::Number);
            }
        }
        out.compound = true;
        if (family == QLatin1String("AND") && keyedAt >= 0 && keyedCount == 1) {
            // One condition on a date index among others: written as its two ranges, each with the
            // others, so that SQLite can search the index for each inside an OR around this.
            QStringList others;
            for (int i = 0; i < ems.size(); ++i)
                if (i != keyedAt)
                    others << condition(ems[i]);
            const QString rest = QStringLiteral(" AND ") + others.join(QStringLiteral(" AND "));
            out.keyDays = ems[keyedAt].keyDays + rest;
            out.keyTexts = ems[keyedAt].keyTexts + rest;
            out.sql = QStringLiteral("(") + out.keyDays + QStringLiteral(" OR (") + out.keyTexts + QStringLiteral("))");
            out.compound = false;
            out.ty = Ty::Bool;
            return out;
        }
        if (family == QLatin1String("&")) {
            out.sql = parts.join(QStringLiteral(" || "));
            out.ty = Ty::Text;
        } else {
            out.sql = parts.join(QLatin1Char(' '));
            out.ty = family == QLatin1String("+") ? (ty == Ty::Date ? Ty::Date : Ty::Number) : Ty::Bool;
        }
        return out;
    }
    case EK::Between: {
        Em v = expr(e.args[0], sc);
        Em lo = expr(e.args[1], sc);
        Em hi = expr(e.args[2], sc);
        if (!v.nzOf.isEmpty() && (numeric(lo) || numeric(hi)))
            v = nzAsZero(v);
        if (v.ty == Ty::Date) {
            if (dateable(lo))
                lo = toDate(lo);
            if (dateable(hi))
                hi = toDate(hi);
        } else if (dateable(v) && (lo.ty == Ty::Date || hi.ty == Ty::Date)) {
            v = toDate(v);
            if (dateable(lo))
                lo = toDate(lo);
            if (dateable(hi))
                hi = toDate(hi);
        }
        QString left = operand(v);
        if (!v.column && !lo.column && !hi.column && collates(v) && collates(lo) && collates(hi))
            left += nocase();
        out.sql = left + (e.negated ? QLatin1String(" NOT BETWEEN ") : QLatin1String(" BETWEEN ")) + operand(lo) +
                  QLatin1String(" AND ") + operand(hi);
        out.ty = Ty::Bool;
        out.compound = true;
        if (!e.negated && !v.textDateOf.isEmpty() && lo.textDateOf.isEmpty() && hi.textDateOf.isEmpty())
            onDateKey(out, v.textDateOf, QString(), QStringLiteral(" BETWEEN ") + operand(lo) + QStringLiteral(" AND ") + operand(hi),
                      out.sql, true, v.keyedTextDate);
        return out;
    }
    case EK::InList: {
        Em v = expr(e.args[0], sc);
        QVector<Em> items;
        bool anyDate = false, anyColumn = v.column, allText = !noCollation(v);
        for (int i = 1; i < e.args.size(); ++i) {
            items.push_back(expr(e.args[i], sc));
            anyDate = anyDate || items.back().ty == Ty::Date;
            anyColumn = anyColumn || items.back().column;
            allText = allText && !noCollation(items.back());
        }
        if (dateable(v) && anyDate)
            v = toDate(v);
        if (!v.nzOf.isEmpty() && std::any_of(items.begin(), items.end(), numeric))
            v = nzAsZero(v);
        QStringList parts;
        for (Em& it : items) {
            if (v.ty == Ty::Date && dateable(it))
                it = toDate(it);
            parts << it.sql;
        }
        QString left = operand(v);
        if (!anyColumn && allText)
            left += nocase();
        out.sql = left + (e.negated ? QLatin1String(" NOT IN (") : QLatin1String(" IN (")) +
                  parts.join(QStringLiteral(", ")) + QLatin1Char(')');
        out.ty = Ty::Bool;
        out.compound = true;
        return out;
    }
    case EK::InSelect: {
        const Em v = expr(e.args[0], sc);
        const QString sub = selectSql(*e.sub, sc, Mode::Inner, nullptr, nullptr);
        out.sql = operand(v) + (e.negated ? QLatin1String(" NOT IN (") : QLatin1String(" IN (")) + sub +
                  QLatin1Char(')');
        out.ty = Ty::Bool;
        out.compound = true;
        return out;
    }
    case EK::Exists:
        out.sql = QStringLiteral("EXISTS (") + selectSql(*e.sub, sc, Mode::Inner, nullptr, nullptr) + QLatin1Char(')');
        out.ty = Ty::Bool;
        return out;
    case EK::SubSelect: {
        Ty first = Ty::Unknown;
        const Select& sub = *e.sub;
        // Jet refuses a subquery value that matches more than one row; SQLite would take the first.
        bool oneRow = sub.top == 0 || sub.top == 1 || sub.items.isEmpty() || sub.items[0].star;
        if (!oneRow && sub.groupBy.isEmpty() && sub.unions.isEmpty()) {
            for (const SelectItem& it : sub.items)
                oneRow = oneRow || hasAggregate(it.expr);
        }
        if (!oneRow)
            m_firstAlias = QStringLiteral("__one");
        const QString inner = selectSql(sub, sc, Mode::Inner, nullptr, &first);
        out.ty = first;
        if (oneRow)
            out.sql = QLatin1Char('(') + inner + QLatin1Char(')');
        else
            // A derived table needs its alias on a server before PostgreSQL 16.
            out.sql = QStringLiteral("(SELECT jet_onerow(\"__one\") FROM (%1) AS \"__onerow\")").arg(inner);
        return out;
    }
    case EK::IsNull: {
        const Em v = expr(e.args[0], sc);
        out.sql = operand(v) + (e.negated ? QLatin1String(" IS NOT NULL") : QLatin1String(" IS NULL"));
        // A text column's date key is Null for a Null text (and a blank one): SQLite finds the few
        // such rows through the date index rather than reading every row of the table. Not in a
        // function's argument (IIf's condition): no index is searched there, and SQLite works out
        // both sides of an AND written as a value, the key's date functions on every row.
        if (!e.negated && v.dateKeyed && storedTextDate(v) && !m_server) {
            if (m_inArguments == 0)
                out.sql = QStringLiteral("(%1 AND %2 IS NULL)").arg(out.sql, TextDateKey(v.sql));
            m_dateKeyed = true;
        }
        out.ty = Ty::Bool;
        out.compound = true;
        return out;
    }
    case EK::Like: {
        const Em v = expr(e.args[0], sc);
        const Em p = expr(e.args[1], sc);
        out.sql = QStringLiteral("jet_like(%1, %2)").arg(v.sql, p.sql);
        if (e.negated) {
            out.sql = QStringLiteral("NOT ") + out.sql;
            out.compound = true;
        }
        out.ty = Ty::Bool;
        return out;
    }
    }
    fail(QStringLiteral("Unsupported expression"));
}

// No parameter, subquery or table but its own: what an index's condition may hold.
bool ownColumnsOnly(const Expr& e)
{
    if (e.kind == EK::Param || e.sub || (e.kind == EK::Column && !e.qual.isEmpty()))
        return false;
    for (const ExprP& a : e.args)
        if (a && !ownColumnsOnly(*a))
            return false;
    return true;
}

QString Emitter::sourceSql(const SourceP& src, Scope& sc, Scope* parent)
{
    switch (src->kind) {
    case Source::Table: {
        ScopeTable t;
        t.ref = resolveTable(src->name, src->inFile);
        t.written = src->name;
        t.alias = src->alias.isEmpty() ? src->name : src->alias;
        sc.tables.push_back(t);
        return quoteTable(t.ref) + QStringLiteral(" AS ") + quoteId(t.alias);
    }
    case Source::Sub: {
        ScopeTable t;
        t.isTable = false;
        t.alias = t.written = src->alias;
        const QString sql = selectSql(*src->sub, parent, Mode::Inner, nullptr, nullptr);
        sc.tables.push_back(t);
        return QLatin1Char('(') + sql + QStringLiteral(") AS ") + quoteId(t.alias);
    }
    case Source::Join: {
        const QString l = sourceSql(src->left, sc, parent);
        const QString r = sourceSql(src->right, sc, parent);
        const Em on = expr(src->on, &sc);
        QString sql = l + QLatin1Char(' ') + src->join + QStringLiteral(" JOIN ") + r + QStringLiteral(" ON ") + on.sql;
        if (src->parens)
            sql = QLatin1Char('(') + sql + QLatin1Char(')');
        return sql;
    }
    }
    return QString();
}

QString Emitter::coreSql(const Select& s, Scope& sc, Mode mode, bool plain, QVector<BaseTable>* bases, Ty* firstTy)
{
    const QString firstAlias = std::exchange(m_firstAlias, QString());
    for (const SelectItem& it : s.items) {
        if (!it.alias.isEmpty())
            sc.aliases << it.alias;
    }
    QStringList from;
    for (const SourceP& src : s.from)
        from << sourceSql(src, sc, sc.parent);

    bool allTables = true;
    for (const ScopeTable& t : sc.tables)
        allTables = allTables && t.isTable;

    QStringList items;
    if (mode == Mode::TopSelect && plain && allTables && !sc.tables.isEmpty()) {
        // Rowid columns come first, one per base table, so edits can find their rows.
        for (int i = 0; i < sc.tables.size(); ++i) {
            const ScopeTable& t = sc.tables[i];
            items << quoteId(t.alias) + QStringLiteral(".rowid AS ") + quoteId(QStringLiteral("__rowid%1").arg(i));
            if (bases) {
                BaseTable b;
                b.table = t.ref;
                b.alias = t.alias;
                b.rowidColumn = i;
                bases->push_back(b);
            }
        }
    }
    int exprNo = 1000;
    for (const SelectItem& it : s.items) {
        if (it.star) {
            if (it.starQual.isEmpty()) {
                if (sc.tables.isEmpty())
                    fail(QStringLiteral("SELECT * needs a FROM clause"));
                items << QStringLiteral("*");
            } else {
                ScopeTable* t = findTable(&sc, it.starQual);
                if (!t)
                    fail(QStringLiteral("Unknown table or alias '%1' in '%1.*'").arg(it.starQual));
                items << quoteId(t->alias) + QStringLiteral(".*");
            }
            if (firstTy && items.size() == 1)
                *firstTy = Ty::Unknown;
            continue;
        }
        const Em v = expr(it.expr, &sc);
        if (firstTy && items.size() == 0)
            *firstTy = v.ty;
        QString name;
        if (!firstAlias.isEmpty() && items.isEmpty())
            name = firstAlias;
        else if (!it.alias.isEmpty())
            name = it.alias;
        else if (!v.column)
            name = QStringLiteral("Expr%1").arg(exprNo++);
        items << (name.isEmpty() ? v.sql : v.sql + QStringLiteral(" AS ") + quoteId(name));
        if (&s == m_top && m_dateColumns && !v.column && (v.ty == Ty::Date || v.mayBeDate))
            *m_dateColumns << name;
    }
    // DISTINCTROW leaves out repeats of the rows of the tables whose fields the result shows; over
    // one table, or fields of every table, every row is one already.
    QStringList rowGroups;
    bool distinct = s.distinct;
    if (s.distinctRow && sc.tables.size() > 1 && s.groupBy.isEmpty()) {
        QSet<QString> shown;
        bool known = true;
        for (const SelectItem& it : s.items) {
            if (it.star && it.starQual.isEmpty())
                known = false;
            else if (it.star)
                shown.insert(it.starQual.toLower());
            else if (it.expr && it.expr->kind == EK::Column && !it.expr->qual.isEmpty())
                shown.insert(it.expr->qual.toLower());
            else
                known = false;
        }
        if (!known) {
            distinct = true;
        } else if (shown.size() < sc.tables.size()) {
            for (const QString& q : shown) {
                ScopeTable* t = findTable(&sc, q);
                if (!t)
                    fail(QStringLiteral("Unknown table or alias '%1'").arg(q));
                rowGroups << quoteId(t->alias) + QStringLiteral(".rowid");
                // The server shows only what a group holds by its key: the row's every field.
                if (m_server) {
                    load(*t);
                    for (const ColumnMeta& c : t->cols)
                        rowGroups << quoteId(t->alias) + QLatin1Char('.') + quoteId(c.name);
                }
            }
        }
    }
    QString sql = QStringLiteral("SELECT ");
    if (distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += items.join(QStringLiteral(", "));
    if (!from.isEmpty())
        sql += QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
    QString whereSql;
    if (s.where) {
        whereSql = expr(s.where, &sc).sql;
        sql += QStringLiteral(" WHERE ") + whereSql;
    }
    if (!s.groupBy.isEmpty()) {
        QStringList g;
        for (const ExprP& e : s.groupBy)
            g << expr(e, &sc).sql;
        sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    } else if (!rowGroups.isEmpty()) {
        sql += QStringLiteral(" GROUP BY ") + rowGroups.join(QStringLiteral(", "));
    }
    if (s.having)
        sql += QStringLiteral(" HAVING ") + expr(s.having, &sc).sql;
    m_coreFrom = from.join(QStringLiteral(", "));
    m_coreWhere = s.where ? whereSql : QString();
    return sql;
}

QString Emitter::selectSql(const Select& s, Scope* parent, Mode mode, QVector<BaseTable>* bases, Ty* firstTy)
{
    bool plain = !s.distinct && !(s.distinctRow && sourceCount(s.from) > 1) && s.groupBy.isEmpty() &&
                 !s.having && s.unions.isEmpty();
    for (const SelectItem& it : s.items)
        plain = plain && !hasAggregate(it.expr);

    Scope sc;
    sc.parent = parent;
    const int paramsBefore = m_params;
    const KeepCount ownConditions(m_inArguments, 0);
    QString sql = coreSql(s, sc, mode, plain, bases, firstTy);
    const QString coreFrom = m_coreFrom, coreWhere = m_coreWhere;
    // TOP n with ORDER BY gives the rows tied with the n-th too, as Jet does: worked out here for
    // column keys sorted one way, in a statement whose values are in its text.
    QStringList tieKeys, tieOrder;
    bool tieDesc = false;
    // Only the statement's own SELECT: a subquery may refer to the row outside it, which its LIMIT
    // cannot, and a scalar subquery gives its first row anyway.
    bool ties = &s == m_top && !parent && s.top > 0 && !s.orderBy.isEmpty() && s.unions.isEmpty() && !s.distinct &&
                s.groupBy.isEmpty() && !s.having && !coreFrom.isEmpty();
    if (!s.unions.isEmpty() && s.top >= 0)
        fail(QStringLiteral("TOP with UNION is not supported"));
    for (const auto& [u, all] : s.unions) {
        if (u->top >= 0 || u->into)
            fail(QStringLiteral("TOP or INTO in a later SELECT of a UNION is not supported"));
        Scope usc;
        usc.parent = parent;
        sql += (all ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) +
               coreSql(*u, usc, Mode::Inner, false, nullptr, nullptr);
    }
    if (!s.orderBy.isEmpty()) {
        QStringList terms;
        // A server puts Nulls last ascending, a file first: said on each key that may hold one.
        const bool outer = m_server && outerJoined(s.from);
        auto nulls = [&](const Em& v, bool desc) {
            if (!m_server || (v.column && v.notNull && !outer))
                return QString();
            return desc ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        };
        for (const OrderItem& o : s.orderBy) {
            QString t;
            QString last;
            if (!s.unions.isEmpty()) {
                // A union sorts by its result columns: name them bare.
                if (o.expr->kind == EK::Column && !o.expr->dotted)
                    t = quoteId(o.expr->name);
                else
                    t = expr(o.expr, &sc).sql;
                last = nulls(Em(), o.desc);
            } else {
                const Em v = expr(o.expr, &sc);
                // A period found through a date index is sorted once found: walking another index
                // for its order (the tickets' own, say) would read every row of the table.
                t = (m_dateKeyed && v.column ? QStringLiteral("+") : QString()) + v.sql;
                if (!v.column && v.ty == Ty::Text)
                    t = operand(v) + nocase();
                if (!v.column || (!tieKeys.isEmpty() && o.desc != tieDesc))
                    ties = false;
                tieKeys << v.sql;
                tieDesc = o.desc;
                last = nulls(v, o.desc);
                tieOrder << v.sql + (o.desc ? QStringLiteral(" DESC") : QString()) + last;
            }
            if (o.desc)
                t += QStringLiteral(" DESC");
            terms << t + last;
        }
        sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    } else if (plain && (&s == m_ordered || s.top >= 0) && s.from.size() == 1 && s.from[0]->kind == Source::Table &&
               sc.tables.size() == 1) {
        // Without ORDER BY, Jet gives a table's rows in the order they are stored; SQLite would
        // follow whichever index it reads. A period's rows are sorted so: read in stored order,
        // SQLite would walk the whole table rather than search the date indexes.
        sql += QStringLiteral(" ORDER BY ") + (m_dateKeyed ? QStringLiteral("+") : QString()) + quoteId(sc.tables[0].alias) +
               QStringLiteral(".rowid");
    }
    if (ties && m_params == paramsBefore) {
        const QString keys = tieKeys.size() == 1 ? tieKeys[0] : QLatin1Char('(') + tieKeys.join(QStringLiteral(", ")) + QLatin1Char(')');
        const QString where = coreWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + coreWhere;
        const QString nth = QStringLiteral("(SELECT %1 FROM %2%3 ORDER BY %4 LIMIT 1 OFFSET %5)")
                                .arg(tieKeys.join(QStringLiteral(", ")), coreFrom, where,
                                     tieOrder.join(QStringLiteral(", ")))
                                .arg(s.top - 1);
        sql += QStringLiteral(" LIMIT %7(%1, (SELECT COUNT(*) FROM %2 WHERE %3%4 %5 %6))")
                   .arg(s.top)
                   .arg(coreFrom, coreWhere.isEmpty() ? QString() : QLatin1Char('(') + coreWhere + QStringLiteral(") AND "), keys,
                        tieDesc ? QStringLiteral(">=") : QStringLiteral("<="), nth, m_server ? QStringLiteral("greatest") : QStringLiteral("max"));
    } else if (s.top >= 0) {
        sql += QStringLiteral(" LIMIT %1").arg(s.top);
    }
    return sql;
}

// Collects the tables of an UPDATE's table list; joins must be inner joins.
void flattenInner(const SourceP& src, QVector<SourceP>& tables, QVector<ExprP>& conds, bool& ok)
{
    if (src->kind == Source::Join) {
        if (src->join != QLatin1String("INNER"))
            ok = false;
        flattenInner(src->left, tables, conds, ok);
        flattenInner(src->right, tables, conds, ok);
        conds.push_back(src->on);
    } else if (src->kind == Source::Table) {
        tables.push_back(src);
    } else {
        ok = false;
    }
}

Translated Emitter::run(const Statement& st)
{
    Translated out;
    switch (st.kind) {
    case Statement::Select: {
        const Select& s = *st.select;
        m_top = &s;
        m_ordered = &s;
        m_dateColumns = &out.dateColumns;
        if (s.into) {
            if (m_cat.resolveTable(s.intoTable, s.intoFile))
                fail(QStringLiteral("Table '%1' already exists").arg(s.intoTable));
            out.kind = StatementKind::SelectInto;
            out.target.schema = s.intoFile.isEmpty() ? QStringLiteral("main") : m_cat.schemaForFile(s.intoFile);
            out.target.name = s.intoTable;
            out.sql = selectSql(s, nullptr, Mode::Inner, nullptr, nullptr);
        } else {
            out.kind = StatementKind::Select;
            out.sql = selectSql(s, nullptr, Mode::TopSelect, &out.baseTables, nullptr);
        }
        break;
    }
    case Statement::Insert: {
        out.target = resolveTable(st.table, st.inFile);
        out.targetExists = true;
        if (st.select) {
            out.kind = StatementKind::InsertSelect;
            out.insertColumns = st.columns;
            m_ordered = st.select.get();
            out.sql = selectSql(*st.select, nullptr, Mode::Inner, nullptr, nullptr);
            break;
        }
        out.kind = StatementKind::Dml;
        const QVector<ColumnMeta> cols = m_cat.columns(out.target);
        QStringList names, fields;
        std::vector<int> types;
        for (int i = 0; i < st.values.size(); ++i) {
            int type = -1;
            fields << QString();
            if (!st.columns.isEmpty()) {
                bool found = false;
                for (const ColumnMeta& c : cols) {
                    if (c.name.compare(st.columns[i], Qt::CaseInsensitive) == 0) {
                        type = c.type;
                        fields.back() = out.target.name + QLatin1Char('.') + c.name;
                        names << quoteId(c.name);
                        found = true;
                        break;
                    }
                }
                if (!found)
                    fail(QStringLiteral("Unknown field name '%1'").arg(st.columns[i]));
            } else if (i < cols.size()) {
                type = cols[i].type;
                fields.back() = out.target.name + QLatin1Char('.') + cols[i].name;
                // The server's tables have their row identity too: the values name their columns.
                if (m_server)
                    names << quoteId(cols[i].name);
            }
            types.push_back(type);
        }
        QStringList rows;
        auto addRow = [&](const QVector<ExprP>& row) {
            QStringList values;
            for (int i = 0; i < row.size(); ++i) {
                Scope none;
                values << forColumn(expr(row[i], &none), types[size_t(i)], fields[i]).sql;
            }
            rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        };
        addRow(st.values);
        for (const QVector<ExprP>& row : st.moreValues)
            addRow(row);
        out.sql = QStringLiteral("INSERT INTO ") + quoteTable(out.target);
        if (!names.isEmpty())
            out.sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        out.sql += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
        break;
    }
    case Statement::Update: {
        out.kind = StatementKind::Dml;
        QVector<SourceP> tables;
        QVector<ExprP> conds;
        bool ok = true;
        for (const SourceP& s : st.sources)
            flattenInner(s, tables, conds, ok);
        if (!ok)
            fail(QStringLiteral("UPDATE supports inner joins only"));
        Scope sc;
        QStringList others;
        for (int i = 0; i < tables.size(); ++i) {
            const QString one = sourceSql(tables[i], sc, nullptr);
            if (i > 0)
                others << one;
        }
        ScopeTable& target = sc.tables[0];
        load(target);
        out.target = target.ref;
        QStringList sets;
        for (const auto& [col, value] : st.sets) {
            QString name = col->name;
            QString qual = col->qual;
            if (col->dotted && !findColumn(target, name)) {
                const int dot = name.lastIndexOf(QLatin1Char('.'));
                qual = name.left(dot);
                name = name.mid(dot + 1);
            }
            if (!qual.isEmpty() && findTable(&sc, qual) != &sc.tables[0])
                fail(QStringLiteral("Only the fields of '%1' can be updated").arg(target.written));
            const ColumnMeta* c = findColumn(target, name);
            if (!c)
                fail(QStringLiteral("Unknown field '%1' in table '%2'").arg(name, target.written));
            const int type = c->type;
            const QString cname = c->name;
            sets << quoteId(cname) + QStringLiteral(" = ") + forColumn(expr(value, &sc), type, target.ref.name + QLatin1Char('.') + cname).sql;
        }
        QStringList where;
        for (const ExprP& c : conds)
            where << QLatin1Char('(') + expr(c, &sc).sql + QLatin1Char(')');
        if (st.where)
            where << QLatin1Char('(') + expr(st.where, &sc).sql + QLatin1Char(')');
        out.sql = QStringLiteral("UPDATE ") + quoteTable(target.ref) + QStringLiteral(" AS ") + quoteId(target.alias) +
                  QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (!others.isEmpty())
            out.sql += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
        if (!where.isEmpty())
            out.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        break;
    }
    case Statement::Delete: {
        out.kind = StatementKind::Dml;
        if (st.sources.size() != 1 || st.sources[0]->kind != Source::Table)
            fail(QStringLiteral("DELETE from more than one table is not supported"));
        Scope sc;
        out.sql = QStringLiteral("DELETE FROM ") + sourceSql(st.sources[0], sc, nullptr);
        out.target = sc.tables[0].ref;
        if (st.where)
            out.sql += QStringLiteral(" WHERE ") + expr(st.where, &sc).sql;
        break;
    }
    case Statement::CreateTable: {
        if (m_cat.resolveTable(st.table, QString()))
            fail(QStringLiteral("Table '%1' already exists").arg(st.table));
        for (int i = 0; i < st.fields.size(); ++i) {
            for (int j = 0; j < i; ++j) {
                if (st.fields[i].name.compare(st.fields[j].name, Qt::CaseInsensitive) == 0)
                    fail(QStringLiteral("Field '%1' is defined more than once").arg(st.fields[i].name));
            }
        }
        out.kind = StatementKind::CreateTable;
        out.target = {QStringLiteral("main"), st.table};
        out.tableDef.name = st.table;
        out.tableDef.fields = st.fields;
        break;
    }
    case Statement::CreateIndex: {
        out.kind = StatementKind::CreateIndex;
        out.target = resolveTable(st.table, QString());
        out.indexDef = st.index;
        out.indexDef.table = out.target.name;
        const QVector<ColumnMeta> cols = m_cat.columns(out.target);
        QStringList names;
        const QStringList written = out.indexDef.dateKeys;
        QStringList dateKeys;
        for (QString& c : out.indexDef.columns) {
            bool found = false;
            const bool asDate = written.contains(c, Qt::CaseInsensitive);
            for (const ColumnMeta& m : cols) {
                if (m.name.compare(c, Qt::CaseInsensitive) == 0) {
                    if (asDate && tyOfJet(m.type) != Ty::Text)
                        fail(QStringLiteral("CDate in an index needs a text field, not '%1'").arg(m.name));
                    c = m.name;
                    found = true;
                }
            }
            if (!found && !cols.isEmpty())
                fail(QStringLiteral("Unknown field '%1' in index").arg(c));
            if (asDate)
                dateKeys << c;
            names << (asDate ? TextDateKey(quoteId(c)) : quoteId(c));
        }
        out.indexDef.dateKeys = dateKeys;
        if (st.where) {
            // Written on the bare columns: the index is made on its table alone, and a statement
            // finds it when its own condition holds this one as written.
            if (!ownColumnsOnly(*st.where))
                fail(QStringLiteral("An index condition names its table's columns unqualified, with no parameter or subquery"));
            Scope sc;
            ScopeTable t;
            t.ref = out.target;
            t.written = t.alias = st.table;
            sc.tables.push_back(t);
            out.indexDef.where = condition(expr(st.where, &sc));
        }
        out.sql = QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                      .arg(st.index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteId(out.target.schema),
                           quoteId(st.index.name), quoteId(out.target.name), names.join(QStringLiteral(", ")));
        if (!out.indexDef.where.isEmpty())
            out.sql += QStringLiteral(" WHERE ") + out.indexDef.where;
        break;
    }
    case Statement::DropTable:
        out.kind = StatementKind::DropTable;
        out.target = resolveTable(st.table, QString());
        out.sql = QStringLiteral("DROP TABLE ") + quoteTable(out.target);
        break;
    case Statement::DropIndex: {
        out.kind = StatementKind::DropIndex;
        out.indexDef.name = st.index.name;
        out.target.schema = QStringLiteral("main");
        if (!st.table.isEmpty()) {
            out.target = resolveTable(st.table, QString());
            out.indexDef.table = out.target.name;
        }
        out.sql = QStringLiteral("DROP INDEX ") + quoteId(out.target.schema) + QLatin1Char('.') + quoteId(st.index.name);
        break;
    }
    case Statement::AlterAdd: {
        out.kind = StatementKind::AlterAddColumn;
        out.target = resolveTable(st.table, QString());
        for (const ColumnMeta& c : m_cat.columns(out.target)) {
            if (c.name.compare(st.fields[0].name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("Field '%1' already exists in table '%2'").arg(c.name, st.table));
        }
        out.tableDef.name = out.target.name;
        out.tableDef.fields = st.fields;
        out.sql = QStringLiteral("ALTER TABLE ") + quoteTable(out.target) + QStringLiteral(" ADD COLUMN ") +
                  quoteId(st.fields[0].name) + QLatin1Char(' ') + SqliteColumnDecl(st.fields[0]);
        break;
    }
    case Statement::AlterDrop: {
        out.kind = StatementKind::AlterDropColumn;
        out.target = resolveTable(st.table, QString());
        out.columnName = st.column;
        bool found = false;
        for (const ColumnMeta& c : m_cat.columns(out.target)) {
            if (c.name.compare(st.column, Qt::CaseInsensitive) == 0) {
                out.columnName = c.name;
                found = true;
            }
        }
        if (!found)
            fail(QStringLiteral("Unknown field '%1' in table '%2'").arg(st.column, st.table));
        out.sql = QStringLiteral("ALTER TABLE ") + quoteTable(out.target) + QStringLiteral(" DROP COLUMN ") +
                  quoteId(out.columnName);
        break;
    }
    }
    if (!m_unknownNames.isEmpty())
        throw DbError(QStringLiteral("Too few parameters. Expected %1.").arg(m_unknownNames.size()), m_sql);
    out.parameterCount = m_params;
    out.columnParams = m_columnParams;
    return out;
}

QString defaultLiteral(const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
    case vb::VarType::Null:
        return QStringLiteral("NULL");
    case vb::VarType::Boolean:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case vb::VarType::Long:
        return QString::number(v.toLong());
    case vb::VarType::Double:
    case vb::VarType::Date: {
        const double d = v.type() == vb::VarType::Date ? v.toDateSerial() : v.toDouble();
        return QString::number(d, 'g', 17);
    }
    case vb::VarType::Text:
        return quoteText(v.toString());
    }
    return QStringLiteral("NULL");
}

} // namespace

// Whether SQLite would find a comment ("--" or "/*") in the text outside its quotes.
static bool HoldsComment(const QString& sql)
{
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and reopens: the same thing
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (i + 1 < sql.size() && ((c == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) ||
                                        (c == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*'))))
            return true;
    }
    return false;
}

Translated TranslateJet(const QString& jetSql, SchemaCatalog& catalog)
{
    const Statement st = ParseJet(jetSql);
    Emitter em(jetSql, catalog);
    Translated out = em.run(st);
    // A comment in the text would end at a line break inside a later literal, leaving the rest
    // of that literal to run as SQL; the emitter never writes one, and this makes sure of it.
    if (HoldsComment(out.sql))
        throw DbError(QStringLiteral("The statement cannot be translated safely (the SQLite text would hold a "
                                     "comment) in SQL statement: %1")
                          .arg(jetSql),
                      jetSql);
    return out;
}

QString SqliteColumnDecl(const FieldDef& f)
{
    if (f.counter)
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    QString d;
    switch (f.type) {
    case dbText:
        d = QStringLiteral("VARCHAR(%1)").arg(f.size > 0 ? f.size : 255);
        break;
    case dbMemo:
        d = QStringLiteral("LONGTEXT");
        break;
    case dbByte:
        d = QStringLiteral("BYTEINT");
        break;
    case dbInteger:
        d = QStringLiteral("INT16");
        break;
    case dbLong:
        d = QStringLiteral("INT32");
        break;
    case dbSingle:
        d = QStringLiteral("FLOAT");
        break;
    case dbDouble:
        d = QStringLiteral("DOUBLE");
        break;
    case dbCurrency:
        d = QStringLiteral("CURRENCY");
        break;
    case dbDate:
        d = QStringLiteral("DATETIME");
        break;
    case dbBoolean:
        // Yes/no is never Null in Jet.
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT %1")
            .arg(!f.defaultValue.isNullOrEmpty() && f.defaultValue.toBool() ? 1 : 0);
    case dbBinary:
        d = QStringLiteral("VARBINARY(%1)").arg(f.size > 0 ? f.size : 255);
        break;
    case dbLongBinary:
        d = QStringLiteral("LONGBINARY");
        break;
    default:
        d = QStringLiteral("VARCHAR(255)");
        break;
    }
    if (f.required)
        d += QStringLiteral(" NOT NULL");
    if (!f.defaultValue.isNullOrEmpty())
        d += QStringLiteral(" DEFAULT ") + defaultLiteral(f.defaultValue);
    if (f.type == dbText || f.type == dbMemo)
        d += QStringLiteral(" COLLATE NOCASE");
    return d;
}

QString ServerColumnDecl(const FieldDef& f)
{
    QString d;
    switch (f.type) {
    case dbText:
    case dbMemo:
        d = QStringLiteral("text COLLATE main.cv_nocase");
        break;
    case dbByte:
    case dbInteger:
        d = QStringLiteral("smallint");
        break;
    case dbLong:
        d = QStringLiteral("integer");
        break;
    case dbSingle:
    case dbDouble:
    case dbCurrency:
    case dbDate:
        d = QStringLiteral("double precision");
        break;
    case dbBoolean:
        return QStringLiteral("boolean NOT NULL DEFAULT %1")
            .arg(!f.defaultValue.isNullOrEmpty() && f.defaultValue.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case dbBinary:
    case dbLongBinary:
        d = QStringLiteral("bytea");
        break;
    default:
        d = QStringLiteral("text COLLATE main.cv_nocase");
        break;
    }
    if (f.required)
        d += QStringLiteral(" NOT NULL");
    if (!f.defaultValue.isNullOrEmpty())
        d += QStringLiteral(" DEFAULT ") + defaultLiteral(f.defaultValue);
    return d;
}

int JetTypeFromDecl(const QString& declType)
{
    const QString t = declType.trimmed().toUpper();
    auto starts = [&](const char* p) { return t.startsWith(QLatin1String(p)); };
    if (starts("VARCHAR") || starts("TEXT") || starts("CHAR") || starts("NVARCHAR"))
        return dbText;
    if (starts("LONGTEXT") || starts("MEMO"))
        return dbMemo;
    if (starts("INT32") || starts("INTEGER") || starts("COUNTER") || starts("LONG ") || t == QLatin1String("LONG") ||
        t == QLatin1String("INT"))
        return dbLong;
    if (starts("INT16") || starts("SMALLINT") || starts("SHORT"))
        return dbInteger;
    if (starts("BYTEINT") || starts("TINYINT") || t == QLatin1String("BYTE"))
        return dbByte;
    if (starts("DOUBLE") || starts("REAL"))
        return dbDouble;
    if (starts("FLOAT") || starts("SINGLE"))
        return dbSingle;
    if (starts("CURRENCY") || starts("MONEY"))
        return dbCurrency;
    if (starts("BOOLEAN") || starts("BIT") || starts("YESNO"))
        return dbBoolean;
    if (starts("DATETIME") || starts("DATE") || starts("TIMESTAMP"))
        return dbDate;
    if (starts("LONGBINARY") || starts("BLOB"))
        return dbLongBinary;
    if (starts("VARBINARY") || starts("BINARY"))
        return dbBinary;
    return dbText;
}

} // namespace db
