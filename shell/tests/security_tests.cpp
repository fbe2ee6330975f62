// Login, logout, the rights applied to a real main window, and the manager password prompt.
#include "shell/install.h"
#include "shell/security.h"

#include "core/globals.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/database.h"
#include "shell/commands.h"
#include "shell/frmAbout.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmUsers.h"
#include "shell/menus.h"
#include "shell/users.h"
#include "test_passwords.h"
#include "testsupport/company_test.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;

using namespace shell;

using testsupport::focusOn;
using testsupport::pressKey;
using testsupport::showActive;
using testsupport::typeKeys;

namespace {

// One catalogue entry as read from the Modules table: A is the right's position in the rights
// string, M the menu control it guards and K the caption of the toolbar button it guards.
struct CatalogueRow {
    int position;
    QString menu;
    QString caption;
};

// Each test gets a company database, the built-in users and a registered main window with a
// command behind every menu item and button. Tests then drive the global login state (gUserRights,
// gLoggedIn, gUserID) and read the window's enabled states.
class Security : public testsupport::CompanyTest {
protected:
    // The company database comes first, so the station and title globals, the test passwords and
    // the built-in users all land in it before any command or window exists.
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = "STN1";
        gAppTitle = "Corvane";
        UseTestPasswords();
        EnsureBuiltInUsers();
        // Every command is there, so only the rights decide.
        for (const MenuDef& m : MenuTable())
            for (const MenuItemDef& i : m.items)
                if (!(i.flags & mfSeparator))
                    core::Subsystems().AddCommand(i.control, [] {});
        // Toolbar buttons register under their own key rather than a menu control name, so a
        // guarded button is never disabled for lack of a command.
        for (const ToolbarButtonDef& b : ToolbarTable())
            if (!b.separator)
                core::Subsystems().AddCommand(b.key, [] {});
        // Stub bodies for the named subsystem entries, each with the signature its key expects;
        // the schedule builder always reports success.
        core::Subsystems().Set(kCompactCompanyDB, [] {});
        core::Subsystems().Set(kRecalcBalances, [](bool) {});
        core::Subsystems().Set(kUpdateDatabase, [] {});
        core::Subsystems().Set(kRebuildPrevAddresses, [] {});
        core::Subsystems().Set(kBuildScheduleData, [](const QString&) { return true; });
        core::Subsystems().Set(kWriteDiaryPage, [](const QString&) {});
        // The window is built after every command is registered and handed to SetMainWindow, which
        // is the window that ApplyAccessRights, Login, Logout and ShowLogin act on here.
        w = std::make_unique<frmMain>();
        SetMainWindow(w.get());
        // The marker path names a file the test directory never holds, so developer mode stays off
        // unless a test creates a marker and points here again.
        SetDeveloperModeMarker(dir.filePath("no-marker"));
    }
    // Undoes SetUp in reverse order; the window is destroyed before the main window pointer is
    // cleared, and the company is torn down last.
    void TearDown() override
    {
        SetDeveloperModeMarker(QString());
        core::Subsystems().ClearCommands();
        w.reset();
        SetMainWindow(nullptr);
        EndTestPasswords();
        CompanyTest::TearDown();
    }

