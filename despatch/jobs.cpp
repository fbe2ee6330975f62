/*
 * Turns the station's job table into the rows the Despatch Manager shows, maps status names to
 * their codes and state icons, and writes the edit row back into the orders. ReadJobRows reads the
 * table joined to So in one pass and fills in skip and lorry names afterwards from per-call
 * caches. UpdateJobs checks the typed dates first and builds one UPDATE shared by every ticket.
 * Under the station's save lock and one transaction, it then skips orders changed since listing,
 * moves skips and relists each written order. ApplyEditToRow then shows a successful update on a
 * row without reading the table again.
 */
#include "despatch/jobs.h"

#include "core/globals.h"
#include "core/savelock.h"
#include "core/text.h"
#include "db/db.h"
#include "despatch/joblist.h"
#include "refdata/lookups.h"
#include "refdata/stock.h"
#include "vb/vb.h"

#include <QHash>
#include <algorithm>

using namespace core;

namespace despatch {

const QStringList& JobColumnHeaders()
{
    static const QStringList headers = {QStringLiteral("Ty"), QStringLiteral("Req."), QStringLiteral("Date"),
                                        QStringLiteral("Out"), QStringLiteral("Ticket"), QStringLiteral("Skip"),
                                        QStringLiteral("Lorry"), QStringLiteral("Status"), QStringLiteral("Map Ref"),
                                        QStringLiteral("Address")};
    return headers;
}

std::vector<JobRow> ReadJobRows(db::Database& d, const QString& station)
{
    std::vector<JobRow> rows;
    // The look-ups repeat across the list: each skip type and lorry is read once.
    QHash<int32_t, QString> types, lorries;
    // The cache keeps whatever GetTypeDesc returns, an empty name included, so a number is looked
    // up at most once per call.
    auto typeDesc = [&](int32_t n) {
        auto it = types.find(n);
        if (it == types.end())
            it = types.insert(n, refdata::GetTypeDesc(d, n));
        return *it;
    };
    auto lorryReg = [&](int32_t n) {
        auto it = lorries.find(n);
        if (it == lorries.end())
            it = lorries.insert(n, refdata::GetLorryReg(d, n));
        return *it;
    };
    // A whole serial day, the scale DayOf returns, so today minus the order's delivery day counts
    // days out: delivered three days ago gives 3.
    const int today = int(vb::DateToSerial(QDate::currentDate()));

    // The order's own delivery date comes along for the days out: on a collection job the
    // table's DDate holds the collection date.
    const QString t = JobTableName(station);
    struct Looked {
        size_t row;
        int32_t type, lorry;
    };
    std::vector<Looked> looked;
    // One pass through the rows: the list needs no recordset's keys or pages, and opening one
    // cost more than reading the rows.
    d.ReadRows(QStringLiteral("SELECT %1.Ty, %1.Active, %1.BPcFind, %1.ColReq, %1.DDate, %1.SoNo, %1.TypesNo, %1.DLorry, "
                              "%1.CLorry, %1.Status, %1.DA2Z, %1.DPc, %1.DAdr, So.DDate AS OrderDDate "
                              "FROM %1 LEFT JOIN So ON %1.SoNo = So.SoNo ORDER BY %1.Active")
                   .arg(t),
               {}, [&](const db::RowView& f) {
                   auto text = [&](int col) {
                       const vb::Variant v = f.Value(col);
                       return v.isNullOrEmpty() ? QString() : v.toString();
                   };
                   auto number = [&](int col) { return f.Value(col).toLong(); };
                   JobRow r;
                   r.seq = int32_t(number(1));
                   // The separator takes only its number from the table; the dots fill every
                   // column so the row reads as a dividing line in its place in the order.
                   if (text(0) == QLatin1String("S")) {
                       r.separator = true;
                       r.ty = r.req = QString(15, QLatin1Char('.'));
                       r.date = r.out = r.ticket = r.skip = r.lorry = r.status = r.mapRef = QString(30, QLatin1Char('.'));
                       r.address = QString(80, QLatin1Char('.'));
                       rows.push_back(r);
                       return;
                   }
                   r.ty = text(2);
                   const QString colReq = text(3);
                   // A delivery, or a collection whose ColReq is empty or reads as 0, shows " - ";
                   // a collection asked for three times shows "3".
                   r.req = (r.ty == QLatin1String("D") || vb::Val(colReq) == 0) ? QStringLiteral(" - ") : colReq;
                   r.date = text(4);
                   r.dateUnreadable = JobDateUnreadable(r.date);
                   const int32_t soNo = int32_t(number(5));
                   // Column 13 is So.DDate; through the LEFT JOIN an order gone from So gives
                   // Null, read as empty, so no day and a blank Out.
                   const auto delivered = DayOf(text(13));
                   const int days = delivered ? today - *delivered : 0;
                   // A delivery date later than today gives a negative count, also shown blank.
                   r.out = days > 0 ? QString::number(days) : QStringLiteral(" ");
                   r.ticket = QString::number(soNo);
                   // The row is kept by index, not address, because rows may reallocate as it
                   // grows; a delivery takes DLorry (column 7), any other kind CLorry (column 8).
                   looked.push_back({rows.size(), int32_t(number(6)), int32_t(number(r.ty == QLatin1String("D") ? 7 : 8))});
                   r.status = refdata::StatusShortName(int16_t(number(9)));
                   r.mapRef = text(10);
                   const QString pc = text(11).trimmed();
                   // Without a postcode there is no leading comma, only the proper-cased address.
                   r.address = (pc.isEmpty() ? QString() : pc + QStringLiteral(", ")) + ProperCaseAddress(text(12).trimmed());
                   rows.push_back(std::move(r));
               });
    // The names are looked up once the rows are read, no other statement run inside the read.
    for (const Looked& l : looked) {
        rows[l.row].skip = typeDesc(l.type);
        rows[l.row].lorry = lorryReg(l.lorry);
    }
    return rows;
}

int NumericStatus(const QString& statusText)
{
    static const QHash<QString, int> codes = {{QStringLiteral("ORDERED"), 5}, {QStringLiteral("DEL ASGN"), 10}, {QStringLiteral("DELIVERED"), 15}, {QStringLiteral("COL ASGN"), 20}, {QStringLiteral("COLLECTED"), 25}, {QStringLiteral("CLOSED"), 30}};
    // Upper-casing makes the match ignore letter case; an unknown or empty status gives 0.
    return codes.value(statusText.toUpper(), 0);
}

QString JobIconKey(const JobRow& row)
{
    if (row.separator)
        return QString();
    // The status comes from the shown text, so a row with an unknown status name has code 0.
    const int status = NumericStatus(row.status);
    const double req = vb::Val(row.req);
    // The tests run in order: a collection with status 10 and two requests gets "Cr1+" before
    // "Cr1" is tried.
    if (row.ty == QLatin1String("C")) {
        if (status == 25)
            return QStringLiteral("Col");
        if (status < 20 && req > 1)
            return QStringLiteral("Cr1+");
        // Status 15 with a date gives "Cr1"; status 5 with no date and no requests falls through
        // to "CPend".
        if (status < 20 && (!row.date.isEmpty() || req == 1))
            return QStringLiteral("Cr1");
        if (status == 20)
            return QStringLiteral("ColAgn");
        if (status == 30)
            return QStringLiteral("CClosed");
        return QStringLiteral("CPend");
    }
    if (status == 5)
        return QStringLiteral("Ord");
    if (status == 10)
        return QStringLiteral("DelAgn");
    if (status >= 15 && status <= 29)
        return QStringLiteral("Delvrd");
    if (status == 30)
        return QStringLiteral("DClosed");
    // A delivery with status 0 or above 30 keeps its present icon.
    return QString();
}

UpdateResult UpdateJobs(db::Database& d, const QString& station, const JobEdit& edit, const std::vector<int32_t>& tickets)
{
    UpdateResult result;
    // The dates are checked before anything is written: one bad date would fail every job.
    auto readDate = [&](const QString& typed, const char* message, QString& out) {
        if (typed.trimmed().isEmpty())
            return;
        const auto serial = vb::ParseDate(typed.trimmed());
        if (!serial)
            result.message += QLatin1String(message);
        else
            out = vb::FormatDate(*serial, QStringLiteral("dd/MM/yyyy"));
    };
    readDate(edit.delDate, "Invalid Delivery Date; ", result.delDate);
    readDate(edit.colDate, "Invalid Collection Date; ", result.colDate);
    if (!result.message.isEmpty())
        return result;

    QStringList sets;
    std::vector<vb::Variant> params;
    if (!result.delDate.isEmpty()) {
        sets << QStringLiteral("DDate = ?");
        params.emplace_back(result.delDate);
    }
    if (!result.colDate.isEmpty()) {
        sets << QStringLiteral("[CDate] = ?");
        params.emplace_back(result.colDate);
    }
    if (!edit.delLorry.isEmpty()) {
        sets << QStringLiteral("DLorry = ?");
        params.emplace_back(refdata::GetLorryNo(d, edit.delLorry));
    }
    if (!edit.colLorry.isEmpty()) {
        sets << QStringLiteral("CLorry = ?");
        params.emplace_back(refdata::GetLorryNo(d, edit.colLorry));
    }
    if (edit.statusIndex >= 0) {
        sets << QStringLiteral("Status = ?");
        // The index maps onto the status codes: 0 gives 5 (Ordered), 2 gives 15 (Delivered).
        params.emplace_back(edit.statusIndex * 5 + 5);
    }
    // An update that sets nothing leaves the orders as they are, their time stamps included.
    if (sets.isEmpty())
        return result;
    // Updated is added only once some other column is set.
    sets << QStringLiteral("Updated = ?");
    params.push_back(vb::Variant::fromDate(vb::Now()));
    // One statement for all orders; each order's ticket is bound last.
    const QString sql = QStringLiteral("UPDATE So SET %1 WHERE SoNo = ?").arg(sets.join(QStringLiteral(", ")));

    {
        // The lock is taken before the transaction, and ListedOrders is made inside both, so the
        // comparison and the write see the same stored order.
        SystemLockScope lock(d, station);
        db::Transaction tx(d);
        ListedOrders listed(d, station);
        for (const int32_t soNo : tickets) {
            // Only over the order the list showed: another station's work since is kept.
            if (listed.ChangedSinceListed(soNo)) {
                // An order listed twice (delivery and collection) is named once.
                if (std::find(result.changedElsewhere.begin(), result.changedElsewhere.end(), soNo) == result.changedElsewhere.end())
                    result.changedElsewhere.push_back(soNo);
                continue;
            }
            // A new status that takes the order across the yard boundary moves its skip, judged
            // from the status stored when the write is made.
            const refdata::SkipPlace before = refdata::StoredSkipPlace(d, soNo);
            // Copied per ticket because the ticket is appended to it.
            std::vector<vb::Variant> p = params;
            p.emplace_back(soNo);
            d.Execute(sql, p);
            refdata::FollowSkip(d, soNo, before, QStringLiteral("frmMgrScr"));
            // After the station's own write the list's copy matches So, so a ticket given twice
            // (its delivery and collection rows) is not taken as changed elsewhere on its second
            // turn.
            listed.Relist(soNo);
        }
        tx.Commit();
    }
    return result;
}

void ApplyEditToRow(JobRow& row, const JobEdit& edit, const UpdateResult& result)
{
    // Any kind other than "D" takes the collection date and lorry.
    const bool delivery = row.ty == QLatin1String("D");
    const QString date = delivery ? result.delDate : result.colDate;
    const QString lorry = delivery ? edit.delLorry : edit.colLorry;
    if (!date.isEmpty()) {
        row.date = date;
        // The date written is "dd/MM/yyyy", so it always reads as a date.
        row.dateUnreadable = false;
    }
    if (!lorry.isEmpty())
        row.lorry = lorry;
    if (edit.statusIndex >= 0)
        row.status = refdata::StatusShortName(int16_t(edit.statusIndex * 5 + 5));
}

} // namespace despatch
