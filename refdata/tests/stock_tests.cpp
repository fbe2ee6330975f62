/*
 * Tests the skip stock routines SkipOut, SkipIn, AdjustSkipStock, FollowSkip and RecountSkips
 * against one skip type, number 4, seeded with 10 in the yard, 2 on the road and 1 off it. Each
 * test adds orders to So with addOrder and calls a routine. It then reads the three counts back
 * with counts() and the goods log with logLines() or moveLines(). The log holds four header lines
 * and then one line per move. Tests that loop reset the counts, and where a case needs exactly one
 * log line they remove the log, so no case sees an earlier case's moves.
 */
#include "refdata/install.h"
#include "refdata/stock.h"

#include "refdata_company.h"
#include "shell/commands.h"
#include "vb/vb.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"

#include <QFile>
#include <QRegularExpression>

using namespace core;
using namespace refdata;

namespace {

// The three counts of one Types row. The defaulted == lets EXPECT_EQ compare whole triples in one
// check.
struct TypeCounts {
    int64_t inYard, onRoad, offRoad;
    bool operator==(const TypeCounts&) const = default;
};

// googletest finds this by argument-dependent lookup and prints a failing TypeCounts as {inYard,
// onRoad, offRoad} instead of as raw bytes.
void PrintTo(const TypeCounts& c, std::ostream* os)
{
    *os << "{" << c.inYard << ", " << c.onRoad << ", " << c.offRoad << "}";
}

class StockTest : public RefdataCompanyTest {
protected:
    // The base SetUp runs first so that db() and the program folder exist before the row is
    // written. Stock 13 is the sum 10 + 2 + 1, so a re-count with no orders out gives 13, 0, 0
    // back (see MenuCommandRunsTheRecount).
    void SetUp() override
    {
        RefdataCompanyTest::SetUp();
        // The type of the worked example: 10 in the yard, 2 on the road, 1 off it.
        db().Execute("INSERT INTO Types (TypesNo, [Desc], Description, InYard, OnRoad, OffRoad, Stock) "
                     "VALUES (4, '8yd', '8 Yard Skip', 10, 2, 1, 13)");
    }

    // Active is stored as the ticket number, which is positive; SkipIn later stores it negated. An
    // empty cDate is stored as NULL, not as an empty string. A typesNo of 0 gives an order with no
    // type.
    void addOrder(int soNo, int typesNo, bool onRoad, int status, const QString& cDate = QString())
    {
        db().Execute("INSERT INTO So (SoNo, TypesNo, OnRoad, Status, Active, [CDate]) VALUES (?, ?, ?, ?, ?, ?)",
                     {soNo, typesNo, onRoad, status, soNo, cDate.isEmpty() ? vb::Variant::null() : vb::Variant(cDate)});
    }

    TypeCounts counts(int typesNo = 4)
    {
        auto rs = db().OpenRecordset("SELECT InYard, OnRoad, OffRoad FROM Types WHERE TypesNo = ?", {typesNo});
        return {(*rs)["InYard"].toLong(), (*rs)["OnRoad"].toLong(), (*rs)["OffRoad"].toLong()};
    }

