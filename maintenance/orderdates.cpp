#include "maintenance/orderdates.h"

#include "core/globals.h"
#include "db/db.h"

#include <QDate>

using namespace core;

namespace maintenance {

void FixOrderDates()
{
    if (!gDB || !gDB->IsOpen())
        return;
    auto rs = gDB->OpenRecordset(QStringLiteral("SELECT * FROM [So] WHERE [Date] Is Null ORDER BY SoNo"));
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
}

} // namespace maintenance
