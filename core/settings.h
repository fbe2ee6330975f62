// The settings store: key-value rows of table Opts in the company database. A row's Stn is a
// station ID, "#Global" (the whole company) or "#" (the key's default); Form is the key and
// Opts the value, always text. Station and key travel to SQL as bound values, so any text is
// safe, and match without regard to letter case as the database compares text.
#pragma once

#include <QString>

namespace db {
class Database;
}

namespace core {

// The value of key for station in database (without one, on gDB; "" for Null; not trimmed). A
// missing station row is made from the key's "#" row; when that is missing too, an empty "#" row
// and an empty station row are added (just the one row when the station is "#" itself).
QString GetOpt(db::Database& database, const QString& station, const QString& key);
QString GetOpt(const QString& station, const QString& key);

// Writes value into the station's row of key in database (without one, on gDB; added when
// missing); with alsoDefault the same into the key's "#" row. The empty text is stored as empty
// text, not Null. Always true.
bool SetOpt(db::Database& database, const QString& station, const QString& key, const QString& value,
            bool alsoDefault = false);
bool SetOpt(const QString& station, const QString& key, const QString& value, bool alsoDefault = false);

// The value of the station's row of key in database, "" when there is none. Reads only: no
// fallback to the "#" row, no row added.
QString GetOptFrom(db::Database& database, const QString& station, const QString& key);

// The value GetOpt would give the station for key, read only: its own row's, else the "#"
// row's, else "" (no row added).
QString PeekOpt(db::Database& database, const QString& station, const QString& key);

} // namespace core
