// A copy of a database file as one committed state, while other connections go on writing it:
// SQLite's online backup inside one read transaction of the source.
#pragma once

#include <QString>

namespace db {

class Database;

// Copies source's main file into the file snapshot (made or replaced). "" when done, else why not.
QString SnapshotTo(Database& source, const QString& snapshot);

} // namespace db