    // Returns the non-hidden catalogue rows (H false) in position order; A is read as a long and
    // narrowed to int.
    QList<CatalogueRow> catalogue()
    {
        QList<CatalogueRow> rows;
        auto rs = gDB->OpenRecordset("SELECT * FROM Modules WHERE NOT H ORDER BY A");
        for (; !rs->Eof(); rs->MoveNext())
            rows.append({int((*rs)["A"].toLong()), (*rs)["M"].toString(), (*rs)["K"].toString()});
        return rows;
    }
    // Compares each non-separator button's text with the '&' accelerator marks removed, so a K of
    // "Customers" finds "&Customers"; returns nullptr when no button matches, as for a K naming no
    // button.
    QAction* buttonByCaption(const QString& caption)
    {
        for (QAction* b : w->toolbarButtons())
            if (!b->isSeparator() && QString(b->text()).remove('&') == caption)
                return b;
        return nullptr;
    }
    // Every guarded item and button is enabled exactly when its position is in granted (the
    // help rows always).
    void expectExactly(const QList<int>& granted)
    {
        // Rows whose M or K finds no visible action check nothing, so a row with an empty M or an
        // unknown caption is skipped silently.
        for (const CatalogueRow& r : catalogue()) {
            const bool want = granted.contains(r.position) || r.menu.contains("mnuHelp");
            // A hidden action reads as disabled whatever it was given: those are checked by
            // showing them (below).
            if (QAction* a = w->menuControl(r.menu); a && a->isVisible()) {
                EXPECT_EQ(a->isEnabled(), want) << r.menu.toStdString();
            }
            if (QAction* b = buttonByCaption(r.caption); b && b->isVisible()) {
                EXPECT_EQ(b->isEnabled(), want) << r.caption.toStdString();
            }
        }
    }
    // The rights string is RightsLength long with exactly the granted positions set, and the same
    // list also goes to WriteUser as its fourth argument.
    void addUser(const QString& name, const QString& password, const QList<int>& granted)
    {
        WriteUser(name, password, MakeRightsString(RightsLength(), granted), granted);
    }
    // Opens the Login dialog the way the menu does and logs in (or tries to) with these.
    bool loginThroughDialog(const QString& name, const QString& password, QString* error = nullptr)
    {
        // The scripted dialog fills both fields and clicks Login, then records the error label. A
        // failed login leaves the dialog open, so Cancel closes it and the modal can finish.
        ui::ScriptedModals modals;
        modals.expectForm("frmLogin", [&](QDialog* d) {
            auto* f = static_cast<frmLogin*>(d);
            EXPECT_FALSE(w->toolbarButton("Login")->isEnabled()); // disabled while open
            f->txtLogin->setText(name);
            f->txtPwd->setText(password);
            f->cmdLogin->click();
            if (error)
                *error = f->lblLoginErr->text();
            if (f->isVisible())
                f->cmdCancel->click();
            return 0;
        });
        // The dialog is opened from the File menu item, so the menu's own login path runs, not a
        // direct call to Login.
        w->menuControl("mnuFile_Login")->trigger();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        // Once the dialog is gone, the Login button must be usable again whether the login worked
        // or not.
        EXPECT_TRUE(w->toolbarButton("Login")->isEnabled());
        return gLoggedIn;
    }
    // CheckManagerPassword answered with typed (null: the prompt is closed).
    bool managerCheck(const QString* typed)
    {
        // A null typed closes the prompt with its close button instead of answering it.
        ui::ScriptedModals modals;
        modals.expectForm("frmPwd", [&](QDialog* d) {
            if (typed) {
                d->findChild<QLineEdit*>("txtPwd")->setText(*typed);
                d->findChild<QPushButton*>("cmdOk")->click();
            } else {
                d->findChild<QPushButton*>("cmdClose")->click();
            }
            return 0;
        });
        const bool ok = CheckManagerPassword();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        return ok;
    }

    // Temporary directory for marker files; it and everything in it go when the fixture is
    // destroyed.
    QTemporaryDir dir;
    std::unique_ptr<frmMain> w;
};

using SecurityBoth = testsupport::OnBothBackends<Security>;
// Instantiates every TEST_P below once per database backend.
CV_BOTH_BACKENDS(SecurityBoth);

// Position p reads the p-th character (1-based) and grants only for an upper-case letter. In
// "Ab1Z?z", 1 ('A') and 4 ('Z') grant; 'b', '1', '?' and 'z' do not. 7 is past the end, and 0 and
// -1 are out of range.
TEST_P(SecurityBoth, UserHasRightReadsOnlyUpperCaseLettersInRange)
{
    gUserRights = "Ab1Z?z";
    const QList<QPair<int, bool>> cases{{-1, false}, {0, false}, {1, true}, {2, false}, {3, false}, {4, true}, {5, false}, {6, false}, {7, false}};
    for (const auto& c : cases)
        EXPECT_EQ(UserHasRight(c.first), c.second) << c.first;
    gUserRights.clear();
    // An empty rights string denies every position.
    EXPECT_FALSE(UserHasRight(1));
}

TEST_P(SecurityBoth, ApplyAccessRightsEnablesExactlyTheGrantedItems)
{
    // A rights string of full length with only positions 1, 13, 24 and 60 granted.
    gUserRights = MakeRightsString(RightsLength(), {1, 13, 24, 60});
    // The topic starts as "main" so the later check shows ApplyAccessRights sets it to
    // "Contact_us".
    gHelpTopic = "main";
    ApplyAccessRights();
    expectExactly({1, 13, 24, 60});
    // Hidden ones (the transfer item and button show only in developer mode) take the right too.
    w->ShowDevMenus(true);
    // The button is made visible by hand after the developer menus are shown, so both the item and
    // the button can be read as enabled.
    w->toolbarButton("Txfr")->setVisible(true);
    EXPECT_TRUE(w->menuControl("mnuModules_Txfr")->isEnabled());
    EXPECT_TRUE(w->toolbarButton("Txfr")->isEnabled());
    expectExactly({1, 13, 24, 60});
    w->ShowDevMenus(false);
    EXPECT_EQ(gHelpTopic, "Contact_us");
    // Buttons are found by caption without "&": "&Customers" is Customers.
    EXPECT_TRUE(w->toolbarButton("Cust")->isEnabled());
    // The sales order button's row is not among the granted positions, so it stays off even though
    // its command exists.
    EXPECT_FALSE(w->toolbarButton("SO")->isEnabled());
    // Items no row names keep their state.
    EXPECT_TRUE(w->menuControl("mnuFileExit")->isEnabled());
    EXPECT_TRUE(w->toolbarButton("Exit")->isEnabled());

    // A row past the end of the string is denied; a K that matches no button changes nothing.
    gDB->Execute("INSERT INTO Modules (A, B, M, K, H) VALUES (90, 'x', '', 'No Such Button', False)");
    // A one-character string grants position 1 only; every later position, 90 included, is past
    // the end and denied.
    gUserRights = "A";
    ApplyAccessRights();
    expectExactly({1});
}

