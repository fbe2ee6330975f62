// The despatch routines work in the company (and misc database) they are given: a second
// company's orders reach its own work tables, and the program's company and misc database are
// left as they were.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/settings.h"
#include "despatch/bydbyd.h"
#include "despatch/diary.h"
#include "despatch/diarypage.h"
#include "despatch/joblist.h"
#include "despatch/jobs.h"
#include "despatch/orderinfo.h"
#include "despatch/printjobs.h"
#include "despatch/skipsout.h"
#include "despatch/tests/despatch_fixture.h"
#include "printing/printcfg.h"
#include "shell/frmMain.h"
#include "sys/system.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QFile>
#include <QPlainTextEdit>
#include <functional>

using namespace despatch;
using despatch_test::Day;
using despatch_test::OrderSpec;

namespace {

// Fixture whose program-wide company and misc database are the fixture's own files, so each test
// can check that routines given another company leave them untouched.
class GivenDatabaseTest : public despatch_test::DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        // Set after the base SetUp so `co` already exists; any routine that quietly fell back on
        // the global files would write into this company and fail the "program's company gets
        // nothing" checks.
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
    }
};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

// The tickets a work table holds, in order ("" when the database lacks the table).
QString Tickets(db::Database& d, const QString& table, const QString& where = QString())
{
    // A missing table gives "", the same as a table with no tickets, so a routine that never
    // touched the program's company passes either way.
    if (!d.TableDefs().Find(table))
        return QString();
    QStringList out;
    // R_ tables are read by Ticket, all others by SoNo; `where` sits between FROM and ORDER BY, so
    // it must be a whole clause or empty, e.g. "SELECT Ticket FROM R_DrvDay WHERE Stn = 'STN1'
    // ORDER BY Ticket".
    auto rs = d.OpenRecordset(QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %1")
                                  .arg(table.startsWith(QLatin1String("R_")) ? QStringLiteral("Ticket") : QStringLiteral("SoNo"),
                                       table, where));
    // Numbers of zero or below are dropped, which keeps a row without a ticket, such as the
    // separator, out of the list.
    for (; !rs->Eof(); rs->MoveNext())
        if (rs->Fields()[0].toLong() > 0)
            out << rs->Fields()[0].toString();
    // An order with both a delivery and a collection job is listed once; the sort order is kept,
    // so 801,801,802 becomes "801,802".
    out.removeDuplicates();
    return out.join(QLatin1Char(','));
}

