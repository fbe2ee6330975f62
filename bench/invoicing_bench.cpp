// corvane_bench_invoicing: a real invoice run by customer over 10,000 uninvoiced orders of
// 2,000 credit-account customers, against raw SQLite doing the run's reads and writes in one
// transaction: reading the orders of the period with their price lines and customers, inserting
// the same headers and lines, and marking each order with its invoice. Target: the run within
// 2x of raw and under 5 s. Exits 1 when it misses.
//
//   corvane_bench_invoicing [--company DIR] [--reps N]
//
// The company is made afresh in DIR (every customer on account, no invoice yet); between
// repetitions the invoices are taken out again and the orders unmarked (untimed).
#include "bench/benchkit.h"
#include "bench/generator.h"

#include "core/globals.h"
#include "db/db.h"
#include "db/sqlutil.h"
#include "invoicing/generate.h"
#include "invoicing/runform.h"
#include "schema/schema.h"
#include "vb/vb.h"

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

namespace {

using vb::Variant;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

[[noreturn]] void Die(const QString& what)
{
    std::fprintf(stderr, "corvane_bench_invoicing: %s\n", qPrintable(what));
    std::exit(2);
}

void Check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        Die(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr), sql);
    return st;
}

double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
QString Time(double secs)
{
    return secs >= 1 ? QString::number(secs, 'f', 2) + QStringLiteral(" s") : QString::number(secs * 1000, 'f', 1) + QStringLiteral(" ms");
}

// What the run wrote, to be written again through the C API.
struct Written {
    std::vector<std::vector<Variant>> headers; // InvoiceNumber first
    std::vector<std::vector<Variant>> lines;
};

const char* const kHeaderCols[] = {"InvoiceDate", "Address1", "Address2", "Address3", "Address4", "Address5", "PostCode",
                                   "ACRef", "SageACRef", "CompLink", "Custom"};
const char* const kLineCols[] = {"InvoiceNumber", "ItemNo", "Date", "Skip", "SoNo", "Address", "Amount", "VAT", "Custom"};

Written ReadWritten(db::Database& d)
{
    Written w;
    auto read = [&](const QString& sql, std::vector<std::vector<Variant>>& out) {
        auto rs = d.OpenRecordset(sql);
        for (; !rs->Eof(); rs->MoveNext()) {
            std::vector<Variant> row;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                row.push_back((*rs)[i].Value());
            out.push_back(std::move(row));
        }
    };
    read(QStringLiteral("SELECT InvoiceNumber, InvoiceDate, Address1, Address2, Address3, Address4, Address5, PostCode, ACRef, "
                        "SageACRef, CompLink, Custom FROM Inv_Hdr ORDER BY InvoiceNumber"),
         w.headers);
    read(QStringLiteral("SELECT InvoiceNumber, ItemNo, [Date], Skip, SoNo, Address, Amount, VAT, Custom FROM Inv_Items "
                        "ORDER BY InvoiceNumber, ItemNo"),
         w.lines);
    return w;
}

} // namespace

