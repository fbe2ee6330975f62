#include "despatch/printjobs.h"

#include "core/globals.h"
#include "core/savelock.h"
#include "db/db.h"
#include "despatch/joblist.h"
#include "printing/dispatch.h"
#include "refdata/stock.h"

using namespace core;

namespace despatch {

PrintMarking LoadedPrintMarking()
{
    return {gSetDelOnPrint, gSetColOnPrint, gStationID};
}

bool MarkOnPrint(db::Database& d, const PrintMarking& settings, const PrintJob& job, bool* leftAsStored)
{
    if (leftAsStored)
        *leftAsStored = false;
    const bool collection = job.kind == 'C';
    if (collection ? !settings.setColOnPrint : !settings.setDelOnPrint)
        return false;

    SystemLockScope lock(d, settings.station);
    db::Transaction tx(d);
    // Only the order the list showed is marked: another station's work since is kept.
    ListedOrders listed(d, settings.station);
    if (listed.ChangedSinceListed(job.soNo)) {
        if (leftAsStored)
            *leftAsStored = true;
        return false;
    }
    const vb::Variant status = d.Value(QStringLiteral("SELECT Status FROM So WHERE SoNo = ?"), {vb::Variant(job.soNo)});
    if (status.isEmpty())
        return false;
    const int code = int(status.toLong());
    // Collected: only a skip that is out comes back. Delivered: only one still in the yard goes.
    if (collection ? !refdata::IsSkipOutStatus(code) : code >= refdata::kFirstOutStatus)
        return false;
    if (collection)
        refdata::SkipIn(d, job.soNo, QString(), QString());
    else
        refdata::SkipOut(d, job.soNo, QString());
    listed.Relist(job.soNo);
    tx.Commit();
    return true;
}

std::vector<int32_t> PrintJobs(const printing::PrintPlace& place, const PrintMarking& settings, const std::vector<PrintJob>& jobs)
{
    std::vector<int32_t> leftAlone;
    for (const PrintJob& job : jobs) {
        if (job.soNo < 1)
            continue;
        bool changedElsewhere = false;
        MarkOnPrint(place.db, settings, job, &changedElsewhere);
        if (changedElsewhere)
            leftAlone.push_back(job.soNo);
        // The note is printed from the order as stored, marked or not.
        printing::PrintTicket(place, job.soNo, job.kind == 'C' ? QStringLiteral("C") : QStringLiteral("D"));
    }
    return leftAlone;
}

} // namespace despatch
