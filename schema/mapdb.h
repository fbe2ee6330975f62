// The map database: a file of its own beside the company databases, holding the postcode grid
// (Grid), the map book pages (Pg), the books on offer (Books) and the note that the grid is
// encoded (GridInfo). Its tables are map.sql; mapdemo.sql is a small grid around the
// demonstration company's yard, already encoded.
#pragma once

#include <QString>
#include <QStringList>

namespace schema {

// The name the demonstration installation gives the map database in its program folder.
inline const QString MapFileName = QStringLiteral("cvmap.mdb");

QStringList MapFiles(); // tables of the map database
QStringList MapDemoFiles(); // rows of the demonstration map database

// Makes a new map database at path: its tables, and with withDemoData the demonstration grid,
// pages and books. An existing file is a DbError; a failed statement removes the half-made file.
void CreateMapDatabase(const QString& path, bool withDemoData = false);

} // namespace schema
