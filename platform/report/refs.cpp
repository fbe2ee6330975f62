/*
 * Turns braced references and formula texts into SQL expressions, checked against a report's
 * definition. ParseRef sorts one braced reference into a kind. The public Expand functions start a
 * recursion: expand walks a text, copies quoted strings unchanged and hands each brace to
 * expandRef. expandRef resolves a field against the declared tables, or a formula by expanding
 * that formula's own text. One stack of formula keys is shared by the whole recursion; it catches
 * a formula that reaches itself and bounds the depth. Every fault is thrown as a ReportError
 * through fail.
 */
#include "refs.h"

#include "definition.h"
#include "report.h"

#include <QRegularExpression>
#include <QStringList>

namespace report {

// Removes every brace and at-sign anywhere in the name, not only at the ends, then trims and
// upper-cases, so "{@total }" and "Total" both give "TOTAL".
QString FormulaKey(const QString& name)
{
    QString s = name;
    s.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('@'));
    return s.trimmed().toUpper();
}

// The Ref stays Invalid unless the whole text is one braced reference. The order matters: an
// at-sign makes a formula, special names are tried next, and only then the Table.Field pattern.
Ref ParseRef(const QString& braced)
{
    Ref r;
    if (!braced.startsWith(QLatin1Char('{')) || !braced.endsWith(QLatin1Char('}')))
        return r;
    const QString inner = braced.mid(1, braced.size() - 2).trimmed();
    if (inner.startsWith(QLatin1Char('@'))) {
        r.name = inner.mid(1).trimmed();
        static const QRegularExpression formulaName(QStringLiteral("^[A-Za-z0-9_-]+$"));
        // A name with any other character, or an empty one as in "{@}", leaves the kind Invalid,
        // though the name is kept.
        if (formulaName.match(r.name).hasMatch())
            r.kind = Ref::Formula;
        return r;
    }
    // Matched without case, but the canonical spelling is stored: "{pagenumber}" gives the name
    // "PageNumber".
    for (const char* special : {"PageNumber", "TotalPages", "PageNofM", "PrintDate", "RecordNumber"})
        if (inner.compare(QLatin1String(special), Qt::CaseInsensitive) == 0) {
            r.kind = Ref::Special;
            r.name = QLatin1String(special);
            return r;
        }
    // Compiled once: a report's formulas can hold thousands of references.
    static const QRegularExpression tableField(
        QStringLiteral("^\\[?([A-Za-z_][A-Za-z0-9_ ]*)\\]?\\.\\[?([A-Za-z0-9_ #%-]+?)\\]?$"));
    // Either part may sit in square brackets, and the table may hold spaces. The field is matched
    // lazily so a closing bracket is not captured: "[Sales Ledger].[Net %]" gives table "Sales
    // Ledger" and field "Net %".
    const auto m = tableField.match(inner);
    if (m.hasMatch()) {
        r.kind = Ref::Field;
        r.table = m.captured(1).trimmed();
        r.field = m.captured(2).trimmed();
    }
    return r;
}

