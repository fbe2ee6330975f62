#include "shell/frmUsers.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/recordonscreen.h"
#include "core/globals.h"
#include "core/storedstamp.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/database.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "shell/users.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace shell {

namespace {

constexpr const char* kEveryone = "EVERYONE";
constexpr int kPositionRole = Qt::UserRole;

bool builtIn(const QString& name) { return name == "MANAGER" || name == "SYSTEM"; }

} // namespace

frmUsers::frmUsers(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("frmUsers");
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption("Define User Access Rights"));

    lblLogName = new QLabel("Login Name:", this);
    lblLogName->setObjectName("lblLogName");
    cboLogName = new QComboBox(this);
    cboLogName->setObjectName("cboLogName");
    cboLogName->setEditable(true);
    cboLogName->setInsertPolicy(QComboBox::NoInsert);
    cboLogName->setToolTip(" User Login Name (Max 10 Characters) ");
    lblPwd = new QLabel("Password:", this);
    lblPwd->setObjectName("lblPwd");
    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName("txtPwd");
    txtPwd->setEchoMode(QLineEdit::Password);
    txtPwd->setToolTip(" Login Password (Max 10 Characters) - Case Sensitive ");

    fraModules = new QGroupBox("Modules", this);
    fraModules->setObjectName("fraModules");
    lstAccess = new QListWidget(fraModules);
    lstAccess->setObjectName("lstAccess");
    lstAccess->setToolTip(" Tick the Box to Allow User Access to the Module ");
    cmdSwap = MakeButton(fraModules, "cmdSwap", "S&wap", " Swap Access Rights to All Modules ");
    cmdClear = MakeButton(fraModules, "cmdClear", "&Clear All", " Clear Access to All Modules ");
    cmdUserDel = MakeButton(this, "cmdUserDel", "&Delete", " Delete Selected User Details ");
    cmdHelp = MakeButton(this, "cmdHelp", "&Help", QString());
    cmdUserSave = MakeButton(this, "cmdUserSave", "&Save", " Save User & System Access Details ");
    cmdUserExit = MakeButton(this, "cmdUserExit", "C&lose", " Exit User Access Rights ");
    cmdTick = MakeButton(this, "cmdTick", "Tick &All", " Select Access to All Modules ");

    auto* top = new QGridLayout;
    top->addWidget(lblLogName, 0, 0);
    top->addWidget(cboLogName, 0, 1);
    top->addWidget(lblPwd, 1, 0);
    top->addWidget(txtPwd, 1, 1);
    top->addWidget(cmdUserDel, 2, 1, Qt::AlignRight);

    auto* fra = new QVBoxLayout(fraModules);
    fra->addWidget(lstAccess);
    auto* fraButtons = new QHBoxLayout;
    fraButtons->addWidget(cmdSwap);
    fraButtons->addWidget(cmdClear);
    fra->addLayout(fraButtons);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdHelp);
    bottom->addWidget(cmdTick);
    bottom->addStretch();
    bottom->addWidget(cmdUserSave);
    bottom->addWidget(cmdUserExit);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(fraModules, 1);
    main->addLayout(bottom);
    lstAccess->setMinimumSize(ui::TwipsToPixels(4800), ui::TwipsToPixels(4200));
    MakeFixedDialog(this);

    ui::Connect(cmdTick, &QPushButton::clicked, this, [this] { setAllLines(1); focusFirstLine(); });
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] { setAllLines(0); focusFirstLine(); });
    ui::Connect(cmdSwap, &QPushButton::clicked, this, [this] { setAllLines(2); focusFirstLine(); });
    ui::Connect(cmdUserSave, &QPushButton::clicked, this, &frmUsers::SaveUser);
    ui::Connect(cmdUserDel, &QPushButton::clicked, this, &frmUsers::DeleteUser);
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdUserExit, &QPushButton::clicked, this, &QDialog::close);

    FillModuleList();
    FillUserList();
    m_shown = std::make_unique<RecordOnScreen>(
        this, RecordWords{QStringLiteral("the user on screen"), QStringLiteral("User Access Rights"), QStringLiteral("Login Name"), QStringLiteral("user")},
        [this] { return RecordOnScreen::ValuesOf({lstAccess, txtPwd}); });
    KeyRule name;
    name.read = [this](const QString& text) -> std::optional<QString> {
        // While user security is off the form works on EVERYONE, whatever the box holds.
        if (!securityOn())
            return QString::fromLatin1(kEveryone);
        if (HasLookAlikeCharacters(text))
            return std::nullopt;
        return text.trimmed().toUpper();
    };
    name.refusal = LookAlikeRefusal(QStringLiteral("Login Name"));
    name.stored = [](const QString& key) { return builtIn(key) || FindUser(key); };
    m_shown->SetKeyBox(cboLogName, name, [this](const QString& key) { lookUpName(key); });
    m_shown->SetSave([this] { return save(); });
    ShowUserRights();
}

