// The report engine on real report files and a real company database: the laid-out pages of a
// two-group report, the PDF and image output, the faults a report file can have, and printing
// by name on a CUPS queue.
#include "report/report.h"

#include "db/db.h"
#include "testsupport/company_fixture.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHashSeed>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Small pages (100 x 100 mm, 10 mm margins and 10 mm bands) so that the page breaks fall where
// the test says: the body runs from 10 mm to 80 mm, above the page footer.
const char* kSalesReport = R"(# two groups over Sales
report "Sales by Region"
page 100x100 portrait
margins 10 10 10 10
font "DejaVu Sans" 8
table Sales
formula SHOWSUMS = "YES"
formula HEADING = "All sales"
select {Sales.Amount} >= 0
group {Sales.Region}
group {Sales.Customer}
sort {Sales.Amount}

band reportheader height=10
field 0 0 80 5 {@HEADING}

band pageheader height=10
text 0 0 40 5 "Region / Customer"

band groupheader 1 height=10
field 0 0 40 5 {Sales.Region}

band groupheader 2 height=10
field 5 0 40 5 {Sales.Customer}

band detail height=10
field 10 0 30 5 {Sales.Amount} format="0.00" align=right

band groupfooter 2 height=10
show {@SHOWSUMS} = "YES"
sum 10 0 30 5 {Sales.Amount} format="0.00" align=right
count 45 0 10 5

band groupfooter 1 height=10
sum 10 0 30 5 {Sales.Amount} format="#,##0.00" align=right

band reportfooter height=10
sum 10 0 30 5 {Sales.Amount} format="0.00" align=right
count 45 0 10 5

band pagefooter height=10
field 0 0 80 5 {PageNofM}
)";

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        co.db().Execute("CREATE TABLE Sales (ID COUNTER PRIMARY KEY, Region TEXT(20), Customer TEXT(20), Amount DOUBLE)");
        const struct {
            const char* region;
            const char* customer;
            double amount;
        } rows[] = {
            {"South", "Crane", 4},
            {"North", "Acme", 20},
            {"North", "Bolt", 5},
            {"South", "Crane", 1},
            {"North", "Acme", 30.5},
            {"South", "Crane", 3},
            {"North", "Bolt", 5},
            {"north", "acme", 40},
            {"South", "Crane", 2},
            {"South", "Crane", -100},
        };
        for (const auto& r : rows)
            co.db().Execute("INSERT INTO Sales (Region, Customer, Amount) VALUES (?, ?, ?)",
                            {QString::fromLatin1(r.region), QString::fromLatin1(r.customer), r.amount});
    }

    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    std::shared_ptr<report::Report> sales()
    {
        auto r = report::Report::Open(write("sales.rpt", QString::fromUtf8(kSalesReport)));
        r->SetAllTableLocations(co.cvPath());
        return r;
    }

    // A page's body as "<band>:<text>" lines, page header and footer left out.
    static QStringList body(const report::Page& page)
    {
        QStringList out;
        for (const report::PageItem& it : page.items)
            if (it.kind == report::PageItem::Text && it.band != "PH" && it.band != "PF")
                out << it.band + ":" + it.text;
        return out;
    }

    testsupport::TempCompany co;
    QTemporaryDir dir;
};

TEST_F(ReportTest, TwoGroupsLaidOutWithSumsCountsAndPageBreaks)
{
    auto doc = sales()->Run();
    // Ten 10 mm rows fit a body of 70 mm; a band that does not fit starts the next page, and a
    // group header keeps room for one record under it. Text groups ignore case ("north").
    const QList<QStringList> expected{
        {"RH:All sales", "GH1:North", "GH2:Acme", "D:20.00", "D:30.50", "D:40.00"},
        {"GF2:90.50", "GF2:3", "GH2:Bolt", "D:5.00", "D:5.00", "GF2:10.00", "GF2:2", "GF1:100.50"},
        {"GH1:South", "GH2:Crane", "D:1.00", "D:2.00", "D:3.00", "D:4.00"},
        {"GF2:10.00", "GF2:4", "GF1:10.00", "RF:110.50", "RF:9"},
    };
    ASSERT_EQ(doc->pageCount(), expected.size());
    for (int p = 0; p < doc->pageCount(); ++p) {
        EXPECT_EQ(body(doc->pages[p]), expected[p]) << "page " << p + 1;
        EXPECT_EQ(doc->pages[p].texts("PH"), QStringList{"Region / Customer"}) << "page " << p + 1;
        EXPECT_EQ(doc->pages[p].texts("PF"), QStringList{QString("Page %1 of 4").arg(p + 1)});
    }
    // Positions: the page footer sits on the bottom margin, the first detail under the headers.
    const report::PageItem& footer = doc->pages[0].items.last();
    EXPECT_EQ(footer.band, "PF");
    EXPECT_DOUBLE_EQ(footer.rect.top(), 80.0);
    for (const report::PageItem& it : doc->pages[0].items)
        if (it.band == "D") {
            EXPECT_DOUBLE_EQ(it.rect.top(), 50.0);
            EXPECT_DOUBLE_EQ(it.rect.left(), 20.0);
            EXPECT_EQ(it.align, int(Qt::AlignRight));
            break;
        }
}

