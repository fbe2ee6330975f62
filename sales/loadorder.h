// A stored sales order put onto the order form: its So row, its customer's account figures, its
// price lines and its waste lines, in a fixed order, and the values the next save compares
// against remembered in the form's state.
#pragma once

#include "core/notice.h"
#include "sales/orderscreen.h"

#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace sales {

struct LoadResult {
    bool found = false; // the ticket has a row (the form now shows it)
    // Said to the user when not empty: the order's customer has no Customers row.
    QString message;
    // The ticket holds an order of a kind this form does not hold whole (a weighbridge entry, a
    // free-text order: refdata::OrderKindRefusal): nothing was loaded (found is false), and the
    // form tells this box and empties itself, as the free-text form does with a sales order.
    core::Notice refusal;
};

// Loads ticket soNo of company database d onto the screen, slot S of the settings priced from
// its skip type and band. The screen is emptied first (the ticket box and the last
// ticket number kept), so nothing of the order shown before stays; every stored field the form
// shows is read back, the skip serial number and the two distances included.
// The ticket box is never changed. 0, a number with no row, or one of an order of another kind
// (refusal) leaves screen and state alone.
LoadResult LoadOrder(db::Database& d, OrderSettings& settings, OrderScreen& s, OrderState& st, int32_t soNo);

// Loads ticket soNo as a copy for a new order: the order's details come onto the screen with an
// empty ticket box and the state of an order not yet stored, so the save makes a new ticket of
// the copy, charges its full value once, and never writes the order that was on the form.
LoadResult DuplicateOrder(db::Database& d, OrderSettings& settings, OrderScreen& s, OrderState& st, int32_t soNo);

} // namespace sales
