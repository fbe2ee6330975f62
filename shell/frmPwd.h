// The password prompt: a small window with one password box, Ok and Close. frmPwd::GetPwd
// (security.h) shows it and returns what was typed when Ok was chosen, "" otherwise.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace shell {

class frmPwdForm : public QDialog {
    Q_OBJECT
public:
    explicit frmPwdForm(QWidget* owner = nullptr);

    QLineEdit* txtPwd;
    QPushButton* cmdOk;
    QPushButton* cmdClose;
    QString msPassword;     // the typed text once Ok was chosen; "" otherwise

private:
    void cmdOk_Click();
};

} // namespace shell
