// PO batch entry's routines on a fresh company: the orders a customer and range list, by site;
// the parameters each station keeps; dates that are no dates; the fill-down over one site; and
// the save, under the save lock and all or nothing.
#include "freetext/pobatch.h"
#include "freetext/tests/pobatch_fixture.h"

#include "core/formhelpers.h"
#include "core/savelock.h"
#include "core/settings.h"
#include "ui/scripted.h"
#include "vb/vb.h"
#include "testsupport/backends.h"
#include "testsupport/company_fixture.h"

#include <QTimer>
#include <functional>

using namespace freetext;

namespace {

std::vector<int32_t> tickets(const std::vector<POLine>& lines)
{
    std::vector<int32_t> out;
    for (const POLine& l : lines)
        out.push_back(l.soNo);
    return out;
}

POLine line(const char* pc, const char* adr, const char* po = "")
{
    POLine l;
    l.delPostCode = QString::fromUtf8(pc);
    l.delAddress = QString::fromUtf8(adr);
    l.poDetails = QString::fromUtf8(po);
    return l;
}

// ACME's orders of February 2026, up to limit.
std::vector<POLine> february(int limit = kMaxPOLines + 1)
{
    return ListPOOrders(*core::gDB, QStringLiteral("ACME"), vb::DateToSerial(QDate(2026, 2, 1)),
                        vb::DateToSerial(QDate(2026, 2, 28)), false, limit);
}

QStringList poTexts(const std::vector<POLine>& lines)
{
    QStringList out;
    for (const POLine& l : lines)
        out << l.poDetails;
    return out;
}

using POBatchTestBoth = testsupport::OnBothBackends<POBatchTest>;
CV_BOTH_BACKENDS(POBatchTestBoth);

TEST_P(POBatchTestBoth, ACustomersOrdersOfTheRangeAreListedBySite)
{
    addOrders();
    struct Case {
        const char* ref;
        const char* start;
        const char* end;
        bool blanksOnly;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        // By postcode, then address (without regard to case), then ticket; every status.
        {"ACME", "01/02/2026", "28/02/2026", false, {7, 3, 1, 2, 5, 12, 4}},
        // Both days included; 02/03/2026 is the 2nd of March, not the 3rd of February.
        {"ACME", "01/02/2026", "05/02/2026", false, {3, 1, 2, 5, 4}},
        {"ACME", "1/2/26", "28 Feb 2026", false, {7, 3, 1, 2, 5, 12, 4}},
        {"ACME", "28/02/2026", "01/02/2026", false, {}},
        // Blanks only: empty or Null PO text.
        {"ACME", "01/02/2026", "28/02/2026", true, {7, 1, 2, 5}},
        // The reference is compared as the database compares text, without regard to case.
        {"acme", "01/02/2026", "28/02/2026", true, {7, 1, 2, 5}},
        {"", "01/01/2026", "31/12/2026", false, {10}},
        {"O'NEIL", "01/01/2026", "31/12/2026", false, {11}},
        {"x' OR '1'='1", "01/01/2026", "31/12/2026", false, {}},
        {"NOBODY", "01/01/2026", "31/12/2026", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ref) + " " + c.start + ".." + c.end + (c.blanksOnly ? " blanks" : ""));
        ui::ScriptedModals none;
        POBatchParams p{QString::fromUtf8(c.ref), QString::fromUtf8(c.start), QString::fromUtf8(c.end), c.blanksOnly};
        const POLoadResult r = LoadPOList(db(), core::gStationID, p);
        EXPECT_EQ(r.outcome, POLoad::Loaded);
        EXPECT_EQ(tickets(r.lines), c.expected);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }

    // The columns of a line; a stored date in short form shows in full, Null PO text as empty.
    const auto lines = february();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].delPostCode, "AA1 1AA");
    EXPECT_EQ(lines[0].delAddress, "Depot");
    EXPECT_EQ(lines[0].orderDate, "28/02/2026");
    EXPECT_EQ(lines[0].poDetails, "");
    EXPECT_EQ(lines[1].poDetails, "PO-OLD");
    EXPECT_EQ(lines[5].soNo, 12);
    EXPECT_EQ(lines[5].orderDate, "10/02/2026");

    // A limit keeps the first orders only: the form refuses a list longer than it holds.
    EXPECT_EQ(tickets(february(2)), std::vector<int32_t>({7, 3}));
}

