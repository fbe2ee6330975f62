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
#include <functional>
#include <optional>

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

// The writes of the account reference fix (the Data Fix dialog, frmFix_01), which shows their
// progress. A customer's reference is only rewritten to one no other customer holds, and its
// orders (So.CuRef, So.CustRef) and invoices (Inv_Hdr.ACRef) move with it in one transaction.

// Whether a customer holds the reference (compared as the database compares, without case).
bool CustomerHoldsRef(db::Database& d, const QString& ref);
// Rewrites customer customersNo's reference from oldRef to newRef with its orders and invoices;
// false, with nothing written, when another customer holds newRef.
bool MoveCustomerRef(db::Database& d, int32_t customersNo, const QString& oldRef, const QString& newRef);
// One customer of the space removal: its reference moved as above when newCuRef differs from
// oldCuRef, and its account reference and type written, all in one transaction; false, with
// nothing written, when another customer holds newCuRef.
bool RewriteCustomerRefs(db::Database& d, int32_t customersNo, const QString& oldCuRef, const QString& newCuRef,
                         const QString& acRef, const QString& acType);
// One pass over the references of orders or invoices that belong to no customer (those move only
// with their customer): every row of `sql` whose reference (refColumn) `rewrite` gives a new value
// for is written, in one transaction. `started` is told before the first row when there are rows,
// `changed` of each row written (its keyColumn, "" when none is named, the old and the new value).
struct LooseRefPass {
    QString sql;
    QString refColumn;
    QString keyColumn;
    std::function<std::optional<QString>(const QString& ref)> rewrite;
    std::function<void()> started;
    std::function<void(const QString& key, const QString& oldRef, const QString& newRef)> changed;
};
void RewriteLooseRefs(db::Database& d, const LooseRefPass& pass);

} // namespace maintenance
