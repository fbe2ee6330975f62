#pragma once

#include "core/subsystems.h"

namespace invoicing {

// Commands mnuInvGenInv2 and mnuInv_GenInv2 (Generate Invoices).
void Install(core::Registry& reg);

} // namespace invoicing
