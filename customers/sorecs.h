// What the customer history and the skips overview show: the order lines of the list (a
// customer's orders, newest first; the delivered skips not yet collected, oldest first) and
// the details of one order, read from So, SOItems, Customers, Types and Lorries of the company
// database each routine is given.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace customers {

// One line of the list.
struct OrderLine {
    int32_t ticket = 0;
    QString exchange; // "ex" when the order exchanges another skip
    QString address; // the first two pieces of DAdr
    QString deliveryDate; // DDate as stored
    QString days; // whole days from DDate to today; "" when DDate is no date
};

// The first two pieces of an address split at ", ", joined by ", " (one piece gets ", " after it).
QString ShortAddress(const QString& dAdr);
// Whole days from the date text to today (negative for a future date); "" when it is no date.
QString DaysOut(const QString& date, const QDate& today = QDate::currentDate());

// Every order of the customer, newest ticket first.
std::vector<OrderLine> CustomerOrderLines(db::Database& d, const QString& cuRef);

struct SkipsOut {
    long found = 0; // every delivered order of the type(s), counted
    std::vector<OrderLine> lines; // those with a delivery address, oldest ticket first
};
// The delivered orders (status 15) of one skip type, or of all with typesNo 0.
SkipsOut DeliveredSkips(db::Database& d, int32_t typesNo);

// The details panel of one order, as shown.
struct OrderDetails {
    QString soNo, acRef, accountType, balance, company, billingAddress, billingTel, billingMob, deliveryAddress,
        deliveryTel, deliveryMob, skipType, skipNo, dDate, dTime, dLorry, cDate, cTime, cLorry, status, exchange,
        cost, paid, paidDate, invNo, invDate, notes;
    QString notesStamp; // the notes as stored when read (OrderNotesStamp)
    bool customerFound = false; // accountType holds a value only when the customer was found
};
// The order's details, its status named from statusNames (as core::StatusLongName); nullopt
// when the ticket has no row.
std::optional<OrderDetails> ReadOrderDetails(db::Database& d, const QString& statusNames, int32_t ticket);

// Stores the office notes (CNotes) of the order; false when the ticket has no row. The notes
// are cut to the column.
bool UpdateOrderNotes(db::Database& d, int32_t ticket, const QString& notes);

// The stamp of the order's office notes as stored now.
QString OrderNotesStamp(db::Database& d, int32_t ticket);

// Update Notes: the notes typed over those the window showed are stored, under the save lock,
// only while the order's notes are stored as the window read them (stampAsRead). Another
// station's notes since are never written over: nothing is stored and the order is named
// ("Ticket 12") in refused. stamp is the notes' stamp as stored by the save.
struct NotesSave {
    QStringList refused;
    QString stamp;
};
NotesSave SaveOrderNotes(db::Database& d, const QString& station, int32_t ticket, const QString& stampAsRead,
                         const QString& notes);

} // namespace customers
