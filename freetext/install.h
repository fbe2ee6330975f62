// The free-text order subsystem's part of the wiring: Modules > Free-Text Orders and the toolbar's
// Text button open the free-text order form; Modules > Batch Data Entry and the toolbar's Batch
// button open Batch Edit.
#pragma once

#include "core/subsystems.h"

namespace freetext {

void Install(core::Registry& reg);

} // namespace freetext