frmUsers::~frmUsers() = default;

void frmUsers::ShowModal(QWidget* owner)
{
    frmUsers form(owner);
    ui::ExecModal(&form);
}

bool frmUsers::securityOn() const { return GetOpt("#Global", "SecType") == "S1"; }

QList<int> frmUsers::linePositions() const
{
    QList<int> out;
    for (int i = 0; i < lstAccess->count(); ++i)
        out << lstAccess->item(i)->data(kPositionRole).toInt();
    return out;
}

QList<int> frmUsers::tickedPositions() const
{
    QList<int> out;
    for (int i = 0; i < lstAccess->count(); ++i)
        if (lstAccess->item(i)->checkState() == Qt::Checked)
            out << lstAccess->item(i)->data(kPositionRole).toInt();
    return out;
}

void frmUsers::FillModuleList()
{
    lstAccess->clear();
    auto add = [this](const QString& text, int position) {
        auto* item = new QListWidgetItem(text, lstAccess);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(kPositionRole, position);
    };
    auto rs = gDB->OpenRecordset("SELECT * FROM Modules WHERE NOT H AND B > '' ORDER BY A");
    for (; !rs->Eof(); rs->MoveNext())
        add((*rs)["B"].toString(), int((*rs)["A"].toLong()));
    if (lstAccess->count() == 0)
        add("Error: No Modules found in List", 1);
}

void frmUsers::FillUserList()
{
    cboLogName->clear();
    if (!securityOn()) {
        cboLogName->addItem(kEveryone);
        return;
    }
    for (const QString& name : UserNames())
        if (name != "MANAGER" && name != "SYSTEM")
            cboLogName->addItem(name);
    // No name chosen: the box does not name a user whose rights are not on screen.
    cboLogName->setCurrentIndex(-1);
    cboLogName->setEditText(QString());
}

void frmUsers::lookUpName(const QString& name)
{
    const bool stored = builtIn(name) || FindUser(name);
    // A new name over a new user's ticks and password: they are that user's and stay, and the
    // name is put back should another user's be declined.
    if (!stored && m_shown->ShownKey().isEmpty()) {
        enablePassword();
        m_shown->RememberNewKey();
        return;
    }
    const QString load = stored ? QStringLiteral("show the rights of %1").arg(name) : QStringLiteral("start the new user %1").arg(name);
    if (!m_shown->MayReplace(load))
        return;
    // Another user's rights start with an empty password box.
    txtPwd->clear();
    ShowUserRights();
    focusFirstLine();
}

void frmUsers::ShowUserRights()
{
    const int n = lstAccess->count() ? linePositions().constLast() : 0;
    if (!securityOn())
        cboLogName->setEditText(kEveryone);
    const QString name = ControlText(cboLogName).trimmed().toUpper();

    QString rights;
    bool stored = false;
    // The row as shown: the save compares it with what is stored then.
    m_asShown = name.isEmpty() ? UserStamp{} : ReadUserStamp(name);
    if (builtIn(name)) {
        rights = QString(n, QLatin1Char('A'));
        stored = true;
    } else if (m_asShown.found) {
        rights = m_asShown.record.rights;
        stored = true;
        // The stored password is never shown; the box holds only what is typed anew.
        txtPwd->clear();
    }
    if (rights.size() < n)
        rights += QString(n - rights.size(), QLatin1Char('a'));

    for (int i = 0; i < lstAccess->count(); ++i) {
        const int p = lstAccess->item(i)->data(kPositionRole).toInt();
        const QChar c = p >= 1 && p <= rights.size() ? rights.at(p - 1) : QChar();
        const bool upper = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        lstAccess->item(i)->setCheckState(upper ? Qt::Checked : Qt::Unchecked);
    }
    enablePassword();
    // EVERYONE is the user on screen while security is off, with a row or without.
    if (stored || !securityOn()) {
        m_shown->Remember();
    } else {
        m_shown->RememberNew();
        m_shown->RememberNewKey();
    }
}

void frmUsers::enablePassword()
{
    const bool everyone = cboLogName->currentText() == kEveryone;
    txtPwd->setEnabled(!everyone);
    lblPwd->setEnabled(!everyone);
}

void frmUsers::SaveUser() { save(); }

