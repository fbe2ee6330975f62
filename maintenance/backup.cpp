#include "maintenance/backup.h"

#include "core/files.h"
#include "core/globals.h"
#include "db/busy.h"
#include "db/db.h"
#include "db/snapshot.h"
#include "schema/companydb.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "sys/ini.h"
#include "sys/paths.h"
#include "sys/settings.h"
#include "sys/system.h"
#include "vb/vb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextStream>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace maintenance {

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveErrorText(zip_t* archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// The name climbs out of the folder it is relative to, or is not relative at all.
bool outsideFolder(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char(':')))
        return true;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() || parts.contains(QStringLiteral(".."));
}

// Where file really leads, links followed, lies outside folder. A file that is not there leads
// nowhere yet: the run says it is not found.
bool leadsOutside(const QString& file, const QString& folder)
{
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty())
        return false;
    const QString top = QFileInfo(folder).canonicalFilePath();
    return top.isEmpty() || !real.startsWith(top + QLatin1Char('/'));
}

} // namespace

QString BackupPrefix(const QString& shortName)
{
    QString prefix = shortName;
    prefix.remove(QLatin1Char(' '));
    // A name, never a path: the archives and the work folder stay in the folder chosen.
    prefix.remove(QLatin1Char('/'));
    prefix.remove(QLatin1Char('\\'));
    // Nor a pattern: a restore line naming the archive in a shell would take every company's.
    for (const char wildcard : {'*', '?', '[', ']'})
        prefix.remove(QLatin1Char(wildcard));
    while (prefix.contains(QLatin1String("..")))
        prefix.remove(QLatin1String(".."));
    // Never a hidden file: "..." would otherwise give ".01.crb".
    while (prefix.startsWith(QLatin1Char('.')))
        prefix.remove(0, 1);
    prefix = prefix.toLower();
    return prefix.isEmpty() ? QStringLiteral("cv") : prefix;
}

BackupOwner CompanyBackupOwner(const QString& shortName, const QString& database)
{
    BackupOwner owner;
    owner.company = shortName.simplified();
    if (owner.company.isEmpty())
        owner.company = QStringLiteral("the company with no short name");
    if (db::IsServerName(database)) {
        // The user and options may differ between stations; the database is the same.
        const QUrl url(database);
        owner.place = QStringLiteral("%1:%2/%3").arg(url.host().toLower()).arg(url.port(5432)).arg(schema::ServerDatabaseName(database));
    } else {
        const QFileInfo file(sys::NativePath(database));
        owner.place = file.canonicalFilePath();
        if (owner.place.isEmpty())
            owner.place = QDir::cleanPath(file.absoluteFilePath());
    }
    return owner;
}

namespace {

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A company's name on one line of a mark.
QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

const QLatin1String kOwnerCompany("Corvane backup of ");
const QLatin1String kOwnerPlace("Data: ");

// The owner a mark names; nullopt when the text is no mark.
std::optional<BackupOwner> ownerIn(const QString& text)
{
    BackupOwner owner;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(kOwnerCompany))
            owner.company = line.mid(kOwnerCompany.size()).trimmed();
        else if (line.startsWith(kOwnerPlace))
            owner.place = line.mid(kOwnerPlace.size()).trimmed();
    }
    if (owner.place.isEmpty())
        return std::nullopt;
    return owner;
}

QString ownerFile(const QString& workFolder)
{
    return workFolder + QLatin1Char('/') + QLatin1String(kBackupOwnerFile);
}

QString kept(const QString& path, const QString& what, const BackupOwner& other, const BackupOwner& owner)
{
    return QStringLiteral("The backup folder holds %1, %2 of %3 (%4): a backup of %5 does not replace or clear it. "
                          "Give each company a backup folder of its own (Settings > Configuration, Station Specific).")
        .arg(path, what, other.company.isEmpty() ? QStringLiteral("another company") : other.company, other.place,
             owner.company);
}

// "" when the work folder is not there, is owner's, or carries no mark (left by an earlier
// version, or by a run killed before it marked it: named with this prefix, it holds no backup);
// else why it is kept.
QString workFolderProblem(const QString& work, const BackupOwner& owner)
{
    QFile mark(ownerFile(work));
    if (!mark.exists())
        return QString();
    std::optional<BackupOwner> other;
    if (mark.open(QIODevice::ReadOnly))
        other = ownerIn(QString::fromUtf8(mark.read(4096)));
    if (other && other->place == owner.place)
        return QString();
    return kept(work, QStringLiteral("the work of an unfinished backup"),
                other.value_or(BackupOwner{QString(), QStringLiteral("its mark does not read")}), owner);
}

} // namespace

QString BackupOwnerText(const BackupOwner& owner)
{
    return kOwnerCompany + oneLine(owner.company) + QLatin1Char('\n') + kOwnerPlace + owner.place + QLatin1Char('\n');
}

namespace {

// The owner an archive's comment names; nullopt when it names none (an earlier version's).
std::optional<BackupOwner> archiveOwner(const QString& native)
{
    std::optional<BackupOwner> owner;
    int code = 0;
    if (zip_t* archive = zip_open(QFile::encodeName(native).constData(), ZIP_RDONLY, &code)) {
        int length = 0;
        if (const char* comment = zip_get_archive_comment(archive, &length, ZIP_FL_ENC_RAW))
            owner = ownerIn(QString::fromUtf8(comment, length));
        zip_discard(archive);
    }
    return owner;
}

} // namespace

