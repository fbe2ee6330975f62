/*
 * Runs the Collections form's work without widgets: prefix searches over So, an order read into
 * box values along with a snapshot of it as loaded, and the save that writes it back.
 * CollectionColumns drives ReadRecord in the load, WriteRecord in the save and the comparison in
 * CollectionStoredValues, so a column added there is read, written and compared alike. The save
 * must be given the LoadedOrder that the load returned. Its stamp is checked against the stored
 * order before anything is written. The owing and skip state captured before the write let the
 * refdata follow-ups move the balance and the stock. The payment, pickup and status-square helpers
 * take no database.
 */
#include "despatch/collect.h"

#include "core/globals.h"
#include "core/orderrow.h"
#include "core/recordform.h"
#include "core/savelock.h"
#include "core/text.h"
#include "customers/custdata.h"
#include "db/db.h"
#include "refdata/customercache.h"
#include "refdata/lookups.h"
#include "refdata/stock.h"
#include "refdata/totals.h"
#include "vb/vb.h"


using namespace core;

namespace despatch {

namespace {

// The form's date text is day, month, then a four-digit year; Pickup and the save write today in
// this form.
const QString kDateMask = QStringLiteral("dd/MM/yyyy");
// Passed to refdata::FollowSkip as the caller's name on each save.
const QString kCaller = QStringLiteral("frmCollect");

// Turns a Created or Updated value into day-and-minute text. A null, empty or zero serial gives
// empty text, so the load leaves that half of the stamp line out.
QString StampText(const vb::Variant& v)
{
    if (v.isNullOrEmpty())
        return QString();
    const double serial = v.toDateSerial();
    if (serial == 0)
        return QString();
    return vb::FormatDate(serial, QStringLiteral("dd/MM/yyyy hh:mm"));
}

} // namespace

// Built on the first call and shared by the load, the save and CollectionStoredValues. SoNo and
// CuRef are read but never written. ColReq and PaidAmt are stored as numbers, so their box text is
// converted when written and normalised when compared.
const RecordColumns<CollectionOrder>& CollectionColumns()
{
    using C = CollectionOrder;
    static const RecordColumns<CollectionOrder> columns = {
        {.column = "SoNo", .field = &C::ticket, .readOnly = true},
        {.column = "CuRef", .field = &C::custRef, .readOnly = true},
        {"DContact", &C::contact},
        {"DName", &C::company},
        {"DPc", &C::postCode},
        {"DTel", &C::telephone},
        {"DMob", &C::mobile},
        {"DDate", &C::delDate},
        {"DTime", &C::delTime},
        {"CDate", &C::colDate},
        {"CTime", &C::colTime},
        {.column = "ColReq", .field = &C::colReq, .stored = StoredAs::Number},
        {"Status", &C::status},
        {.column = "PaidAmt", .field = &C::paidAmt, .stored = StoredAs::Number},
        {"PaidDate", &C::paidDate},
        {"Paid", &C::paid},
        {"PmtStatus", &C::pmtStatus},
    };
    return columns;
}

// Only describes the columns that the load and the save work out by hand rather than through
// CollectionColumns.
const std::vector<UnboundColumn>& CollectionWorkedOutColumns()
{
    static const std::vector<UnboundColumn> columns = {
        {"DAdr", "shown on three lines, stored joined (customers::SplitAddress, JoinAddressLines)"},
        {"DLorry", "shown as the lorry's registration"},
        {"CLorry", "shown as the lorry's registration"},
        {"PmtTypesNo", "shown as the payment type's description"},
        {"Created", "shown with Updated as \"Cr: ..., Up: ...\"; the save stamps Updated when it changed the order"},
        {"Updated", "shown with Created"},
    };
    return columns;
}

OrderQuery CollectionSearch(const CollectionSearchBoxes& boxes)
{
    struct Field {
        QString value;
        const char* column;
    };
    // The postcode is searched without spaces against BPcFind; the telephone and mobile are
    // searched as digits only against their Find columns.
    QString postCode = boxes.postCode;
    postCode.remove(QLatin1Char(' '));
    const Field fields[] = {
        {boxes.custRef, "CuRef"},
        {boxes.contact, "DContact"},
        {boxes.company, "DName"},
        {postCode, "BPcFind"},
        {boxes.address1, "DAdr"},
        {DigitsOnly(boxes.telephone), "BTelFind"},
        {DigitsOnly(boxes.mobile), "BMobFind"},
    };
    // The first box that is not empty decides; an emptied postcode or number still decides,
    // as the box itself was not empty.
    const QString typed[] = {boxes.custRef, boxes.contact, boxes.company, boxes.postCode, boxes.address1,
                             boxes.telephone, boxes.mobile};
    // fields and typed must list the boxes in the same order, because typed[i] decides whether
    // fields[i] is searched. Example: Cust Ref empty and Contact "Smi" give DContact >= "Smi" AND
    // DContact < PrefixEnd("Smi"), ordered by DContact, then by the highest ticket first.
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (typed[i].isEmpty())
            continue;
        const QString col = QLatin1String(fields[i].column);
        const QString& v = fields[i].value;
        // The texts that begin with the value as a range, as the customer search has them: an
        // indexed column is searched through its index rather than every order read.
        OrderQuery q;
        // rest keeps everything from FROM on, so QueryTickets can put its own select list in front
        // of it and use the same parameters.
        q.rest = QStringLiteral("FROM So WHERE %1 >= ? AND %1 < ? ORDER BY %1, SoNo DESC").arg(col);
        q.sql = QStringLiteral("SELECT * ") + q.rest;
        q.params = {vb::Variant(v), vb::Variant(PrefixEnd(v))};
        return q;
    }
    // With every box empty the sql is empty, which QueryTickets and OpenOrderQuery both treat as
    // nothing to search.
    return {};
}

