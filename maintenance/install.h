// The maintenance tools' part of the wiring: the order-date fix that shutdown and database
// maintenance run, and the Tools menu's maintenance commands.
#pragma once

#include "core/subsystems.h"

namespace maintenance {

// Hooks FixOrderDates, CompactCompanyDB, RecalcBalances, RebuildPrevAddresses, UpdateDatabase;
// commands mnuTools_Backup, mnuTools_CL2Demo, mnuDev_Modules, mnuDev_ZeroLen, mnuDev_ExMenu,
// mnuDev_Test, mnuDev_FixCu, mnu_DevCuRef, mnu_DevCuRef2, mnuDev_DocDB.
void Install(core::Registry& reg);

} // namespace maintenance
