#include "db/background.h"

#include "db/database.h"
#include "db/jettypes.h"

#include <QMetaObject>
#include <atomic>
#include <mutex>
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
    std::mutex handleLock; // guards handle against the connection's close
    sqlite3* handle = nullptr;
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

BackgroundRead::BackgroundRead(QObject* owner, const QString& databaseName, Work work, Done done)
    : m_s(std::make_shared<Job::State>())
{
    m_s->owner = owner;
    m_thread = std::thread([s = m_s, databaseName, work = std::move(work), done = std::move(done)] {
        QString error;
        Job job(s);
        try {
            auto own = Database::Open(databaseName);
            {
                std::lock_guard<std::mutex> lock(s->handleLock);
                s->handle = own->handle();
            }
            try {
                if (!s->stopped)
                    work(*own, job);
            } catch (...) {
                std::lock_guard<std::mutex> lock(s->handleLock);
                s->handle = nullptr;
                throw;
            }
            std::lock_guard<std::mutex> lock(s->handleLock);
            s->handle = nullptr;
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

void BackgroundRead::Stop()
{
    m_s->stopped = true;
    std::lock_guard<std::mutex> lock(m_s->handleLock);
    if (m_s->handle)
        sqlite3_interrupt(m_s->handle);
}

bool BackgroundRead::Finished() const { return m_s->finished; }

} // namespace db
