// A company with a station, two skip types and two lorries, and orders written as the order
// form saves them, for the despatch tests.
#pragma once

#include "core/globals.h"
#include "core/reports.h"
#include "db/db.h"
#include "testsupport/company_test.h"
#include "vb/vb.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace despatch_test {

// A date text "dd/MM/yyyy" days from today.
inline QString Day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday).toString(QStringLiteral("dd/MM/yyyy"));
}

struct OrderSpec {
    int soNo;
    int status;
    QString dDate, cDate;
    int colReq = 0;
    QString date = QString(); // order date; today when empty
};

class DespatchTest : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        core::gStationID = QStringLiteral("STN1");
        core::gOrderStatusList = QString::fromLatin1(core::kOrderStatusList);
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad) VALUES (1, '6yd', 'Six yard skip', 10, 0, 0)");
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad) VALUES (2, '8yd', 'Eight yard skip', 10, 0, 0)");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg, [Name], OffRoad) VALUES (2, 'AB12 CDE', 'Jim', False)");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg, [Name], OffRoad) VALUES (3, 'XY34 ZZZ', 'Bob', False)");
        db().Execute("INSERT INTO Lorries (LorriesNo, Reg, [Name], OffRoad) VALUES (4, 'OFF 1', 'Off', True)");
    }

    // Where this station's reports and lists are built: the test's company, misc file and station.
    static core::ReportPlace place() { return core::ProgramReportPlace(); }
    static QString station() { return core::gStationID; }

    // The plan SQLite makes for Jet SQL on the company file, a step a line.
    QString planOf(const QString& jetSql)
    {
        sqlite3* h = db().handle();
        EXPECT_NE(h, nullptr);
        const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + db().TranslateForTest(jetSql)).toUtf8();
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
        QStringList plan;
        while (st && sqlite3_step(st) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return plan.join(QLatin1Char('\n'));
    }

    // An order in the company (or in another company database).
    void addOrder(const OrderSpec& o, db::Database* into = nullptr)
    {
        db::Database& d = into ? *into : db();
        d.Execute("INSERT INTO So (SoNo, Ty, [Date], Active, CuRef, DDate, [CDate], Status, ColReq, TypesNo, DLorry, "
                  "CLorry, DAdr, DPc, DA2Z, BPcFind, Created, Updated) VALUES (?, 'N', ?, ?, 'CUST1', ?, ?, ?, ?, 1, 2, 1, "
                  "'12 high street, leeds', 'LS1 1AA', 'P12', 'LS11AA', ?, ?)",
                  {o.soNo, o.date.isEmpty() ? Day(0) : o.date, o.status >= 25 ? -o.soNo : o.soNo, o.dDate, o.cDate,
                   o.status, o.colReq, vb::Variant::fromDate(vb::Now() - 1), vb::Variant::fromDate(vb::Now() - 1)});
    }
};

} // namespace despatch_test
