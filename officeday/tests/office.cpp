/*
 * Prepares the program-wide globals and the VAT and product caches for a test company, and records
 * a counter collection through the same load-then-save routines that Collections uses, returning
 * false when the order cannot be loaded or saved.
 */
#include "officeday/tests/office.h"

#include "core/globals.h"
#include "despatch/collect.h"
#include "ui/scripted.h"
#include "refdata/products.h"
#include "refdata/vat.h"

#include <QDate>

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

bool CollectAtCounter(db::Database& d, int32_t ticket, const QString& amount)
{
    const auto loaded = despatch::LoadCollectionOrder(d, ticket);
    if (!loaded)
        return false;
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    despatch::CollectionOrder v = loaded->values;
    v.status = 25;
    v.colDate = today;
    v.paidAmt = amount;
    v.paidDate = today;
    // The amount is compared with the order's stored value, so a part payment and a full payment
    // get different statuses.
    v.pmtStatus = despatch::PaymentStatusFromAmount(amount, loaded->loaded.orderValue);
    v.pmtType = QStringLiteral("Cash");
    // Any message box raised during the save leaves this object not ok, so the call then reports
    // false even when the row was saved.
    ui::ScriptedModals none;
    return despatch::SaveCollectionOrder(d, core::gStationID, v, loaded->loaded, QDate::currentDate()) && none.ok();
}

} // namespace officeday
