// The command dispatcher runs every registered command through the error boundary, in the
// words of the menu item that was chosen.
#include "core/globals.h"
#include "core/subsystems.h"
#include "db/db.h"
#include "shell/commands.h"
#include "shell/frmMain.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QAction>

using namespace core;

using namespace shell;

namespace {

class CommandsTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gStationID = "STN1";
        w = std::make_unique<frmMain>();
        SetMainWindow(w.get());
    }
    void TearDown() override
    {
        w.reset();
        SetMainWindow(nullptr);
        CompanyTest::TearDown();
    }
    std::unique_ptr<frmMain> w;
};

} // namespace

using CommandsTestBoth = testsupport::OnBothBackends<CommandsTest>;
CV_BOTH_BACKENDS(CommandsTestBoth);

TEST_P(CommandsTestBoth, AFailingCommandIsReportedUnderItsMenuCaptionAndTheNextOneRuns)
{
    int runs = 0;
    core::Subsystems().AddCommand("mnuSettings_RecSTy", [&] {
        ++runs;
        gDB->Execute("UPDATE NoSuchTable SET X = 1");
    });
    w->RefreshCommandStates();

    ui::ScriptedModals script;
    script.expectMsg("Re-count Skips could not be completed:", ui::vbOK, "Corvane: Error", ui::vbCritical);
    w->menuControl("mnuSettings_RecSTy")->trigger();
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    ASSERT_EQ(script.log().size(), 1);
    EXPECT_TRUE(script.log().first().contains("NoSuchTable")) << script.log().first().toStdString();
    EXPECT_EQ(runs, 1);

    // The main window goes on: the next command runs; one nobody registered runs nothing.
    core::Subsystems().AddCommand("mnuSettings_RecSTy", [&] { ++runs; });
    EXPECT_TRUE(RunCommand("mnuSettings_RecSTy"));
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(RunCommand("mnuModules_Cust"));
}
