/*
 * Works the Skip tab's schedule and payment fields of an order screen. Keyed dates are read and
 * checked, and a chosen skip type reprices the skip hire slot, switches the schedule and sets the
 * hire period that DefaultCollectionDate uses. The payment details are written to the stored SO
 * row on their own. For a found type, cboSType_Click calls EnableScheduleFrame, which calls
 * chkSOnRoad_LostFocus, so the on-road line then follows the tick. OrderState carries the applied
 * skip type, the hire period and the loaded stamp from one call to the next. Notes go to and from
 * the clipboard as two parts joined by '^'.
 */
#include "sales/schedule.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/orderrow.h"
#include "core/savelock.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/paidstate.h"
#include "refdata/products.h"
#include "sales/indicators.h"
#include "sales/pricing.h"
#include "sales/saveso.h"
#include "vb/vb.h"

namespace sales {

std::optional<QDate> ReadKeyedDate(const QString& text)
{
    // No date comes back as an empty optional, which is what KeyedDateProblem tests.
    return DateOf(text).Value();
}

QString KeyedDateProblem(const QString& text)
{
    // A blank box is no problem. Only text that is present and fails to read as a date gets a
    // message, quoted trimmed.
    if (text.trimmed().isEmpty() || ReadKeyedDate(text))
        return QString();
    return QStringLiteral("'") + text.trimmed() + QStringLiteral("' is not a date, please enter the date as dd/mm/yyyy !");
}

void DefaultCollectionDate(const OrderSettings& settings, OrderScreen& s, const OrderState& st)
{
    // A collection date already keyed is never overwritten; the defaults below only fill a blank
    // box.
    if (!s.txtSColDt.IsBlank())
        return;
    const std::optional<QDate> delivery = s.txtSDelDt.Value();
    // Without a readable delivery date nothing can be derived, so the box stays blank.
    if (!delivery)
        return;
    // Precedence is on-road with OnRd1Day, then the hire period, then SetDelDate. For example,
    // delivery 02/03/2026 with miHirePeriod 7 and not on road gives 09/03/2026.
    if (s.chkSOnRoad && settings.onRd1Day) {
        s.txtSColDt = s.txtSDelDt;
        return;
    }
    // A hire period of 0 or less falls through to the SetDelDate choice.
    if (st.miHirePeriod > 0) {
        s.txtSColDt = delivery->addDays(st.miHirePeriod);
        return;
    }
    if (settings.setDelDate)
        s.txtSColDt = s.txtSDelDt;
}

void chkSOnRoad_LostFocus(const OrderSettings& settings, OrderScreen& s)
{
    // Line "O" follows the tick: added when ticked, removed otherwise.
    if (s.chkSOnRoad)
        AddProductLine(settings, s, QStringLiteral("O"));
    else
        RemoveProductLine(settings, s, QStringLiteral("O"));
}

void EnableScheduleFrame(const OrderSettings& settings, OrderScreen& s, bool enabled)
{
    // Switching off clears the tick first, so the call below removes line "O". Switching on leaves
    // the tick as it is.
    if (!enabled)
        s.chkSOnRoad = false;
    chkSOnRoad_LostFocus(settings, s);
}

bool EnableOnRoadPermit(const OrderScreen& s)
{
    return s.chkSOnRoad;
}

SkipTypeApplied cboSType_Click(db::Database& d, OrderSettings& settings, OrderScreen& s, OrderState& st)
{
    SkipTypeApplied r;
    TraceOrder(settings, QStringLiteral("cboSType_Click(): changed to: ") + s.cboSType);
    // Compared upper-cased with the type last applied, so retyping the same type in another case
    // returns early with applied false.
    const QString type = s.cboSType.toUpper();
    if (type == st.msSkipType.toUpper())
        return r;
    r.applied = true;
    // A name with no Types row gives SkipType::NotFound, and the slot is still repriced from it
    // before the typesNo test.
    const refdata::SkipType t = refdata::FindSkipType(d, refdata::GetTypeNo(d, s.cboSType)).value_or(refdata::SkipType::NotFound());
    settings.products[size_t(refdata::kSkipHireSlot)] = refdata::SkipHireSlot(t, s.cboPrBand, settings.vatRates);
    if (t.typesNo > 0) {
        r.found = true;
        // The schedule is on when DelCol is contained in "Y1", for example "Y" or "1".
        r.scheduleEnabled = QStringLiteral("Y1").contains(t.delCol);
        EnableScheduleFrame(settings, s, r.scheduleEnabled);
        // A nominal code already on screen is kept.
        if (s.lblPNomCode.isEmpty())
            s.lblPNomCode = t.acNomCode;
        AddProductLine(settings, s, QStringLiteral("S"));
        const int16_t days = core::SettingInt16(t.hirePrd);
        // A type whose hire period reads as 0 takes the default hire period from the settings.
        st.miHirePeriod = days != 0 ? days : settings.defHirePer;
    }
    // Runs for an unknown type too, using whatever hire period st already held.
    DefaultCollectionDate(settings, s, st);
    // Recorded last, so the next click with this same type returns early.
    st.msSkipType = type;
    return r;
}

void cmdPU_Click(OrderScreen& s, const QDate& today)
{
    // A count with no value counts as 0, so the first request makes it 1.
    s.txtReq = s.txtReq.ValueOr(0) + 1;
    if (s.txtSColDt.IsBlank()) {
        s.txtSColDt = today;
        return;
    }
    const std::optional<QDate> when = s.txtSColDt.Value();
    // Only a future date is pulled back to today; today, a past date or text that is no date
    // stays.
    if (when && *when > today)
        s.txtSColDt = today;
}

bool cmdUpdPymt_Click(db::Database& d, const OrderSettings& settings, OrderScreen& s, OrderState& st)
{
    const int32_t ticket = s.txtBTicket;
    // Without a ticket number above 0 there is no stored order, so nothing is written.
    if (ticket < 1)
        return false;
    Pence paid = AmountPence(s.txtPPaidAmount);
    const Pence total = AmountPence(s.txtGTotal);
    // Worked in pence and capped at the total, with the box showing the cap. For example, 12000p
    // paid against a 10500p total stores 105.00.
    if (paid > total) {
        paid = total;
        s.txtPPaidAmount = PenceAmount(total);
    }
    bool saved = false;
    QString stamp;
    {
        // The lock and transaction live only for this block, which ends before the customer
        // balance is read below.
        core::SystemLockScope lock(d, settings.station);
        db::Transaction tx(d);
        auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo = ? ORDER BY SoNo"),
                                  {vb::Variant(ticket)});
        if (!rs->Eof()) {
            // Only over the order as it was loaded; the balance moves from what is stored.
            RefuseAnotherTicket(d, st, ticket);
            // A new order has no loaded stamp, so only a loaded order is compared with the stamp
            // now stored.
            if (!st.mbNewOrder)
                core::RefuseIfChanged(st.msLoadedStamp, core::OrderStamp(d, ticket), QStringLiteral("Ticket %1").arg(ticket));
            // Read before the edit so FollowOrderBalance can move the customer balance by the
            // change in what the order owes.
            const refdata::OrderOwing before = refdata::StoredOrderOwing(d, ticket);
            rs->Edit();
            (*rs)["Updated"].SetValue(vb::Variant::fromDateTime(QDateTime::currentDateTime()));
            (*rs)["PmtTypesNo"].SetValue(vb::Variant(s.cboPType.isEmpty() ? 0 : refdata::GetPmtTypeNo(d, s.cboPType)));
            (*rs)["Paid"].SetValue(vb::Variant(s.chkPPaid));
            (*rs)["PaidDate"].SetValue(vb::Variant(core::BoxText(s.txtPPaidDt, kDateBox)));
            (*rs)["PaidAmt"].SetValue(vb::Variant(double(paid) / 100.0));
            (*rs)["PmtStatus"].SetValue(vb::Variant(int16_t(core::StatusIndexConv(s.cboPmtStatus, false))));
            rs->Update();
            // When a settled state comes back, the screen takes its status and Paid tick; status 0
            // shows as no selection (-1).
            if (const auto agreed = refdata::SettlePaidState(d, ticket)) {
                s.cboPmtStatus = agreed->status == 0 ? -1 : core::StatusIndexConv(agreed->status, true);
                s.chkPPaid = agreed->paid;
            }
            refdata::FollowOrderBalance(d, ticket, before);
            // Read after the writes and inside the transaction, so the next save compares against
            // this save's own stamp.
            stamp = core::OrderStamp(d, ticket);
            tx.Commit();
            saved = true;
        }
    }
    // The screen and state change only after a commit.
    if (saved) {
        // Kept in pounds, like the PaidAmt column, so the order's next save does not count this
        // payment again.
        st.mLoadedPaidAmt = double(paid) / 100.0;
        if (!st.mbNewOrder)
            st.msLoadedStamp = stamp;
        s.lblPBalance = vb::CStr(refdata::GetCustBal(d, s.txtBCustRef));
    }
    return saved;
}

