/*
 * Tests, on both backends, the drivers-by-day work table, its dialog and its report.
 * BuildDrvDayTable fills each station's R_DrvDay rows for a date range. frmRptDelByDay reads and
 * stores the station's preview and printer options and runs the report, and RunDrvDayReport runs
 * it directly. The fixture points the program's globals at the test company and adds twelve jobs
 * that cover statuses, missing lorries, types, dates and customers. ScriptedModals answers each
 * expected form or message, and checkModals asserts that all of them were answered.
 */
#include "core/reports.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "despatch/bydbyd.h"
#include "despatch/frmRptDelByDay.h"
#include "despatch/install.h"
#include "despatch/tests/despatch_fixture.h"
#include "ui/scripted.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace despatch;
using despatch_test::Day;
using testsupport::click;

namespace {

// The QDate counterpart of Day(fromToday), used for the range arguments, while Day texts are
// compared with the listed rows.
QDate Date(int fromToday)
{
    return QDate::currentDate().addDays(fromToday);
}

class DriversByDayTest : public despatch_test::DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        // The program's globals are pointed at the fixture company's files and the source reports
        // folder, so code that reads them works on the test data.
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
        core::gReportsDir = QStringLiteral(CV_REPORTS_SOURCE_DIR);
        db().Execute("INSERT INTO Comp (Company) VALUES ('Acme Skips Ltd')");
        db().Execute("INSERT INTO Customers (CuRef) VALUES ('CUST1')");
        // Lorry 1 is the "no lorry" row; 2 is Jim's, 3 Bob's. Only CUST1 has a customer row.
        // SoNo, status, type, delivery lorry, delivery date, collection lorry, collection date, customer
        job(1, 5, 1, 2, Day(1), 1, "", "CUST1");
        // Customer "GONE" has no Customers row. Jobs 2 and 3 are still listed, so the list does
        // not need one.
        job(2, 10, 1, 1, Day(0), 1, "", "GONE");
        job(3, 15, 2, 3, Day(-1), 1, "", "GONE"); // delivered, collection not yet assigned
        job(4, 20, 1, 2, Day(-5), 3, Day(2), "CUST1");
        // An empty delivery date and a Null one (job 6) are both treated as undated and listed
        // under the date 50 days ahead.
        job(5, 5, 1, 2, "", 1, "", "CUST1"); // no delivery date
        job(6, 5, 2, 3, QString(), 1, "", "CUST1"); // delivery date Null
        job(7, 25, 1, 2, Day(-9), 3, Day(0), "CUST1");
        job(8, 30, 1, 2, Day(-30), 3, Day(-20), "CUST1");
        // Jobs 9 and 10 are dated today but appear in no listing, because their type or lorry has
        // no row.
        job(9, 10, 99, 2, Day(0), 1, "", "CUST1"); // a skip type without a row
        job(10, 10, 1, 0, Day(0), 1, "", "CUST1"); // a lorry number without a row
        job(11, 20, 2, 2, Day(-3), 2, "", "CUST1"); // no collection date
        job(12, 5, 1, 2, Day(10), 1, "", "CUST1");
        // Only job 4 gets its own address and times. Its collection row shows "PM" and "12 High
        // St, Town,AB1 2CD".
        db().Execute("UPDATE So SET DAdr = '12 high st, town', DPc = 'ab1 2cd', DTime = 'AM', CTime = 'PM' WHERE SoNo = 4");
    }
    void job(int soNo, int status, int typesNo, int dLorry, const QString& dDate, int cLorry, const QString& cDate,
             const QString& cuRef)
    {
        // Active is set to the ticket number. DTime is "D<n>", CTime "C<n>", and the address "<n>
        // mill lane" with "ls1 1aa". A null dDate is bound as Null, while cDate is always bound as
        // text, empty for none.
        db().Execute("INSERT INTO So (SoNo, Ty, Active, Status, TypesNo, DLorry, DDate, DTime, CLorry, [CDate], CTime, CuRef, "
                     "DAdr, DPc) VALUES (?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {soNo, soNo, status, typesNo, dLorry, dDate.isNull() ? vb::Variant::null() : vb::Variant(dDate),
                      QString("D%1").arg(soNo), cLorry, cDate, QString("C%1").arg(soNo), cuRef,
                      QString("%1 mill lane").arg(soNo), "ls1 1aa"});
    }
    // A station's rows in table order as "Ticket Type dd/MM/yyyy".
    QStringList listed(const QString& stn = QStringLiteral("STN1"))
    {
        // The misc database is opened anew on each call, so each call sees what the last build
        // committed.
        auto misc = db::Database::Open(core::gMiscDBFile);
        auto rs = misc->OpenRecordset("SELECT Ticket, [Type], [Date] FROM R_DrvDay WHERE Stn = ? ORDER BY SortNo", {stn});
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext())
            out << QStringList{rs->Fields()[0].toString(), rs->Fields()[1].toString(), rs->Fields()[2].toString()}.join(' ');
        return out;
    }
    void checkModals() { EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString(); }
    ui::ScriptedModals modals;
};

