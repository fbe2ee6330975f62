// The shell's part of the wiring: the main-window commands the shell itself provides.
#pragma once

#include "core/subsystems.h"

namespace shell {

// File > Select Company, File > Exit, Tools > Clear Logged Users, Settings > Configuration and
// User Access (the main window asks for the manager password in front of both when their gates
// say so), Help > About and Dev > Preview Sample Report.
void Install(core::Registry& reg);

} // namespace shell
