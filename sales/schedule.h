// The order's schedule on the Skip tab: the default collection date from the hire period, the
// schedule fields switched on and off by skip type, the on-road permit field, the skip type
// applied to the order, and the dates typed into the date boxes.
#pragma once

#include "sales/orderscreen.h"

#include <QDate>
#include <QString>
#include <optional>

namespace sales {

// Fills an empty collection date from a delivery date that holds a date: the delivery date for
// a skip on the road when OnRd1Day is on; else the delivery date plus the hire period, written
// "dd/MM/yyyy" whatever the machine's locale; else, with SetDelDate on, the delivery date.
void DefaultCollectionDate(const OrderSettings& settings, OrderScreen& s, const OrderState& st);

// The schedule switched on or off: switching off unticks "On Rd"; then the on-road product line
// follows the tick. The form enables and colours the frame's fields itself.
void EnableScheduleFrame(const OrderSettings& settings, OrderScreen& s, bool enabled);
// Leaving "On Rd": the on-road licence line "O" on when ticked, off otherwise.
void chkSOnRoad_LostFocus(const OrderSettings& settings, OrderScreen& s);
// Whether the permit label and box are usable: while "On Rd" is ticked.
bool EnableOnRoadPermit(const OrderScreen& s);

// A skip type chosen in cboSType, looked up in company database d. Nothing happens when it is
// the type already applied. Slot S of the settings is priced from the type (the not-found values
// when Types has none) for the price band; a type found switches the schedule by the type's DelCol,
// fills an empty nominal code, puts the skip hire line "S" on and sets the hire period (the
// default hire period when the type has none); then the collection date is defaulted and the
// type recorded as applied.
struct SkipTypeApplied {
    bool applied = false; // the choice differed from the type applied
    bool found = false; // a Types row has the type
    bool scheduleEnabled = false; // when found: the schedule is switched to this
};
SkipTypeApplied cboSType_Click(db::Database& d, OrderSettings& settings, OrderScreen& s, OrderState& st);

// A collection request: the request count goes up by one and the collection date becomes today
// unless it is today or earlier (an empty box gets today; a text that is no date is left).
void cmdPU_Click(OrderScreen& s, const QDate& today);

// The payment details of the stored order on screen saved alone: under the save lock, in one
// transaction, the order's payment type, Paid tick, paid date, paid amount and payment status,
// and the customer's balance moved by the change of what the order owes as stored (Part Paid
// owes the rest, Paid nothing). A loaded order another station changed since is refused with
// core::ChangedSinceLoaded, nothing written. A paid amount
// above the order's total is stored as the total, as its payment status was worked out. The
// amount saved becomes the loaded one, so the order's next save does not count it again.
// Nothing happens without a ticket number above 0; False when no order row has it.
bool cmdUpdPymt_Click(db::Database& d, const OrderSettings& settings, OrderScreen& s, OrderState& st);

// The notes as the Copy button puts them on the clipboard: ticket notes, "^", office notes.
QString NotesClipboardText(const OrderScreen& s);
// Pastes such a text: each non-empty part appended to its box after a line break, or put in an
// empty box. A text without "^" changes nothing. When a box would pass its maximum (225 and
// 255 characters) nothing is pasted and the message says so; "" otherwise.
QString PasteNotes(OrderScreen& s, const QString& clipboard);
inline constexpr int kTicketNotesMax = 225;
inline constexpr int kOfficeNotesMax = 255;

// A date typed into a date box, read day first ("10/03/2025", "10-3-25"). Nothing for a text
// that is not a date (31/02/2026, 2026-13-01, letters). "" is no date either.
std::optional<QDate> ReadKeyedDate(const QString& text);
// The message for a date box left with a text that is not a date; "" when it is empty or a date.
QString KeyedDateProblem(const QString& text);

} // namespace sales
