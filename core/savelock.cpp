#include "core/savelock.h"

#include "core/globals.h"
#include "core/notice.h"
#include "core/winapi.h"
#include "db/busy.h"
#include "db/db.h"
#include "ui/modal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace core {

namespace {

constexpr int kDefaultQuestionDelay = 6000;
int gQuestionDelay = kDefaultQuestionDelay;

const QString kSetTitle = QStringLiteral("Set System Lock");
const QString kClearTitle = QStringLiteral("Clear System Lock");

db::Database& companyDb()
{
    if (!gDB || !gDB->IsOpen())
        throw db::DbError(QStringLiteral("The company database is not open."));
    return *gDB;
}

// iD of the first row, read afresh ("" for Null). A table without rows (a company made before
// the schema created the row) gets its row first, holding newRowValue: under the write lock, so
// stations that find it empty at once add one row between them, not one each.
QString readHolder(db::Database& database, const vb::Variant& newRowValue)
{
    const QString sql = QStringLiteral("SELECT * FROM [LOCK]");
    {
        auto rs = database.OpenRecordset(sql);
        if (!rs->Eof())
            return (*rs)[QStringLiteral("iD")].toString();
    }
    db::Transaction tx(database);
    auto rs = database.OpenRecordset(sql);
    QString id;
    if (rs->Eof()) {
        rs->AddNew();
        (*rs)[QStringLiteral("iD")] = newRowValue;
        rs->Update();
    } else {
        id = (*rs)[QStringLiteral("iD")].toString();
    }
    rs->Close();
    tx.Commit();
    return id;
}

// Station IDs compare exactly: StrComp with binary compare, as plain = ignores case.
// The take succeeds only when the row changed and the first row now names the station.
bool takeIfFree(db::Database& database, const QString& station)
{
    const long n = database.Execute(QStringLiteral("UPDATE [LOCK] SET iD = ? WHERE iD Is Null OR iD = ''"),
                                    {vb::Variant(station)});
    return n > 0 && readHolder(database, vb::Variant::null()) == station;
}

bool takeFrom(db::Database& database, const QString& station, const QString& holder)
{
    const long n = database.Execute(QStringLiteral("UPDATE [LOCK] SET iD = ? WHERE StrComp(iD, ?, 0) = 0"),
                                    {vb::Variant(station), vb::Variant(holder)});
    return n > 0 && readHolder(database, vb::Variant::null()) == station;
}

// Empties iD only while it still names holder.
bool releaseFrom(db::Database& database, const QString& holder)
{
    return database.Execute(QStringLiteral("UPDATE [LOCK] SET iD = '' WHERE StrComp(iD, ?, 0) = 0"),
                            {vb::Variant(holder)}) > 0;
}

// A station whose save failed because the connection to the server was lost cannot let the lock
// go then: it lets it go as soon as the connection is opened again, so the other stations are not
// kept waiting (and asked) for a save that has ended. Only while the row still names it.
void releaseOnReconnect(db::Database& database, const QString& station)
{
    if (database.ConnectionLost())
        database.AfterReconnect([&database, station] { releaseFrom(database, station); });
}

QString waitingText(const QString& lead, const QString& holder)
{
    return QStringLiteral("%1 for a Lock Release from Station '%2' !  Is Anyone in the Middle of Saving a Record ?")
        .arg(lead, holder);
}

// Put to whom the connection names; with nobody to ask (a batch, a test, the command-line
// program) the answer is a box's left unanswered: No, so a take waits on and a release clears.
int ask(db::Database& database, const Notice& question)
{
    const db::Database::Asker& asker = database.UserAsker();
    return asker ? asker(question.text, question.buttons, question.title) : ui::CancelAnswerFor(question.buttons);
}

bool clearAnyway(db::Database& database)
{
    return ask(database, {QStringLiteral("Clear Lock Anyway ?"), ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2, kClearTitle}) == ui::vbYes;
}

// An invoice run, payment marking, backup or database update is in progress on the file: the lock
// is held by a station that is working, so nobody is asked to clear it.
bool longWorkGoesOn(db::Database& database)
{
    return !db::BusyWorkOf(database.Name()).isEmpty();
}

void takeLock(db::Database& database, const QString& station);
void letGo(db::Database& database, const QString& station);

void pause(int ms)
{
    QCoreApplication::processEvents();
    Wait(ms);
}

// When a waiting station asks about the holder. The delay is the present holder's: a station
// that took the lock the moment a long run let it go has not been saving for the run's minutes.
// Elapsed time, not the clock's seconds: a wait across the turn of a minute asks on time too.
class HolderWait {
public:
    explicit HolderWait(const QString& holder) : m_seen(holder) { m_waited.start(); }

