// The two-line summary of one order that the Despatch Manager (and other forms with an order
// information box) show for a clicked ticket: billing address, phones, value, paid and times on
// line 1; delivery address and phones, on-road and small-lorry marks on line 2.
#pragma once

#include <QString>
#include <cstdint>

class QPlainTextEdit;
class QWidget;

namespace db {
class Database;
}

namespace despatch {

// The summary: line 1, CR LF, line 2. A ticket without an order gives the CR LF alone.
QString OrderInfoText(db::Database& d, int32_t soNo);

// Sets the text of the form's box "txtOrdInfo" to OrderInfoText of d; a form without one is left
// alone.
void ShowOrderInfo(QWidget* form, db::Database& d, int32_t soNo);

// The box itself: read-only, borderless, two lines of Courier New 9 pt with a vertical scroll bar,
// on the button-face colour.
QPlainTextEdit* MakeOrderInfoBox(QWidget* parent);

} // namespace despatch
