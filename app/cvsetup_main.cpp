// cvsetup <program folder>: lays out the demonstration installation beside the program, so the
// first start works with no set-up. Creates what is missing and never overwrites a company's
// files: corvane.ini, what the program reads from its folder (the report files of Reports, the
// pages' style sheets, script and icons, the help pages), the text templates of Layouts, the
// demonstration company's databases in the
// program folder, a second company "Second Skip Company" in the folder co1 of a new corvane.ini
// (and every other company corvane.ini names, in its data folder), and the small demonstration
// map database. The update database cv_update.mdb of each is
// made afresh every time, from the tables of this build. It makes files only: a company whose
// corvane.ini names a server database is left as it is (its update database apart), and said so.
// A server database name longer than a server keeps is refused, as start-up and cvmove refuse it:
// that company gets nothing, the others are set up, and cvsetup ends with status 1.
#include "db/db.h"
#include "maintenance/demodata.h"
#include "printing/defaults.h"
#include "schema/companydb.h"
#include "schema/mapdb.h"
#include "schema/schema.h"
#include "schema/serverdb.h"
#include "sys/ini.h"
#include "sys/system.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstdio>

namespace {

// The demonstration map database, when the build ships one beside the program.
const QString kDemoMapFile = schema::MapFileName;

// The locations are written relative to the program folder (start-up takes them from there), so
// a copied or moved program folder uses its own data. Absolute locations an earlier build wrote
// for this very folder are made relative too; anything else the user set is left alone.
void writeIni(const QString& iniFile, const QString& programDir)
{
    const bool fresh = !QFileInfo::exists(iniFile);
    auto put = [&](const char* section, const char* key, const QString& value) {
        if (!sys::WriteProfileString(section, key, value, iniFile))
            throw std::runtime_error(QStringLiteral("cannot write %1").arg(iniFile).toStdString());
    };
    auto get = [&](const char* section, const char* key) { return sys::ReadProfileString(section, key, "", iniFile); };
    if (fresh) {
        put("Locations", "Data", ".");
        put("Application", "Multi-Company", "YES");
        put("Application", "Default Company", "0");
        put("Application", "Application Title", "Corvane");
        put("Company 1", "Company Name", "Second Skip Company");
        put("Company 1", "Data Directory", "co1");
    } else if (get("Locations", "Data") == programDir + "/") {
        put("Locations", "Data", ".");
    }
    const QString map = QDir(programDir).filePath(kDemoMapFile);
    const QString mapSetting = get("Locations", "Map File");
    if (QFileInfo::exists(map) && (mapSetting.isEmpty() || mapSetting == map))
        put("Locations", "Map File", kDemoMapFile);
}

// The files the build lays out beside the program, carried inside cvsetup (":/program/<name>"),
// written where missing: a station's own changes to them are kept.
void writeProgramFiles(const QString& programDir)
{
    const QString root = QStringLiteral(":/program/");
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString shipped = it.next();
        const QString file = QDir(programDir).filePath(shipped.mid(root.size()));
        if (QFileInfo::exists(file))
            continue;
        QFile in(shipped);
        // Whole or not at all: a set-up stopped part way leaves no cut file to be kept.
        QSaveFile out(file);
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !in.open(QIODevice::ReadOnly) ||
            !out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() || !out.commit())
            throw std::runtime_error(QStringLiteral("cannot write %1").arg(file).toStdString());
    }
}

// The demonstration opens maximised with the thought for the day on every new station (the
// defaults, "#" rows, that a station's first start copies).
void demoStationDefaults(const QString& cvPath)
{
    auto cv = db::Database::Open(cvPath);
    for (const char* key : {"FullScreen", "ShowTFTD"}) {
        cv->Execute(QStringLiteral("DELETE FROM Opts WHERE Stn = '#' AND Form = ?"), {QString::fromLatin1(key)});
        cv->Execute(QStringLiteral("INSERT INTO Opts (Stn, Form, Opts) VALUES ('#', ?, 'True')"),
                    {QString::fromLatin1(key)});
    }
    cv->Close();
}

// The demonstration's weighbridge tickets and live orders, with the balances they book.
void demoOrders(const QString& cvPath)
{
    auto cv = db::Database::Open(cvPath);
    maintenance::AddDemoTicketsAndOrders(*cv);
    cv->Close();
}

