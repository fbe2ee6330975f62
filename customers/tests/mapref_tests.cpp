// Map references, grid look-ups, distances and the grid re-coding pass, on real map database
// files made from the program's own DDL.
#include "customers/install.h"
#include "customers/frmEnGrid.h"
#include "customers/mapref.h"

#include "core/globals.h"
#include "db/db.h"
#include "schema/mapdb.h"
#include "shell/commands.h"
#include "testsupport/errorlog.h"
#include "ui/scripted.h"
#include "ui/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace core;

using namespace customers;

namespace {

// A postcode with the grid point it stands for as plain numbers, before any per-postcode offset is
// added; the re-coding fixture stores these as they are and the demo check reads them back.
struct PlainPoint {
    const char* pc;
    int32_t x, y;
};

// Each test gets its own temporary folder and a map file path inside it; the file itself is only
// made by makeMap, by CreateMapDatabase or by the test writing it.
class MapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::EnsureApplication();
        // Globals such as gMapFile, gMapBooks, gMapBookList and gBaseX left by an earlier test
        // would otherwise steer this one; they are reset again in TearDown.
        ResetProgramState();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("cvmap.mdb");
    }
    void TearDown() override
    {
        ResetProgramState();
    }

    // An empty map database with the test pages; gMapFile names it.
    void makeMap()
    {
        // The second argument false gives the empty database that makeMap fills; true, used
        // further down, gives the demonstration map with its own books and grid rows.
        schema::CreateMapDatabase(path, false);
        // ProgramMapSettings reads the file name from here, so every look-up below opens this
        // file.
        gMapFile = path;
        auto m = db::Database::Open(path);
        const char* pg = "INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
        // 1 km squares, 4 x 10 to a page, first page 123, no column offset.
        m->Execute(pg, {100000, 199999, 300000, 4, 10, 1000, 123, 0, "SE"});
        // 500 m squares, 6 x 8 to a page, first page 7 (odd), odd pages start at column 2.
        m->Execute(pg, {500000, 599999, 500000, 6, 8, 500, 7, 2, "AB"});
    }
    // Stores the point exactly as given, with no offset: the state of a grid before the re-coding
    // pass has run over it.
    void addPlain(const QString& pc, int32_t x, int32_t y)
    {
        auto m = db::Database::Open(path);
        m->Execute("INSERT INTO Grid (PC, X, Y) VALUES (?, ?, ?)", {pc, x, y});
    }
    // The point is encoded in place with its own postcode as the key, so the stored row is what
    // PostcodeToGrid decodes back to x and y, as the grid look-up test checks.
    void addEncoded(const QString& pc, int32_t x, int32_t y)
    {
        EncodeGridPoint(pc, x, y);
        addPlain(pc, x, y);
    }
    // Every Grid row as "PC X Y", in postcode order.
    QStringList gridRows()
    {
        // Rows are listed in postcode order so that two lists taken before and after a pass
        // compare as equal whenever the rows are.
        auto m = db::Database::Open(path);
        QStringList out;
        for (auto rs = m->OpenRecordset("SELECT * FROM Grid ORDER BY PC"); !rs->Eof(); rs->MoveNext())
            out << QString("%1 %2 %3").arg((*rs)["PC"].toString(), (*rs)["X"].toString(), (*rs)["Y"].toString());
        return out;
    }
    // The re-coding pass writes a GridInfo row on its first real run; the tests count these rows
    // to see whether the grid was marked as encoded.
    long markerRows()
    {
        auto m = db::Database::Open(path);
        return m->OpenRecordset("SELECT * FROM GridInfo")->RecordCount();
    }

    // The folder and every file in it are removed when the fixture is destroyed, so each test
    // starts without a map file.
    QTemporaryDir dir;
    QString path;
};

// ---- Map references -------------------------------------------------------------------------

