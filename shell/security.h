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
// Whether a rights string grants the right at position (from 1): its letter there is upper case.
bool RightsGrant(const QString& rights, int position);
bool CheckManagerPassword();

namespace frmPwd {
QString GetPwd(QWidget* owner = nullptr, const QString& prompt = QString());
}

} // namespace shell