    // A log that cannot be opened, including one that does not exist, reads as empty bytes.
    QByteArray logBytes()
    {
        QFile f(GoodsLogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Because the file ends with CR LF, the split always leaves one trailing empty element. A
    // header-only log therefore gives 5 elements and a log with one move gives 6.
    QStringList logLines() { return QString::fromLatin1(logBytes()).split("\r\n"); }
    // The move lines, after the four header lines (the file ends with CR LF).
    QStringList moveLines()
    {
        // This drops the empty element after the last CR LF. On a missing log, logLines() is {""},
        // so this leaves nothing and mid(4) returns an empty list.
        QStringList lines = logLines();
        lines.removeLast();
        return lines.mid(4);
    }
};

// Matches a whole dd/mm/yyyy hh:mm stamp. It is used for the first field of each move line and for
// the text after "Goods Log - Created: ", which is 21 characters long.
const QRegularExpression kStampRe(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));

using StockTestBoth = testsupport::OnBothBackends<StockTest>;
CV_BOTH_BACKENDS(StockTestBoth);

// The order is on the road at status 10, so one skip goes from the yard to the road: 10, 2, 1
// becomes 9, 3, 1. The status becomes 15, Active is left as the ticket number and Updated is
// filled.
TEST_P(StockTestBoth, SkipOutMarksDeliveredAndLogsOneOutLine)
{
    addOrder(501, 4, true, 10);
    SkipOut(db(), 501, "frmBilling");

    EXPECT_EQ(counts(), (TypeCounts{9, 3, 1}));
    auto so = db().OpenRecordset("SELECT * FROM So WHERE SoNo = 501");
    EXPECT_EQ((*so)["Status"].toInt(), 15);
    EXPECT_EQ((*so)["Active"].toLong(), 501);
    EXPECT_FALSE((*so)["Updated"].isNull());

    // A new log starts with its four header lines; every line ends with CR LF.
    const QStringList lines = logLines();
    // Four header lines, one move line and the empty element after the final CR LF.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("Goods Log - Created: "));
    EXPECT_TRUE(kStampRe.match(lines[0].mid(21)).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Date,Ty,Skip,Ticket,InYard,OnRoad,OffRoad,InYard,OnRoad,OffRoad,Called By");
    EXPECT_EQ(lines[3], QString(72, '-'));
    EXPECT_EQ(lines[5], "");
    // A blank line written as CR LF CR LF never contains two line feeds side by side, so "\n\n"
    // can only come from line feeds without a CR.
    EXPECT_FALSE(logBytes().contains("\n\n")) << "bare line feeds";

    // The fields are: stamp, direction, short name, ticket, the three counts before, the three
    // counts after, and the caller.
    const QStringList f = lines[4].split(',');
    ASSERT_EQ(f.size(), 11);
    EXPECT_TRUE(kStampRe.match(f[0]).hasMatch());
    EXPECT_EQ(f.mid(1), (QStringList{"OUT", "8yd", "501", "10", "2", "1", "9", "3", "1", "frmBilling"}));
}

// The first call sets status 15, so the second finds the skip already out and changes nothing.
// Because OnRoad is false, the skip goes off the road: 10, 2, 1 becomes 9, 2, 2.
TEST_P(StockTestBoth, SkipOutTwiceMovesOneSkip)
{
    addOrder(502, 4, false, 10);
    SkipOut(db(), 502, "");
    SkipOut(db(), 502, "");

    EXPECT_EQ(counts(), (TypeCounts{9, 2, 2}));
    const QStringList moves = moveLines();
    ASSERT_EQ(moves.size(), 1);
    // An empty caller leaves out the last field and its comma.
    EXPECT_EQ(moves[0].section(',', 1), "OUT,8yd,502,10,2,1,9,2,2");
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 502").toInt(), 15);
}

TEST_P(StockTestBoth, ASkipMovesOnlyWhenTheStoredStatusCrossesOutOrIn)
{
    struct Case {
        int status;
        bool collect; // SkipIn, else SkipOut
        TypeCounts after;
    };
    const Case cases[] = {
        {5, false, {9, 2, 2}}, // ordered -> delivered: out
        {15, false, {10, 2, 1}}, // already out
        {20, false, {10, 2, 1}}, // collection assigned: still out
        {25, false, {9, 2, 2}}, // collected, delivered again: out
        {15, true, {11, 2, 0}}, // delivered -> collected: in
        {20, true, {11, 2, 0}},
        {25, true, {10, 2, 1}}, // already collected
        {30, true, {10, 2, 1}},
        {10, true, {10, 2, 1}}, // never delivered: nothing to bring back
    };
    int soNo = 800;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.collect ? " in" : " out"));
        // Every case starts from the same counts and uses a fresh ticket, so the expected triples
        // are all relative to 10, 2, 1.
        db().Execute("UPDATE Types SET InYard = 10, OnRoad = 2, OffRoad = 1 WHERE TypesNo = 4");
        addOrder(++soNo, 4, false, c.status);
        if (c.collect)
            SkipIn(db(), soNo, "", "");
        else
            SkipOut(db(), soNo, "");
        EXPECT_EQ(counts(), c.after);
        EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = ?", {soNo}).toInt(), c.collect ? 25 : 15);
    }
}

