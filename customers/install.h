// The customers subsystem's part of the wiring: the map look-ups the settings load and System
// Configuration use, and the developer menu's grid re-coding form.
#pragma once

#include "core/subsystems.h"

namespace customers {

// Command mnuDev_EncodeGrid; hooks PostcodeToGrid, MapReference and MapBooks.
void Install(core::Registry& reg);

} // namespace customers
