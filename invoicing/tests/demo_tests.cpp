// On the demonstration company, the ticket invoicing and the recreate forms open from the menu and run.
#include "core/subsystems.h"
#include "inv_fixture.h"
#include "invoicing/frmGenTInv.h"
#include "invoicing/frmInvRebuild.h"
#include "invoicing/install.h"
#include "ui/scripted.h"
#include "testsupport/backends.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using testsupport::click;

namespace {

// The fixture passes true to the InvoicingTest constructor and adds a helper that reads the run
// logs.
class DemoInvoicing : public invtest::InvoicingTest {
protected:
    DemoInvoicing() : InvoicingTest(true) {}
    // The log is read as Latin-1. When the file cannot be opened the helper returns an empty
    // string, so a missing log fails the count and contains checks rather than throwing.
    QString logText(const QString& name)
    {
        QFile f(co->folder() + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

using DemoInvoicingBoth = testsupport::OnBothBackends<DemoInvoicing>;
CV_BOTH_BACKENDS(DemoInvoicingBoth);

TEST_P(DemoInvoicingBoth, TicketsAndRecreateFromTheMenu)
{
    invoicing::Install(core::Subsystems());
    // One inbound weighbridge ticket for ACME01 in March 2026: 120 charge plus 24 VAT. It is the
    // only thing the ticket run below can invoice.
    db().Execute("INSERT INTO Tipping ([Date], InOut, PType, PartnerRef, NetWeight, TChrg, DChrg, VATAmt, MatCode, MatDesc, RegNo) "
                 "VALUES ('10/03/2026', 'I', 'C', 'ACME01', 2.5, 120, 0, 24, '170107', 'Mixed rubble', 'NB12 ABC')");
    const long before = count("Inv_Hdr");
    // The dummy run goes first and must write nothing. The real run then adds exactly one header.
    // Both runs append a "Generated 1 Invoice" line to GenTipInv.Log, so that text is counted
    // twice.
    for (bool dummy : {true, false}) {
        ui::ScriptedModals m;
        m.expectForm("frmGenTInv", [&](QDialog* d) {
            auto* f = static_cast<invoicing::frmGenTInv*>(d);
            f->txtFrom->setText("01/03/2026");
            f->txtTo->setText("31/03/2026");
            f->optBoth->click();
            f->chkDummyR->setChecked(dummy);
            click(f, "cmdRun");
            click(f, "cmdExit");
            return int(QDialog::Accepted);
        });
        core::Subsystems().FindCommand("mnuInv_InvTip")();
        EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    }
    EXPECT_EQ(count("Inv_Hdr"), before + 1);
    EXPECT_EQ(count("Tipping", "PartnerRef = 'ACME01' AND InvNo > 0"), 1);
    EXPECT_EQ(logText("GenTipInv.Log").count("Generated 1 Invoice, Grand Total:"), 2);

    // The ticket invoice is not recreated from orders; an order invoice is, with today's prices.
    const int32_t tickets = int32_t(scalar("SELECT Max(InvoiceNumber) FROM Inv_Hdr").toLong());
    const int so = order({"ACME01", "12/03/2030", "", {{"Skip hire 8yd", 180.0, 36.0}}, "1 site road, northbridge"});
    const int32_t number = run(invoicing::GeneratorKind::AccountByCustomer, "01/03/2030", "31/03/2030", false, "ACME01").invoices.at(0);
    // The prices change after invoicing, so a recreated invoice must show 200 and 40 rather than
    // the invoiced 180 and 36.
    db().Execute("UPDATE SOItems SET Net = 200, VATAmt = 40 WHERE SoNo = ?", {vb::Variant(so)});
    ui::ScriptedModals m;
    m.expectForm("frmInvRebuild", [&](QDialog* d) {
        auto* f = static_cast<invoicing::frmInvRebuild*>(d);
        f->txtFrom->setText("01/03/2030");
        f->txtTo->setText("31/03/2030");
        for (int32_t n : {tickets, number}) {
            f->txtInvNo->setText(QString::number(n));
            // setText does not emit textEdited, so the test emits it to run whatever the form does
            // on a typed number. That must leave cmdRun enabled.
            emit f->txtInvNo->textEdited(f->txtInvNo->text());
            EXPECT_TRUE(f->cmdRun->isEnabled());
            if (n == tickets)
                m.expectMsg(QString("Invoice %1 holds weighbridge tickets and cannot be recreated from orders !").arg(n),
                            ui::vbOK, "Recreate an Invoice");
            click(f, "cmdRun");
        }
        click(f, "cmdExit");
        return int(QDialog::Accepted);
    });
    core::Subsystems().FindCommand("mnuInv_Rebuild")();
    EXPECT_TRUE(m.ok() && m.allConsumed()) << m.report().toStdString();
    // The ticket invoice keeps its one ticket and its one item.
    EXPECT_EQ(count("Tipping", "InvNo = ?", {vb::Variant(tickets)}), 1);
    EXPECT_EQ(count("Inv_Items", "InvoiceNumber = ?", {vb::Variant(tickets)}), 1);
    EXPECT_EQ(rows("SELECT SoNo, Amount, VAT FROM Inv_Items WHERE InvoiceNumber = ?", {vb::Variant(number)}),
              QStringList({QString("%1|200|40").arg(so)}));
    EXPECT_TRUE(logText("InvRebuild.Log").contains("Credit Accounts, From: 01/03/2030, To: 31/03/2030, Ref: ACME01"));
}

} // namespace