TEST_P(StockTestBoth, SkipInMarksCollectedStoresDateAndNegatesActive)
{
    // The skip comes back from the road: 10, 2, 1 becomes 11, 1, 1.
    addOrder(503, 4, true, 20, "01/11/2026");
    SkipIn(db(), 503, "12/11/2026", "frmSORecs");

    EXPECT_EQ(counts(), (TypeCounts{11, 1, 1}));
    auto so = db().OpenRecordset("SELECT * FROM So WHERE SoNo = 503");
    EXPECT_EQ((*so)["Status"].toInt(), 25);
    // The date passed in replaces the stored CDate of 01/11/2026, and Active becomes minus the
    // ticket.
    EXPECT_EQ((*so)["CDate"].toString(), "12/11/2026");
    EXPECT_EQ((*so)["Active"].toLong(), -503);
    const QStringList moves = moveLines();
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].split(',').size(), 11);
    EXPECT_EQ(moves[0].section(',', 1), "IN,8yd,503,10,2,1,11,1,1,frmSORecs");
}

// An empty date leaves the stored CDate alone. The second call finds status 25 and does not move
// the skip or negate Active a second time. The count goes from off road 1 to 0.
TEST_P(StockTestBoth, SkipInTwiceKeepsCDateMovesOnceAndActiveStaysNegative)
{
    addOrder(504, 4, false, 15, "03/03/2026");
    SkipIn(db(), 504, "", "");
    SkipIn(db(), 504, "", "");

    auto so = db().OpenRecordset("SELECT * FROM So WHERE SoNo = 504");
    EXPECT_EQ((*so)["CDate"].toString(), "03/03/2026");
    EXPECT_EQ((*so)["Active"].toLong(), -504);
    EXPECT_EQ(counts(), (TypeCounts{11, 2, 0}));
    EXPECT_EQ(moveLines().size(), 1);
}

// The program's company and the other one both hold ticket 506 at status 10 on the road. Each
// routine is checked to touch only the database it is passed.
TEST_P(StockTestBoth, EveryRoutineWorksInTheDatabaseItIsGiven)
{
    // Another company whose type 4 has another name and other counts, and the same ticket: the
    // moves, the marks, the type named in the log and the re-count are all that company's.
    testsupport::TempCompany other;
    db::Database& d = other.db();
    d.Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad, Stock) VALUES (4, '8 yard', 5, 0, 0, 5)");
    d.Execute("INSERT INTO So (SoNo, TypesNo, OnRoad, Status, Active) VALUES (506, 4, True, 10, 506)");
    addOrder(506, 4, true, 10);
    auto otherCounts = [&] {
        const auto row = d.Row("SELECT InYard, OnRoad, OffRoad FROM Types WHERE TypesNo = 4");
        return TypeCounts{(*row)["InYard"].toLong(), (*row)["OnRoad"].toLong(), (*row)["OffRoad"].toLong()};
    };
    auto otherStatus = [&] { return d.Value("SELECT Status FROM So WHERE SoNo = 506").toInt(); };

    // The other company's counts go from 5, 0, 0 to 4, 1, 0.
    SkipOut(d, 506, "t");
    EXPECT_EQ(otherCounts(), (TypeCounts{4, 1, 0}));
    EXPECT_EQ(otherStatus(), 15);
    SkipIn(d, 506, "12/11/2026", "t");
    EXPECT_EQ(otherCounts(), (TypeCounts{5, 0, 0}));
    EXPECT_EQ(otherStatus(), 25);
    EXPECT_EQ(d.Value("SELECT [CDate] FROM So WHERE SoNo = 506").toString(), "12/11/2026");
    EXPECT_EQ(d.Value("SELECT Active FROM So WHERE SoNo = 506").toLong(), -506);

    const QStringList moves = moveLines();
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0].section(',', 1), "OUT,8 yard,506,5,0,0,4,1,0,t");
    EXPECT_EQ(moves[1].section(',', 1), "IN,8 yard,506,4,1,0,5,0,0,t");

    // The re-count works from that company's stock and orders, and says nothing itself.
    d.Execute("UPDATE Types SET InYard = 0 WHERE TypesNo = 4");
    d.Execute("INSERT INTO So (SoNo, TypesNo, OnRoad, Status, Active) VALUES (507, 4, False, 15, 507)");
    {
        ui::ScriptedModals none;
        RecountSkips(d);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    EXPECT_EQ(otherCounts(), (TypeCounts{4, 0, 1}));

    // The program's company keeps its order and counts as they were.
    EXPECT_EQ(counts(), (TypeCounts{10, 2, 1}));
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 506").toInt(), 10);
}

