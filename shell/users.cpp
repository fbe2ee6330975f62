#include "shell/users.h"

#include "core/globals.h"
#include "core/passwords.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "core/text.h"
#include "db/database.h"
#include "db/transaction.h"
#include "schema/schema.h"
#include "shell/security.h"
#include "ui/modal.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>

using namespace core;

namespace shell {

namespace {

constexpr int kMode = 2; // the user store scrambles in mode 2 only
constexpr const char* kUserRows = "SELECT * FROM Sec WHERE ID > 9 ORDER BY ID";
constexpr const char* kUserRow = "SELECT * FROM Sec WHERE ID = ?";

std::function<void()> gUpgradeHook;

db::Database& database()
{
    if (!gDB)
        throw db::DbError(QStringLiteral("No company database is open"));
    return *gDB;
}

// The older hash form's digest, read only to upgrade a field at the next good password.
QString digest(const QString& salt, const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The text of a Sec row, unscrambled (a Null A counts as empty).
QString rowText(db::Recordset& rs)
{
    return Unscramble(rs["A"].isNull() ? QString() : rs["A"].toString(), kMode);
}

bool isBuiltIn(const QString& name) { return name == "MANAGER" || name == "SYSTEM"; }

// New rows take the table's counter, and only rows above 9 are users: a table whose counter has
// not yet passed 9 gets the placeholder row 9 first, so the next number handed out is above it.
void reserveUserIds()
{
    auto rs = database().OpenRecordset("SELECT Max(ID) AS Top FROM Sec");
    const long long top = rs->Eof() || (*rs)["Top"].isNull() ? 0 : (*rs)["Top"].toLong();
    if (top < 9)
        database().Execute("INSERT INTO Sec (ID, A) VALUES (9, '')");
}

void addRow(const QString& record)
{
    reserveUserIds();
    auto rs = database().OpenRecordset("SELECT * FROM Sec WHERE ID > 9");
    rs->AddNew();
    (*rs)["A"] = vb::Variant(Scramble(record, kMode));
    rs->Update();
}

// Writes the record into the first row of its name, or adds a row; replace false leaves an
// existing row alone. keepPassword: an existing row keeps its stored password field.
bool writeRecord(UserRecord r, bool replace, bool keepPassword, bool mayCreate)
{
    auto rs = database().OpenRecordset(kUserRows);
    while (!rs->Eof()) {
        const QString text = rowText(*rs);
        if (text.startsWith(r.name + "~")) {
            const UserRecord found = ParseUserRecord(text);
            if (!replace)
                return false;
            if (keepPassword)
                r.password = found.password;
            rs->Edit();
            (*rs)["A"] = vb::Variant(Scramble(JoinUserRecord(r), kMode));
            rs->Update();
            return true;
        }
        rs->MoveNext();
    }
    if (!mayCreate)
        return false;
    addRow(JoinUserRecord(r));
    return true;
}

} // namespace

// ---- Passwords ------------------------------------------------------------------------------

QString HashPassword(const QString& password) { return HashStoredPassword(password); }

bool PasswordMatches(const QString& storedField, const QString& typed)
{
    if (StoredPasswordMatches(storedField, typed))
        return true;
    static const QRegularExpression shape(QStringLiteral("^\\$s\\$([0-9a-f]{16,64})\\$([0-9a-f]{64})$"));
    const QRegularExpressionMatch m = shape.match(storedField);
    if (!m.hasMatch())
        return false;
    const QByteArray want = m.captured(2).toLatin1();
    const QByteArray got = digest(m.captured(1), typed).toLatin1();
    // Compared in full whatever differs first.
    unsigned diff = 0;
    for (int i = 0; i < want.size(); ++i)
        diff |= unsigned(want[i] ^ got[i]);
    return diff == 0;
}

bool PasswordNeedsUpgrade(const QString& storedField) { return !StoredPasswordIsCurrent(storedField); }

// ---- The user record ------------------------------------------------------------------------

QString JoinUserRecord(const UserRecord& r) { return r.name + "~" + r.password + "~" + r.rights; }

UserRecord ParseUserRecord(const QString& text)
{
    UserRecord r;
    QString rest = text;
    r.name = PopToken(rest, QStringLiteral("~"));
    r.password = PopToken(rest, QStringLiteral("~"));
    r.rights = rest;
    if (r.rights.endsWith('~'))
        r.rights.chop(1);
    return r;
}

namespace {

// The first row of the name, as FindUser finds it; stamp: the row as read (core::RowStamp).
bool findRow(const QString& loginName, UserRecord* record, long* id, QString* stamp)
{
    auto rs = database().OpenRecordset(kUserRows);
    const QString prefix = loginName + "~";
    while (!rs->Eof()) {
        const QString text = rowText(*rs);
        if (text.startsWith(prefix)) {
            if (record)
                *record = ParseUserRecord(text);
            if (id)
                *id = long((*rs)["ID"].toLong());
            if (stamp)
                *stamp = RowStamp(*rs);
            return true;
        }
        rs->MoveNext();
    }
    return false;
}

} // namespace

bool FindUser(const QString& loginName, UserRecord* record, long* id) { return findRow(loginName, record, id, nullptr); }

QStringList UserNames()
{
    QStringList names;
    auto rs = database().OpenRecordset(kUserRows);
    for (; !rs->Eof(); rs->MoveNext())
        names << ParseUserRecord(rowText(*rs)).name;
    return names;
}

// ---- Routines -------------------------------------------------------------------------------

bool IsBuiltInUser(const QString& loginName) { return isBuiltIn(loginName.trimmed().toUpper()); }

int16_t CountUsers()
{
    auto rs = database().OpenRecordset("SELECT ID FROM Sec WHERE ID > 9 ORDER BY ID");
    return int16_t(rs->RecordCount());
}

int16_t CountModules()
{
    auto rs = database().OpenRecordset("SELECT Count(Modules.A) as Total FROM Modules;");
    return rs->Eof() ? 0 : int16_t((*rs)["Total"].toLong());
}

int RightsLength()
{
    auto rs = database().OpenRecordset("SELECT Count(*) AS Numb, Max(A) AS Top FROM Modules");
    if (rs->Eof())
        return 0;
    const int count = int((*rs)["Numb"].toLong());
    const int top = (*rs)["Top"].isNull() ? 0 : int((*rs)["Top"].toLong());
    return std::max(count, top);
}

QString AllModulesRights() { return QString(RightsLength(), QLatin1Char('Y')); }

QString MakeRightsString(int length, const QList<int>& granted)
{
    QString s;
    while (s.size() < length)
        s += RandomAlphabet();
    s = s.left(std::max(length, 0)).toLower();
    for (int p : granted)
        s = SetCaseAt(s, p, 1);
    return s;
}

QString GetUserPassword(QString& loginName)
{
    loginName = loginName.toUpper();
    UserRecord r;
    return FindUser(loginName, &r) ? r.password : QStringLiteral("#");
}

bool CheckUserPassword(const QString& loginName, const QString& typed)
{
    UserRecord r;
    long id = 0;
    QString stamp;
    if (!findRow(loginName.toUpper(), &r, &id, &stamp) || !PasswordMatches(r.password, typed))
        return false;
    if (PasswordNeedsUpgrade(r.password))
        UpgradeUserPassword(id, stamp, typed);
    return true;
}

bool UpgradeUserPassword(long id, const QString& stampAsRead, const QString& typed)
{
    // A copy: the hook may set another.
    if (const std::function<void()> hook = gUpgradeHook)
        hook();
    // Made before the save lock is taken: the slow hash keeps no other station waiting.
    const QString hash = HashPassword(typed);
    const std::vector<vb::Variant> key{vb::Variant(int32_t(id))};
    bool written = false;
    // Only the password field changes; the rest of the row is written as it is stored then,
    // which is as it was read, or nothing is written.
    const ReadBack row{QStringLiteral("User"), stampAsRead, [&] { return StoredStamp(database(), {QString::fromLatin1(kUserRow)}, key); },
                       [&] {
                           auto rs = database().OpenRecordset(kUserRow, key);
                           UserRecord r = ParseUserRecord(rowText(*rs));
                           r.password = hash;
                           rs->Edit();
                           (*rs)["A"] = vb::Variant(Scramble(JoinUserRecord(r), kMode));
                           rs->Update();
                           written = true;
                       }};
    WriteUnlessChanged(database(), gStationID, {row});
    return written;
}

void SetPasswordUpgradeHook(std::function<void()> hook) { gUpgradeHook = std::move(hook); }

core::Notice UserInputRefusal(const QString& loginName, const QString& password)
{
    const QString title = AppTitle() + ": Save User Access Rights";
    if (loginName.isEmpty())
        return {"No Login Name Defined !", ui::vbExclamation, title};
    if (password.contains('~'))
        return {"Invalid Character, '~' in Password !", ui::vbExclamation, title};
    if (loginName.contains('~'))
        return {"Invalid Character, '~' in Login Name !", ui::vbExclamation, title};
    // A look-alike of another user's name would be listed and found as a user of its own.
    if (HasLookAlikeCharacters(loginName))
        return {LookAlikeRefusal(QStringLiteral("Login Name")), ui::vbExclamation, title};
    return {};
}

bool SaveUserRights(QString& loginName, QString& password, QString& rights, int16_t replace)
{
    loginName = loginName.toUpper();
    password = password.trimmed();
    if (const core::Notice refusal = UserInputRefusal(loginName, password); !refusal.empty())
        throw core::Refused(refusal);
    return writeRecord({loginName, HashPassword(password), rights}, replace != 0, false, !isBuiltIn(loginName));
}

UserStamp ReadUserStamp(const QString& loginName)
{
    UserStamp stamp;
    stamp.found = FindUser(loginName, &stamp.record);
    return stamp;
}

namespace {

// Whether a save of that password and those rights leaves the row as it shows at the positions
// shown: no password typed, or the row's own, and every right shown granted as the row grants it
// (a missing row grants none).
bool savesNothingOver(const UserStamp& row, const QString& password, const QString& rights, const QList<int>& shown)
{
    const bool samePassword = password.isEmpty() || (row.found && PasswordMatches(row.record.password, password));
    return samePassword && std::all_of(shown.begin(), shown.end(), [&](int p) {
               return RightsGrant(rights, p) == RightsGrant(row.record.rights, p);
           });
}

// What a screen shows of a row, as a stamp: whether there is one, its password field and what it
// grants at the positions shown ("" for no row). The scrambled text and the letters of rights
// not granted differ at every save, so they are no change.
QString shownStamp(const UserStamp& row, const QList<int>& shown)
{
    if (!row.found)
        return QString();
    QString stamp = QStringLiteral("~") + row.record.password + QStringLiteral("~");
    for (int p : shown)
        stamp += RightsGrant(row.record.rights, p) ? QLatin1Char('1') : QLatin1Char('0');
    return stamp;
}

// The user's row as a screen read it, compared with what is stored when the write decides;
// storedFound, when given, learns whether there was a row then.
ReadBack readBack(const QString& loginName, const UserStamp& asRead, const QList<int>& shown, bool* storedFound = nullptr)
{
    return {QStringLiteral("User %1").arg(loginName), shownStamp(asRead, shown),
            [loginName, shown, storedFound] {
                const UserStamp stored = ReadUserStamp(loginName);
                if (storedFound)
                    *storedFound = stored.found;
                return shownStamp(stored, shown);
            },
            [] {}};
}

// Deletes the first row of the name as stored now; false when there is none.
bool deleteFirstRow(const QString& loginName)
{
    long id = 0;
    if (!FindUser(loginName, nullptr, &id))
        return false;
    database().Execute("DELETE FROM Sec WHERE ID = ?", {vb::Variant(int32_t(id))});
    return true;
}

} // namespace

UserWrite WriteUser(const QString& loginName, const QString& password, const QString& rights, const QList<int>& shown,
                    bool asNew, const UserStamp* asShown)
{
    if (const core::Notice refusal = UserInputRefusal(loginName, password); !refusal.empty())
        throw core::Refused(refusal);
    // Nothing changed on screen: nothing is written, whatever is stored now.
    if (asShown && !asNew && savesNothingOver(*asShown, password, rights, shown))
        return UserWrite::Unchanged;
    // A new user was read as no row, so a row of the name now is another station's user; a row
    // shown is not written over another station's save since.
    std::vector<ReadBack> asRead;
    if (asNew)
        asRead.push_back(readBack(loginName, UserStamp{}, shown));
    else if (asShown)
        asRead.push_back(readBack(loginName, *asShown, shown));
    UserWrite done = UserWrite::Written;
    const QStringList stale = WriteUnlessChanged(database(), gStationID, asRead, [&] {
        // What the row holds, decoded, against what the save would store.
        const UserStamp stored = ReadUserStamp(loginName);
        // A built-in account without its row is never stored without a password: it would log
        // in with none, and with every right.
        if (!stored.found && password.isEmpty() && IsBuiltInUser(loginName))
            throw core::Refused({QStringLiteral("No Password Defined for %1 !").arg(loginName.trimmed().toUpper()),
                                 ui::vbExclamation, AppTitle() + QStringLiteral(": Save User Access Rights")});
        if (savesNothingOver(stored, password, rights, shown)) {
            done = UserWrite::Unchanged;
            return;
        }
        writeRecord({loginName, HashPassword(password), rights}, true, password.isEmpty(), true);
    });
    if (!stale.isEmpty())
        return asNew ? UserWrite::NameTaken : UserWrite::ChangedElsewhere;
    return done;
}

bool DeleteUserRow(const QString& loginName)
{
    bool deleted = false;
    WriteUnlessChanged(database(), gStationID, {}, [&] { deleted = deleteFirstRow(loginName); });
    return deleted;
}

UserDelete DeleteShownUser(const QString& loginName, const UserStamp& asShown, const QList<int>& shown)
{
    bool storedFound = false;
    bool deleted = false;
    const QStringList stale = WriteUnlessChanged(database(), gStationID, {readBack(loginName, asShown, shown, &storedFound)},
                                                 [&] { deleted = deleteFirstRow(loginName); });
    if (!stale.isEmpty())
        return asShown.found && !storedFound ? UserDelete::DeletedElsewhere : UserDelete::ChangedElsewhere;
    return deleted ? UserDelete::Deleted : UserDelete::NoRow;
}

// ---- The built-in accounts ------------------------------------------------------------------

namespace {

bool isHash(const QString& field) { return field.startsWith(QLatin1String("$argon2id$")); }

// The setting's pairs, unscrambled: name, password field, name, password field ...
QStringList builtInPairs() { return Unscramble(GetOptFrom(database(), "#", kBuiltInPwdsKey), kMode).split('~'); }

} // namespace

QString BuiltInPasswordHash(const QString& name, bool* found)
{
    if (found)
        *found = false;
    // Read as it stands: reading the key must not create rows for it.
    const QStringList parts = builtInPairs();
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i] == name && isHash(parts[i + 1])) {
            if (found)
                *found = true;
            return parts[i + 1];
        }
    }
    return QString();
}