// A group that goes on to the next page shows its header there again; records are numbered over
// the report where the report asks (if=); page bands total the page's own records.
TEST_F(ReportTest, RepeatedGroupHeadersRecordNumbersAndPageTotals)
{
    QString text = QString::fromUtf8(kSalesReport);
    text.replace("group {Sales.Region}", "group repeat {Sales.Region}");
    text.replace("formula HEADING", "formula SHOWNO = True\nformula HEADING");
    text.replace("field 10 0 30 5 {Sales.Amount} format=\"0.00\" align=right",
                 "field 10 0 30 5 {Sales.Amount} format=\"0.00\" align=right\nfield 45 0 10 5 {RecordNumber} if={@SHOWNO}");
    text.replace("field 0 0 80 5 {PageNofM}", "field 0 0 80 5 {PageNofM}\nsum 40 0 30 5 {Sales.Amount} format=\"0.00\"");
    text.replace("text 0 0 40 5 \"Region / Customer\"", "text 0 0 40 5 \"Region / Customer\"\ncount 60 0 10 5");
    auto r = report::Report::Open(write("repeat.rpt", text));
    r->SetAllTableLocations(co.cvPath());
    auto doc = r->Run();
    const QList<QStringList> expected{
        {"RH:All sales", "GH1:North", "GH2:Acme", "D:20.00", "D:1", "D:30.50", "D:2", "D:40.00", "D:3"},
        {"GH1:North", "GF2:90.50", "GF2:3", "GH2:Bolt", "D:5.00", "D:4", "D:5.00", "D:5", "GF2:10.00", "GF2:2"},
        {"GH1:North", "GF1:100.50", "GH1:South", "GH2:Crane", "D:1.00", "D:6", "D:2.00", "D:7"},
        {"GH1:South", "D:3.00", "D:8", "D:4.00", "D:9", "GF2:10.00", "GF2:4", "GF1:10.00", "RF:110.50", "RF:9"},
    };
    const QStringList pageSums{"90.50", "10.00", "3.00", "7.00"};
    const QStringList pageCounts{"3", "2", "2", "2"};
    ASSERT_EQ(doc->pageCount(), expected.size());
    for (int p = 0; p < doc->pageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(body(doc->pages[p]), expected[p]);
        EXPECT_EQ(doc->pages[p].texts("PF"), (QStringList{QString("Page %1 of 4").arg(p + 1), pageSums[p]}));
        EXPECT_EQ(doc->pages[p].texts("PH"), (QStringList{"Region / Customer", pageCounts[p]}));
    }

    // Not asked for, the numbers are left out and take no room.
    ASSERT_TRUE(r->SetFormula("SHOWNO", "False"));
    r->DiscardSavedData();
    doc = r->Run();
    for (const report::Page& page : doc->pages)
        for (const QString& t : page.texts("D"))
            EXPECT_TRUE(t.contains('.')) << t.toStdString();
}