std::vector<int32_t> QueryTickets(db::Database& d, const OrderQuery& query, size_t most)
{
    std::vector<int32_t> tickets;
    // An empty query or a limit of 0 reads nothing.
    if (query.sql.isEmpty() || most == 0)
        return tickets;
    // SIZE_MAX, the default, means no TOP at all; most = 20 gives "SELECT TOP 20 SoNo FROM So
    // WHERE ...".
    const QString top = most < SIZE_MAX ? QStringLiteral("TOP %1 ").arg(most) : QString();
    d.ReadRows(QStringLiteral("SELECT ") + top + QStringLiteral("SoNo ") + query.rest, query.params,
               [&](const db::RowView& r) { tickets.push_back(int32_t(r.Long(0))); });
    return tickets;
}

std::unique_ptr<db::Recordset> OpenOrderQuery(db::Database& d, const OrderQuery& query)
{
    if (query.sql.isEmpty())
        return nullptr;
    return d.OpenRecordset(query.sql, query.params);
}

PickerRow ReadPickerRow(db::Database& d, db::Recordset& rs, QHash<int32_t, QString>& skipNames)
{
    PickerRow r;
    r.soNo = int32_t(rs["SoNo"].toLong());
    r.date = rs["Date"].toString();
    const auto typesNo = int32_t(rs["TypesNo"].toLong());
    // skipNames belongs to the caller and lasts across the rows of one listing. A type number not
    // yet in it is looked up once and kept, so a listing with many orders of one type reads that
    // description once.
    auto name = skipNames.find(typesNo);
    if (name == skipNames.end())
        name = skipNames.insert(typesNo, refdata::GetTypeDesc(d, typesNo));
    r.skip = *name;
    // The postcode comes before the address, joined by ", ".
    r.address = JoinNonEmpty(rs["DPc"].toString(), rs["DAdr"].toString(), QStringLiteral(", "));
    return r;
}

