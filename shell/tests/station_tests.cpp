/*
 * Tests how a station registers and removes its own row in Connections, lists the other stations,
 * clears other logged users through scripted message boxes, and shuts the program down. The
 * fixture swaps the program's exit handler for one that throws ProgramEnded, so a path that would
 * end the process unwinds back into the test with its exit code; TearDown puts the earlier handler
 * back. It also installs a counting routine under kFixOrderDates, so a test can see how often
 * shutdown runs it. Each test is parametrised over both database backends.
 */
#include "shell/station.h"

#include "core/files.h"
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Carries the code the program would have ended with, thrown by the test exit handler and caught
// in endsWith.
struct ProgramEnded {
    int code;
};

class StationTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        // PC01 is the row tests expect as this station's own, and company 3 is what shutdown is
        // expected to store as LastRunCoNo ("3").
        gStationID = "PC01";
        gCompanyNo = 3;
        // Throwing instead of exiting lets shutdown paths return control to the test; the handler
        // it replaces is kept for TearDown.
        previousExit = shell::SetExitHandler([](int code) { throw ProgramEnded{code}; });
        // Counts calls, so AppShutdown can be checked to run the routine exactly once.
        core::Subsystems().Set(shell::kFixOrderDates, [this] { ++fixOrderDatesRuns; });
    }
    void TearDown() override
    {
        shell::SetExitHandler(previousExit);
        CompanyTest::TearDown();
    }

    void addRow(const QString& stn) { co->db().Execute("INSERT INTO Connections (StnID) VALUES (?)", {stn}); }
    QStringList rows()
    {
        QStringList out;
        // Sorted, so results compare equal to a QStringList regardless of insertion order.
        auto rs = co->db().OpenRecordset("SELECT StnID FROM Connections ORDER BY StnID");
        for (; !rs->Eof(); rs->MoveNext())
            out << rs->Fields()[0].toString();
        return out;
    }
    QString stored(const QString& stn, const QString& key)
    {
        return GetOptFrom(co->db(), stn, key);
    }
    // Runs f, which must end the program; the exit code.
    template <typename F>
    std::optional<int> endsWith(F f)
    {
        try {
            f();
        } catch (const ProgramEnded& e) {
            return e.code;
        }
        // No exit happened; tests use nullopt to assert that a path continues the program.
        return std::nullopt;
    }

    shell::ExitHandler previousExit;
    int fixOrderDatesRuns = 0;
};

using StationTestBoth = testsupport::OnBothBackends<StationTest>;
CV_BOTH_BACKENDS(StationTestBoth);

TEST_P(StationTestBoth, RegisterStationAddsItsRowOnce)
{
    shell::RegisterStation();
    // The second call must find the existing PC01 row and add no duplicate.
    shell::RegisterStation();
    EXPECT_EQ(rows(), QStringList{"PC01"});
}

TEST_P(StationTestBoth, OtherStationsListsEveryOtherRow)
{
    // An empty table and a table holding only this station's row both give "".
    EXPECT_EQ(shell::OtherStations(), "");
    addRow("PC01");
    EXPECT_EQ(shell::OtherStations(), "");
    addRow("PC02");
    addRow("O'BRIEN"); // any text is safe: the station travels as a bound value
    // Compared as sets, so the order of the listed stations is not checked.
    const QStringList others = shell::OtherStations().split(", ");
    EXPECT_EQ(QSet<QString>(others.begin(), others.end()), (QSet<QString>{"PC02", "O'BRIEN"}));
}

TEST_P(StationTestBoth, ClearLoggedUsersWithNobodyElseOnlyTells)
{
    addRow("PC01");
    ui::ScriptedModals script;
    script.expectMsg("No Other Users Found Logged in to System !", ui::vbOK, MakeCaption("Clear Logged Users"),
                     ui::vbInformation);
    EXPECT_EQ(endsWith([] { shell::ClearLoggedUsers(); }), std::nullopt);
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_EQ(rows(), QStringList{"PC01"});
}

