/*
 * Tests the despatch skips out list on both database backends. BuildSkipsOutList fills the misc
 * database's SOL_RPT table with one station's rows. frmRptSOL keeps its choices per station and
 * runs the report, and the reports menu opens that form. SetUp points the misc database and the
 * reports folder at the test's own, then writes seven orders whose delivery dates are set relative
 * to today, so each expected DaysOut is fixed. listed reads back one station's rows, and
 * checkModals confirms that every scripted dialog a test expected was shown and used.
 */
#include "core/subsystems.h"
#include "core/reports.h"
#include "core/settings.h"
#include "despatch/frmRptSOL.h"
#include "despatch/install.h"
#include "despatch/skipsout.h"
#include "despatch/tests/despatch_fixture.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"
#include "testsupport/printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace despatch;
using despatch_test::Day;
using testsupport::click;

namespace {

class SkipsOutTest : public despatch_test::DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        core::gMiscDBFile = co->miscPath();
        core::gReportsDir = QStringLiteral(CV_REPORTS_SOURCE_DIR);
        // SoNo, status, type, delivery date
        order(7, 15, 2, Day(-10));
        order(3, 15, 1, Day(0));
        order(4, 20, 1, Day(-30)); // collection assigned: still on site until the lorry has been
        order(5, 15, 1, Day(3)); // delivery ahead of today
        order(6, 15, 2, Day(-7));
        order(8, 15, 1, QString()); // no delivery date
        order(9, 15, 1, Day(-6));
        db().Execute("UPDATE So SET CuRef = 'ACME', DContact = 'Bob; Jones', DName = 'Site: A', DAdr = '1 High St', "
                     "DPc = 'LS1 1AA', BTel = '0113', DMob = '077', Exch = 3 WHERE SoNo = 7");
    }
    // Active also takes the ticket number and Ty is 'N' for every order; passing a null dDate
    // leaves an order with no delivery date, as ticket 8 has.
    void order(int soNo, int status, int typesNo, const QString& dDate)
    {
        db().Execute("INSERT INTO So (SoNo, Ty, Active, Status, TypesNo, DDate) VALUES (?, 'N', ?, ?, ?, ?)",
                     {soNo, soNo, status, typesNo, dDate});
    }
    // This station's rows as "SoNo|TypesDesc|DaysOut".
    QStringList listed(const QString& stn = QStringLiteral("STN1"))
    {
        auto misc = db::Database::Open(core::gMiscDBFile);
        // Ordering by ticket lets the lists below be compared without sorting; an undated order's
        // DaysOut reads back as empty text, as in "8|Six yard skip|".
        auto rs = misc->OpenRecordset("SELECT SoNo, TypesDesc, DaysOut FROM SOL_RPT WHERE Stn = ? ORDER BY SoNo", {stn});
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext())
            out << QStringList{rs->Fields()[0].toString(), rs->Fields()[1].toString(), rs->Fields()[2].toString()}.join('|');
        return out;
    }
    void checkModals() { EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString(); }
    ui::ScriptedModals modals;
};

using SkipsOutTestBoth = testsupport::OnBothBackends<SkipsOutTest>;
CV_BOTH_BACKENDS(SkipsOutTestBoth);

