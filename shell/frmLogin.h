// The Login dialog: the login name and password checked against the user store by Login().
// Closing it, whichever way, sets the Login / Logout captions and applies the rights.
#pragma once

#include <QDialog>

class QKeyEvent;
class QShowEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// The captions of File > Login / Logout and of the toolbar's Login button for the login state.
void SetLoginCaptions(bool loggedIn);

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* owner = nullptr);
    ~frmLogin() override;

    // Shows a new Login dialog modally over owner (none: without owner) and waits until it closes.
    static void ShowModal(QWidget* owner = nullptr);
    // The Login dialog that is open, nullptr when none.
    static frmLogin* Current();

    QLineEdit* txtLogin;
    QLineEdit* txtPwd;
    QPushButton* cmdLogin;
    QPushButton* cmdCancel;
    QLabel* lblLogin;
    QLabel* lblPwd;
    QLabel* lblLoginErr;

    void done(int result) override;

protected:
    // Esc is the Cancel button: it logs out as well as closing.
    void keyPressEvent(QKeyEvent* e) override;
    // Centred on the main window, or on the screen while the main window is not shown yet.
    void showEvent(QShowEvent* e) override;

private:
    void cmdLogin_Click();
    void cmdCancel_Click();
    bool m_closed = false;
};

} // namespace shell
