#include "reports/daybook.h"
#include "reports/htmlpage.h"
#include "reports/ordnp.h"
#include "reports/tests/fixture.h"
#include "testsupport/htmlcheck.h"

#include <QFile>
#include <sqlite3.h>

#include <QRegularExpression>

#include <map>

using namespace reports;
using namespace reports::testing;

namespace {

class DayBookTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        addOrders();
    }
    DayBookChoice march() { return {QDate(2024, 3, 1), QDate(2024, 3, 31), "", "", true, true, true, true}; }
    QStringList dayBook(const QString& station = "ST1")
    {
        return rows("SELECT SoNo, BPcFind, DDate, SkipPr, BTelFind, BMobFind, DBLink FROM DayBook WHERE Stn = ? "
                    "ORDER BY BPcFind DESC, SoNo",
                    {station});
    }
};

using DayBookTestBoth = testsupport::OnBothBackends<DayBookTest>;
CV_BOTH_BACKENDS(DayBookTestBoth);

TEST_P(DayBookTestBoth, DeliveriesAndCollectionsOfTheRangeWithValuesAndLorries)
{
    EXPECT_EQ(BuildDayBookTable(place(), march()), 5);
    EXPECT_EQ(dayBook(), QStringList({
                             "1|D|02/03/2024|120|AB12 CDE|6yd|1",
                             "2|D|04/03/2024|96|AB12 CDE|8 yd|1",
                             "3|D|10/3/2024|0||6yd|1",
                             "1|C|05/03/2024|120|XY34 ZZZ|6yd|1",
                             // a skip type that no longer exists: the order's own values stay
                             "4|C|03/03/2024|7.5|OWN|own|1",
                         }));
}

TEST_P(DayBookTestBoth, SkipAndLorryFilters)
{
    struct Case {
        const char* skip;
        const char* lorry;
        QStringList rows;
    } cases[] = {
        {"8 yd", "", {"2|D"}},
        {"", "AB12 CDE", {"1|D", "2|D", "4|C"}},
        {" 6yd ", "XY34 ZZZ", {"1|C"}},
        {"nothing", "", {}},
        {"", "NO SUCH", {}},
    };
    for (const Case& c : cases) {
        DayBookChoice choice = march();
        choice.skip = c.skip;
        choice.lorry = c.lorry;
        BuildDayBookTable(place(), choice);
        EXPECT_EQ(rows("SELECT SoNo, BPcFind FROM DayBook ORDER BY BPcFind DESC, SoNo"), c.rows)
            << c.skip << " / " << c.lorry;
    }
}

TEST_P(DayBookTestBoth, EachStationKeepsItsOwnRows)
{
    BuildDayBookTable(place(), march());
    core::gStationID = "ST2";
    BuildDayBookTable(place(), {QDate(2024, 2, 1), QDate(2024, 2, 29), "", "", true, true, true, true});
    EXPECT_EQ(dayBook("ST2"), QStringList({"4|D|20/02/2024|7.5|OWN|own|1"}));
    EXPECT_EQ(dayBook("ST1").size(), 5);
    // A range the wrong way round leaves the station with nothing, the other station untouched.
    BuildDayBookTable(place(), {QDate(2024, 2, 29), QDate(2024, 2, 1), "", "", true, true, true, true});
    EXPECT_TRUE(dayBook("ST2").isEmpty());
    EXPECT_EQ(dayBook("ST1").size(), 5);
}

TEST_P(DayBookTestBoth, AStationBuildingAgainReplacesOnlyItsOwnRows)
{
    // Alone in the table, and then beside a row of no station and another station's: each build
    // leaves the station one set of rows and every other row as it was.
    BuildDayBookTable(place(), march());
    EXPECT_EQ(BuildDayBookTable(place(), march()), 5);
    EXPECT_EQ(dayBook().size(), 5);
    exec("INSERT INTO DayBook (SoNo, BPcFind) VALUES (99, 'D')");
    exec("INSERT INTO DayBook (SoNo, BPcFind, Stn) VALUES (98, 'C', 'ST2')");
    EXPECT_EQ(BuildDayBookTable(place(), march()), 5);
    EXPECT_EQ(dayBook().size(), 5);
    EXPECT_EQ(rows("SELECT SoNo, Stn FROM DayBook WHERE SoNo > 90 ORDER BY SoNo"), QStringList({"98|ST2", "99|"}));
    exec("DELETE FROM DayBook WHERE SoNo = 98");
    BuildDayBookTable(place(), {QDate(2024, 2, 1), QDate(2024, 2, 29), "", "", true, true, true, true});
    EXPECT_EQ(rows("SELECT SoNo, Stn FROM DayBook ORDER BY SoNo"), QStringList({"4|ST1", "99|"}));
}

