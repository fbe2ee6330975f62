#include "core/ticketbox.h"

#include "core/fieldkind.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/text.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <cstdint>

namespace core {

int32_t TicketNumberOf(const QString& text)
{
    // Read as a weight is: separators ignored, then the leading number.
    const double n = BoxNumber(text, FieldKind::Weight).value_or(0);
    return n >= 1 && n <= INT32_MAX ? int32_t(n) : 0;
}

std::optional<int32_t> WholeTicketNumber(const QString& text)
{
    // Blanks around the number are trimmed; a no-break or other look-alike blank is not, as in a
    // reference box: "1" and a no-break space names no ticket.
    if (HasLookAlikeCharacters(text))
        return std::nullopt;
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // Commas only as thousands separators: "1,2" names no ticket rather than ticket 12.
    static const QRegularExpression digits(QStringLiteral("^(?:[0-9]{1,10}|[0-9]{1,3}(?:,[0-9]{3}){1,3})$"));
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    t.remove(QLatin1Char(','));
    const qlonglong n = t.toLongLong();
    if (n < 1 || n > INT32_MAX)
        return std::nullopt;
    return int32_t(n);
}

QString NotAWholeTicketNumber()
{
    return NotAWholeNumber(QStringLiteral("Ticket Number"));
}

QString NotAWholeNumber(const QString& caption)
{
    return QStringLiteral("%1 must be a whole number !").arg(caption);
}

std::optional<QString> TicketBoxKey(const QString& text)
{
    const std::optional<int32_t> n = WholeTicketNumber(text);
    if (!n)
        return std::nullopt;
    return *n > 0 ? QString::number(*n) : QString();
}

KeyRule TicketKeyRule(const QLineEdit* box, std::function<bool(int32_t ticket)> stored, bool emptyIsNew)
{
    KeyRule rule;
    rule.read = [box = QPointer<const QLineEdit>(box)](const QString& text) -> std::optional<QString> {
        if (box && box->text() != text)
            return std::nullopt;
        return TicketBoxKey(text);
    };
    rule.refusal = NotAWholeTicketNumber();
    rule.stored = [stored = std::move(stored)](const QString& key) { return stored(key.toInt()); };
    rule.emptyIsNew = emptyIsNew;
    return rule;
}

QString TicketHoldsAnotherOrder(int32_t ticket)
{
    return QStringLiteral("Ticket %1 holds another order, so the order on screen was not saved.").arg(ticket);
}

} // namespace core
