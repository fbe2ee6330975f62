#include "invoicing/bydelivery.h"

#include "core/text.h"
#include "db/db.h"
#include "invoicing/generate.h"
#include "vb/vb.h"

#include <cmath>

namespace invoicing {

QString GInvParamsText(const DeliveryListParams& p)
{
    const auto yn = [](bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); };
    return QStringList{p.from, p.to, p.customer, yn(p.excludePaid), yn(p.ignoreZero), QString()}.join(QLatin1Char(';'));
}

DeliveryListParams GInvParamsFrom(const QString& text)
{
    const QStringList f = text.split(QLatin1Char(';'));
    const auto at = [&](int i) { return i < f.size() ? f[i] : QString(); };
    DeliveryListParams p;
    p.from = at(0);
    p.to = at(1);
    p.customer = at(2);
    p.excludePaid = at(3) == QLatin1String("Y");
    p.ignoreZero = at(4) == QLatin1String("Y");
    return p;
}

std::vector<ListedOrder> ListOrdersForDelivery(db::Database& d, const DeliveryListParams& p)
{
    std::optional<double> bounds[2];
    const QString texts[2] = {p.from.trimmed(), p.to.trimmed()};
    const char* labels[2] = {"From:", "To:"};
    if (texts[0].isEmpty() || texts[1].isEmpty())
        throw RunRefused(QStringLiteral("Enter the period to list, From: and To: !"));
    for (int i = 0; i < 2; ++i) {
        if (vb::IsDate(texts[i]))
            bounds[i] = vb::ParseDate(texts[i]);
        if (!bounds[i])
            throw RunRefused(QStringLiteral("%1 %2 is not a date !").arg(QLatin1String(labels[i]), texts[i]));
    }
    // The live orders first, through their own index: a period may span every year of orders, of
    // which only the live ones are listed. Each with its value (its lines' net and VAT) and its day
    // in the same read. The period is tested here on the day read: as a condition it would be
    // written as the date index's key, worked out again for every live order, and searched for twice.
    QString sql = QStringLiteral("SELECT So.SoNo, So.[Date], So.CuRef, So.DPc, So.DAdr, So.Paid, So.InvNo, "
                                 "(SELECT Sum(Net) FROM SOItems WHERE SOItems.SoNo = So.SoNo) AS LinesNet, "
                                 "(SELECT Sum(VATAmt) FROM SOItems WHERE SOItems.SoNo = So.SoNo) AS LinesVAT, "
                                 "CDate(So.[Date]) AS OrderDay "
                                 "FROM [so] LEFT OUTER JOIN Customers ON customers.CuRef = so.CuRef "
                                 "WHERE So.SoNo IN (SELECT SoNo FROM So WHERE Active > 0)");
    const double from = std::floor(*bounds[0]), to = std::floor(*bounds[1]);
    std::vector<vb::Variant> params;
    if (!p.customer.isEmpty()) {
        sql += QStringLiteral(" AND So.CuRef = ?");
        params.emplace_back(p.customer);
    }
    if (p.excludePaid)
        sql += QStringLiteral(" AND NOT So.Paid");
    sql += QStringLiteral(" AND Customers.Account = True ORDER BY So.[CuRef], So.[DPc], LCase(So.DAdr), So.SoNo");
    // One pass: a recordset sorted other than by ticket would run the sorted read again to read on.
    std::vector<ListedOrder> list;
    d.ReadRows(sql, params, [&](const db::RowView& f) {
        if (f.IsNull(9) || f.Number(9) < from || f.Number(9) > to)
            return;
        ListedOrder o;
        o.soNo = int32_t(f.Long(0));
        o.value = f.Number(7) + f.Number(8);
        if (p.ignoreZero && o.value == 0)
            return;
        const QString dateText = f.Text(1);
        const auto date = vb::ParseDate(dateText);
        o.date = date ? vb::FormatDate(*date, QStringLiteral("dd/MM/yyyy")) : dateText;
        o.cuRef = f.Text(2);
        o.dPc = f.Text(3);
        o.dAdr = f.Text(4);
        o.paid = f.Bool(5);
        o.invoiced = f.Long(6) > 0;
        list.push_back(std::move(o));
    });
    return list;
}

} // namespace invoicing