// Ticket 999 has no row. Nothing is counted and no log file is even created.
TEST_P(StockTestBoth, MissingTicketChangesAndLogsNothing)
{
    SkipOut(db(), 999, "x");
    SkipIn(db(), 999, "01/01/2026", "x");
    EXPECT_EQ(counts(), (TypeCounts{10, 2, 1}));
    EXPECT_FALSE(QFile::exists(GoodsLogPath()));
}

// The order has no type, yet its status is still set to 15. The counts are unchanged, and the log
// is created with its header and no move line.
TEST_P(StockTestBoth, OrderWithoutTypeIsStillMarkedAndLogGetsOnlyItsHeader)
{
    addOrder(505, 0, false, 10);
    SkipOut(db(), 505, "");
    EXPECT_EQ(scalar("SELECT Status FROM So WHERE SoNo = 505").toInt(), 15);
    EXPECT_EQ(counts(), (TypeCounts{10, 2, 1}));
    EXPECT_EQ(logLines().size(), 5); // four header lines and the end of the last
    EXPECT_TRUE(moveLines().isEmpty());
}

// AdjustSkipStock takes the short name, the direction, whether the skip is on the road, the ticket
// and the caller, and returns an empty string here. "in" in any case means IN, so on the road it
// gives 11, 1, 1. Every other text, including an empty one, means OUT, giving 9, 3, 1.
TEST_P(StockTestBoth, DirectionInIsCaseBlindAndAnythingElseIsOut)
{
    struct Case {
        const char* direction;
        const char* word;
        TypeCounts after;
    };
    const Case cases[] = {
        {"in", "IN", {11, 1, 1}},
        {"IN", "IN", {11, 1, 1}},
        {"Out", "OUT", {9, 3, 1}},
        {"X", "OUT", {9, 3, 1}},
        {"", "OUT", {9, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        db().Execute("UPDATE Types SET InYard = 10, OnRoad = 2, OffRoad = 1 WHERE TypesNo = 4");
        QFile::remove(GoodsLogPath());
        EXPECT_EQ(AdjustSkipStock(db(), "8yd", c.direction, true, 7, "t"), "");
        EXPECT_EQ(counts(), c.after);
        ASSERT_EQ(moveLines().size(), 1);
        EXPECT_EQ(moveLines()[0].section(',', 1, 1), c.word);
    }
}

// An unknown short name changes no count but still creates the log with its header. The quote
// inside the name must not break the lookup.
TEST_P(StockTestBoth, UnknownTypeNameCreatesLogWithHeaderOnlyAndQuotesAreSafe)
{
    AdjustSkipStock(db(), "No'Such", "OUT", false, 1, "x");
    EXPECT_EQ(logLines().size(), 5);
    EXPECT_EQ(counts(), (TypeCounts{10, 2, 1}));

    // Only InYard is given. The log line at 413 shows the other two counts read as 0, so OUT off
    // the road gives 3, 0, 1.
    db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard) VALUES (9, 'O''Neil', 4)");
    AdjustSkipStock(db(), "O'Neil", "OUT", false, 2, "");
    EXPECT_EQ(counts(9), (TypeCounts{3, 0, 1}));
    // The existing log is appended to, not started again.
    ASSERT_EQ(moveLines().size(), 1);
    EXPECT_EQ(moveLines()[0].section(',', 1), "OUT,O'Neil,2,4,0,0,3,0,1");
}

// Worked example for type 5: Stock 5 minus seven delivered orders gives -2 in the yard, with 3 on
// the road and 4 off it. For type 4, Stock 13 minus orders 610 (status 15, on road) and 611
// (status 20, off road) gives 11, 1, 1; statuses 25, 10 and 30 are not counted. Type 6 has an
// empty short name and is left at 7, 8, 9 even though order 615 is out.
TEST_P(StockTestBoth, RecountStartsFromStockAndCountsOrdersOutAtDeliveredAndCollectionAssigned)
{
    db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad, Stock) VALUES (5, '6yd', 0, 0, 0, 5)");
    db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad, Stock) VALUES (6, '', 7, 8, 9, 3)");
    for (int n = 0; n < 7; ++n)
        addOrder(600 + n, 5, n < 3, 15); // seven delivered: three on the road
    addOrder(610, 4, true, 15);
    addOrder(611, 4, false, 20); // collection assigned: still out
    addOrder(612, 4, true, 25); // collected
    addOrder(613, 4, true, 10); // not yet delivered
    addOrder(614, 4, true, 30);
    addOrder(615, 6, true, 15);

    ui::ScriptedModals modals;
    // Called without a database, the re-count reports success in an information box titled
    // Re-count Skips, answered OK.
    modals.expectMsg("Skip Re-count completed successfully", ui::vbOK, "Re-count Skips", ui::vbInformation);
    RecountSkips();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();

    EXPECT_EQ(counts(5), (TypeCounts{-2, 3, 4}));
    EXPECT_EQ(counts(4), (TypeCounts{11, 1, 1}));
    EXPECT_EQ(counts(6), (TypeCounts{7, 8, 9})); // no short name: left alone
    EXPECT_FALSE(QFile::exists(GoodsLogPath())); // nothing logged
}

