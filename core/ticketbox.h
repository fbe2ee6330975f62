// How every ticket box of the program reads the ticket typed into it.
#pragma once

#include "core/formkit.h"
#include "core/recordonscreen.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class QLineEdit;

namespace core {

// The ticket a ticket box's text names: the number it starts with once thousands separators are
// gone ("1,234" is 1234); 0 for an empty box or a text that names no ticket.
int32_t TicketNumberOf(const QString& text);

// A ticket box's text as a save takes it: 0 for an empty box, the ticket for a whole number
// above 0 (blanks around it and thousands separators in their places allowed), nullopt for
// anything else. A save refuses nullopt: read loosely, "-9" or "9 OR 1=1" would name a new ticket
// or ticket 9, "1,2" ticket 12, and "1" with a no-break space ticket 1.
std::optional<int32_t> WholeTicketNumber(const QString& text);

// What a save says of a ticket box that holds no whole number.
QString NotAWholeTicketNumber();
// The same of another box read by this rule: "<caption> must be a whole number !".
QString NotAWholeNumber(const QString& caption);

// A ticket box's text as the key of the record it names (core::KeyRule): "" for an empty box, the
// ticket's number for a whole number, nullopt for any other text.
std::optional<QString> TicketBoxKey(const QString& text);

// A ticket box as the key box of a form's record on screen (core::RecordOnScreen): its key the
// ticket WholeTicketNumber reads ("" for an empty box), anything else refused with
// NotAWholeTicketNumber, control characters in the box included (its text as read leaves them
// out: "9" and a NUL would read as 9); stored tells whether an order holds a ticket.
KeyRule TicketKeyRule(const QLineEdit* box, std::function<bool(int32_t ticket)> stored, bool emptyIsNew);

// What a save says when the form holds no loaded order and the number typed into its ticket box
// has since been taken by another station's order: nothing was saved over that order.
QString TicketHoldsAnotherOrder(int32_t ticket);

} // namespace core
