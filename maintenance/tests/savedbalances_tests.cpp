// The balances the order saves keep as they go equal what Re-calculate Balances works out from
// the stored orders: free-text orders and weighbridge entries, paid, unpaid and moved.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "db/db.h"
#include "freetext/ftorder.h"
#include "maintenance/rebuilds.h"
#include "refdata/vat.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "vb/vb.h"
#include "weighbridge/wbentry.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

class SavedBalancesTest : public testsupport::CompanyTest {
protected:
    // The base fixture is constructed with true.
    SavedBalancesTest() : CompanyTest(true) {}
    void SetUp() override
    {
        CompanyTest::SetUp();
        // The saves read these globals: the station, the message title and the house reference
        // used for cash sales. They also need the VAT table loaded before any total is worked out.
        gStationID = QStringLiteral("STN1");
        gAppTitle = QStringLiteral("Corvane");
        gDefNonAcCuRef = QStringLiteral("HOUSE");
        refdata::LoadVATTable(db());
        // The hook returns true without recording anything, so the report RecalcBalances opens
        // launches nothing.
        m_previous = sys::SetLaunchHook([](const sys::Launch&) { return true; });
    }
    void TearDown() override
    {
        sys::SetLaunchHook(m_previous);
        CompanyTest::TearDown();
    }
    std::vector<double> balances()
    {
        std::vector<double> out;
        auto rs = db().OpenRecordset("SELECT Bal FROM Customers ORDER BY CuRef");
        for (; !rs->Eof(); rs->MoveNext())
            out.push_back(vb::Round(rs->Fields()[0].toDouble(), 2));
        return out;
    }

private:
    sys::LaunchHook m_previous;
};

using SavedBalancesTestBoth = testsupport::OnBothBackends<SavedBalancesTest>;
CV_BOTH_BACKENDS(SavedBalancesTestBoth);

TEST_P(SavedBalancesTestBoth, TheSavesKeepTheBalancesReCalculateBalancesWorksOut)
{
    // A company whose balances are right to begin with.
    maintenance::RecalcBalances(db(), false);

    freetext::FreeTextScreen s;
    s.txtBCustRef = QStringLiteral("ACME01");
    // The customer's stored Upd value is put on the screen as it was read.
    s.txtBUpd = scalar("SELECT Upd FROM Customers WHERE CuRef = 'ACME01'").toString();
    s.txtPDesc = QStringLiteral("Sand");
    s.txtPNTot = QStringLiteral("60.00");
    s.cboVATCd = QStringLiteral("T1");
    freetext::CalcFreeTextTotals(db(), s);
    freetext::FreeTextState st;
    st.newCustomer = false;
    // No message is expected, so any message a save shows makes ok() false, which is checked after
    // the saves.
    ui::ScriptedModals none;
    freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), s, st, false, core::Tell);
    // A copy with the ticket cleared is saved as a second, new order under the house reference: a
    // cash sale left unpaid.
    freetext::FreeTextScreen cash = s;
    cash.txtBTicket.clear();
    cash.txtBCustRef = QStringLiteral("HOUSE");
    freetext::FreeTextState cashState;
    freetext::SaveFreeTextOrder(db(), freetext::LoadedFreeTextSettings(), cash, cashState, false, core::Tell); // a cash sale left unpaid

    weighbridge::WBEntry e;
    e.cboCuRef = QStringLiteral("ACME01");
    e.cboSType = QStringLiteral("2yd");
    e.cboSW = QStringLiteral("170504");
    e.txtSDelDt = QStringLiteral("05/03/2024");
    e.txtSWasteWt = QStringLiteral("2,700");
    e.chkCharges = true;
    e.cboVATCd = QStringLiteral("T1");
    e.txtNet = QStringLiteral("150.00");
    e.txtVAT = QStringLiteral("30.00");
    // The returned ticket number is kept on the entry, so the later save of e updates that entry
    // instead of adding one.
    e.txtBTicket = QString::number(weighbridge::SaveWBEntry(db(), weighbridge::LoadedWBEntrySettings(), e));
    // Clearing the ticket and the stored stamp makes this copy save as a new entry, this time
    // marked paid.
    weighbridge::WBEntry paid = e;
    paid.txtBTicket.clear();
    paid.storedStamp.clear();
    paid.chkPaid = true;
    weighbridge::SaveWBEntry(db(), weighbridge::LoadedWBEntrySettings(), paid);
    // Saving e again under JONESR moves the unpaid entry away from ACME01.
    e.cboCuRef = QStringLiteral("JONESR"); // moved to another customer
    weighbridge::SaveWBEntry(db(), weighbridge::LoadedWBEntrySettings(), e);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();

    const std::vector<double> kept = balances();
    // A non-empty list shows the company has customers, so the equality that follows compares real
    // balances.
    EXPECT_NE(kept, std::vector<double>{});
    maintenance::RecalcBalances(db(), false);
    EXPECT_EQ(balances(), kept);
    // JONESR's balance is expected to be 180.00, the moved entry's 150.00 net plus 30.00 VAT.
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'JONESR'").toDouble(), 180.0);
}

} // namespace
