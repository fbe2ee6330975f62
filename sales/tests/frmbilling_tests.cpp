// The Sales Order Entry form driven offscreen on a fresh company: how it opens, what its set-up
// reads, the notices, the screen binding and the tabs as they are drawn.
#include "sales/frmBilling.h"

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "testsupport/company_test.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace core;
using namespace sales;

namespace {

class BillingFormTest : public testsupport::CompanyTest {
protected:
    BillingFormTest() : CompanyTest(true) {}
    void SetUp() override
    {
        CompanyTest::SetUp();
        gOrderStatusList = QString::fromLatin1(kOrderStatusList);
        gPaymentStatusList = QString::fromLatin1(kPaymentStatusList);
    }
};

TEST_F(BillingFormTest, ScreenRoundTripsThroughTheBindingTable)
{
    frmBilling f;
    OrderScreen s = f.ReadScreen();
    s.txtBTicket = QStringLiteral("12");
    s.txtBCustRef = QStringLiteral("SMITH1");
    s.txtBAtoZ = QStringLiteral("12 C4");
    s.chkBIsDelAdr = true;
    s.cboStatus = 2;
    s.cboPmtStatus = 4;
    s.cboPrBand = QStringLiteral("A");
    s.cboSW = {QStringLiteral("17 01 01"), QStringLiteral("17 02 01"), QString()};
    s.wasteDesc = {QStringLiteral("Concrete"), QStringLiteral("Wood"), QString()};
    s.cboPCd[1] = QStringLiteral("D");
    s.txtPNet[1] = QStringLiteral("10.00");
    s.lblOnHold = true;
    s.txtBNotes = QStringLiteral("Gate code 1234");
    f.ShowScreen(s);
    const OrderScreen r = f.ReadScreen();
    EXPECT_EQ(r.txtBTicket, s.txtBTicket);
    EXPECT_EQ(r.txtBCustRef, s.txtBCustRef);
    EXPECT_EQ(r.txtBAtoZ, s.txtBAtoZ);
    EXPECT_TRUE(r.chkBIsDelAdr);
    EXPECT_EQ(r.cboStatus, 2);
    EXPECT_EQ(r.cboPmtStatus, 4);
    EXPECT_EQ(r.cboSW, s.cboSW);
    EXPECT_EQ(r.wasteDesc, s.wasteDesc);
    EXPECT_EQ(r.cboPCd[1], QStringLiteral("D"));
    EXPECT_EQ(r.txtPNet[1], QStringLiteral("10.00"));
    EXPECT_TRUE(r.lblOnHold);
    EXPECT_EQ(r.txtBNotes, s.txtBNotes);
    EXPECT_EQ(f.txtWDesc->text(), QStringLiteral("Concrete"));
    EXPECT_EQ(f.cboSW[1]->toolTip(), QStringLiteral(" Wood "));
}

} // namespace
