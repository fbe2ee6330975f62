/*
 * Reads, checks and writes the action-button definitions kept as ";"-joined option texts, and
 * checks the button and clear passwords typed against them. ParseButtonDef and ComposeButtonDef
 * convert between the stored text and ButtonDef, and every reader and writer goes through them.
 * SaveButtonDefs compares each tab with the text it was read from, hashes new passwords, runs
 * CheckButtonDefs over all tabs and hands only the changed ones to core::WriteUnlessChanged. The
 * two password checks accept an old clear-text password and then store its hash through upgraded.
 */
#include "sales/buttondefs.h"

#include "core/passwords.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "db/db.h"
#include "db/transaction.h"
#include "vb/vb.h"

#include <QStringList>

namespace sales {

namespace {

const QString kGlobal = QStringLiteral("#Global");
// The field count ComposeButtonDef asserts; ParseButtonDef relies on its padding to reach it.
constexpr int kFields = 9;

bool isHash(const QString& field) { return field.startsWith(QLatin1String("$argon2")); }

// Val reads the leading number, so "1", "1x" and "2" are on, while "", "0" and text with no
// leading digit are off.
bool flagOn(const QString& field) { return vb::Val(field) != 0; }

QString flagText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// The stored field to keep after a right answer: a current hash stays, anything else becomes
// the hash of the password.
QString upgraded(const QString& storedField, const QString& password)
{
    if (isHash(storedField) && core::StoredPasswordIsCurrent(storedField))
        return storedField;
    return core::HashStoredPassword(password);
}

} // namespace

QString ButtonDefKey(int index) { return QStringLiteral("B%1_Cfg").arg(index); }

ButtonDef ParseButtonDef(const QString& stored)
{
    // Padding with eleven ";" guarantees at least twelve pieces, so f[0] to f[8] always exist. For
    // example, "Save;;0;0;1" gives caption "Save", no password and only save on.
    const QStringList f = (stored + QStringLiteral(";;;;;;;;;;;")).split(QLatin1Char(';'));
    ButtonDef d;
    d.caption = f[0];
    d.password = f[1];
    d.close = flagOn(f[2]);
    d.clearForm = flagOn(f[3]);
    d.save = flagOn(f[4]);
    d.printDelivery = flagOn(f[5]);
    d.printCollection = flagOn(f[6]);
    d.printExchange = flagOn(f[7]);
    d.clearTicket = flagOn(f[8]);
    return d;
}

QString ComposeButtonDef(const ButtonDef& d)
{
    const QStringList f = {d.caption,
                           d.password,
                           flagText(d.close),
                           flagText(d.clearForm),
                           flagText(d.save),
                           flagText(d.printDelivery),
                           flagText(d.printCollection),
                           flagText(d.printExchange),
                           flagText(d.clearTicket)};
    Q_ASSERT(f.size() == kFields);
    return f.join(QLatin1Char(';'));
}

std::vector<ButtonDef> ReadButtonDefs(db::Database& d, int count)
{
    std::vector<ButtonDef> defs;
    for (const QString& text : ReadButtonDefTexts(d, count))
        defs.push_back(ParseButtonDef(text));
    return defs;
}

std::vector<QString> ReadButtonDefTexts(db::Database& d, int count)
{
    std::vector<QString> texts;
    // count is capped at kButtonCount, so a larger count still reads at most eight rows.
    for (int i = 0; i < count && i < kButtonCount; ++i)
        texts.push_back(core::GetOpt(d, kGlobal, ButtonDefKey(i)));
    return texts;
}

QString ButtonDefName(int index) { return QStringLiteral("Button B%1").arg(index + 1); }

QString CheckButtonDefs(const std::vector<ButtonDef>& defs)
{
    // Buttons are checked in order and the caption before the password, so the message names the
    // first fault only.
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].caption.contains(QLatin1Char(';')))
            return QStringLiteral("The caption of button B%1 holds a \";\", which a button definition cannot keep.\r\n"
                                  "Nothing was saved.")
                .arg(i + 1);
        if (defs[i].password.contains(QLatin1Char(';')))
            return QStringLiteral("The password of button B%1 holds a \";\", which a button definition cannot keep.\r\n"
                                  "Nothing was saved.")
                .arg(i + 1);
    }
    return QString();
}

