// The maintenance tools' part of the wiring: the order-date fix that shutdown and database
// maintenance run.
#pragma once

#include "core/subsystems.h"

namespace maintenance {

// Hook FixOrderDates.
void Install(core::Registry& reg);

} // namespace maintenance
