// The set-up of the order-rule tests: a fresh company, its data folder as the company data folder,
// a station ID, the status lists, the VAT table and the product slots loaded as the order form
// loads them (standard rate 20 %), and no settings switched on.
#pragma once

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/orderscreen.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QDate>
#include <ostream>

class RulesTest : public testsupport::CompanyTest {
protected:
    explicit RulesTest(bool withDemoData = false) : CompanyTest(withDemoData) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gDataDir = co->folder();
        core::gStationID = QStringLiteral("STN1");
        core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
        core::gPaymentStatusList = QString::fromLatin1(core::kPaymentStatusList);
        core::gPrIncVAT = QStringLiteral("0");
        refdata::ResetProductSlots();
        refdata::LoadVATTable(db());
        refdata::LoadProducts(db());
    }
    void TearDown() override
    {
        refdata::ResetProductSlots();
        CompanyTest::TearDown();
    }

    // Sets a product slot as the product table would hold it.
    static void setSlot(int slot, const QString& desc, double net, double vat, double extra = 0)
    {
        refdata::gProdDesc[slot] = desc;
        refdata::gProdNet[slot] = net;
        refdata::gProdVAT[slot] = vat;
        refdata::gProdExtra[slot] = extra;
    }
};