TEST_P(SecurityBoth, RightsAreAndedWithWhetherTheCommandExists)
{
    // Only the customer command stays registered, so every other item has nothing to run.
    core::Subsystems().ClearCommands();
    core::Subsystems().AddCommand("mnuModules_Cust", [] {});
    // Positions 1 and 10 are granted, yet only the item whose command exists comes on.
    gUserRights = MakeRightsString(RightsLength(), {1, 10});
    ApplyAccessRights();
    EXPECT_TRUE(w->menuControl("mnuModules_Cust")->isEnabled());
    EXPECT_FALSE(w->menuControl("mnuModules_Supp")->isEnabled()); // granted, nothing to run

    core::Subsystems().AddCommand("mnuModules_Supp", [] {});
    // RefreshCommandStates re-reads which commands exist without the rights being applied again,
    // so the newly added supplier command turns its granted item on.
    w->RefreshCommandStates();
    EXPECT_TRUE(w->menuControl("mnuModules_Supp")->isEnabled());
    core::Subsystems().AddCommand("mnuModules_SalesOrders", [] {});
    w->RefreshCommandStates();
    // The sales orders command exists but its right is not granted, so the item stays off: an item
    // needs both.
    EXPECT_FALSE(w->menuControl("mnuModules_SalesOrders")->isEnabled()); // available, not granted
}

// Every menu item the user can reach is named by a catalogue row, so a right can switch it off:
// only logging in and out, the exit and the items designed hidden (the Dev menu among them) are
// outside the catalogue.
TEST_P(SecurityBoth, EveryReachableMenuItemIsNamedByARight)
{
    // Names come from every catalogue row, hidden ones included, since no H filter is applied.
    QSet<QString> named;
    auto rs = gDB->OpenRecordset("SELECT M FROM Modules");
    for (; !rs->Eof(); rs->MoveNext())
        named.insert((*rs)["M"].toString());
    // The two items deliberately left outside the catalogue.
    const QSet<QString> open{"mnuFile_Login", "mnuFileExit"};
    for (const MenuDef& m : MenuTable()) {
        // A hidden menu is skipped whole; inside visible menus, separators and hidden items are
        // skipped too.
        if (m.flags & mfHidden)
            continue;
        for (const MenuItemDef& i : m.items)
            if (!(i.flags & (mfSeparator | mfHidden)) && !open.contains(i.control)) {
                EXPECT_TRUE(named.contains(i.control)) << i.control.toStdString() << " opens for everyone";
            }
    }
}

