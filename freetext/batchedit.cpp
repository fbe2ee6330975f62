#include "freetext/batchedit.h"

#include "core/globals.h"
#include "db/db.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QHash>
#include <algorithm>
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

namespace {

// The selection's condition on So. Each kind is read through a partial index of its orders by
// its date (SoLive, SoCollected, and the Undated ones by order date for those with none), each
// term repeating its index's condition as written there. An order's date is the day it is due
// (live orders) or was collected, its order date when it has none of its own (empty or Null).
// Asked again of rows read by ticket (`again`), each kind's status goes first, so that a row of
// the other kind is passed over without working out its dates, and as a sum, so that SQLite
// reads the rows by ticket rather than searching SoStatus for each.
QString SelectionWhere(BatchSelection selection, bool again = false)
{
    auto kind = [again](const QString& status, const QString& own) {
        const QString dated = QStringLiteral("CDate(So.%1) Between ? And ?").arg(own);
        const QString undated = QStringLiteral("(So.%1 = '' Or So.%1 Is Null) AND CDate(So.[Date]) Between ? And ?").arg(own);
        if (again)
            return QStringLiteral("(So.Status + 0 %1 AND (%2 OR (%3)))").arg(status, dated, undated);
        return QStringLiteral("(So.Status %1 AND %2) OR (So.Status %1 AND %3)").arg(status, dated, undated);
    };
    const QString live = kind(QStringLiteral("<= 15"), QStringLiteral("DDate"));
    const QString collected = kind(QStringLiteral("= 25"), QStringLiteral("[CDate]"));
    switch (selection) {
    case BatchSelection::Deliveries:
        return live;
    case BatchSelection::Collections:
        return collected;
    case BatchSelection::Both:
        break;
    }
    return live + QStringLiteral(" OR ") + collected;
}

// Its parameters: every one the period's first or last day, in that order.
void AddPeriod(std::vector<vb::Variant>& params, const QString& where, const QDate& from, const QDate& to)
{
    const vb::Variant first = vb::Variant::fromDate(vb::DateToSerial(from));
    const vb::Variant last = vb::Variant::fromDate(vb::DateToSerial(to));
    for (qsizetype i = where.count(QLatin1Char('?')); i > 0; i -= 2)
        params.insert(params.end(), {first, last});
}

} // namespace

BatchStatement BatchRowsStatement(BatchSelection selection, const QDate& from, const QDate& to)
{
    // Together the four terms are the selection, and the reads of the period's orders alone.
    const QString where = SelectionWhere(selection);
    std::vector<vb::Variant> params;
    AddPeriod(params, where, from, to);
    return {QStringLiteral("SELECT So.SoNo FROM So WHERE ") + where + QStringLiteral(" ORDER BY So.SoNo"), params};
}

BatchStatement BatchSliceStatement(BatchSelection selection, const QDate& from, const QDate& to, const std::vector<int32_t>& tickets)
{
    // One text for every slice, so it is translated once: a shorter list is filled up with its
    // last ticket. The selection is asked again, so that an order changed since the tickets
    // were found shows only while it still belongs to it.
    QString list;
    std::vector<vb::Variant> params;
    params.reserve(size_t(kBatchTicketsARead) + 8);
    for (int i = 0; i < kBatchTicketsARead; ++i) {
        list += i ? QStringLiteral(", ?") : QStringLiteral("?");
        params.emplace_back(tickets.empty() ? 0 : tickets[std::min(size_t(i), tickets.size() - 1)]);
    }
    const QString where = SelectionWhere(selection, true);
    AddPeriod(params, where, from, to);
    // The price is the order's value with VAT from its lines (the order forms leave So.SkipPr
    // unwritten); an order without lines shows SkipPr as stored.
    return {QStringLiteral("SELECT So.SoNo, So.DAdr, So.DPc, So.DTel, So.TypesNo, So.SkipPr, So.OnRoad, So.DLorry, So.CLorry, "
                           "(SELECT Sum(Nz(SOItems.Net, 0) + Nz(SOItems.VATAmt, 0)) FROM SOItems WHERE SOItems.SoNo = So.SoNo) "
                           "FROM So WHERE So.SoNo IN (") +
                list + QStringLiteral(") AND (") + where + QStringLiteral(") ORDER BY So.SoNo"),
            params};
}

void ReadBatchRows(db::Database& d, BatchSelection selection, const QDate& from, const QDate& to, int slice,
                   const std::function<void(std::vector<BatchRow>&&)>& each)
{
    // The period's tickets first, in order: only they are sorted, and a row is made as its slice
    // goes out, so the first rows go out before the rest are read.
    const BatchStatement found = BatchRowsStatement(selection, from, to);
    std::vector<int32_t> tickets;
    d.ReadRows(found.sql, found.params, [&](const db::RowView& f) { tickets.push_back(int32_t(f.Long(0))); });
    if (tickets.empty())
        return;
    const QHash<int64_t, QString> skips = NamesByNumber(d, QStringLiteral("SELECT TypesNo, [Desc] FROM Types WHERE TypesNo > 0"));
    const QHash<int64_t, QString> lorries = NamesByNumber(d, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries WHERE LorriesNo > 0"));
    enum { SoNo, DAdr, DPc, DTel, TypesNo, SkipPr, OnRoad, DLorry, CLorry, Lines };
    std::vector<BatchRow> rows;
    for (size_t at = 0; at < tickets.size(); at += size_t(kBatchTicketsARead)) {
        const std::vector<int32_t> some(tickets.begin() + qsizetype(at),
                                        tickets.begin() + qsizetype(std::min(tickets.size(), at + size_t(kBatchTicketsARead))));
        const BatchStatement read = BatchSliceStatement(selection, from, to, some);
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
        });
        // Handed over between statements, so that no read of the file is open meanwhile.
        while (int(rows.size()) >= slice || (!rows.empty() && at + size_t(kBatchTicketsARead) >= tickets.size())) {
            const auto cut = rows.begin() + std::min(qsizetype(slice), qsizetype(rows.size()));
            std::vector<BatchRow> out(std::make_move_iterator(rows.begin()), std::make_move_iterator(cut));
            rows.erase(rows.begin(), cut);
            each(std::move(out));
        }
    }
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
