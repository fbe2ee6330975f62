// One-row look-ups on the company database given: numbers stored in orders
// to the names shown on screen and back, single facts of an order and of the waste catalogue,
// and the highest ticket number. Each runs one query and gives a fixed answer when nothing is
// found.
// Typed texts are passed to the database as bound values, so any text (quotes included) is
// simply looked up.
#pragma once

#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace refdata {

// Short name (Desc) of a skip type, or its full name (Description) with full; "" when the type
// is missing or the number is 0 or less.
QString GetTypeDesc(db::Database& d, int32_t typesNo, bool full = false);
// VATCode of a skip type; "" when missing or for 0 or less.
QString GetTypeVATCode(db::Database& d, int32_t typesNo);
// TypesNo of a short name; 0 when none has it, and for "" without a query.
int32_t GetTypeNo(db::Database& d, const QString& desc);
// The same as a 16-bit number; "" is looked up like any other name. 0 when no type has the
// name, and also when its number does not fit 16 bits.
int16_t FindTypeNo(db::Database& d, const QString& desc);

// Registration of a lorry; "" when missing or for 0 or less.
QString GetLorryReg(db::Database& d, int32_t lorriesNo);
// Number of a registration; 1 (the "no lorry" row) for "", 0 when no lorry has it.
int32_t GetLorryNo(db::Database& d, const QString& reg);

// Description of a payment type; "" when missing or for 0 or less.
QString GetPmtTypeDesc(db::Database& d, int32_t pmtTypesNo);
// Number of a payment type description; 0 when missing or for "".
int32_t GetPmtTypeNo(db::Database& d, const QString& desc);

// Long status name of an order, from statusNames (as core::StatusLongName); "" for a ticket of 0
// or less, no row, or a status of 0 or less.
QString GetOrderStatusName(db::Database& d, const QString& statusNames, int32_t soNo);
// 5 "Ordered", 10 "Del Asgn", 15 "Delivered", 20 "Col Asgn", 25 "Collected", 30 "Closed"; "" else.
QString StatusShortName(int16_t status);

// "Y" (Haz is exactly "Y") or " ", followed by the waste's Desc; "" when the code is unknown.
QString GetWasteDesc(db::Database& d, const QString& ewcCode);

// The highest ticket number with thousands grouped ("12,345"); "" when there are no orders.
QString GetLastOrderNo(db::Database& d);

// Calendar days from the order's delivery date to today (negative for a future date); 0 when
// the order is missing or its DDate is not a date.
int16_t DaysOut(db::Database& d, int32_t soNo);

} // namespace refdata
