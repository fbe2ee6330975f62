/*
 * Copies the stored delivery date, time and lorry of the exchange order onto the exchanged order's
 * collection fields, within one database transaction that is committed only when the update has
 * run.
 */
#include "sales/exchange.h"

#include "db/db.h"
#include "refdata/stock.h"

namespace sales {

bool CollectOnExchangeDay(db::Database& d, int32_t exchange, int32_t exchanged)
{
    db::Transaction tx(d);
    const auto day = d.Row(QStringLiteral("SELECT DDate, DTime, DLorry FROM So WHERE SoNo = ?"), {exchange});
    const auto old = d.Row(QStringLiteral("SELECT Status FROM So WHERE SoNo = ?"), {exchanged});
    // A status at or above refdata::kFirstInStatus counts as collected already; returning here
    // skips Commit, so the transaction is left uncommitted.
    if (!day || !old || (*old)[QStringLiteral("Status")].toLong() >= refdata::kFirstInStatus)
        return false;
    d.Execute(QStringLiteral("UPDATE So SET CDate = ?, CTime = ?, CLorry = ? WHERE SoNo = ?"),
              {(*day)[QStringLiteral("DDate")], (*day)[QStringLiteral("DTime")], (*day)[QStringLiteral("DLorry")], exchanged});
    tx.Commit();
    return true;
}

} // namespace sales
