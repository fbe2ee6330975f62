// The order's price: the four price lines priced from the product slots, the line and order
// totals, the skip information line, and the payment status from the paid amount.
//
// Money is counted in whole pence (Pence): every amount read from a box or a product slot is
// rounded to the penny once, and every sum and VAT split is done on pence, so totals add up
// exactly to the lines shown.
#pragma once

#include "sales/orderscreen.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace sales {

using Pence = int64_t;

// An amount in pounds rounded to the penny (halves to even).
Pence ToPence(double pounds);
// Pence as the currency text "£1,234.50".
QString PenceCurrency(Pence p);
// An amount box's value to the penny (0 for none), and pence as an amount set on a box.
Pence AmountPence(const core::NumberBox& amount);
core::NumberBox PenceAmount(Pence p);
// The amount at the start of a box, as the order boxes are read: "£" and "," dropped, then the
// number the text begins with (0 when none), to the penny.
Pence ReadPence(const QString& text);
// An amount typed by the user, read strictly: blanks around it, an optional "£", an optional
// minus, digits (thousands separated by "," in threes), at most two decimals. "" reads as 0.
// Nothing for anything else ("12abc", "1,20.00", "12.345").
std::optional<Pence> ParseMoney(const QString& text);

// The message for an amount typed into a price line box, "" when it is fine: not an amount, or
// below 0 (a line below 0 would be stored but never counted in the totals).
QString PriceLineInputProblem(const QString& text);
// The message for a paid amount typed, "" when it is fine.
QString PaidAmountInputProblem(const QString& text);

// Prices line i from its code's product slot (the code upper-cased first) and recomputes the
// totals.
void cboPCd_Change(const OrderSettings& settings, OrderScreen& s, int index);
// Puts the code on the first line that is empty or holds it, and prices that line.
void AddProductLine(const OrderSettings& settings, OrderScreen& s, const QString& code);
// Takes the code off the first line holding it.
void RemoveProductLine(const OrderSettings& settings, OrderScreen& s, const QString& code);
// Sums the lines with a total above 0 into the order totals and writes the skip info line.
void CalcOrderTotals(const OrderSettings& settings, OrderScreen& s);
// Leaving a line's net: reformats it, sets the line's VAT from its code's VAT rate and its total,
// then the order totals.
void txtPNet_LostFocus(const OrderSettings& settings, OrderScreen& s, int index);
// Leaving a line's VAT or total box: a non-empty box becomes the amount it reads as, shown "0.00".
void ReformatAmount(core::NumberBox& box);

// The paid amount against the grand total. When more is paid than the order is worth the
// message is given and the paid amount becomes the order value (the box shows it), so the paid
// amount stored is the one the status was worked out from. The Paid tick follows the status
// (refdata::AgreedPaidState).
struct PaidAmountCheck {
    bool overpaid = false;
    QString message; // "Paid amount (150) is greater than Order Value (120) !"
};
PaidAmountCheck CheckPaidAmount(OrderScreen& s);

// The Paid tick changed: ticked is paid in full, so a paid amount short of the order value
// becomes the value and an empty paid date today; unticked empties both; then checks the paid
// amount. differs tells whether the paid amount
// now differs from the grand total (the box is shown cyan then, white otherwise).
struct PaidTickResult {
    bool differs = false;
    PaidAmountCheck check;
};
PaidTickResult chkPPaid_Click(OrderScreen& s, const QDate& today);

// A payment type chosen: ticks Paid, except "ON ACCOUNT" with MarkAsPaid on, which unticks it.
// When that changes the tick, the tick's own handling follows (its result returned).
std::optional<PaidTickResult> cboPType_Click(const OrderSettings& settings, OrderScreen& s, const QDate& today);

} // namespace sales
