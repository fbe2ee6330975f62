// How every ticket box of the program reads the ticket typed into it.
#pragma once

#include <QString>
#include <cstdint>

namespace core {

// The ticket a ticket box's text names: the number it starts with once thousands separators are
// gone ("1,234" is 1234); 0 for an empty box or a text that names no ticket.
int32_t TicketNumberOf(const QString& text);

} // namespace core
