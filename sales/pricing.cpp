/*
 * Prices the order in whole pence. Amounts from boxes and product slots are rounded to the penny
 * once, lines and totals are summed as integers, and the results go back on the boxes as pounds.
 * Changing a line's code (cboPCd_Change, also reached through AddProductLine and
 * RemoveProductLine) or leaving its net (txtPNet_LostFocus) reprices that line, then
 * CalcOrderTotals rebuilds the three totals and the skip information line. CheckPaidAmount sets
 * the payment status and Paid tick from the paid amount against the grand total; chkPPaid_Click
 * ends with it, and cboPType_Click reaches it only when the tick changes.
 */
#include "sales/pricing.h"

#include "core/dates.h"
#include "core/globals.h"
#include "refdata/paidstate.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/indicators.h"
#include "vb/vb.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace sales {

Pence ToPence(double pounds)
{
    // A NaN or infinite amount counts as no money, so the integer cast below never sees it.
    if (!std::isfinite(pounds))
        return 0;
    // Rounds in pounds to two places, then rounds the scaled value to a whole number, so the cast
    // never drops a fraction of a penny.
    return Pence(vb::Round(vb::Round(pounds, 2) * 100.0, 0));
}

QString PenceCurrency(Pence p)
{
    return vb::Format(double(p) / 100.0, QStringLiteral("Currency"));
}

Pence AmountPence(const core::NumberBox& amount)
{
    return ToPence(amount.ValueOr(0));
}

core::NumberBox PenceAmount(Pence p)
{
    return core::NumberBox(double(p) / 100.0);
}

Pence ReadPence(const QString& text)
{
    return ToPence(core::ValMoney(text));
}

