#include "despatch/printjobs.h"

#include "core/globals.h"
#include "core/savelock.h"
#include "db/db.h"
#include "printing/dispatch.h"
#include "refdata/stock.h"

using namespace core;

namespace despatch {

PrintMarking LoadedPrintMarking()
{
    return {gSetDelOnPrint, gSetColOnPrint, gStationID};
}

bool MarkOnPrint(db::Database& d, const PrintMarking& settings, const PrintJob& job)
{
    const bool collection = job.kind == 'C';
    if (collection ? !settings.setColOnPrint : !settings.setDelOnPrint)
        return false;
    const vb::Variant status = d.Value(QStringLiteral("SELECT Status FROM So WHERE SoNo = ?"), {vb::Variant(job.soNo)});
    if (status.isEmpty())
        return false;
    const int code = int(status.toLong());
    // Collected: only a skip that is out comes back. Delivered: only one still in the yard goes.
    if (collection ? !refdata::IsSkipOutStatus(code) : code >= refdata::kFirstOutStatus)
        return false;

    SystemLockScope lock(d, settings.station);
    db::Transaction tx(d);
    if (collection)
        refdata::SkipIn(d, job.soNo, QString(), QString());
    else
        refdata::SkipOut(d, job.soNo, QString());
    tx.Commit();
    return true;
}

void PrintJobs(const printing::PrintPlace& place, const PrintMarking& settings, const std::vector<PrintJob>& jobs)
{
    for (const PrintJob& job : jobs) {
        if (job.soNo < 1)
            continue;
        MarkOnPrint(place.db, settings, job);
        printing::PrintTicket(place, job.soNo, job.kind == 'C' ? QStringLiteral("C") : QStringLiteral("D"));
    }
}

} // namespace despatch
