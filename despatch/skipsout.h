// The skips-out list: the orders whose skip stands on a customer's site (status Delivered or
// Collection Assigned),
// copied into the misc database's work table SOL_RPT for skipsoutlist.rpt. Each station writes
// rows of its own (column Stn; the report selects them), so two stations never mix their lists.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>

namespace despatch {

// The dialog's choices: the type text ("ALL" in any case lists every type), the number of the
// chosen type entry (0 when the text chooses none) and the least days out as typed.
struct SkipsOutChoice {
    QString typeText = QStringLiteral("ALL");
    int typesNo = 0;
    QString daysOutText = QStringLiteral("0");
};

// The days-out filter the text asks for: its leading number, none when that rounds (half to
// even) to 0 or below.
double SkipsOutMinDays(const QString& daysOutText);

// Replaces the station's SOL_RPT rows (of the place's misc database) with the skips out of its
// company that the choice selects, in ticket
// order, with their skip type's long description and the whole days from the delivery date to
// today (negative for a date ahead). An order whose delivery date is not a date is listed
// without days out, and left out when a days filter applies. Returns the rows written.
long BuildSkipsOutList(const core::ReportPlace& place, const SkipsOutChoice& choice,
                       const QDate& today = QDate::currentDate());

} // namespace despatch
