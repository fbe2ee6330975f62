// Orders not yet invoiced: a fixed-width listing, one line per order grouped by customer, of
// the orders of credit-account or house customers that carry no invoice number.
#pragma once

#include "core/globals.h"

#include <QDate>
#include <QString>
#include <QStringList>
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
// "Nothing to Invoice !".
QString SONotInvListing(db::Database& company, const SONotInvChoice& c);

// The same block a part at a time, each with how many orders the lines so far list and how many
// were found: the rule and the description first (0 of 0, before the orders are read), then the
// header with the first kSONotInvFirst lines at once (0 found: not counted yet), then
// kSONotInvPart lines more at a time (of every order found). A period's or a customer's orders,
// being few, are read once: the header and lines kSONotInvPart at a time, counted with the last.
using SONotInvPart = std::function<void(const QString& text, long listed, long orders)>;
constexpr long kSONotInvFirst = 100;
constexpr long kSONotInvPart = 1000;
void WriteSONotInvListing(db::Database& company, const SONotInvChoice& c, const SONotInvPart& each);

// The listing's reads of its orders, in turn: its first lines, the count of its orders, every
// line (for the plan tests).
QStringList SONotInvReads(const SONotInvChoice& c);

} // namespace reports
