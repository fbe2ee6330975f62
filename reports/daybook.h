// The Day Book: the deliveries and collections of a range of days, each with the order's value,
// the lorry, the skip type and a details text, kept per station in the work table DayBook of
// the company database (every So column, DBLink and Stn), shown as an HTML page grouped by
// lorry or printed through daybook.rpt.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>
#include <functional>

namespace reports {

struct DayBookChoice {
    QDate from, to; // both included
    QString skip; // a skip type's short name; "" for all
    QString lorry; // a lorry registration; "" for all
    bool contact = true; // the parts of the details text
    bool billingAddress = true;
    bool address = true;
    bool tel = true;
};

// The columns of an order the details text is made from.
struct OrderParties {
    QString dName, dContact, bName, bContact, bAdr, bPc, dAdr, dPc, dTel, dMob;
};

// The details text of a Day Book row for the chosen parts.
QString DayBookDetails(const OrderParties& o, const DayBookChoice& c);

// Replaces the station's rows of DayBook in the place's company: a "D" row for each order
// delivered in the range and a "C" row (DDate holding the collection date) for each order
// collected in it, of the chosen skip type and lorry (deliveries by DLorry, collections by CLorry). Rows of a known skip type,
// and of an order without a skip (a free-text sale), carry the order's value with VAT (SkipPr),
// the lorry's registration (BTelFind), the skip type's name (BMobFind) and the details (DAdr).
// Returns the rows written.
long BuildDayBookTable(const core::ReportPlace& place, const DayBookChoice& c);

struct DayBookPageChoice {
    QString fromText, toText; // as typed on the form
    QDate from, to;
    QString skip, lorry; // the form's boxes, shown in the titles
    bool itemNo = true; // the "No" column
    bool notes = true; // the notes rows
};

// Writes the station's Day Book rows of the place's company as the page "DB_<station>.htm",
// grouped by lorry with group and grand totals (BrowsePage opens it). Returns the page's path,
// or "" when there are no rows. yield runs after every kDayBookPageRows rows made and before the
// file is replaced (a stop check).
constexpr int kDayBookPageRows = 1000;
QString WriteDayBookHtml(const core::ReportPlace& place, const DayBookPageChoice& c, const std::function<void()>& yield = {});

} // namespace reports
