#include "despatch/joblist.h"

#include "core/dbhelpers.h"
#include "core/globals.h"
#include "core/storedstamp.h"
#include "db/db.h"
#include "schema/stationtables.h"
#include "ui/ui.h"
#include "vb/vb.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace core;

namespace despatch {

namespace {

// A stored date as the days of the serial date (whole days since 30/12/1899).
int SerialDay(double serial) { return int(std::floor(serial)); }

struct Entry {
    int32_t soNo;
    char kind;
    int status;
    int colReq;
    QString text; // the job's date text as stored: DDate, or CDate on a collection
    std::optional<int> day; // that text as a day; nothing when empty or unreadable
    bool unreadable;
    int32_t seq = 0;
};

// "dd/MM/yyyy" read without the general parser: nearly every stored date has that form.
std::optional<int> PlainDay(const QString& t)
{
    if (t.size() != 10 || t[2] != QLatin1Char('/') || t[5] != QLatin1Char('/'))
        return std::nullopt;
    int n[8];
    for (int i = 0, k = 0; i < 10; ++i) {
        if (i == 2 || i == 5)
            continue;
        const ushort c = t[i].unicode();
        if (c < '0' || c > '9')
            return std::nullopt;
        n[k++] = c - '0';
    }
    const QDate d(n[4] * 1000 + n[5] * 100 + n[6] * 10 + n[7], n[2] * 10 + n[3], n[0] * 10 + n[1]);
    if (!d.isValid())
        return std::nullopt;
    return SerialDay(vb::DateToSerial(d));
}

// The columns of So a job row holds as they are stored: all but the job's kind, number and date.
QStringList CopiedOrderColumns(db::Database& d)
{
    QStringList rest;
    auto cols = d.OpenRecordset(QStringLiteral("SELECT * FROM So WHERE SoNo = 0"));
    for (int i = 0; i < cols->Fields().Count(); ++i) {
        const QString name = cols->Fields()[i].Name();
        if (name.compare(QLatin1String("Active"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("BPcFind"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("DDate"), Qt::CaseInsensitive) != 0)
            rest << db::SqlName(name);
    }
    return rest;
}

} // namespace

QString JobTableName(const QString& station) { return schema::StationTableName(schema::kJobListPrefix, station); }

std::optional<int> DayOf(const QString& text, bool* unreadable)
{
    if (unreadable)
        *unreadable = false;
    if (const auto d = PlainDay(text))
        return d;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    if (const auto serial = vb::ParseDate(text))
        return SerialDay(*serial);
    if (unreadable)
        *unreadable = true;
    return std::nullopt;
}

bool JobDateUnreadable(const QString& text)
{
    bool unreadable = false;
    DayOf(text, &unreadable);
    return unreadable;
}

std::vector<Job> ScheduleJobs(const std::vector<OrderDates>& orders, const QDate& todayDate)
{
    const int today = SerialDay(vb::DateToSerial(todayDate));
    std::vector<Entry> entries;
    for (const OrderDates& o : orders) {
        // Delivery: every order not yet delivered, and any whose delivery date (the order date
        // when it has none) is today or later. An unreadable date lists the job to be seen to.
        bool badDelivery = false;
        const QString deliveryText = o.dDate.trimmed().isEmpty() ? o.date : o.dDate;
        const auto deliveryDay = DayOf(deliveryText, &badDelivery);
        if (o.status < 15 || badDelivery || (deliveryDay && *deliveryDay >= today)) {
            bool bad = false;
            const auto day = DayOf(o.dDate, &bad);
            entries.push_back({o.soNo, 'D', o.status, o.colReq, o.dDate, day, bad});
        }
        // Collection: delivered orders collected today or later; no collection date, no job.
        bool badCollection = false;
        const auto collectionDay = DayOf(o.cDate, &badCollection);
        if (o.status >= 15 && (badCollection || (collectionDay && *collectionDay >= today)))
            entries.push_back({o.soNo, 'C', o.status, o.colReq, o.cDate, collectionDay, badCollection});
    }

    int32_t counter = 1;
    // One numbering pass: the unnumbered entries the filter takes, in the order given.
    auto pass = [&](const std::function<bool(const Entry&)>& take,
                    const std::function<bool(const Entry*, const Entry*)>& before) {
        std::vector<Entry*> picked;
        for (Entry& e : entries)
            if (e.seq == 0 && take(e))
                picked.push_back(&e);
        std::stable_sort(picked.begin(), picked.end(), before);
        for (Entry* e : picked)
            e->seq = counter++;
    };
    // Dated before undated or unreadable, then by day.
    auto byDay = [](const Entry* a, const Entry* b) -> int {
        if (a->day.has_value() != b->day.has_value())
            return a->day.has_value() ? -1 : 1;
        if (a->day && *a->day != *b->day)
            return *a->day < *b->day ? -1 : 1;
        return 0;
    };
    auto thenTicket = [](int c, const Entry* a, const Entry* b) { return c != 0 ? c < 0 : a->soNo < b->soNo; };

    // a: open deliveries due today or earlier, by date.
    pass([&](const Entry& e) { return e.kind == 'D' && e.status <= 10 && e.day && *e.day <= today; },
         [&](const Entry* a, const Entry* b) { return thenTicket(byDay(a, b), a, b); });
    // b: the other open deliveries, by ticket.
    pass([](const Entry& e) { return e.kind == 'D' && e.status <= 10; },
         [](const Entry* a, const Entry* b) { return a->soNo < b->soNo; });
    // c: collections asked for more than once, most requests first.
    pass([](const Entry& e) { return e.kind == 'C' && e.status <= 20 && e.colReq > 1; },
         [&](const Entry* a, const Entry* b) {
             if (a->colReq != b->colReq)
                 return a->colReq > b->colReq;
             return thenTicket(byDay(a, b), a, b);
         });
    // d: collections due today or earlier, at most one request.
    pass([&](const Entry& e) { return e.kind == 'C' && e.status <= 20 && e.colReq < 2 && e.day && *e.day <= today; },
         [&](const Entry* a, const Entry* b) {
             if (a->colReq != b->colReq)
                 return a->colReq < b->colReq;
             return thenTicket(byDay(a, b), a, b);
         });
    const int32_t separator = counter + 1;
    counter += 2;
    // e: the remaining dated jobs, by date.
    pass([](const Entry& e) { return e.day.has_value(); },
         [&](const Entry* a, const Entry* b) { return thenTicket(byDay(a, b), a, b); });
    // f: jobs without a date (or with one that cannot be read), by the date text.
    pass([](const Entry&) { return true; }, [](const Entry* a, const Entry* b) {
        const int c = a->text.compare(b->text, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a->soNo < b->soNo; });

    std::vector<Job> jobs;
    jobs.reserve(entries.size() + 1);
    for (const Entry& e : entries)
        jobs.push_back({e.soNo, e.kind, e.seq});
    jobs.push_back({0, 'S', separator});
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.seq < b.seq; });
    return jobs;
}

namespace {

const QString kOrderDatesSql = QStringLiteral("SELECT SoNo, [Date], DDate, [CDate], Status, ColReq FROM So");

} // namespace

QString OpenWorkSql()
{
    return kOrderDatesSql + QStringLiteral(" WHERE Status < 15 OR CDate(DDate) >= ? OR CDate([Date]) >= ? OR CDate([CDate]) >= ?");
}

void BuildDespatchList(db::Database& d, const QString& station, const QDate& todayIn)
{
    const QDate today = todayIn.isValid() ? todayIn : QDate::currentDate();
    ui::WaitCursor wait;
    const QString table = JobTableName(station);

    db::Transaction tx(d);
    std::vector<OrderDates> orders;
    auto read = [&](const QString& sql, const std::vector<vb::Variant>& params) {
        orders.clear();
        d.ReadRows(sql, params,
                   [&](const db::RowView& r) {
                       orders.push_back({int32_t(r.Long(0)), r.Text(1), r.Text(2), r.Text(3), int(r.Long(4)), int(r.Long(5))});
                   });
    };
    // The orders that can hold a job: not yet delivered, or with a date today or later (the
    // delivery date may be the order date). Each condition searches its own index, so the list
    // reads the open work, not the years behind it. A stored date that is no date makes such a
    // condition fail; every order is read then, and the schedule sees to the unreadable ones.
    const vb::Variant day = vb::Variant::fromDate(vb::DateToSerial(today));
    try {
        read(OpenWorkSql(), {day, day, day});
    } catch (const db::DbError&) {
        read(kOrderDatesSql, {});
    }
    const std::vector<Job> jobs = ScheduleJobs(orders, today);

    if (RecordsetOpens(d, table))
        d.Execute(QStringLiteral("DROP TABLE ") + table);
    // Every column of So, with its type, and no rows.
    d.Execute(QStringLiteral("SELECT * INTO ") + table + QStringLiteral(" FROM So WHERE SoNo = 0"));

    const QStringList rest = CopiedOrderColumns(d);
    // Each job's ticket, kind and number go into a table of the session, and every job's order is
    // copied in with them by one statement: the order's columns as stored, checked once already.
    std::vector<std::vector<vb::Variant>> listed;
    int32_t separator = 0;
    for (const Job& j : jobs) {
        if (j.kind == 'S')
            separator = j.seq;
        else
            listed.push_back({vb::Variant(j.soNo), vb::Variant(QString(QLatin1Char(j.kind))), vb::Variant(j.seq)});
    }
    if (!listed.empty()) {
        const auto session = d.CreateSessionTable(QStringLiteral("JobsListed"), {{QStringLiteral("SoNo"), db::dbLong},
                                                                                {QStringLiteral("Kind"), db::dbText},
                                                                                {QStringLiteral("Seq"), db::dbLong}});
        session->Append(listed);
        QStringList fromSo;
        for (const QString& name : rest)
            fromSo << QStringLiteral("So.") + name;
        d.CopyRows(QStringLiteral("INSERT INTO %1 (Active, BPcFind, DDate, %2) SELECT j.Seq, j.Kind, IIf(j.Kind = 'D', So.DDate, "
                                  "So.[CDate]), %3 FROM JobsListed AS j INNER JOIN So ON So.SoNo = j.SoNo")
                       .arg(table, rest.join(QStringLiteral(", ")), fromSo.join(QStringLiteral(", "))));
    }
    d.Execute(QStringLiteral("INSERT INTO %1 (Active, Ty) VALUES (?, 'S')").arg(table), {vb::Variant(separator)});
    tx.Commit();
}

ListedOrders::ListedOrders(db::Database& d, const QString& station) : m_d(d), m_table(JobTableName(station))
{
    m_listed = RecordsetOpens(d, m_table);
    if (m_listed)
        m_columns = CopiedOrderColumns(d).join(QStringLiteral(", "));
}

bool ListedOrders::ChangedSinceListed(int32_t soNo)
{
    if (!m_listed)
        return false;
    const std::vector<vb::Variant> ticket{vb::Variant(soNo)};
    // An order listed twice (delivery and collection) has the same copy in both rows.
    const QString listed = StoredStamp(m_d, {QStringLiteral("SELECT TOP 1 %1 FROM %2 WHERE SoNo = ?").arg(m_columns, m_table)}, ticket);
    if (listed.isEmpty())
        return false;
    return StoredStamp(m_d, {QStringLiteral("SELECT %1 FROM So WHERE SoNo = ?").arg(m_columns)}, ticket) != listed;
}

void ListedOrders::Relist(int32_t soNo)
{
    if (!m_listed)
        return;
    // Each of the order's jobs keeps its number, kind and date; the rest is copied again as the
    // build copies it.
    std::vector<std::vector<vb::Variant>> jobs;
    m_d.ReadRows(QStringLiteral("SELECT Active, BPcFind, DDate FROM %1 WHERE SoNo = ?").arg(m_table), {vb::Variant(soNo)},
                 [&](const db::RowView& r) { jobs.push_back({r.Value(0), r.Value(1), r.Value(2)}); });
    if (jobs.empty())
        return;
    m_d.Execute(QStringLiteral("DELETE FROM %1 WHERE SoNo = ?").arg(m_table), {vb::Variant(soNo)});
    for (std::vector<vb::Variant>& job : jobs) {
        job.emplace_back(soNo);
        m_d.CopyRows(QStringLiteral("INSERT INTO %1 (Active, BPcFind, DDate, %2) SELECT ?, ?, ?, %2 FROM So WHERE SoNo = ?")
                         .arg(m_table, m_columns),
                     job);
    }
}

} // namespace despatch