// A kept group starts on a new page rather than break, when it fits on one; yes/no values show
// through the Boolean formats.
TEST_F(ReportTest, KeptGroupsAndBooleanFormats)
{
    QString text = QString::fromUtf8(kSalesReport);
    text.replace("group {Sales.Customer}", "group keep {Sales.Customer}");
    text.replace("page 100x100", "page 100x110"); // a body of 80 mm
    text.replace("formula HEADING", "formula BIG = {Sales.Amount} > 10\nformula HEADING");
    text.replace("count 45 0 10 5\n\nband groupfooter 1", "count 45 0 10 5\nfield 60 0 20 5 {@BIG} format=\"Yes/No\"\n\nband groupfooter 1");
    auto r = report::Report::Open(write("keep.rpt", text));
    r->SetAllTableLocations(co.cvPath());
    auto doc = r->Run();
    // A customer's group (header, records, footer) that does not fit under what the page holds
    // starts the next page whole and takes its region's header with it: South goes with Crane's
    // 60 mm rather than stand alone at the foot of page 2.
    const QList<QStringList> expected{
        {"RH:All sales", "GH1:North", "GH2:Acme", "D:20.00", "D:30.50", "D:40.00", "GF2:90.50", "GF2:3", "GF2:Yes"},
        {"GH2:Bolt", "D:5.00", "D:5.00", "GF2:10.00", "GF2:2", "GF2:No", "GF1:100.50"},
        {"GH1:South", "GH2:Crane", "D:1.00", "D:2.00", "D:3.00", "D:4.00", "GF2:10.00", "GF2:4", "GF2:No"},
        {"GF1:10.00", "RF:110.50", "RF:9"},
    };
    ASSERT_EQ(doc->pageCount(), expected.size());
    for (int p = 0; p < doc->pageCount(); ++p)
        EXPECT_EQ(body(doc->pages[p]), expected[p]) << "page " << p + 1;

    // A yes/no column through each Boolean format.
    co.db().Execute("CREATE TABLE Flags (ID COUNTER PRIMARY KEY, Paid YESNO)");
    co.db().Execute("INSERT INTO Flags (Paid) VALUES (True)");
    co.db().Execute("INSERT INTO Flags (Paid) VALUES (False)");
    auto flags = report::Report::FromText("table Flags\nsort {Flags.ID}\nband detail\n"
                                          "field 0 0 20 5 {Flags.Paid} format=\"Yes/No\"\n"
                                          "field 20 0 20 5 {Flags.Paid} format=\"True/False\"\n"
                                          "field 40 0 20 5 {Flags.Paid} format=\"On/Off\"\n",
                                          "flags.rpt");
    flags->SetAllTableLocations(co.cvPath());
    EXPECT_EQ(flags->Run()->pages[0].texts("D"), (QStringList{"Yes", "True", "On", "No", "False", "Off"}));
}

TEST_F(ReportTest, FormulasSetByNameDecideTextsAndShownBands)
{
    auto r = sales();
    EXPECT_EQ(r->FormulaNames(), (QStringList{"{@SHOWSUMS}", "{@HEADING}"}));
    EXPECT_TRUE(r->SetFormula("{@ShowSums}", "\"NO\""));
    EXPECT_TRUE(r->SetFormula("heading", "\"From: 01/01/2024 to 31/01/2024\""));
    EXPECT_FALSE(r->SetFormula("NOSUCH", "1"));
    auto doc = r->Run();
    EXPECT_EQ(doc->pages[0].texts("RH"), QStringList{"From: 01/01/2024 to 31/01/2024"});
    for (const report::Page& p : doc->pages)
        EXPECT_TRUE(p.texts("GF2").isEmpty());

    // The saved pages stay until they are discarded; then the tables are read afresh.
    co.db().Execute("DELETE FROM Sales WHERE Region = 'South'");
    EXPECT_EQ(r->Run(), doc);
    r->DiscardSavedData();
    auto fresh = r->Run();
    EXPECT_EQ(fresh->pages.last().texts("RF"), (QStringList{"100.50", "5"}));

    // A formula text the caller sets is checked like the file's own.
    EXPECT_THROW(r->SetFormula("HEADING", "{@HEADING} & \"x\""), report::ReportError);
}

TEST_F(ReportTest, NoRecordsStillGivesOnePageWithHeadersAndZeroTotals)
{
    co.db().Execute("DELETE FROM Sales");
    auto doc = sales()->Run();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_EQ(body(doc->pages[0]), (QStringList{"RH:All sales", "RF:0.00", "RF:0"}));
    EXPECT_EQ(doc->pages[0].texts("PF"), QStringList{"Page 1 of 1"});
}

