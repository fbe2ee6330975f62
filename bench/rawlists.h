// Batch Edit's rows and the listing of orders not invoiced through SQLite's C API, read a row at
// a time: for the benchmarks that hold the routines against them whole (corvane_bench_batchedit,
// corvane_bench_reports) and the windows against a bare view filled in slices (corvane_bench_windows).
#pragma once

#include "bench/benchkit.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/text.h"
#include "freetext/batchedit.h"
#include "vb/vb.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <sqlite3.h>

namespace benchkit {

// The same selection in plain SQLite, read as the routine reads it. Its tickets first, in
// order: each kind's terms a range of the key of its partial index of live or collected orders,
// with the index's own condition as the file keeps it, the date bound as serials (?1 and ?2). The
// routine's statement searches the four indexes (SQLite's plan for its terms); here each term
// names its index, as SQLite would otherwise take the status the terms share through SoStatus.
// Then the rows of `freetext::kBatchTicketsARead` tickets at a time (?3 on) by ticket, each kind
// asked again with its status first as a sum, as the routine asks.
class RawBatchWhere {
public:
    RawBatchWhere(sqlite3* h, freetext::BatchSelection s)
    {
        const bool live = s != freetext::BatchSelection::Collections, collected = s != freetext::BatchSelection::Deliveries;
        QStringList found, again;
        if (live)
            kind(h, "<= 15", {"SoLive", "DDate"}, {"SoLiveUndated", "\"Date\""}, found, again);
        if (collected)
            kind(h, "= 25", {"SoCollected", "\"CDate\""}, {"SoCollectedUndated", "\"Date\""}, found, again);
        tickets = found.join(QLatin1String(" UNION ")) + QStringLiteral(" ORDER BY 1");
        rows = again.join(QLatin1String(" OR "));
    }
    QString tickets; // the statement of the tickets
    QString rows; // the condition asked again of their rows

private:
    struct Term {
        const char* index;
        const char* column;
    };
    static QString condition(sqlite3* h, const char* index)
    {
        sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'SO__%1'").arg(QLatin1String(index)));
        const QString sql = sqlite3_step(st) == SQLITE_ROW ? Text(st, 0) : QString();
        sqlite3_finalize(st);
        const qsizetype where = sql.indexOf(QLatin1String(") WHERE "));
        if (where < 0)
            Die(QStringLiteral("the company has no partial index SO__%1: open it with the program first").arg(QLatin1String(index)));
        return sql.mid(where + 8);
    }
    static void kind(sqlite3* h, const char* status, const Term& dated, const Term& undated, QStringList& found, QStringList& again)
    {
        auto range = [](const Term& t) { return RawDateRange(t.column).replace(QLatin1String("? AND ?"), QLatin1String("?1 AND ?2")); };
        const QString undatedCondition = condition(h, undated.index);
        for (const Term& t : {dated, undated})
            found << QStringLiteral("SELECT SoNo FROM So INDEXED BY SO__%1 WHERE %2 AND %3").arg(QLatin1String(t.index), condition(h, t.index), range(t));
        again << QStringLiteral("(\"Status\" + 0 %1 AND (%2 OR (%3 AND %4)))").arg(QLatin1String(status), range(dated), undatedCondition, range(undated));
    }
};

// Batch Edit's rows of a selection, one at a time in ticket order. Its two statements are
// prepared once for a connection, as the layer keeps its own: one RawBatch of a selection at a time.
class RawBatch {
public:
    RawBatch(sqlite3* h, freetext::BatchSelection s, const QDate& from, const QDate& to) : m_st(Prepared::For(h, s).rows)
    {
        sqlite3_stmt* st = Prepared::For(h, s).tickets;
        BindPeriod(st, from, to);
        while (sqlite3_step(st) == SQLITE_ROW)
            m_tickets.push_back(sqlite3_column_int(st, 0));
        sqlite3_reset(st);
        if (m_tickets.empty())
            return;
        st = Prepare(h, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
        while (sqlite3_step(st) == SQLITE_ROW)
            m_skips.insert(sqlite3_column_int(st, 0), Text(st, 1));
        sqlite3_finalize(st);
        st = Prepare(h, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries"));
        while (sqlite3_step(st) == SQLITE_ROW)
            m_regs.insert(sqlite3_column_int(st, 0), Text(st, 1));
        sqlite3_finalize(st);
        BindPeriod(m_st, from, to);
        bindNext();
    }
    ~RawBatch() { sqlite3_reset(m_st); }
    RawBatch(const RawBatch&) = delete;
    RawBatch& operator=(const RawBatch&) = delete;

    bool Next()
    {
        while (m_bound > 0) {
            if (sqlite3_step(m_st) == SQLITE_ROW)
                return true;
            bindNext();
        }
        return false;
    }
    freetext::BatchRow Row() const
    {
        auto name = [](const QHash<int, QString>& names, int n) { return n > 0 ? names.value(n) : QString(); };
        sqlite3_stmt* st = m_st;
        freetext::BatchRow r;
        r.soNo = sqlite3_column_int(st, 0);
        r.cells[freetext::bcTicket] = QString::number(r.soNo);
        r.cells[freetext::bcAddress] = freetext::BatchAddress(Text(st, 1), Text(st, 2));
        r.cells[freetext::bcTel] = Text(st, 3);
        r.cells[freetext::bcSkip] = name(m_skips, sqlite3_column_int(st, 4));
        r.cells[freetext::bcPrice] = sqlite3_column_type(st, 9) != SQLITE_NULL ? vb::Format(sqlite3_column_double(st, 9), QStringLiteral("0.00"))
                                     : sqlite3_column_type(st, 5) == SQLITE_NULL ? QString()
                                                                                 : vb::CStr(sqlite3_column_double(st, 5));
        r.cells[freetext::bcOnRoad] = sqlite3_column_int(st, 6) ? QStringLiteral("Yes") : QStringLiteral("No");
        r.cells[freetext::bcDelLorry] = name(m_regs, sqlite3_column_int(st, 7));
        r.cells[freetext::bcColLorry] = name(m_regs, sqlite3_column_int(st, 8));
        return r;
    }

private:
    struct Prepared {
        Prepared(sqlite3* h, freetext::BatchSelection s)
        {
            const RawBatchWhere where(h, s);
            tickets = Prepare(h, where.tickets);
            // The price is the order's value with VAT from its lines, SkipPr as stored when it has none.
            QString list;
            for (int i = 0; i < freetext::kBatchTicketsARead; ++i)
                list += QStringLiteral("%1?%2").arg(i ? QStringLiteral(", ") : QString()).arg(i + 3);
            rows = Prepare(h, QStringLiteral("SELECT SoNo, DAdr, DPc, DTel, TypesNo, SkipPr, OnRoad, DLorry, CLorry, "
                                             "(SELECT sum(coalesce(Net, 0) + coalesce(VATAmt, 0)) FROM SOItems I WHERE I.SoNo = So.SoNo) "
                                             "FROM So WHERE SoNo IN (%1) AND (%2) ORDER BY SoNo")
                                  .arg(list, where.rows));
        }
        ~Prepared()
        {
            sqlite3_finalize(tickets);
            sqlite3_finalize(rows);
        }
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;
        static Prepared& For(sqlite3* h, freetext::BatchSelection s)
        {
            static std::map<std::pair<sqlite3*, freetext::BatchSelection>, std::unique_ptr<Prepared>> made;
            std::unique_ptr<Prepared>& p = made[{h, s}];
            if (!p)
                p = std::make_unique<Prepared>(h, s);
            return *p;
        }
        sqlite3_stmt* tickets = nullptr;
        sqlite3_stmt* rows = nullptr;
    };
    static void BindPeriod(sqlite3_stmt* st, const QDate& from, const QDate& to)
    {
        sqlite3_bind_double(st, 1, vb::DateToSerial(from));
        sqlite3_bind_double(st, 2, vb::DateToSerial(to));
    }
    // The next tickets' rows, a shorter list filled up with its last ticket; none bound after the last.
    void bindNext()
    {
        sqlite3_reset(m_st);
        m_bound = int(std::min(m_tickets.size() - m_at, size_t(freetext::kBatchTicketsARead)));
        for (int i = 0; m_bound > 0 && i < freetext::kBatchTicketsARead; ++i)
            sqlite3_bind_int(m_st, i + 3, m_tickets[m_at + size_t(std::min(i, m_bound - 1))]);
        m_at += size_t(m_bound);
    }
    QHash<int, QString> m_skips, m_regs;
    std::vector<int> m_tickets;
    size_t m_at = 0; // the tickets whose rows are bound or read
    int m_bound = 0; // tickets bound now
    sqlite3_stmt* m_st;
};

// The listing's work through the C API, the least raw SQLite needs for it: the orders not
// invoiced of credit-account customers with a delivery date, each with its skip type's name and
// its value summed from its lines in the same statement, by customer and ticket; then the same
// fixed-width lines. A period is a range of the delivery date's index (with blank dates left out
// the listing's date is the delivery date); without one the account customers are named once and
// the orders read in their order from the index of orders by customer the listing reads, as it
// does for every line after its first ones.
class RawNotInvoicedLines {
public:
    RawNotInvoicedLines(sqlite3* h, const std::optional<QDate>& from, const std::optional<QDate>& to)
    {
        QString sql = QStringLiteral("SELECT So.SoNo, So.CuRef, So.DDate, Types.\"Desc\", So.Status, So.BAdr, (SELECT total(Net) + total(VATAmt) "
                                     "FROM SOItems WHERE SOItems.SoNo = So.SoNo) FROM So LEFT JOIN Types ON Types.TypesNo = So.TypesNo "
                                     "WHERE (So.InvNo < 1 OR So.InvNo IS NULL) AND %1 AND NOT (So.DDate = '' OR So.DDate IS NULL)")
                          .arg(from || to ? QStringLiteral("EXISTS (SELECT * FROM Customers WHERE Customers.CuRef = So.CuRef AND Customers.Account)")
                                                     : QStringLiteral("So.CuRef IN (SELECT CuRef FROM Customers WHERE Account)"));
        if (from || to)
            sql += QStringLiteral(" AND ") + RawDateRange("So.DDate");
        m_st = Prepare(h, sql + QStringLiteral(" ORDER BY So.CuRef, So.SoNo"));
        if (from || to) {
            sqlite3_bind_double(m_st, 1, from ? vb::DateToSerial(*from) : -657434.0);
            sqlite3_bind_double(m_st, 2, to ? vb::DateToSerial(*to) : 2958465.0);
        }
    }
    ~RawNotInvoicedLines() { sqlite3_finalize(m_st); }
    RawNotInvoicedLines(const RawNotInvoicedLines&) = delete;
    RawNotInvoicedLines& operator=(const RawNotInvoicedLines&) = delete;

    bool Next() { return sqlite3_step(m_st) == SQLITE_ROW; }
    // The next order's line, without its line end.
    QString Line()
    {
        sqlite3_stmt* st = m_st;
        ++m_n;
        const QString cuRef = Text(st, 1);
        const QString ticket = vb::Format(double(sqlite3_column_int(st, 0)), QStringLiteral("#,###"));
        QString line = core::PadLeft(QString::number(m_n), 4) + QStringLiteral(". ");
        line += cuRef == m_previous ? core::PadLeft(ticket, 18) : core::PadRight(cuRef, 10) + core::PadLeft(ticket, 8);
        line += QLatin1Char(' ') + core::PadRight(Text(st, 2), 10) + QLatin1Char(' ') + core::PadRight(Text(st, 3), 10) +
                QLatin1Char(' ') + core::PadRight(core::StatusLongName(core::gOrderStatusList, sqlite3_column_int(st, 4)), 10) +
                QLatin1Char(' ') + core::PadLeft(vb::Format(sqlite3_column_double(st, 6), QStringLiteral("#,###.00")), 10) +
                QLatin1Char(' ') + core::PadRight(core::ProperCaseAddress(Text(st, 5)), 25) + QLatin1Char(' ');
        m_previous = cuRef;
        return line;
    }

private:
    sqlite3_stmt* m_st = nullptr;
    long m_n = 0;
    QString m_previous = QStringLiteral("#");
};

} // namespace benchkit