// Every skip on a customer's site: delivered, or with its collection assigned but not yet made.
TEST_P(SkipsOutTestBoth, ListsTheDeliveredSkipsTheChoiceSelects)
{
    const QString sixes = "Six yard skip", eights = "Eight yard skip";
    // Each choice is {type text, type number, days text}. ALL in any letter case lists every type
    // whatever the number; 8yd with 2 lists the eight yard skips and 12yd with 0 lists none. A
    // days text keeps orders out at least that many days: "6 days" keeps 30 and 6 but drops 0, -3
    // and the undated order, while a text read as 0 keeps all of them.
    struct Case {
        const char* name;
        SkipsOutChoice choice;
        QStringList rows;
    } cases[] = {
        {"every delivered skip", {"ALL", 0, "0"}, {"3|" + sixes + "|0", "4|" + sixes + "|30", "5|" + sixes + "|-3", "6|" + eights + "|7", "7|" + eights + "|10", "8|" + sixes + "|", "9|" + sixes + "|6"}},
        {"all in any case is every type", {"aLl", 2, ""}, {"3|" + sixes + "|0", "4|" + sixes + "|30", "5|" + sixes + "|-3", "6|" + eights + "|7", "7|" + eights + "|10", "8|" + sixes + "|", "9|" + sixes + "|6"}},
        {"one type", {"8yd", 2, "0"}, {"6|" + eights + "|7", "7|" + eights + "|10"}},
        {"a type text of no entry lists nothing", {"12yd", 0, "0"}, {}},
        {"out seven days or more", {"ALL", 0, "7"}, {"4|" + sixes + "|30", "6|" + eights + "|7", "7|" + eights + "|10"}},
        {"days and type together", {"6yd", 1, "6 days"}, {"4|" + sixes + "|30", "9|" + sixes + "|6"}},
        {"a days text that reads as 0 filters nothing", {"ALL", 0, "0.4"}, {"3|" + sixes + "|0", "4|" + sixes + "|30", "5|" + sixes + "|-3", "6|" + eights + "|7", "7|" + eights + "|10", "8|" + sixes + "|", "9|" + sixes + "|6"}},
        {"a days text that is no number filters nothing", {"ALL", 0, "many"}, {"3|" + sixes + "|0", "4|" + sixes + "|30", "5|" + sixes + "|-3", "6|" + eights + "|7", "7|" + eights + "|10", "8|" + sixes + "|", "9|" + sixes + "|6"}},
    };
    // Another station's list stays as it is.
    core::gStationID = "STN2";
    // STN2 is built first with 10 days, which lists tickets 4 and 7, so the check after the loop
    // shows that STN1's builds leave another station's rows alone.
    BuildSkipsOutList(place(), {"ALL", 0, "10"});
    core::gStationID = "STN1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count returned equals the rows written for this station, and each build replaces the
        // station's earlier rows, since a later case can list fewer rows than the one before it.
        EXPECT_EQ(BuildSkipsOutList(place(), c.choice), c.rows.size());
        EXPECT_EQ(listed(), c.rows);
    }
    EXPECT_EQ(listed("STN2"), (QStringList{"4|" + sixes + "|30", "7|" + eights + "|10"}));

    // Ticket 7's contact, address and phone fields are copied into its report row as stored,
    // semicolon and colon included, with DDate and Exch read back as text.
    auto misc = db::Database::Open(core::gMiscDBFile);
    auto rs = misc->OpenRecordset("SELECT CuRef, DContact, DName, DAdr, DPc, BTel, DMob, DDate, Exch FROM SOL_RPT "
                                  "WHERE Stn = 'STN2' AND SoNo = 7");
    ASSERT_FALSE(rs->Eof());
    QStringList values;
    for (int i = 0; i < rs->Fields().Count(); ++i)
        values << rs->Fields()[i].toString();
    EXPECT_EQ(values, (QStringList{"ACME", "Bob; Jones", "Site: A", "1 High St", "LS1 1AA", "0113", "077", Day(-10), "3"}));
}

TEST_P(SkipsOutTestBoth, RemembersTheChoicesOfEachStation)
{
    {
        // A first opening shows the defaults (ALL, 0 days, Preview off, no printer); the type
        // combo's item data holds each type's number.
        frmRptSOL form;
        EXPECT_EQ(form.windowTitle(), "Skips Out List");
        EXPECT_EQ(form.cboType->count(), 3);
        EXPECT_EQ(form.cboType->itemText(0), "ALL");
        EXPECT_EQ(form.cboType->itemText(2), "8yd");
        EXPECT_EQ(form.cboType->itemData(2).toInt(), 2);
        EXPECT_EQ(form.cboType->currentText(), "ALL");
        EXPECT_EQ(form.txtDaysOut->text(), "0");
        EXPECT_FALSE(form.chkPreview->isChecked());
        EXPECT_EQ(form.cboPrinter->currentText(), "");
        click(&form, "cmdClose");
    }
    EXPECT_EQ(core::GetOpt("STN1", "SOLParams"), "") << "closing without a run stores nothing";

    {
        frmRptSOL form;
        form.cboType->setCurrentIndex(2);
        form.txtDaysOut->setText("7");
        form.chkPreview->setChecked(true);
        form.cboPrinter->setEditText("Office Laser");
        // With Preview ticked the run opens the viewer, so the viewer form is expected and closed
        // at once.
        modals.expectForm("frmRViewer", [](QDialog*) { return 0; });
        click(&form, "cmdRep");
        checkModals();
    }
    // Kept under the station as type text;days;preview flag;printer, and nothing is written under
    // "#".
    EXPECT_EQ(core::GetOpt("STN1", "SOLParams"), "8yd;7;1;Office Laser");
    EXPECT_EQ(core::GetOpt("#", "SOLParams"), "");

    frmRptSOL again;
    // The type is restored by its text, and Choice reads the number back from the combo's item
    // data.
    EXPECT_EQ(again.cboType->currentText(), "8yd");
    EXPECT_EQ(again.Choice().typesNo, 2);
    EXPECT_EQ(again.txtDaysOut->text(), "7");
    EXPECT_TRUE(again.chkPreview->isChecked());
    EXPECT_EQ(again.cboPrinter->currentText(), "Office Laser");

    // A station with nothing stored opens with the defaults.
    core::gStationID = "STN2";
    frmRptSOL other;
    EXPECT_EQ(other.cboType->currentText(), "ALL");
    EXPECT_FALSE(other.chkPreview->isChecked());
}

