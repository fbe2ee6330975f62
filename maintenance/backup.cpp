#include "maintenance/backup.h"

#include "core/files.h"
#include "sys/paths.h"
#include "sys/settings.h"
#include "vb/vb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <filesystem>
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

} // namespace

QString BackupPrefix(const QString& shortName)
{
    QString prefix = shortName;
    prefix.remove(QLatin1Char(' '));
    prefix = prefix.toLower();
    return prefix.isEmpty() ? QStringLiteral("cv") : prefix;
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
        const QString first = line.section(QLatin1Char(','), 0, 0);
        BackupEntry e;
        e.shown = first.trimmed();
        e.entryName = sys::FromWindowsSeparators(e.shown);
        if (outsideFolder(e.entryName)) {
            *error = QStringLiteral("The backup file list names a file outside the program folder: %1").arg(e.shown);
            return {};
        }
        e.file = sys::NativePath(core::AddBackslash(programFolder) + first);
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

QString WriteVerifiedArchive(const QString& archivePath, const std::vector<BackupEntry>& entries)
{
    const QString temp = archivePath + QStringLiteral(".new");
    QFile::remove(temp);
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return zipErrorText(code);
    auto fail = [&](const QString& why) {
        zip_discard(archive);
        QFile::remove(temp);
        return why;
    };
    for (const BackupEntry& e : entries) {
        if (!QFileInfo(e.file).isFile())
            return fail(QStringLiteral("%1: file not found").arg(e.shown));
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(e.file).constData(), 0, -1);
        if (!source)
            return fail(QStringLiteral("%1: %2").arg(e.shown, archiveErrorText(archive)));
        if (zip_file_add(archive, e.entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            return fail(QStringLiteral("%1: %2").arg(e.shown, archiveErrorText(archive)));
        }
    }
    if (zip_close(archive) != 0)
        return fail(archiveErrorText(archive));

    // Sizes as the files stand now: nobody else is logged on, so they have not moved since.
    std::vector<std::pair<QString, qint64>> expected;
    for (const BackupEntry& e : entries)
        expected.emplace_back(e.entryName, QFileInfo(e.file).size());
    // A name listed twice is one entry.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   expected.end());
    const QString problem = VerifyArchive(temp, expected);
    if (!problem.isEmpty()) {
        QFile::remove(temp);
        return problem;
    }
    // Only now does the generation this run replaces go: the rename puts the new one in its place
    // in one step.
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(archivePath).toStdString(), ec);
    if (ec) {
        QFile::remove(temp);
        return QStringLiteral("Cannot write %1: %2").arg(archivePath, QString::fromStdString(ec.message()));
    }
    return QString();
}

} // namespace maintenance