// Each routine, run on a second company's place, leaves its orders 801 (ordered, delivery
// tomorrow) and 802 (delivered a week ago) in that company's work table; the program's company
// holds order 1 and gets nothing.
TEST_P(GivenDatabaseTestBoth, EveryDespatchRoutineWorksInTheCompanyItIsGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    // Type 1 and lorry 2 give the job rows the "6yd" and "AB12 CDE" that the ReadJobRows case
    // expects.
    d.Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad) VALUES (1, '6yd', 'Six yard skip', 10, 0, 0)");
    d.Execute("INSERT INTO Lorries (LorriesNo, Reg, [Name], OffRoad) VALUES (2, 'AB12 CDE', 'Jim', False)");
    // Emptying Lorries2 first leaves it holding exactly the rows of Lorries.
    d.Execute("DELETE FROM Lorries2");
    d.Execute("INSERT INTO Lorries2 SELECT * FROM Lorries");
    addOrder({801, 5, Day(1), ""}, &d);
    addOrder({802, 15, Day(-7), Day(2)}, &d);
    // Order 1 in the program's company has the same dates as 802, so a routine reading the wrong
    // company would find a job there.
    addOrder({1, 15, Day(-7), Day(2)});
    const core::ReportPlace there{d, other.miscPath(), station()};

    // Each check opens the misc file afresh and so sees what was written to it.
    auto misc = [](const QString& file) { return db::Database::Open(file); };
    const QString programBefore = Tickets(db(), "So");

    // A routine's name for the trace, the call, a reader of its result from a company and misc
    // database, and the text that reader should give for the given company.
    struct Case {
        const char* routine;
        std::function<void()> run;
        std::function<QString(db::Database& company, db::Database& misc)> written;
        const char* expected;
    };
    const Case cases[] = {
        {"BuildDespatchList", [&] { BuildDespatchList(d, station()); },
         [](db::Database& company, db::Database&) { return Tickets(company, "DM_STN1"); }, "801,802"},
        {"ReadJobRows", [&] { BuildDespatchList(d, station()); },
         [&](db::Database& company, db::Database&) {
             if (!company.TableDefs().Find("DM_STN1"))
                 return QString();
             // Ticket, kind, skip and lorry run together; 802's collection has no lorry, hence
             // "802C6yd".
             QStringList t;
             for (const JobRow& r : ReadJobRows(company, station()))
                 if (!r.separator)
                     t << r.ticket + r.ty + r.skip + r.lorry;
             return t.join(',');
         },
         "801D6ydAB12 CDE,802C6yd"},
        {"BuildDiaryData", [&] { EXPECT_TRUE(BuildDiaryData(there)); },
         [](db::Database&, db::Database& m) {
             // Day 1 is tomorrow, so its delivery details begin with 801's ticket; Day -7 below
             // holds 802, delivered a week ago.
             return m.TableDefs().Find("DD_STN1") ? m.Value("SELECT DelDetails FROM DD_STN1 WHERE [Day] = 1").toString().left(4)
                                                  : QString();
         },
         "801:"},
        {"BuildHiredOutData", [&] { EXPECT_TRUE(BuildHiredOutData(there)); },
         [](db::Database&, db::Database& m) {
             return m.TableDefs().Find("DD_STN1") ? m.Value("SELECT DelDetails FROM DD_STN1 WHERE [Day] = -7").toString().left(4)
                                                  : QString();
         },
         "802:"},
        {"BuildSkipsOutList", [&] { EXPECT_EQ(BuildSkipsOutList(there, {}), 1); },
         [](db::Database&, db::Database& m) { return Tickets(m, "SOL_RPT", "WHERE Stn = 'STN1'"); }, "802"},
        {"BuildDrvDayTable", [&] { EXPECT_EQ(BuildDrvDayTable(there, QDate::currentDate().addDays(-7), QDate::currentDate().addDays(2)), 2); },
         [](db::Database&, db::Database& m) { return Tickets(m, "R_DrvDay", "WHERE Stn = 'STN1'"); }, "801,802"},
    };
    // No message box may appear in any routine; the same reader must find the expected tickets in
    // the given company and nothing in the program's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        ui::ScriptedModals none;
        c.run();
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(c.written(d, *misc(other.miscPath())), c.expected);
        EXPECT_EQ(c.written(db(), *misc(co->miscPath())), QString());
    }
    // The program's orders must also be as they were before all six routines ran.
    EXPECT_EQ(Tickets(db(), "So"), programBefore);

    // The diary page shows the given company's tickets, with their details read from it.
    ASSERT_TRUE(BuildDiaryData(there));
    WriteDiaryPage(there, DiaryPage::Diary);
    QFile page(shell::SchedulePageFile("Diary"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = vb::FromCp1252(page.readAll());
    // Each ticket is an anchor on the page; order 1 from the program's company must not be.
    EXPECT_TRUE(html.contains("NAME='T801'"));
    EXPECT_TRUE(html.contains("NAME='T802'"));
    EXPECT_FALSE(html.contains("NAME='T1'"));
}

// The printed jobs are marked and printed from the company they are given: its order, its
// station's print record, its misc database's note table, its folder and site told to the
// note-printing program; the order information box shows its order. The program's company
// holds an order of the same ticket elsewhere and is left as it was.
TEST_P(GivenDatabaseTestBoth, PrintedJobsAndTheOrderInformationComeFromTheCompanyGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    d.Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad) VALUES (1, '6yd', 'Six yard skip', 10, 0, 0)");
    // Both companies hold ticket 801; only the given company's carries this address and telephone,
    // so the note and the summary show which one was read.
    addOrder({801, 5, Day(0), ""}, &d);
    d.Execute("UPDATE So SET DAdr = '1 zed yard', BTel = '0113 496 0801' WHERE SoNo = 801");
    addOrder({801, 5, Day(0), ""});
    // An empty file stands at the configured program path; the launch hook below catches the
    // launch.
    const QString kelvry = other.folder() + "kelvry";
    QFile program(kelvry);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    QStringList record(printing::kNoteRecordFields - 1);
    record[printing::kCfgProgram] = kelvry;
    core::SetOpt(d, station(), printing::kPrnDelCfg3, printing::JoinRecord(record));
    core::SetOpt(d, station(), printing::kPrintMode, "S");
    QList<sys::Launch> launched;
    // Every launch is recorded and reported as started; the earlier hook is put back before the
    // last check.
    const auto previousHook = sys::SetLaunchHook([&](const sys::Launch& l) {
        launched << l;
        return true;
    });
    // The program company's Opts row count, its order 801's status and whether its misc database
    // gained dn_STN1: three things printing could change in the wrong place.
    const auto figures = [](db::Database& company, const QString& miscFile) {
        auto misc = db::Database::Open(miscFile);
        return QStringList{company.Value("SELECT Count(*) FROM Opts").toString(),
                           company.Value("SELECT Status FROM So WHERE SoNo = 801").toString(),
                           QString::number(misc->TableDefs().Find("dn_STN1") != nullptr)};
    };
    const QStringList programBefore = figures(db(), co->miscPath());

    const printing::PrintPlace there{{d, other.miscPath(), station()}, other.folder(), "SITE9", core::Tell};
    ui::ScriptedModals none;
    // One delivery job, ticket 801.
    PrintJobs(there, {true, false, station()}, {{'D', 801}});
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    ASSERT_EQ(launched.size(), 1);
    // The one argument is the folder, station, job kind and site joined by ';'.
    EXPECT_EQ(launched[0].arguments, QStringList{other.folder() + ";STN1;D;SITE9"});
    // Printing moves the given company's order from status 5 to 15.
    EXPECT_EQ(d.Value("SELECT Status FROM So WHERE SoNo = 801").toLong(), 15);
    auto misc = db::Database::Open(other.miscPath());
    const auto note = misc->Row("SELECT Ticket, Address FROM dn_STN1");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->Text("Ticket") + " " + note->Text("Address"), "801 1 zed yard");
    misc->Close();

    QWidget form;
    auto* box = MakeOrderInfoBox(&form);
    // With no billing address set in the given company, its summary begins with the telephone.
    ShowOrderInfo(&form, d, 801);
    EXPECT_TRUE(box->toPlainText().startsWith("Bill: 0113 496 0801, ")) << box->toPlainText().toStdString();
    sys::SetLaunchHook(previousHook);
    EXPECT_EQ(figures(db(), co->miscPath()), programBefore);
}

} // namespace