namespace {

// Puts def.where(line) in front of the message. Being noreturn, it lets the switch cases below end
// without a break.
[[noreturn]] void fail(const Definition& def, int line, const QString& what)
{
    throw ReportError(QStringLiteral("%1: %2").arg(def.where(line), what));
}

// Formulas are written out into the query: formulas that refer to each other many times over
// would make a query that takes minutes to build and that the database then refuses.
constexpr int kMaxFormulaDepth = 64;
// Limit on the expanded SQL, checked in expand before each reference's text is appended.
constexpr int kMaxFormulaLength = 100000;

[[noreturn]] void tooComplex(const Definition& def, int line, const QString& formula, const QString& why)
{
    fail(def, line, QStringLiteral("formula %1 is too complex: %2; write it with fewer formulas inside each other").arg(formula, why));
}

// Declared ahead because expand and expandRef call each other.
Expansion expand(const Definition& def, const QString& text, int line, QStringList& stack);

Expansion expandRef(const Definition& def, const QString& braced, int line, QStringList& stack)
{
    const Ref r = ParseRef(braced);
    Expansion e;
    switch (r.kind) {
    case Ref::Invalid:
        fail(def, line, QStringLiteral("%1 is not a reference ({Table.Field} or {@FORMULA})").arg(braced));
    case Ref::Special:
        fail(def, line, QStringLiteral("%1 can only be shown by a field object, not used in a formula").arg(braced));
    case Ref::Field: {
        const TableDef* t = nullptr;
        // Compared without case; the loop does not stop, so with duplicate names the last declared
        // table is used.
        for (const TableDef& td : def.tables)
            if (td.name.compare(r.table, Qt::CaseInsensitive) == 0)
                t = &td;
        if (!t)
            fail(def, line, QStringLiteral("%1 names table %2, which the report does not declare").arg(braced, r.table));
        // The declared spelling of the table and the field as written: {sales.Amount} with table
        // "Sales" declared gives "[Sales].[Amount]".
        e.sql = QStringLiteral("[%1].[%2]").arg(t->name, r.field);
        e.usesFields = true;
        e.fields.append({t->name, r.field, line});
        return e;
    }
    case Ref::Formula: {
        const QString key = FormulaKey(r.name);
        const FormulaDef* f = nullptr;
        // Both names are plain words (checked when read), so their keys match as the names do
        // without case: no key is built per formula for each of a report's references.
        for (const FormulaDef& fd : def.formulas)
            if (fd.name.compare(r.name, Qt::CaseInsensitive) == 0)
                f = &fd;
        if (!f)
            fail(def, line, QStringLiteral("%1 names no formula of the report").arg(braced));
        // The stack holds every formula on the current path, so indirect loops (A uses B, B uses
        // A) are caught too.
        if (stack.contains(key))
            fail(def, line, QStringLiteral("formula %1 refers to itself").arg(f->name));
        if (stack.size() >= kMaxFormulaDepth)
            tooComplex(def, line, f->name, QStringLiteral("its formulas refer to formulas more than %1 deep").arg(kMaxFormulaDepth));
        // When the inner expansion throws, the pop is skipped; the stack belongs to one public
        // call and is dropped with it.
        stack.append(key);
        // A text set by the caller is reported as the caller's, at the formula's own line.
        Expansion inner = expand(def, f->text, f->line, stack);
        stack.removeLast();
        e = inner;
        // The parentheses keep precedence: formula A written "1+2" and used as "{@A}*3" gives
        // "(1+2)*3".
        e.sql = QLatin1Char('(') + inner.sql + QLatin1Char(')');
        return e;
    }
    }
    return e;
}

Expansion expand(const Definition& def, const QString& text, int line, QStringList& stack)
{
    Expansion e;
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text[i];
        // Either quote character starts a literal, and a doubled quote stays inside it: 'it''s' is
        // one literal. Braces inside quotes are not expanded.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            for (;;) {
                if (j >= n)
                    fail(def, line, QStringLiteral("a quoted text in the formula is not closed"));
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            e.sql += text.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('{')) {
            // The reference ends at the first closing brace, so it cannot hold one itself.
            const int close = int(text.indexOf(QLatin1Char('}'), i));
            if (close < 0)
                fail(def, line, QStringLiteral("a reference in the formula is not closed with \"}\""));
            const Expansion r = expandRef(def, text.mid(i, close - i + 1), line, stack);
            // Checked before appending; the message names the formula being expanded, or the
            // reference text itself at the top level.
            if (e.sql.size() + r.sql.size() > kMaxFormulaLength)
                tooComplex(def, line, stack.isEmpty() ? text.mid(i, close - i + 1) : stack.last(),
                           QStringLiteral("written out it is longer than %1 characters").arg(kMaxFormulaLength));
            e.sql += r.sql;
            e.usesFields = e.usesFields || r.usesFields;
            e.fields += r.fields;
            i = close + 1;
        } else {
            // Any other character, a stray "}" included, is copied as it is.
            e.sql += c;
            ++i;
        }
    }
    return e;
}

} // namespace

// Empty stack: the text is not a named formula, so any formula it names may be expanded.
Expansion ExpandFormula(const Definition& def, const QString& text, int line)
{
    QStringList stack;
    return expand(def, text, line, stack);
}

Expansion ExpandNamedFormula(const Definition& def, const QString& name, const QString& text, int line)
{
    // The stack starts with the formula's own key, so a reference to itself fails at the first
    // level and counts toward the depth.
    QStringList stack{FormulaKey(name)};
    return expand(def, text, line, stack);
}

// Returns 0 for anything but a formula reference or for an unknown name; otherwise the line of the
// first formula whose key matches.
int FormulaLine(const Definition& def, const QString& braced)
{
    const Ref r = ParseRef(braced);
    if (r.kind != Ref::Formula)
        return 0;
    for (const FormulaDef& f : def.formulas)
        if (FormulaKey(f.name) == FormulaKey(r.name))
            return f.line;
    return 0;
}

Expansion ExpandRef(const Definition& def, const QString& braced, int line)
{
    QStringList stack;
    return expandRef(def, braced, line, stack);
}

} // namespace report