// Reports > Tipping Summary has a right of its own, as the other weighbridge reports have: a user
// without it, and a station whose login was cancelled, cannot open it.
TEST_P(SecurityBoth, TippingSummaryNeedsItsOwnRight)
{
    // The position is looked up by control name, so the test follows whatever position the
    // catalogue gives this report.
    const int tipSum = int(scalar("SELECT A FROM Modules WHERE M = 'mnuReports_TipSum'").toLong());
    ASSERT_GT(tipSum, 0) << "no catalogue row names Reports > Tipping Summary";
    // Security type S1 and required login, as every login-through-the-dialog test here sets them.
    SetOpt("#Global", "SecType", "S1");
    gLoginRequired = true;
    // Names are stored upper-case and typed lower-case in the cases, which the case-insensitive
    // lookup accepts. The Tipping report expects to open only for WEIGHER, so its right is among
    // these four positions.
    addUser("WEIGHER", "wb", {7, 12, 57, 58});
    addUser("SUMMARY", "ts", {tipSum});
    struct Case {
        const char* name;
        QString user, password; // "" : the login is cancelled
        bool opens;
    };
    const Case cases[] = {
        {"the weighbridge rights without the summary's", "weigher", "wb", false},
        {"the summary's right", "summary", "ts", true},
        {"login cancelled", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whoever worked before had every right.
        gUserRights = AllModulesRights();
        gLoggedIn = true;
        ApplyAccessRights();
        ASSERT_TRUE(w->menuControl("mnuReports_TipSum")->isEnabled());
        // Each case logs out first; the login that follows, or its cancellation, decides the
        // rights.
        Logout();
        if (c.user.isEmpty()) {
            ui::ScriptedModals modals;
            modals.expectForm("frmLogin", [](QDialog* d) {
                static_cast<frmLogin*>(d)->cmdCancel->click();
                return 0;
            });
            w->menuControl("mnuFile_Login")->trigger();
            EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        } else {
            ASSERT_TRUE(loginThroughDialog(c.user, c.password));
        }
        EXPECT_EQ(w->menuControl("mnuReports_TipSum")->isEnabled(), c.opens);
        // The weighbridge report beside it follows its own right.
        EXPECT_EQ(w->menuControl("mnuReports_Tipping")->isEnabled(), c.user == "weigher");
    }
}

// Name lookup ignores case and surrounding spaces; the password must match character for
// character, spaces and case included.
TEST_P(SecurityBoth, LoginMatchesNameInAnyCaseAndPasswordExactly)
{
    addUser("CLERK", "pw", {2});
    addUser("NOPASS", "", {3});
    // The form is never shown: Login takes the name and password from this form's fields.
    frmLogin f;
    struct Case {
        QString name, pwd;
        bool ok;
    };
    const QList<Case> cases{
        {" clerk ", "pw", true},
        {"CLERK", " pw", false},
        {"CLERK", "pw ", false},
        {"CLERK", "PW", false},
        {"nopass", "", true},
        {"NOPASS", " ", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // Cleared each case, so the label read afterwards is this case's own message.
        f.lblLoginErr->clear();
        f.txtLogin->setText(c.name);
        f.txtPwd->setText(c.pwd);
        EXPECT_EQ(Login(), c.ok) << c.name.toStdString() << "/" << c.pwd.toStdString();
        EXPECT_EQ(f.lblLoginErr->text(), c.ok ? "" : "Incorrect Login or Password !");
        if (c.ok) {
            // The stored user id is the typed name trimmed and upper-cased, and status bar panel 7
            // shows it.
            EXPECT_EQ(gUserID, c.name.trimmed().toUpper());
            EXPECT_EQ(w->panel(7)->text(), gUserID);
        }
    }
}

TEST_P(SecurityBoth, LoginStoresAnOlderPasswordHashAgainAsArgon2id)
{
    // Builds a stored password in the older form: "$s$", the salt, "$", then the hex SHA-256 of
    // salt followed by the password.
    const QString salt = "00112233aabbccdd";
    const QString older = "$s$" + salt + "$" +
                          QString::fromLatin1(QCryptographicHash::hash((salt + "pw").toUtf8(), QCryptographicHash::Sha256).toHex());
    WriteUser("CLERK", "placeholder", "abC", {3});
    long id = 0;
    ASSERT_TRUE(FindUser("CLERK", nullptr, &id));
    // Writes the user's Sec row directly: A holds the Scramble (key 2) of name, password hash and
    // rights joined by '~', which here puts the older hash in place of the placeholder's.
    gDB->Execute("UPDATE Sec SET A = ? WHERE ID = ?", {vb::Variant(Scramble("CLERK~" + older + "~abC", 2)), vb::Variant(int32_t(id))});

    frmLogin f;
    f.txtLogin->setText("clerk");
    f.txtPwd->setText("wrong");
    // A wrong password neither logs in nor touches the stored older hash.
    EXPECT_FALSE(Login());
    UserRecord r;
    ASSERT_TRUE(FindUser("CLERK", &r));
    EXPECT_EQ(r.password, older);
    f.txtPwd->setText("pw");
    // The right password against the older hash logs in and loads the row's rights unchanged.
    ASSERT_TRUE(Login());
    EXPECT_EQ(gUserRights, "abC");
    ASSERT_TRUE(FindUser("CLERK", &r));
    // The successful login has re-stored the password as an argon2id hash while keeping the
    // rights.
    EXPECT_TRUE(r.password.startsWith("$argon2id$")) << r.password.toStdString();
    EXPECT_EQ(r.rights, "abC");
    // Logging in again proves the new hash accepts the same password.
    ASSERT_TRUE(Login());
}

// A login reads a user's row whose password is kept in an older hash; before it stores the new
// hash, another station saves that user there: User Access grants a right, sets a new password or
// deletes the user, or the user's own login there stores the new hash first. The login still lets
// the user in by the password it checked, and writes nothing: the row stays as the other station
// left it. Through the Login dialog (CLERK) and the manager password prompt (SYSTEM's password).
TEST_P(SecurityBoth, APasswordUpgradeNeverWritesOverAnotherStationsSave)
{
    const QString salt = "00112233aabbccdd";
    const QString older = "$s$" + salt + "$" +
                          QString::fromLatin1(QCryptographicHash::hash((salt + "old-pw").toUtf8(), QCryptographicHash::Sha256).toHex());
    // Every position from 1 to RightsLength, used both as the rights shown to the other station
    // and as the positions read back.
    QList<int> shown;
    for (int p = 1; p <= RightsLength(); ++p)
        shown << p;
    // Returns the positions the user's stored rights grant, or {-1} when the user has no row;
    // "abC" grants only 3.
    const auto grants = [&](const QString& name) {
        UserRecord r;
        if (!FindUser(name, &r))
            return QList<int>{-1};
        QList<int> granted;
        for (int p : shown)
            if (RightsGrant(r.rights, p))
                granted << p;
        return granted;
    };
    // What the other station does to the user, as its User Access save or its login does.
    struct Case {
        const char* name;
        std::function<void(const QString& user, const UserStamp& asShown)> there;
        QList<int> grantsAfter; // {-1}: no row
        const char* opens; // the password that opens after ("": none)
        bool oldOpens;
    };
    const Case cases[] = {
        {"a right granted there",
         [&](const QString& user, const UserStamp& asShown) {
             // An empty password leaves the stored hash in place, which is why "old-pw" still
             // opens afterwards.
             EXPECT_EQ(WriteUser(user, "", MakeRightsString(shown.size(), {3, 5}), shown, false, &asShown), UserWrite::Written);
         },
         {3, 5}, "old-pw", true},
        {"a new password there",
         [&](const QString& user, const UserStamp& asShown) {
             // The new password replaces the hash, so the old one no longer opens.
             EXPECT_EQ(WriteUser(user, "theirs2", MakeRightsString(shown.size(), {3}), shown, false, &asShown), UserWrite::Written);
         },
         {3}, "theirs2", false},
        {"deleted there",
         [&](const QString& user, const UserStamp& asShown) {
             // The user's row is gone afterwards, so neither password opens.
             EXPECT_EQ(DeleteShownUser(user, asShown, shown), UserDelete::Deleted);
         },
         {-1}, "", false},
        {"its login there first", [](const QString& user, const UserStamp&) { EXPECT_TRUE(CheckUserPassword(user, "old-pw")); },
         {3}, "old-pw", true},
    };
    // The two login paths that check a password and may then store a new hash.
    struct Way {
        const char* name;
        const char* user;
        std::function<bool()> login; // true when let in
    };
    const Way ways[] = {
        {"the Login dialog", "CLERK",
         [] {
             // The dialog is shown and typed into by keystrokes; Tab moves to the password and
             // Return submits.
             frmLogin f;
             showActive(&f);
             focusOn(f.txtLogin);
             typeKeys("clerk");
             pressKey(Qt::Key_Tab);
             typeKeys("old-pw");
             // Reset just before the submit so the result reflects this keystroke alone.
             gLoggedIn = false;
             pressKey(Qt::Key_Return);
             // The rights must be the "abC" read before the other station's change, not whatever
             // that station left.
             return gLoggedIn && gUserRights == "abC";
         }},
        {"the manager password prompt", "SYSTEM",
         [] {
             // The manager prompt accepts the SYSTEM account's password, so SYSTEM's row carries
             // the older hash in this way.
             ui::ScriptedModals prompt;
             prompt.expectForm("frmPwd", [](QDialog* d) {
                 showActive(d);
                 focusOn(d->findChild<QLineEdit*>("txtPwd"));
                 typeKeys("old-pw");
                 pressKey(Qt::Key_Return);
                 return 0;
             });
             const bool ok = CheckManagerPassword();
             EXPECT_TRUE(prompt.ok() && prompt.allConsumed()) << prompt.report().toStdString();
             return ok;
         }},
    };
    // CLERK is created once; SYSTEM already exists from SetUp.
    addUser("CLERK", "placeholder", {3});
    // A second connection to the same company file stands in for the other station.
    std::shared_ptr<db::Database> station2 = db::Database::Open(co->cvPath());
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            const QString user = way.user;
            // Re-creates the user after a case that deleted it.
            if (!FindUser(user))
                addUser(user, "placeholder", {3});
            long id = 0;
            ASSERT_TRUE(FindUser(user, nullptr, &id));
            // Each case starts from the row with the older hash and "abC" rights.
            gDB->Execute("UPDATE Sec SET A = ? WHERE ID = ?",
                         {vb::Variant(Scramble(user + "~" + older + "~abC", 2)), vb::Variant(int32_t(id))});
            // The other station's save lands after the login read the row, before it writes.
            QStringList left;
            // The hook fires when the login is about to store the new hash. It clears itself so it
            // runs once, swaps in the second connection and station id for the other station's
            // action, swaps back and snapshots the whole Sec table.
            SetPasswordUpgradeHook([&] {
                SetPasswordUpgradeHook({});
                std::swap(gDB, station2);
                gStationID = "STN2";
                const UserStamp asShown = ReadUserStamp(user);
                c.there(user, asShown);
                std::swap(gDB, station2);
                gStationID = "STN1";
                left = values("SELECT * FROM Sec ORDER BY ID");
            });
            // Nothing is scripted, so ok() reports any dialog that appears.
            ui::ScriptedModals none;
            EXPECT_TRUE(way.login());
            SetPasswordUpgradeHook({});
            EXPECT_TRUE(none.ok()) << none.report().toStdString();
            // An empty snapshot means the hook never fired, so the case proved nothing.
            ASSERT_FALSE(left.isEmpty()) << "the login never came to store a new hash";
            // The table must equal the snapshot: the login wrote nothing after the other station's
            // save.
            EXPECT_EQ(values("SELECT * FROM Sec ORDER BY ID"), left);
            EXPECT_EQ(grants(user), c.grantsAfter);
            if (*c.opens) {
                EXPECT_TRUE(CheckUserPassword(user, c.opens));
            }
            EXPECT_EQ(CheckUserPassword(user, "old-pw"), c.oldOpens);
        }
    }
}

