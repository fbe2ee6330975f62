// Skip stock: moving one skip of an order's type out of the yard or back into it, the goods
// log of every move (goods_log.txt in the program folder, shared by all companies), and the
// re-count of every type's yard and road counts from the orders.
//
// A skip counts as out at a site while its order's status is 15 (Delivered) or 20 (Collection
// Assigned): that is when the order save moves it out, and it comes back in at 25 and above.
// The re-count uses the same rule, so it agrees with the moves.
#pragma once

#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace refdata {

inline constexpr const char* kGoodsLogFileName = "goods_log.txt";

// Statuses at which an order's skip is out of the yard.
inline constexpr int kFirstOutStatus = 15;
inline constexpr int kFirstInStatus = 25;
bool IsSkipOutStatus(int status);

// Marks the order delivered (Status 15, Updated now, Active as FollowActive keeps it) and moves
// its skip out, unless the stored status already has it out (15, 20): a second call moves
// nothing. Nothing happens when the ticket has no row.
void SkipOut(db::Database& d, int32_t soNo, const QString& calledBy);
// Marks the order collected (Status 25, CDate when a date is given), moves its skip into the
// yard only when the stored status had it out (15, 20), sets Updated and Active as FollowActive
// keeps it (negative). Marking twice moves the skip once. Nothing happens when the ticket has no
// row.
void SkipIn(db::Database& d, int32_t soNo, const QString& collectionDate, const QString& calledBy);
// Moves one skip of the type named typeDesc (Types.Desc): "IN" (any case) into the yard, any
// other direction out; onRoad chooses OnRoad or OffRoad. Logs the move once the transaction it
// is made in commits (dropped when it rolls back); the log file is created with its header
// even when no type has the name. Returns "".
QString AdjustSkipStock(db::Database& d, const QString& typeDesc, const QString& direction, bool onRoad, int32_t soNo,
                        const QString& calledBy);
// Where an order's skip stands by its stored row: out of the yard or not, of which type, on
// the road or off it. A missing row is in the yard.
struct SkipPlace {
    bool out = false;
    int32_t typesNo = 0;
    bool onRoad = false;
    bool operator==(const SkipPlace&) const = default;
};
SkipPlace StoredSkipPlace(db::Database& d, int32_t soNo);
// After a save's writes, in its transaction: moves the order's skip from where it stood
// (before, read in the same transaction before the writes) to where the stored row now puts
// it: back into the yard under its old type and road, out under the new ones. Nothing moves
// when neither end is out, or nothing that places the skip changed. Then FollowActive.
void FollowSkip(db::Database& d, int32_t soNo, const SkipPlace& before, const QString& calledBy);
// The one rule for an order's live marker, kept by every path that writes its status (the order
// form, Collections, the Despatch Manager's Update and print, customer history): after the
// write, in its transaction, Active is minus the ticket number once the order is collected or
// closed (status 25 and above) or the write brought its skip back into the yard, and the ticket
// number while the skip is out (15, 20). Any other write leaves it, and a retired row
// (Cleared "Y", Active 0) keeps its 0. before: where the skip stood before the write.
void FollowActive(db::Database& d, int32_t soNo, const SkipPlace& before);

// Rebuilds InYard, OnRoad and OffRoad of every named type from Stock and the orders whose
// skips are out, all in one transaction: a failure part-way leaves every count as it was.
void RecountSkips(db::Database& d);
// The menu command (commands.cpp): the re-count of the program's company under the wait cursor, then the
// message "Skip Re-count completed successfully".
void RecountSkips();

// Full path of the goods log (gAppPath + goods_log.txt).
QString GoodsLogPath();

} // namespace refdata
