// The set-up of the reference form tests: the company base with the demonstration company's
// rows, the title the captions start with and the VAT cache loaded.
#pragma once

#include "core/globals.h"
#include "core/settings.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QApplication>
#include <QCheckBox>

using namespace core;
using namespace refdata;

using testsupport::cbo;
using testsupport::cell;
using testsupport::click;
using testsupport::ctl;
using testsupport::enter;
using testsupport::leave;
using testsupport::lvw;
using testsupport::pick;
using testsupport::selectLine;
using testsupport::txt;
using testsupport::userClick;

class RefFormsTest : public testsupport::CompanyTest {
protected:
    explicit RefFormsTest(bool withDemoData = true) : CompanyTest(withDemoData) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        gAppTitle = QStringLiteral("Corvane");
        gVATCodes.fill(QString());
        gVATRates.fill(0);
        LoadVATTable(db());
    }
    void TearDown() override
    {
        gVATCodes.fill(QString());
        gVATRates.fill(0);
        CompanyTest::TearDown();
    }
};
