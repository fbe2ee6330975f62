// The customers subsystem's part of the wiring: the customer, supplier and customers-on-account
// forms, the map look-ups the settings load and System Configuration use, and the developer
// menu's grid re-coding form.
#pragma once

#include "core/subsystems.h"

namespace customers {

// Commands mnuModules_Cust (the toolbar's Cust runs it), mnuModules_Supp, mnuTools_AccMark and
// mnuDev_EncodeGrid; hooks PostcodeToGrid, MapReference and MapBooks.
void Install(core::Registry& reg);

} // namespace customers
