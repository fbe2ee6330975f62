/*
 * Lookups behind the free-text order form's boxes: finding a customer, copying the customer's last
 * order, picking a previous order, checking an exchange ticket, loading a typed ticket and placing
 * a postcode. Each works on a FreeTextScreen of box texts and, where it must remember across
 * calls, a FreeTextState, reads through the given database and returns a small result for the
 * caller to act on. Several clear the form with ClearFreeTextSection before loading, so nothing of
 * the previous order carries over.
 */
#include "freetext/ftlookups.h"

#include "core/dates.h"
#include "core/globals.h"
#include "customers/custdata.h"
#include "customers/frmFind.h"
#include "customers/mapref.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/orderkind.h"
#include "sales/frmSO.h"
#include "sales/orderscreen.h"
#include "ui/ui.h"
#include "vb/vb.h"

using namespace core;

namespace freetext {

namespace {

std::unique_ptr<db::Recordset> openOrder(db::Database& d, int32_t ticket)
{
    return d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {vb::Variant(ticket)});
}

} // namespace

FindResult FindFreeTextCustomer(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st)
{
    FindResult r;
    // The free-text form has no e-mail box: the last search field stays empty.
    const auto search = customers::CustomerSearch({s.txtBCustRef, s.txtBContactName, s.txtBCompany, s.txtBPostCode,
                                                   s.txtBAddress1, s.txtBTelephone, s.txtBMobile, QString()});
    // No search is made when CustomerSearch returns nullopt; the result then has searched false.
    if (!search)
        return r;
    r.searched = true;
    auto rs = customers::OpenSearch(d, *search);
    if (rs->Eof()) {
        r.notice = kNotFound;
        // After a multi-match the form may hold a picked customer; a later search with no match
        // clears it.
        if (st.foundSeveral) {
            ClearFreeTextSection(settings, s, st, QStringLiteral("ALL"), false);
            st.foundSeveral = false;
            r.formCleared = true;
        }
        return r;
    }
    r.found = true;
    // One match loads at once. Otherwise a second search recordset is opened for the pick list; a
    // cancelled pick leaves found true with no notice, the form as it was and foundSeveral still
    // set.
    if (rs->RecordCount() == 1) {
        r.notice = LoadFreeTextCustomer(d, s, *rs, settings.distance);
        st.newCustomer = false;
        st.foundSeveral = false;
        return r;
    }
    st.foundSeveral = true;
    auto found = customers::OpenSearch(d, *search);
    if (customers::PickFindResult(*found, search->header)) {
        r.notice = LoadFreeTextCustomer(d, s, *found, settings.distance);
        st.newCustomer = false;
    }
    return r;
}

Duplicate DuplicateLastOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st,
                             int32_t* copied)
{
    const auto customer = d.Row(QStringLiteral("SELECT CuRef, LastSO FROM Customers WHERE CuRef = ?"), {vb::Variant(s.txtBCustRef)});
    // Val then CLng: a missing customer, or a blank or non-numeric LastSO, reads as 0 and gives
    // NotFound.
    const int32_t last = customer ? int32_t(vb::CLng(vb::Val((*customer)["LastSO"].toString()))) : 0;
    if (last <= 0)
        return Duplicate::NotFound;
    auto so = openOrder(d, last);
    if (so->Eof())
        return Duplicate::Gone;
    // copied may be null; it is written only once the order is known to exist.
    if (copied)
        *copied = last;
    // The copy is a new order: it starts from an empty form, so saving it makes a ticket of its
    // own and never writes the order that was on the form; nothing of it is paid or invoiced yet.
    ClearFreeTextSection(settings, s, st, QStringLiteral("ALL"), false);
    LoadFreeTextOrder(d, s, st, *so, false, settings.distance);
    SetFreeTextPaid(s, false);
    s.lblPInvNo.clear();
    s.lblPInvDate.clear();
    st.storedStamp.clear();
    st.newOrder = true;
    return Duplicate::Duplicated;
}

int32_t PickCustomerOrder(db::Database& d, const QString& cuRef)
{
    // -1 when the reference names no customer, so the picker never opens for an unknown one.
    if (refdata::GetCustomerNo(d, cuRef) <= 0)
        return -1;
    // The picked skip text is emptied first, so a value left from an earlier pick is not taken for
    // this one.
    sales::gPickedSkipText.clear();
    return sales::PickPreviousOrder(cuRef, 0);
}

ExchangeResult CheckExchangeTicket(db::Database& d, FreeTextScreen& s)
{
    ExchangeResult r;
    // A blank exchange box leaves checked false; a text that is no ticket, or a ticket with no
    // order, gives checked true and found false.
    if (s.txtBExchSO.isEmpty())
        return r;
    r.checked = true;
    // Read as the save stores it: "1,234" is ticket 1234, "1,2" none.
    const int32_t ticket = sales::ExchangeTicketOf(s.txtBExchSO).value_or(0);
    if (ticket <= 0)
        return r;
    auto so = openOrder(d, ticket);
    if (so->Eof())
        return r;
    r.found = true;
    s.txtBSkip = refdata::GetTypeDesc(d, int32_t((*so)["TypesNo"].toLong()));
    const vb::Variant dpc = (*so)["DPc"].Value();
    // Exact: a postcode typed in other letters is another text on the notes.
    if (!dpc.isNull() && dpc.toString() != s.txtBPostCode)
        r.notice2 = QStringLiteral("Exchange Delivery Address Different !");
    return r;
}

TicketEntry TicketHolds(db::Database& d, int32_t ticket)
{
    if (!d.Row(QStringLiteral("SELECT SoNo FROM SO WHERE SoNo = ?"), {vb::Variant(ticket)}))
        return TicketEntry::Unchanged;
    // A nonempty refusal list means the ticket belongs to another kind of order form.
    if (!refdata::OrderKindRefusal(d, refdata::OrderForm::FreeText, ticket).empty())
        return TicketEntry::OtherKind;
    return TicketEntry::Loaded;
}

TicketEntry EnterTicket(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st)
{
    const int32_t n = sales::TicketNumberOf(s.txtBTicket);
    const TicketEntry held = TicketHolds(d, n);
    // Another kind's ticket clears the form; a number with no order leaves the form as it was.
    if (held == TicketEntry::OtherKind)
        ClearFreeTextSection(settings, s, st, QStringLiteral("ALL"), false);
    if (held != TicketEntry::Loaded)
        return held;
    auto so = openOrder(d, n);
    if (so->Eof())
        return TicketEntry::Unchanged; // gone since
    LoadFreeTextOrder(d, s, st, *so, true, settings.distance);
    st.newCustomer = false;
    st.newOrder = false;
    return TicketEntry::Loaded;
}

bool LookUpPostcode(FreeTextScreen& s, const FreeTextSettings& settings)
{
    s.txtBPostCode = s.txtBPostCode.toUpper();
    // Uppercasing first makes "ab1 2cd" and "AB1 2CD" the same; a postcode equal to the last one
    // looked up returns false and changes nothing.
    if (s.txtBPostCode == s.lblBPostCodeDisp)
        return false;
    // Recorded before the lookup, so the same postcode is not looked up again even when it cannot
    // be placed.
    s.lblBPostCodeDisp = s.txtBPostCode;
    // A postcode MapReference cannot place has no distance.
    const customers::MapPlace place = customers::MapReference(settings.map, s.txtBPostCode);
    s.txtBAtoZ = place.reference;
    s.bDist = place.distance;
    s.lblBSlDist = DistanceText(s.bDist, settings.distance);
    return true;
}

} // namespace freetext
