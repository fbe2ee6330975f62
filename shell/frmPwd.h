// The password prompt: a small window saying which password it wants, with one password box, Ok
// and Close. frmPwd::GetPwd (security.h) shows it and returns what was typed when Ok was chosen,
// "" otherwise.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace shell {

class frmPwdForm : public QDialog {
    Q_OBJECT
public:
    // prompt: the line over the box ("Password:" when empty).
    explicit frmPwdForm(QWidget* owner = nullptr, const QString& prompt = QString());

    QLabel* lblPrompt;
    QLineEdit* txtPwd;
    QPushButton* cmdOk;
    QPushButton* cmdClose;
    QString msPassword; // the typed text once Ok was chosen; "" otherwise

protected:
    void showEvent(QShowEvent* e) override;

private:
    void cmdOk_Click();
};

} // namespace shell