void UpgradeBuiltInPasswords()
{
    QStringList parts = builtInPairs();
    bool changed = false;
    for (int i = 1; i < parts.size(); i += 2) {
        if (!isHash(parts[i])) {
            parts[i] = HashPassword(parts[i]);
            changed = true;
        }
    }
    if (changed)
        SetOpt("#", kBuiltInPwdsKey, Scramble(parts.join('~'), kMode));
}

namespace {

bool createBuiltIn(const QString& name)
{
    if (!isBuiltIn(name) || FindUser(name))
        return false;
    UpgradeBuiltInPasswords();
    bool found = false;
    const QString hash = BuiltInPasswordHash(name, &found);
    if (!found)
        return false;
    return writeRecord({name, hash, RandomAlphabet() + RandomAlphabet()}, false, false, true);
}

} // namespace

bool CreateBuiltInUser(const QString& name)
{
    if (!isBuiltIn(name))
        return false;
    // Made only while the company has no row of the name: one another station made since (and
    // perhaps gave a password of its own) is left as it is, and two stations make one row.
    bool created = false;
    WriteUnlessChanged(database(), gStationID, {readBack(name, UserStamp{}, {})}, [&] { created = createBuiltIn(name); });
    return created;
}

void EnsureBuiltInUsers()
{
    // Stations starting at once on a new company: the look and the writes in one transaction,
    // so one station makes the users and the others find them (both made them before, and the
    // second failed on the placeholder row's key).
    db::Transaction tx(database());
    UpgradeBuiltInPasswords();
    if (CountUsers() == 0) {
        createBuiltIn("MANAGER");
        createBuiltIn("SYSTEM");
        SetOpt("#Global", "SecType", "S0", false);
    }
    tx.Commit();
}

QList<int> AddMissingModules()
{
    // A menu item without its row opens for everyone: rights never switch it off.
    static const QRegularExpression row(QStringLiteral("^INSERT\\s+INTO\\s+Modules\\s*\\([^)]*\\)\\s*VALUES\\s*\\(\\s*(\\d+)\\s*,"),
                                        QRegularExpression::CaseInsensitiveOption);
    QList<int> present;
    {
        auto rs = database().OpenRecordset(QStringLiteral("SELECT A FROM Modules"));
        for (; !rs->Eof(); rs->MoveNext())
            present << int((*rs)["A"].toLong());
    }
    QList<std::pair<int, QString>> missing;
    for (const QString& script : schema::BaseDataFiles())
        for (const QString& statement : schema::ReadStatements(script))
            if (const QRegularExpressionMatch m = row.match(statement); m.hasMatch() && !present.contains(m.captured(1).toInt()))
                missing.append({m.captured(1).toInt(), statement});
    QList<int> added;
    if (missing.isEmpty())
        return added;
    db::Transaction tx(database());
    for (const auto& [position, statement] : missing) {
        database().Execute(statement);
        added << position;
    }
    tx.Commit();
    return added;
}

} // namespace shell