TEST_F(MapTest, ReferencesGiveTheirExactTexts)
{
    makeMap();
    struct Case {
        const char* what;
        int32_t x, y;
        const char* style;
        const char* books;
        const char* expected;
    };
    // A worked case: on the SE page 105350 lies 5350 m east of X0, which is five 1 km squares;
    // with four squares to a page that is page 123 + 1 = 124 and column 5 − 4 = 1, written B.
    const Case cases[] = {
        {"area, page, letter, row, sub-column, sub-row", 101350, 306450, "OS", "SE;", "SE 123 B7 45"},
        {"AZ rows fall going north", 101350, 306450, "AZ", "SE;", "SE 123 B3 45"},
        {"first tenth counts in the previous column", 101050, 306450, "OS", "SE;", "SE 123 A7 15"},
        {"past the first tenth: next column", 101100, 306450, "OS", "SE;", "SE 123 B7 15"},
        {"on the square's edge", 101000, 306450, "OS", "SE;", "SE 123 A7 05"},
        {"column 0 is A", 100050, 306450, "OS", "SE;", "SE 123 A7 15"},
        {"sub-column 10 written in full", 100950, 300350, "OS", "SE;", "SE 123 A1 104"},
        {"pages run west to east", 105350, 306450, "OS", "SE;", "SE 124 B7 45"},
        {"odd AZ page: column offset and half-square shift", 500100, 501230, "AZ", "AB;", "AB 7 C7 75"},
        {"odd OS page: column offset, no shift", 500100, 501230, "OS", "AB;", "AB 7 C3 25"},
        {"even page: no offset", 503100, 501230, "AZ", "AB;", "AB 8 A7 25"},
        {"area inside a longer code qualifies", 101350, 306450, "OS", "XSE;", "SE 123 B7 45"},
        {"book not ticked", 101350, 306450, "OS", "AB;", "NF"},
        {"no books ticked", 101350, 306450, "OS", "", "NF"},
        {"unknown style builds nothing", 101350, 306450, "", "SE;", ""},
    };
    // The counter gives each case its own postcode (T1 1AA, T2 1AA, …), so a row added for an
    // earlier case cannot answer a later one.
    int n = 0;
    for (const Case& c : cases) {
        const QString pc = QString("T%1 1AA").arg(++n);
        addEncoded(pc, c.x, c.y);
        // gMapBooks picks the reference style; the cases use "OS" and "AZ", and the last case
        // shows that an empty style builds an empty reference rather than "NF".
        gMapBooks = c.style;
        // The ticked books as a list of areas, each ended by ';'; an empty list ticks nothing and
        // gives "NF".
        gMapBookList = c.books;
        EXPECT_EQ(MapReference(ProgramMapSettings(), pc).reference, QString(c.expected)) << c.what;
    }
    // Once the style and the books are valid, a postcode missing from Grid gives "NF", not the
    // empty text that an unknown style gives.
    gMapBooks = "OS";
    gMapBookList = "SE;AB;";
    EXPECT_EQ(MapReference(ProgramMapSettings(), "QQ9 9QQ").reference, "NF") << "a postcode not in the grid";
}

TEST_F(MapTest, LastCoveringPageWins)
{
    makeMap();
    auto m = db::Database::Open(path);
    // A second page over exactly the same ranges as the SE page, under area SX with first page 50,
    // added after SE.
    m->Execute("INSERT INTO Pg (X0, X1, Y0, PgW, PgH, GridSz, Pg0, Col1, Area) "
               "VALUES (100000, 199999, 300000, 4, 10, 1000, 50, 0, 'SX')");
    // Drops this connection before the look-ups open the file themselves.
    m.reset();
    addEncoded("SE1 2AB", 101350, 306450);
    gMapBooks = "OS";
    // With both areas ticked the SX page, the later of the two covering pages, gives the
    // reference; with only SE ticked, the SE page does.
    gMapBookList = "SE;SX;";
    EXPECT_EQ(MapReference(ProgramMapSettings(), "SE1 2AB").reference, "SX 50 B7 45");
    gMapBookList = "SE;";
    EXPECT_EQ(MapReference(ProgramMapSettings(), "SE1 2AB").reference, "SE 123 B7 45");
}

TEST_F(MapTest, DistanceComesWithAReferenceFoundAndIsZeroOtherwise)
{
    makeMap();
    addEncoded("SE1 2AB", 101350, 306450);
    addEncoded("FA1 1AR", 900000, 900000); // in the grid, on no page
    gMapBookList = "SE;";
    gBaseX = 101350 - 2600;
    gBaseY = 306450 - 3600;
    struct Case {
        const char* postcode;
        const char* style;
        const char* reference;
        double distance;
    };
    const Case cases[] = {
        {"SE1 2AB", "OS", "SE 123 B7 45", 5.0},
        {"FA1 1AR", "OS", "NF", 0.0},
        {"", "OS", "", 0.0},
        {"SE1 2AB", "XX", "", 0.0},
    };
    for (const Case& c : cases) {
        gMapBooks = c.style;
        const MapPlace place = MapReference(ProgramMapSettings(), c.postcode);
        EXPECT_EQ(place.reference, QString(c.reference)) << c.postcode << " " << c.style;
        EXPECT_DOUBLE_EQ(place.distance, c.distance) << c.postcode << " " << c.style;
    }
}

