#include "sales/frmBilling.h"

namespace sales {

void frmBilling::ConnectOrders() {}

} // namespace sales