// On a company on a server the jobs' table is in its database beside Comp, each station's rows
// apart as in the file.
using DriversByDayBoth = testsupport::OnBothBackends<DriversByDayTest>;
CV_BOTH_BACKENDS(DriversByDayBoth);

TEST_P(DriversByDayBoth, ListsTheJobsOfTheRangeForEachStation)
{
    // The date under which undated jobs are listed.
    const QString undated = Day(50);
    struct Case {
        const char* name;
        QDate from, to;
        QStringList rows;
    } cases[] = {
        {"deliveries by date, then collections; a missing customer row is no matter",
         Date(-1), Date(3), {"3 D " + Day(-1), "2 D " + Day(0), "1 D " + Day(1), "7 C " + Day(0), "4 C " + Day(2)}},
        {"a range reaching 50 days ahead takes the undated jobs after the dated ones",
         Date(-1), Date(50),
         {"3 D " + Day(-1), "2 D " + Day(0), "1 D " + Day(1), "12 D " + Day(10), "5 D " + undated, "6 D " + undated,
          "7 C " + Day(0), "4 C " + Day(2), "11 C " + undated}},
        {"one day", Date(0), Date(0), {"2 D " + Day(0), "7 C " + Day(0)}},
        {"a past day's deliveries, whatever has become of the orders since",
         Date(-9), Date(-3), {"7 D " + Day(-9), "4 D " + Day(-5), "11 D " + Day(-3)}},
        {"a range without jobs empties the station's rows", Date(51), Date(60), {}},
    };
    // Another station's rows stay as they are.
    core::gStationID = "STN2";
    // STN2's range holds only job 8, delivered 30 days ago and collected 20 days ago, which gives
    // 2 rows. They are checked again after all of STN1's builds.
    EXPECT_EQ(BuildDrvDayTable(place(), Date(-30), Date(-20)), 2);
    core::gStationID = "STN1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned count equals the number of rows the station gets.
        EXPECT_EQ(BuildDrvDayTable(place(), c.from, c.to), c.rows.size());
        EXPECT_EQ(listed(), c.rows);
    }
    EXPECT_EQ(listed("STN2"), (QStringList{"8 D " + Day(-30), "8 C " + Day(-20)}));

    // The rows' texts, and their date a date value.
    BuildDrvDayTable(place(), Date(-1), Date(3));
    auto misc = db::Database::Open(core::gMiscDBFile);
    auto rs = misc->OpenRecordset("SELECT Ticket, [Time], Details, Registration, Driver, Skip, [Type] FROM R_DrvDay "
                                  "WHERE Stn = 'STN1' AND [Date] Between ? And ? ORDER BY SortNo",
                                  {vb::Variant::fromDate(vb::DateToSerial(Date(0))), vb::Variant::fromDate(vb::DateToSerial(Date(2)))});
    QStringList rows;
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs->Fields().Count(); ++i)
            values << rs->Fields()[i].toString();
        rows << values.join('|');
    }
    // Lorry 1 shows "No Lorry Assigned" with driver "Unknown". The address is title-cased and
    // joined to the upper-cased postcode by a bare comma. Time shows DTime for deliveries and
    // CTime for collections. AB12 CDE is Jim's lorry 2, and XY34 ZZZ is Bob's lorry 3.
    EXPECT_EQ(rows, (QStringList{"2|D2|2 Mill Lane,LS1 1AA|No Lorry Assigned|Unknown|6yd|D",
                                 "1|D1|1 Mill Lane,LS1 1AA|AB12 CDE|Jim|6yd|D",
                                 "7|C7|7 Mill Lane,LS1 1AA|XY34 ZZZ|Bob|6yd|C",
                                 "4|PM|12 High St, Town,AB1 2CD|XY34 ZZZ|Bob|6yd|C"}));
}