std::optional<Pence> ParseMoney(const QString& text)
{
    // Group 1 is the minus, group 2 the pounds (comma groups of exactly three, or plain digits),
    // group 3 up to two decimals. "1,20.00" fails because its comma group has two digits.
    static const QRegularExpression re(QStringLiteral(R"(^\s*\x{00A3}?\s*(-)?\s*(\d{1,3}(?:,\d{3})+|\d*)(?:\.(\d{0,2}))?\s*$)"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Pence(0);
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    QString whole = m.captured(2);
    const QString frac = m.captured(3);
    // A lone "£" or "." matches with both parts empty, and it is refused.
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    whole.remove(QLatin1Char(','));
    // More than 12 pound digits are refused, which keeps whole * 100 within int64.
    if (whole.size() > 12)
        return std::nullopt;
    Pence p = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // One decimal is tenths: ".5" gives 50 pence and ".05" gives 5.
    if (!frac.isEmpty())
        p += frac.size() == 1 ? frac.toInt() * 10 : frac.toInt();
    // "£ -1,234.5" reads as 1234 * 100 + 50 = 123450 and is returned as -123450.
    return m.captured(1).isEmpty() ? p : -p;
}

QString PriceLineInputProblem(const QString& text)
{
    const auto p = ParseMoney(text);
    if (!p)
        return QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not an amount, please enter pounds and pence such as 1200.00 !");
    if (*p < 0)
        return QStringLiteral("A price line cannot be below 0.00 !");
    return QString();
}

QString PaidAmountInputProblem(const QString& text)
{
    if (!ParseMoney(text))
        return QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not an amount, please enter pounds and pence such as 1200.00 !");
    return QString();
}

void cboPCd_Change(const OrderSettings& settings, OrderScreen& s, int index)
{
    if (index < 0 || index >= kPriceLines)
        return;
    PriceLine& line = s.priceLines[size_t(index)];
    // Upper-cased in place so the box shows the code as stored; LineCode also trims it for the
    // slot lookup.
    line.code = line.code.toUpper();
    const int slot = refdata::ProductSlotOf(LineCode(line));
    // A code with no product slot, or no code, keeps its text but loses its description and
    // amounts.
    if (slot < 0) {
        line = PriceLine{line.code, QString(), {}, {}, {}};
    } else {
        const refdata::ProductSlot& product = settings.products[size_t(slot)];
        // Net and extra are rounded separately and then added: 100.004 and 20.004 give 10000 +
        // 2000 = 12000 pence.
        const Pence net = ToPence(product.net) + ToPence(product.extra);
        const Pence vat = ToPence(product.vat);
        line.desc = product.desc;
        line.net = PenceAmount(net);
        line.vat = PenceAmount(vat);
        line.total = PenceAmount(net + vat);
    }
    TraceOrder(settings, QStringLiteral("cboPCd_Change(): Index - ") + QString::number(index) + QStringLiteral(", changed to: ") + line.code);
    CalcOrderTotals(settings, s);
}

void AddProductLine(const OrderSettings& settings, OrderScreen& s, const QString& code)
{
    for (int i = 0; i < kPriceLines; ++i) {
        const QString held = LineCode(s.priceLines[size_t(i)]);
        // A line already holding the code is reused, so adding it twice does not duplicate it; if
        // all four lines hold other codes, nothing changes.
        if (held.isEmpty() || held == code) {
            s.priceLines[size_t(i)].code = code;
            cboPCd_Change(settings, s, i);
            return;
        }
    }
}

void RemoveProductLine(const OrderSettings& settings, OrderScreen& s, const QString& code)
{
    for (int i = 0; i < kPriceLines; ++i) {
        if (LineCode(s.priceLines[size_t(i)]) == code) {
            // With the code cleared, cboPCd_Change empties the line's description and amounts.
            s.priceLines[size_t(i)].code.clear();
            cboPCd_Change(settings, s, i);
            return;
        }
    }
}

void CalcOrderTotals(const OrderSettings& settings, OrderScreen& s)
{
    Pence netTotal = 0, vatTotal = 0, grand = 0;
    for (PriceLine& line : s.priceLines) {
        const Pence net = AmountPence(line.net);
        const Pence vat = AmountPence(line.vat);
        const Pence sum = net + vat;
        // A line whose net plus VAT is 0 or below is left out of all three totals, and its total
        // box is emptied. For example, net 50.00 with VAT -60.00.
        if (sum > 0) {
            netTotal += net;
            vatTotal += vat;
            grand += sum;
            line.total = PenceAmount(sum);
        } else {
            line.total = {};
        }
    }
    s.txtPNTot = PenceAmount(netTotal);
    s.txtPVTot = PenceAmount(vatTotal);
    s.txtGTotal = PenceAmount(grand);

    // Compares the skip hire slot's full price with the grand total. When they differ the grand
    // total follows in brackets, e.g. "... Cost: £120.00 [£150.00]".
    const refdata::ProductSlot& k = settings.products[size_t(refdata::kSkipHireSlot)];
    const Pence skip = ToPence(k.net) + ToPence(k.extra) + ToPence(k.vat);
    s.lblSSkipInfo = k.desc + QStringLiteral(" Cost: ") + PenceCurrency(skip);
    if (skip != grand)
        s.lblSSkipInfo += QStringLiteral(" [") + PenceCurrency(grand) + QStringLiteral("]");
}

void ReformatAmount(core::NumberBox& box)
{
    // An empty box stays empty rather than becoming 0.00.
    if (!box.IsEmpty())
        box = PenceAmount(AmountPence(box));
}

void txtPNet_LostFocus(const OrderSettings& settings, OrderScreen& s, int index)
{
    if (index < 0 || index >= kPriceLines)
        return;
    PriceLine& line = s.priceLines[size_t(index)];
    ReformatAmount(line.net);
    const Pence net = AmountPence(line.net);
    const int slot = refdata::ProductSlotOf(LineCode(line));
    // VAT is worked from the edited net at the slot's rate; a line with no known product gets
    // none.
    const Pence vat = slot >= 0 ? refdata::LineVATPence(net, settings.vatRates.Of(settings.products[size_t(slot)].vatCd)) : 0;
    line.vat = PenceAmount(vat);
    line.total = PenceAmount(net + vat);
    CalcOrderTotals(settings, s);
}

PaidAmountCheck CheckPaidAmount(OrderScreen& s)
{
    PaidAmountCheck r;
    const Pence total = AmountPence(s.txtGTotal);
    Pence paid = AmountPence(s.txtPPaidAmount);
    if (paid > total) {
        r.overpaid = true;
        r.message = QStringLiteral("Paid amount (") + vb::CStr(double(paid) / 100.0) + QStringLiteral(") is greater than Order Value (") + vb::CStr(double(total) / 100.0) + QStringLiteral(") !");
        paid = total;
        s.txtPPaidAmount = PenceAmount(total);
    }
    // 25 is paid in full, 15 part paid, 5 nothing paid; a total of 0 with nothing paid gives 25.
    const int status = paid == total ? 25 : paid > 0 ? 15
                                                     : 5;
    // The Paid tick says what the status says.
    const refdata::PaidState agreed = refdata::AgreedPaidState(total, paid, status, s.chkPPaid);
    s.cboPmtStatus = core::StatusIndexConv(agreed.status, true);
    s.chkPPaid = agreed.paid;
    return r;
}

PaidTickResult chkPPaid_Click(OrderScreen& s, const QDate& today)
{
    if (s.chkPPaid) {
        // Ticked is paid in full: an amount short of the order value becomes the value.
        if (AmountPence(s.txtPPaidAmount) < AmountPence(s.txtGTotal) || AmountPence(s.txtPPaidAmount) == 0)
            s.txtPPaidAmount = s.txtGTotal;
        if (s.txtPPaidDt.IsEmpty())
            s.txtPPaidDt = today;
    } else {
        s.txtPPaidAmount = {};
        s.txtPPaidDt = {};
    }
    PaidTickResult r;
    // Worked out before the check, so an overpaid amount that CheckPaidAmount then lowers still
    // counts as differing.
    r.differs = AmountPence(s.txtPPaidAmount) != AmountPence(s.txtGTotal);
    r.check = CheckPaidAmount(s);
    return r;
}

std::optional<PaidTickResult> cboPType_Click(const OrderSettings& settings, OrderScreen& s, const QDate& today)
{
    // The comparison ignores case; every other payment type ticks Paid.
    const bool paid = !(s.cboPType.toUpper() == QLatin1String("ON ACCOUNT") && settings.markAsPaid);
    std::optional<PaidTickResult> r;
    // An unchanged tick leaves the amounts and status alone and returns nothing.
    if (paid != s.chkPPaid) {
        s.chkPPaid = paid;
        r = chkPPaid_Click(s, today);
    }
    TraceOrder(settings, QStringLiteral("cboPType_Click(): payment type changed to: ") + s.cboPType);
    return r;
}

} // namespace sales
