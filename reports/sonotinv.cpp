#include "reports/sonotinv.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/text.h"
#include "core/winapi.h"
#include "db/db.h"
#include "reports/common.h"
#include "vb/vb.h"

#include <QHash>
#include <algorithm>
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

namespace {

// The listing's reads of its orders: the choice's condition past the customers', its
// description and its parameters.
struct OrdersRead {
    QString kind; // "NOT " for house customers
    QString rest, description;
    std::vector<Variant> params;
    bool open = false; // no period and no customer: every order of the kind
    // Orders of customers of the chosen kind; a reference that two customers share lists each
    // order once. Asked of each order found, not as the list of every such customer, unless named:
    // then the customers are named once and the orders index searched for each in turn, which is
    // the quicker for every order of the kind, a slower start for a few.
    QString where(bool named) const
    {
        return QStringLiteral(" WHERE (InvNo < 1 OR InvNo Is Null) AND ") +
               (named ? QStringLiteral("SO.CuRef IN (SELECT CuRef FROM Customers WHERE %1Account)")
                      : QStringLiteral("EXISTS (SELECT CuRef FROM Customers WHERE Customers.CuRef = SO.CuRef AND %1Account)"))
                   .arg(kind) +
               rest;
    }
};

OrdersRead ReadOf(const SONotInvChoice& c)
{
    OrdersRead r;
    const QString ref = c.ref.toUpper();
    r.open = !c.from && !c.to && ref.isEmpty();
    r.kind = c.house ? QStringLiteral("NOT ") : QString();
    const QString dayOf = QStringLiteral("CDate(IIf([DDate] = '' Or [DDate] Is Null, [Date], [DDate]))");
    QString& d = r.description;
    if (c.from) {
        r.rest += QStringLiteral(" AND ") + dayOf + QStringLiteral(" >= ?");
        r.params.push_back(Variant::fromDate(vb::DateToSerial(*c.from)));
        d = QStringLiteral("From: ") + c.fromText;
    } else {
        d = QStringLiteral("From: Start");
    }
    if (c.to) {
        r.rest += QStringLiteral(" AND ") + dayOf + QStringLiteral(" <= ?");
        r.params.push_back(Variant::fromDate(vb::DateToSerial(*c.to)));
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
        r.rest += QStringLiteral(" AND SO.SoNo IN (SELECT SoNo FROM SO WHERE ") + bounds.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        r.params.insert(r.params.end(), found.begin(), found.end());
    }
    if (!ref.isEmpty()) {
        r.rest += QStringLiteral(" AND SO.CuRef = ?");
        r.params.push_back(ref);
        d += QStringLiteral(", Ref: ") + ref;
    }
    if (c.showBlank) {
        d += QStringLiteral(", Show Tickets With Blank Del Dates");
    } else {
        // A date that is neither blank nor Null, asked without Is Null: that would be searched
        // for through the date index, and a read that searches one is sorted, not read in the
        // order of an index.
        r.rest += QStringLiteral(" AND [DDate] <> ''");
        d += QStringLiteral(", Don't Show Blank Del Dates");
    }
    return r;
}

// Each order with its value from its price lines, in the listing's order; top > 0: the first
// top orders.
QString OrdersSql(const OrdersRead& r, long top, bool named)
{
    return QStringLiteral("SELECT %1SoNo, CuRef, DDate, TypesNo, Status, BAdr, (SELECT Nz(Sum(Net), 0) + Nz(Sum(VATAmt), 0) "
                          "FROM SOItems WHERE SOItems.SoNo = SO.SoNo) AS Amount FROM SO")
               .arg(top > 0 ? QStringLiteral("TOP %1 ").arg(top) : QString()) +
           r.where(named) + QStringLiteral(" ORDER BY SO.CuRef, SoNo");
}

} // namespace

