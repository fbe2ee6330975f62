#include "freetext/batchedit.h"

#include "core/globals.h"
#include "db/db.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QHash>
#include <iterator>

using namespace core;

namespace freetext {

namespace {

// The date an order is due for delivery, and the date it was collected: an empty one (or Null)
// falls back to the order date.
const QString kDeliveryDate = QStringLiteral("CDate(IIf(So.DDate = '' Or So.DDate Is Null, So.[Date], So.DDate))");
const QString kCollectionDate = QStringLiteral("CDate(IIf(So.[CDate] = '' Or So.[CDate] Is Null, So.[Date], So.[CDate]))");

const QString kDeliveries = QStringLiteral("(So.Status <= 15 AND ") + kDeliveryDate + QStringLiteral(" Between ? And ?)");
const QString kCollections = QStringLiteral("(So.Status = 25 AND ") + kCollectionDate + QStringLiteral(" Between ? And ?)");

// The names of every row of a small table by number: skip types and lorries, read once per load.
QHash<int64_t, QString> NamesByNumber(db::Database& d, const QString& sql)
{
    QHash<int64_t, QString> names;
    d.ReadRows(sql, {}, [&](const db::RowView& row) { names.insert(row.Long(0), row.Text(1)); });
    return names;
}

} // namespace

QString BatchAddress(const QString& dAdr, const QString& dPc)
{
    const int cut = dAdr.indexOf(QLatin1String(", "));
    return (cut < 0 ? dAdr : dAdr.left(cut)) + QStringLiteral(", ") + dPc;
}

void ReadBatchRows(db::Database& d, BatchSelection selection, const QDate& from, const QDate& to, int slice,
                   const std::function<void(std::vector<BatchRow>&&)>& each)
{
    const vb::Variant first = vb::Variant::fromDate(vb::DateToSerial(from));
    const vb::Variant last = vb::Variant::fromDate(vb::DateToSerial(to));
    QString where;
    std::vector<vb::Variant> params{first, last};
    // No index holds the fallen-back date itself; an order of the period has it in one of the
    // dates it is made of, each a range of its own date index. Those tickets are found first.
    QStringList found{QStringLiteral("CDate(So.[Date]) Between ? And ?")};
    switch (selection) {
    case BatchSelection::Deliveries:
        where = kDeliveries;
        found << QStringLiteral("CDate(So.DDate) Between ? And ?");
        break;
    case BatchSelection::Collections:
        where = kCollections;
        found << QStringLiteral("CDate(So.[CDate]) Between ? And ?");
        break;
    case BatchSelection::Both:
        where = QStringLiteral("(") + kDeliveries + QStringLiteral(" OR ") + kCollections + QStringLiteral(")");
        params = {first, last, first, last};
        found << QStringLiteral("CDate(So.DDate) Between ? And ?") << QStringLiteral("CDate(So.[CDate]) Between ? And ?");
        break;
    }
    where = QStringLiteral("So.SoNo IN (SELECT So.SoNo FROM So WHERE ") + found.join(QStringLiteral(" OR ")) +
            QStringLiteral(") AND ") + where;
    for (qsizetype i = 0; i < found.size(); ++i)
        params.insert(params.begin() + 2 * i, {first, last});
    const QHash<int64_t, QString> skips = NamesByNumber(d, QStringLiteral("SELECT TypesNo, [Desc] FROM Types WHERE TypesNo > 0"));
    const QHash<int64_t, QString> lorries = NamesByNumber(d, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries WHERE LorriesNo > 0"));
    // The price is the order's value with VAT from its lines (the order forms leave So.SkipPr
    // unwritten); an order without lines shows SkipPr as stored. One read, in ticket order, so
    // that the first rows go out while the rest are still to come.
    enum { SoNo, DAdr, DPc, DTel, TypesNo, SkipPr, OnRoad, DLorry, CLorry, Lines };
    std::vector<BatchRow> rows;
    rows.reserve(size_t(slice));
    d.ReadRows(QStringLiteral("SELECT So.SoNo, So.DAdr, So.DPc, So.DTel, So.TypesNo, So.SkipPr, So.OnRoad, So.DLorry, So.CLorry, "
                              "(SELECT Sum(Nz(SOItems.Net, 0) + Nz(SOItems.VATAmt, 0)) FROM SOItems WHERE SOItems.SoNo = So.SoNo) "
                              "FROM So WHERE ")
                   + where + QStringLiteral(" ORDER BY So.SoNo"),
               params, [&](const db::RowView& f) {
                   BatchRow r;
                   r.soNo = int32_t(f.Long(SoNo));
                   r.cells[bcTicket] = QString::number(r.soNo);
                   r.cells[bcAddress] = BatchAddress(f.Text(DAdr), f.Text(DPc));
                   r.cells[bcTel] = f.Text(DTel);
                   r.cells[bcSkip] = skips.value(f.Long(TypesNo));
                   r.cells[bcPrice] = f.IsNull(Lines) ? f.Text(SkipPr) : vb::Format(f.Number(Lines), QStringLiteral("0.00"));
                   r.cells[bcOnRoad] = f.Bool(OnRoad) ? QStringLiteral("Yes") : QStringLiteral("No");
                   r.cells[bcDelLorry] = lorries.value(f.Long(DLorry));
                   r.cells[bcColLorry] = lorries.value(f.Long(CLorry));
                   rows.push_back(std::move(r));
                   if (int(rows.size()) >= slice) {
                       each(std::move(rows));
                       rows.clear();
                       rows.reserve(size_t(slice));
                   }
               });
    if (!rows.empty())
        each(std::move(rows));
}

std::vector<BatchRow> LoadBatchRows(db::Database& d, BatchSelection selection, const QDate& from, const QDate& to)
{
    std::vector<BatchRow> all;
    ReadBatchRows(d, selection, from, to, 4096, [&](std::vector<BatchRow>&& rows) {
        all.insert(all.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    });
    return all;
}

QString NotADateMessage(const QString& boxName, const QString& text)
{
    return QStringLiteral("The %1 date \"%2\" is not a date. Enter it as dd/mm/yyyy.").arg(boxName, text.trimmed());
}

core::Notice NotADate(const QString& boxName, const QString& text)
{
    return {NotADateMessage(boxName, text), ui::vbExclamation};
}

std::optional<QDate> ReadBatchDate(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QDate();
    const auto serial = vb::ParseDate(text);
    // A time alone reads as a fraction of day 0: no date either.
    if (!serial || (*serial >= 0 && *serial < 1))
        return std::nullopt;
    return vb::SerialToDate(*serial);
}

} // namespace freetext
