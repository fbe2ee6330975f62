// The main window's commands by control name. The shell builds every menu item and toolbar
// button; each subsystem registers what its items do (the app wires them at start), so the
// shell never depends on the subsystems built after it. An item with no command stays
// disabled with a tooltip saying so.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace shell {

using Command = std::function<void()>;

// Registers (or replaces) the command run by the menu item or toolbar key `name`
// (e.g. "mnuCfg_SkipTypes", or a toolbar key such as "Cust").
void RegisterCommand(const QString& name, Command command);
bool HasCommand(const QString& name);
// Runs the command; false when none is registered.
bool RunCommand(const QString& name);
QStringList RegisteredCommands();
void ClearCommands();   // tests

inline const char* kNotAvailableTip = "This function is not available yet";

} // namespace shell