QStringList SONotInvReads(const SONotInvChoice& c)
{
    const OrdersRead r = ReadOf(c);
    // The first lines from the orders found one at a time: naming every customer first would
    // hold them up.
    return {OrdersSql(r, kSONotInvFirst, false), QStringLiteral("SELECT Count(*) FROM SO") + r.where(r.open), OrdersSql(r, 0, r.open)};
}

void WriteSONotInvListing(db::Database& company, const SONotInvChoice& c, const SONotInvPart& each)
{
    const OrdersRead r = ReadOf(c);
    const QStringList reads = SONotInvReads(c);
    QString out;
    if (IsDeveloperMode())
        out += QLatin1Char('\n') + reads.last();
    const QString h = SONotInvHeader();
    out += QLatin1Char('\n') + QString(h.size(), QLatin1Char('=')) + QStringLiteral("\n\n") + r.description + QLatin1Char('\n');
    // The rule and the description go out before the orders are read.
    each(std::exchange(out, QString()), 0, 0);

    QHash<int64_t, QString> skips;
    auto types = company.OpenRecordset(QStringLiteral("SELECT TypesNo, [Desc] FROM Types"));
    for (; !types->Eof(); types->MoveNext())
        skips.insert((*types)[0].toLong(), (*types)[1].toString());
    QString previous = QStringLiteral("#");
    long n = 0;
    auto add = [&](const db::RowView& o) {
        if (n == 0)
            out += h + QLatin1Char('\n') + QString(h.size(), QLatin1Char('-')) + QLatin1Char('\n');
        ++n;
        const QString cuRef = o.Value(1).toString();
        const QString ticket = vb::Format(double(o.Value(0).toLong()), QStringLiteral("#,###"));
        QString line = PadLeft(QString::number(n), 4) + QStringLiteral(". ");
        line += cuRef == previous ? PadLeft(ticket, 18) : PadRight(cuRef, 10) + PadLeft(ticket, 8);
        const int64_t typesNo = o.Value(3).toLong();
        line += QLatin1Char(' ') + PadRight(o.Value(2).toString(), 10) + QLatin1Char(' ') +
                PadRight(typesNo > 0 ? skips.value(typesNo) : QString(), 10) + QLatin1Char(' ') +
                PadRight(StatusLongName(c.statusNames, int(o.Value(4).toLong())), 10) + QLatin1Char(' ') +
                PadLeft(vb::Format(o.Value(6).toDouble(), QStringLiteral("#,###.00")), 10) + QLatin1Char(' ') +
                PadRight(ProperCaseAddress(o.Value(5).toString()), 25) + QLatin1Char(' ');
        out += line + QLatin1Char('\n');
        previous = cuRef;
    };
    // The whole history: the first lines at once, read in the listing's order (its index), then
    // the orders counted. A period's or a customer's orders are few: read once, not three times.
    long total = 0, given = 0;
    if (r.open) {
        company.ReadRows(reads[0], r.params, add);
        if (n > 0 && n < kSONotInvFirst)
            return each(std::exchange(out, QString()), n, n);
        if (n > 0) {
            each(std::exchange(out, QString()), n, 0);
            total = company.Value(reads[1], r.params).toLong();
            given = n;
        }
    }
    // The listing's read, past the lines already given.
    if (!r.open || given > 0) {
        long skipped = 0;
        company.ReadRows(reads[2], r.params, [&](const db::RowView& o) {
            if (skipped < given) {
                ++skipped;
                return;
            }
            add(o);
            if (total > 0)
                total = std::max(total, n);
            if (n % kSONotInvPart == 0)
                each(std::exchange(out, QString()), n, total);
        });
    }
    if (n == 0)
        return each(QStringLiteral("Nothing to Invoice !\n"), 0, 0);
    // A period's last part says its count; the whole history's went with its parts.
    if (!r.open || !out.isEmpty())
        each(std::exchange(out, QString()), n, std::max(total, n));
}

QString SONotInvListing(db::Database& company, const SONotInvChoice& c)
{
    QString out;
    WriteSONotInvListing(company, c, [&](const QString& text, long, long) { out += text; });
    return out;
}

} // namespace reports
