// The user store: the users of a company and what each may use. Users are rows of Sec with an
// ID above 9, each holding one text scrambled in mode 2, "<login name>~<password>~<rights>".
// The password field holds a slow salted hash (Argon2id, core/passwords.h), never the password.
// An older field (a salted SHA-256, "$s$<salt hex>$<hex>") still opens and is rewritten as
// Argon2id at the next good password.
// Modules is the catalogue of what a rights string grants: letter p belongs to the row whose A
// is p, and an upper-case letter A..Z grants it.
//
// All routines work on the one company connection gDB.
#pragma once

#include "core/notice.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace shell {

// ---- Passwords ------------------------------------------------------------------------------
// A new salted hash of the password (a fresh random salt each call).
QString HashPassword(const QString& password);
// Whether typed is the password that the stored field was made from; false for anything that
// is not a hash this store wrote.
bool PasswordMatches(const QString& storedField, const QString& typed);
// Whether a stored field that matched should be rewritten as a new hash (an older form, or
// another cost than new hashes get).
bool PasswordNeedsUpgrade(const QString& storedField);

// ---- The user record ------------------------------------------------------------------------
struct UserRecord {
    QString name; // login name, upper case
    QString password; // the stored field: a salted hash
    QString rights; // the rights string
};

// "name~password~rights" and back. ParseUserRecord: the name up to the first "~", the
// password up to the next, the rest the rights (with one trailing "~" removed).
QString JoinUserRecord(const UserRecord& r);
UserRecord ParseUserRecord(const QString& text);

// The user row of a name (exact comparison) among "SELECT * FROM Sec WHERE ID > 9 ORDER BY ID":
// true and the record (and its ID) when there is one.
bool FindUser(const QString& loginName, UserRecord* record = nullptr, long* id = nullptr);
// The login names of every user row, in ID order.
QStringList UserNames();

// ---- Routines -------------------------------------------------------------------------------
// Whether the name, trimmed and in any case, is a built-in account's (MANAGER, SYSTEM).
bool IsBuiltInUser(const QString& loginName);
// The number of user rows.
int16_t CountUsers();
// The number of Modules rows that have a position.
int16_t CountModules();
// The length a rights string needs to reach every catalogue row: the larger of the row count
// and the highest position (so a catalogue with a gap is still covered whole).
int RightsLength();
// "Y" once per Modules position (RightsLength): every right, while user security is off.
QString AllModulesRights();
// A rights string of length letters: random letters in lower case, then upper case at the
// given positions (from 1).
QString MakeRightsString(int length, const QList<int>& granted);

// The password field of the first row of the name (upper-cased in the caller's variable): a
// hash, or "#" when there is no such row.
QString GetUserPassword(QString& loginName);
// Whether typed is the password of the user of that name (false when there is none). A good
// password kept in an older hash is stored again as a new one (UpgradeUserPassword).
bool CheckUserPassword(const QString& loginName, const QString& typed);

// A good password read from the user row id, whose field needs an upgrade (PasswordNeedsUpgrade):
// the row's password field is stored again as a new hash of typed, nothing else, under the save
// lock and only while the row is stored as it was read (stampAsRead: core::RowStamp of that
// read). A row another station has saved or deleted since is left as it is: the user was still
// let in by the password checked against what was stored. True when written.
bool UpgradeUserPassword(long id, const QString& stampAsRead, const QString& typed);
// Called after the row is read and before the new hash is made and written, where another
// station's save may land; tests stand in for that station here. An empty one (the program's)
// does nothing.
void SetPasswordUpgradeHook(std::function<void()> hook);

// The checks of a user's name and password (both as they will be stored), in this order, each
// refusing with a warning box titled "<title>: Save User Access Rights": an empty name "No Login
// Name Defined !", "~" in the password "Invalid Character, '~' in Password !", "~" in the name
// "Invalid Character, '~' in Login Name !", a name holding a look-alike character (an invisible,
// control or full-width one, core::HasLookAlikeCharacters) "Login Name may not hold invisible or
// full-width characters !". Empty when all pass.
core::Notice UserInputRefusal(const QString& loginName, const QString& password);

// Writes a user: the name upper-cased, the password trimmed (the caller's variables receive
// both), Refused by UserInputRefusal's checks. The row of the name is
// rewritten only when replace is non-zero; when there is none a row is added. The password is
// stored as a hash. The built-in accounts MANAGER and SYSTEM are never created here (only
// CreateBuiltInUser does that): for them only an existing row is rewritten.
// True when a row was written.
bool SaveUserRights(QString& loginName, QString& password, QString& rights, int16_t replace);

