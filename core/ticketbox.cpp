#include "core/ticketbox.h"

#include "core/fieldkind.h"
#include "core/formkit.h"

#include <cstdint>

namespace core {

int32_t TicketNumberOf(const QString& text)
{
    // Read as a weight is: separators ignored, then the leading number.
    const double n = BoxNumber(text, FieldKind::Weight).value_or(0);
    return n >= 1 && n <= INT32_MAX ? int32_t(n) : 0;
}

} // namespace core