QString ArchiveOwnerProblem(const QString& archivePath, const BackupOwner& owner, const QString& prefix)
{
    const QString native = sys::NativePath(archivePath);
    const QFileInfo file(native);
    if (!file.exists() && !file.isSymLink())
        return QString();
    const std::optional<BackupOwner> other = archiveOwner(native);
    if (other && other->place == owner.place)
        return QString();
    if (other)
        return kept(archivePath, QStringLiteral("a backup"), *other, owner);
    // Whose it is cannot be told: it may be another company's only backup. Every such archive of
    // the prefix is named at once, so they are moved out together, not one refused run each.
    QStringList earlier{archivePath};
    if (!prefix.isEmpty()) {
        earlier.clear();
        const QRegularExpression generation(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                            QStringLiteral("[0-9]{2,}\\.crb$"));
        const QDir folder = QFileInfo(archivePath).dir();
        for (const QString& name : file.dir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (name == file.fileName() || (generation.match(name).hasMatch() && !archiveOwner(file.dir().filePath(name))))
                earlier << folder.filePath(name);
    }
    if (earlier.size() == 1)
        return QStringLiteral("The backup folder holds %1, which an earlier version of the program made without "
                              "recording whose backup it is: a backup of %2 does not replace it. Move it out of the "
                              "backup folder (it may be another company's) and back up again.")
            .arg(archivePath, owner.company);
    return QStringLiteral("The backup folder holds %1, which an earlier version of the program made without recording "
                          "whose backups they are: a backup of %2 replaces none of them. Move them out of the backup "
                          "folder (they may be another company's) and back up again.")
        .arg(earlier.join(QStringLiteral(", ")), owner.company);
}

RunLockFile::~RunLockFile()
{
    Release();
}

RunLockFile::Result RunLockFile::Take(const QString& path, const QByteArray& who, QString* said)
{
    if (m_fd >= 0)
        return Result::Taken;
    const QByteArray native = QFile::encodeName(sys::NativePath(path));
    // A run letting the lock go deletes the file: one opened just before that is taken again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0660);
        if (fd < 0) {
            if (said)
                *said = QStringLiteral("Cannot make the lock file %1: %2").arg(path, errnoText());
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // The run holding it writes its name just after it took it: a moment's wait for it.
            char held[512];
            ssize_t n = 0;
            for (int look = 0; said && look < 20 && (n = ::pread(fd, held, sizeof held, 0)) <= 0; ++look)
                ::usleep(25000);
            ::close(fd);
            if (said)
                *said = n > 0 ? QString::fromUtf8(held, int(n)).trimmed() : QString();
            return Result::Held;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(native.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            if (::ftruncate(fd, 0) != 0) {
                if (said)
                    *said = QStringLiteral("Cannot take the lock file %1: %2").arg(path, errnoText());
                ::close(fd);
                return Result::Failed;
            }
            // Who holds it is for the message of a run refused; the lock stands without it.
            if (!who.isEmpty() && ::pwrite(fd, who.constData(), size_t(who.size()), 0) != who.size())
                qWarning("Backup: cannot write who holds %s", native.constData());
            m_fd = fd;
            m_path = path;
            return Result::Taken;
        }
        ::close(fd);
    }
    if (said)
        *said = QStringLiteral("Cannot take the lock file %1: it keeps being replaced").arg(path);
    return Result::Failed;
}

void RunLockFile::Release()
{
    if (m_fd < 0)
        return;
    QFile::remove(sys::NativePath(m_path));
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

QString BackupFolderLock::Take(const QString& folder, const BackupOwner& owner, const QString& station)
{
    const QString path = core::AddBackslash(folder) + QStringLiteral("cv_backup.lck");
    QString said;
    switch (m_file.Take(path, QStringLiteral("%1 at station %2\n").arg(oneLine(owner.company), station).toUtf8(), &said)) {
    case RunLockFile::Result::Taken:
        return QString();
    case RunLockFile::Result::Held:
        return QStringLiteral("Another backup is being made in %1%2: try again when it has finished.")
            .arg(folder, said.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(said));
    case RunLockFile::Result::Failed:
        break;
    }
    return said;
}

int16_t NextBackupNumber(int16_t copies, int16_t stored)
{
    if (copies == 1)
        return 1;
    return stored < copies ? int16_t(stored + 1) : int16_t(1);
}

QString BackupArchivePath(const QString& folder, const QString& prefix, int number)
{
    return core::AddBackslash(folder) + prefix + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) +
           QStringLiteral(".crb");
}

int16_t StoredBackupNumber()
{
    const double n = vb::Val(sys::GetSetting(QStringLiteral("CV"), QStringLiteral("Config"),
                                             QStringLiteral("LastBackupNumber"), QStringLiteral("0")));
    return int16_t(qBound(-32768.0, n, 32767.0));
}

void StoreBackupNumber(int number)
{
    sys::SaveSetting(QStringLiteral("CV"), QStringLiteral("Config"), QStringLiteral("LastBackupNumber"),
                     QString::number(number));
}

std::vector<BackupEntry> ReadBackupList(const QString& listFile, const QString& programFolder, QString* error)
{
    std::vector<BackupEntry> entries;
    QFile file(sys::NativePath(listFile));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Cannot open the backup file list %1").arg(listFile);
        return {};
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty())
            continue;
        // Trimmed once: the name shown is the name used.
        const QString first = line.section(QLatin1Char(','), 0, 0).trimmed();
        BackupEntry e;
        e.shown = first;
        e.entryName = sys::FromWindowsSeparators(e.shown);
        if (outsideFolder(e.entryName)) {
            *error = QStringLiteral("The backup file list names a file outside the program folder: %1").arg(e.shown);
            return {};
        }
        e.file = sys::NativePath(core::AddBackslash(programFolder) + first);
        e.within = sys::NativePath(programFolder);
        if (leadsOutside(e.file, e.within)) {
            *error = QStringLiteral("The backup file list names a file outside the program folder: %1").arg(e.shown);
            return {};
        }
        entries.push_back(e);
    }
    return entries;
}

