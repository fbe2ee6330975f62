/*
 * Reads the weighbridge ticket screen's lists from a company database. ListTicketRows builds a
 * filtered query over Tipping and turns each row into display texts. The other functions read the
 * partner, history and reference lists. Two helpers, cellText and cellNumber, read Null or Empty
 * cells as "" or 0, so no list line shows a Null. Each function opens its own recordset and reads
 * it once from start to end, so no state is shared between calls.
 */
#include "weighbridge/ticketlist.h"

#include "db/db.h"
#include "db/quoting.h"
#include "vb/vb.h"

namespace weighbridge {

namespace {

// Null and Empty cells both read as "", so a missing value never reaches a list as text.
QString cellText(const vb::Variant& v) { return v.isNull() || v.isEmpty() ? QString() : v.toString(); }
// Null and Empty cells both read as 0, so sums of charges never fail on a missing column value.
double cellNumber(const vb::Variant& v) { return v.isNull() || v.isEmpty() ? 0.0 : v.toDouble(); }

// A weight of 0 or less shows blank rather than as a zero weight.
QString listWeight(double kg) { return kg > 0 ? vb::Format(kg, QStringLiteral("0,000")) : QString(); }

// Collects the first field of every row and skips Null and Empty values, so the list it returns
// has no blank entries.
QStringList column(db::Database& d, const QString& sql)
{
    QStringList values;
    auto rs = d.OpenRecordset(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
        const vb::Variant v = (*rs)[0].Value();
        if (!v.isNull() && !v.isEmpty())
            values << v.toString();
    }
    return values;
}

} // namespace

// Builds the WHERE clause from up to three conditions joined by AND. The date is placed in the SQL
// as a literal. The direction and partner are bound, in the same order as their "?" placeholders
// appear.
std::vector<QStringList> ListTicketRows(db::Database& d, const QString& fromDate, const QString& inOut, const QString& partner)
{
    QStringList conditions;
    std::vector<vb::Variant> params;
    // A From date that is no date lists every date, as an empty one does.
    if (const auto from = vb::ParseDate(fromDate.trimmed()); from && !fromDate.trimmed().isEmpty())
        conditions << QStringLiteral("CDate(\"\" & [Date]) >= ") +
                          db::SqlDateLiteral(QDate(1899, 12, 30).addDays(qint64(*from)));
    if (!inOut.isEmpty()) {
        conditions << QStringLiteral("InOut = ?");
        // This push must stay before the partner's, because the parameters fill the placeholders
        // by position.
        params.push_back(inOut);
    }
    if (!partner.isEmpty()) {
        conditions << QStringLiteral("PartnerRef = ?");
        params.push_back(partner);
    }
    QString sql = QStringLiteral("SELECT * FROM Tipping");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The ID is the ticket number, so the lines come out in ticket order.
    sql += QStringLiteral(" ORDER BY ID");

    std::vector<QStringList> rows;
    auto rs = d.OpenRecordset(sql, params);
    for (; !rs->Eof(); rs->MoveNext()) {
        // Reads the named column of the recordset's current row.
        auto v = [&](const char* name) { return (*rs)[QString::fromLatin1(name)].Value(); };
        // Only Units "K" counts as kilograms. Any other value, blank included, shows the nett to
        // one decimal place.
        const bool kg = cellText(v("Units")) == QLatin1String("K");
        const double nett = cellNumber(v("NetWeight"));
        QString nettShown;
        if (nett > 0)
            nettShown = kg ? vb::Format(nett, QStringLiteral("0,000")) : vb::Format(nett, QStringLiteral("0.0"));
        // The thirteen texts must stay in this order. Any InOut other than "I", blank included,
        // shows as "Out". Carriage returns and line feeds are removed from MatDesc, so a
        // description typed on several lines fills one list line. The charge is TChrg + DChrg +
        // VATAmt with Nulls read as 0, and it is always shown, as "0.00" when all three are
        // missing.
        rows.push_back({cellText(v("ID")),
                        cellText(v("Date")),
                        cellText(v("InOut")) == QLatin1String("I") ? QStringLiteral("In") : QStringLiteral("Out"),
                        cellText(v("PartnerRef")),
                        cellText(v("RegNo")),
                        cellText(v("DisposalSite")),
                        cellText(v("MatCode")),
                        cellText(v("MatDesc")).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')),
                        listWeight(cellNumber(v("1stWeight"))),
                        listWeight(cellNumber(v("2ndWeight"))),
                        nettShown,
                        vb::Format(cellNumber(v("TChrg")) + cellNumber(v("DChrg")) + cellNumber(v("VATAmt")),
                                   QStringLiteral("0.00")),
                        cellText(v("PartnerDtl"))});
    }
    return rows;
}

// Takes the ticket with the highest ID, which is not always the latest Date. With no tickets, the
// Null result reads as "".
QString LatestTicketDate(db::Database& d, const QString& inOut)
{
    const vb::Variant date =
        inOut.isEmpty()
            ? d.Value(QStringLiteral("SELECT TOP 1 [Date] FROM Tipping ORDER BY ID DESC"))
            : d.Value(QStringLiteral("SELECT TOP 1 [Date] FROM Tipping WHERE InOut = ? ORDER BY ID DESC"), {inOut});
    return cellText(date);
}

// refs and numbers are filled in step: a row whose ref is Null is left out of both, so entry i of
// one list always matches entry i of the other.
PartnerLists ReadPartnerLists(db::Database& d)
{
    PartnerLists lists;
    auto cu = d.OpenRecordset(QStringLiteral("SELECT CustomersNo, CuRef FROM Customers WHERE UseWB ORDER BY CuRef"));
    for (; !cu->Eof(); cu->MoveNext()) {
        const vb::Variant ref = (*cu)[QStringLiteral("CuRef")].Value();
        if (ref.isNull())
            continue;
        lists.refs << ref.toString();
        lists.numbers << int32_t((*cu)[QStringLiteral("CustomersNo")].toLong());
    }
    // The separator sits between the two groups with number 0. With three customers it is entry 3,
    // and supplierStart becomes 4. With no suppliers, supplierStart equals refs.size().
    lists.refs << QString::fromLatin1(kSupplierSeparator);
    lists.numbers << 0;
    lists.supplierStart = int(lists.refs.size());
    auto su = d.OpenRecordset(QStringLiteral("SELECT SupplierNo, SupplierRef FROM Suppliers ORDER BY SupplierNo"));
    for (; !su->Eof(); su->MoveNext()) {
        const vb::Variant ref = (*su)[QStringLiteral("SupplierRef")].Value();
        if (ref.isNull())
            continue;
        lists.refs << ref.toString();
        lists.numbers << int32_t((*su)[QStringLiteral("SupplierNo")].toLong());
    }
    return lists;
}

// A column name cannot be bound as a parameter, so it passes through SqlNamePart before it goes
// into the SQL text. The %1 fills both the DISTINCT and the ORDER BY.
QStringList TipHistoryValues(db::Database& d, const QString& columnName)
{
    const QString c = db::SqlNamePart(columnName);
    return column(d, QStringLiteral("SELECT DISTINCT %1 FROM Tip_History ORDER BY %1").arg(c));
}

// DISTINCT covers the pair RegFind and RegNo, so the same RegNo can appear twice when its RegFind
// texts differ. Blank RegNo values are skipped, and the list keeps RegFind order.
QStringList TicketRegistrations(db::Database& d)
{
    QStringList regs;
    auto rs = d.OpenRecordset(QStringLiteral("SELECT DISTINCT RegFind, RegNo FROM Tipping ORDER BY RegFind"));
    for (; !rs->Eof(); rs->MoveNext()) {
        const vb::Variant v = (*rs)[QStringLiteral("RegNo")].Value();
        if (!v.isNull() && !v.isEmpty())
            regs << v.toString();
    }
    return regs;
}

QStringList TicketLocations(db::Database& d) { return column(d, QStringLiteral("SELECT DISTINCT Location FROM Tipping ORDER BY Location")); }

namespace {

// Unlike column, this keeps Null rows, so the list has one entry for each row read.
QStringList texts(db::Database& d, const QString& sql, const QString& name)
{
    QStringList values;
    for (auto rs = d.OpenRecordset(sql); !rs->Eof(); rs->MoveNext())
        values << (*rs)[name].toString();
    return values;
}

} // namespace

QStringList PhysicalForms(db::Database& d)
{
    return texts(d, QStringLiteral("SELECT Description FROM EA_Physical ORDER BY Code"), QStringLiteral("Description"));
}

QStringList DisposalModes(db::Database& d)
{
    return texts(d, QStringLiteral("SELECT Code FROM EA_ModeOfDisposal ORDER BY Code"), QStringLiteral("Code"));
}

QStringList DisposalSiteNames(db::Database& d)
{
    return texts(d, QStringLiteral("SELECT DisposalSite FROM DisposalSites ORDER BY ID"), QStringLiteral("DisposalSite"));
}

// When several sites share the name, the row with the lowest ID is used. A found row yields a
// value even when its LicenseNo is blank.
std::optional<QString> DisposalSiteLicence(db::Database& d, const QString& site)
{
    const auto row = d.Row(QStringLiteral("SELECT LicenseNo FROM DisposalSites WHERE DisposalSite = ? ORDER BY ID"), {site});
    return row ? std::optional<QString>(row->Text(QStringLiteral("LicenseNo"))) : std::nullopt;
}

// True when a Tipping row with that ID exists.
bool TicketStored(db::Database& d, int32_t ticketNo)
{
    return d.Row(QStringLiteral("SELECT ID FROM Tipping WHERE ID = ?"), {ticketNo}).has_value();
}

// The key is the No text with "A" appended, so hazard No 3 gets key "3A". The list keeps No order.
std::vector<Hazard> HazardList(db::Database& d)
{
    std::vector<Hazard> hazards;
    for (auto rs = d.OpenRecordset(QStringLiteral("SELECT * FROM EA_Hazard ORDER BY [No]")); !rs->Eof(); rs->MoveNext())
        hazards.push_back({(*rs)[QStringLiteral("Code")].toString(), (*rs)[QStringLiteral("Description")].toString(),
                           (*rs)[QStringLiteral("No")].toString() + QLatin1Char('A')});
    return hazards;
}

} // namespace weighbridge
