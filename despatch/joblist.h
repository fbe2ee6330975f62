// The despatch job list: a station's schedule of delivery and collection jobs, rebuilt from the
// sales orders into the table DM_<station> of the company database at every refresh of the
// Despatch Manager, which is its only reader.
//
// Each row is a copy of one So row standing for a delivery job or a collection job. Four
// columns mean something else in this table: BPcFind is the job kind ("D" or "C"), Active the
// row's position in the schedule, DDate the job's date (the order's CDate on a collection job),
// and Ty is "S" on the one separator row, which has nothing else set. The separator divides the
// jobs that need attention now (open deliveries, collections asked for more than once,
// collections due) from the rest (later and finished jobs, then jobs without a date); the number
// just below the separator's is given to no row.
//
// Dates are read in C++ rather than by the database: a date text that cannot be read stops
// nothing; its job is listed (see JobDateUnreadable) and the rest of the schedule builds.
#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace despatch {

// "DM_" and the station ID; DbError when the ID cannot name a table.
QString JobTableName(const QString& station);

// The orders the list is built from: those that can hold a job, not yet delivered or with a date
// from the day bound (three times) on, each condition a search of its own index.
QString OpenWorkSql();

// Rebuilds DM_<station> in d from its orders in one transaction, so nobody ever reads it half
// built. today: the day the schedule is for (the current date when not valid).
void BuildDespatchList(db::Database& d, const QString& station, const QDate& today = QDate());

// ---- What the list showed, for the saves made from it ------------------------------------------

// The station's list keeps each listed order's columns as they were stored when it was built
// (all but the three its jobs use otherwise). A save made from the list (Update, the marking of a
// print) compares them with the order as stored, under the save lock inside its transaction: an
// order changed since is left as stored, so that a station never writes over work it did not see.
class ListedOrders {
public:
    ListedOrders(db::Database& d, const QString& station);
    // True when the stored order differs from the list's copy: another station has changed it
    // since the list was built. An order the list does not hold has nothing to differ from.
    bool ChangedSinceListed(int32_t soNo);
    // After the station's own write of the order: the list's copy becomes the order as stored,
    // so a later save from the same list does not take that write for another station's.
    void Relist(int32_t soNo);

private:
    db::Database& m_d;
    QString m_table;
    bool m_listed = false; // the station has a list
    QString m_columns; // the copied columns, as SQL
};

// ---- The schedule's rules, on the columns they look at (also used by the benchmark) -----------

// What the build reads of one order.
struct OrderDates {
    int32_t soNo = 0;
    QString date, dDate, cDate; // the stored texts (Null as "")
    int status = 0;
    int colReq = 0; // Null as 0
};

struct Job {
    int32_t soNo = 0;
    char kind = 'D'; // 'D' delivery, 'C' collection, 'S' the separator
    int32_t seq = 0; // position in the schedule
};

// The jobs of the orders in schedule order, separator included, with their numbers.
std::vector<Job> ScheduleJobs(const std::vector<OrderDates>& orders, const QDate& today);

// A date text as a day: "dd/MM/yyyy" quickly, any other text the way CDate reads it. Nothing for
// an empty (or blank) text; unreadable is set for a text that is no date.
std::optional<int> DayOf(const QString& text, bool* unreadable = nullptr);

// True when a job's date text (the Date column of the schedule) holds something that is no date.
bool JobDateUnreadable(const QString& text);

} // namespace despatch
