// Rebuilds of data that order entry keeps up to date as it goes, for when it has drifted: the
// customers' balances from their open orders, and the previous-address list from the addresses
// used on orders. Each writes a text file in the program folder (cust_bal.txt, pa.txt) and opens
// it in the text editor when it ends; each works in the company database it is given and writes
// its rows in one transaction.
#pragma once

namespace db {
class Database;
}

namespace maintenance {

// Every customer with a reference gets the balance the saves book, worked out in pence: what
// each of the customer's orders owes (refdata::OrderOwed: open orders their value less what is
// paid, an overpaid one its credit) and the charges of each weighbridge ticket the customer is
// the partner of. A credit stays a credit. The report lists each customer with amounts and marks
// those whose balance differs by a penny or more; only a real run (dummyRun false) stores the
// balances, and only those.
void RecalcBalances(db::Database& d, bool dummyRun);

// The balances RecalcBalances stores, stored without its report, in one transaction: for a company
// whose orders and tickets were written without their balances (the demonstration's).
void StoreBookedBalances(db::Database& d);

// Adds a PrevAddr row for each customer and first address line (compared without case) used on
// the customer's orders (the delivery address when the order has its own) not held yet.
void RebuildPrevAddresses(db::Database& d);

} // namespace maintenance
