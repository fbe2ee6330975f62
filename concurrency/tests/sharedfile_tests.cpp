// One company file shared by station processes while one station does long work on it: a backup
// taken while another station writes, writers that wait for each other.
#include "core/globals.h"
#include "db/busy.h"
#include "db/db.h"
#include "invoicing/generate.h"
#include "invoicing/payments.h"
#include "maintenance/frmBackup.h"
#include "schema/serverdb.h"
#include "sys/settings.h"
#include "sys/system.h"
#include "testsupport/company_test.h"
#include "testsupport/scratch_server.h"
#include "ui/scripted.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <zip.h>

using namespace core;

namespace {

// Unpacks the archive's entry into folder; false when it is not there whole.
bool unzipEntry(const QString& archivePath, const char* entry, const QString& folder)
{
    int code = 0;
    zip_t* z = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!z)
        return false;
    zip_file_t* f = zip_fopen(z, entry, 0);
    QFile out(folder + QLatin1Char('/') + QLatin1String(entry));
    bool ok = f && out.open(QIODevice::WriteOnly);
    char buf[8192];
    zip_int64_t n = 0;
    while (ok && (n = zip_fread(f, buf, sizeof buf)) > 0)
        ok = out.write(buf, n) == n;
    ok = ok && n == 0;
    if (f)
        zip_fclose(f);
    zip_discard(z);
    return ok;
}

