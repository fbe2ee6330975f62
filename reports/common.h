// What the report dialogs share: the printer list, date boxes read as dates, formula texts, the
// report run over a station's rows, the yes/no setting texts, and the work tables, which every
// station fills with rows of its own (column Stn) so that two stations never mix their reports.
#pragma once

#include "core/reports.h"

#include "vb/variant.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QPushButton;
class QLineEdit;
class QWidget;

namespace db {
class Database;
}

namespace reports {

// Adds the device name of every printer, in the system's order.
void AddPrinters(QComboBox* combo);

// A day-first date text as a date; nothing when it is not one.
std::optional<QDate> ReadDate(const QString& text);
// The box's date; when it holds none, a message names the field, the box gets the focus and
// nothing is returned.
std::optional<QDate> CheckedDate(QLineEdit* box, const QString& field, const QString& title);
// The date picker over the main window, starting on the box's date (today when none); the box
// takes the pick. A cancelled pick empties the box with emptyOnCancel, else leaves it alone.
void PickDate(QLineEdit* box, bool emptyOnCancel);

// A text as a formula text: between double quotes, a quote inside doubled.
QString FormulaString(const QString& text);
// "DD/MM/YYYY".
QString DayText(const QDate& d);

// The database a report file's tables are read from: the place's company or its misc database.
enum class ReportTables { Company,
                          Misc };

// Runs a report file of the Reports folder over one database of the place, with the place's
// station's rows only (formula STATION), previewing or printing on the printer named. A build
// given makes the report's work table first, on the run's worker thread (the window answering,
// Cancel stopping it): false when it found nothing to report, and the report is not run.
bool RunStationReport(const core::ReportPlace& place, ReportTables tables, const QString& fileName,
                      QList<core::FormulaSetting> formulas, bool preview, const QString& printerName,
                      const std::function<long(const core::ReportPlace&)>& build = {});

// The day so many days before today, "DD/MM/YYYY".
QString DaysAgo(int days);
// "Y" or "N".
QString YesNoFlag(bool on);
// The bottom row of a report dialog: Preview on the left, Report and Close on the right.
QHBoxLayout* ReportButtonRow(QCheckBox* preview, QPushButton* report, QPushButton* close);

// Settings texts of check boxes: "False" alone unticks; a box is stored "True" or "False".
bool TickedUnlessFalse(const QString& stored);
QString TrueFalse(bool ticked);

// The value with VAT (net plus VAT of the price lines) of each order of d the SQL text selects
// (one column, SoNo), read at once; an order without lines is absent.
QHash<int64_t, double> OrderValues(db::Database& d, const QString& soNosSql, const std::vector<vb::Variant>& params);
// Every lorry's registration in d by its number.
QHash<int64_t, QString> LorryRegistrations(db::Database& d);

// Makes the work table when the database lacks it (ddl: its CREATE TABLE statement).
void EnsureTable(db::Database& database, const QString& table, const QString& ddl);

// A work table of the company database d holding copies of So rows: every So column, then
// extraColumns (Jet DDL, ", "-separated) and Stn. Made again when So has gained a column it
// lacks. DAdr becomes a long text, as the details written there outgrow an address.
void EnsureOrderCopyTable(db::Database& d, const QString& table, const QString& extraColumns);

} // namespace reports
