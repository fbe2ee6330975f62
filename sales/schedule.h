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
void DefaultCollectionDate(OrderScreen& s, const OrderState& st);

// The schedule switched on or off: switching off unticks "On Rd"; then the on-road product line
// follows the tick. The form enables and colours the frame's fields itself.
void EnableScheduleFrame(OrderScreen& s, bool enabled);
// Leaving "On Rd": the on-road licence line "O" on when ticked, off otherwise.
void chkSOnRoad_LostFocus(OrderScreen& s);
// Whether the permit label and box are usable: while "On Rd" is ticked.
bool EnableOnRoadPermit(const OrderScreen& s);

// A skip type chosen in cboSType. Nothing happens when it is the type already applied. A type
// found in Types prices slot S for the price band, switches the schedule by the type's DelCol,
// fills an empty nominal code, puts the skip hire line "S" on and sets the hire period (the
// default hire period when the type has none); then the collection date is defaulted and the
// type recorded as applied.
struct SkipTypeApplied {
    bool applied = false; // the choice differed from the type applied
    bool found = false; // a Types row has the type
    bool scheduleEnabled = false; // when found: the schedule is switched to this
};
SkipTypeApplied cboSType_Click(OrderScreen& s, OrderState& st);

// A date typed into a date box, read day first ("10/03/2025", "10-3-25"). Nothing for a text
// that is not a date (31/02/2026, 2026-13-01, letters). "" is no date either.
std::optional<QDate> ReadKeyedDate(const QString& text);
// The message for a date box left with a text that is not a date; "" when it is empty or a date.
QString KeyedDateProblem(const QString& text);

} // namespace sales
