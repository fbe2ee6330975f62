// One station of the multi-station invoicing tests: opens the company, waits for the start
// signal (a file appearing), runs one real invoice run and prints how many invoices it made.
//   cv_invoicing_station <cv.mdb> <station ID> account|house|sites <from> <to> <start file> [hold]
// With "hold" the run stops at its third order, prints "holding" and waits there to be killed.
// Exits 0 when the run went through; otherwise prints the error and exits 1.
#include "core/globals.h"
#include "core/savelock.h"
#include "db/db.h"
#include "invoicing/generate.h"
#include "invoicing/runform.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7 && args.size() != 8) {
        std::fprintf(stderr, "usage: cv_invoicing_station <cv.mdb> <station> account|house|sites <from> <to> <start file>\n");
        return 2;
    }
    try {
        core::gDB = db::Database::Open(args[1]);
        core::gStationID = args[2];
        core::gDefNonAcCuRef = QStringLiteral("HOUSE");
        // No question box: a station waits as long as the other keeps its run going.
        core::SetSystemLockQuestionDelay(600000);
        for (int i = 0; i < 10000 && !QFileInfo::exists(args[6]); ++i)
            QThread::msleep(1);
        invoicing::RunParams p;
        p.from = args[4];
        p.to = args[5];
        p.excludePaid = false;
        auto kind = args[3] == QLatin1String("house") ? invoicing::GeneratorKind::HouseForPeriod
                                                       : invoicing::GeneratorKind::AccountByCustomer;
        // "sites": every live order chosen, as ticked in the list of Invoice by Del. Addr.
        if (args[3] == QLatin1String("sites")) {
            kind = invoicing::GeneratorKind::DeliverySites;
            auto rs = core::gDB->OpenRecordset(QStringLiteral("SELECT SoNo FROM So WHERE Active > 0 ORDER BY SoNo"));
            for (; !rs->Eof(); rs->MoveNext())
                p.orders.push_back(int32_t(rs->Fields()[0].toLong()));
        }
        invoicing::Progress progress;
        int orders = 0;
        if (args.value(7) == QLatin1String("hold"))
            progress.status = [&](const QString&) {
                if (++orders == 3) {
                    std::printf("holding\n");
                    std::fflush(stdout);
                    QThread::sleep(60);
                }
            };
        invoicing::RunResult r;
        try {
            r = invoicing::Generate(invoicing::ProgramPlace(), kind, p, progress);
        } catch (const invoicing::RunRefused&) {
            std::printf("refused\n");
            return 0;
        }
        std::printf("%d\n", int(r.invoices.size()));
        core::gDB->Close();
        core::gDB.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(args[2]), e.what());
        return 1;
    }
    return 0;
}
