// The reference data's part of the wiring: the main window's commands that open the reference
// forms and recount the skips, the makers of the forms the core launchers open, and the steps of
// start-up and of the settings load that the reference data provides.
#pragma once

#include "core/subsystems.h"

namespace refdata {

// Commands mnuSDispSites, mnuCfg_SkipTypes, mnuCfg_Lorries, mnuCfg_Products, mnuCfg_WasteTypes,
// mnuCfg_TareWeights, mnuCfg_WasteStations, mnuModules_Txfr (the toolbar key Txfr runs the last)
// and mnuSettings_RecSTy; forms frmTareW, frmWaste, frmWStn and frmWTxfr; hooks LoadCaches,
// LoadDocCharge and LastOrderNo.
void Install(core::Registry& reg);

} // namespace refdata