TEST_P(SecurityBoth, BuiltInAccountsGetEveryRightWhateverTheirStoredString)
{
    QString name = "SYSTEM", pwd = "sys", rights = "aaa";
    // SYSTEM is saved with a three-character string granting nothing.
    ASSERT_TRUE(SaveUserRights(name, pwd, rights, 1));
    frmLogin f;
    f.txtLogin->setText("system");
    f.txtPwd->setText("sys");
    ASSERT_TRUE(Login());
    // A built-in account gets 77 upper-case letters whatever its row holds; MANAGER below gets the
    // same.
    EXPECT_EQ(gUserRights, QString(77, 'A'));
    f.txtLogin->setText("MANAGER");
    f.txtPwd->setText(kTestManagerPwd);
    ASSERT_TRUE(Login());
    EXPECT_EQ(gUserRights, QString(77, 'A'));
}

TEST_P(SecurityBoth, UserCreatedInTheFormLogsInAndSeesExactlyItsItems)
{
    SetOpt("#Global", "SecType", "S1");
    gLoginRequired = true;
    {
        // The users form lives only in this block, so it is gone before the logout.
        frmUsers f;
        f.cboLogName->setEditText("driver");
        // Fills the access list for the typed name; each item carries its position in
        // Qt::UserRole.
        f.ShowUserRights();
        f.txtPwd->setText("lorry9");
        for (int i = 0; i < f.lstAccess->count(); ++i) {
            const int p = f.lstAccess->item(i)->data(Qt::UserRole).toInt();
            // Checks exactly positions 4, 9 and 54 and unchecks every other item.
            f.lstAccess->item(i)->setCheckState(p == 4 || p == 9 || p == 54 ? Qt::Checked : Qt::Unchecked);
        }
        f.SaveUser();
    }
    Logout();
    expectExactly({});

    // The mixed-case name still matches the user saved as "driver".
    ASSERT_TRUE(loginThroughDialog("Driver", "lorry9"));
    expectExactly({4, 9, 54});
    EXPECT_EQ(w->menuControl("mnuFile_Login")->text(), "Log&out");
    EXPECT_EQ(w->toolbarButton("Login")->text(), "Logout");
    EXPECT_EQ(w->panel(7)->text(), "DRIVER");

    // The menu item logs out: every guarded item goes, the rights keep their length.
    const int length = gUserRights.size();
    w->menuControl("mnuFile_Login")->trigger();
    EXPECT_FALSE(gLoggedIn);
    EXPECT_EQ(gUserRights.size(), length);
    EXPECT_EQ(gUserRights, gUserRights.toLower());
    EXPECT_EQ(w->menuControl("mnuFile_Login")->text(), "&Login");
    EXPECT_EQ(w->toolbarButton("Login")->text(), "Login");
    EXPECT_TRUE(w->menuControl("mnuFile_Login")->isEnabled());
    // The File menu stays usable so the user can log in again.
    EXPECT_TRUE(w->menuControl("mnuFile")->isEnabled());
    EXPECT_EQ(w->panel(7)->text(), "DRIVER"); // the status bar keeps the last name
    expectExactly({});
}