// Three skips go out and one of them comes back, so 13, 0, 0 becomes 11, 1, 1. The re-count must
// then give exactly the counts the moves left.
TEST_P(StockTestBoth, RecountAgreesWithTheMovesOfOrdersGoingOutAndComingBack)
{
    db().Execute("UPDATE Types SET InYard = 13, OnRoad = 0, OffRoad = 0 WHERE TypesNo = 4");
    addOrder(701, 4, true, 10);
    addOrder(702, 4, false, 10);
    addOrder(703, 4, true, 10);
    SkipOut(db(), 701, "");
    SkipOut(db(), 702, "");
    SkipOut(db(), 703, "");
    SkipIn(db(), 703, "", "");
    // The order save moves nothing when a delivered order becomes Collection Assigned.
    db().Execute("UPDATE So SET Status = 20 WHERE SoNo = 702");
    const TypeCounts afterMoves = counts();
    ASSERT_EQ(afterMoves, (TypeCounts{11, 1, 1}));

    ui::ScriptedModals modals;
    modals.expectMsg("Skip Re-count completed successfully");
    RecountSkips();
    EXPECT_EQ(counts(), afterMoves);
}

// The re-count is one change: a type's write refused after another type was rewritten leaves
// every count as it was, so no station ever reads some types re-counted and others not.
TEST_P(StockTestBoth, ARecountStoppedPartWayLeavesEveryCountAsItWas)
{
    db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad, Stock) VALUES (5, '6yd', 0, 0, 0, 5)");
    addOrder(610, 4, true, 15);
    addOrder(611, 5, false, 20);
    const TypeCounts eight = counts(4), six = counts(5);
    // Updates to type 5's row are refused. Since type 4 is rewritten first, a re-count that was
    // not one transaction would leave type 4 changed.
    refuseUpdates("Types", "", "OLD.\"TypesNo\" = 5"); // type 4 is rewritten first
    ui::ScriptedModals none;
    EXPECT_ANY_THROW(RecountSkips(db()));
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(counts(4), eight);
    EXPECT_EQ(counts(5), six);
}

TEST_P(StockTestBoth, MenuCommandRunsTheRecount)
{
    // Commands are cleared before Install and again at the end, so that this registration is not
    // seen by later tests.
    core::Subsystems().ClearCommands();
    refdata::Install(core::Subsystems());
    ASSERT_TRUE(shell::HasCommand("mnuSettings_RecSTy"));
    db().Execute("UPDATE Types SET InYard = 0 WHERE TypesNo = 4");
    ui::ScriptedModals modals;
    modals.expectMsg("Skip Re-count completed successfully");
    EXPECT_TRUE(shell::RunCommand("mnuSettings_RecSTy"));
    // Type 4 has Stock 13 and no orders out, so InYard 0 is re-counted back to 13, 0, 0.
    EXPECT_EQ(counts(), (TypeCounts{13, 0, 0}));
    core::Subsystems().ClearCommands();
}

} // namespace

