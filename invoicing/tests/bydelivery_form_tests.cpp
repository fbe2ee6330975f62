// The two forms by delivery address, offscreen: Invoice Account Tickets (its settings, the run
// log it shares with Generate Invoices, a run) and Invoice by Del. Addr. (its setting, the list,
// ticking, the refusal of orders already invoiced, re-invoicing, the log shown in place of the
// list), each also opened from its menu item.
#include "core/settings.h"
#include "core/subsystems.h"
#include "inv_fixture.h"
#include "invoicing/frmGenInv2.h"
#include "invoicing/frmGenInv3.h"
#include "invoicing/frmGenInv4.h"
#include "invoicing/install.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace invtest;
using testsupport::click;
using vb::Variant;

namespace {

// Today's date in the dd/MM/yyyy form the date boxes use.
QString Today() { return QDate::currentDate().toString("dd/MM/yyyy"); }

// Returns the first-column text (the order number) of every ticked row, in list order.
QStringList ticked(invoicing::frmGenInv4& f)
{
    QStringList out;
    for (int i = 0; i < f.lvwTickets->topLevelItemCount(); ++i)
        if (f.lvwTickets->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << f.lvwTickets->topLevelItem(i)->text(0);
    return out;
}

// Lists March's orders, the month every order in these tests falls in.
void list(invoicing::frmGenInv4& f)
{
    f.txtFrom->setText("01/03/2026");
    f.txtTo->setText("31/03/2026");
    click(&f, "cmdLoadTkts");
}

class DeliveryForms : public InvoicingTest {
protected:
    void SetUp() override
    {
        InvoicingTest::SetUp();
        // ACME is the only customer given a Variant("ACME-S") as its last value; BETA and CASH get
        // an empty one.
        customer("ACME", true, "Acme Ltd", "1 Road, Town", "NB1 1AA", Variant("ACME-S"));
        customer("BETA", true, "Beta Ltd", "2 Road, Town", "NB2 2AA", Variant(""));
        customer("CASH", false, "Cash", "3 Lane, Town", "NB3 3BB", Variant(""));
        // 1 and 2 ACME at one site, 3 ACME elsewhere, 4 BETA, 5 CASH.
        const char* sites[][3] = {{"ACME", "AB1 2CD", "1 mill lane"}, {"ACME", "AB1 2CD", "1 mill lane"}, {"ACME", "ZZ9 9ZZ", "far end"},
                                  {"BETA", "NB2 2AA", "yard"}, {"CASH", "NB3 3BB", "lane"}};
        for (const auto& s : sites) {
            // The fifth value is the delivery address; the postcode is written to DPc afterwards.
            // Each order comes to 156 with VAT.
            const int soNo = order({s[0], "10/03/2026", "", {{"Skip hire", 100.0, 20.0}, {"Tonnage", 30.0, 6.0}}, s[2]});
            db().Execute("UPDATE So SET DPc = ? WHERE SoNo = ?", {QString(s[1]), Variant(soNo)});
        }
    }

    // The run log both Invoice Account Tickets and Generate Invoices read and append to, in the
    // company folder.
    QString logFile() { return co->folder() + "GenInv.Log"; }
    QString fileText()
    {
        QFile f(logFile());
        // An empty string when the file cannot be opened; it is read as Latin-1.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

// ---- Invoice Account Tickets ---------------------------------------------------------------------

using DeliveryFormsBoth = testsupport::OnBothBackends<DeliveryForms>;
CV_BOTH_BACKENDS(DeliveryFormsBoth);

TEST_P(DeliveryFormsBoth, AccountTicketsKeepItsPeriodAndSharesTheLog)
{
    // The dummy-run option is set on, so the form's Dummy box opens ticked.
    core::SetOpt("#Global", "GenInv2DummyRun", "1");
    vb::WriteTextFile(logFile(), "An earlier run\n");
    {
        // A new company holds no period: the boxes are empty and Generate does nothing.
        invoicing::frmGenInv3 f;
        EXPECT_EQ(f.windowTitle(), "Corvane: Invoice Account Tickets");
        EXPECT_EQ(f.txtFrom->text(), "");
        EXPECT_EQ(f.txtTo->text(), "");
        EXPECT_EQ(f.txtInvDt->text(), Today());
        EXPECT_TRUE(f.chkDummyR->isChecked());
        EXPECT_TRUE(f.chkExclPaid->isChecked());
        EXPECT_EQ(f.cboRef->count(), 2); // account customers only
        EXPECT_EQ(f.txtLog->toPlainText(), "An earlier run\n");
        // With From and To both empty, Generate neither runs nor adds to the log.
        click(&f, "cmdRun");
        EXPECT_EQ(f.txtLog->toPlainText(), "An earlier run\n");
        f.txtFrom->setText("01/03/2026");
        f.txtTo->setText("31/03/2026");
        f.chkDummyR->setChecked(false);
        // Closing without a run still stores the period typed; the unticked Dummy box is not
        // stored.
        click(&f, "cmdExit");
    }
    // Without a run Close keeps the period and leaves the file; the dummy choice is not its own.
    EXPECT_EQ(core::GetOpt("#Global", "InvAccTikFrom"), "01/03/2026");
    EXPECT_EQ(core::GetOpt("#Global", "InvAccTikTo"), "31/03/2026");
    EXPECT_EQ(core::GetOpt("#Global", "GenInv2DummyRun"), "1");
    // The file still holds only the earlier run, now read back with a CRLF line ending.
    EXPECT_EQ(fileText(), "An earlier run\r\n");
    {
        invoicing::frmGenInv3 f;
        EXPECT_EQ(f.txtFrom->text(), "01/03/2026");
        f.chkDummyR->setChecked(false);
        f.txtInvDt->setText("31/03/2026");
        click(&f, "cmdRun");
        // One invoice each for the two account customers; CASH is not an account customer and gets
        // none.
        EXPECT_EQ(count("Inv_Hdr"), 2);
        EXPECT_EQ(f.txtDisp->text(), " 3.  BETA, 2");
        click(&f, "cmdExit");
    }
    // Invoice 1 is ACME's: its three orders with two lines each make 6 lines.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Inv_Items WHERE InvoiceNumber = 1").toLong(), 6);
    const QString text = fileText();
    // The new run is appended after the earlier text, a blank line and a separator of 111 '='
    // signs.
    EXPECT_TRUE(text.startsWith("An earlier run\r\n\r\n" + QString(111, '=') + "\r\n"));
    EXPECT_TRUE(text.contains("Credit Accounts, From: 01/03/2026, To: 31/03/2026, Inv Date: 31/03/2026"));
    // Generate Invoices opens the same file.
    invoicing::frmGenInv2 g;
    // Generate Invoices shows the same file, with its CRLF endings shown as plain newlines.
    EXPECT_EQ(g.txtLog->toPlainText(), QString(text).replace("\r\n", "\n"));
    // A date that is not one is refused.
    invoicing::frmGenInv3 f;
    // 30 February does not exist, so the run is refused with a message before anything is done.
    f.txtInvDt->setText("30/02/2026");
    ui::ScriptedModals m;
    m.expectMsg("Inv Date: 30/02/2026 is not a date !", ui::vbOK, "Generate Invoices");
    click(&f, "cmdRun");
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
}

// ---- Invoice by Del. Addr. ---------------------------------------------------------------------------

TEST_P(DeliveryFormsBoth, ByDeliveryAddressOpensWithItsSetting)
{
    {
        invoicing::frmGenInv4 f;
        const QDate today = QDate::currentDate();
        EXPECT_EQ(f.windowTitle(), "Invoice by Del. Addr.");
        // With no saved setting the period is the current month, from its first day to its last.
        EXPECT_EQ(f.txtFrom->text(), QDate(today.year(), today.month(), 1).toString("dd/MM/yyyy"));
        EXPECT_EQ(f.txtTo->text(), QDate(today.year(), today.month(), today.daysInMonth()).toString("dd/MM/yyyy"));
        EXPECT_EQ(f.txtInvDt->text(), Today());
        EXPECT_TRUE(f.chkDummyR->isChecked());
        // Run, All, Swap and None stay disabled until orders have been listed.
        for (QWidget* w : std::initializer_list<QWidget*>{f.cmdRun, f.cmdSelAll, f.cmdSwap, f.cmdNone})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(f.txtLog->isHidden());
        f.cboRef->setEditText("ACME");
        f.chkExclPaid->setChecked(true);
        list(f);
        click(&f, "cmdExit");
    }
    // Listing and closing store the setting as From;To;customer;Exclude paid;Ignore zero, with Y
    // for ticked and N for unticked.
    EXPECT_EQ(core::GetOpt("#Global", "GInvParams"), "01/03/2026;31/03/2026;ACME;Y;N;");
    invoicing::frmGenInv4 f;
    EXPECT_EQ(f.txtFrom->text(), "01/03/2026");
    EXPECT_EQ(f.txtTo->text(), "31/03/2026");
    EXPECT_EQ(f.cboRef->currentText(), "ACME");
    // ACME sits at index 0 of the customer box, placed there from the box's history.
    EXPECT_EQ(f.cboRef->findText("ACME"), 0); // from the box's history
    EXPECT_TRUE(f.chkExclPaid->isChecked());
    EXPECT_FALSE(f.chkIgnZero->isChecked());
    // A period that is not one is refused when listing.
    f.txtTo->setText("");
    ui::ScriptedModals m;
    m.expectMsg("Enter the period to list, From: and To: !", ui::vbOK);
    // Listing with an empty To is refused by a message and lists nothing.
    click(&f, "cmdLoadTkts");
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_EQ(f.lvwTickets->topLevelItemCount(), 0);
}

TEST_P(DeliveryFormsBoth, ByDeliveryAddressTicksInvoicesAndReinvoices)
{
    // Order 3 is put on invoice 9 by hand, with a header and one line, so it lists as already
    // invoiced.
    db().Execute("UPDATE So SET InvNo = 9 WHERE SoNo = 3");
    db().Execute("INSERT INTO Inv_Hdr (InvoiceNumber, InvoiceDate, ACRef) VALUES (9, '01/03/2026', 'ACME')");
    db().Execute("INSERT INTO Inv_Items (InvoiceNumber, ItemNo, SoNo, Amount, VAT) VALUES (9, 1, 3, 130, 26)");
    invoicing::frmGenInv4 f;
    list(f);
    // Four rows: ACME's three orders and BETA's; the cash customer's order is left out.
    ASSERT_EQ(f.lvwTickets->topLevelItemCount(), 4); // not the cash customer's
    const QTreeWidgetItem* first = f.lvwTickets->topLevelItem(0);
    // Columns are number, date, customer, postcode, address, an empty column and the total, here
    // 100 + 20 + 30 + 6 = £156.00.
    EXPECT_EQ(QStringList({first->text(0), first->text(1), first->text(2), first->text(3), first->text(4), first->text(5),
                           first->text(6)}),
              QStringList({"1", "10/03/2026", "ACME", "AB1 2CD", "1 mill lane", "", "£156.00"}));
    EXPECT_EQ(first->data(0, Qt::UserRole).toString(), "1T");
    // Order 3, the one on invoice 9, shows an icon; order 1, not invoiced, shows none.
    EXPECT_TRUE(f.row(3)->icon(0).isNull() == false);
    EXPECT_TRUE(f.row(1)->icon(0).isNull());

    // All and Swap pass over the invoiced row unless Reinvoice is ticked; None unticks all.
    click(&f, "cmdSelAll");
    EXPECT_EQ(ticked(f), QStringList({"1", "2", "4"}));
    EXPECT_TRUE(f.cmdRun->isEnabled());
    click(&f, "cmdNone");
    EXPECT_TRUE(ticked(f).isEmpty());
    EXPECT_FALSE(f.cmdRun->isEnabled());
    click(&f, "cmdSwap");
    EXPECT_EQ(ticked(f), QStringList({"1", "2", "4"}));
    f.chkReInv->setChecked(true);
    // With Reinvoice ticked, Swap inverts the ticks on every row, so {1, 2, 4} becomes {3}.
    click(&f, "cmdSwap");
    EXPECT_EQ(ticked(f), QStringList({"3"}));
    f.chkReInv->setChecked(false);

    // Ticked by hand without Reinvoice: refused, nothing written.
    f.row(1)->setCheckState(0, Qt::Checked);
    const QStringList before = snapshot();
    {
        ui::ScriptedModals m;
        m.expectMsg(invoicing::kAlreadyInvoiced, ui::vbOK);
        click(&f, "cmdRun");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(f.txtLog->isHidden());

    // A real run of 1 and 3 with Reinvoice: one invoice for the site, 3 off invoice 9 onto its own.
    f.chkReInv->setChecked(true);
    f.chkDummyR->setChecked(false);
    f.txtInvDt->setText("31/03/2026");
    click(&f, "cmdRun");
    EXPECT_FALSE(f.txtLog->isHidden());
    // After a real run the Reinvoice box is unticked again.
    EXPECT_FALSE(f.chkReInv->isChecked());
    // Order 1 takes invoice 10, the next after 9; order 3 moves to 11 and keeps 9 as its old
    // number.
    EXPECT_EQ(rows("SELECT SoNo, InvNo, InvDate, OldInvNo FROM So WHERE SoNo IN (1, 3) ORDER BY SoNo"),
              QStringList({"1|10|31/03/2026|0", "3|11|31/03/2026|9"}));
    // Invoice 9's line stays under -9, and each new invoice holds its order's two lines.
    EXPECT_EQ(rows("SELECT InvoiceNumber, SoNo FROM Inv_Items ORDER BY InvoiceNumber, ItemNo"),
              QStringList({"-9|3", "10|1", "10|1", "11|3", "11|3"}));
    EXPECT_TRUE(f.txtLog->toPlainText().startsWith(QString(70, '=') + "\n"));
    // The word Paramters is matched exactly as the log writes it.
    EXPECT_TRUE(f.txtLog->toPlainText().contains("Paramters, From: 01/03/2026 to 31/03/2026 | Customer: \n"));
    // The list is as it was; Generate again is refused, whatever the icons say.
    EXPECT_EQ(ticked(f), QStringList({"1", "3"}));
    const QStringList after = snapshot();
    f.chkReInv->setChecked(false);
    // Leaving only order 1 ticked, which is now on invoice 10, so the run is refused as already
    // invoiced.
    f.row(3)->setCheckState(0, Qt::Unchecked);
    {
        ui::ScriptedModals m;
        m.expectMsg(invoicing::kAlreadyInvoiced, ui::vbOK);
        click(&f, "cmdRun");
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(snapshot(), after);
    EXPECT_TRUE(f.cmdRun->isEnabled()); // the refused run gives Generate back to the ticks
    click(&f, "cmdHideLog");
    EXPECT_TRUE(f.txtLog->isHidden());
}

// Both menu items open their forms modally; on the demonstration company each runs.
class DemoDelivery : public InvoicingTest {
protected:
    // Passing true builds the demonstration company, whose customers ACME01, HILLF01 and JONESR
    // the test orders use.
    DemoDelivery() : InvoicingTest(true) {}
};

using DemoDeliveryBoth = testsupport::OnBothBackends<DemoDelivery>;
CV_BOTH_BACKENDS(DemoDeliveryBoth);

TEST_P(DemoDeliveryBoth, MenuItemsOpenTheForms)
{
    for (const char* ref : {"ACME01", "HILLF01", "JONESR"})
        order({ref, "10/03/2026", "", {{"Skip hire 8yd", 180.0, 36.0}, {"Permit", 20.0, 0.0}}, "1 site road, northbridge"});
    // Installs the invoicing menu commands, so FindCommand can reach them by name.
    invoicing::Install(core::Subsystems());
    const long before = count("Inv_Hdr");
    ui::ScriptedModals m;
    // Scripted in place of the modal form: a real March run, then Close.
    m.expectForm("frmGenInv3", [](QDialog* d) {
        auto* f = static_cast<invoicing::frmGenInv3*>(d);
        f->txtFrom->setText("01/03/2026");
        f->txtTo->setText("31/03/2026");
        f->chkDummyR->setChecked(false);
        click(f, "cmdRun");
        click(f, "cmdExit");
        return int(QDialog::Accepted);
    });
    core::Subsystems().FindCommand("mnuInv_GenInv3")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    const long accounts = count("Inv_Hdr") - before;
    EXPECT_GT(accounts, 0);
    EXPECT_TRUE(QFile::exists(co->folder() + "GenInv.Log"));

    // Each order is made uninvoiced and active again, so the by-delivery form has orders to list.
    db().Execute("UPDATE So SET InvNo = 0, Active = 1");
    m.expectForm("frmGenInv4", [](QDialog* d) {
        auto* f = static_cast<invoicing::frmGenInv4*>(d);
        list(*f);
        EXPECT_GT(f->lvwTickets->topLevelItemCount(), 0);
        // Reinvoice is ticked before All, so All ticks every listed row, invoiced or not.
        f->chkReInv->setChecked(true);
        click(f, "cmdSelAll");
        f->chkDummyR->setChecked(false);
        click(f, "cmdRun");
        EXPECT_FALSE(f->txtLog->isHidden());
        click(f, "cmdExit");
        return int(QDialog::Accepted);
    });
    core::Subsystems().FindCommand("mnuInvoicingNew")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    EXPECT_GT(count("Inv_Hdr"), before + accounts);
    // Every invoice this second run made carries Status 5.
    EXPECT_EQ(count("Inv_Hdr", "Status = 5"), count("Inv_Hdr") - before - accounts);
}

} // namespace
