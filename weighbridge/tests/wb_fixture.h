// The company the weighbridge tests work on: a fresh company with the base rows (VAT T0-T9),
// the VAT cache loaded and the waste item slots empty.
#pragma once

#include "core/globals.h"
#include "db/db.h"
#include "refdata/vat.h"
#include "schema/schema.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"
#include "weighbridge/waste.h"

using namespace core;

class WeighbridgeTest : public testsupport::CompanyTest {
protected:
    explicit WeighbridgeTest(bool withDemoData = false) : CompanyTest(withDemoData) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        refdata::LoadVATTable(db());
        weighbridge::gWasteItems = {};
    }
    void TearDown() override
    {
        weighbridge::gWasteItems = {};
        CompanyTest::TearDown();
    }

    // The demonstration company's tickets, and the station and files a weighbridge screen reads.
    void useDemoTickets()
    {
        schema::RunScripts(db(), schema::DemoTicketFiles());
        gStationID = "WB1";
        gAppTitle = "Corvane";
        gDataDir = co->folder();
        gDBFile = co->cvPath();
        gMiscDBFile = co->miscPath();
    }
};
