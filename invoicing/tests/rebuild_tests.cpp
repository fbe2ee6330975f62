// Recreating an invoice: its orders detached, its lines deleted and the house or account run made
// again onto its number; payments kept, all or nothing, and the runs that are refused.
#include "core/flatlist.h"
#include "core/savelock.h"
#include "core/subsystems.h"
#include "core/text.h"
#include "inv_fixture.h"
#include "invoicing/frmInvLUp.h"
#include "invoicing/frmInvRebuild.h"
#include "invoicing/install.h"
#include "invoicing/rebuild.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"
#include "testsupport/lookalikes.h"
#include "testsupport/user.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <map>

using namespace invtest;
using testsupport::click;
using invoicing::GeneratorKind;
using vb::Variant;

namespace {

class Rebuild : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", Variant("ACME-S"));
        customer("BETA", true, "Beta Ltd", "2 Road, Town", "NB2 2AA", Variant(""));
        customer("CASH", false, "Cash", "3 Lane, Town", "NB3 3BB", Variant(""));
        customer("HOUSE", false, "Cash Sales", "Yard, Newtown, Kent", "NB9 9ZZ", Variant(""));
        // ACME: two orders in March on invoice 1; BETA one on invoice 2; CASH two on the house invoice 3.
        NewOrder a1{"ACME", "10/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 30.0, 6.0}}, "5 high st"};
        a1.bName = "ACME LTD";
        a1.bAdr = "unit 3, mill lane, newtown, kent";
        a1.bPc = "NB1 1AA";
        acme1 = order(a1);
        NewOrder a2{"ACME", "01/03/2026", "20/03/2026", {{"Wait time", 10.0, Variant::null()}}, "6 low rd"};
        a2.bName = "ACME LTD";
        acme2 = order(a2);
        order({"BETA", "11/03/2026", "", {{"Skip hire", 90.0, 18.0}}});
        cash1 = order({"CASH", "12/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 10.0, 2.0}}, "7 mill rd"});
        cash2 = order({"CASH", "25/03/2026", "", {{"Skip hire", 80.0, 16.0}}, "8 mill rd"});
        run(GeneratorKind::AccountByCustomer, "01/03/2026", "31/03/2026");
        run(GeneratorKind::HouseForPeriod, "01/03/2026", "31/03/2026");
        // A March order of ACME typed after the run, and one of April.
        acme3 = order({"ACME", "30/03/2026", "", {{"Skip hire", 50.0, 10.0}}, "9 end st"});
        acme4 = order({"ACME", "02/04/2026", "", {{"Skip hire", 40.0, 8.0}}, "9 end st"});
    }

    invoicing::RunResult rebuild(int n, const QString& customer, const QString& from = "01/03/2026",
                                 const QString& to = "31/03/2026", bool dummy = false)
    {
        invoicing::RebuildParams p;
        p.number = n;
        p.from = from;
        p.to = to;
        p.invoiceDate = "31/03/2026";
        p.customer = customer;
        p.dummy = dummy;
        p.now = RunTime();
        p.loaded = {customer, "31/03/2026", "Loaded Name"};
        return invoicing::RebuildInvoice(invoicing::ProgramPlace(), p);
    }

    int acme1 = 0, acme2 = 0, acme3 = 0, acme4 = 0, cash1 = 0, cash2 = 0;
};

using RebuildBoth = testsupport::OnBothBackends<Rebuild>;
CV_BOTH_BACKENDS(RebuildBoth);

// The account invoice made again over part of March, with a payment on a line and the header's
// own columns set: the order outside the period leaves, the new one joins, the payment stays.
TEST_P(RebuildBoth, AccountInvoiceOverAPeriod)
{
    ASSERT_EQ(rows("SELECT SoNo FROM So WHERE InvNo = 1 ORDER BY SoNo"),
              QStringList({QString::number(acme1), QString::number(acme2)}));
    db().Execute("UPDATE Inv_Items SET AmtPaid = 5 WHERE InvoiceNumber = 1 AND SoNo = ?", {Variant(acme2)});
    db().Execute("UPDATE Inv_Items SET AmtPaid = Null WHERE InvoiceNumber = 1 AND SoNo = ?", {Variant(acme1)});
    db().Execute("UPDATE Inv_Hdr SET Printed = 1, Custom = 'kept' WHERE InvoiceNumber = 1");
    db().Execute("UPDATE So SET BName = 'ACME TRADING', BAdr = 'unit 3, mill lane, newtown, kent', BPc = 'NB1 1AB' "
                 "WHERE SoNo = ?",
                 {Variant(acme2)});

    const invoicing::RunResult r = rebuild(1, "ACME", "15/03/2026", "31/03/2026");
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.invoices, std::vector<int32_t>{1});
    EXPECT_EQ(rows("SELECT InvoiceNumber, InvoiceDate, Address1, Address2, Address3, Address4, Address5, PostCode, ACRef, "
                   "SageACRef, CompLink, Printed, Custom FROM Inv_Hdr WHERE InvoiceNumber = 1"),
              QStringList({"1|31/03/2026|ACME TRADING|Unit 3|Mill Lane|Newtown|Kent|NB1 1AB|ACME|ACME-S|1|True|kept"}));
    // acme2 (ordered 01/03, delivered 20/03) is in the period by its delivery date; its VAT was Null.
    EXPECT_EQ(rows("SELECT ItemNo, [Date], Skip, SoNo, Address, Amount, VAT, AmtPaid, Custom FROM Inv_Items "
                   "WHERE InvoiceNumber = 1 ORDER BY ItemNo"),
              QStringList({QString("1|20/03/2026|Wait time|%1|6 Low Rd|10|0|5|<null>").arg(acme2),
                           QString("2|30/03/2026|Skip hire|%1|9 End St|50|10|0|<null>").arg(acme3)}));
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate, OldInvNo, OldInvDate FROM So WHERE CuRef = 'ACME' ORDER BY SoNo"),
              QStringList({QString("%1|0||1|07/04/2026").arg(acme1), QString("%1|1|07/04/2026|1|07/04/2026").arg(acme2),
                           QString("%1|1|07/04/2026|0|<null>").arg(acme3), QString("%1|0|<null>|0|<null>").arg(acme4)}));
    EXPECT_EQ(count("Inv_Items", "InvoiceNumber = 2"), 1);
    EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "");

    const QStringList& log = r.log;
    ASSERT_GE(log.size(), 8);
    EXPECT_EQ(log[0], "");
    EXPECT_EQ(log[1], QString(60, '='));
    EXPECT_EQ(log[2], "Tue 07/04/2026 10:15:30 Inv: 1 31/03/2026 ACME: Loaded Name");
    EXPECT_EQ(log[3], "      Clearing Tickets Previously Associated with this Invoice.");
    EXPECT_EQ(log[4], "");
    EXPECT_EQ(log[5], QString("Removing Tickets: %1, %2").arg(acme1).arg(acme2));
    EXPECT_EQ(log[6], "");
    EXPECT_TRUE(log.contains("Credit Accounts, From: 15/03/2026, To: 31/03/2026, Ref: ACME, Inv Date: 31/03/2026"));
    EXPECT_TRUE(log.contains(core::PadLeft("ACME Invoice 1 31/03/2026 Total: 70.00", 74)));
    EXPECT_EQ(log.last(), core::PadLeft("Generated 1 Invoice, Grand Total: 70.00", 74));
}

