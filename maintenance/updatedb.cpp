#include "maintenance/updatedb.h"

#include "core/files.h"
#include "core/globals.h"
#include "db/busy.h"
#include "db/db.h"
#include "db/quoting.h"
#include "db/transaction.h"
#include "maintenance/backup.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "sys/paths.h"
#include "sys/system.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace core;

namespace maintenance {

namespace {

const QString kTitle = QStringLiteral("Update Database");

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

QString JetTypeText(const db::Field& f)
{
    switch (f.Type()) {
    case db::dbBoolean:
        return QStringLiteral("YESNO");
    case db::dbByte:
        return QStringLiteral("BYTE");
    case db::dbInteger:
        return QStringLiteral("SHORT");
    case db::dbLong:
        return QStringLiteral("LONG");
    case db::dbCurrency:
        return QStringLiteral("CURRENCY");
    case db::dbSingle:
        return QStringLiteral("SINGLE");
    case db::dbDouble:
        return QStringLiteral("DOUBLE");
    case db::dbDate:
        return QStringLiteral("DATETIME");
    case db::dbLongBinary:
        return QStringLiteral("LONGBINARY");
    case db::dbMemo:
        return QStringLiteral("MEMO");
    default:
        return QStringLiteral("TEXT(%1)").arg(f.Size() > 0 ? f.Size() : 255);
    }
}

namespace {

bool isSystemTable(const QString& name)
{
    return name.toUpper().startsWith(QStringLiteral("MSYS"));
}

// The table's fields the source lacks: the fields a run deletes.
QStringList fieldsToDelete(db::TableDef& source, db::TableDef& target)
{
    QStringList out;
    for (db::Field& f : target.Fields())
        if (!source.Fields().Contains(f.Name()))
            out << f.Name();
    return out;
}

// The rows every new company is delivered with (schema::BaseDataFiles) that go into table, added
// to it; the number added.
int addBaseRows(db::Database& target, const QString& table)
{
    static const QRegularExpression insertInto(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\\[?([A-Za-z0-9_]+)\\]?[\\s(]"),
                                               QRegularExpression::CaseInsensitiveOption);
    int added = 0;
    for (const QString& script : schema::BaseDataFiles()) {
        for (const QString& statement : schema::ReadStatements(script)) {
            const QRegularExpressionMatch m = insertInto.match(statement);
            if (m.hasMatch() && m.captured(1).compare(table, Qt::CaseInsensitive) == 0) {
                target.Execute(statement);
                ++added;
            }
        }
    }
    return added;
}

// A server company's dump is written under a name of its own until it has passed its check: a
// folder "<dump>.unfinished" beside where it goes, made by the run, holding the run's mark (the
// file kDumpMark, locked for as long as the run lives) and the dump (kDumpWritten). Only the
// checked dump is renamed to its own name, so a run killed part way never leaves a dump there
// that does not restore. A later run removes such a folder only where it can prove it is one a
// killed update of this company left; anything else is told and left as it is.
const QLatin1String kUnfinished(".unfinished");
const QLatin1String kDumpMark("made-by");
const QLatin1String kDumpWritten("unfinished.pgdump");

QString errnoText(int e = errno)
{
    return QString::fromLocal8Bit(std::strerror(e));
}

// The mark's first line: whose update made the folder.
QString dumpMarkLine(const QString& place)
{
    return QStringLiteral("Corvane Update Database dump of ") + place;
}

// The run's own dump. The shared data folder is the group's to write, so any member may rename or
// replace what lies in it at any moment: everything here goes through the run's own handles, on
// the data folder and on the folder it made (which only its owner may write), and the file it
// made in that, never again by a name there.
class UnfinishedDump {
public:
    explicit UnfinishedDump(const QString& checkedName) : m_checked(checkedName), m_folder(checkedName + kUnfinished) {}
    ~UnfinishedDump()
    {
        clear();
        for (const int fd : {m_dump, m_data})
            if (fd >= 0)
                ::close(fd);
    }
    UnfinishedDump(const UnfinishedDump&) = delete;
    UnfinishedDump& operator=(const UnfinishedDump&) = delete;

    // Makes the folder, its mark and the empty dump file: "" or why not (nothing of the run's
    // left then).
    QString Make(const QString& place)
    {
        const QFileInfo checked(m_checked);
        m_checkedEntry = QFile::encodeName(checked.fileName());
        m_folderEntry = m_checkedEntry + QByteArray(kUnfinished.data(), kUnfinished.size());
        m_data = ::open(QFile::encodeName(checked.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_data < 0)
            return QStringLiteral("Cannot open %1: %2").arg(checked.absolutePath(), errnoText());
        if (::mkdirat(m_data, m_folderEntry.constData(), 0750) != 0)
            return QStringLiteral("Cannot make %1: %2").arg(m_folder, errnoText());
        // The folder opened is the one just made: no link, the run's own, written by it alone,
        // and empty.
        struct stat made {};
        const bool seen = ::fstatat(m_data, m_folderEntry.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0;
        m_dir = ::openat(m_data, m_folderEntry.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_dir < 0 || ::fstat(m_dir, &m_dirStat) != 0 || !seen || made.st_dev != m_dirStat.st_dev ||
            made.st_ino != m_dirStat.st_ino || m_dirStat.st_uid != ::geteuid() || (m_dirStat.st_mode & (S_IWGRP | S_IWOTH)) ||
            !emptyFolder()) {
            const QString why = m_dir < 0 ? errnoText() : QStringLiteral("another has been put in its place");
            if (m_dir >= 0)
                ::close(m_dir);
            m_dir = -1;
            return QStringLiteral("Cannot open the folder %1 it made: %2").arg(m_folder, why);
        }
        m_mark = ::openat(m_dir, kDumpMark.data(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
        // Another run looking at the folder this moment lets the lock go at once.
        const QByteArray mark = (dumpMarkLine(place) + QStringLiteral("\nStation %1, process %2 on %3\n")
                                                          .arg(gStationID)
                                                          .arg(::getpid())
                                                          .arg(sys::HostComputerName()))
                                    .toUtf8();
        if (m_mark < 0 || ::flock(m_mark, LOCK_EX) != 0 || ::write(m_mark, mark.constData(), size_t(mark.size())) != mark.size()) {
            const QString why = errnoText();
            clear();
            return QStringLiteral("Cannot mark %1: %2").arg(m_folder, why);
        }
        // Read by the group, written by its maker only.
        m_dump = ::openat(m_dir, kDumpWritten.data(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
        if (m_dump < 0 || ::fstat(m_dump, &m_dumpStat) != 0 || ::fchmod(m_dump, 0640) != 0) {
            const QString why = errnoText();
            clear();
            return QStringLiteral("Cannot write %1/%2: %3").arg(m_folder, kDumpWritten, why);
        }
        return QString();
    }

    // The dump file, open for writing and reading.
    int fd() const { return m_dump; }

    // The checked dump renamed to its own name, never over a file (or link) of that name, and
    // found there: "" or why not.
    QString PutInPlace()
    {
        // What the check read is what is named: the file, as it stands now.
        if (::fstat(m_dump, &m_dumpStat) != 0)
            return QStringLiteral("Cannot read the checked dump: %1").arg(errnoText());
        struct stat there {};
        if (::fstatat(m_dir, kDumpWritten.data(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(there, m_dumpStat))
            return QStringLiteral("The checked dump is no longer in %1").arg(m_folder);
        int done = ::renameat2(m_dir, kDumpWritten.data(), m_data, m_checkedEntry.constData(), RENAME_NOREPLACE);
        if (done != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            // A file system that cannot refuse a rename over a name: looked at first.
            if (::fstatat(m_data, m_checkedEntry.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
                errno = EEXIST;
            else
                done = ::renameat(m_dir, kDumpWritten.data(), m_data, m_checkedEntry.constData());
        }
        if (done != 0)
            return QStringLiteral("Cannot name the checked dump %1: %2").arg(m_checked, errnoText());
        clear();
        return InPlace();
    }

    // "" when the file under the checked name is the dump the run checked, as it was checked: not
    // a link, not another file, not changed since; else what is there instead.
    QString InPlace() const
    {
        struct stat there {};
        struct stat now {};
        if (::fstatat(m_data, m_checkedEntry.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0)
            return QStringLiteral("The checked dump %1 is gone: %2").arg(m_checked, errnoText());
        if (::fstat(m_dump, &now) != 0 || !sameFile(there, m_dumpStat) || !sameFile(now, m_dumpStat))
            return QStringLiteral("%1 is no longer the dump this update checked").arg(m_checked);
        return QString();
    }

private:
    static bool sameFile(const struct stat& a, const struct stat& b)
    {
        return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
               a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    }

    bool emptyFolder() const
    {
        const int listed = ::fcntl(m_dir, F_DUPFD_CLOEXEC, 0);
        DIR* d = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!d) {
            if (listed >= 0)
                ::close(listed);
            return false;
        }
        bool empty = true;
        while (const dirent* e = ::readdir(d))
            empty = empty && (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0);
        ::closedir(d);
        return empty;
    }

    // What the run made goes, through its own folder: the dump unless named, then the mark, then
    // the folder, and that only while its name still leads to it; the lock let go last.
    void clear()
    {
        if (m_dir >= 0) {
            struct stat there {};
            if (::fstatat(m_dir, kDumpWritten.data(), &there, AT_SYMLINK_NOFOLLOW) == 0 && m_dump >= 0 &&
                there.st_dev == m_dumpStat.st_dev && there.st_ino == m_dumpStat.st_ino)
                ::unlinkat(m_dir, kDumpWritten.data(), 0);
            ::unlinkat(m_dir, kDumpMark.data(), 0);
            if (::fstatat(m_data, m_folderEntry.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode) &&
                there.st_dev == m_dirStat.st_dev && there.st_ino == m_dirStat.st_ino)
                ::unlinkat(m_data, m_folderEntry.constData(), AT_REMOVEDIR);
            ::close(m_dir);
            m_dir = -1;
        }
        if (m_mark >= 0)
            ::close(m_mark);
        m_mark = -1;
    }

    QString m_checked, m_folder;
    QByteArray m_checkedEntry, m_folderEntry;
    int m_data = -1, m_dir = -1, m_mark = -1, m_dump = -1;
    struct stat m_dirStat {};
    struct stat m_dumpStat {};
};

// Each unfinished dump folder of the data folder: removed when it is provably one a killed update
// of this company left (a folder, not a link, whose mark names this company, whose mark no live
// run holds, and which holds nothing but the mark and a dump); left as it is otherwise. removed
// and kept get a line on each.
void clearUnfinishedDumps(const QString& dataDir, const QString& place, QStringList& removed, QStringList& kept)
{
    static const QRegularExpression unfinished(QStringLiteral("^cv_before_update_.*\\.pgdump\\.unfinished$"));
    QDir folder(sys::NativePath(dataDir));
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (!unfinished.match(name).hasMatch())
            continue;
        const QString path = folder.filePath(name);
        auto keep = [&](const QString& why) { kept << QStringLiteral("%1 (%2)").arg(path, why); };
        const int dir = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) {
            keep(errno == ENOTDIR || errno == ELOOP ? QStringLiteral("it is not a folder an update made")
                                                    : QStringLiteral("it cannot be opened: %1").arg(errnoText()));
            continue;
        }
        const int mark = ::openat(dir, kDumpMark.data(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (mark < 0 || ::fstat(mark, &st) != 0 || !S_ISREG(st.st_mode)) {
            keep(mark < 0 && errno != ENOENT && errno != ELOOP
                     ? QStringLiteral("its mark cannot be read: %1").arg(errnoText())
                     : QStringLiteral("it carries no mark of an update"));
            if (mark >= 0)
                ::close(mark);
            ::close(dir);
            continue;
        }
        const bool gone = ::flock(mark, LOCK_EX | LOCK_NB) == 0;
        char text[1024];
        const ssize_t n = ::pread(mark, text, sizeof text, 0);
        const QStringList lines = QString::fromUtf8(text, int(std::max<ssize_t>(n, 0))).split(QLatin1Char('\n'));
        const QString maker = lines.value(1).trimmed();
        // What else it holds: only the mark and a dump (a file, not a link) are an update's.
        QStringList others;
        if (DIR* d = ::fdopendir(::dup(dir))) {
            while (const dirent* e = ::readdir(d)) {
                const QString entry = QFile::decodeName(e->d_name);
                if (entry == QLatin1String(".") || entry == QLatin1String("..") || entry == kDumpMark)
                    continue;
                struct stat es {};
                if (entry != kDumpWritten || ::fstatat(dir, e->d_name, &es, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(es.st_mode))
                    others << entry;
            }
            ::closedir(d);
        } else {
            others << QStringLiteral("what cannot be listed");
        }
        if (lines.value(0) != dumpMarkLine(place))
            keep(lines.value(0).startsWith(dumpMarkLine(QString()))
                     ? QStringLiteral("it is another company's: %1").arg(lines.value(0).mid(dumpMarkLine(QString()).size()))
                     : QStringLiteral("it carries no mark of an update"));
        else if (!gone)
            keep(QStringLiteral("an update still running is writing it: %1").arg(maker));
        else if (!others.isEmpty())
            keep(QStringLiteral("it holds %1 besides the dump").arg(others.join(QStringLiteral(", "))));
        else {
            ::unlinkat(dir, kDumpWritten.data(), 0);
            ::unlinkat(dir, kDumpMark.data(), 0);
            if (::rmdir(QFile::encodeName(path).constData()) == 0)
                removed << QStringLiteral("%1, the unfinished dump of an update that was stopped (%2)").arg(path, maker);
            else
                keep(QStringLiteral("it cannot be removed: %1").arg(errnoText()));
        }
        ::close(mark);
        ::close(dir);
    }
}

} // namespace

QString UpdateSafetyCopyName(const QString& dataDir)
{
    return AddBackslash(dataDir) + QStringLiteral("cv_before_update_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".mdb");
}

namespace {

// db_update.log as the run writes it, line by line, saved whole.
struct UpdateLog {
    QString path = ProgramFolder() + QStringLiteral("db_update.log");
    QString text;
    bool committed = false; // the database holds the update

    void line(const QString& l) { text += l + QLatin1Char('\n'); }
    bool write() const { return vb::WriteTextFile(path, text); }
    void save() const
    {
        if (!write())
            throw std::runtime_error(QStringLiteral("Cannot write %1").arg(path).toStdString());
    }
};

core::Notice runUpdate(UpdateLog& updateLog);

} // namespace

core::Notice UpdateCompanyDatabase()
{
    UpdateLog log;
    try {
        return runUpdate(log);
    } catch (const std::exception& e) {
        // A run refused or failed is logged too, with the steps it logged before: the database
        // holds none of them, as its transaction was rolled back (and so the log says).
        if (!log.committed) {
            log.line(stamp() + QStringLiteral(" Fatal Error: ") + QString::fromUtf8(e.what()));
            log.line(stamp() + QStringLiteral(" The update stopped here and has changed nothing in ") + gDBFile);
            log.write(); // where even the log cannot be written, the error shown says why
        }
        throw;
    }
}

namespace {

core::Notice runUpdate(UpdateLog& updateLog)
{
    auto line = [&](const QString& text) { updateLog.line(text); };
    auto saveLog = [&] { updateLog.save(); };
    const QString targetPath = gDBFile;
    const QString sourcePath = AddBackslash(gDataDir) + QStringLiteral("cv_update.mdb");
    // A company on a server is read through the same table definitions; only finding it, and the
    // copy kept before fields holding data go, differ from a file.
    const bool onServer = db::IsServerName(targetPath);
    auto notFound = [&](const QString& m) {
        line(stamp() + QLatin1Char(' ') + m);
        saveLog();
        return core::Notice{m, ui::vbExclamation | ui::vbOKOnly, kTitle};
    };
    if (!onServer && !FileExists(targetPath))
        return notFound(QStringLiteral("Fatal Error: %1 NOT Found.").arg(targetPath));
    if (!FileExists(sourcePath))
        return notFound(QStringLiteral("Fatal Error: Update Source, %1 NOT Found.").arg(sourcePath));
    std::shared_ptr<db::Database> target;
    if (onServer) {
        try {
            target = db::Database::Open(targetPath);
        } catch (const db::DbError& e) {
            return notFound(QStringLiteral("Fatal Error: %1 NOT Found. (%2)").arg(targetPath, e.message()));
        }
    } else {
        target = db::Database::Open(sys::NativePath(targetPath));
    }
    auto source = db::Database::Open(sys::NativePath(sourcePath));
    std::optional<db::BusyWork> work;
    if (!onServer)
        work.emplace(sys::NativePath(targetPath), QStringLiteral("the database update on station %1").arg(gStationID));
    // What a killed update of this company left unfinished goes; anything else of that name is told.
    const QString place = onServer ? CompanyBackupOwner(gCoShortName, targetPath).place : QString();
    QStringList kept;
    if (onServer) {
        QStringList removed;
        clearUnfinishedDumps(gDataDir, place, removed, kept);
        for (const QString& r : removed)
            line(stamp() + QStringLiteral(" Removed ") + r);
        for (const QString& k : kept)
            line(stamp() + QStringLiteral(" Left as it is: ") + k);
    }

    // Fields that hold data are only deleted after a copy of the file as it is now.
    QString copy;
    for (auto& s : source->TableDefs()) {
        if (isSystemTable(s->Name()))
            continue;
        db::TableDef* t = target->TableDefs().Find(s->Name());
        if (!t || t->IsLink())
            continue;
        for (const QString& f : fieldsToDelete(*s, *t)) {
            const QString sql = QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 Is Not Null")
                                    .arg(db::SqlName(t->Name()), db::SqlName(f));
            if (target->Value(sql).toLong() > 0) {
                copy = UpdateSafetyCopyName(gDataDir);
                if (onServer)
                    copy.replace(QRegularExpression(QStringLiteral("\\.mdb$")), QStringLiteral(".pgdump"));
                break;
            }
        }
        if (!copy.isEmpty())
            break;
    }
    // Kept for as long as the run: no field goes unless the dump it checked is in place.
    std::optional<UnfinishedDump> dump;
    // A check database the dump's check made or found and could not drop: the log and the box
    // name it, the update going on (it is none of the company's data).
    QStringList checkLeft;
    auto stop = [&](const QString& problem) {
        return std::runtime_error(QStringLiteral("Cannot copy %1 to %2: no field has been changed. %3")
                                      .arg(targetPath, copy, problem)
                                      .toStdString());
    };
    if (!copy.isEmpty() && onServer) {
        // A dump of one moment, checked by restoring it, as the backup makes, and named as a
        // checked dump only then.
        QString left;
        dump.emplace(copy);
        QString problem = dump->Make(place);
        if (problem.isEmpty())
            problem = DumpServerDatabaseInto(targetPath, dump->fd(), &left);
        if (!left.isEmpty())
            checkLeft = left.split(QLatin1Char('\n'));
        for (const QString& l : checkLeft)
            line(stamp() + QLatin1Char(' ') + l);
        if (problem.isEmpty())
            problem = dump->PutInPlace();
        if (problem.isEmpty())
            DumpStepReached(DumpStep::Named);
        if (!problem.isEmpty())
            throw stop(problem);
    } else if (!copy.isEmpty()) {
        // Under the write lock, so the copy is the file as it stands.
        db::Transaction lock(*target);
        if (!QFile::copy(sys::NativePath(targetPath), copy))
            throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2: no field has been changed.")
                                         .arg(targetPath, copy)
                                         .toStdString());
        sys::MakeReadOnlyForGroup(copy);
        lock.Commit();
    }

    bool deletedData = false;
    db::Transaction tx(*target);
    for (auto& s : source->TableDefs()) {
        const QString name = s->Name();
        if (isSystemTable(name))
            continue;
        line(QString(72, QLatin1Char('-')));
        line(stamp() + QStringLiteral(" Discovered Table Name: ") + name);
        line(stamp() + QStringLiteral(" Checking for table in ") + targetPath);
        db::TableDef* t = target->TableDefs().Find(name);
        if (t) {
            const QString tname = t->Name();
            line(stamp() + QStringLiteral(" Table, %1 found in %2").arg(name, targetPath));
            line(stamp() + QStringLiteral(" Now checking fields in table, ") + name);
            const QStringList toDelete = fieldsToDelete(*s, *t);
            for (db::Field& f : s->Fields()) {
                if (t->Fields().Contains(f.Name())) {
                    line(stamp() + QStringLiteral(" Field, %1 found in %2").arg(f.Name(), tname));
                } else {
                    target->Execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                        .arg(db::SqlName(tname), db::SqlName(f.Name()), JetTypeText(f)));
                    line(stamp() + QStringLiteral(" Field, %1 created in %2").arg(f.Name(), tname));
                }
            }
            for (const QString& f : toDelete) {
                const bool held = target->Value(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 Is Not Null")
                                                    .arg(db::SqlName(tname), db::SqlName(f)))
                                      .toLong() > 0;
                target->Execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(db::SqlName(tname), db::SqlName(f)));
                line(stamp() + QStringLiteral(" Field, %1 deleted from %2").arg(f, tname));
                deletedData = deletedData || held;
            }
            target->TableDefs().Refresh();
            // A table left empty by an earlier update gets its delivered rows now.
            if (target->Value(QStringLiteral("SELECT Count(*) FROM %1").arg(db::SqlName(tname))).toLong() == 0) {
                if (const int added = addBaseRows(*target, tname))
                    line(stamp() + QStringLiteral(" %1 delivered rows added to empty table %2").arg(added).arg(tname));
            }
        } else {
            db::TableDef created(name);
            for (db::Field& f : s->Fields())
                created.Fields().Append(created.CreateField(f.Name(), f.Type(), f.Type() == db::dbText ? f.Size() : 0));
            target->TableDefs().Append(created);
            line(stamp() + QStringLiteral(" Table, %1 created in %2").arg(name, targetPath));
            // A new table starts with the rows a new company has in it.
            if (const int added = addBaseRows(*target, name))
                line(stamp() + QStringLiteral(" %1 delivered rows added to %2").arg(added).arg(name));
        }
    }
    // The indexes a new company has, made where missing (an index from an older build got its
    // date key renewed when the file opened above).
    line(QString(72, QLatin1Char('-')));
    for (const QString& made : schema::AddMissingIndexes(*target))
        line(stamp() + QStringLiteral(" Index, %1 created in %2").arg(made, targetPath));
    if (dump) {
        if (const QString problem = dump->InPlace(); !problem.isEmpty())
            throw stop(problem);
    }
    tx.Commit();
    updateLog.committed = true;
    source->Close();
    target->Close();
    if (!copy.isEmpty())
        line(stamp() + QStringLiteral(" Fields holding data were deleted; the database as it was is in ") + copy);
    saveLog();
    QStringList tell;
    if (!kept.isEmpty())
        tell << QStringLiteral("The data folder holds what looks like the unfinished dump of an update, which this "
                               "update has left as it is:\n%1\nRemove it yourself once sure that no update is "
                               "writing it.")
                    .arg(kept.join(QLatin1Char('\n')));
    tell << checkLeft;
    const QString told = tell.join(QStringLiteral("\n\n"));
    if (!deletedData)
        return told.isEmpty() ? core::Notice{} : core::Notice{told, ui::vbExclamation | ui::vbOKOnly, kTitle};
    QString text = QStringLiteral("Fields that held data have been deleted from %1.\n\nA copy of the database as it "
                                  "was before the update is in %2.")
                       .arg(targetPath, copy);
    if (!told.isEmpty())
        text += QStringLiteral("\n\n") + told;
    return {text, ui::vbInformation | ui::vbOKOnly, kTitle};
}

} // namespace

} // namespace maintenance
