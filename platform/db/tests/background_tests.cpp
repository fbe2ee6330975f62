#include "db/background.h"
#include "db_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

namespace {

class BackgroundReadTest : public DbFixture {};

// The slices reach the owner's thread in the order handed, then done; a fault of the work reaches
// done as its message; Stop ends a statement under way at once (a file's read is interrupted),
// and nothing of the read runs in the owner after it.
TEST_F(BackgroundReadTest, SlicesArriveInOrderFaultsReachDoneAndStopEndsAStatementUnderWay)
{
    QObject owner;
    auto runToDone = [&](db::BackgroundRead::Work work) {
        QStringList seen;
        QEventLoop loop;
        db::BackgroundRead read(&owner, cvPath, std::move(work), [&](const QString& error) {
            seen << QStringLiteral("done:") + error;
            loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit); // only a hang reaches it
        loop.exec();
        return seen;
    };

    QStringList slices;
    const QStringList ended = runToDone([&](db::Database& own, db::BackgroundRead::Job& job) {
        own.ReadRows(QStringLiteral("SELECT CuRef FROM So ORDER BY SoNo"), {}, [&](const db::RowView& r) {
            job.Hand([&slices, ref = r.Text(0)] { slices << ref; });
        });
    });
    EXPECT_EQ(ended, QStringList{"done:"});
    QStringList stored;
    cv->ReadRows(QStringLiteral("SELECT CuRef FROM So ORDER BY SoNo"), {}, [&](const db::RowView& r) { stored << r.Text(0); });
    EXPECT_GT(stored.size(), 1);
    EXPECT_EQ(slices, stored);

    const QStringList failed = runToDone([](db::Database& own, db::BackgroundRead::Job&) {
        own.ReadRows(QStringLiteral("SELECT Nothing FROM NoSuchTable"), {}, [](const db::RowView&) {});
    });
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("done:")) && failed[0].size() > 5) << failed[0].toStdString();

    // A statement that would run for minutes, stopped once it has begun.
    bool doneRan = false;
    auto started = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer clock;
    {
        db::BackgroundRead read(
            &owner, cvPath,
            [started](db::Database& own, db::BackgroundRead::Job& job) {
                *started = true;
                own.ReadRows(QStringLiteral("SELECT Count(*) FROM So AS A, So AS B, So AS C, So AS D, So AS E, So AS F, So AS G, "
                                            "So AS H, So AS I, So AS J, So AS K, So AS L, So AS M, So AS N, So AS O, So AS P, "
                                            "So AS Q, So AS R, So AS S, So AS T, So AS U, So AS V, So AS W, So AS X, So AS Y"),
                             {}, [&](const db::RowView&) { job.Hand([] {}); });
            },
            [&](const QString&) { doneRan = true; });
        QElapsedTimer wait;
        wait.start();
        while (!*started && wait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(*started);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        clock.start();
        read.Stop();
    } // the thread is joined here
    // Run to its end, the statement would take far longer than a minute.
    EXPECT_LT(clock.elapsed(), 60000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(doneRan);
}

} // namespace