TEST_P(SecurityBoth, FailedLoginLeavesNobodyLoggedInAndGrantsNothing)
{
    SetOpt("#Global", "SecType", "S1");
    gLoginRequired = true;
    // MANAGER gets every right, so all 77 positions are on.
    ASSERT_TRUE(loginThroughDialog("MANAGER", kTestManagerPwd));
    QList<int> all;
    for (int p = 1; p <= 77; ++p)
        all << p;
    expectExactly(all);
    Logout();

    // A wrong password for MANAGER: the message, no user, no rights, nothing enabled.
    QString error;
    // The name case differs, but the password alone makes this fail.
    EXPECT_FALSE(loginThroughDialog("manager", "wrong", &error));
    EXPECT_EQ(error, "Incorrect Login or Password !");
    EXPECT_FALSE(gLoggedIn);
    // A failed login clears the user id, rights and status panel outright, unlike a logout, which
    // keeps them.
    EXPECT_EQ(gUserID, "");
    EXPECT_EQ(gUserRights, "");
    EXPECT_EQ(w->panel(7)->text(), "");
    EXPECT_EQ(w->menuControl("mnuFile_Login")->text(), "&Login");
    expectExactly({});
}

TEST_P(SecurityBoth, LogoutLowerCasesTheRights)
{
    // "ABcD" lower-cases to "abcd", so positions 1 to 4 are all denied afterwards.
    gLoggedIn = true;
    gUserRights = "ABcD";
    Logout();
    EXPECT_FALSE(gLoggedIn);
    EXPECT_EQ(gUserRights, "abcd");
    for (int p = 1; p <= 4; ++p)
        EXPECT_FALSE(UserHasRight(p));
}

