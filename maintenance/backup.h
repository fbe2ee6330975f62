// System Backup's routines: the archive's name and generation number, the backup file list, and
// the archive itself (a zip made through libzip). Every file is first copied as it stands at one
// moment (a database through SQLite's online backup inside one read transaction, so other
// stations may go on working and the copy holds one committed state); the archive is built from
// those copies in a work folder, opened again and checked against them entry by entry, and only
// then put in place of the generation it replaces, so a failed run never costs the last good
// backup.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace schema {
class ServerSession;
}

namespace maintenance {

// The archive name's prefix: the company's short name without spaces, lower case; "cv" when
// that is empty. Path separators and ".." are left out, so the prefix is a name and never a path,
// the wildcards "*", "?", "[" and "]", so it is never a pattern in a shell, and leading dots, so an
// archive is never a hidden file.
QString BackupPrefix(const QString& shortName);

// The company a backup is made for, as its archive and work folder record it: its short name as
// the user knows it, for messages, and where its data lives, which tells it from every other
// company (its database file's real path, or for a server database "host:port/name").
struct BackupOwner {
    QString company;
    QString place;
};
BackupOwner CompanyBackupOwner(const QString& shortName, const QString& database);
// The text an archive (as its comment) and a work folder (in its file kBackupOwnerFile) carry.
QString BackupOwnerText(const BackupOwner& owner);
inline constexpr const char* kBackupOwnerFile = "company";
// "" when archivePath is not there or is this company's; else why this company's run must not
// replace it: another company's backup, or one an earlier version made without saying whose.
// Given the archive's prefix, the refusal of an earlier version's archive names every archive of
// that prefix in its folder that an earlier version made.
QString ArchiveOwnerProblem(const QString& archivePath, const BackupOwner& owner, const QString& prefix = QString());

// A lock file held exclusively for a run: taken at once or not at all, never through a link.
// It goes when the run lets it go (deleted while still held, so no other run takes the old file
// in between) or when its process ends, however it ends.
class RunLockFile {
public:
    enum class Result { Taken, Held, Failed };
    RunLockFile() = default;
    ~RunLockFile();
    RunLockFile(const RunLockFile&) = delete;
    RunLockFile& operator=(const RunLockFile&) = delete;
    // Takes path, emptied and holding who. Held: *said gets what the holder wrote in it (a
    // moment is given for it to be written); Failed: *said gets the message saying why.
    Result Take(const QString& path, const QByteArray& who, QString* said = nullptr);
    void Release();

private:
    int m_fd = -1;
    QString m_path;
};

// The backup folder's lock, "<folder>cv_backup.lck": one run at a time writes in a folder,
// whatever its company. The file names the run holding it.
class BackupFolderLock {
public:
    // Taken at once: "" when it is, else a message naming the run that holds it.
    QString Take(const QString& folder, const BackupOwner& owner, const QString& station);
    void Release() { m_file.Release(); }

private:
    RunLockFile m_file;
};

// The generation a run writes: 1 when one copy is kept, else stored + 1 while stored is below
// copies, else 1 (copies 0 or negative: always 1).
int16_t NextBackupNumber(int16_t copies, int16_t stored);
// "<folder><prefix><nn>.crb", nn with at least two digits; folder gets a separator when it has none.
QString BackupArchivePath(const QString& folder, const QString& prefix, int number);

// The generation counter of the per-user settings store (CV / Config / LastBackupNumber).
int16_t StoredBackupNumber();
void StoreBackupNumber(int number);

// One file of the backup file list: the name (the line's first field, trimmed) as shown, the
// name inside the archive (that name with "/" between folders) and the file on disk (the
// program folder and that same name).
// A server database is an entry too: file is its server name, and its snapshot is a checked dump.
// within: the folder a list's file must lie in where it really leads, judged again on the file
// opened for packing ("" for the company's own files, which may live anywhere).
struct BackupEntry {
    QString shown;
    QString entryName;
    QString file;
    bool server = false;
    QString within = {};
};

// The entry of a server database: shown as "<database> on the server", in the archive as
// "<database>.pgdump".
BackupEntry ServerBackupEntry(const QString& uri);

// Where a company keeps its data: its data folder (ending in a separator) and its database
// (cv.mdb there, or the server database corvane.ini names).
struct CompanyPlace {
    QString dataDir;
    QString database;
};
// The companies corvane.ini names (1 to 5 with a Data Directory), their folders taken as start-up
// takes them: a relative one from the data location.
std::vector<CompanyPlace> IniCompanyPlaces(const QString& iniFile, const QString& dataLocation);

// The top folder of the archive holding a company whose data folder lies outside the program
// folder (a shared folder): "company/cv.mdb", "company/cv_misc.mdb".
inline constexpr const char* kCompanyEntryFolder = "company";

// The name in the archive of a file of the company in use: its path from the program folder when
// it lies inside it ("cv.mdb" for the demonstration company, "co1/cv.mdb"), so that unpacking
// into the program folder puts it back, as for the files of the list; else
// "company/<file name>", to be unpacked into the company's data folder.
QString CompanyEntryName(const QString& file, const QString& programFolder);

// Adds to the list's entries what the run must hold of the companies, and returns "" or why the
// run would hold none of the company in use:
// - a list entry naming the cv.mdb or cv_misc.mdb of the data folder of a company on a server
//   (in use or not) is that database's checked dump: the file left there is no longer the
//   company's and is not packed;
// - the company in use, wherever it lives, unless the list holds it already: its server
//   database's dump, or its data folder's cv.mdb and (when there) cv_misc.mdb, named by
//   CompanyEntryName. A company whose cv.mdb is not there cannot be backed up.
// companies: those corvane.ini names (IniCompanyPlaces).
QString AddCompanies(std::vector<BackupEntry>& entries, const CompanyPlace& inUse,
                     const std::vector<CompanyPlace>& companies, const QString& programFolder);

// The entries of the list file's lines (split at ","; blank lines skipped). A name that is
// absolute, climbs out of the program folder ("..") or leads out of it through a link is refused:
// error names it and the result is empty. A list that cannot be read gives an error too.
std::vector<BackupEntry> ReadBackupList(const QString& listFile, const QString& programFolder, QString* error);

// The folder a run works in, beside the archives: "<archivePath's folder><prefix>.crb.work".
QString BackupWorkFolder(const QString& folder, const QString& prefix);

// Removes what a run of this company that was killed part way left in folder: its work folder
// and the temporary archives of earlier versions ("<prefix><nn>.crb.new..."), matched by these
// names exactly. A work folder another company's run left is kept: the result says whose it is
// ("" when nothing stands in the way). Call it holding the backup folder's lock.
QString RemoveBackupLeftovers(const QString& folder, const QString& prefix, const BackupOwner& owner);

// Copies file to snapshot as one consistent state: an SQLite database through the online backup
// in one read transaction (writers of other stations wait for that moment, not for the archive),
// any other file byte for byte. Returns "" or what went wrong.
QString SnapshotFile(const QString& file, const QString& snapshot);

// A server database's snapshot: pg_dump's custom format, taken in one snapshot of the database
// whose every table's row count is noted at the same moment, the tables each station makes for
// itself (DM_<station> ...) left out and unread; then checked by restoring it
// (pg_restore) into a scratch database of the run's own beside it (BackupCheckScratch) and
// comparing every table's count. Both programs get an argument list and the server name, never a
// password (libpq finds it). Returns "" or what went wrong. leftBehind, when given, gets what to
// tell of a scratch database the run could not drop, its own or an earlier run's leftover, a line
// each ("" when none stays).
QString DumpServerDatabase(const QString& uri, const QString& dumpFile, QString* leftBehind = nullptr);
// The same into a file the caller made and holds open, empty: pg_dump writes it and pg_restore
// reads it through the descriptor alone, so whatever bears its name, or its folder's, meanwhile
// gets nothing. The file stays open and is the caller's to name.
QString DumpServerDatabaseInto(const QString& uri, int dumpFd, QString* leftBehind = nullptr);
// The steps of a dump at which another member of the office's group, who may rename or replace
// anything in the shared data folder at any moment, is stood in for by tests: the dump's file
// made, empty, and about to be written (every dump); Update Database's checked dump named, no
// field deleted yet. The hook is called at each; an empty one (the program's) does nothing.
enum class DumpStep { Made, Named };
void SetDumpStepHook(std::function<void(DumpStep)> hook);
void DumpStepReached(DumpStep step);
// The check on its own: dumpFile restored into a scratch database of its own beside uri's has
// exactly the tables and row counts given. "" or what is wrong; leftBehind as above.
QString CheckServerDump(const QString& uri, const QString& dumpFile,
                        const std::vector<std::pair<QString, long long>>& counts, QString* leftBehind = nullptr);

// The check's scratch databases of the company database uri names are named
// "<prefix><10 random letters and digits>", the prefix being "<the database's name, its first 24
// bytes>_<8 hex digits of a hash of its whole name>_check_": every run checks in one of its own,
// since stations of a server company do not share cv.lck, and two companies whose names begin
// alike never share a prefix. At most 50 bytes, within the server's 63.
QString BackupCheckPrefix(const QString& uri);
// A new scratch database's server name (another at every call); nothing is made.
QString BackupCheckDatabase(const QString& uri);
// The mark a run puts on each scratch database as it makes it (the database's comment). Only a
// database carrying the mark of its own name is ever dropped, so none someone else made is taken
// for a scratch database, whatever its name.
QString BackupCheckMark(const QString& scratchName, const QString& companyName);

// The scratch database of one check, made on construction and marked at once (its comment names
// it and the company), dropped by Drop or on destruction. Nothing without that mark is ever
// dropped, whatever its name: not a database someone named alike, nor the single
// "<database>_backup_check" an earlier version made, which an administrator removes by hand. From
// before it is made until after it is dropped, a session on the company database holds an
// advisory lock keyed on its name: a marked scratch database of the company whose lock can be
// taken belongs to a run that is gone (killed) and is dropped here before this one is made; one
// whose lock is held belongs to a live run and is left alone. Every wait for the server's locks is
// bounded. DbError when it cannot be made or marked.
class BackupCheckScratch {
public:
    // leftoversKept, when given, gets what to tell of each leftover of a run that is gone which
    // the server would not let this one drop (another role's, one someone is still in).
    explicit BackupCheckScratch(const QString& uri, QStringList* leftoversKept = nullptr);
    ~BackupCheckScratch();
    BackupCheckScratch(const BackupCheckScratch&) = delete;
    BackupCheckScratch& operator=(const BackupCheckScratch&) = delete;
    // The scratch database's server name.
    const QString& uri() const { return m_uri; }
    // Drops it (tried once): "" when it is gone, else what to tell the user of it, which stays
    // for the next backup of the company to drop.
    QString Drop();

private:
    std::unique_ptr<schema::ServerSession> m_lock;
    QString m_company;
    QString m_uri;
    bool m_done = false;
};

// Writes the archive of entries to archivePath for owner: each entry's snapshot taken into
// workFolder (marked as owner's; onEntry told first), the archive built there with owner in its
// comment, opened again and checked against the snapshots (every entry there, of its snapshot's
// size, its data read back whole), then moved over archivePath. Each file's entry keeps the mode
// of the file it was copied from, for the restore.
// Returns "" on success, else the reason, with archivePath untouched; workFolder is removed
// either way. A workFolder or archivePath that is not owner's is left as it is: the run is
// refused before it starts, naming whose it is.
// leftBehind, when given, gets what to tell of each scratch database of a server entry's check
// that could not be dropped, whether the run succeeded or not.
QString WriteVerifiedArchive(const QString& archivePath, const QString& workFolder,
                             const std::vector<BackupEntry>& entries, const BackupOwner& owner,
                             const std::function<void(const BackupEntry&)>& onEntry = {},
                             QStringList* leftBehind = nullptr);

// The check on its own: "" when the archive opens, holds exactly the expected entry names
// with the given sizes and every entry reads back whole; else what is wrong.
QString VerifyArchive(const QString& archivePath, const std::vector<std::pair<QString, qint64>>& expected);

} // namespace maintenance
