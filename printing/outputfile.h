// The output file of a text-template print (corvane's notes, the weighbridge ticket, kelvry's
// notes). Stations whose print records name the same file would write over each other's page
// before a spooler has read it, so a station then writes its own file, "<name>_<station>.<ext>",
// and its end command is given that file instead.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}

namespace printing {

// The file this station writes: the configured one, or, when another station's record of the same
// key names that file too (field outputField of the ";"-separated record), the configured name
// with "_<station>" before its extension. The "#" and "#Global" rows are defaults, not stations.
// Paths are compared as files on disk: a relative one is taken from the program folder
// (ProgramPath), so the configured file may be given stored or resolved.
QString StationOutputFile(db::Database& cv, const QString& station, const QString& key, int outputField,
                          const QString& configured);

// Writes a print's output: as a new file in the folder of path, renamed over the name once it
// is whole, so a link standing at that name is replaced and the file it leads to is neither
// changed nor made. A printer port or a pipe at the name (or one a link leads to) has nothing a
// new file could stand in for: it takes the bytes as before. An existing file keeps its mode;
// one that may be written in a folder that may not is written where it is, never through a
// link. False, with *error saying why, when it cannot be written; no half-written file is left.
bool WriteOutputFile(const QString& path, const QByteArray& bytes, QString* error);

// A shell command line with each mention of the configured file (bare or quoted, standing as a
// whole path or word) replaced by the file actually written, quoted for the shell.
QString CommandForFile(const QString& command, const QString& configured, const QString& actual);

// How long the end command of a print is watched: one that cannot start or fails within it is a
// failed print; one still at work then runs on.
constexpr int kEndCommandWatchMs = 1000;

// A command's arguments (no shell) with each argument that names the configured file replaced by
// the file actually written.
QStringList ArgumentsForFile(const QStringList& arguments, const QString& configured, const QString& actual);

} // namespace printing
