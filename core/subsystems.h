// How the subsystems are wired together: one registry, filled at start by each subsystem
// library's install function (refdata::Install, customers::Install ...), which the program calls
// in build order. A lower layer never calls a later subsystem directly; it asks the registry:
//
//   - commands: what a menu item or toolbar key runs, by control name (the main window builds
//     every item; one with no command stays disabled);
//   - forms: how a form of a later subsystem is made, by form name;
//   - hooks: a routine a lower layer calls and a later subsystem provides. The layer that calls
//     declares the hook with its signature, next to the code that calls it:
//
//       inline constexpr core::Hook<QString(const QString& postcode)> kMapReference{"MapReference"};
//       ...
//       if (auto mapReference = core::Subsystems().Get(kMapReference))
//           text = mapReference(postcode);
//
//     and the subsystem that provides it sets it in its install function:
//
//       reg.Set(shell::kMapReference, &customers::MapReference);
//
// A hook that is not set is empty: the caller skips the step or gives its own fallback.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <type_traits>

class QWidget;

namespace core {

template <class Sig>
struct Hook {
    const char* name;
};

class Registry {
public:
    using Command = std::function<void()>;
    using FormMaker = std::function<QWidget*()>;

    // Registers (or replaces) the command of a menu item or toolbar key ("mnuCfg_Lorries", "Cust").
    void AddCommand(const QString& control, Command command);
    bool HasCommand(const QString& control) const;
    // The command, or an empty one.
    Command FindCommand(const QString& control) const;
    QStringList Commands() const;

    // Registers how a form is made ("frmTareW"); MakeForm gives a new instance, nullptr when no
    // subsystem registered one.
    void AddForm(const QString& formName, FormMaker maker);
    bool HasForm(const QString& formName) const;
    QWidget* MakeForm(const QString& formName) const;

    template <class Sig>
    void Set(Hook<Sig> hook, std::type_identity_t<std::function<Sig>> routine)
    {
        m_hooks.insert(QString::fromLatin1(hook.name), std::any(std::move(routine)));
    }
    // The routine set for the hook; an empty function when none is.
    template <class Sig>
    std::function<Sig> Get(Hook<Sig> hook) const
    {
        auto it = m_hooks.constFind(QString::fromLatin1(hook.name));
        if (it == m_hooks.constEnd())
            return {};
        const auto* routine = std::any_cast<std::function<Sig>>(&*it);
        return routine ? *routine : std::function<Sig>();
    }
    template <class Sig>
    bool Has(Hook<Sig> hook) const
    {
        return bool(Get(hook));
    }
    template <class Sig>
    void Unset(Hook<Sig> hook)
    {
        m_hooks.remove(QString::fromLatin1(hook.name));
    }

    void ClearCommands();
    // Everything (tests).
    void Clear();

private:
    QHash<QString, Command> m_commands;
    QHash<QString, FormMaker> m_forms;
    QHash<QString, std::any> m_hooks;
};

// The program's one registry.
Registry& Subsystems();

} // namespace core
