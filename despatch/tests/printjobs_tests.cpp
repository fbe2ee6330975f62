// Printing the ticked jobs' notes through the station's print mode (here the note-printing
// program): each order marked first when the print settings ask, the walk going on past a note
// that cannot print, and a job without a ticket passed over.
#include "despatch/frmMgrScr.h"
#include "despatch/printjobs.h"
#include "despatch_fixture.h"

#include "core/settings.h"
#include "printing/printcfg.h"
#include "sys/system.h"
#include "ui/scripted.h"

#include <QFile>
#include <QPushButton>
#include <QTreeWidget>

using namespace despatch;
using namespace despatch_test;

namespace {

class PrintJobsTest : public DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        core::gDataDir = co->folder();
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
        core::gSiteCode = QStringLiteral("SITE01");
        m_previous = sys::SetLaunchHook([this](const sys::Launch& l) {
            launched << l;
            return true;
        });
        core::SetOpt(core::gStationID, QString::fromLatin1(printing::kPrintMode), QStringLiteral("K"));
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previous);
        core::gSetDelOnPrint = core::gSetColOnPrint = false;
        DespatchTest::TearDown();
    }
    // The station's record of the note-printing program for "D" or "C".
    void setProgram(const char* key, const QString& path)
    {
        QStringList f(printing::kNoteRecordFields - 1);
        f[printing::kCfgProgram] = path;
        core::SetOpt(core::gStationID, QString::fromLatin1(key), printing::JoinRecord(f));
    }
    QString noteTicket(const QString& table)
    {
        auto misc = db::Database::Open(co->miscPath());
        const auto row = misc->Row(QStringLiteral("SELECT * FROM ") + table);
        const QString ticket = row ? row->Text(QStringLiteral("Ticket")) : QString();
        misc->Close();
        return ticket;
    }
    int status(int soNo) { return int(scalar("SELECT Status FROM So WHERE SoNo = ?", {soNo}).toLong()); }

    QList<sys::Launch> launched;

private:
    sys::LaunchHook m_previous;
};

using PrintJobsTestBoth = testsupport::OnBothBackends<PrintJobsTest>;
CV_BOTH_BACKENDS(PrintJobsTestBoth);

TEST_P(PrintJobsTestBoth, EachJobIsMarkedThenItsNotePrints)
{
    const QString program = co->folder() + QStringLiteral("kelvry");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    setProgram("PrnDelCfg3", program);
    addOrder({1, 5, Day(0), ""});
    addOrder({2, 20, Day(-5), Day(0)});
    core::gSetDelOnPrint = true;
    core::gSetColOnPrint = true;

    // No program for collection notes: that note is reported, the delivery note still prints,
    // and both orders are marked all the same; the separator (no ticket) is passed over.
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("Please set location of printing program"));
    PrintJobs(printing::ProgramPrintPlace(), LoadedPrintMarking(), {{'C', 2}, {'D', 0}, {'D', 1}});
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    ASSERT_EQ(launched.size(), 1);
    EXPECT_EQ(launched[0].program, program);
    EXPECT_EQ(launched[0].arguments, QStringList{co->folder() + QStringLiteral(";STN1;D;SITE01")});
    EXPECT_EQ(noteTicket(QStringLiteral("dn_STN1")), "1");
    EXPECT_EQ(status(1), 15);
    EXPECT_EQ(status(2), 25);
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(), 10); // one out, one in

    // A reprint of both with the program set: the notes go again, nothing moves.
    setProgram("PrnColCfg3", program);
    launched.clear();
    PrintJobs(printing::ProgramPrintPlace(), LoadedPrintMarking(), {{'D', 1}, {'C', 2}});
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    ASSERT_EQ(launched.size(), 2);
    EXPECT_EQ(launched[1].arguments, QStringList{co->folder() + QStringLiteral(";STN1;C;SITE01")});
    EXPECT_EQ(noteTicket(QStringLiteral("cn_STN1")), "2");
    EXPECT_EQ(status(1), 15);
    EXPECT_EQ(status(2), 25);
    EXPECT_EQ(scalar("SELECT InYard FROM Types WHERE TypesNo = 1").toLong(), 10);
    EXPECT_EQ(scalar("SELECT Active FROM So WHERE SoNo = 2").toLong(), -2);
}

// Print on the Despatch Manager: every ticked job's note, the rows left ticked and as shown.
TEST_P(PrintJobsTestBoth, ManagerPrintsTheTickedJobs)
{
    const QString program = co->folder() + QStringLiteral("kelvry");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    setProgram("PrnDelCfg3", program);
    setProgram("PrnColCfg3", program);
    addOrder({1, 5, Day(0), ""});
    addOrder({2, 20, Day(-5), Day(0)});
    addOrder({3, 5, Day(1), ""});
    core::gSetDelOnPrint = true;
    frmMgrScr form;
    ASSERT_EQ(form.lvw->topLevelItemCount(), 4);
    form.cmdAll->click();
    form.lvw->topLevelItem(1)->setCheckState(0, Qt::Unchecked); // ticket 3
    form.cmdPrint->click();
    QStringList notes;
    for (const sys::Launch& l : launched)
        notes << l.arguments.value(0).section(';', 2, 2);
    EXPECT_EQ(notes, (QStringList{"D", "C"}));
    EXPECT_EQ(status(1), 15);
    EXPECT_EQ(status(3), 5);
    EXPECT_EQ(form.TickCount(), 2);
    EXPECT_EQ(form.lvw->topLevelItem(0)->text(8), "Ordered");
}

} // namespace