QString VerifyArchive(const QString& archivePath, const std::vector<std::pair<QString, qint64>>& expected)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        return QStringLiteral("The new archive does not open: %1").arg(zipErrorText(code));
    QString problem;
    if (zip_get_num_entries(archive, 0) != zip_int64_t(expected.size()))
        problem = QStringLiteral("The new archive holds %1 files instead of %2")
                      .arg(zip_get_num_entries(archive, 0))
                      .arg(expected.size());
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (const auto& [name, size] : expected) {
        if (!problem.isEmpty())
            break;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(archive, name.toUtf8().constData(), ZIP_FL_ENC_UTF_8, &st) != 0) {
            problem = QStringLiteral("%1 is missing from the new archive").arg(name);
            break;
        }
        if (!(st.valid & ZIP_STAT_SIZE) || qint64(st.size) != size) {
            problem = QStringLiteral("%1 has the wrong size in the new archive").arg(name);
            break;
        }
        // Reading the entry to its end has libzip check its CRC.
        zip_file_t* f = zip_fopen_index(archive, st.index, 0);
        if (!f) {
            problem = QStringLiteral("%1 does not open in the new archive: %2").arg(name, archiveErrorText(archive));
            break;
        }
        qint64 total = 0;
        zip_int64_t n;
        while ((n = zip_fread(f, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
            total += n;
        if (n < 0 || total != size)
            problem = QStringLiteral("%1 does not read back whole from the new archive").arg(name);
        zip_fclose(f);
    }
    zip_discard(archive);
    return problem;
}

QString BackupWorkFolder(const QString& folder, const QString& prefix)
{
    return core::AddBackslash(folder) + prefix + QStringLiteral(".crb.work");
}

namespace {

// A work folder that is a link goes as a link: clearing it through the link would empty the
// folder it leads to, which no backup made.
void removeWorkFolder(const QString& work)
{
    if (QFileInfo(work).isSymLink())
        QFile::remove(work);
    else
        QDir(work).removeRecursively();
}

} // namespace

QString RemoveBackupLeftovers(const QString& folder, const QString& prefix, const BackupOwner& owner)
{
    const QString work = sys::NativePath(BackupWorkFolder(folder, prefix));
    const QString problem = workFolderProblem(work, owner);
    if (!problem.isEmpty())
        return problem;
    removeWorkFolder(work);
    // The prefix is letters, never a pattern: "a" is not the start of "abskips01.crb.new", nor
    // "*" every name. Two digits, as the generation is written below 100.
    const QRegularExpression own(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                 QStringLiteral("[0-9]{2}\\.crb\\.new(\\..+)?$"));
    QDir dir(sys::NativePath(folder));
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (own.match(name).hasMatch())
            dir.remove(name);
    return QString();
}

namespace {

bool isSqliteFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3", 16);
}

// checked: "" when the file the connection copied is still the one meant, else why not (the
// snapshot is then removed).
QString snapshotDatabase(const QString& file, const QString& snapshot,
                         const std::function<QString(const db::Database&)>& checked = {})
{
    try {
        auto source = db::Database::Open(file);
        const db::BusyWork work(file, QStringLiteral("the backup on station %1").arg(core::gStationID));
        QString error = db::SnapshotTo(*source, snapshot);
        if (error.isEmpty() && checked && !(error = checked(*source)).isEmpty())
            QFile::remove(snapshot);
        source->Close();
        return error;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

namespace {

// A file of the list copied from the file opened for it: where that opened file really lies is
// judged, so a link that changed after the list was checked (a dangling one whose target has
// appeared since) never brings a file from outside in. *outside tells that refusal apart.
QString snapshotWithin(const QString& file, const QString& folder, const QString& snapshot, bool* outside)
{
    *outside = false;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errnoText();
    struct Close {
        int fd;
        ~Close() { ::close(fd); }
    } close{fd};
    char real[PATH_MAX];
    const ssize_t n = ::readlink(QStringLiteral("/proc/self/fd/%1").arg(fd).toLatin1().constData(), real, sizeof real - 1);
    const QString top = QFileInfo(folder).canonicalFilePath();
    const QString opened = n > 0 ? QFile::decodeName(QByteArray(real, int(n))) : QString();
    struct stat st {};
    if (opened.isEmpty() || top.isEmpty() || !opened.startsWith(top + QLatin1Char('/')) || ::fstat(fd, &st) != 0 ||
        !S_ISREG(st.st_mode)) {
        *outside = true;
        return QStringLiteral("outside the folder");
    }
    char head[16];
    if (::pread(fd, head, sizeof head, 0) == qint64(sizeof head) && QByteArray(head, 16) == QByteArray("SQLite format 3", 16)) {
        // SQLite opens it by the real path just judged; the file it then has open must be the
        // one judged.
        QFile::remove(snapshot);
        return snapshotDatabase(opened, snapshot, [&](const db::Database& source) {
            struct stat now {};
            const bool same = ::stat(QFile::encodeName(opened).constData(), &now) == 0 && now.st_dev == st.st_dev &&
                              now.st_ino == st.st_ino;
            return source.FileMoved() || !same ? QStringLiteral("the file changed while it was copied") : QString();
        });
    }
    QFile copy(snapshot);
    copy.remove();
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return copy.errorString();
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, buffer.data(), size_t(buffer.size()), at);
        if (got < 0)
            return errnoText();
        if (got == 0)
            break;
        if (copy.write(buffer.constData(), got) != got)
            return copy.errorString();
        at += got;
    }
    if (!copy.flush())
        return copy.errorString();
    return QString();
}

} // namespace

QString SnapshotFile(const QString& file, const QString& snapshot)
{
    QFile::remove(snapshot);
    if (isSqliteFile(file))
        return snapshotDatabase(file, snapshot);
    QFile source(file);
    if (!source.copy(snapshot))
        return source.errorString();
    return QString();
}

BackupEntry ServerBackupEntry(const QString& uri)
{
    const QString name = schema::ServerDatabaseName(uri);
    BackupEntry e;
    e.shown = QStringLiteral("%1 on the server").arg(name);
    e.entryName = name + QStringLiteral(".pgdump");
    e.file = uri;
    e.server = true;
    return e;
}

std::vector<CompanyPlace> IniCompanyPlaces(const QString& iniFile, const QString& dataLocation)
{
    std::vector<CompanyPlace> places;
    for (int n = 1; n <= 5; ++n) {
        const QString dir = sys::ReadProfileString(QStringLiteral("Company %1").arg(n), QStringLiteral("Data Directory"),
                                                   QString(), iniFile);
        if (dir.isEmpty() || dir.toUpper() == QLatin1String("OK"))
            continue;
        CompanyPlace place;
        place.dataDir = core::AddBackslash(schema::IsAbsoluteFolder(dir) ? dir : core::AddBackslash(dataLocation) + dir);
        place.database = schema::CompanyDatabaseName(place.dataDir, schema::CompanyDatabaseSetting(iniFile, n));
        places.push_back(place);
    }
    return places;
}

QString CompanyEntryName(const QString& file, const QString& programFolder)
{
    const QString path = QDir::cleanPath(sys::NativePath(file));
    const QString relative = QDir(QDir::cleanPath(sys::NativePath(programFolder))).relativeFilePath(path);
    if (!outsideFolder(relative))
        return relative;
    return QString::fromLatin1(kCompanyEntryFolder) + QLatin1Char('/') + QFileInfo(path).fileName();
}

namespace {

QString samePath(const QString& file)
{
    return QDir::cleanPath(sys::NativePath(file));
}

// The entry of one file of the company in use: shown as the list would show it when it lies in
// the program folder, else by its full path.
BackupEntry companyFileEntry(const QString& file, const QString& programFolder)
{
    BackupEntry e;
    e.entryName = CompanyEntryName(file, programFolder);
    e.file = samePath(file);
    e.shown = e.entryName.startsWith(QString::fromLatin1(kCompanyEntryFolder) + QLatin1Char('/')) ? e.file : e.entryName;
    return e;
}

} // namespace

QString AddCompanies(std::vector<BackupEntry>& entries, const CompanyPlace& inUse,
                     const std::vector<CompanyPlace>& companies, const QString& programFolder)
{
    // What the company in use needs in the archive.
    std::vector<BackupEntry> own;
    if (db::IsServerName(inUse.database)) {
        own.push_back(ServerBackupEntry(inUse.database));
    } else {
        if (inUse.database.isEmpty() || !QFileInfo(sys::NativePath(inUse.database)).isFile())
            return QStringLiteral("The company in use cannot be backed up: its database %1 is not there.")
                .arg(inUse.database);
        own.push_back(companyFileEntry(inUse.database, programFolder));
        const QString misc = schema::MiscDatabaseName(inUse.dataDir, inUse.database);
        if (QFileInfo(sys::NativePath(misc)).isFile())
            own.push_back(companyFileEntry(misc, programFolder));
    }

    // The files each server database replaced stand for its dump, which goes in once.
    std::map<QString, QString> replaced; // file -> the server database it stands for
    std::vector<CompanyPlace> all = companies;
    all.push_back(inUse);
    for (const CompanyPlace& c : all)
        if (db::IsServerName(c.database))
            for (const QString& name : {schema::CvFileName, schema::MiscFileName})
                replaced[samePath(core::AddBackslash(c.dataDir) + name)] = c.database;
    std::vector<BackupEntry> out;
    std::set<QString> names;
    for (const BackupEntry& e : entries) {
        const auto it = e.server ? replaced.end() : replaced.find(samePath(e.file));
        const BackupEntry put = it == replaced.end() ? e : ServerBackupEntry(it->second);
        if (put.server && names.count(put.entryName))
            continue;
        names.insert(put.entryName);
        out.push_back(put);
    }
    for (const BackupEntry& e : own)
        if (!names.count(e.entryName))
            out.push_back(e);
    entries = std::move(out);
    return QString();
}

QString BackupCheckPrefix(const QString& uri)
{
    const QByteArray name = schema::ServerDatabaseName(uri).toUtf8();
    // The name's start, cut between characters; the hash of the whole name tells apart two
    // companies whose names begin alike.
    qsizetype cut = std::min<qsizetype>(name.size(), 24);
    while (cut > 0 && cut < name.size() && (uchar(name.at(cut)) & 0xC0) == 0x80)
        --cut;
    const QByteArray hash = QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex().left(8);
    return QString::fromUtf8(name.left(cut)) + QLatin1Char('_') + QString::fromLatin1(hash) + QStringLiteral("_check_");
}

namespace {

constexpr int kCheckRandomLength = 10;

// The random part of a scratch database's name.
bool isCheckRandom(const QString& text)
{
    static const QRegularExpression random(QStringLiteral("^[a-z0-9]{%1}$").arg(kCheckRandomLength));
    return random.match(text).hasMatch();
}

// The advisory lock a run holds on its scratch database's name, as the (class, key) pair the
// server takes: a class of its own, apart from the data layer's writers' lock.
constexpr int kBackupCheckLockClass = 0x43564243;

QStringList checkLockKey(const QString& scratchName)
{
    const QByteArray hash = QCryptographicHash::hash(scratchName.toUtf8(), QCryptographicHash::Sha256);
    qint32 key = 0;
    std::memcpy(&key, hash.constData(), sizeof key);
    return {QString::number(kBackupCheckLockClass), QString::number(key)};
}

bool tryCheckLock(schema::ServerSession& lock, const QString& scratchName)
{
    return lock.Value(QStringLiteral("SELECT pg_try_advisory_lock($1::int, $2::int)"), checkLockKey(scratchName)) ==
           QLatin1String("t");
}

void releaseCheckLock(schema::ServerSession& lock, const QString& scratchName)
{
    lock.Exec(QStringLiteral("SELECT pg_advisory_unlock($1::int, $2::int)"), checkLockKey(scratchName));
}

// A session where databases are made and dropped, its waits for the server's locks bounded.
std::unique_ptr<schema::ServerSession> maintenanceSession(const QString& uri, const QString& purpose)
{
    const QString maintenance = QStringLiteral("postgres");
    auto s = std::make_unique<schema::ServerSession>(
        schema::WithServerDatabase(uri, maintenance),
        QStringLiteral("%1 (through the server's maintenance database %2)").arg(purpose, maintenance));
    s->Exec(QStringLiteral("SET lock_timeout = %1").arg(std::max(1, db::BusyWaitLimit())));
    return s;
}

// Whether the database is one a backup run of the company made: named so, and carrying its mark.
bool markedScratch(schema::ServerSession& server, const QString& name, const QString& companyName)
{
    return server.Value(QStringLiteral("SELECT coalesce(shobj_description(oid, 'pg_database'), '') FROM pg_database WHERE datname = $1"),
                        {name}) == BackupCheckMark(name, companyName);
}

// Drops a scratch database of the company, never one without its mark. A plain drop first: it
// asks autovacuum's workers in it to stop, which FORCE may not do for a role that is not a
// superuser. FORCE only when sessions are still in it (a killed run's restore, or this run's own
// just closing), and a plain drop once more after. "" when it is gone, else why not.
QString dropScratch(schema::ServerSession& server, const QString& name, const QString& companyName)
{
    if (!db::DatabaseNameProblem(name).isEmpty())
        return QStringLiteral("its name is longer than the server keeps");
    QString why;
    for (const bool force : {false, true, false}) {
        try {
            if (!markedScratch(server, name, companyName))
                return server.Value(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = $1"), {name}) == QLatin1String("0")
                           ? QString()
                           : QStringLiteral("it does not carry the backup's mark");
            server.Exec(QStringLiteral("DROP DATABASE %1%2").arg(server.Quote(name), force ? QStringLiteral(" WITH (FORCE)") : QString()));
            return QString();
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what()).trimmed();
        }
    }
    return why;
}

// What to tell of a leftover the server would not let a run drop (another role's, one someone is
// still in): the README says how to remove it by hand and what to do about each refusal.
QString leftoverNotDropped(const QString& name, const QString& why)
{
    return QStringLiteral("The backup check's scratch database %1 on the server, left by an earlier run, could not be "
                          "dropped (%2). The README, under Backups, tells how an administrator removes a leftover "
                          "scratch database by hand, and what to do when the server refuses the drop.")
        .arg(name, why.simplified());
}

// The company's scratch databases left by runs that are gone: each carrying the mark whose lock
// this session takes is dropped (whatever still hangs on to it is the dead run's), each whose
// lock a live run holds is kept, and a database without the mark is never touched. own is this
// run's, never swept. Each one the server would not let go is added to notDropped.
void dropCheckLeftovers(const QString& uri, schema::ServerSession& lock, const QString& own, QStringList& notDropped)
{
    const QString prefix = BackupCheckPrefix(uri);
    const QString company = schema::ServerDatabaseName(uri);
    auto server = maintenanceSession(uri, QStringLiteral("to clear the backup check's leftovers"));
    const auto rows = server->Rows(QStringLiteral("SELECT datname FROM pg_database WHERE left(datname, length($1::text)) = $1::text ORDER BY 1"),
                                   {prefix});
    for (const QStringList& row : rows) {
        const QString name = row.at(0);
        if (name == own || !isCheckRandom(name.mid(prefix.size())) || !markedScratch(*server, name, company))
            continue;
        try {
            if (!tryCheckLock(lock, name))
                continue;
        } catch (const std::exception& e) {
            qWarning("Backup: cannot ask whether %s is in use: %s", qPrintable(name), e.what());
            continue;
        }
        const QString why = dropScratch(*server, name, company);
        if (!why.isEmpty()) {
            qWarning("Backup: cannot drop the check database %s left by an earlier run: %s", qPrintable(name), qPrintable(why));
            notDropped << leftoverNotDropped(name, why);
        }
        releaseCheckLock(lock, name);
    }
}

} // namespace

QString BackupCheckMark(const QString& scratchName, const QString& companyName)
{
    return QStringLiteral("Corvane backup check %1 of the company database %2: made by a backup run, dropped at its end")
        .arg(scratchName, companyName);
}

QString BackupCheckDatabase(const QString& uri)
{
    QString random;
    for (int i = 0; i < kCheckRandomLength; ++i)
        random += QLatin1Char("abcdefghijklmnopqrstuvwxyz0123456789"[QRandomGenerator::system()->bounded(36)]);
    return schema::WithServerDatabase(uri, BackupCheckPrefix(uri) + random);
}

BackupCheckScratch::BackupCheckScratch(const QString& uri, QStringList* leftoversKept) : m_company(schema::ServerDatabaseName(uri))
{
    // Advisory locks belong to the database the session is on: every run takes them on the
    // company's.
    m_lock = std::make_unique<schema::ServerSession>(uri);
    // A name another live run's lock shares (a key alike) is passed over for another.
    QString name;
    for (int attempt = 0; attempt < 5 && name.isEmpty(); ++attempt) {
        const QString candidate = schema::ServerDatabaseName(BackupCheckDatabase(uri));
        if (tryCheckLock(*m_lock, candidate))
            name = candidate;
    }
    if (name.isEmpty())
        throw db::DbError(QStringLiteral("No name is free for the backup check's scratch database"));
    if (const QString problem = db::DatabaseNameProblem(name); !problem.isEmpty())
        throw db::DbError(problem);
    QStringList notDropped;
    dropCheckLeftovers(uri, *m_lock, name, notDropped);
    if (leftoversKept)
        *leftoversKept << notDropped;
    auto server = maintenanceSession(uri, QStringLiteral("to make the backup check's database %1").arg(name));
    // As the company's own database is made (schema::CreateServerDatabase).
    server->Exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
                     .arg(server->Quote(name)));
    m_uri = schema::WithServerDatabase(uri, name);
    // Marked at once: what a later run sweeps is only what carries the mark.
    try {
        server->Exec(server->Value(QStringLiteral("SELECT format('COMMENT ON DATABASE %I IS %L', $1::text, $2::text)"),
                                   {name, BackupCheckMark(name, m_company)}));
    } catch (const std::exception& e) {
        const QString why = QString::fromUtf8(e.what()).trimmed();
        // Made by this run a moment ago: dropped as it stands, no other run knows it.
        try {
            server->Exec(QStringLiteral("DROP DATABASE %1").arg(server->Quote(name)));
        } catch (const std::exception& d) {
            qWarning("Backup: cannot drop the check database %s it could not mark: %s", qPrintable(name), d.what());
        }
        throw db::DbError(QStringLiteral("Cannot mark the backup check's database %1: %2").arg(name, why));
    }
}

