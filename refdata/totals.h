// The value of an order or an invoice added up from its stored lines, without loading it.
#pragma once

#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace refdata {

// Sum of the order's SOItems Net, plus their VATAmt with includeVAT; 0 when the order has no
// So row or no lines. Not rounded.
double GetOrderTotals(db::Database& d, int32_t soNo, bool includeVAT);
// What a stored order puts on its customer's balance; every save that books an order and
// Re-calculate Balances count by it: its lines with VAT less its paid amount, rounded to pennies;
// for one paid (25) only what was taken beyond its value, as a credit; nothing once written off
// (10) or paid with part written off (20), and nothing for a retired row, a row with no payment
// status or a ticket with no row.
double OrderOwed(db::Database& d, int32_t soNo);
// "<lines>;<Amount + VAT>;<Amount>;<VAT>" over the invoice's Inv_Items, sums as "0.00":
// two lines of 100 + 20 and 50 + 10 give "2;180.00;150.00;30.00".
QString GetInvoiceTotals(db::Database& d, int32_t invoiceNumber);

} // namespace refdata
