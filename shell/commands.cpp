#include "shell/commands.h"

#include <QHash>

namespace shell {

namespace {
QHash<QString, Command>& table()
{
    static QHash<QString, Command> t;
    return t;
}
}

void RegisterCommand(const QString& name, Command command) { table().insert(name, std::move(command)); }
bool HasCommand(const QString& name) { return table().contains(name); }

bool RunCommand(const QString& name)
{
    auto it = table().constFind(name);
    if (it == table().constEnd() || !*it)
        return false;
    Command c = *it;   // a command may re-register commands while it runs
    c();
    return true;
}

QStringList RegisteredCommands() { return table().keys(); }
void ClearCommands() { table().clear(); }

} // namespace shell
