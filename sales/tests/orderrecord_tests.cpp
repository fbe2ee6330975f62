// The order's column declaration against the company's own So table and the order form: every
// column is bound or listed with its reason, and every declared control is one control of the form;
// the order's rules on an order built as values, no box text in sight.
#include "sales/frmBilling.h"
#include "sales/orderscreen.h"
#include "sales/pricing.h"
#include "sales/schedule.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/ordercolumns.h"
#include "core/settings.h"
#include "testsupport/backends.h"
#include "testsupport/company_test.h"
#include "testsupport/coverage.h"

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
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "SO", OrderColumns(), OrderUnboundColumns()), QStringList());
}

TEST_P(OrderRecordTestBoth, AColumnAddedToSoFailsUntilTheRecordDeclaresIt)
{
    // The worked example of docs/subsystem.md: a new column is caught until its line is written.
    // The column is the test's own, so the test stands when the example is followed for real.
    db().Execute("ALTER TABLE So ADD COLUMN SiteRefAdded TEXT(20)");
    const QStringList declared = core::DeclaredColumns(OrderColumns());
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "SO", declared, OrderUnboundColumns()), QStringList({"SiteRefAdded"}));
    EXPECT_EQ(testsupport::ColumnCoverageProblems(db(), "SO", declared + QStringList{"SiteRefAdded"}, OrderUnboundColumns()),
              QStringList());
}

// The one classification of So's columns names columns of So, each once; every column the
// sales order's declaration binds is the skip-hire order's by it.
TEST_P(OrderRecordTestBoth, TheClassificationOfSoNamesEachOfItsColumnsOnce)
{
    const QStringList columns = core::UncoveredColumns(db(), "SO", {}, {});
    QStringList seen;
    for (const core::OrderColumnClass& c : core::OrderColumnClasses()) {
        const QString name = QString::fromLatin1(c.column);
        EXPECT_TRUE(columns.contains(name, Qt::CaseInsensitive)) << c.column;
        EXPECT_FALSE(seen.contains(name, Qt::CaseInsensitive)) << c.column << " classified twice";
        seen << name;
    }
    for (const core::RecordColumn<OrderScreen>& c : OrderColumns()) {
        if (c.column) {
            EXPECT_TRUE(core::OrderColumnKinds(QLatin1String(c.column)) & core::kSkipHireOrder) << c.column;
        }
    }
    // A column none of the kinds names is a skip-hire order's, kept by a duplicate.
    EXPECT_EQ(core::OrderColumnKinds("SiteRef"), unsigned(core::kSkipHireOrder));
    EXPECT_EQ(core::OrderColumnOnDuplicate("SiteRef"), core::OnDuplicate::Keep);
    EXPECT_EQ(core::ColumnsLeftByKind({"SiteRef", "CuRef", "DLorry", "TWt"}, core::kWeighbridgeEntry),
              QStringList({"SiteRef", "DLorry"}));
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

TEST(OrderValuesTest, PricingScheduleAndPaymentRunOnTheValuesOfTheRecord)
{
    core::gPaymentStatusList = QString::fromLatin1(core::kPaymentStatusList);
    OrderSettings settings;
    settings.products[size_t(refdata::ProductSlotOf("S"))] = {"6 Yard Skip", "T1", 150.0, 5.0, 31.0};
    settings.products[size_t(refdata::ProductSlotOf("O"))] = {"Road permit", "T1", 25.0, 0.0, 5.0};

    OrderScreen s;
    s.priceLines[0].code = "s";
    cboPCd_Change(settings, s, 0);
    AddProductLine(settings, s, "O");
    s.priceLines[2] = {"1", "Mattress", core::NumberBox(10.0), core::NumberBox(), core::NumberBox()};
    CalcOrderTotals(settings, s);
    EXPECT_EQ(s.priceLines[0], (PriceLine{"S", "6 Yard Skip", 155.0, 31.0, 186.0}));
    EXPECT_EQ(s.priceLines[1].total, core::NumberBox(30.0));
    EXPECT_EQ(s.priceLines[2].total, core::NumberBox(10.0));
    EXPECT_EQ(s.txtPNTot, core::NumberBox(190.0));
    EXPECT_EQ(s.txtPVTot, core::NumberBox(36.0));
    EXPECT_EQ(s.txtGTotal, core::NumberBox(226.0));
    EXPECT_EQ(core::BoxText(s.txtGTotal, kAmountBox), "226.00") << "shown in the declared format";

    // A typed amount that reads as none counts as nothing and stays as typed.
    s.priceLines[3] = {"D", "Doc", AmountOf("ten"), core::NumberBox(), core::NumberBox()};
    CalcOrderTotals(settings, s);
    EXPECT_EQ(s.txtGTotal, core::NumberBox(226.0));
    EXPECT_EQ(s.priceLines[3].net.TypedText(), "ten");

    OrderState st;
    st.miHirePeriod = 7;
    s.txtSDelDt = QDate(2026, 3, 10);
    DefaultCollectionDate(settings, s, st);
    EXPECT_EQ(s.txtSColDt, core::DateBox(QDate(2026, 3, 17)));
    EXPECT_EQ(core::BoxText(s.txtSColDt, kDateBox), "17/03/2026");
    OrderScreen notADate;
    notADate.txtSDelDt = DateOf("31/02/2026");
    DefaultCollectionDate(settings, notADate, st);
    EXPECT_TRUE(notADate.txtSColDt.IsEmpty()) << "no collection date from a delivery date that is none";

    s.txtPPaidAmount = 300.0;
    const PaidAmountCheck paid = CheckPaidAmount(s);
    EXPECT_TRUE(paid.overpaid);
    EXPECT_EQ(s.txtPPaidAmount, core::NumberBox(226.0));
    EXPECT_EQ(s.cboPmtStatus, core::StatusIndexConv(25, true));
}
