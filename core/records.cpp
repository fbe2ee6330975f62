#include "core/records.h"

#include "core/dates.h"
#include "db/db.h"
#include "vb/vb.h"

namespace core::detail {

bool tickedText(const FieldBox& box, const QString& text)
{
    return box.ticked ? box.ticked(text) : text == QString::fromUtf8(box.yes);
}

QString cutText(const QString& text, int length)
{
    return length > 0 ? text.left(length) : text;
}

// The number a text begins with, rounded as the BASIC runtime rounds.
int64_t wholeNumberOf(const QString& text)
{
    return vb::CLng(vb::Val(text));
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

QStringList UncoveredColumns(db::Database& database, const QString& table, const QStringList& declared,
                             const std::vector<UnboundColumn>& unbound)
{
    QStringList named = declared;
    for (const UnboundColumn& u : unbound)
        named << QString::fromLatin1(u.column);
    auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(db::SqlName(table)));
    QStringList columns;
    for (int i = 0; i < rs->Fields().Count(); ++i)
        columns << rs->Fields()[i].Name();
    QStringList problems;
    for (const QString& c : columns)
        if (!named.contains(c, Qt::CaseInsensitive))
            problems << c;
    for (const QString& n : named)
        if (!columns.contains(n, Qt::CaseInsensitive))
            problems << QStringLiteral("no column ") + n;
    return problems;
}

} // namespace core