    bool timeToAsk(db::Database& database, const vb::Variant& newRow, const QString& holder)
    {
        if (holder != m_seen) {
            m_seen = holder;
            m_waited.restart();
            return false;
        }
        if (m_waited.elapsed() <= gQuestionDelay)
            return false;
        if (longWorkGoesOn(database)) {
            m_waited.restart();
            return false;
        }
        // Long work that ended between the two reads has let its lock go: ask only about a
        // holder that is still there once no work is found.
        return readHolder(database, newRow) == holder;
    }
    void asked() { m_waited.restart(); }

private:
    QString m_seen;
    QElapsedTimer m_waited;
};

} // namespace

void SetSystemLockQuestionDelay(int ms)
{
    gQuestionDelay = ms > 0 ? ms : kDefaultQuestionDelay;
}

void SetSystemLock(const QString& station)
{
    SetSystemLock(companyDb(), station);
}

void SetSystemLock(db::Database& database, const QString& station)
{
    try {
        takeLock(database, station);
    } catch (...) {
        // The take may have been stored before the connection went.
        releaseOnReconnect(database, station);
        throw;
    }
}

void ClearSystemLock(db::Database& database, const QString& station)
{
    try {
        letGo(database, station);
    } catch (...) {
        releaseOnReconnect(database, station);
        throw;
    }
}

namespace {

void takeLock(db::Database& database, const QString& station)
{
    const vb::Variant newRow = vb::Variant::null();
    QString holder = readHolder(database, newRow);
    if (holder == station)
        return;
    if (holder.isEmpty() && takeIfFree(database, station))
        return;

    HolderWait wait(holder);
    for (;;) {
        pause(100);
        holder = readHolder(database, newRow);
        if (holder == station)
            return;
        if (holder.isEmpty()) {
            if (takeIfFree(database, station))
                return;
            continue;
        }
        if (!wait.timeToAsk(database, newRow, holder))
            continue;
        const int answer = ask(database, {waitingText(QStringLiteral("Waiting"), holder), ui::vbQuestion | ui::vbYesNo, kSetTitle});
        // Only the holder the user agreed to clear is replaced; if it changed meanwhile, wait on.
        if (answer == ui::vbNo && clearAnyway(database) && takeFrom(database, station, holder))
            return;
        wait.asked();
    }
}

void letGo(db::Database& database, const QString& station)
{
    const vb::Variant newRow{QString()};
    QString holder = readHolder(database, newRow);
    if (holder == station) {
        // Taken over since it was read: then it is no longer ours to clear.
        releaseFrom(database, station);
        return;
    }
    if (holder.isEmpty())
        return;

    HolderWait wait(holder);
    for (;;) {
        pause(1000);
        holder = readHolder(database, newRow);
        if (holder.isEmpty())
            return;
        if (holder == station) {
            releaseFrom(database, station);
            return;
        }
        if (!wait.timeToAsk(database, newRow, holder))
            continue;
        const int answer = ask(database, {waitingText(QStringLiteral("Wating"), holder), ui::vbQuestion | ui::vbYesNo, kClearTitle});
        if ((answer == ui::vbNo || clearAnyway(database)) && releaseFrom(database, holder))
            return;
        wait.asked();
    }
}

} // namespace

bool ReleaseSystemLockWith(db::Database& database, const QString& station)
{
    return releaseFrom(database, station);
}

void ClearSystemLock(const QString& station)
{
    ClearSystemLock(companyDb(), station);
}

SystemLockScope::SystemLockScope() : SystemLockScope(companyDb(), gStationID) {}

SystemLockScope::SystemLockScope(db::Database& database, const QString& station)
    : m_database(database), m_station(station)
{
    SetSystemLock(m_database, m_station);
}

SystemLockScope::~SystemLockScope()
{
    try {
        ClearSystemLock(m_database, m_station);
    } catch (...) {
        // The save's own outcome is what the caller hears of; a row left holding this station's
        // ID is taken as its own by its next save.
    }
}

} // namespace core