class SharedFile : public testsupport::CompanyTest {
protected:
    explicit SharedFile(testsupport::CompanyOn on = testsupport::CompanyOn::File) : CompanyTest(false, on) {}
    void SetUp() override
    {
        CompanyTest::SetUp();
        sys::SetSettingsFolder(m_settings.path());
        gStationID = QStringLiteral("STN1");
        gDataDir = co->folder();
        gDBFile = co->cvPath();
        gMiscDBFile = co->miscPath();
        gDataLocation = co->folder();
        gBakUpDir = co->folder() + QStringLiteral("bak");
        gBakUpCopies = 1;
        QFile list(co->folder() + QStringLiteral("cv.lst"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("cv.mdb\r\ncv_misc.mdb\r\n");
    }
    void TearDown() override
    {
        for (auto& p : m_stations) {
            p->kill();
            p->waitForFinished();
        }
        sys::SetSettingsFolder(QString());
        CompanyTest::TearDown();
    }

    // A station process of the worker program, started at once.
    QProcess& startStation(const QString& station, const QString& mode, int count)
    {
        const QString start = co->folder() + QStringLiteral("go");
        QFile(start).open(QIODevice::WriteOnly);
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(CV_STATION_WORKER), {co->cvPath(), station, mode, QString::number(count), start});
        EXPECT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
        m_stations.push_back(std::move(p));
        return *m_stations.back();
    }
    // Tells the stations that loop until told to stop, and waits for them; each must end well.
    void stopStations()
    {
        QFile(co->folder() + QStringLiteral("go.stop")).open(QIODevice::WriteOnly);
        for (auto& p : m_stations) {
            EXPECT_TRUE(p->waitForFinished(60000)) << "a station did not finish";
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
    }
    void waitForRows(const QString& table, long rows)
    {
        for (int i = 0; i < 2000 && count(table) < rows; ++i)
            QThread::msleep(10);
        ASSERT_GE(count(table), rows) << "the station did not start writing";
    }

    QTemporaryDir m_settings;
    std::vector<std::unique_ptr<QProcess>> m_stations;
};

// The same on a company on a server database.
class SharedFileBoth : public SharedFile, public ::testing::WithParamInterface<testsupport::CompanyOn> {
protected:
    SharedFileBoth() : SharedFile(GetParam()) {}
    bool onFile() const { return GetParam() == testsupport::CompanyOn::File; }
};

INSTANTIATE_TEST_SUITE_P(Backends, SharedFileBoth, ::testing::Values(testsupport::CompanyOn::File, testsupport::CompanyOn::Server),
                         [](const ::testing::TestParamInfo<testsupport::CompanyOn>& i) {
                             return std::string(i.param == testsupport::CompanyOn::File ? "File" : "Server");
                         });

// A station logged on rewrites every order in each transaction (and the file grows) while the
// backup runs again and again: every archive restores to exactly one committed state, and no run
// is refused for the writer. A server company's archive holds the database's dump (in cv.mdb's
// place in the list), restored as the README says into a database of its own.
TEST_P(SharedFileBoth, BackupUnderAConstantWriterRestoresToOneCommittedState)
{
    // Each server run dumps, restores to check and is restored again here: fewer of them.
    const int kOrders = 5000, kRuns = onFile() ? 20 : 6;
    {
        db::Transaction tx(db());
        auto insert = db().Prepare(QStringLiteral("INSERT INTO So (SoNo, BDist) VALUES (?, 0)"));
        for (int i = 1; i <= kOrders; ++i)
            insert->Execute({vb::Variant(i)});
        tx.Commit();
    }
    db().Execute(QStringLiteral("CREATE TABLE Writes (N LONG)"));
    db().Execute(QStringLiteral("INSERT INTO Connections (StnID) VALUES ('STN1')"));
    startStation(QStringLiteral("YARD2"), QStringLiteral("rewrite"), 1000000);
    waitForRows(QStringLiteral("Writes"), 3);

    QSet<long> states;
    for (int run = 0; run < kRuns; ++run) {
        ui::ScriptedModals none;
        auto* form = new maintenance::frmBackup();
        testsupport::click(form, "cmdBak");
        const QString log = form->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText();
        delete form;
        EXPECT_TRUE(none.ok() && none.allConsumed()) << none.report().toStdString();
        ASSERT_TRUE(log.contains(QStringLiteral("created successfully"))) << run << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Users on YARD2 are logged on"))) << log.toStdString();

        QTemporaryDir restored;
        const QByteArray entry = onFile() ? QByteArray("cv.mdb") : (schema::ServerDatabaseName(co->cvPath()) + ".pgdump").toUtf8();
        ASSERT_TRUE(unzipEntry(gBakUpDir + QStringLiteral("/cv01.crb"), entry.constData(), restored.path())) << run;
        std::optional<testsupport::ScratchServerDatabase> server;
        if (!onFile()) {
            server.emplace();
            const sys::ProgramRun restore = sys::RunProgram(
                QStringLiteral("pg_restore"), {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"),
                                               QStringLiteral("--dbname=") + server->uri(),
                                               restored.path() + QLatin1Char('/') + QString::fromUtf8(entry)});
            ASSERT_TRUE(restore.ok()) << run << restore.output.toStdString() << restore.error.toStdString();
        }
        auto copy = db::Database::Open(onFile() ? restored.path() + QStringLiteral("/cv.mdb") : server->uri());
        EXPECT_EQ(copy->Value(QStringLiteral("SELECT Count(*) FROM (SELECT DISTINCT BDist, BAdr FROM So) AS States")).toLong(), 1)
            << "run " << run << ": orders from more than one committed state";
        const long state = copy->Value(QStringLiteral("SELECT Max(BDist) FROM So")).toLong();
        EXPECT_EQ(copy->Value(QStringLiteral("SELECT Count(*) FROM Writes")).toLong(), state) << run;
        EXPECT_EQ(copy->Value(QStringLiteral("SELECT Count(*) FROM So")).toLong(), kOrders) << run;
        states.insert(state);
        copy->Close();
    }
    stopStations();
    EXPECT_GT(states.size(), 1) << "the writer did not write during the backups";
}

// An invoice run holds the file and the save lock for longer than the old five-second wait while
// one station starts (adding a setting it lacks) and saves and another saves under the save lock:
// both wait for the run, without being asked to clear its lock, and get through.
TEST_P(SharedFileBoth, StationsStartingAndSavingWaitForALongRun)
{
    constexpr int kRunMs = 7000;
    db().Execute(QStringLiteral("CREATE TABLE Tally (N LONG)"));
    db().Execute(QStringLiteral("INSERT INTO Tally (N) VALUES (0)"));
    db().Execute(QStringLiteral("INSERT INTO So (SoNo, BDist) VALUES (1, 0)"));
    QProcess& run = startStation(QStringLiteral("YARD1"), QStringLiteral("hold"), kRunMs);
    for (int i = 0; i < 1000 && db::BusyWorkOf(co->cvPath()).isEmpty(); ++i)
        QThread::msleep(10);
    ASSERT_EQ(db::BusyWorkOf(co->cvPath()), QStringLiteral("the invoice run on station YARD1"));
    QProcess& second = startStation(QStringLiteral("STN2"), QStringLiteral("startsave"), 1);
    QProcess& third = startStation(QStringLiteral("STN3"), QStringLiteral("save"), 1);
    for (QProcess* p : {&run, &second, &third}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString errors = QString::fromUtf8(p->readAllStandardError());
        EXPECT_EQ(p->exitCode(), 0) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral("box"))) << errors.toStdString();
    }
    // Each prints the clock: the run when it let go, a station when its save was done. (A
    // stopwatch in the station misread a station that a loaded machine started late.)
    const qint64 released = run.readAllStandardOutput().trimmed().toLongLong();
    ASSERT_GT(released, 0);
    for (QProcess* p : {&second, &third})
        EXPECT_GE(p->readAllStandardOutput().trimmed().toLongLong(), released) << "the station did not wait for the run";
    EXPECT_EQ(scalar(QStringLiteral("SELECT N FROM Tally")).toLong(), 2);
    EXPECT_EQ(count(QStringLiteral("Opts"), QStringLiteral("Form = 'StartedOnce' AND Stn = 'STN2'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT BDist FROM So WHERE SoNo = 1")).toLong(), 1);
    EXPECT_EQ(db::BusyWorkOf(co->cvPath()), QString()) << "the run's register is gone with it";
}

