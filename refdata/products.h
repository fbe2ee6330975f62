// The product slots of this station: one per product code of "123456789ADOS" (the slot is the
// code's position, 0 to 12), each with its description, VAT code, net, extra and VAT amount
// worked out when the slot is loaded; and a skip type as the order forms price it.
//
// Codes 1-9 and A are the ten rows of Prods, D the document charge, O the on-road licence fee,
// S skip hire (priced from the skip type and price band the order form loads).
#pragma once

#include "core/records.h"
#include "refdata/vat.h"

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace refdata {

inline constexpr const char* kProductCodes = "123456789ADOS";
inline constexpr int kProductSlots = 13;
inline constexpr int kDocChargeSlot = 10;
inline constexpr int kOnRoadFeeSlot = 11;
inline constexpr int kSkipHireSlot = 12;

extern std::array<QString, kProductSlots> gProdDesc;
extern std::array<QString, kProductSlots> gProdVATCd;
extern std::array<double, kProductSlots> gProdNet;
extern std::array<double, kProductSlots> gProdExtra;
extern std::array<double, kProductSlots> gProdVAT;

// One product slot as a value: what a price line of its code is priced from.
struct ProductSlot {
    QString desc;
    QString vatCd;
    double net = 0;
    double extra = 0; // added to the net
    double vat = 0;
};
using ProductSlots = std::array<ProductSlot, kProductSlots>;
// The station's slots as last loaded.
ProductSlots LoadedProductSlots();

// The slot of a product code (its position in kProductCodes); -1 for any other text.
int ProductSlotOf(const QString& code);

// A skip type as the order forms use it (a row of Types). The band add-ons are never filled
// from the row (no column holds them).
struct SkipType {
    int32_t typesNo = 0;
    QString desc; // the short name
    QString description;
    double cost = 0; // band A
    double costB = 0;
    double costC = 0;
    double addOnA = 0, addOnB = 0, addOnC = 0;
    double inYard = 0, onRoad = 0, offRoad = 0;
    double stock = 0; // the three counts together
    double ua = 0;
    QString acNomCode;
    QString delCol; // "Y" when the type is delivered and collected
    QString addTipChrg;
    QString hirePrd; // the hire period in days as stored
    QString vatCode;
    int32_t tippChrgID = 0; // the additional tipping charge (TippChrg), 0 for none
    QString tippChrgRef;

    // The price of a band: "B", "C", anything else band A.
    double Price(const QString& band) const;
    // What a type number that has no row gives.
    static SkipType NotFound();
};
// The columns of Types each field comes from, and the controls of the Skip Types form.
const core::RecordColumns<SkipType>& SkipTypeColumns();
// The type of that number; nothing when there is no such row.
std::optional<SkipType> FindSkipType(db::Database& d, int32_t typesNo);

// Fills slots 0-9 from Prods of the company database given (adding its ten rows first when the
// table is empty), the document charge, the on-road licence fee, and resets slot S to "Skip
// Hire" with 0 amounts.
void LoadProducts(db::Database& d);
// Fills slot D from the "#Global" settings WDCNet and WDCVATCd of that database, read afresh.
void LoadDocCharge(db::Database& d);
// Slot S for a type (or the not-found values) in a band: its description, VAT code and the
// price of the band ("B", "C"; anything else band A), split at the rate the rates give its code.
ProductSlot SkipHireSlot(const SkipType& type, const QString& band, const VATRates& rates);
// "<Description> Cost: <Cost as currency>" of the type; "" when there is no such type.
QString TypeCostText(db::Database& d, int32_t typesNo);

// Sets a slot's net and VAT from its price and VAT code by the prices-include-VAT rule
// (gPrIncVAT "1": prices include VAT). Slot S keeps its price as the net, VAT 0, when the rate
// is 0 or less or the price is not above 0.
void SplitSlotPrice(int slot, double price);

// Empties every slot (program start; tests).
void ResetProductSlots();

} // namespace refdata
