// The user store: built-in accounts, hashed passwords, the rights string, the delivered
// catalogue, and the Define User Access Rights form driven offscreen.
#include "shell/users.h"

#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "db/database.h"
#include "shell/frmUsers.h"
#include "shell/menus.h"
#include "test_passwords.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <functional>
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
    EXPECT_TRUE(f.tickedPositions().isEmpty());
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

} // namespace
