// Orders not yet invoiced: a fixed-width listing, one line per order grouped by customer, of
// the orders of credit-account or house customers that carry no invoice number.
#pragma once

#include "core/globals.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace db {
class Database;
}

namespace reports {

struct SONotInvChoice {
    std::optional<QDate> from, to; // delivery dates (the order date for an order without one); none: open
    QString fromText, toText; // as typed, for the description line
    QString ref; // one customer's reference; "" for all
    bool house = false; // house customers instead of credit-account ones
    bool showBlank = false; // also orders without a delivery date
    // The order status names the lines show, as core::StatusLongName reads them (the form gives
    // the program's).
    QString statusNames = QString::fromLatin1(core::kOrderStatusList);
};

// The listing's column header: 95 characters.
QString SONotInvHeader();

// The block a run over the orders of company adds to the log: a rule, the description, the header and the lines, or
// "Nothing to Invoice !". yield runs every few lines so the window stays live.
QString SONotInvListing(db::Database& company, const SONotInvChoice& c, const std::function<void()>& yield = {});

} // namespace reports
