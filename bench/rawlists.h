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
#include <optional>
#include <sqlite3.h>

namespace benchkit {

// The same selection in plain SQLite, read as the routine reads it: through the partial indexes
// of live and collected orders, each term the index's own condition as the file keeps it and a
// range of its date key (bound as date serials, ?1 and ?2).
inline QString RawBatchWhere(sqlite3* h, freetext::BatchSelection s)
{
    auto found = [&](const char* index, const char* column) {
        sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'SO__%1'").arg(QLatin1String(index)));
        const QString sql = sqlite3_step(st) == SQLITE_ROW ? Text(st, 0) : QString();
        sqlite3_finalize(st);
        const qsizetype where = sql.indexOf(QLatin1String(") WHERE "));
        if (where < 0)
            Die(QStringLiteral("the company has no partial index SO__%1: open it with the program first").arg(QLatin1String(index)));
        return QStringLiteral("(%1 AND %2)").arg(sql.mid(where + 8), RawDateRange(column).replace(QLatin1String("? AND ?"), QLatin1String("?1 AND ?2")));
    };
    const QString live = found("SoLive", "DDate") + QStringLiteral(" OR ") + found("SoLiveUndated", "\"Date\"");
    const QString collected = found("SoCollected", "\"CDate\"") + QStringLiteral(" OR ") + found("SoCollectedUndated", "\"Date\"");
    QString where = live + QStringLiteral(" OR ") + collected;
    if (s == freetext::BatchSelection::Deliveries)
        where = live;
    else if (s == freetext::BatchSelection::Collections)
        where = collected;
    return QStringLiteral("SoNo IN (SELECT SoNo FROM So WHERE %1)").arg(where);
}

// Batch Edit's rows of a selection, one at a time in ticket order.
class RawBatch {
public:
    RawBatch(sqlite3* h, freetext::BatchSelection s, const QDate& from, const QDate& to)
    {
        sqlite3_stmt* st = Prepare(h, QStringLiteral("SELECT TypesNo, \"Desc\" FROM Types"));
        while (sqlite3_step(st) == SQLITE_ROW)
            m_skips.insert(sqlite3_column_int(st, 0), Text(st, 1));
        sqlite3_finalize(st);
        st = Prepare(h, QStringLiteral("SELECT LorriesNo, Reg FROM Lorries"));
        while (sqlite3_step(st) == SQLITE_ROW)
            m_regs.insert(sqlite3_column_int(st, 0), Text(st, 1));
        sqlite3_finalize(st);
        // The price is the order's value with VAT from its lines, SkipPr as stored when it has none.
        m_st = Prepare(h, QStringLiteral("SELECT SoNo, DAdr, DPc, DTel, TypesNo, SkipPr, OnRoad, DLorry, CLorry, "
                                         "(SELECT Count(*) FROM SOItems I WHERE I.SoNo = So.SoNo), "
                                         "(SELECT Sum(Net) FROM SOItems I WHERE I.SoNo = So.SoNo), "
                                         "(SELECT Sum(VATAmt) FROM SOItems I WHERE I.SoNo = So.SoNo) FROM So WHERE %1 ORDER BY SoNo")
                              .arg(RawBatchWhere(h, s)));
        sqlite3_bind_double(m_st, 1, vb::DateToSerial(from));
        sqlite3_bind_double(m_st, 2, vb::DateToSerial(to));
    }
    ~RawBatch() { sqlite3_finalize(m_st); }
    RawBatch(const RawBatch&) = delete;
    RawBatch& operator=(const RawBatch&) = delete;

    bool Next() { return sqlite3_step(m_st) == SQLITE_ROW; }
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
        r.cells[freetext::bcPrice] = sqlite3_column_int(st, 9) > 0
                                         ? vb::Format(sqlite3_column_double(st, 10) + sqlite3_column_double(st, 11), QStringLiteral("0.00"))
                                     : sqlite3_column_type(st, 5) == SQLITE_NULL ? QString()
                                                                                 : vb::CStr(sqlite3_column_double(st, 5));
        r.cells[freetext::bcOnRoad] = sqlite3_column_int(st, 6) ? QStringLiteral("Yes") : QStringLiteral("No");
        r.cells[freetext::bcDelLorry] = name(m_regs, sqlite3_column_int(st, 7));
        r.cells[freetext::bcColLorry] = name(m_regs, sqlite3_column_int(st, 8));
        return r;
    }

private:
    QHash<int, QString> m_skips, m_regs;
    sqlite3_stmt* m_st = nullptr;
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