TEST_P(DayBookTestBoth, ABuildInsideACallersTransactionIsUndoneWithIt)
{
    // Alone in the table the station's rows are emptied in a step of their own; inside a
    // transaction of the caller's that step is the caller's too, and its rollback gives the last
    // build's rows back.
    BuildDayBookTable(place(), march());
    {
        db::Transaction outer(*core::gDB);
        BuildDayBookTable(place(), {QDate(2024, 2, 1), QDate(2024, 2, 29), "", "", true, true, true, true});
        EXPECT_EQ(dayBook().size(), 1);
        outer.Rollback();
    }
    EXPECT_EQ(dayBook().size(), 5);
}

TEST_P(DayBookTestBoth, TableMadeAgainWhenItNoLongerFits)
{
    // A table of the old shape, without the station column, and later a column the orders gained.
    exec("SELECT * INTO DayBook FROM So");
    EXPECT_EQ(BuildDayBookTable(place(), march()), 5);
    exec("ALTER TABLE So ADD COLUMN Extra TEXT(5)");
    exec("UPDATE So SET Extra = 'x' WHERE SoNo = 2");
    EXPECT_EQ(BuildDayBookTable(place(), march()), 5);
    EXPECT_EQ(scalar("SELECT Extra FROM DayBook WHERE SoNo = 2").toString(), "x");
    // Details longer than an address fit.
    exec("UPDATE So SET DAdr = ? WHERE SoNo = 2", {QString(250, 'a')});
    BuildDayBookTable(place(), march());
    EXPECT_GT(scalar("SELECT Len(DAdr) FROM DayBook WHERE SoNo = 2").toLong(), 255);
}

// Every column of an order goes into the work table as stored: each is declared there as in So,
// so the copy does not check it again (the order's key is a counter, the station and link the
// build's own). File only: a server checks as it writes.
TEST_F(DayBookTest, OrderColumnsAreDeclaredAsInTheOrders)
{
    BuildDayBookTable(place(), march());
    QStringList columns;
    for (db::Field& f : db().TableDefs()["So"].Fields())
        columns << db::SqlName(f.Name());
    const QString copy = "INSERT INTO DayBook (" + columns.join(", ") + ") SELECT " + columns.join(", ") + " FROM So";
    EXPECT_EQ(db().CopyRowsChecked(copy), QStringList({"SoNo", "DBLink", "Stn"}));
}

// A month's rows are found through the date indexes: years of older orders add nothing to the
// work of building it, counted as SQLite's own steps over every statement the build runs.
// File only: it counts the steps of SQLite's own engine.
TEST_F(DayBookTest, AMonthCostsWhatItHoldsNotTheYearsBefore)
{
    auto steps = [&] {
        long long n = 0;
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_PROFILE,
            [](unsigned, void* sum, void* st, void*) {
                *static_cast<long long*>(sum) += sqlite3_stmt_status(static_cast<sqlite3_stmt*>(st), SQLITE_STMTSTATUS_VM_STEP, 1);
                return 0;
            },
            &n);
        EXPECT_EQ(BuildDayBookTable(place(), march()), 5);
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        return n;
    };
    BuildDayBookTable(place(), march()); // the work table made once
    const long long few = steps();
    const QStringList month = dayBook();
    {
        // Three years of deliveries and collections before the month, each with a price line.
        db::Transaction t(db());
        auto order = db().Prepare("INSERT INTO So (CuRef, [Date], DDate, DLorry, [CDate], CLorry, TypesNo, Status) "
                                  "VALUES ('ACME', ?, ?, 2, ?, 3, 1, 25)");
        auto line = db().Prepare("INSERT INTO SOItems (SoNo, Net, VATAmt) VALUES (?, 10, 2)");
        for (int i = 0; i < 3000; ++i) {
            const QString day = QDate(2021, 1, 1).addDays(i / 3).toString("dd/MM/yyyy");
            order->Execute({day, day, day});
            line->Execute({db().Value("SELECT Max(SoNo) FROM So")});
        }
        t.Commit();
    }
    const long long many = steps();
    EXPECT_EQ(dayBook(), month);
    EXPECT_LT(many - few, 1000) << few << " steps with the month alone, " << many << " with three years before it";
}

