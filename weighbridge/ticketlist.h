// The ticket screen's lists read from the database: the tickets of a direction and partner from
// a date on, the date the list opens at, the two partner lists and the history lists.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace db {
class Database;
}

namespace weighbridge {

// Each list is read from the company database d it is given.

// The ticket list's lines, in ticket-number order: the thirteen columns of TicketListColumns
// from the stored rows (weights "0,000" and left out when not above 0; the nett "0.0" for cubic
// yards). inOut "I" or "O" lists that direction, "" both; fromDate "dd/mm/yyyy" lists the
// tickets dated from that day on ("", or a text that is no date, lists every date); partner ""
// lists every partner.
std::vector<QStringList> ListTicketRows(db::Database& d, const QString& fromDate, const QString& inOut, const QString& partner);

// The Date of the highest-numbered ticket of the direction ("" both); "" when there is none.
QString LatestTicketDate(db::Database& d, const QString& inOut);

// The partner lists: customers marked for the weighbridge by CuRef, "== Suppliers ==", then the
// suppliers in SupplierNo order; each entry's number (CustomersNo, SupplierNo; 0 for the
// separator). supplierStart is the position of the first supplier.
struct PartnerLists {
    QStringList refs;
    QList<int32_t> numbers;
    int supplierStart = 0;
};
inline constexpr const char* kSupplierSeparator = "== Suppliers ==";
PartnerLists ReadPartnerLists(db::Database& d);

// The distinct values of a Tip_History column ("LorryReg", "Location", "EWCCode"), sorted.
QStringList TipHistoryValues(db::Database& d, const QString& column);
// After a save the registration and location lists come from the tickets themselves.
QStringList TicketRegistrations(db::Database& d);
QStringList TicketLocations(db::Database& d);

// The ticket's other lists: the physical forms (by Code), the modes of disposal and the disposal
// sites (by ID), a "" for a Null.
QStringList PhysicalForms(db::Database& d);
QStringList DisposalModes(db::Database& d);
QStringList DisposalSiteNames(db::Database& d);
// The licence number of the (first) disposal site of that name; nothing when there is none.
std::optional<QString> DisposalSiteLicence(db::Database& d, const QString& site);
// Whether a ticket of that number is stored.
bool TicketStored(db::Database& d, int32_t ticketNo);

// The Environment Agency's hazards in list order: code, description and the key a chosen hazard
// is stored under ("<No>A").
struct Hazard {
    QString code;
    QString description;
    QString key;
};
std::vector<Hazard> HazardList(db::Database& d);

} // namespace weighbridge
