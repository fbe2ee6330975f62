// What the customer and supplier forms share about the record on screen: how their reference
// box is read, and what they do with the outcome of their save routine.
#pragma once

#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "customers/custdata.h"

#include <QString>

class QComboBox;
#include <functional>

namespace customers {

// A reference box: its text trimmed and upper-cased; text with invisible or full-width
// characters names no record (a server's compare would match it to another reference where a
// file's would not). stored says whether a record has the reference.
core::KeyRule ReferenceRule(std::function<bool(const QString& ref)> stored);

// The gate of every path that replaces the record on screen (RecordOnScreen::MayReplace). At a No
// a new record keeps the reference it was given (newRef) in the key box, where the kit puts back
// a stored record's key.
bool MayReplace(core::RecordOnScreen& shown, QComboBox* keyBox, const QString& newRef, const QString& load);

// True when the record on screen was stored. A record deleted meanwhile (Gone) is stored anew
// only when the user agrees (saveAsNew); another station's change is told (RecordOnScreen::
// TakeStored), and at Yes reload shows what is stored; a reference another record holds and a
// refusal are told. Boxes of their own are titled title.
bool SettleSave(core::RecordOnScreen& shown, SaveResult result, const QString& ref, const QString& title,
                const std::function<SaveResult()>& saveAsNew, const std::function<void()>& reload);

} // namespace customers
