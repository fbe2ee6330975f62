// Orders paid and not paid: the orders delivered in a range, chosen by payment, each with its
// value with VAT, kept per station in the work table OrdNP of the company database (every So
// column and Stn), shown as an HTML page grouped by lorry or printed through orderpaid.rpt.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>
#include <functional>

namespace reports {

enum class PaidChoice { None, // no option chosen: paid and unpaid alike
                        Paid,
                        Unpaid,
                        Both };

struct OrdNPChoice {
    QDate from, to; // delivery dates, both included
    PaidChoice paid = PaidChoice::None;
    bool contact = true; // the parts of the details text
    bool address = true;
    bool tel = true;
};

// Replaces the station's rows of OrdNP in the place's company with its orders delivered in the
// range of that payment.
// Rows of a known skip type carry the value with VAT (SkipPr), the delivery lorry's registration
// (BTelFind), the skip type's name (BMobFind), the details (DAdr) and CustomersNo 1; every row
// has BPcFind "D" and Active 0. Returns the rows written. yield runs at every row and before the
// commit (a stop check: what it throws rolls the rows back).
long BuildOrdNPTable(const core::ReportPlace& place, const OrdNPChoice& c, const std::function<void()>& yield = {});

struct OrdNPPageChoice {
    QString fromText, toText; // as on the form
    QDate from, to;
    PaidChoice paid = PaidChoice::None;
};

// Writes the station's OrdNP rows of the place's company in ticket order as the page
// "NP_<station>.htm" (beside the Day Book's, never over it), a group wherever the lorry changes,
// with paid and outstanding totals (BrowsePage opens it). Returns the page's path, or "" when
// there are no rows. yield runs at every row and before the file is replaced.
QString WriteOrdNPHtml(const core::ReportPlace& place, const OrdNPPageChoice& c, const std::function<void()>& yield = {});

} // namespace reports
