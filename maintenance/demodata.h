// What the demonstration company holds beyond its reference lists and customers: a fortnight of
// weighbridge tickets, a few live orders around today, and every customer's balance as those book
// it, as if the screens had taken them. cvsetup gives it to the company it makes.
#pragma once

namespace db {
class Database;
}

namespace maintenance {

// Adds the demonstration's tickets and orders to a new company's cv.mdb (one without either yet)
// and stores each customer's balance as Re-calculate Balances works it out, in one transaction.
void AddDemoTicketsAndOrders(db::Database& cv);

} // namespace maintenance