TEST_P(DriversByDayBoth, OpensWithTodayAndTheStationsChoices)
{
    struct Case {
        const char* stored; // DrvDatePVue; nullptr for none
        bool ticked;
    } cases[] = {{nullptr, true}, {"False", false}, {"True", true}, {"false", true}, {"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no setting");
        if (c.stored)
            core::SetOpt("STN1", "DrvDatePVue", c.stored);
        core::SetOpt("STN1", "DrvDatePrn", "Office Laser");
        // A new form each time, so the options are read again at construction.
        frmRptDelByDay form;
        EXPECT_TRUE(form.windowTitle().endsWith("Del's & Col's by Driver by Day"));
        EXPECT_EQ(form.txtFrom->text(), Day(0));
        EXPECT_EQ(form.txtTo->text(), Day(0));
        EXPECT_EQ(form.chkPreview->isChecked(), c.ticked);
        EXPECT_EQ(form.cboPrinter->currentText(), "Office Laser");
    }
}

TEST_P(DriversByDayBoth, ReportsMenuPreviewsEachDriversDay)
{
    core::Registry reg;
    Install(reg);
    ASSERT_TRUE(reg.HasCommand("mnuReports_ByDByD"));
    QVector<QStringList> pages;
    modals.expectForm("frmRptDelByDay", [&](QDialog* d) {
        auto* form = static_cast<frmRptDelByDay*>(d);
        EXPECT_TRUE(form->chkPreview->isChecked());
        form->txtFrom->setText(Day(-1));
        form->txtTo->setText(Day(3));
        form->cboPrinter->setEditText("Office Laser");
        // The viewer's expectation is set up inside the dialog's handler, because the viewer opens
        // while Run is being handled.
        modals.expectForm("frmRViewer", [&](QDialog*) {
            for (const auto& page : core::gReport->Run()->pages)
                pages << page.texts();
            return 0;
        });
        click(d, "cmdRun");
        // The handler hands back whatever result the click left on the dialog.
        return d->result();
    });
    reg.FindCommand("mnuReports_ByDByD")();
    checkModals();

    const QString criteria = "From: " + Day(-1) + " to " + Day(3);
    // Formula texts carry their string quotes.
    EXPECT_EQ(core::gReport->FormulaText("CRITERIA"), '"' + criteria + '"');
    EXPECT_EQ(core::gReport->FormulaText("STATION"), "\"STN1\"");
    // A page for each day and lorry: Bob's yesterday, today's unassigned job, Bob's collection
    // today, Jim's delivery tomorrow and Bob's collection in two days.
    ASSERT_EQ(pages.size(), 5);
    for (const QStringList& page : pages) {
        EXPECT_TRUE(page.contains("Acme Skips Ltd"));
        EXPECT_TRUE(page.contains(criteria));
    }
    EXPECT_TRUE(pages[0].contains("3") && pages[0].contains("Bob") && pages[0].contains("Delivery"));
    EXPECT_TRUE(pages[1].contains("No Lorry Assigned") && pages[1].contains("Unknown") && pages[1].contains("2"));
    EXPECT_TRUE(pages[2].contains("7") && pages[2].contains("Collection"));
    EXPECT_TRUE(pages[3].contains("Jim") && pages[3].contains("1 Mill Lane,LS1 1AA"));
    EXPECT_TRUE(pages[4].contains("12 High St, Town,AB1 2CD") && pages[4].contains("PM"));
    // Running stores the preview choice and the printer text for the station.
    EXPECT_EQ(core::GetOpt("STN1", "DrvDatePVue"), "True");
    EXPECT_EQ(core::GetOpt("STN1", "DrvDatePrn"), "Office Laser");
}

