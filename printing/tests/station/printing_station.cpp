// One station of the printing tests: opens the company of a folder (its database the one the
// folder's corvane.ini names for it, else cv.mdb in it), waits for the start signal (a file
// appearing), then merges the same ticket count times, each time from its own compile, and
// checks that every page names its own ticket.
//   cv_printing_station <company folder> <station ID> <ticket> <count> <start file>
// Prints "ok <count>" and exits 0 when every page was its own; otherwise prints the first page
// that was not and exits 1.
//   cv_printing_station <company folder> <station ID> <ticket> <count> <start file> print
// prints the ticket's delivery note count times in the station's print mode instead; prints
// "ok <count>" when each print went through.
#include "core/formhelpers.h"
#include "core/globals.h"
#include "db/db.h"
#include "printing/dispatch.h"
#include "printing/merge.h"
#include "schema/companydb.h"
#include "ui/modal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6 && !(args.size() == 7 && args[6] == QLatin1String("print"))) {
        std::fprintf(stderr, "usage: cv_printing_station <company folder> <station> <ticket> <count> <start file>\n");
        return 2;
    }
    // A box would wait for nobody: it is a failure.
    ui::SetModalResponder([](const ui::ModalRequest& r) {
        std::fprintf(stderr, "box: %s\n", qPrintable(r.prompt));
        std::exit(3);
        return ui::ModalAnswer();
    });
    const QDir folder(args[1]);
    const int ticket = args[3].toInt();
    const int count = args[4].toInt();
    try {
        const QString dataDir = folder.absolutePath() + QLatin1Char('/');
        const QString cvFile = schema::CompanyDatabaseOfFolder(dataDir + QStringLiteral("corvane.ini"), dataDir, dataDir);
        const auto cv = db::Database::Open(cvFile);
        const printing::PrintPlace place{{*cv, schema::MiscDatabaseName(dataDir, cvFile), args[2]}, dataDir, QString(), core::Tell};
        core::gAppTitle = QStringLiteral("Corvane");
        for (int i = 0; i < 20000 && !QFileInfo::exists(args[5]); ++i)
            QThread::msleep(1);
        const QString expected = QStringLiteral("%1 %2").arg(args[2]).arg(ticket);
        for (int i = 0; args.size() == 7 && i < count; ++i) {
            if (!printing::PrintTicket(place, ticket, QStringLiteral("D"))) {
                std::printf("print %d failed\n", i + 1);
                return 1;
            }
        }
        for (int i = 0; args.size() == 6 && i < count; ++i) {
            printing::SetTemplateLines({QStringLiteral(".LM 0"), QStringLiteral(".TM 0"), QStringLiteral(".SI"),
                                        args[2] + QStringLiteral(" «SOSoNo»"), QStringLiteral(".si")});
            const QString page = printing::MergeTemplate(place, ticket, QStringLiteral("B"));
            for (const QString& line : page.split(QStringLiteral("\r\n"))) {
                if (line != expected) {
                    std::printf("page %d: %s\n", i + 1, qPrintable(page));
                    return 1;
                }
            }
        }
        cv->Close();
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    std::printf("ok %d\n", count);
    return 0;
}