TEST_F(MapTest, EveryLookUpReadsTheMapFileAsItIsNow)
{
    makeMap();
    addEncoded("SE1 2AB", 101350, 306450);
    gMapBooks = "OS";
    gMapBookList = "SE;";
    const MapSettings map = ProgramMapSettings();
    int32_t x = 0, y = 0;
    // PostcodeToGrid writes its result into x and y, which are passed by reference.
    PostcodeToGrid(map, "SE1 2AB", x, y);
    EXPECT_EQ(x, 101350);
    EXPECT_EQ(MapReference(map, "SE1 2AB").reference, "SE 123 B7 45");
    // A map file replaced between look-ups (a new edition) is the one the next look-ups read.
    ASSERT_TRUE(QFile::remove(path));
    makeMap();
    addEncoded("SE1 2AB", 102350, 306450);
    EXPECT_EQ(MapReference(map, "SE1 2AB").reference, "SE 123 C7 45");
    PostcodeToGrid(map, "SE1 2AB", x, y);
    EXPECT_EQ(x, 102350);
}

// ---- Grid look-up ---------------------------------------------------------------------------

TEST_F(MapTest, PostcodeToGridRemovesTheOffset)
{
    makeMap();
    addEncoded("NB4 7QT", 452300, 381700);
    addPlain("ZX1 1AA", 0, 123456);
    int32_t x = -1, y = -1;

    PostcodeToGrid(ProgramMapSettings(), "NB4 7QT", x, y);
    EXPECT_EQ(x, 452300);
    EXPECT_EQ(y, 381700);

    PostcodeToGrid(ProgramMapSettings(), "nb4 7qt", x, y); // the file compares without case; so must the offset
    EXPECT_EQ(x, 452300);
    EXPECT_EQ(y, 381700);

    PostcodeToGrid(ProgramMapSettings(), "ZX1 1AA", x, y);
    EXPECT_EQ(x, 0) << "a stored 0 gives nothing although the row exists";
    EXPECT_EQ(y, 0);

    // Non-zero values going in show that a postcode not found sets both outputs to 0 rather than
    // leaving them unchanged.
    x = y = 7;
    PostcodeToGrid(ProgramMapSettings(), "NB9 9ZZ", x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(MapTest, EncodingIsPerPostcodeAndReversible)
{
    int32_t x = 452300, y = 381700;
    EncodeGridPoint("NB4 7QT", x, y);
    EXPECT_NE(x, 452300);
    EXPECT_NE(y, 381700);
    int32_t x2 = 452300, y2 = 381700;
    // The same point under another postcode encodes to a different x, so the offset depends on the
    // postcode, not only on the point.
    EncodeGridPoint("NB4 7QU", x2, y2);
    EXPECT_NE(x, x2);
    DecodeGridPoint("NB4 7QT", x, y);
    EXPECT_EQ(x, 452300);
    EXPECT_EQ(y, 381700);
}

TEST_F(MapTest, NoMapDatabaseGivesNothing)
{
    // Starting at 5 shows that a map file that is missing or unnamed clears both outputs to 0.
    int32_t x = 5, y = 5;
    // An empty file name and a path to a file that does not exist are both expected to give
    // nothing.
    for (const QString& file : {QString(), dir.filePath("gone.mdb")}) {
        gMapFile = file;
        PostcodeToGrid(ProgramMapSettings(), "NB4 7QT", x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        const MapPlace place = MapReference(ProgramMapSettings(), "NB4 7QT");
        EXPECT_EQ(place.reference, "");
        EXPECT_EQ(place.distance, 0.0);
    }
    frmEnGrid form;
    form.chkDummy->setChecked(false);
    // With no map database the pass leaves the progress label at its starting text.
    RecodeGrid(ProgramMapSettings(), form);
    EXPECT_EQ(form.lblProgress->text(), "Progress");
}

TEST_F(MapTest, MapBooksAreListedInTableOrder)
{
    // A map file that does not exist lists no books.
    gMapFile = dir.filePath("gone.mdb");
    EXPECT_TRUE(ListMapBooks(ProgramMapSettings()).isEmpty());
    const QString demo = dir.filePath("demo-map.mdb");
    schema::CreateMapDatabase(demo, true);
    gMapFile = demo;
    const QList<shell::MapBook> books = ListMapBooks(ProgramMapSettings());
    // The demo's two books come out in table order, WS before NB, not sorted by area.
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0].area, "WS");
    EXPECT_EQ(books[1].area, "NB");
    EXPECT_FALSE(books[1].book.isEmpty());
}

// ---- Distances ------------------------------------------------------------------------------

TEST(MapDistance, RoundingOfSquares)
{
    struct Case {
        int64_t num, den, r;
    };
    // Each case expects the quotient to go up to the next whole number unless what lies past the
    // whole is at most half a tenth: 2.37 gives 3 and 4.1 gives 5, but 2.05 gives 2 and 0.05 gives
    // 0.
    const Case cases[] = {{237, 100, 3}, {205, 100, 2}, {5, 100, 0}, {50, 100, 1}, {995, 100, 10}, {4100, 1000, 5}, {1000, 1000, 1}, {0, 50, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundUpTenth(c.num, c.den), c.r) << c.num << "/" << c.den;
}

TEST(MapDistance, StraightLineAndFromBase)
{
    // A plain TEST has no fixture to reset the globals, so it resets them itself before and after.
    ResetProgramState();
    gBaseX = 400000;
    gBaseY = 300000;
    struct Case {
        int32_t dx, dy;
        double grid, base;
    };
    // The straight-line figure is exact, while the distance from base rounds each axis to whole
    // kilometres with halves to even (0.5 → 0, 1.5 → 2, 2.5 → 2) before taking the hypotenuse, as
    // 1500 and 2500 giving 2 and 2 show.
    const Case cases[] = {
        {2600, 3600, 4.4407206622, 5.0}, // each axis rounded first from the yard
        {500, 500, 0.7071067812, 0.0}, // halves go to the even 0
        {1500, 0, 1.5, 2.0},
        {2500, 0, 2.5, 2.0},
        {-1500, -2500, 2.9154759474, 2.8284271247},
        {0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const int32_t x = gBaseX + c.dx, y = gBaseY + c.dy;
        EXPECT_NEAR(GridDistanceKm(gBaseX, gBaseY, x, y), c.grid, 1e-9) << c.dx << "," << c.dy;
        // Swapping the two points must give the same straight-line distance.
        EXPECT_NEAR(GridDistanceKm(x, y, gBaseX, gBaseY), c.grid, 1e-9);
        EXPECT_NEAR(DistanceFromBase(ProgramMapSettings(), x, y), c.base, 1e-9) << c.dx << "," << c.dy;
    }
    ResetProgramState();
}

// ---- The re-coding pass ---------------------------------------------------------------------

class RecodeTest : public MapTest {
protected:
    // Every fixture point is stored plain, including "ZZ" and "AB12 3CI", which the pass reports
    // as bad postcodes.
    void SetUp() override
    {
        MapTest::SetUp();
        makeMap();
        for (const PlainPoint& p : points)
            addPlain(p.pc, p.x, p.y);
    }
    // dummy ticks chkDummy, a run that writes nothing; del ticks chkDel, which deletes the bad
    // postcodes on a real run.
    void run(bool dummy, bool del)
    {
        form.chkDummy->setChecked(dummy);
        form.chkDel->setChecked(del);
        RecodeGrid(ProgramMapSettings(), form);
    }
    static constexpr PlainPoint points[] = {
        {"NB1 2AB", 449800, 384200}, {"NB4 7QT", 452300, 381700}, {"ZZ", 100, 200}, {"AB12 3CI", 300, 400}};
    // The pass reports through this form's txtErr list and lblProgress label, which the tests read
    // back.
    frmEnGrid form;
};

TEST_F(RecodeTest, DummyRunChangesNothing)
{
    const QStringList before = gridRows();
    run(true, false);
    EXPECT_EQ(gridRows(), before);
    // The two bad postcodes are listed under a heading line, AB12 3CI before ZZ.
    EXPECT_EQ(form.txtErr->toPlainText(), "Bad Post Codes List\nAB12 3CI\nZZ");
    EXPECT_EQ(form.lblProgress->text(), "0, Bad PC: 2");
    EXPECT_EQ(markerRows(), 0);
}

TEST_F(RecodeTest, DummyRunDeletesNothingEvenWithDelBadPC)
{
    const QStringList before = gridRows();
    // chkDel is ticked as well, yet the dummy run still deletes no rows and writes no marker.
    run(true, true);
    EXPECT_EQ(gridRows(), before);
    EXPECT_EQ(form.txtErr->toPlainText(), "Bad Post Codes List\nAB12 3CI\nZZ");
    EXPECT_EQ(form.lblProgress->text(), "0, Bad PC: 2");
    EXPECT_EQ(markerRows(), 0);
}

TEST_F(RecodeTest, RealRunEncodesOnceOnly)
{
    // A map file from before the marker table: the pass makes it.
    db::Database::Open(path)->Execute("DROP TABLE GridInfo");
    run(false, false);
    EXPECT_EQ(form.lblProgress->text(), "0, Bad PC: 2");
    for (const PlainPoint& p : points) {
        int32_t x = 0, y = 0;
        PostcodeToGrid(ProgramMapSettings(), p.pc, x, y);
        EXPECT_EQ(x, p.x) << p.pc; // bad postcodes that are kept are encoded too
        EXPECT_EQ(y, p.y) << p.pc;
    }
    // The first real pass also writes the marker row that tells later passes the grid is already
    // encoded.
    EXPECT_EQ(markerRows(), 1);

    const QStringList encoded = gridRows();
    // With the marker present a second real pass leaves every row as it is and says so in the
    // label.
    run(false, false);
    EXPECT_EQ(gridRows(), encoded) << "a second pass must not add the offsets again";
    EXPECT_EQ(form.lblProgress->text(), "0, Bad PC: 2 - grid already encoded, not changed");
    EXPECT_EQ(markerRows(), 1);

    // Deleting bad postcodes still works on an encoded grid.
    run(false, true);
    // With chkDel ticked on an encoded grid the two bad rows are removed and the two good ones are
    // kept, and they still decode.
    EXPECT_EQ(gridRows().size(), 2);
    int32_t x = 0, y = 0;
    PostcodeToGrid(ProgramMapSettings(), "NB4 7QT", x, y);
    EXPECT_EQ(x, 452300);
}

// The pass deletes as it walks: when the last row left is deleted the walk is at its end.
TEST_F(RecodeTest, DeletingEveryRowLeftEndsThePass)
{
    // Leaves only the two bad postcodes, so the pass deletes every row it walks over.
    db::Database::Open(path)->Execute("DELETE FROM Grid WHERE PC IN ('NB1 2AB', 'NB4 7QT')");
    run(false, true);
    EXPECT_EQ(gridRows(), QStringList());
    EXPECT_EQ(form.txtErr->toPlainText(), "Bad Post Codes List\nAB12 3CI\nZZ");
    EXPECT_EQ(form.lblProgress->text(), "0, Bad PC: 2");
}

TEST_F(RecodeTest, EmptyGridStopsAtRunning)
{
    db::Database::Open(path)->Execute("DELETE FROM Grid");
    run(false, false);
    // An empty grid leaves the label at "Running ..." and writes no marker.
    EXPECT_EQ(form.lblProgress->text(), "Running ...");
    EXPECT_EQ(markerRows(), 0);
}

TEST_F(RecodeTest, ClosingTheFormMidPassLeavesTheFileAsItWas)
{
    const QStringList before = gridRows();
    // The form is made on the heap and deleted when closed, so closing it mid-pass ends its life
    // while RecodeGrid still holds it.
    auto* f = new frmEnGrid;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->chkDummy->setChecked(false);
    // Close the window from inside the pass's first yield.
    QMetaObject::invokeMethod(
        f, [f] { f->close(); }, Qt::QueuedConnection);
    // The guard becomes null when the form has been deleted, so the delete at the end only removes
    // a form that outlived the close.
    QPointer<frmEnGrid> guard(f);
    RecodeGrid(ProgramMapSettings(), *f);
    // Deferred deletes are flushed so the form closed at 507 is gone before the file is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gridRows(), before);
    EXPECT_EQ(markerRows(), 0);
    delete guard.data();
}

// ---- The form and its command -----------------------------------------------------------------

TEST_F(MapTest, EncodeGridCommandOpensTheFormAndShowsReferencesLive)
{
    makeMap();
    addEncoded("SE1 2AB", 101350, 306450);
    gMapBooks = "OS";
    gMapBookList = "SE;";
    // Commands left from other tests are cleared first, and again at the end, so only the customer
    // commands installed here are run.
    core::Subsystems().ClearCommands();
    customers::Install(core::Subsystems());
    ASSERT_TRUE(shell::RunCommand("mnuDev_EncodeGrid"));
    frmEnGrid* form = nullptr;
    // The form is found among the visible top-level windows, since the command does not return it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<frmEnGrid*>(w); f && f->isVisible())
            form = f;
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->windowTitle().contains("Encode Grid"));
    EXPECT_EQ(gHelpTopic, "engrid");
    EXPECT_TRUE(form->chkDummy->isChecked());
    EXPECT_EQ(form->txtErr->toPlainText(), "Bad Post Codes List");

    // Typing a postcode shows its map reference in the progress label straight away, and clearing
    // the box clears the label.
    form->txtPC->setText("SE1 2AB");
    EXPECT_EQ(form->lblProgress->text(), "SE 123 B7 45");
    form->txtPC->setText("");
    EXPECT_EQ(form->lblProgress->text(), "");
    form->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    core::Subsystems().ClearCommands();
}

// A map file that cannot be read fails the live reference and the pass at the form's boundary:
// the user is told what failed and why, and each failure is a line of the error log.
TEST_F(MapTest, UnreadableMapFileIsReportedAndLoggedAtTheBoundary)
{
    // A file of plain text where the map database should be, so opening it fails.
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("this is no database");
    bad.close();
    gMapFile = path;
    testsupport::ErrorLog log;
    frmEnGrid form;
    form.show();
    form.chkDummy->setChecked(false);
    ui::ScriptedModals modals;
    // Two critical messages are expected, one for the live reference from the postcode typed and
    // one for the pass started by the Hash button.
    modals.expectMsg("could not be completed:", ui::vbOK, QString(), ui::vbCritical);
    modals.expectMsg("Hash (", ui::vbOK, QString(), ui::vbCritical);
    form.txtPC->setText("SE1 2AB");
    form.cmdHash->click();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(log.text().count(" error: "), 2) << log.text().toStdString();
    // Exactly one of the two logged errors names the Hash button as its target.
    EXPECT_EQ(log.count(ui::DescribeTarget(form.cmdHash)), 1) << log.text().toStdString();
    EXPECT_EQ(form.lblProgress->text(), "Progress") << "nothing was shown for the postcode";
}

// ---- The demonstration map database ------------------------------------------------------------

TEST_F(MapTest, DemoMapCoversTheDemoCompany)
{
    schema::CreateMapDatabase(path, true);
    gMapFile = path;
    const PlainPoint demo[] = {
        {"NB4 7QT", 452300, 381700},
        {"NB1 2AB", 449800, 384200},
        {"NB2 6GW", 455600, 386900},
        {"NB3 8RJ", 446400, 378900},
        {"NB9 5HF", 458200, 376300},
        {"NB5 4NP", 451000, 388300},
    };
    for (const PlainPoint& p : demo) {
        int32_t x = 0, y = 0;
        PostcodeToGrid(ProgramMapSettings(), p.pc, x, y);
        EXPECT_EQ(x, p.x) << p.pc;
        EXPECT_EQ(y, p.y) << p.pc;
    }
    gMapBooks = "OS";
    gMapBookList = "NB;WS;";
    // The base is the yard's own point, written straight into the globals, so the yard's distance
    // comes out as 0.
    PostcodeToGrid(ProgramMapSettings(), "NB4 7QT", gBaseX, gBaseY);
    const MapPlace yard = MapReference(ProgramMapSettings(), "NB4 7QT");
    EXPECT_EQ(yard.reference, "NB 25 A4 64");
    EXPECT_EQ(yard.distance, 0.0);
    const MapPlace near = MapReference(ProgramMapSettings(), "NB1 2AB");
    EXPECT_EQ(near.reference, "NB 34 B1 64");
    EXPECT_NEAR(near.distance, std::sqrt(2.0 * 2.0 + 2.0 * 2.0), 1e-9); // 2.5 km and 2.5 km, each to 2
    // NB5 4NP is on no NB page but is on a WS page, so it is found only while WS is ticked.
    EXPECT_EQ(MapReference(ProgramMapSettings(), "NB5 4NP").reference, "WS 13 A4 52") << "beyond the street atlas";
    gMapBookList = "NB;";
    EXPECT_EQ(MapReference(ProgramMapSettings(), "NB5 4NP").reference, "NF");

    // Already encoded: the pass leaves it alone.
    frmEnGrid form;
    form.chkDummy->setChecked(false);
    const QStringList before = gridRows();
    // The demo grid already carries the marker, so a real pass leaves its rows unchanged.
    RecodeGrid(ProgramMapSettings(), form);
    EXPECT_EQ(gridRows(), before);

    // Creating the demo map again over the existing file fails with a DbError instead of replacing
    // it.
    EXPECT_THROW(schema::CreateMapDatabase(path, true), db::DbError);
}

} // namespace
