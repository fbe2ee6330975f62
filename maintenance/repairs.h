// Customer data repairs of the developer menu. Fix Customers removes customers without a billing
// address and those whose billing address repeats another's (after asking, and never one that
// has orders), replaces the first apostrophe of billing addresses by "~", and gives every order
// with a house reference ("H_...") a customer of its own, found by billing address or made for
// it, under the reference "H_<customer number>"; orders and invoices under a rewritten reference
// move with it. Test (FixOrderCustRefs) fills in missing order references from the customer
// number. Each works in the company database it is given.
#pragma once

#include "core/notice.h"

#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace maintenance {

// Counts of the last step of FixCustomers.
struct HouseOrderCounts {
    int created = 0;
    int updated = 0;
    int errors = 0;
};

struct CustomerRepair {
    int duplicatesDeleted = 0;
    HouseOrderCounts house;
};
// The repair: agree is asked before each deletion. houseAccount is the reference a linked
// customer's CustomerRef is set to (the house account).
CustomerRepair RepairCustomers(db::Database& d, const QString& houseAccount, const core::Ask& agree);
// What the command tells after it: how many duplicates went, then the errors.
core::Notice DuplicatesDeleted(int n);
core::Notice CustomerRepairDone(const CustomerRepair& r);
// The command (commands.cpp): RepairCustomers asking in boxes, then telling both.
void FixCustomers(db::Database& d, const QString& houseAccount);
// The step that links the "H_" orders; each order's change in one transaction.
HouseOrderCounts LinkHouseOrders(db::Database& d, const QString& houseAccount);
// Deletes the customers whose billing address (compared without case) repeats another's and
// that have no orders, when agree answers Yes; how many went.
int DeleteDuplicateCustomers(db::Database& d, const core::Ask& agree);
// In one transaction.
void FixOrderCustRefs(db::Database& d);

// Whether any order carries the customer's number or reference (CuRef or CustRef).
bool HasOrders(db::Database& d, int32_t customersNo, const QString& cuRef);

} // namespace maintenance
