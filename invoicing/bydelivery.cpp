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
    // which only the live ones are listed. Each with its value (its lines' net and VAT) in the
    // same read.
    QString sql = QStringLiteral("SELECT So.SoNo, So.[Date], So.CuRef, So.DPc, So.DAdr, So.Paid, So.InvNo, "
                                 "(SELECT Sum(Net) FROM SOItems WHERE SOItems.SoNo = So.SoNo) AS LinesNet, "
                                 "(SELECT Sum(VATAmt) FROM SOItems WHERE SOItems.SoNo = So.SoNo) AS LinesVAT "
                                 "FROM [so] LEFT OUTER JOIN Customers ON customers.CuRef = so.CuRef "
                                 "WHERE So.SoNo IN (SELECT SoNo FROM So WHERE Active > 0) AND CDate(So.[Date]) Between ? AND ?");
    std::vector<vb::Variant> params{vb::Variant::fromDate(std::floor(*bounds[0])), vb::Variant::fromDate(std::floor(*bounds[1]))};
    if (!p.customer.isEmpty()) {
        sql += QStringLiteral(" AND So.CuRef = ?");
        params.emplace_back(p.customer);
    }
    if (p.excludePaid)
        sql += QStringLiteral(" AND NOT So.Paid");
    sql += QStringLiteral(" AND Customers.Account = True ORDER BY So.[CuRef], So.[DPc], LCase(So.DAdr), So.SoNo");
    std::vector<ListedOrder> list;
    auto rs = d.OpenRecordset(sql, params);
    for (; !rs->Eof(); rs->MoveNext()) {
        const auto text = [&](int i) { return rs->Fields()[i].isNull() ? QString() : rs->Fields()[i].toString(); };
        ListedOrder o;
        o.soNo = int32_t(rs->Fields()[0].toLong());
        o.value = rs->Fields()[7].toDouble() + rs->Fields()[8].toDouble();
        if (p.ignoreZero && o.value == 0)
            continue;
        const auto date = vb::ParseDate(text(1));
        o.date = date ? vb::FormatDate(*date, QStringLiteral("dd/MM/yyyy")) : text(1);
        o.cuRef = text(2);
        o.dPc = text(3);
        o.dAdr = text(4);
        o.paid = !rs->Fields()[5].isNull() && rs->Fields()[5].toBool();
        o.invoiced = !rs->Fields()[6].isNull() && rs->Fields()[6].toLong() > 0;
        list.push_back(std::move(o));
    }
    return list;
}

} // namespace invoicing
