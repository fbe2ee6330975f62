// Login, logout, access rights and the manager password.
#pragma once

#include <QString>

class QWidget;

namespace shell {

void ShowLogin();
bool Login(); // checks frmLogin's two boxes against the user store
void Logout();
void ApplyAccessRights(); // menu items and toolbar buttons of MainWindow() from Modules and gUserRights
bool UserHasRight(int position);
bool CheckManagerPassword();

namespace frmPwd {
QString GetPwd(QWidget* owner = nullptr, const QString& prompt = QString());
}

} // namespace shell
