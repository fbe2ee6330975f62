#include "shell/frmUsers.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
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

    ui::Connect(cboLogName, qOverload<int>(&QComboBox::activated), this, [this](int) { nameLeft(); });
    cboLogName->lineEdit()->installEventFilter(this);
    ui::Connect(cboLogName->lineEdit(), &QLineEdit::textEdited, this, [this] { nameTyped(); });
    ui::Connect(cmdTick, &QPushButton::clicked, this, [this] { setAllLines(1); focusFirstLine(); });
    ui::Connect(cmdClear, &QPushButton::clicked, this, [this] { setAllLines(0); focusFirstLine(); });
    ui::Connect(cmdSwap, &QPushButton::clicked, this, [this] { setAllLines(2); focusFirstLine(); });
    ui::Connect(cmdUserSave, &QPushButton::clicked, this, &frmUsers::SaveUser);
    ui::Connect(cmdUserDel, &QPushButton::clicked, this, &frmUsers::DeleteUser);
    ui::Connect(cmdHelp, &QPushButton::clicked, this, [] { ShowHelp(); });
    ui::Connect(cmdUserExit, &QPushButton::clicked, this, &QDialog::close);

    FillModuleList();
    FillUserList();
    m_shown = std::make_unique<ShownRecord>(std::vector<QWidget*>{lstAccess, txtPwd}, cboLogName);
    ShowUserRights();
}

frmUsers::~frmUsers() = default;

void frmUsers::ShowModal(QWidget* owner)
{
    frmUsers form(owner);
    ui::ExecModal(&form);
}

bool frmUsers::securityOn() const { return GetOpt("#Global", "SecType") == "S1"; }

bool frmUsers::eventFilter(QObject* watched, QEvent* event)
{
    return ui::HandleEvent(this, event, [&] {
        // Leaving the name box shows the rights of the name typed there.
        if (watched == cboLogName->lineEdit() && event->type() == QEvent::FocusOut && isVisible() &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            nameLeft();
        return QDialog::eventFilter(watched, event);
    });
}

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
}

void frmUsers::nameLeft()
{
    const QString name = securityOn() ? cboLogName->currentText().trimmed().toUpper() : QString::fromLatin1(kEveryone);
    if (m_shown->Changed()) {
        const bool stored = builtIn(name) || (!name.isEmpty() && FindUser(name));
        // A new name on a screen showing no stored user's rights: what was ticked is the new
        // user's and stays.
        if (!stored && m_rightsOf.isEmpty()) {
            m_shown->RememberKey();
            return;
        }
        const QString load = stored ? QStringLiteral("show the rights of %1").arg(name) : QStringLiteral("start the new user %1").arg(name);
        if (!m_shown->MayReplace(QStringLiteral("the rights on screen"), load, AppTitle() + QStringLiteral(": User Access Rights")))
            return;
    }
    ShowUserRights();
    focusFirstLine();
}

void frmUsers::ShowUserRights()
{
    const int n = lstAccess->count() ? linePositions().constLast() : 0;
    if (!securityOn())
        cboLogName->setEditText(kEveryone);
    const QString name = cboLogName->currentText().trimmed().toUpper();

    QString rights;
    m_rightsOf.clear();
    if (name == "MANAGER" || name == "SYSTEM") {
        rights = QString(n, QLatin1Char('A'));
        m_rightsOf = name;
    } else if (!name.isEmpty()) {
        UserRecord r;
        if (FindUser(name, &r)) {
            rights = r.rights;
            m_rightsOf = name;
            // The stored password is never shown; the box holds only what is typed anew.
            txtPwd->clear();
        }
    }
    if (rights.size() < n)
        rights += QString(n - rights.size(), QLatin1Char('a'));

    for (int i = 0; i < lstAccess->count(); ++i) {
        const int p = lstAccess->item(i)->data(kPositionRole).toInt();
        const QChar c = p >= 1 && p <= rights.size() ? rights.at(p - 1) : QChar();
        const bool upper = c >= QLatin1Char('A') && c <= QLatin1Char('Z');
        lstAccess->item(i)->setCheckState(upper ? Qt::Checked : Qt::Unchecked);
    }
    const bool everyone = cboLogName->currentText() == kEveryone;
    txtPwd->setEnabled(!everyone);
    lblPwd->setEnabled(!everyone);
    m_shown->Remember();
}

void frmUsers::SaveUser()
{
    if (!securityOn())
        cboLogName->setEditText(kEveryone);
    const QString name = cboLogName->currentText().trimmed().toUpper();
    const QString password = txtPwd->text().trimmed();
    if (const core::Notice refusal = UserInputRefusal(name, password); !refusal.empty()) {
        core::Tell(refusal);
        return;
    }
    // A stored password stays when the box is left empty; a new user must be given one (the
    // EVERYONE row of security off has none).
    if (password.isEmpty() && name != kEveryone && !builtIn(name) && !FindUser(name)) {
        ui::MsgBox("No Password Defined for " + name + " !", ui::vbExclamation, AppTitle() + ": Save User Access Rights");
        txtPwd->setFocus();
        return;
    }

    const int n = lstAccess->count() ? linePositions().constLast() : 0;
    QString rights = MakeRightsString(n, tickedPositions());
    if (name == "MANAGER")
        rights = rights.toUpper();
    try {
        WriteUser(name, password, rights, linePositions());
    } catch (const db::DbError& e) {
        // A record too long for the column (a very long name): reported, nothing written.
        ui::MsgBox(e.message(), ui::vbCritical, AppTitle() + ": Save User Access Rights");
        return;
    }

    FillUserList();
    txtPwd->clear();
    setAllLines(0);
    m_rightsOf.clear();
    m_shown->Remember();
}

void frmUsers::DeleteUser()
{
    const QString name = cboLogName->currentText().trimmed().toUpper();
    const QString title = AppTitle() + ": Delete User Access Rights";
    if (name == "MANAGER" || name == kEveryone) {
        ui::MsgBox("Can NOT Remove System Account, " + name + " !", ui::vbExclamation, title);
        return;
    }
    if (!Confirm("OK to Remove User: " + name + " ?", "Delete User Access Rights", true))
        return;
    DeleteUserRow(name);
    FillUserList();
    txtPwd->clear();
    m_rightsOf.clear();
    m_shown->Remember();
}

void frmUsers::nameTyped()
{
    const QString typed = cboLogName->currentText();
    const bool everyone = typed == kEveryone;
    txtPwd->setEnabled(!everyone);
    lblPwd->setEnabled(!everyone);
    // A name no user has starts with no rights and no password: the ticks of the name shown
    // before must not be saved for it.
    const QString name = typed.trimmed().toUpper();
    if (!m_rightsOf.isEmpty() && name != m_rightsOf && !builtIn(name) && !FindUser(name)) {
        setAllLines(0);
        txtPwd->clear();
        m_rightsOf.clear();
        // The screen now holds a new user with nothing given yet.
        m_shown->RememberControls();
        m_shown->RememberKeyAs(QString());
    }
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
