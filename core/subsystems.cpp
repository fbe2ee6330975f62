/*
 * Keeps the registry's three name-keyed tables of commands, form makers and hooks, and the single
 * instance the program uses.
 */
#include "core/subsystems.h"

namespace core {

void Registry::AddCommand(const QString& control, Command command)
{
    m_commands.insert(control, std::move(command));
}

bool Registry::HasCommand(const QString& control) const
{
    auto it = m_commands.constFind(control);
    // A name registered with an empty function counts as not registered.
    return it != m_commands.constEnd() && bool(*it);
}

Registry::Command Registry::FindCommand(const QString& control) const
{
    return m_commands.value(control);
}

QStringList Registry::Commands() const
{
    return m_commands.keys();
}

void Registry::AddForm(const QString& formName, FormMaker maker)
{
    m_forms.insert(formName, std::move(maker));
}

bool Registry::HasForm(const QString& formName) const
{
    auto it = m_forms.constFind(formName);
    return it != m_forms.constEnd() && bool(*it);
}

QWidget* Registry::MakeForm(const QString& formName) const
{
    // value() gives an empty maker for an unknown name, so MakeForm returns nullptr instead of
    // calling it.
    const FormMaker maker = m_forms.value(formName);
    return maker ? maker() : nullptr;
}

void Registry::ClearCommands()
{
    // Forms and hooks stay registered.
    m_commands.clear();
}

void Registry::Clear()
{
    m_commands.clear();
    m_forms.clear();
    m_hooks.clear();
}

Registry& Subsystems()
{
    // A function-local static is built on the first call, and every later call returns the same
    // object.
    static Registry registry;
    return registry;
}

} // namespace core
