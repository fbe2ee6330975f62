// The weighbridge subsystem's part of the wiring: the tipping tariff editor and the ticket screen.
#pragma once

#include "core/subsystems.h"

namespace weighbridge {

// Commands mnuCfg_TippingCharges (the Settings gate "TippChrg" runs it) and mnuModules_Tipping
// (also the toolbar's TipSum); form frmTippChrg.
void Install(core::Registry& reg);

} // namespace weighbridge
