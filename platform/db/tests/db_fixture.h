// A small company folder for the database tests: cv.mdb and cv_misc.mdb made through the
// layer itself from Jet DDL, with a few rows in each table.
#pragma once

#include "db/db.h"
#include "testsupport/backends.h"
#include "testsupport/scratch_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace dbtest {
using testsupport::Backend;
} // namespace dbtest

// Gives each test a new temporary folder with a freshly made company in it. SetUp decides where cv
// lives, builds both databases through MakeCompany and then opens cv and misc. A suite that
// overrides backend(), as OnBothBackends and DynasetTestOnServer do, gets cv on a scratch server
// database instead.
class DbFixture : public ::testing::Test {
protected:
    // The backend cv is on: a file, unless the test runs on both (OnBothBackends).
    virtual dbtest::Backend backend() const { return dbtest::Backend::File; }
    // The order matters here: the paths are fixed first, MakeCompany creates and closes both
    // databases, and only then are they opened. If the folder is not valid, the ASSERT ends SetUp
    // before anything is made, and gtest does not run the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        if (backend() == dbtest::Backend::Server) {
            // The scratch database lives in the member server for the whole test, and its uri
            // takes the place of a file path in Create and Open.
            server = std::make_unique<testsupport::ScratchServerDatabase>();
            cvPath = server->uri();
        } else {
            cvPath = dir.filePath(QStringLiteral("cv.mdb"));
        }
        // misc is always a file in the temporary folder, whatever backend cv uses.
        miscPath = dir.filePath(QStringLiteral("cv_misc.mdb"));
        MakeCompany(cvPath, miscPath);
        cv = db::Database::Open(cvPath);
        misc = db::Database::Open(miscPath);
    }