TEST_F(ReportTest, TablesFromTwoDatabaseFiles)
{
    // The report's own table in cv_misc.mdb, the company row from cv.mdb beside every record.
    auto misc = db::Database::Open(co.miscPath());
    misc->Execute("CREATE TABLE R_Tipp (Ticket LONG, Nett DOUBLE)");
    misc->Execute("INSERT INTO R_Tipp (Ticket, Nett) VALUES (7, 1250)");
    misc->Close();
    co.db().Execute("DELETE FROM Comp");
    co.db().Execute("INSERT INTO Comp (Company) VALUES ('Acme Skips')");
    auto r = report::Report::FromText("table R_Tipp\ntable Comp\nband detail\n"
                                      "field 0 0 40 5 {Comp.Company}\nfield 40 0 20 5 {R_Tipp.Nett} format=\"#,##0\"\n",
                                      "tipping.rpt");
    r->SetTableLocation("r_tipp", co.miscPath());
    r->SetTableLocation("COMP", co.cvPath());
    EXPECT_EQ(r->Run()->pages[0].texts("D"), (QStringList{"Acme Skips", "1,250"}));
    EXPECT_THROW(r->SetTableLocation("Nope", co.cvPath()), report::ReportError);
}

TEST_F(ReportTest, FaultsNameTheFileAndLine)
{
    const QString missing = dir.filePath("nosuch.rpt");
    try {
        report::Report::Open(missing);
        FAIL() << "a missing file opened";
    } catch (const report::ReportError& e) {
        EXPECT_EQ(e.message(), missing + ": the report file cannot be found");
    }

    // A database file that is not there is named with the table's line.
    try {
        auto r = report::Report::FromText("# tipping\ntable R_Tipp\nband detail\n", "tipping.rpt");
        r->SetAllTableLocations(dir.filePath("nosuch.mdb"));
        r->Run();
        ADD_FAILURE() << "ran on a missing database";
    } catch (const report::ReportError& e) {
        EXPECT_EQ(e.message(), "tipping.rpt, line 2: the database file " + dir.filePath("nosuch.mdb") + " cannot be found");
    }

    struct Case {
        const char* name;
        QString text;
        QString message; // the whole message after "<file>, "
        bool atRun; // found when the tables are read, not when the file is read
    };
    const QString head = "table Sales\nband detail height=5\n";
    const Case cases[] = {
        {"misspelt band", "table Sales\nband detial\n", "line 2: unknown band \"detial\" (reportheader, pageheader, "
                                                        "groupheader, detail, groupfooter, pagefooter, reportfooter)",
         false},
        {"unknown statement", head + "feild 0 0 10 5 {Sales.Amount}\n", "line 3: unknown statement \"feild\"", false},
        {"unclosed text", head + "text 0 0 10 5 \"Total\n", "line 3: a quoted text is not closed", false},
        {"object outside a band", "table Sales\ntext 0 0 10 5 \"x\"\nband detail\n", "line 2: \"text\" belongs under a band", false},
        {"sum in the detail band", head + "sum 0 0 10 5 {Sales.Amount}\n",
         "line 3: \"sum\" belongs in a header or footer", false},
        {"if= with a text", head + "field 0 0 10 5 {Sales.Amount} if=YES\n",
         "line 3: if= needs a field or formula such as {@SHOWNO}, not \"YES\"", false},
        {"if= with an unknown formula", head + "field 0 0 10 5 {Sales.Amount} if={@SHOWNO}\n",
         "line 3: {@SHOWNO} names no formula of the report", false},
        {"group band without its group", head + "band groupheader 2\n",
         "line 3: groupheader needs the number of a group declared above (1 to 0)", false},
        {"undeclared table", head + "field 0 0 10 5 {Stock.Amount}\n",
         "line 3: {Stock.Amount} names table Stock, which the report does not declare", false},
        {"unknown formula", head + "field 0 0 10 5 {@TOTAL}\n", "line 3: {@TOTAL} names no formula of the report", false},
        {"formula about itself", "table Sales\nformula A = {@B} + 1\nformula B = {@A}\nband detail\nfield 0 0 9 5 {@A}\n",
         "line 3: formula A refers to itself", false},
        {"bad number", head + "field 0 x 10 5 {Sales.Amount}\n", "line 3: y must be a number of millimetres, not \"x\"", false},
        {"unknown field", head + "field 0 0 10 5 {Sales.Amont}\n",
         "line 3: unknown field {Sales.Amont}: table Sales has no field Amont", true},
        {"unknown field in a formula", "table Sales\nformula F = {Sales.Price} * 2\nband detail\nfield 0 0 9 5 {@F}\n",
         "line 2: unknown field {Sales.Price}: table Sales has no field Price", true},
        {"missing table", "table Sales\ntable Stock on {Stock.ID} = {Sales.ID}\nband detail\n",
         "line 2: table Stock is not found in " + co.cvPath(), true},
        {"formula the database cannot work out", head + "select {Sales.Amount} > \n",
         "line 3: the formula cannot be worked out", true},
        {"function the database does not know", head + "field 0 0 10 5 {@F}\nformula F = Frobnicate({Sales.Amount})\n",
         "line 4: the formula cannot be worked out", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write("bad.rpt", c.text);
        try {
            auto r = report::Report::Open(path);
            EXPECT_TRUE(c.atRun) << "the file was read";
            r->SetAllTableLocations(co.cvPath());
            r->Run();
            ADD_FAILURE() << "no fault reported";
        } catch (const report::ReportError& e) {
            EXPECT_TRUE(e.message().startsWith(path + ", " + c.message)) << e.message().toStdString();
        }
    }
}

TEST_F(ReportTest, FormulasReferringToEachOtherManyTimesOverAreRefusedAtOnce)
{
    // Formula F<n> built from F<n-1>: "refs" references to it each (2 doubles the text at every step).
    auto chain = [](int count, int refs) {
        QString text = "table Sales\nformula F0 = {Sales.Amount}\n";
        for (int n = 1; n < count; ++n) {
            QStringList parts;
            for (int k = 0; k < refs; ++k)
                parts << QStringLiteral("{@F%1}").arg(n - 1);
            text += QStringLiteral("formula F%1 = %2\n").arg(n).arg(parts.join(" + "));
        }
        return text + QStringLiteral("band detail height=5\nfield 0 0 40 5 {@F%1}\n").arg(count - 1);
    };
    struct Case {
        const char* name;
        QString text;
        QString message; // empty: the report runs
    };
    const Case cases[] = {
        {"twenty formulas each doubling the last", chain(20, 2), "is too complex: written out it is longer than"},
        {"a chain of 1,500", chain(1500, 1), "is too complex: its formulas refer to formulas more than 64 deep"},
        {"a chain of 30", chain(30, 1), QString()},
        {"ten doublings", chain(10, 2), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write("chain.rpt", c.text);
        QElapsedTimer clock;
        clock.start();
        try {
            auto r = report::Report::Open(path);
            r->SetAllTableLocations(co.cvPath());
            const auto run = r->Run();
            EXPECT_TRUE(c.message.isEmpty()) << "the report ran";
            EXPECT_FALSE(run->pages.isEmpty());
        } catch (const report::ReportError& e) {
            EXPECT_FALSE(c.message.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(path + ", line ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_LT(clock.elapsed(), 60000); // refused, not worked through: only a hang takes a minute
    }
}

int pdfPages(const QString& path);

// A report of many pages (two groups, a repeated header, page and group totals, a growing field,
// lines and boxes, record and page numbers): what chosen pages hold, item by item, and what they
// draw, as the pages were laid out before they were kept compactly; printing and the PDF copy give
// every page.
const char* kLongReport = R"(report "Lines"
page A4 portrait
margins 15 12 15 12
font "DejaVu Sans" 8
table Lines
group repeat {Lines.Region}
group {Lines.Customer}
sort {Lines.ID}
band reportheader height=12
text 0 0 180 8 "Lines by region and customer" size=14 bold align=centre
band pageheader height=10
text 0 0 60 5 "Lines" bold
count 60 0 20 5 align=right
box 0 0 180 8 width=0.3
band groupheader 1 height=7
field 0 1 60 5 {Lines.Region} bold
band groupheader 2 height=6
field 5 0 60 5 {Lines.Customer} italic
band detail height=5
field 0 0 10 4 {RecordNumber} size=7
field 10 0 25 4 {Lines.LineDate} format="dd/mm/yyyy" size=7
field 35 0 90 4 {Lines.Descr} size=7 grow
field 125 0 20 4 {Lines.Qty} align=right size=7
field 150 0 30 4 {Lines.Amount} format="#,##0.00" align=right size=7
band groupfooter 2 height=6
line 0 0.5 180 0.5 width=0.2
count 35 1 40 4
sum 150 1 30 4 {Lines.Amount} format="#,##0.00" align=right
band groupfooter 1 height=8
sum 150 1 30 5 {Lines.Amount} format="#,##0.00" align=right bold
band reportfooter height=8
sum 150 1 30 5 {Lines.Amount} format="#,##0.00" align=right bold
band pagefooter height=6
field 0 0 180 5 {PageNofM} align=centre size=8
sum 150 0 30 5 {Lines.Amount} format="#,##0.00" align=right
)";

// A page item by item, every part of each, as text.
QString itemsOf(const report::Page& page)
{
    QString out;
    for (const report::PageItem& it : page.items)
        out += QString::asprintf("%d %s %.6f %.6f %.6f %.6f %d %d %d %.3f|", int(it.kind), qPrintable(it.band), it.rect.x(),
                                 it.rect.y(), it.rect.width(), it.rect.height(), it.font, it.align, int(it.wrap), it.penWidth) +
               it.text + "\n";
    return out;
}

QString sha1(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16));
}

TEST_F(ReportTest, ManyPagesShowAndDrawWhatTheyDidAndPrintWhole)
{
    co.db().Execute("CREATE TABLE Lines (ID COUNTER PRIMARY KEY, Region TEXT(20), Customer TEXT(40), "
                    "LineDate DATETIME, Descr TEXT(200), Qty LONG, Amount DOUBLE)");
    {
        db::Transaction t(co.db());
        for (int i = 0; i < 3000; ++i) {
            // Every seventh description wraps onto a second line; some are not ASCII.
            QString descr = QStringLiteral("Skip hire, 8 yard, line %1").arg(i);
            if (i % 7 == 0)
                descr += QStringLiteral(": wait and load at the rear of the Café, access by the side lane off Mill Road");
            co.db().Execute("INSERT INTO Lines (Region, Customer, LineDate, Descr, Qty, Amount) VALUES (?, ?, ?, ?, ?, ?)",
                            {QStringLiteral("Region %1").arg(i / 1000), QStringLiteral("Customer %1").arg(i / 37, 3, 10, QLatin1Char('0')),
                             vb::Variant::fromDate(45000 + i % 365), descr, 1 + i % 3, 50.0 + (i % 17) * 12.5});
        }
        t.Commit();
    }
    auto r = report::Report::FromText(QString::fromUtf8(kLongReport), write("lines.rpt", QString()));
    r->SetAllTableLocations(co.cvPath());
    const auto doc = r->Run();
    ASSERT_EQ(doc->pageCount(), 67);
    const struct {
        int page; // 1-based
        const char* items;
        const char* image;
    } shown[] = {
        {1, "9a77dcb1d914e8f5", "93dc1b9f627732c4"}, {2, "c459069a74a5f1af", "c6a261603fd8807a"},
        {3, "cd190940ea544820", "9e5802e760719d61"}, {37, "2eff3eccc61ee48d", "f15babd71d4cea23"},
        {60, "05c84cc3df9c26a8", "68dec9d92f6004bd"}, {67, "81202777f757d4c0", "f3a13ad538a8d2e8"},
    };
    for (const auto& s : shown) {
        SCOPED_TRACE(s.page);
        EXPECT_EQ(sha1(itemsOf(doc->pages[s.page - 1]).toUtf8()), s.items);
        const QImage img = report::RenderPage(*doc, s.page - 1, 72);
        EXPECT_EQ(sha1(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes())), s.image);
    }
    // A page read back twice is the same; one item's text set again replaces only its own.
    report::Page page = doc->pages[36];
    EXPECT_EQ(itemsOf(page), itemsOf(doc->pages[36]));
    page.items.setText(1, "99");
    EXPECT_EQ(page.items[1].text, "99");
    EXPECT_EQ(page.items[2].text, doc->pages[36].items[2].text);
    EXPECT_EQ(doc->pages[36].texts("PH"), (QStringList{"Lines", "46"}));

    // The PDF copy and a printed range, byte for byte as before but for the moment each was made.
    auto bytesOf = [](const QString& path) {
        QFile f(path);
        QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const qsizetype made = bytes.indexOf("/CreationDate (");
        if (made >= 0)
            bytes.remove(made, bytes.indexOf(')', made) + 1 - made);
        return bytes;
    };
    // The fonts go into a PDF in the order of a hash: seeded alike, every run writes the same bytes.
    QHashSeed::setDeterministicGlobalSeed();
    const QString pdf = dir.filePath("lines.pdf");
    report::WritePdf(*doc, pdf);
    EXPECT_EQ(pdfPages(pdf), 67);
    EXPECT_EQ(sha1(bytesOf(pdf)), "3fdcd779b505c253");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath("printed.pdf");
    printer.setOutputFileName(printed);
    report::PrintDocument(*doc, printer, 3, 5);
    EXPECT_EQ(pdfPages(printed), 3);
    EXPECT_EQ(sha1(bytesOf(printed)), "f9ac57aeec5571b1");
    QHashSeed::resetRandomGlobalSeed();
}

int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    if (!data.startsWith("%PDF"))
        return -1;
    return int(QString::fromLatin1(data).count(QRegularExpression("/Type\\s*/Page(?![a-zA-Z])")));
}

