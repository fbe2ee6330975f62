// The template language and the merge: markers, formats, case switches, printer codes, dot
// commands, sections, line numbers, the page and the text file, each merged against a saved
// order (SOSoNo 1, customer PRT01, delivery contact "Site Office", price lines 205.00 + 41.00
// and 25.00 + 5.00).
#include "printing_fixture.h"

#include <QDate>
#include <QTime>
#include <functional>

using namespace printing;

class EngineTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        ticket = saveOrder();
    }
    // One text line merged on a page with no margins.
    QString line(const QString& text, const QStringList& before = {})
    {
        return mergeLines(QStringList{QStringLiteral(".LM 0"), QStringLiteral(".TM 0")} + before + QStringList{text}, ticket);
    }
    int32_t ticket = 0;
};

using EngineTestBoth = testsupport::OnBothBackends<EngineTest>;
CV_BOTH_BACKENDS(EngineTestBoth);

TEST_P(EngineTestBoth, MarkersPrintTheirValueInTheirWidthAndFormat)
{
    struct Case {
        const char* text;
        const char* printed;
    };
    const Case cases[] = {
        {"[«CuCuRef»]", "[PRT01    ]"}, // the marker's own nine columns
        {"[«CuCuRef.20»]", "[PRT01               ]"}, // an explicit width
        {"[«CuCuRef:R»]", "[      PRT01]"}, // ":R" makes the marker eleven columns
        {"[«CuCuRef:C.11»]", "[   PRT01   ]"},
        {"[«cucuref.5»]", "[PRT01]"}, // names without regard to case
        {"[«CuCuRef.3»]", "[PRT]"},
        {"[«CuCuRef.0»]", "[]"},
        {"[«SONet:M.12»]", "[      205.00]"}, // the current (first) price line
        {"[«SOOrderTotal:M.12»]", "[      276.00]"},
        {"[«SOOrderTotal:m.4»]", "[276.00 ]"}, // a narrow money marker shows the whole amount, then a blank
        {"[«SOOrderTotal:M.6»]", "[276.00]"}, // an amount as wide as its marker needs none
        {"[«SOOrderTotal»]", "[276           ]"}, // totals are plain numbers
        {"[«SOVATAmt:R.8»]", "[      41]"},
        {"[«CuCuRef:Z.8»]", "[]"}, // an unknown format prints nothing
        {"[«NoSuch.10»]", "[*NoSuch*  ]"},
        {"[«U»«SODContact.11»«u»]", "[SITE OFFICE]"},
        {"[«L»«U»«SODContact.11»«u»«l»]", "[SITE OFFICE]"},
        {"[«L»«SODContact.11»«l»] [«SODContact.11»]", "[site office] [Site Office]"},
        {"[«V»«U»«SOBName.14»«u»«v»]", "[Other Builders]"},
        {"[«SOSoNo:R.3", "[  1"}, // no closing bracket: the rest of the line is the marker
        {"  Leading blanks stay", "  Leading blanks stay"},
        {"  Cut at the comment ; not printed", "Cut at the comment"},
        {"Trailing blanks go   ", "Trailing blanks go"},
        {"«TyDescription»", "6 Yard Builders"}, // cut to the marker's fifteen columns
        {"«LoReg.8»|«LO2_Reg.8»|«LoName.11»|«LO2_Name.11»", "WX19 KLM|YK68 PTR|John Barker|Sarah Mills"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(line(QString::fromUtf8(c.text)), QString::fromUtf8(c.printed)) << c.text;
}

TEST_P(EngineTestBoth, SingleCharacterMarkersPrintDateTimeAndPrinterCodes)
{
    const QStringList codes = {QStringLiteral(".Pd 65,66"), QStringLiteral(".PD 67")};
    EXPECT_EQ(line(QStringLiteral("[«D»] [«d»] [«D.20»]"), codes),
              QStringLiteral("[%1] [AB] [%1]").arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    const QString before = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    const QString t = line(QStringLiteral("«T»"));
    const QString after = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    EXPECT_TRUE(t == before || t == after) << t.toStdString();
    // A code used above its definition, and one never defined.
    EXPECT_EQ(mergeLines({QStringLiteral(".LM 0"), QStringLiteral(".TM 0"), QStringLiteral("[«B»x«b»][«q»]"),
                          QStringLiteral(".PB 27,69"), QStringLiteral(".Pb 27,70")},
                         ticket),
              QStringLiteral("[\x1B"
                             "Ex\x1B"
                             "F][]"));
}

TEST_P(EngineTestBoth, DotCommandsSetTheLayoutWithinTheirLimits)
{
    struct Case {
        const char* line;
        std::function<int(const Layout&)> value;
        int expected;
    };
    auto lp = [](const Layout& l) { return int(l.pageLength); };
    auto lm = [](const Layout& l) { return int(l.leftMargin); };
    const Case cases[] = {
        {".LP 250", lp, 200},
        {".LP 60", lp, 60},
        {".RM 300", [](const Layout& l) { return int(l.rightMargin); }, 255},
        {".TM 40", [](const Layout& l) { return int(l.topMargin); }, 30},
        {".BM 3", [](const Layout& l) { return int(l.bottomMargin); }, 3},
        {".DF 1", [](const Layout& l) { return int(l.fontSize); }, 2},
        {".DF 99", [](const Layout& l) { return int(l.fontSize); }, 30},
        {".TK 0", [](const Layout& l) { return int(l.ticketOverride); }, 1},
        {".lm 7", lm, 7},
        {".LM", lm, 5}, // no argument: nothing
        {".LM ", lm, 0}, // a blank and nothing: 0
        {".LM7", lm, 5}, // no blank before the argument: ignored
        {".LM 5.9", lm, 5}, // rounded down
        {".LM -1.5", lm, -2},
        {".LM &H10", lm, 16},
        {".LM 70", lm, 60},
        {".LN", [](const Layout& l) { return int(l.lineNumbers); }, 1},
        {".LN on", [](const Layout& l) { return int(l.lineNumbers); }, 1},
        {".Ln", [](const Layout& l) { return int(l.lineNumbers); }, 0},
        {".XX 5", lm, 5},
    };
    for (const Case& c : cases) {
        ResetTemplateState();
        ParseLayoutCommand(QString::fromLatin1(c.line));
        EXPECT_EQ(c.value(Template().layout), c.expected) << c.line;
    }
}

TEST_P(EngineTestBoth, PrinterCodesHoldBytesOrTextAndOutliveTheTemplate)
{
    struct Case {
        const char* line;
        const char* code;
        QString value;
    };
    const Case cases[] = {
        {".PB 27,69", "B", QStringLiteral("\x1B"
                                          "E")},
        {".PB 27, 69", "B", QStringLiteral("\x1B"
                                           "E")},
        {".PB 27,300,69", "B", QStringLiteral("\x1B"
                                              "E")},
        {".PB 27,-1, 2.5", "B", QStringLiteral("\x1B\x02")}, // halves to even
        {".PB 27,x", "B", QString(QChar(27)) + QChar(0)},
        {".P8 Epson Generic", "8", QStringLiteral("Epson Generic")},
        {".P1 27,80", "1", QStringLiteral("\x1B"
                                          "P")},
        {".PA 128,163", "A", QString(QChar(0x20AC)) + QChar(0xA3)}, // bytes through Windows-1252
        {".P? 65", "?", QString()},
        // A code defined through itself keeps what it had (nothing here); a marker is no byte 0.
        {".PR «R»", "R", QString()},
        {".PR «R»,27,«R»", "R", QStringLiteral("\x1B")},
    };
    for (const Case& c : cases) {
        ResetTemplateState();
        DefinePrinterCode(QString::fromUtf8(c.line));
        EXPECT_EQ(PrinterCode(QString::fromLatin1(c.code)), c.value) << c.line;
    }
    // A second definition replaces the first; codes stay from one template to the next.
    ResetTemplateState();
    mergeLines({QStringLiteral(".PB 1"), QStringLiteral(".PB 2"), QStringLiteral("x")}, ticket);
    EXPECT_EQ(PrinterCode(QStringLiteral("B")), QString(QChar(2)));
    EXPECT_EQ(line(QStringLiteral("«B»")), QString(QChar(2)));
    EXPECT_EQ(PrinterCodeChars().size(), 62);
}

// What the order's data holds is text for the page: a line break prints as a space and control
// codes (NUL, ESC) never reach the printer; only the template's own codes do. The file holds
// the nearest letters of Windows-1252.
// File only: a server text holds no NUL character.
TEST_F(EngineTest, DataTextNeverBreaksALineOrReachesThePrinterAsACode)
{
    const QChar nul(0), esc(27);
    db().Execute("UPDATE So SET DContact = ?, BName = ? WHERE SoNo = ?",
                 {QStringLiteral("Site\r\nOffice") + nul + esc + QStringLiteral("@ <&\"'>"),
                  QString::fromUtf8("=Łukasz Γιώργος\n") + QString(20, QLatin1Char('z')), ticket});
    const QStringList lines{QStringLiteral(".LM 0"), QStringLiteral(".TM 0"), QStringLiteral(".PR «R»"),
                            QStringLiteral(".IN «R»"), QStringLiteral(".PB 27,69"), QStringLiteral("«B»[«SODContact.20»]"),
                            QStringLiteral("[«SOBName.24»]"), QStringLiteral("end")};
    const QString page = mergeLines(lines, ticket);
    EXPECT_EQ(page, QStringLiteral("\x1B" "E[Site Office@ <&\"'>  ]\r\n[") + QString::fromUtf8("=Łukasz Γιώργος zzzzzzzz") +
                        QStringLiteral("]\r\nend"));
    const QString path = file(QStringLiteral("note.txt"));
    WriteTextFile(path, page);
    EXPECT_EQ(readBytes(path), QByteArray("\x1B" "E[Site Office@ <&\"'>  ]\r\n[=Lukasz Giorgos zzzzzzzz]\r\nend\r\n"));
}

TEST_P(EngineTestBoth, SectionsRepeatPerPriceLineAndLinesAreNumbered)
{
    EXPECT_EQ(mergeLines({QStringLiteral(".LM 0"), QStringLiteral(".TM 0"), QStringLiteral("Head «SODescription.20»"),
                          QStringLiteral(".SI"), QStringLiteral("«SOItemNo:R.2» «SODescription.20»"),
                          QStringLiteral("   net «SONet:M.8»"), QStringLiteral(".si"),
                          QStringLiteral("After «SODescription.20»")},
                         ticket),
              QStringLiteral("Head 6 Yard Builders Skip\r\n"
                             " 1 6 Yard Builders Skip\r\n"
                             "   net   205.00\r\n"
                             " 2 Mattress disposal\r\n"
                             "   net    25.00\r\n"
                             "After 6 Yard Builders Skip"));
    // Text lines are counted, empty ones too, and printed with their number while numbering is
    // on; comment and dot lines are not counted.
    EXPECT_EQ(mergeLines({QStringLiteral(".LM 0"), QStringLiteral(".TM 0"), QStringLiteral(".LN"), QStringLiteral("a"),
                          QStringLiteral("; note"), QString(), QStringLiteral("b"), QStringLiteral(".ln"),
                          QStringLiteral("c")},
                         ticket),
              QStringLiteral("  1. a\r\n\r\n  3. b\r\nc"));
}

TEST_P(EngineTestBoth, ThePageHasItsMarginsAndItsCodes)
{
    struct Case {
        const char* name;
        QStringList lines;
        QString page;
    };
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("L%1").arg(i);
    const Case cases[] = {
        {"default margins, no padding", {QStringLiteral("abc")}, QStringLiteral("\r\n\r\n     abc")},
        {"right margin cuts", {QStringLiteral(".RM 10"), QStringLiteral("abcdefghij")}, QStringLiteral("\r\n\r\n     abcde")},
        {"codes around the page",
         {QStringLiteral(".IN «R» 7"), QStringLiteral(".TR 12"), QStringLiteral(".TM 0"), QStringLiteral(".LM 0"),
          QStringLiteral("x"), QStringLiteral(".PR 27,64")},
         QStringLiteral("\x1B@\x07\r\nx\x0C")},
        {"lines past the page go on the next page",
         QStringList{QStringLiteral(".LP 6"), QStringLiteral(".TM 1"), QStringLiteral(".BM 1"), QStringLiteral(".LM 0")} + ten,
         QStringLiteral("\r\nL1\r\nL2\r\nL3\r\nL4\r\n\r\n\r\nL5\r\nL6\r\nL7\r\nL8\r\n\r\n\r\nL9\r\nL10")},
        {"negative margins count as none", {QStringLiteral(".LM -3"), QStringLiteral(".TM -1"), QStringLiteral("x")}, QStringLiteral("x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mergeLines(c.lines, ticket), c.page) << c.name;

    // Seventy lines on the default page of 66 with margins of 2: all seventy are printed.
    QStringList seventy;
    for (int i = 1; i <= 70; ++i)
        seventy << QStringLiteral("Line %1").arg(i);
    const QStringList page = mergeLines(seventy, ticket).split(QStringLiteral("\r\n"));
    EXPECT_EQ(page.size(), 66 + 2 + 8);
    EXPECT_EQ(page.at(2), QStringLiteral("     Line 1"));
    EXPECT_EQ(page.at(63), QStringLiteral("     Line 62"));
    EXPECT_EQ(page.at(64), QString());
    EXPECT_EQ(page.at(68), QStringLiteral("     Line 63"));
    EXPECT_EQ(page.last(), QStringLiteral("     Line 70"));
}

TEST_P(EngineTestBoth, ATicketWithoutDataPrintsTheNoDataLine)
{
    EXPECT_EQ(mergeLines({QStringLiteral(".PF 12"), QStringLiteral(".IN 27,64"), QStringLiteral("«SOSoNo»")}, 999),
              QStringLiteral("   No data for ticket No: 999\x0C"));
    EXPECT_EQ(mergeLines({QStringLiteral("«TiID»")}, 5, QStringLiteral("T")), QStringLiteral("   No data for ticket No: 5\x0C"));
}

TEST_P(EngineTestBoth, TextFilesAreWindows1252WithCrLf)
{
    struct Case {
        const char* name;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"two lines", QStringLiteral("a\r\nb"), QByteArray("a\r\nb\r\n")},
        {"two lines ended", QStringLiteral("a\r\nb\r\n"), QByteArray("a\r\nb\r\n")},
        {"empty", QString(), QByteArray()},
        {"bytes", QString(QChar(27)) + QStringLiteral("E£«»€") + QChar(0x81), QByteArray("\x1B"
                                                                                         "E\xA3\xAB\xBB\x80\x81\r\n")},
    };
    for (const Case& c : cases) {
        const QString path = file(QStringLiteral("out.txt"));
        WriteTextFile(path, c.text);
        EXPECT_EQ(readBytes(path), c.bytes) << c.name;
    }
    WriteTextFile(QString(), QStringLiteral("nothing"));
    EXPECT_THROW(WriteTextFile(file(QStringLiteral("no/such/folder/x.txt")), QStringLiteral("x")), TemplateError);
}
