// Map references and the postcode grid. A postcode becomes a grid point (metres east and north),
// a map reference in the ticked map books (area, page, square and tenths of a square) and a
// straight-line distance from the yard. All of it comes from the map database the MapSettings
// given name; the company databases are not involved.
//
// Grid stores each point offset by amounts derived from the postcode's own text, so a copied
// map file is of no use without this program. PostcodeToGrid removes the offsets, RecodeGrid
// (run once on a plain grid from frmEnGrid) applies them; the GridInfo row it writes stops a
// second pass from encoding the grid again.
#pragma once

#include "shell/cfgkeys.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace db {
class Database;
}

class frmEnGrid;

namespace customers {

// The map database the look-ups read and the settings they follow, handed to them as the company
// database is.
struct MapSettings {
    QString file; // the map database; "" when there is none
    QString books; // the reference style, "OS" or "AZ"
    QString bookList; // the books ticked, each area followed by ";"
    int32_t baseX = 0; // the yard's grid point, metres; 0 when unknown
    int32_t baseY = 0;
};
// The program's (gMapFile, gMapBooks, gMapBookList, gBaseX, gBaseY).
MapSettings ProgramMapSettings();

// ---- The grid encoding ------------------------------------------------------------------
// offset = kGridOffsetBase + (h mod kGridOffsetSpan), h a 32-bit multiplicative hash of the
// upper-cased postcode text started from the axis's seed. The stored value is the plain value
// plus the offset.
inline constexpr uint32_t kGridSeedX = 0x2545F491u;
inline constexpr uint32_t kGridSeedY = 0x9E3779B9u;
inline constexpr uint32_t kGridHashMul = 31u;
inline constexpr int32_t kGridOffsetBase = 10000;
inline constexpr int32_t kGridOffsetSpan = 200000;

int32_t GridOffsetX(const QString& postcode);
int32_t GridOffsetY(const QString& postcode);
// A plain point as stored, and back.
void EncodeGridPoint(const QString& postcode, int32_t& x, int32_t& y);
void DecodeGridPoint(const QString& postcode, int32_t& x, int32_t& y);

// ---- Look-ups -----------------------------------------------------------------------------
// The map database opened for a run of grid look-ups, closed with it; none when the settings name
// no file or the file is gone.
class MapGrid {
public:
    explicit MapGrid(const MapSettings& map);
    ~MapGrid();
    MapGrid(const MapGrid&) = delete;
    MapGrid& operator=(const MapGrid&) = delete;

    // The open map database, null when there is none.
    db::Database* Database() const { return m_db.get(); }
    // The plain grid point of a postcode (passed trimmed and upper-cased), 0 and 0 when it is
    // unknown, when a stored value is 0 or less, or when there is no map database.
    void PointOf(const QString& postcode, int32_t& x, int32_t& y) const;

private:
    std::shared_ptr<db::Database> m_db;
};

// MapGrid::PointOf of one postcode, the map database opened for this call only.
void PostcodeToGrid(const MapSettings& map, const QString& postcode, int32_t& x, int32_t& y);

// Where a postcode is: its map reference and its straight-line kilometres from the yard.
struct MapPlace {
    QString reference;
    double distance = 0;
};

// The map reference of a postcode in the settings' style ("OS" or "AZ") from the pages of the
// books ticked: "<Area> <page> <letter><row> <sub-column><sub-row>", the last covering page
// winning, with the postcode's distance from the yard. "NF" when no ticked page covers the point;
// "" when the postcode or the map file name is empty, the map file is missing, or the style is
// neither; the distance is 0 with either. Opens the map file afresh for each reference.
MapPlace MapReference(const MapSettings& map, const QString& postcode);

// The rounding of map squares: the whole part of num / den, plus 1 when the first decimal digit
// is above 0 (num >= 0, den > 0), by the program's rounding-up rule.
int64_t RoundUpTenth(int64_t num, int64_t den);

// Straight-line kilometres between two grid points.
double GridDistanceKm(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Straight-line kilometres from the yard (the settings' base point), each axis first rounded to
// whole kilometres (halves to even).
double DistanceFromBase(const MapSettings& map, int32_t x, int32_t y);

// ---- The re-coding pass ------------------------------------------------------------------
// Encodes a plain Grid, listing (and with "Del Bad PC" deleting) rows whose postcode is not of a
// UK shape, reporting in the form's lblProgress and txtErr. A dummy run changes nothing (it
// neither encodes nor deletes); a grid already encoded is never encoded again. The pass runs in one transaction: closing the
// form part way leaves the file as it was. A click while a pass runs is ignored.
void RecodeGrid(const MapSettings& map, frmEnGrid& form);

// The books of the map database's table Books in the table's own order (System Configuration
// lists them); none when there is no map database.
QList<shell::MapBook> ListMapBooks(const MapSettings& map);

} // namespace customers
