// The data layer on a PostgreSQL server against raw libpq doing the same work: the same
// statements (the layer's own translations) prepared once on a connection set as the layer's.
// The server is the one CV_PG_URI names (a maintenance URI that may CREATE DATABASE), else a
// throwaway cluster the benchmark starts itself (tools/pgcluster) and stops at the end.
//   corvane_bench_pg [--orders <n>] [--reps <n>] [--only <text>]
#include "bench/benchkit.h"
#include "vb/vb.h"
#include "schema/schema.h"
#include "schema/serverdb.h"

#include <QApplication>
#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>
#include <libpq-fe.h>
#include <unistd.h>

using namespace benchkit;
using vb::Variant;

namespace {

// The raw side: one connection with the layer's settings and statements prepared by name.
class Raw {
public:
    explicit Raw(const QString& uri)
    {
        m_c = PQconnectdb(uri.toUtf8().constData());
        if (PQstatus(m_c) != CONNECTION_OK)
            throw db::DbError(QStringLiteral("raw connection: %1").arg(QString::fromUtf8(PQerrorMessage(m_c))));
        exec("SET client_encoding = 'UTF8'");
        exec("SET search_path = main, public");
        // A read waits for a table as long as the layer's does.
        exec("SET lock_timeout = 600000");
    }
    ~Raw() { PQfinish(m_c); }
    pg_conn* get() const { return m_c; }
    void exec(const QByteArray& sql)
    {
        PGresult* r = PQexec(m_c, sql.constData());
        check(r, sql);
        PQclear(r);
    }
    void prepare(const char* name, const QString& sql)
    {
        PGresult* r = PQprepare(m_c, name, sql.toUtf8().constData(), 0, nullptr);
        check(r, sql.toUtf8());
        PQclear(r);
    }
    // Runs a prepared statement; the caller clears the result.
    PGresult* run(const char* name, const std::vector<QByteArray>& params)
    {
        std::vector<const char*> p;
        for (const QByteArray& v : params)
            p.push_back(v.constData());
        PGresult* r = PQexecPrepared(m_c, name, int(p.size()), p.data(), nullptr, nullptr, 0);
        check(r, name);
        return r;
    }

private:
    void check(PGresult* r, const QByteArray& what)
    {
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw db::DbError(QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(PQresultErrorMessage(r))));
    }
    pg_conn* m_c = nullptr;
};

// The settings of a connection that change what a statement costs.
QString Settings(pg_conn* c)
{
    QStringList out;
    for (const char* name : {"client_encoding", "search_path", "synchronous_commit", "work_mem", "jit", "default_transaction_isolation",
                             "lock_timeout"}) {
        PGresult* r = PQexec(c, (QByteArray("SHOW ") + name).constData());
        out << QLatin1String(name) + QLatin1Char('=') + (PQresultStatus(r) == PGRES_TUPLES_OK ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : "?");
        PQclear(r);
    }
    return out.join(QLatin1Char(' '));
}

QByteArray Num(long long n)
{
    return QByteArray::number(n);
}

// The writers' lock every write transaction of the layer takes first; holding it, a statement
// waits for a table 5 seconds at most, as the layer's do.
const QByteArray kBeginLocked = "BEGIN; SET LOCAL lock_timeout = 5000; SELECT pg_try_advisory_xact_lock(1129731922, 1)";

