// The Generate Invoices form, offscreen: what it shows when it opens, its settings, the run log
// it loads, extends and writes back, Zap, the dates it refuses, and each generator run from it.
#include "core/dialogs.h"
#include "core/settings.h"
#include "core/subsystems.h"
#include "core/text.h"
#include "inv_fixture.h"
#include "invoicing/frmGenInv2.h"
#include "invoicing/install.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"
#include "testsupport/user.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextCursor>

using namespace invtest;
using testsupport::click;
using vb::Variant;

namespace {

// Formats the current date as the form shows it, with two-digit day and month, e.g. 5 March 2026
// gives "05/03/2026"; the To and Inv Date defaults are checked against it.
QString Today() { return QDate::currentDate().toString("dd/MM/yyyy"); }

// Fixture with two account customers, ACME and BETA, and two others, CASH and HOUSE. Five orders
// all fall on 10/03/2026: two for ACME, one for BETA and two for CASH. Each order has the same two
// lines.
class GenInvForm : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", Variant("ACME-S"));
        customer("BETA", true, "Beta Ltd", "2 Road, Town", "NB2 2AA", Variant(""));
        customer("CASH", false, "Cash", "3 Lane, Town", "NB3 3BB", Variant(""));
        customer("HOUSE", false, "Cash Sales", "Yard, Town", "NB9 9ZZ", Variant(""));
        // Each order totals 100 + 20 + 30 + 6 = 156. The three account orders therefore come to
        // 468, the grand total expected in the log test.
        for (const char* ref : {"ACME", "ACME", "BETA", "CASH", "CASH"})
            order({ref, "10/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 30.0, 6.0}}});
    }

    // March 2026 covers the 10/03/2026 date of every fixture order, so a run over this period
    // picks up all five orders.
    void setPeriod(invoicing::frmGenInv2& f)
    {
        f.txtFrom->setText("01/03/2026");
        f.txtTo->setText("31/03/2026");
        f.txtInvDt->setText("31/03/2026");
    }

    QString logFile() { return co->folder() + "GenInv.Log"; }
    // Returns raw bytes rather than text so the tests can check for CR LF line ends. It gives an
    // empty array when the file cannot be opened, e.g. after Zap.
    QByteArray fileBytes()
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

using GenInvFormBoth = testsupport::OnBothBackends<GenInvForm>;
CV_BOTH_BACKENDS(GenInvFormBoth);

TEST_P(GenInvFormBoth, OpensWithTheDefaults)
{
    invoicing::frmGenInv2 f;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(f.windowTitle(), "Corvane: Generate Invoices");
    // The month is inserted without zero padding, so in March the expected From text is
    // "01/3/2026", while To and Inv Date come from Today() and are padded.
    EXPECT_EQ(f.txtFrom->text(), QString("01/%1/%2").arg(today.month()).arg(today.year()));
    EXPECT_EQ(f.txtTo->text(), Today());
    EXPECT_EQ(f.txtInvDt->text(), Today());
    EXPECT_TRUE(f.optHouse->isChecked());
    EXPECT_FALSE(f.cboRef->isEnabled());
    EXPECT_FALSE(f.lblRef->isEnabled());
    EXPECT_TRUE(f.chkExclPaid->isChecked());
    EXPECT_FALSE(f.chkDummyR->isChecked());
    EXPECT_FALSE(f.chkInvPerTkt->isChecked());
    // Account customers only, by reference.
    ASSERT_EQ(f.cboRef->count(), 2);
    EXPECT_EQ(f.cboRef->itemText(0), "ACME");
    EXPECT_EQ(f.txtLog->toolTip(), " Log File: " + logFile() + " ");
    // Choosing Trade enables the reference box, and choosing House disables it again.
    f.optTrade->click();
    EXPECT_TRUE(f.cboRef->isEnabled());
    f.optHouse->click();
    EXPECT_FALSE(f.cboRef->isEnabled());
}

TEST_P(GenInvFormBoth, CloseKeepsTheSettings)
{
    {
        invoicing::frmGenInv2 f;
        f.txtFrom->setText("01/02/2026");
        f.txtTo->setText("28/02/2026");
        f.optTrade->click();
        f.chkDummyR->setChecked(true);
        f.chkInvPerTkt->setChecked(true);
        f.chkExclPaid->setChecked(false);
        // Leaving through cmdExit is what stores the settings; the next form below reads them
        // back.
        click(&f, "cmdExit");
    }
    EXPECT_EQ(core::GetOpt("#Global", "GenInv2Trade"), "1");
    invoicing::frmGenInv2 f;
    EXPECT_EQ(f.txtFrom->text(), "01/02/2026");
    EXPECT_EQ(f.txtTo->text(), "28/02/2026");
    EXPECT_TRUE(f.optTrade->isChecked());
    EXPECT_TRUE(f.cboRef->isEnabled());
    EXPECT_TRUE(f.chkDummyR->isChecked());
    EXPECT_TRUE(f.chkInvPerTkt->isChecked());
    // The box was cleared before exit but reopens checked, so Exclude Paid is not one of the kept
    // settings.
    EXPECT_TRUE(f.chkExclPaid->isChecked());
    // Closing through the title bar keeps nothing.
    f.chkDummyR->setChecked(false);
    f.close();
    // This "1" is the value cmdExit stored above. close() did not save the box just cleared.
    EXPECT_EQ(core::GetOpt("#Global", "GenInv2DummyRun"), "1");
}

// Each choice of the two controls runs its own generator, from the form, into the log box.
TEST_P(GenInvFormBoth, GenerateRunsTheChosenGenerator)
{
    struct Case {
        bool credit;
        bool perTicket;
        QString rule; // the run's first line
        const char* heading; // and its heading
        long invoices;
    };
    // The rule line differs by generator: 111 '=' for credit accounts, 104 '=' for the house
    // account, and 90 '*' for either per-ticket run. Expected invoices: ACME and BETA give 2,
    // their three orders singly give 3, both CASH orders on the house account give 1, and the two
    // CASH orders singly give 2.
    const Case cases[] = {
        {true, false, QString(111, '='), "Credit Accounts, From: 01/03/2026, To: 31/03/2026, Inv Date: 31/03/2026", 2},
        {true, true, QString(90, '*'), "Credit Accounts, From: 01/03/2026, To: 31/03/2026, Inv Date: 31/03/2026", 3},
        {false, false, QString(104, '='), "Non Trade Accounts, From: 01/03/2026, To: 31/03/2026, Ref: HOUSE, Inv Date: 31/03/2026, Invoice No: ", 1},
        {false, true, QString(90, '*'), "Non-Trade Accounts, From: 01/03/2026, To: 31/03/2026, Inv Date: 31/03/2026", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // Clearing headers and every order's InvNo lets each case start with all five orders
        // uninvoiced. Otherwise the previous case's real run would leave fewer orders and lower
        // counts.
        db().Execute("DELETE FROM Inv_Hdr");
        db().Execute("UPDATE So SET InvNo = 0");
        invoicing::frmGenInv2 f;
        setPeriod(f);
        (c.credit ? f.optTrade : f.optHouse)->click();
        f.chkInvPerTkt->setChecked(c.perTicket);
        // The dummy run must log its rule and heading while adding no Inv_Hdr rows.
        f.chkDummyR->setChecked(true);
        click(&f, "cmdRun");
        EXPECT_EQ(count("Inv_Hdr"), 0);
        EXPECT_TRUE(f.txtLog->toPlainText().startsWith("\n" + c.rule + "\n")) << f.txtLog->toPlainText().toStdString();
        EXPECT_TRUE(f.txtLog->toPlainText().contains("\n" + QString(c.heading))) << f.txtLog->toPlainText().toStdString();
        f.chkDummyR->setChecked(false);
        // The real run goes on the same form, after the dummy one, with the same period and
        // choice.
        click(&f, "cmdRun");
        EXPECT_EQ(count("Inv_Hdr"), c.invoices);
        EXPECT_TRUE(f.lblStatus->text().startsWith("Processing Order : "));
    }
}

// The log file is loaded, the runs extend it in the box, and Close writes it back, in CR LF
// lines, only after a run.
TEST_P(GenInvFormBoth, TheRunLogFile)
{
    vb::WriteTextFile(logFile(), "An earlier run\n");
    {
        invoicing::frmGenInv2 f;
        EXPECT_EQ(f.txtLog->toPlainText(), "An earlier run\n");
        // There is no run before exit, so this edit must not reach the file.
        f.txtLog->setPlainText("changed in the box");
        click(&f, "cmdExit");
    }
    // The file still holds only the earlier line; the edited box text was not written.
    EXPECT_EQ(fileBytes(), "An earlier run\r\n");
    {
        invoicing::frmGenInv2 f;
        setPeriod(f);
        f.optTrade->click();
        click(&f, "cmdRun");
        // After a credit run the display names the last account processed, BETA, as the second
        // one.
        EXPECT_EQ(f.txtDisp->text(), " 2.  BETA, 2");
        click(&f, "cmdExit");
    }
    const QString text = QString::fromLatin1(fileBytes());
    // The run is appended to the loaded text after a blank line, beginning with the 111 '='
    // credit-account rule.
    EXPECT_TRUE(text.startsWith("An earlier run\r\n\r\n" + QString(111, '=') + "\r\n"));
    // 3 account orders × 156 = 468.00, and the summary line is padded on the left to 74
    // characters.
    EXPECT_TRUE(text.endsWith(core::PadLeft("Generated 2 Invoices, Grand Total: 468.00", 74) + "\r\n"));
    // No newline may appear without a CR before it, so every line the box gained was written as CR
    // LF.
    EXPECT_FALSE(text.contains(QRegularExpression("[^\r]\n")));
}

// Another station's runs are logged in the same file while the form is open: Close adds this
// form's runs to the log as that station left it. A log whose earlier lines were edited in the box
// goes back only over the file as it was read: the stale-save question's default No keeps the form
// open as it is, Yes shows the log as stored; either way their runs stay.
TEST_P(GenInvFormBoth, CloseNeverWritesOverAnotherStationsRunsInTheLog)
{
    struct Case {
        const char* name;
        bool edited; // the earlier lines edited in the box
        int answer; // to the stale-save question; 0 when none is asked
    };
    const Case cases[] = {{"runs added", false, 0}, {"earlier lines edited, Enter", true, ui::vbNo}, {"earlier lines edited, Yes", true, ui::vbYes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vb::WriteTextFile(logFile(), "An earlier run\n");
        invoicing::frmGenInv2 f;
        // The form is shown and made active so the typed keys below reach the log box as real
        // input.
        testsupport::showActive(&f);
        if (c.edited) {
            testsupport::focusOn(f.txtLog);
            f.txtLog->moveCursor(QTextCursor::Start);
            // Typing at the start of the box edits the lines loaded from the file, not just the
            // lines a run adds.
            testsupport::typeKeys("Checked: ");
        }
        setPeriod(f);
        f.optTrade->click();
        f.chkDummyR->setChecked(true);
        testsupport::clickOn(f.cmdRun);
        // Skips the typed prefix, when there is one, and the loaded text, leaving only this run's
        // lines. With the edit that is 9 + 15 = 24 characters.
        const QString added = f.txtLog->toPlainText().mid(QString(c.edited ? "Checked: " : "").size() + QString("An earlier run\n").size());
        ASSERT_TRUE(added.contains("Credit Accounts")) << added.toStdString();
        // Meanwhile another station's run is logged.
        vb::WriteTextFile(logFile(), "Their run\n", true);
        {
            ui::ScriptedModals m;
            if (c.answer)
                m.expectMsg("Log File " + logFile() + " has been changed by another station since it was loaded, so nothing was saved. "
                            "Load the stored details again?",
                            c.answer, "Generate Invoices", ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
            testsupport::clickOn(f.cmdExit);
            EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        }
        const QString stored = vb::ReadTextFile(logFile()).value_or("");
        if (!c.edited) {
            // Without edits, Close writes this run after the other station's line instead of over
            // it, and the form closes.
            EXPECT_EQ(stored, "An earlier run\nTheir run\n" + added);
            EXPECT_FALSE(f.isVisible());
        } else {
            // With edits nothing is saved, so the file keeps both earlier lines and the form stays
            // open. Yes reloads the stored log into the box, while No leaves the edited text and
            // this run in place.
            EXPECT_EQ(stored, "An earlier run\nTheir run\n");
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.txtLog->toPlainText(), c.answer == ui::vbYes ? stored : "Checked: An earlier run\n" + added);
        }
    }
}

TEST_P(GenInvFormBoth, ZapDeletesTheLogFile)
{
    vb::WriteTextFile(logFile(), "An earlier run\n");
    invoicing::frmGenInv2 f;
    const QString question = "Delete Log File, " + logFile() + " ?";
    {
        ui::ScriptedModals m;
        // Cancel must leave both the file and the box untouched.
        m.expectMsg(question, ui::vbCancel, "Generate Invoices", ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2);
        click(&f, "cmdDel");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_TRUE(QFile::exists(logFile()));
    EXPECT_EQ(f.txtLog->toPlainText(), "An earlier run\n");
    {
        ui::ScriptedModals m;
        m.expectMsg(question, ui::vbOK, "Generate Invoices");
        click(&f, "cmdDel");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_FALSE(QFile::exists(logFile()));
    // The notice and its tooltip name the deleted path; the tooltip is padded with a space at each
    // end, like the log box tooltip.
    EXPECT_EQ(f.txtDisp->text(), "Log File, " + logFile() + " Deleted !");
    EXPECT_EQ(f.txtDisp->toolTip(), " Log File, " + logFile() + " Deleted ! ");
    EXPECT_TRUE(f.txtLog->toPlainText().isEmpty());
}

// A date that cannot be one is refused with a message, and nothing runs.
TEST_P(GenInvFormBoth, RefusesDatesThatAreNot)
{
    struct Case {
        const char* box;
        const char* text;
        const char* message;
    };
    // Each case breaks one box while setPeriod keeps the other two valid. The day 31 does not
    // exist in February, 32 exceeds any month, and month 13 does not exist.
    const Case cases[] = {
        {"txtFrom", "31/02/2026", "From: 31/02/2026 is not a date !"},
        {"txtTo", "32/03/2026", "To: 32/03/2026 is not a date !"},
        {"txtInvDt", "45/13/2026", "Inv Date: 45/13/2026 is not a date !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        invoicing::frmGenInv2 f;
        setPeriod(f);
        f.optTrade->click();
        testsupport::txt(&f, c.box)->setText(c.text);
        ui::ScriptedModals m;
        m.expectMsg(c.message, ui::vbOK, "Generate Invoices");
        click(&f, "cmdRun");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        EXPECT_EQ(count("Inv_Hdr"), 0);
        // An empty box shows the refusal came before any run heading was logged.
        EXPECT_TRUE(f.txtLog->toPlainText().isEmpty());
    }
}

TEST_P(GenInvFormBoth, MissingHouseCustomerIsSaid)
{
    db().Execute("DELETE FROM Customers WHERE CuRef = 'HOUSE'");
    invoicing::frmGenInv2 f;
    // House is the default choice, so Generate targets the deleted HOUSE customer without a click.
    setPeriod(f);
    ui::ScriptedModals m;
    m.expectMsg("The house account customer, HOUSE, does not exist: nothing was invoiced !", ui::vbOK, "Generate Invoices");
    click(&f, "cmdRun");
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_EQ(count("Inv_Hdr"), 0);
    // No order was marked invoiced, so the refusal happened before any order was touched.
    EXPECT_EQ(count("So", "InvNo > 0"), 0);
    // The refused run must re-enable Generate.
    EXPECT_TRUE(f.cmdRun->isEnabled());
}

// While a run goes on Generate is off and the close box does nothing; once it has ended, real or
// refused, both work again.
TEST_P(GenInvFormBoth, ARunHoldsTheForm)
{
    // Sends a close event straight to the form and reports whether it was accepted. This tests
    // closing during a run without depending on a window close.
    auto closes = [](QWidget& form) {
        QCloseEvent e;
        QCoreApplication::sendEvent(&form, &e);
        return e.isAccepted();
    };
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "run");
        if (refused)
            db().Execute("DELETE FROM Customers WHERE CuRef = 'HOUSE'");
        invoicing::frmGenInv2 f;
        setPeriod(f);
        (refused ? f.optHouse : f.optTrade)->click();
        int notices = 0;
        // The display changes while a run is in progress, so each change is a moment to check that
        // Generate is off and a close is refused.
        const auto watch = QObject::connect(f.txtDisp, &QLineEdit::textChanged, [&] {
            ++notices;
            EXPECT_FALSE(f.cmdRun->isEnabled());
            EXPECT_FALSE(closes(f));
        });
        ui::ScriptedModals m;
        if (refused)
            m.expectMsg("The house account customer, HOUSE, does not exist: nothing was invoiced !", ui::vbOK,
                        "Generate Invoices");
        click(&f, "cmdRun");
        QObject::disconnect(watch);
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        // The refused run never touches the display, while a real one changes it at least once.
        EXPECT_EQ(notices > 0, !refused);
        EXPECT_TRUE(f.cmdRun->isEnabled());
        // Once the run has ended, a close event is accepted again.
        EXPECT_TRUE(closes(f));
    }
}

// Both menu items open the form modally.
TEST_P(GenInvFormBoth, MenuItemsOpenTheForm)
{
    // Install registers the invoicing menu commands that FindCommand looks up below.
    invoicing::Install(core::Subsystems());
    for (const char* item : {"mnuInvGenInv2", "mnuInv_GenInv2"}) {
        SCOPED_TRACE(item);
        ui::ScriptedModals m;
        // A dummy run followed by Exit makes the form write the log, so the dummy banner reaches
        // the file.
        m.expectForm("frmGenInv2", [this](QDialog* d) {
            auto* f = static_cast<invoicing::frmGenInv2*>(d);
            setPeriod(*f);
            f->chkDummyR->setChecked(true);
            click(f, "cmdRun");
            click(f, "cmdExit");
            return int(QDialog::Accepted);
        });
        core::Subsystems().FindCommand(item)();
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        EXPECT_TRUE(QString::fromLatin1(fileBytes()).contains("**** D U M M Y   R U N ****"));
        // Removing the log stops the second item's check from passing on the first item's file.
        QFile::remove(logFile());
    }
}

} // namespace

namespace {

// The date buttons open the picker on the box's date (today when it holds none); a pick replaces
// the text and a cancel keeps it.
TEST_P(GenInvFormBoth, DateButtons)
{
    invoicing::frmGenInv2 f;
    struct Case {
        QLineEdit* box;
        const char* button;
    };
    // Each date box is paired with the button that opens a picker for it.
    for (const Case& c : {Case{f.txtFrom, "cmdDFrLUp"}, Case{f.txtTo, "cmdDToLUp"}, Case{f.txtInvDt, "cmdInvDt"}}) {
        SCOPED_TRACE(c.button);
        // A valid date in the box makes the picker open on 14 February 2026.
        c.box->setText("14/02/2026");
        ui::ScriptedModals s;
        // The three scripted pickers are used in order: a pick, a cancel, then a cancel for the
        // non-date text below.
        s.expectForm("frmDtLu", [](QDialog* dlg) {
            EXPECT_EQ(dlg->findChild<QCalendarWidget*>("mvw")->selectedDate(), QDate(2026, 2, 14));
            // Setting msGetDate and accepting is how the picker returns the chosen date to the
            // form.
            static_cast<core::frmDtLu*>(dlg)->msGetDate = "20/02/2026";
            return int(QDialog::Accepted);
        });
        s.expectForm("frmDtLu", [](QDialog*) { return int(QDialog::Rejected); });
        s.expectForm("frmDtLu", [](QDialog* dlg) {
            EXPECT_EQ(dlg->findChild<QCalendarWidget*>("mvw")->selectedDate(), QDate::currentDate());
            return int(QDialog::Rejected);
        });
        click(&f, c.button);
        EXPECT_EQ(c.box->text(), "20/02/2026");
        click(&f, c.button);
        EXPECT_EQ(c.box->text(), "20/02/2026");
        // Text that is not a date makes the picker open on today, as the third scripted picker
        // checks.
        c.box->setText("not yet");
        click(&f, c.button);
        EXPECT_EQ(c.box->text(), "not yet");
        EXPECT_TRUE(s.ok() && s.allConsumed()) << s.report().toStdString();
    }
}

// On the demonstration company, each generator runs from the menu, dummy and real, and the
// runs end up in GenInv.Log.
class DemoCompany : public invtest::InvoicingTest {
protected:
    DemoCompany() : InvoicingTest(true) {}
    // Reads the company's GenInv.Log as raw bytes, giving an empty array when the file cannot be
    // opened.
    QByteArray fileBytes()
    {
        QFile f(co->folder() + "GenInv.Log");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

using DemoCompanyBoth = testsupport::OnBothBackends<DemoCompany>;
CV_BOTH_BACKENDS(DemoCompanyBoth);

TEST_P(DemoCompanyBoth, EveryGeneratorFromTheMenu)
{
    // One order each for three references, every order with two lines and a site address.
    for (const char* ref : {"ACME01", "HILLF01", "JONESR"})
        order({ref, "10/03/2026", "", {{"Skip hire 8yd", 180.0, 36.0}, {"Permit", 20.0, 0.0}}, "1 site road, northbridge"});
    invoicing::Install(core::Subsystems());
    int made = 0;
    // Covers all eight combinations of account type, per-order invoicing and dummy run, one menu
    // call each.
    for (bool credit : {true, false})
        for (bool perOrder : {false, true})
            for (bool dummy : {true, false}) {
                SCOPED_TRACE(QString("%1 %2 %3").arg(credit).arg(perOrder).arg(dummy).toStdString());
                // Orders are reset but Inv_Hdr is not, so header counts accumulate across the runs
                // in made.
                db().Execute("UPDATE So SET InvNo = 0");
                ui::ScriptedModals m;
                m.expectForm("frmGenInv2", [&](QDialog* d) {
                    auto* f = static_cast<invoicing::frmGenInv2*>(d);
                    f->txtFrom->setText("01/03/2026");
                    f->txtTo->setText("31/03/2026");
                    (credit ? f->optTrade : f->optHouse)->click();
                    f->chkInvPerTkt->setChecked(perOrder);
                    f->chkDummyR->setChecked(dummy);
                    click(f, "cmdRun");
                    click(f, "cmdExit");
                    return int(QDialog::Accepted);
                });
                core::Subsystems().FindCommand("mnuInvGenInv2")();
                EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
                // With one order per reference, per-order and per-account runs make the same
                // number: 2 for credit and 1 otherwise. The four real runs total 2 + 2 + 1 + 1 =
                // 6.
                if (!dummy)
                    made += credit ? 2 : 1;
                EXPECT_EQ(count("Inv_Hdr"), made);
            }
    const QString log = QString::fromLatin1(fileBytes());
    // The credit heading comes from all four credit runs. The non-trade heading is spelled "Non
    // Trade" by the per-account generator and "Non-Trade" by the per-order one, two runs each.
    EXPECT_EQ(log.count("Credit Accounts, From: 01/03/2026"), 4);
    EXPECT_EQ(log.count("Non Trade Accounts, From: 01/03/2026"), 2);
    EXPECT_EQ(log.count("Non-Trade Accounts, From: 01/03/2026"), 2);
    // The dummy banner is spelled two ways by different generators, and together they match the
    // four dummy runs.
    EXPECT_EQ(log.count("DUMMY RUN") + log.count("D U M M Y"), 4);
    // The house invoice is made out to the demonstration company's cash sales account.
    EXPECT_EQ(scalar("SELECT Address1 FROM Inv_Hdr WHERE ACRef = 'HOUSE'").toString(), "Cash Sales");
}

} // namespace
