// Moving a company's database between its SQLite file and a PostgreSQL server database (either
// way, or file to file): the target is made as a new company's database is made, from the
// program's own table definitions (keys, indexes and defaults with them), then given the shape of
// the source (tables and fields the source lacks dropped, those it has beyond them added from their
// field shapes), and every row is copied in one transaction. Afterwards every table is read back
// from both sides and compared row for row, each value as text. Counters go on where they were,
// past the numbers of deleted rows too.
#pragma once

#include <QString>
#include <functional>

namespace db {
class Database;
}

namespace maintenance {

using MoveSay = std::function<void(const QString&)>;

// Copies the database from (a file or a server name) into to, which must be new: a file that is not
// there yet, or a server database that holds no table. Says what it does, a line per table, through
// say. Returns "" when every table has been copied and compared equal, else why not; a failed copy
// leaves no half-made target behind (the file is removed, the tables made on the server dropped).
// A source that is itself a copy that did not finish is refused before anything is made.
QString MoveCompanyDatabase(const QString& from, const QString& to, const MoveSay& say);

// Compares every table of a (links and catalogue tables apart) with the table of the same name in
// b: the same fields, the same number of rows and the same rows, each value as text, in any
// order. A line per table through say; "" when all match, else the first difference.
QString CompareDatabases(db::Database& a, db::Database& b, const MoveSay& say);

} // namespace maintenance