namespace {

// A move's log line is written only when its transaction commits. The second transaction is
// destroyed without Commit, which undoes both the move and its line, so the counts show one move
// only.
TEST_P(StockTestBoth, TheLogTellsOnlyOfMovesThatWereStored)
{
    {
        db::Transaction tx(db());
        AdjustSkipStock(db(), "8yd", "OUT", true, 801, "kept");
        EXPECT_FALSE(QFile::exists(GoodsLogPath())); // not before the commit
        tx.Commit();
    }
    {
        db::Transaction tx(db());
        AdjustSkipStock(db(), "8yd", "OUT", true, 802, "undone");
        // Left without a commit: the move and its line go together.
    }
    EXPECT_EQ(counts(), (TypeCounts{9, 3, 1}));
    ASSERT_EQ(moveLines().size(), 1);
    EXPECT_TRUE(moveLines()[0].contains(",OUT,8yd,801,10,2,1,9,3,1,kept")) << moveLines()[0].toStdString();
}

// In each case the order's place is read with StoredSkipPlace inside the transaction before the
// row changes, and FollowSkip then compares it with the new row. Moving from on the road to off
// the road writes two lines: 10, 2, 1 becomes 10, 1, 2. Changing type brings a skip back into type
// 4 and takes one out of type 5.
TEST_P(StockTestBoth, FollowSkipMovesFromTheStoredPlaceToTheNewOne)
{
    db().Execute("INSERT INTO Types (TypesNo, [Desc], InYard, OnRoad, OffRoad, Stock) VALUES (5, '6yd', 5, 0, 0, 5)");
    struct Case {
        const char* what;
        int status;
        int typesNo;
        bool onRoad;
        int newStatus;
        int newTypesNo;
        bool newOnRoad;
        TypeCounts eight, six;
        int lines;
    };
    const Case cases[] = {
        {"delivered", 10, 4, true, 15, 4, true, {9, 3, 1}, {5, 0, 0}, 1},
        {"collected", 15, 4, false, 25, 4, false, {11, 2, 0}, {5, 0, 0}, 1},
        {"collection assigned: still out", 15, 4, true, 20, 4, true, {10, 2, 1}, {5, 0, 0}, 0},
        {"never delivered, closed", 5, 4, true, 30, 4, true, {10, 2, 1}, {5, 0, 0}, 0},
        {"out, moved off the road", 15, 4, true, 15, 4, false, {10, 1, 2}, {5, 0, 0}, 2},
        {"out, another type", 20, 4, false, 20, 5, false, {11, 2, 0}, {4, 0, 1}, 2},
        {"collected, back out", 25, 4, true, 15, 4, true, {9, 3, 1}, {5, 0, 0}, 1},
    };
    int soNo = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().Execute("UPDATE Types SET InYard = 10, OnRoad = 2, OffRoad = 1 WHERE TypesNo = 4");
        db().Execute("UPDATE Types SET InYard = 5, OnRoad = 0, OffRoad = 0 WHERE TypesNo = 5");
        QFile::remove(GoodsLogPath());
        addOrder(++soNo, c.typesNo, c.onRoad, c.status);
        db::Transaction tx(db());
        const SkipPlace before = StoredSkipPlace(db(), soNo);
        db().Execute("UPDATE So SET Status = ?, TypesNo = ?, OnRoad = ? WHERE SoNo = ?",
                     {c.newStatus, c.newTypesNo, c.newOnRoad, soNo});
        FollowSkip(db(), soNo, before, "t");
        tx.Commit();
        EXPECT_EQ(counts(4), c.eight);
        EXPECT_EQ(counts(5), c.six);
        EXPECT_EQ(QFile::exists(GoodsLogPath()) ? moveLines().size() : 0, c.lines);
    }
    // A ticket with no row stands in the yard: nothing moves.
    FollowSkip(db(), 999, StoredSkipPlace(db(), 999), "t");
    EXPECT_EQ(counts(4), (TypeCounts{9, 3, 1}));
}

} // namespace
