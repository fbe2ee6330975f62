// References in report files ({Table.Field}, {@FORMULA}, {PageNumber} ...) and formulas turned
// into the database's SQL expressions. Internal to the engine.
#pragma once

#include <QString>
#include <QVector>

namespace report {

struct Definition;

struct Ref {
    enum Kind { Invalid,
                Field,
                Formula,
                Special };
    Kind kind = Invalid;
    QString table, field; // Field
    QString name; // Formula: as written; Special: PageNumber, TotalPages, PageNofM, PrintDate
};

Ref ParseRef(const QString& braced);

struct FieldUse {
    QString table, field; // table as declared in the file, field as written
    int line = 0;
};

struct Expansion {
    QString sql; // a Jet SQL expression
    bool usesFields = false; // false: the same for every record
    QVector<FieldUse> fields;
};

// A formula's text as a Jet SQL expression: {Table.Field} becomes [Table].[Field] and {@NAME} the
// named formula's own expansion in parentheses. Unknown tables and formulas, special fields and
// formulas that refer to themselves are ReportErrors naming line.
Expansion ExpandFormula(const Definition& def, const QString& text, int line);
// The expansion of a formula of the report by its own text (so that it cannot refer to itself).
Expansion ExpandNamedFormula(const Definition& def, const QString& name, const QString& text, int line);
// The line of the formula a reference {@NAME} names (0 when none).
int FormulaLine(const Definition& def, const QString& braced);
// The expansion of a reference ({Table.Field} or {@NAME}) written at line.
Expansion ExpandRef(const Definition& def, const QString& braced, int line);

} // namespace report
