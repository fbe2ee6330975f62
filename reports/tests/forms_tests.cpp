/*
 * Drives the report dialogs through their widgets against a company holding orders and invoices,
 * and checks the choices each stores, the formulas and band texts of the report it sets up, and
 * the pages Browse writes. FormsTest scripts in advance every message box and modal form a click
 * is expected to raise. checkModals then fails unless each scripted box appeared and none was left
 * over, so an expectation must always come before the click that raises it. Report output is read
 * back through core::gReport after the click, by formula text or by running it again and taking
 * each page's band texts. BuildTest holds a write lock on a work table's database to show that the
 * table is built while the window's event loop keeps turning, and that Esc on the progress box
 * stops the build.
 */
#include "core/dates.h"
#include "db/busy.h"
#include "db/db.h"
#include "reports/frmDayBook.h"
#include "reports/frmInvLstRpt.h"
#include "reports/frmRepPaid.h"
#include "reports/frmSONotInv.h"
#include "reports/frmVATReport.h"
#include "reports/frmWkCustBalRpt.h"
#include "reports/install.h"
#include "reports/misctables.h"
#include "reports/tests/fixture.h"
#include "testsupport/printers.h"
#include "testsupport/sharedchoices.h"
#include "testsupport/user.h"
#include "core/formhelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

using namespace reports;
using namespace reports::testing;
using core::GetOpt;
using core::SetOpt;
using testsupport::click;

namespace {

// Adds orders and invoices on top of the base set-up, and keeps the scripted modal boxes that each
// case's clicks must consume.
class FormsTest : public ReportTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first; the orders and invoices are added only after it.
        ReportTest::SetUp();
        addOrders();
        addInvoices();
    }
    // Expects the preview of a report, and closes it.
    void expectPreview()
    {
        // The viewer form is answered with 0 as soon as it is shown, so the click returns and the
        // previewed report stays in core::gReport for the checks that follow.
        modals.expectForm("frmRViewer", [](QDialog*) { return 0; });
    }
    // Needs both conditions: every box met matched its script, and no scripted box went unused.
    // The report text says which failed.
    void checkModals() { EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString(); }
    // Text of a formula of the report last set up; string formulas come back with their double
    // quotes, as in "\"ST1\"".
    QString formula(const char* name) { return core::gReport->FormulaText(name); }
    ui::ScriptedModals modals;
};

// The reports whose tables are the misc database's run on a company on a server too.
using FormsBoth = testsupport::OnBothBackends<FormsTest>;
// Instantiates each FormsBoth case once for every backend OnBothBackends provides.
CV_BOTH_BACKENDS(FormsBoth);

