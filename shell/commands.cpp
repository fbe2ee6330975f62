#include "shell/commands.h"

#include "core/subsystems.h"
#include "shell/frmMain.h"
#include "ui/guard.h"

#include <QAction>

using namespace core;

namespace shell {

namespace {

// The user's words for a command: its menu item's caption ("Lorries"), else the control name.
QString commandCaption(const QString& name)
{
    const frmMain* w = MainWindow();
    const QAction* a = w ? w->menuControl(name) : nullptr;
    if (!a && w)
        a = w->toolbarButton(name);
    QString text = a ? a->text() : QString();
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.isEmpty() ? name : text;
}

} // namespace

bool HasCommand(const QString& name) { return core::Subsystems().HasCommand(name); }

bool RunCommand(const QString& name)
{
    // A copy: a command may re-register commands while it runs.
    const core::Registry::Command c = core::Subsystems().FindCommand(name);
    if (!c)
        return false;
    ui::Guard(commandCaption(name), c);
    return true;
}

} // namespace shell
