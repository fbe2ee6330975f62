// The settings load: fills the station ID, the company details and every loaded setting of
// globals.h from the settings store and the table Comp, and refreshes status bar panels 2 and 3.
// Runs at start-up and after the configuration dialogs save.
#pragma once

#include <QString>
#include <cstdint>

#include "core/subsystems.h"

namespace core {

// The steps of the load that belong to parts of the program built on top of the core (the map
// grid, the product slots, the order look-up, the main window), set by their install functions.
// A step whose hook is not set is skipped (the grid point then stays 0, 0).
//
// The grid point of a postcode in metres (0, 0 when unknown).
inline constexpr core::Hook<void(const QString& postcode, int32_t& x, int32_t& y)> kPostcodeToGrid{"PostcodeToGrid"};
// Recomputes product slot 10, the document charge.
inline constexpr core::Hook<void()> kLoadDocCharge{"LoadDocCharge"};
// The highest ticket number formatted "#,0", "" when there is no order.
inline constexpr core::Hook<QString()> kLastOrderNo{"LastOrderNo"};
// Writes a status bar panel of the main window (loading the window when needed).
inline constexpr core::Hook<void(int panel, const QString& text)> kSetStatusPanel{"SetStatusPanel"};

// Needs gDB open and gIniCompanyName set. Every key is read with GetOpt, so a missing station or
// "#Global" row is created by the read.
void LoadSettings();

} // namespace core