// 3,000 orders of April 2024 (of more than one batch of the build), every other one collected on
// its delivery day too: each order's parties by number.
std::map<long, OrderParties> AddAprilOrders(db::Database& d)
{
    std::map<long, OrderParties> parties;
    auto add = d.Prepare("INSERT INTO So (SoNo, [Date], DDate, [CDate], TypesNo, DName, DContact, BName, BContact, "
                         "BAdr, BPc, DAdr, DPc, DTel, DMob) VALUES (?, '01/04/2024', ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (long n = 100; n < 3100; ++n) {
        const QString day = QDate(2024, 4, 1 + int(n % 30)).toString("dd/MM/yyyy");
        const QString dAdr = QString("%1 %2 st, leeds ls%3 1aa").arg(n).arg(n % 7 ? "high" : "zoë's").arg(n % 20);
        const OrderParties o{n % 3 ? QString("site %1").arg(n) : QString(), n % 5 ? QString("bob %1").arg(n) : QString(),
                             QString("name %1").arg(n), n % 4 ? QString("ann") : QString(),
                             n % 2 ? dAdr.toUpper() : QString("%1 office rd").arg(n), QString("ls9 %1zz").arg(n % 10),
                             dAdr, QString(" LS%1 1AA").arg(n % 20), QString("0113 %1").arg(n), n % 6 ? QString() : QString("07700 1")};
        parties[n] = o;
        add->Execute({n, day, n % 2 ? day : QString(), o.dName, o.dContact, o.bName, o.bContact, o.bAdr, o.bPc, o.dAdr,
                      o.dPc, o.dTel, o.dMob});
    }
    return parties;
}

const DayBookChoice kApril{QDate(2024, 4, 1), QDate(2024, 4, 30), "", "", true, true, true, true};

// Each Day Book row of the station against the details of its own order; the rows checked.
long CheckAprilDetails(db::Database& d, const std::map<long, OrderParties>& parties)
{
    long checked = 0;
    d.ReadRows("SELECT SoNo, DAdr FROM DayBook WHERE Stn = ?", {core::gStationID}, [&](const db::RowView& r) {
        ++checked;
        EXPECT_EQ(r.Text(1), DayBookDetails(parties.at(long(r.Long(0))), kApril)) << r.Long(0);
    });
    return checked;
}

// A month of many orders has its details texts made on several threads: each row still gets its
// own order's text, made as for one order alone (names, contacts, addresses with postcodes and
// letters beyond ASCII, billing addresses alike and not).
TEST_P(DayBookTestBoth, AMonthOfManyOrdersGetsEachOrdersOwnDetails)
{
    std::map<long, OrderParties> parties;
    {
        db::Transaction t(db());
        parties = AddAprilOrders(db());
        t.Commit();
    }
    EXPECT_EQ(BuildDayBookTable(place(), kApril), 4500);
    EXPECT_EQ(CheckAprilDetails(db(), parties), 4500);
}

// On a file, many orders are read on a second connection while the build's own copies them; inside
// a caller's transaction the build reads what the caller wrote and has not stored yet, which no
// other connection sees.
TEST_P(DayBookTestBoth, ACallersOrdersNotYetStoredAreInItsBuild)
{
    std::map<long, OrderParties> parties;
    {
        db::Transaction outer(db());
        parties = AddAprilOrders(db());
        EXPECT_EQ(BuildDayBookTable(place(), kApril), 4500);
        EXPECT_EQ(CheckAprilDetails(db(), parties), 4500);
        outer.Commit();
    }
    // Built again outside it, from what is now stored.
    EXPECT_EQ(BuildDayBookTable(place(), kApril), 4500);
    EXPECT_EQ(CheckAprilDetails(db(), parties), 4500);
}

