// The user store: built-in accounts, hashed passwords, the rights string, the delivered
// catalogue, and the Define User Access Rights form driven offscreen.
#include "shell/users.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "core/storedstamp.h"
#include "db/database.h"
#include "shell/frmUsers.h"
#include "shell/menus.h"
#include "test_passwords.h"
#include "testsupport/company_test.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <tuple>

using namespace core;

using namespace shell;

namespace {

class UserStore : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = "STN1";
        gAppTitle = "Corvane";
        UseTestPasswords();
    }
    void TearDown() override
    {
        EndTestPasswords();
        CompanyTest::TearDown();
    }

    // Every user row as stored, unscrambled, in ID order.
    QStringList storedRecords()
    {
        QStringList out;
        auto rs = gDB->OpenRecordset("SELECT * FROM Sec WHERE ID > 9 ORDER BY ID");
        for (; !rs->Eof(); rs->MoveNext())
            out << Unscramble((*rs)["A"].toString(), 2);
        return out;
    }
    UserRecord user(const QString& name)
    {
        UserRecord r;
        EXPECT_TRUE(FindUser(name, &r)) << name.toStdString();
        return r;
    }
    void addRaw(const QString& record)
    {
        gDB->Execute("INSERT INTO Sec (ID, A) VALUES (?, ?)",
                     {vb::Variant(int(100 + storedRecords().size())), vb::Variant(Scramble(record, 2))});
    }
};

using UserStoreBoth = testsupport::OnBothBackends<UserStore>;
CV_BOTH_BACKENDS(UserStoreBoth);

TEST_P(UserStoreBoth, NewCompanyGetsBothBuiltInAccountsOnceWithHashedPasswords)
{
    EnsureBuiltInUsers();
    EXPECT_EQ(GetOpt("#Global", "SecType"), "S0");
    ASSERT_EQ(CountUsers(), 2);
    EXPECT_EQ(UserNames(), (QStringList{"MANAGER", "SYSTEM"}));

    // Stored scrambled, rights 52 capitals, and no password in the clear anywhere in the record.
    for (const QString& rec : storedRecords()) {
        EXPECT_FALSE(rec.contains(kTestManagerPwd));
        EXPECT_FALSE(rec.contains(kTestSystemPwd));
        const UserRecord r = ParseUserRecord(rec);
        EXPECT_TRUE(r.password.startsWith("$argon2id$")) << r.password.toStdString();
        EXPECT_EQ(r.rights.size(), 52);
        EXPECT_EQ(r.rights, r.rights.toUpper());
    }
    auto ids = gDB->OpenRecordset("SELECT Min(ID) AS Lo FROM Sec WHERE A > ''");
    EXPECT_GT((*ids)["Lo"].toLong(), 9);

    EXPECT_TRUE(CheckUserPassword("MANAGER", kTestManagerPwd));
    EXPECT_TRUE(CheckUserPassword("SYSTEM", kTestSystemPwd));
    EXPECT_FALSE(CheckUserPassword("MANAGER", kTestSystemPwd));

    // The next start changes nothing, also after the manager has changed his password.
    QString name = "MANAGER", pwd = "newpass", rights = "ABC";
    EXPECT_TRUE(SaveUserRights(name, pwd, rights, 1));
    SetOpt("#Global", "SecType", "S1");
    EnsureBuiltInUsers();
    EXPECT_EQ(CountUsers(), 2);
    EXPECT_EQ(GetOpt("#Global", "SecType"), "S1");
    EXPECT_TRUE(CheckUserPassword("MANAGER", "newpass"));
}

TEST_P(UserStoreBoth, BuiltInAccountsComeOnlyFromTheSettingAndOnlyByExplicitChoice)
{
    // A company whose only user is EVERYONE gets no built-in account.
    addRaw("EVERYONE~" + HashPassword("") + "~abc");
    EnsureBuiltInUsers();
    EXPECT_EQ(UserNames(), QStringList{"EVERYONE"});

    // SaveUserRights never creates MANAGER or SYSTEM, whatever it is given.
    for (const char* builtIn : {"MANAGER", "system"}) {
        QString name = builtIn, pwd = "x", rights = "A";
        EXPECT_FALSE(SaveUserRights(name, pwd, rights, 0));
        EXPECT_FALSE(SaveUserRights(name, pwd, rights, 1));
    }
    EXPECT_EQ(UserNames(), QStringList{"EVERYONE"});

    // The explicit routine creates the missing account with the password of the setting, and
    // never replaces an existing one.
    EXPECT_TRUE(CreateBuiltInUser("SYSTEM"));
    EXPECT_TRUE(CheckUserPassword("SYSTEM", kTestSystemPwd));
    QString name = "SYSTEM", pwd = "changed", rights = "AB";
    EXPECT_TRUE(SaveUserRights(name, pwd, rights, 1));
    EXPECT_FALSE(CreateBuiltInUser("SYSTEM"));
    EXPECT_TRUE(CheckUserPassword("SYSTEM", "changed"));
    EXPECT_FALSE(CreateBuiltInUser("CLERK"));

    // Without the setting there is no password to create an account with: nothing is created.
    gDB->Execute("DELETE FROM Opts WHERE Form = 'BuiltInPwds'");
    bool found = true;
    EXPECT_EQ(BuiltInPasswordHash("MANAGER", &found), "");
    EXPECT_FALSE(found);
    EXPECT_FALSE(CreateBuiltInUser("MANAGER"));
    EXPECT_FALSE(FindUser("MANAGER"));
    EXPECT_EQ(gDB->OpenRecordset("SELECT * FROM Opts WHERE Form = 'BuiltInPwds'")->RecordCount(), 0);
}

