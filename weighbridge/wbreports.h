// The weighbridge reports' work: the tickets of a period copied into a report work table of the
// misc database, the tipping summary worked out from them, the Environment Agency's workbook
// filled from the waste return's copy, and the report files run over them.
//
// Work tables (cv_misc.mdb): R_Tipp (tipping report) and R_EAWR (waste return) hold a copy of
// every Tipping column, TipSum the summary; each row carries the station (Stn) that ran the
// report. A run replaces only its own station's rows, so two stations running a report at once
// each get their own; the report files select the rows of the station set in their STATION
// formula. A work table missing, or left in another shape by an older version, is made afresh.
#pragma once

#include "core/reports.h"

#include <QString>
#include <optional>

namespace db {
class Database;
}

namespace weighbridge {

using core::ReportPlace;

enum class TicketDirection { In, Out, Both };

// The tickets a report lists: dates (dd/mm/yyyy, "" for no limit) and direction; partner
// ("" for all) narrows In or Out to one PartnerRef; location ("" for all) narrows any direction
// to the tickets of one Location.
struct TicketSelection {
    QString from;
    QString to;
    TicketDirection direction = TicketDirection::Both;
    QString partner;
    QString location;
};

// The printer entry of the waste return's list that prints nothing.
inline const QString kDoNotPrint = QStringLiteral("Do Not Print Report");

// The message for a date box holding text that is not a date ("" when it is empty or a date).
QString DateProblem(const QString& label, const QString& text);

// Replaces the station's rows of work table R_Tipp or R_EAWR with the selected tickets, in one
// transaction. Returns the number of tickets copied.
int CopyTicketsForReport(const ReportPlace& place, const QString& table, const TicketSelection& selection);

// Replaces the station's rows of TipSum with the tickets from..to (both dates required, both
// inclusive), one row per date, direction, partner, waste code and units: the loads, their nett
// weight and charges summed. Returns the number of rows written.
int CopyTipSum(const ReportPlace& place, const QString& from, const QString& to);

// The waste return's workbook: a copy of templatePath at newPath whose sheet "Consignment"
// holds the station's R_EAWR rows from row 7 down (by date, then ticket), bordered thinly from
// column B to L (the vehicle registration), the dates as date cells shown dd/mm/yyyy. Faults the user can mend (no template, the file there without overwrite, a
// copy that failed, no sheet "Consignment") are Refused and nothing more is written.
void WriteEAWRWorkbook(const ReportPlace& place, const QString& templatePath, const QString& newPath, bool overwrite);

// Runs a weighbridge report file of the place's Reports folder over the place's station's rows
// (formula STATION) through the report runner, with STARTDATE and ENDDATE set when given; the
// printer entry "Do Not Print Report" without preview runs nothing. A missing report file is
// Refused (core::RunReport).
void RunWeighbridgeReport(const ReportPlace& place, const QString& reportFile, bool preview, const QString& printer,
                          const std::optional<std::pair<QString, QString>>& dates = std::nullopt);

// The "<device> on <port>" entry of the printer whose device name this is ("" when none has it).
QString PrinterEntryOfDevice(const QString& device);

} // namespace weighbridge
