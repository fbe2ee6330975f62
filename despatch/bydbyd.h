// The drivers-by-day report: the delivery and collection jobs of a range of days with their
// time, address, skip type, lorry and driver, copied into the misc database's work table
// R_DrvDay for drvbydate.rpt. Each station writes rows of its own (column Stn; the report
// selects them), so two stations running the report at once never mix their lists.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>

namespace despatch {

// Replaces the station's R_DrvDay rows (of the place's misc database) with the jobs of the
// place's company whose job date lies from..to (both
// included): first the deliveries (every order, whatever its status now) by delivery date, then
// the collections (status above Delivered) by collection date, each in date order, then ticket
// order. An exchange is listed as such (type "E") and straight after it the collection of the
// skip it exchanges, on its day, time and lorry; that collection is not listed again on its own
// date. A job
// without a date is dated today plus 50 days, so it sorts after the dated ones. A job is listed
// whether or not its customer reference has a customer row; one whose skip type or lorry number
// has no row is not. Returns the rows written.
long BuildDrvDayTable(const core::ReportPlace& place, const QDate& from, const QDate& to,
                      const QDate& today = QDate::currentDate());

// The statement that finds the tickets an exchange collects (the exchanges not retired).
QString ExchangedTicketsSql();

// The report's range text: "From: DD/MM/YYYY to DD/MM/YYYY".
QString DrvDayCriteria(const QDate& from, const QDate& to);

// Lists the jobs from..to (BuildDrvDayTable) and runs drvbydate.rpt of the Reports folder over
// the station's rows of the place's misc database, the company row read from its company
// database: previewed, the jobs listed first on the run's worker (the window answering, Cancel
// stopping it), or printed without a prompt on the printer of that device name (any case), on
// the system's default printer when no printer has the name. False when there are no jobs to
// report (nothing is run).
bool RunDrvDayReport(const core::ReportPlace& place, const QDate& from, const QDate& to, bool preview,
                     const QString& printerName);

} // namespace despatch
