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
#include <QStringList>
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
// The same definitions as stored texts (ParseButtonDef reads each): what the configuration shows
// them from.
std::vector<QString> ReadButtonDefTexts(db::Database& d, int count = kButtonCount);

// A button as another station's change to it is named: "Button B1" for button 0, as its tab.
QString ButtonDefName(int index);

// "" when every definition can be stored; otherwise the message naming the first caption that
// holds a ";" (which would shift the fields behind it).
QString CheckButtonDefs(const std::vector<ButtonDef>& defs);

// One tab of the configuration: the stored text it was shown from, and what it holds now, the
// password as its box holds it.
struct ButtonDefOnScreen {
    QString read;
    ButtonDef shown;
};

// Writes the definitions of the tabs (at most eight) changed since they were read into the
// "#Global" rows, never the "#" rows; a tab unchanged is not written, so a save with nothing
// changed leaves the settings as they were. A password box left as read keeps the stored
// field, anything else is stored by PasswordToStore. All under the save lock, in one
// transaction, and only while each row to write still holds the text its tab was read from.
// False, with nothing written: when CheckButtonDefs finds a fault (*error set), or when another
// station changed a definition to write since it was read (*changedElsewhere names the buttons).
bool SaveButtonDefs(db::Database& d, const QString& station, const std::vector<ButtonDefOnScreen>& tabs,
                    QString* error = nullptr, QStringList* changedElsewhere = nullptr);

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