TEST_P(FormsBoth, DayBookRemembersItsChoicesPerStation)
{
    {
        frmDayBook form;
        for (QCheckBox* b : {form.chkContact, form.chkBAdr, form.chkAdr, form.chkTel, form.chkNotes, form.chkItmNo,
                             form.chkPreview})
            EXPECT_TRUE(b->isChecked()) << b->objectName().toStdString();
        EXPECT_EQ(form.cboPrinter->currentText(), "");
        EXPECT_EQ(form.txtFrom->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        EXPECT_EQ(form.cboLorry->count(), 3); // the "no lorry" row and two on the road
        EXPECT_EQ(form.cboSkip->currentText(), "");
        form.chkNotes->setChecked(false);
        form.txtFrom->setText("01/01/2030");
        form.txtTo->setText("02/01/2030");
        // Nothing was ordered on these two days, so Browse raises the empty-range box; it is
        // scripted first because it appears inside the click.
        modals.expectMsg("No Enteries found between 01/01/2030 and 02/01/2030 !", ui::vbOK, "Day Book");
        click(&form, "cmdBrowse");
        // Browse leaves the form hidden even when nothing was found.
        EXPECT_FALSE(form.isVisible());
    }
    // Checked once the form is gone, by which time the untick of Notes is stored for station ST1.
    checkModals();
    EXPECT_EQ(GetOpt("ST1", "DayBookNotes"), "False");
    EXPECT_EQ(GetOpt("ST1", "DayBookItmNo"), "True");
    // A lowercase "false" is not read as off: the next form still ticks Tel, while the stored
    // "False" for Notes unticks it.
    SetOpt("ST1", "DayBookTel", "false");
    frmDayBook again;
    EXPECT_FALSE(again.chkNotes->isChecked());
    EXPECT_TRUE(again.chkTel->isChecked());
}

// The printed Day Book of a scripted month, every line of every band as it comes out: what the
// rows of the work table make of it, whichever way the table is built.
TEST_P(FormsBoth, PrintedDayBookOfAMonth)
{
    frmDayBook form;
    form.txtFrom->setText("01/03/2024");
    form.txtTo->setText("31/03/2024");
    form.chkItmNo->setChecked(true);
    expectPreview();
    // With Preview ticked, Report goes to the viewer, which expectPreview answers.
    click(&form, "cmdRep");
    checkModals();
    QStringList lines;
    // Runs the report again and takes the texts of the group header, detail, group footer and
    // report footer bands of each page, each band's texts joined with '|'.
    for (const auto& page : core::gReport->Run()->pages)
        for (const char* band : {"GH1", "D", "GF1", "RF"})
            lines << QString::fromLatin1(band) + ": " + page.texts(QString::fromLatin1(band)).join(QLatin1Char('|'));
    // Contact, addresses, phone and notes of ticket 1, which the expected rows show for both its
    // delivery and its collection.
    const QString notes = "Acme Site, Bob Jones, B: 9 Office Rd, LS9 9ZZ, D: 1 High St, Leeds, LS1 1AA, 0113 000   Notes: Gate <code> & key";
    // Worked totals: the second group's 216.00 is tickets 1 and 2, 120.00 + 96.00, and only the
    // 120.00 marked p is paid. The collections carry no price, so the grand totals are the same
    // 216.00 and 120.00.
    EXPECT_EQ(lines, QStringList({
                         "GH1: No Lorry|AB12 CDE|OWN|XY34 ZZZ",
                         "D: 1|3|Del|10/3/2024|6yd|0.00|Name 3, B: Flat 2, The Mews, D:"
                         "|2|1|Del|02/03/2024|6yd|120.00 p|" + notes +
                             "|3|2|Del|04/03/2024|8 yd|96.00|Name 2"
                             "|4|4|Col|03/03/2024|own||Own Address"
                             "|5|1|Col|05/03/2024|6yd||" + notes,
                         "GF1: Total:|0.00|Paid:|0.00|Total:|216.00|Paid:|120.00|Total:|0.00|Paid:|0.00|Total:|0.00|Paid:|0.00",
                         "RF: Grand Totals:|216.00|Paid:|120.00",
                     }));
}

// The work table is built on a connection of its own while the dialog's events go on, its
// buttons off until the rows are in.
TEST_P(FormsBoth, DayBookAnswersWhileItsTableIsBuilt)
{
    frmDayBook form;
    form.txtFrom->setText("01/03/2024");
    form.txtTo->setText("31/03/2024");
    bool clicked = false, turnedMeanwhile = false, enabledMeanwhile = true;
    // A zero-delay timer fires only when an event loop turns. If it fires before click returns,
    // the build let events through, and it also records whether the form was disabled at that
    // moment.
    QTimer::singleShot(0, &form, [&] {
        turnedMeanwhile = !clicked;
        enabledMeanwhile = form.isEnabled();
    });
    expectPreview();
    click(&form, "cmdRep");
    // Set after click returns, so a timer that fired only now would leave turnedMeanwhile false.
    clicked = true;
    checkModals();
    EXPECT_TRUE(turnedMeanwhile);
    EXPECT_FALSE(enabledMeanwhile);
    EXPECT_TRUE(form.isEnabled());
    // One work-table row per detail line for March, five in all, is still there for ST1 after the
    // run.
    EXPECT_EQ(core::gDB->Value("SELECT Count(*) FROM DayBook WHERE Stn = 'ST1'").toLong(), 5);
}

TEST_P(FormsBoth, DayBookBrowsesAndReports)
{
    frmDayBook form;
    form.txtFrom->setText("1/3/2024");
    form.txtTo->setText("31/03/2024");
    form.chkItmNo->setChecked(false);
    struct Case {
        const char* siteCode;
        const char* file;
    } cases[] = {{"", "daybook.rpt"}, {"HSTR01", "daybook_hst.rpt"}, {"hstr01", "daybook.rpt"}};
    for (const Case& c : cases) {
        core::gSiteCode = c.siteCode;
        expectPreview();
        click(&form, "cmdRep");
        EXPECT_TRUE(core::gReport->FileName().endsWith(QString("/") + c.file)) << c.siteCode;
        // From was typed as 1/3/2024 and comes back padded to 01/03/2024 in the criteria.
        EXPECT_EQ(formula("CRITERIA"), "\"From: 01/03/2024 to 31/03/2024\"");
        EXPECT_EQ(formula("SHOWITMMO"), "\"NO\"");
        EXPECT_EQ(formula("SHOWNOTES"), "\"YES\"");
        EXPECT_EQ(formula("STATION"), "\"ST1\"");
        EXPECT_TRUE(core::gReport->Run()->pages[0].texts("GH1").contains("AB12 CDE"));
        EXPECT_TRUE(core::gReport->Run()->pages[0].texts("D").join("|").contains("1 High St, Leeds, LS1 1AA, 0113 000   Notes: Gate <code> & key"));
        // With Item No unticked, the page header has no No heading.
        EXPECT_FALSE(core::gReport->Run()->pages[0].texts("PH").contains("No"));
    }
    checkModals();

    // Item No numbers the rows over the report, in both layouts.
    form.chkItmNo->setChecked(true);
    for (const Case& c : cases) {
        core::gSiteCode = c.siteCode;
        expectPreview();
        click(&form, "cmdRep");
        EXPECT_EQ(formula("SHOWITMMO"), "\"YES\"");
        const auto doc = core::gReport->Run();
        EXPECT_TRUE(doc->pages[0].texts("PH").contains("No")) << c.siteCode;
        QStringList numbers;
        for (const report::PageItem& it : doc->pages[0].items)
            if (it.band == "D" && it.rect.left() < 12 + 9) // the No column, left of the ticket
                numbers << it.text;
        ASSERT_FALSE(numbers.isEmpty());
        // The numbers must run 1, 2, 3 … in page order, so numbering that restarted in each lorry
        // group would fail here.
        for (int i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], QString::number(i + 1)) << c.siteCode;
    }
    checkModals();
    form.chkItmNo->setChecked(false);

    // Printing on a printer that does not exist prints nothing and says so.
    form.chkPreview->setChecked(false);
    // An edit text that matches no printer; with Preview unticked, Report must stop with the
    // message and print nothing.
    form.cboPrinter->setEditText("Nowhere");
    modals.expectMsg("there is no printer named \"Nowhere\"");
    testsupport::userClick(form.cmdRep);
    checkModals();

    // There is no 32 March: the message names the To box and the text typed, and Browse launches
    // no page.
    form.txtTo->setText("32/03/2024");
    modals.expectMsg("The To date \"32/03/2024\" is not a date.", ui::vbOK, "Day Book");
    click(&form, "cmdBrowse");
    checkModals();
    EXPECT_TRUE(launched.isEmpty());

    form.txtTo->setText("31/03/2024");
    // With a valid range, Browse writes DB_ST1.htm, named after the station, in the program folder
    // and launches exactly that page.
    click(&form, "cmdBrowse");
    EXPECT_EQ(launched, QStringList({pageUrl(core::gAppPath + "DB_ST1.htm")}));
}

