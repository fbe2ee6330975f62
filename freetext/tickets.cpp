/*
 * Lists orders from the So table for the ticket browser and reads one order's details. A listing
 * runs in one of two modes. With a date range, Filtered opens a single sorted recordset of every
 * match, and next() steps through it. Without one, the listing keeps its WHERE text and
 * parameters, and each next() runs a fresh TOP n query ordered by SoNo that carries on after the
 * last ticket returned. line() shapes rows the same way in both modes, and ReadAll drains either
 * kind in batches. Conditions and their ? parameters are appended in step, so their orders must
 * match.
 */
#include "freetext/tickets.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "refdata/lookups.h"
#include "vb/vb.h"

#include <algorithm>
#include <iterator>

using namespace core;
using vb::Variant;

namespace freetext {

namespace {

// A day as a vb date serial in a Variant, the form every date parameter here is bound in.
Variant DateValue(const QDate& d)
{
    return Variant::fromDate(vb::DateToSerial(d));
}

// A stored date column in the range, or, when it holds no date, the order date in the range.
// Written as two plain column ranges (not one CDate of an IIf), each one Between, so that each
// is one range of its date index.
QString DateOrOrderDate(const char* column)
{
    // Takes four parameters in the order from, to, from, to: the first pair for the column, the
    // second for the order date. An empty string counts the same as Null.
    return QStringLiteral("((CDate([%1]) Between ? AND ?) OR (([%1] Is Null OR [%1] = '') AND "
                          "CDate([Date]) Between ? AND ?))")
        .arg(QLatin1String(column));
}

// A null gives "" only when nullAsDash is false. Otherwise it is read as text like any other
// value: an empty text becomes "-" and any other text is title-cased.
QString DashWhenEmpty(const Variant& v, bool nullAsDash)
{
    if (v.isNull() && !nullAsDash)
        return QString();
    const QString text = v.toString();
    return text.isEmpty() ? QStringLiteral("-") : ProperCase(text);
}

// Title case without the blanks around it, then ", " and the postcode; "" without an address.
QString AddressLine(const QString& address, const QString& postcode)
{
    // Trimming after title-casing means an address of only blanks gives "" rather than a lone ",
    // postcode".
    const QString a = vb::Trim(ProperCaseAddress(address));
    return a.isEmpty() ? QString() : a + QStringLiteral(", ") + postcode;
}

} // namespace

TicketListing::TicketListing(std::unique_ptr<db::Recordset> rs, bool nullAsDash)
    : m_rs(std::move(rs)), m_nullAsDash(nullAsDash)
{
}

// Paging mode: m_rs stays null, which is what done() and next() test to tell the modes apart.
TicketListing::TicketListing(db::Database& d, QString where, std::vector<Variant> params, bool nullAsDash)
    : m_db(&d), m_where(std::move(where)), m_params(std::move(params)), m_nullAsDash(nullAsDash)
{
}

TicketListing::~TicketListing() = default;

std::unique_ptr<TicketListing> TicketListing::Filtered(db::Database& d, const TicketFilter& f)
{
    QString where;
    std::vector<Variant> params;
    // f.to is read only here, so without from it is ignored whatever it holds.
    if (f.from) {
        const Variant from = DateValue(*f.from), to = DateValue(f.to);
        switch (f.dates) {
        case TicketDates::Collection:
            where = AndJoin(where, DateOrOrderDate("CDate"));
            // Four values, in the order the two Between pairs of DateOrOrderDate expect them.
            params.insert(params.end(), {from, to, from, to});
            break;
        case TicketDates::Delivery:
            where = AndJoin(where, DateOrOrderDate("DDate"));
            params.insert(params.end(), {from, to, from, to});
            break;
        case TicketDates::Ticket:
            where = AndJoin(where, QStringLiteral("(CDate([Date]) Between ? AND ?)"));
            params.insert(params.end(), {from, to});
            break;
        }
    }
    if (!f.lorry.isEmpty()) {
        // 0 when no lorry has the registration.
        const int32_t lorry = refdata::GetLorryNo(d, f.lorry);
        where = AndJoin(where, QStringLiteral("((DLorry = ?) OR (CLorry = ?))"));
        // The same number fills both placeholders, so an order passes if either its delivery lorry
        // or its collection lorry is that one.
        params.insert(params.end(), {Variant(lorry), Variant(lorry)});
    }
    if (!f.skip.isEmpty()) {
        where = AndJoin(where, QStringLiteral("(TypesNo = ?)"));
        params.emplace_back(refdata::GetTypeNo(d, f.skip));
    }
    if (f.onRoad)
        where = AndJoin(where, QStringLiteral("(OnRoad = True)"));
    if (f.smLorry)
        where = AndJoin(where, QStringLiteral("(SmLorry = True)"));
    if (f.paid)
        where = AndJoin(where, QStringLiteral("(Paid = True)"));
    // Without a range, the listing pages like All, but with the built conditions and with null
    // contacts shown as "-".
    if (!f.from)
        return std::unique_ptr<TicketListing>(new TicketListing(d, where, params, true));
    // By ticket, sorted once found: ordered by the bare ticket, SQLite would walk every order in
    // ticket order rather than find a period's few through the date indexes.
    return std::unique_ptr<TicketListing>(new TicketListing(
        d.OpenRecordset(QStringLiteral("SELECT SoNo, [Date], BContact, BName FROM So WHERE ") + where + QStringLiteral(" ORDER BY SoNo + 0"),
                        params),
        true));
}

std::unique_ptr<TicketListing> TicketListing::All(db::Database& d)
{
    return std::unique_ptr<TicketListing>(new TicketListing(d, QString(), {}, false));
}

// In paging mode m_ended turns true only after a short batch. For example, 8 orders read 4 at a
// time need a third, empty call before done() is true.
bool TicketListing::done() const
{
    return m_rs ? m_rs->Eof() : m_ended;
}

TicketLine TicketListing::line(const Variant& soNo, const Variant& date, const Variant& contact, const Variant& company) const
{
    return {int32_t(soNo.toLong()), date.toString(), DashWhenEmpty(contact, m_nullAsDash), DashWhenEmpty(company, m_nullAsDash)};
}

std::vector<TicketLine> TicketListing::next(int n)
{
    std::vector<TicketLine> out;
    // Returns nothing, without touching the database, once the listing is done or n is not
    // positive.
    if (n <= 0 || done())
        return out;
    out.reserve(size_t(n));
    if (m_rs) {
        db::Recordset& rs = *m_rs;
        // Stops at n rows or at the end. MoveNext after each row leaves the recordset on the first
        // unread row for the next call.
        for (; out.size() < size_t(n) && !rs.Eof(); rs.MoveNext())
            out.push_back(line(rs[0].Value(), rs[1].Value(), rs[2].Value(), rs[3].Value()));
        return out;
    }
    // Copies the stored conditions, so they stay the same for every batch and only the SoNo > ?
    // bound moves.
    QString where = m_where;
    std::vector<Variant> params = m_params;
    if (m_after) {
        where = AndJoin(where, QStringLiteral("(SoNo > ?)"));
        params.emplace_back(*m_after);
    }
    m_db->ReadRows(QStringLiteral("SELECT TOP %1 SoNo, [Date], BContact, BName FROM So").arg(n) +
                       (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + QStringLiteral(" ORDER BY SoNo"),
                   params, [&](const db::RowView& r) { out.push_back(line(r.Value(0), r.Value(1), r.Value(2), r.Value(3))); });
    // Kept from the previous batch when this one is empty, so the key never goes back.
    if (!out.empty())
        m_after = out.back().soNo;
    m_ended = out.size() < size_t(n);
    return out;
}

std::vector<TicketLine> ReadAll(TicketListing& listing)
{
    std::vector<TicketLine> out;
    while (!listing.done()) {
        // Reads batches of 4096 until done; a listing already finished gives an empty vector.
        std::vector<TicketLine> more = listing.next(4096);
        out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return out;
}

std::optional<TicketDetails> ReadTicketDetails(db::Database& database, int32_t soNo)
{
    const auto row = database.Row(QStringLiteral("SELECT SoNo, [Date], BName, BAdr, BPc, DAdr, DPc, DTel, DMob, BTel, BMob, "
                                                 "TypesNo, DDate FROM So WHERE SoNo = ?"),
                                  {Variant(soNo)});
    // No row for the ticket gives nullopt rather than empty details.
    if (!row)
        return std::nullopt;
    auto text = [&](const char* column) { return (*row)[QLatin1String(column)].toString(); };
    TicketDetails d;
    d.soNo = text("SoNo");
    d.ticketDate = text("Date");
    d.company = ProperCase(text("BName"));
    d.deliveryAddress = AddressLine(text("DAdr"), text("DPc"));
    d.billingAddress = AddressLine(text("BAdr"), text("BPc"));
    d.delTel = text("DTel");
    d.delMob = text("DMob");
    d.billTel = text("BTel");
    d.billMob = text("BMob");
    // TypesNo is taken as a number, and its name is looked up in the same database.
    d.skipType = refdata::GetTypeDesc(database, int32_t((*row)["TypesNo"].toLong()));
    d.delivered = text("DDate");
    return d;
}

} // namespace freetext
