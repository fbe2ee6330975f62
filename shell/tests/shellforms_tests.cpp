// The shell's forms as a new user meets them: System Configuration refusing number boxes that
// hold no number and storing what it shows, User Access for a new name, Help without an online
// address, the password prompt, the login box, the program icon, and frames without minimise and
// maximise.
#include "core/formhelpers.h"
#include "core/formkit.h"
#include "core/globals.h"
#include "core/settings.h"
#include "core/winapi.h"
#include "db/database.h"
#include "shell/commands.h"
#include "shell/frmCfg.h"
#include "shell/frmCompany.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmPwd.h"
#include "shell/frmUsers.h"
#include "shell/security.h"
#include "shell/users.h"
#include "test_passwords.h"
#include "testsupport/company_test.h"
#include "testsupport/user.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace core;

using namespace shell;

namespace {

class ShellForms : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = ComputerName();
        gAppTitle = "Corvane";
        gCompanyNo = 1;
        gUserRights = QString(100, 'Y');
        UseTestPasswords();
        EnsureBuiltInUsers();
    }
    void TearDown() override
    {
        EndTestPasswords();
        CompanyTest::TearDown();
    }
    QString opt(const QString& stn, const QString& key) { return GetOptFrom(co->db(), stn, key); }
    template <typename T>
    static T* ctl(QWidget& d, const QString& name)
    {
        T* w = d.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
};

// ---- System Configuration ---------------------------------------------------------------------

using ShellFormsBoth = testsupport::OnBothBackends<ShellForms>;
CV_BOTH_BACKENDS(ShellFormsBoth);

TEST_P(ShellFormsBoth, ConfigurationRefusesNumberBoxesWithoutANumberByName)
{
    struct Case {
        const char* box;
        const char* typed;
        const char* field;
    };
    const Case cases[] = {
        {"txtSFudge", "x1.5", "Ratio"},
        {"txtDefHirPer", "abc", "Normal Hire Period"},
        {"txtBUCopies", "abc", "Copies"},
        {"txtGOnRdNet", "ten pounds", "On Rd Chrg"},
        {"txtVATRate3", "zero", "VAT Rate 3"},
    };
    SetOpt("#Global", "CustomLabel", "before");
    for (const Case& c : cases) {
        frmCfg d;
        ctl<QLineEdit>(d, "txtGCustom")->setText("after");
        ctl<QLineEdit>(d, c.box)->setText(c.typed);
        ui::ScriptedModals modals;
        modals.expectMsg(QString("%1 must be a number: \"%2\" is not one.").arg(c.field, c.typed), ui::vbOK,
                         "Corvane: System Configuration");
        d.cmdSave_Click();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        // Nothing written; the dialog stays open on the box's tab.
        EXPECT_NE(d.result(), QDialog::Accepted) << c.box;
        EXPECT_EQ(opt("#Global", "CustomLabel"), "before") << c.box;
        auto* tabs = ctl<QTabWidget>(d, "sstCFG");
        EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(ctl<QLineEdit>(d, c.box))) << c.box;
    }
}

TEST_P(ShellFormsBoth, ConfigurationStoresTheNumbersItReads)
{
    {
        frmCfg d;
        ctl<QLineEdit>(d, "txtSFudge")->setText("1.5x");
        ctl<QLineEdit>(d, "txtDefHirPer")->setText("14 days");
        ctl<QLineEdit>(d, "txtBUCopies")->setText("3");
        ctl<QLineEdit>(d, "txtGOnRdNet")->setText("£1,250.50");
        ctl<QLineEdit>(d, "txtVATRate2")->setText("17.5%");
        d.cmdSave_Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        // The boxes show what is stored.
        EXPECT_EQ(ctl<QLineEdit>(d, "txtGOnRdNet")->text(), "1250.5");
    }
    EXPECT_EQ(opt("#Global", "Distance").section(';', 1, 1), "FudgeFactor=1.5");
    EXPECT_EQ(opt("#Global", "DefHirePer"), "14");
    EXPECT_EQ(opt(gStationID, "BakUpCopies"), "3");
    EXPECT_EQ(opt("#Global", "OnRdCertNet"), "1250.5");
    auto rs = co->db().OpenRecordset("SELECT VATRate FROM VAT ORDER BY VATNo");
    rs->MoveNext();
    EXPECT_DOUBLE_EQ((*rs)[0].toDouble(), 17.5);
}

// ---- User Access ---------------------------------------------------------------------------------

