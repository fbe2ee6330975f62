#include "db/background.h"

#include "db/database.h"
#include "db/jettypes.h"

#include <QMetaObject>
#include <atomic>
#include <sqlite3.h>

namespace db {

namespace {

// Thrown by EndIfStopped, caught by the thread alone.
struct StoppedRead {};

} // namespace

struct BackgroundRead::Job::State {
    QObject* owner = nullptr;
    std::atomic<bool> stopped{false};
    std::atomic<bool> finished{false};
};

bool BackgroundRead::Job::Stopped() const { return m_s->stopped; }

void BackgroundRead::Job::EndIfStopped() const
{
    if (m_s->stopped)
        throw StoppedRead();
}

void BackgroundRead::Job::Hand(std::function<void()> deliver)
{
    if (m_s->stopped)
        return;
    // Queued on the owner: run in order with the other slices and done.
    QMetaObject::invokeMethod(
        m_s->owner,
        [s = m_s, deliver = std::move(deliver)] {
            if (!s->stopped)
                deliver();
        },
        Qt::QueuedConnection);
}

namespace {

// SQLite asks this every thousand steps of a statement: a read stopped ends there, before its
// first row as well as between rows.
int EndWhenStopped(void* stopped) { return static_cast<std::atomic<bool>*>(stopped)->load() ? 1 : 0; }

} // namespace

BackgroundRead::BackgroundRead(QObject* owner, const QString& databaseName, Work work, Done done)
    : m_s(std::make_shared<Job::State>())
{
    m_s->owner = owner;
    m_thread = std::thread([s = m_s, databaseName, work = std::move(work), done = std::move(done)] {
        QString error;
        Job job(s);
        try {
            auto own = Database::Open(databaseName);
            if (sqlite3* h = own->handle())
                sqlite3_progress_handler(h, 1000, EndWhenStopped, &s->stopped);
            if (!s->stopped)
                work(*own, job);
        } catch (const StoppedRead&) {
        } catch (const DbError& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("The read failed.");
        }
        job.Hand([s, done, error] {
            s->finished = true;
            done(error);
        });
    });
}

BackgroundRead::~BackgroundRead()
{
    Stop();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundRead::Stop() { m_s->stopped = true; }

bool BackgroundRead::Finished() const { return m_s->finished; }

} // namespace db
