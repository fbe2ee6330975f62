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

bool refusedForOthers(const QStringList& others)
{
    if (others.isEmpty())
        return false;
    ui::MsgBox(QStringLiteral("Database Maintenance cannot run while other stations are logged on (%1). Close the "
                              "program on those stations, or clear the logged users, and try again.")
                   .arg(others.join(QStringLiteral(", "))),
               ui::vbExclamation | ui::vbOKOnly, kMaintenanceTitle);
    return true;
}

// A server database needs no copy and no closed connection: VACUUM ANALYZE gives back the space of
// dead rows and renews the planner's figures while the program stays connected. It keeps to the
// same rule as a file all the same, so a long run never holds up other stations' work.
int16_t compactServer(const QString& uri, bool askFirst, bool reportSuccess)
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
    if (refusedForOthers(others))
        return 0;
    if (askFirst && ui::MsgBox(QStringLiteral("OK to proceed with the Database Maintenance?"), ui::vbQuestion | ui::vbYesNo,
                               kMaintenanceTitle) != ui::vbYes)
        return 1;
    {
        MessageWindow window;
        schema::ServerSession session(uri);
        session.Exec(QStringLiteral("VACUUM ANALYZE"));
    }
    if (reportSuccess)
        ui::MsgBox(QStringLiteral("Database Maintenance has finished successfully."), ui::vbInformation | ui::vbOKOnly,
                   kMaintenanceTitle);
    return 1;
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
    Q_UNUSED(password); // the files carry no password
    if (dbPath.isEmpty()) {
        ui::MsgBox(QStringLiteral("No Database File specified"), ui::vbExclamation | ui::vbOKOnly, QStringLiteral("DBCompact"));
        return 0;
    }
    if (db::IsServerName(dbPath))
        return compactServer(dbPath, askFirst, reportSuccess);
    if (!FileExists(dbPath)) {
        ui::MsgBox(QStringLiteral("Database NOT found!"), ui::vbExclamation | ui::vbOKOnly, QStringLiteral("DBCompact"));
        return 0;
    }
    // Compaction renumbers the rows of tables without a counter key, under any recordset another
    // station has open: it waits until the others have logged off.
    if (refusedForOthers(otherStations(sys::NativePath(dbPath))))
        return 0;
    if (askFirst && ui::MsgBox(QStringLiteral("OK to proceed with the Database Maintenance?"), ui::vbQuestion | ui::vbYesNo,
                               kMaintenanceTitle) != ui::vbYes)
        return 1;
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

} // namespace core
