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

BatchStatement BatchRowsStatement(BatchSelection selection, const QDate& from, const QDate& to)
{
    const vb::Variant first = vb::Variant::fromDate(vb::DateToSerial(from));
    const vb::Variant last = vb::Variant::fromDate(vb::DateToSerial(to));
    // An order's date is the day it is due (live orders) or was collected, its order date when it
    // has none of its own (empty or Null). Each kind is read through a partial index of its orders
    // by that date (SoLive, SoCollected, and the Undated ones by order date for those with none),
    // each term repeating its index's condition as written there: together they are the
    // selection, and the reads of the period's orders alone.
    const QString live = QStringLiteral("(So.Status <= 15 AND CDate(So.DDate) Between ? And ?) OR "
                                        "(So.Status <= 15 AND (So.DDate = '' Or So.DDate Is Null) AND CDate(So.[Date]) Between ? And ?)");
    const QString collected = QStringLiteral("(So.Status = 25 AND CDate(So.[CDate]) Between ? And ?) OR "
                                             "(So.Status = 25 AND (So.[CDate] = '' Or So.[CDate] Is Null) AND CDate(So.[Date]) Between ? And ?)");
    QString where;
    switch (selection) {
    case BatchSelection::Deliveries:
        where = live;
        break;
    case BatchSelection::Collections:
        where = collected;
        break;
    case BatchSelection::Both:
        where = live + QStringLiteral(" OR ") + collected;
        break;
    }
    // Every parameter is the period's first or last day, in that order.
    std::vector<vb::Variant> params;
    for (qsizetype i = where.count(QLatin1Char('?')); i > 0; i -= 2)
        params.insert(params.end(), {first, last});
    // The price is the order's value with VAT from its lines (the order forms leave So.SkipPr
    // unwritten); an order without lines shows SkipPr as stored. One read, in ticket order, so
    // that the first rows go out while the rest are still to come: the tickets found first, so
    // that only they are put in order and each row is made as it goes out.
    return {QStringLiteral("SELECT So.SoNo, So.DAdr, So.DPc, So.DTel, So.TypesNo, So.SkipPr, So.OnRoad, So.DLorry, So.CLorry, "
                           "(SELECT Sum(Nz(SOItems.Net, 0) + Nz(SOItems.VATAmt, 0)) FROM SOItems WHERE SOItems.SoNo = So.SoNo) "
                           "FROM So WHERE So.SoNo IN (SELECT So.SoNo FROM So WHERE ") +
                where + QStringLiteral(") ORDER BY So.SoNo"),
            params};
}

void ReadBatchRows(db::Database& d, BatchSelection selection, const QDate& from, const QDate& to, int slice,
                   const std::function<void(std::vector<BatchRow>&&)>& each)
{
    const BatchStatement read = BatchRowsStatement(selection, from, to);
    const QHash<int64_t, QString> skips = NamesByNumber(d, QStringLiteral("SELECT TypesNo, [Desc] FROM Types WHERE TypesNo > 0"));
    const QHash<int64_t, QString> lorries = NamesByNumber(d, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries WHERE LorriesNo > 0"));
    enum { SoNo, DAdr, DPc, DTel, TypesNo, SkipPr, OnRoad, DLorry, CLorry, Lines };
    std::vector<BatchRow> rows;
    rows.reserve(size_t(slice));
    d.ReadRows(read.sql, read.params, [&](const db::RowView& f) {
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