public:
    static void MakeCompany(const QString& cvFile, const QString& miscFile)
    {
        // The statements run in order, so the COUNTER keys number rows from 1 in insert order. The
        // orders are SoNo 1 to 4 (A1, A1, B2, C3), and the tests pick rows by these numbers, e.g.
        // "SoNo = 3" is the B2 order. That third order gives no DDate, so it stays Null.
        auto d = db::Database::Create(cvFile);
        for (const char* sql : {
                 "CREATE TABLE Opts (Stn TEXT(50), Form TEXT(50), Opts TEXT(255))",
                 "CREATE TABLE Connections (StnID TEXT(50), Prog TEXT(50))",
                 "CREATE TABLE So (SoNo COUNTER PRIMARY KEY, CuRef TEXT(10), [Date] TEXT(10), DDate TEXT(10), "
                 "Active LONG DEFAULT 0, Cleared TEXT(1), [Desc] TEXT(50), Amount DOUBLE, OffRoad YESNO, Account YESNO, "
                 "Created DATETIME)",
                 "CREATE TABLE DM_PC01 (SoNo LONG, CuRef TEXT(10), [Date] TEXT(10), DDate TEXT(10), Active LONG, "
                 "Cleared TEXT(1), [Desc] TEXT(50), Amount DOUBLE, OffRoad YESNO, Account YESNO, Created DATETIME, "
                 "Printed TEXT(1) DEFAULT 'N')",
                 "CREATE TABLE Tipping (ID COUNTER PRIMARY KEY, [Date] TEXT(10), Weight DOUBLE)",
                 "CREATE TABLE Types (TypesNo COUNTER PRIMARY KEY, [Desc] TEXT(50))",
                 "CREATE TABLE DayBook (DBNo COUNTER PRIMARY KEY, TypesNo LONG, Amount CURRENCY, Note TEXT(50))",
                 "CREATE TABLE Inv_Items (ID COUNTER PRIMARY KEY, Grp LONG, Amount DOUBLE)",
                 "CREATE TABLE WasteList (WRef TEXT(10), [Desc] TEXT(100))",
                 "CREATE TABLE Comp (ID COUNTER PRIMARY KEY, Name TEXT(50), Town TEXT(50))",
                 "INSERT INTO Opts VALUES ('#', 'showtftd', 'x1')",
                 "INSERT INTO Opts VALUES ('#Global', 'Other', 'x2')",
                 "INSERT INTO Connections VALUES ('PC01', 'A')",
                 "INSERT INTO Connections VALUES ('PC01', 'B')",
                 "INSERT INTO Connections VALUES ('PC02', 'C')",
                 "INSERT INTO So (CuRef, [Date], DDate, Active, Cleared, [Desc], Amount, OffRoad, Account) "
                 "VALUES ('A1', '01/03/2024', '', 0, 'Y', 'skip 8yd', 117.5, False, True)",
                 "INSERT INTO So (CuRef, [Date], DDate, Active, Cleared, [Desc], Amount, OffRoad, Account) "
                 "VALUES ('A1', '15/02/2024', '05/03/2024', 1, 'N', '12 wood', 250, True, False)",
                 "INSERT INTO So (CuRef, [Date], Active, Cleared, [Desc], Amount, OffRoad, Account) "
                 "VALUES ('B2', '02/03/2024', 0, 'y', '3 skip', 80, False, False)",
                 "INSERT INTO So (CuRef, [Date], DDate, Active, Cleared, [Desc], Amount, OffRoad, Account) "
                 "VALUES ('C3', '28/02/2024', '13/02/2024', 1, 'N', '20 mixed', 95.25, False, True)",
                 "INSERT INTO Tipping ([Date], Weight) VALUES ('01/02/2024', 1.5)",
                 "INSERT INTO Tipping ([Date], Weight) VALUES ('15/02/2024', 2.5)",
                 "INSERT INTO Tipping ([Date], Weight) VALUES ('29/02/2024', 0.5)",
                 "INSERT INTO Tipping ([Date], Weight) VALUES ('01/03/2024', 3)",
                 "INSERT INTO Tipping ([Date], Weight) VALUES ('10/01/2024', 4)",
                 "INSERT INTO Types ([Desc]) VALUES ('Skip hire')",
                 "INSERT INTO Types ([Desc]) VALUES ('Tipping')",
                 "INSERT INTO DayBook (TypesNo, Amount, Note) VALUES (1, 100, 'first')",
                 "INSERT INTO DayBook (TypesNo, Amount, Note) VALUES (2, 50, 'second')",
                 "INSERT INTO DayBook (TypesNo, Amount, Note) VALUES (1, 25, 'third')",
                 "INSERT INTO Inv_Items (Grp, Amount) VALUES (1, 0.125)",
                 "INSERT INTO Inv_Items (Grp, Amount) VALUES (2, 0.375)",
                 "INSERT INTO Inv_Items (Grp, Amount) VALUES (3, 2.5)",
                 "INSERT INTO Inv_Items (Grp, Amount) VALUES (3, 3.5)",
                 "INSERT INTO WasteList VALUES ('170101', 'Concrete')",
                 "INSERT INTO WasteList VALUES ('170201', 'Wood')",
                 "INSERT INTO WasteList VALUES ('200138', 'wood')",
                 "INSERT INTO WasteList VALUES ('170204', 'Hardwood mix')",
                 "INSERT INTO Comp (Name, Town) VALUES ('Corvane Skips', 'Leeds')",
             })
            d->Execute(QString::fromUtf8(sql));
        d->Close();
        // misc holds one table, Notes, with a single MEMO row.
        auto m = db::Database::Create(miscFile);
        m->Execute(QStringLiteral("CREATE TABLE Notes (ID COUNTER PRIMARY KEY, Body MEMO)"));
        m->Execute(QStringLiteral("INSERT INTO Notes (Body) VALUES ('a note')"));
        m->Close();
    }

protected:
    // Counts through the recordset's RecordCount, which the dynaset tests show counts only the
    // rows read so far. It is the full count only for results that fit in the first page, which
    // the callers' queries of one or a few rows do.
    long Count(db::Database& d, const QString& sql) { return d.OpenRecordset(sql)->RecordCount(); }

    // Members are destroyed in reverse order: cv and misc close first, then the scratch database
    // goes, and last the folder with its files.
    QTemporaryDir dir;
    // Stays null on the file backend.
    std::unique_ptr<testsupport::ScratchServerDatabase> server;
    QString cvPath, miscPath;
    // Shared pointers, so tests can hand cv to db::Transaction and keep connections from other
    // stations beside it.
    std::shared_ptr<db::Database> cv, misc;
};

// A DbFixture suite run once with cv on a file and once on a database of the tests' server
// (misc stays a file, as a station's own file does): TEST_P(OnBothBackends<Suite>, ...) with
// CV_BOTH_BACKENDS (testsupport/backends.h).
using testsupport::OnBothBackends;
using DbBackendFixture = OnBothBackends<DbFixture>;