TEST_P(POBatchTestBoth, EachStationKeepsTheParametersOfItsLastLoad)
{
    // First use: no reference, the last seven days, blanks not only.
    const QDate today(2026, 3, 10);
    POBatchParams p = RestorePOBatchParams(db(), core::gStationID, today);
    EXPECT_EQ(p.custRef, "");
    EXPECT_EQ(p.startDate, "03/03/2026");
    EXPECT_EQ(p.endDate, "10/03/2026");
    EXPECT_FALSE(p.blanksOnly);

    addOrders();
    ASSERT_EQ(LoadPOList(db(), core::gStationID,
                         {QStringLiteral("ACME"), QStringLiteral("1/2/26"), QStringLiteral("28/02/2026"), true})
                  .outcome,
              POLoad::Loaded);
    EXPECT_EQ(core::GetOptFrom(db(), QStringLiteral("STN1"), QStringLiteral("POBEParams")), "ACME;1/2/26;28/02/2026;Y;");
    EXPECT_EQ(core::GetOptFrom(db(), QStringLiteral("#"), QStringLiteral("POBEParams")), "");
    p = RestorePOBatchParams(db(), core::gStationID, today);
    EXPECT_EQ(p.custRef, "ACME");
    EXPECT_EQ(p.startDate, "01/02/2026");
    EXPECT_EQ(p.endDate, "28/02/2026");
    EXPECT_TRUE(p.blanksOnly);

    // Another station starts afresh.
    EXPECT_EQ(RestorePOBatchParams(db(), QStringLiteral("STN2"), today).custRef, "");

    struct Case {
        const char* stored;
        const char* ref;
        const char* start;
        const char* end;
        bool blanksOnly;
    };
    const Case cases[] = {
        // A stored start with an empty end opens with the end empty.
        {"ACME;05/01/2026;;N;", "ACME", "05/01/2026", "", false},
        // Without a start the dates are the last seven days.
        {"ACME;;20/01/2026;Y;", "ACME", "03/03/2026", "10/03/2026", true},
        // Missing fields count as empty; anything after the fourth is ignored.
        {"REF", "REF", "03/03/2026", "10/03/2026", false},
        {"R;2/1/2026;3/1/2026;Y;extra;more", "R", "02/01/2026", "03/01/2026", true},
        // Not a date: kept as stored, for the load to refuse.
        {"R;31/02/2026;x;N;", "R", "31/02/2026", "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        core::SetOpt(QStringLiteral("STN1"), QStringLiteral("POBEParams"), QString::fromUtf8(c.stored));
        p = RestorePOBatchParams(db(), core::gStationID, today);
        EXPECT_EQ(p.custRef, c.ref);
        EXPECT_EQ(p.startDate, c.start);
        EXPECT_EQ(p.endDate, c.end);
        EXPECT_EQ(p.blanksOnly, c.blanksOnly);
    }
}

TEST_P(POBatchTestBoth, ADateThatIsNoDateGivesAMessageAndLoadsNothing)
{
    addOrders();
    struct Case {
        const char* start;
        const char* end;
        POLoad outcome;
        const char* message;
    };
    const Case cases[] = {
        {"31/02/2026", "28/02/2026", POLoad::BadStart, "The start date \"31/02/2026\" is not a date. Enter it as dd/mm/yyyy."},
        {"01/02/2026", "29/02/2026", POLoad::BadEnd, "The end date \"29/02/2026\" is not a date."},
        {"32/01/2026", "28/02/2026", POLoad::BadStart, "The start date \"32/01/2026\""},
        {"01/02/2026", "2026-13-01", POLoad::BadEnd, "The end date \"2026-13-01\""},
        {"soon", "28/02/2026", POLoad::BadStart, "The start date \"soon\""},
        {"10:30", "28/02/2026", POLoad::BadStart, "The start date \"10:30\""},
        {"01/02/2026", "", POLoad::BadEnd, "The end date \"\" is not a date."},
        {"01/02/2026", "28/02/2026'; DELETE FROM So", POLoad::BadEnd, "is not a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + ".." + c.end);
        ui::ScriptedModals modals;
        modals.expectMsg(QString::fromUtf8(c.message), ui::vbOK, QStringLiteral("Corvane"));
        const POLoadResult r =
            LoadPOList(db(), core::gStationID,
                       {QStringLiteral("ACME"), QString::fromUtf8(c.start), QString::fromUtf8(c.end), false});
        core::Tell(r.refusal); // as the form does
        EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.lines.empty());
    }
    // Nothing was stored, and nothing changed.
    EXPECT_EQ(core::GetOptFrom(db(), QStringLiteral("STN1"), QStringLiteral("POBEParams")), "");
    EXPECT_EQ(count("So"), 13);
}

TEST_P(POBatchTestBoth, AListLongerThanTheFormHoldsIsRefusedWithAMessage)
{
    const auto addBig = [&](int from, int to) {
        db::Transaction tr(db());
        for (int t = from; t <= to; ++t)
            db().Execute(QStringLiteral("INSERT INTO So (SoNo, CuRef, [Date], DPc) VALUES (?, 'BIG', '15/02/2026', 'AB1 2CD')"),
                         {vb::Variant(t)});
        tr.Commit();
    };
    const POBatchParams big{QStringLiteral("BIG"), QStringLiteral("01/02/2026"), QStringLiteral("28/02/2026"), false};
    addBig(1, kMaxPOLines);
    {
        ui::ScriptedModals none;
        const POLoadResult r = LoadPOList(db(), core::gStationID, big);
        EXPECT_EQ(r.outcome, POLoad::Loaded);
        EXPECT_EQ(int(r.lines.size()), kMaxPOLines);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    addBig(kMaxPOLines + 1, kMaxPOLines + 1);
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("More than 32766 orders match: please choose a shorter date range."));
    const POLoadResult r = LoadPOList(db(), core::gStationID, big);
    core::Tell(r.refusal); // as the form does
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    EXPECT_EQ(r.outcome, POLoad::TooMany);
    EXPECT_TRUE(r.lines.empty());
}

TEST_P(POBatchTestBoth, TextFillsDownOverTheRowsOfOneSite)
{
    EXPECT_EQ(POSiteKey(QStringLiteral("AB1 2CD"), QStringLiteral("12 High Street, Town")), "AB12CD12HIGHST");
    EXPECT_EQ(POSiteKey(QStringLiteral("ab1 2cd"), QStringLiteral("12 high st")), "AB12CD12HIGHST");
    EXPECT_EQ(POSiteKey(QString(), QString()), "");

    // Three rows at one site (their keys are equal), a row of another site, then the first
    // site again, which is not filled: filling stops at the first other site.
    const std::vector<POLine> rows{line("AB1 2CD", "12 High Street, Town", "OLD"), line("AB1 2CD", "12 high street, Town"),
                                   line("AB1 2CD", "12 High St", "KEEP?"), line("ZZ9 9ZZ", "1 Other Road", "Z"),
                                   line("AB1 2CD", "12 High Street, Town")};
    struct Case {
        const char* what;
        std::vector<POLine> rows;
        int row;
        int current;
        QStringList after;
    };
    const Case cases[] = {
        {"first row of a site", rows, 0, 3, {"PO1", "PO1", "PO1", "Z", ""}},
        {"middle of a site: nothing above changes", rows, 1, 3, {"OLD", "PO1", "PO1", "Z", ""}},
        {"a site of one row", rows, 3, 4, {"OLD", "", "KEEP?", "PO1", ""}},
        {"the last row", rows, 4, 4, {"OLD", "", "KEEP?", "Z", "PO1"}},
        {"a site reaching the bottom", {line("A1", "x"), line("B1", "y"), line("B1", "y")}, 1, 2, {"", "PO1", "PO1"}},
        {"one row only", {line("A1", "x")}, 0, 0, {"PO1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<POLine> lines = c.rows;
        EXPECT_EQ(FillDownPO(lines, c.row, QStringLiteral("PO1")), c.current);
        EXPECT_EQ(poTexts(lines), c.after);
    }

    // An empty text fills down as any other.
    std::vector<POLine> lines = rows;
    EXPECT_EQ(FillDownPO(lines, 0, QString()), 3);
    EXPECT_EQ(poTexts(lines), QStringList({"", "", "", "Z", ""}));
}

TEST_P(POBatchTestBoth, TheSaveWritesTheTextsAndLeavesEmptyCellsAlone)
{
    addOrders();
    auto lines = february();
    ASSERT_EQ(tickets(lines), std::vector<int32_t>({7, 3, 1, 2, 5, 12, 4}));
    lines[0].poDetails = QStringLiteral("PO 'A' 1");
    lines[1].poDetails = QString(); // emptied: the stored PO-OLD stays
    lines[2].poDetails = QStringLiteral("x'); DROP");
    POLine noTicket;
    noTicket.poDetails = QStringLiteral("NOWHERE");
    lines.push_back(noTicket);
    const QStringList before = allPO();

    ui::ScriptedModals none;
    // 7, 1, and 12 and 4 unchanged, written again; not the empty ones nor the line without a ticket.
    EXPECT_EQ(SavePOLines(db(), core::gStationID, lines), 4);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();

    QStringList expected = before;
    expected[7 - 1] = QStringLiteral("PO 'A' 1");
    expected[1 - 1] = QStringLiteral("x'); DROP");
    EXPECT_EQ(allPO(), expected);
    EXPECT_EQ(lockHolder(), "");
}

TEST_P(POBatchTestBoth, TheSaveWaitsForTheLockAndWritesAllOrNothing)
{
    addOrders();
    auto lines = february();
    for (POLine& l : lines)
        l.poDetails = QStringLiteral("PO-%1").arg(l.soNo);
    const QStringList before = allPO();

    // Another station holds the lock: nothing is written until it lets go.
    db().Execute(QStringLiteral("UPDATE [LOCK] SET iD = 'STN9'"));
    core::SetSystemLockQuestionDelay(60000);
    QStringList whileWaiting;
    QTimer::singleShot(200, [&] {
        whileWaiting = allPO();
        db().Execute(QStringLiteral("UPDATE [LOCK] SET iD = ''"));
    });
    {
        ui::ScriptedModals none;
        EXPECT_EQ(SavePOLines(db(), core::gStationID, lines), 7);
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
    }
    core::SetSystemLockQuestionDelay(0);
    EXPECT_EQ(whileWaiting, before);
    EXPECT_EQ(po(7), "PO-7");
    EXPECT_EQ(po(4), "PO-4");
    EXPECT_EQ(lockHolder(), "");

    // A text the column cannot hold stops the save: the rows before it are undone too, and the
    // lock is let go.
    lines[3].poDetails = QStringLiteral("A TEXT FAR TOO LONG FOR THE COLUMN");
    for (POLine& l : lines)
        if (l.soNo != lines[3].soNo)
            l.poDetails = QStringLiteral("NEW");
    const QStringList saved = allPO();
    EXPECT_ANY_THROW(SavePOLines(db(), core::gStationID, lines));
    EXPECT_EQ(allPO(), saved);
    EXPECT_EQ(lockHolder(), "");
}

// Orders another station changed after the list was read (their PO text, date or delivery
// site) are left as stored and named; the other lines are written.
TEST_P(POBatchTestBoth, TheSaveLeavesOrdersChangedSinceTheyWereListed)
{
    addOrders();
    auto lines = february();
    for (POLine& l : lines)
        l.poDetails = QStringLiteral("PO-X");
    db().Execute(QStringLiteral("UPDATE So SET Custom = 'PO-NEW' WHERE SoNo = 3"));
    db().Execute(QStringLiteral("UPDATE So SET [Date] = '09/02/2026' WHERE SoNo = 1"));
    db().Execute(QStringLiteral("UPDATE So SET DAdr = 'Mill Yard East' WHERE SoNo = 12"));
    std::vector<int32_t> changed;
    ui::ScriptedModals none;
    EXPECT_EQ(SavePOLines(db(), core::gStationID, lines, &changed), 4);
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(changed, std::vector<int32_t>({3, 1, 12}));
    EXPECT_EQ(po(3), "PO-NEW");
    EXPECT_EQ(po(1), "<Null>");
    EXPECT_EQ(po(12), "PO-B");
    for (int so : {7, 2, 5, 4})
        EXPECT_EQ(po(so), "PO-X") << so;
    EXPECT_EQ(lockHolder(), "");
}

// Each routine reads and writes the company database and the station it is given, in turn on a
// second company. The program's company stays locked by another station, so a save that took
// the program's lock would wait and ask.
TEST_P(POBatchTestBoth, EveryRoutineWorksInTheDatabaseItIsGiven)
{
    testsupport::TempCompany other(false, backend());
    db::Database& d = other.db();
    addOrders(d);
    db().Execute(QStringLiteral("UPDATE [LOCK] SET iD = 'STN9'"));
    const auto figures = [](db::Database& in) {
        QStringList f;
        for (const char* sql : {"SELECT Count(*) FROM So", "SELECT Count(*) FROM Opts WHERE Form = 'POBEParams'",
                                "SELECT iD FROM [LOCK]"})
            f << in.Value(QString::fromLatin1(sql)).toString();
        return f;
    };
    const QStringList programBefore = figures(db());
    const QString station = QStringLiteral("STN2");
    const double start = vb::DateToSerial(QDate(2026, 2, 1));
    const double end = vb::DateToSerial(QDate(2026, 2, 28));
    const std::vector<int32_t> listed{7, 3, 1, 2, 5, 12, 4};
    std::vector<POLine> lines;

    struct Step {
        const char* routine;
        std::function<bool()> works;
    };
    const Step steps[] = {
        {"ListPOOrders", [&] { return tickets(ListPOOrders(d, QStringLiteral("ACME"), start, end, false)) == listed; }},
        {"LoadPOList",
         [&] {
             const POLoadResult r =
                 LoadPOList(d, station, {QStringLiteral("ACME"), QStringLiteral("01/02/2026"), QStringLiteral("28/02/2026"), false});
             lines = r.lines;
             return r.outcome == POLoad::Loaded && tickets(r.lines) == listed &&
                    core::GetOptFrom(d, station, QStringLiteral("POBEParams")) == "ACME;01/02/2026;28/02/2026;N;";
         }},
        {"RestorePOBatchParams", [&] { return RestorePOBatchParams(d, station).custRef == "ACME"; }},
        {"StorePOBatchParams",
         [&] {
             StorePOBatchParams(d, station, {QStringLiteral("OTHER"), QString(), QString(), true});
             return core::GetOptFrom(d, station, QStringLiteral("POBEParams")) == "OTHER;;;Y;";
         }},
        {"SavePOLines",
         [&] {
             for (POLine& l : lines)
                 l.poDetails = QStringLiteral("PO-%1").arg(l.soNo);
             return SavePOLines(d, station, lines) == 7 &&
                    d.Value(QStringLiteral("SELECT Custom FROM So WHERE SoNo = 12")).toString() == "PO-12" &&
                    d.Value(QStringLiteral("SELECT iD FROM [LOCK]")).toString().trimmed().isEmpty();
         }},
    };
    ui::ScriptedModals none;
    for (const Step& step : steps)
        EXPECT_TRUE(step.works()) << step.routine;
    EXPECT_TRUE(none.ok()) << none.report().toStdString();
    EXPECT_EQ(figures(db()), programBefore);
}

} // namespace
