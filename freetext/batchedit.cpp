#include "freetext/batchedit.h"

#include "core/globals.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "ui/modal.h"
#include "vb/vb.h"

#include <QHash>

using namespace core;

namespace freetext {

namespace {

// The date an order is due for delivery, and the date it was collected: an empty one (or Null)
// falls back to the order date.
const QString kDeliveryDate = QStringLiteral("CDate(IIf(So.DDate = '' Or So.DDate Is Null, So.[Date], So.DDate))");
const QString kCollectionDate = QStringLiteral("CDate(IIf(So.[CDate] = '' Or So.[CDate] Is Null, So.[Date], So.[CDate]))");

const QString kDeliveries = QStringLiteral("(So.Status <= 15 AND ") + kDeliveryDate + QStringLiteral(" Between ? And ?)");
const QString kCollections = QStringLiteral("(So.Status = 25 AND ") + kCollectionDate + QStringLiteral(" Between ? And ?)");

// A number's name looked up once per load.
class NameCache {
public:
    NameCache(db::Database& d, QString (*lookUp)(db::Database&, int32_t)) : m_d(d), m_lookUp(lookUp) {}
    QString operator()(int32_t n)
    {
        auto it = m_names.constFind(n);
        if (it == m_names.constEnd())
            it = m_names.insert(n, m_lookUp(m_d, n));
        return *it;
    }

private:
    db::Database& m_d;
    QString (*m_lookUp)(db::Database&, int32_t);
    QHash<int32_t, QString> m_names;
};

QString TypeShortName(db::Database& d, int32_t typesNo) { return refdata::GetTypeDesc(d, typesNo); }

} // namespace

QString BatchAddress(const QString& dAdr, const QString& dPc)
{
    const int cut = dAdr.indexOf(QLatin1String(", "));
    return (cut < 0 ? dAdr : dAdr.left(cut)) + QStringLiteral(", ") + dPc;
}

std::vector<BatchRow> LoadBatchRows(db::Database& d, BatchSelection selection, const QDate& from, const QDate& to)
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
    auto rs = d.OpenRecordset(QStringLiteral("SELECT So.SoNo, So.DAdr, So.DPc, So.DTel, So.TypesNo, So.SkipPr, So.OnRoad, "
                                              "So.DLorry, So.CLorry FROM So WHERE ")
                                   + where + QStringLiteral(" ORDER BY So.SoNo"),
                               params);
    // The price is the order's value with VAT from its lines (the order forms leave So.SkipPr
    // unwritten); an order without lines shows SkipPr as stored.
    QHash<int32_t, double> values;
    d.ReadRows(QStringLiteral("SELECT SOItems.SoNo, Sum(SOItems.Net) AS N, Sum(SOItems.VATAmt) AS V "
                              "FROM SOItems INNER JOIN So ON SOItems.SoNo = So.SoNo WHERE ")
                   + where + QStringLiteral(" GROUP BY SOItems.SoNo"),
               params, [&](const db::RowView& row) {
                   values.insert(int32_t(row.Long(0)), row.Number(1) + row.Number(2));
               });
    db::Fields& f = rs->Fields();
    enum { SoNo, DAdr, DPc, DTel, TypesNo, SkipPr, OnRoad, DLorry, CLorry };
    NameCache skip(d, &TypeShortName);
    NameCache lorry(d, &refdata::GetLorryReg);
    std::vector<BatchRow> rows;
    rows.reserve(size_t(rs->RecordCount()));
    for (; !rs->Eof(); rs->MoveNext()) {
        BatchRow r;
        r.soNo = int32_t(f[SoNo].toLong());
        r.cells[bcTicket] = QString::number(r.soNo);
        r.cells[bcAddress] = BatchAddress(f[DAdr].toString(), f[DPc].toString());
        r.cells[bcTel] = f[DTel].toString();
        r.cells[bcSkip] = skip(int32_t(f[TypesNo].toLong()));
        const auto value = values.constFind(r.soNo);
        r.cells[bcPrice] = value != values.constEnd() ? vb::Format(*value, QStringLiteral("0.00")) : f[SkipPr].toString();
        r.cells[bcOnRoad] = f[OnRoad].toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
        r.cells[bcDelLorry] = lorry(int32_t(f[DLorry].toLong()));
        r.cells[bcColLorry] = lorry(int32_t(f[CLorry].toLong()));
        rows.push_back(std::move(r));
    }
    return rows;
}

QString NotADateMessage(const QString& boxName, const QString& text)
{
    return QStringLiteral("The %1 date \"%2\" is not a date. Enter it as dd/mm/yyyy.").arg(boxName, text.trimmed());
}

std::optional<QDate> ReadBatchDate(const QString& text, const QString& boxName)
{
    if (text.trimmed().isEmpty())
        return QDate();
    const auto serial = vb::ParseDate(text);
    // A time alone reads as a fraction of day 0: no date either.
    if (!serial || (*serial >= 0 && *serial < 1)) {
        ui::MsgBox(NotADateMessage(boxName, text), ui::vbExclamation);
        return std::nullopt;
    }
    return vb::SerialToDate(*serial);
}

} // namespace freetext
