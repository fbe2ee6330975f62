/*
 * Supplies what a new installation and a new company start with. The six text templates are stored
 * as Qt resources: ShippedLayout reads one, and InstallLayouts copies any that are missing into a
 * folder. DemoPrintOptions builds the demonstration print setup. DeliverCompany builds the
 * company's merge catalogue and, when demo is set, saves that setup.
 */
#include "printing/defaults.h"

#include "core/globals.h"
#include "db/db.h"
#include "printing/catalogue.h"
#include "core/files.h"
#include "schema/companydb.h"
#include "schema/schema.h"
#include "sys/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// This sits outside namespace printing because Q_INIT_RESOURCE cannot be used inside a namespace.
// The static initialiser registers the resources on the first call only.
static void initPrintingResources()
{
    static const bool done = [] { Q_INIT_RESOURCE(printing); return true; }();
    (void)done;
}

namespace printing {

QStringList ShippedLayouts()
{
    return {QStringLiteral("Default.lyt"), QStringLiteral("Delivery.lyt"), QStringLiteral("Collection.lyt"), QStringLiteral("Weighbridge.lyt"),
            QStringLiteral("Ticket_kg.lyt"), QStringLiteral("Ticket_cuyd.lyt")};
}

QByteArray ShippedLayout(const QString& fileName)
{
    initPrintingResources();
    // Each name is looked up under :/printing/layouts/; a name that was not shipped fails to open
    // and throws.
    QFile f(QStringLiteral(":/printing/layouts/") + fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("No shipped template %1").arg(fileName));
    return f.readAll();
}

QStringList InstallLayouts(const QString& folder)
{
    QStringList written;
    QDir().mkpath(folder);
    for (const QString& name : ShippedLayouts()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo::exists(path))
            continue;
        QFile f(path);
        // The bytes are read before the file is opened, so a template missing from the resources
        // throws without creating an empty file.
        const QByteArray bytes = ShippedLayout(name);
        // A throw part of the way through leaves the templates already written in place, but they
        // are not returned to the caller.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw db::DbError(QStringLiteral("Cannot write %1: %2").arg(path, f.errorString()));
        written << path;
    }
    return written;
}

PrintOptions DemoPrintOptions()
{
    // Relative to the program folder, so a copied or moved program folder prints into itself.
    auto at = [](const char* name) { return QString::fromLatin1(name); };
    PrintOptions o;
    // Mode T sends notes through PrintTicket's text-template branch.
    o.mode = QStringLiteral("T");
    auto note = [&](NotePrintValues& v, const char* layout, const char* page, const char* notePage, const char* report) {
        v.reportFile = at(report); // no printer named: the report mode previews
        v.textTemplate = at(layout);
        v.textOutputFile = at(page);
        v.port = QString();
        v.topMargin = QStringLiteral("0");
        v.leftMargin = QStringLiteral("0");
        v.outputFile = at(notePage);
        v.program = at("kelvry");
        v.count = QStringLiteral("1");
    };
    note(o.delivery, "Layouts/Delivery.lyt", "delivery.txt", "delnote.txt", "Reports/delivery.rpt");
    note(o.collection, "Layouts/Collection.lyt", "collection.txt", "colnote.txt", "Reports/collection.rpt");
    o.pageEject = true;
    o.tip.templateIn = at("Layouts/Weighbridge.lyt");
    o.tip.templateOut = at("Layouts/Weighbridge.lyt");
    o.tip.topMargin = QStringLiteral("0");
    o.tip.leftMargin = QStringLiteral("0");
    o.tip.copies = QStringLiteral("1");
    o.tip.outputFile = at("ticket.txt");
    return o;
}

void DeliverCompany(const QString& dataFolder, bool demo, const QString& iniFile)
{
    // The company of that folder as the program finds it: cv.mdb there, or the server database
    // corvane.ini names for it.
    const QString ini = iniFile.isEmpty() ? core::ProgramFolder() + QStringLiteral("corvane.ini") : iniFile;
    const QString cvPath = schema::CompanyDatabaseOfFolder(ini, core::AddBackslash(QFileInfo(ini).absolutePath()), dataFolder);
    DeliverMergeFields(cvPath, schema::MiscDatabaseName(core::AddBackslash(dataFolder), cvPath));
    if (!demo)
        return;
    // DeliverMergeFields closed its own handle, so the company is opened again here, resolving its
    // name the same way.
    auto cv = db::Database::Open(db::IsServerName(cvPath) ? cvPath : sys::NativePath(cvPath));
    try {
        // Only the "#" row of the print-mode form is checked. When that row exists, the company
        // keeps its current configuration and nothing is saved.
        const bool configured = cv->Row(QStringLiteral("SELECT * FROM Opts WHERE Stn = '#' AND Form = ?"),
                                        {QString::fromLatin1(kPrintMode)})
                                    .has_value();
        QString error;
        // SavePrintDefaults reports a failure through error, which is raised as a DbError so that
        // cv is closed below and the caller sees the message.
        if (!configured && !SavePrintDefaults(*cv, DemoPrintOptions(), &error))
            throw db::DbError(error);
    } catch (...) {
        cv->Close();
        throw;
    }
    cv->Close();
}

} // namespace printing
