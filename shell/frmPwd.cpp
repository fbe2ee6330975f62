#include "shell/frmPwd.h"

#include "core/formhelpers.h"
#include "shell/security.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

frmPwdForm::frmPwdForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName("frmPwd");
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    SetHelpTopic(objectName());
    setWindowTitle(MakeCaption("Password"));
    msPassword.clear();

    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName("txtPwd");
    txtPwd->setEchoMode(QLineEdit::Password);
    cmdOk = new QPushButton("&Ok", this);
    cmdOk->setObjectName("cmdOk");
    cmdOk->setDefault(true);
    cmdClose = new QPushButton("C&lose", this);
    cmdClose->setObjectName("cmdClose");
    cmdClose->setAutoDefault(false);

    auto* v = new QVBoxLayout(this);
    v->addWidget(txtPwd);
    auto* h = new QHBoxLayout;
    h->addWidget(cmdOk);
    h->addWidget(cmdClose);
    v->addLayout(h);
    v->setSizeConstraint(QLayout::SetFixedSize);

    // Enter in the box is Ok; Esc is the dialog's own cancel.
    connect(txtPwd, &QLineEdit::returnPressed, this, &frmPwdForm::cmdOk_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmPwdForm::cmdOk_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPwdForm::cmdOk_Click()
{
    msPassword = txtPwd->text();
    accept();
}

namespace frmPwd {

QString GetPwd(QWidget* owner)
{
    frmPwdForm dlg(owner);
    ui::ExecModal(&dlg);
    return dlg.msPassword;
}

} // namespace frmPwd

} // namespace shell