int main(int argc, char** argv)
{
    benchkit::gProgram = "corvane_bench_invoicing";
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bench-invoicing-company"));
    int reps = 5;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--company"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--reps"))
            reps = std::max(1, args[i + 1].toInt());
        else
            Die(QStringLiteral("unknown argument %1").arg(args[i]));
    }
    folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QDir(folder).removeRecursively();
    const bench::CompanySize size{2000, 10000, 0};
    try {
        bench::MakeLargeCompany(folder, size);
    } catch (const db::DbError& e) {
        Die(QStringLiteral("cannot make the company: %1").arg(e.message()));
    }
    const QString cv = QDir(folder).filePath(schema::CvFileName);

    core::gDB = db::Database::Open(cv);
    core::gStationID = QStringLiteral("BENCH");
    db::Database& d = *core::gDB;
    d.Execute(QStringLiteral("UPDATE Customers SET Account = True"));
    auto reset = [&] {
        d.Execute(QStringLiteral("DELETE FROM Inv_Items"));
        d.Execute(QStringLiteral("DELETE FROM Inv_Hdr"));
        d.Execute(QStringLiteral("UPDATE So SET InvNo = 0, InvDate = Null"));
    };
    reset();
    const long orders = long(d.Value(QStringLiteral("SELECT Count(*) FROM So WHERE InvNo = 0")).toLong());
    const long customers = long(d.Value(QStringLiteral("SELECT Count(*) FROM Customers WHERE Account")).toLong());

    invoicing::RunParams p;
    p.from = QStringLiteral("01/01/2000");
    p.to = QStringLiteral("31/12/2030");
    p.invoiceDate = QStringLiteral("31/12/2026");
    p.excludePaid = false;

    std::vector<double> layer, raw;
    Written w;
    size_t invoices = 0;
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        invoices = invoicing::Generate(invoicing::ProgramPlace(), invoicing::GeneratorKind::AccountByCustomer, p).invoices.size();
        layer.push_back(Seconds(t0));
        if (i == 0)
            w = ReadWritten(d);
        reset();
    }
    sqlite3* h = benchkit::OpenRaw(cv, SQLITE_OPEN_READWRITE, d.handle());
    d.Close();
    core::gDB.reset();

    // The orders of the period not yet invoiced, with their lines and customer, in the run's
    // order: the period by the delivery date, or the order date without one, on their indexes.
    const QByteArray ordersSql =
        QStringLiteral("SELECT So.SoNo, So.CuRef, So.[Date], So.DDate, So.BName, So.BAdr, So.BPc, So.DAdr, So.Custom, SOItems.id, "
                       "SOItems.Description, SOItems.Net, SOItems.VatAmt, Customers.CuRef, Customers.BName, Customers.BAdr, Customers.BPc, "
                       "Customers.AcCustRef, Customers.Account, So.DPc, So.InvNo, Customers.CustomersNo FROM (So LEFT JOIN SOItems ON "
                       "SOItems.SoNo = So.SoNo) LEFT JOIN Customers ON Customers.CuRef = So.CuRef WHERE ifnull(So.InvNo, 0) = 0 AND (")
            .append(benchkit::RawDateRange("So.DDate").replace(QLatin1String("? AND ?"), QLatin1String("?1 AND ?2")))
            .append(QStringLiteral(" OR ((So.DDate = '' OR So.DDate IS NULL) AND "))
            .append(benchkit::RawDateRange("So.[Date]").replace(QLatin1String("? AND ?"), QLatin1String("?1 AND ?2")))
            .append(QStringLiteral(")) AND Customers.Account ORDER BY So.CuRef, So.SoNo"))
            .toUtf8();
    const double periodFrom = vb::DateToSerial(QDate::fromString(p.from, QStringLiteral("dd/MM/yyyy")));
    const double periodTo = vb::DateToSerial(QDate::fromString(p.to, QStringLiteral("dd/MM/yyyy")));
    // Each order's invoice, as the run marked it.
    std::vector<std::pair<long long, long long>> marks; // ticket, index of its header
    {
        std::vector<long long> numbers;
        for (const auto& row : w.headers)
            numbers.push_back(row[0].toLong());
        for (const auto& line : w.lines) {
            const long long at = std::lower_bound(numbers.begin(), numbers.end(), line[0].toLong()) - numbers.begin();
            marks.emplace_back(line[4].toLong(), at);
        }
    }
    QStringList hc, hm, lc, lm;
    for (const char* c : kHeaderCols) {
        hc << db::detail::Ident(QLatin1String(c));
        hm << QStringLiteral("?");
    }
    for (const char* c : kLineCols) {
        lc << db::detail::Ident(QLatin1String(c));
        lm << QStringLiteral("?");
    }
    const QByteArray hs = QStringLiteral("INSERT INTO Inv_Hdr (%1) VALUES (%2)").arg(hc.join(','), hm.join(',')).toUtf8();
    const QByteArray ls = QStringLiteral("INSERT INTO Inv_Items (%1) VALUES (%2)").arg(lc.join(','), lm.join(',')).toUtf8();
    for (int i = 0; i < reps; ++i) {
        const auto t0 = Clock::now();
        Check(h, sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
        sqlite3_stmt* read = Prepare(h, ordersSql.constData());
        sqlite3_bind_double(read, 1, periodFrom);
        sqlite3_bind_double(read, 2, periodTo);
        size_t readRows = 0;
        while (sqlite3_step(read) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(read); ++c)
                sqlite3_column_value(read, c);
            ++readRows;
        }
        sqlite3_finalize(read);
        if (readRows == 0)
            Die(QStringLiteral("the raw side read no orders"));
        sqlite3_stmt* hdr = Prepare(h, hs.constData());
        sqlite3_stmt* line = Prepare(h, ls.constData());
        sqlite3_stmt* mark = Prepare(h, "UPDATE So SET InvNo = ?, InvDate = ? WHERE SoNo = ?");
        std::vector<long long> numbers;
        size_t l = 0;
        for (const auto& row : w.headers) {
            for (size_t c = 1; c < row.size(); ++c)
                bench::BindRaw(hdr, int(c), row[c]);
            Check(h, sqlite3_step(hdr), "header");
            sqlite3_reset(hdr);
            const long long number = sqlite3_last_insert_rowid(h);
            numbers.push_back(number);
            for (; l < w.lines.size() && w.lines[l][0] == row[0]; ++l) {
                bench::BindRaw(line, 1, Variant(int64_t(number)));
                for (size_t c = 1; c < w.lines[l].size(); ++c)
                    bench::BindRaw(line, int(c) + 1, w.lines[l][c]);
                Check(h, sqlite3_step(line), "line");
                sqlite3_reset(line);
            }
        }
        for (const auto& [soNo, at] : marks) {
            sqlite3_bind_int64(mark, 1, numbers[size_t(at)]);
            bench::BindRaw(mark, 2, Variant(p.invoiceDate));
            sqlite3_bind_int64(mark, 3, soNo);
            Check(h, sqlite3_step(mark), "mark");
            sqlite3_reset(mark);
        }
        sqlite3_finalize(hdr);
        sqlite3_finalize(line);
        sqlite3_finalize(mark);
        Check(h, sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr), "commit");
        raw.push_back(Seconds(t0));
        Check(h, sqlite3_exec(h, "DELETE FROM Inv_Items; DELETE FROM Inv_Hdr; UPDATE So SET InvNo = 0, InvDate = Null;", nullptr,
                              nullptr, nullptr),
              "cleanup");
    }
    sqlite3_close(h);

    const double rMin = Min(layer) / Min(raw), rMed = Median(layer) / Median(raw);
    const bool ok = rMin <= 2 && rMed <= 2 && Median(layer) < 5;
    std::printf("%-62s %10s %10s %10s %10s %7s %7s %7s  %-4s %s\n", "Invoice run (real), by customer",
                qPrintable(Time(Min(layer))), qPrintable(Time(Median(layer))), qPrintable(Time(Min(raw))),
                qPrintable(Time(Median(raw))), qPrintable(QString::number(rMin, 'f', 1) + 'x'),
                qPrintable(QString::number(rMed, 'f', 1) + 'x'), "2x", ok ? "PASS" : "FAIL",
                qPrintable(QStringLiteral("%1 orders of %2 account customers: %3 invoices, %4 lines; under 5 s")
                               .arg(orders)
                               .arg(customers)
                               .arg(invoices)
                               .arg(w.lines.size())));
    return ok ? 0 : 1;
}
