#include "refdata/stock.h"

#include "core/globals.h"
#include "core/winapi.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "vb/vb.h"

using namespace core;

namespace refdata {

namespace {

const QString kStampMask = QStringLiteral("dd/MM/yyyy hh:mm");

QString Stamp()
{
    return vb::FormatDate(vb::Now(), kStampMask);
}

// The log's four header lines, written when the file is first made.
QString GoodsLogHeader()
{
    return QStringLiteral("Goods Log - Created: ") + Stamp() + QStringLiteral("\n\n") + QStringLiteral("Date,Ty,Skip,Ticket,InYard,OnRoad,OffRoad,InYard,OnRoad,OffRoad,Called By\n") + QString(72, QLatin1Char('-')) + QLatin1Char('\n');
}

struct Counts {
    int64_t inYard = 0;
    int64_t onRoad = 0;
    int64_t offRoad = 0;
};

QString CountsText(const Counts& c)
{
    return QString::number(c.inYard) + QLatin1Char(',') + QString::number(c.onRoad) + QLatin1Char(',') + QString::number(c.offRoad);
}

} // namespace

bool IsSkipOutStatus(int status)
{
    return status >= kFirstOutStatus && status < kFirstInStatus;
}

QString GoodsLogPath()
{
    return gAppPath + QLatin1String(kGoodsLogFileName);
}

QString AdjustSkipStock(db::Database& d, const QString& typeDesc, const QString& direction, bool onRoad, int32_t soNo,
                        const QString& calledBy)
{
    // The counts and the log line are worked out in one transaction (a savepoint inside the
    // caller's), so the counts logged are those the move really went from.
    db::Transaction tx(d);
    const vb::Variant type = d.Value(QStringLiteral("SELECT TypesNo FROM Types WHERE [Desc] = ? ORDER BY TypesNo"), {vb::Variant(typeDesc)});
    QString line;
    if (!type.isEmpty()) {
        const bool in = direction.toUpper() == QLatin1String("IN");
        const int step = in ? 1 : -1;
        const Counts delta{step, onRoad ? -step : 0, onRoad ? 0 : -step};
        const int64_t typesNo = type.toLong();

        // One UPDATE adds the move to the stored counts, so moves made at the same moment on
        // other stations are never lost; the counts before are those after less this move.
        d.Execute(QStringLiteral("UPDATE Types SET InYard = Nz(InYard, 0) + ?, OnRoad = Nz(OnRoad, 0) + ?, "
                                 "OffRoad = Nz(OffRoad, 0) + ? WHERE TypesNo = ?"),
                  {vb::Variant(delta.inYard), vb::Variant(delta.onRoad), vb::Variant(delta.offRoad),
                   vb::Variant(typesNo)});
        const auto now =
            d.Row(QStringLiteral("SELECT InYard, OnRoad, OffRoad FROM Types WHERE TypesNo = ?"), {vb::Variant(typesNo)});
        Counts after;
        if (now)
            after = {(*now)["InYard"].toLong(), (*now)["OnRoad"].toLong(), (*now)["OffRoad"].toLong()};
        const Counts before{after.inYard - delta.inYard, after.onRoad - delta.onRoad, after.offRoad - delta.offRoad};

        line = Stamp() + QLatin1Char(',') + (in ? QStringLiteral("IN") : QStringLiteral("OUT")) + QLatin1Char(',') + typeDesc + QLatin1Char(',') + QString::number(soNo) + QLatin1Char(',') + CountsText(before) + QLatin1Char(',') + CountsText(after);
        if (!calledBy.isEmpty())
            line += QLatin1Char(',') + calledBy;
        line += QLatin1Char('\n');
    }

    // The log tells only of moves that were stored: the line waits for the commit. The log is
    // made (with its header) whether or not the type exists.
    d.AfterCommit([line] {
        const QString logPath = GoodsLogPath();
        const QString header = FileExistsApi(logPath) ? QString() : GoodsLogHeader();
        vb::WriteTextFile(logPath, header + line, true);
    });
    tx.Commit();
    return QString();
}

SkipPlace StoredSkipPlace(db::Database& d, int32_t soNo)
{
    const auto row = d.Row(QStringLiteral("SELECT Status, TypesNo, OnRoad FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
    if (!row)
        return {};
    SkipPlace place;
    place.out = IsSkipOutStatus(int((*row)["Status"].toLong()));
    place.typesNo = int32_t((*row)["TypesNo"].toLong());
    place.onRoad = (*row)["OnRoad"].toBool();
    return place;
}

void FollowSkip(db::Database& d, int32_t soNo, const SkipPlace& before, const QString& calledBy)
{
    const SkipPlace after = StoredSkipPlace(d, soNo);
    if ((before.out || after.out) && before != after) {
        if (before.out)
            AdjustSkipStock(d, GetTypeDesc(d, before.typesNo), QStringLiteral("IN"), before.onRoad, soNo, calledBy);
        if (after.out)
            AdjustSkipStock(d, GetTypeDesc(d, after.typesNo), QStringLiteral("OUT"), after.onRoad, soNo, calledBy);
    }
    FollowActive(d, soNo, before);
}

void FollowActive(db::Database& d, int32_t soNo, const SkipPlace& before)
{
    const auto row = d.Row(QStringLiteral("SELECT Status, Active, Cleared FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
    if (!row)
        return;
    const vb::Variant stored = (*row)["Active"];
    const int64_t active = stored.isNullOrEmpty() ? 0 : stored.toLong();
    if (active == 0 && (*row)["Cleared"].toString().trimmed() == QLatin1String("Y"))
        return; // retired: it waits to be reused
    const int status = int((*row)["Status"].toLong());
    int64_t wanted = active;
    if (status >= kFirstInStatus || (before.out && !IsSkipOutStatus(status)))
        wanted = -int64_t(soNo);
    else if (IsSkipOutStatus(status))
        wanted = soNo;
    if (wanted != active)
        d.Execute(QStringLiteral("UPDATE So SET Active = ? WHERE SoNo = ?"), {vb::Variant(wanted), vb::Variant(soNo)});
}

void SkipOut(db::Database& d, int32_t soNo, const QString& calledBy)
{
    db::Transaction tx(d);
    const SkipPlace before = StoredSkipPlace(d, soNo);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {vb::Variant(soNo)});
    if (rs->Eof())
        return;
    // A skip already out (a reprint, a second marking) is not moved again.
    const bool move = !before.out;
    rs->Edit();
    (*rs)["Status"] = vb::Variant(15);
    (*rs)["Updated"] = vb::Variant::fromDate(vb::Now());
    rs->Update();

    if (move) {
        const QString typeDesc = GetTypeDesc(d, int32_t((*rs)["TypesNo"].toLong()));
        AdjustSkipStock(d, typeDesc, QStringLiteral("OUT"), (*rs)["OnRoad"].toBool(), soNo, calledBy);
    }
    rs->Close();
    FollowActive(d, soNo, before);
    tx.Commit();
}

void SkipIn(db::Database& d, int32_t soNo, const QString& collectionDate, const QString& calledBy)
{
    db::Transaction tx(d);
    const SkipPlace before = StoredSkipPlace(d, soNo);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM SO WHERE SoNo = ?"), {vb::Variant(soNo)});
    if (rs->Eof())
        return;
    // Only a skip that is out comes back: a second marking, or an order never delivered,
    // moves nothing.
    const bool move = before.out;
    rs->Edit();
    (*rs)["Status"] = vb::Variant(25);
    if (!collectionDate.isEmpty())
        (*rs)["CDate"] = vb::Variant(collectionDate);

    if (move) {
        const QString typeDesc = GetTypeDesc(d, int32_t((*rs)["TypesNo"].toLong()));
        AdjustSkipStock(d, typeDesc, QStringLiteral("IN"), (*rs)["OnRoad"].toBool(), soNo, calledBy);
    }
    (*rs)["Updated"] = vb::Variant::fromDate(vb::Now());
    rs->Update();
    rs->Close();
    FollowActive(d, soNo, before);
    tx.Commit();
}

void RecountSkips(db::Database& d)
{
    // One transaction: a recount stopped part-way leaves every count as it was, and another
    // station reads either the old counts or the new ones, never a mix. The orders are read
    // inside it, so the counts are those of the rows as they stand at the commit.
    db::Transaction tx(d);
    auto types = d.OpenRecordset(QStringLiteral("SELECT * FROM Types ORDER BY TypesNo"));
    for (; !types->Eof(); types->MoveNext()) {
        if ((*types)["Desc"].toString().isEmpty())
            continue;
        Counts c;
        c.inYard = (*types)["Stock"].toLong();
        auto orders = d.OpenRecordset(
            QStringLiteral("SELECT SoNo, Status, OnRoad FROM So WHERE TypesNo = ? ORDER BY SoNo"),
            {(*types)["TypesNo"].Value()});
        for (; !orders->Eof(); orders->MoveNext()) {
            // Out as the moves keep it: a skip awaiting collection (20) still stands at its site,
            // and its collection moves it in; counted in the yard here, it would come in twice.
            if (!IsSkipOutStatus(int((*orders)["Status"].toLong())))
                continue;
            if ((*orders)["OnRoad"].toBool())
                ++c.onRoad;
            else
                ++c.offRoad;
            --c.inYard;
        }
        types->Edit();
        (*types)["InYard"] = vb::Variant(c.inYard);
        (*types)["OnRoad"] = vb::Variant(c.onRoad);
        (*types)["OffRoad"] = vb::Variant(c.offRoad);
        types->Update();
    }
    tx.Commit();
}

} // namespace refdata
