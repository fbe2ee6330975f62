// What an installation sets on the fields of an order form (table FS: captions, help texts and
// tooltips, applied once when the form opens), and the clearing of the order form back to a
// new, empty order.
#pragma once

#include "sales/orderscreen.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class QTabWidget;
class QWidget;

namespace db {
class Database;
}

namespace sales {

// One FS row; Null columns are nothing.
struct FieldSetting {
    QString control;
    std::optional<QString> value;
    std::optional<QString> helpText;
    std::optional<QString> toolTip;
};

// The rows of a form ("frmBilling", "frmBFreeTxt") in the company database d, by Control.
std::vector<FieldSetting> ReadFieldSettings(db::Database& d, const QString& formName);

// Applies the form's rows: the value to a control's caption or text by the name's prefix (lbl,
// txt, cmd, chk, opt, fra), "SST<n>" to tab n of tabs, "Me" to the form's caption; the help text
// to the control's "tag" property and the tooltip (the tooltip, else the help text, padded with
// one blank each side; neither: the tooltip kept). A row naming a control the form does not
// have is skipped. Afterwards a control whose name starts "chkSWT" with an empty tag is hidden.
// Written for both order forms: controls are found by objectName, without case.
void ApplyFieldSettings(db::Database& d, QWidget* form, const QString& formName, QTabWidget* tabs);

// The section letter of a ClearSection code: "BIL" B, "DEL" D, "SKI" S, "PAY" P; anything else
// (ALL) clears every section: QChar().
QChar SectionLetter(const QString& section);
// Whether clearing the section of that letter (QChar() for all) clears the control of that name:
// the fourth character of the name, after its three-letter type, names its section.
bool InClearedSection(const char* controlName, QChar letter);

// The order on screen back to a new, empty order: the section's fields emptied (the ticket kept
// when asked), the labels of the order emptied, delivery date today, collection date defaulted,
// status Ordered, no payment status, the default payment type, price band "A", and the form's
// order variables reset; the lines priced again (empty) and the totals zeroed. Nothing of the
// previous order is left: the skip type applied and its hire period are forgotten too.
void ClearSection(const OrderSettings& settings, OrderScreen& s, OrderState& st, const QString& section, bool keepTicket,
                  const QDate& today);

} // namespace sales
