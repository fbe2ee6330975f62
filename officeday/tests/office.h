#pragma once
// The program-wide settings an office station starts with, over a test's company.
#include <QString>

namespace db {
class Database;
}

namespace officeday {

// The title, station (left as it is when empty), data folder, house account, status lists and
// the VAT and product caches of the company d in folder.
void SetOfficeGlobals(db::Database& d, const QString& folder, const QString& station = QStringLiteral("OFFICE1"));

} // namespace officeday
