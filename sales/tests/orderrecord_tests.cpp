// The order's column declaration against the company's own So table and the order form: every
// column is bound or listed with its reason, and every declared control is one control of the form.
#include "sales/frmBilling.h"
#include "sales/orderscreen.h"

#include "core/globals.h"
#include "core/settings.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace sales;

namespace {

class OrderRecordTest : public testsupport::CompanyTest {};

} // namespace

using OrderRecordTestBoth = testsupport::OnBothBackends<OrderRecordTest>;
CV_BOTH_BACKENDS(OrderRecordTestBoth);

TEST_P(OrderRecordTestBoth, EveryColumnOfSoIsBoundOrListedWithAReason)
{
    EXPECT_EQ(core::UncoveredColumns(db(), "SO", core::DeclaredColumns(OrderColumns()), OrderUnboundColumns()),
              QStringList());
    for (const core::UnboundColumn& u : OrderUnboundColumns()) {
        EXPECT_FALSE(core::DeclaredColumns(OrderColumns()).contains(QString::fromLatin1(u.column), Qt::CaseInsensitive))
            << u.column << " is both bound and listed";
        EXPECT_GT(qstrlen(u.reason), 10u) << u.column;
    }
}

TEST_P(OrderRecordTestBoth, AColumnAddedToSoFailsUntilTheRecordDeclaresIt)
{
    // The worked example of docs/subsystem.md: a new column is caught until its line is written.
    db().Execute("ALTER TABLE So ADD COLUMN SiteRef TEXT(20)");
    const QStringList declared = core::DeclaredColumns(OrderColumns());
    EXPECT_EQ(core::UncoveredColumns(db(), "SO", declared, OrderUnboundColumns()), QStringList({"SiteRef"}));
    EXPECT_EQ(core::UncoveredColumns(db(), "SO", declared + QStringList{"SiteRef"}, OrderUnboundColumns()), QStringList());
}

TEST_P(OrderRecordTestBoth, EachDeclaredControlIsOneControlOfTheOrderForm)
{
    core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
    core::gPaymentStatusList = QString::fromLatin1(core::kPaymentStatusList);
    frmBilling f;
    for (const core::RecordColumn<OrderScreen>& c : OrderColumns()) {
        if (!c.control)
            continue;
        EXPECT_EQ(f.findChildren<QWidget*>(c.controlName()).size(), 1) << c.controlName().toStdString();
    }
}
