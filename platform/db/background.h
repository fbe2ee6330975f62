// A read on a connection of its own, in a thread of its own, so that the window that asked for it
// goes on answering while it runs: the work hands what it has made to the window's thread a slice
// at a time, and ends early once stopped.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

namespace db {

class Database;

class BackgroundRead {
public:
    // The work's side: whether it has been stopped, and the way to hand a slice over.
    class Job {
    public:
        bool Stopped() const;
        // Ends the work (through an exception the thread catches) once it has been stopped: for a
        // row callback of Database::ReadRows.
        void EndIfStopped() const;
        // Runs deliver in the owner's thread at its next turn of the event loop, unless the read
        // has been stopped by then.
        void Hand(std::function<void()> deliver);

    private:
        friend class BackgroundRead;
        struct State;
        explicit Job(std::shared_ptr<State> s) : m_s(std::move(s)) {}
        std::shared_ptr<State> m_s;
    };
    using Work = std::function<void(Database& own, Job& job)>;
    // done runs in the owner's thread after every slice: error is the work's message, "" when it
    // ended well.
    using Done = std::function<void(const QString& error)>;

    // Opens a connection to the database of that name (a file or a server) and runs work on it.
    // The owner outlives the read: the read is its member, or stopped before it goes.
    BackgroundRead(QObject* owner, const QString& databaseName, Work work, Done done);
    // Stops the work and waits for its thread.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // No slice is handed over after this, nor done run; a statement under way on a file ends
    // within a thousand of its steps, one on a server at its next row.
    void Stop();
    bool Finished() const;

private:
    std::shared_ptr<Job::State> m_s;
    std::thread m_thread;
};

} // namespace db
