// The main window's command dispatcher. The shell builds every menu item and toolbar button;
// each subsystem registers what its items do in the registry (core/subsystems.h) from its
// install function, so the shell never depends on the subsystems built after it. An item with no
// command stays disabled with a tooltip saying so.
#pragma once

#include <QString>

namespace shell {

// Whether a command is registered for the menu item or toolbar key `name`.
bool HasCommand(const QString& name);
// Runs the command through the error boundary: a failure is reported in the menu item's own
// words and the program goes on. False when no command is registered.
bool RunCommand(const QString& name);

inline const char* kNotAvailableTip = "This function is not available yet";

} // namespace shell
