// The set-up the reference-data tests share: the company base, a program folder of its own
// (gAppPath) and the order status names start-up sets.
#pragma once

#include "core/globals.h"
#include "db/db.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QTemporaryDir>

using namespace core;

class RefdataCompanyTest : public testsupport::CompanyTest {
protected:
    explicit RefdataCompanyTest(bool withDemoData = false) : CompanyTest(withDemoData) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        ASSERT_TRUE(appDir.isValid());
        gAppPath = appDir.path() + QLatin1Char('/');
        gOrderStatusList = QString::fromLatin1(kOrderStatusList);
        gPrIncVAT = QStringLiteral("0");
    }

    QTemporaryDir appDir;
};
