/*
 * Fills each station's diary table in the misc database from the company database's live orders,
 * for the skip diary and for the hired-out list. Build reads the skip types and the orders.
 * DiaryRows turns them into stock rows followed by one row for each skip type and day offset from
 * today, each cell holding a count and a ";"-joined list of entries. WriteRows stores them in a
 * table copied from the DiaryTmp template. Entries escape "\", ";" and ":" through DiaryValue, so
 * that SplitDiaryEntries can cut a cell back into entries and read each ticket before its first
 * ":".
 */
#include "despatch/diary.h"

#include "core/globals.h"
#include "core/notice.h"
#include "db/db.h"
#include "db/transaction.h"
#include "despatch/joblist.h"
#include "schema/schema.h"
#include "schema/stationtables.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <QHash>
#include <algorithm>
#include <optional>

using namespace core;
using vb::Variant;

namespace despatch {

namespace {

// The status codes the selection and the entries turn on: only Ordered gives a delivery entry, and
// only statuses up to Delivered give a collection entry.
constexpr int kStatusOrdered = 5;
constexpr int kStatusDelivered = 15;
constexpr int kStatusCollected = 25;

// Indices into a row's counts and details: delivery with or without a lorry, collection with or
// without a lorry, and on-road collection with or without a lorry. Stock rows reuse the first
// three for in yard, on road and off road.
enum Column { DelCol, DelNL, ColCol, ColNL, ColOR, ColORNL };

using Order = DiaryOrder;

// Null or empty field values become empty text.
QString Text(const Variant& v) { return v.isNullOrEmpty() ? QString() : v.toString(); }

// A whole-day serial, so subtracting two days gives a count of days.
int SerialDay(const QDate& d) { return int(vb::DateToSerial(d)); }

QString DayText(int serialDay, const char* mask) { return vb::FormatDate(double(serialDay), QString::fromLatin1(mask)); }

// The pieces every entry ends with: postcode, map reference, distance, lorry, small, paid, name.
QString EntryTail(const Order& o, int32_t lorry, const QString& reg, const QString& distUnit)
{
    // CR becomes a space and LF is dropped, so a map reference typed on several lines stays on
    // one. A lorry number of 1 or less prints "No Lorry". The closing ";" ends the entry for
    // SplitDiaryEntries.
    QString mapRef = o.mapRef;
    mapRef.replace(QLatin1Char('\r'), QLatin1Char(' ')).remove(QLatin1Char('\n'));
    return DiaryValue(o.postcode) + QStringLiteral(", ") + DiaryValue(mapRef) + QStringLiteral(" (") +
           DiaryDistance(o.dist, distUnit) + QStringLiteral("), ") + (lorry > 1 ? DiaryValue(reg) : QStringLiteral("No Lorry")) +
           QStringLiteral(", ") + (o.smallLorry ? QStringLiteral(" (Small)") : QString()) +
           (o.paid ? QStringLiteral(" Paid") : QStringLiteral(" NOT Paid")) + QStringLiteral(", ") + DiaryValue(o.name) +
           QLatin1Char(';');
}

QString DeliveryEntry(const Order& o, int deliveryDay, const QString& distUnit)
{
    // The ticket and ":" come first, because SplitDiaryEntries takes the text before the first
    // unescaped ":" as the ticket; the ticket is all digits, so it needs no escaping.
    return QString::number(o.soNo) + QStringLiteral(": ") + DayText(deliveryDay, "Ddd dd/mm/yy") + QStringLiteral(", Del , ") +
           DiaryValue(o.skip) + QStringLiteral(", ") + (o.onRoad ? QStringLiteral(" [On Rd]") : QString()) +
           QStringLiteral(", ") + EntryTail(o, o.dLorry, o.delReg, distUnit);
}

QString CollectionEntry(const Order& o, int collectionDay, int todayDay, const QString& distUnit)
{
    // Days hired out need the delivery date; without one the piece is left out.
    const std::optional<int> delivered = DayOf(o.dDate);
    // Days out are counted up to today. For example, delivered on serial day 45000 with today at
    // 45010 gives "10 Days, ".
    const QString days = delivered ? QString::number(todayDay - *delivered) + QStringLiteral(" Days, ") : QStringLiteral(", ");
    return QString::number(o.soNo) + QStringLiteral(": ") + DayText(collectionDay, "Ddd dd/mm/yy") + QStringLiteral(" Col , ") +
           DiaryValue(o.skip) + QStringLiteral(", ") + (o.onRoad ? QStringLiteral(" [On Rd] ") : QString()) + days +
           EntryTail(o, o.cLorry, o.colReg, distUnit);
}

QString HiredOutEntry(const Order& o, int deliveryDay, const QString& distUnit)
{
    // A blank collection date gives no piece. A readable one gives " [Col Ddd dd/mm]". An
    // unreadable one puts the escaped text as typed inside the brackets.
    QString collection;
    if (!o.cDate.trimmed().isEmpty()) {
        const std::optional<int> c = DayOf(o.cDate);
        collection = QStringLiteral(" [Col ") + (c ? DayText(*c, "Ddd dd/mm") : DiaryValue(o.cDate.trimmed())) +
                     QLatin1Char(']');
    }
    return QString::number(o.soNo) + QStringLiteral(": ") + DayText(deliveryDay, "Ddd dd/mm/yy") + QStringLiteral(", Del ") +
           collection + QStringLiteral(", ") + DiaryValue(o.skip) + QStringLiteral(", ") +
           (o.onRoad ? QStringLiteral(" [On Rd]") : QString()) + QStringLiteral(", ") + EntryTail(o, o.dLorry, o.delReg, distUnit);
}

// The rows of one run: the stock rows, then the day rows as entries find or add them.
class WorkTable {
public:
    // Holds one type's stock counts, with the day left as a default DiaryRow has it; Add never
    // finds these rows.
    void AddStock(const DiaryType& t)
    {
        DiaryRow r;
        r.skipType = t.skipType;
        r.counts[DelCol] = t.inYard;
        r.counts[DelNL] = t.onRoad;
        r.counts[ColCol] = t.offRoad;
        m_rows.push_back(std::move(r));
    }
    // Day rows only: the stock rows are never looked up. Type names match without regard to case,
    // as the page orders them, so one day never gets two cells in a row.
    void Add(const QString& skipType, int32_t day, Column column, const QString& entry)
    {
        // The key is the case-folded type, a NUL, then the day. The NUL keeps "Skip1" on day 2
        // apart from "Skip" on day 12.
        const QString key = skipType.toCaseFolded() + QChar(0) + QString::number(day);
        auto it = m_dayRows.constFind(key);
        // An index is kept rather than a pointer, since push_back may move the rows.
        size_t at;
        if (it == m_dayRows.constEnd()) {
            at = m_rows.size();
            m_dayRows.insert(key, at);
            DiaryRow r;
            r.skipType = skipType;
            r.day = day;
            m_rows.push_back(std::move(r));
        } else {
            at = *it;
        }
        DiaryRow& r = m_rows[at];
        ++r.counts[column];
        r.details[column] += entry;
    }
    // Moves the rows out; after this m_dayRows points at indices the table no longer holds, so a
    // WorkTable is used for one run only.
    std::vector<DiaryRow> Take() { return std::move(m_rows); }

private:
    std::vector<DiaryRow> m_rows;
    QHash<QString, size_t> m_dayRows;
};

void WriteRows(db::Database& misc, const QString& table, const std::vector<DiaryRow>& rows)
{
    // One statement serves every row: skip type, day, then a count and a detail column for each
    // diary column, in kDiaryCountColumns and kDiaryDetailColumns order. The parameters below are
    // pushed in that same order.
    QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (SkipType, [Day]");
    for (int c = 0; c < kDiaryColumns; ++c)
        sql += QStringLiteral(", ") + QLatin1String(kDiaryCountColumns[c]) + QStringLiteral(", ") +
               QLatin1String(kDiaryDetailColumns[c]);
    sql += QStringLiteral(") VALUES (?, ?") + QStringLiteral(", ?, ?").repeated(kDiaryColumns) + QLatin1Char(')');
    std::vector<Variant> params;
    for (const DiaryRow& r : rows) {
        // The parameter vector is cleared and reused for each row.
        params.clear();
        params.emplace_back(r.skipType);
        params.emplace_back(int64_t(r.day));
        for (int c = 0; c < kDiaryColumns; ++c) {
            params.emplace_back(r.counts[c]);
            params.emplace_back(r.details[c]);
        }
        misc.Execute(sql, params);
    }
}

// The live orders (not back in the yard) whose skip type and lorries exist.
const QString kLiveOrders = QStringLiteral(" FROM So, Types, Lorries, Lorries2 WHERE Active > -1 AND So.TypesNo = Types.TypesNo "
                                           "AND So.DLorry = Lorries.LorriesNo AND So.CLorry = Lorries2.LorriesNo");

// Returns whether any order was found. It throws core::Refused when no skip types are defined, but
// only after the station's table has been rebuilt empty, so an old diary is not left in place.
bool Build(const ReportPlace& place, DiaryKind kind, const QDate& todayIn)
{
    db::Database& d = place.db;
    const QDate today = todayIn.isValid() ? todayIn : QDate::currentDate();
    const QString table = DiaryTableName(place.station);
    // " IN " and the company file's name let the misc database read DiaryTmp from the company
    // database.
    const QString cvIn = QStringLiteral(" IN ") + db::SqlText(d.Name());

    EnsureDiaryTemplate(d);
    auto misc = db::Database::Open(place.miscFile);
    // The template's file is attached before the transaction begins, which SQLite requires.
    misc->Value(QStringLiteral("SELECT COUNT(*) FROM DiaryTmp") + cvIn + QStringLiteral(" WHERE False"));

    std::vector<DiaryType> types;
    {
        // The diary takes the types in stored order. The hired-out list sorts them by the number
        // that starts each description, so "8 Yard" comes before "12 Yard".
        auto rs = d.OpenRecordset(kind == DiaryKind::Diary ? QStringLiteral("SELECT * FROM Types")
                                                           : QStringLiteral("SELECT * FROM Types ORDER BY Val([Desc])"));
        for (; !rs->Eof(); rs->MoveNext())
            types.push_back({Text((*rs)[QStringLiteral("Desc")].Value()), (*rs)[QStringLiteral("InYard")].toLong(),
                             (*rs)[QStringLiteral("OnRoad")].toLong(), (*rs)[QStringLiteral("OffRoad")].toLong()});
    }

    std::vector<DiaryOrder> orders;
    bool anyOrder = false;
    // With no types, no orders are read, but an empty table is still written below.
    if (!types.empty()) {
        ui::DoEvents();
        // The single parameter is Delivered: the diary reads statuses up to it, and the hired-out
        // list reads statuses equal to it.
        auto rs = d.OpenRecordset(LiveOrdersSql(kind), {Variant(int64_t(kStatusDelivered))});
        db::Fields& f = rs->Fields();
        // RecordCount is clamped at 0 and used only to size the reservation.
        orders.reserve(size_t(std::max<long>(0, rs->RecordCount())));
        for (; !rs->Eof(); rs->MoveNext()) {
            Order o;
            // These field positions follow LiveOrdersSql's select list; changing either means
            // changing the other.
            o.soNo = int32_t(f[0].toLong());
            o.name = Text(f[1].Value());
            o.postcode = Text(f[2].Value());
            o.mapRef = Text(f[3].Value());
            o.dist = f[4].toDouble();
            o.dLorry = int32_t(f[5].toLong());
            o.smallLorry = f[6].toBool();
            o.cLorry = int32_t(f[7].toLong());
            o.paid = f[8].toBool();
            o.status = int(f[9].toLong());
            o.skip = Text(f[10].Value());
            o.dDate = Text(f[11].Value());
            o.cDate = Text(f[12].Value());
            o.onRoad = f[13].toBool();
            o.delReg = Text(f[14].Value());
            o.colReg = Text(f[15].Value());
            orders.push_back(std::move(o));
        }
        anyOrder = !orders.empty();
        // For the diary, a live order past Delivered that is not Collected still counts as an
        // order, though it gives no entry.
        if (!anyOrder && kind == DiaryKind::Diary)
            anyOrder = !d.Value(QStringLiteral("SELECT TOP 1 SoNo") + kLiveOrders + QStringLiteral(" AND Status <> ?"),
                                {Variant(int64_t(kStatusCollected))})
                            .isNullOrEmpty();
    }
    const std::vector<DiaryRow> rows = DiaryRows(kind, types, orders, today, place.distUnit);

    // The station's table is made afresh and filled at once: nobody sees it half built.
    {
        db::Transaction tx(*misc);
        if (misc->TableDefs().Find(table))
            misc->Execute(QStringLiteral("DROP TABLE ") + table);
        // SELECT INTO with RecNo = -1 builds the station's table from DiaryTmp's columns;
        // WriteRows then fills it.
        misc->Execute(QStringLiteral("SELECT * INTO ") + table + QStringLiteral(" FROM DiaryTmp") + cvIn +
                      QStringLiteral(" WHERE RecNo = -1"));
        WriteRows(*misc, table, rows);
        tx.Commit();
    }
    // Closed before the refusal below can throw.
    misc->Close();
    ui::DoEvents();

    if (types.empty())
        throw core::Refused({QStringLiteral("No Skip Details Defined !\r\n\r\nSelect Skip Types from Settings Menu."),
                             ui::vbExclamation + ui::vbOKOnly, QStringLiteral("Skips Hired Out")});
    return anyOrder;
}

} // namespace

QString DiaryTableName(const QString& station) { return schema::StationTableName(schema::kDiaryPrefix, station); }

void EnsureDiaryTemplate(db::Database& company)
{
    const QString name = QStringLiteral("DiaryTmp");
    if (company.TableDefs().Find(name))
        return;
    db::Transaction tx(company);
    if (company.TableDefs().Find(name))
        return; // another station made it meanwhile
    // Only DiaryTmp's CREATE TABLE is taken from the sales schema. The space after the name stops
    // a longer name that begins with DiaryTmp from matching.
    for (const QString& statement : schema::ReadStatements(QStringLiteral(":/schema/sales.sql")))
        if (statement.startsWith(QStringLiteral("CREATE TABLE ") + name + QLatin1Char(' ')))
            company.Execute(statement);
    tx.Commit();
}

QString LiveOrdersSql(DiaryKind kind)
{
    // Only orders up to Delivered can give an entry, so only those are read; any other order
    // still makes the diary's result true. Sorted once found: ordered by the bare ticket, SQLite
    // would walk every order of the firm's history in ticket order rather than find the few live
    // ones through the status index.
    return QStringLiteral("SELECT SoNo, BName, DPc, DA2Z, DDist, DLorry, SmLorry, CLorry, Paid, Status, [Desc], DDate, [CDate], "
                          "So.OnRoad, Lorries.Reg AS DelReg, Lorries2.Reg AS ColReg") +
           kLiveOrders + (kind == DiaryKind::Diary ? QStringLiteral(" AND Status <= ?") : QStringLiteral(" AND Status = ?")) +
           QStringLiteral(" ORDER BY SoNo + 0");
}

bool BuildDiaryData(const ReportPlace& place, const QDate& today) { return Build(place, DiaryKind::Diary, today); }

bool BuildHiredOutData(const ReportPlace& place, const QDate& today)
{
    return Build(place, DiaryKind::HiredOut, today);
}

std::vector<DiaryRow> DiaryRows(DiaryKind kind, const std::vector<DiaryType>& types, const std::vector<DiaryOrder>& orders,
                                const QDate& todayDate, const QString& distUnit)
{
    // Today as a serial day. Each row's day is an offset from it: 0 is today and negative days are
    // past.
    const int today = SerialDay(todayDate);
    WorkTable rows;
    for (const DiaryType& t : types)
        rows.AddStock(t);
    for (const Order& o : orders) {
        // A date that cannot be read gives no entry; the other orders still count.
        const std::optional<int> delivered = DayOf(o.dDate);
        // The hired-out list enters every order it is given that has a readable delivery date,
        // however long ago, in its delivery column by lorry.
        if (kind == DiaryKind::HiredOut) {
            if (delivered)
                rows.Add(o.skip, *delivered - today, o.dLorry > 1 ? DelCol : DelNL, HiredOutEntry(o, *delivered, distUnit));
            continue;
        }
        // Offsets from today between kDiaryFirstDay and kDiaryLastDay, both ends included.
        auto inWindow = [&](int day) { return day - today >= kDiaryFirstDay && day - today <= kDiaryLastDay; };
        // An Ordered order can give two entries. With today at 45000, delivery at 45002 and
        // collection at 45009, it adds to rows for days 2 and 9 when both fall in the window.
        if (o.status == kStatusOrdered && delivered && inWindow(*delivered))
            rows.Add(o.skip, *delivered - today, o.dLorry > 1 ? DelCol : DelNL, DeliveryEntry(o, *delivered, distUnit));
        const std::optional<int> collected = DayOf(o.cDate);
        if (o.status <= kStatusDelivered && collected && inWindow(*collected)) {
            // The collection column depends on where the skip is and whether a lorry collects it:
            // on road with a lorry is ColOR, on road without one is ColORNL, otherwise ColCol or
            // ColNL. A lorry number above 1 counts as assigned.
            const Column c = o.onRoad ? (o.cLorry > 1 ? ColOR : ColORNL) : (o.cLorry > 1 ? ColCol : ColNL);
            rows.Add(o.skip, *collected - today, c, CollectionEntry(o, *collected, today, distUnit));
        }
    }
    return rows.Take();
}

QString DiaryValue(const QString& value)
{
    // Each "\", ";" or ":" gets a backslash in front, so "A;B" becomes "A\;B".
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(':'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

std::vector<DiaryEntry> SplitDiaryEntries(const QString& details)
{
    std::vector<DiaryEntry> entries;
    DiaryEntry e;
    bool haveTicket = false;
    // Reads the text once. A backslash takes the next character literally, an unescaped ";" ends
    // an entry, and the first unescaped ":" fixes the ticket as the trimmed text before it.
    // Example: "12: Mon\: x;" gives ticket "12" and text "12: Mon: x".
    for (qsizetype i = 0; i < details.size(); ++i) {
        const QChar c = details.at(i);
        // A backslash as the very last character has nothing to escape, so it is kept as text.
        if (c == QLatin1Char('\\') && i + 1 < details.size()) {
            e.text += details.at(++i);
        } else if (c == QLatin1Char(';')) {
            // An entry without a ":" takes its whole trimmed text as the ticket; two ";" in a row
            // give an entry whose text and ticket are empty.
            if (!haveTicket)
                e.ticket = e.text.trimmed();
            entries.push_back(std::move(e));
            e = DiaryEntry();
            haveTicket = false;
        } else {
            if (c == QLatin1Char(':') && !haveTicket) {
                e.ticket = e.text.trimmed();
                haveTicket = true;
            }
            e.text += c;
        }
    }
    // Text after the last ";" still forms an entry, but an empty trailing piece does not.
    if (!e.text.isEmpty()) {
        if (!haveTicket)
            e.ticket = e.text.trimmed();
        entries.push_back(std::move(e));
    }
    return entries;
}

QString DiaryDistance(double km, const QString& distUnit)
{
    // "M" gives miles at 0.6213712 per km, to one decimal, so 10 km shows "6.2 Miles". Any other
    // unit, empty included, shows kilometres.
    if (distUnit == QLatin1String("M"))
        return vb::Format(km * 0.6213712, QStringLiteral("#0.0")) + QStringLiteral(" Miles");
    return vb::Format(km, QStringLiteral("#0.0")) + QStringLiteral(" Km");
}

} // namespace despatch
