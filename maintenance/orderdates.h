// The order-date fix: sales orders saved without an order date get one, so that every list and
// report that sorts or filters by it sees them. Run at shutdown and before database maintenance.
#pragma once

namespace db {
class Database;
}

namespace maintenance {

// Every order of So whose Date is Null, in ticket order, gets its delivery date DDate, or today's
// date ("dd/MM/yyyy") when that is Null or empty. An empty (not Null) Date is left alone. All in
// one transaction: a fix stopped part-way leaves every date as it was.
void FixOrderDates(db::Database& d);
// The station's run (at shutdown, before maintenance): the program's company; nothing when it
// is not open.
void FixOrderDates();

} // namespace maintenance
