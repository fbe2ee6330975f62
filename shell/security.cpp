#include "shell/security.h"

#include "core/globals.h"
#include "core/scramble.h"
#include "core/storedstamp.h"
#include "db/database.h"
#include "shell/commands.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/users.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

using namespace core;

namespace shell {

namespace {

bool grantsAt(const QString& rights, int position)
{
    if (position <= 0 || position > rights.size())
        return false;
    const QChar c = rights.at(position - 1);
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// Enables or disables a menu item or toolbar button by the right, ANDed with whether its command
// is there at all. An item without a command stays disabled and remembers the right, so it takes
// it up when its command arrives (frmMain::RefreshCommandStates restores "enabledBefore").
void applyTo(QAction* a, const QString& name, bool granted)
{
    const bool available = IsCommandAvailable(name);
    a->setProperty("enabledBefore", granted);
    if (!available && !a->property("unavailable").toBool()) {
        a->setProperty("unavailable", true);
        a->setToolTip(kNotAvailableTip);
    }
    a->setEnabled(granted && available);
}

QString withoutAmpersands(QString s) { return s.remove(QLatin1Char('&')); }

// Checks name and password against the user rows; the rights of the matching row, or false.
bool matchUser(const QString& name, const QString& password, QString* rights)
{
    bool matched = false;
    bool upgrade = false;
    long id = 0;
    QString stamp;
    {
        auto rs = gDB->OpenRecordset("SELECT * FROM Sec WHERE ID > 9 ORDER BY ID");
        const QString prefix = name + "~";
        for (; !rs->Eof(); rs->MoveNext()) {
            const QString text = Unscramble(rs->Fields()["A"].isNull() ? QString() : rs->Fields()["A"].toString(), 2) + "~";
            if (!text.startsWith(prefix))
                continue;
            const QString rest = text.mid(prefix.size());
            const int cut = rest.indexOf('~');
            if (!PasswordMatches(rest.left(cut), password))
                continue; // the same name may have another row; reading goes on
            QString r = rest.mid(cut + 1);
            if (r.endsWith('~'))
                r.chop(1);
            *rights = r;
            upgrade = PasswordNeedsUpgrade(rest.left(cut));
            id = long(rs->Fields()["ID"].toLong());
            stamp = RowStamp(*rs);
            matched = true;
            break;
        }
    }
    if (!matched)
        return false;
    // A good password kept in an older hash is stored again as a new one, over the row as read
    // only: another station's save since stands.
    if (upgrade)
        UpgradeUserPassword(id, stamp, password);
    return true;
}

} // namespace

void ShowLogin() { frmLogin::ShowModal(nullptr); }

bool Login()
{
    frmLogin* f = frmLogin::Current();
    gUserRights.clear();
    const QString name = f ? f->txtLogin->text().trimmed().toUpper() : QString();
    const QString password = f ? f->txtPwd->text() : QString();

    QString rights;
    // A built-in account holds every right: an empty password never opens it, even where one
    // was stored empty.
    const bool ok = gDB && !name.isEmpty() && !(password.isEmpty() && IsBuiltInUser(name)) && matchUser(name, password, &rights);
    if (ok) {
        gUserID = name;
        gUserRights = (name == "MANAGER" || name == "SYSTEM") ? QString(RightsLength(), QLatin1Char('A')) : rights;
    } else {
        // Nobody is logged in after a failed attempt: no name that a later step could take for
        // a user, and no rights.
        gUserID.clear();
        gUserRights.clear();
        if (f)
            f->lblLoginErr->setText("Incorrect Login or Password !");
    }
    if (frmMain* w = MainWindow())
        w->setPanel(7, gUserID);
    return ok;
}

void Logout()
{
    gLoggedIn = false;
    // The status bar keeps the last name; the program no longer takes it for a user.
    gUserID.clear();
    if (frmMain* w = MainWindow()) {
        SetLoginCaptions(false);
        if (QAction* a = w->menuControl("mnuFile_Login"))
            a->setEnabled(true);
        if (QAction* m = w->menuControl("mnuFile"))
            m->setEnabled(true);
    }
    gUserRights = gUserRights.toLower();
    ApplyAccessRights();
}

void ApplyAccessRights()
{
    frmMain* w = MainWindow();
    if (!w)
        return;
    w->ApplyToolbarButtons();
    if (!gDB)
        return;
    auto rs = gDB->OpenRecordset("SELECT * FROM Modules WHERE NOT H ORDER BY A");
    for (; !rs->Eof(); rs->MoveNext()) {
        db::Fields& f = rs->Fields();
        bool granted = grantsAt(gUserRights, int(f["A"].toLong()));
        const QString m = f["M"].isNull() ? QString() : f["M"].toString();
        const QString k = f["K"].isNull() ? QString() : f["K"].toString();
        if (!m.isEmpty()) {
            if (m.contains("mnuHelp")) {
                gHelpTopic = "Contact_us";
                granted = true;
            }
            // A catalogue row naming a control the window does not have changes nothing.
            if (QAction* a = w->menuControl(m))
                applyTo(a, m, granted);
            else
                qWarning("Modules names no menu control %s", qPrintable(m));
        }
        if (!k.isEmpty()) {
            for (QAction* b : w->toolbarButtons()) {
                if (b->isSeparator() || withoutAmpersands(b->text()) != k)
                    continue;
                applyTo(b, "tbrMain_" + b->data().toString(), granted);
                break;
            }
        }
    }
}

bool UserHasRight(int position) { return grantsAt(gUserRights, position); }

bool RightsGrant(const QString& rights, int position) { return grantsAt(rights, position); }

bool CheckManagerPassword()
{
    // Developer mode has no say here: the prompt is always asked.
    const QString answer = frmPwd::GetPwd(nullptr, "Manager password:").trimmed();
    if (answer.isEmpty() || answer == "#")
        return false;
    // A company without a MANAGER row accepts no answer on that account; SYSTEM's password
    // still opens the prompt.
    return CheckUserPassword("MANAGER", answer) || CheckUserPassword("SYSTEM", answer);
}

} // namespace shell
