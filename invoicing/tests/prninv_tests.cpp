// Print Invoices: the list and its ticks, the range boxes, the re-print question, a print run on
// a PDF print queue with PDF copies and the printed marks, a failed print, the run log however
// the form is closed; and the shipped invoice report's text.
#include "core/flatlist.h"
#include "core/reports.h"
#include "core/settings.h"
#include "invoicing/frmPrnInv.h"
#include "invoicing/invoice.h"
#include "invoicing/invtickets.h"
#include "invoicing/printlist.h"
#include "out_fixture.h"
#include "report/report.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"
#include "testsupport/lookalikes.h"
#include "testsupport/printers.h"
#include "testsupport/user.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QUuid>
#include <functional>

using namespace invtest;

namespace {

using testsupport::CupsPdfFolder;
using testsupport::PdfQueue;

// Whether pdftotext is there to read the PDF files back (make test installs it).
bool HavePdfText()
{
    // findExecutable looks the tool up on the PATH and gives an empty string when it is not there.
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// The text of a PDF file as pdftotext reads it.
QString PdfText(const QString& path)
{
    const QString tool = QStandardPaths::findExecutable("pdftotext");
    QProcess p;
    // "-layout" keeps the words where they stand on the page, and "-" sends the text to standard
    // output, which is read after waiting up to 30 seconds.
    p.start(tool, {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts with the company's header row and six invoices. 120, 122 and 124 are unprinted
// account invoices, 121 and 123 are house ones, 122 is marked exported and 126 printed, and there
// is no 125.
class PrintTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        db().Execute("INSERT INTO Comp (Company, Address1, Address2, PostCode, Telephone, VATRegNo, CoRegNo, InvFooter) VALUES "
                     "('Demo Skip Hire Ltd', 'Unit 4 Riverside Estate', 'Northbridge', 'NB4 7QT', '01632 960100', "
                     "'GB 123 4567 89', '01234567', 'Thank you for your business.')");
        // Invoice 120's total, net plus VAT, is 125.50 + 25.10 + 100 + 20 = 270.60, the figure the
        // list, the report and the PDF show.
        invoice({120, "07/03/2026", "ACME-S", "ACME",
                 {{11, "Skip hire, 8yd", "02/03/2026", "1 High St, Northbridge", 125.5, 25.1},
                  {12, "Tonnage", "03/03/2026", "1 High St, Northbridge", 100, 20}}});
        invoice({121, "08/03/2026", "HOUSE", "CASH", {{13, "Mini", "04/03/2026", "Yard", 50, 10}}, false, false, "Cash Sales"});
        invoice({122, "09/03/2026", "BETA", "BETA", {{14, "Midi", "05/03/2026", "2 Road", 80, 16}}, false, true, "Beta Ltd"});
        invoice({123, "10/03/2026", "HOUSE", "CASH", {{15, "Maxi", "06/03/2026", "Yard", 90, 18}}, false, false, "Cash Sales"});
        invoice({124, "11/03/2026", "ACME-S", "ACME", {{16, "Skip", "07/03/2026", "Depot", 10, 2}}});
        invoice({126, "12/03/2026", "ACME-S", "ACME", {{17, "Skip", "08/03/2026", "Depot", 10, 2}}, true});
        // The invoice report where the form looks first: the program folder's "reports".
        QDir(co->folder()).mkpath("reports");
        // Each test gets its own copy of the shipped report, so the PDF test can rewrite its title
        // without touching the source.
        QFile::copy(QStringLiteral(CV_REPORTS_SOURCE_DIR) + "/invoice.rpt", co->folder() + "reports/invoice.rpt");
    }

    // One row per listed invoice: "[x]" or "[ ]" for its tick, then its first eight columns,
    // joined with "|".
    static QStringList shown(invoicing::frmPrnInv& f)
    {
        QStringList out;
        for (int i = 0; i < f.lvw->rowCount(); ++i) {
            QStringList cols{f.lvw->isTicked(i) ? "[x]" : "[ ]"};
            for (int c = 0; c < 8; ++c)
                cols << f.lvw->text(i, c);
            out << cols.join("|");
        }
        return out;
    }
    QString logFile() { return co->folder() + "PrintInv.Log"; }
};

using PrintTestBoth = testsupport::OnBothBackends<PrintTest>;
CV_BOTH_BACKENDS(PrintTestBoth);

TEST_P(PrintTestBoth, ListsNewAccountInvoicesTicked)
{
    // The saved parameters are semicolon-separated: range from, range to, PDF flag, PDF folder,
    // printer, a sixth field, then the template path. The saved range 1 to 2 is not used: the
    // boxes take 120 and 124, the lowest and highest new account invoices.
    core::SetOpt("#Global", "PrnInvParams", "1;2;N;/pdf/;Some Printer;01/01/2026 at 10:00;/tmp/tpl/my.rpt");
    invoicing::frmPrnInv f;
    EXPECT_EQ(f.windowTitle(), "Corvane: Print Invoices");
    EXPECT_EQ(f.txtInvFrom->text(), "120");
    EXPECT_EQ(f.txtInvTo->text(), "124");
    EXPECT_EQ(f.lblLInvNo->text(), "120 07/03/2026");
    EXPECT_EQ(f.lblHInvNo->text(), "124 11/03/2026");
    EXPECT_EQ(f.lblInvCount->text(), "3");
    EXPECT_EQ(f.txtCopies->text(), "1");
    EXPECT_EQ(f.cboPrinter->currentText(), "Some Printer");
    EXPECT_FALSE(f.chkPDF->isChecked());
    EXPECT_FALSE(f.txtPDFOutput->isEnabled());
    EXPECT_EQ(f.txtPDFOutput->text(), "/pdf/");
    EXPECT_EQ(f.txtTemplate->text(), "my.rpt");
    EXPECT_EQ(f.templateFolder(), "/tmp/tpl/");
    // Columns: number, date, line count, "Y" for an account invoice, the account (SageACRef /
    // ACRef when they differ, one of them when equal, as BETA), total with VAT, printed, exported.
    // For 122 the total is 80 + 16 = 96.00.
    EXPECT_EQ(shown(f), (QStringList{"[x]|120|07/03/2026|2|Y|ACME-S / ACME|270.60||",
                                     "[x]|122|09/03/2026|1|Y|BETA|96.00||Y",
                                     "[x]|124|11/03/2026|1|Y|ACME-S / ACME|12.00||"}));
    EXPECT_EQ(f.lvw->toolTip(), " 3 Invoices Selected for Printing ");

    // House invoices: none ticked; the range boxes stay.
    f.chkNonAcc->click();
    // The house invoices are 121 (50 + 10 = 60.00) and 123 (90 + 18 = 108.00).
    EXPECT_EQ(shown(f), (QStringList{"[ ]|121|08/03/2026|1||HOUSE / CASH|60.00||", "[ ]|123|10/03/2026|1||HOUSE / CASH|108.00||"}));
    EXPECT_EQ(f.lvw->toolTip(), " No Invoices Selected for Printing ");
    EXPECT_EQ(f.txtInvFrom->text(), "120");
    f.chkNonAcc->click();

    // The From box: a number bounds the list; an empty box or "0" leaves it open.
    f.optPrnReprint->click();
    const std::pair<const char*, int> froms[] = {{"124", 2}, {"0", 4}, {"", 4}, {"121", 3}};
    f.txtInvTo->setText("126");
    for (const auto& [from, rows] : froms) {
        // The box is entered and then left, so the form's leave handling rereads the range and
        // relists.
        testsupport::enter(f.txtInvFrom);
        f.txtInvFrom->setText(from);
        testsupport::leave(f.txtInvFrom);
        EXPECT_EQ(f.lvw->rowCount(), rows) << from;
    }
    // A tick by hand is counted.
    f.lvw->model()->setData(f.lvw->rowIndex(0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(f.selectedCount(), 1);
    EXPECT_EQ(f.lvw->toolTip(), " 1 Invoices Selected for Printing ");
    // Swap turns every tick over: one ticked of three rows becomes the other two.
    f.cmdSwap->click();
    EXPECT_EQ(f.selectedCount(), 2);
    f.cmdClear->click();
    EXPECT_EQ(f.lvw->toolTip(), " No Invoices Selected for Printing ");
    // Zap only on the Log tab.
    EXPECT_FALSE(f.cmdDel->isEnabled());
    f.ssT->setCurrentIndex(1);
    EXPECT_TRUE(f.cmdDel->isEnabled());
}

// A range box names invoices as a ticket box names a ticket: a whole number, "1,000" being 1000,
// or nothing ("" or "0") for an open side. Text that names no invoice lists nothing and is told
// when the box is left, and Print refuses it, printing nothing, also when pressed straight from
// the box. The leading number bounded the list: "124x" listed from 124, "1e2" from 1, "1,000"
// up to 1, and "abc" had no bound at all.
TEST_P(PrintTestBoth, ARangeBoxNamesInvoicesByAWholeNumberOnly)
{
    // Shown and active, so key presses and focus checks reach the form's boxes.
    invoicing::frmPrnInv f;
    testsupport::showActive(&f);
    const QString log = f.txtLog->toPlainText();
    const QList<int> printed = marked("Printed");
    const auto told = [](const QString& typed) { return typed + " is not an invoice number !"; };
    {
        SCOPED_TRACE("Print straight from the To box");
        ASSERT_EQ(f.selectedCount(), 3);
        // "124x" stays in the To box without the box being left, so Print's own check must catch
        // it.
        testsupport::retype(f.txtInvTo, "124x");
        ui::ScriptedModals boxes;
        boxes.expectMsg(told("124x"), ui::vbOK, "Print Invoices", ui::vbExclamation);
        // This key press stands for Print pressed straight from the To box, which still has focus.
        testsupport::pressKey(Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        // Nothing is newly marked printed, no log line is added, and focus is back in the box that
        // named no invoice.
        EXPECT_EQ(marked("Printed"), printed);
        EXPECT_EQ(f.txtLog->toPlainText(), log);
        EXPECT_TRUE(f.txtInvTo->hasFocus());
    }

    testsupport::retype(f.txtInvTo, "126");
    testsupport::pressKey(Qt::Key_Tab);
    f.optPrnReprint->click();
    ASSERT_EQ(f.lvw->rowCount(), 4);
    struct Case {
        QLineEdit* box;
        QString typed;
        int rows; // listed; -1 for text naming no invoice
    };
    // "1,000" reads as 1000 and " 126 " as 126, both keeping all four rows. "1,21" and "1,0" are
    // refused because their comma does not set off three digits, as are "12.1", "-121", "1e2" and
    // any added text.
    std::vector<Case> cases = {
        {f.txtInvTo, "1,000", 4},        {f.txtInvTo, " 126 ", 4},    {f.txtInvFrom, "121", 3},    {f.txtInvFrom, "0", 4},
        {f.txtInvFrom, "", 4},           {f.txtInvFrom, "124x", -1},  {f.txtInvFrom, "abc", -1},   {f.txtInvFrom, "1e2", -1},
        {f.txtInvFrom, "121 OR 1=1", -1}, {f.txtInvFrom, "12.1", -1}, {f.txtInvFrom, "1,21", -1},  {f.txtInvFrom, "-121", -1},
        {f.txtInvTo, "1,0", -1},         {f.txtInvTo, "126;", -1},
    };
    // Each LookAlikes entry makes from "121" a text that must name no invoice, so each is refused.
    for (const auto& l : testsupport::LookAlikes())
        cases.push_back({f.txtInvFrom, l.make("121"), -1});
    for (const Case& c : cases) {
        SCOPED_TRACE((c.box->objectName() + ": " + c.typed).toStdString());
        {
            ui::ScriptedModals boxes;
            // Only a refused text raises the message, at the moment the box is left with Tab.
            if (c.rows < 0)
                boxes.expectMsg(told(c.typed), ui::vbOK, "Print Invoices", ui::vbExclamation);
            testsupport::retype(c.box, c.typed);
            testsupport::pressKey(Qt::Key_Tab);
            EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        }
        EXPECT_EQ(f.lvw->rowCount(), std::max(c.rows, 0));
        if (c.rows >= 0)
            continue;
        // Print prints nothing and logs no run, whatever the list held.
        f.cmdSwap->click();
        ui::ScriptedModals boxes;
        boxes.expectMsg(told(c.typed), ui::vbOK, "Print Invoices", ui::vbExclamation);
        testsupport::clickOn(f.cmdRun);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
        EXPECT_EQ(marked("Printed"), printed);
        EXPECT_EQ(f.txtLog->toPlainText(), log);
        // After the message, focus goes back to the box holding the refused text.
        EXPECT_TRUE(c.box->hasFocus());
        // Emptied to an open side, so the refused text does not carry into the next case.
        c.box->setText("");
    }
}

TEST_P(PrintTestBoth, WithNoInvoicesOfTheKindTheRangeReadsNil)
{
    // With every invoice printed there is no new account invoice, so the labels read Nil, the
    // boxes 0 and the count is empty.
    db().Execute("UPDATE Inv_Hdr SET Printed = True");
    invoicing::frmPrnInv f;
    EXPECT_EQ(f.lblLInvNo->text(), "Nil");
    EXPECT_EQ(f.lblHInvNo->text(), "Nil");
    EXPECT_EQ(f.lblInvCount->text(), "");
    EXPECT_EQ(f.txtInvFrom->text(), "0");
    EXPECT_EQ(f.txtInvTo->text(), "0");
    EXPECT_EQ(f.lvw->rowCount(), 0);
    EXPECT_EQ(f.lvw->toolTip(), " 0 Invoices Selected for Printing ");
    // Nothing ticked: Print only adds its run line, which no log file keeps.
    f.cmdRun->click();
    EXPECT_EQ(f.txtLog->toPlainText().count('\n'), 1);
    f.close();
    EXPECT_FALSE(QFile::exists(logFile()));
}

// The print run's reads and its printed mark, and the invoice look-up's and the ticket browser's
// lists, work in the company database they are given: a second company with invoices of its own
// numbers; the program's company (the fixture's 120 to 126) is left as it was.
TEST_P(PrintTestBoth, TheInvoiceListsWorkInTheDatabaseTheyAreGiven)
{
    // A second company on the same backend, holding only the four invoices below; the program's
    // database keeps the fixture's.
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    // 500, 502 and 503 are ZED's and 501 is the house's; only 502 is printed.
    for (const char* values : {"500, '01/04/2026', 'ZED', False", "501, '02/04/2026', 'HOUSE', False",
                               "502, '03/04/2026', 'ZED', True", "503, '04/04/2026', 'ZED', False"})
        d.Execute(QString("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, SageACRef, Printed) VALUES (") + values + ")");
    d.Execute("UPDATE Inv_Hdr SET ACRef = 'Z1', Address1 = '9 Pit Lane', Address2 = 'Zedtown' WHERE InvoiceNumber = 503");
    // Both counts, all invoices and printed ones, so the program's database can be compared at the
    // end.
    const auto figures = [](db::Database& in) {
        return in.Value("SELECT Count(*) FROM Inv_Hdr").toString() + " "
            + in.Value("SELECT Count(*) FROM Inv_Hdr WHERE Printed").toString();
    };
    const QString programBefore = figures(db());

    using invoicing::PrintChoice;
    const auto numbers = [&](const PrintChoice& c, double from, double to) {
        QStringList n;
        for (const invoicing::PrintListRow& r : invoicing::ListInvoicesToPrint(d, c, from, to))
            n << QString::number(r.number) + (r.printed ? "p" : "") + " " + r.date;
        return n.join(",");
    };
    struct Case {
        const char* routine;
        std::function<QString()> run;
        QString expected;
    };
    // InvoiceStored gives 1 for 503 and 0 for 120, which exists only in the program's company.
    // InvoicedAccounts lists each SageACRef once, in order.
    const Case cases[] = {
        {"InvoicePrintRange of new account invoices",
         [&] {
             // Traced from the cases: PrintChoice holds the house account, whether to list house
             // invoices, and whether to list only unprinted ones. The new account invoices are 500
             // and 503 (502 is printed), so the range is 500 to 503 with a count of 2.
             const auto r = invoicing::InvoicePrintRange(d, {"HOUSE", false, true});
             return QString("%1 %2 %3 %4 %5").arg(r.lowest).arg(r.highest).arg(r.count).arg(r.lowestDate, r.highestDate);
         },
         "500 503 2 01/04/2026 04/04/2026"},
        {"InvoicePrintRange with none", [&] { return QString::number(invoicing::InvoicePrintRange(d, {"NOBODY", true, false}).count); }, "0"},
        {"ListInvoicesToPrint of the house", [&] { return numbers({"HOUSE", true, false}, 0, 0); }, "501 02/04/2026"},
        {"ListInvoicesToPrint of accounts from 502", [&] { return numbers({"HOUSE", false, false}, 502, 0); },
         "502p 03/04/2026,503 04/04/2026"},
        {"InvoiceStored", [&] { return QString("%1 %2").arg(invoicing::InvoiceStored(d, 503)).arg(invoicing::InvoiceStored(d, 120)); }, "1 0"},
        {"ListInvoicesNewestFirst",
         [&] {
             // Numbers go newest first. Only 503 has ACRef and address lines set, so the other
             // rows show empty fields.
             QStringList rows;
             for (const invoicing::InvoiceHeadline& h : invoicing::ListInvoicesNewestFirst(d))
                 rows << QStringList{h.number, h.date, h.acRef, h.address1, h.address2}.join("|");
             return rows.join(",");
         },
         "503|04/04/2026|Z1|9 Pit Lane|Zedtown,502|03/04/2026|||,501|02/04/2026|||,500|01/04/2026|||"},
        {"InvoicedAccounts", [&] { return invoicing::InvoicedAccounts(d).join(","); }, "HOUSE,ZED"},
        {"MarkInvoicePrinted",
         [&] {
             // Marks 500 in the second company only; the closing check shows the program's printed
             // count unchanged.
             invoicing::MarkInvoicePrinted(d, 500);
             return d.Value("SELECT Printed FROM Inv_Hdr WHERE InvoiceNumber = 500").toBool() ? QString("printed") : QString("not");
         },
         "printed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        EXPECT_EQ(c.run(), c.expected);
    }
    EXPECT_EQ(figures(db()), programBefore);
}

TEST_P(PrintTestBoth, AReprintOfMoreThanThreeAsksFirst)
{
    invoicing::frmPrnInv f;
    // Both boxes empty leave the range open, so re-print with Swap ticks all four: 120, 122, 124
    // and 126.
    f.txtInvFrom->setText("");
    f.txtInvTo->setText("");
    f.optPrnReprint->click();
    f.cmdSwap->click();
    ASSERT_EQ(f.selectedCount(), 4);
    {
        ui::ScriptedModals boxes;
        // Answered with Cancel, so nothing is printed and no line is logged.
        boxes.expectMsg("Are you sure you want to re-print 4 invoices ?", ui::vbCancel, "Print Invoices",
                        ui::vbOKCancel | ui::vbExclamation);
        f.cmdRun->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    EXPECT_EQ(f.txtLog->toPlainText(), "");
    EXPECT_EQ(marked("Printed"), QList<int>{126});
    // The parameters are saved even though the run was cancelled: the empty boxes give empty range
    // fields, PDF is N, and the template's full path is the next-to-last field.
    EXPECT_TRUE(core::GetOpt("#Global", "PrnInvParams").startsWith(";;N;;;"));
    EXPECT_TRUE(core::GetOpt("#Global", "PrnInvParams").endsWith(";" + co->folder() + "reports/invoice.rpt;"));
    f.close();
    // No run was logged, so closing writes no log file.
    EXPECT_FALSE(QFile::exists(logFile()));
}

TEST_P(PrintTestBoth, AFailedPrintStopsAtItsInvoice)
{
    invoicing::frmPrnInv f;
    f.cboPrinter->setEditText("No Such Printer 1234");
    {
        ui::ScriptedModals boxes;
        boxes.expectMsg("there is no printer named \"No Such Printer 1234\"", ui::vbOK, "Print Invoices");
        f.cmdRun->click();
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    // The run stops at its first invoice: none is marked printed, 122 and 124 are not tried, and
    // all three stay ticked.
    EXPECT_EQ(marked("Printed"), QList<int>{126});
    EXPECT_EQ(f.selectedCount(), 3);
    const QStringList log = f.txtLog->toPlainText().split('\n');
    ASSERT_EQ(log.size(), 4);
    // The run line names the range, the kind of invoices, the printer and the template; then 120
    // is tried and logged as failed.
    EXPECT_TRUE(log[1].endsWith(" Inv: 120 - 124 New Inv On Acc, No Such Printer 1234, " + co->folder() + "reports/invoice.rpt"));
    EXPECT_EQ(log[2], "               Print Inv: 120");
    EXPECT_EQ(log[3], "                  Failed: 120");
    // The run met a ticked invoice: its lines reach the log file, also through the close box.
    f.close();
    EXPECT_EQ(vb::ReadTextFile(logFile()).value_or(""), f.txtLog->toPlainText());
}

// Another station's print is logged in PrintInv.Log while the form is open: Close adds this
// form's print to the log as that station left it, never writing over their lines.
TEST_P(PrintTestBoth, AnotherStationsPrintLoggedMeanwhileStaysInTheLog)
{
    vb::WriteTextFile(logFile(), "Earlier\n");
    invoicing::frmPrnInv f;
    testsupport::showActive(&f);
    testsupport::retype(f.cboPrinter, "No Such Printer 1234");
    {
        ui::ScriptedModals boxes;
        boxes.expectMsg("there is no printer named \"No Such Printer 1234\"", ui::vbOK, "Print Invoices");
        testsupport::clickOn(f.cmdRun);
        EXPECT_TRUE(boxes.ok() && boxes.allConsumed()) << boxes.report().toStdString();
    }
    // The form shows the file's earlier text when it opens, so its own lines are what follows
    // "Earlier\n".
    const QString added = f.txtLog->toPlainText().mid(QString("Earlier\n").size());
    ASSERT_TRUE(added.contains("Print Inv: 120")) << added.toStdString();
    // Appended while the form is open, as another station's print would be.
    vb::WriteTextFile(logFile(), "Their print\n", true);
    testsupport::clickOn(f.cmdExit);
    EXPECT_FALSE(f.isVisible());
    // Close writes the file as it now stands, followed by only the lines this form added, not its
    // whole shown log.
    EXPECT_EQ(vb::ReadTextFile(logFile()).value_or(""), "Earlier\nTheir print\n" + added);
}

TEST_P(PrintTestBoth, PrintsTheTickedInvoicesWithPdfCopies)
{
    const QString queue = PdfQueue();
    // Skipped without a cups-pdf queue, since the jobs' output files are read from that queue's
    // folder.
    if (queue.isEmpty())
        GTEST_SKIP() << "no cups-pdf print queue is reachable: start cupsd and add one (make printer)";
    // A title of its own names the print jobs' output files of this run.
    const QString token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString tpl = co->folder() + "reports/invoice.rpt";
    writeBytes(tpl, bytes(tpl).replace("report \"Invoice\"", "report \"Invoice " + token.toLatin1() + "\""));
    const QString pdfDir = co->folder() + "pdf/";
    QDir().mkpath(pdfDir);
    // Two passes: the form is ended once by its close box and once by Close. Each pass starts with
    // no log file and every invoice but 126 unprinted again.
    for (const bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "close box" : "Close button");
        QFile::remove(logFile());
        db().Execute("UPDATE Inv_Hdr SET Printed = False WHERE InvoiceNumber <> 126");
        invoicing::frmPrnInv f;
        // The queue's name in lower case still prints, and it is saved as typed (see the
        // parameters below).
        f.cboPrinter->setEditText(queue.toLower());
        // An empty copies box is taken as one copy, as the check after the run shows.
        f.txtCopies->clear();
        f.chkPDF->setChecked(true);
        EXPECT_TRUE(f.txtPDFOutput->isEnabled());
        f.txtPDFOutput->setText(pdfDir);
        {
            ui::ScriptedModals boxes; // no box expected
            f.cmdRun->click();
            EXPECT_TRUE(boxes.ok()) << boxes.report().toStdString();
        }
        EXPECT_EQ(f.txtCopies->text(), "1");
        // The three new account invoices are now printed, along with 126, and their ticks are
        // gone.
        EXPECT_EQ(marked("Printed"), (QList<int>{120, 122, 124, 126}));
        EXPECT_EQ(shown(f), (QStringList{"[ ]|120|07/03/2026|2|Y|ACME-S / ACME|270.60|Y|",
                                         "[ ]|122|09/03/2026|1|Y|BETA|96.00|Y|Y",
                                         "[ ]|124|11/03/2026|1|Y|ACME-S / ACME|12.00|Y|"}));
        EXPECT_EQ(f.lvw->toolTip(), " No Invoices Selected for Printing ");
        // One PDF copy per invoice in the chosen folder, named after its number.
        for (int n : {120, 122, 124})
            EXPECT_TRUE(bytes(pdfDir + QString("corvane-%1.pdf").arg(n)).startsWith("%PDF")) << n;
        // The saved parameters carry the printed range, Y for PDF, the folder and the printer as
        // typed.
        EXPECT_EQ(core::GetOpt("#Global", "PrnInvParams").section(';', 0, 4), "120;124;Y;" + pdfDir + ";" + queue.toLower());
        const QString shownLog = f.txtLog->toPlainText();
        EXPECT_TRUE(shownLog.endsWith("Print Inv: 120\n               Print Inv: 122\n               Print Inv: 124"));
        if (closeBox)
            f.close();
        else
            f.cmdExit->click();
        EXPECT_EQ(vb::ReadTextFile(logFile()).value_or(""), shownLog);
    }
    // The queue printed one job per invoice and copy: 6 one-page jobs.
    const QDir out(CupsPdfFolder());
    QFileInfoList jobs;
    for (int i = 0; i < 600 && jobs.size() < 6; ++i) {
        jobs = out.entryInfoList({"*" + token + "*.pdf"}, QDir::Files);
        if (jobs.size() < 6)
            QThread::msleep(100);
    }
    EXPECT_EQ(jobs.size(), 6) << out.path().toStdString();
    for (const QFileInfo& job : jobs) {
        // Each file is given up to ten seconds to contain "%%EOF", so a job still being written is
        // not judged. Each is then removed so later runs do not count it.
        for (int i = 0; i < 100 && !bytes(job.filePath()).contains("%%EOF"); ++i)
            QThread::msleep(100);
        EXPECT_TRUE(bytes(job.filePath()).startsWith("%PDF")) << job.filePath().toStdString();
        QFile::remove(job.filePath());
    }

    // Skipped only after every print check above has run.
    if (!HavePdfText())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils): the PDF's text was not checked";
    const QString text = PdfText(pdfDir + "corvane-120.pdf");
    for (const char* want : {"Demo Skip Hire Ltd", "VAT Reg No: GB 123 4567 89", "INVOICE", "Acme Ltd", "270.60"})
        EXPECT_TRUE(text.contains(want)) << want;
}

TEST_P(PrintTestBoth, TheInvoiceReportShowsWhatAnInvoiceNeeds)
{
    // Invoice 120 with a line taken off it, which the invoice no longer shows.
    db().Execute("INSERT INTO Inv_Items (InvoiceNumber, ItemNo, Skip, Amount, VAT, OldInvNo) VALUES (-120, 3, 'Gone', 999, 1, 120)");
    auto r = report::Report::Open(co->folder() + "reports/invoice.rpt");
    // Every table of the report reads the test company's database.
    r->SetAllTableLocations(co->cvPath());
    ASSERT_TRUE(r->SetFormula("INVOICENUMBER", "120"));
    const auto doc = r->Run();
    ASSERT_EQ(doc->pageCount(), 1);
    const report::Page& page = doc->pages[0];
    const QStringList head = page.texts("RH");
    for (const char* want : {"Demo Skip Hire Ltd", "Unit 4 Riverside Estate", "NB4 7QT", "01632 960100",
                             "VAT Reg No: GB 123 4567 89", "INVOICE", "120", "07/03/2026", "ACME-S", "Acme Ltd", "1 Road",
                             "NB1 1AA"})
        EXPECT_TRUE(head.contains(want)) << want;
    // Each line shows date, ticket, skip and address joined by ": ", amount, VAT and their sum:
    // 125.50 + 25.10 = 150.60 and 100 + 20 = 120.00.
    EXPECT_EQ(page.texts("D"), (QStringList{"02/03/2026", "11", "Skip hire, 8yd: 1 High St, Northbridge", "125.50", "25.10",
                                            "150.60", "03/03/2026", "12", "Tonnage: 1 High St, Northbridge", "100.00",
                                            "20.00", "120.00"}));
    const QStringList foot = page.texts("RF");
    // Net 125.50 + 100 = 225.50, VAT 25.10 + 20 = 45.10, total 270.60.
    for (const char* want : {"Net amount:", "225.50", "VAT:", "45.10", "Invoice total (GBP):", "270.60",
                             "Thank you for your business."})
        EXPECT_TRUE(foot.contains(want)) << want;
    // The texts are joined with blanks, so the terms sentence is found even when it spreads over
    // several of the section's texts.
    EXPECT_TRUE(foot.join(" ").contains("Terms: payment is due within 30 days"));

    // Its PDF copy carries the same text.
    const QString pdf = co->folder() + "invoice-120.pdf";
    r->ExportPdf(pdf);
    ASSERT_TRUE(bytes(pdf).startsWith("%PDF"));
    if (!HavePdfText())
        GTEST_SKIP() << "pdftotext is not installed (poppler-utils): the PDF's text was not checked";
    const QString text = PdfText(pdf);
    for (const char* want : {"Demo Skip Hire Ltd", "VAT Reg No: GB 123 4567 89", "Acme Ltd", "Skip hire, 8yd", "270.60"})
        EXPECT_TRUE(text.contains(want)) << want;
}

} // namespace
