#include "despatch/printjobs.h"

#include "core/globals.h"
#include "core/savelock.h"
#include "db/db.h"
#include "printing/dispatch.h"
#include "refdata/stock.h"

using namespace core;

namespace despatch {

bool MarkOnPrint(const PrintJob& job)
{
    const bool collection = job.kind == 'C';
    if (collection ? !gSetColOnPrint : !gSetDelOnPrint)
        return false;
    const vb::Variant status = gDB->Value(QStringLiteral("SELECT Status FROM So WHERE SoNo = ?"), {vb::Variant(job.soNo)});
    if (status.isEmpty())
        return false;
    const int code = int(status.toLong());
    // Collected: only a skip that is out comes back. Delivered: only one still in the yard goes.
    if (collection ? !refdata::IsSkipOutStatus(code) : code >= refdata::kFirstOutStatus)
        return false;

    SystemLockScope lock;
    db::Transaction tx(gDB);
    if (collection)
        refdata::SkipIn(job.soNo, QString(), QString());
    else
        refdata::SkipOut(job.soNo, QString());
    tx.Commit();
    return true;
}

void PrintJobs(const std::vector<PrintJob>& jobs)
{
    for (const PrintJob& job : jobs) {
        if (job.soNo < 1)
            continue;
        MarkOnPrint(job);
        printing::PrintTicket(job.soNo, job.kind == 'C' ? QStringLiteral("C") : QStringLiteral("D"));
    }
}

} // namespace despatch
