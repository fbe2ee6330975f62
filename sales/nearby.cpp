/*
 * Builds the Near By list from the company's live, delivered orders that have a delivery postcode
 * and a skip type. Each delivery postcode is placed on the map grid, and an order is kept only
 * when it has a grid point, measured against the grid point of the postcode given. One MapGrid
 * serves every lookup, and the wait cursor is held for the whole call. The rows are sorted by
 * distance once all candidates are read.
 */
#include "sales/nearby.h"

#include "customers/mapref.h"
#include "db/db.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <algorithm>

namespace sales {

namespace {

// A Null column shows as empty text.
QString textOf(db::Recordset& rs, const char* column)
{
    const db::Field& f = rs[QLatin1String(column)];
    return f.isNull() ? QString() : f.toString();
}

} // namespace

std::vector<NearbyOrder> ListNearbyOrders(db::Database& d, const customers::MapSettings& map, const QString& postcode,
                                          int32_t ticketOnScreen)
{
    ui::WaitCursor hourglass;
    std::vector<NearbyOrder> rows;

    // One connection to the map for the whole list.
    const customers::MapGrid grid(map);
    int32_t x0 = 0, y0 = 0;
    grid.PointOf(postcode, x0, y0);

    QString sql = QStringLiteral("SELECT So.*, Types.Desc FROM So INNER JOIN Types ON So.TypesNo = Types.TypesNo WHERE ");
    std::vector<vb::Variant> params;
    // The ticket on screen is left out only when it is 1 or above; the placeholder and its
    // parameter are added together, so they stay matched.
    if (ticketOnScreen >= 1) {
        sql += QStringLiteral("So.SoNo <> ? AND ");
        params.emplace_back(int64_t(ticketOnScreen));
    }
    sql += QStringLiteral("So.Active > 0 AND So.Status = 15 AND So.DPc NOT LIKE '' ORDER BY So.SoNo");

    auto rs = d.OpenRecordset(sql, params);
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString dpc = textOf(*rs, "DPc");
        int32_t x = 0, y = 0;
        grid.PointOf(dpc, x, y);
        // Both coordinates must be non-zero for the row to be kept.
        if (x != 0 && y != 0) {
            NearbyOrder o;
            o.soNo = int32_t((*rs)[QStringLiteral("SoNo")].toLong());
            o.km = customers::GridDistanceKm(x0, y0, x, y);
            o.skip = textOf(*rs, "Desc");
            o.dist = vb::Format(o.km, QStringLiteral("000.0"));
            o.delivered = textOf(*rs, "DDate");
            o.adr = textOf(*rs, "DAdr");
            o.details = QString::number(o.soNo) + QStringLiteral(": ") + dpc + QStringLiteral(", Tel: ") +
                        textOf(*rs, "DTel") + QStringLiteral(", Mob: ") + textOf(*rs, "DMob") + QStringLiteral(", ") +
                        textOf(*rs, "DContact") + QStringLiteral(", ") + textOf(*rs, "DName") +
                        QStringLiteral(", ") + o.adr;
            rows.push_back(std::move(o));
        }
        ui::DoEvents();
    }
    rs->Close();

    // stable_sort keeps the query's SoNo order among equal distances.
    std::stable_sort(rows.begin(), rows.end(), [](const NearbyOrder& a, const NearbyOrder& b) { return a.km < b.km; });
    return rows;
}

} // namespace sales
