/*
 * Turns one argument text into one handled note: a help request shows the usage box; otherwise the
 * fields are checked, and the company and misc databases are located, checked to exist and to keep
 * working folder locks, opened and passed to the layout picked by document letter and site code.
 * Each failure ends in an error box and kExitError before any layout runs, so a refused run writes
 * no note.
 */
#include "kelvry/startup.h"

#include "core/files.h"
#include "core/globals.h"
#include "db/database.h"
#include "db/folderlocks.h"
#include "db/quoting.h"
#include "kelvry/layouts.h"
#include "schema/companydb.h"
#include "schema/serverdb.h"
#include "schema/schema.h"
#include "ui/modal.h"

#include <QFileInfo>
#include <QStringList>
#include <QVersionNumber>

namespace kelvry {

QString ProgramTitle(const QString& program, const QString& version)
{
    // A missing version segment counts as 0: "0.1.0" gives "kelvry Ver 0.1.0", the tests' title,
    // and "2" would give "Ver 2.0.0".
    const QVersionNumber v = QVersionNumber::fromString(version);
    return QStringLiteral("%1 Ver %2.%3.%4").arg(program).arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString UsageText(const QString& program)
{
    // Each label is padded with spaces and cut to its own width, so "<StationID>" (11 characters)
    // becomes 25 wide and "<DatabaseLocation>" (18) stays as it is.
    auto padded = [](const char* name, int width) { return (QLatin1String(name) + QString(18, QLatin1Char(' '))).left(width); };
    const QStringList lines = {
        QStringLiteral("Usage:"),
        program + QStringLiteral(" <DatabaseLocation>;<StationID>;<DocumentType>"),
        QString(),
        QStringLiteral("Parameters:"),
        padded("<DatabaseLocation>", 18) + QStringLiteral(" - database location (for both the system and mailmerge databases)"),
        padded("<StationID>", 25) + QStringLiteral(" - station identifier of the system printing (used to get configuration)"),
        padded("<DocumentType>", 19) +
            QStringLiteral(" - single letter flag to indicate document to print (d = delivery note, c = collection note)"),
        QString(),
        QStringLiteral("e.g.: ") + program + QStringLiteral(" E:\\CV\\Company1;PC01;C"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

namespace {

int ErrorBox(const QString& message, const QString& title)
{
    ui::MsgBox(message, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Error: ") + title);
    return kExitError;
}

} // namespace

int RunKelvry(const QString& program, const QString& version, const QString& arguments)
{
    const QString title = ProgramTitle(program, version);
    // The empty string makes a blank argument text show the usage too; matches are whole strings.
    static const QStringList help = {QStringLiteral("-?"), QStringLiteral("/?"), QStringLiteral("?"),
                                     QStringLiteral("--help"), QString()};
    if (help.contains(arguments)) {
        ui::MsgBox(UsageText(program), ui::vbOKOnly | ui::vbInformation, QStringLiteral("Help: ") + title);
        return kExitUsage;
    }
    // split keeps empty fields: "folder;STN1;D;" gives four, the site being "". Only the folder
    // and the station must be non-empty.
    const QStringList fields = arguments.split(QLatin1Char(';'));
    if (fields.size() < 3 || fields[0].isEmpty() || fields[1].isEmpty())
        return ErrorBox(QStringLiteral("The command line needs at least <DatabaseLocation>;<StationID>;<DocumentType>.\r\n\r\n") +
                            UsageText(program),
                        title);
    const QString folder = fields[0];
    const QString station = fields[1];
    const QString document = fields[2].toUpper();
    const QString site = fields.size() > 3 ? fields[3].toUpper() : QString();
    try {
        // The station becomes part of the note table name, so a station SqlNamePart rejects, such
        // as one holding a quote, stops here before any database is touched.
        db::SqlNamePart(station);
    } catch (const db::DbError&) {
        return ErrorBox(QStringLiteral("The station ID \"%1\" may hold only letters, digits and \"_\".").arg(station), title);
    }

    // The company database as the program finds it: a server database corvane.ini names for the
    // company of this folder, else cv.mdb in it.
    const QString cvPath = schema::CompanyDatabaseOfFolder(core::ProgramFolder() + QStringLiteral("corvane.ini"),
                                                           core::ProgramFolder(), folder);
    const QString miscPath = schema::MiscDatabaseName(core::AddBackslash(folder), cvPath);
    // One line per missing file, so a folder missing both is reported in one box; server names are
    // not files and are not checked.
    QString errors;
    for (const QString& path : {cvPath, miscPath})
        if (!db::IsServerName(path) && !QFileInfo(path).isFile())
            errors += QStringLiteral("File, ") + path + QStringLiteral(" NOT Found !\r\n");
    if (!errors.isEmpty())
        return ErrorBox(errors, title);

    try {
        db::CheckFolderLocks(folder);
    } catch (const db::DbError& e) {
        return ErrorBox(e.message(), title);
    }
    try {
        // A server database a copy went into and did not finish holds part of a company at most;
        // one no copy went into holds none.
        if (db::IsServerName(cvPath))
            if (const QString missing = schema::NoCompanyIn(cvPath); !missing.isEmpty())
                throw db::DbError(missing);
        NoteRun run;
        run.station = station;
        run.cv = db::Database::Open(cvPath);
        run.misc = db::Database::Open(miscPath);
        // Only "C" picks the collection note; any other letter, even an empty one, picks the
        // delivery note.
        const bool collection = document == QLatin1String("C");
        if (site == QLatin1String("PLRN01"))
            collection ? PrintCustomCollectionNote(run) : PrintCustomDeliveryNote(run);
        else
            collection ? PrintCollectionNote(run) : PrintDeliveryNote(run);
        run.misc->Close();
        run.cv->Close();
    } catch (const NoteError& e) {
        return ErrorBox(e.message(), title);
    } catch (const db::DbError& e) {
        // Every DbError, including the one thrown above for a server database without a whole
        // company, is shown after the folder prefix.
        return ErrorBox(QStringLiteral("The company databases in %1 cannot be read: %2").arg(folder, e.message()), title);
    }
    return kExitDone;
}

} // namespace kelvry
