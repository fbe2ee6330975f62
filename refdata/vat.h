// The VAT cache: the ten VAT codes of table VAT and their rates, held for the station, and the
// look-ups every price line and VAT box uses.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class QComboBox;

namespace db {
class Database;
}

namespace refdata {

// The cache, parallel arrays in VATNo order: code n and its rate in percent (2 decimals).
// Empty until LoadVATTable runs; entries beyond the rows read keep what they held.
extern std::array<QString, 10> gVATCodes;
extern std::array<double, 10> gVATRates;

// Fills the cache from the first ten rows of VAT in VATNo order.
void LoadVATTable(db::Database& d);

// VAT codes and their rates as a value: what the price lines and tariffs are worked out with,
// handed to them as the database is.
struct VATRates {
    std::array<QString, 10> codes;
    std::array<double, 10> rates{};
    // The rate of a code, compared without case; 0 when the code is not held.
    double Of(const QString& code) const;
};
// The cache as it stands (the forms and commands that start the work take it from here).
VATRates LoadedVATRates();
// The cached rate of a code, compared without case; 0 when the code is not cached.
double VATRateOf(const QString& code);
// The VAT of a price line: its net at the rate in percent, to pennies (half to even). A VAT box
// worked out from its net and code, and every line a save stores, take it from here, so that a
// stored line's VAT agrees with its net, code and rate.
double LineVAT(double net, double ratePercent);
// The same in whole pence: the net's VAT rounded to the penny, halves to even.
int64_t LineVATPence(int64_t netPence, double ratePercent);
// The company's standard VAT code: the cached code of the highest rate, the first of them in
// VATNo order; "" when the cache is empty.
QString StandardVATCode();
// The stored (unrounded) rate of a code read from table VAT; 0 for "" or an unknown code.
double GetVATRate(db::Database& d, const QString& code);
// Empties the combo and adds the named column ("VATCode") of every VAT row in VATNo order; a
// code list shows each code's rate beside it in the drop-down (shell::FillVatCodeList).
void FillVATCombo(db::Database& d, QComboBox* combo, const QString& column);

} // namespace refdata
