// The waste look-ups every form that picks a waste type shares: the word search over WasteList
// that fills a form's pick list lvwFind, and the waste item records of the three waste lines
// (gWasteItems) that the sales order form and the weighbridge entry form read by field number.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

namespace db {
class Database;
class Recordset;
}

namespace weighbridge {

// One WasteList row as the pick list shows it (Null columns read as "").
struct WasteRow {
    QString id;
    QString wRef;
    QString haz;
    QString desc;
    QString noteID;
};

// The rows of company database d matching a search text: all of them by ID when the trimmed
// text is empty; otherwise every word (split at blanks) must match, a word starting with a digit
// as the start of WRef, any other word somewhere in Desc (without case). Words travel as bound
// values, so any character is simply searched for.
std::vector<WasteRow> SearchWaste(db::Database& d, const QString& searchText);

// Fills form's list view lvwFind (emptied first) with SearchWaste's rows, keys "s1", "s2" ...;
// shows it with a "Found" tooltip and gives it the focus (unless focusList is false, as while
// typing on in the search box), or hides it with a "No Matching"
// tooltip when nothing matched.
void FindWaste(db::Database& d, QWidget* form, const QString& searchText, bool focusList = true);

// Fields of a waste item record, counted from 0 (each field is followed by ";").
enum WasteItemField {
    kWiID = 0,
    kWiWRef = 1,
    kWiHaz = 2,
    kWiDocNet = 3,
    kWiDocVATCd = 4,
    kWiWasteVATCd = 5,
    kWiSellA = 6,
    kWiSellB = 7,
    kWiSellC = 8,
    kWiSellMnW = 9,
    kWiSellRD = 10,
    kWiSellRU = 11,
    kWiCostA = 12,
    kWiCostB = 13,
    kWiCostC = 14,
    kWiCostMnW = 15,
    kWiCostRD = 16,
    kWiCostRU = 17,
    kWiDesc = 18,
    kWiNotes1 = 19,
    kWiNotes2 = 20,
    kWiNoteID = 21,
};
inline constexpr int kWasteItemFields = 22;
inline constexpr int kWasteItemSlots = 3;

// The waste item records of the waste lines being edited, slots 0 to 2; "" until stored. Kept
// for the whole run; only WasteItemRecord replaces a slot (the sales order form may also put a
// bare description into one).
extern std::array<QString, kWasteItemSlots> gWasteItems;

// The weighbridge defaults a waste item record carries after the row's own fields.
struct WasteDefaults {
    double dcNet = 0; // the document charge net
    QString dcVATCd; // the document charge's VAT code
    QString vatCd; // the waste charges' VAT code
    double sellA = 0, sellB = 0, sellC = 0, sellMnW = 0, sellRD = 0, sellRU = 0;
    double costA = 0, costB = 0, costC = 0, costMnW = 0, costRD = 0, costRU = 0;
};
// The program's (gWDCNet ... gWCostRU), the waste VAT code the standard one when none is set.
WasteDefaults ProgramWasteDefaults();

// The record of the recordset's current WasteList row with the weighbridge defaults given: 22
// fields, each followed by ";".
QString WasteItemText(db::Recordset& row, const WasteDefaults& defaults);
// Stores that record in slot (0 to 2; any other slot is an error) and leaves the recordset where
// it was.
void WasteItemRecord(int16_t slot, db::Recordset& row, const WasteDefaults& defaults);
// Stores in slot the record of company database d's WasteList row of that ID, or, without an
// ID, of that WRef ("" finds none). False, the slot as it was, when there is no such row.
bool StoreWasteItem(db::Database& d, const WasteDefaults& defaults, int16_t slot, std::optional<int32_t> id,
                    const QString& wRef);

} // namespace weighbridge