QString BackupCheckScratch::Drop()
{
    if (m_done || m_uri.isEmpty())
        return QString();
    const QString name = schema::ServerDatabaseName(m_uri);
    QString why;
    try {
        auto server = maintenanceSession(m_uri, QStringLiteral("to drop the backup check's database"));
        why = dropScratch(*server, name, m_company);
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what()).trimmed();
    }
    m_done = true;
    if (why.isEmpty())
        return QString();
    return QStringLiteral("The backup check's scratch database %1 on the server could not be dropped (%2). The next "
                          "backup of the company drops it.")
        .arg(name, why.simplified());
}

BackupCheckScratch::~BackupCheckScratch()
{
    // Its lock goes with the session, after it: a database not dropped here is a later run's to drop.
    const QString why = Drop();
    if (!why.isEmpty())
        qWarning("Backup: %s", qPrintable(why));
}

namespace {

// What a server program said, for a message: its own error, else its last lines.
QString programProblem(const QString& what, const sys::ProgramRun& run)
{
    QString said = run.output.trimmed();
    const QStringList lines = said.split(QLatin1Char('\n'));
    if (lines.size() > 6)
        said = lines.mid(lines.size() - 6).join(QLatin1Char('\n'));
    if (!run.error.isEmpty())
        return QStringLiteral("%1: %2").arg(what, run.error);
    return QStringLiteral("%1 (exit status %2): %3").arg(what).arg(run.exitCode).arg(said);
}

} // namespace

