/*
 * Turns postcodes into grid points, map references and distances from the map database, and
 * rewrites its Grid table once so each point is stored offset by a hash of its postcode. MapGrid
 * holds the database open for a run of look-ups. PointOf reads one Grid row and removes the
 * offsets; MapReference matches that point against the Pg page strips of the ticked books and
 * formats the last usable one with referenceOn. RecodeGrid adds the same offsets row by row and
 * writes a GridInfo row, which gridEncoded checks so a second pass leaves the grid alone. Encoding
 * and decoding both go through gridOffset, so they undo each other only while its constants and
 * upper-casing stay as they are.
 */
#include "customers/mapref.h"

#include "customers/frmEnGrid.h"

#include "core/formhelpers.h"
#include "core/dates.h"
#include "core/dbhelpers.h"
#include "core/globals.h"
#include "core/text.h"
#include "db/db.h"
#include "ui/ui.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>

#include <cmath>
#include <optional>
#include <vector>

using namespace core;

namespace customers {

namespace {

// The hash starts at the axis seed and folds in each upper-cased character as h * kGridHashMul +
// code, wrapping in 32 bits, so "ab1" and "AB1" share offsets; the result lies from 10000 to
// 209999.
int32_t gridOffset(const QString& postcode, uint32_t seed)
{
    uint32_t h = seed;
    for (const QChar c : postcode.toUpper())
        h = h * kGridHashMul + c.unicode();
    return kGridOffsetBase + int32_t(h % uint32_t(kGridOffsetSpan));
}

// A map file named but gone since start-up counts as no map database.
bool mapFileThere(const MapSettings& map)
{
    // Checked at each opening, so a file removed since start-up gives no database rather than a
    // failed open.
    return !map.file.isEmpty() && QFileInfo::exists(map.file);
}

int64_t longOf(db::Recordset& rs, const char* column)
{
    // A null column reads as 0, which PointOf treats as an unknown point and usable() rejects as a
    // page size.
    const db::Field& f = rs[QLatin1String(column)];
    return f.isNull() ? 0 : f.toLong();
}

// One page strip of Pg, as the reference needs it.
struct PageStrip {
    int64_t x0 = 0, y0 = 0;
    int64_t pgW = 0, pgH = 0, gridSz = 0;
    int64_t pg0 = 0, col1 = 0;
    QString area;
};

// Page data that would divide by nothing is passed over, as if it covered nothing.
bool usable(const PageStrip& p)
{
    // gridSz must be at least 10 because referenceOn divides by gridSz / 10; pgW and pgH multiply
    // into the divisors for page and row.
    return p.gridSz >= 10 && p.pgW > 0 && p.pgH > 0;
}

// half-to-even rounding of n / 2
int64_t halfToEven(int64_t n)
{
    // For example, n = 251 gives q = 125, which is odd, so 126; n = 253 gives q = 126, which is
    // even, so 126; an even n is halved exactly.
    const int64_t q = n / 2;
    return (n % 2 != 0 && q % 2 != 0) ? q + 1 : q;
}

// Example (OS, gridSz 1000, pgW 4, pgH 3, x0 = y0 = 0, Pg0 10, Col1 0, point 5300,1250): page 11,
// ex 1300 gives column 2 "B" and s1 3, ey 1250 gives row 2 and s2 3, so "<Area> 11 B2 33".
QString referenceOn(const PageStrip& p, int64_t x, int64_t y, bool azStyle)
{
    static const QString letters = QStringLiteral("ABCDEFGHIJKL");
    const int64_t tenth = p.gridSz / 10;
    const int64_t width = p.pgW * p.gridSz;
    // Pages are counted in whole page widths east of X0, starting at Pg0.
    const int64_t page = p.pg0 + (x - p.x0) / width;
    const bool odd = page % 2 == 1;
    const int64_t c = (odd && p.col1 > 0) ? p.col1 : 0;
    // Only on odd pages with a Col1 do columns start at Col1, and only in AZ style is x then
    // shifted by half a square.
    const int64_t h = (azStyle && odd && p.col1 > 0) ? halfToEven(p.gridSz) : 0;

    const int64_t ex = (x - p.x0) % width + h;
    const int64_t s1 = RoundUpTenth(ex % p.gridSz, tenth);
    const int64_t k = RoundUpTenth(ex, p.gridSz);
    const int64_t col = c + k;
    QString letter;
    // A point exactly on the page's west edge (column 0) gets "A", the same as column 1; a column
    // above 12 leaves the letter empty.
    if (col == 0)
        letter = QStringLiteral("A");
    else if (col >= 1 && col <= 12)
        letter = letters.at(int(col - 1));

    const int64_t ey = (y - p.y0) % (p.pgH * p.gridSz);
    const int64_t s2 = RoundUpTenth(ey % p.gridSz, tenth);
    const int64_t n = RoundUpTenth(ey, p.gridSz);
    // AZ counts rows down from 10, so n = 2 becomes row 8.
    const int64_t row = azStyle ? 10 - n : n;

    return QStringLiteral("%1 %2 %3%4 %5%6").arg(p.area).arg(page).arg(letter).arg(row).arg(s1).arg(s2);
}

// With no GridInfo table the grid has never been encoded; any row with Encoded True counts as
// encoded.
bool gridEncoded(db::Database& database)
{
    if (!database.TableDefs().Contains(QStringLiteral("GridInfo")))
        return false;
    auto rs = database.OpenRecordset(QStringLiteral("SELECT * FROM GridInfo WHERE Encoded = True"));
    return !rs->Eof();
}

void markGridEncoded(db::Database& database)
{
    // The table is created on the first encoding pass only.
    if (!database.TableDefs().Contains(QStringLiteral("GridInfo")))
        database.Execute(QStringLiteral("CREATE TABLE GridInfo (Encoded YESNO, EncodedOn TEXT(30))"));
    database.Execute(QStringLiteral("INSERT INTO GridInfo (Encoded, EncodedOn) VALUES (True, ?)"),
                     {vb::Variant(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")))});
}

QString progressText(long remaining, long bad)
{
    // For example 45000 remaining and 12 bad gives "45000, Bad PC: 12".
    return QStringLiteral("%1, Bad PC: %2").arg(remaining).arg(bad);
}

} // namespace

// ---- The grid encoding ----------------------------------------------------------------------

int32_t GridOffsetX(const QString& postcode) { return gridOffset(postcode, kGridSeedX); }
int32_t GridOffsetY(const QString& postcode) { return gridOffset(postcode, kGridSeedY); }

// EncodeGridPoint adds exactly what DecodeGridPoint subtracts, so a point survives the round trip.
void EncodeGridPoint(const QString& postcode, int32_t& x, int32_t& y)
{
    x += GridOffsetX(postcode);
    y += GridOffsetY(postcode);
}

void DecodeGridPoint(const QString& postcode, int32_t& x, int32_t& y)
{
    x -= GridOffsetX(postcode);
    y -= GridOffsetY(postcode);
}

// ---- Look-ups -------------------------------------------------------------------------------

MapSettings ProgramMapSettings()
{
    // A copy of the globals as they are at the call; later changes need a new call.
    return {gMapFile, gMapBooks, gMapBookList, gBaseX, gBaseY};
}

MapGrid::MapGrid(const MapSettings& map)
{
    // The database stays null when the file is missing, and each look-up then returns its empty
    // result.
    if (mapFileThere(map))
        m_db = db::Database::Open(map.file);
}

MapGrid::~MapGrid()
{
    if (m_db)
        m_db->Close();
}

void MapGrid::PointOf(const QString& postcode, int32_t& x, int32_t& y) const
{
    // Zeroed first, so every early return reports 0 and 0.
    x = 0;
    y = 0;
    if (!m_db)
        return;
    int64_t sx = 0, sy = 0;
    {
        // Only the first matching row is used.
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM Grid WHERE PC = ?"), {vb::Variant(postcode)});
        if (!rs->Eof()) {
            sx = longOf(*rs, "X");
            sy = longOf(*rs, "Y");
        }
        rs->Close();
    }
    // Both stored values must be above 0 before the offsets are removed; otherwise the point stays
    // 0 and 0.
    if (sx > 0 && sy > 0) {
        x = int32_t(sx);
        y = int32_t(sy);
        DecodeGridPoint(postcode, x, y);
    }
}

void PostcodeToGrid(const MapSettings& map, const QString& postcode, int32_t& x, int32_t& y)
{
    // The temporary MapGrid opens and closes the map file within this one call.
    MapGrid(map).PointOf(postcode, x, y);
}

MapPlace MapReference(const MapSettings& map, const QString& postcode)
{
    if (postcode.isEmpty() || map.file.isEmpty())
        return {};
    const MapGrid grid(map);
    if (!grid.Database())
        return {};

    int32_t x = 0, y = 0;
    grid.PointOf(postcode, x, y);

    std::vector<PageStrip> pages;
    {
        // A strip matches when the point lies between X0 and X1 and between Y0 and Y0 + PgH *
        // GridSz, and when its Area text occurs anywhere in the ticked book list.
        auto rs = grid.Database()->OpenRecordset(
            QStringLiteral("SELECT * FROM Pg WHERE X0 <= ? AND X1 >= ? AND Y0 <= ? AND (Y0 + (PgH * GridSz)) >= ? "
                           "AND InStr(?, Area) > 0"),
            {vb::Variant(x), vb::Variant(x), vb::Variant(y), vb::Variant(y), vb::Variant(map.bookList)});
        for (; !rs->Eof(); rs->MoveNext()) {
            PageStrip p;
            p.x0 = longOf(*rs, "X0");
            p.y0 = longOf(*rs, "Y0");
            p.pgW = longOf(*rs, "PgW");
            p.pgH = longOf(*rs, "PgH");
            p.gridSz = longOf(*rs, "GridSz");
            p.pg0 = longOf(*rs, "Pg0");
            p.col1 = longOf(*rs, "Col1");
            p.area = (*rs)[QStringLiteral("Area")].toString();
            if (usable(p))
                pages.push_back(p);
        }
    }
    if (pages.empty())
        return {QStringLiteral("NF")};

    // The style is checked only after pages were found, so with neither style a point on no ticked
    // page still gives "NF".
    const bool os = map.books == QLatin1String("OS");
    const bool az = map.books == QLatin1String("AZ");
    if (!os && !az)
        return {};

    // The last page returned wins.
    return {referenceOn(pages.back(), x, y, az), DistanceFromBase(map, x, y)};
}

int64_t RoundUpTenth(int64_t num, int64_t den)
{
    // Goes through double division and RoundUpDec to 0 places: 1300 / 1000 = 1.3 gives 2, and 3000
    // / 1000 gives 3.
    return int64_t(core::RoundUpDec(double(num) / double(den), 0));
}

double GridDistanceKm(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The difference is taken in 64 bits so that two far-apart int32 points cannot overflow.
    const double dx = double(int64_t(x1) - x2) / 1000.0;
    const double dy = double(int64_t(y1) - y2) / 1000.0;
    return std::sqrt(dx * dx + dy * dy);
}

double DistanceFromBase(const MapSettings& map, int32_t x, int32_t y)
{
    // nearbyint rounds halves to even in the default rounding mode.
    const double dx = std::nearbyint(double(int64_t(map.baseX) - x) / 1000.0);
    const double dy = std::nearbyint(double(int64_t(map.baseY) - y) / 1000.0);
    return std::sqrt(dx * dx + dy * dy);
}

// ---- The re-coding pass -----------------------------------------------------------------------

void RecodeGrid(const MapSettings& map, frmEnGrid& form)
{
    // ui::DoEvents inside the loop lets a second click re-enter; this flag makes that call return
    // at once.
    static bool running = false;
    if (running)
        return;

    const MapGrid grid(map);
    db::Database* conn = grid.Database();
    if (!conn)
        return;

    running = true;
    struct Done {
        // Resets the flag on every return, including the early ones.
        ~Done() { running = false; }
    } done; // however the pass ends

    // Becomes null if the form is deleted during DoEvents, which the loop checks before touching
    // it again.
    QPointer<frmEnGrid> f(&form);
    // Read once: a tick changed part way must not leave half the grid encoded.
    // A dummy run only lists and counts: it neither encodes nor deletes.
    const bool dummy = form.chkDummy->isChecked();
    const bool deleteBad = form.chkDel->isChecked() && !dummy;
    const bool alreadyEncoded = gridEncoded(*conn);
    const bool encode = !dummy && !alreadyEncoded;
    // A dummy run never writes; an already encoded grid with Del ticked still writes, but only the
    // deletions.
    const bool writes = encode || deleteBad;

    auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM Grid ORDER BY PC"));
    form.lblProgress->setText(QStringLiteral("Running ..."));
    // An empty Grid ends here, with the label left at "Running ...".
    if (rs->Eof())
        return;

    // A pass that writes is one transaction: the form closing mid-pass, or an error, leaves the
    // file as it was (the destructor rolls back).
    std::optional<db::Transaction> tx;
    if (writes)
        tx.emplace(*conn);
    // Moving to the end and back means RecordCount is taken after every row has been reached.
    rs->MoveLast();
    rs->MoveFirst();
    long remaining = rs->RecordCount();
    long bad = 0;
    while (!rs->Eof()) {
        const QString pc = (*rs)[QStringLiteral("PC")].toString();
        bool deleted = false;
        if (!IsUkPostcode(pc)) {
            ++bad;
            f->txtErr->appendPlainText(pc);
            deleted = deleteBad;
        }
        // Deleted rows are not encoded, and a null X or Y stays null.
        if (!deleted && encode) {
            db::Field& fx = (*rs)[QStringLiteral("X")];
            db::Field& fy = (*rs)[QStringLiteral("Y")];
            rs->Edit();
            if (!fx.isNull())
                fx = vb::Variant(int64_t(fx.toLong() + GridOffsetX(pc)));
            if (!fy.isNull())
                fy = vb::Variant(int64_t(fy.toLong() + GridOffsetY(pc)));
            rs->Update();
        }
        --remaining;
        // With 12000 rows, the label changes at 10000, 5000 and 0 remaining.
        if (remaining % 5000 == 0)
            f->lblProgress->setText(progressText(remaining, bad));
        ui::DoEvents();
        if (!f)
            return; // the form went mid-pass
        // The deletion waits until after the form check, so an early return leaves the row to the
        // rollback.
        if (deleted)
            core::DeleteAndMoveNext(*rs);
        else
            rs->MoveNext();
    }
    // The marker is written inside the same transaction, so it is committed together with the
    // encoding or not at all.
    if (encode)
        markGridEncoded(*conn);
    if (tx)
        tx->Commit();
    QString text = progressText(remaining, bad);
    if (alreadyEncoded && !dummy)
        text += QStringLiteral(" - grid already encoded, not changed");
    f->lblProgress->setText(text);
    rs->Close();
}

QList<shell::MapBook> ListMapBooks(const MapSettings& map)
{
    // Each row of Books becomes ID, Pub, Area and Book, in that order.
    QList<shell::MapBook> books;
    const MapGrid grid(map);
    if (!grid.Database())
        return books;
    auto rs = grid.Database()->OpenRecordset(QStringLiteral("SELECT * FROM Books"));
    for (; !rs->Eof(); rs->MoveNext())
        books.append({(*rs)["ID"].toString(), (*rs)["Pub"].toString(), (*rs)["Area"].toString(),
                      (*rs)["Book"].toString()});
    rs->Close();
    return books;
}

} // namespace customers
