// The main window's commands that open the reference forms, and the makers of the forms that
// the core launchers (ShowTareWeights ...) open.
#pragma once

namespace refdata {

// Registers mnuSDispSites, mnuCfg_SkipTypes, mnuCfg_Lorries, mnuCfg_Products,
// mnuCfg_WasteTypes, mnuCfg_TareWeights, mnuCfg_WasteStations and mnuModules_Txfr (the toolbar
// key Txfr runs the last), and the form factories of frmTareW, frmWaste, frmWStn and frmWTxfr.
void RegisterCommands();

} // namespace refdata