TEST_P(DriversByDayBoth, RunWithoutAReport)
{
    // A range without jobs gives its message; the dialog closes every time and keeps its choices.
    {
        frmRptDelByDay form;
        form.chkPreview->setChecked(false);
        form.txtFrom->setText(Day(51));
        form.txtTo->setText(Day(60));
        // The message is expected with OK and information style and an empty title.
        modals.expectMsg("There is no data available.", ui::vbOK, QString(), ui::vbInformation);
        click(&form, "cmdRun");
        checkModals();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    // The unticked Preview box is stored as "False" even though there was no report.
    EXPECT_EQ(core::GetOpt("STN1", "DrvDatePVue"), "False");
    EXPECT_EQ(listed(), QStringList{});

    // An empty To box closes without a report or a message.
    {
        frmRptDelByDay form;
        // With To empty, the dialog closes with no build: listed() stays as the earlier empty
        // range left it, and the order count is unchanged.
        form.txtTo->clear();
        click(&form, "cmdRun");
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.txtFrom->text(), Day(0));
    }
    EXPECT_EQ(count("So"), 12);
    EXPECT_EQ(listed(), QStringList{});

    // A date that cannot be is refused with a message, and the dialog stays for the user to mend it.
    const char* impossible[] = {"31/02/2026", "45/13/2026", "tomorrow"};
    for (const char* text : impossible) {
        SCOPED_TRACE(text);
        frmRptDelByDay form;
        bool closed = false;
        // Any close of the dialog would emit finished. The test requires that none happens.
        QObject::connect(&form, &QDialog::finished, [&] { closed = true; });
        form.txtTo->setText(text);
        modals.expectMsg(QString("The To date \"%1\" is not a date").arg(text));
        click(&form, "cmdRun");
        checkModals();
        EXPECT_FALSE(closed);
        EXPECT_TRUE(form.cmdRun->isEnabled());
        EXPECT_EQ(listed(), QStringList{});
    }
}

TEST_P(DriversByDayBoth, EmptyFromBoxMeansToday)
{
    // A cancelled pick empties the From box; Run then takes today.
    frmRptDelByDay form;
    // Returning 0 from the date picker cancels it, and that clears the From box.
    modals.expectForm("frmDtLu", [](QDialog*) { return 0; });
    click(&form, "cmdDFrLUp");
    EXPECT_EQ(form.txtFrom->text(), "");
    modals.expectForm("frmRViewer", [](QDialog*) { return 0; });
    click(&form, "cmdRun");
    checkModals();
    // Run writes today's date back into the empty From box.
    EXPECT_EQ(form.txtFrom->text(), Day(0));
    EXPECT_EQ(listed(), (QStringList{"2 D " + Day(0), "7 C " + Day(0)}));
}

TEST_P(DriversByDayBoth, AnExchangeAndTheSkipItTakesAwayShareTheExchangeDayAndLorry)
{
    // Ticket 13 exchanges ticket 4's skip tomorrow with Jim's lorry; 4 was to be collected by Bob
    // in two days.
    job(13, 10, 2, 2, Day(1), 1, "", "CUST1");
    // Job 13 is a status-10 delivery of type 2, tomorrow, with Jim's lorry 2, and Exch = 4 ties it
    // to ticket 4.
    db().Execute("UPDATE So SET Exch = 4, DTime = 'AM' WHERE SoNo = 13");
    BuildDrvDayTable(place(), Date(-1), Date(3));
    // The exchange is listed as "E". Ticket 4's collection moves to tomorrow and sits right after
    // its exchange, ahead of job 7's collection today.
    EXPECT_EQ(listed(), (QStringList{"3 D " + Day(-1), "2 D " + Day(0), "1 D " + Day(1), "13 E " + Day(1),
                                     "4 C " + Day(1), "7 C " + Day(0)}));

    QVector<QStringList> pages;
    modals.expectForm("frmRViewer", [&](QDialog*) {
        for (const auto& page : core::gReport->Run()->pages)
            pages << page.texts();
        return 0;
    });
    // The rebuild for tomorrow alone leaves only Jim's exchange and collection, so the report has
    // a single page.
    BuildDrvDayTable(place(), Date(1), Date(1));
    RunDrvDayReport(place(), Date(1), Date(1), true, QString());
    checkModals();
    ASSERT_EQ(pages.size(), 1);
    const QStringList& jim = pages[0];
    EXPECT_TRUE(jim.contains("Jim") && jim.contains("Exchange") && jim.contains("Collection") && jim.contains("13") &&
                jim.contains("4") && jim.contains("12 High St, Town,AB1 2CD"))
        << jim.join('|').toStdString();

    // The report file comes from the place's Reports folder; the program's holds none.
    const core::ReportPlace given = place();
    QTemporaryDir noReports;
    ASSERT_TRUE(noReports.isValid());
    core::gReportsDir = noReports.path();
    modals.expectForm("frmRViewer", [](QDialog*) { return 0; });
    RunDrvDayReport(given, Date(1), Date(1), true, QString());
    checkModals();
    EXPECT_TRUE(core::gReport->FileName().startsWith(given.reportsDir)) << core::gReport->FileName().toStdString();
}

} // namespace
