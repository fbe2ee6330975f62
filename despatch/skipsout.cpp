/*
 * Fills the station's rows of the SOL_RPT work table, in the misc database, with the orders whose
 * status puts a skip on site. SkipsOutMinDays turns the typed days text into a filter.
 * BuildSkipsOutList builds the query on So joined with Types, creates the table and its TypesNo
 * index on first use, and then, in one misc-database transaction, deletes the station's old rows
 * and inserts one row per selected order. Each row carries its days out, counted from DDate.
 */
#include "despatch/skipsout.h"

#include "db/db.h"
#include "db/transaction.h"
#include "reports/common.h"
#include "vb/vb.h"

#include <optional>

using namespace core;
using vb::Variant;

namespace despatch {

namespace {

// A skip stands on the customer's site from its delivery until it is collected: Delivered, and
// Collection Assigned while the lorry has not yet been.
constexpr int kStatusDelivered = 15;
constexpr int kStatusCollectionAssigned = 20;

// A function-local static, so the text is built once, on the first call.
const QString& Ddl()
{
    static const QString ddl = QStringLiteral(
        "CREATE TABLE SOL_RPT (Stn TEXT(50), SoNo LONG, CuRef TEXT(10), BTel TEXT(20), BMob TEXT(20), "
        "DContact TEXT(50), DName TEXT(50), DAdr TEXT(255), DPc TEXT(10), DTel TEXT(20), DMob TEXT(20), "
        "DDate TEXT(10), Exch LONG, TypesNo LONG, TypesDesc TEXT(50), DaysOut LONG)");
    return ddl;
}

// The text is trimmed before parsing. Empty or unparsable text gives no date.
std::optional<QDate> DeliveryDate(const QString& text)
{
    const auto serial = vb::ParseDate(text.trimmed());
    if (!serial)
        return std::nullopt;
    return vb::SerialToDate(*serial);
}

} // namespace

double SkipsOutMinDays(const QString& daysOutText)
{
    const double days = vb::Val(daysOutText);
    // Val takes the leading number. The rounding decides whether the filter applies, but the
    // unrounded value is kept. Examples: "7 days" gives 7; "0.4" rounds to 0 and gives 0.0; "0.6"
    // rounds to 1 and gives 0.6; "-3" gives 0.0.
    return vb::Round(days) > 0 ? days : 0.0;
}

long BuildSkipsOutList(const ReportPlace& place, const SkipsOutChoice& choice, const QDate& today)
{
    QString sql = QStringLiteral(
        "SELECT SoNo, CuRef, BTel, BMob, DContact, DName, DAdr, DPc, DTel, DMob, DDate, Exch, so.TypesNo, "
        "Types.Description AS TypesDesc FROM so INNER JOIN Types ON so.TypesNo = Types.TypesNo WHERE Status IN (?, ?)");
    std::vector<Variant> params{kStatusDelivered, kStatusCollectionAssigned};
    // Any casing of "all" skips the type filter. Otherwise typesNo is bound, even when it is 0.
    if (choice.typeText.toUpper() != QLatin1String("ALL")) {
        sql += QStringLiteral(" AND so.TypesNo = ?");
        params.emplace_back(choice.typesNo);
    }
    sql += QStringLiteral(" ORDER BY SoNo");
    const double minDays = SkipsOutMinDays(choice.daysOutText);

    auto misc = db::Database::Open(place.miscFile);
    // The table and its index are created in their own committed transaction, before the one that
    // fills the rows.
    if (!misc->TableDefs().Contains(QStringLiteral("SOL_RPT"))) {
        db::Transaction made(*misc);
        misc->Execute(Ddl());
        misc->Execute(QStringLiteral("CREATE INDEX TypesNo ON SOL_RPT (TypesNo)"));
        made.Commit();
    }
    const QString& stn = place.station;
    // Orders are read from the company database, while every write goes to the misc database.
    auto rs = place.db.OpenRecordset(sql, params);
    db::Transaction tx(*misc);
    // Only this station's rows are removed, so other stations' lists stay.
    misc->Execute(QStringLiteral("DELETE FROM SOL_RPT WHERE Stn = ?"), {stn});
    long n = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto field = [&](const char* name) { return (*rs)[QLatin1String(name)].Value(); };
        const auto delivered = DeliveryDate((*rs)[QStringLiteral("DDate")].toString());
        // For example, delivered 10/03 with today 15/03 gives 5. A delivery date ahead of today
        // gives a negative count.
        const Variant daysOut = delivered ? Variant(int64_t(delivered->daysTo(today))) : Variant::null();
        // With a filter of 0.6, a job delivered today (0 days) is skipped and one delivered
        // yesterday (1 day) is kept. Undated orders are always skipped when a filter applies.
        if (minDays > 0 && (!delivered || double(delivered->daysTo(today)) < minDays))
            continue;
        misc->Execute(QStringLiteral("INSERT INTO SOL_RPT (Stn, SoNo, CuRef, BTel, BMob, DContact, DName, DAdr, DPc, DTel, "
                                     "DMob, DDate, Exch, TypesNo, TypesDesc, DaysOut) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {stn, field("SoNo"), field("CuRef"), field("BTel"), field("BMob"), field("DContact"),
                       field("DName"), field("DAdr"), field("DPc"), field("DTel"), field("DMob"), field("DDate"),
                       field("Exch"), field("TypesNo"), field("TypesDesc"), daysOut});
        ++n;
    }
    tx.Commit();
    // The count is of rows written, not of orders read.
    return n;
}

} // namespace despatch