void Same(long long a, long long b, const char* row)
{
    if (a != b)
        throw db::DbError(QStringLiteral("%1: the layer and the raw side read different rows (%2 against %3)").arg(QLatin1String(row)).arg(a).arg(b));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    gProgram = "corvane_bench_pg";
    const Options o = ReadOptions(app.arguments(), QStringLiteral("bench-pg"));
    const long orders = o.orders == 100000 ? 20000 : o.orders; // a row count the server walks in moments

    // The server: CV_PG_URI, or a cluster of the benchmark's own.
    QString maintenance = qEnvironmentVariable("CV_PG_URI");
    const QString clusterDir = o.company + QStringLiteral("-cluster");
    const QString pgcluster = QStringLiteral(CV_SOURCE_DIR "/tools/pgcluster");
    const bool ownCluster = maintenance.isEmpty();
    if (ownCluster) {
        if (QProcess::execute(pgcluster, {QStringLiteral("start"), clusterDir}) != 0)
            Die(QStringLiteral("could not start a cluster with %1").arg(pgcluster));
        QFile f(clusterDir + QStringLiteral("/uri"));
        if (!f.open(QIODevice::ReadOnly))
            Die(QStringLiteral("the cluster gave no URI"));
        maintenance = QString::fromUtf8(f.readAll()).trimmed();
    }
    const QString uri = schema::WithServerDatabase(maintenance, QStringLiteral("cvbench_%1").arg(::getpid()));
    QTemporaryDir folder;
    int failures = 0;
    try {
        schema::CreateServerDatabase(uri);
        schema::CreateCompanyDatabases(folder.path(), false, uri);
        auto layer = db::Database::Open(uri);
        Raw raw(uri);
        if (Settings(layer->pgHandle()) != Settings(raw.get()))
            throw db::DbError(QStringLiteral("the raw connection is set otherwise than the layer's: layer %1, raw %2")
                    .arg(Settings(layer->pgHandle()), Settings(raw.get())));
        std::printf("%-52s %10s %10s %10s %10s %7s %7s %5s %6s\n", "work (PostgreSQL)", "layer min", "layer med", "raw min", "raw med",
                    "min", "med", "target", "limit");

        auto ref = [](long i) { return QStringLiteral("C%1").arg(i % 2000); };
        auto day = [](long i) { return QDate(2024, 1, 1).addDays(int(i % 366)).toString(QStringLiteral("dd/MM/yyyy")); };
        const int reps = std::max(3, o.reps);

        // Insert: AddNew/Update; raw: the counter from its sequence and one INSERT of the same
        // columns, both prepared once, each transaction holding the writers' lock. The layer's
        // own translations, so both sides name the tables alike.
        raw.prepare("nextso", QStringLiteral("SELECT nextval(pg_get_serial_sequence($1, 'SoNo'))"));
        QString soTable = layer->TranslateForTest(QStringLiteral("DELETE FROM So")).mid(12).trimmed();
        soTable = soTable.left(soTable.indexOf(QLatin1String(" AS ")) >= 0 ? soTable.indexOf(QLatin1String(" AS ")) : soTable.size());
        raw.prepare("insertso", layer->TranslateForTest(QStringLiteral("INSERT INTO So (SoNo, CuRef, [Date], Status, BContact) VALUES (?, ?, ?, ?, ?)")) +
                                    QStringLiteral(" RETURNING rowid"));
        // Each round starts from the same table: emptied, and vacuumed, so no round (of either
        // side) inserts among the dead rows of the rounds before it, which the indexes' pages
        // would have to step over until autovacuum happened to have been.
        auto empty = [&] {
            layer->Execute(QStringLiteral("DELETE FROM So"));
            raw.exec("VACUUM " + soTable.toUtf8());
        };
        // Orders from..to-1, in one transaction or each in its own.
        auto layerOrders = [&](long from, long to, bool each) {
            std::optional<db::Transaction> all;
            if (!each)
                all.emplace(*layer);
            auto rs = layer->OpenRecordset(QStringLiteral("So"));
            for (long i = from; i < to; ++i) {
                std::optional<db::Transaction> one;
                if (each)
                    one.emplace(*layer);
                rs->AddNew();
                (*rs)["CuRef"] = ref(i);
                (*rs)["Date"] = day(i);
                (*rs)["Status"] = 2;
                (*rs)["BContact"] = QStringLiteral("Site %1").arg(i);
                rs->Update();
                if (one)
                    one->Commit();
            }
            if (all)
                all->Commit();
        };
        auto rawOrders = [&](long from, long to, bool each) {
            if (!each)
                raw.exec(kBeginLocked);
            for (long i = from; i < to; ++i) {
                if (each)
                    raw.exec(kBeginLocked);
                PGresult* n = raw.run("nextso", {soTable.toUtf8()});
                const QByteArray so = PQgetvalue(n, 0, 0);
                PQclear(n);
                PQclear(raw.run("insertso", {so, ref(i).toUtf8(), day(i).toUtf8(), "2", QStringLiteral("Site %1").arg(i).toUtf8()}));
                if (each)
                    raw.exec("COMMIT");
            }
            if (!each)
                raw.exec("COMMIT");
        };
        if (o.wants(QStringLiteral("insert"))) {
            // As stations save orders: each order its own transaction.
            const long batch = std::min<long>(orders, 2000);
            const Turns fromEmpty{reps, 0, 0, empty, {}};
            Row(QStringLiteral("insert %1 orders (AddNew/Update, each committed)").arg(batch),
                InTurn(fromEmpty, [&] { layerOrders(0, batch, true); }, [&] { rawOrders(0, batch, true); }), 3, 10);
            // A batch in one transaction: every statement of the layer's has a savepoint of its
            // own, a subtransaction; the server pays more for each the more the transaction has
            // had (docs/benchmarks.md), so the batch is what a long save holds, not the table.
            Row(QStringLiteral("insert %1 orders (AddNew/Update, one transaction)").arg(batch),
                InTurn(fromEmpty, [&] { layerOrders(0, batch, false); }, [&] { rawOrders(0, batch, false); }), 3, 10);
        }
        // The orders the other rows read.
        empty();
        {
            db::Transaction tx(*layer);
            auto insert = layer->Prepare(QStringLiteral("INSERT INTO So (CuRef, [Date], Status, BContact) VALUES (?, ?, 2, ?)"));
            for (long i = 0; i < orders; ++i)
                insert->Execute({Variant(ref(i)), Variant(day(i)), Variant(QStringLiteral("Site %1").arg(i))});
            tx.Commit();
        }
        layer->Execute(QStringLiteral("UPDATE So SET Status = 2"));
        // Both sides read the table as it settles: the dead rows of the insert row's rounds and of
        // the UPDATE gone, so neither side's walk pays for marking them (nor autovacuum's pass).
        raw.exec("VACUUM ANALYZE " + soTable.toUtf8());
        std::vector<long long> tickets;
        for (auto rs = layer->OpenRecordset(QStringLiteral("SELECT SoNo FROM So ORDER BY SoNo")); !rs->Eof(); rs->MoveNext())
            tickets.push_back(rs->Fields()[0].toLong());

        // The walk, the opens by reference and the date range: the layer opens SELECT * as business
        // code does and, from its second open of a text on, fetches only the row keys and the
        // columns its opens have read; the raw side asks for those columns alone, the least a
        // program reading them can fetch.
        if (o.wants(QStringLiteral("walk"))) {
            long long a = 0, b = 0;
            raw.prepare("walk", layer->TranslateForTest(QStringLiteral("SELECT SoNo, Status FROM So")));
            const auto t = InTurn(reps, [&] {
                a = 0;
                for (auto rs = layer->OpenRecordset(QStringLiteral("SELECT * FROM So")); !rs->Eof(); rs->MoveNext())
                    a += (*rs)["SoNo"].toLong() + (*rs)["Status"].toLong();
            }, [&] {
                b = 0;
                PGresult* res = raw.run("walk", {});
                const int so = PQfnumber(res, "\"SoNo\""), status = PQfnumber(res, "\"Status\"");
                for (int i = 0; i < PQntuples(res); ++i)
                    b += std::strtoll(PQgetvalue(res, i, so), nullptr, 10) + std::strtoll(PQgetvalue(res, i, status), nullptr, 10);
                PQclear(res);
            });
            Same(a, b, "walk");
            Row(QStringLiteral("walk all %1 orders (two fields read)").arg(orders), t, 3, 10);
        }
        if (o.wants(QStringLiteral("lookup"))) {
            const int n = 2000;
            long long a = 0, b = 0;
            const QString jet = QStringLiteral("SELECT * FROM So WHERE CuRef = ?");
            raw.prepare("lookup", layer->TranslateForTest(QStringLiteral("SELECT SoNo FROM So WHERE CuRef = ?")));
            const auto t = InTurn(reps, [&] {
                a = 0;
                for (int i = 0; i < n; ++i)
                    for (auto rs = layer->OpenRecordset(jet, {Variant(ref(i))}); !rs->Eof(); rs->MoveNext())
                        a += (*rs)["SoNo"].toLong();
            }, [&] {
                b = 0;
                for (int i = 0; i < n; ++i) {
                    PGresult* res = raw.run("lookup", {ref(i).toUtf8()});
                    const int so = PQfnumber(res, "\"SoNo\"");
                    for (int k = 0; k < PQntuples(res); ++k)
                        b += std::strtoll(PQgetvalue(res, k, so), nullptr, 10);
                    PQclear(res);
                }
            });
            Same(a, b, "lookup");
            Row(QStringLiteral("open ... WHERE CuRef = ? %1 times").arg(n), t, 3, 10);
        }
        if (o.wants(QStringLiteral("edit"))) {
            const int n = std::min<int>(1000, int(tickets.size()));
            const QString jet = QStringLiteral("SELECT * FROM So WHERE SoNo = ?");
            int round = 0;
            raw.prepare("byticket", layer->TranslateForTest(jet));
            raw.prepare("update", QStringLiteral("UPDATE %1 SET \"Status\" = $1, \"BContact\" = $2 WHERE rowid = $3").arg(soTable));
            const auto t = InTurn(reps, [&] {
                ++round;
                for (int i = 0; i < n; ++i) {
                    auto rs = layer->OpenRecordset(jet, {Variant(int64_t(tickets[size_t(i)]))});
                    rs->Edit();
                    (*rs)["Status"] = 3 + round;
                    (*rs)["BContact"] = QStringLiteral("Edited %1").arg(round);
                    rs->Update();
                }
            }, [&] {
                ++round;
                for (int i = 0; i < n; ++i) {
                    PGresult* res = raw.run("byticket", {Num(tickets[size_t(i)])});
                    const QByteArray key = PQgetvalue(res, 0, PQfnumber(res, "__rowid0"));
                    PQclear(res);
                    raw.exec(kBeginLocked);
                    PQclear(raw.run("update", {Num(3 + round), QStringLiteral("Edited %1").arg(round).toUtf8(), key}));
                    raw.exec("COMMIT");
                }
            });
            Row(QStringLiteral("Edit/Update by ticket %1 times, each its own commit").arg(n), t, 3, 10);
        }
        if (o.wants(QStringLiteral("date"))) {
            std::vector<QString> jet;
            for (int m = 1; m <= 12; ++m) {
                const QDate from(2024, m, 1), to = from.addMonths(1).addDays(-1);
                jet.push_back(QStringLiteral("SELECT * FROM So WHERE [Date] Between #%1# And #%2#")
                                  .arg(from.toString(QStringLiteral("MM/dd/yyyy")), to.toString(QStringLiteral("MM/dd/yyyy"))));
            }
            long long a = 0, b = 0;
            // The layer's own translation of each month's condition, prepared once: the same index
            // range, the one column read.
            std::vector<QByteArray> names;
            for (size_t m = 0; m < jet.size(); ++m) {
                names.push_back("range" + QByteArray::number(qulonglong(m)));
                raw.prepare(names.back().constData(), layer->TranslateForTest(QString(jet[m]).replace(QLatin1String("SELECT *"), QLatin1String("SELECT SoNo"))));
            }
            const auto t = InTurn(reps, [&] {
                a = 0;
                for (const QString& q : jet)
                    for (auto rs = layer->OpenRecordset(q); !rs->Eof(); rs->MoveNext())
                        a += (*rs)["SoNo"].toLong();
            }, [&] {
                b = 0;
                for (size_t m = 0; m < jet.size(); ++m) {
                    PGresult* res = raw.run(names[m].constData(), {});
                    const int col = PQfnumber(res, "\"SoNo\"");
                    for (int k = 0; k < PQntuples(res); ++k)
                        b += std::strtoll(PQgetvalue(res, k, col), nullptr, 10);
                    PQclear(res);
                }
            });
            Same(a, b, "date range");
            Row(QStringLiteral("a date range on So.[Date], twelve months"), t, 3, 10);
        }
        failures = gFailures;
        layer->Close();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "corvane_bench_pg: %s\n", qPrintable(e.message()));
        failures = 1;
    }
    try {
        schema::DropServerDatabase(uri);
    } catch (const db::DbError&) {
    }
    if (ownCluster)
        QProcess::execute(pgcluster, {QStringLiteral("stop"), clusterDir});
    return failures ? 1 : 0;
}
