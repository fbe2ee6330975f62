/*
 * Implements the non-template helpers of the typed records in core/records.h. It reads a box's
 * text as a Boxed number or date and shows one back, converts texts to numbers through the BASIC
 * runtime for text fields stored in number columns, and checks a table's columns against a
 * record's declaration. Reference texts are judged after StorableText, so what the check sees is
 * what a save would store.
 */
#include "core/records.h"

#include "core/dates.h"
#include "core/formkit.h"
#include "core/notice.h"
#include "core/text.h"
#include "db/db.h"
#include "ui/modal.h"
#include "vb/vb.h"

namespace core::detail {

bool tickedText(const FieldBox& box, const QString& text)
{
    // A box with its own ticked rule decides alone; otherwise only text equal to the yes text
    // reads ticked.
    return box.ticked ? box.ticked(text) : text == QString::fromUtf8(box.yes);
}

QString cutText(const QString& text, int length)
{
    // A length of 0 or less keeps all of the text, e.g. "ABCDEF" with 4 gives "ABCD".
    return length > 0 ? text.left(length) : text;
}

// The number a text begins with, rounded as the BASIC runtime rounds.
int64_t wholeNumberOf(const QString& text)
{
    return vb::CLng(vb::Val(text));
}

int64_t roundedWhole(double n)
{
    return vb::CLng(n);
}

double numberOf(const QString& text)
{
    return vb::Val(text);
}

double moneyOf(const QString& text)
{
    return ValMoney(text);
}

} // namespace core::detail

namespace core {

NumberBox NumberBoxOf(const QString& text, const FieldBox& box)
{
    // An empty text is an empty box with no typed text, so IsEmpty holds for it.
    if (text.isEmpty())
        return NumberBox();
    // With wholeText, "12kg" is kept as typed with no value for the user to mend; an all-blank
    // text still goes to BoxNumber.
    if (box.wholeText && !text.trimmed().isEmpty() && !vb::IsNumeric(text.trimmed()))
        return NumberBox::Typed(std::nullopt, text);
    return NumberBox::Typed(BoxNumber(text, box.reads), text);
}

DateBox DateBoxOf(const QString& text, const FieldBox&)
{
    if (text.isEmpty())
        return DateBox();
    std::optional<QDate> date;
    // A text that parses as no date keeps its text with no value, left for the save's own check.
    if (const auto serial = vb::ParseDate(text))
        date = vb::SerialToDate(*serial);
    return DateBox::Typed(date, text);
}

QString BoxedNumberText(double value, const FieldBox& box)
{
    if (box.blankZero && value == 0)
        return QString();
    return box.format ? vb::Format(value, QString::fromUtf8(box.format)) : vb::CStr(value);
}

QString BoxText(const NumberBox& value, const FieldBox& box)
{
    // A typed text is shown again exactly as typed; only a value a routine set is formatted.
    if (!value.HasValue() || !value.TypedText().isEmpty())
        return value.TypedText();
    return BoxedNumberText(*value.Value(), box);
}

QString BoxText(const DateBox& value, const FieldBox& box)
{
    if (!value.HasValue() || !value.TypedText().isEmpty())
        return value.TypedText();
    // With no format, 10 March 2025 shows as "10/03/2025".
    return value.Value()->toString(QString::fromUtf8(box.format ? box.format : "dd/MM/yyyy"));
}

QStringList UncoveredColumns(db::Database& database, const QString& table, const QStringList& declared,
                             const std::vector<UnboundColumn>& unbound)
{
    QStringList named = declared;
    for (const UnboundColumn& u : unbound)
        named << QString::fromLatin1(u.column);
    // WHERE 1 = 0 returns no rows, only the field list, so the table's shape is read without its
    // data.
    auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(db::SqlName(table)));
    QStringList columns;
    for (int i = 0; i < rs->Fields().Count(); ++i)
        columns << rs->Fields()[i].Name();
    QStringList problems;
    // E.g. declared {"TypesNo", "Desc"} against a table of TypesNo, Desc and Cost gives ["Cost"];
    // names compare ignoring case.
    for (const QString& c : columns)
        if (!named.contains(c, Qt::CaseInsensitive))
            problems << c;
    for (const QString& n : named)
        if (!columns.contains(n, Qt::CaseInsensitive))
            problems << QStringLiteral("no column ") + n;
    return problems;
}

} // namespace core

namespace core {

QString StorableText(const QString& text)
{
    return vb::PlainText(text);
}

void RefuseLookAlikeReference(const FieldBox& box, const QString& text)
{
    // Judged as stored: control characters a save leaves out name the plain key.
    if (box.reference && HasLookAlikeCharacters(StorableText(text)))
        throw Refused(Notice(LookAlikeRefusal(QString::fromUtf8(box.caption ? box.caption : "Reference")), ui::vbExclamation));
}

} // namespace core
