/*
 * Tests for the despatch diary: the builders that fill each station's work table in the misc
 * database from the live orders, the writer that turns that table into the diary and hired-out
 * HTML pages, the ticket-details section, and the menu and toolbar commands that run them. Most
 * tests add orders through add, run BuildDiaryData or BuildHiredOutData for the fixture's place,
 * and then read the table back through rows and details, or the written page through page. A build
 * must come before WriteDiaryPage, since the page is drawn from whatever the station's table
 * holds. DiaryBoth tests run once per backend; the TEST_F tests stay on the file.
 */
#include "core/formhelpers.h"
#include "core/globals.h"
#include "core/subsystems.h"
#include "despatch/bydbyd.h"
#include "despatch/diary.h"
#include "despatch/diarypage.h"
#include "despatch/install.h"
#include "despatch/joblist.h"
#include "despatch/tests/despatch_fixture.h"
#include "shell/frmMain.h"
#include "sys/system.h"
#include "reports/htmlpage.h"
#include "testsupport/htmlcheck.h"
#include "ui/scripted.h"
#include "vb/vb.h"

#include <QAction>
#include <algorithm>
#include <functional>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <sqlite3.h>

using namespace despatch;
using despatch_test::Day;

namespace {

// The Day value of a type's stock row, as text for the expected rows. A stock row carries InYard,
// OnRoad and OffRoad in its first three count columns, so type 2's 4, 2 and 1 read
// "8yd|<stock>|4|2|1|0|0|0".
QString Stock() { return QString::number(kStockRowDay); }

// Points the builders at the test company's files, and gives type 2 a stock unlike type 1's so the
// two stock rows can be told apart.
class DiaryTest : public despatch_test::DespatchTest {
protected:
    void SetUp() override
    {
        DespatchTest::SetUp();
        // misc() opens core::gMiscDBFile, so these must name the test's files before any build or
        // read.
        core::gDBFile = co->cvPath();
        core::gMiscDBFile = co->miscPath();
        // Kilometres unless a test switches to "M", so distances read "(4.2 Km)" by default.
        core::gDistUnit = QStringLiteral("K");
        // Type 1 keeps the fixture's 10, 0, 0; type 2 becomes 4, 2, 1.
        db().Execute("UPDATE Types SET InYard = 4, OnRoad = 2, OffRoad = 1 WHERE TypesNo = 2");
        // The collection lorries are read from the start-up copy of the lorries.
        db().Execute("DELETE FROM Lorries2");
        // Refilled after the fixture's lorry inserts, so the copy holds lorries 2, 3 and 4; tests
        // that change a registration change both tables.
        db().Execute("INSERT INTO Lorries2 SELECT * FROM Lorries");
    }

    // An order as the diary reads it. A short brace list fills only the leading fields, in the
    // order soNo, status, type, dates, lorries, on-road and so on. Lorry 1 is the default and
    // counts as no lorry, so an order lands in the "NL" columns unless lorry 2 or 3 is given.
    struct Spec {
        int soNo;
        int status;
        int type = 1;
        QString dDate = QString(), cDate = QString();
        int dLorry = 1, cLorry = 1;
        bool onRoad = false;
        QString name = QStringLiteral("Hill Farm Ltd");
        QString mapRef = QStringLiteral("P12 C3");
        double dist = 4.2;
        bool smallLorry = false, paid = false;
    };
    void add(const Spec& s)
    {
        // Active is the negated ticket number from status 25 up, as addOrder does; the postcode
        // and payment type are the same for every order, so each entry reads ", AB1 2CD, ".
        db().Execute("INSERT INTO So (SoNo, Ty, Active, Status, TypesNo, DDate, [CDate], DLorry, CLorry, OnRoad, BName, DPc, "
                     "DA2Z, DDist, SmLorry, Paid, PmtTypesNo) VALUES (?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, ?, 'AB1 2CD', ?, ?, ?, ?, 10)",
                     {s.soNo, s.status >= 25 ? -s.soNo : s.soNo, s.status, s.type, s.dDate, s.cDate, s.dLorry, s.cLorry,
                      s.onRoad, s.name, s.mapRef, s.dist, s.smallLorry, s.paid});
    }

    // A fresh handle on each call, so every read sees what the last build or hand insert wrote.
    std::shared_ptr<db::Database> misc() { return db::Database::Open(core::gMiscDBFile); }

