// Recreating an invoice: the orders that carry its number are detached, its lines deleted, and
// the house or the account run is made again over a period onto the same number, its header
// rewritten in place. A real run is one transaction under the system save lock, so a failure
// leaves the invoice as it was; the amounts paid on its lines are carried to the new lines of
// the same orders. A dummy run writes nothing and reports what a real run would do.
#pragma once

#include "invoicing/generate.h"

#include <optional>

namespace invoicing {

// The invoice as the recreate form shows it once loaded.
struct LoadedInvoice {
    QString acRef;
    QString invoiceDate; // as stored
    QString name; // the customer's name
};

// The invoice of number with its customer; nothing when either is missing.
std::optional<LoadedInvoice> FindInvoiceToRebuild(db::Database& d, int32_t number);

struct RebuildParams {
    int32_t number = 0;
    QString from; // the period as typed
    QString to;
    QString invoiceDate; // as typed; today when empty
    QString customer; // the house account reference runs the house invoice, any other the account one
    bool dummy = false;
    double now = 0; // 0 takes the clock
    LoadedInvoice loaded; // for the log heading
};

// Throws RunRefused, before anything is written, for a missing period, customer or invoice, for
// text that is not a date, for an invoice of weighbridge tickets, and when a payment would be lost; db::DbError rolls everything back.
RunResult RebuildInvoice(const RunPlace& place, const RebuildParams& params, const Progress& progress = {});

} // namespace invoicing