// The salted SHA-256 field the store wrote before it used Argon2id.
QString olderHash(const QString& password)
{
    const QString salt = "0011223344556677";
    return "$s$" + salt + "$" +
           QString::fromLatin1(QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

TEST_P(UserStoreBoth, OlderPasswordHashesOpenAndAreStoredAgainAsArgon2idAfterAGoodPassword)
{
    addRaw("CLERK~" + olderHash("old pw") + "~ABC");
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN * 2);
    addRaw("DRIVER~" + HashPassword("cheap") + "~DEF");
    SetPasswordHashCost(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN);

    // A wrong password rewrites nothing.
    EXPECT_FALSE(CheckUserPassword("CLERK", "wrong"));
    EXPECT_EQ(user("CLERK").password, olderHash("old pw"));

    struct Case {
        const char* name;
        const char* pwd;
        const char* rights;
    };
    for (const Case& c : {Case{"CLERK", "old pw", "ABC"}, Case{"DRIVER", "cheap", "DEF"}}) {
        const QString before = user(c.name).password;
        EXPECT_TRUE(CheckUserPassword(c.name, c.pwd)) << c.name;
        const UserRecord after = user(c.name);
        EXPECT_TRUE(after.password.startsWith("$argon2id$")) << after.password.toStdString();
        EXPECT_NE(after.password, before);
        EXPECT_FALSE(PasswordNeedsUpgrade(after.password));
        EXPECT_EQ(after.rights, c.rights);
        EXPECT_TRUE(CheckUserPassword(c.name, c.pwd));
        EXPECT_EQ(user(c.name).password, after.password); // current hashes stay as they are
    }
    EXPECT_EQ(UserNames(), (QStringList{"CLERK", "DRIVER"}));
}

TEST_P(UserStoreBoth, BuiltInPasswordsAreStoredAsHashesAndAnOlderClearSettingIsHashedAtStart)
{
    // A setting from before: the passwords themselves, scrambled.
    SetOpt("#", kBuiltInPwdsKey, Scramble("MANAGER~old-mgr~SYSTEM~old-sys", 2));
    EnsureBuiltInUsers();
    const QString setting = Unscramble(GetOptFrom(*gDB, "#", kBuiltInPwdsKey), 2);
    EXPECT_FALSE(setting.contains("old-mgr"));
    EXPECT_FALSE(setting.contains("old-sys"));
    for (const char* name : {"MANAGER", "SYSTEM"}) {
        bool found = false;
        EXPECT_TRUE(BuiltInPasswordHash(name, &found).startsWith("$argon2id$")) << name;
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(CheckUserPassword("MANAGER", "old-mgr"));
    EXPECT_TRUE(CheckUserPassword("SYSTEM", "old-sys"));

    // A new company is delivered with hashes of at least the production cost, no password.
    testsupport::TempCompany fresh;
    const QStringList parts = Unscramble(GetOptFrom(fresh.db(), "#", kBuiltInPwdsKey), 2).split('~');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], "MANAGER");
    EXPECT_EQ(parts[2], "SYSTEM");
    SetPasswordHashCost(0, 0);
    EXPECT_TRUE(StoredPasswordIsCurrent(parts[1])) << parts[1].toStdString();
    EXPECT_TRUE(StoredPasswordIsCurrent(parts[3])) << parts[3].toStdString();
}

TEST_P(UserStoreBoth, PasswordHashesAreSaltedAndOnlyTheRightTextMatches)
{
    const QString a = HashPassword("Secret 1"), b = HashPassword("Secret 1");
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.contains("Secret"));
    EXPECT_TRUE(PasswordMatches(a, "Secret 1"));
    EXPECT_TRUE(PasswordMatches(b, "Secret 1"));
    EXPECT_FALSE(PasswordMatches(a, "secret 1"));
    EXPECT_FALSE(PasswordMatches(a, "Secret 1 "));
    EXPECT_TRUE(PasswordMatches(HashPassword(""), ""));
    // A field that is not a hash of this store matches nothing, not even its own text.
    EXPECT_FALSE(PasswordMatches("Secret 1", "Secret 1"));
    EXPECT_FALSE(PasswordMatches("", ""));
    EXPECT_FALSE(PasswordMatches("#", "#"));
}

