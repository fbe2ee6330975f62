// The parse tree of a Jet statement, as the parser builds it and the emitter walks it.
#pragma once

#include "db/jettypes.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <utility>

namespace db::jet {

struct Select;
struct Expr;
struct Source;
using ExprP = std::shared_ptr<Expr>;
using SelectP = std::shared_ptr<Select>;
using SourceP = std::shared_ptr<Source>;

enum class EK {
    Number,
    String,
    Date,
    Null,
    Bool,
    Param,
    Column, // qual.name; dotted: written [a.b], resolved when emitted
    Func, // text = Jet name in lower case; star = Count(*)
    Unary, // text = "-", "+" or "NOT"
    Binary, // text = operator: XOR = <> < > <= >= * / \ MOD ^
    Chain, // an associative run written flat: args = the operands, ops = the operators
    // between them; one of OR, AND, & or a mix of + and -
    Between, // args: e, lo, hi; negated
    InList, // args: e, items...; negated
    InSelect, // args: e; sub; negated
    Exists, // sub
    IsNull, // args: e; negated = IS NOT NULL
    Like, // args: e, pattern; negated
    SubSelect, // sub
    Paren // args: e
};

struct Expr {
    EK kind = EK::Null;
    QString text;
    QString qual;
    QString name;
    bool dotted = false;
    double serial = 0;
    bool value = false; // Bool literal
    bool negated = false;
    bool star = false;
    int pos = 0;
    int depth = 1; // levels of the tree from here down (subqueries included)
    QVector<ExprP> args;
    QStringList ops; // Chain
    SelectP sub;
};

struct Source {
    enum Kind { Table,
                Sub,
                Join } kind = Table;
    QString name; // Table: as written
    QString inFile; // Table: IN '<file>'
    QString alias; // Table/Sub: as written ("" none)
    SelectP sub;
    SourceP left, right; // Join
    QString join; // "INNER", "LEFT", "RIGHT"
    ExprP on;
    bool parens = false; // written inside ( )
    int pos = 0;
    int depth = 1;
};

struct SelectItem {
    ExprP expr; // null for * and t.*
    QString alias;
    bool star = false;
    QString starQual;
};

struct OrderItem {
    ExprP expr;
    bool desc = false;
};

struct Select {
    int top = -1;
    bool distinct = false;
    bool distinctRow = false; // DISTINCTROW: one row per row of the tables the result shows
    QVector<SelectItem> items;
    bool into = false;
    QString intoTable, intoFile;
    QVector<SourceP> from; // comma-separated sources
    ExprP where;
    QVector<ExprP> groupBy;
    ExprP having;
    QVector<std::pair<SelectP, bool>> unions; // the selects after UNION [ALL]
    QVector<OrderItem> orderBy; // of the whole statement, unions included
    int depth = 1;
};

struct Statement {
    enum Kind { Select,
                Insert,
                Update,
                Delete,
                CreateTable,
                CreateIndex,
                DropTable,
                DropIndex,
                AlterAdd,
                AlterDrop } kind = Select;
    SelectP select; // Select, Insert ... SELECT
    QString table, inFile; // Insert/Delete/Drop/Alter/Create target as written
    int tablePos = 0;
    QStringList columns; // Insert column list
    QVector<ExprP> values; // Insert ... VALUES
    QVector<QVector<ExprP>> moreValues; // Insert ... VALUES (...), (...): the rows after the first
    QVector<SourceP> sources; // Update: the table and its joins; Delete: the table
    QVector<std::pair<ExprP, ExprP>> sets;
    ExprP where;
    QVector<FieldDef> fields; // CreateTable, AlterAdd
    IndexDef index; // CreateIndex, DropIndex
    QString column; // AlterDrop
};

// How deep a statement may nest (brackets, signs, NOT, function calls, subqueries, joins) before
// it is refused as too complex: the parser and the emitter recurse once a level, and SQLite's own
// parser gives up at about a hundred brackets.
constexpr int kMaxNesting = 100;

// Parses one Jet statement (an optional ";" may end it); throws DbError.
Statement ParseJet(const QString& sql);

// Jet type names in DDL: TEXT(n), MEMO, BYTE, SHORT, LONG, COUNTER, ... Returns false when unknown.
bool JetTypeFromName(const QString& name, FieldDef& f);

} // namespace db::jet