// The company's cv.mdb and cv_misc.mdb when missing, with what printing delivers in them;
// cv_update.mdb always anew. A company on a server (serverDatabase) gets only cv_update.mdb:
// its database and data folder are the firm's, moved there with cvmove, never made here; once it
// is there, its misc tables get what a company's files are delivered with, when they lack it.
void makeCompany(const QString& folder, bool withDemoData, const QString& serverDatabase = QString(),
                 const QString& iniFile = QString())
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("cannot create %1").arg(folder).toStdString());
    const QString cv = dir.filePath(schema::CvFileName);
    const QString misc = dir.filePath(schema::MiscFileName);
    const QString update = dir.filePath(schema::UpdateFileName);

    if (QFileInfo::exists(update) && !QFile::remove(update))
        throw std::runtime_error(QStringLiteral("cannot replace %1").arg(update).toStdString());
    if (!serverDatabase.isEmpty()) {
        schema::CreateDatabase(update, schema::CvFiles());
        std::printf("cvsetup: the company of %s is on the server %s: cvsetup makes no database there "
                    "(cvmove copies a company onto a server)\n",
                    qPrintable(folder), qPrintable(serverDatabase));
        std::shared_ptr<db::Database> company;
        try {
            // A copy that did not finish, or a database no copy went into, is no company to give
            // templates to: the message says which cvmove puts one there.
            if (const QString missing = schema::NoCompanyIn(serverDatabase); !missing.isEmpty()) {
                std::printf("cvsetup: %s\n", qPrintable(missing));
                return;
            }
            company = db::Database::Open(serverDatabase);
        } catch (const db::DbError&) {
            return; // not there yet, or not reachable from here
        }
        // cvmove carries the company's cv.mdb only: the note and ticket-data templates are made here.
        schema::AddMissingMiscTables(*company);
        const bool delivered = company->TableDefs().Find(QStringLiteral("str_ticketdata")) != nullptr;
        company->Close();
        if (!delivered) {
            printing::DeliverCompany(folder, false, iniFile);
            std::printf("cvsetup: the company on the server %s got its ticket-data template\n", qPrintable(serverDatabase));
        }
        return;
    }
    // A set-up stopped while creating a file leaves it empty; an empty file holds no company.
    for (const QString& file : {cv, misc})
        if (QFileInfo::exists(file) && QFileInfo(file).size() == 0 && !QFile::remove(file))
            throw std::runtime_error(QStringLiteral("cannot replace %1").arg(file).toStdString());
    if (!QFileInfo::exists(cv) && !QFileInfo::exists(misc)) {
        schema::CreateCompanyDatabases(folder, withDemoData);
        if (withDemoData) {
            demoStationDefaults(cv);
            demoOrders(cv);
        }
        printing::DeliverCompany(folder, withDemoData);
        return;
    }
    const bool remade = !QFileInfo::exists(cv) || !QFileInfo::exists(misc);
    if (!QFileInfo::exists(cv)) {
        QStringList scripts = schema::CvFiles() + schema::BaseDataFiles();
        if (withDemoData)
            scripts += schema::DemoDataFiles();
        schema::CreateDatabase(cv, scripts);
    }
    if (!QFileInfo::exists(misc))
        schema::CreateDatabase(misc, schema::MiscFiles());
    schema::CreateDatabase(update, schema::CvFiles());
    if (remade)
        printing::DeliverCompany(folder, withDemoData);
}

// The backup file list of System Backup when missing: the two companies' databases, named
// relative to the program folder.
void writeBackupList(const QString& programDir)
{
    const QString path = QDir(programDir).filePath("cv.lst");
    if (QFileInfo::exists(path))
        return;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write("cv.mdb, Demonstration company\r\ncv_misc.mdb\r\nco1\\cv.mdb, Second Skip Company\r\n"
                "co1\\cv_misc.mdb\r\n") < 0)
        throw std::runtime_error(QStringLiteral("cannot write %1").arg(path).toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    sys::KeepNewFilesFromOthers();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: cvsetup <program folder>\n");
        return 2;
    }
    const QString programDir = QDir(args.at(1)).absolutePath();
    bool refused = false;
    try {
        QDir().mkpath(programDir);
        const QString map = QDir(programDir).filePath(kDemoMapFile);
        if (!QFileInfo::exists(map))
            schema::CreateMapDatabase(map, true);
        writeIni(QDir(programDir).filePath("corvane.ini"), programDir);
        writeProgramFiles(programDir);
        printing::InstallLayouts(QDir(programDir).filePath("Layouts"));
        makeCompany(programDir, true);
        // Every company corvane.ini names, in its data folder as start-up finds it.
        const QString iniFile = QDir(programDir).filePath("corvane.ini");
        for (int n = 1; n <= schema::kLastCompany; ++n) {
            const QString folder = schema::CompanyDataFolder(iniFile, programDir + QLatin1Char('/'), n);
            if (folder.isEmpty())
                continue;
            const QString dir = QDir::cleanPath(QDir::fromNativeSeparators(folder));
            const QString database = schema::CompanyDatabaseSetting(iniFile, n);
            const bool onServer = db::IsServerName(database);
            // Refused as start-up and cvmove refuse it: the server would cut the name short to
            // another database's.
            if (const QString problem = onServer ? db::ServerDatabaseNameProblem(database) : QString(); !problem.isEmpty()) {
                std::fprintf(stderr, "cvsetup: the company of %s is not set up: %s\n", qPrintable(dir), qPrintable(problem));
                refused = true;
                continue;
            }
            makeCompany(dir, false, onServer ? database : QString(), iniFile);
        }
        writeBackupList(programDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cvsetup: %s\n", e.what());
        return 1;
    }
    return refused ? 1 : 0;
}