TEST(DayBookDetails, PartsOfTheDetailsText)
{
    const OrderParties o{"acme SITE", "bob jones", "Acme", "Acc Dept", "9 office rd", " LS9 9ZZ",
                         "1 high st, leeds", "LS1 1AA", "0113 000", "07700 1"};
    const OrderParties same{"", "", "billing name", "BILLING NAME", "1 High St,Leeds", "LS1", "1 HIGH ST LEEDS", "LS1",
                            "", ""};
    // Letters beyond ASCII compare in their tidy form too: one address in two cases is one address.
    const OrderParties accented{"", "", "zoë", "", "1 rue d'été", "", "1 RUE D'ÉTÉ", "", "", ""};
    // Blank parts count as none: a blank contact gives way to the billing name, blank addresses are
    // one address, and no piece leaves a separator or a blank behind.
    const OrderParties blanks{"", "  ", "acme ", "", "  ", " ", "   ", "", " 0113 ", "  "};
    struct Case {
        const OrderParties& o;
        bool contact, bAdr, adr, tel;
        const char* text;
    } cases[] = {
        {o, true, true, true, true,
         "Acme Site, Bob Jones, B: 9 Office Rd, LS9 9ZZ, D: 1 High St, Leeds, LS1 1AA, 0113 000, 07700 1"},
        {o, false, false, true, false, "D: 1 High St, Leeds, LS1 1AA"},
        {o, true, false, false, false, "Acme Site, Bob Jones"},
        // no delivery name or contact: the billing pair; a contact equal to the name is left out
        {same, true, true, true, false, "Billing Name, 1 High St Leeds, LS1"},
        {same, false, true, false, false, ""},
        {accented, true, true, true, false, "Zoë, 1 Rue D'été"},
        {blanks, true, true, true, true, "Acme, 0113"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayBookDetails(c.o, {{}, {}, "", "", c.contact, c.bAdr, c.adr, c.tel}), c.text) << c.text;
}

TEST_P(DayBookTestBoth, PageGroupsByLorryWithTotals)
{
    exec("UPDATE So SET Exch = 77 WHERE SoNo = 2");
    exec("UPDATE So SET TypesNo = 1 WHERE SoNo = 4"); // its collection by AB12 CDE on 03/03
    BuildDayBookTable(place(), march());
    const QString path = WriteDayBookHtml(place(), {"1/3/2024", "31/03/2024", QDate(2024, 3, 1), QDate(2024, 3, 31), "", "", true, true});
    ASSERT_EQ(path, core::gAppPath + "DB_ST1.htm");
    const QStringList lines = readFile(path).split("\r\n");
    const QStringList titles = lines.filter("<DIV CLASS='title'>");
    ASSERT_EQ(titles.size(), 3);
    EXPECT_TRUE(titles[0].startsWith("<DIV CLASS='title'>Day Book: Fri 1/3/2024 - Sun 31/03/2024 No Lorry</DIV>"));
    EXPECT_TRUE(titles[1].contains(" AB12 CDE</DIV>"));
    EXPECT_TRUE(titles[2].contains(" XY34 ZZZ</DIV>"));
    // Rows counted over the page: the No Lorry delivery is row 1, the AB12 CDE rows 2 to 4.
    EXPECT_EQ(lines.filter("<TD ALIGN='right'>1</TD><TD ALIGN='right'>3</TD><TD>Del</TD>").size(), 1);
    EXPECT_EQ(lines.filter("<TD ALIGN='right' CLASS='even'>2</TD><TD ALIGN='right' CLASS='even'>1</TD>").size(), 1);
    EXPECT_EQ(lines.filter("<TD CLASS='even'>EX<br />77</TD>").size(), 1);
    EXPECT_EQ(lines.filter("<TD ALIGN='right' CLASS='paid'>&pound;&nbsp;120.00 p</TD>").size(), 1);
    EXPECT_EQ(lines.filter("<TD ALIGN='right' CLASS='notpaid'>&pound;&nbsp;96.00 &nbsp;</TD>").size(), 1);
    EXPECT_EQ(lines.filter("<TD CLASS='even'>8&nbsp;yd</TD>").size(), 1);
    // Values from the orders are escaped; order 1's notes follow its delivery and its collection.
    EXPECT_EQ(lines.filter("Notes: Gate &lt;code&gt; &amp; key</TD></TR>").size(), 2);
    EXPECT_EQ(lines.filter("<code>").size(), 0);
    const QStringList totals = lines.filter("CLASS='total'");
    ASSERT_EQ(totals.size(), 4);
    EXPECT_TRUE(totals[0].contains("'right' CLASS='total'>Total:</TD><TD CLASS='total'>&pound;&nbsp;.00</TD><TD "
                                   "CLASS='total'> Paid: &pound; .00</TD></TR></TABLE><BR><BR>"));
    EXPECT_TRUE(totals[1].contains(">Total:</TD><TD CLASS='total'>&pound;&nbsp;216.00</TD><TD CLASS='total'> Paid: "
                                   "&pound; 120.00</TD></TR></TABLE><BR><BR>"));
    EXPECT_TRUE(totals[2].startsWith("<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Total:</TD><TD "
                                     "CLASS='total'>&pound;&nbsp;.00"));
    EXPECT_EQ(totals[3], "<TR><TD COLSPAN='5' ALIGN='right' CLASS='total'>Grand Totals:</TD><TD "
                         "CLASS='total'>&pound;&nbsp;216.00</TD><TD CLASS='total'> Paid: &pound; 120.00</TD></TR>");
    EXPECT_TRUE(lines.filter("</BODY></HTML>").value(0).startsWith("</TABLE><DIV CLASS='copy'>Ver "));

    // The style sheet the page names is shipped, and styles every class the page uses; a
    // program folder without it has the page link it beside itself.
    const QString page = lines.join("\n");
    const QRegularExpression sheet("HREF='([^']*)'");
    ASSERT_EQ(sheet.match(page).captured(1), "cvdb.css");
    const QString css = readFile(CV_REPORT_PAGE_FILES "/cvdb.css");
    ASSERT_FALSE(css.isEmpty());
    auto classes = QRegularExpression("CLASS='([a-z]+)'").globalMatch(page);
    while (classes.hasNext()) {
        const QString c = classes.next().captured(1);
        EXPECT_TRUE(css.contains("." + c + " ") || css.contains("." + c + ",")) << c.toStdString();
    }
}

// Orders whose names and addresses hold what data can hold: the Day Book page and the orders
// paid and not paid page, each in its own file, read as HTML with every letter kept, carrying
// their style sheet (printed on A4) and script.
// File only: a server text holds no NUL character.
TEST_F(DayBookTest, HostileOrderTextOnBothPages)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(CV_REPORT_PAGE_FILES "/cvdb.css"), core::ProgramFolder() + "cvdb.css"));
    QFile script(core::ProgramFolder() + "cv.js");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("function st(text) { window.status = text; }\n");
    script.close();
    const QString polish = QString::fromUtf8("Łukasz Γιώργος");
    const QString hostile = QStringLiteral("O'Brien \"&\" <b>\r\n=A1") + QChar(0) + QChar(27) + QStringLiteral("[2J ") + polish;
    exec("UPDATE So SET DName = ?, DAdr = ?, DNotes = ?", {hostile, hostile + QString(200, QLatin1Char('a')), hostile});
    exec("UPDATE Lorries SET Reg = ? WHERE LorriesNo = 2", {QString::fromUtf8("ŁÓD <1>")});

    BuildDayBookTable(place(), march());
    const QString dayBook = WriteDayBookHtml(place(), {"01/03/2024", "31/03/2024", QDate(2024, 3, 1), QDate(2024, 3, 31), "", "", true, true});
    BuildOrdNPTable(place(), {QDate(2024, 3, 1), QDate(2024, 3, 31), PaidChoice::Both, true, true, true});
    const QString paid = WriteOrdNPHtml(place(), {"01/03/2024", "31/03/2024", QDate(2024, 3, 1), QDate(2024, 3, 31), PaidChoice::Both});
    EXPECT_TRUE(dayBook.endsWith("/DB_ST1.htm"));
    EXPECT_TRUE(paid.endsWith("/NP_ST1.htm"));

    for (const QString& path : {dayBook, paid}) {
        SCOPED_TRACE(path.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const testsupport::HtmlPageCheck check = testsupport::CheckHtmlPage(bytes);
        EXPECT_TRUE(check.faults.isEmpty()) << check.faults.join("\n").toStdString();
        EXPECT_TRUE(check.unresolved().isEmpty());
        EXPECT_TRUE(check.files.isEmpty()) << check.files.join(" ").toStdString();
        // ProperCase may change the letters' case, never drop them.
        EXPECT_TRUE(check.text.contains(polish, Qt::CaseInsensitive)) << check.text.toStdString();
        EXPECT_TRUE(check.text.contains(QString::fromUtf8("ŁÓD <1>"))) << "the lorry's title";
        EXPECT_FALSE(check.text.contains(QChar(0)));
        EXPECT_TRUE(bytes.contains("@page { size: A4;"));
        EXPECT_TRUE(bytes.contains(".paid {"));
        EXPECT_TRUE(bytes.contains("function st(text)"));
    }
    EXPECT_TRUE(readFile(dayBook).contains("Day Book: "));
    EXPECT_TRUE(readFile(paid).contains("List of Paid and Unpaid Orders: "));
}