TEST_P(FormsBoth, InvoiceListChoicesAndRun)
{
    {
        frmInvLstRpt form;
        const QDate today = QDate::currentDate();
        EXPECT_TRUE(form.optCustom->isChecked());
        // The default range is this month, from the first to the day before the first of next
        // month; in February 2024 that is 01/02/2024 to 29/02/2024.
        EXPECT_EQ(form.dtFrom->date(), QDate(today.year(), today.month(), 1));
        EXPECT_EQ(form.dtTo->date(), QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
        EXPECT_EQ(form.cboOrdBy->currentText(), "");
        EXPECT_FALSE(form.chkPreview->isChecked());
        // Six years are offered, the current one first.
        EXPECT_EQ(form.cboYear->count(), 6);
        EXPECT_EQ(form.cboYear->itemText(0), QString::number(today.year()));

        // No invoice falls in the current month, so Report stops with the no-data box, and the
        // choices are stored anyway.
        form.optCurMth->click();
        form.cboPrinter->setEditText("Office");
        form.cboOrdBy->setEditText("Invoice Number");
        modals.expectMsg("There is no data to report on. Refine your criteria and try again.", ui::vbOK, "Invoice List");
        click(&form, "cmdRep");
        checkModals();
        // The stored choice joins six fields with ';': option letter, month, year, printer,
        // preview Y/N and order. C (current month) leaves month and year empty, whereas
        // "S;Mar;2019;…" below names them.
        EXPECT_EQ(GetOpt("#Global", "InvList"), "C;;;Office;N;Invoice Number");

        form.optCustom->click();
        form.dtFrom->setDate(QDate(2024, 3, 1));
        form.dtTo->setDate(QDate(2024, 3, 31));
        form.chkPreview->setChecked(true);
        expectPreview();
        click(&form, "cmdRep");
        checkModals();
        EXPECT_EQ(formula("DATE-CRITERIA"), "\"From: 01/03/2024 to 31/03/2024\"");
        // The four March invoices total 186.00.
        EXPECT_EQ(core::gReport->Run()->pages[0].texts("RF"), QStringList({"Invoices:", "4", "Total:", "186.00"}));
    }
    // Stored before the form is built, so the new form starts from it.
    SetOpt("#Global", "InvList", "S;Mar;2019;Office;Y;Account Reference");
    frmInvLstRpt form;
    EXPECT_TRUE(form.optSpfMth->isChecked());
    EXPECT_EQ(form.cboMonth->currentText(), "March");
    EXPECT_EQ(form.cboYear->currentText(), "2019");
    EXPECT_TRUE(form.chkPreview->isChecked());
    form.cboOrdBy->setEditText("Invoice Date");
    // Choosing Current Month brings back the stored order, Account Reference, over the Invoice
    // Date just typed.
    form.optCurMth->click();
    EXPECT_EQ(form.cboOrdBy->currentText(), "Account Reference");
    form.optSpfMth->click();
    // A year that is not a number makes Report refuse the specific-month choice.
    form.cboYear->setEditText("twenty");
    modals.expectMsg("Choose a month from the list and enter a year", ui::vbOK, "Invoice List");
    click(&form, "cmdRep");
    checkModals();
}

// The report forms' choices kept for every station: only what was changed on screen is written
// back, at Close or Report, never over another station's change since the form opened; the same
// choice changed on both stations is refused with the stale-save question.
TEST_P(FormsBoth, ReportChoicesAreWrittenBackOnlyWhereChangedAndNeverOverAnotherStations)
{
    using testsupport::clickOn;
    using testsupport::retype;
    const auto notInvoiced = [](QWidget* w) { return static_cast<frmSONotInv*>(w); };
    const auto invoiceList = [](QWidget* w) { return static_cast<frmInvLstRpt*>(w); };
    // Two forms are raced. Sales Orders Not Yet Invoiced writes back through Exit; Invoice List
    // writes back through Report, whose own no-data box the last entry scripts. In the first form,
    // the other station's From 01/02/2024 stands, and this station's new To 30/04/2024 is written
    // beside it.
    testsupport::RaceSharedChoices(
        co->cvPath(),
        {{"Sales Orders Not Yet Invoiced",
          {{"SONotInvFrom", "01/03/2024"}, {"SONotInvTo", "31/03/2024"}},
          {"SONotInvFrom", "01/02/2024"},
          []() -> QWidget* { return new frmSONotInv; },
          [=](QWidget* w) { retype(notInvoiced(w)->txtFrom, "01/01/2024"); },
          [=](QWidget* w) { retype(notInvoiced(w)->txtTo, "30/04/2024"); },
          [=](QWidget* w) { return notInvoiced(w)->txtFrom->text(); },
          "01/01/2024",
          "01/02/2024",
          [=](QWidget* w) { clickOn(notInvoiced(w)->cmdExit); },
          true,
          "From",
          core::MakeCaption("Sales Orders Not Yet Invoiced"),
          {{"SONotInvFrom", "01/02/2024"}, {"SONotInvTo", "31/03/2024"}},
          {{"SONotInvFrom", "01/02/2024"}, {"SONotInvTo", "30/04/2024"}}},
         {"Invoice List",
          {{"InvList", "C;;;Mine;N;Invoice Number"}},
          {"InvList", "C;;;Theirs;N;Invoice Number"},
          []() -> QWidget* { return new frmInvLstRpt; },
          [=](QWidget* w) { retype(invoiceList(w)->cboPrinter, "Typed"); },
          [=](QWidget* w) { retype(invoiceList(w)->cboOrdBy, "Account Reference"); },
          [=](QWidget* w) { return invoiceList(w)->cboPrinter->currentText(); },
          "Typed",
          "Theirs",
          [=](QWidget* w) { clickOn(invoiceList(w)->cmdRep); },
          false,
          "Printer",
          "Invoice List",
          {{"InvList", "C;;;Theirs;N;Invoice Number"}},
          {{"InvList", "C;;;Theirs;N;Account Reference"}},
          [](ui::ScriptedModals& m) { m.expectMsg("There is no data to report on.", ui::vbOK, "Invoice List"); }}});
}

// The box is empty the first time: Report runs, reading the empty text (or one that names no
// payment type) as type 0, the orders without one, and the criteria text names what was typed.
TEST_P(FormsBoth, VatReportReadsAnEmptyOrUnknownPaymentTypeAsTypeZero)
{
    frmVATReport form;
    EXPECT_EQ(form.cboPmtType->itemText(0), "ALL");
    EXPECT_EQ(form.cboPmtType->itemText(1), "Unassigned");
    EXPECT_EQ(form.cboPmtType->currentText(), "");
    // From defaults to a week before today.
    EXPECT_EQ(form.txtDtFrom->text(), QDate::currentDate().addDays(-7).toString("dd/MM/yyyy"));
    click(&form, "cmdRep"); // no order in the last week: the run ends without a word
    checkModals();
    form.txtDtFrom->setText("01/03/2024");
    form.txtDtTo->setText("31/03/2024");
    form.chkPreview->setChecked(true);
    // The empty text and a name that is no payment type both select type 0, the tickets with no
    // method, which are 3 and 5.
    for (const char* text : {"", "Bitcoin"}) {
        SCOPED_TRACE(text);
        form.cboPmtType->setEditText(text);
        expectPreview();
        click(&form, "cmdRep");
        checkModals();
        auto misc = db::Database::Open(co->miscPath());
        // The work table, read through a fresh connection to the misc database, holds ST1's two
        // tickets with empty methods.
        EXPECT_EQ(rows(*misc, "SELECT Ticket, Method FROM rptVATReport WHERE Stn = 'ST1' ORDER BY Ticket"), QStringList({"3|", "5|"}));
        EXPECT_EQ(formula("PMTTYPE-CRITERIA"), QString("\"Showing tickets assigend to %1\"").arg(text));
    }
    // The stored parameters start with from, to and the payment text; the Bitcoin of the last pass
    // through the loop is what remains.
    EXPECT_EQ(GetOpt("ST1", "VATRPT-PARAMS"), "01/03/2024;31/03/2024;Bitcoin;;Y;N;");
    form.chkPreview->setChecked(false);

    form.txtDtFrom->setText("01/03/2024");
    form.txtDtTo->setText("31/03/2024");
    form.cboPmtType->setEditText("Card");
    form.chkSummary->setChecked(true);
    form.chkPreview->setChecked(true);
    expectPreview();
    click(&form, "cmdRep");
    checkModals();
    // Ticking Summary switches to the summary layout file.
    EXPECT_TRUE(core::gReport->FileName().endsWith("/vatreport-sum.rpt"));
    EXPECT_EQ(formula("PMTTYPE-CRITERIA"), "\"Showing tickets assigend to Card\"");
    // One Card ticket in March, whose three figures add up: 80.00 + 16.00 = 96.00.
    EXPECT_EQ(core::gReport->Run()->pages[0].texts("RF"), QStringList({"All methods", "1", "80.00", "16.00", "96.00"}));
    // A new form reads back the last run's choices: payment text, Summary tick and From date.
    frmVATReport again;
    EXPECT_EQ(again.cboPmtType->currentText(), "Card");
    EXPECT_TRUE(again.chkSummary->isChecked());
    EXPECT_EQ(again.txtDtFrom->text(), "01/03/2024");
}

TEST_P(FormsBoth, WeeklyBalanceReport)
{
    frmWkCustBalRpt form;
    // The customer range defaults to everything: an empty From and ten Z's as To.
    EXPECT_EQ(form.txtCuTo->text(), "ZZZZZZZZZZ");
    EXPECT_EQ(form.txtCUFrom->text(), "");
    form.txtDtFrom->setText("01/03/2024");
    form.txtDtTo->setText("31/03/2024");
    form.chkPreview->setChecked(true);
    expectPreview();
    click(&form, "cmdRep");
    checkModals();
    // The stored parameters start with the two dates, then the customer From (empty) and To.
    EXPECT_EQ(GetOpt("ST1", "WCBRPT-PARAMS"), "01/03/2024;31/03/2024;;ZZZZZZZZZZ;N;;Y;");
    // An empty customer From shows as * in the criteria text.
    EXPECT_EQ(formula("CUST-CRITERIA"), "\"Customer(s) | From: * to ZZZZZZZZZZ\"");
    EXPECT_EQ(formula("PAID-CRITERIA"), "\"\"");
    // The report total for March on the default customer range is 108.00.
    EXPECT_EQ(core::gReport->Run()->pages[0].texts("RF"), QStringList({"Total:", "108.00"}));
}

// Preview unticked and the printer box empty: the report prints on the default printer, and a
// computer without one says so plainly rather than naming a printer "".
TEST_P(FormsBoth, AnEmptyPrinterBoxPrintsOnTheDefaultPrinter)
{
    struct Case {
        const char* title; // the report's, which names its print job
        const char* file;
        std::function<std::unique_ptr<QDialog>()> open;
    } cases[] = {
        {"VAT Report", "vatreport.rpt",
         [] {
             auto f = std::make_unique<frmVATReport>();
             f->txtDtFrom->setText("01/03/2024");
             f->txtDtTo->setText("31/03/2024");
             f->chkPreview->setChecked(false);
             f->cboPrinter->setEditText("");
             return std::unique_ptr<QDialog>(std::move(f));
         }},
        {"Weekly Customer Balance", "custbalsheet.rpt",
         [] {
             auto f = std::make_unique<frmWkCustBalRpt>();
             f->txtDtFrom->setText("01/03/2024");
             f->txtDtTo->setText("31/03/2024");
             f->chkPreview->setChecked(false);
             f->cboPrinter->setEditText("");
             return std::unique_ptr<QDialog>(std::move(f));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Makes the computer appear to have no default printer for this pass only; Report must
        // refuse with a message naming the layout file instead of printing on a printer named "".
        testsupport::DefaultPrinterAs none{QString()};
        auto form = c.open();
        modals.expectMsg(QString(c.file) + ": no printer is chosen and this computer has no default printer");
        testsupport::userClick(form->findChild<QPushButton*>("cmdRep"));
        checkModals();
    }
    // The second half needs a PDF print queue; if none is reachable, the case is skipped after the
    // no-printer half has been checked.
    const QString queue = testsupport::PdfQueue();
    if (queue.isEmpty())
        GTEST_SKIP() << "no cups-pdf print queue is reachable: the reports were not printed (make printer)";
    testsupport::DefaultPrinterAs pdf(queue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // One second back, so a job stamped in the same second as the click still counts.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        auto form = c.open();
        testsupport::userClick(form->findChild<QPushButton*>("cmdRep")); // no box
        checkModals();
        // The job is found by the report title with its spaces turned into wildcards, e.g.
        // "*VAT*Report*.pdf", so the title must match the print job's name.
        const QString job = testsupport::WaitForPdfJob("*" + QString(c.title).replace(' ', '*') + "*.pdf", start);
        EXPECT_FALSE(job.isEmpty()) << "no job in " << testsupport::CupsPdfFolder().toStdString();
        // Removed so the next case cannot find this job.
        QFile::remove(job);
    }
}

TEST_P(FormsBoth, OrdersNotPaidFillsItsDatesAndSavesOnClose)
{
    SetOpt("ST1", "RepOrdNPPaidN", "Y");
    // Stored as lowercase "false", which the form still reads as ticked, as the line below
    // expects.
    SetOpt("ST1", "RepOrdNPAdr", "false");
    {
        frmRepPaid form;
        EXPECT_TRUE(form.optNo->isChecked());
        EXPECT_TRUE(form.chkAdr->isChecked());
        // With To cleared, Browse fills both dates, From with the first of this month and To with
        // today. Nothing is found, so the scripted message appears.
        form.txtTo->clear();
        modals.expectMsg("No Enteries found between ", ui::vbOK, "Day Book");
        click(&form, "cmdBrowse");
        checkModals();
        EXPECT_EQ(form.txtFrom->text(), core::FirstOfMonth());
        EXPECT_EQ(form.txtTo->text(), QDate::currentDate().toString("dd/MM/yyyy"));
        form.txtFrom->setText("01/03/2024");
        form.txtTo->setText("31/03/2024");
        click(&form, "cmdBrowse");
        // Browse's page is named after the station: NP_ST1.htm in the program folder.
        EXPECT_EQ(launched, QStringList({pageUrl(core::gAppPath + "NP_ST1.htm")}));
        form.chkPreview->setChecked(true);
        expectPreview();
        click(&form, "cmdRep");
        checkModals();
        EXPECT_EQ(formula("REPTITLE"), "\"List of Unpaid Orders\"");
        // The second text of the report footer is the unpaid total for March, 96.00.
        EXPECT_EQ(core::gReport->Run()->pages[0].texts("RF").mid(1, 1), QStringList({"96.00"}));
        form.optBoth->setChecked(true);
        // Closing with reject still stores the choices. Both shows up as PaidB "Y" and PaidN "N",
        // and the address tick is written back as "True".
        form.reject();
    }
    EXPECT_EQ(GetOpt("ST1", "RepOrdNPFrom"), "01/03/2024");
    EXPECT_EQ(GetOpt("ST1", "RepOrdNPPaidB"), "Y");
    EXPECT_EQ(GetOpt("ST1", "RepOrdNPPaidN"), "N");
    EXPECT_EQ(GetOpt("ST1", "RepOrdNPAdr"), "True");
}

// Browse makes the page on a connection of its own, the window answering: the page is the one
// the window's thread made (every line but the head, whose style sheet and script are the
// program folder's, and the footer's version and year).
TEST_P(FormsBoth, OrdersNotPaidBrowsesTheSamePageWhileTheWindowAnswers)
{
    // Moving tickets 2 and 4 to other lorries and dates spreads the page over several lorry
    // groups.
    exec("UPDATE So SET DLorry = 3 WHERE SoNo = 2");
    exec("UPDATE So SET DLorry = 2, DDate = '06/03/2024', TypesNo = 1 WHERE SoNo = 4");
    // The & in the company name is expected back as &amp; in the page.
    SetOpt("#Global", "CompanyName", "Skips & Sons");
    SetOpt("#Global", "CoAdr1", "1 Yard Lane");
    SetOpt("#Global", "CoPC", "LS2 2BB");
    frmRepPaid form;
    form.txtFrom->setText("01/03/2024");
    form.txtTo->setText("31/03/2024");
    form.optBoth->setChecked(true);
    bool clicked = false, turnedMeanwhile = false;
    // Fires only if Browse lets the window's event loop turn before click returns.
    QTimer::singleShot(0, &form, [&] { turnedMeanwhile = !clicked; });
    click(&form, "cmdBrowse");
    clicked = true;
    checkModals();
    EXPECT_TRUE(turnedMeanwhile);
    const QString path = core::gAppPath + "NP_ST1.htm";
    EXPECT_EQ(launched, QStringList({pageUrl(path)}));
    // Page lines end in CR LF; the first line, the head, holds program-folder paths and is dropped
    // before comparing.
    QStringList lines = readFile(path).split("\r\n");
    ASSERT_GT(lines.size(), 2);
    lines.removeFirst();
    // The footer's version and year vary between builds, so both are replaced before comparing.
    lines[lines.size() - 2].replace(QRegularExpression("Ver [^,]*, &copy; Corvane Software 2003-[0-9]+"), "Ver V, &copy; Y");
    // Worked totals: 120.00 + 96.00 + .00 + 96.00 = 312.00, paid 120.00, outstanding 192.00.
    // Alternate rows carry CLASS='even' right across the groups, and unpaid priced rows carry
    // CLASS='notpaid'.
    const QStringList before = {
        "<DIV CLASS='coname'>Skips &amp; Sons</DIV>",
        "<DIV CLASS='coadr'>1 Yard Lane, LS2 2BB</DIV>",
        "<DIV CLASS='title'>List of Paid and Unpaid Orders: Fri 01/03/2024 - Sun 31/03/2024 AB12 CDE</DIV><TABLE CLASS='db'><TR><TH ALIGN='right'>No</TH><TH>Srv</TH><TH ALIGN='center'>Ticket</TH><TH>Date</TH><TH>Skip</TH><TH ALIGN='center'>Price</TH><TH>Details</TH></TR>",
        "<TR><TD ALIGN='right'>1</TD><TD>Del</TD><TD ALIGN='right'>1</TD><TD ALIGN='center'>Sat&nbsp;02/03/2024</TD><TD>6yd</TD><TD ALIGN='right' CLASS='paid'>&pound;&nbsp;120.00 p</TD><TD>Bob Jones, Acme Site, 1 High St, Leeds, LS1 1AA, 0113 000</TD></TR>",
        "<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Total:</TD><TD CLASS='total'>&pound;&nbsp;120.00</TD><TD CLASS='total'> Paid: &pound; 120.00</TD></TR></TABLE><BR><BR>",
        "<DIV CLASS='title'>List of Paid and Unpaid Orders: Fri 01/03/2024 - Sun 31/03/2024 XY34 ZZZ</DIV><TABLE CLASS='db'><TR><TH ALIGN='right'>No</TH><TH>Srv</TH><TH ALIGN='center'>Ticket</TH><TH>Date</TH><TH>Skip</TH><TH ALIGN='center'>Price</TH><TH>Details</TH></TR>",
        "<TR><TD ALIGN='right' CLASS='even'>2</TD><TD CLASS='even'>Del</TD><TD ALIGN='right' CLASS='even'>2</TD><TD ALIGN='center' CLASS='even'>Mon&nbsp;04/03/2024</TD><TD CLASS='even'>8&nbsp;yd</TD><TD ALIGN='right' CLASS='notpaid'>&pound;&nbsp;96.00 &nbsp;</TD><TD CLASS='even'></TD></TR>",
        "<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Total:</TD><TD CLASS='total'>&pound;&nbsp;96.00</TD><TD CLASS='total'> Paid: &pound; .00</TD></TR></TABLE><BR><BR>",
        "<DIV CLASS='title'>List of Paid and Unpaid Orders: Fri 01/03/2024 - Sun 31/03/2024 No Lorry</DIV><TABLE CLASS='db'><TR><TH ALIGN='right'>No</TH><TH>Srv</TH><TH ALIGN='center'>Ticket</TH><TH>Date</TH><TH>Skip</TH><TH ALIGN='center'>Price</TH><TH>Details</TH></TR>",
        "<TR><TD ALIGN='right'>3</TD><TD>Del</TD><TD ALIGN='right'>3</TD><TD ALIGN='center'>Sun&nbsp;10/03/2024</TD><TD>6yd</TD><TD ALIGN='right'>&pound;&nbsp;.00 &nbsp;</TD><TD></TD></TR>",
        "<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Total:</TD><TD CLASS='total'>&pound;&nbsp;.00</TD><TD CLASS='total'> Paid: &pound; .00</TD></TR></TABLE><BR><BR>",
        "<DIV CLASS='title'>List of Paid and Unpaid Orders: Fri 01/03/2024 - Sun 31/03/2024 AB12 CDE</DIV><TABLE CLASS='db'><TR><TH ALIGN='right'>No</TH><TH>Srv</TH><TH ALIGN='center'>Ticket</TH><TH>Date</TH><TH>Skip</TH><TH ALIGN='center'>Price</TH><TH>Details</TH></TR>",
        "<TR><TD ALIGN='right' CLASS='even'>4</TD><TD CLASS='even'>Del</TD><TD ALIGN='right' CLASS='even'>4</TD><TD ALIGN='center' CLASS='even'>Wed&nbsp;06/03/2024</TD><TD CLASS='even'>6yd</TD><TD ALIGN='right' CLASS='notpaid'>&pound;&nbsp;96.00 &nbsp;</TD><TD CLASS='even'>Own Address</TD></TR>",
        "<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Total:</TD><TD CLASS='total'>&pound;&nbsp;96.00</TD><TD CLASS='total'> Paid: &pound; .00</TD></TR>",
        "<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Grand Totals:</TD><TD CLASS='total'>&pound;&nbsp;312.00</TD><TD CLASS='total'> Paid: &pound; 120.00 Outstanding: &pound; 192.00</TD></TR>",
        "</TABLE><DIV CLASS='copy'><A HREF='http://www.corvane.example'>Corvane</A>, Ver V, &copy; Y</DIV></BODY></HTML>",
        ""};
    EXPECT_EQ(lines, before);
}

// The four report dialogs whose work tables can hold the whole history, and the two Browse
// buttons: each builds its table (and page) on the report's worker connection, the window
// answering. The build is held by a write lock on the table's database, which only a turn of the
// window's event loop lets go of: a build on the window's thread waits out the busy limit and fails.
struct BuildCase {
    const char* name;
    // The table whose ST1 rows are counted and cleared.
    const char* table;
    bool misc; // the table is the misc database's
    std::function<std::unique_ptr<QDialog>()> form; // set up for March 2024, previewed
    // Report by default; Browse for the two page cases.
    const char* button = "cmdRep";
    const char* page = nullptr; // Browse's page file
};

// Four Report cases previewed and two Browse cases writing a page; the Browse cases leave Preview
// as the form sets it.
const BuildCase kBuildCases[] = {
    {"Orders NOT Paid", "OrdNP", false,
     [] {
         auto f = std::make_unique<frmRepPaid>();
         f->txtFrom->setText("01/03/2024");
         f->txtTo->setText("31/03/2024");
         f->chkPreview->setChecked(true);
         return std::unique_ptr<QDialog>(std::move(f));
     }},
    {"invoice list", "InvList", true,
     [] {
         auto f = std::make_unique<frmInvLstRpt>();
         f->optCustom->click();
         f->dtFrom->setDate(QDate(2024, 3, 1));
         f->dtTo->setDate(QDate(2024, 3, 31));
         f->chkPreview->setChecked(true);
         return std::unique_ptr<QDialog>(std::move(f));
     }},
    {"balance sheet", "rptWeekCustBal", true,
     [] {
         auto f = std::make_unique<frmWkCustBalRpt>();
         f->txtDtFrom->setText("01/03/2024");
         f->txtDtTo->setText("31/03/2024");
         f->chkPreview->setChecked(true);
         return std::unique_ptr<QDialog>(std::move(f));
     }},
    {"VAT report", "rptVATReport", true,
     [] {
         auto f = std::make_unique<frmVATReport>();
         f->txtDtFrom->setText("01/03/2024");
         f->txtDtTo->setText("31/03/2024");
         f->chkPreview->setChecked(true);
         return std::unique_ptr<QDialog>(std::move(f));
     }},
    {"Orders NOT Paid's Browse", "OrdNP", false,
     [] {
         auto f = std::make_unique<frmRepPaid>();
         f->txtFrom->setText("01/03/2024");
         f->txtTo->setText("31/03/2024");
         return std::unique_ptr<QDialog>(std::move(f));
     },
     "cmdBrowse", "NP_ST1.htm"},
    {"Day Book's Browse", "DayBook", false,
     [] {
         auto f = std::make_unique<frmDayBook>();
         f->txtFrom->setText("01/03/2024");
         f->txtTo->setText("31/03/2024");
         return std::unique_ptr<QDialog>(std::move(f));
     },
     "cmdBrowse", "DB_ST1.htm"},
};

// Uses a busy-wait limit of 3000 for its cases, so a build blocked on the held lock on the
// window's thread gives up within the case instead of hanging.
class BuildTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        // Saved so TearDown can put the previous limit back for later cases.
        m_limit = db::BusyWaitLimit();
        db::SetBusyWaitLimit(3000);
    }
    void TearDown() override
    {
        db::SetBusyWaitLimit(m_limit);
        FormsTest::TearDown();
    }
    // A connection holding the write lock of the case's table's database.
    std::shared_ptr<db::Database> lockOf(const BuildCase& c)
    {
        // Misc tables are opened through OpenMiscTable on the misc database; the others are in the
        // company database.
        auto d = c.misc ? OpenMiscTable(co->miscPath(), c.table) : db::Database::Open(co->cvPath());
        if (stationRows(*d, c) > 0) // an earlier case's build
            d->Execute(QString("DELETE FROM %1 WHERE Stn = 'ST1'").arg(c.table));
        // Rows from an earlier case are already deleted, so the count seen while the lock is held
        // starts at 0. The transaction in lock keeps the write lock until lock.reset().
        lock.emplace(*d);
        return d;
    }
    // The click: a preview expected, or Browse's page file, which must not be there yet.
    void clickFor(const BuildCase& c, QDialog* form, bool stopped)
    {
        launched.clear();
        const QString page = c.page ? core::gAppPath + c.page : QString();
        // A page left over from before would let the exists check below pass without any build.
        ASSERT_FALSE(c.page && QFile::exists(page));
        // A stopped run shows no viewer, so no preview is scripted for it.
        if (!c.page && !stopped)
            expectPreview();
        click(form, c.button);
        checkModals();
        if (!c.page)
            return;
        // Stopped: nothing is launched and no page file exists. Otherwise exactly the page's URL
        // is launched.
        EXPECT_EQ(launched, stopped ? QStringList() : QStringList({pageUrl(page)}));
        EXPECT_EQ(QFile::exists(page), !stopped);
    }
    // Nought while the table is not there yet (the build makes it).
    long stationRows(db::Database& d, const BuildCase& c)
    {
        // Any DbError, not only a missing table, reads as 0.
        try {
            return d.Value(QString("SELECT Count(*) FROM %1 WHERE Stn = 'ST1'").arg(c.table)).toLong();
        } catch (const db::DbError&) {
            return 0;
        }
    }
    // Holds the write lock from lockOf until reset, either in the timer or at the end of each
    // case.
    std::optional<db::Transaction> lock;
    int m_limit = 0;
};

TEST_F(BuildTest, TheWorkTableIsBuiltWhileTheWindowAnswers)
{
    for (const BuildCase& c : kBuildCases) {
        SCOPED_TRACE(c.name);
        auto form = c.form();
        auto held = lockOf(c);
        bool answered = false;
        long meanwhile = -1;
        // Inside the turn, the build has not yet written (count 0), and releasing the lock here is
        // the only thing that lets it go on. A build on the window's thread would never reach this
        // and would fail at the busy limit.
        QTimer::singleShot(0, form.get(), [&] {
            answered = true;
            meanwhile = stationRows(*held, c);
            lock.reset();
        });
        clickFor(c, form.get(), false);
        EXPECT_TRUE(answered);
        EXPECT_EQ(meanwhile, 0);
        // Once released, the build has written its rows.
        EXPECT_GT(stationRows(*held, c), 0);
    }
}

// Esc on the box while the build waits: nothing is shown, and no box or worker stays.
TEST_F(BuildTest, AStopDuringTheBuildShowsNothing)
{
    // Taken once, before the first click, so every case must come back to the same thread count.
    int threads = -1;
    for (const BuildCase& c : kBuildCases) {
        SCOPED_TRACE(c.name);
        auto form = c.form();
        auto held = lockOf(c);
        QString label;
        QTimer poll;
        poll.setInterval(5);
        // Every 5, looks for the visible progress box named dlgReportRun. It keeps the label,
        // sends Esc, lets go of the lock and stops polling.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QProgressDialog*>(w); box && box->isVisible() && box->objectName() == "dlgReportRun") {
                    label = box->labelText();
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(box, &esc);
                    lock.reset();
                    poll.stop();
                }
        });
        poll.start();
        if (threads < 0)
            threads = testsupport::PlainThreadCount();
        clickFor(c, form.get(), true); // no viewer, no page
        EXPECT_EQ(label, "Preparing the report ...");
        // A misc table's build writes through a connection of its own, which a stop does not reach.
        if (!c.misc) {
            EXPECT_EQ(stationRows(*held, c), 0) << "rolled back";
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->objectName() == "dlgReportRun" && w->isVisible());
        // No worker thread is left after the stop.
        EXPECT_EQ(testsupport::PlainThreadCount(), threads);
        // Lets go of the lock too if the box never showed.
        lock.reset();
    }
}