TEST_P(StationTestBoth, ClearLoggedUsersOkThenYesRemovesTheOthers)
{
    addRow("PC01");
    addRow("PC02");
    addRow("PC03");
    ui::ScriptedModals script;
    script.expectMsg("Click OK to Clear Users Logged on PC02, PC03 Work Stations or Cancel to Abort.\n\n"
                     "WARNING: Make sure all other users are logged off Corvane to avoid Data Corruption !",
                     ui::vbOK, MakeCaption("Clear Logged Users ?"), ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2);
    script.expectMsg("If you are sure you want to clear logged users then make sure EVERYONE is Logged off Corvane "
                     "first.\n\nConfirm: OK to Clear Logged Users ?",
                     ui::vbYes, MakeCaption("Confirm Clear Logged Users"), ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    EXPECT_EQ(endsWith([] { shell::ClearLoggedUsers(); }), std::nullopt);
    EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    EXPECT_EQ(rows(), QStringList{"PC01"});
    EXPECT_EQ(shell::OtherStations(), "");
}

TEST_P(StationTestBoth, ClearLoggedUsersDeclinedEndsThroughShutdown)
{
    struct Case {
        const char* name;
        int first;
        int second; // 0: the second box is not reached
    };
    for (const Case c : {Case{"Cancel", ui::vbCancel, 0}, Case{"OK then No", ui::vbOK, ui::vbNo}}) {
        SCOPED_TRACE(c.name);
        // Each earlier iteration ended through shutdown, which closes the connection and clears
        // gDB, so both are restored first.
        co->reopenDb();
        gDB = co->dbPtr();
        co->db().Execute("DELETE FROM Connections");
        addRow("PC01");
        addRow("PC02");
        ui::ScriptedModals script;
        script.expectMsg("Click OK to Clear Users", c.first);
        if (c.second)
            script.expectMsg("Confirm: OK to Clear Logged Users ?", c.second);
        EXPECT_EQ(endsWith([] { shell::ClearLoggedUsers(); }), 0);
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        // Reopened because shutdown closed the connection again before the rows could be read.
        co->reopenDb();
        EXPECT_EQ(rows(), QStringList{"PC02"}); // own row gone, the others kept
        // "3" comes from gCompanyNo set in SetUp.
        EXPECT_EQ(stored("PC01", "LastRunCoNo"), "3");
    }
}

TEST_P(StationTestBoth, AppShutdownSavesRemovesClosesAndEnds)
{
    addRow("PC01");
    addRow("PC01"); // two starts at once left two rows: they go together
    addRow("PC02");
    co->db().Execute("INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', 'LastRunCoNo', 'default')");
    // Keeps a handle to the connection, since gDB is expected to be cleared and the old connection
    // shown closed.
    auto connection = gDB;

    EXPECT_EQ(endsWith([] { shell::AppShutdown(); }), 0);
    EXPECT_FALSE(gDB);
    EXPECT_FALSE(connection->IsOpen());
    EXPECT_EQ(fixOrderDatesRuns, 1);

    co->reopenDb();
    EXPECT_EQ(rows(), QStringList{"PC02"});
    EXPECT_EQ(stored("PC01", "LastRunCoNo"), "3");
    EXPECT_EQ(stored("PC01", "SoftwareVer"), AppVersion());
    EXPECT_EQ(stored("#", "LastRunCoNo"), "default"); // the default row is left alone
}

TEST_P(StationTestBoth, OrderDatesAreFixedThroughTheRoutineTheProgramSets)
{
    // With no routine registered, FixOrderDates must do nothing rather than fail.
    core::Subsystems().Unset(shell::kFixOrderDates);
    EXPECT_NO_THROW(shell::FixOrderDates()); // none set: nothing happens
    int runs = 0;
    core::Subsystems().Set(shell::kFixOrderDates, [&] { ++runs; });
    shell::FixOrderDates();
    EXPECT_EQ(runs, 1);
}

} // namespace
