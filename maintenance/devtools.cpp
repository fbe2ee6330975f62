/*
 * Works on whole database files: it lets the text and memo fields of a database's own tables
 * accept zero-length values, and it copies the open company's database over the demonstration
 * company's cv.mdb. The copy closes the program's connection and builds a temporary ".new" file,
 * table by table for a server database or as a file copy under a transaction otherwise. It then
 * prefixes the copy's company name with "Demo" and renames it over the target. A guard opens the
 * live company again however the copy ends.
 */
#include "maintenance/devtools.h"

#include "core/files.h"
#include "core/globals.h"
#include "db/db.h"
#include "db/transaction.h"
#include "maintenance/movecompany.h"
#include "sys/paths.h"
#include "sys/system.h"
#include "ui/modal.h"
#include "ui/ui.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <stdexcept>

using namespace core;

namespace maintenance {

void AllowZeroLengthTexts(db::Database& d)
{
    db::Transaction tx(d);
    for (auto& td : d.TableDefs()) {
        // Names beginning with MSYS in any case, and linked tables (a non-empty Connect), are
        // skipped, so only the database's own tables change.
        if (td->Name().toUpper().startsWith(QStringLiteral("MSYS")) || !td->Connect().isEmpty())
            continue;
        db::Fields& fields = td->Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            db::Field& f = fields[i];
            if (f.Type() == db::dbText || f.Type() == db::dbMemo)
                f.SetAllowZeroLength(true);
        }
    }
    tx.Commit();
}

namespace {

QString canonical(const QString& path)
{
    // When the file exists, links and relative parts are resolved, so two spellings of one file
    // compare equal; otherwise the absolute path is used.
    const QFileInfo info(sys::NativePath(path));
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// The station IDs of the stations working on the database file, this station's own row apart.
QStringList stationsOn(const QString& file)
{
    QStringList out;
    // Opened on a connection of its own and closed again; a file without a Connections table gives
    // an empty list.
    auto d = db::Database::Open(file);
    if (d->TableDefs().Contains(QStringLiteral("Connections"))) {
        auto rs = d->OpenRecordset(QStringLiteral("SELECT StnID FROM Connections WHERE StnID <> ?"), {gStationID});
        for (; !rs->Eof(); rs->MoveNext())
            out << (*rs)[QStringLiteral("StnID")].toString();
    }
    d->Close();
    return out;
}

} // namespace

core::Notice LiveDataCopied()
{
    return {QStringLiteral("Live data successfully copied to the Demo Company"), ui::vbInformation | ui::vbOKOnly, AppTitle()};
}

bool CopyLiveDataToDemo(const core::Ask& agree)
{
    const QString demo = AddBackslash(gDataLocation) + QStringLiteral("cv.mdb");
    // Both refusals are thrown before the user is asked and before the connection is closed, so
    // nothing has changed.
    if (canonical(demo) == canonical(gDBFile))
        throw core::Refused({QStringLiteral("The Demo Company is the company open now: there is nothing to copy."),
                             ui::vbInformation | ui::vbOKOnly, AppTitle()});
    if (FileExists(demo)) {
        const QStringList others = stationsOn(sys::NativePath(demo));
        if (!others.isEmpty())
            throw core::Refused({QStringLiteral("The Demo Company is in use on %1. Close it there and try again.")
                                     .arg(others.join(QStringLiteral(", "))),
                                 ui::vbExclamation | ui::vbOKOnly, AppTitle()});
    }
    // vbDefaultButton2 makes No the default; any answer but Yes returns false with nothing
    // touched.
    if (agree({QStringLiteral("Replace the Demo Company's data with a copy of the live data?"),
               ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, AppTitle()})
        != ui::vbYes)
        return false;

    ui::WaitCursor wait;
    const QString live = sys::NativePath(gDBFile);
    const QString target = sys::NativePath(demo);
    const QString temp = target + QStringLiteral(".new");
    if (gDB)
        gDB->Close();
    gDB.reset();
    // Whatever happens, the program goes on with the live company open.
    struct Reopen {
        QString file;
        // It opens the file only while gDB is still empty, so it does nothing after the explicit
        // open at the end. It runs during unwinding, so an open failure is logged, not thrown.
        ~Reopen()
        {
            try {
                if (!gDB)
                    OpenProgramDb(file);
            } catch (const std::exception& e) {
                qWarning("Copy Live Data: cannot open %s again: %s", qPrintable(file), e.what());
            }
        }
    } reopen{gDBFile};
    // A ".new" file left by an earlier run is removed first; QFile::copy will not write over an
    // existing file.
    QFile::remove(temp);
    if (db::IsServerName(gDBFile)) {
        // A server database becomes a file table by table, checked row for row, in one state.
        const QString problem = MoveCompanyDatabase(gDBFile, temp, [](const QString&) {});
        if (!problem.isEmpty())
            throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2: %3").arg(gDBFile, temp, problem).toStdString());
    } else {
        // The write lock keeps every other station's write wholly in the copy or out of it.
        auto source = db::Database::Open(live);
        db::Transaction tx(*source);
        if (!QFile::copy(live, temp))
            throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2").arg(live, temp).toStdString());
        sys::TakeFromOthers(temp);
        tx.Commit();
        source->Close();
    }
    {
        auto copy = db::Database::Open(temp);
        auto rs = copy->OpenRecordset(QStringLiteral("SELECT * FROM Comp"));
        if (!rs->Eof()) {
            const QString company = (*rs)[QStringLiteral("Company")].toString();
            // Only the first Comp row is read. "Acme Ltd" becomes "Demo Acme Ltd", cut to the
            // field's size; "DEMO Co" or "demo co" is left as it is.
            if (company.left(4).toUpper() != QLatin1String("DEMO")) {
                rs->Edit();
                db::Field& name = (*rs)[QStringLiteral("Company")];
                name = vb::Variant((QStringLiteral("Demo ") + company).left(name.Size()));
                rs->Update();
            }
        }
        rs->Close();
        copy->Close();
    }
    std::error_code ec;
    // The old demonstration file stays in place until this rename succeeds; on failure the
    // temporary file is removed and the target is untouched.
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(target).toStdString(), ec);
    if (ec) {
        QFile::remove(temp);
        throw std::runtime_error(QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromStdString(ec.message())).toStdString());
    }
    wait.restore();
    OpenProgramDb(gDBFile);
    return true;
}

} // namespace maintenance