TEST_P(SecurityBoth, ManagerPasswordPrompt)
{
    struct Case {
        const char* typed;
        bool ok;
    };
    // Padding spaces around the manager password are ignored but letter case is not; SYSTEM's
    // password is also accepted, while an empty answer, "#" and closing the prompt all refuse.
    const QList<Case> cases{
        {kTestManagerPwd, true},
        {"  mgr-Test-41 ", true},
        {kTestSystemPwd, true},
        {"MGR-TEST-41", false},
        {"wrong", false},
        {"", false},
        {"#", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        // A null entry means the prompt is closed rather than answered.
        const QString typed = c.typed ? QString(c.typed) : QString();
        EXPECT_EQ(managerCheck(c.typed ? &typed : nullptr), c.ok) << (c.typed ? c.typed : "(closed)");
    }
}

TEST_P(SecurityBoth, ManagerPasswordGuardsSettingsWhileSecurityIsOff)
{
    // With login not required and SecUserAccess set to "1", opening User Access asks for the
    // manager password first.
    gLoginRequired = false;
    SetOpt("#Global", "SecUserAccess", "1");
    int opened = 0;
    // Counts how often the User Access command actually runs.
    core::Subsystems().AddCommand("mnuCfg_UserAccess", [&] { ++opened; });
    gUserRights = AllModulesRights();
    ApplyAccessRights();
    ASSERT_TRUE(w->menuControl("mnuCfg_UserAccess")->isEnabled());

    ui::ScriptedModals modals;
    auto answer = [](const char* typed) {
        return [typed](QDialog* d) {
            d->findChild<QLineEdit*>("txtPwd")->setText(typed);
            d->findChild<QPushButton*>("cmdOk")->click();
            return 0;
        };
    };
    // The wrong answer brings a message and the command does not run; the next trigger prompts
    // again, and the right answer runs it once.
    modals.expectForm("frmPwd", answer("guess"))
        .expectMsg("Incorrect manager password.", ui::vbOK, "Corvane: Manager Options")
        .expectForm("frmPwd", answer(kTestManagerPwd));
    w->menuControl("mnuCfg_UserAccess")->trigger();
    EXPECT_EQ(opened, 0);
    w->menuControl("mnuCfg_UserAccess")->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(SecurityBoth, UserAccessAndAboutOpenFromTheirMenuItems)
{
    core::Subsystems().ClearCommands();
    // Installed twice; the script allows exactly one form per trigger, so a doubled install must
    // not open a form twice.
    shell::Install(core::Subsystems());
    shell::Install(core::Subsystems());
    // "0" lets User Access open without the manager prompt.
    SetOpt("#Global", "SecUserAccess", "0");
    gUserRights = AllModulesRights();
    ApplyAccessRights();
    ui::ScriptedModals modals;
    modals.expectForm("frmUsers", [&](QDialog* d) {
        // User Access opens with the main window as parent, while About opens with none.
        EXPECT_EQ(d->parentWidget(), w.get());
        return 0;
    });
    modals.expectForm("frmAbout", [](QDialog* d) {
        EXPECT_EQ(d->parentWidget(), nullptr);
        return 0;
    });
    w->menuControl("mnuCfg_UserAccess")->trigger();
    w->menuControl("mnuHelp_About")->trigger();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(SecurityBoth, ManagerPasswordWithoutManagerRowRefusesAnyAnswer)
{
    // Without a MANAGER row, no answer opens, not even the test manager password or "#".
    ASSERT_TRUE(DeleteUserRow("MANAGER"));
    for (const char* typed : {"anything", kTestManagerPwd, "#"}) {
        const QString t = typed;
        EXPECT_FALSE(managerCheck(&t)) << typed;
    }
    const QString system = kTestSystemPwd;
    // SYSTEM's password still opens until SYSTEM's row is deleted too.
    EXPECT_TRUE(managerCheck(&system));
    ASSERT_TRUE(DeleteUserRow("SYSTEM"));
    EXPECT_FALSE(managerCheck(&system));
}

// A built-in account whose row holds an empty password (as an older save stored MANAGER typed
// again after its row was deleted) never logs in with an empty password, however its name is
// typed; its row's password still opens it.
TEST_P(SecurityBoth, ABuiltInAccountNeverLogsInWithAnEmptyPassword)
{
    SetOpt("#Global", "SecType", "S1");
    gLoginRequired = true;
    // Rows are inserted by hand with IDs from 200 on.
    int id = 200;
    for (const char* name : {"MANAGER", "SYSTEM"}) {
        ASSERT_TRUE(DeleteUserRow(name));
        // Each built-in account is re-created holding the hash of an empty password and 52
        // upper-case rights.
        gDB->Execute("INSERT INTO Sec (ID, A) VALUES (?, ?)",
                     {vb::Variant(id++), vb::Variant(Scramble(QString(name) + "~" + HashPassword("") + "~" + QString(52, 'A'), 2))});
    }
    const struct {
        const char* name;
        const char* password;
        bool in;
    } cases[] = {
        {"MANAGER", "", false},
        {" manager ", "", false},
        {"SYSTEM", "", false},
        {"System", "", false},
        {"MANAGER", " ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.password);
        QString error;
        // Every case is refused with the error message, and nothing of the account is loaded.
        EXPECT_EQ(loginThroughDialog(c.name, c.password, &error), c.in);
        EXPECT_EQ(error, "Incorrect Login or Password !");
        EXPECT_EQ(gUserID, "");
        EXPECT_EQ(gUserRights, "");
    }
}

TEST_P(SecurityBoth, DeveloperModeNeitherSkipsThePromptNorLogsAnyoneIn)
{
    // An empty marker file in the test directory is enough to turn developer mode on.
    QFile marker(dir.filePath("corvane.dev"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    SetDeveloperModeMarker(marker.fileName());
    ASSERT_TRUE(IsDeveloperMode());

    const QString wrong = "wrong";
    EXPECT_FALSE(managerCheck(&wrong)); // the prompt came and the answer counted

    frmLogin f;
    f.txtLogin->setText("MANAGER");
    // Developer mode does not let MANAGER in with an empty password.
    f.txtPwd->setText("");
    EXPECT_FALSE(Login());
    EXPECT_EQ(gUserRights, "");
    EXPECT_FALSE(gLoggedIn);
}

// The prompt returns the text as typed, spaces kept, when Return is pressed, and an empty string
// when it is dismissed, whatever was typed.
TEST_P(SecurityBoth, PasswordPromptReturnsWhatWasTyped)
{
    ui::ScriptedModals modals;
    modals.expectForm("frmPwd", [](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Corvane: Password");
        d->findChild<QLineEdit*>("txtPwd")->setText(" a b ");
        emit d->findChild<QLineEdit*>("txtPwd")->returnPressed();
        return 0;
    });
    modals.expectForm("frmPwd", [](QDialog* d) {
        d->findChild<QLineEdit*>("txtPwd")->setText("typed");
        d->reject(); // Esc or the close box
        return 0;
    });
    // The first prompt gets the main window as parent and the second none; both carry the password
    // title.
    EXPECT_EQ(frmPwd::GetPwd(w.get()), " a b ");
    EXPECT_EQ(frmPwd::GetPwd(), "");
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(SecurityBoth, EscInTheLoginDialogIsItsCancelButton)
{
    SetOpt("#Global", "SecType", "S1");
    gLoginRequired = true;
    gLoggedIn = false;
    // Upper-case rights show that cancelling lower-cases them to "abc".
    gUserRights = "ABC";
    // The Login item starts disabled so the check below shows the cancel turns it back on.
    w->menuControl("mnuFile_Login")->setEnabled(false);
    ui::ScriptedModals modals;
    modals.expectForm("frmLogin", [&](QDialog* d) {
        // Escape is sent straight to the dialog and must close it as Cancel does.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(d, &esc);
        EXPECT_FALSE(d->isVisible());
        return 0;
    });
    ShowLogin();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    // Cancel logs out: the Login item is available again and every right denied.
    EXPECT_TRUE(w->menuControl("mnuFile_Login")->isEnabled());
    EXPECT_EQ(w->menuControl("mnuFile_Login")->text(), "&Login");
    EXPECT_FALSE(gLoggedIn);
    EXPECT_EQ(gUserRights, "abc");
}

} // namespace