TEST_F(ReportTest, PdfAndPageImages)
{
    auto r = sales();
    const QString pdf = dir.filePath("sales.pdf");
    r->ExportPdf(pdf);
    EXPECT_EQ(pdfPages(pdf), 4);
    EXPECT_THROW(r->ExportPdf(dir.filePath("no/such/folder/x.pdf")), report::ReportError);

    // 100 mm at 254 dpi is 1000 pixels; the page's ink is in its body, not the margin.
    const QImage img = report::RenderPage(*r->Run(), 0, 254);
    EXPECT_EQ(img.size(), QSize(1000, 1000));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));
    bool ink = false;
    for (int y = 100; y < 150 && !ink; ++y)
        for (int x = 100; x < 500 && !ink; ++x)
            ink = img.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(ink);
}

// The first print queue that writes PDF files (cups-pdf), "" when none is reachable.
QString pdfQueue()
{
    const QStringList names = report::PrinterNames();
    const QStringList withPorts = report::PrinterNamesWithPorts();
    for (int i = 0; i < names.size() && i < withPorts.size(); ++i)
        if (withPorts[i].endsWith(" on cups-pdf:/"))
            return names[i];
    return QString();
}

// Where cups-pdf writes a job of this user: the "Out" folder of its configuration.
QString cupsPdfFolder()
{
    QString out = "${HOME}/PDF";
    QFile conf("/etc/cups/cups-pdf.conf");
    if (conf.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(conf.readAll()).split('\n'))
            if (line.startsWith("Out "))
                out = line.mid(4).trimmed();
    return out.replace("${HOME}", QDir::homePath());
}