// The house invoice made again: prices changed since are taken, account orders are not.
TEST_P(RebuildBoth, HouseInvoice)
{
    ASSERT_EQ(scalar("SELECT ACRef FROM Inv_Hdr WHERE InvoiceNumber = 3").toString(), "HOUSE");
    db().Execute("UPDATE SOItems SET Net = 90, VATAmt = 18 WHERE SoNo = ? AND ItemNo = 1", {Variant(cash2)});
    db().Execute("UPDATE Inv_Hdr SET Address1 = 'old' WHERE InvoiceNumber = 3");
    const invoicing::RunResult r = rebuild(3, "HOUSE");
    EXPECT_EQ(rows("SELECT Address1, Address2, Address3, Address4, PostCode, ACRef, SageACRef FROM Inv_Hdr WHERE InvoiceNumber = 3"),
              QStringList({"Cash Sales|Yard|Newtown|Kent|NB9 9ZZ|HOUSE|HOUSE"}));
    EXPECT_EQ(rows("SELECT ItemNo, Skip, SoNo, Address, Amount, VAT FROM Inv_Items WHERE InvoiceNumber = 3 ORDER BY ItemNo"),
              QStringList({QString("1|Skip hire|%1|7 Mill Rd|100|20").arg(cash1), QString("2||%1|Tonnage|10|2").arg(cash1),
                           QString("3|Skip hire|%1|8 Mill Rd|90|18").arg(cash2)}));
    EXPECT_EQ(count("So", "InvNo = 3"), 2);
    EXPECT_TRUE(r.log.contains("Non Trade Accounts, From: 01/03/2026, To: 31/03/2026, Ref: HOUSE, Inv Date: 31/03/2026, Invoice No: 3"));
    EXPECT_TRUE(r.log.contains(core::PadLeft("HOUSE: Invoice 3 31/03/2026 Total: 240.00", 67)));
}