TEST_P(UserStoreBoth, SaveUserRightsChecksInOrderAndWritesNothingOnFailure)
{
    struct Case {
        QString name, pwd, message;
    };
    const QList<Case> cases{
        {"", "pw", "No Login Name Defined !"},
        {"A~B", "p~w", "Invalid Character, '~' in Password !"},
        {"A~B", "pw", "Invalid Character, '~' in Login Name !"},
    };
    for (const Case& c : cases) {
        ui::ScriptedModals modals;
        modals.expectMsg(c.message, ui::vbOK, "Corvane: Save User Access Rights");
        QString name = c.name, pwd = c.pwd, rights = "aB";
        EXPECT_FALSE(core::TellRefusal([&] { SaveUserRights(name, pwd, rights, 1); })) << c.name.toStdString();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(CountUsers(), 0);
}

TEST_P(UserStoreBoth, SaveUserRightsNormalisesAndReplacesOnlyWhenAsked)
{
    QString name = "clerk", pwd = "  pw 1  ", rights = "aBc";
    EXPECT_TRUE(SaveUserRights(name, pwd, rights, 0));
    EXPECT_EQ(name, "CLERK");
    EXPECT_EQ(pwd, "pw 1");
    EXPECT_TRUE(CheckUserPassword("clerk", "pw 1"));
    EXPECT_EQ(user("CLERK").rights, "aBc");

    QString pwd2 = "other", rights2 = "ABC";
    EXPECT_FALSE(SaveUserRights(name, pwd2, rights2, 0));
    EXPECT_EQ(user("CLERK").rights, "aBc");
    EXPECT_TRUE(SaveUserRights(name, pwd2, rights2, 1));
    EXPECT_EQ(user("CLERK").rights, "ABC");
    EXPECT_TRUE(CheckUserPassword("CLERK", "other"));
    EXPECT_EQ(CountUsers(), 1);

    QString missing = "nobody";
    EXPECT_EQ(GetUserPassword(missing), "#");
    EXPECT_EQ(missing, "NOBODY");
    EXPECT_TRUE(DeleteUserRow("CLERK"));
    EXPECT_FALSE(DeleteUserRow("CLERK"));
    EXPECT_EQ(CountUsers(), 0);
}

TEST_P(UserStoreBoth, NamesMatchExactlyUpToTheFirstTilde)
{
    addRaw("CLERKS~" + HashPassword("a") + "~A");
    addRaw("CLERK~" + HashPassword("b") + "~B");
    addRaw("CLERK~" + HashPassword("c") + "~C");
    UserRecord r;
    ASSERT_TRUE(FindUser("CLERK", &r));
    EXPECT_EQ(r.rights, "B"); // the first row of the name in ID order
    EXPECT_FALSE(FindUser("clerk")); // case counts
    EXPECT_FALSE(FindUser("CLER"));
}

TEST_P(UserStoreBoth, RightsStringsCoverTheWholeCatalogue)
{
    // The delivered catalogue: 77 positions without a gap.
    EXPECT_EQ(CountModules(), 77);
    EXPECT_EQ(RightsLength(), 77);
    EXPECT_EQ(AllModulesRights(), QString(77, 'Y'));

    // A gap in the catalogue still gives a string that reaches the highest position.
    gDB->Execute("DELETE FROM Modules WHERE A = 40");
    EXPECT_EQ(CountModules(), 76);
    EXPECT_EQ(RightsLength(), 77);
    gDB->Execute("DELETE FROM Modules");
    EXPECT_EQ(AllModulesRights(), "");

    const QString s = MakeRightsString(30, {1, 7, 30, 31});
    ASSERT_EQ(s.size(), 30);
    for (int p = 1; p <= 30; ++p) {
        const bool granted = p == 1 || p == 7 || p == 30;
        EXPECT_EQ(s.at(p - 1).isUpper(), granted) << p;
        EXPECT_TRUE(s.at(p - 1).isLetter());
    }
    EXPECT_EQ(MakeRightsString(0, {1}), "");
}

TEST_P(UserStoreBoth, DeliveredCatalogueNamesRealControlsAndButtons)
{
    QStringList captions;
    for (const ToolbarButtonDef& b : ToolbarTable())
        if (!b.separator)
            captions << QString(b.caption).remove('&');
    auto rs = gDB->OpenRecordset("SELECT * FROM Modules ORDER BY A");
    int expected = 1;
    for (; !rs->Eof(); rs->MoveNext(), ++expected) {
        EXPECT_EQ((*rs)["A"].toLong(), expected);
        const QString m = (*rs)["M"].toString(), k = (*rs)["K"].toString();
        if (!m.isEmpty()) {
            EXPECT_NE(FindMenuItem(m), nullptr) << m.toStdString();
        }
        if (!k.isEmpty()) {
            EXPECT_TRUE(captions.contains(k)) << k.toStdString();
        }
    }
    // The positions forms read themselves carry no menu item.
    auto fixed = gDB->OpenRecordset("SELECT * FROM Modules WHERE (A BETWEEN 16 AND 21) OR (A BETWEEN 69 AND 76)");
    EXPECT_EQ(fixed->RecordCount(), 14);
    for (; !fixed->Eof(); fixed->MoveNext())
        EXPECT_EQ((*fixed)["M"].toString(), "");
}

// ---- The form --------------------------------------------------------------------------------

class UsersForm : public UserStore {
protected:
    void SetUp() override
    {
        UserStore::SetUp();
        EnsureBuiltInUsers();
    }
    void securityOn(bool on) { SetOpt("#Global", "SecType", on ? "S1" : "S0"); }
    QStringList listedNames(frmUsers& f)
    {
        QStringList out;
        for (int i = 0; i < f.cboLogName->count(); ++i)
            out << f.cboLogName->itemText(i);
        return out;
    }
    void tick(frmUsers& f, const QList<int>& positions)
    {
        for (int i = 0; i < f.lstAccess->count(); ++i) {
            QListWidgetItem* it = f.lstAccess->item(i);
            it->setCheckState(positions.contains(it->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    void choose(frmUsers& f, const QString& name)
    {
        f.cboLogName->setEditText(name);
        f.ShowUserRights();
    }
};

using UsersFormBoth = testsupport::OnBothBackends<UsersForm>;
CV_BOTH_BACKENDS(UsersFormBoth);

TEST_P(UsersFormBoth, SecurityOffWorksOnEveryoneOnly)
{
    securityOn(false);
    frmUsers f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Define User Access Rights");
    EXPECT_EQ(listedNames(f), QStringList{"EVERYONE"});
    EXPECT_EQ(f.cboLogName->currentText(), "EVERYONE");
    EXPECT_FALSE(f.txtPwd->isEnabled());
    EXPECT_FALSE(f.lblPwd->isEnabled());

    // The listed catalogue: named, not hidden rows, in position order; the last one is 77.
    EXPECT_EQ(f.linePositions().constFirst(), 1);
    EXPECT_EQ(f.linePositions().constLast(), 77);
    EXPECT_FALSE(f.linePositions().contains(64)); // help rows are not listed
    EXPECT_FALSE(f.linePositions().contains(67)); // hidden rows are not listed

    f.cboLogName->setEditText("someone"); // Save works on EVERYONE whatever is typed
    tick(f, {2, 3});
    f.SaveUser();
    const UserRecord r = user("EVERYONE");
    EXPECT_EQ(r.rights.size(), 77);
    for (int p = 1; p <= 77; ++p)
        EXPECT_EQ(r.rights.at(p - 1).isUpper(), p == 2 || p == 3) << p;
    EXPECT_FALSE(FindUser("SOMEONE"));
    // The screen shows EVERYONE's rights as saved, so a second Save stores what it shows.
    EXPECT_EQ(f.cboLogName->currentText(), "EVERYONE");
    EXPECT_EQ(f.tickedPositions(), (QList<int>{2, 3}));
}

TEST_P(UsersFormBoth, NewUserIsStoredUpperCaseWithTrimmedHashedPassword)
{
    securityOn(true);
    frmUsers f;
    EXPECT_TRUE(listedNames(f).isEmpty()); // MANAGER and SYSTEM are never listed
    EXPECT_TRUE(f.txtPwd->isEnabled());
    choose(f, "clerk");
    f.txtPwd->setText("  s3cret ");
    tick(f, {1, 6, 76});
    f.SaveUser();

    EXPECT_EQ(listedNames(f), QStringList{"CLERK"});
    EXPECT_EQ(f.txtPwd->text(), "");
    const UserRecord r = user("CLERK");
    EXPECT_TRUE(PasswordMatches(r.password, "s3cret"));
    for (int p = 1; p <= 77; ++p)
        EXPECT_EQ(r.rights.at(p - 1).isUpper(), p == 1 || p == 6 || p == 76) << p;
}

TEST_P(UsersFormBoth, StoredPasswordIsNeverShownAndEmptyBoxKeepsIt)
{
    securityOn(true);
    QString name = "CLERK", pwd = "old", rights = "Aa"; // shorter than the list
    ASSERT_TRUE(SaveUserRights(name, pwd, rights, 1));
    const QString designTip = frmUsers().txtPwd->toolTip();

    frmUsers f;
    f.txtPwd->setText("typed before");
    choose(f, "clerk");
    EXPECT_EQ(f.txtPwd->text(), ""); // the stored one is not put in the box
    EXPECT_EQ(f.txtPwd->toolTip(), designTip);
    f.txtPwd->setText("abc");
    EXPECT_EQ(f.txtPwd->toolTip(), designTip); // nor read from its tooltip
    EXPECT_EQ(f.tickedPositions(), QList<int>{1}); // lines past the stored string are cleared

    f.txtPwd->clear();
    tick(f, {5});
    f.SaveUser();
    EXPECT_TRUE(CheckUserPassword("CLERK", "old"));
    EXPECT_TRUE(user("CLERK").rights.at(4).isUpper());

    choose(f, "CLERK");
    f.txtPwd->setText("new one");
    f.SaveUser();
    EXPECT_TRUE(CheckUserPassword("CLERK", "new one"));
    EXPECT_FALSE(CheckUserPassword("CLERK", "old"));
}

TEST_P(UsersFormBoth, ManagerKeepsEveryRightSystemExactlyWhatIsTicked)
{
    securityOn(true);
    frmUsers f;
    choose(f, "manager");
    EXPECT_EQ(f.tickedPositions().size(), f.lstAccess->count());
    tick(f, {1});
    f.SaveUser();
    EXPECT_EQ(user("MANAGER").rights, user("MANAGER").rights.toUpper());
    EXPECT_EQ(user("MANAGER").rights.size(), 77);
    EXPECT_TRUE(CheckUserPassword("MANAGER", kTestManagerPwd)); // empty box: unchanged

    choose(f, "SYSTEM");
    tick(f, {2, 4});
    f.SaveUser();
    const QString s = user("SYSTEM").rights;
    for (int p = 1; p <= 77; ++p)
        EXPECT_EQ(s.at(p - 1).isUpper(), p == 2 || p == 4) << p;
}

TEST_P(UsersFormBoth, DeleteRefusesManagerAndEveryoneAndAsksForOthers)
{
    securityOn(true);
    frmUsers f;
    for (const char* name : {"manager", "EVERYONE"}) {
        ui::ScriptedModals modals;
        modals.expectMsg(QString("Can NOT Remove System Account, %1 !").arg(QString(name).toUpper()), ui::vbOK,
                         "Corvane: Delete User Access Rights");
        f.cboLogName->setEditText(name);
        f.DeleteUser();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_TRUE(FindUser("MANAGER"));

    {
        ui::ScriptedModals modals;
        modals.expectMsg("OK to Remove User: SYSTEM ?", ui::vbNo, "Corvane: Delete User Access Rights",
                         ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        f.cboLogName->setEditText(" system ");
        f.DeleteUser();
        EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
        EXPECT_TRUE(FindUser("SYSTEM"));
    }
    ui::ScriptedModals modals;
    modals.expectMsg("OK to Remove User: SYSTEM ?", ui::vbYes);
    f.cboLogName->setEditText("system");
    f.DeleteUser();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_FALSE(FindUser("SYSTEM"));
    // Nothing brings it back behind the manager's back.
    EnsureBuiltInUsers();
    EXPECT_FALSE(FindUser("SYSTEM"));
}

TEST_P(UsersFormBoth, EmptyCatalogueShowsTheErrorLineAndSavesOneLetter)
{
    securityOn(true);
    gDB->Execute("DELETE FROM Modules");
    frmUsers f;
    ASSERT_EQ(f.lstAccess->count(), 1);
    EXPECT_EQ(f.lstAccess->item(0)->text(), "Error: No Modules found in List");
    choose(f, "clerk");
    f.txtPwd->setText("pw");
    tick(f, {1});
    f.SaveUser();
    EXPECT_EQ(user("CLERK").rights.size(), 1);
    EXPECT_TRUE(user("CLERK").rights.at(0).isUpper());
}

// Save with nothing changed writes nothing, whatever the user rows the form loads: a company with
// no user row, the built-in users start-up makes, the EVERYONE row and a user the form wrote, and
// that user's password typed again. The scrambled text and the letters of rights not granted are
// new at every write, so a write would show.
TEST_P(UsersFormBoth, SavedWithNothingChangedWritesNothing)
{
    auto stored = [&] { return values("SELECT * FROM Sec ORDER BY ID") + values("SELECT * FROM Opts ORDER BY Stn, Form, Opts"); };
    const struct {
        const char* kind;
        std::function<void()> make;
        QString name; // the user chosen ("" leaves the one shown at opening)
        QString typed; // typed into the password box
    } cases[] = {
        {"no user row at all", [] { gDB->Execute("DELETE FROM Sec"); }, "", ""},
        {"the built-in users start-up makes", [] { EnsureBuiltInUsers(); }, "", ""},
        {"the EVERYONE row written by the form",
         [&] {
             frmUsers f;
             tick(f, {2, 3});
             f.SaveUser();
         },
         "", ""},
        {"users added by the form",
         [&] {
             securityOn(true);
             for (const auto& [name, pwd, granted] : {std::tuple{"clerk", "s3cret", QList<int>{1, 6, 76}},
                                                      std::tuple{"driver", "d0or", QList<int>{}}}) {
                 frmUsers f;
                 choose(f, name);
                 f.txtPwd->setText(pwd);
                 tick(f, granted);
                 f.SaveUser();
             }
             ASSERT_TRUE(FindUser("CLERK") && FindUser("DRIVER"));
         },
         "CLERK", ""},
        {"the other user", [] {}, "DRIVER", ""},
        {"a user's password typed again", [] {}, "CLERK", "s3cret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        c.make();
        {
            frmUsers first; // a first opening may add the settings rows it reads
        }
        const QStringList before = stored();
        frmUsers f;
        if (!c.name.isEmpty())
            choose(f, c.name);
        const QList<int> ticked = f.tickedPositions();
        f.txtPwd->setText(c.typed);
        ui::ScriptedModals none;
        f.cmdUserSave->click();
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(stored(), before);
        // What the form showed is what is stored.
        if (!c.name.isEmpty()) {
            choose(f, c.name);
            EXPECT_EQ(f.tickedPositions(), ticked);
        }
    }
    EXPECT_TRUE(CheckUserPassword("CLERK", "s3cret"));
    EXPECT_TRUE(CheckUserPassword("DRIVER", "d0or"));
}

TEST_P(UsersFormBoth, TickClearAndSwap)
{
    securityOn(true);
    frmUsers f;
    tick(f, {1, 2});
    f.cmdSwap->click();
    EXPECT_EQ(f.tickedPositions().size(), f.lstAccess->count() - 2);
    EXPECT_FALSE(f.tickedPositions().contains(1));
    f.cmdTick->click();
    EXPECT_EQ(f.tickedPositions().size(), f.lstAccess->count());
    f.cmdClear->click();
    EXPECT_TRUE(f.tickedPositions().isEmpty());
}

// ---- The form as its user drives it ---------------------------------------------------------

using testsupport::clickOn;
using testsupport::focusOn;
using testsupport::pickFromList;
using testsupport::pressKey;
using testsupport::retype;
using testsupport::showActive;
using testsupport::switchToAnotherWindow;
using testsupport::typeKeys;

const QString kUsersTitle = "Corvane: User Access Rights";
constexpr int kDiscardFlags = ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2;

QString discardAnd(const QString& load)
{
    return "The changes to the user on screen are not saved !\r\nDiscard them and " + load + " ?";
}

// Security on, with ALICE given the first two lines and BOB the third.
class UsersDriven : public UsersForm {
public:
    void SetUp() override
    {
        UsersForm::SetUp();
        securityOn(true);
        const QList<int> lines = frmUsers().linePositions();
        aliceLines = {lines[0], lines[1]};
        ASSERT_EQ(WriteUser("ALICE", "alice1", MakeRightsString(lines.constLast(), aliceLines), lines), UserWrite::Written);
        ASSERT_EQ(WriteUser("BOB", "bob1", MakeRightsString(lines.constLast(), {lines[2]}), lines), UserWrite::Written);
        line5 = lines[5];
    }
    QStringList stored() { return values("SELECT * FROM Sec ORDER BY ID"); }
    // ALICE as SetUp made her.
    void resetAlice()
    {
        const QList<int> lines = frmUsers().linePositions();
        WriteUser("ALICE", "alice1", MakeRightsString(lines.constLast(), aliceLines), lines);
    }
    QList<int> rightsOf(const QString& name)
    {
        UserRecord r;
        if (!FindUser(name, &r))
            return {-1};
        QList<int> granted;
        for (int p : frmUsers().linePositions())
            if (p <= r.rights.size() && r.rights.at(p - 1).isUpper())
                granted << p;
        return granted;
    }
    // The form shown with ALICE picked from the name list.
    std::unique_ptr<frmUsers> withAlice()
    {
        auto f = std::make_unique<frmUsers>();
        showActive(f.get());
        ui::ScriptedModals none;
        pickFromList(f->cboLogName, f->cboLogName->findText("ALICE"));
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(f->tickedPositions(), aliceLines);
        return f;
    }
    // ALICE shown here and at another station (STN2, on a connection of its own); there acts on
    // her through that station's form first, which then closes. The form here, shown before that.
    std::unique_ptr<frmUsers> aliceActedOnThereMeanwhile(const std::function<void(frmUsers& theirs)>& there)
    {
        if (!m_station2)
            m_station2 = db::Database::Open(co->cvPath());
        const auto atStation2 = [&](const std::function<void()>& act) {
            std::swap(gDB, m_station2);
            gStationID = "STN2";
            act();
            std::swap(gDB, m_station2);
            gStationID = "STN1";
        };
        std::unique_ptr<frmUsers> theirs;
        atStation2([&] { theirs = withAlice(); });
        auto f = withAlice();
        atStation2([&] {
            showActive(theirs.get());
            there(*theirs);
            theirs.reset();
        });
        showActive(f.get());
        return f;
    }
    // A line of the rights list clicked and its tick changed with the space bar.
    static void toggleLine(frmUsers& f, int row)
    {
        QListWidgetItem* item = f.lstAccess->item(row);
        f.lstAccess->scrollToItem(item);
        QTest::mouseClick(f.lstAccess->viewport(), Qt::LeftButton, Qt::NoModifier, f.lstAccess->visualItemRect(item).center());
        QApplication::processEvents();
        pressKey(Qt::Key_Space);
    }
    // Text pasted over the name box's text.
    static void pasteName(frmUsers& f, const QString& text)
    {
        focusOn(f.cboLogName);
        f.cboLogName->lineEdit()->selectAll();
        QApplication::clipboard()->setText(text);
        pressKey(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.cboLogName->currentText(), text);
    }
    // A name typed over the name box's, or pasted where keys cannot type it.
    static void enterName(frmUsers& f, const QString& text)
    {
        const bool typable = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
        if (typable)
            retype(f.cboLogName, text);
        else
            pasteName(f, text);
    }

    QList<int> aliceLines;
    int line5 = 0;
    std::shared_ptr<db::Database> m_station2;
};

using UsersDrivenBoth = testsupport::OnBothBackends<UsersDriven>;
CV_BOTH_BACKENDS(UsersDrivenBoth);

// A name typed key by key changes nothing else on the screen; only its leave decides.
TEST_P(UsersDrivenBoth, TypingANameKeyByKeyChangesNothingElse)
{
    auto f = withAlice();
    toggleLine(*f, 5);
    focusOn(f->txtPwd);
    typeKeys("new12345");
    const QList<int> ticked = f->tickedPositions();
    focusOn(f->cboLogName);
    f->cboLogName->lineEdit()->selectAll();
    ui::ScriptedModals none;
    for (const QChar key : QString(" carl")) {
        typeKeys(QString(key));
        EXPECT_EQ(f->tickedPositions(), ticked) << f->cboLogName->currentText().toStdString();
        EXPECT_EQ(f->txtPwd->text(), "new12345");
        EXPECT_TRUE(f->txtPwd->isEnabled());
    }
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
}

// What was seen, typed as a user types: the user on screen is the one the name box's leave
// decided, and Save stores exactly its ticks.
TEST_P(UsersDrivenBoth, SaveStoresTheTicksOfTheUserTheNameBoxDecided)
{
    struct Case {
        const char* name;
        std::function<void(UsersDriven&, frmUsers&, ui::ScriptedModals&)> act;
        QList<int> alice; // ALICE's rights after the save
    };
    const Case cases[] = {
        {"CARL typed over ALICE, a line ticked, ALICE typed and Tab",
         [](UsersDriven& t, frmUsers& f, ui::ScriptedModals& boxes) {
             retype(f.cboLogName, "CARL");
             t.toggleLine(f, 5); // the click leaves the name box: CARL starts with nothing ticked
             EXPECT_EQ(f.tickedPositions(), QList<int>{t.line5});
             boxes.expectMsg(discardAnd("show the rights of ALICE"), ui::vbYes, kUsersTitle, kDiscardFlags);
             retype(f.cboLogName, "ALICE");
             pressKey(Qt::Key_Tab);
             EXPECT_EQ(f.tickedPositions(), t.aliceLines);
         },
         {}},
        {"ALICE loaded, a line ticked, ALICE typed again, Password clicked",
         [](UsersDriven& t, frmUsers& f, ui::ScriptedModals&) {
             t.toggleLine(f, 5);
             retype(f.cboLogName, "ALICE");
             clickOn(f.txtPwd);
         },
         {5}},
        {"a line ticked, ALICE typed with a leading blank",
         [](UsersDriven& t, frmUsers& f, ui::ScriptedModals&) {
             t.toggleLine(f, 5);
             retype(f.cboLogName, " alice");
         },
         {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAlice();
        auto f = withAlice();
        const QStringList before = stored();
        ui::ScriptedModals boxes;
        c.act(*this, *f, boxes);
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        QList<int> alice = aliceLines;
        if (!c.alice.isEmpty())
            alice << line5;
        EXPECT_EQ(rightsOf("ALICE"), alice);
        EXPECT_EQ(rightsOf("BOB"), QList<int>{frmUsers().linePositions()[2]});
        EXPECT_FALSE(FindUser("CARL"));
        if (c.alice.isEmpty()) {
            EXPECT_EQ(stored(), before);
        }
        EXPECT_TRUE(CheckUserPassword("ALICE", "alice1"));
    }
}

// The name box left by Tab, or a name picked from its list, with a line ticked on ALICE: another
// stored user, or a new name, asks once (No keeps the ticks and puts ALICE back, Yes shows that
// user's rights or starts the new user); ALICE again, or the focus going to another window, does
// nothing; a name holding a look-alike character is refused.
TEST_P(UsersDrivenBoth, TheNameBoxAsksOnceForAnotherUser)
{
    const auto typedAndTabbed = [](const char* name) {
        return [name](frmUsers& f) {
            retype(f.cboLogName, QString::fromUtf8(name));
            pressKey(Qt::Key_Tab);
        };
    };
    const auto pickBob = [](frmUsers& f) { pickFromList(f.cboLogName, f.cboLogName->findText("BOB")); };
    struct Case {
        const char* name;
        bool ticked; // line 5 ticked first
        std::function<void(frmUsers&)> act;
        QString told;
        int answer;
        const char* box; // the name box after
        QList<int> shown; // the lines ticked after (-1: ALICE's and line 5, -2: ALICE's)
    };
    const int bob = frmUsers().linePositions()[2];
    const QString lookAlike = "Login Name may not hold invisible or full-width characters !";
    const Case cases[] = {
        {"ALICE again", true, typedAndTabbed("alice"), "", 0, "alice", {-1}},
        {"the start of ALICE's name", true, typedAndTabbed("AL"), discardAnd("start the new user AL"), ui::vbNo, "ALICE", {-1}},
        {"BOB, No", true, typedAndTabbed("BOB"), discardAnd("show the rights of BOB"), ui::vbNo, "ALICE", {-1}},
        {"BOB, Yes", true, typedAndTabbed("BOB"), discardAnd("show the rights of BOB"), ui::vbYes, "BOB", {bob}},
        {"BOB picked, No", true, pickBob, discardAnd("show the rights of BOB"), ui::vbNo, "ALICE", {-1}},
        {"BOB picked, Yes", true, pickBob, discardAnd("show the rights of BOB"), ui::vbYes, "BOB", {bob}},
        {"BOB, nothing ticked", false, typedAndTabbed("BOB"), "", 0, "BOB", {bob}},
        {"a new name, No", true, typedAndTabbed("DAVE"), discardAnd("start the new user DAVE"), ui::vbNo, "ALICE", {-1}},
        {"a new name, Yes", true, typedAndTabbed("DAVE"), discardAnd("start the new user DAVE"), ui::vbYes, "DAVE", {}},
        // A control character is left out of a box's text: the box names BOB.
        {"a control character pasted", true,
         [](frmUsers& f) {
             pasteName(f, QString::fromUtf8("\x01" "BOB"));
             pressKey(Qt::Key_Tab);
         },
         discardAnd("show the rights of BOB"), ui::vbNo, "ALICE", {-1}},
        {"a zero-width space pasted", true,
         [](frmUsers& f) {
             pasteName(f, QString::fromUtf8("BOB\u200b"));
             pressKey(Qt::Key_Tab);
         },
         lookAlike, ui::vbOK, "BOB\u200b", {-1}},
        {"another window", true,
         [](frmUsers& f) {
             retype(f.cboLogName, "BOB");
             switchToAnotherWindow();
             showActive(&f);
         },
         "", 0, "BOB", {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = withAlice();
        if (c.ticked)
            toggleLine(*f, 5);
        ui::ScriptedModals boxes;
        if (!c.told.isEmpty())
            boxes.expectMsg(c.told, c.answer, kUsersTitle, c.answer == ui::vbOK ? ui::vbExclamation : kDiscardFlags);
        c.act(*f);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(f->cboLogName->currentText(), QString::fromUtf8(c.box));
        QList<int> shown = c.shown;
        if (shown == QList<int>{-1})
            shown = aliceLines + QList<int>{line5};
        EXPECT_EQ(f->tickedPositions(), shown);
    }
}

// Save by its shortcut straight from the name box: the user on screen is written, or a new one
// once the user agrees; another stored user's name, or a look-alike, stores nothing.
TEST_P(UsersDrivenBoth, SaveWritesOnlyTheUserOnScreen)
{
    struct Case {
        const char* name;
        const char* newUser; // a new user started first by its name ("" for ALICE on screen)
        const char* key; // typed into the name box without leaving it
        QString told;
        int answer;
        const char* storedAs; // the user written ("" for none)
    };
    const QString lookAlike = "Login Name may not hold invisible or full-width characters !";
    const Case cases[] = {
        {"ALICE on screen", "", "alice", "", 0, "ALICE"},
        {"another user's name", "", "BOB", "Login Name BOB holds another user, so the user on screen was not saved.", ui::vbOK, ""},
        {"a name no user has, No", "", "CARL", "Login Name CARL holds no user !\r\nSave the user on screen as a new user ?", ui::vbNo, ""},
        {"a name no user has, Yes", "", "CARL", "Login Name CARL holds no user !\r\nSave the user on screen as a new user ?", ui::vbYes, "CARL"},
        {"a full-width name", "", "ＢＯＢ", lookAlike, ui::vbOK, ""},
        {"a new user, another user's name", "DAVE", "BOB", "Login Name BOB holds another user, so the user on screen was not saved.", ui::vbOK, ""},
        {"a new user, its own name", "DAVE", "dave", "", 0, "DAVE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = withAlice();
        if (*c.newUser) {
            retype(f->cboLogName, c.newUser);
            pressKey(Qt::Key_Tab);
            ASSERT_TRUE(f->tickedPositions().isEmpty());
        }
        toggleLine(*f, 5);
        focusOn(f->txtPwd);
        typeKeys("typed1");
        const QList<int> ticked = f->tickedPositions();
        const QStringList before = stored();
        enterName(*f, QString::fromUtf8(c.key));
        ui::ScriptedModals boxes;
        if (!c.told.isEmpty())
            boxes.expectMsg(c.told, c.answer, kUsersTitle);
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        if (*c.storedAs) {
            EXPECT_EQ(rightsOf(c.storedAs), ticked);
            EXPECT_TRUE(CheckUserPassword(c.storedAs, "typed1"));
            EXPECT_TRUE(f->tickedPositions().isEmpty());
        } else {
            EXPECT_EQ(stored(), before);
            EXPECT_EQ(f->tickedPositions(), ticked);
        }
        if (QString(c.storedAs) != "ALICE") {
            EXPECT_EQ(rightsOf("ALICE"), aliceLines);
            EXPECT_TRUE(CheckUserPassword("ALICE", "alice1"));
        }
        EXPECT_EQ(rightsOf("BOB"), QList<int>{frmUsers().linePositions()[2]});
        for (const char* gone : {"CARL", "DAVE"}) {
            if (QString(c.storedAs) == gone) {
                ASSERT_TRUE(DeleteUserRow(gone));
            }
        }
        if (QString(c.storedAs) == "ALICE")
            WriteUser("ALICE", "alice1", MakeRightsString(77, aliceLines), frmUsers().linePositions());
    }
}

// After a user is deleted, the name box names no other user than the one whose ticks are shown,
// so a Save never gives them to another user.
TEST_P(UsersDrivenBoth, AfterADeleteSaveGivesTheTicksToNoOtherUser)
{
    struct Case {
        const char* name;
        const char* deleted; // typed into the name box, then Delete answered Yes
        const char* box; // the name box after
        QString told; // by the Save that follows
    };
    const Case cases[] = {
        {"the user on screen", "ALICE", "", "No Login Name Defined !"},
        {"another user", "BOB", "ALICE", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAlice();
        if (!FindUser("BOB"))
            WriteUser("BOB", "bob1", MakeRightsString(77, {frmUsers().linePositions()[2]}), frmUsers().linePositions());
        auto f = withAlice();
        retype(f->cboLogName, c.deleted);
        ui::ScriptedModals boxes;
        boxes.expectMsg(QString("OK to Remove User: %1 ?").arg(c.deleted), ui::vbYes, "Corvane: Delete User Access Rights");
        pressKey(Qt::Key_D, Qt::AltModifier);
        EXPECT_FALSE(FindUser(c.deleted));
        EXPECT_EQ(f->cboLogName->currentText(), c.box);
        EXPECT_EQ(f->tickedPositions(), aliceLines);
        const QStringList before = stored();
        if (!c.told.isEmpty())
            boxes.expectMsg(c.told, ui::vbOK);
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(stored(), before);
    }
}

// A new user whose name another station has meanwhile given to a user of its own: the save is
// refused and that user stays as the other station stored it.
TEST_P(UsersDrivenBoth, ANewUsersNameTakenMeanwhileIsRefused)
{
    auto f = withAlice();
    retype(f->cboLogName, "CARL");
    pressKey(Qt::Key_Tab);
    toggleLine(*f, 5);
    focusOn(f->txtPwd);
    typeKeys("carl1");

    // The other station, on a connection of its own.
    std::shared_ptr<db::Database> other = db::Database::Open(co->cvPath());
    std::swap(gDB, other);
    gStationID = "STN2";
    ASSERT_EQ(WriteUser("CARL", "other1", MakeRightsString(77, {}), frmUsers().linePositions()), UserWrite::Written);
    std::swap(gDB, other);
    gStationID = "STN1";
    const QStringList before = stored();

    ui::ScriptedModals boxes;
    boxes.expectMsg("Login Name CARL holds another user, so the user on screen was not saved.", ui::vbOK, kUsersTitle);
    pressKey(Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(CheckUserPassword("CARL", "other1"));
    EXPECT_EQ(rightsOf("CARL"), QList<int>());
    EXPECT_EQ(f->tickedPositions(), QList<int>{line5});
}

// Two stations show ALICE; the other station saves her first, through its own form on its own
// connection; then this station, shown before that save, saves what it ticked. Her row changed
// there (a right unticked, a new password, the user deleted) is never written over: the save is
// refused with the question, Enter keeps this station's ticks and stores nothing, Yes shows her as
// stored; a Save with nothing ticked here writes nothing. Another user saved there is no change to
// her, and her save is stored.
TEST_P(UsersDrivenBoth, AnotherStationsSaveOfTheUserOnScreenIsNeverWrittenOver)
{
    const QList<int> lines = frmUsers().linePositions();
    const QString told = ChangedElsewhereMessage(QStringLiteral("User ALICE"));
    constexpr int kStaleFlags = ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2;
    const auto save = [](frmUsers&) { pressKey(Qt::Key_S, Qt::AltModifier); };
    const auto untickFirst = [&](frmUsers& theirs) {
        toggleLine(theirs, 0);
        save(theirs);
    };
    struct Case {
        const char* name;
        std::function<void(frmUsers& theirs)> there; // on ALICE as shown there
        bool ticked; // a line ticked here before Save
        int answer; // to the question here; 0: no question
        QList<int> shownAfter; // the lines ticked here after
        QList<int> storedAfter; // ALICE's rights after ({-1}: no row)
        const char* password; // ALICE's password after
    };
    const Case cases[] = {
        {"a right unticked there, Enter", untickFirst, true, ui::vbNo, {lines[0], lines[1], lines[5]}, {lines[1]}, "alice1"},
        {"a right unticked there, Yes", untickFirst, true, ui::vbYes, {lines[1]}, {lines[1]}, "alice1"},
        {"a right unticked there, nothing ticked here", untickFirst, false, 0, {}, {lines[1]}, "alice1"},
        {"a new password there, Enter",
         [&](frmUsers& theirs) {
             focusOn(theirs.txtPwd);
             typeKeys("theirs2");
             save(theirs);
         },
         true, ui::vbNo, {lines[0], lines[1], lines[5]}, {lines[0], lines[1]}, "theirs2"},
        {"deleted there, Yes",
         [](frmUsers&) {
             ui::ScriptedModals boxes;
             boxes.expectMsg("OK to Remove User: ALICE ?", ui::vbYes, "Corvane: Delete User Access Rights");
             pressKey(Qt::Key_D, Qt::AltModifier);
             EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
         },
         true, ui::vbYes, {}, {-1}, ""},
        {"another user saved there",
         [&](frmUsers& theirs) {
             pickFromList(theirs.cboLogName, theirs.cboLogName->findText("BOB"));
             toggleLine(theirs, 5);
             save(theirs);
         },
         true, 0, {}, {lines[0], lines[1], lines[5]}, "alice1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAlice();
        WriteUser("BOB", "", MakeRightsString(lines.constLast(), {lines[2]}), lines);
        auto f = aliceActedOnThereMeanwhile(c.there);
        if (c.ticked)
            toggleLine(*f, 5);
        const QStringList before = stored();
        ui::ScriptedModals boxes;
        if (c.answer)
            boxes.expectMsg(told, c.answer, kUsersTitle, kStaleFlags);
        clickOn(f->cmdUserSave);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        if (c.answer || !c.ticked) {
            EXPECT_EQ(stored(), before);
        }
        EXPECT_EQ(f->tickedPositions(), c.shownAfter);
        EXPECT_EQ(rightsOf("ALICE"), c.storedAfter);
        if (*c.password) {
            EXPECT_TRUE(CheckUserPassword("ALICE", c.password));
        }
    }
}

// Two stations show ALICE; the other station saves or deletes her first, through its own form on
// its own connection; then this station, shown before that, deletes her. Her row changed there (a
// right unticked, a new password) is not deleted: the question, Enter keeps the screen as it is and
// deletes nothing, Yes shows her as stored. Deleted there, the delete here is told so. Another user
// saved there is no change to her, and she is deleted.
TEST_P(UsersDrivenBoth, AnotherStationsSaveOfTheUserOnScreenIsNeverDeleted)
{
    const QList<int> lines = frmUsers().linePositions();
    const QString deleteTitle = "Corvane: Delete User Access Rights";
    const auto untickFirst = [&](frmUsers& theirs) {
        toggleLine(theirs, 0);
        pressKey(Qt::Key_S, Qt::AltModifier);
    };
    struct Case {
        const char* name;
        std::function<void(frmUsers& theirs)> there; // on ALICE as shown there
        int answer; // to the stale-save question here; 0: none
        QString told; // the box that tells, else ""
        QList<int> shownAfter; // the lines ticked here after
        const char* boxAfter; // the name box after
        QList<int> storedAfter; // ALICE's rights after ({-1}: no row)
        const char* password; // that opens ALICE after ("": none)
    };
    const Case cases[] = {
        {"a right unticked there, Enter", untickFirst, ui::vbNo, "", aliceLines, "ALICE", {lines[1]}, "alice1"},
        {"a right unticked there, Yes", untickFirst, ui::vbYes, "", {lines[1]}, "ALICE", {lines[1]}, "alice1"},
        {"a new password there, Enter",
         [&](frmUsers& theirs) {
             focusOn(theirs.txtPwd);
             typeKeys("theirs2");
             pressKey(Qt::Key_S, Qt::AltModifier);
         },
         ui::vbNo, "", aliceLines, "ALICE", aliceLines, "theirs2"},
        {"deleted there",
         [&](frmUsers&) {
             ui::ScriptedModals boxes;
             boxes.expectMsg("OK to Remove User: ALICE ?", ui::vbYes, deleteTitle);
             pressKey(Qt::Key_D, Qt::AltModifier);
             EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
         },
         0, DeletedElsewhereMessage("User ALICE"), aliceLines, "", {-1}, ""},
        {"another user saved there",
         [&](frmUsers& theirs) {
             pickFromList(theirs.cboLogName, theirs.cboLogName->findText("BOB"));
             toggleLine(theirs, 5);
             pressKey(Qt::Key_S, Qt::AltModifier);
         },
         0, "", aliceLines, "", {-1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAlice();
        auto f = aliceActedOnThereMeanwhile(c.there);
        const QStringList before = stored();
        ui::ScriptedModals boxes;
        boxes.expectMsg("OK to Remove User: ALICE ?", ui::vbYes, deleteTitle);
        if (c.answer)
            boxes.expectMsg(ChangedElsewhereMessage(QStringLiteral("User ALICE")), c.answer, kUsersTitle,
                            ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        if (!c.told.isEmpty())
            boxes.expectMsg(c.told, ui::vbOK, deleteTitle, ui::vbExclamation);
        pressKey(Qt::Key_D, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        if (c.answer || !c.told.isEmpty()) {
            EXPECT_EQ(stored(), before);
        }
        EXPECT_EQ(f->tickedPositions(), c.shownAfter);
        EXPECT_EQ(f->cboLogName->currentText(), c.boxAfter);
        EXPECT_EQ(rightsOf("ALICE"), c.storedAfter);
        if (*c.password) {
            EXPECT_TRUE(CheckUserPassword("ALICE", c.password));
        }
    }
}

// A new user's name typed and passed by Tab, a line ticked, then a stored user's name entered and
// the question answered as Enter answers it: the new user's name comes back with its tick, and
// Save (a password typed) stores that user and leaves the stored one as it was.
TEST_P(UsersDrivenBoth, ANewUsersNameComesBackWhenAnotherUserIsDeclined)
{
    const std::pair<const char*, std::function<void(frmUsers&)>> ways[] = {
        {"BOB typed and Tab",
         [](frmUsers& f) {
             retype(f.cboLogName, "BOB");
             pressKey(Qt::Key_Tab);
         }},
        {"BOB picked", [](frmUsers& f) { pickFromList(f.cboLogName, f.cboLogName->findText("BOB")); }},
    };
    const QList<int> bob = rightsOf("BOB");
    for (const auto& [way, enterBob] : ways) {
        SCOPED_TRACE(way);
        frmUsers f;
        showActive(&f);
        focusOn(f.cboLogName);
        typeKeys("NEWU");
        pressKey(Qt::Key_Tab);
        toggleLine(f, 5);
        ui::ScriptedModals boxes;
        boxes.expectMsg(discardAnd("show the rights of BOB"), ui::vbNo, kUsersTitle, kDiscardFlags);
        enterBob(f);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(f.cboLogName->currentText(), "NEWU");
        EXPECT_EQ(f.tickedPositions(), QList<int>{line5});

        focusOn(f.txtPwd);
        typeKeys("newu1");
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        EXPECT_EQ(rightsOf("NEWU"), QList<int>{line5});
        EXPECT_TRUE(CheckUserPassword("NEWU", "newu1"));
        EXPECT_EQ(rightsOf("BOB"), bob);
        EXPECT_TRUE(CheckUserPassword("BOB", "bob1"));
        DeleteUserRow("NEWU");
    }
}

// MANAGER or SYSTEM deleted while other users remain: its name typed (with blanks, in any case)
// and saved with the password box empty is refused as a new user's is, by the form and by the
// routine that writes users, and nothing is stored; the password asked for, typed, is stored.
TEST_P(UsersDrivenBoth, ABuiltInNameIsNeverStoredWithoutAPassword)
{
    for (const char* typed : {"MANAGER ", "manager", "SYSTEM"}) {
        SCOPED_TRACE(typed);
        const QString name = QString(typed).trimmed().toUpper();
        ASSERT_TRUE(DeleteUserRow(name));
        const QStringList before = stored();
        EXPECT_THROW(WriteUser(typed, "", MakeRightsString(77, {}), frmUsers().linePositions()), core::Refused);

        frmUsers f;
        showActive(&f);
        focusOn(f.cboLogName);
        typeKeys(typed);
        ui::ScriptedModals boxes;
        boxes.expectMsg("No Password Defined for " + name + " !", ui::vbOK, "Corvane: Save User Access Rights", ui::vbExclamation);
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(stored(), before);

        focusOn(f.txtPwd);
        typeKeys("boss1");
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        EXPECT_TRUE(CheckUserPassword(name, "boss1"));
    }
}

// Closing with ticks or a password not saved asks "Save them first ?", by the Close button, the
// close box or Esc: Yes saves and closes, No closes without saving, Cancel keeps the form.
TEST_P(UsersDrivenBoth, ClosingAsksWhenTicksAreNotSaved)
{
    const QString question = "The changes to the user on screen are not saved !\r\nSave them first ?";
    struct Case {
        const char* name;
        bool ticked;
        int answer;
        bool closes;
        bool saved;
    };
    const Case cases[] = {
        {"nothing changed", false, 0, true, false},
        {"Yes", true, ui::vbYes, true, true},
        {"No", true, ui::vbNo, true, false},
        {"Cancel", true, ui::vbCancel, false, false},
    };
    const std::pair<const char*, std::function<void(frmUsers&)>> ways[] = {
        {"Close button", [](frmUsers& f) { clickOn(f.cmdUserExit); }},
        {"close box", [](frmUsers& f) { f.close(); }},
        {"Esc", [](frmUsers&) { pressKey(Qt::Key_Escape); }},
    };
    for (const auto& [way, close] : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way) + ", " + c.name);
            auto f = withAlice();
            if (c.ticked)
                toggleLine(*f, 5);
            ui::ScriptedModals boxes;
            if (c.answer)
                boxes.expectMsg(question, c.answer, kUsersTitle, ui::vbYesNoCancel | ui::vbQuestion);
            close(*f);
            EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
            EXPECT_EQ(f->isVisible(), !c.closes);
            EXPECT_EQ(rightsOf("ALICE"), c.saved ? aliceLines + QList<int>{line5} : aliceLines);
            WriteUser("ALICE", "", MakeRightsString(77, aliceLines), frmUsers().linePositions());
        }
    }
}

// No look-alike of a stored user's name is ever stored, by the form or the routines that write
// users: invisible, control and full-width characters are refused. (The form's boxes leave
// control characters out, so there such a name is ALICE's own.)
TEST_P(UsersDrivenBoth, LookAlikeNamesAreNeverStored)
{
    const QString told = "Login Name may not hold invisible or full-width characters !";
    const struct {
        QString name;
        QString told; // by the form
    } cases[] = {
        {QString::fromUtf8("\x01" "ALICE"), "Login Name ALICE holds another user, so the user on screen was not saved."},
        {QString::fromUtf8("ALICE\u200b"), told},
        {QString::fromUtf8("ＡＬＩＣＥ"), told},
        {QString::fromUtf8("AL\u00adICE"), told},
    };
    const QStringList before = stored();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString n = c.name, pwd = "pw", rights = "A";
        try {
            SaveUserRights(n, pwd, rights, 1);
            ADD_FAILURE() << "SaveUserRights stored it";
        } catch (const core::Refused& r) {
            EXPECT_EQ(r.notice().text, told);
        }
        EXPECT_THROW(WriteUser(c.name, "pw", "A", {1}), core::Refused);

        // The form: a new user with that name, given a password and a tick.
        frmUsers f;
        showActive(&f);
        focusOn(f.txtPwd);
        typeKeys("pw1");
        toggleLine(f, 5);
        pasteName(f, c.name);
        ui::ScriptedModals boxes;
        boxes.expectMsg(c.told, ui::vbOK, kUsersTitle, ui::vbExclamation);
        pressKey(Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(UserNames().count("ALICE"), 1);
}

} // namespace
