// The weighbridge subsystem's part of the wiring.
#pragma once

#include "core/subsystems.h"

namespace weighbridge {

void Install(core::Registry& reg);

} // namespace weighbridge
