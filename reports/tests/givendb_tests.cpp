// The report routines work in the company (and misc database) they are given: the fixture's
// company, filled as every report test fills it, is handed to them while the program runs on
// a fresh company of its own, which they must leave as it was.
#include "core/settings.h"
#include "reports/common.h"
#include "reports/daybook.h"
#include "reports/misctables.h"
#include "reports/ordnp.h"
#include "reports/sonotinv.h"
#include "reports/tests/fixture.h"
#include "testsupport/company_fixture.h"

#include <QTemporaryDir>

#include <functional>

using namespace reports;
using namespace reports::testing;

namespace {

class GivenDatabaseTest : public ReportTest {};

using GivenDatabaseTestBoth = testsupport::OnBothBackends<GivenDatabaseTest>;
CV_BOTH_BACKENDS(GivenDatabaseTestBoth);

// The station's rows of every work table a report fills, "table:count" for each that has any.
QString WorkRows(db::Database& company, db::Database& misc)
{
    QStringList made;
    const auto count = [&](db::Database& d, const char* table) {
        if (!d.TableDefs().Find(QString::fromLatin1(table)))
            return;
        const long n = long(d.Value(QStringLiteral("SELECT Count(*) FROM %1 WHERE Stn = 'ST1'").arg(table)).toLong());
        if (n > 0)
            made << QStringLiteral("%1:%2").arg(table).arg(n);
    };
    for (const char* table : {"DayBook", "OrdNP"})
        count(company, table);
    for (const char* table : {"InvList", "rptWeekCustBal", "rptVATReport"})
        count(misc, table);
    return made.join(' ');
}

TEST_P(GivenDatabaseTestBoth, EveryReportRoutineWorksInTheCompanyItIsGiven)
{
    addOrders();
    addInvoices();
    // What only the given company has: its name, a payment type's name.
    core::SetOpt(db(), "#Global", "CompanyName", "Given Skips Ltd");
    exec("UPDATE PmtTypes SET [Desc] = 'Barter' WHERE PmtTypesNo = 1");
    const core::ReportPlace there{db(), co->miscPath(), "ST1"};

    // The program's own company from here on: fresh, with a name of its own.
    testsupport::TempCompany program(false, backend());
    core::gDB = program.dbPtr();
    core::gDBFile = program.cvPath();
    core::gMiscDBFile = program.miscPath();
    core::SetOpt(program.db(), "#Global", "CompanyName", "Program Skips Ltd");

    const QDate mar1(2024, 3, 1), mar31(2024, 3, 31);
    const auto page = [](const QString& path) {
        const QString text = readFile(path);
        return QStringLiteral("%1 %2").arg(text.contains("Given Skips Ltd")).arg(text.contains("Program Skips Ltd"));
    };
    struct Case {
        const char* routine;
        std::function<QString()> run; // what it gave, and what the given company then holds
        const char* expected;
    };
    const Case cases[] = {
        {"BuildDayBookTable", [&] {
             // The skip type and lorry named are looked up in the given company too.
             const long n = BuildDayBookTable(there, {mar1, mar31, "6yd", "AB12 CDE", true, true, true, true});
             return QString::number(n) + ' ' + rows("SELECT SoNo, BPcFind, SkipPr, BTelFind FROM DayBook WHERE Stn = 'ST1'").join(',');
         },
         "1 1|D|120|AB12 CDE"},
        {"WriteDayBookHtml", [&] {
             return page(WriteDayBookHtml(there, {"01/03/2024", "31/03/2024", mar1, mar31, "", "", true, true}));
         },
         "1 0"},
        {"BuildOrdNPTable", [&] {
             const long n = BuildOrdNPTable(there, {mar1, mar31, PaidChoice::Both, true, true, true});
             return QString::number(n) + ' ' +
                    rows("SELECT SoNo, SkipPr, BTelFind, BMobFind FROM OrdNP WHERE Stn = 'ST1' ORDER BY SoNo").join(',');
         },
         "3 1|120|AB12 CDE|6yd,2|96|AB12 CDE|8 yd,3|0||6yd"},
        {"WriteOrdNPHtml", [&] {
             return page(WriteOrdNPHtml(there, {"01/03/2024", "31/03/2024", mar1, mar31, PaidChoice::Both}));
         },
         "1 0"},
        {"CountInvoices", [&] { return QString::number(CountInvoices(db(), mar1, mar31)); }, "4"},
        {"BuildInvList", [&] {
             const long n = BuildInvList(there, mar1, mar31, "Invoice Number");
             auto misc = db::Database::Open(co->miscPath());
             return QString::number(n) + ' ' +
                    rows(*misc, "SELECT InvoiceNumber, BName FROM InvList WHERE Stn = 'ST1' ORDER BY SortNo").join(',');
         },
         "4 1|Acme Ltd,2|Dup One,3|,5|Acme Ltd"},
        {"BuildWeekCustBal", [&] {
             const long n = BuildWeekCustBal(there, {mar1, mar31, "", "ZZZZZZZZZZ", false});
             auto misc = db::Database::Open(co->miscPath());
             return QString::number(n) + ' ' +
                    rows(*misc, "SELECT TicketNo, Skip, Balance FROM rptWeekCustBal WHERE Stn = 'ST1' ORDER BY SortNo").join(',');
         },
         "3 2|8 yd|96,5|6yd|12,3|6yd|0"},
        {"PaymentTypeFilter", [&] { return QString::number(PaymentTypeFilter(db(), "Barter")); }, "1"},
        {"BuildVatReport", [&] {
             const long n = BuildVatReport(there, mar1, mar31, 1);
             auto misc = db::Database::Open(co->miscPath());
             return QString::number(n) + ' ' +
                    rows(*misc, "SELECT Ticket, Total, Method FROM rptVATReport WHERE Stn = 'ST1' ORDER BY SortNo").join(',');
         },
         "1 1|120|Barter"},
        {"SONotInvListing", [&] {
             const QString listing = SONotInvListing(db(), SONotInvChoice());
             return QStringLiteral("%1 %2").arg(listing.contains("ACME")).arg(listing.contains("Nothing to Invoice"));
         },
         "1 0"},
    };
    auto programMisc = db::Database::Open(program.miscPath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        ui::ScriptedModals none;
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(WorkRows(program.db(), *programMisc), QString());
    }
    auto misc = db::Database::Open(co->miscPath());
    EXPECT_EQ(WorkRows(db(), *misc), "DayBook:1 OrdNP:3 InvList:4 rptWeekCustBal:3 rptVATReport:1");
    // The program's company knows neither the payment type nor the orders.
    EXPECT_EQ(PaymentTypeFilter(program.db(), "Barter"), 0);
    EXPECT_EQ(program.db().Value("SELECT Count(*) FROM So").toLong(), 0);
    core::gDB = co->dbPtr();
}

// The settings a run reads come with the place it is given: the program's own say otherwise
// (another site's layout, a Reports folder without report files, other status names) and must
// not be read.
TEST_P(GivenDatabaseTestBoth, EveryReportRoutineReadsTheSettingsOfThePlaceItIsGiven)
{
    addOrders();
    QTemporaryDir noReports;
    ASSERT_TRUE(noReports.isValid());
    const QDate mar1(2024, 3, 1), mar31(2024, 3, 31);
    BuildDayBookTable(place(), {mar1, mar31, "", "", true, true, true, true});
    const auto tipColumns = [&](const core::ReportPlace& at) {
        const QString path = WriteDayBookHtml(at, {"01/03/2024", "31/03/2024", mar1, mar31, "", "", true, true});
        return QString::number(readFile(path).contains("<TH ALIGN='center'>Tip</TH>"));
    };
    const auto preview = [](const core::ReportPlace& at) {
        ui::ScriptedModals viewer;
        viewer.expectForm("frmRViewer", [](QDialog*) { return 0; });
        try {
            RunStationReport(at, ReportTables::Company, "daybook.rpt", {}, true, QString());
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString("%1 %2").arg(viewer.allConsumed()).arg(core::gReport->FileName().startsWith(at.reportsDir));
    };
    struct Case {
        const char* routine;
        const char* programSite; // the program's site code while the routine runs
        const char* givenSite;
        std::function<QString(const core::ReportPlace&)> run;
        const char* expected;
    };
    const Case cases[] = {
        {"WriteDayBookHtml, the given site's layout", "", "HSTR01", tipColumns, "1"},
        {"WriteDayBookHtml, the plain layout given", "HSTR01", "", tipColumns, "0"},
        {"RunStationReport, from the given Reports folder", "", "", preview, "1 1"},
        {"SONotInvListing, the status names given", "", "",
         [&](const core::ReportPlace& at) {
             SONotInvChoice c;
             c.statusNames = "GivenA;GivenB;GivenC;GivenD;GivenE;GivenF";
             const QString listing = SONotInvListing(at.db, c);
             return QString("%1 %2").arg(listing.contains("Given")).arg(listing.contains("Program"));
         },
         "1 0"},
    };
    core::gOrderStatusList = "ProgramA;ProgramB;ProgramC;ProgramD;ProgramE;ProgramF";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        core::ReportPlace given = place();
        given.siteCode = QString::fromLatin1(c.givenSite);
        core::gSiteCode = QString::fromLatin1(c.programSite);
        core::gReportsDir = noReports.path();
        EXPECT_EQ(c.run(given), c.expected);
        core::gReportsDir = QStringLiteral(CV_REPORTS_SOURCE_DIR);
    }
    core::gSiteCode.clear();
}

} // namespace
