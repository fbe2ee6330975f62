// The skip tab's waste lines and weights: the waste codes offered, a code's description and note
// picture, the waste weight split over the three lines, the skip stock list, the tare weights of
// a lorry and the disposal site's licence.
#pragma once

#include "sales/orderscreen.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

namespace sales {

// Each look-up reads the company database it is given.

// The codes of WasteTxfr for the three waste code lists, in code order.
QStringList LoadTransferWasteCodes(db::Database& d);

// What the form shows beside waste line index once its code is looked up.
struct WasteCodeShown {
    bool found = false;
    // Lines 1 and 2: the code box's tooltip (the description, "Waste <n>" for an empty box,
    // "<code> - Not Defined !" for an unknown one). Never stored: the line's description on the
    // screen (wasteDesc) holds only a description found in WasteList.
    QString tip;
    QString noteID; // "" when the picture is hidden
    QString notePicture; // "<program folder>/i/<note id lower case>.jpg"; "" when hidden
};
// Looks the trimmed code of line index up in WasteList: found, the line shows the code as stored,
// its description and note. The weighbridge entry's waste item records are its own: an order
// never writes them (a code shown here once changed the weighbridge's tipping charge).
WasteCodeShown ShowWasteCode(db::Database& d, OrderScreen& s, int index);

// A code taken from the waste search list onto the first line whose code is empty: -1 when all
// three hold one. The line's description is the row's; hazardous rows mark it.
struct WastePick {
    int line = -1;
    bool hazardous = false;
    QString tip; // lines 1 and 2: " <description> " or " HAZARDOUS: <description> "
    WasteCodeShown shown;
};
WastePick TakeWasteCode(db::Database& d, OrderScreen& s, const QString& code, const QString& haz,
                        const QString& description);

// The total waste weight (laden less tare, both above 0) split by the two percentages, the main
// waste taking the rest; the percentage boxes rewritten as whole numbers within 0..100.
void SplitWasteWeights(OrderScreen& s);
// Messages for typed weights and percentages ("" when fine): whole kilograms, thousands
// separators allowed; percentages whole numbers 0 to 100.
QString WeightInputProblem(const QString& text);
QString PercentInputProblem(const QString& text);

// One row of the skip stock list.
struct SkipStockRow {
    QString key; // "<TypesNo>S"
    QString skip;
    QString inYard, onRoad, offRoad; // "" for 0
};
std::vector<SkipStockRow> LoadSkipStock(db::Database& d);

// The tare list of a collection lorry: "<Ref>" + 20 blanks + ";<Desc>;<Weight>" per row by Ref.
QStringList cboSColLorry_Click(db::Database& d, const QString& lorryReg);
// A tare reference chosen (the entry's text before its first ";", trimmed): its description
// and weight, then the weights split again. An unknown reference changes nothing.
void cboTareW_Click(db::Database& d, OrderScreen& s);
// A disposal site chosen: its licence number; an unknown site leaves the label.
void cboSDispSite_Click(db::Database& d, OrderScreen& s);

} // namespace sales
