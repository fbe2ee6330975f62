// Safe pieces for code that must build SQL text. Values from outside belong in bound
// parameters; these are for the few places where text is unavoidable.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

namespace db {

// 'text' with every quote doubled: O'Brien -> 'O''Brien'.
QString SqlText(const QString& text);
// A whole number as SQL text.
QString SqlLong(long long value);
// Text that must hold a whole number (blanks around it allowed), as SQL text; DbError otherwise.
QString SqlLong(const QString& text);
// A whole number read from text; nothing when the text is not one.
std::optional<long long> ParseWholeNumber(const QString& text);
// A Jet date literal read the way Jet reads it: "#MM/dd/yyyy#" when the day is 12 or less
// (Jet reads month first), else "#dd/MM/yyyy#" (Jet falls back to day first).
QString SqlDateLiteral(const QDate& date);
// A part of a table name (a station ID): DbError unless it is [A-Za-z0-9_]+.
QString SqlNamePart(const QString& part);
// A table or column name in brackets ([Desc], [Lorries 2]); DbError for an empty name or one
// holding "]", which cannot be written so.
QString SqlName(const QString& name);

} // namespace db