    // The station's work table as "SkipType|Day|six counts", in type and day order.
    QStringList rows(const QString& table = QString())
    {
        // The table defaults to the current station's, so a test that changes core::gStationID
        // names the other station's table itself. Counts are joined in the order DelCount,
        // DelCountNL, ColCount, ColCountNL, ColCountOR, ColCountORNL.
        auto rs = misc()->OpenRecordset("SELECT * FROM " + (table.isEmpty() ? DiaryTableName(station()) : table) +
                                        " ORDER BY SkipType, [Day]");
        QStringList out;
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList r{(*rs)["SkipType"].toString(), (*rs)["Day"].toString()};
            for (const char* c : {"DelCount", "DelCountNL", "ColCount", "ColCountNL", "ColCountOR", "ColCountORNL"})
                r << (*rs)[c].toString();
            out << r.join('|');
        }
        return out;
    }
    // One details column of one type's day row, with the column name put into the SQL text and the
    // type and day bound.
    QString details(const QString& type, int day, const char* column)
    {
        return misc()->Value(QStringLiteral("SELECT %1 FROM %2 WHERE SkipType = ? AND [Day] = ?").arg(column, DiaryTableName(station())),
                             {type, day}).toString();
    }
    QString page(DiaryPage kind)
    {
        // The page is read from the file the writer saved for that kind, decoded from
        // Windows-1252.
        QFile f(shell::SchedulePageFile(kind == DiaryPage::Diary ? "Diary" : "Out"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return vb::FromCp1252(f.readAll());
    }
};

// On a company on a server the work tables are in its database, one per station as in the file.
// One test stays on the file: a server's texts hold no NUL character.
using DiaryBoth = testsupport::OnBothBackends<DiaryTest>;
// Instantiates every TEST_P on DiaryBoth once for each backend.
CV_BOTH_BACKENDS(DiaryBoth);

// The three entry kinds, read against a build on Wednesday 7 February 2024.
TEST_P(DiaryBoth, EntriesSpellEachOrderOut)
{
    // A fixed Wednesday, so 05/02/2024 is day -2 and 09/02/2024 is day 2.
    const QDate today(2024, 2, 7);
    db().Execute("UPDATE Lorries SET Reg = 'XY12 ABC' WHERE LorriesNo = 3");
    db().Execute("UPDATE Lorries2 SET Reg = 'XY12 ABC' WHERE LorriesNo = 3");
    // Status 5 with the default lorry 1: an undelivered order, listed as a delivery without a
    // lorry on day -2.
    add({1234, 5, 2, "05/02/2024"});
    // Delivered and on the road with collection lorry 3, so it lands in ColDetailsOR on day 2; "2
    // Days" is today minus the delivery date, 7 − 5.
    add({1250, 15, 2, "05/02/2024", "09/02/2024", 1, 3, true, "Hill Farm Ltd", "P12 C3", 4.2, true, true});
    ASSERT_TRUE(BuildDiaryData(place(), today));
    EXPECT_EQ(details("8yd", -2, "DelDetailsNL"),
              "1234: Mon 05/02/24, Del , 8yd, , AB1 2CD, P12 C3 (4.2 Km), No Lorry,  NOT Paid, Hill Farm Ltd;");
    EXPECT_EQ(details("8yd", 2, "ColDetailsOR"),
              "1250: Fri 09/02/24 Col , 8yd,  [On Rd] 2 Days, AB1 2CD, P12 C3 (4.2 Km), XY12 ABC,  (Small) Paid, Hill Farm Ltd;");

    // Now 1234 is hired out too: the hired-out build lists both at their delivery day -2, and
    // 1234's entry gains its collection date in brackets.
    db().Execute("UPDATE So SET Status = 15, [CDate] = '09/02/2024' WHERE SoNo = 1234");
    ASSERT_TRUE(BuildHiredOutData(place(), today));
    const QString both = details("8yd", -2, "DelDetailsNL");
    EXPECT_TRUE(both.startsWith(
        "1234: Mon 05/02/24, Del  [Col Fri 09/02], 8yd, , AB1 2CD, P12 C3 (4.2 Km), No Lorry,  NOT Paid, Hill Farm Ltd;1250: "))
        << "two orders of one day, in ticket order: " << both.toStdString();

    // Distances: miles with the factor, 0 km written too; a map reference on two lines.
    core::gDistUnit = "M";
    // 10 km shown in miles is 6.2; the CR LF inside the map reference becomes one space, giving
    // "P12 C3".
    db().Execute("UPDATE So SET DDist = 10, DA2Z = ? WHERE SoNo = 1234", {QString("P12\r\nC3")});
    // A zero distance is still written, as "(0.0 Miles)".
    db().Execute("UPDATE So SET DDist = 0 WHERE SoNo = 1250");
    ASSERT_TRUE(BuildHiredOutData(place(), today));
    const std::vector<DiaryEntry> entries = SplitDiaryEntries(details("8yd", -2, "DelDetailsNL"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].text.contains(", P12 C3 (6.2 Miles), ")) << entries[0].text.toStdString();
    EXPECT_TRUE(entries[1].text.contains("(0.0 Miles)")) << entries[1].text.toStdString();
}

TEST_P(DiaryBoth, DiaryRowsCountEachTypeAndDayInItsColumn)
{
    // Order 1 gives two entries: day 3 in DelCount because lorry 2 is set, day 10 in ColCountNL
    // because the collection lorry is the default 1.
    add({1, 5, 1, Day(3), Day(10), 2}); // delivery day 3 with a lorry; collection day 10 without
    add({2, 5, 1, Day(3)}); // delivery day 3, no lorry
    add({3, 10, 1, Day(3), QString(), 3}); // delivery assigned: no delivery entry
    add({4, 15, 2, Day(-20), Day(-14), 1, 3, true}); // on-road collection with a lorry, first day
    add({5, 15, 2, Day(-20), Day(35), 1, 1, true}); // on-road collection without a lorry, last day
    add({6, 15, 2, Day(-20), Day(0), 1, 2}); // collection with a lorry, today
    add({7, 5, 2, Day(-15), Day(36)}); // both just outside the window
    add({8, 20, 1, Day(-1), Day(1)}); // collection assigned: read, no entry
    add({9, 25, 1, Day(-1), Day(1)}); // collected: not read
    add({10, 5, 1, "soon", Day(2)}); // a date that is no date: only its collection
    add({11, 5, 1, Day(3)}); // lorry number 1 counts as none
    ASSERT_TRUE(BuildDiaryData(place()));
    // The window runs from day -14 to day 35: orders 4 and 5 on days -14 and 35 are in, order 7's
    // -15 and 36 are not. Day 3 of 6yd reads 1|2: order 1 with a lorry, orders 2 and 11 without;
    // order 3 at status 10 adds nothing.
    EXPECT_EQ(rows(), (QStringList{"6yd|" + Stock() + "|10|0|0|0|0|0", "6yd|2|0|0|0|1|0|0", "6yd|3|1|2|0|0|0|0",
                                   "6yd|10|0|0|0|1|0|0", "8yd|" + Stock() + "|4|2|1|0|0|0", "8yd|-14|0|0|0|0|1|0",
                                   "8yd|0|0|0|1|0|0|0", "8yd|35|0|0|0|0|0|1"}));
    // The days field is today minus the delivery date, here 0 − 3 = −3 for order 1's collection on
    // day 10; it is the third comma-separated part of the entry.
    EXPECT_EQ(details("6yd", 10, "ColDetailsNL").section(", ", 2, 2), "-3 Days") << details("6yd", 10, "ColDetailsNL").toStdString();
    const QString noLorry = details("6yd", 3, "DelDetailsNL");
    // Two orders of one day are joined in ticket order, each closed by ";".
    EXPECT_TRUE(noLorry.startsWith("2: ") && noLorry.contains(";11: ") && noLorry.contains("No Lorry")) << noLorry.toStdString();
    EXPECT_TRUE(details("6yd", 3, "DelDetails").contains("AB12 CDE")) << "the delivery lorry's registration";
    EXPECT_TRUE(details("8yd", 0, "ColDetails").contains("AB12 CDE")) << "the collection lorry's registration";
    // Order 10's delivery date "soon" is not a date, so its collection entry has an empty days
    // field.
    EXPECT_EQ(details("6yd", 2, "ColDetailsNL").section(", ", 2, 2), "") << "no delivery date, no days hired out";

    // Orders read but none in the window: true, stock rows only; none read: false.
    db().Execute("DELETE FROM So WHERE SoNo <> 8");
    // Order 8 at status 20 is still read, so the build reports true though it adds no day row.
    EXPECT_TRUE(BuildDiaryData(place()));
    EXPECT_EQ(rows().size(), 2);
    db().Execute("DELETE FROM So");
    // With no order read the build is false, yet the stock rows are written all the same.
    EXPECT_FALSE(BuildDiaryData(place()));
    EXPECT_EQ(rows(), (QStringList{"6yd|" + Stock() + "|10|0|0|0|0|0", "8yd|" + Stock() + "|4|2|1|0|0|0"}));
}

TEST_P(DiaryBoth, SkipsHiredOutKeepTheirDayHoweverLongAgo)
{
    // Hired-out build: status 15 orders sit at their delivery day with no lower bound; this one
    // has lorry 2, so it counts in DelCount.
    add({1, 15, 2, Day(0), QString(), 2});
    add({2, 15, 2, Day(-40)});
    add({3, 15, 2, Day(-100)});
    add({4, 15, 2, Day(-101), Day(5)});
    add({5, 15, 2, Day(-100)});
    add({6, 15, 1, QString()}); // no delivery date: no entry
    add({7, 5, 1, Day(-3)}); // not delivered: not read
    add({8, 20, 1, Day(-3)});
    ASSERT_TRUE(BuildHiredOutData(place()));
    // Day -100 holds orders 3 and 5, so DelCountNL is 2; order 7 at status 5, order 8 at status 20
    // and order 6 with no delivery date add nothing.
    EXPECT_EQ(rows(), (QStringList{"6yd|" + Stock() + "|10|0|0|0|0|0", "8yd|" + Stock() + "|4|2|1|0|0|0",
                                   "8yd|-101|0|1|0|0|0|0", "8yd|-100|0|2|0|0|0|0", "8yd|-40|0|1|0|0|0|0",
                                   "8yd|0|1|0|0|0|0|0"}));
    // Entries of one day come in ticket order, so order 3 leads day -100.
    EXPECT_TRUE(details("8yd", -100, "DelDetailsNL").startsWith("3: ")) << details("8yd", -100, "DelDetailsNL").toStdString();
    // A stock row holds counts but no details.
    EXPECT_EQ(details("8yd", kStockRowDay, "DelDetailsNL"), "");
    // Order 4's collection date five days ahead is shown in its delivery entry as "[Col ddd
    // dd/MM]".
    EXPECT_TRUE(details("8yd", -101, "DelDetailsNL").contains(" [Col " + QDate::currentDate().addDays(5).toString("ddd dd/MM")));

    db().Execute("UPDATE So SET Status = 20 WHERE Status = 15");
    // With no status 15 order left the build is false, and only the two stock rows stay.
    EXPECT_FALSE(BuildHiredOutData(place()));
    EXPECT_EQ(rows().size(), 2);
}

TEST_P(DiaryBoth, NoSkipTypeWarnsAndLeavesTheTableEmpty)
{
    add({1, 5, 1, Day(1)});
    db().Execute("DELETE FROM Types");
    for (auto build : {&BuildDiaryData, &BuildHiredOutData}) {
        // One scripted run per builder; both show the same text and the caption "Skips Hired Out".
        ui::ScriptedModals script;
        script.expectMsg("No Skip Details Defined !\r\n\r\nSelect Skip Types from Settings Menu.", ui::vbOK, "Skips Hired Out",
                         ui::vbExclamation + ui::vbOKOnly);
        // The builder shows the message itself, so core::TellRefusal around the call gives false.
        EXPECT_FALSE(core::TellRefusal([&] { build(place(), QDate()); })) << "told at the edge";
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
        // Unlike the no-order case, not even stock rows are written, since there are no types to
        // give them.
        EXPECT_TRUE(rows().isEmpty());
    }
}

// Names holding ";" and ":" stay inside their entry and never move its ticket number.
TEST_P(DiaryBoth, SeparatorsInValuesNeverShiftTheFields)
{
    // A type name and a registration holding ";", ":" and a backslash, the separators of the
    // stored entries.
    db().Execute("UPDATE Types SET [Desc] = '8:yd;' WHERE TypesNo = 2");
    db().Execute("UPDATE Lorries2 SET Reg = 'R;1:\\' WHERE LorriesNo = 2");
    add({41, 15, 2, Day(-2), Day(1), 1, 2, false, "Smith; Sons: Ltd", "A:1;B"});
    add({42, 15, 2, Day(-2), Day(1), 1, 2, false, ":;"});
    ASSERT_TRUE(BuildDiaryData(place()));
    // Day 1 is both orders' collection with lorry 2, so both are in ColDetails of the "8:yd;" row.
    const QString stored = details("8:yd;", 1, "ColDetails");
    const std::vector<DiaryEntry> entries = SplitDiaryEntries(stored);
    ASSERT_EQ(entries.size(), 2u) << stored.toStdString();
    // The ticket is what comes before the first colon, so the colons in the name and map reference
    // leave 41 in place; with no colon, as "8 c" below, the whole text is the ticket.
    EXPECT_EQ(entries[0].ticket, "41");
    EXPECT_EQ(entries[0].text, "41: " + QDate::currentDate().addDays(1).toString("ddd dd/MM/yy") +
                                   " Col , 8:yd;, 2 Days, AB1 2CD, A:1;B (4.2 Km), R;1:\\,  NOT Paid, Smith; Sons: Ltd");
    EXPECT_EQ(entries[1].ticket, "42");
    EXPECT_TRUE(entries[1].text.endsWith(", :;"));
    // A ";" inside a value is stored after a backslash, so only the two closing ones have no
    // backslash before them.
    EXPECT_EQ(stored.count(QRegularExpression("(?<!\\\\);")), 2) << "one unescaped \";\" per entry";

    // Read back, escapes undone; a text without a closing ";" still counts.
    const std::vector<DiaryEntry> loose = SplitDiaryEntries("7: a\\;b;8 c");
    ASSERT_EQ(loose.size(), 2u);
    EXPECT_EQ(loose[0].text, "7: a;b");
    EXPECT_EQ(loose[1].ticket, "8 c");
}

// Types whose names differ only in case share a day's row, as the page lists them together.
TEST(DiaryRules, TypeNamesMatchWithoutCase)
{
    // DiaryRows works on plain values with no database: the kind, the types with their stock, the
    // orders, today and the distance unit.
    std::vector<DiaryOrder> orders(2);
    for (int i = 0; i < 2; ++i) {
        orders[size_t(i)].soNo = i + 1;
        orders[size_t(i)].status = 5;
        orders[size_t(i)].dDate = "06/02/2024";
        orders[size_t(i)].skip = i == 0 ? "8yd" : "8YD";
    }
    // Both orders are dated 06/02/2024 against today 07/02/2024, so both fall on day -1.
    const auto rows = DiaryRows(DiaryKind::Diary, {{"8yd", 1, 0, 0}, {"8YD", 2, 0, 0}}, orders, QDate(2024, 2, 7), "K");
    // Two stock rows, one per type name, then a single day row: the "8YD" order joins the "8yd"
    // row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].day, -1);
    // The second count, the no-lorry delivery column in rows() order, holds both orders.
    EXPECT_EQ(rows[2].counts[1], 2);
    EXPECT_EQ(SplitDiaryEntries(rows[2].details[1]).size(), 2u);
}

TEST_P(DiaryBoth, EachStationBuildsItsOwnTable)
{
    add({1, 5, 1, Day(1)});
    add({2, 15, 2, Day(-3)});
    // A company made before the template existed gets it on the first run.
    db().Execute("DROP TABLE DiaryTmp");
    core::gStationID = "STN1";
    ASSERT_TRUE(BuildDiaryData(place()));
    // The dropped template is made again in the company database with 15 fields and no rows.
    EXPECT_EQ(db().TableDefs()["DiaryTmp"].Fields().Count(), 15);
    EXPECT_EQ(count("DiaryTmp"), 0);
    // The second station's build goes to its own table, DD_STN2, leaving DD_STN1 as the diary
    // build wrote it.
    core::gStationID = "STN2";
    ASSERT_TRUE(BuildHiredOutData(place()));
    // STN1's diary: order 1's delivery on day 1 without a lorry; order 2, delivered with no
    // collection date, adds no diary entry.
    EXPECT_EQ(rows("DD_STN1"), (QStringList{"6yd|" + Stock() + "|10|0|0|0|0|0", "6yd|1|0|1|0|0|0|0",
                                            "8yd|" + Stock() + "|4|2|1|0|0|0"}));
    // STN2's hired-out table: order 2 at its delivery day -3; order 1 is not delivered, so it is
    // absent.
    EXPECT_EQ(rows("DD_STN2"), (QStringList{"6yd|" + Stock() + "|10|0|0|0|0|0", "8yd|" + Stock() + "|4|2|1|0|0|0",
                                            "8yd|-3|0|1|0|0|0|0"}));
    core::gStationID = "ST-N";
    // A station ID holding "-" is refused with db::DbError instead of giving a table name.
    EXPECT_THROW(DiaryTableName(station()), db::DbError);
}

// ---- The pages ----

TEST_P(DiaryBoth, PageEscapesEveryValueFromTheData)
{
    db().Execute("UPDATE Types SET [Desc] = '<i>8yd' WHERE TypesNo = 2");
    add({51, 5, 2, Day(1), QString(), 1, 1, false, "<b>O'Brien & \"Sons\"</b>", "<script>x</script>"});
    add({52, 5, 2, Day(1), QString(), 1, 1, false, QString::fromUtf8("Łódź Skips \\ Co")});
    db().Execute("UPDATE So SET BAdr = '<u>1 Road</u>', DNotes = 'Gate & <code>' WHERE SoNo = 51");
    ASSERT_TRUE(BuildDiaryData(place()));
    WriteDiaryPage(place(), DiaryPage::Diary);
    const QString html = page(DiaryPage::Diary);
    for (const char* raw : {"<b>", "<i>", "<u>", "<script>", "<code>", "O'Brien", "\"Sons\""})
        EXPECT_FALSE(html.contains(raw)) << raw;
    // The type title is escaped like any value from the data.
    EXPECT_TRUE(html.contains("CLASS='Titles' ALIGN='center'>&lt;i&gt;8yd</TD>"));
    // The tooltip and the click text: quotes as "~", the rest escaped, the ticket's anchor.
    EXPECT_TRUE(html.contains("<A HREF='#T51'>")) << html.toStdString();
    EXPECT_TRUE(html.contains("TITLE=' 51: ")) << html.toStdString();
    // In the tooltip both quote kinds become "~", as it sits in a single-quoted attribute and in a
    // script string; the rest is entity-escaped.
    EXPECT_TRUE(html.contains("&lt;b&gt;O~Brien &amp; ~Sons~&lt;/b&gt; '")) << html.toStdString();
    EXPECT_TRUE(html.contains("onClick=\"st(' 51: ")) << html.toStdString();
    EXPECT_TRUE(html.contains("Skips \\\\ Co ')\"")) << "a backslash doubled for the script";
    // Letters outside ASCII are written as numeric character references, as the page is saved in a
    // single-byte code page.
    EXPECT_TRUE(html.contains(QString::fromUtf8("&#321;&#243;d&#378;"))) << "characters outside ASCII as references";
    // In the details table the quotes are entity-escaped rather than turned into "~".
    EXPECT_TRUE(html.contains("<TD CLASS='Data' COLSPAN='2'>&lt;b&gt;O&#39;Brien &amp; &quot;Sons&quot;&lt;/b&gt;&nbsp;</TD>"));
    EXPECT_TRUE(html.contains("<TD CLASS='Data'>&lt;u&gt;1 Road&lt;/u&gt;&nbsp;</TD>"));
    EXPECT_TRUE(html.contains("Gate &amp; &lt;code&gt;&nbsp;"));
    EXPECT_TRUE(html.contains("\r\n")) << "CR LF lines";
    EXPECT_TRUE(html.endsWith("</BODY></HTML>\r\n"));
}

TEST_P(DiaryBoth, TicketDetailsShowEachLiveTicket)
{
    core::gDistUnit = "M";
    // Delivered, on the road, delivery lorry 2 and collection lorry 3, small lorry and paid.
    add({61, 15, 2, "05/02/2024", QString(), 2, 3, true, "Ann", "P1", 0, true, true});
    add({62, 5, 1, "06/02/2024", "09/02/2024"});
    add({63, 7, 1}); // a status code no name belongs to
    add({64, 25, 1}); // back in the yard: not listed
    add({65, 5, 1});
    // Payment type 0 and lorry 0 match no row, yet the ticket is still listed.
    db().Execute("UPDATE So SET PmtTypesNo = 0, DLorry = 0 WHERE SoNo = 65"); // no payment type or lorry row: listed all the same
    add({66, 5, 1});
    db().Execute("UPDATE So SET Active = 0, Cleared = 'Y' WHERE SoNo = 66"); // retired: not listed
    db().Execute("UPDATE So SET BDist = 10, PmtTypesNo = 2, PaidText = 'chq 100', DTime = '9am', C2BConfirmed = True, "
                 "PhoneIn = 3 WHERE SoNo = 61");
    db().Execute("UPDATE So SET CTime = 'pm', PhoneIn = 0 WHERE SoNo = 62");

    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    WriteTicketDetails(db(), core::gDistUnit, buf);
    const QString html = QString::fromLatin1(buf.data());
    QStringList anchors;
    // Each anchor "T<ticket>" is followed by a running number from 1, so 65 is fourth because 64
    // and 66 are left out.
    for (const auto& m : QRegularExpression("<A NAME='T(\\d+)'></A>(\\d+)<BR>").globalMatch(html))
        anchors << m.captured(1) + "/" + m.captured(2);
    EXPECT_EQ(anchors, (QStringList{"61/1", "62/2", "63/3", "65/4"}));
    // The separator comes first, then the first ticket's anchor.
    EXPECT_TRUE(html.startsWith("<BR><BR><BR><BR><BR><HR><BR>\r\n\r\n\r\n\r\n\r\n<A NAME='T61'>"));

    // Everything before ticket 62's anchor is ticket 61's block.
    const QString t61 = html.section("<A NAME='T62'>", 0, 0);
    // For 61: both lorries' registrations, cheque payment with its text, and the follow-up from
    // C2BConfirmed and PhoneIn 3.
    for (const char* line : {
             "<TD CLASS='Data'>61 - 8yd&nbsp;</TD><TD CLASS='Status'>Delivered, On Road, Small Lorry&nbsp;</TD></TR>",
             "<A HREF='#Top'><IMG SRC='images/top.gif' BORDER='0' ALT=' Back To Top '></A> &nbsp;Ticket:",
             "  <TR><TD ALIGN='right' CLASS='FieldTi'>Distance:</TD><TD CLASS='Data'>6.2 Miles&nbsp;</TD><TD CLASS='Data'>0.0 "
             "Miles&nbsp;</TD></TR>",
             "  <TR><TD ALIGN='right' CLASS='FieldTi'>Date:</TD><TD CLASS='Data'>Mon 05/02/2024 &nbsp; 9am&nbsp;</TD><TD "
             "CLASS='Data'> &nbsp; &nbsp;</TD></TR>",
             "  <TR><TD ALIGN='right' CLASS='FieldTi'>Followup:</TD><TD CLASS='Data'>&nbsp;</TD><TD CLASS='Data'>To Be "
             "Confirmed,  Phone in 3 Days&nbsp;</TD></TR>",
             "  <TR><TD ALIGN='right' CLASS='FieldTi'>Lorry:</TD><TD CLASS='Data'>AB12 CDE&nbsp;</TD><TD CLASS='Data'>XY34 "
             "ZZZ&nbsp;</TD></TR>",
             "  <TR><TD ALIGN='right' CLASS='FieldTi'>Payments:</TD><TD CLASS='Data' COLSPAN='2'>Paid Cheque, chq "
             "100&nbsp;</TD></TR>",
             "</TABLE><BR><HR><BR>\r\n"})
        EXPECT_TRUE(t61.contains(line)) << line << "\n" << t61.toStdString();

    // Ticket 62's block: the collection time "pm" beside its date, and PhoneIn 0 leaves the
    // follow-up blank.
    const QString t62 = html.section("<A NAME='T62'>", 1).section("<A NAME='T63'>", 0, 0);
    for (const char* line : {
             "<TD CLASS='Status'>Ordered&nbsp;</TD>",
             "<TD CLASS='Data'>Tue 06/02/2024 &nbsp; &nbsp;</TD><TD CLASS='Data'>Fri 09/02/2024 &nbsp; pm&nbsp;</TD>",
             "Followup:</TD><TD CLASS='Data'>&nbsp;</TD><TD CLASS='Data'>&nbsp;</TD></TR>",
             "Payments:</TD><TD CLASS='Data' COLSPAN='2'>&nbsp;</TD>"})
        EXPECT_TRUE(t62.contains(line)) << line << "\n" << t62.toStdString();
    // Status 7 has no name, so its status cell is empty.
    EXPECT_TRUE(html.section("<A NAME='T63'>", 1).contains("<TD CLASS='Status'>&nbsp;</TD>")) << "an unknown status shows nothing";

    // No live ticket: the separator alone.
    db().Execute("DELETE FROM So");
    QBuffer none;
    none.open(QIODevice::WriteOnly);
    WriteTicketDetails(db(), core::gDistUnit, none);
    // With no live ticket only the leading separator is written.
    EXPECT_EQ(none.data(), QByteArray("<BR><BR><BR><BR><BR><HR><BR>\r\n\r\n\r\n\r\n\r\n"));
}

TEST_P(DiaryBoth, EmptyTableGivesTheNoBookingsPage)
{
    add({71, 5, 1, Day(1)});
    for (const DiaryPage kind : {DiaryPage::Diary, DiaryPage::Out}) {
        // Stock rows only (no order in the window), and a table with no row at all.
        db().Execute("UPDATE So SET DDate = ?", {Day(100)});
        ASSERT_TRUE(BuildDiaryData(place()));
        WriteDiaryPage(place(), kind);
        QString html = page(kind);
        // Stock rows alone count as no bookings.
        EXPECT_TRUE(html.contains("<TABLE BORDER='1'>\r\n<H1><FONT COLOR='red'>No Diary Bookings !</FONT></H1><BR>\r\n</TABLE><DIV "
                                  "CLASS='copy'>"))
            << html.toStdString();
        // The title is the station followed by ": ".
        EXPECT_TRUE(html.contains("<TITLE>STN1: </TITLE>"));
        // The ticket details still follow, since order 71 is live.
        EXPECT_TRUE(html.contains("<A NAME='T71'></A>1<BR>")) << "the details follow";
        EXPECT_TRUE(html.endsWith("</BODY></HTML>\r\n"));

        // With no row at all, the same message and no type rows.
        misc()->Execute("DELETE FROM " + DiaryTableName(station()));
        WriteDiaryPage(place(), kind);
        html = page(kind);
        EXPECT_TRUE(html.contains("No Diary Bookings !"));
        EXPECT_FALSE(html.contains("<!-- Row Start -->"));
    }
}

// The table layout, from a work table written by hand: a period of 13 days, today inside it.
TEST_P(DiaryBoth, PageLaysOutDaysTitlesAndBookings)
{
    const QDate today(2024, 2, 7); // a Wednesday
    // No order is read, so the build is false, but the 6yd and 8yd stock rows are written; the day
    // rows below are added by hand.
    ASSERT_FALSE(BuildDiaryData(place(), today)); // stock rows of 6yd and 8yd
    auto m = misc();
    // Inserts one day row with both NL counts 0 and the NL details empty.
    auto dayRow = [&](const QString& type, int day, int del, int delNL, int col, int colOR, const QString& delDetails,
                      const QString& colDetails, const QString& colORDetails) {
        m->Execute("INSERT INTO " + DiaryTableName(station()) +
                       " (SkipType, [Day], DelCount, DelCountNL, ColCount, ColCountNL, ColCountOR, ColCountORNL, DelDetails, "
                       "DelDetailsNL, ColDetails, ColDetailsNL, ColDetailsOR, ColDetailsORNL) VALUES (?, ?, ?, ?, ?, 0, ?, 0, "
                       "?, '', ?, '', ?, '')",
                   {type, day, del, delNL, col, colOR, delDetails, colDetails, colORDetails});
    };
    // Day -2 is Monday 05/02, the first of the 13 days from -2 to 10.
    dayRow("6yd", -2, 1, 0, 0, 0, "5: one;", "", ""); // first
    dayRow("6yd", 10, 0, 0, 1, 1, "", "6: two;", "7: three;");
    dayRow("8yd", 0, 2, 0, 0, 0, "8: a;9: b;", "", "");
    // Written as the hired-out page with the same fixed today, so the headings are that page's.
    WriteDiaryPage(place(), DiaryPage::Out, today);
    const QString html = page(DiaryPage::Out);

    // Title row: 13 days with a "Skip" title after the tenth; today's cell marked.
    const QString title = html.section("<!-- Start of Title Row -->", 1, 1).section("<!-- End of Title Row -->", 0, 0);
    // 13 day cells, less today's, which takes class Today.
    EXPECT_EQ(title.count("CLASS='Title' ALIGN='center'>"), 12);
    EXPECT_TRUE(title.contains("  <TD CLASS='Today' ALIGN='center'>Wed<BR>07/02</TD>\r\n"));
    // After the tenth day, Wed 14/02, a "Skip" title cell splits the row.
    EXPECT_TRUE(title.contains("Wed<BR>14/02</TD>\r\n  <TD ALIGN='center' CLASS='Titles'>Skip</TD>\r\n  <TD CLASS='Title' "
                               "ALIGN='center'>Thu<BR>15/02</TD>"));
    EXPECT_TRUE(title.contains("  <TD ALIGN='center'>In Yard;</TD>\r\n"));
    // Heading, second heading of the hired-out page, key row with the two delivery icons only.
    EXPECT_TRUE(html.contains("<TR CLASS='Heading'><TD COLSPAN='18'> &nbsp; Corvane Schedule Diary: Mon 05/02/2024 - Sat "
                              "17/02/2024</TD></TR>\r\n<TR CLASS='Heading2'><TD COLSPAN='18'> &nbsp; All Skips Hired Out and Not "
                              "Yet Collected !</TD></TR>\r\n<!-- Key Start -->"))
        << html.toStdString();
    const QString key = html.section("<!-- Key Start -->", 1, 1).section("<!-- Key End -->", 0, 0);
    EXPECT_TRUE(key.contains("<TD ALIGN='center' CLASS='Date' COLSPAN = '4'>Wed 07/02/2024</TD>"));
    // The hired-out page's key lists only the two delivery icons.
    EXPECT_TRUE(key.contains("<TD COLSPAN='14' ALIGN='left'>&nbsp;&nbsp;<IMG SRC='" + reports::PageImage("i/sdel.gif") +
                             "' BORDER='0' > Delivery, <IMG SRC='" + reports::PageImage("i/sdelnl.gif") +
                             "' BORDER='0' > Delivery (No Lorry Assigned), </TD></TR>"))
        << key.toStdString();

    // 6yd: stock, booking on the first day, blanks, a title cell after ten day cells, the
    // booking of day 10 (the thirteenth day), then the blank days to the end.
    const QString six = html.section("<!-- Row Start -->", 1, 1).section("<!-- Row End -->", 0, 0);
    // Stock counts of zero show as &nbsp;.
    EXPECT_TRUE(six.contains("CLASS='Titles' ALIGN='center'>6yd</TD>\r\n  <TD ALIGN='center' CLASS='InYard'>10</TD>\r\n  <TD "
                             "ALIGN='center' CLASS='OnRoad'>&nbsp;</TD>\r\n  <TD ALIGN='center' CLASS='OffRoad'>&nbsp;</TD>"));
    // A day with one booking shows its icon alone; the tooltip and click text are the details less
    // the closing ";".
    EXPECT_TRUE(six.contains("  <TD ALIGN='center' CLASS='Mon'>    <A HREF='#T5'><IMG SRC='" + reports::PageImage("i/sdel.gif") +
                             "' BORDER='0' TITLE=' 5: one ' onClick=\"st(' 5: one ')\"></A> <BR></TD>\r\n"))
        << six.toStdString();
    // Today's cell keeps class Today even when empty.
    EXPECT_TRUE(six.contains("  <TD CLASS='Today'>&nbsp;</TD>\r\n"));
    EXPECT_TRUE(six.contains("  <TD CLASS='Wed'>&nbsp;</TD>\r\n  <TD ALIGN='center' CLASS='Titles'>6yd</TD>\r\n  <TD "
                             "CLASS='Thu'>&nbsp;</TD>\r\n"))
        << six.toStdString();
    // Day 10, Sat 17/02, holds a collection and an on-road collection, so the cell starts with the
    // count 2.
    EXPECT_TRUE(six.contains("CLASS='Sat'>2<BR>    <A HREF='#T6'><IMG SRC='" + reports::PageImage("i/scol.gif") + "'"));
    EXPECT_TRUE(six.contains("<A HREF='#T7'><IMG SRC='" + reports::PageImage("i/scolor.gif") + "'"));
    EXPECT_TRUE(six.endsWith("</TR>\r\n"));
    EXPECT_EQ(six.count("<TD"), 4 + 13 + 1);

    // 8yd: two deliveries today, blanks filled to the end, a title cell after the tenth.
    const QString eight = html.section("<!-- Row Start -->", 2, 2).section("<!-- Row End -->", 0, 0);
    // Two deliveries today: the count first, then both icons.
    EXPECT_TRUE(eight.contains("  <TD ALIGN='center' CLASS='Today'>2<BR>\r\n    <A HREF='#T8'>"));
    EXPECT_TRUE(eight.contains("<A HREF='#T9'>"));
    EXPECT_TRUE(eight.contains("  <TD ALIGN='center' CLASS='Wed'>&nbsp;</TD>\r\n  <TD ALIGN='center' CLASS='Titles' "
                               "ALIGN='center'>8yd</TD>\r\n"))
        << eight.toStdString();
    EXPECT_EQ(eight.count("<TD"), 4 + 13 + 1);
    // Two type rows in the last group: title and key rows again below them.
    EXPECT_EQ(html.count("<!-- Start of Title Row -->"), 2);
    EXPECT_EQ(html.count("<!-- Key Start -->"), 2);
}

// Six types: the title row again before the sixth; seven: title and key rows again at the end.
TEST_P(DiaryBoth, TitleRowRepeatsAfterFiveTypes)
{
    struct Case {
        int types;
        int titleRows;
        int keyRows;
    };
    // 6 types: title at the top and again before T6, whose group holds one type, so no closing
    // pair: 2 and 1. 7 types: the last group T6, T7 holds two, so a closing title and key follow:
    // 3 and 2. 1 type: only the top pair.
    for (const Case& c : {Case{6, 2, 1}, Case{7, 3, 2}, Case{1, 1, 1}}) {
        db().Execute("DELETE FROM Types");
        for (int t = 1; t <= c.types; ++t)
            db().Execute("INSERT INTO Types (TypesNo, [Desc]) VALUES (?, ?)", {t, QString("T%1").arg(t)});
        db().Execute("DELETE FROM So");
        add({81, 5, 1, Day(0)});
        ASSERT_TRUE(BuildDiaryData(place()));
        WriteDiaryPage(place(), DiaryPage::Diary);
        const QString html = page(DiaryPage::Diary);
        EXPECT_EQ(html.count("<!-- Start of Title Row -->"), c.titleRows) << c.types;
        EXPECT_EQ(html.count("<!-- Key Start -->"), c.keyRows) << c.types;
        EXPECT_EQ(html.count("<!-- Row Start -->"), c.types);
        if (c.types == 6) {
            EXPECT_TRUE(html.contains("<!-- End of Title Row -->\r\n<!-- Row Start -->\r\n<TR>\r\n  <TD ALIGN='center' "
                                      "CLASS='Titles' ALIGN='center'>T6</TD>"));
        }
    }
}

// Every support file a page names is shipped for the program folder: the icons are images, the
// script has the click routine.
TEST_P(DiaryBoth, PageNamesShippedSupportFiles)
{
    add({1, 5, 1, Day(0)});
    ASSERT_TRUE(BuildDiaryData(place()));
    WriteDiaryPage(place(), DiaryPage::Diary);
    const QString html = page(DiaryPage::Diary);
    QStringList named;
    // Every SRC or HREF value that is not an in-page anchor, with the program folder stripped, as
    // the page names these files under core::gAppPath.
    for (const auto& m : QRegularExpression("(?:SRC|HREF)='([^'#]+)'").globalMatch(html))
        named << QString(m.captured(1)).remove(core::gAppPath);
    named.removeDuplicates();
    named.sort();
    EXPECT_EQ(named, (QStringList{"cv.css", "cv.js", "i/scol.gif", "i/scolnl.gif", "i/scolor.gif", "i/scolornl.gif", "i/sdel.gif",
                                  "i/sdelnl.gif", "images/top.gif"}));
    // The build's folder of shipped support files.
    const QString shipped = QStringLiteral(CV_DIARY_PAGE_FILES) + "/";
    for (const QString& file : named) {
        ASSERT_TRUE(QFile::exists(shipped + file)) << file.toStdString();
        if (file.endsWith(".gif")) {
            const QImage icon(shipped + file);
            // Each icon must be 16 by 16.
            EXPECT_EQ(icon.size(), QSize(16, 16)) << file.toStdString();
        }
    }
    QFile script(shipped + "cv.js");
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // st is the routine every onClick text calls.
    EXPECT_TRUE(script.readAll().contains("function st(text)"));
}

// Forty bookings of orders saved without a payment type or a lorry, their customers' names full
// of what data can hold: both pages read as HTML, every icon leads to its ticket's details,
// every click script is on one line, and the support files are carried in the page.
TEST_F(DiaryTest, EveryBookingLeadsToItsDetailsWhateverTheDataHolds)
{
    const QString shipped = QStringLiteral(CV_DIARY_PAGE_FILES) + "/";
    for (const char* f : {"cv.css", "cv.js", "i/scol.gif", "i/scolnl.gif", "i/scolor.gif", "i/scolornl.gif", "i/sdel.gif",
                          "i/sdelnl.gif", "images/top.gif"}) {
        // Copies the shipped files into the program folder, where the writer finds them to carry
        // them in the page.
        QDir().mkpath(QFileInfo(core::gAppPath + f).path());
        ASSERT_TRUE(QFile::copy(shipped + f, core::gAppPath + f)) << f;
    }
    const QString polish = QString::fromUtf8("Łukasz Γιώργος");
    // Quotes, an ampersand, markup, CR LF, NUL, an escape sequence and non-Latin letters in one
    // value.
    const QString hostile = QStringLiteral("O'Brien \"&\" <b>\r\n=A1") + QChar(0) + QChar(27) + QStringLiteral("[2J ") + polish;
    for (int n = 1; n <= 40; ++n) {
        // Every fifth order is delivered on day -3 with its collection on day n % 9; the rest are
        // undelivered with delivery on day n % 9, so every booking is inside the window.
        const bool collection = n % 5 == 0;
        add({100 + n, collection ? 15 : 5, 1 + n % 2, collection ? Day(-3) : Day(n % 9), collection ? Day(n % 9) : QString(),
             n % 3 == 0 ? 0 : 1, n % 4 == 0 ? 0 : 1, n % 7 == 0,
             hostile + QString::number(n)});
        db().Execute("UPDATE So SET DAdr = ?, DNotes = ? WHERE SoNo = ?", {hostile + QString(200, QLatin1Char('w')), hostile, 100 + n});
        // As 100 % 4 is 0, ticket 100 + n has no payment type exactly when its number is not a
        // multiple of 4.
        if (n % 4 != 0)
            db().Execute("UPDATE So SET PmtTypesNo = 0, Paid = True WHERE SoNo = ?", {100 + n});
    }
    ASSERT_TRUE(BuildDiaryData(place()));
    for (DiaryPage kind : {DiaryPage::Diary, DiaryPage::Out}) {
        SCOPED_TRACE(kind == DiaryPage::Diary ? "diary" : "out");
        WriteDiaryPage(place(), kind);
        QFile f(shell::SchedulePageFile(kind == DiaryPage::Diary ? "Diary" : "Out"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Parses the page and lists its faults, links, images, click scripts, outside files and
        // visible text.
        const testsupport::HtmlPageCheck check = testsupport::CheckHtmlPage(f.readAll());
        EXPECT_TRUE(check.faults.isEmpty()) << check.faults.join("\n").toStdString();
        // Every link resolves to an anchor on the page, and no outside file is named.
        EXPECT_TRUE(check.unresolved().isEmpty()) << check.unresolved().join(" ").toStdString();
        EXPECT_TRUE(check.files.isEmpty()) << check.files.join(" ").toStdString();
        QStringList tickets = check.links;
        tickets.removeAll("Top");
        tickets.removeDuplicates();
        // Tickets saved without a payment type or a lorry are among them.
        EXPECT_FALSE(tickets.isEmpty());
        // A ticket anchor "T101" gives 101 % 4 = 1, one saved without a payment type.
        EXPECT_TRUE(std::any_of(tickets.begin(), tickets.end(), [](const QString& t) { return t.mid(1).toInt() % 4 != 0; }))
            << tickets.join(" ").toStdString();
        for (const QString& image : check.images)
            EXPECT_TRUE(image.startsWith("data:image/gif;base64,")) << image.left(40).toStdString();
        for (const QString& click : check.clicks)
            EXPECT_TRUE(click.startsWith("st(' ") && click.endsWith(" ')")) << click.left(80).toStdString();
        EXPECT_TRUE(check.text.contains(polish));
        // In the visible text the CR LF reads as one space, and the NUL and escape characters are
        // gone.
        EXPECT_TRUE(check.text.contains("O'Brien \"&\" <b> =A1[2J " + polish));
    }
    // The icons are the shipped ones; the style sheet and the script are in the page, printed on A4.
    const QString html = page(DiaryPage::Diary);
    QFile icon(shipped + "i/sdel.gif");
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
    // The delivery icon is embedded as the Base64 of the shipped file's bytes.
    EXPECT_TRUE(html.contains("SRC='data:image/gif;base64," + QString::fromLatin1(icon.readAll().toBase64()) + "'"));
    EXPECT_TRUE(html.contains("function st(text)"));
    EXPECT_TRUE(html.contains("@page { size: A4;"));
}

// The Reports menu items and toolbar buttons run the builder, write the page and open it.
TEST_P(DiaryBoth, MenuAndToolbarOpenThePages)
{
    QList<sys::Launch> launched;
    // Records each launch and reports success, so no program is started; the previous hook is put
    // back at the end.
    const sys::LaunchHook previous = sys::SetLaunchHook([&](const sys::Launch& l) {
        launched << l;
        return true;
    });
    add({91, 5, 1, Day(2)});
    add({92, 15, 2, Day(-5)});
    shell::frmMain w;
    shell::SetMainWindow(&w);
    despatch::Install(core::Subsystems());
    // Works out the enabled state of the commands Install added.
    w.RefreshCommandStates();
    for (const char* control : {"mnuReports_Diary", "mnuReports_Out"})
        EXPECT_TRUE(w.menuControl(control)->isEnabled()) << control;
    EXPECT_TRUE(w.toolbarButton("Diary")->isEnabled());
    EXPECT_TRUE(w.toolbarButton("Out")->isEnabled());

    w.menuControl("mnuReports_Diary")->trigger();
    ASSERT_EQ(launched.size(), 1);
    // The diary command built the table, wrote the page and launched it, named for station STN1.
    EXPECT_TRUE((launched[0].target + launched[0].arguments.join(' ')).contains("D_DSTN1.htm"));
    EXPECT_TRUE(page(DiaryPage::Diary).contains("<A HREF='#T91'>"));
    // Order 92 is delivered with no collection date, so it is not on the diary.
    EXPECT_FALSE(page(DiaryPage::Diary).contains("<A HREF='#T92'>"));

    w.tbrMain_ButtonClick("Out");
    ASSERT_EQ(launched.size(), 2);
    EXPECT_TRUE((launched[1].target + launched[1].arguments.join(' ')).contains("D_OSTN1.htm"));
    EXPECT_TRUE(page(DiaryPage::Out).contains("<A HREF='#T92'>"));
    EXPECT_TRUE(page(DiaryPage::Out).contains("All Skips Hired Out and Not Yet Collected !"));

    // Nothing to show: the builder's false, the main window's message, no page opened.
    db().Execute("DELETE FROM So");
    {
        ui::ScriptedModals script;
        script.expectMsg("No Details for Skips Hired Out.", ui::vbOK, QString(), ui::vbInformation);
        // The hired-out builder finds nothing, so the main window shows its message and launches
        // nothing.
        w.menuControl("mnuReports_Out")->trigger();
        EXPECT_TRUE(script.ok() && script.allConsumed()) << script.report().toStdString();
    }
    EXPECT_EQ(launched.size(), 2);
    // Undoes the commands, the main window and the hook, so later tests start without them.
    core::Subsystems().ClearCommands();
    shell::SetMainWindow(nullptr);
    sys::SetLaunchHook(previous);
}

// Distances are shown in the unit of the place given; the program's own unit is the other one
// and must not be read.
TEST_P(DiaryBoth, EveryDiaryRoutineShowsDistancesInTheUnitOfThePlaceItIsGiven)
{
    const QDate today(2024, 2, 7);
    // 4.2 km shown in miles is 2.6.
    add({1234, 5, 2, "05/02/2024"}); // 4.2 km: 2.6 miles
    add({1250, 15, 2, "05/02/2024"}); // out on hire
    const QRegularExpression shown(QStringLiteral("\\(([0-9.]+ [A-Za-z]+)\\)"));
    // The distance in brackets from day -2's no-lorry delivery details, or "none" when the build
    // returned false.
    const auto entry = [&](bool built) { return built ? shown.match(details("8yd", -2, "DelDetailsNL")).captured(1) : QString("none"); };
    const auto detailsPage = [&](const core::ReportPlace& at) {
        BuildDiaryData(at, today);
        WriteDiaryPage(at, DiaryPage::Diary, today);
        const QString html = page(DiaryPage::Diary);
        // Two flags: whether the page shows the distance in miles, and whether in kilometres.
        return QString("%1 %2").arg(html.contains("2.6 Miles&nbsp;")).arg(html.contains("4.2 Km&nbsp;"));
    };
    struct Case {
        const char* routine;
        const char* programUnit;
        const char* givenUnit;
        std::function<QString(const core::ReportPlace&)> run;
        const char* expected;
    };
    // The program's unit always differs from the given one, so reading the global would show the
    // wrong unit; an empty given unit gives kilometres.
    const Case cases[] = {
        {"BuildDiaryData in miles", "K", "M", [&](const core::ReportPlace& at) { return entry(BuildDiaryData(at, today)); }, "2.6 Miles"},
        {"BuildDiaryData in kilometres", "M", "", [&](const core::ReportPlace& at) { return entry(BuildDiaryData(at, today)); }, "4.2 Km"},
        {"BuildHiredOutData in miles", "K", "M", [&](const core::ReportPlace& at) { return entry(BuildHiredOutData(at, today)); }, "2.6 Miles"},
        {"BuildHiredOutData in kilometres", "M", "K", [&](const core::ReportPlace& at) { return entry(BuildHiredOutData(at, today)); }, "4.2 Km"},
        {"WriteDiaryPage in miles", "K", "M", detailsPage, "1 0"},
        {"WriteDiaryPage in kilometres", "M", "K", detailsPage, "0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        core::ReportPlace given = place();
        given.distUnit = QString::fromLatin1(c.givenUnit);
        // Set after the place is copied, so only the global changes, not the place under test.
        core::gDistUnit = QString::fromLatin1(c.programUnit);
        EXPECT_EQ(c.run(given), c.expected);
    }
}

} // namespace

// Live orders are a few thousand whatever the years behind them: both diaries find them through
// an index on the file, never by walking every order of the history.
// The few live orders, and the exchanges, cost what they hold, whatever the years behind them.
TEST_F(DiaryTest, LiveOrdersAreFoundThroughAnIndexNotAWalkOfTheHistory)
{
    // Each read's Jet SQL, from the function the program runs it with.
    const struct {
        const char* name;
        QString sql;
    } reads[] = {
        {"the diary's orders", LiveOrdersSql(DiaryKind::Diary)},
        {"the skips hired out", LiveOrdersSql(DiaryKind::HiredOut)},
        {"the diary page's ticket details", TicketDetailsSql()},
        {"the exchanges of the drivers' day list", ExchangedTicketsSql()},
        {"the schedule's open work", OpenWorkSql()},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        // planOf translates the SQL for SQLite and returns its query plan, one step a line.
        const QString text = planOf(read.sql);
        // So must be reached by an index search, covering or not.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("SEARCH (main\\.)?So USING (COVERING )?INDEX")))) << text.toStdString();
        // A SCAN of So would walk every order on file.
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("SCAN (main\\.)?So\\b")))) << text.toStdString();
    }
}
