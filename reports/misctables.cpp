/*
 * Fills per-station report tables in a separate misc database from the company database. Each
 * builder queries the company database, then opens the misc file through OpenMiscTable, which
 * creates the table from TableDdl first. Inside one transaction it deletes the station's old rows
 * and inserts one row per record with a running SortNo. MonthNameToIndex, PeriodRange and
 * PaymentTypeFilter turn form choices into the dates and payment type number that the builders
 * take.
 */
#include "reports/misctables.h"

#include "db/db.h"
#include "refdata/lookups.h"
#include "refdata/totals.h"
#include "reports/common.h"
#include "vb/vb.h"

#include <QHash>
#include <algorithm>

using namespace core;
using vb::Variant;

namespace reports {

namespace {

Variant DateValue(const QDate& d)
{
    // Parameters go in as date-typed serials, to match the CDate() of the text date columns they
    // are compared with.
    return Variant::fromDate(vb::DateToSerial(d));
}

// Declared once: each table as the reports read it.
const QHash<QString, QString>& TableDdl()
{
    // Built once, on first use, and shared by every call; a table name absent from the map gives
    // an empty QString from value().
    static const QHash<QString, QString> ddl = {
        {QStringLiteral("InvList"),
         QStringLiteral("CREATE TABLE InvList (Stn TEXT(50), SortNo LONG, InvoiceNumber LONG, InvDate TEXT(10), "
                        "ACRef TEXT(10), BName TEXT(50), Total DOUBLE, CompLink SHORT)")},
        {QStringLiteral("rptWeekCustBal"),
         QStringLiteral("CREATE TABLE rptWeekCustBal (Stn TEXT(50), SortNo LONG, CustRef TEXT(10), TicketNo TEXT(20), "
                        "[Date] TEXT(10), CustDetails MEMO, Skip TEXT(50), Paid TEXT(3), Balance DOUBLE)")},
        {QStringLiteral("rptVATReport"),
         QStringLiteral("CREATE TABLE rptVATReport (Stn TEXT(50), SortNo LONG, OrderDate DATETIME, Ticket LONG, "
                        "Address MEMO, Net DOUBLE, VAT DOUBLE, Total DOUBLE, Method TEXT(50), Paid TEXT(1))")},
    };
    return ddl;
}

} // namespace

std::shared_ptr<db::Database> OpenMiscTable(const QString& miscFile, const QString& table)
{
    auto misc = db::Database::Open(miscFile);
    // The table is ensured before the database is handed back, so a builder's first DELETE finds
    // it even on a new misc file.
    EnsureTable(*misc, table, TableDdl().value(table));
    return misc;
}

// ---- Invoice List ----

int MonthNameToIndex(const QString& monthName)
{
    static const QStringList months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Only the first three letters count: "September" and "sep" both give 8. An unknown or empty
    // name gives 0, the same as January.
    const int i = months.indexOf(monthName.left(3).toUpper());
    return i < 0 ? 0 : i;
}

std::pair<QDate, QDate> PeriodRange(PeriodMode mode, int monthIndex, int year, const QDate& from, const QDate& to,
                                    const QDate& today)
{
    switch (mode) {
    case PeriodMode::CurrentMonth:
        // Runs from the first of today's month to today itself, not to the month's end: on the
        // 14th, the 1st to the 14th.
        return {QDate(today.year(), today.month(), 1), today};
    case PeriodMode::SpecificMonth: {
        // monthIndex is 0-based, hence the +1. The first of the next month less one day is the
        // last day, so index 1 in a leap year ends on the 29th.
        const QDate first(year, monthIndex + 1, 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case PeriodMode::Custom:
        break;
    }
    // Custom, and any mode outside the enum, uses the form's own from and to unchanged.
    return {from, to};
}

long CountInvoices(db::Database& d, const QDate& from, const QDate& to)
{
    // Counts invoice headers only, with no join to Customers, so an invoice whose customer is
    // missing still counts.
    return long(d.Value(QStringLiteral("SELECT Count(InvoiceNumber) AS Records FROM Inv_Hdr WHERE "
                                       "CDate([InvoiceDate]) >= ? AND CDate([InvoiceDate]) <= ?"),
                        {DateValue(from), DateValue(to)}, 0)
                    .toLong());
}

long BuildInvList(const ReportPlace& place, const QDate& from, const QDate& to, const QString& orderBy)
{
    const QString order = orderBy.toUpper();
    // Any order text other than the two names, compared in upper case, sorts by invoice date and
    // then number.
    QString term = QStringLiteral("CDate([InvoiceDate]), InvoiceNumber");
    if (order == QLatin1String("ACCOUNT REFERENCE"))
        term = QStringLiteral("ACRef, InvoiceNumber");
    else if (order == QLatin1String("INVOICE NUMBER"))
        term = QStringLiteral("InvoiceNumber");
    // The customer's name by a look-up, not a join: an invoice without a customer is listed, and
    // one whose reference two customers share is listed once.
    auto rs = place.db.OpenRecordset(
        QStringLiteral("SELECT InvoiceNumber, InvoiceDate, ACRef, CompLink, "
                       "(SELECT First(BName) FROM Customers WHERE Customers.CuRef = Inv_Hdr.ACRef) AS BName, "
                       "(SELECT Round(Sum(Amount + VAT), 2) FROM Inv_Items WHERE Inv_Items.InvoiceNumber = "
                       "Inv_Hdr.InvoiceNumber) AS Total FROM Inv_Hdr WHERE CDate([InvoiceDate]) >= ? AND "
                       "CDate([InvoiceDate]) <= ? ORDER BY ") +
            term,
        {DateValue(from), DateValue(to)});
    auto misc = OpenMiscTable(place.miscFile, QStringLiteral("InvList"));
    const QString& stn = place.station;
    // The delete and every insert commit together, so a reader of InvList sees either the
    // station's old rows or the whole new set.
    db::Transaction tx(*misc);
    // Only this station's rows are removed; other stations' rows in the shared table are left
    // alone.
    misc->Execute(QStringLiteral("DELETE FROM InvList WHERE Stn = ?"), {stn});
    // n is both the SortNo written and the count returned: the first record gets 1, so SortNo
    // repeats the query's ORDER BY.
    long n = 0;
    for (; !rs->Eof(); rs->MoveNext())
        misc->Execute(QStringLiteral("INSERT INTO InvList (Stn, SortNo, InvoiceNumber, InvDate, ACRef, BName, Total, "
                                     "CompLink) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {stn, int64_t(++n), (*rs)[QStringLiteral("InvoiceNumber")].Value(),
                       (*rs)[QStringLiteral("InvoiceDate")].Value(), (*rs)[QStringLiteral("ACRef")].Value(),
                       (*rs)[QStringLiteral("BName")].Value(), (*rs)[QStringLiteral("Total")].Value(),
                       (*rs)[QStringLiteral("CompLink")].Value()});
    tx.Commit();
    return n;
}

// ---- Weekly customer balance ----

long BuildWeekCustBal(const ReportPlace& place, const WeekCustBalChoice& c)
{
    QString sql = QStringLiteral("SELECT SoNo, CuRef, [Date], DAdr, DPc, TypesNo, Paid FROM SO WHERE CDate([Date]) >= ? "
                                 "AND CDate([Date]) <= ? AND CuRef >= ? AND CuRef <= ?");
    // Unpaid orders only, unless paid ones are asked for. The reference bounds compare as text and
    // include both ends, so "A" to "C" takes "B12" but not "C1".
    if (!c.includePaid)
        sql += QStringLiteral(" AND NOT [Paid]");
    sql += QStringLiteral(" ORDER BY CDate([Date]), SoNo");
    auto rs = place.db.OpenRecordset(sql, {DateValue(c.from), DateValue(c.to), c.cuFrom, c.cuTo});
    // With no orders the misc file is never opened or cleared, so the station's earlier rows stay
    // and 0 is returned.
    if (rs->Eof())
        return 0;
    auto misc = OpenMiscTable(place.miscFile, QStringLiteral("rptWeekCustBal"));
    const QString& stn = place.station;
    db::Transaction tx(*misc);
    misc->Execute(QStringLiteral("DELETE FROM rptWeekCustBal WHERE Stn = ?"), {stn});
    long n = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        // The same number becomes the ticket text and is the key for the order's totals.
        const int32_t soNo = int32_t((*rs)[QStringLiteral("SoNo")].toLong());
        // CustDetails is address and postcode run together with no separator; Paid is "Yes" or
        // empty, never "No".
        misc->Execute(QStringLiteral("INSERT INTO rptWeekCustBal (Stn, SortNo, CustRef, TicketNo, [Date], CustDetails, "
                                     "Skip, Paid, Balance) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {stn, int64_t(++n), (*rs)[QStringLiteral("CuRef")].Value(), QString::number(soNo),
                       (*rs)[QStringLiteral("Date")].Value(),
                       (*rs)[QStringLiteral("DAdr")].toString() + (*rs)[QStringLiteral("DPc")].toString(),
                       refdata::GetTypeDesc(place.db, int32_t((*rs)[QStringLiteral("TypesNo")].toLong())),
                       (*rs)[QStringLiteral("Paid")].toBool() ? QStringLiteral("Yes") : QString(),
                       refdata::GetOrderTotals(place.db, soNo, true)});
    }
    tx.Commit();
    return n;
}

// ---- VAT report ----

int PaymentTypeFilter(db::Database& d, const QString& text)
{
    // Matches case-insensitively, unlike PaymentTypeCriteria. Any negative look-up result is
    // clamped to 0, so an unknown name selects the same orders as Unassigned and can never equal
    // kAllPaymentTypes.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("ALL"))
        return kAllPaymentTypes;
    if (upper == QLatin1String("UNASSIGNED"))
        return 0;
    return std::max(0, int(refdata::GetPmtTypeNo(d, text)));
}

QString PaymentTypeCriteria(const QString& text)
{
    // Exact case only: "all" falls through to the last branch and reads as a payment type name.
    if (text == QLatin1String("ALL"))
        return QStringLiteral("Showing ALL Payment Methods including Unassigned Tickets");
    if (text == QLatin1String("Unassigned"))
        return QStringLiteral("Showing tickets with no Payment Method assigned");
    return QStringLiteral("Showing tickets assigend to ") + text;
}

namespace {

// The payment type's name; an order whose payment type no longer exists says so, rather than
// passing for one without a payment type.
QString PaymentMethod(db::Database& d, int32_t pmtTypesNo)
{
    const QString desc = refdata::GetPmtTypeDesc(d, pmtTypesNo);
    // Only a positive number without a name is flagged, so 7 with no payment type gives "Unknown
    // payment type 7". A number of 0 or less gives the empty text.
    if (desc.isEmpty() && pmtTypesNo > 0)
        return QStringLiteral("Unknown payment type %1").arg(pmtTypesNo);
    return desc;
}

} // namespace

long BuildVatReport(const ReportPlace& place, const QDate& from, const QDate& to, int pmtTypesNo)
{
    QString sql = QStringLiteral("SELECT SoNo, [Date], BAdr, PmtTypesNo, Paid FROM [So] WHERE CDate([Date]) >= ? AND "
                                 "CDate([Date]) <= ?");
    std::vector<Variant> params{DateValue(from), DateValue(to)};
    // kAllPaymentTypes adds no condition. The value 0 matches PmtTypesNo = 0 exactly, and in SQL
    // that equality never matches a Null column.
    if (pmtTypesNo != kAllPaymentTypes) {
        sql += QStringLiteral(" AND PmtTypesNo = ?");
        params.push_back(pmtTypesNo);
    }
    auto rs = place.db.OpenRecordset(sql + QStringLiteral(" ORDER BY SoNo"), params);
    if (rs->Eof())
        return 0;
    auto misc = OpenMiscTable(place.miscFile, QStringLiteral("rptVATReport"));
    const QString& stn = place.station;
    db::Transaction tx(*misc);
    misc->Execute(QStringLiteral("DELETE FROM rptVATReport WHERE Stn = ?"), {stn});
    long n = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const int64_t soNo = (*rs)[QStringLiteral("SoNo")].toLong();
        // One totals query per order. Without a row both values are 0; otherwise Total is their
        // sum, so net 100.00 and VAT 20.00 store 120.00.
        const auto sums = place.db.Row(QStringLiteral("SELECT Sum(Net) AS N, Sum(VATAmt) AS V FROM [SOItems] WHERE [SoNo] = ?"),
                                       {soNo});
        const double net = sums ? (*sums)[QStringLiteral("N")].toDouble() : 0.0;
        const double vat = sums ? (*sums)[QStringLiteral("V")].toDouble() : 0.0;
        // A date text that ReadDate cannot read is stored as Null, and the order still gets its
        // row.
        const auto orderDate = ReadDate((*rs)[QStringLiteral("Date")].toString());
        misc->Execute(QStringLiteral("INSERT INTO rptVATReport (Stn, SortNo, OrderDate, Ticket, Address, Net, VAT, Total, "
                                     "Method, Paid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {stn, int64_t(++n), orderDate ? DateValue(*orderDate) : Variant::null(), soNo,
                       (*rs)[QStringLiteral("BAdr")].Value(), net, vat, net + vat,
                       PaymentMethod(place.db, int32_t((*rs)[QStringLiteral("PmtTypesNo")].toLong())),
                       (*rs)[QStringLiteral("Paid")].toBool() ? QStringLiteral("Y") : QStringLiteral("N")});
    }
    tx.Commit();
    return n;
}

} // namespace reports
