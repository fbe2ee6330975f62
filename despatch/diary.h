// The diary work table: the station's table DD_<station> in cv_misc.mdb, rebuilt from the live
// sales orders by each run of the schedule diary (Reports > Diary Schedule) or of the skips hired
// out (Reports > Skips Hired Out), and read straight afterwards by the page writer (diarypage.h).
// Each station has its own table, so two stations never share rows.
//
// The table is an empty copy of the template DiaryTmp of cv.mdb. Two kinds of row:
// - the stock row of each skip type: Day is kStockRowDay, DelCount, DelCountNL and ColCount hold
//   the type's InYard, OnRoad and OffRoad, the rest 0 and "";
// - a day row per skip type and day with at least one entry: Day is the offset from today in
//   whole days (0 today, -1 yesterday), each count column the number of entries in the details
//   column of the same suffix (DelCount/DelDetails, DelCountNL/DelDetailsNL, ColCount/ColDetails,
//   ColCountNL/ColDetailsNL, ColCountOR/ColDetailsOR, ColCountORNL/ColDetailsORNL).
// The stock row's mark lies below any day a date can give, so a skip delivered long ago gets a
// day row of its own and never lands in the stock row.
//
// A details column holds entries one after another, each "<ticket>: <summary>;". A value taken
// from the data has its "\", ";" and ":" written as "\\", "\;" and "\:", so a name holding them
// never splits an entry or moves its ticket number; SplitDiaryEntries reads them back.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

namespace db {
class Database;
}

namespace despatch {

// The Day of a stock row.
inline constexpr int32_t kStockRowDay = std::numeric_limits<int32_t>::min();
// The diary's days around today, both included.
inline constexpr int kDiaryFirstDay = -14;
inline constexpr int kDiaryLastDay = 35;

// "DD_" and the station ID; DbError when the ID cannot name a table.
QString DiaryTableName(const QString& station);

// Makes the template DiaryTmp in the company database from the program's own schema when a
// company made before it lacks it. The builders call it first.
void EnsureDiaryTemplate(db::Database& company);

// Rebuilds DD_<station> (in the place's misc database) for the schedule diary from the orders of
// the place's company: deliveries of Ordered orders and collections of
// orders not yet past Delivered, from kDiaryFirstDay to kDiaryLastDay days around today. True
// when any live order (not Collected) was read, whether or not one falls in the window; false
// with only the stock rows. Without any skip type the table stays empty and the build is
// Refused ("No Skip Details Defined !"). today: the day counted from (the current date when not
// valid).
bool BuildDiaryData(const core::ReportPlace& place, const QDate& today = QDate());
// Rebuilds DD_<station> for the skips hired out: every Delivered order with a delivery date, on
// its delivery day however long ago. True when any Delivered order was read; Refused as the
// diary's without any skip type.
bool BuildHiredOutData(const core::ReportPlace& place, const QDate& today = QDate());

// ---- The builders' rules, on the values they read (also used by the benchmark) -------------

enum class DiaryKind { Diary, HiredOut };

// The statement that reads a diary's live orders (one parameter: Delivered's status code).
QString LiveOrdersSql(DiaryKind kind);

struct DiaryType {
    QString skipType; // Desc
    int64_t inYard = 0, onRoad = 0, offRoad = 0;
};

// What the entries show of one order (Null texts as "").
struct DiaryOrder {
    int32_t soNo = 0;
    QString name, postcode, mapRef, delReg, colReg, skip, dDate, cDate;
    double dist = 0;
    int32_t dLorry = 0, cLorry = 0;
    bool smallLorry = false, paid = false, onRoad = false;
    int status = 0;
};

inline constexpr int kDiaryColumns = 6;
// The count and details columns by suffix, in the table's order.
inline constexpr const char* kDiaryCountColumns[kDiaryColumns] = {"DelCount", "DelCountNL", "ColCount",
                                                                  "ColCountNL", "ColCountOR", "ColCountORNL"};
inline constexpr const char* kDiaryDetailColumns[kDiaryColumns] = {"DelDetails", "DelDetailsNL", "ColDetails",
                                                                   "ColDetailsNL", "ColDetailsOR", "ColDetailsORNL"};

struct DiaryRow {
    QString skipType;
    int32_t day = kStockRowDay;
    int64_t counts[kDiaryColumns] = {};
    QString details[kDiaryColumns];
};

// The rows of the work table: the types' stock rows in the order given, then the day rows in
// the order the orders (taken in the order given) first need them; distances in distUnit (as
// DiaryDistance).
std::vector<DiaryRow> DiaryRows(DiaryKind kind, const std::vector<DiaryType>& types, const std::vector<DiaryOrder>& orders,
                                const QDate& today, const QString& distUnit);

// A value as it goes into an entry: "\", ";" and ":" escaped.
QString DiaryValue(const QString& value);

struct DiaryEntry {
    QString ticket; // the text before the entry's first ":", trimmed
    QString text; // the whole entry without its closing ";", escapes read back
};
// The entries of a details column, in order. A text after the last ";" counts as an entry too.
std::vector<DiaryEntry> SplitDiaryEntries(const QString& details);

// A distance held in kilometres as the diary shows it: with distUnit "M" the miles in the
// format "#0.0" and " Miles", else the kilometres in "#0.0" and " Km" (0 too).
QString DiaryDistance(double km, const QString& distUnit);

} // namespace despatch
