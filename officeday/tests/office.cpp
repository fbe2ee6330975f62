#include "officeday/tests/office.h"

#include "core/globals.h"
#include "refdata/products.h"
#include "refdata/vat.h"

namespace officeday {

void SetOfficeGlobals(db::Database& d, const QString& folder, const QString& station)
{
    core::gAppTitle = QStringLiteral("Corvane");
    if (!station.isEmpty())
        core::gStationID = station;
    core::gDataDir = folder;
    core::gDefNonAcCuRef = QStringLiteral("HOUSE");
    core::gOrderStatusList = QLatin1String(core::kOrderStatusList);
    core::gPaymentStatusList = QLatin1String(core::kPaymentStatusList);
    refdata::LoadVATTable(d);
    refdata::LoadProducts(d);
}

} // namespace officeday
