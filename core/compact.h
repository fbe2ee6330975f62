// Compacting a database file in place. A safety copy of the file is left first in a folder of the
// temporary folder kept for that company ("<temp>/<company folder name>-<hash>/"), so the safety
// copy of one company never overwrites another's; then the file is compacted where it is, under
// SQLite's own locking (db::CompactDatabase): the file is never replaced, so no station's write is
// lost and no station's connection is left on a file that is gone. A station that writes meanwhile
// waits for the run. Compaction renumbers rows, so it does not run while other stations are logged
// on (rows of the station register Connections). A database on a server is compacted there with
// VACUUM ANALYZE under the same rule, with no copy and no connection closed.
#pragma once

#include "core/notice.h"

#include <QString>
#include <cstdint>

namespace core {

// Compacts the database: true when done, false when proceed (asked first when given) answered
// other than Yes. Refused, with nothing changed, when no path is given or the file is missing
// (a "DBCompact" box) or when other stations are logged on (a "Database Maintenance" box). When
// gDB is open on the file, it is closed for the run and opened again afterwards. The compact
// file and its journal that a run of an earlier version left when it was killed ("Cpt<base
// name>.MDB") are removed first. Failures of the copy or the compaction are thrown
// (std::runtime_error / db::DbError, naming the file); the file is then as it was.
bool CompactDatabase(const QString& dbPath, const Ask& proceed = {});
// What the command tells after a run.
Notice CompactFinished();

// At the edge (commands.cpp): CompactDatabase with its boxes. 1 when the file exists
// (compacted, or the user declined); 0, after telling the refusal, when it was refused. Asks
// first with askFirst; tells CompactFinished with reportSuccess. A password is accepted and not
// needed.
int16_t DBCompact(const QString& dbPath, bool askFirst, bool reportSuccess, const QString& password = QString());

// The names for dbPath: the compact file an interrupted run of an earlier version may have left
// beside it, and the safety copy.
QString CompactFileFor(const QString& dbPath);
QString SafetyCopyFor(const QString& dbPath);

// The folder for safety copies: the temporary folder, else "TEMP" in the user's home folder
// (the old C:\TEMP), created when missing.
QString SafetyFolder();

} // namespace core
