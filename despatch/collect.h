// The Collections form's work without widgets: the order searches, the order as the form shows
// it, the payment and pickup rules, the coloured status squares, and the collection save.
#pragma once

#include "core/records.h"
#include "refdata/paidstate.h"
#include "vb/variant.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace despatch {

// The search boxes, in the order they decide the search.
struct CollectionSearchBoxes {
    QString custRef, contact, company, postCode, address1, telephone, mobile;
};

// A query on So and its bound values; sql is empty when there is nothing to search. sql is
// "SELECT * " and rest, the query from its FROM on.
struct OrderQuery {
    QString sql;
    std::vector<vb::Variant> params;
    QString rest;
};

// The query of the first search box that is not empty: the orders whose column begins with the
// typed text (the postcode without spaces, the numbers as digits only), in order of that column
// and then by falling ticket number.
OrderQuery CollectionSearch(const CollectionSearchBoxes& boxes);

// The tickets a query returns, in its order; the first `most` of them.
std::vector<int32_t> QueryTickets(db::Database& d, const OrderQuery& query, size_t most = SIZE_MAX);

// The orders of a query, for the picker to list as they are read; nullptr for an empty query.
std::unique_ptr<db::Recordset> OpenOrderQuery(db::Database& d, const OrderQuery& query);

// One row of the order picker: the order rs is on. skipNames keeps the skip types' names read
// so far, so that each is read once in a listing.
struct PickerRow {
    int32_t soNo = 0;
    QString date, skip, address;
};
PickerRow ReadPickerRow(db::Database& d, db::Recordset& rs, QHash<int32_t, QString>& skipNames);

// What the form shows of an order, box by box, and the order's values it keeps for the save.
struct CollectionOrder {
    int32_t ticket = 0; // the Ticket box, 0 when empty or no whole number
    QString custRef, contact, company, postCode, address1, address2, address3, telephone, mobile;
    QString delDate, delTime, delLorry, colDate, colTime, colLorry, colReq;
    int status = 0; // order status code, 0 for none
    QString paidAmt, paidDate;
    bool paid = false;
    int pmtStatus = 0; // payment status code, 0 for none
    QString pmtType;
    QString createdUpdated; // "Cr: ..., Up: ..."
};

// The So columns the form holds as they stand, read by the load and written by the save (SoNo and
// CuRef read only); the other columns it shows or saves, each with how it is worked out.
const core::RecordColumns<CollectionOrder>& CollectionColumns();
const std::vector<core::UnboundColumn>& CollectionWorkedOutColumns();

// The order as it was loaded: the save writes this order, whatever the Ticket box holds by then.
struct LoadedOrder {
    int32_t soNo = 0;
    int status = 0;
    double paidAmt = 0;
    double orderValue = 0; // total with VAT
    QString stamp; // core::OrderStamp of the order as loaded
};

struct LoadedCollection {
    CollectionOrder values;
    LoadedOrder loaded;
};
std::optional<LoadedCollection> LoadCollectionOrder(db::Database& d, int32_t soNo);
// Whether an order of that ticket is stored.
bool CollectionOrderStored(db::Database& d, int32_t soNo);

// What a save of these values stores, a text a column, as compared to tell what was typed: the
// columns CollectionColumns writes and the ones worked out (address, lorries, payment type).
// The Cust Ref box, searched and never stored, is none of them.
QStringList CollectionStoredValues(const CollectionOrder& v);

// "£ 120", "£ 123.5": the order value as a plain number.
QString OrderValueText(double value);

// Payment status from the amount when the Amount box is left: 0 Outstanding, the order value
// or more Paid, anything else Part Paid.
int PaymentStatusFromAmount(const QString& amountText, double orderValue);
// Payment status when the Paid tick changes: paid at least the value Paid, above 0 Part Paid,
// else Outstanding.
int DerivePaymentStatus(const QString& amountText, double orderValue);
// The status and Paid tick the form shows once either rule has given a status: as the amount
// taken against the order value agrees with (refdata::AgreedPaidState).
refdata::PaidState AgreedPayment(const QString& amountText, double orderValue, int status, bool paid);

// A customer's call asking for collection: one more request; an empty or later collection
// date becomes today (an earlier one stays).
void Pickup(QString& colReq, QString& colDate, const QDate& today);

struct StatusSquare {
    QColor colour;
    QString tip;
};
StatusSquare OrderStatusSquare(int code);
// buttonFace: the colour for a code outside the list.
StatusSquare PaymentStatusSquare(int code, const QColor& buttonFace);

// Writes the form's values into the loaded order under the station's save lock, in one transaction:
// the boxes, the payment type, the delivery and collection dates defaulted to today by the status;
// the payment status and Paid tick as the amount taken gives them (refdata::SettlePaidState); then,
// from the order as stored before and after, the change of what it owes on its customer's balance
// and the skip moved into or out of the yard when the status crosses between out (Delivered,
// Collection Assigned) and in. The status the user chose stands. Returns false (writing nothing)
// when no order is loaded, the Ticket box is empty or the order is gone; throws
// core::ChangedSinceLoaded (writing nothing) when another station changed the order since it was
// loaded.
bool SaveCollectionOrder(db::Database& d, const QString& station, const CollectionOrder& values, const LoadedOrder& loaded, const QDate& today = QDate());

} // namespace despatch