std::optional<LoadedCollection> LoadCollectionOrder(db::Database& d, int32_t soNo)
{
    // A ticket of 0 or below never reaches the database.
    if (soNo <= 0)
        return std::nullopt;
    auto row = d.Row(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
    if (!row)
        return std::nullopt;
    const auto& r = *row;
    LoadedCollection out;
    CollectionOrder& o = out.values;
    o = ReadRecord(r, CollectionColumns());
    // The ticket is taken from the argument, whatever ReadRecord set it to.
    o.ticket = soNo;
    // The stored address is a single text that the form shows as three lines, so SplitAddress must
    // give at least three.
    const auto lines = customers::SplitAddress(r["DAdr"].toString());
    o.address1 = lines[0];
    o.address2 = lines[1];
    o.address3 = lines[2];
    // Lorry and payment type numbers become the registration and description shown in their boxes;
    // the save turns them back into numbers.
    o.delLorry = refdata::GetLorryReg(d, int32_t(r["DLorry"].toLong()));
    o.colLorry = refdata::GetLorryReg(d, int32_t(r["CLorry"].toLong()));
    o.pmtType = refdata::GetPmtTypeDesc(d, int32_t(r["PmtTypesNo"].toLong()));
    const QString created = StampText(r["Created"]);
    const QString updated = StampText(r["Updated"]);
    // Both stamps give "Cr: X, Up: Y"; only Updated gives "Up: Y"; neither leaves the line empty.
    if (!created.isEmpty())
        o.createdUpdated = QStringLiteral("Cr: ") + created;
    if (!updated.isEmpty())
        o.createdUpdated += (created.isEmpty() ? QStringLiteral("Up: ") : QStringLiteral(", Up: ")) + updated;

    // The snapshot the save relies on: the stamp detects a change made by another station, and the
    // status, paid amount and order value feed the form's payment rules.
    out.loaded.soNo = soNo;
    out.loaded.status = o.status;
    out.loaded.paidAmt = r["PaidAmt"].toDouble();
    out.loaded.orderValue = refdata::GetOrderTotals(d, soNo, true);
    out.loaded.stamp = OrderStamp(d, soNo);
    return out;
}

bool CollectionOrderStored(db::Database& d, int32_t soNo)
{
    // soNo > 0 is tested first, so an empty Ticket box runs no query.
    return soNo > 0 && d.Row(QStringLiteral("SELECT SoNo FROM So WHERE SoNo = ?"), {vb::Variant(soNo)});
}

QStringList CollectionStoredValues(const CollectionOrder& v)
{
    QStringList values;
    for (const RecordColumn<CollectionOrder>& c : CollectionColumns()) {
        // The save never stores SoNo or CuRef, so they take no part in the comparison.
        if (c.readOnly)
            continue;
        QString text = ShownText(v, c);
        // A number as it is stored: "120" and "£ 120.00" are one amount.
        if (c.stored == StoredAs::Number)
            text = vb::Variant(vb::Val(text.remove(QStringLiteral("£")).trimmed())).toString();
        values << text;
    }
    // The worked-out values follow the bound ones, so two lists compare alike only when both are
    // built by this function.
    values << customers::JoinAddressLines(v.address1, v.address2, v.address3) << v.delLorry << v.colLorry << v.pmtType;
    return values;
}

QString OrderValueText(double value)
{
    return QStringLiteral("£ ") + vb::Variant(value).toString();
}

// Zero is tested first here. With an order value of 0 and nothing paid, this gives 5 while
// DerivePaymentStatus gives 25. A negative amount against a value of 100 gives 15 here but 5
// there.
int PaymentStatusFromAmount(const QString& amountText, double orderValue)
{
    const double paid = vb::Val(amountText);
    if (paid == 0)
        return 5;
    return paid >= orderValue ? 25 : 15;
}

// The value is compared first: an amount of 40 against 100 gives 15, while 100 or 120 gives 25.
int DerivePaymentStatus(const QString& amountText, double orderValue)
{
    const double paid = vb::Val(amountText);
    if (paid >= orderValue)
        return 25;
    return paid > 0 ? 15 : 5;
}

refdata::PaidState AgreedPayment(const QString& amountText, double orderValue, int status, bool paid)
{
    // The "£" is removed so the amount text reads as a number. Both sides then go through
    // refdata::PenceOf before AgreedPaidState compares them.
    QString amount = amountText;
    amount.remove(QStringLiteral("£"));
    return refdata::AgreedPaidState(refdata::PenceOf(orderValue), refdata::PenceOf(vb::Val(amount)), status, paid);
}

void Pickup(QString& colReq, QString& colDate, const QDate& today)
{
    // The request count is read with Val and raised by one, so an empty count becomes "1".
    colReq = vb::Variant(vb::Val(colReq) + 1).toString();
    const QString todayText = today.toString(kDateMask);
    if (colDate.isEmpty()) {
        colDate = todayText;
        return;
    }
    // A collection date that cannot be parsed stays as typed; only a readable date later than
    // today is pulled back to today.
    const auto serial = vb::ParseDate(colDate);
    if (serial && vb::SerialToDate(*serial) > today)
        colDate = todayText;
}

// Any code not listed, 0 and 5 included, shows grey as Ordered.
StatusSquare OrderStatusSquare(int code)
{
    switch (code) {
    case 10:
        return {QColor(192, 255, 192), QStringLiteral(" Delivery Assigned ")};
    case 15:
        return {QColor(0, 192, 0), QStringLiteral(" Delivered ")};
    case 20:
        return {QColor(255, 255, 128), QStringLiteral(" Collection Assigned ")};
    case 25:
        return {QColor(192, 192, 0), QStringLiteral(" Collected ")};
    case 30:
        return {QColor(128, 0, 128), QStringLiteral(" Close ")};
    default:
        return {QColor(192, 192, 192), QStringLiteral(" Ordered ")};
    }
}

StatusSquare PaymentStatusSquare(int code, const QColor& buttonFace)
{
    switch (code) {
    case 5:
        return {QColor(0, 0, 255), QStringLiteral(" Outstanding ")};
    case 10:
        return {QColor(0, 0, 0), QStringLiteral(" Payment Written Off ")};
    case 15:
        return {QColor(255, 0, 255), QStringLiteral(" Part Paid ")};
    case 20:
        return {QColor(255, 255, 255), QStringLiteral(" Paid with Part Written Off ")};
    case 25:
        return {QColor(0, 255, 0), QStringLiteral(" Paid ")};
    default:
        // Any other code, 0 included, shows Outstanding in the caller's button colour rather than
        // the blue of code 5.
        return {buttonFace, QStringLiteral(" Outstanding ")};
    }
}

bool SaveCollectionOrder(db::Database& d, const QString& station, const CollectionOrder& values, const LoadedOrder& loaded, const QDate& today)
{
    // Both the Ticket box and the loaded ticket must be set; the order written is always
    // loaded.soNo, never values.ticket.
    if (values.ticket <= 0 || loaded.soNo <= 0)
        return false;
    // An invalid today, which is the default, means the system date.
    const QString todayText = (today.isValid() ? today : QDate::currentDate()).toString(kDateMask);
    // The row as stored: the dates defaulted to today by the status, the amount without its "£".
    CollectionOrder row = values;
    // The delivery date defaults to today only up to Delivered (15), and the collection date only
    // for 20 to 25. For example, status 25 with an empty collection date saves today there, while
    // Close (30) keeps it empty. Text that IsDate rejects is replaced in the same way.
    if (!vb::IsDate(row.delDate) && row.status <= 15)
        row.delDate = todayText;
    if (!vb::IsDate(row.colDate) && row.status >= 20 && row.status <= 25)
        row.colDate = todayText;
    row.paidAmt.remove(QStringLiteral("£"));

    // The station's save lock is taken before the transaction opens, and both last until the
    // function returns.
    SystemLockScope lock(d, station);
    db::Transaction tx(d);
    // If the order is gone since the load, the save returns false before anything is written.
    if (!d.Row(QStringLiteral("SELECT SoNo FROM So WHERE SoNo = ?"), {vb::Variant(loaded.soNo)}))
        return false;
    // The save works from the order as stored, and only when that is what the form loaded.
    RefuseIfChanged(loaded.stamp, OrderStamp(d, loaded.soNo), QStringLiteral("Ticket %1").arg(loaded.soNo));
    // Captured before the write, so the follow-ups below can compare them with the order as saved.
    const refdata::OrderOwing owingBefore = refdata::StoredOrderOwing(d, loaded.soNo);
    const refdata::SkipPlace skipBefore = refdata::StoredSkipPlace(d, loaded.soNo);
    auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = ?"), {vb::Variant(loaded.soNo)});
    rs->Edit();
    // Bound columns come from row, with its defaults and the "£" removed. The worked-out ones come
    // from values, turned back into the joined address and into lorry and payment type numbers.
    WriteRecord(*rs, row, CollectionColumns());
    (*rs)["DAdr"] = vb::Variant(customers::JoinAddressLines(values.address1, values.address2, values.address3));
    (*rs)["DLorry"] = vb::Variant(refdata::GetLorryNo(d, values.delLorry));
    (*rs)["CLorry"] = vb::Variant(refdata::GetLorryNo(d, values.colLorry));
    (*rs)["PmtTypesNo"] = vb::Variant(refdata::GetPmtTypeNo(d, values.pmtType));
    rs->Update();
    rs->Close();
    // Saved as it was stored, the order keeps its time stamp too.
    if (OrderStamp(d, loaded.soNo) != loaded.stamp)
        d.Execute(QStringLiteral("UPDATE So SET Updated = ? WHERE SoNo = ?"),
                  {vb::Variant::fromDate(vb::Now()), vb::Variant(loaded.soNo)});

    // The payment state is settled from the stored amount after the write, then the balance and
    // the skip follow. All of this is in the one transaction, which commits only if none of them
    // throws.
    refdata::SettlePaidState(d, loaded.soNo);
    // The balance belongs to the order's customer, whatever the reference box says.
    refdata::FollowOrderBalance(d, loaded.soNo, owingBefore);
    // The skip and the order's live marker follow the status as stored.
    refdata::FollowSkip(d, loaded.soNo, skipBefore, kCaller);
    tx.Commit();
    return true;
}

} // namespace despatch
