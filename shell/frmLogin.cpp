/*
 * Asks for a login and password, records success in gLoggedIn, and keeps the main window's Login
 * menu item and toolbar button in step. While a dialog exists, g_current points at it and the
 * toolbar Login button is disabled, so a second dialog cannot be opened from that button. However
 * the dialog closes, done sets the captions, re-enables the button and applies access rights, and
 * it does this once. Cancel and Escape both call Logout before rejecting.
 */
#include "shell/frmLogin.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "shell/frmMain.h"
#include "shell/security.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

using namespace core;

namespace shell {

namespace {
// The live login dialog, returned by Current(); null when none exists.
frmLogin* g_current = nullptr;

void enableLoginButton(bool on)
{
    // Does nothing when there is no main window or it has no Login button.
    if (frmMain* w = MainWindow())
        if (QAction* b = w->toolbarButton("Login"))
            b->setEnabled(on);
}
} // namespace

void SetLoginCaptions(bool loggedIn)
{
    frmMain* w = MainWindow();
    if (!w)
        return;
    // The menu item has an access key of its own; the toolbar button shows the plain word.
    if (QAction* a = w->menuControl("mnuFile_Login"))
        a->setText(loggedIn ? "Log&out" : "&Login");
    if (QAction* b = w->toolbarButton("Login"))
        b->setText(loggedIn ? "Logout" : "Login");
}

frmLogin::frmLogin(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("frmLogin");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption("Login"));

    lblLogin = MakeLabel(this, "Login:", "lblLogin");
    txtLogin = MakeTextBox(this, "txtLogin");
    lblPwd = MakeLabel(this, "Password:", "lblPwd");
    txtPwd = MakeTextBox(this, "txtPwd");
    txtPwd->setEchoMode(QLineEdit::Password);
    lblLoginErr = MakeLabel(this, QString(), "lblLoginErr");
    lblLoginErr->setAlignment(Qt::AlignCenter);
    lblLoginErr->setStyleSheet("color: red;");
    // The error line keeps its room, so the box does not change size when it shows.
    ReserveLabelSpace(lblLoginErr, {"Incorrect Login or Password !"});
    cmdLogin = MakeButton(this, "cmdLogin", "&Login");
    cmdLogin->setDefault(true);
    cmdCancel = MakeButton(this, "cmdCancel", QString());
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblLogin, 0, 0);
    grid->addWidget(txtLogin, 0, 1);
    grid->addWidget(lblPwd, 1, 0);
    grid->addWidget(txtPwd, 1, 1);
    grid->addWidget(lblLoginErr, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdLogin);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    ReserveTitleSpace(this);

    // Enter in either box logs in (the default button); each box selects its text on focus.
    txtLogin->setProperty("enterMovesOn", false);
    txtPwd->setProperty("enterMovesOn", false);
    ui::InstallFormBehaviour(this);

    ui::Connect(cmdLogin, &QPushButton::clicked, this, &frmLogin::cmdLogin_Click);
    ui::Connect(cmdCancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    g_current = this;
    enableLoginButton(false);
}

frmLogin::~frmLogin()
{
    // Cleared only while it still points here, so destroying an older dialog does not forget a
    // newer one.
    if (g_current == this)
        g_current = nullptr;
}

frmLogin* frmLogin::Current() { return g_current; }

void frmLogin::ShowModal(QWidget* owner)
{
    frmLogin dlg(owner);
    ui::ExecModal(&dlg);
}

void frmLogin::cmdLogin_Click()
{
    // After a failed Login the dialog stays open for another try and gLoggedIn is left unchanged.
    if (Login()) {
        gLoggedIn = true;
        accept();
    }
}

void frmLogin::cmdCancel_Click()
{
    Logout();
    reject();
}

void frmLogin::keyPressEvent(QKeyEvent* e)
{
    ui::HandleEvent(this, e, [&] {
        // Only a bare Escape is taken over, and it goes through Cancel so it logs out as well;
        // Escape with modifiers and every other key go to QDialog.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            cmdCancel->click();
            return;
        }
        QDialog::keyPressEvent(e);
    });
}

void frmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    CentreWindow(this);
}

void frmLogin::done(int result)
{
    ui::Handle(this, [&] {
        // done can be reached more than once, by accept, reject or the close button, so captions
        // and rights are applied only the first time; QDialog::done still runs on every call.
        if (!m_closed) {
            m_closed = true;
            if (gLoggedIn) {
                SetLoginCaptions(true);
            } else {
                SetLoginCaptions(false);
                // When no one is logged in, gUserRights is lowercased before ApplyAccessRights
                // below reads it.
                gUserRights = gUserRights.toLower();
            }
            enableLoginButton(true);
            ApplyAccessRights();
        }
        QDialog::done(result);
    });
}

} // namespace shell
