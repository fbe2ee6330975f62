#include "core/compact.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/globals.h"
#include "db/db.h"
#include "schema/serverdb.h"
#include "sys/paths.h"
#include "ui/modal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace core {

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

// A run killed before compaction worked in place left its compact file (and that file's journal)
// beside the database; they are nobody's, and in the way of nothing but disk space.
void removeLeftovers(const QString& native)
{
    const QString compactFile = sys::NativePath(CompactFileFor(native));
    for (const QString& f : {compactFile + QStringLiteral("-journal"), compactFile}) {
        if (QFileInfo::exists(f) && !QFile::remove(f))
            throw std::runtime_error(
                QStringLiteral("Cannot remove '%1', left by an interrupted Database Maintenance.").arg(f).toStdString());
    }
}

// The station IDs of the other stations logged on to the file (its Connections rows); none for a
// file without the station register.
QStringList otherStations(const QString& native)
{
    QStringList out;
    auto d = db::Database::Open(native);
    if (d->TableDefs().Contains(QStringLiteral("Connections"))) {
        auto rs = d->OpenRecordset(QStringLiteral("SELECT StnID FROM Connections WHERE StnID <> ?"), {vb::Variant(gStationID)});
        for (; !rs->Eof(); rs->MoveNext())
            out << (*rs)[QStringLiteral("StnID")].toString();
    }
    d->Close();
    out.removeDuplicates();
    return out;
}

void compactInPlace(const QString& native)
{
    const QString safety = SafetyCopyFor(native);
    MakePath(PathPart(safety));
    db::CompactDatabase(native, safety);
}

void refuseForOthers(const QStringList& others)
{
    if (others.isEmpty())
        return;
    throw Refused({QStringLiteral("Database Maintenance cannot run while other stations are logged on (%1). Close the "
                                  "program on those stations, or clear the logged users, and try again.")
                       .arg(others.join(QStringLiteral(", "))),
                   ui::vbExclamation | ui::vbOKOnly, kMaintenanceTitle});
}

bool declined(const Ask& proceed)
{
    return proceed && proceed({QStringLiteral("OK to proceed with the Database Maintenance?"), ui::vbQuestion | ui::vbYesNo,
                               kMaintenanceTitle})
        != ui::vbYes;
}

// A server database needs no copy and no closed connection: VACUUM ANALYZE gives back the space of
// dead rows and renews the planner's figures while the program stays connected. It keeps to the
// same rule as a file all the same, so a long run never holds up other stations' work.
bool compactServer(const QString& uri, const Ask& proceed)
{
    QStringList others;
    {
        // Every company on a server has the station register.
        auto d = db::Database::Open(uri);
        d->ReadRows(QStringLiteral("SELECT StnID FROM Connections WHERE StnID <> ?"), {vb::Variant(gStationID)},
                    [&](const db::RowView& r) { others << r.Text(0); });
        d->Close();
        others.removeDuplicates();
    }
    refuseForOthers(others);
    if (declined(proceed))
        return false;
    MessageWindow window;
    schema::ServerSession session(uri);
    session.Exec(QStringLiteral("VACUUM ANALYZE"));
    return true;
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

Notice CompactFinished()
{
    return {QStringLiteral("Database Maintenance has finished successfully."), ui::vbInformation | ui::vbOKOnly,
            kMaintenanceTitle};
}

bool CompactDatabase(const QString& dbPath, const Ask& proceed)
{
    if (dbPath.isEmpty())
        throw Refused({QStringLiteral("No Database File specified"), ui::vbExclamation | ui::vbOKOnly, QStringLiteral("DBCompact")});
    if (db::IsServerName(dbPath))
        return compactServer(dbPath, proceed);
    if (!FileExists(dbPath))
        throw Refused({QStringLiteral("Database NOT found!"), ui::vbExclamation | ui::vbOKOnly, QStringLiteral("DBCompact")});
    // Compaction renumbers the rows of tables without a counter key, under any recordset another
    // station has open: it waits until the others have logged off.
    refuseForOthers(otherStations(sys::NativePath(dbPath)));
    if (declined(proceed))
        return false;
    removeLeftovers(sys::NativePath(dbPath));

    const QString native = sys::NativePath(dbPath);
    // The program's own connection is closed for the run, as callers expect.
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
            OpenProgramDb(reopen);
        throw;
    }
    if (!reopen.isEmpty())
        OpenProgramDb(reopen);
    return true;
}

} // namespace core