// A page of a whole history goes to its file as it is made: every line there, in order, however
// long the page; a page not finished (its Browse stopped) leaves the file before it as it was,
// though much of the new one was written.
TEST_F(DayBookTest, ALongPageIsWrittenWholeAndOneNotFinishedLeavesTheOldFile)
{
    const QString path = HtmlPage::PagePath(core::gStationID, QStringLiteral("NP_"));
    auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("the page before");
    }
    const QString line = QString(200, QLatin1Char('x')) + QChar(0x20AC);
    constexpr int kLines = 20000; // some 4 MB: written in several parts
    {
        HtmlPage stopped(place(), QStringLiteral("Stopped"), QStringLiteral("NP_"));
        for (int i = 0; i < kLines; ++i)
            stopped.Line(line);
    }
    EXPECT_EQ(bytes(), QByteArray("the page before"));

    HtmlPage page(place(), QStringLiteral("Whole"), QStringLiteral("NP_"));
    for (int i = 0; i < kLines; ++i)
        page.Line(QString::number(i) + line);
    EXPECT_EQ(page.Finish(QStringLiteral("the footer")), path);
    const QList<QByteArray> lines = bytes().split('\n');
    ASSERT_EQ(lines.size(), 3 + kLines + 2) << "the head's three lines, the rows, the footer and the end";
    EXPECT_TRUE(lines[0].contains("<TITLE>ST1: Whole</TITLE>"));
    const QByteArray row = QByteArray(200, 'x') + "&#8364;\r";
    for (int i : {0, 1, kLines / 2, kLines - 1})
        EXPECT_EQ(lines[3 + i], QByteArray::number(i) + row) << i;
    EXPECT_EQ(lines[3 + kLines], "</TABLE><DIV CLASS='copy'>the footer</DIV></BODY></HTML>\r");
    EXPECT_EQ(lines.last(), QByteArray());
}

