// A database error inside a form's handler: the error boundary tells the user what failed and
// why, nothing the handler had begun is kept, and the program goes on.
#include "refforms_fixture.h"

#include "db/busy.h"
#include "refdata/frmLorry.h"
#include "testsupport/backends.h"
#include "ui/guard.h"

#include <sqlite3.h>

using namespace core;
using namespace refdata;

using refdata::frmLorry;

class ErrorBoundaryTest : public RefFormsTest {};

using ErrorBoundaryTestBoth = testsupport::OnBothBackends<ErrorBoundaryTest>;
CV_BOTH_BACKENDS(ErrorBoundaryTestBoth);

TEST_P(ErrorBoundaryTestBoth, LorrySaveWhileAnotherStationHoldsTheWriteLockReportsAndGoesOn)
{
    frmLorry f;
    f.show();
    const long lorries = count("Lorries");
    txt(&f, "txtReg")->setText("AB12 CDE");
    txt(&f, "txtName")->setText("Kate O'Neill");

    {
        // Another station is in the middle of a write; ours gives up after a short wait.
        auto other = db::Database::Open(co->cvPath());
        db::Transaction holding(*other);
        db::SetBusyWaitLimit(50);

        ui::ScriptedModals script;
        script.expectMsg("Save (Corvane: Lorry Details) could not be completed:", ui::vbOK, "Corvane: Error",
                         ui::vbCritical);
        userClick(ctl<QPushButton>(&f, "cmdSave"));
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        ASSERT_EQ(script.log().size(), 1);
        EXPECT_TRUE(script.log().first().contains("The database is in use by another station and did not come free"))
            << script.log().first().toStdString();
        db::SetBusyWaitLimit(0);
    }

    // Nothing was kept, the form still holds what was typed, and the same Save now works.
    EXPECT_EQ(count("Lorries"), lorries);
    EXPECT_EQ(count("Lorries2", "Reg = ?", {"AB12 CDE"}), 0);
    EXPECT_EQ(txt(&f, "txtReg")->text(), "AB12 CDE");
    ui::ScriptedModals none;
    userClick(ctl<QPushButton>(&f, "cmdSave"));
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(count("Lorries", "Reg = ?", {"AB12 CDE"}), 1);
    EXPECT_EQ(count("Lorries2", "Reg = ?", {"AB12 CDE"}), 1);
}

TEST_P(ErrorBoundaryTestBoth, UnreadableTableInAHandlerIsReportedWithTheDatabaseMessage)
{
    frmLorry f;
    f.show();
    txt(&f, "txtReg")->setText("XY99 ZZZ");
    // The table goes from under the open form (another station's maintenance, a damaged file).
    db().Execute("DROP TABLE Lorries2");
    db().Execute("DROP TABLE Lorries");

    ui::ScriptedModals script;
    script.expectMsg("could not be completed", ui::vbOK);
    userClick(ctl<QPushButton>(&f, "cmdSave"));
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    ASSERT_EQ(script.log().size(), 1);
    EXPECT_TRUE(script.log().first().contains("Lorries")) << script.log().first().toStdString();

    // The program is alive: events are still delivered and the form answers.
    bool delivered = false;
    QMetaObject::invokeMethod(
        &f, [&] { delivered = true; }, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(f.isVisible());
}
