// The two addresses of the order on screen besides storing them: the map reference and the
// straight-line distance of a postcode, the road distance shown beside it, and the delivery
// address copied from the order whose skip is exchanged. The sales order form calls these on
// its OrderScreen; the web request itself is customers::clsGoogle.
#pragma once

#include "sales/orderscreen.h"

#include <QString>
#include <array>

namespace db {
class Database;
}

namespace sales {

enum class AddressSide { Billing,
                         Delivery };

// The postcode exit of one side, up to the web request: the postcode upper-cased; unless the
// map reference box holds text while the postcode box is empty, the postcode label repeats it,
// the map reference box gets MapReference of it, the side's distance (bDist or dDist) the
// straight-line kilometres (0 for an empty or unknown postcode) and the distance label
// DistanceText of them in the settings' unit. True when the exit went that far, so the road
// distance is asked next.
bool PostcodeExit(const OrderSettings& settings, OrderScreen& s, AddressSide side);

// The distance label after a road distance came back: the distance text in place of what it
// showed (unless it is empty), then ", " and the time text (unless that is empty).
QString RoadDistanceLabel(const QString& shown, const QString& distance, const QString& time);

// Whether the address the service matched holds the postcode asked for (letter case ignored).
bool MatchesPostcode(const QString& matchedAddress, const QString& postcode);

// The three delivery lines of a stored address text, as every address is split (no piece lost).
std::array<QString, 3> DeliveryLinesOf(const QString& dAdr);

// "Copy Adr": the delivery details of the order whose ticket number is the whole-number value of
// txtBExchSO: chkBIsDelAdr ticked, contact, company, postcode (and its label), map reference,
// address lines, telephone, mobile, fax and e-mail. A stored map reference is kept as it is;
// without one the map reference and the straight-line distance are worked out (dDist,
// lblDSlDist, in the settings' unit). False, with nothing changed, when the number is below 1 or
// no order in d has it.
bool CopyExchangeAddress(db::Database& d, const OrderSettings& settings, OrderScreen& s);

// The ticket at the start of a notice ("2: LS3 3CC, ..." gives "2"); "0" when it begins with no
// number.
QString LeadingTicket(const QString& notice);

} // namespace sales
