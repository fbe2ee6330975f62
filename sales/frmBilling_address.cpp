#include "sales/frmBilling.h"

namespace sales {

void frmBilling::ConnectDistance() {}

} // namespace sales