TEST_P(ShellFormsBoth, UserAccessNewNameGetsAPasswordBoxEmptyTicksAndMustHaveAPassword)
{
    SetOpt("#Global", "SecType", "S0");
    {
        // EVERYONE's row, with rights, as security off leaves it.
        frmUsers f;
        for (int i = 0; i < 5; ++i)
            f.lstAccess->item(i)->setCheckState(Qt::Checked);
        f.SaveUser();
    }
    SetOpt("#Global", "SecType", "S1");
    frmUsers f;
    testsupport::showActive(&f);
    testsupport::pickFromList(f.cboLogName, f.cboLogName->findText("EVERYONE"));
    EXPECT_FALSE(f.txtPwd->isEnabled());
    EXPECT_EQ(f.tickedPositions().size(), 5);

    // A new name typed, as the user does, and the box left: the name decides as it is left.
    testsupport::retype(f.cboLogName, "clerk");
    EXPECT_FALSE(f.txtPwd->isEnabled());
    EXPECT_EQ(f.tickedPositions().size(), 5);
    testsupport::pressKey(Qt::Key_Tab);
    EXPECT_TRUE(f.txtPwd->isEnabled());
    EXPECT_TRUE(f.lblPwd->isEnabled());
    EXPECT_TRUE(f.tickedPositions().isEmpty());

    f.lstAccess->item(0)->setCheckState(Qt::Checked);
    {
        ui::ScriptedModals modals;
        modals.expectMsg("No Password Defined for CLERK !", ui::vbOK, "Corvane: Save User Access Rights");
        f.SaveUser();
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_FALSE(FindUser("CLERK"));
    f.txtPwd->setText("s3cret");
    f.SaveUser();
    UserRecord r;
    ASSERT_TRUE(FindUser("CLERK", &r));
    EXPECT_TRUE(PasswordMatches(r.password, "s3cret"));
}

// ---- Help -------------------------------------------------------------------------------------

TEST_P(ShellFormsBoth, HelpWithoutAnOnlineAddressSaysWhereToSetIt)
{
    gOnline = true;
    gHelpTopic = "skipstypes";
    ui::ScriptedModals modals;
    modals.expectMsg("No online help address is set.", ui::vbOK, "Corvane: Help");
    ShowHelp();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_TRUE(modals.log().join("\n").contains("\"Online Help\" in the [General] section of " + gIniFile));
}

// ---- Windows ------------------------------------------------------------------------------------

TEST_P(ShellFormsBoth, PasswordPromptSaysWhichPasswordAndFitsItsTitle)
{
    frmPwdForm manager(nullptr, "Manager password:");
    EXPECT_EQ(manager.lblPrompt->text(), "Manager password:");
    QFont bold = manager.font();
    bold.setBold(true);
    manager.show();
    EXPECT_GE(manager.width(), QFontMetrics(bold).horizontalAdvance(manager.windowTitle()));
    frmPwdForm plain;
    EXPECT_EQ(plain.lblPrompt->text(), "Password:");

    // The manager check asks for the manager password.
    ui::ScriptedModals modals;
    modals.expectForm("frmPwd", [](QDialog* d) {
        EXPECT_EQ(static_cast<frmPwdForm*>(d)->lblPrompt->text(), "Manager password:");
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(CheckManagerPassword());
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
}

TEST_P(ShellFormsBoth, LoginBoxIsCentredOnTheScreenBeforeTheMainWindowShows)
{
    frmMain w;
    frmLogin f(&w);
    f.show();
    const QRect screen = f.screen()->availableGeometry();
    EXPECT_LE((f.frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_P(ShellFormsBoth, EveryWindowShowsTheProgramIcon)
{
    frmMain w;
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), ProgramIcon().cacheKey());
    QMdiSubWindow* sub = w.mdiArea()->addSubWindow(new QWidget);
    EXPECT_EQ(sub->windowIcon().cacheKey(), ProgramIcon().cacheKey());
}

TEST_P(ShellFormsBoth, FixedDialogsOfferNoMinimiseOrMaximise)
{
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.emplace_back(new frmPwdForm);
    dialogs.emplace_back(new frmLogin);
    dialogs.emplace_back(new frmCompany);
    dialogs.emplace_back(new frmUsers);
    dialogs.emplace_back(new frmCfg);
    for (const auto& d : dialogs) {
        const Qt::WindowFlags f = d->windowFlags();
        EXPECT_TRUE(f & Qt::CustomizeWindowHint) << d->objectName().toStdString();
        EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint) << d->objectName().toStdString();
        EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint) << d->objectName().toStdString();
        EXPECT_TRUE(f & Qt::WindowCloseButtonHint) << d->objectName().toStdString();
    }
}

TEST_P(ShellFormsBoth, MessageBoxIsWideEnoughForItsTitle)
{
    ASSERT_FALSE(ui::HasModalResponder());
    int width = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            title = box->windowTitle();
            box->done(QMessageBox::Ok);
        }
    });
    ui::MsgBox("Incorrect manager password.", ui::vbCritical, "Corvane: Manager Options");
    EXPECT_EQ(title, "Corvane: Manager Options");
    EXPECT_GE(width, QFontMetrics(QApplication::font()).horizontalAdvance(title) + 60);
}

} // namespace
