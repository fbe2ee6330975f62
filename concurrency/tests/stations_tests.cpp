// Eight stations saving into one company at once, each a process of its own with its own
// connection, lose nothing.
#include "db/db.h"
#include "testsupport/company_fixture.h"

#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int kStations = 8;

class Stations : public ::testing::Test {
protected:
    // Starts kStations workers of the mode, lets them go at once and waits for them all; each must
    // finish without an error. holdWriteLock: this connection keeps the write lock for the first
    // half second, so every station has read before any can write.
    void runStations(const QString& mode, int count, bool holdWriteLock = false)
    {
        const QString start = co.folder() + QStringLiteral("go");
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < kStations; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(CV_STATION_WORKER),
                     {co.cvPath(), QStringLiteral("STN%1").arg(i + 1), mode, QString::number(count), start});
            ASSERT_TRUE(p->waitForStarted(10000)) << p->errorString().toStdString();
            procs.push_back(std::move(p));
        }
        {
            std::unique_ptr<db::Transaction> hold;
            if (holdWriteLock)
                hold = std::make_unique<db::Transaction>(co.db());
            QFile go(start);
            ASSERT_TRUE(go.open(QIODevice::WriteOnly));
            go.close();
            if (hold)
                QThread::msleep(500);
        }
        for (auto& p : procs) {
            ASSERT_TRUE(p->waitForFinished(60000)) << "a station did not finish";
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
    }

    vb::Variant scalar(const QString& sql)
    {
        auto rs = co.db().OpenRecordset(sql);
        return rs->Eof() ? vb::Variant::null() : rs->Fields()[0].Value();
    }

    testsupport::TempCompany co;
};

TEST_F(Stations, LockedSavesFromEightStationsLoseNothing)
{
    constexpr int kSaves = 12;
    // The first use of an empty LOCK table, as in a company made before the table came with its
    // row: every station finds it empty before any of them can add the row.
    co.db().Execute("DELETE FROM [LOCK]");
    co.db().Execute("CREATE TABLE Tally (N LONG)");
    co.db().Execute("INSERT INTO Tally (N) VALUES (0)");
    runStations(QStringLiteral("savelock"), kSaves, true);
    EXPECT_EQ(scalar("SELECT N FROM Tally").toLong(), kStations * kSaves);
    EXPECT_EQ(scalar("SELECT Count(*) FROM [LOCK]").toLong(), 1);
    EXPECT_EQ(scalar("SELECT iD FROM [LOCK]").toString(), "");
}

TEST_F(Stations, BalanceAdjustsFromEightStationsLoseNothing)
{
    constexpr int kAdjusts = 25;
    co.db().Execute("INSERT INTO Customers (CuRef, Bal) VALUES ('MULTI', 10)");
    runStations(QStringLiteral("balance"), kAdjusts);
    EXPECT_DOUBLE_EQ(scalar("SELECT Bal FROM Customers WHERE CuRef = 'MULTI'").toDouble(), 10 + kStations * kAdjusts * 1.25);
}

TEST(SaveLockTable, ANewCompanyHasTheOneFreeRow)
{
    testsupport::TempCompany co;
    auto rs = co.db().OpenRecordset("LOCK");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ((*rs)["iD"].toString(), "");
}

} // namespace
