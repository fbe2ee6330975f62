// Define User Access Rights: the manager's form for the users of the company and their rights.
// The name box lists the users (only EVERYONE while user security is off; never MANAGER or
// SYSTEM); the rights list has one tick line per listed Modules row. A stored password is never
// shown: typing one replaces it on Save, an empty box leaves it as it is. The name box names the
// user on screen: leaving it or picking from its list with another name shows that user's rights
// (asking first when ticks or a password were typed), and a Save writes only the user on screen,
// and not over another station's save of that user since it was shown.
#pragma once

#include "shell/users.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace core {
class RecordOnScreen;
}

namespace shell {

class frmUsers : public QDialog {
    Q_OBJECT
public:
    explicit frmUsers(QWidget* owner = nullptr);
    ~frmUsers() override;

    // Settings > User Access: a new form, modal over owner.
    static void ShowModal(QWidget* owner);

    void FillModuleList();
    void FillUserList();
    void ShowUserRights();
    void SaveUser();
    void DeleteUser();

    // The position carried by each line of the rights list, in list order.
    QList<int> linePositions() const;
    // The positions of the ticked lines.
    QList<int> tickedPositions() const;

    QLabel* lblLogName;
    QComboBox* cboLogName;
    QLabel* lblPwd;
    QLineEdit* txtPwd;
    QGroupBox* fraModules;
    QListWidget* lstAccess;
    QPushButton* cmdSwap;
    QPushButton* cmdClear;
    QPushButton* cmdUserDel;
    QPushButton* cmdHelp;
    QPushButton* cmdUserSave;
    QPushButton* cmdUserExit;
    QPushButton* cmdTick;

private:
    void setAllLines(int mode); // 0 clear, 1 tick, 2 swap
    // The name box left, or a name picked, naming another user than the one on screen.
    void lookUpName(const QString& name);
    // SaveUser's work: true when the user was stored (or nothing needed storing).
    bool save();
    // The password box and its label, enabled unless the name box reads EVERYONE.
    void enablePassword();
    void focusFirstLine();
    bool securityOn() const;

    std::unique_ptr<core::RecordOnScreen> m_shown; // the ticks and password as shown, keyed by the name box
    UserStamp m_asShown; // the row of the user on screen as it was shown: its save is refused once another station changed it
};

} // namespace shell
