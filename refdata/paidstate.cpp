/*
 * Derives an order's payment status code and Paid tick from the amount taken against the order's
 * value, compared in whole pence, and writes them back to the So row when they differ.
 */
#include "refdata/paidstate.h"

#include "db/db.h"
#include "refdata/totals.h"
#include "vb/vb.h"

#include <cmath>

namespace refdata {

int64_t PenceOf(double pounds)
{
    // Halves round away from zero: 0.125 gives 13 and -0.125 gives -13.
    return std::llround(pounds * 100.0);
}

PaidState AgreedPaidState(int64_t valuePence, int64_t amountPence, int status, bool paid)
{
    // Worked example: with a value of 1000 pence, paying 1000 gives Paid and ticked, while paying
    // 600 gives Part Paid unless the stored status was Part Written Off.
    if (amountPence > 0 && amountPence >= valuePence)
        return {kPmtPaid, true};
    if (amountPence > 0)
        return status == kPmtPartWrittenOff ? PaidState{kPmtPartWrittenOff, true} : PaidState{kPmtPartPaid, false};
    if (valuePence <= 0 && (status == kPmtPaid || paid))
        return {kPmtPaid, true};
    switch (status) {
    case kPmtNone:
    case kPmtOutstanding:
    case kPmtWrittenOff:
        return {status, false};
    case kPmtPartWrittenOff:
        return {kPmtWrittenOff, false};
    default:
        return {kPmtOutstanding, false};
    }
}

std::optional<PaidState> SettlePaidState(db::Database& d, int32_t soNo)
{
    const auto row = d.Row(QStringLiteral("SELECT PaidAmt, PmtStatus, Paid, Cleared, Active FROM So WHERE SoNo = ?"),
                           {vb::Variant(soNo)});
    if (!row)
        return std::nullopt;
    if ((*row)["Cleared"].toString().trimmed() == QLatin1String("Y") && (*row)["Active"].toLong() == 0)
        return std::nullopt;
    const PaidState stored{int((*row)["PmtStatus"].toLong()), (*row)["Paid"].toBool()};
    // The value is the order total as GetOrderTotals gives it for this ticket, converted to pence
    // like the stored amount.
    const PaidState agreed = AgreedPaidState(PenceOf(GetOrderTotals(d, soNo, true)), PenceOf((*row)["PaidAmt"].toDouble()),
                                             stored.status, stored.paid);
    // The row is written only when the status or tick changes, and the status is stored as a
    // 16-bit number.
    if (agreed != stored)
        d.Execute(QStringLiteral("UPDATE So SET PmtStatus = ?, Paid = ? WHERE SoNo = ?"),
                  {vb::Variant(int16_t(agreed.status)), vb::Variant(agreed.paid), vb::Variant(soNo)});
    return agreed;
}

} // namespace refdata
