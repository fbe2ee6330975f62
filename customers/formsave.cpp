/*
 * Holds the reference-box rule and the two steps around a save that the customer and supplier
 * forms share, both working through the form's RecordOnScreen.
 */
#include "customers/formsave.h"

#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/text.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QComboBox>

namespace customers {

core::KeyRule ReferenceRule(std::function<bool(const QString& ref)> stored)
{
    core::KeyRule rule;
    // Text with look-alike characters reads as no key; any other text is trimmed and upper-cased,
    // so " ab12 " names "AB12".
    rule.read = [](const QString& text) -> std::optional<QString> {
        if (core::HasLookAlikeCharacters(text))
            return std::nullopt;
        return text.trimmed().toUpper();
    };
    rule.refusal = core::LookAlikeRefusal(QStringLiteral("Reference"));
    rule.stored = std::move(stored);
    return rule;
}

bool MayReplace(core::RecordOnScreen& shown, QComboBox* keyBox, const QString& newRef, const QString& load)
{
    if (shown.MayReplace(load))
        return true;
    // Only a form that shows no stored record and has an empty box gets newRef back, so after a No
    // a new record's reference stays where it was.
    if (shown.ShownKey().isEmpty() && keyBox->currentText().isEmpty())
        keyBox->setEditText(newRef);
    return false;
}

bool SettleSave(core::RecordOnScreen& shown, SaveResult result, const QString& ref, const QString& title,
                const std::function<SaveResult()>& saveAsNew, const std::function<void()>& reload)
{
    if (result.outcome == SaveOutcome::Gone) {
        if (!shown.StoreAgain(ref))
            return false;
        // The retry's result goes through the same switch below, so a second Gone, or a refusal,
        // ends in a message box with its message.
        result = saveAsNew();
    }
    switch (result.outcome) {
    case SaveOutcome::Saved:
        return true;
    case SaveOutcome::Changed:
        // Nothing was written: the form keeps what was typed unless the user takes the record as
        // it is stored now.
        if (shown.TakeStored(result.message))
            reload();
        return false;
    case SaveOutcome::Taken:
        ui::MsgBox(shown.HoldsAnother(ref), ui::vbExclamation, title);
        return false;
    case SaveOutcome::Refused:
    case SaveOutcome::Gone:
        break;
    }
    ui::MsgBox(result.message, ui::vbExclamation, title);
    return false;
}

} // namespace customers
