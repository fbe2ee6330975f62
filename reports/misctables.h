// The report tables of the misc database (cv_misc.mdb) and the routines that fill them: the
// Invoice List (InvList), the weekly customer balance (rptWeekCustBal) and the VAT report
// (rptVATReport). Each station writes rows of its own (column Stn; the reports select them), in
// one transaction, so stations running the same report at once never mix or lose rows. SortNo
// keeps the order the rows were chosen in.
#pragma once

#include "core/reports.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace db {
class Database;
}

namespace reports {

// ---- Invoice List ----

enum class PeriodMode { CurrentMonth,
                        SpecificMonth,
                        Custom };

// The position 0..11 of the month whose English name starts with the text's first three
// letters (any case); 0 for any other text.
int MonthNameToIndex(const QString& monthName);
// The first and last day of a period; today decides the current month.
std::pair<QDate, QDate> PeriodRange(PeriodMode mode, int monthIndex, int year, const QDate& from, const QDate& to,
                                    const QDate& today);

// Invoices of d dated in the range, whether or not their customer exists.
long CountInvoices(db::Database& d, const QDate& from, const QDate& to);
// Replaces the station's InvList rows (the place's misc database) with the invoices of its
// company dated in the range, once each, in the
// order the order text names ("Account Reference", "Invoice Number", else by date). BName is
// the customer's name (empty when no customer has the reference); Total the lines' amount plus
// VAT rounded to 2 places, Null without lines. Returns the rows written.
long BuildInvList(const core::ReportPlace& place, const QDate& from, const QDate& to, const QString& orderBy);

// ---- Weekly customer balance ----

struct WeekCustBalChoice {
    QDate from, to; // order dates, both included
    QString cuFrom, cuTo; // customer references, both included
    bool includePaid = false;
};

// Replaces the station's rptWeekCustBal rows (the place's misc database) with the chosen orders
// of its company in order-date order.
// Returns the rows written; with none, the table keeps this station's earlier rows.
long BuildWeekCustBal(const core::ReportPlace& place, const WeekCustBalChoice& c);

// ---- VAT report ----

// Every payment type, for the VAT report's filter.
inline constexpr int kAllPaymentTypes = -1;
// The payment type a text chooses in d: "ALL" (any case) kAllPaymentTypes, "UNASSIGNED" the orders
// without one (0), else the payment type of that name; an empty text, or one that names no payment
// type, reads as type 0 too.
int PaymentTypeFilter(db::Database& d, const QString& text);
// The report's PMTTYPE-CRITERIA text for the box's text (case counts).
QString PaymentTypeCriteria(const QString& text);

// Replaces the station's rptVATReport rows (the place's misc database) with the orders of its
// company dated in the range of the chosen
// payment type (or kAllPaymentTypes), in ticket order. Method is the payment type's name, ""
// for none, "Unknown payment type <n>" for a number no payment type has. Returns the rows written; with none, the
// table keeps this station's earlier rows.
long BuildVatReport(const core::ReportPlace& place, const QDate& from, const QDate& to, int pmtTypesNo);

// ---- The tables ----

// Opens the misc database file with the report table made when missing.
std::shared_ptr<db::Database> OpenMiscTable(const QString& miscFile, const QString& table);

} // namespace reports
