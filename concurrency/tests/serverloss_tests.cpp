// A server that goes away and comes back: the save it cuts fails, is all or nothing and leaves
// the save lock free once the station is back; the next action of every station opens its
// connection again; Exit works with the server down. On a cluster of the test's own, so that
// stopping it disturbs no other test.
#include "db/db.h"
#include "testsupport/company_fixture.h"
#include "testsupport/owncluster.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using testsupport::OwnCluster;

bool awaitFile(const QString& file, QProcess& station)
{
    for (int i = 0; i < 1200 && !QFileInfo::exists(file); ++i) {
        if (station.state() == QProcess::NotRunning)
            return QFileInfo::exists(file);
        QThread::msleep(50);
    }
    return QFileInfo::exists(file);
}

void touch(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
}

} // namespace

// A station in the middle of a save under the save lock when the server stops: the save fails,
// saying the connection was lost, and nothing of it is stored; once the server is back, the
// station's next action works and lets the lock go, another station's connection opened before
// the stop works at its next action, and the station's next save is stored. With the server
// stopped again, Exit ends the station.
TEST(ServerComesBack, ASaveCutByTheServersStopFailsAndTheNextActionsWork)
{
    OwnCluster cluster;
    ASSERT_FALSE(cluster.uri().isEmpty());
    testsupport::TempCompany co(false, testsupport::Backend::Server);
    co.db().Execute(QStringLiteral("CREATE TABLE Tally (N LONG)"));
    co.db().Execute(QStringLiteral("INSERT INTO Tally (N) VALUES (0)"));

    const QString start = co.folder() + QStringLiteral("go");
    QProcess station;
    station.start(QStringLiteral(CV_STATION_WORKER), {co.cvPath(), QStringLiteral("STN1"), QStringLiteral("comeback"),
                                                      QStringLiteral("0"), start});
    ASSERT_TRUE(station.waitForStarted(10000));
    touch(start);
    auto step = [&](const char* what) {
        return awaitFile(start + QLatin1Char('.') + QLatin1String(what), station);
    };
    auto said = [&] { return station.readAllStandardOutput().toStdString() + station.readAllStandardError().toStdString(); };

    ASSERT_TRUE(step("mid")) << said();
    cluster.run(QStringLiteral("down"));
    touch(start + QStringLiteral(".down"));
    ASSERT_TRUE(step("failed")) << said();
    cluster.run(QStringLiteral("up"));
    touch(start + QStringLiteral(".up"));
    ASSERT_TRUE(step("read")) << said();

    EXPECT_EQ(co.db().Value(QStringLiteral("SELECT iD FROM [LOCK]")).toString(), QString())
        << "the station whose save failed let the lock go when its connection came back";
    EXPECT_EQ(co.db().Value(QStringLiteral("SELECT N FROM Tally")).toLong(), 0) << "the cut save stored nothing";
    touch(start + QStringLiteral(".checked"));
    ASSERT_TRUE(step("saved")) << said();
    EXPECT_EQ(co.db().Value(QStringLiteral("SELECT N FROM Tally")).toLong(), 1);
    EXPECT_EQ(co.db().Value(QStringLiteral("SELECT iD FROM [LOCK]")).toString(), QString());

    cluster.run(QStringLiteral("down"));
    touch(start + QStringLiteral(".down2"));
    ASSERT_TRUE(station.waitForFinished(60000)) << "Exit did not end the station with the server down";
    const QString out = QString::fromUtf8(station.readAllStandardOutput());
    EXPECT_EQ(station.exitCode(), 0) << out.toStdString() << station.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("the first save failed: The connection to the server database was lost")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("read 0\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("the second save was stored"))) << out.toStdString();
    co.closeDb();
    cluster.run(QStringLiteral("up")); // the scratch database is dropped as the test ends
}
