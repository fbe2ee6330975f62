// Invoice by delivery address: the orders of credit-account customers in a period of order
// dates are listed, the user ticks some, and the run makes an invoice of each run of ticked orders
// that share the customer and the delivery postcode (generate.h, GeneratorKind::DeliverySites).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace db {
class Database;
}

namespace invoicing {

// What the list is made from; kept between openings as the "#Global" setting GInvParams.
struct DeliveryListParams {
    QString from; // order dates, as typed
    QString to;
    QString customer; // "" for all
    bool excludePaid = false;
    bool ignoreZero = false; // leave out orders worth exactly 0
};

// "<from>;<to>;<customer>;<Y|N>;<Y|N>;"
QString GInvParamsText(const DeliveryListParams& p);
// A field the text lacks is empty (not ticked).
DeliveryListParams GInvParamsFrom(const QString& text);

struct ListedOrder {
    int32_t soNo = 0;
    QString date; // dd/MM/yyyy
    QString cuRef;
    QString dPc; // as stored
    QString dAdr; // as stored
    bool paid = false;
    double value = 0; // with VAT
    bool invoiced = false; // on an invoice when listed
};

// The live orders (Active above 0) of credit-account customers whose order date lies in the
// period, invoiced or not, by customer, delivery postcode, delivery address (case ignored) and
// ticket. Throws RunRefused when From or To is not a date.
std::vector<ListedOrder> ListOrdersForDelivery(db::Database& d, const DeliveryListParams& p);

} // namespace invoicing
