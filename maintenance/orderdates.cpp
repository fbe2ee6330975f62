/*
 * Fills in the order date of every sales order saved without one, from its delivery date or else
 * today's, in one transaction; the parameterless form runs this only on the program's open
 * company.
 */
#include "maintenance/orderdates.h"

#include "core/globals.h"
#include "db/db.h"
#include "db/transaction.h"

#include <QDate>

using namespace core;

namespace maintenance {

void FixOrderDates(db::Database& d)
{
    db::Transaction tx(d);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM [So] WHERE [Date] Is Null ORDER BY SoNo"));
    // Today's date is taken once, so every order fixed in one run gets the same date, even past
    // midnight.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    while (!rs->Eof()) {
        const vb::Variant delivery = rs->Fields()["DDate"].Value();
        rs->Edit();
        if (!delivery.isNull() && !delivery.toString().isEmpty())
            rs->Fields()["Date"] = vb::Variant(delivery.toString());
        else
            rs->Fields()["Date"] = vb::Variant(today);
        rs->Update();
        rs->MoveNext();
    }
    rs->Close();
    tx.Commit();
}

void FixOrderDates()
{
    if (gDB && gDB->IsOpen())
        FixOrderDates(*gDB);
}

} // namespace maintenance
