#include "core/compact.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/globals.h"
#include "db/db.h"
#include "sys/paths.h"
#include "ui/modal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>

namespace {

const QString kMaintenanceTitle = QStringLiteral("Database Maintenance");

QString canonicalFile(const QString& path)
{
    return QFileInfo(sys::NativePath(path)).canonicalFilePath();
}

// "<company folder name>-<8 hex digits of its full path>": one folder per company.
QString companyTag(const QString& dbPath)
{
    const QFileInfo file(sys::NativePath(dbPath));
    const QString folder = file.absoluteDir().canonicalPath().isEmpty() ? file.absolutePath()
                                                                         : file.absoluteDir().canonicalPath();
    const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = QStringLiteral("root");
    return name + QLatin1Char('-') + QString::fromLatin1(hash);
}

// Closes the message window however the run ends.
struct MessageWindow {
    MessageWindow()
    {
        frmShowMsg::StartUp(QStringLiteral("Database Maintenance in progress, Please Wait..."), QStringLiteral("Message"),
                            nullptr);
    }
    ~MessageWindow() { frmShowMsg::ShutDown(); }
};

void compactInPlace(const QString& native)
{
    const QString compactFile = sys::NativePath(CompactFileFor(native));
    const QString safety = SafetyCopyFor(native);
    MakePath(PathPart(safety));
    CopyOver(native, safety);

    // A compact file left by an interrupted run is not ours to remove: the compaction fails.
    if (!db::CompactDatabase(native, compactFile))
        throw db::DbError(QStringLiteral("Cannot compact '%1' into '%2'.").arg(native, compactFile));
    // Prove the copy is a whole database before it replaces anything.
    db::Database::Open(compactFile)->Close();

    // One rename replaces the original: it is never seen half written, and no compact file is left.
    QFile::setPermissions(compactFile, QFile::permissions(native));
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(compactFile.toStdString()),
                            std::filesystem::path(native.toStdString()), ec);
    if (ec)
        throw std::runtime_error(QStringLiteral("Cannot replace %1 with %2: %3")
                                     .arg(native, compactFile, QString::fromStdString(ec.message()))
                                     .toStdString());
}

} // namespace

QString CompactFileFor(const QString& dbPath)
{
    const QString folder = EnsureTrailingSep(PathPart(dbPath));
    return folder + QStringLiteral("Cpt") + BaseName(FileNamePart(dbPath)) + QStringLiteral(".MDB");
}

QString SafetyFolder()
{
    const QString temp = TempFolder();
    if (DirExists(temp))
        return temp;
    return QDir::homePath() + QStringLiteral("/TEMP");
}

QString SafetyCopyFor(const QString& dbPath)
{
    return SafetyFolder() + QLatin1Char('/') + companyTag(dbPath) + QLatin1Char('/') + FileNamePart(dbPath);
}

int16_t DBCompact(const QString& dbPath, bool askFirst, bool reportSuccess, const QString& password)
{
    Q_UNUSED(password);   // the files carry no password
    if (dbPath.isEmpty()) {
        ui::MsgBox(QStringLiteral("No Database File specified"), ui::vbExclamation | ui::vbOKOnly, QStringLiteral("DBCompact"));
        return 0;
    }
    if (!FileExists(dbPath)) {
        ui::MsgBox(QStringLiteral("Database NOT found!"), ui::vbExclamation | ui::vbOKOnly, QStringLiteral("DBCompact"));
        return 0;
    }
    if (askFirst
        && ui::MsgBox(QStringLiteral("OK to proceed with the Database Maintenance?"), ui::vbQuestion | ui::vbYesNo,
                      kMaintenanceTitle) != ui::vbYes)
        return 1;

    const QString native = sys::NativePath(dbPath);
    // The file is replaced underneath any connection: the program's own is closed for the run.
    QString reopen;
    if (gDB && gDB->IsOpen() && canonicalFile(gDB->Name()) == canonicalFile(native)) {
        reopen = gDB->Name();
        gDB->Close();
        gDB.reset();
    }
    try {
        MessageWindow window;
        compactInPlace(native);
    } catch (...) {
        if (!reopen.isEmpty())
            gDB = db::Database::Open(reopen);
        throw;
    }
    if (!reopen.isEmpty())
        gDB = db::Database::Open(reopen);

    if (reportSuccess)
        ui::MsgBox(QStringLiteral("Database Maintenance has finished successfully."), ui::vbInformation | ui::vbOKOnly,
                   kMaintenanceTitle);
    return 1;
}
