/*
 * Checks the TempCompany fixture: a fresh folder holding its files and an open company database,
 * rows kept across a reopen, a demo company next to an empty one, and the server backend. On the
 * server the main and misc paths name one server database, while the update file stays in the
 * folder.
 */
#include "testsupport/company_fixture.h"

#include "db/database.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Takes the first field of the query's first row as a number; the query must return a row.
long Count(db::Database& d, const QString& sql)
{
    return d.OpenRecordset(sql)->Fields()[0].toLong();
}

TEST(TempCompany, FreshFolderWithOpenCompanyDatabase)
{
    // Declared outside the block so the folder can still be checked once the fixture is destroyed.
    QString folder;
    {
        testsupport::TempCompany co;
        folder = co.folder();
        EXPECT_TRUE(folder.endsWith('/'));
        EXPECT_EQ(QFileInfo(co.cvPath()).absolutePath() + '/', folder);
        for (const QString& f : {co.cvPath(), co.miscPath(), co.updatePath()})
            EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
        EXPECT_TRUE(co.db().IsOpen());
        EXPECT_EQ(Count(co.db(), "SELECT COUNT(*) FROM Customers"), 0);
        // A fresh company already holds 10 VAT rows while its Customers table is empty.
        EXPECT_EQ(Count(co.db(), "SELECT COUNT(*) FROM VAT"), 10);

        // Closing and reopening keeps what was written.
        co.db().Execute("INSERT INTO Connections (StnID) VALUES ('PC01')");
        // The count comes after the reopen, so the row must have been stored and not merely seen
        // by the old connection.
        co.reopenDb();
        EXPECT_EQ(Count(co.db(), "SELECT COUNT(*) FROM Connections"), 1);
    }
    EXPECT_FALSE(QDir(folder).exists()) << "the folder goes with the fixture";
}

TEST(TempCompany, DemoDataAndSeparateCompanies)
{
    // The first is built with true and must carry demo customers; the default-built one has none.
    testsupport::TempCompany demo(true), empty;
    EXPECT_NE(demo.folder(), empty.folder());
    EXPECT_GE(Count(demo.db(), "SELECT COUNT(*) FROM Customers"), 3);
    EXPECT_EQ(Count(empty.db(), "SELECT COUNT(*) FROM Customers"), 0);
}

// The misc tables are in the server database too; the update file stays in the folder.
TEST(TempCompany, OnTheServerTheDatabaseIsAServerDatabaseAndTheFilesStay)
{
    testsupport::TempCompany co(true, testsupport::Backend::Server);
    EXPECT_TRUE(co.onServer());
    EXPECT_TRUE(db::IsServerName(co.cvPath())) << co.cvPath().toStdString();
    EXPECT_TRUE(co.db().IsServer());
    EXPECT_FALSE(QFileInfo::exists(co.folder() + "cv.mdb"));
    EXPECT_FALSE(QFileInfo::exists(co.folder() + "cv_misc.mdb"));
    // On the server the misc path is the same database as the main one.
    EXPECT_EQ(co.miscPath(), co.cvPath());
    EXPECT_TRUE(co.db().TableDefs().Find("dn_template") && co.db().TableDefs().Find("cn_template"));
    EXPECT_TRUE(QFileInfo::exists(co.updatePath())) << co.updatePath().toStdString();
    EXPECT_GE(Count(co.db(), "SELECT COUNT(*) FROM Customers"), 3);
    co.db().Execute("INSERT INTO Connections (StnID) VALUES ('PC01')");
    co.reopenDb();
    EXPECT_EQ(Count(co.db(), "SELECT COUNT(*) FROM Connections"), 1);
}

} // namespace
