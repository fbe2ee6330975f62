/*
 * Builds the password prompt and runs it. Only Ok, by the button or Enter in the box, copies the
 * typed text into msPassword and accepts. Close, Esc or the close box leave msPassword as the
 * constructor cleared it. GetPwd shows the dialog modally and returns that field once the dialog
 * has closed.
 */
#include "shell/frmPwd.h"

#include "core/formhelpers.h"
#include "core/formkit.h"
#include "shell/security.h"
#include "ui/guard.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace core;

namespace shell {

frmPwdForm::frmPwdForm(QWidget* owner, const QString& prompt)
    : QDialog(owner)
{
    setObjectName("frmPwd");
    setWindowFlags(Qt::Tool);
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption("Password"));
    // Cleared here so every way of closing except Ok yields an empty password.
    msPassword.clear();

    // Which password is wanted.
    lblPrompt = MakeLabel(this, prompt.isEmpty() ? QStringLiteral("Password:") : prompt, QStringLiteral("lblPrompt"));
    txtPwd = MakeTextBox(this, QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    cmdOk = new QPushButton("&Ok", this);
    cmdOk->setObjectName("cmdOk");
    cmdOk->setDefault(true);
    cmdClose = MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("C&lose"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(lblPrompt);
    v->addWidget(txtPwd);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(cmdOk);
    h->addWidget(cmdClose);
    v->addLayout(h);
    ReserveTitleSpace(this);
    MakeFixedDialog(this);

    // Enter in the box is Ok; Esc is the dialog's own cancel.
    ui::Connect(txtPwd, &QLineEdit::returnPressed, this, &frmPwdForm::cmdOk_Click);
    ui::Connect(cmdOk, &QPushButton::clicked, this, &frmPwdForm::cmdOk_Click);
    ui::Connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPwdForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs after the base handling, so the dialog is centred again each time it is shown.
    CentreWindow(this);
}

void frmPwdForm::cmdOk_Click()
{
    // Read before accept() so that the text is stored by the time the modal run returns to GetPwd.
    msPassword = txtPwd->text();
    accept();
}

namespace frmPwd {

QString GetPwd(QWidget* owner, const QString& prompt)
{
    // The dialog lives on the stack, so msPassword is returned while it still exists and the
    // dialog is destroyed on return.
    frmPwdForm dlg(owner, prompt);
    ui::ExecModal(&dlg);
    return dlg.msPassword;
}

} // namespace frmPwd

} // namespace shell
