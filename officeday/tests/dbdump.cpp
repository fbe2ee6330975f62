/*
 * Turns a company database into text lines that tests can compare. Dump decides from the name
 * whether it reads a file through SQLite, opened read-only, or a server through libpq. Either way
 * it gives one "table: a | b" line per row, with tables in name order, and a server adds one line
 * per counter of schema main. Difference compares two such dumps as sets of whole lines.
 */
#include "officeday/tests/dbdump.h"

#include "db/db.h"

#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

namespace officeday {

namespace {

QString nullText(Nulls nulls)
{
    // Told makes a Null "<null>", so it differs from ""; AsEmpty makes the two equal.
    return nulls == Nulls::Told ? QStringLiteral("<null>") : QString();
}

// Every row of every table of a database file, as text, read past the program's layer.
QStringList DumpFile(const QString& file, Nulls nulls)
{
    const QString null = nullText(nulls);
    QStringList out;
    sqlite3* h = nullptr;
    // sqlite3_open_v2 can leave a handle even when it fails, so the handle is closed before the
    // error line is returned.
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return {"cannot open " + file};
    }
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    // Sorting by name keeps the table order the same in every dump of the same file.
    sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& t : tables) {
        // Ordering by rowid keeps row order stable between dumps; the quoted name lets table names
        // holding spaces or keywords parse.
        const QByteArray sql = "SELECT * FROM \"" + t.toUtf8() + "\" ORDER BY rowid";
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            // a table without rowid
            const QByteArray plain = "SELECT * FROM \"" + t.toUtf8() + "\"";
            sqlite3_prepare_v2(h, plain.constData(), -1, &st, nullptr);
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            // A Null is found by its column type, since its text would be a null pointer.
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cells << (sqlite3_column_type(st, i) == SQLITE_NULL
                              ? null
                              : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            // For example "Cust: 1 | ACME01 | <null>".
            out << t + ": " + cells.join(" | ");
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return out;
}

// Every row of every table of a server database and where each counter stands, as text, read
// past the program's layer through a connection of its own (the hidden row key left out, as a
// file's is).
QStringList DumpServer(const QString& uri, Nulls nulls)
{
    const QString null = nullText(nulls);
    // PQfinish closes the connection on every return, the failed connection among them.
    std::unique_ptr<PGconn, void (*)(PGconn*)> c(PQconnectdb(uri.toUtf8().constData()), PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        return {"cannot open " + uri};
    auto query = [&](const QByteArray& sql) {
        return std::unique_ptr<PGresult, void (*)(PGresult*)>(PQexec(c.get(), sql.constData()), PQclear);
    };
    QStringList out;
    auto tables = query("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                        "WHERE n.nspname = 'main' AND c.relkind = 'r' ORDER BY c.relname");
    for (int t = 0; t < PQntuples(tables.get()); ++t) {
        const QByteArray name = PQgetvalue(tables.get(), t, 0);
        // A table without a rowid column fails here and is read unordered.
        auto rows = query("SELECT * FROM main.\"" + name + "\" ORDER BY rowid");
        if (PQresultStatus(rows.get()) != PGRES_TUPLES_OK)
            rows = query("SELECT * FROM main.\"" + name + "\"");
        for (int r = 0; r < PQntuples(rows.get()); ++r) {
            QStringList cells;
            for (int i = 0; i < PQnfields(rows.get()); ++i)
                if (qstrcmp(PQfname(rows.get(), i), "rowid") != 0)
                    cells << (PQgetisnull(rows.get(), r, i) ? null : QString::fromUtf8(PQgetvalue(rows.get(), r, i)));
            out << QString::fromUtf8(name) + ": " + cells.join(" | ");
        }
    }
    // last_value is Null for a counter never used, shown as "<unused>".
    auto counters = query("SELECT sequencename, last_value FROM pg_sequences WHERE schemaname = 'main' ORDER BY sequencename");
    for (int r = 0; r < PQntuples(counters.get()); ++r)
        out << QStringLiteral("counter %1: %2").arg(QString::fromUtf8(PQgetvalue(counters.get(), r, 0)),
                                                   PQgetisnull(counters.get(), r, 1) ? QStringLiteral("<unused>")
                                                                                      : QString::fromUtf8(PQgetvalue(counters.get(), r, 1)));
    return out;
}

} // namespace

QStringList Dump(const QString& database, Nulls nulls)
{
    return db::IsServerName(database) ? DumpServer(database, nulls) : DumpFile(database, nulls);
}

// The lines of b that a lacks, and of a that b lacks.
QString Difference(const QStringList& a, const QStringList& b)
{
    // contains ignores order and repeats: a = {x, x} against b = {x} gives "".
    QStringList out;
    for (const QString& l : a)
        if (!b.contains(l))
            out << "was: " + l;
    for (const QString& l : b)
        if (!a.contains(l))
            out << "now: " + l;
    return out.join("\n");
}

} // namespace officeday
