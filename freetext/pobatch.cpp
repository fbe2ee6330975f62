/*
 * Keeps the PO batch list's parameters as one semicolon-joined option per station, reads the date
 * boxes, lists a customer's orders by delivery site, fills PO text down a site and writes it back.
 * LoadPOList checks both dates before it stores the parameters and lists the orders. ListPOOrders
 * asks for one row past kMaxPOLines by default, so an over-full list can be recognised and
 * refused. FillDownPO and SavePOLines work on the same vector of lines: the save compares each
 * order as stored with the text, date, postcode and address the list read, and moves listedPO on
 * only for lines it wrote.
 */
#include "freetext/pobatch.h"

#include "freetext/batchedit.h"

#include "core/savelock.h"
#include "core/settings.h"
#include "core/text.h"
#include "db/db.h"
#include "db/transaction.h"
#include "ui/modal.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QStringList>
#include <cmath>

using namespace core;

namespace freetext {

namespace {

const QString kParamsKey = QStringLiteral("POBEParams");
const QString kDateMask = QStringLiteral("dd/MM/yyyy");

// A stored date re-written day first; a text that is no date stays as it is.
QString Reformatted(const QString& text)
{
    // A blank text stays as it is, whatever the parser returns for it.
    if (const auto serial = vb::ParseDate(text.trimmed()); serial && !text.trimmed().isEmpty())
        return vb::FormatDate(*serial, kDateMask);
    return text;
}

} // namespace

POBatchParams RestorePOBatchParams(db::Database& d, const QString& station, const QDate& today)
{
    const QString stored = GetOpt(d, station, kParamsKey);
    const QStringList fields = stored.split(QLatin1Char(';'));
    // value() gives an empty text for an index past the end, so a short stored value leaves the
    // later fields empty.
    const auto field = [&](int i) { return stored.isEmpty() ? QString() : fields.value(i); };

    POBatchParams p;
    p.custRef = field(0);
    p.startDate = today.addDays(-7).toString(kDateMask);
    p.endDate = today.toString(kDateMask);
    // A stored start replaces the default week, and the end is then taken from the store too, so
    // an empty stored end stays empty.
    if (!field(1).isEmpty()) {
        p.startDate = Reformatted(field(1));
        p.endDate = Reformatted(field(2));
    }
    p.blanksOnly = field(3) == QLatin1String("Y");
    return p;
}

void StorePOBatchParams(db::Database& d, const QString& station, const POBatchParams& params)
{
    // The trailing ';' keeps the stored form "<reference>;<start>;<end>;<Y|N>;".
    const QString value = QStringList{params.custRef, params.startDate, params.endDate,
                                      params.blanksOnly ? QStringLiteral("Y") : QStringLiteral("N")}
                              .join(QLatin1Char(';'))
        + QLatin1Char(';');
    SetOpt(d, station, kParamsKey, value);
}

QString POSiteKey(const QString& postCode, const QString& address)
{
    // The address is cut to 10 characters before the blanks go, so its blanks count: "ab1 2cd" and
    // "12 High Street" give "AB12CD12HIGHST".
    return StripChars(postCode + address.left(10), QStringLiteral(" "), QStringLiteral("U"));
}

std::optional<double> ReadPODate(const QString& text)
{
    // A time alone reads as a fraction of day 0: no date either.
    if (const auto serial = vb::ParseDate(text.trimmed()); serial && !text.trimmed().isEmpty() && !(*serial >= 0 && *serial < 1))
        return std::floor(*serial);
    return std::nullopt;
}

std::vector<POLine> ListPOOrders(db::Database& d, const QString& custRef, double start, double end, bool blanksOnly,
                                 int limit)
{
    // The order date is stored as text; CDate reads it as the date the range is compared with.
    QString sql = QStringLiteral("SELECT TOP %1 [Custom], [SoNo], [Date], [DPc], [DAdr] FROM [SO] "
                                 "WHERE CuRef = ? AND CDate([Date]) Between ? And ?")
                      .arg(limit);
    if (blanksOnly)
        sql += QStringLiteral(" AND ([Custom] = '' OR [Custom] Is Null)");
    sql += QStringLiteral(" ORDER BY [DPc], [DAdr], [SoNo]");
    // The values are bound in the order of the question marks: reference, start, end.
    auto rs = d.OpenRecordset(sql, {vb::Variant(custRef), vb::Variant::fromDate(start), vb::Variant::fromDate(end)});
    std::vector<POLine> lines;
    for (; !rs->Eof(); rs->MoveNext()) {
        POLine l;
        l.soNo = int32_t((*rs)["SoNo"].toLong());
        l.delPostCode = (*rs)["DPc"].toString();
        l.delAddress = (*rs)["DAdr"].toString();
        l.orderDate = Reformatted((*rs)["Date"].toString());
        l.poDetails = (*rs)["Custom"].toString();
        // The PO text and date are kept as stored, not reformatted, so the save compares like with
        // like.
        l.listedPO = l.poDetails;
        l.listedDate = (*rs)["Date"].toString();
        lines.push_back(std::move(l));
    }
    return lines;
}

POLoadResult LoadPOList(db::Database& d, const QString& station, const POBatchParams& params)
{
    POLoadResult r;
    const auto start = ReadPODate(params.startDate);
    if (!start) {
        r.outcome = POLoad::BadStart;
        r.refusal = NotADate(QStringLiteral("start"), params.startDate);
        return r;
    }
    const auto end = ReadPODate(params.endDate);
    if (!end) {
        r.outcome = POLoad::BadEnd;
        r.refusal = NotADate(QStringLiteral("end"), params.endDate);
        return r;
    }
    StorePOBatchParams(d, station, params);
    r.lines = ListPOOrders(d, params.custRef, *start, *end, params.blanksOnly);
    // The list was asked for one row more than allowed, so reaching it means too many; the
    // parameters are already stored by then.
    if (int(r.lines.size()) > kMaxPOLines) {
        r.lines.clear();
        r.outcome = POLoad::TooMany;
        r.refusal = {QStringLiteral("More than %1 orders match: please choose a shorter date range.").arg(kMaxPOLines),
                     ui::vbExclamation};
    }
    return r;
}

int FillDownPO(std::vector<POLine>& lines, int row, const QString& text)
{
    const int n = int(lines.size());
    // An out-of-range row changes nothing and is returned as given.
    if (row < 0 || row >= n)
        return row;
    lines[size_t(row)].poDetails = text;
    const QString site = POSiteKey(lines[size_t(row)].delPostCode, lines[size_t(row)].delAddress);
    int next = row + 1;
    // Only the lines right after row are filled; a later line at the same site past a different
    // one is not.
    for (; next < n; ++next) {
        POLine& l = lines[size_t(next)];
        if (POSiteKey(l.delPostCode, l.delAddress) != site)
            break;
        l.poDetails = text;
    }
    return next < n ? next : n - 1;
}

int SavePOLines(db::Database& d, const QString& station, std::vector<POLine>& lines,
                std::vector<int32_t>* changedElsewhere)
{
    ui::WaitCursor wait;
    SystemLockScope lock(d, station);
    db::Transaction tx(d);
    std::vector<size_t> written;
    for (size_t i = 0; i < lines.size(); ++i) {
        const POLine& l = lines[i];
        // Such lines are neither written, counted nor reported in changedElsewhere.
        if (l.soNo == 0 || l.poDetails.isEmpty())
            continue;
        // Only over the order as listed: another station's text (or its move of the order) since
        // is kept.
        const auto stored = d.Row(QStringLiteral("SELECT [Custom], [Date], [DPc], [DAdr] FROM [SO] WHERE [SoNo] = ?"),
                                  {vb::Variant(l.soNo)});
        // A ticket with no stored row counts as changed elsewhere too.
        if (!stored || (*stored)["Custom"].toString() != l.listedPO || (*stored)["Date"].toString() != l.listedDate ||
            (*stored)["DPc"].toString() != l.delPostCode || (*stored)["DAdr"].toString() != l.delAddress) {
            if (changedElsewhere)
                changedElsewhere->push_back(l.soNo);
            continue;
        }
        d.Execute(QStringLiteral("UPDATE [SO] SET [Custom] = ? WHERE [SoNo] = ?"),
                  {vb::Variant(l.poDetails), vb::Variant(l.soNo)});
        written.push_back(i);
    }
    tx.Commit();
    // Only the lines written take their new text as listed, so a refused line is still compared
    // with what the list first read.
    for (const size_t i : written)
        lines[i].listedPO = lines[i].poDetails;
    return int(written.size());
}

} // namespace freetext
