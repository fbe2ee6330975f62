// The set-up the reference-data tests share: a real company database made current (gDB), a
// program folder of its own (gAppPath) and the order status names start-up sets.
#pragma once

#include "core/globals.h"
#include "db/db.h"
#include "testsupport/company_fixture.h"
#include "ui/scripted.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class RefdataCompanyTest : public ::testing::Test {
protected:
    explicit RefdataCompanyTest(bool withDemoData = false) : co(withDemoData) {}

    void SetUp() override
    {
        ui::EnsureApplication();
        ASSERT_TRUE(appDir.isValid());
        gDB = co.dbPtr();
        gAppPath = appDir.path() + QLatin1Char('/');
        gOrderStatusList = QString::fromLatin1(kOrderStatusList);
        gPrIncVAT = QStringLiteral("0");
    }
    void TearDown() override { ResetProgramState(); }

    db::Database& db() { return co.db(); }
    // The first column of the first row of a query.
    vb::Variant scalar(const QString& sql, const std::vector<vb::Variant>& params = {})
    {
        auto rs = db().OpenRecordset(sql, params);
        return rs->Eof() ? vb::Variant() : (*rs)[0].Value();
    }

    testsupport::TempCompany co;
    QTemporaryDir appDir;
};