// What the user form's write did.
enum class UserWrite { Written, Unchanged, NameTaken, ChangedElsewhere };

// A user's row as a screen showed it: whether there was one, and what it held. The row is told
// changed by its password field and by what its rights grant, never by the scrambled text or the
// letters of rights not granted, which are new at every write.
struct UserStamp {
    bool found = false;
    UserRecord record;
};
// The first row of the name (exact comparison), as stored now.
UserStamp ReadUserStamp(const QString& loginName);

// The user form's write, after its own checks (UserInputRefusal's refusals are thrown as
// core::Refused all the same): rewrites the first row of the name (upper case) or adds one. An
// empty password leaves the stored password of an existing row as it is; a new row gets the empty
// password, but a built-in name's (IsBuiltInUser) is refused then, as core::Refused "No Password
// Defined for <name> !". A save that changes nothing the form shows writes nothing (Unchanged):
// the row keeps its password (the box empty, or the stored password typed) and grants what
// rights grants at each of the positions shown; a name without a row is left without one while
// the password is empty and rights grants none of them, which is what a missing row shows.
// asNew: the form holds a new user, so a row the name has (another station's, added since) is
// left as it is (NameTaken). asShown: the row as the form showed the user it saves (not for a new
// user): a save that changes nothing of what was shown writes nothing (Unchanged), and one over a
// row another station has changed, added or deleted since (its password field, or a right granted
// at a position shown) writes nothing and is refused (ChangedElsewhere). Decided and written under
// the save lock, in one transaction, from what is stored then.
UserWrite WriteUser(const QString& loginName, const QString& password, const QString& rights, const QList<int>& shown,
                    bool asNew = false, const UserStamp* asShown = nullptr);

// Deletes the first user row of the name, as stored then; false when there is none. Under the
// save lock, in one transaction.
bool DeleteUserRow(const QString& loginName);

// What the user form's Delete did.
enum class UserDelete { Deleted, NoRow, DeletedElsewhere, ChangedElsewhere };

// The user form's Delete of the user it shows: deletes the first row of the name only while it
// shows as asShown at the positions shown (its password field, and what it grants there). A row
// another station has changed or added since is left as it is (ChangedElsewhere); one it has
// deleted since is DeletedElsewhere; NoRow when there was none, shown or stored. Decided and
// written under the save lock, in one transaction, from what is stored then.
UserDelete DeleteShownUser(const QString& loginName, const UserStamp& asShown, const QList<int>& shown);

// ---- The built-in accounts ------------------------------------------------------------------
// The settings key whose "#" row holds the built-in passwords (scrambled
// "MANAGER~<hash>~SYSTEM~<hash>"), read only when an account is created.
inline constexpr const char* kBuiltInPwdsKey = "BuiltInPwds";
// The password hash a built-in account (MANAGER or SYSTEM) is created with; "" with found false
// when the setting has none for it.
QString BuiltInPasswordHash(const QString& name, bool* found = nullptr);
// A setting written before it held hashes holds the passwords themselves: each is replaced by its
// hash. Runs at every start (EnsureBuiltInUsers) and before an account is created.
void UpgradeBuiltInPasswords();

// Creates the built-in account (MANAGER or SYSTEM) with its password hash from BuiltInPwds and 52
// random upper-case letters as rights, when the company has no row of that name. The caller's
// explicit choice: nothing else re-creates a deleted account. False when nothing was written
// (the row exists, the name is not built-in, or the setting has no password for it). Decided and
// written under the save lock, in one transaction, from what is stored then: a row another
// station made meanwhile is left as it is.
bool CreateBuiltInUser(const QString& name);

// Start-up: upgrades the built-in passwords' setting (UpgradeBuiltInPasswords); then, when the
// company has no user row at all, creates MANAGER and then SYSTEM and writes the "#Global"
// SecType "S0" (user security off). With any user row it creates nothing.
void EnsureBuiltInUsers();

// Start-up: adds the rows of the delivered catalogue (Modules) whose position the company's
// catalogue lacks, as a company made before a right was added lacks its row; the positions added.
// Rows already there are left as they are.
QList<int> AddMissingModules();

} // namespace shell
