// The Day Book's work table and page through SQLite's C API, for the benchmarks that hold the
// routines' against them (corvane_bench_reports, corvane_bench_growth).
#pragma once

#include "bench/benchkit.h"

#include "reports/common.h"
#include "reports/daybook.h"
#include "reports/htmlpage.h"
#include "vb/vb.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

namespace benchkit {

// The Day Book's orders as the raw reader hands them on, a batch of up to 1,024 at a time, with
// their names and addresses (UTF-8, one order's after another) and the details made from them.
struct RawDayBookBatch {
    struct Order {
        int soNo, typesNo, lorry[2];
        double value;
    };
    std::vector<Order> orders;
    std::string bytes;
    std::vector<std::array<int, 11>> ends; // per order: where its parts start, then each part's end
    std::vector<QByteArray> details;
    std::future<void> made; // the details, made on a thread of their own
};

// The batches in the order read; the reader says when it has its first row (its snapshot taken)
// and when it has read them all.
class RawDayBookFeed {
public:
    void Add(std::unique_ptr<RawDayBookBatch> b, const reports::DayBookChoice& c)
    {
        RawDayBookBatch* batch = b.get();
        batch->made = std::async(std::launch::async, [batch, &c] {
            batch->details.resize(batch->orders.size());
            for (size_t i = 0; i < batch->orders.size(); ++i) {
                const auto& e = batch->ends[i];
                QString part[10];
                for (size_t k = 0; k < 10; ++k)
                    part[k] = QString::fromUtf8(batch->bytes.data() + e[k], e[k + 1] - e[k]);
                batch->details[i] = reports::DayBookDetails({part[0], part[1], part[2], part[3], part[4], part[5], part[6], part[7],
                                                             part[8], part[9]},
                                                            c)
                                        .toUtf8();
            }
        });
        const std::lock_guard lock(m_mutex);
        m_batches.push_back(std::move(b));
        m_changed.notify_all();
    }
    void Started()
    {
        const std::lock_guard lock(m_mutex);
        m_started = true;
        m_changed.notify_all();
    }
    void Finish()
    {
        const std::lock_guard lock(m_mutex);
        m_started = m_done = true;
        m_changed.notify_all();
    }
    void WaitStarted()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_started; });
    }
    // The next batch with its details made; nullptr once all are taken.
    std::unique_ptr<RawDayBookBatch> Next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_batches.empty() || m_done; });
        if (m_batches.empty())
            return nullptr;
        std::unique_ptr<RawDayBookBatch> b = std::move(m_batches.front());
        m_batches.pop_front();
        lock.unlock();
        b->made.get();
        return b;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false, m_done = false;
    std::deque<std::unique_ptr<RawDayBookBatch>> m_batches;
};