namespace {

// The check of the dump named dumpFile, or when that is "" of the open file dumpFd, read through
// the descriptor from its start.
QString checkServerDump(const QString& uri, const QString& dumpFile, int dumpFd,
                        const std::vector<std::pair<QString, long long>>& counts, QString* leftBehind)
{
    std::optional<BackupCheckScratch> scratch;
    // The scratch database goes however the check ends; one that stays is said, as is each
    // leftover of an earlier run that the server would not let go.
    struct DropAtEnd {
        std::optional<BackupCheckScratch>& scratch;
        QString* leftBehind;
        QStringList told;
        ~DropAtEnd()
        {
            if (scratch) {
                const QString why = scratch->Drop();
                if (!why.isEmpty()) {
                    qWarning("Backup: %s", qPrintable(why));
                    told << why;
                }
            }
            if (leftBehind)
                *leftBehind = told.join(QLatin1Char('\n'));
        }
    } dropAtEnd{scratch, leftBehind, {}};
    try {
        scratch.emplace(uri, &dropAtEnd.told);
        QStringList arguments{QStringLiteral("--exit-on-error"), QStringLiteral("--no-owner"),
                              QStringLiteral("--no-privileges"), QStringLiteral("--no-password"),
                              QStringLiteral("--dbname=") + scratch->uri()};
        sys::ProgramFiles files;
        if (!dumpFile.isEmpty()) {
            arguments << dumpFile;
        } else {
            // Read from its start on standard input, which pg_restore seeks in as in a named file.
            if (::lseek(dumpFd, 0, SEEK_SET) != 0)
                return QStringLiteral("The dump cannot be read: %1").arg(errnoText());
            files.input = dumpFd;
        }
        const sys::ProgramRun restore = sys::RunProgram(QStringLiteral("pg_restore"), arguments, files);
        if (!restore.ok())
            return programProblem(QStringLiteral("The dump does not restore"), restore);
        std::vector<std::pair<QString, long long>> restored;
        {
            schema::ServerSession check(scratch->uri());
            restored = schema::ServerTableCounts(check);
        }
        std::map<QString, long long> got(restored.begin(), restored.end());
        for (const auto& [table, count] : counts) {
            const auto it = got.find(table);
            if (it == got.end())
                return QStringLiteral("The restored dump lacks the table %1").arg(table);
            if (it->second != count)
                return QStringLiteral("The restored dump has %1 rows in %2 instead of %3").arg(it->second).arg(table).arg(count);
        }
        if (got.size() != counts.size())
            return QStringLiteral("The restored dump holds %1 tables instead of %2").arg(got.size()).arg(counts.size());
        return QString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

QString CheckServerDump(const QString& uri, const QString& dumpFile,
                        const std::vector<std::pair<QString, long long>>& counts, QString* leftBehind)
{
    return checkServerDump(uri, dumpFile, -1, counts, leftBehind);
}

namespace {

// A write that failed for want of room, as the system, SQLite and libzip say it.
bool saysNoRoom(const QString& problem)
{
    for (const int e : {ENOSPC, EDQUOT})
        if (problem.contains(QString::fromLocal8Bit(std::strerror(e))))
            return true;
    return problem.contains(QLatin1String("database or disk is full")); // SQLite's own words
}

// The dump into the open file dumpFd, written and checked through the descriptor only, and its
// check; written tells a failure to write the dump (the check's, on the server, is the server's
// own). The uri has passed CheckNoPassword.
QString dumpServerDatabase(const QString& uri, int dumpFd, const std::function<QString(const QString&)>& written,
                           QString* leftBehind)
{
    try {
        if (::ftruncate(dumpFd, 0) != 0 || ::lseek(dumpFd, 0, SEEK_SET) != 0)
            return written(QStringLiteral("Cannot write the dump: %1").arg(errnoText()));
        DumpStepReached(DumpStep::Made);
        // A station that waits for a table the dump reads is told whose it is.
        const db::BusyWork work(uri, QStringLiteral("the backup on station %1").arg(core::gStationID));
        // Every wait for a table ends: the dump's, and its counts'.
        const QString wait = QString::number(std::max(1, db::BusyWaitLimit()));
        // The counts and the dump are of one moment: pg_dump works in the snapshot this
        // transaction exports, which stays valid while it is open.
        schema::ServerSession source(uri);
        source.Exec(QStringLiteral("SET lock_timeout = ") + wait);
        source.Exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        const QString snapshot = source.Value(QStringLiteral("SELECT pg_export_snapshot()"));
        // The tables each station remakes for itself are neither read nor dumped: a station drops
        // its table under the writers' lock, and a read of it here would hold the whole office
        // up behind that drop. They are made again at their next use.
        const auto counts = schema::ServerTableCounts(source, false);
        QStringList arguments{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                              QStringLiteral("--snapshot=") + snapshot, QStringLiteral("--lock-wait-timeout=") + wait};
        for (const QString& table : schema::ServerStationTables(source))
            arguments << QStringLiteral("--exclude-table=") + table;
        // Written to standard output, the file itself: pg_dump never opens a name.
        arguments << QStringLiteral("--dbname=") + uri;
        sys::ProgramFiles files;
        files.output = dumpFd;
        const sys::ProgramRun dump = sys::RunProgram(QStringLiteral("pg_dump"), arguments, files);
        source.Exec(QStringLiteral("COMMIT"));
        if (!dump.ok())
            return written(programProblem(QStringLiteral("The database could not be dumped"), dump));
        const QString problem = checkServerDump(uri, QString(), dumpFd, counts, leftBehind);
        return problem.isEmpty() ? QString() : QStringLiteral("The dump failed its check: ") + problem;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// The dump into a file of its own made afresh at dumpFile, never through a link there.
QString dumpServerDatabase(const QString& uri, const QString& dumpFile,
                           const std::function<QString(const QString&)>& written, QString* leftBehind)
{
    try {
        schema::CheckNoPassword(uri);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    const QByteArray name = QFile::encodeName(dumpFile);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return written(QStringLiteral("Cannot write %1: %2").arg(dumpFile, errnoText()));
    // Made here, so that pg_dump writes into a file only the group may read.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
    if (fd < 0 || ::fchmod(fd, 0640) != 0) {
        const QString why = errnoText();
        if (fd >= 0)
            ::close(fd);
        return written(QStringLiteral("Cannot write %1: %2").arg(dumpFile, why));
    }
    const QString problem = dumpServerDatabase(uri, fd, written, leftBehind);
    ::close(fd);
    return problem;
}

} // namespace

namespace {

std::function<void(DumpStep)>& dumpStepHook()
{
    static std::function<void(DumpStep)> hook;
    return hook;
}

} // namespace

void SetDumpStepHook(std::function<void(DumpStep)> hook)
{
    dumpStepHook() = std::move(hook);
}

void DumpStepReached(DumpStep step)
{
    if (dumpStepHook())
        dumpStepHook()(step);
}

QString DumpServerDatabase(const QString& uri, const QString& dumpFile, QString* leftBehind)
{
    return dumpServerDatabase(uri, dumpFile, [](const QString& problem) { return problem; }, leftBehind);
}

QString DumpServerDatabaseInto(const QString& uri, int dumpFd, QString* leftBehind)
{
    try {
        schema::CheckNoPassword(uri);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return dumpServerDatabase(uri, dumpFd, [](const QString& problem) { return problem; }, leftBehind);
}

QString WriteVerifiedArchive(const QString& archivePath, const QString& workFolder,
                             const std::vector<BackupEntry>& entries, const BackupOwner& owner,
                             const std::function<void(const BackupEntry&)>& onEntry, QStringList* leftBehind)
{
    const QString work = sys::NativePath(workFolder);
    // A write into the backup folder that fails for want of room names that folder: the file
    // being copied (SQLite's "cv.mdb: database or disk is full") is not the one that is full.
    const QString folder = QFileInfo(archivePath).path() + QLatin1Char('/');
    auto written = [&folder](const QString& problem) {
        return saysNoRoom(problem)
                   ? QStringLiteral("The backup folder %1 is full: there is no room left on its disk for the backup (%2).")
                         .arg(folder, problem)
                   : problem;
    };
    // Nothing of another company's is cleared or replaced.
    QString refused = workFolderProblem(work, owner);
    if (refused.isEmpty())
        refused = ArchiveOwnerProblem(archivePath, owner);
    if (!refused.isEmpty())
        return refused;
    struct RemoveWork {
        QString folder;
        ~RemoveWork() { removeWorkFolder(folder); }
    } removeWork{work};
    removeWorkFolder(work);
    if (!QDir().mkpath(work))
        return written(QStringLiteral("Cannot make the folder %1: %2").arg(workFolder, errnoText()));
    {
        // The folder says whose it is before anything else is in it.
        QFile mark(ownerFile(work));
        if (!mark.open(QIODevice::WriteOnly | QIODevice::NewOnly) || mark.write(BackupOwnerText(owner).toUtf8()) < 0 ||
            !mark.flush())
            return written(QStringLiteral("Cannot write %1: %2").arg(mark.fileName(), mark.errorString()));
    }
    // The copies hold every customer and the users' password hashes: the group may read them,
    // only this run writes them.
    QFile::setPermissions(work, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup);

    // Each distinct entry copied once; a name listed twice is one entry, but never for two files.
    std::map<QString, QString> snapshots; // entry name -> its copy
    std::map<QString, QString> sources;   // entry name -> the file it is made from
    for (const BackupEntry& e : entries) {
        if (onEntry)
            onEntry(e);
        if (!e.server && !QFileInfo(e.file).isFile())
            return QStringLiteral("%1: file not found").arg(e.shown);
        const QString source = e.server ? e.file : QDir::cleanPath(e.file);
        if (snapshots.count(e.entryName)) {
            if (sources[e.entryName] != source)
                return QStringLiteral("%1 and %2 would have one name in the archive, %3")
                    .arg(sources[e.entryName], source, e.entryName);
            continue;
        }
        sources[e.entryName] = source;
        const QString copy = work + QStringLiteral("/%1.snap").arg(snapshots.size());
        bool outside = false;
        QString left;
        const QString problem = e.server             ? dumpServerDatabase(e.file, copy, written, &left)
                                : e.within.isEmpty() ? SnapshotFile(e.file, copy)
                                                     : snapshotWithin(e.file, e.within, copy, &outside);
        if (leftBehind && !left.isEmpty())
            *leftBehind << left;
        if (outside)
            return QStringLiteral("The backup file list names a file outside the program folder: %1").arg(e.shown);
        if (!problem.isEmpty())
            return e.server ? QStringLiteral("%1: %2").arg(e.shown, problem)
                            : written(QStringLiteral("%1: %2").arg(e.shown, problem));
        sys::MakeReadOnlyForGroup(copy);
        snapshots[e.entryName] = copy;
    }

    const QString temp = work + QStringLiteral("/archive.crb");
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return written(zipErrorText(code));
    // Whose archive it is, for a later run of another company writing in the same folder.
    const QByteArray mark = BackupOwnerText(owner).toUtf8();
    if (zip_set_archive_comment(archive, mark.constData(), zip_uint16_t(std::min<qsizetype>(mark.size(), 0xffff))) != 0) {
        const QString why = archiveErrorText(archive);
        zip_discard(archive);
        return why;
    }
    for (const auto& [name, copy] : snapshots) {
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(copy).constData(), 0, -1);
        if (!source) {
            const QString why = QStringLiteral("%1: %2").arg(name, archiveErrorText(archive));
            zip_discard(archive);
            return why;
        }
        const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            const QString why = QStringLiteral("%1: %2").arg(name, archiveErrorText(archive));
            zip_discard(archive);
            return why;
        }
        // Unpacked, a file gets the mode it had, not its work copy's: the company's databases come
        // back writable by every station's user of the group.
        struct stat st {};
        if (!db::IsServerName(sources[name]) && ::stat(QFile::encodeName(sources[name]).constData(), &st) == 0)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFREG | (st.st_mode & 0777)) << 16);
    }
    if (zip_close(archive) != 0) {
        const QString why = archiveErrorText(archive);
        zip_discard(archive);
        return written(why);
    }

    // Checked against the copies it was made from, which nobody else writes.
    std::vector<std::pair<QString, qint64>> expected;
    for (const auto& [name, copy] : snapshots)
        expected.emplace_back(name, QFileInfo(copy).size());
    const QString problem = VerifyArchive(temp, expected);
    if (!problem.isEmpty())
        return problem;
    // A folder that keeps no modes (a share mounted without them) keeps the archive as it does.
    sys::MakeReadOnlyForGroup(temp);
    // Only now does the generation this run replaces go: the rename puts the new one in its place
    // in one step. Looked at again: nothing of another company's is replaced.
    refused = ArchiveOwnerProblem(archivePath, owner);
    if (!refused.isEmpty())
        return refused;
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(),
                            QFile::encodeName(sys::NativePath(archivePath)).toStdString(), ec);
    if (ec)
        return QStringLiteral("Cannot write %1: %2").arg(archivePath, QString::fromStdString(ec.message()));
    return QString();
}

} // namespace maintenance
