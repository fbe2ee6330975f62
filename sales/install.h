// The sales order entry subsystem's part of the wiring: the Sales Order Entry form and its
// menu and toolbar commands.
#pragma once

#include "core/subsystems.h"

namespace sales {

void Install(core::Registry& reg);

} // namespace sales
