// PO batch entry: a customer's purchase-order text (So.Custom, shown as "PO Details") typed once
// per delivery site and saved for many orders at once. These routines hold the list parameters,
// load the list, fill a text down over a site and save the list, in the database and for the
// station they are given; frmPOBatch shows them.
#pragma once

#include "core/notice.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace freetext {

// The list parameters, kept per station under POBEParams as "<reference>;<start>;<end>;<Y|N>;".
struct POBatchParams {
    QString custRef; // as typed
    QString startDate; // the date boxes' texts, day first
    QString endDate;
    bool blanksOnly = false;
};

// What the form opens with: the station's stored parameters, each stored date re-written
// "dd/MM/yyyy"; without any, an empty reference and today - 7 .. today.
POBatchParams RestorePOBatchParams(db::Database& d, const QString& station, const QDate& today = QDate::currentDate());
void StorePOBatchParams(db::Database& d, const QString& station, const POBatchParams& params);

// One order of the list.
struct POLine {
    int32_t soNo = 0;
    QString delPostCode;
    QString delAddress;
    QString orderDate; // "dd/MM/yyyy"
    QString poDetails;
    // The order as the list read it, besides the postcode and address: its PO text and its date
    // as stored. The save writes over nothing else.
    QString listedPO, listedDate;
};

// The most orders the list holds.
inline constexpr int kMaxPOLines = 32766;

// The delivery site of an order: the postcode and the first 10 characters of the address,
// blanks removed, upper-cased. Orders with equal keys are at the same site.
QString POSiteKey(const QString& postCode, const QString& address);

// A date box's text as the serial of its day; nullopt when the text is no date (an empty box,
// 31/02/2026, a time, letters).
std::optional<double> ReadPODate(const QString& text);

// The customer's orders dated start..end (serials of days, both included) by site (postcode, then
// address) and ticket, at most limit of them; blanksOnly keeps those without PO text. The
// reference matches as typed, so "" lists the orders without one.
std::vector<POLine> ListPOOrders(db::Database& d, const QString& custRef, double start, double end, bool blanksOnly,
                                 int limit = kMaxPOLines + 1);

enum class POLoad { Loaded, BadStart, BadEnd, TooMany };
struct POLoadResult {
    POLoad outcome = POLoad::Loaded;
    std::vector<POLine> lines;
    core::Notice refusal; // what the form tells when the list is not loaded
};
// Loading the list: both dates are checked first (a bad one is refused naming its box, "start" or
// "end", and nothing else happens); then the parameters are stored for the station and the
// orders listed. More than kMaxPOLines orders are refused and list nothing.
POLoadResult LoadPOList(db::Database& d, const QString& station, const POBatchParams& params);

// Puts text into line row's PO details and fills it down over the lines that follow while they
// are at the same site. Returns the line to make current: the first line after those filled, or
// the last line when they reach the end.
int FillDownPO(std::vector<POLine>& lines, int row, const QString& text);

// Writes the PO details of every line that has a ticket and text, under the system save lock
// and in one transaction; lines without text leave their order's stored text alone. A line whose
// order another station has changed since the list read it (its PO text, date, postcode or
// address stored otherwise than listed) leaves the order alone too, and its ticket goes into
// changedElsewhere when given. A line written is listed as saved (its listedPO), so a later save
// of the same list does not take this one for another station's. Returns the number of lines
// written.
int SavePOLines(db::Database& d, const QString& station, std::vector<POLine>& lines,
                std::vector<int32_t>* changedElsewhere = nullptr);

} // namespace freetext
