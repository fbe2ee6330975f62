#include "schema/companydb.h"
#include "db/database.h"
#include "schema/serverdb.h"

#include "sys/ini.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CompanyDatabase, TheSettingNamesAServerDatabaseWithoutAPassword)
{
    const QString folder = QStringLiteral("/data/co1/");
    struct Case {
        QString setting;
        const char* problem; // contained in what is wrong; "" when nothing
        QString database;
    } cases[] = {
        {"", "", folder + "cv.mdb"},
        {"postgresql://office@dbserver/skips", "", "postgresql://office@dbserver/skips"},
        {"postgres://office@10.0.0.5:5433/skips?sslmode=require", "", "postgres://office@10.0.0.5:5433/skips?sslmode=require"},
        {"postgresql://office:secret@dbserver/skips", "holds a password", ""},
        {"postgresql://office@dbserver/skips?password=secret", "holds a password", ""},
        {"postgresql://office@dbserver", "needs the server's host and the database's name", ""},
        {"postgresql:///skips", "needs the server's host and the database's name", ""},
        {"PostgreSQL://office@dbserver/skips", "libpq cannot read it", ""},
        {"postgresql://office@dbserver/skips?colour=blue", "libpq cannot read it", ""},
        {"D:\\data\\cv.mdb", "is not a server database", ""},
        {"host=dbserver dbname=skips", "is not a server database", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        const QString problem = schema::CompanyDatabaseSettingProblem(c.setting);
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, QString());
            EXPECT_EQ(schema::CompanyDatabaseName(folder, c.setting), c.database);
            EXPECT_EQ(db::IsServerName(c.database), !c.setting.isEmpty());
        } else {
            EXPECT_TRUE(problem.contains(c.problem)) << problem.toStdString();
        }
    }
}

// An installation: the program folder holds corvane.ini and the data location "data"; company 1
// is on a server, company 2 in an absolute folder of files, company 3 has no folder.
class CompanyOfFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        prog = dir.filePath("prog") + "/";
        other = dir.filePath("elsewhere/co2");
        for (const QString& d : {prog + "data/co1", other})
            ASSERT_TRUE(QDir().mkpath(d));
        ini("Locations", "Data", "data");
        ini("Company 1", "Data Directory", "co1");
        ini("Company 1", "Database", "  " + uri + "  ");
        ini("Company 2", "Data Directory", other);
        ini("Company 3", "Data Directory", "OK");
        ini("Company 3", "Database", "postgresql://office@dbserver/never");
    }
    void ini(const char* section, const char* key, const QString& value)
    {
        ASSERT_TRUE(sys::WriteProfileString(section, key, value, prog + "corvane.ini"));
    }
    QString of(const QString& folder) { return schema::CompanyDatabaseOfFolder(prog + "corvane.ini", prog, folder); }

    QTemporaryDir dir;
    QString prog, other;
    // Longer than the 255 characters other settings are read with.
    const QString uri = "postgresql://office@dbserver.example:5432/skips?application_name=" + QString(260, 'x');
};

TEST_F(CompanyOfFolder, EachCompanyReadsItsOwnSetting)
{
    EXPECT_EQ(schema::CompanyDatabaseSetting(prog + "corvane.ini", 1), uri);
    EXPECT_EQ(schema::CompanyDatabaseSetting(prog + "corvane.ini", 2), QString());
    EXPECT_EQ(schema::CompanyDatabaseSetting(prog + "corvane.ini", 0), QString()) << "the demonstration company";
    EXPECT_EQ(schema::CompanyDatabaseSetting(dir.filePath("none.ini"), 1), QString());
}

TEST_F(CompanyOfFolder, AFolderFindsTheCompanyWhoseDataFolderItIs)
{
    struct Case {
        QString folder;
        QString database;
    } cases[] = {
        {prog + "data/co1", uri},
        {prog + "data/co1/", uri},
        {prog + "data/./co1/../co1", uri},
        {other + "/", other + "/cv.mdb"},
        {prog, prog + "cv.mdb"},
        {dir.filePath("nowhere"), dir.filePath("nowhere") + "/cv.mdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(of(c.folder), c.database) << c.folder.toStdString();

    // Without the data location's folder, start-up takes the program folder: so does the lookup.
    ASSERT_TRUE(QDir().mkpath(prog + "co1"));
    ini("Locations", "Data", "gone");
    EXPECT_EQ(of(prog + "co1"), uri);
    EXPECT_EQ(of(prog + "data/co1"), prog + "data/co1/cv.mdb");
}

} // namespace
