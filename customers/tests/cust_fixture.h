// The set-up the customer and supplier tests share: a fresh company (testsupport::CompanyTest)
// with the application title set, and the check that every stored search copy agrees with the
// column it copies.
#pragma once

#include "core/globals.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "testsupport/company_test.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace core;

class CustomersTest : public testsupport::CompanyTest {
protected:
    explicit CustomersTest(bool withDemoData = false) : CompanyTest(withDemoData) {}

    void SetUp() override
    {
        CompanyTest::SetUp();
        gAppTitle = QStringLiteral("Corvane");
        gStationID = QStringLiteral("TEST1");
    }

    // Every search copy of Customers and Suppliers agrees with its column (a Null column has a
    // Null copy); `after` names the write that went before.
    void expectCopiesAgree(const char* after)
    {
        struct Pair {
            const char* table;
            const char* column;
            const char* copy;
            bool digits;
        };
        const Pair pairs[] = {{"Customers", "BPc", "BPcFind", false}, {"Customers", "BTel", "BTelFind", true}, {"Customers", "BMob", "BMobFind", true}, {"Suppliers", "Pc", "PcFind", false}, {"Suppliers", "Tel", "TelFind", true}, {"Suppliers", "Mob", "MobFind", true}};
        for (const Pair& p : pairs) {
            auto rs = db().OpenRecordset(QStringLiteral("SELECT %1, %2 FROM %3").arg(p.column, p.copy, p.table));
            for (; !rs->Eof(); rs->MoveNext()) {
                const vb::Variant v = (*rs)[0].Value();
                const vb::Variant c = (*rs)[1].Value();
                if (v.isNull()) {
                    EXPECT_TRUE(c.isNull()) << after << ": " << p.copy << " without " << p.column;
                    continue;
                }
                QString want = v.toString();
                if (p.digits)
                    want.remove(QRegularExpression(QStringLiteral("[^0-9]")));
                else
                    want.remove(QLatin1Char(' '));
                EXPECT_EQ(c.toString(), want) << after << ": " << p.table << "." << p.copy;
            }
        }
    }
};
