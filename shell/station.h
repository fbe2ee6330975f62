// The station register and the shutdown routine. Every running station has a row in the table
// Connections of its company's database (added at start-up, removed at shutdown), so the others
// can see who is working; Clear Logged Users removes rows left behind by stations that stopped
// without shutting down. AppShutdown is the one orderly way the program ends.
#pragma once

#include "core/subsystems.h"

#include <QString>
#include <functional>

namespace shell {

// Adds the row of gStationID to Connections unless it has one.
void RegisterStation();
// Removes the row of gStationID from Connections of the company open (a failure is logged, not
// raised: the station is leaving).
void DeregisterStation();
// The StnID of every other station's row, in database order, joined with ", "; "" when none.
QString OtherStations();
// Removes the other stations' rows of Connections.
void ClearOtherStations();
// Tools > Clear Logged Users (stationcommands.cpp): tells when there is nobody else, otherwise asks
// twice and ClearOtherStations. Cancel or No ends the program through AppShutdown.
void ClearLoggedUsers();
// Saves LastRunCoNo and SoftwareVer for the station, fills missing order dates, removes the
// station's row, closes gDB and ends the process. Does not return.
[[noreturn]] void AppShutdown();

// The order-date fix belongs to the maintenance tools, which come after the shell: their install
// function sets the hook. FixOrderDates runs it, and does nothing while none is set.
inline constexpr core::Hook<void()> kFixOrderDates{"FixOrderDates"};
void FixOrderDates();

// How the process ends: by default at once (open windows are not asked, nothing else runs).
// Tests install a handler that throws, so that an ending can be seen; a handler that returns is
// followed by the default ending. Returns the previous handler.
using ExitHandler = std::function<void(int exitCode)>;
ExitHandler SetExitHandler(ExitHandler handler);
[[noreturn]] void EndProgram(int exitCode);

} // namespace shell