QString NotesClipboardText(const OrderScreen& s)
{
    // For example, ticket notes "Gate code" and office notes "Call first" give "Gate code^Call
    // first".
    return s.txtBNotes + QLatin1Char('^') + s.txtCNotes;
}

QString PasteNotes(OrderScreen& s, const QString& clipboard)
{
    // Only text holding '^' is taken as copied notes; anything else returns "" and changes
    // nothing.
    if (!clipboard.contains(QLatin1Char('^')))
        return QString();
    // Parts after the second are ignored, and a missing part reads as empty.
    const QStringList parts = clipboard.split(QLatin1Char('^'));
    auto joined = [](const QString& box, const QString& part) {
        if (part.isEmpty())
            return box;
        return box.isEmpty() ? part : box + QLatin1Char('\n') + part;
    };
    const QString ticket = joined(s.txtBNotes, parts.value(0));
    const QString office = joined(s.txtCNotes, parts.value(1));
    // Both lengths are checked before either box is written, so a paste changes both boxes or
    // neither.
    if (ticket.size() > kTicketNotesMax)
        return QStringLiteral("The ticket notes would be longer than 225 characters, nothing was pasted !");
    if (office.size() > kOfficeNotesMax)
        return QStringLiteral("The office notes would be longer than 255 characters, nothing was pasted !");
    s.txtBNotes = ticket;
    s.txtCNotes = office;
    return QString();
}

} // namespace sales
