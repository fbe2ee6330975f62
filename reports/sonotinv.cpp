#include "reports/sonotinv.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/text.h"
#include "core/winapi.h"
#include "db/db.h"
#include "reports/common.h"
#include "vb/vb.h"

#include <QHash>
#include <utility>
#include <vector>

using namespace core;
using vb::Variant;

namespace reports {

QString SONotInvHeader()
{
    return QStringLiteral("      Customer    Ticket   Date     Skip       Status         Amount Delivery Address") +
           QString(10, QLatin1Char(' '));
}

void WriteSONotInvListing(db::Database& company, const SONotInvChoice& c, const SONotInvPart& each)
{
    // Orders of customers of the chosen kind; a reference that two customers share lists each
    // order once. Asked of each order found, not as the list of every such customer.
    QString where = QStringLiteral(" WHERE (InvNo < 1 OR InvNo Is Null) AND EXISTS (SELECT CuRef FROM Customers "
                                   "WHERE Customers.CuRef = SO.CuRef AND %1Account)")
                        .arg(c.house ? QStringLiteral("NOT ") : QString());
    std::vector<Variant> params;
    const QString dayOf = QStringLiteral("CDate(IIf([DDate] = '' Or [DDate] Is Null, [Date], [DDate]))");
    QString d;
    if (c.from) {
        where += QStringLiteral(" AND ") + dayOf + QStringLiteral(" >= ?");
        params.push_back(Variant::fromDate(vb::DateToSerial(*c.from)));
        d = QStringLiteral("From: ") + c.fromText;
    } else {
        d = QStringLiteral("From: Start");
    }
    if (c.to) {
        where += QStringLiteral(" AND ") + dayOf + QStringLiteral(" <= ?");
        params.push_back(Variant::fromDate(vb::DateToSerial(*c.to)));
        d += QStringLiteral(", To: ") + c.toText;
    } else {
        d += QStringLiteral(", To: End");
    }
    if (c.from || c.to) {
        // No index holds the fallen-back date itself; an order of the period has its delivery
        // date or its order date there, each a range of its own date index: those tickets first.
        QStringList bounds;
        std::vector<Variant> found;
        for (const QString& column : {QStringLiteral("[DDate]"), QStringLiteral("[Date]")}) {
            QStringList range;
            if (c.from) {
                range << QStringLiteral("CDate(%1) >= ?").arg(column);
                found.push_back(Variant::fromDate(vb::DateToSerial(*c.from)));
            }
            if (c.to) {
                range << QStringLiteral("CDate(%1) <= ?").arg(column);
                found.push_back(Variant::fromDate(vb::DateToSerial(*c.to)));
            }
            bounds << QStringLiteral("(") + range.join(QStringLiteral(" AND ")) + QStringLiteral(")");
        }
        where += QStringLiteral(" AND SO.SoNo IN (SELECT SoNo FROM SO WHERE ") + bounds.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        params.insert(params.end(), found.begin(), found.end());
    }
    const QString ref = c.ref.toUpper();
    if (!ref.isEmpty()) {
        where += QStringLiteral(" AND SO.CuRef = ?");
        params.push_back(ref);
        d += QStringLiteral(", Ref: ") + ref;
    }
    if (c.showBlank) {
        d += QStringLiteral(", Show Tickets With Blank Del Dates");
    } else {
        where += QStringLiteral(" AND NOT ([DDate] = '' OR [DDate] Is Null)");
        d += QStringLiteral(", Don't Show Blank Del Dates");
    }
    const QString sql = QStringLiteral("SELECT SoNo, CuRef, DDate, TypesNo, Status, BAdr FROM SO") + where +
                        QStringLiteral(" ORDER BY SO.CuRef, SoNo");

    QString out;
    if (IsDeveloperMode())
        out += QLatin1Char('\n') + sql;
    const QString h = SONotInvHeader();
    // The orders read once through: their tickets then name the lines to sum, rather than the
    // whole condition being worked out again for them.
    struct Order {
        int64_t soNo;
        Variant cuRef, dDate, typesNo, status, bAdr;
    };
    std::vector<Order> orders;
    out += QLatin1Char('\n') + QString(h.size(), QLatin1Char('=')) + QStringLiteral("\n\n") + d + QLatin1Char('\n');
    // The rule and the description go out before the orders are read.
    each(std::exchange(out, QString()), 0, 0);
    company.ReadRows(sql, params, [&](const db::RowView& r) {
        orders.push_back({r.Value(0).toLong(), r.Value(1), r.Value(2), r.Value(3), r.Value(4), r.Value(5)});
        if (orders.size() % kSONotInvPart == 0)
            each(QString(), 0, long(orders.size()));
    });
    if (orders.empty())
        return each(QStringLiteral("Nothing to Invoice !\n"), 0, 0);
    const long total = long(orders.size());

    // The values and skip names of all the orders at once.
    QHash<int64_t, double> values;
    {
        std::vector<std::vector<Variant>> tickets;
        tickets.reserve(orders.size());
        for (const Order& o : orders)
            tickets.push_back({Variant(o.soNo)});
        const auto listed = company.CreateSessionTable(QStringLiteral("NotInvOrders"), {{QStringLiteral("SoNo"), db::dbLong}});
        listed->Append(tickets);
        values = OrderValues(company, QStringLiteral("SELECT SoNo FROM NotInvOrders"), {});
    }
    QHash<int64_t, QString> skips;
    auto types = company.OpenRecordset(QStringLiteral("SELECT TypesNo, [Desc] FROM Types"));
    for (; !types->Eof(); types->MoveNext())
        skips.insert((*types)[0].toLong(), (*types)[1].toString());

    out += h + QLatin1Char('\n') + QString(h.size(), QLatin1Char('-')) + QLatin1Char('\n');
    QString previous = QStringLiteral("#");
    int n = 0;
    for (const Order& o : orders) {
        ++n;
        const QString cuRef = o.cuRef.toString();
        const QString ticket = vb::Format(double(o.soNo), QStringLiteral("#,###"));
        QString line = PadLeft(QString::number(n), 4) + QStringLiteral(". ");
        line += cuRef == previous ? PadLeft(ticket, 18) : PadRight(cuRef, 10) + PadLeft(ticket, 8);
        const int64_t typesNo = o.typesNo.toLong();
        line += QLatin1Char(' ') + PadRight(o.dDate.toString(), 10) + QLatin1Char(' ') +
                PadRight(typesNo > 0 ? skips.value(typesNo) : QString(), 10) + QLatin1Char(' ') +
                PadRight(StatusLongName(c.statusNames, int(o.status.toLong())), 10) + QLatin1Char(' ') +
                PadLeft(vb::Format(values.value(o.soNo, 0.0), QStringLiteral("#,###.00")), 10) + QLatin1Char(' ') +
                PadRight(ProperCaseAddress(o.bAdr.toString()), 25) + QLatin1Char(' ');
        out += line + QLatin1Char('\n');
        previous = cuRef;
        if (n % kSONotInvPart == 0 || n == total)
            each(std::exchange(out, QString()), n, total);
    }
}

QString SONotInvListing(db::Database& company, const SONotInvChoice& c)
{
    QString out;
    WriteSONotInvListing(company, c, [&](const QString& text, long, long) { out += text; });
    return out;
}

} // namespace reports
