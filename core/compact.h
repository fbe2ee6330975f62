// Compacting a database file in place: VACUUM INTO a new file beside it ("Cpt<base name>.MDB"),
// then that complete copy replaces the original. A safety copy of the original is left first in a
// folder of the temporary folder kept for that company ("<temp>/<company folder name>-<hash>/"),
// so the safety copy of one company never overwrites another's.
#pragma once

#include <QString>
#include <cstdint>

// 1 when the file exists (compacted, or the user declined); 0 when no path is given or the file
// is missing (each reported in a "DBCompact" box). Asks first with askFirst; reports success with
// reportSuccess. No connection may be open on the file meanwhile: when gDB is open on it, it is
// closed for the run and opened again afterwards. A password is accepted and not needed.
// Failures of the copies or the compaction are thrown (std::runtime_error / db::DbError); the
// original is untouched until the compacted copy is complete.
int16_t DBCompact(const QString& dbPath, bool askFirst, bool reportSuccess, const QString& password = QString());

// The names a run uses for dbPath: the compact file beside it, and the safety copy.
QString CompactFileFor(const QString& dbPath);
QString SafetyCopyFor(const QString& dbPath);

// The folder for safety copies: the temporary folder, else "TEMP" in the user's home folder
// (the old C:\TEMP), created when missing.
QString SafetyFolder();
