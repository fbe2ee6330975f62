// One customer's row held in memory (the weighbridge entry screen reads it field by field) and
// the single-value customer look-ups the business forms share. Customer references travel to
// the database as bound values, so any reference (quotes included) is simply looked up.
// When several rows share a reference, each routine uses the first row the query yields.
#pragma once

#include "core/records.h"

#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QWidget;

namespace refdata {

// A customer's row as the cache holds it: every field the trimmed text of its column (the
// weighbridge entry screen reads them by column name).
struct Customer {
    QString customersNo, cuRef, created, upd, acType, pymType;
    QString onHold, bal, bContact, bName, bPC, bPCFind;
    QString bA2Z, bDist, bAdr1, bAdr2, bAdr3, bAdr;
    QString bTel, bTelFind, bMob, bMobFind, bFax, bNotes;
    QString dDAdr, creditLimit, dContact, dName, dPC, dA2Z;
    QString dDist, dAdr1, dAdr2, dAdr3, dAdr, dTel;
    QString dMob, dFax, smLorry, lastSO, acCustRef, acNomCode;
    QString account, vatCode, prBand, diffDel;
};
// The columns of Customers each field comes from, in the cache's order: the one place a column
// the cache shares with the customer form's record (customers::CustomerDetailsColumns) is named.
const core::RecordColumns<Customer>& CustomerColumns();
// The column of a field of the cache, as CustomerColumns names it.
const char* CustomerColumn(QString Customer::*field);

// The customer cached last.
extern Customer gCustomer;

// The customer's row as the cache holds it; nothing when no row has the reference.
std::optional<Customer> ReadCustomer(db::Database& d, const QString& cuRef);
// Caches the customer's row; False (and every field emptied) when no row has the reference.
bool LoadCustomerRecord(db::Database& d, const QString& cuRef);
// The cached field of a column, the name compared exactly (letter case included); any other
// name gives "<name> - Undefined".
QString CustomerField(const QString& name);

// Account (credit customer) of the first row; False when there is none. "" is looked up too.
bool GetCustomerAccount(db::Database& d, const QString& cuRef);
// CustomersNo of the reference; 0 for "" (no query) or no row.
int32_t GetCustomerNo(db::Database& d, const QString& cuRef);
// Bal of the reference as stored; 0 for "" (no query) or no row.
double GetCustBal(db::Database& d, const QString& cuRef);
// CuRef of a customer number; "" for 0 or less (no query) or no row.
QString GetCustomerRef(db::Database& d, int32_t customersNo);
// Empties the combo and adds every CuRef in CuRef order (form and flag play no part).
void ListCustomerRefs(db::Database& d, QWidget* form, QComboBox* combo, bool flag = false);
// Adds amount to Bal of the customer's first row in one UPDATE (Bal = Bal + amount), so two
// stations changing the balance at once both count. Nothing happens when no row has the reference.
void AdjustCustomerBalance(db::Database& d, const QString& cuRef, double amount);

// What one order adds to its customer's balance (OrderOwed, refdata/totals.h) and whose it is.
// Re-calculate Balances sums the same over a customer's orders.
struct OrderOwing {
    QString cuRef;
    double amount = 0;
};
OrderOwing StoredOrderOwing(db::Database& d, int32_t soNo);
// After a save's writes, in its transaction: moves the balances by the change of the order's
// share from before (read in the same transaction before the writes) to what is stored now;
// when the order changed customer, the old one gives its share back and the new one takes it.
void FollowOrderBalance(db::Database& d, int32_t soNo, const OrderOwing& before);

} // namespace refdata