// Each run starts with an empty log: a second press of OK shows the same listing once, not both.
TEST_P(FormsBoth, OrdersNotInvoicedShowsEachRunInAnEmptyLog)
{
    SetOpt("#Global", "SONotInvFrom", "01/03/2024");
    {
        frmSONotInv form;
        EXPECT_EQ(form.txtFrom->text(), "01/03/2024");
        EXPECT_TRUE(form.optTrade->isChecked());
        // Choosing House turns the reference box off.
        form.optHouse->click();
        EXPECT_FALSE(form.cboRef->isEnabled());
        click(&form, "cmdRun");
        const QString first = form.txtLog->toPlainText();
        EXPECT_EQ(first.count("HOUSE1"), 1);
        // The second run starts from an empty log, so the text equals the first run's, with HOUSE1
        // appearing once.
        click(&form, "cmdRun");
        EXPECT_EQ(form.txtLog->toPlainText(), first);
        EXPECT_TRUE(form.cmdRun->isEnabled());
        click(&form, "cmdClear");
        EXPECT_EQ(form.txtLog->toPlainText(), "");
        form.txtFrom->setText("02/03/2024");
        form.reject(); // the close box keeps the stored dates
    }
    // The 02/03/2024 typed before the close box was not stored.
    EXPECT_EQ(GetOpt("#Global", "SONotInvFrom"), "01/03/2024");
    frmSONotInv form;
    form.txtFrom->setText("not a date");
    // From is checked first and names the text typed; nothing else is shown.
    modals.expectMsg("The From date \"not a date\" is not a date.");
    click(&form, "cmdRun");
    checkModals();
    form.txtTo->setText("31/03/2024");
    // Exit stores the To date typed.
    click(&form, "cmdExit");
    EXPECT_EQ(GetOpt("#Global", "SONotInvTo"), "31/03/2024");
}

TEST_P(FormsBoth, CommandsOfTheMainWindow)
{
    core::Registry reg;
    // Install adds the report commands to the registry; both mnuReports_DB and DayBook must be
    // present.
    Install(reg);
    for (const char* name : {"mnuRptInvLst", "mnuReports_DB", "DayBook", "mnuReports_OrdNP", "mnuInv_SONotInv",
                             "mnuReportWeekCustBal", "mnuReportVATReport"})
        EXPECT_TRUE(reg.HasCommand(name)) << name;
    // While the Day Book form is open, it is the Instance; once the command returns, Instance is
    // null again.
    modals.expectForm("frmDayBook", [](QDialog* d) {
        EXPECT_EQ(frmDayBook::Instance(), d);
        return 0;
    });
    reg.FindCommand("DayBook")();
    checkModals();
    EXPECT_EQ(frmDayBook::Instance(), nullptr);
}

} // namespace
