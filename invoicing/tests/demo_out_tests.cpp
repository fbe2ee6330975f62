// On the demonstration company, after an invoice run: the invoice is exported, browsed with a
// ticket taken off it, and paid, each from its menu command.
#include "core/flatlist.h"
#include "core/subsystems.h"
#include "invoicing/frmExpInv.h"
#include "invoicing/frmInvBro.h"
#include "invoicing/frmInvPay.h"
#include "invoicing/frmPrnInv.h"
#include "invoicing/install.h"
#include "out_fixture.h"
#include "refdata/totals.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

using testsupport::click;

namespace {

// The fixture differs from OutputTest only in passing true to its constructor. CV_BOTH_BACKENDS
// instantiates each TEST_P below once for every backend that OnBothBackends supplies.
class DemoOutput : public invtest::OutputTest {
protected:
    DemoOutput() : OutputTest(true) {}
};

using DemoOutputBoth = testsupport::OnBothBackends<DemoOutput>;
CV_BOTH_BACKENDS(DemoOutputBoth);

TEST_P(DemoOutputBoth, AnInvoiceRunExportedBrowsedAndPaidFromTheMenu)
{
    // Install registers the invoicing menu commands in the shared Subsystems registry. The
    // HasCommand checks prove that all four commands called later by FindCommand are present.
    invoicing::Install(core::Subsystems());
    for (const char* name : {"mnuInv_PrnInv", "mnuInv_ExpInv", "mnuInvPayments", "mnuInv_BrowInv"})
        EXPECT_TRUE(core::Subsystems().HasCommand(name)) << name;
    // Both orders belong to ACME01 and fall within March 2030, so the run makes one invoice
    // holding both. at(0) throws if the run made none.
    const int a = order({"ACME01", "10/03/2030", "", {{"Skip hire 8yd", 180.0, 36.0}}, "1 Site Road, Northbridge"});
    const int b = order({"ACME01", "12/03/2030", "", {{"Skip hire 6yd", 150.0, 30.0}}, "2 Site Road, Northbridge"});
    const int32_t inv = run(invoicing::GeneratorKind::AccountByCustomer, "01/03/2030", "31/03/2030", false, "ACME01").invoices.at(0);
    const QString file = co->folder() + "sage.csv";

    // Each expectForm callback drives the modal form it is given, then returns the dialog result
    // the form's exec would have produced. Any expectMsg is answered with the button it names.
    ui::ScriptedModals m;
    m.expectForm("frmExpInv", [&](QDialog* d) {
        auto* f = static_cast<invoicing::frmExpInv*>(d);
        f->txtFilename->setText(file);
        // New only, so the run takes just the invoices not yet marked Exported, and then marks
        // them.
        f->optPrnNEW->click();
        click(f, "cmdRun");
        click(f, "cmdExit");
        return int(QDialog::Accepted);
    });
    core::Subsystems().FindCommand("mnuInv_ExpInv")();
    // One CRLF line for each order on the invoice.
    EXPECT_EQ(bytes(file).count("\r\n"), 2);
    EXPECT_TRUE(bytes(file).startsWith("SI,ACME01,"));
    EXPECT_EQ(marked("Exported"), QList<int>{inv});

    // Order b taken off the invoice; the invoice's total follows.
    m.expectForm("frmInvBro", [&](QDialog* d) {
        auto* f = static_cast<invoicing::frmInvBro*>(d);
        click(f, "cmdView");
        EXPECT_EQ(f->lvw->rowCount(), 2);
        // Row 1 is order b, the one the confirmation below names.
        f->lvw->setCurrentRow(1);
        click(f, "cmdRInv");
        click(f, "cmdExit");
        return int(QDialog::Rejected);
    });
    m.expectMsg(QString("OK to Remove Ticket %1 from Invoice %2 ?").arg(b).arg(inv), ui::vbOK);
    core::Subsystems().FindCommand("mnuInv_BrowInv")();
    // The totals read count;gross;net;VAT. With b's 150 + 30 gone, one item of 180 + 36 = 216 is
    // left, and b's InvNo is set back to 0.
    EXPECT_EQ(refdata::GetInvoiceTotals(db(), inv), "1;216.00;180.00;36.00");
    EXPECT_EQ(scalar("SELECT InvNo FROM So WHERE SoNo = ?", {b}).toInt(), 0);

    // Paid: order a shows paid, b (no longer on the invoice) does not.
    core::Subsystems().FindCommand("mnuInvPayments")();
    // The payments form is reached through Show and driven directly. The test deletes it when
    // done.
    invoicing::frmInvPay* pay = invoicing::frmInvPay::Show();
    pay->dtFrom->setDate(QDate(2020, 1, 1));
    pay->dtTo->setDate(QDate(2040, 1, 1));
    click(pay, "cmdList");
    ASSERT_EQ(pay->lvw->rowCount(), 1);
    EXPECT_EQ(pay->lvw->text(0, 5), "216.00");
    click(pay, "cmdAll");
    click(pay, "cmdMark");
    // Only a is paid, for the whole 216 with PmtStatus 25. b is untouched because it is no longer
    // on the invoice.
    EXPECT_EQ(rows("SELECT SoNo, Paid, PaidAmt, PmtStatus FROM So WHERE SoNo IN (?, ?) ORDER BY SoNo", {a, b}),
              (QStringList{QString("%1|True|216|25").arg(a), QString("%1|False|0|0").arg(b)}));
    EXPECT_EQ(marked("Paid AND Status = 25"), QList<int>{inv});
    delete pay;

    // Printing opens on the paid invoice, not yet printed.
    m.expectForm("frmPrnInv", [&](QDialog* d) {
        auto* f = static_cast<invoicing::frmPrnInv*>(d);
        EXPECT_EQ(f->lvw->rowCount(), 1);
        click(f, "cmdExit");
        return int(QDialog::Accepted);
    });
    core::Subsystems().FindCommand("mnuInv_PrnInv")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
}

} // namespace
