// The kinds of order a ticket (an So row) holds, and which screen opens which. Sales Order Entry,
// Free-Text Orders and Weigh Bridge Entries each hold only their own kind whole: a screen that
// loaded and saved another kind's order would rewrite it by its own rules (its type, its lines'
// VAT, its waste lines' money). Every path that opens a ticket on one of them, or saves or clears
// over one, asks OrderKindRefusal first.
#pragma once

#include "core/notice.h"

#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace refdata {

enum class OrderForm { SalesOrders,
                       FreeText,
                       WBEntry };

// The box the form shows instead of opening (saving over, clearing) ticket; empty when the form
// holds the order, when the ticket has no row, or when its row is retired (Cleared "Y", Active
// 0: it holds no order, and any form may take it over).
// - Sales Order Entry holds "N"; a row with no type (Null or "", written before the type was
//   kept) when the form holds it whole: every price line a product code, no money on its waste lines.
// - Free-Text Orders holds every kind but "N" and "W".
// - Weigh Bridge Entries holds "W" alone.
core::Notice OrderKindRefusal(db::Database& d, OrderForm form, int32_t ticket);

// The messages, by the kind the ticket holds.
QString SalesOrderKindMessage(int32_t ticket); // "Ticket <n> is Sales Order, ..."
QString FreeTextKindMessage(int32_t ticket);
QString WBEntryKindMessage(int32_t ticket);

} // namespace refdata
