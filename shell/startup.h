// Start-up (Main): finds corvane.ini, settles the data location and the company, opens and links
// the company's databases, then creates the built-in users, loads settings and caches, logs in,
// applies the rights, runs the one-shot comp_update.sql, shows the splash screen, registers the
// station and sizes the main window. It runs at process start and again after File > Select
// Company picks another company. A broken installation ends it through EndProgram (station.h).
#pragma once

#include "core/subsystems.h"

#include <QString>

namespace db {
class Database;
}

namespace shell {

void Main();

// Opens the company database of gCompanyNo into gDB and sets gIniCompanyName, gDataDir, gDBFile
// and gMiscDBFile; ends the program when cv.mdb is missing, damaged or empty. A company without
// a data folder (or a number with no company) opens the demonstration company, and gCompanyNo
// becomes 0.
void OpenCompanyDB();
// What start-up says of a company database lacking a table the program needs (every table of
// the company's scripts but those the program makes again itself; an empty file opens as a
// database holding nothing); "" when it has them all.
QString MissingCompanyTables(db::Database& d);
// Makes Lorries2 a fresh copy of Lorries in d. The old copy is dropped and the new one made in
// one transaction (a part of the caller's when one is open), so another station never finds the
// table missing; on failure the old copy stays and the error goes on.
void RebuildLorries2(db::Database& d);
// Re-creates in cv_misc.mdb the links to Comp, Lorries, Lorries2 and Types of cv.mdb, and the note
// templates it lost. A company on a server keeps its misc tables in its server database: there
// the schema's misc tables it lacks are made instead.
void LinkMiscTables(bool replace);

// The one-shot script comp_update.sql: one statement per line, trimmed; empty lines and lines
// beginning with "#" skipped. A complete run deletes the file (read-only too). A line the
// database refuses is reported with its number and text, the lines after it are not run, and
// the file is renamed to comp_update.failed (replacing an older one) so that the next start is
// not stopped by it. Returns whether every line ran; true when there is no file.
bool RunCompUpdateScript(const QString& path);
// The name a failed script is kept under, beside it.
inline constexpr const char* kFailedScriptName = "comp_update.failed";

// True in the delivered program: developer mode then rests on the marker alone.
bool IsCompiledRun();

// File > Select Company: closes the active child, asks, and when another company was chosen
// closes the windows of the company left (a window that stays open keeps that company), takes
// the station out of its Connections, unloads the splash screen and runs Main again.
void SelectCompany();

// The start-up step that belongs to the reference data, built after the shell: its install
// function sets the hook (LoadVATTable then LoadProducts).
inline constexpr core::Hook<void()> kLoadCaches{"LoadCaches"};

} // namespace shell