// Printed (Preview unticked), the list goes to the printer named, else to the default printer;
// a computer without one says so plainly.
TEST_P(SkipsOutTestBoth, PrintsOnTheDefaultPrinterWhenNoneIsNamed)
{
    const struct {
        const char* printer;
        const char* said; // without a default printer
    } cases[] = {
        {"", "skipsoutlist.rpt: no printer is chosen and this computer has no default printer"},
        {"Nowhere", "skipsoutlist.rpt: there is no printer named \"Nowhere\" and this computer has no default printer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        // With no default printer, each case gives one message naming the report file and saying
        // why no printer could be used, for both an empty printer box and a printer name that does
        // not exist.
        testsupport::DefaultPrinterAs none{QString()};
        frmRptSOL form;
        form.chkPreview->setChecked(false);
        form.cboPrinter->setEditText(c.printer);
        modals.expectMsg(c.said);
        testsupport::userClick(form.findChild<QPushButton*>("cmdRep"));
        checkModals();
    }
    // The second pass makes a cups-pdf queue the default printer; without one the test is skipped
    // after the messages have been checked.
    const QString queue = testsupport::PdfQueue();
    if (queue.isEmpty())
        GTEST_SKIP() << "no cups-pdf print queue is reachable: the list was not printed (make printer)";
    testsupport::DefaultPrinterAs pdf(queue);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printer);
        // A job written from one second before this case's click counts as this case's, and
        // removing it afterwards keeps the next case from finding it.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        frmRptSOL form;
        form.chkPreview->setChecked(false);
        form.cboPrinter->setEditText(c.printer);
        testsupport::userClick(form.findChild<QPushButton*>("cmdRep")); // no box
        checkModals();
        const QString job = testsupport::WaitForPdfJob("*Skips*Out*.pdf", start);
        EXPECT_FALSE(job.isEmpty()) << "no job in " << testsupport::CupsPdfFolder().toStdString();
        QFile::remove(job);
    }
}

TEST_P(SkipsOutTestBoth, ReportsMenuPreviewsTheList)
{
    // The stored choices (ALL, 7 days, Preview on) make the menu's form preview the list as soon
    // as cmdRep is clicked.
    core::SetOpt("STN1", "SOLParams", "ALL;7;1;");
    core::Registry reg;
    Install(reg);
    ASSERT_TRUE(reg.HasCommand("mnuReportsSOL"));
    QStringList shown;
    // The viewer's expectation is set inside the form's handler, before cmdRep is clicked. The
    // viewer handler then runs the current report and gathers the texts of every page.
    modals.expectForm("frmRptSOL", [&](QDialog* d) {
        modals.expectForm("frmRViewer", [&](QDialog*) {
            auto doc = core::gReport->Run();
            for (const auto& page : doc->pages)
                shown << page.texts();
            return 0;
        });
        click(d, "cmdRep");
        return 0;
    });
    reg.FindCommand("mnuReportsSOL")();
    checkModals();
    // Ticket 6 is out exactly 7 days, so a 7 day limit keeps an order out that many days.
    EXPECT_TRUE(shown.contains("6")) << shown.join(", ").toStdString();
    EXPECT_TRUE(shown.contains("7"));
    EXPECT_TRUE(shown.contains("Bob; Jones"));
    EXPECT_TRUE(shown.contains("Eight yard skip"));
    // Ticket 4's collection is assigned but the skip is still out, for 30 days; 9 is out 6.
    EXPECT_TRUE(shown.contains("4"));
    EXPECT_TRUE(shown.contains("Six yard skip"));
    EXPECT_FALSE(shown.contains("9"));
    // The report's STATION formula holds the current station as a quoted string.
    EXPECT_EQ(core::gReport->FormulaText("STATION"), "\"STN1\"");
}

} // namespace