TEST_P(DayBookTestBoth, PageWithoutItemNumbersNotesOrRows)
{
    BuildDayBookTable(place(), march());
    core::gSiteCode = "HSTR01";
    const QString path = WriteDayBookHtml(place(), {"01/03/2024", "31/03/2024", QDate(2024, 3, 1), QDate(2024, 3, 31), "6yd", "",
                                           false, false});
    const QString page = readFile(path);
    EXPECT_FALSE(page.contains("<TH ALIGN='right'>No</TH>"));
    EXPECT_FALSE(page.contains("Notes:"));
    EXPECT_TRUE(page.contains(" No Lorry [6yd]</DIV>"));
    EXPECT_TRUE(page.contains("<TH ALIGN='center'>Tip</TH><TH ALIGN='center'>&pound;</TH><TH ALIGN='center'>E/P</TH>"));
    EXPECT_TRUE(page.contains("<TR><TD COLSPAN='4' ALIGN='right' CLASS='total'>Grand Totals:"));

    BuildDayBookTable(place(), {QDate(2025, 1, 1), QDate(2025, 1, 31), "", "", true, true, true, true});
    launched.clear();
    EXPECT_EQ(WriteDayBookHtml(place(), {"01/01/2025", "31/01/2025", QDate(2025, 1, 1), QDate(2025, 1, 31), "", "", true, true}), "");
    EXPECT_TRUE(launched.isEmpty());
}

} // namespace
