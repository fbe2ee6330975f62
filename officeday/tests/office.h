#pragma once
// The program-wide settings an office station starts with, over a test's company.
#include <QString>
#include <cstdint>

namespace db {
class Database;
}

namespace officeday {

// The title, station (left as it is when empty), data folder, house account, status lists and
// the VAT and product caches of the company d in folder.
void SetOfficeGlobals(db::Database& d, const QString& folder, const QString& station = QStringLiteral("OFFICE1"));

// Ticket collected today at the counter as Collections saves it, with the amount typed ("" for
// none): the payment status from the amount, paid in cash. False when the save did not go in.
bool CollectAtCounter(db::Database& d, int32_t ticket, const QString& amount);

} // namespace officeday
