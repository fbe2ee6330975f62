// Saving the order on the form: the customer, the So row (new, taking over a cleared ticket, or
// the existing one), its price lines, the customer's balance, the skip stock moves a change of
// status calls for, the customer's last order and the waste lines, in that order, under the
// system save lock and in one transaction, so a save that fails part way writes nothing and
// leaves the lock free. Retiring a ticket for reuse.
#pragma once

#include "sales/orderscreen.h"

#include <QString>
#include <cstdint>

namespace db {
class Database;
class Recordset;
}

namespace sales {

struct SaveOutcome {
    int32_t ticket = 0; // the ticket saved (also in the screen's ticket box)
    QString notice; // "Saved!", for 10 seconds
    QString statusPanel; // panel 3 of the main window's status bar: "SO: <ticket>"
    QString told; // a message box's text after the save, "" for none: the order was stored under
                  // a ticket other than the one the box held
};

// Saves the order on screen into company database d. On success the screen holds the saved ticket number (and the
// dates a save fills in) and the state describes the stored row, so saving again changes the
// balance and the skip stock only by what changed since. A failure (a refused value, a full
// disk) throws with nothing written, the lock released and screen and state as they were; an
// exchange box that names no ticket is refused so (core::Refused, NotAWholeExchangeTicket).
SaveOutcome SaveSO(db::Database& d, const OrderSettings& settings, OrderScreen& s, OrderState& st);

// Copies the order on screen into the current row of an open So recordset being added or
// edited (not stored), and adds a PrevAddr row for the order's first address line when the
// customer has none with that line. Puts today into an empty delivery date box, and into an
// empty collection date box when the status is Collection Assigned or Collected.
void gatherso(db::Database& d, OrderScreen& s, db::Recordset& rs);

// The VAT code and rate a price line is stored with, by its code: its product's (the skip-hire
// line's that of the order's skip type, when the type is on file), none for a code that is no
// product.
struct LineVATCode {
    QString code;
    double rate = 0;
};
LineVATCode StoredLineVATCode(db::Database& d, const OrderSettings& settings, const OrderScreen& s, const QString& lineCode);
// Each line in use gets the VAT of its net at the rate it is stored with, and the order totals
// follow: a stored line's VAT always agrees with its code, rate and net, whatever was typed.
void AgreeLineVAT(db::Database& d, const OrderSettings& settings, OrderScreen& s);

// Stores the price lines of the ticket in the ticket box: one row per filled line, existing
// rows reused first, the rest deleted; each line's VAT code and rate by StoredLineVATCode, its
// VAT that of its net at that rate.
void SaveSOItems(db::Database& d, const OrderSettings& settings, const OrderScreen& s);
// Replaces the waste lines of the ticket in the ticket box.
void SaveWasteLines(db::Database& d, const OrderScreen& s);

// Retires the ticket in the ticket box for reuse: what the order booked is given back (its
// total less the amount paid off the customer's balance; its skip into the yard when the skip
// is out), the form emptied but for the ticket number, and the emptied form gathered into the
// row with Cleared "Y" and Active 0, all in one transaction. False, with nothing written and
// the screen unchanged, when the ticket has no row, or (with *refusal saying why) when it is
// already retired or is on an invoice, which bills the order as it stands.
bool ClearTicket(db::Database& d, const OrderSettings& settings, OrderScreen& s, OrderState& st, QString* refusal = nullptr);

// Whether the current row of an So recordset is a retired ticket (Cleared "Y", Active 0).
bool IsRetired(db::Recordset& rs);
// Refuses (core::Refused, nothing written) the save of a stored order on screen whose ticket box
// names another ticket: another order is never written over, and no new one is made unasked.
void RefuseAnotherTicket(db::Database& d, const OrderState& st, int32_t asked);

} // namespace sales
