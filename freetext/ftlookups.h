// The look-ups of the free-text order form: the billing customer found from the first filled
// search field, the customer's last order duplicated, one of the customer's orders picked, the
// exchanged ticket picked or checked, an order opened by its ticket number and the postcode's map
// reference and distance. Each fills the order through the loads of ftorder.h; the pickers are
// the customer and order pickers the sales order form uses. Each works in the company database
// it is given; the form gives the program's. Typed texts reach SQL as bound values, so a quote
// in a search is searched for like any other character.
#pragma once

#include "freetext/ftorder.h"

#include <QString>
#include <cstdint>

namespace freetext {

inline const QString kNotFound = QStringLiteral("Not Found !");

struct FindResult {
    bool searched = false; // a search field was filled
    bool found = false; // a customer was found (the reference box is then locked)
    bool formCleared = false; // no hit while an earlier search's picker rows were open
    QString notice; // "Not Found !" or the customer's skips-out notice ("" for none)
};
// Find: the first filled box of reference, contact, company, postcode (blanks removed), address,
// telephone and mobile (digits alone); customers whose column starts with it. One hit is loaded;
// several go to the customer picker and the one chosen is loaded.
FindResult FindFreeTextCustomer(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st);

enum class Duplicate { NotFound,
                       Gone,
                       Duplicated };
// The customer's last order copied onto an emptied form as a new order: no ticket number, not
// paid, not invoiced; the order that was on the form is left as stored. copied gets the ticket
// copied.
Duplicate DuplicateLastOrder(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st,
                             int32_t* copied = nullptr);

// The order picker over the customer's orders: the ticket picked (and gPickedSkipText), 0 when
// none was, -1 when the reference is no customer's in d (nothing shown). The picker is a form
// over the program's company.
int32_t PickCustomerOrder(db::Database& d, const QString& cuRef);

struct ExchangeResult {
    bool checked = false; // the exchange box held a ticket to check
    bool found = false;
    QString notice2; // "Exchange Delivery Address Different !" or ""
};
// The order whose skip this one exchanges, by the exchange box: its skip type into txtBSkip; a
// delivery postcode other than this form's is noticed. The box is read as the save stores it
// (sales::ExchangeTicketOf: "1,234" is ticket 1234); a box that names no ticket finds nothing.
ExchangeResult CheckExchangeTicket(db::Database& d, FreeTextScreen& s);

enum class TicketEntry { Unchanged,
                         OtherKind,
                         Loaded };
// What a ticket number holds, as EnterTicket takes it: no order (Unchanged), an order of another
// form's kind (OtherKind) or a free-text order (Loaded). Changes nothing.
TicketEntry TicketHolds(db::Database& d, int32_t ticket);
// The ticket box's order loaded with its ticket number; an order of another form's kind (a
// skip-hire order, a weighbridge entry) is refused (the form tells refdata::OrderKindRefusal)
// and the form emptied; no row changes nothing.
TicketEntry EnterTicket(db::Database& d, const FreeTextSettings& settings, FreeTextScreen& s, FreeTextState& st);

// The postcode box left: upper-cased, and unless it is the one looked up last, its map
// reference in the settings' map, and its distance (0 for an empty or unknown postcode) shown in
// the settings' unit. True when it was looked up.
bool LookUpPostcode(FreeTextScreen& s, const FreeTextSettings& settings);

} // namespace freetext
