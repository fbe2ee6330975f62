// The set-up of the order load, save and picker tests: the demonstration company made the
// program's company, this station's ID, the house customer's reference and the product slots
// loaded, and a helper that makes an order on screen as a user would have filled it in.
#pragma once

#include "core/globals.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "refdata/products.h"
#include "refdata/vat.h"
#include "sales/orderscreen.h"
#include "testsupport/company_test.h"

#include <gtest/gtest.h>

class OrdersTest : public testsupport::CompanyTest {
protected:
    OrdersTest() : CompanyTest(true) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gAppTitle = QStringLiteral("Corvane");
        core::gStationID = QStringLiteral("STN1");
        core::gDataDir = co->folder();
        core::gDefNonAcCuRef = QStringLiteral("HOUSE");
        core::gOrderStatusList = QLatin1String(core::kOrderStatusList);
        core::gPaymentStatusList = QLatin1String(core::kPaymentStatusList);
        refdata::LoadVATTable(db());
        refdata::LoadProducts(db());
        settings = sales::LoadedOrderSettings();
    }
    // The settings as the order form loads them.
    sales::OrderSettings settings;

    // A new order for a new customer: billing address, a 6yd skip delivered on the road, the
    // skip hire line (205.00 + 41.00 VAT) and one waste line.
    static sales::OrderScreen newOrder(const QString& cuRef = QStringLiteral("NEW01"))
    {
        sales::OrderScreen s;
        s.txtBCustRef = cuRef;
        s.txtBContactName = QStringLiteral("Ann Other");
        s.txtBCompany = QStringLiteral("Other Builders");
        s.txtBPostCode = QStringLiteral("NB3 8RJ");
        s.txtBAddress1 = QStringLiteral("4 Mill Row");
        s.cboBAddress2 = QStringLiteral("Eastside");
        s.cboBAddress3 = QStringLiteral("Northbridge");
        s.txtBTelephone = QStringLiteral("(01632) 960-555");
        s.txtBMobile = QStringLiteral("07700 900 555");
        s.cboPrBand = QStringLiteral("A");
        s.txtCNotes = QStringLiteral("Gate code 1234");
        s.txtBNotes = QStringLiteral("Place on the drive");
        s.cboSType = QStringLiteral("6yd");
        s.cboStatus = 0;
        s.txtSDelDt = sales::DateOf("10/06/2026");
        s.cboPType = QStringLiteral("Cash");
        s.priceLines[0] = {QStringLiteral("S"), QStringLiteral("6 Yard Builders Skip"), 205.0, 41.0, 246.0};
        s.txtPNTot = 205.00;
        s.txtPVTot = 41.00;
        s.txtGTotal = 246.00;
        s.cboSW[0] = QStringLiteral("170904");
        s.wasteDesc[0] = QStringLiteral("Mixed construction and demolition wastes");
        return s;
    }

    QString text(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        return scalar(sql, params).toString();
    }
    double number(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        return scalar(sql, params).toDouble();
    }
    // Skip stock of a type: "InYard/OnRoad/OffRoad".
    QString stock(const QString& type)
    {
        const auto row = db().Row(QStringLiteral("SELECT InYard, OnRoad, OffRoad FROM Types WHERE [Desc] = ?"), {vb::Variant(type)});
        return row ? QStringLiteral("%1/%2/%3").arg((*row)["InYard"].toLong()).arg((*row)["OnRoad"].toLong()).arg((*row)["OffRoad"].toLong())
                   : QString();
    }
};
