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

class UnfinishedDump {
public:
    // Makes the folder and its mark for the dump to be named checkedName; runtime_error when it
    // cannot (nothing is left then).
    UnfinishedDump(const QString& checkedName, const QString& place)
        : m_checked(checkedName), m_folder(checkedName + kUnfinished)
    {
        const QByteArray folder = QFile::encodeName(m_folder);
        if (::mkdir(folder.constData(), 0750) != 0)
            throw std::runtime_error(QStringLiteral("Cannot make %1: %2").arg(m_folder, errnoText()).toStdString());
        m_dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_dir >= 0)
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
            throw std::runtime_error(QStringLiteral("Cannot mark %1: %2").arg(m_folder, why).toStdString());
        }
    }
    ~UnfinishedDump() { clear(); }
    UnfinishedDump(const UnfinishedDump&) = delete;
    UnfinishedDump& operator=(const UnfinishedDump&) = delete;

    // Where the dump is written.
    QString file() const { return m_folder + QLatin1Char('/') + kDumpWritten; }

    // The checked dump renamed to its own name, never over a file (or link) of that name: "" or
    // why not.
    QString PutInPlace()
    {
        const QByteArray to = QFile::encodeName(m_checked);
        int done = ::renameat2(m_dir, kDumpWritten.data(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (done != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            // A file system that cannot refuse a rename over a name: looked at first.
            struct stat there {};
            if (::lstat(to.constData(), &there) == 0)
                errno = EEXIST;
            else
                done = ::renameat(m_dir, kDumpWritten.data(), AT_FDCWD, to.constData());
        }
        if (done != 0)
            return QStringLiteral("Cannot name the checked dump %1: %2").arg(m_checked, errnoText());
        clear();
        return QString();
    }

private:
    // What the run made goes: the dump, then the mark, then the folder, the lock let go last.
    void clear()
    {
        if (m_dir >= 0) {
            ::unlinkat(m_dir, kDumpWritten.data(), 0);
            ::unlinkat(m_dir, kDumpMark.data(), 0);
            ::close(m_dir);
            m_dir = -1;
            ::rmdir(QFile::encodeName(m_folder).constData());
        }
        if (m_mark >= 0)
            ::close(m_mark);
        m_mark = -1;
    }

    QString m_checked, m_folder;
    int m_dir = -1, m_mark = -1;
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

core::Notice UpdateCompanyDatabase()
{
    const QString logPath = ProgramFolder() + QStringLiteral("db_update.log");
    QString log;
    auto line = [&](const QString& text) { log += text + QLatin1Char('\n'); };
    auto saveLog = [&] {
        if (!vb::WriteTextFile(logPath, log))
            throw std::runtime_error(QStringLiteral("Cannot write %1").arg(logPath).toStdString());
    };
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
    if (!copy.isEmpty() && onServer) {
        // A dump of one moment, checked by restoring it, as the backup makes, and named as a
        // checked dump only then.
        QString left;
        UnfinishedDump dump(copy, place);
        QString problem = DumpServerDatabase(targetPath, dump.file(), &left);
        if (!left.isEmpty())
            line(stamp() + QLatin1Char(' ') + left);
        if (problem.isEmpty())
            problem = dump.PutInPlace();
        if (problem.isEmpty())
            DumpStepReached(DumpStep::Named);
        if (!problem.isEmpty())
            throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2: no field has been changed. %3")
                                         .arg(targetPath, copy, problem)
                                         .toStdString());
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
    tx.Commit();
    source->Close();
    target->Close();
    if (!copy.isEmpty())
        line(stamp() + QStringLiteral(" Fields holding data were deleted; the database as it was is in ") + copy);
    saveLog();
    QString told;
    if (!kept.isEmpty())
        told = QStringLiteral("The data folder holds what looks like the unfinished dump of an update, which this "
                              "update has left as it is:\n%1\nRemove it yourself once sure that no update is "
                              "writing it.")
                   .arg(kept.join(QLatin1Char('\n')));
    if (!deletedData)
        return told.isEmpty() ? core::Notice{} : core::Notice{told, ui::vbExclamation | ui::vbOKOnly, kTitle};
    QString text = QStringLiteral("Fields that held data have been deleted from %1.\n\nA copy of the database as it "
                                  "was before the update is in %2.")
                       .arg(targetPath, copy);
    if (!told.isEmpty())
        text += QStringLiteral("\n\n") + told;
    return {text, ui::vbInformation | ui::vbOKOnly, kTitle};
}

} // namespace maintenance