// The Day Book's work through the C API with the routine's plan: the station's rows of the work
// table deleted; which orders are delivered and which collected in the month read through their
// date indexes; each order of either read once for what its rows are made of (the order's value
// summed from its lines, its names and addresses), on a second connection opened to read only, on
// a thread of its own, started before this connection writes and reading while it holds the
// write lock; each batch of 1,024 orders as read handed on, its details made on a thread of its
// own; for each batch in turn its rows' kind, value, lorry, skip type name and details put into a
// temporary table, the deliveries by ticket and then the collections, and its orders copied into
// the work table with them by one INSERT ... SELECT, with the checks the orders' values met when
// stored left out (as the routine's copy leaves them out); one transaction.
inline long RawDayBook(sqlite3* h, const QString& file, const QDate& from, const QDate& to)
{
    const QString ends = QStringLiteral("%1 AND %2").arg(vb::DateToSerial(from), 0, 'f', 1).arg(vb::DateToSerial(to), 0, 'f', 1);
    auto period = [&](const char* column) { return RawDateRange(column).replace(QLatin1String("? AND ?"), ends); };
    QStringList copied;
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT name FROM pragma_table_info('SO')"));
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = Text(st, 0);
        if (!QStringList{"BPcFind", "Active", "DDate", "SkipPr", "BTelFind", "BMobFind", "DAdr"}.contains(name, Qt::CaseInsensitive))
            copied << QLatin1Char('"') + name + QLatin1Char('"');
    }
    sqlite3_finalize(st);
    QHash<int, QByteArray> regs, types;
    st = Prepare(h, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries"));
    while (sqlite3_step(st) == SQLITE_ROW)
        regs.insert(sqlite3_column_int(st, 0), Text(st, 1).toUtf8());
    sqlite3_finalize(st);
    st = Prepare(h, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
    while (sqlite3_step(st) == SQLITE_ROW)
        types.insert(sqlite3_column_int(st, 0), Text(st, 1).toUtf8());
    sqlite3_finalize(st);

    Exec(h, QStringLiteral("BEGIN IMMEDIATE"));
    const reports::DayBookChoice c{from, to, QString(), QString(), true, true, true, true};
    std::vector<int> ofKind[2];
    for (const int kind : {0, 1}) {
        st = Prepare(h, QStringLiteral("SELECT SoNo FROM SO WHERE %1").arg(period(kind ? "\"CDate\"" : "DDate")));
        while (sqlite3_step(st) == SQLITE_ROW)
            ofKind[kind].push_back(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        std::sort(ofKind[kind].begin(), ofKind[kind].end());
    }
    const QString readSql =
        QStringLiteral("SELECT SoNo, TypesNo, DLorry, CLorry, DName, DContact, BName, BContact, BAdr, BPc, DAdr, DPc, DTel, DMob, "
                       "(SELECT coalesce(Sum(Net), 0) + coalesce(Sum(VATAmt), 0) FROM SOItems I WHERE I.SoNo = SO.SoNo) FROM SO WHERE %1 OR %2")
            .arg(period("DDate"), period("\"CDate\""));
    RawDayBookFeed feed;
    auto readOrders = [&](sqlite3* from) {
        sqlite3_stmt* read = Prepare(from, readSql);
        std::unique_ptr<RawDayBookBatch> b;
        while (sqlite3_step(read) == SQLITE_ROW) {
            if (!b) {
                feed.Started();
                b = std::make_unique<RawDayBookBatch>();
                b->orders.reserve(1024);
                b->ends.reserve(1024);
                b->bytes.reserve(1024 * 160);
            }
            // The generated orders are all of known skip types.
            b->orders.push_back({sqlite3_column_int(read, 0), sqlite3_column_int(read, 1),
                                 {sqlite3_column_int(read, 2), sqlite3_column_int(read, 3)}, sqlite3_column_double(read, 14)});
            std::array<int, 11> e;
            e[0] = int(b->bytes.size());
            for (int i = 0; i < 10; ++i) {
                b->bytes.append(reinterpret_cast<const char*>(sqlite3_column_text(read, 4 + i)), size_t(sqlite3_column_bytes(read, 4 + i)));
                e[size_t(i) + 1] = int(b->bytes.size());
            }
            b->ends.push_back(e);
            if (b->orders.size() == 1024)
                feed.Add(std::move(b), c);
        }
        if (b)
            feed.Add(std::move(b), c);
        sqlite3_finalize(read);
        feed.Finish();
    };
    // As the routine: more than a batch of orders is read on the second connection.
    std::thread reader;
    if (ofKind[0].size() + ofKind[1].size() > 1024) {
        reader = std::thread([&] {
            sqlite3* r = OpenRaw(file, SQLITE_OPEN_READONLY);
            readOrders(r);
            sqlite3_close(r);
        });
        feed.WaitStarted();
    }
    Exec(h, QStringLiteral("DELETE FROM DayBook WHERE Stn = 'RAW'"));
    if (!reader.joinable())
        readOrders(h);
    Exec(h, QStringLiteral("DROP TABLE IF EXISTS temp.DayBookRows"));
    Exec(h, QStringLiteral("CREATE TEMP TABLE DayBookRows (SoNo INTEGER, Kind TEXT COLLATE NOCASE, Own INTEGER, Price DOUBLE, "
                           "Reg TEXT COLLATE NOCASE, TypeName TEXT COLLATE NOCASE, Details TEXT COLLATE NOCASE)"));
    sqlite3_stmt* worked = Prepare(h, QStringLiteral("INSERT INTO temp.DayBookRows VALUES (?, ?, 0, ?, ?, ?, ?)"));
    QStringList sources;
    for (const QString& column : copied)
        sources << QStringLiteral("SO.") + column;
    sqlite3_stmt* copy = Prepare(h, QStringLiteral("INSERT INTO DayBook (%1, BPcFind, Active, DDate, SkipPr, BTelFind, BMobFind, DAdr, DBLink, Stn) "
                                                   "SELECT %2, r.Kind, 0, CASE WHEN r.Kind = 'C' THEN SO.\"CDate\" ELSE SO.DDate END, "
                                                   "CASE WHEN r.Own = 1 THEN SO.SkipPr ELSE r.Price END, CASE WHEN r.Own = 1 THEN SO.BTelFind ELSE r.Reg END, "
                                                   "CASE WHEN r.Own = 1 THEN SO.BMobFind ELSE r.TypeName END, CASE WHEN r.Own = 1 THEN SO.DAdr ELSE r.Details END, "
                                                   "1, 'RAW' FROM temp.DayBookRows AS r JOIN SO ON SO.SoNo = r.SoNo")
                                        .arg(copied.join(QLatin1String(", ")), sources.join(QLatin1String(", "))));
    long n = 0;
    while (const std::unique_ptr<RawDayBookBatch> b = feed.Next()) {
        std::vector<size_t> byNo(b->orders.size());
        for (size_t i = 0; i < byNo.size(); ++i)
            byNo[i] = i;
        std::sort(byNo.begin(), byNo.end(), [&](size_t x, size_t y) { return b->orders[x].soNo < b->orders[y].soNo; });
        Exec(h, QStringLiteral("DELETE FROM temp.DayBookRows"));
        for (const int kind : {0, 1}) {
            const QByteArray code = kind ? "C" : "D";
            for (const size_t i : byNo) {
                const RawDayBookBatch::Order& o = b->orders[i];
                if (!std::binary_search(ofKind[kind].begin(), ofKind[kind].end(), o.soNo))
                    continue;
                const QByteArray reg = o.lorry[kind] > 0 ? regs.value(o.lorry[kind]) : QByteArray(), desc = types.value(o.typesNo);
                sqlite3_bind_int(worked, 1, o.soNo);
                sqlite3_bind_text(worked, 2, code.constData(), int(code.size()), SQLITE_STATIC);
                sqlite3_bind_double(worked, 3, o.value);
                sqlite3_bind_text(worked, 4, reg.constData(), int(reg.size()), SQLITE_STATIC);
                sqlite3_bind_text(worked, 5, desc.constData(), int(desc.size()), SQLITE_STATIC);
                sqlite3_bind_text(worked, 6, b->details[i].constData(), int(b->details[i].size()), SQLITE_STATIC);
                if (sqlite3_step(worked) != SQLITE_DONE)
                    Die(QString::fromUtf8(sqlite3_errmsg(h)));
                sqlite3_reset(worked);
            }
        }
        Exec(h, QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        if (sqlite3_step(copy) != SQLITE_DONE)
            Die(QString::fromUtf8(sqlite3_errmsg(h)));
        sqlite3_reset(copy);
        Exec(h, QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        n += long(sqlite3_changes(h));
    }
    if (reader.joinable())
        reader.join();
    sqlite3_finalize(worked);
    sqlite3_finalize(copy);
    Exec(h, QStringLiteral("DROP TABLE temp.DayBookRows"));
    Exec(h, QStringLiteral("COMMIT"));
    return n;
}

// The Day Book's page through the C API: the station's rows of the work table read in the page's
// order (by lorry, date and ticket) for the columns it shows, and a table per lorry written with
// the page's text rules (reports::Esc, PageMoney, TallyPrice, PageBytes...), a row per order and
// its notes, each lorry's total after it, into the file at path. Returns the rows written.
inline long RawDayBookPage(sqlite3* h, const QString& station, const QString& path)
{
    sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT SoNo, BTelFind, BPcFind, SkipPr, Paid, PaidAmt, DDate, Exch, BMobFind, DAdr, DNotes "
                                                 "FROM DayBook WHERE Stn = ? ORDER BY BTelFind, DDate, SoNo"));
    const QByteArray stn = station.toUtf8();
    sqlite3_bind_text(st, 1, stn.constData(), int(stn.size()), SQLITE_STATIC);
    QByteArray page = reports::PageBytes(QStringLiteral("<HTML><HEAD><TITLE>Day Book</TITLE></HEAD><BODY>")) + "\r\n";
    auto line = [&](const QString& text) {
        page += reports::PageBytes(text);
        page += "\r\n";
    };
    QString reg;
    bool open = false;
    double sum = 0, paid = 0;
    auto total = [&] {
        line(QStringLiteral("<TR><TD COLSPAN='4' ALIGN='right' CLASS='total'>Total:</TD><TD CLASS='total'>&pound;&nbsp;") +
             reports::PageMoney(sum, "#,###.00") + QStringLiteral("</TD><TD CLASS='total'> Paid: &pound; ") +
             reports::PageMoney(paid, "#,###.00") + QStringLiteral("</TD></TR></TABLE>"));
    };
    long n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++n;
        const QString lorry = Text(st, 1).trimmed();
        if (!open || lorry != reg) {
            if (open)
                total();
            reg = lorry;
            open = true;
            sum = paid = 0;
            line(QStringLiteral("<DIV CLASS='title'>Day Book: ") + (reg.isEmpty() ? QStringLiteral("No Lorry") : reports::Esc(reg)) +
                 QStringLiteral("</DIV><TABLE CLASS='db'><TR><TH ALIGN='center'>Ticket</TH><TH>Srv</TH><TH>Date</TH><TH>Skip</TH>"
                                "<TH ALIGN='center'>Price</TH><TH>Details</TH></TR>"));
        }
        const QString cls = reports::RowClass(int(n));
        const bool delivery = Text(st, 2) == QLatin1String("D");
        const double value = sqlite3_column_double(st, 3);
        const reports::PriceCell price =
            reports::TallyPrice(delivery, value, sqlite3_column_int(st, 4) != 0, sqlite3_column_double(st, 5), cls, sum, paid);
        const QDate date = vb::SerialToDate(sqlite3_column_double(st, 6));
        const int exch = sqlite3_column_int(st, 7);
        QString row = QStringLiteral("<TR><TD ALIGN='right'%1>%2</TD>").arg(cls).arg(sqlite3_column_int(st, 0));
        row += QStringLiteral("<TD%1>").arg(cls) +
               (delivery ? (exch > 0 ? QStringLiteral("EX<br />") + QString::number(exch) : QStringLiteral("Del")) : QStringLiteral("Col")) +
               QStringLiteral("</TD>");
        row += QStringLiteral("<TD ALIGN='center'%1>").arg(cls) + reports::PageWeekday(date) + QStringLiteral("&nbsp;") +
               reports::DayText(date) + QStringLiteral("</TD>");
        row += QStringLiteral("<TD%1>").arg(cls) + reports::EscNbsp(Text(st, 8).trimmed()) + QStringLiteral("</TD>");
        row += QStringLiteral("<TD ALIGN='right'%1>").arg(price.cls) +
               (delivery ? QStringLiteral("&pound;&nbsp;") + reports::PageMoney(value, "#.00") + price.marker : QStringLiteral("&nbsp;")) +
               QStringLiteral("</TD>");
        row += QStringLiteral("<TD%1>").arg(cls) + reports::Esc(Text(st, 9)) + QStringLiteral("</TD>");
        line(row + QStringLiteral("</TR>"));
        const QString notes = Text(st, 10).trimmed();
        if (!notes.isEmpty())
            line(QStringLiteral("<TR><TD colspan='7'%1>Notes: ").arg(cls) + reports::Esc(notes) + QStringLiteral("</TD></TR>"));
    }
    sqlite3_finalize(st);
    if (open)
        total();
    line(QStringLiteral("</BODY></HTML>"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page) != page.size())
        Die(QStringLiteral("cannot write %1").arg(path));
    return n;
}

} // namespace benchkit