// A wait that runs out names the work that holds the file; the busy pointer was shown meanwhile;
// a register left by a station that died names nothing (on a server, its connection ends with it).
TEST_P(SharedFileBoth, AWaitThatRunsOutSaysWhichWorkHoldsTheFile)
{
    db().Execute(QStringLiteral("INSERT INTO So (SoNo, BDist) VALUES (1, 0)"));
    const QString stale = co->folder() + QStringLiteral("cv.mdb-work.1-1");
    if (onFile()) {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the backup on station GONE");
    }
    QProcess& run = startStation(QStringLiteral("YARD1"), QStringLiteral("hold"), 4000);
    for (int i = 0; i < 1000 && db::BusyWorkOf(co->cvPath()).isEmpty(); ++i)
        QThread::msleep(10);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(db::BusyWorkOf(co->cvPath()), QStringLiteral("the invoice run on station YARD1"));

    int hooked = 0;
    db::SetBusyWaitHook([&hooked] { ++hooked; });
    db::SetBusyWaitLimit(2000);
    try {
        db().Execute(QStringLiteral("UPDATE So SET BDist = 5"));
        ADD_FAILURE() << "the write did not wait for the run";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("The database is in use by the invoice run on station YARD1 and did "
                                                        "not come free within 2 seconds. Try again when it has finished.")))
            << e.message().toStdString();
    }
    db::SetBusyWaitLimit(0);
    db::SetBusyWaitHook({});
    EXPECT_EQ(hooked, 1);
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    db().Execute(QStringLiteral("UPDATE So SET BDist = 5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT BDist FROM So")).toLong(), 5);
}

// A station killed in the middle of long work (its backup taking its snapshot) leaves its note
// beside the file. The note names nothing to a station that waits, and the next long work on the
// file, of every kind, removes it: a backup, an invoice run, a payment marking.
TEST_F(SharedFile, ANoteADeadRunLeftGoesWithTheNextLongWork)
{
    // The backup keeps the company's connection open: the runs after it work on it.
    gCompactDB = false;
    struct Case {
        const char* work;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"backup",
         [] {
             ui::ScriptedModals none;
             auto* form = new maintenance::frmBackup();
             testsupport::click(form, "cmdBak");
             const QString log = form->findChild<QPlainTextEdit*>(QStringLiteral("txtLog"))->toPlainText();
             delete form;
             EXPECT_TRUE(log.contains(QStringLiteral("Backup Completed"))) << log.toStdString();
             EXPECT_TRUE(none.ok() && none.allConsumed()) << none.report().toStdString();
         }},
        {"invoice run",
         [this] {
             invoicing::RunParams p;
             p.from = QStringLiteral("01/03/2026");
             p.to = QStringLiteral("31/03/2026");
             invoicing::Generate({db(), QStringLiteral("STN1"), QStringLiteral("HOUSE")}, invoicing::GeneratorKind::AccountByCustomer, p);
         }},
        {"payment marking", [this] { invoicing::MarkInvoicesPaid(db(), {1}, QStringLiteral("31/03/2026"), QStringLiteral("STN1")); }},
    };
    const QDir folder(co->folder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        QProcess& dying = startStation(QStringLiteral("STN2"), QStringLiteral("note"), 600000);
        ASSERT_TRUE(dying.waitForReadyRead(30000)) << dying.readAllStandardError().toStdString();
        ASSERT_EQ(dying.readAllStandardOutput().trimmed(), QByteArray("noted"));
        const QString note = QStringLiteral("cv.mdb-work.%1-1").arg(dying.processId());
        dying.kill();
        ASSERT_TRUE(dying.waitForFinished(10000));
        ASSERT_TRUE(folder.exists(note)) << "the killed station left its note";

        c.run();
        EXPECT_FALSE(folder.exists(note)) << "the note stays after the " << c.work;
        EXPECT_EQ(folder.entryList({QStringLiteral("*-work.*")}, QDir::Files | QDir::Hidden), QStringList())
            << "the work's own note goes with it";
    }
}

} // namespace