bool frmUsers::save()
{
    if (!securityOn())
        cboLogName->setEditText(kEveryone);
    // The user on screen, or a new one: never another stored user.
    const RecordOnScreen::SaveAs as = m_shown->Target();
    if (as == RecordOnScreen::SaveAs::Nothing)
        return false;
    const QString name = m_shown->BoxKey().value_or(QString());
    const QString password = txtPwd->text().trimmed();
    if (const core::Notice refusal = UserInputRefusal(name, password); !refusal.empty()) {
        core::Tell(refusal);
        return false;
    }
    const bool asNew = as == RecordOnScreen::SaveAs::New || m_shown->ShownKey().isEmpty();
    // A stored password stays when the box is left empty; a new user must be given one (the
    // EVERYONE row of security off has none), MANAGER and SYSTEM too when their rows are gone. A
    // user shown stored whose row has gone since is the write's to refuse, as changed elsewhere.
    if (password.isEmpty() && name != kEveryone && (asNew || !m_asShown.found) && !FindUser(name)) {
        ui::MsgBox("No Password Defined for " + name + " !", ui::vbExclamation, AppTitle() + ": Save User Access Rights");
        txtPwd->setFocus();
        return false;
    }

    const int n = lstAccess->count() ? linePositions().constLast() : 0;
    QString rights = MakeRightsString(n, tickedPositions());
    if (name == "MANAGER")
        rights = rights.toUpper();
    try {
        switch (WriteUser(name, password, rights, linePositions(), asNew, &m_asShown)) {
        case UserWrite::NameTaken:
            // Another station added the name since: its user is left as it is.
            ui::MsgBox(m_shown->HoldsAnother(name), ui::vbExclamation, AppTitle() + ": User Access Rights");
            return false;
        case UserWrite::ChangedElsewhere:
            // Nothing was written: the ticks and password typed stay unless the user takes the
            // user as stored now.
            if (m_shown->TakeStored(ChangedElsewhereMessage(QStringLiteral("User %1").arg(name)))) {
                txtPwd->clear();
                ShowUserRights();
            }
            return false;
        case UserWrite::Written:
        case UserWrite::Unchanged:
            break;
        }
    } catch (const core::Refused& refusal) {
        // Decided again under the save lock: nothing written.
        core::Tell(refusal.notice());
        return false;
    } catch (const db::DbError& e) {
        // A record too long for the column (a very long name): reported, nothing written.
        ui::MsgBox(e.message(), ui::vbCritical, AppTitle() + ": Save User Access Rights");
        return false;
    }

    FillUserList();
    txtPwd->clear();
    setAllLines(0);
    // While security is off the screen shows EVERYONE's rights as saved; otherwise no user.
    if (!securityOn())
        ShowUserRights();
    else
        m_shown->RememberNew();
    return true;
}

void frmUsers::DeleteUser()
{
    const QString name = ControlText(cboLogName).trimmed().toUpper();
    const QString title = AppTitle() + ": Delete User Access Rights";
    if (name == "MANAGER" || name == kEveryone) {
        ui::MsgBox("Can NOT Remove System Account, " + name + " !", ui::vbExclamation, title);
        return;
    }
    if (!Confirm("OK to Remove User: " + name + " ?", "Delete User Access Rights", true))
        return;
    // The user on screen is deleted only as shown: another station's save since is not
    // deleted unseen. A name only typed is deleted as it is stored.
    if (!name.isEmpty() && name == m_shown->ShownKey()) {
        switch (DeleteShownUser(name, m_asShown, linePositions())) {
        case UserDelete::ChangedElsewhere:
            if (m_shown->TakeStored(ChangedElsewhereMessage(QStringLiteral("User %1").arg(name)))) {
                txtPwd->clear();
                ShowUserRights();
            }
            return;
        case UserDelete::DeletedElsewhere:
            ui::MsgBox(DeletedElsewhereMessage(QStringLiteral("User %1").arg(name)), ui::vbExclamation, title);
            break;
        case UserDelete::Deleted:
        case UserDelete::NoRow:
            break;
        }
    } else {
        DeleteUserRow(name);
    }
    FillUserList();
    txtPwd->clear();
    // The ticks of a user deleted name no user now; another user's stay that user's.
    if (name == m_shown->ShownKey())
        m_shown->RememberNew();
    else
        m_shown->PutKeyBack();
}

void frmUsers::setAllLines(int mode)
{
    for (int i = 0; i < lstAccess->count(); ++i) {
        QListWidgetItem* item = lstAccess->item(i);
        const bool on = mode == 1 || (mode == 2 && item->checkState() != Qt::Checked);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

void frmUsers::focusFirstLine()
{
    if (lstAccess->count() == 0)
        return;
    lstAccess->setFocus();
    lstAccess->setCurrentRow(0);
}

} // namespace shell