bool SaveButtonDefs(db::Database& d, const QString& station, const std::vector<ButtonDefOnScreen>& tabs, QString* error,
                    QStringList* changedElsewhere)
{
    if (error)
        error->clear();
    if (changedElsewhere)
        changedElsewhere->clear();
    // What each tab stores: the definition as read where the tab is unchanged, which is never
    // written; a new password is hashed here, before the save lock is taken.
    std::vector<ButtonDef> defs;
    std::vector<core::ReadBack> changed;
    for (size_t i = 0; i < tabs.size() && i < size_t(kButtonCount); ++i) {
        const ButtonDefOnScreen& tab = tabs[i];
        // A caption parsed from stored text can never hold ";", because the split consumes every
        // ";".
        const ButtonDef read = ParseButtonDef(tab.read);
        // An unchanged tab keeps the definition as read, even if its password is still clear text.
        if (tab.shown == read) {
            defs.push_back(read);
            continue;
        }
        ButtonDef def = tab.shown;
        // Hashing happens here, before WriteUnlessChanged takes its lock, so the lock is not held
        // while hashes are worked out.
        def.password = PasswordToStore(read.password, tab.shown.password);
        defs.push_back(def);
        const QString key = ButtonDefKey(int(i));
        // The reader and writer run later, inside WriteUnlessChanged: they capture d by reference
        // and key and def by value, so d must outlive that call. The reader uses GetOptFrom rather
        // than GetOpt.
        changed.push_back({ButtonDefName(int(i)), tab.read, [&d, key] { return core::GetOptFrom(d, kGlobal, key); },
                           [&d, key, def] { core::SetOpt(d, kGlobal, key, ComposeButtonDef(def)); }});
    }
    // All tabs are checked, unchanged ones too, before anything is written, so a fault writes
    // nothing.
    const QString fault = CheckButtonDefs(defs);
    if (!fault.isEmpty()) {
        if (error)
            *error = fault;
        return false;
    }
    const QStringList stale = core::WriteUnlessChanged(d, station, changed);
    if (changedElsewhere)
        *changedElsewhere = stale;
    // A non-empty stale list means the write was refused for the buttons it names.
    return stale.isEmpty();
}

QString PasswordToStore(const QString& storedField, const QString& boxText)
{
    // A blank box clears the password; the stored field is not consulted.
    if (boxText.trimmed().isEmpty())
        return QString();
    // For example, stored clear text "abc" left in the box is stored as the hash of "abc", while a
    // stored hash left in the box stays as it is.
    if (boxText == storedField)
        return isHash(storedField) ? storedField : core::HashStoredPassword(storedField);
    return core::HashStoredPassword(boxText);
}

bool ButtonPasswordMatches(db::Database& d, int index, const QString& storedField, const QString& typed,
                           QString* updatedField)
{
    if (updatedField)
        *updatedField = storedField;
    // A blank stored field lets any answer through and never writes.
    if (storedField.trimmed().isEmpty())
        return true;
    const QString answer = typed.trimmed();
    // Clear text is compared exactly after trimming the answer; a hash is checked by
    // core::StoredPasswordMatches.
    const bool right = isHash(storedField) ? core::StoredPasswordMatches(storedField, answer) : answer == storedField;
    if (!right)
        return false;
    const QString keep = upgraded(storedField, answer);
    if (keep != storedField) {
        // Only the password field changes, and only while the stored row still holds it.
        db::Transaction tx(d);
        ButtonDef def = ParseButtonDef(core::GetOpt(d, kGlobal, ButtonDefKey(index)));
        if (def.password == storedField) {
            def.password = keep;
            core::SetOpt(d, kGlobal, ButtonDefKey(index), ComposeButtonDef(def));
        }
        tx.Commit();
        if (updatedField)
            *updatedField = keep;
    }
    return true;
}

bool ClearPasswordMatches(db::Database& d, const QString& typed)
{
    const QString key = QStringLiteral("ClearPWD");
    // The clear password lives under "#", not "#Global".
    const QString stored = core::GetOpt(d, QStringLiteral("#"), key);
    if (stored.isEmpty())
        return false;
    // Unlike ButtonPasswordMatches, the answer is not trimmed, so a trailing blank makes it wrong.
    const bool right = isHash(stored) ? core::StoredPasswordMatches(stored, typed) : typed == stored;
    if (!right)
        return false;
    const QString keep = upgraded(stored, typed);
    // This write is not wrapped in a transaction and does not re-read the setting first.
    if (keep != stored)
        core::SetOpt(d, QStringLiteral("#"), key, keep);
    return true;
}

} // namespace sales
