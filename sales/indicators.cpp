/*
 * Turns values on the order screen into the look of its status boxes and whether its buttons can
 * be used, and writes the daily order trace. The two status functions map a list position through
 * core::StatusIndexConv to a colour and tooltip. ShowAccountStatus layers its hold, paid and
 * over-limit checks, and a later check overrides an earlier one. The button checks combine what is
 * on screen with the user's rights string, and TraceOrder gates WriteOrderLog, which takes its
 * path from OrderLogPath.
 */
#include "sales/indicators.h"

#include "core/dates.h"
#include "core/files.h"
#include "refdata/customercache.h"
#include "sales/pricing.h"
#include "shell/security.h"
#include "vb/vb.h"

namespace sales {

StatusPaint ShowOrderStatus(const OrderScreen& s)
{
    // With false, StatusIndexConv turns the list position back into a status code; any code other
    // than the five listed shows as Ordered.
    switch (core::StatusIndexConv(s.cboStatus, false)) {
    case 10:
        return {QColor(0xC0, 0xFF, 0xC0), QStringLiteral(" Delivery Assigned ")};
    case 15:
        return {QColor(0x00, 0xC0, 0x00), QStringLiteral(" Delivered ")};
    case 20:
        return {QColor(0xFF, 0xFF, 0x80), QStringLiteral(" Collection Assigned ")};
    case 25:
        return {QColor(0xC0, 0xC0, 0x00), QStringLiteral(" Collected ")};
    case 30:
        return {QColor(0x80, 0x00, 0x80), QStringLiteral(" Close ")};
    default:
        return {QColor(0xC0, 0xC0, 0xC0), QStringLiteral(" Ordered ")};
    }
}

StatusPaint ShowPaymentStatus(const OrderScreen& s)
{
    switch (core::StatusIndexConv(s.cboPmtStatus, false)) {
    case 5:
        return {QColor(0x00, 0x00, 0xFF), QStringLiteral(" Not Paid ")};
    case 10:
        return {QColor(0x00, 0x00, 0x00), QStringLiteral(" Written Off ")};
    case 15:
        return {QColor(0xFF, 0x00, 0xFF), QStringLiteral(" Part Paid ")};
    case 20:
        return {QColor(0xFF, 0xFF, 0xFF), QStringLiteral(" Paid and Part Written Off ")};
    case 25:
        return {QColor(0x00, 0xFF, 0x00), QStringLiteral(" Fully Paid ")};
    default:
        return {QColor(), QStringLiteral(" Outstanding ")};
    }
}

AccountPaint ShowAccountStatus(db::Database& d, const OrderScreen& s, bool onHold)
{
    AccountPaint p;
    p.box = {QColor(0xC0, 0xC0, 0xC0), QStringLiteral(" Account Status ")};
    const bool account = refdata::GetCustomerAccount(d, s.txtBCustRef);
    if (onHold)
        p.box = {QColor(0xFF, 0x00, 0x00), QStringLiteral(" Account On Hold ")};
    // A paid order overrides on hold: the box turns green and the credit check is skipped, so
    // overLimit stays false.
    if (s.chkPPaid) {
        p.box = {QColor(0x00, 0xFF, 0x00), QStringLiteral(" Order Paid ")};
        return p;
    }
    if (!account)
        return p;
    // Whole pounds, halves to even; an empty or "N/A" limit reads 0: no limit.
    const double limit = vb::Round(core::ValMoney(s.lblPCredLimit), 0);
    if (limit <= 0)
        return p;
    // Balance plus this order's grand total in pence, rounded to whole pounds before the
    // comparison. Example: a balance of £480.40 and a total of £25.00 give 50540 pence, which is
    // 505 pounds; with a limit of 500 the box turns orange and overLimit is set, unless the
    // account is on hold, where the red hold box stays.
    const Pence total = ReadPence(s.lblPBalance) + AmountPence(s.txtGTotal);
    const double newBalance = vb::Round(double(total) / 100.0, 0);
    if (newBalance > limit && !onHold) {
        p.box = {QColor(0xFF, 0x80, 0x00),
                 QStringLiteral(" New Account Balance (\u00A3 ") + vb::CStr(newBalance) + QStringLiteral(") Exceeds Credit Limit (\u00A3 ") + vb::CStr(limit) + QStringLiteral(") ")};
        p.overLimit = true;
    }
    return p;
}

bool OrderButtonRight(const OrderSettings& settings, int button)
{
    if (!settings.loginRequired)
        return true;
    // Button index 0 reads position 69 of the rights string, so button 2 reads position 71; a
    // string too short to reach the position grants the right.
    const int position = 69 + button;
    if (position > settings.userRights.size())
        return true;
    return shell::RightsGrant(settings.userRights, position);
}

bool EnableOrderButtons(const OrderSettings& settings, const OrderScreen& s, int button)
{
    // Any ticket number other than 0, or any customer reference, makes the buttons usable, and
    // only then is the right looked up.
    return (s.txtBTicket != 0 || !s.txtBCustRef.isEmpty()) && OrderButtonRight(settings, button);
}

bool EnableCustomerButtons(const OrderScreen& s)
{
    return !s.txtBCustRef.isEmpty();
}

QString OrderLogPath(const OrderSettings& settings, const QDate& day)
{
    // The day's ddMMyyyy is part of the name, so each day writes to a file of its own.
    return core::AddBackslash(settings.traceFolder) + QStringLiteral("solog-") + settings.station + QLatin1Char('-') +
           day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(".txt");
}

bool WriteOrderLog(const OrderSettings& settings, const QString& message, const QDateTime& at)
{
    const QString line = at.toString(QStringLiteral("dd/MM HH:mm:ss")) + QStringLiteral(": ") + message + QLatin1Char('\n');
    return vb::WriteTextFile(OrderLogPath(settings, at.date()), line, true);
}

void TraceOrder(const OrderSettings& settings, const QString& message)
{
    if (settings.traceOn)
        WriteOrderLog(settings, message);
}

} // namespace sales
