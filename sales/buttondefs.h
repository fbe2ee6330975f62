// The button definitions of the order forms' action buttons: the "#Global" settings B0_Cfg to
// B7_Cfg, one per button, nine fields joined by ";": caption, password, then the flags close,
// clear form ("Cancel"), save, print delivery, print collection, print exchange and clear
// ticket ("Clear"), each "0" or "1". A short or missing value reads its missing fields as empty;
// a flag is on when its leading number is not 0.
//
// Passwords are stored as salted hashes (core/passwords.h) in the password field; an empty
// field means none. A definition still holding a password in clear text is accepted once: the
// first right answer replaces it by its hash. The same goes for the clear password of the
// free-text order form ("#" setting ClearPWD).
#pragma once

#include <QString>
#include <array>
#include <vector>

namespace db {
class Database;
}

namespace sales {

inline constexpr int kButtonCount = 8;

struct ButtonDef {
    QString caption; // "&" marks the access key; empty hides the button
    QString password; // as stored: a hash, "" (or blanks) for none, or old clear text
    bool close = false;
    bool clearForm = false;
    bool save = false;
    bool printDelivery = false;
    bool printCollection = false;
    bool printExchange = false;
    bool clearTicket = false;

    bool hasPassword() const { return !password.trimmed().isEmpty(); }
    bool operator==(const ButtonDef&) const = default;
};

// "B<index>_Cfg".
QString ButtonDefKey(int index);
// A stored definition read by the rule above.
ButtonDef ParseButtonDef(const QString& stored);
// The nine fields as stored.
QString ComposeButtonDef(const ButtonDef& def);

// Definitions of buttons 0..count-1 from the "#Global" rows of the company database d (a missing
// row is made from "#", as GetOpt does). The sales order form reads all eight, the free-text
// order form seven.
std::vector<ButtonDef> ReadButtonDefs(db::Database& d, int count = kButtonCount);

// "" when every definition can be stored; otherwise the message naming the first caption that
// holds a ";" (which would shift the fields behind it).
QString CheckButtonDefs(const std::vector<ButtonDef>& defs);
// Writes the definitions (at most eight) into the "#Global" rows, in one transaction; never the
// "#" rows. A definition that reads as its stored row already does is not written, so a save
// with nothing changed leaves the settings as they were. False, with nothing written and
// *error set, when CheckButtonDefs finds a fault.
bool SaveButtonDefs(db::Database& d, const std::vector<ButtonDef>& defs, QString* error = nullptr);

// The password field to store for what the configuration's password box holds: the stored
// field itself when the box still shows it (a hash stays, clear text becomes its hash), ""
// when the box is empty or blank, otherwise the hash of the typed text.
QString PasswordToStore(const QString& storedField, const QString& boxText);

// Whether typed opens button index whose definition holds storedField: no password always
// does; otherwise the typed text without leading and trailing blanks must be the password,
// letter case counting. An old clear-text password that matches is replaced in B<index>_Cfg
// by its hash; *updatedField (when given) receives the field now stored.
bool ButtonPasswordMatches(db::Database& d, int index, const QString& storedField, const QString& typed,
                           QString* updatedField = nullptr);

// The free-text order form's clear password ("#" setting ClearPWD): typed must be it exactly
// (nothing trimmed); an empty setting refuses every answer. Clear text is replaced by its hash
// on the first right answer.
bool ClearPasswordMatches(db::Database& d, const QString& typed);

} // namespace sales
