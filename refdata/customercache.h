// One customer's row held in memory (the weighbridge entry screen reads it field by field) and
// the single-value customer look-ups the business forms share. Customer references travel to
// the database as bound values, so any reference (quotes included) is simply looked up.
// When several rows share a reference, each routine uses the first row the query yields.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class QComboBox;
class QWidget;

// 51 entries, 0-45 used: the columns of CustomerCacheColumns() in order, as trimmed text.
inline constexpr int kCustRecSize = 51;
extern std::array<QString, kCustRecSize> gCustRec;

// The column names of entries 0-45, as CustomerField knows them.
const std::array<const char*, 46>& CustomerCacheColumns();

// Caches the customer's row; False (and every entry emptied) when no row has the reference.
bool LoadCustomerRecord(const QString& cuRef);
// The cached entry of a column, the name compared exactly (letter case included); any other
// name gives "<name> - Undefined".
QString CustomerField(const QString& name);

// Account (credit customer) of the first row; False when there is none. "" is looked up too.
bool GetCustomerAccount(const QString& cuRef);
// CustomersNo of the reference; 0 for "" (no query) or no row.
int32_t GetCustomerNo(const QString& cuRef);
// Bal of the reference as stored; 0 for "" (no query) or no row.
double GetCustBal(const QString& cuRef);
// CuRef of a customer number; "" for 0 or less (no query) or no row.
QString GetCustomerRef(int32_t customersNo);
// Empties the combo and adds every CuRef in CuRef order (form and flag play no part).
void ListCustomerRefs(QWidget* form, QComboBox* combo, bool flag = false);
// Adds amount to Bal of the customer's first row in one UPDATE (Bal = Bal + amount), so two
// stations changing the balance at once both count. Nothing happens when no row has the reference.
void AdjustCustomerBalance(const QString& cuRef, double amount);
