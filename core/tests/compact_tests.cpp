/*
 * Tests DBCompact and its naming helpers on a test company's cv.mdb. They check the names of the
 * compact file and the safety copy, and that a run shrinks the file and keeps the original bytes
 * as the safety copy. Prompts and reports are checked through ScriptedModals, which fails on any
 * box not expected. Other tests cover reopening the global connection gDB, removing leftovers of a
 * killed run, refusing while other stations are connected, and falling back to a TEMP folder in
 * HOME. The Compaction fixture fills Customers and then deletes most of it, so there is space to
 * reclaim, and closes the database before each test.
 */
#include "core/compact.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "db/db.h"
#include "testsupport/company_test.h"
#include "ui/scripted.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace core;

namespace {

// Raw SHA-1 bytes of the file's content, or empty when it cannot be opened.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Sets an environment variable for one test.
struct EnvVar {
    // Records whether the variable was set as well as its value, because qgetenv alone cannot tell
    // unset from empty.
    EnvVar(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvVar()
    {
        // Restores the old value, or removes a variable that was not set before.
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// A company whose cv.mdb holds rows and the space of deleted ones, closed for compaction.
// File only: the file is copied and swapped (a server company's VACUUM is tested in maintenance).
class Compaction : public testsupport::CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        gDB.reset(); // the tests open it themselves once the file is compacted
        db::Database& d = db();
        // Inserts 300 customers, C1 to C300, each with a long BAdr, so the deleted rows leave real
        // space behind.
        for (int i = 1; i <= 300; ++i)
            d.Execute("INSERT INTO Customers (CuRef, BAdr) VALUES (?, ?)",
                      {vb::Variant(QString("C%1").arg(i)), vb::Variant(QString("Customer number %1 ").arg(i).repeated(3))});
        // CuRef is compared as text, so only C1, C10–C19, C100–C199 and C2 stay: 1 + 10 + 100 + 1
        // = 112 rows, with 188 deleted.
        d.Execute("DELETE FROM Customers WHERE CuRef > 'C2'");
        // The company's connection is closed so DBCompact can copy and swap the file.
        co->closeDb();
    }
    void TearDown() override
    {
        gDB.reset();
        // Removes the safety copy, then its folder, which rmdir removes only once it is empty, so
        // the next test starts without one.
        QFile::remove(SafetyCopyFor(co->cvPath()));
        QDir().rmdir(QFileInfo(SafetyCopyFor(co->cvPath())).path());
        CompanyTest::TearDown();
    }
    QStringList customers(db::Database& d)
    {
        QStringList out;
        // Rows in CuRef order as "CuRef=BAdr", so two lists are equal only when the contents are.
        for (auto rs = d.OpenRecordset("SELECT * FROM Customers ORDER BY CuRef"); !rs->Eof(); rs->MoveNext())
            out << rs->Fields()["CuRef"].toString() + "=" + rs->Fields()["BAdr"].toString();
        return out;
    }
};

TEST(CompactNames, CompactFileAndSafetyCopy)
{
    // The compact file sits in the same folder as "Cpt" plus the name up to its first dot plus
    // ".MDB": "my.old.data.mdb" gives "Cptmy.MDB".
    EXPECT_EQ(CompactFileFor("/srv/co1/cv.mdb"), "/srv/co1/Cptcv.MDB");
    EXPECT_EQ(CompactFileFor("/srv/co1/my.old.data.mdb"), "/srv/co1/Cptmy.MDB");
    EXPECT_EQ(CompactFileFor("C:\\Corvane\\Data\\cv.mdb"), "C:\\Corvane\\Data\\Cptcv.MDB");
    // Each company folder keeps its own safety copy.
    const QString one = SafetyCopyFor("/srv/co1/cv.mdb");
    const QString two = SafetyCopyFor("/srv/co2/cv.mdb");
    // The safety copy keeps the file name under a folder of SafetyFolder named after the company
    // folder, and the same input always gives the same path.
    EXPECT_TRUE(one.startsWith(SafetyFolder() + "/co1-")) << one.toStdString();
    EXPECT_TRUE(one.endsWith("/cv.mdb"));
    EXPECT_NE(QFileInfo(one).path(), QFileInfo(two).path());
    EXPECT_EQ(one, SafetyCopyFor("/srv/co1/cv.mdb"));
}

TEST_F(Compaction, RowsSurviveAndTheOriginalIsKeptAsSafetyCopy)
{
    // Read through a fresh connection, because the fixture reset gDB.
    const QStringList before = customers(*db::Database::Open(co->cvPath()));
    ASSERT_EQ(before.size(), 112); // C1, C10..C19, C100..C199, C2
    const QByteArray original = Digest(co->cvPath());
    const qint64 size = QFileInfo(co->cvPath()).size();

    ui::ScriptedModals modals; // neither asked nor reported
    // ScriptedModals holds no expected boxes here, so any box shown during the run fails ok().
    EXPECT_EQ(DBCompact(co->cvPath(), false, false, ""), 1);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_EQ(frmShowMsg::Instance(), nullptr) << "the message window is closed";

    // The file shrinks because the space of the 188 deleted rows is reclaimed.
    EXPECT_LT(QFileInfo(co->cvPath()).size(), size);
    EXPECT_FALSE(QFileInfo::exists(co->folder() + "Cptcv.MDB"));
    // The safety copy is byte for byte the file as it was before compaction.
    EXPECT_EQ(Digest(SafetyCopyFor(co->cvPath())), original);
    co->reopenDb();
    EXPECT_EQ(customers(co->db()), before);
    // A table the fixture never touched keeps its 10 rows.
    EXPECT_EQ(co->db().OpenRecordset("VAT")->RecordCount(), 10);
}

TEST_F(Compaction, AskingAndReporting)
{
    const QByteArray original = Digest(co->cvPath());
    {
        ui::ScriptedModals modals;
        modals.expectMsg("OK to proceed with the Database Maintenance?", ui::vbNo, "Database Maintenance",
                         ui::vbQuestion | ui::vbYesNo);
        // Declining still returns 1, but leaves the file unchanged and makes no safety copy.
        EXPECT_EQ(DBCompact(co->cvPath(), true, true, ""), 1) << "declined still gives 1";
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(Digest(co->cvPath()), original);
        EXPECT_FALSE(QFileInfo::exists(SafetyCopyFor(co->cvPath())));
    }
    {
        ui::ScriptedModals modals;
        modals.expectMsg("OK to proceed with the Database Maintenance?", ui::vbYes, "Database Maintenance")
            .expectMsg("Database Maintenance has finished successfully.", ui::vbOK, "Database Maintenance",
                       ui::vbInformation);
        EXPECT_EQ(DBCompact(co->cvPath(), true, true, "secret"), 1);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_NE(Digest(co->cvPath()), original);
    }
    {
        ui::ScriptedModals modals;
        modals.expectMsg("No Database File specified", ui::vbOK, "DBCompact", ui::vbExclamation)
            .expectMsg("Database NOT found!", ui::vbOK, "DBCompact", ui::vbExclamation);
        // An empty path and a missing file each return 0, each after its own exclamation box.
        EXPECT_EQ(DBCompact("", true, true), 0);
        EXPECT_EQ(DBCompact(co->folder() + "nothere.mdb", true, true), 0);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
}

TEST_F(Compaction, ProgramConnectionIsClosedAndOpenedAgain)
{
    gDB = db::Database::Open(co->cvPath());
    const auto old = gDB;
    const QStringList before = customers(*gDB);
    ui::ScriptedModals modals;
    EXPECT_EQ(DBCompact(co->cvPath(), false, false), 1);
    ASSERT_TRUE(gDB && gDB->IsOpen());
    EXPECT_NE(gDB, old);
    EXPECT_FALSE(old->IsOpen());
    EXPECT_EQ(customers(*gDB), before);
    gDB->Execute("INSERT INTO Customers (CuRef) VALUES ('NEW')"); // writable as before
}

TEST_F(Compaction, LeftoversOfAKilledRunAreRemovedAndTheRunGoesOn)
{
    const QStringList before = customers(*db::Database::Open(co->cvPath()));
    // Files by the compact file's name and its journal's name stand in for what a killed run
    // leaves. The run must remove both and compact as usual.
    for (const char* name : {"Cptcv.MDB", "Cptcv.MDB-journal"}) {
        QFile leftover(co->folder() + name);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("half");
    }
    ui::ScriptedModals modals;
    EXPECT_EQ(DBCompact(co->cvPath(), false, false), 1);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_FALSE(QFileInfo::exists(co->folder() + "Cptcv.MDB"));
    EXPECT_FALSE(QFileInfo::exists(co->folder() + "Cptcv.MDB-journal"));
    EXPECT_EQ(customers(*db::Database::Open(co->cvPath())), before);
}

TEST_F(Compaction, LeftoverThatCannotBeRemovedIsNamedInTheError)
{
    // A folder by the compact file's name cannot be removed as a file.
    ASSERT_TRUE(QDir(co->folder()).mkpath("Cptcv.MDB/x"));
    const QByteArray original = Digest(co->cvPath());
    ui::ScriptedModals modals;
    // The run must throw, not compact, with an error that names the compact file. The original
    // file stays unchanged and no message window is left open.
    try {
        DBCompact(co->cvPath(), false, false);
        ADD_FAILURE() << "compacted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Cptcv.MDB"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Digest(co->cvPath()), original);
    EXPECT_EQ(frmShowMsg::Instance(), nullptr);
}

TEST_F(Compaction, RefusedWhileOtherStationsAreLoggedOn)
{
    // With this station as STN1, the refusal lists the other stations once each in the order they
    // appear, so the repeated STN2 shows once, and leaves out this station's own row.
    gStationID = "STN1";
    {
        auto d = db::Database::Open(co->cvPath());
        for (const char* stn : {"STN1", "STN2", "WB1", "STN2"})
            d->Execute("INSERT INTO Connections (StnID) VALUES (?)", {vb::Variant(QString(stn))});
    }
    const QByteArray original = Digest(co->cvPath());
    {
        ui::ScriptedModals modals;
        modals.expectMsg("Database Maintenance cannot run while other stations are logged on (STN2, WB1). Close the "
                         "program on those stations, or clear the logged users, and try again.",
                         ui::vbOK, "Database Maintenance", ui::vbExclamation);
        EXPECT_EQ(DBCompact(co->cvPath(), true, true), 0);
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    }
    EXPECT_EQ(Digest(co->cvPath()), original);
    EXPECT_FALSE(QFileInfo::exists(SafetyCopyFor(co->cvPath())));

    // Only this station's own row left: it runs.
    db::Database::Open(co->cvPath())->Execute("DELETE FROM Connections WHERE StnID <> 'STN1'");
    ui::ScriptedModals modals;
    EXPECT_EQ(DBCompact(co->cvPath(), false, false), 1);
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    EXPECT_NE(Digest(co->cvPath()), original);
    // Cleared so later tests do not run as STN1.
    gStationID.clear();
}

TEST_F(Compaction, MissingTemporaryFolderUsesTempInHome)
{
    QTemporaryDir home;
    // TMPDIR names a missing folder, so SafetyFolder falls back to TEMP under HOME. Both variables
    // are put back when the test ends.
    EnvVar tmp("TMPDIR", (home.path() + "/no-such-folder").toLocal8Bit());
    EnvVar h("HOME", home.path().toLocal8Bit());
    ASSERT_EQ(SafetyFolder(), home.path() + "/TEMP");
    ui::ScriptedModals modals;
    EXPECT_EQ(DBCompact(co->cvPath(), false, false), 1);
    EXPECT_TRUE(QFileInfo(SafetyCopyFor(co->cvPath())).isFile());
    EXPECT_TRUE(SafetyCopyFor(co->cvPath()).startsWith(home.path() + "/TEMP/"));
}

} // namespace
