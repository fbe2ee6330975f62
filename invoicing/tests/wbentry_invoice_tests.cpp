// A weighbridge entry priced on its screen and then invoiced: whichever of the net and the waste
// (whose VAT code it brings) is entered first, the stored tipping line and its invoice carry the
// VAT of the line's net at its code's rate.
#include "core/settings.h"
#include "inv_fixture.h"
#include "refdata/totals.h"
#include "refdata/vat.h"
#include "testsupport/backends.h"
#include "ui/scripted.h"
#include "weighbridge/frmWBEntry.h"
#include "weighbridge/waste.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

using testsupport::leave;

// Fixture for pricing a weighbridge entry on its form: it loads the VAT table and sets the station
// options for charges and automatic calculation before any form is made.
class WBEntryInvoiceTest : public invtest::InvoicingTest {
protected:
    WBEntryInvoiceTest() : InvoicingTest(true) {}
    // WBE_Charges is set to "1" and WBE_AutoCalc to "0" here, ahead of the form's construction;
    // the test checks chkCharges is ticked right after the form is created.
    void SetUp() override
    {
        InvoicingTest::SetUp();
        core::gAppTitle = QStringLiteral("Corvane");
        refdata::LoadVATTable(db());
        // Each test starts with an empty waste item list, so the waste code entered on the form is
        // the only one there.
        weighbridge::gWasteItems = {};
        core::gWSellA = 50;
        core::gWSellMnW = 0;
        core::gWSellRD = 0;
        core::gWSellRU = 0;
        core::gWDCNet = 0;
        core::gWDCVATCd = QStringLiteral("T1");
        core::gWVATCd = QStringLiteral("T1");
        core::SetOpt(core::gStationID, QStringLiteral("WBE_Charges"), QStringLiteral("1"));
        core::SetOpt(core::gStationID, QStringLiteral("WBE_AutoCalc"), QStringLiteral("0"));
    }
    // The waste list is cleared again so items added during a test do not carry into later tests.
    void TearDown() override
    {
        weighbridge::gWasteItems = {};
        InvoicingTest::TearDown();
    }
};

using WBEntryInvoiceTestBoth = testsupport::OnBothBackends<WBEntryInvoiceTest>;
// Runs each test of this fixture once on each backend.
CV_BOTH_BACKENDS(WBEntryInvoiceTestBoth);

TEST_P(WBEntryInvoiceTestBoth, TheTippingLineIsStoredAndInvoicedWithItsVATWhicheverIsEnteredFirst)
{
    struct Case {
        const char* name;
        bool netFirst;
    };
    // Both orders of entry must end in the same stored line and invoice.
    const Case cases[] = {{"the net, then the waste", true}, {"the waste, then the net", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each case; the QPointer gives the raw pointer back through data() for
        // the delete after the save.
        QPointer<weighbridge::frmWBEntry> f = new weighbridge::frmWBEntry;
        ASSERT_TRUE(f->chkCharges->isChecked());
        f->cboCuRef->setEditText(QStringLiteral("ACME01"));
        // Each field is left after it is filled, so its exit handling runs as if the user had
        // tabbed out.
        leave(f->cboCuRef);
        f->cboSType->setEditText(QStringLiteral("2yd"));
        f->txtSDelDt->setText(QStringLiteral("01/04/2026"));
        f->txtSTareWeight->setText(QStringLiteral("1000"));
        leave(f->txtSTareWeight);
        f->txtSLadenWeight->setText(QStringLiteral("3000"));
        leave(f->txtSLadenWeight);
        auto net = [&] {
            f->txtNet->setText(QStringLiteral("95"));
            leave(f->txtNet);
        };
        auto waste = [&] {
            f->cboSW_0->setEditText(QStringLiteral("170504"));
            leave(f->cboSW_0);
        };
        // With the net first there is no VAT code yet, so no VAT can be shown until the waste
        // brings its code.
        if (c.netFirst) {
            net();
            EXPECT_EQ(f->txtVAT->text(), ""); // no code yet
            waste();
        } else {
            waste();
            net();
        }
        // Net 95 at T1's stored rate of 20 gives 19.00 VAT and a grand total of 95 + 19 = 114.00.
        EXPECT_EQ(f->cboVATCd->currentText(), "T1");
        EXPECT_EQ(f->txtVAT->text(), "19.00");
        EXPECT_EQ(f->txtGT->text(), "114.00");

        // No modal answers are scripted; the check on ok() confirms the save needed none, and
        // report() explains otherwise.
        ui::ScriptedModals none;
        testsupport::click(f, "cmdSave");
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(f->lblErr->text(), "Saved!");
        // The ticket number is the SoNo under which the tipping line is stored.
        const int ticket = f->txtBTicket->text().toInt();
        ASSERT_GT(ticket, 0);
        EXPECT_EQ(rows("SELECT Net, VATCd, VATRate, VATAmt FROM SOItems WHERE SoNo = ?", {vb::Variant(ticket)}),
                  QStringList{"95|T1|20|19"});
        // The form is deleted before the invoice run.
        delete f.data();

        // One account run for the customer over a range that covers the entry's date, without
        // excluding paid orders.
        const invoicing::RunResult r =
            run(invoicing::GeneratorKind::AccountByCustomer, "01/04/2026", "07/04/2026", false, "ACME01");
        ASSERT_EQ(r.invoices.size(), 1u);
        EXPECT_EQ(rows("SELECT Amount, VAT FROM Inv_Items WHERE SoNo = ?", {vb::Variant(ticket)}), QStringList{"95|19"});
        // The single invoice's totals carry the same 114.00, 95.00 and 19.00 as the form.
        EXPECT_EQ(refdata::GetInvoiceTotals(db(), r.invoices[0]), "1;114.00;95.00;19.00");
    }
}

} // namespace
