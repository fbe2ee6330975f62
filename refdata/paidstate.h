// An order's payment is held three times over: its payment status code, its Paid tick and the
// amount paid. The amount is the money taken; the status and the tick follow from it and the
// order's value, by the one rule below, after every write of any of the three or of the lines.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace db {
class Database;
}

namespace refdata {

constexpr int kPmtNone = 0;
constexpr int kPmtOutstanding = 5;
constexpr int kPmtWrittenOff = 10;
constexpr int kPmtPartPaid = 15;
constexpr int kPmtPartWrittenOff = 20;
constexpr int kPmtPaid = 25;

struct PaidState {
    int status = kPmtNone;
    bool paid = false;
    bool operator==(const PaidState&) const = default;
};

// Whole pence of an amount in pounds, halves away from zero.
int64_t PenceOf(double pounds);

// The status and tick that agree with the amount taken against the order's value (both in
// pence), given the status and tick they had:
// - something taken, at least the value: Paid, ticked;
// - something taken, less than the value: Part Paid, unticked, or Paid with Part Written Off
//   (ticked) when that is what it had;
// - nothing taken on an order worth nothing that was marked Paid or ticked: Paid, ticked;
// - nothing taken otherwise: unticked; none, Outstanding and Written Off stay, Paid with Part
//   Written Off becomes Written Off, anything else Outstanding.
PaidState AgreedPaidState(int64_t valuePence, int64_t amountPence, int status, bool paid);

// The stored order brought into line: its status and Paid tick as AgreedPaidState gives them
// from its stored paid amount and the value of its stored lines. Every writer of the payment
// columns or of the lines runs it in its transaction, after its writes and before the balance
// follows. A missing or retired row is left as it is (nullopt).
std::optional<PaidState> SettlePaidState(db::Database& d, int32_t soNo);

} // namespace refdata
