// The customer on the sales order form: a Customers row put into the customer area of the
// order (billing details, default delivery details, the account panel and the skips still out),
// and the customer on the form written back into Customers with the typed address texts kept in
// AddrHist for the drop-down lists.
//
// References and address texts reach the database as bound values, so a reference or an
// address with a quote in it is found and stored like any other.
#pragma once

#include "sales/orderscreen.h"

#include <QString>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace sales {

// Fills the customer area of the order from the current row of a Customers recordset (every
// column); the recordset is neither moved nor closed. Sets the two distances and the hold flag of the order.
// Returns the notice to show until the next one (the customer's message and the skips still
// out in d); "" leaves the notice line as it is. The distances are shown in the settings' unit.
QString LoadCustomer(db::Database& d, const OrderSettings& settings, OrderScreen& s, db::Recordset& customer);

// The part of the notice that lists the customer's orders standing at Delivered:
// "<n> Skip(s) out: <type>, <ticket> | <type>, <ticket> " (one blank at the end); "" when none.
QString SkipsOutText(db::Database& d, const QString& cuRef);

// The columns of Customers the order form's save writes from the order, by declaration: the
// billing details always, the default delivery details when the customer is added or the
// delivery tab's "Default" box is ticked. The rest of Customers, each with why the order's save
// writes it otherwise or not at all, is OrderCustomerUnboundColumns.
const core::RecordColumns<OrderScreen>& OrderCustomerBillingColumns();
const core::RecordColumns<OrderScreen>& OrderCustomerDeliveryColumns();
const std::vector<core::UnboundColumn>& OrderCustomerUnboundColumns();

// Writes the customer on the form into Customers: the row of the reference is edited, or added
// when none has it. Billing details, search copies and office notes always; the payment type on
// the form when the row is added or the user picked it (typePicked); the default delivery
// address (and the "Diff Del Adr" tick) when the row is added or the delivery tab's "Default"
// box is ticked. The house customer (settings.houseAccount) is added when
// missing but its details are never overwritten by the cash orders saved under it.
// Afterwards s.txtBCustRef holds the reference as stored. Runs inside the caller's transaction.
// An address too long for its column is refused (RefuseLongAddress). Upd is stamped only when
// the save changes the row, so a customer saved as stored stays as it was.
// shown: the screen as it stood when this customer came onto the form (an order loaded or
// saved, the customer found); with it, a customer on file takes only the details whose boxes
// now differ from it (search copies with their columns, AddrHist only for a line changed), and
// a save of what was shown writes nothing. Without it every detail is written.
void savecust(db::Database& d, const OrderSettings& settings, OrderScreen& s, bool typePicked, const OrderScreen* shown = nullptr);

// Throws core::Refused naming the address ("Delivery Address is too long: at most 255
// characters in all ! ...") when its three lines joined do not fit the column of the table they
// are about to be written to: every writer of an order's or a customer's address asks first.
void RefuseLongAddress(db::Database& d, const QString& table, const QString& column, const QString& caption,
                       const QString& line1, const QString& line2, const QString& line3);

// Adds the text to AddrHist under Ln 2 (second address line) or 3 (town) unless it is blank once
// trimmed, longer than the list keeps (100) or already there (letter case ignored). The text is kept as typed.
void AddAddrHist(db::Database& d, int ln, const QString& text);

} // namespace sales
