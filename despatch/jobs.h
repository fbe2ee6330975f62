// The Despatch Manager's work on its list, without widgets: what a job row shows, its state
// icon, and the Update and Print of the ticked jobs.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace db {
class Database;
}

namespace despatch {

// One row of the list as shown, column by column.
struct JobRow {
    bool separator = false;
    int32_t seq = 0; // the row's number in the schedule (its key is seq followed by "S")
    QString ty, req, date, out, ticket, skip, lorry, status, mapRef, address;
    bool dateUnreadable = false; // the Date column holds something that is no date
};

// Column headers, from column 2 on ("Ty" ... "Address"); column 1 has none.
const QStringList& JobColumnHeaders();

// The rows of the station's job table in d in schedule order (the table as BuildDespatchList
// left it).
std::vector<JobRow> ReadJobRows(db::Database& d, const QString& station);

// "ORDERED" 5, "DEL ASGN" 10, "DELIVERED" 15, "COL ASGN" 20, "COLLECTED" 25, "CLOSED" 30 (any
// letter case), 0 for any other text.
int NumericStatus(const QString& statusText);

// The state icon key of a job row from what it shows: "Col", "Cr1+", "Cr1", "ColAgn",
// "CClosed", "CPend" for a collection, "Ord", "DelAgn", "Delvrd", "DClosed" otherwise; "" when
// the row keeps the icon it has.
QString JobIconKey(const JobRow& row);

// ---- Update -----------------------------------------------------------------------------------

// The edit row under the list. Empty boxes leave their column alone; statusIndex -1 likewise.
struct JobEdit {
    QString delDate, colDate, delLorry, colLorry;
    int statusIndex = -1;
};

struct UpdateResult {
    QString message; // "Invalid Delivery Date; " and/or "Invalid Collection Date; ": nothing written
    QString delDate, colDate; // the dates as written, "dd/MM/yyyy"
    std::vector<int32_t> changedElsewhere; // left as stored: changed by another station since listed
};

// Writes the edit row into the orders of the tickets, under the station's save lock, in one
// transaction: DDate, CDate (as dates, whatever form they were typed in), DLorry, CLorry
// (GetLorryNo of the registration, 0 when unknown), Status, and Updated now; a status that crosses
// the yard boundary moves the order's skip (Delivered and Collection Assigned are out), and Active
// follows the status as every path keeps it (refdata::FollowSkip). An order that the station's list
// shows otherwise than it is stored (ListedOrders) is left as it is and named in changedElsewhere;
// the others are written. With an unreadable date, or an edit row that sets nothing, nothing is
// written (the message says which date).
UpdateResult UpdateJobs(db::Database& d, const QString& station, const JobEdit& edit, const std::vector<int32_t>& tickets);

// What a successful update shows on a row: the job's own date and lorry when given, the new
// status name when one was chosen, and the icon from those.
void ApplyEditToRow(JobRow& row, const JobEdit& edit, const UpdateResult& result);

} // namespace despatch
