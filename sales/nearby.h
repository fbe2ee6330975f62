// The skips out on delivered orders near a postcode: the "Near By" list of the sales order form
// (lvwSNear), from which the user picks a skip to exchange.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace db {
class Database;
}

namespace customers {
struct MapSettings;
}

namespace sales {

// One row of lvwSNear, its columns in order.
struct NearbyOrder {
    int32_t soNo = 0;
    double km = 0; // straight line, unrounded
    QString skip; // "Skip": Types.Desc
    QString dist; // "Dist": km formatted "000.0"
    QString delivered; // "Delivered": DDate as stored
    QString adr; // "Adr": DAdr
    // "Details": "<SoNo>: <DPc>, Tel: <DTel>, Mob: <DMob>, <DContact>, <DName>, <DAdr>"
    QString details;

    QString key() const { return QString::number(soNo) + QLatin1Char('S'); }
};

// The live delivered orders of the company d (Active above 0, Status 15 "Delivered") that have a delivery
// postcode with a grid point in the map given and a skip type row, other than ticketOnScreen,
// nearest the postcode first (equal distances in ticket order). A postcode without a grid point
// measures from grid point (0, 0). Lets window events run after each candidate.
std::vector<NearbyOrder> ListNearbyOrders(db::Database& d, const customers::MapSettings& map, const QString& postcode,
                                          int32_t ticketOnScreen);

} // namespace sales
