// The weighbridge subsystem's part of the wiring: the tipping tariff editor.
#pragma once

#include "core/subsystems.h"

namespace weighbridge {

// Command mnuCfg_TippingCharges (the Settings gate "TippChrg" runs it); form frmTippChrg.
void Install(core::Registry& reg);

} // namespace weighbridge