TEST_F(ReportTest, PrintsCopiesOnAQueueChosenByName)
{
    const QString queue = pdfQueue();
    if (queue.isEmpty())
        GTEST_SKIP() << "no cups-pdf print queue is reachable: start cupsd and add one (see the README), "
                        "as .ci/run does";
    // A title of its own names the job's output file.
    const QString token = QUuid::createUuid().toString(QUuid::Id128).left(12);
    auto r = report::Report::FromText(QString::fromUtf8(kSalesReport).replace("Sales by Region", "Copies " + token),
                                      write("copies.rpt", QString()));
    r->SetAllTableLocations(co.cvPath());

    // Letter case does not matter; an unknown name prints nothing anywhere.
    EXPECT_THROW(r->Print(queue + "-nosuch", 2), report::ReportError);
    r->Print(queue.toLower() == queue ? queue.toUpper() : queue.toLower(), 2);

    const QDir out(cupsPdfFolder());
    QString found;
    for (int i = 0; i < 600 && found.isEmpty(); ++i) {
        for (const QFileInfo& f : out.entryInfoList({"*" + token + "*.pdf"}, QDir::Files))
            if (pdfPages(f.filePath()) > 0)
                found = f.filePath();
        if (found.isEmpty())
            QThread::msleep(100);
    }
    ASSERT_FALSE(found.isEmpty()) << "no output of the job in " << out.path().toStdString();
    EXPECT_EQ(pdfPages(found), 2 * 4);
    QFile::remove(found);
}

TEST(ReportPrinters, UnknownNamesFindNothing)
{
    EXPECT_EQ(report::FindPrinter(""), "");
    EXPECT_EQ(report::FindPrinter("No Such Printer 1234"), "");
    EXPECT_EQ(report::FindPrinterWithPort("No Such Printer 1234 on LPT1:"), "");
    const QStringList names = report::PrinterNames();
    const QStringList withPorts = report::PrinterNamesWithPorts();
    ASSERT_EQ(names.size(), withPorts.size());
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(withPorts[i].startsWith(names[i] + " on "));
        EXPECT_EQ(report::FindPrinterWithPort(withPorts[i].toUpper()), names[i]);
    }
}

} // namespace
