// Define User Access Rights: the manager's form for the users of the company and their rights.
// The name box lists the users (only EVERYONE while user security is off; never MANAGER or
// SYSTEM); the rights list has one tick line per listed Modules row. A stored password is never
// shown: typing one replaces it on Save, an empty box leaves it as it is.
#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace core {
class ShownRecord;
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setAllLines(int mode); // 0 clear, 1 tick, 2 swap
    // The name box left, or a name picked: the rights of that name, once the user agrees to
    // lose ticks and a password typed since the rights on screen were shown.
    void nameLeft();
    // Typing in the name box: the password box follows the name, and a new name clears the ticks.
    void nameTyped();
    void focusFirstLine();
    bool securityOn() const;

    QString m_rightsOf; // the stored user whose rights the ticks show ("" for none: a new name)
    std::unique_ptr<core::ShownRecord> m_shown; // the ticks and password as shown, keyed by the name box
};

} // namespace shell
