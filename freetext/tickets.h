// The ticket browser's routines, without widgets: the orders that pass a filter of date range,
// lorry, skip type and yes/no flags (or every order), read a batch at a time so that a window can
// stay responsive while a long listing fills, and the details of one ticket, each in the company
// database it is given. Nothing is written.
#pragma once

#include "vb/variant.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Database;
class Recordset;
}

namespace freetext {

// Which date of an order the range applies to.
enum class TicketDates {
    Collection, // the collection date, or the order date when there is none
    Delivery, // the delivery date, or the order date when there is none
    Ticket, // the order date
};

struct TicketFilter {
    std::optional<QDate> from; // no date condition without it
    QDate to; // the last day of the range (used with from)
    TicketDates dates = TicketDates::Collection;
    QString lorry; // a registration; "" for any lorry
    QString skip; // a skip type's short name; "" for any type
    bool onRoad = false; // ticked: only orders with the flag set (unticked asks nothing)
    bool smLorry = false;
    bool paid = false;
};

// One listed order as the list shows it.
struct TicketLine {
    int32_t soNo = 0;
    QString date; // the order date as stored
    QString contact; // title case; "-" when empty
    QString company;
};

// An open listing, read a batch at a time in ticket order: its first rows come without the
// whole listing being counted or read.
class TicketListing {
public:
    ~TicketListing();
    TicketListing(const TicketListing&) = delete;
    TicketListing& operator=(const TicketListing&) = delete;

    // The orders that pass the filter.
    static std::unique_ptr<TicketListing> Filtered(db::Database& d, const TicketFilter& filter);
    // Every order; a contact or company that holds no value at all lists as "", not "-".
    static std::unique_ptr<TicketListing> All(db::Database& d);

    bool done() const;
    // Up to n further lines.
    std::vector<TicketLine> next(int n);

private:
    TicketListing(std::unique_ptr<db::Recordset> rs, bool nullAsDash);
    TicketListing(db::Database& d, QString where, std::vector<vb::Variant> params, bool nullAsDash);
    TicketLine line(const vb::Variant& soNo, const vb::Variant& date, const vb::Variant& contact, const vb::Variant& company) const;
    // A period's orders, sorted once found (they are few beside the history).
    std::unique_ptr<db::Recordset> m_rs;
    // Otherwise each batch is read on from the last ticket listed through the ticket index: a
    // recordset read on past its rows by stepping over them again, every batch.
    db::Database* m_db = nullptr;
    QString m_where; // "" for every order
    std::vector<vb::Variant> m_params;
    std::optional<int32_t> m_after; // the last ticket listed
    bool m_ended = false;
    bool m_nullAsDash;
};

// Every line of a listing at once.
std::vector<TicketLine> ReadAll(TicketListing& listing);

// The details of one order as the detail labels show them.
struct TicketDetails {
    QString soNo;
    QString ticketDate; // as stored
    QString company; // title case
    QString deliveryAddress; // title case and trimmed, ", " and the postcode; "" without an address
    QString billingAddress;
    QString delTel, delMob, billTel, billMob;
    QString skipType; // the skip type's short name
    QString delivered; // the delivery date as stored
};

// nullopt when the order does not exist (any more).
std::optional<TicketDetails> ReadTicketDetails(db::Database& d, int32_t soNo);

} // namespace freetext
