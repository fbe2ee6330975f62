#include "despatch/bydbyd.h"

#include "core/dialogs.h"
#include "core/files.h"
#include "core/globals.h"
#include "core/reports.h"
#include "core/text.h"
#include "db/db.h"
#include "db/transaction.h"
#include "reports/common.h"
#include "vb/vb.h"

#include <QSet>

using namespace core;
using vb::Variant;

namespace despatch {

// In the index's order, so that the read never leaves the index.
QString ExchangedTicketsSql() { return QStringLiteral("SELECT Exch FROM So WHERE Exch > 0 AND Active <> 0 ORDER BY Exch"); }

namespace {

const QString kTable = QStringLiteral("R_DrvDay");

const QString& Ddl()
{
    static const QString ddl = QStringLiteral(
        "CREATE TABLE R_DrvDay (Stn TEXT(50), SortNo LONG, Ticket LONG, [Date] DATETIME, [Time] TEXT(15), "
        "Details MEMO, Registration TEXT(20), Driver TEXT(50), Skip TEXT(10), [Type] TEXT(1))");
    return ddl;
}

// One side of the jobs: its date, time and lorry columns, the statuses it takes and its type.
struct JobSide {
    const char* date;
    const char* time;
    const char* lorry;
    const char* status;
    const char* type;
};

// Every order was delivered on its delivery date, whatever has happened to it since: a past
// day's deliveries include the orders collected or closed after it.
constexpr JobSide kDeliveries{"DDate", "DTime", "DLorry", ">= 0", "D"};
constexpr JobSide kCollections{"CDate", "CTime", "CLorry", "> 15", "C"};

// The jobs of one side in the range, by job date then ticket. The job date is the side's date
// column read as a date, or the undated day when the column is empty. The customer is not
// joined: an order whose customer row is gone is still a job for the lorry.
QString JobsSql(const JobSide& side)
{
    const QString jobDate = QStringLiteral("IIf([%1] = '' Or [%1] Is Null, ?, CDate([%1]))").arg(QLatin1String(side.date));
    return QStringLiteral("SELECT So.SoNo, %1 AS JobDate, So.%2, So.DAdr, So.DPc, Lorries.Reg, Lorries.[Name], Types.[Desc], "
                          "So.Exch FROM (So INNER JOIN Types ON So.TypesNo = Types.TypesNo) "
                          "INNER JOIN Lorries ON So.%3 = Lorries.LorriesNo "
                          "WHERE %1 Between ? And ? AND So.Status %4 ORDER BY %1, So.SoNo")
        .arg(jobDate, QLatin1String(side.time), QLatin1String(side.lorry), QLatin1String(side.status));
}

// The orders whose skip a live exchange takes away: their collection is the exchange's job.
QSet<int32_t> ExchangedTickets(db::Database& d)
{
    QSet<int32_t> tickets;
    auto rs = d.OpenRecordset(ExchangedTicketsSql());
    for (; !rs->Eof(); rs->MoveNext())
        tickets.insert(int32_t(rs->Fields()[0].toLong()));
    return tickets;
}

QString DetailsText(const QString& address, const QString& postcode)
{
    return ProperCaseAddress(address) + QLatin1Char(',') + postcode.toUpper();
}

} // namespace

long BuildDrvDayTable(const ReportPlace& place, const QDate& from, const QDate& to, const QDate& today)
{
    db::Database& d = place.db;
    const Variant undated = Variant::fromDate(vb::DateToSerial(today.addDays(50)));
    const Variant first = Variant::fromDate(vb::DateToSerial(from));
    const Variant last = Variant::fromDate(vb::DateToSerial(to));
    const QString& stn = place.station;

    auto misc = db::Database::Open(place.miscFile);
    reports::EnsureTable(*misc, kTable, Ddl());
    db::Transaction tx(*misc);
    misc->Execute(QStringLiteral("DELETE FROM R_DrvDay WHERE Stn = ?"), {stn});
    const QSet<int32_t> exchanged = ExchangedTickets(d);
    long n = 0;
    for (const JobSide* side : {&kDeliveries, &kCollections}) {
        const bool deliveries = side == &kDeliveries;
        auto rs = d.OpenRecordset(JobsSql(*side), {undated, undated, first, last, undated});
        for (; !rs->Eof(); rs->MoveNext()) {
            const int64_t exch = deliveries ? (*rs)[8].toLong() : 0;
            if (!deliveries && exchanged.contains(int32_t((*rs)[0].toLong())))
                continue;
            const QString driver = (*rs)[6].toString();
            const bool noLorry = driver.isEmpty();
            const QString reg = noLorry ? QStringLiteral("No Lorry Assigned") : (*rs)[5].toString();
            const QString name = noLorry ? QStringLiteral("Unknown") : driver;
            auto add = [&](const vb::Variant& ticket, const QString& details, const vb::Variant& skip, const char* type) {
                ++n;
                misc->Execute(QStringLiteral("INSERT INTO R_DrvDay (Stn, SortNo, Ticket, [Date], [Time], Details, "
                                             "Registration, Driver, Skip, [Type]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {stn, int64_t(n), ticket, (*rs)[1].Value(), (*rs)[2].Value(), details, reg, name, skip,
                               QString::fromLatin1(type)});
            };
            add((*rs)[0].Value(), DetailsText((*rs)[3].toString(), (*rs)[4].toString()), (*rs)[7].Value(),
                exch > 0 ? "E" : side->type);
            // An exchange takes the old skip away on the same trip: its collection follows it.
            if (exch > 0) {
                const auto old = d.Row(QStringLiteral("SELECT So.DAdr, So.DPc, Types.[Desc] AS Skip FROM So LEFT JOIN "
                                                      "Types ON So.TypesNo = Types.TypesNo WHERE So.SoNo = ?"),
                                       {Variant(exch)});
                if (old)
                    add(Variant(exch), DetailsText(old->Text(QStringLiteral("DAdr")), old->Text(QStringLiteral("DPc"))),
                        (*old)[QStringLiteral("Skip")], "C");
            }
        }
    }
    tx.Commit();
    return n;
}

QString DrvDayCriteria(const QDate& from, const QDate& to)
{
    return QStringLiteral("From: ") + reports::DayText(from) + QStringLiteral(" to ") + reports::DayText(to);
}

bool RunDrvDayReport(const ReportPlace& place, const QDate& from, const QDate& to, bool preview, const QString& printerName)
{
    OpenReportFile(AddBackslash(place.reportsDir) + QStringLiteral("drvbydate.rpt"));
    // The company row comes from the company database, the jobs from the misc database.
    for (const QString& table : gReport->TableNames())
        gReport->SetTableLocation(table, table.toUpper() == QLatin1String("COMP") ? place.db.Name() : place.miscFile);
    for (const QString& formula : gReport->FormulaNames()) {
        const QString key = StripBraces(formula).toUpper();
        if (key == QLatin1String("CRITERIA"))
            gReport->SetFormula(formula, reports::FormulaString(DrvDayCriteria(from, to)));
        else if (key == QLatin1String("STATION"))
            gReport->SetFormula(formula, reports::FormulaString(place.station));
    }
    gReport->DiscardSavedData();
    // A month of jobs at a busy yard takes seconds to list: for a preview, on the run's worker.
    if (preview)
        return PreviewReport({place.db.Name(), [&](db::Database& company) { return BuildDrvDayTable(place.On(company), from, to); }});
    if (BuildDrvDayTable(place, from, to) == 0)
        return false;
    gReport->Print(report::PrintDevice(gReport->FileName(), printerName, true));
    return true;
}

} // namespace despatch
