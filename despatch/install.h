#pragma once

#include "core/subsystems.h"

namespace despatch {
// Command mnuModules_Despatch (and with it the toolbar's Despatch button): the Despatch Manager.
void Install(core::Registry& reg);
} // namespace despatch