// A dummy run writes nothing and tells what a real run would do, under the invoice's own number.
TEST_P(RebuildBoth, DummyRunWritesNothing)
{
    const QStringList before = snapshot();
    const invoicing::RunResult r = rebuild(1, "ACME", "01/03/2026", "31/03/2026", true);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(r.log[4], "Dummy Run: ");
    EXPECT_EQ(r.log[5], QString("Removing Tickets: %1, %2").arg(acme1).arg(acme2));
    EXPECT_EQ(r.log[6], "");
    EXPECT_EQ(r.log[8], "Tue 07/04/2026 10:15:30" + QString(20, ' ') + "**** D U M M Y   R U N ****");
    EXPECT_TRUE(r.log.contains(" ACME            1   1" + core::PadLeft(QString::number(acme1), 9) + " 10/03/2026 "
                               + core::PadRight("Skip hire", 20) + "      120.00 5 High St"));
}

// Runs that would lose something are refused before anything is written.
TEST_P(RebuildBoth, RefusedRuns)
{
    db().Execute("UPDATE Inv_Items SET AmtPaid = 50 WHERE InvoiceNumber = 1 AND SoNo = ?", {Variant(acme2)});
    const QStringList before = snapshot();
    struct Case {
        int number;
        const char* customer;
        const char* from;
        const char* to;
        QString message;
    };
    const Case cases[] = {
        {1, "ACME", "", "31/03/2026", "Enter the period to recreate the invoice from, From: and To: !"},
        {1, "ACME", "01/03/2026", " ", "Enter the period to recreate the invoice from, From: and To: !"},
        {1, "", "01/03/2026", "31/03/2026", "Enter the customer of the invoice !"},
        {1, "ACME", "31/02/2026", "31/03/2026", "31/02/2026 is not a date !"},
        {9, "ACME", "01/03/2026", "31/03/2026", "Invoice 9 is not on file !"},
        {0, "ACME", "01/03/2026", "31/03/2026", "Choose the invoice to recreate !"},
        // acme2 has a payment and is delivered on 20/03: outside this period it would leave the invoice.
        {1, "ACME", "01/03/2026", "15/03/2026",
         QString("Ticket %1 has a payment on invoice 1 and would no longer be on it: the invoice was not recreated !").arg(acme2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            rebuild(c.number, c.customer, c.from, c.to);
            ADD_FAILURE() << "not refused";
        } catch (const invoicing::RunRefused& e) {
            EXPECT_EQ(e.text(), c.message);
        }
        EXPECT_EQ(snapshot(), before);
    }
}

// A failure half-way through the run leaves the invoice as it was and the save lock free.
TEST_P(RebuildBoth, AFailureHalfWayLeavesTheInvoice)
{
    db().Execute("UPDATE Inv_Items SET AmtPaid = 20 WHERE InvoiceNumber = 3");
    const QStringList before = snapshot();
    for (const char* ref : {"ACME", "HOUSE"}) {
        SCOPED_TRACE(ref);
        invoicing::RebuildParams p;
        p.number = QString(ref) == "ACME" ? 1 : 3;
        p.from = "01/03/2026";
        p.to = "31/03/2026";
        p.customer = ref;
        p.now = RunTime();
        int seen = 0;
        invoicing::Progress progress;
        progress.notice = [&](const QString&) {
            if (++seen == 2)
                throw std::runtime_error("stopped");
        };
        EXPECT_ANY_THROW(invoicing::RebuildInvoice(invoicing::ProgramPlace(), p, progress));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(scalar("SELECT iD FROM LOCK").toString(), "");
    }
}

// ---- The forms, offscreen ------------------------------------------------------------------------

// The picker lists every invoice, newest first, and hands back the one selected.
TEST_P(RebuildBoth, InvoicePicker)
{
    db().Execute("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef, Address1, Address2) VALUES "
                 "(40125, '31/03/2026', 'ACME', 'ACME LTD', '1 HIGH ST')");
    db().Execute("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef, Address1, Address2) VALUES "
                 "(40000, Null, 'BETA', 'BETA LTD', Null)");
    {
        invoicing::frmInvLUp f;
        EXPECT_EQ(f.windowTitle(), "Invoices");
        ASSERT_EQ(f.lvw->rowCount(), 5);
        EXPECT_EQ(QStringList({f.lvw->text(0, 0), f.lvw->text(0, 1), f.lvw->text(0, 2), f.lvw->text(0, 3)}),
                  QStringList({"40125", "31/03/2026", "ACME", "Acme Ltd, 1 High St"}));
        // No stored date shows none.
        EXPECT_EQ(QStringList({f.lvw->text(1, 0), f.lvw->text(1, 1), f.lvw->text(1, 3)}), QStringList({"40000", "", "Beta Ltd, "}));
        EXPECT_EQ(f.lvw->text(4, 0), "1");
        // Select without a row leaves the picker open.
        f.show();
        click(&f, "cmdSelect");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.chosen(), 0);
    }
    struct Case {
        const char* what;
        int row; // -1: cancel
        int32_t chosen;
    };
    for (const Case& c : {Case{"select", 0, 40125}, Case{"cancel", -1, 0}, Case{"select third", 2, 3}}) {
        SCOPED_TRACE(c.what);
        ui::ScriptedModals m;
        m.expectForm("frmInvLUp", [&](QDialog* d) {
            auto* f = static_cast<invoicing::frmInvLUp*>(d);
            if (c.row < 0) {
                click(f, "cmdCancel");
                return int(QDialog::Rejected);
            }
            f->lvw->setCurrentRow(c.row);
            click(f, "cmdSelect");
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(invoicing::frmInvLUp::GetInvoice(), c.chosen);
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
}

// The number typed loads the invoice at each key; one not on file, or text naming none, disables
// Generate.
TEST_P(RebuildBoth, FormLoadsTheInvoiceTyped)
{
    invoicing::frmInvRebuild f;
    EXPECT_FALSE(f.cmdRun->isEnabled());
    EXPECT_EQ(f.cboRef->count(), 4);
    struct Case {
        const char* typed;
        bool found;
        const char* ref;
        const char* name;
    };
    const Case cases[] = {{"1", true, "ACME", "Acme Ltd"}, {"12", false, "", ""}, {"2x", false, "", ""},
                          {"", false, "", ""}, {"3", true, "HOUSE", "Cash Sales"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        f.txtInvNo->setText(c.typed);
        emit f.txtInvNo->textEdited(c.typed);
        EXPECT_EQ(f.cmdRun->isEnabled(), c.found);
        EXPECT_EQ(f.cboRef->currentText(), c.ref);
        EXPECT_EQ(f.txtCustName->text(), c.name);
        EXPECT_EQ(f.txtInvDt->text(), c.found ? "31/03/2026" : "");
    }
    // The picker's number is loaded too.
    ui::ScriptedModals m;
    m.expectForm("frmInvLUp", [](QDialog* d) {
        auto* p = static_cast<invoicing::frmInvLUp*>(d);
        p->lvw->setCurrentRow(1); // invoice 2
        click(p, "cmdSelect");
        return int(QDialog::Accepted);
    });
    click(&f, "cmdInvLU");
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_EQ(f.txtInvNo->text(), "2");
    EXPECT_EQ(f.cboRef->currentText(), "BETA");
}

// The number box names an invoice as a ticket box names a ticket: a whole number or nothing,
// "1,234" being 1234. Typed key by key, text that names no invoice loads nothing, empties the
// boxes and leaves Generate off as an empty box does, the notice line saying why; Generate
// (clicked or Alt+G) then rebuilds nothing. The leading number loaded: "7x", "7.4" and
// "7 OR 1=1" loaded invoice 7, "1e3" 1000 and "1,234" 1, and Generate rebuilt it.
TEST_P(RebuildBoth, TheNumberBoxNamesAnInvoiceByAWholeNumberOnly)
{
    for (const auto& [number, ref] : {std::pair{7, "BETA"}, {1000, "ACME"}, {1234, "BETA"}})
        db().Execute("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef) VALUES (?, '15/03/2026', ?)",
                     {Variant(number), Variant(ref)});
    const QString notice = "Invoice Number must be a whole number !";
    invoicing::frmInvRebuild f;
    testsupport::showActive(&f);
    f.txtFrom->setText("01/03/2026");
    f.txtTo->setText("31/03/2026");
    const QStringList before = snapshot();
    const QString log = f.txtLog->toPlainText();

    // What a key leaves on screen: the invoice loaded (0 for none) and whether the notice shows.
    const std::map<int, std::pair<QString, QString>> customers = {
        {0, {"", ""}}, {1, {"ACME", "Acme Ltd"}}, {2, {"BETA", "Beta Ltd"}}, {7, {"BETA", "Beta Ltd"}}, {1234, {"BETA", "Beta Ltd"}}};
    const auto shows = [&](int invoice, bool told) {
        EXPECT_EQ(f.cmdRun->isEnabled(), invoice != 0);
        EXPECT_EQ(f.cboRef->currentText(), customers.at(invoice).first);
        EXPECT_EQ(f.txtCustName->text(), customers.at(invoice).second);
        EXPECT_EQ(f.txtInvDt->text().isEmpty(), invoice == 0);
        EXPECT_EQ(f.txtDisp->text(), told ? notice : "");
    };
    {
        SCOPED_TRACE("1,234 key by key");
        testsupport::retype(f.txtInvNo, "1");
        shows(1, false);
        for (const char* key : {",", "2", "3"}) {
            SCOPED_TRACE(key);
            testsupport::typeKeys(key);
            shows(0, true);
        }
        testsupport::typeKeys("4");
        shows(1234, false);
    }

    struct Case {
        QString typed;
        int invoice; // loaded; 0 for none
    };
    std::vector<Case> cases = {{"1,234", 1234}, {" 2 ", 2}, {"7", 7},   {"7 OR 1=1", 0}, {"7x", 0},
                               {"7.4", 0},      {"1e3", 0}, {"1,2", 0}, {"1,23", 0},     {"-2", 0},
                               {"+2", 0},       {"&H7", 0}, {"7;", 0},  {"0", 0}};
    for (const auto& l : testsupport::LookAlikes())
        cases.push_back({l.make("7"), 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        testsupport::retype(f.txtInvNo, c.typed);
        EXPECT_EQ(f.txtInvNo->text(), c.typed);
        shows(c.invoice, c.invoice == 0);
        if (c.invoice != 0)
            continue;
        // Generate rebuilds nothing, and no box comes.
        ui::ScriptedModals m;
        testsupport::clickOn(f.cmdRun);
        testsupport::pressKey(Qt::Key_G, Qt::AltModifier);
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(f.txtLog->toPlainText(), log);
    }
    // An emptied box is no mistake: nothing loaded, nothing told.
    testsupport::retype(f.txtInvNo, "");
    shows(0, false);
}

// Generate refuses an empty period and a date that is none, then runs; Close writes the log.
TEST_P(RebuildBoth, FormRunsAndKeepsItsLog)
{
    const QString logFile = co->folder() + "InvRebuild.Log";
    const QStringList before = snapshot();
    invoicing::frmInvRebuild f;
    EXPECT_EQ(f.logPath(), logFile);
    f.txtInvNo->setText("1");
    emit f.txtInvNo->textEdited("1");
    {
        ui::ScriptedModals m;
        m.expectMsg("Enter the period to recreate the invoice from, From: and To: !", ui::vbOK, "Recreate an Invoice");
        click(&f, "cmdRun");
        f.txtFrom->setText("32/03/2026");
        f.txtTo->setText("31/03/2026");
        m.expectMsg("From: 32/03/2026 is not a date !", ui::vbOK, "Recreate an Invoice");
        click(&f, "cmdRun");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    f.txtFrom->setText("01/03/2026");
    f.chkDummyR->setChecked(true);
    click(&f, "cmdRun");
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(f.txtLog->toPlainText().contains("**** D U M M Y   R U N ****"));
    f.chkDummyR->setChecked(false);
    // While it runs Generate is off and the close box does nothing.
    int notices = 0;
    const auto watch = QObject::connect(f.txtDisp, &QLineEdit::textChanged, [&] {
        ++notices;
        EXPECT_FALSE(f.cmdRun->isEnabled());
        QCloseEvent e;
        QCoreApplication::sendEvent(&f, &e);
        EXPECT_FALSE(e.isAccepted());
    });
    click(&f, "cmdRun");
    QObject::disconnect(watch);
    EXPECT_GT(notices, 0);
    EXPECT_TRUE(f.cmdRun->isEnabled());
    EXPECT_EQ(count("So", "InvNo = 1"), 3); // acme3 joined
    EXPECT_TRUE(f.txtDisp->text().contains("ACME, 1"));
    click(&f, "cmdExit");
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(file.readAll()).contains(QString("Removing Tickets: %1, %2").arg(acme1).arg(acme2)));
}

// Re-build Invoice on the Invoices menu opens the form modally.
TEST_P(RebuildBoth, MenuItemOpensTheForm)
{
    invoicing::Install(core::Subsystems());
    ui::ScriptedModals m;
    m.expectForm("frmInvRebuild", [](QDialog* d) {
        EXPECT_TRUE(d->windowTitle().endsWith("Recreate an  Invoices"));
        click(d, "cmdExit");
        return int(QDialog::Accepted);
    });
    core::Subsystems().FindCommand("mnuInv_Rebuild")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_FALSE(QFile::exists(co->folder() + "InvRebuild.Log"));
}

} // namespace
