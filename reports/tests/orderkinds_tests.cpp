// Orders the free-text form and the weighbridge entry save, on the reports that list the orders
// of a day: each where its day puts it, with its value and its payment.
#include "core/formhelpers.h"
#include "freetext/ftorder.h"
#include "refdata/vat.h"
#include "reports/daybook.h"
#include "reports/ordnp.h"
#include "reports/tests/fixture.h"
#include "weighbridge/wbentry.h"

using namespace reports;
using namespace reports::testing;

namespace {

class OrderKindsTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // One skip type, a cash HOUSE customer and an account customer ACME are set up. HOUSE is
        // made the default non-account reference, and the VAT table is loaded so that T1 can be
        // turned into an amount.
        exec("INSERT INTO Types (TypesNo, [Desc], Description) VALUES (1, '6yd', 'Six Yard Skip')");
        exec("INSERT INTO Customers (CuRef, BName, Account) VALUES ('HOUSE', 'Cash Sales', False)");
        exec("INSERT INTO Customers (CuRef, BName, Account) VALUES ('ACME', 'Acme Ltd', True)");
        core::gDefNonAcCuRef = QStringLiteral("HOUSE");
        refdata::LoadVATTable(db());
    }
};

using OrderKindsTestBoth = testsupport::OnBothBackends<OrderKindsTest>;
CV_BOTH_BACKENDS(OrderKindsTestBoth);

TEST_P(OrderKindsTestBoth, AFreeTextSaleAndAWeighbridgeEntryAreOnTheListsOfTheirDay)
{
    // A 72.00 cash sale (60.00 at T1), paid, on the house account the form opens with.
    freetext::FreeTextScreen s;
    s.txtBCustRef = QStringLiteral("HOUSE");
    s.txtBContactName = QStringLiteral("Walk-in");
    s.txtPDesc = QStringLiteral("Bags of sand");
    s.txtPNTot = QStringLiteral("60.00");
    s.cboVATCd = QStringLiteral("T1");
    // The totals are worked out before the sale is marked paid and saved, as the form does.
    freetext::CalcFreeTextTotals(db(), s);
    freetext::SetFreeTextPaid(s, true);
    freetext::FreeTextState st;
    // No dialog is expected, so any message the save raises fails none.ok().
    ui::ScriptedModals none;
    const int32_t sale = freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell).ticket;
    ASSERT_GT(sale, 0);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();

    // An unpaid weighbridge entry of 180.00 for an account customer, today too.
    weighbridge::WBEntry e;
    e.cboCuRef = QStringLiteral("ACME");
    e.cboSType = QStringLiteral("6yd");
    e.cboSW = QStringLiteral("170504");
    // The delivery date is set to today so the entry falls in today's range.
    e.txtSDelDt = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    e.txtSWasteWt = QStringLiteral("2,000");
    e.chkCharges = true;
    e.cboVATCd = QStringLiteral("T1");
    // 150.00 net and 30.00 VAT make the 180 in entryRow.
    e.txtNet = QStringLiteral("150.00");
    e.txtVAT = QStringLiteral("30.00");
    const int32_t entry = weighbridge::SaveWBEntry(*core::gDB, weighbridge::LoadedWBEntrySettings(), e);

    const QDate today = QDate::currentDate();
    // Rows are SoNo|BPcFind|SkipPr. Both orders show D, and their totals include VAT.
    const QString saleRow = QStringLiteral("%1|D|72").arg(sale), entryRow = QStringLiteral("%1|D|180").arg(entry);
    // The range is today to today, so only these two orders are found.
    BuildDayBookTable(place(), {today, today, "", "", true, true, true, true});
    EXPECT_EQ(rows("SELECT SoNo, BPcFind, SkipPr FROM DayBook WHERE Stn = 'ST1' ORDER BY SoNo"),
              QStringList({saleRow, entryRow}));
    struct Case {
        PaidChoice paid;
        QStringList rows;
    };
    // Paid picks the cash sale, Unpaid the weighbridge entry, and Both lists the two in ticket
    // order.
    const Case cases[] = {
        {PaidChoice::Paid, {saleRow}},
        {PaidChoice::Unpaid, {entryRow}},
        {PaidChoice::Both, {saleRow, entryRow}},
    };
    for (const Case& c : cases) {
        BuildOrdNPTable(place(), {today, today, c.paid, true, true, true});
        // Each run replaces ST1's rows, so every case sees only its own selection.
        EXPECT_EQ(rows("SELECT SoNo, BPcFind, SkipPr FROM OrdNP WHERE Stn = 'ST1' ORDER BY SoNo"), c.rows) << int(c.paid);
    }
}

} // namespace
