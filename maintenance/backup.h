// System Backup's routines: the archive's name and generation number, the backup file list, and
// the archive itself (a zip made through libzip). A new generation is written beside the old one
// under a temporary name, opened again and checked entry by entry, and only then put in place of
// the generation it replaces, so a failed run never costs the last good backup.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace maintenance {

// The archive name's prefix: the company's short name without spaces, lower case; "cv" when
// that is empty.
QString BackupPrefix(const QString& shortName);
// The generation a run writes: 1 when one copy is kept, else stored + 1 while stored is below
// copies, else 1 (copies 0 or negative: always 1).
int16_t NextBackupNumber(int16_t copies, int16_t stored);
// "<folder><prefix><nn>.crb", nn with at least two digits; folder gets a separator when it has none.
QString BackupArchivePath(const QString& folder, const QString& prefix, int number);

// The generation counter of the per-user settings store (CV / Config / LastBackupNumber).
int16_t StoredBackupNumber();
void StoreBackupNumber(int number);

// One file of the backup file list: the name shown (the line's first field, trimmed), the
// name inside the archive (that name with "/" between folders) and the file on disk (the
// program folder and the first field as written).
struct BackupEntry {
    QString shown;
    QString entryName;
    QString file;
};

// The entries of the list file's lines (split at ","; blank lines skipped). A name that is
// absolute or climbs out of the program folder ("..") is refused: error names it and the
// result is empty. A list that cannot be read gives an error too.
std::vector<BackupEntry> ReadBackupList(const QString& listFile, const QString& programFolder, QString* error);

// Writes the archive of entries to archivePath: built as "<archivePath>.new", opened again and
// checked (every entry there, of its file's size, its data read back whole), then moved over
// archivePath. Returns "" on success, else the reason, with archivePath untouched and no
// temporary file left.
QString WriteVerifiedArchive(const QString& archivePath, const std::vector<BackupEntry>& entries);

// The check on its own: "" when the archive opens, holds exactly the expected entry names
// with the given sizes and every entry reads back whole; else what is wrong.
QString VerifyArchive(const QString& archivePath, const std::vector<std::pair<QString, qint64>>& expected);

} // namespace maintenance
