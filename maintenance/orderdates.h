// The order-date fix: sales orders saved without an order date get one, so that every list and
// report that sorts or filters by it sees them. Run at shutdown and before database maintenance.
#pragma once

namespace maintenance {

// Every order of So whose Date is Null, in ticket order, gets its delivery date DDate, or today's
// date ("dd/MM/yyyy") when that is Null or empty. An empty (not Null) Date is left alone.
// Works on gDB; does nothing when it is not open.
void FixOrderDates();

} // namespace maintenance
