#include "sheet/sheet.h"

#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <zip.h>

using sheet::SheetError;
using sheet::Workbook;

namespace {

// Writes a zip of the given parts, as a spreadsheet program would leave a workbook.
void writeZip(const QString& path, const std::map<QString, QByteArray>& parts)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : parts) {
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_GE(zip_file_add(za, name.toUtf8().constData(), src, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Every part of a zip, the zip checked for consistency as it is opened.
std::map<QString, QByteArray> readZip(const QString& path)
{
    std::map<QString, QByteArray> out;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    EXPECT_NE(za, nullptr) << "not a consistent zip: " << path.toStdString();
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(za, zip_uint64_t(i), 0);
        QByteArray data(qsizetype(st.size), '\0');
        EXPECT_EQ(zip_fread(f, data.data(), st.size), zip_int64_t(st.size));
        zip_fclose(f);
        out[QString::fromUtf8(st.name)] = data;
    }
    zip_discard(za);
    return out;
}

// A template in the shape the Agency's workbook has: two sheets, the second one named in the
// workbook through a relationship whose part name differs from its sheet name, shared strings
// (one with rich-text runs), a header style with a fill, cells written without "r" positions.
std::map<QString, QByteArray> templateParts()
{
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>)"},
        {"_rels/.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Notes" sheetId="1" r:id="rId7"/><sheet name="Consignment" sheetId="2" r:id="rId3"/></sheets></workbook>)"},
        {"xl/_rels/workbook.xml.rels",
         R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/><Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/><Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/></Relationships>)"},
        {"xl/worksheets/sheet1.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="2"><c r="B2" t="s" s="1"><v>0</v></c></row><row r="6"><c t="s"><v>1</v></c><c t="s"><v>2</v></c><c><v>12.5</v></c></row><row r="9"><c r="C9" t="inlineStr"><is><t>below</t></is></c></row></sheetData></worksheet>)"},
        {"xl/worksheets/sheet2.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="str"><v>read me</v></c></row></sheetData></worksheet>)"},
        {"xl/sharedStrings.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="3" uniqueCount="3"><si><t>Waste Return</t></si><si><t>No</t></si><si><r><t>Consign</t></r><r><t>ment</t></r><rPh><t>x</t></rPh></si></sst>)"},
        {"xl/styles.xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="2"><font><sz val="11"/><name val="Arial"/></font><font><b/><sz val="14"/><name val="Arial"/></font></fonts><fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="2" borderId="0" xfId="0" applyFont="1" applyFill="1"/></cellXfs></styleSheet>)"},
    };
}

} // namespace

// A template's existing cells read as a spreadsheet program shows them, whatever way the file
// stores them; sheets are found by their names, not by their parts' names.
TEST(Workbook, ReadsTemplateCellsThroughTheWorkbookRelationships)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("template.xlsx");
    writeZip(path, templateParts());
    auto book = Workbook::Open(path);
    EXPECT_EQ(book->SheetNames(), QStringList({"Notes", "Consignment"}));
    auto& cons = book->Sheet("CONSIGNMENT");
    EXPECT_EQ(cons.Name(), "Consignment");
    struct Case {
        int row, col;
        QString text;
    };
    for (const Case& c : std::vector<Case>{{2, 2, "Waste Return"}, {6, 1, "No"}, {6, 2, "Consignment"}, {6, 3, "12.5"},
                                           {9, 3, "below"}, {9, 1, ""}, {40, 4, ""}})
        EXPECT_EQ(cons.Text(c.row, c.col), c.text) << sheet::Worksheet::CellName(c.row, c.col).toStdString();
    EXPECT_EQ(cons.Number(6, 3), 12.5);
    EXPECT_FALSE(cons.Number(6, 2).has_value());
    EXPECT_EQ(cons.LastRow(), 9);
    EXPECT_EQ(book->Sheet("Notes").Text(1, 1), "read me");
    EXPECT_THROW(book->Sheet("Summary"), SheetError);
}

// Filled and saved under a new name: the template stays as it was; the new file is a sound zip
// of well-formed parts whose written cells, borders and untouched cells read back, and whose
// bordered header cell keeps its font and fill.
TEST(Workbook, WritesCellsAndBordersAndSavesUnderANewName)
{
    QTemporaryDir dir;
    const QString tpl = dir.filePath("template.xlsx");
    writeZip(tpl, templateParts());
    QFile f(tpl);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    auto book = Workbook::Open(tpl);
    auto& s = book->Sheet("Consignment");
    s.SetText(7, 2, "CN001");
    s.SetText(7, 4, " lead & <trail> ");
    s.SetNumber(7, 10, 2350);
    s.SetNumber(8, 10, 0.125);
    s.SetText(6, 1, "Number"); // over a shared string
    s.SetText(9, 3, ""); // emptied
    s.SetNumber(4, 27, -3); // a new row between existing ones, column AA
    s.SetThinBorders(8, 11, 7, 2);
    s.SetThinBorders(2, 2, 2, 2);
    const QString out = dir.filePath("return.xlsx");
    book->SaveAs(out);

    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFile::exists(out + ".part"));

    const auto parts = readZip(out);
    EXPECT_EQ(parts.size(), templateParts().size());
    for (const auto& [name, data] : parts) {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(data)) << name.toStdString();
    }

    auto back = Workbook::Open(out);
    auto& r = back->Sheet("Consignment");
    EXPECT_EQ(r.Text(7, 2), "CN001");
    EXPECT_EQ(r.Text(7, 4), " lead & <trail> ");
    EXPECT_EQ(r.Number(7, 10), 2350);
    EXPECT_EQ(r.Number(8, 10), 0.125);
    EXPECT_EQ(r.Text(6, 1), "Number");
    EXPECT_EQ(r.Text(6, 2), "Consignment");
    EXPECT_EQ(r.Text(9, 3), "");
    EXPECT_EQ(r.Number(4, 27), -3);
    EXPECT_EQ(r.Text(2, 2), "Waste Return");
    for (int row = 7; row <= 8; ++row)
        for (int col = 1; col <= 12; ++col)
            EXPECT_EQ(r.HasThinBorders(row, col), col >= 2 && col <= 11) << row << "," << col;
    EXPECT_TRUE(r.HasThinBorders(2, 2));
    EXPECT_FALSE(r.HasThinBorders(6, 3));
    // The header keeps its bold font and fill beside the new border.
    QDomDocument styles;
    styles.setContent(parts.at("xl/styles.xml"));
    QDomDocument sheetXml;
    sheetXml.setContent(parts.at("xl/worksheets/sheet1.xml"));
    int headerStyle = -1;
    const QDomNodeList cells = sheetXml.elementsByTagName("c");
    for (int i = 0; i < cells.count(); ++i)
        if (cells.at(i).toElement().attribute("r") == "B2")
            headerStyle = cells.at(i).toElement().attribute("s").toInt();
    const QDomElement xf = styles.elementsByTagName("cellXfs").at(0).toElement().elementsByTagName("xf").at(headerStyle).toElement();
    EXPECT_EQ(xf.attribute("fontId"), "1");
    EXPECT_EQ(xf.attribute("fillId"), "2");
    // Rows stay in order, so a spreadsheet program reads the file without repairing it.
    QList<int> rows;
    const QDomNodeList rowEls = sheetXml.elementsByTagName("row");
    for (int i = 0; i < rowEls.count(); ++i)
        rows << rowEls.at(i).toElement().attribute("r").toInt();
    EXPECT_EQ(rows, QList<int>({2, 4, 6, 7, 8, 9}));
}

// A workbook made new holds the one sheet and reads back; files that are no workbook, and a
// folder that cannot be written to, are errors, not crashes.
TEST(Workbook, NewWorkbookAndFaults)
{
    QTemporaryDir dir;
    auto book = Workbook::New("R_Tipp");
    book->Sheet("R_Tipp").SetText(1, 1, "ID");
    book->Sheet("R_Tipp").SetNumber(2, 1, 42);
    book->SaveAs(dir.filePath("new.xlsx"));
    auto back = Workbook::Open(dir.filePath("new.xlsx"));
    EXPECT_EQ(back->SheetNames(), QStringList({"R_Tipp"}));
    EXPECT_EQ(back->Sheet("r_tipp").Text(1, 1), "ID");
    EXPECT_EQ(back->Sheet("r_tipp").Number(2, 1), 42);

    EXPECT_THROW(Workbook::Open(dir.filePath("missing.xlsx")), SheetError);
    QFile text(dir.filePath("text.xlsx"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a zip");
    text.close();
    EXPECT_THROW(Workbook::Open(text.fileName()), SheetError);
    writeZip(dir.filePath("other.xlsx"), {{"readme.txt", "a zip, but no workbook"}});
    EXPECT_THROW(Workbook::Open(dir.filePath("other.xlsx")), SheetError);
    EXPECT_THROW(book->SaveAs(dir.filePath("no/such/folder/x.xlsx")), SheetError);
}

// Text a sheet's XML cannot hold (NUL, ESC and the other control characters) is left out, so
// the part stays well-formed with every row in it; dates are day numbers in a date format.
TEST(Workbook, HostileTextStaysWellFormedAndDatesAreDates)
{
    QTemporaryDir dir;
    const QString hostile = QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(27) + QChar(0xFFFE) +
                            QStringLiteral("\r\n<b> & \"q\" =1+1 ") + QString::fromUtf8("Łódź Αθήνα ") + QString(5000, QLatin1Char('y'));
    const QString kept = QStringLiteral("AB\n<b> & \"q\" =1+1 ") + QString::fromUtf8("Łódź Αθήνα ") + QString(5000, QLatin1Char('y'));
    auto book = Workbook::New("Consignment");
    auto& s = book->Sheet("Consignment");
    for (int r = 1; r <= 19; ++r) {
        s.SetText(r, 1, hostile);
        s.SetDate(r, 2, QDate(2026, 11, 24).addDays(r));
    }
    s.SetThinBorders(1, 1, 19, 2);
    const QString out = dir.filePath("hostile.xlsx");
    book->SaveAs(out);

    // Every part is well-formed XML; the sheet has all 19 rows, each date cell a number.
    int rows = 0, dateCells = 0;
    for (const auto& [name, data] : readZip(out)) {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("row"))
                ++rows;
            if (xml.name() == QLatin1String("c") && xml.attributes().value("r").startsWith(QLatin1String("B"))) {
                EXPECT_TRUE(xml.attributes().value("t").isEmpty()) << "a date is no text";
                ++dateCells;
            }
        }
        EXPECT_FALSE(xml.hasError()) << name.toStdString() << ": " << xml.errorString().toStdString();
    }
    EXPECT_EQ(rows, 19);
    EXPECT_EQ(dateCells, 19);

    auto back = Workbook::Open(out);
    auto& b = back->Sheet("Consignment");
    EXPECT_EQ(b.LastRow(), 19);
    EXPECT_EQ(b.Text(19, 1), kept);
    EXPECT_EQ(b.Date(1, 2), QDate(2026, 11, 25));
    EXPECT_EQ(b.Number(1, 2), 46351);
    EXPECT_EQ(b.NumberFormat(1, 2), "dd/mm/yyyy");
    EXPECT_EQ(b.Text(1, 2), "25/11/2026");
    EXPECT_TRUE(b.HasThinBorders(19, 2));
    EXPECT_EQ(b.Date(19, 2), QDate(2026, 12, 13));
    EXPECT_FALSE(b.Date(1, 1).has_value());
}

// A spreadsheet program opens what the layer writes: LibreOffice's headless converter (make
// test installs it) turns the filled sheet of a template into CSV with the cells where they
// were written, shared strings of the template and numbers included.
TEST(Workbook, LibreOfficeReadsTheWrittenWorkbook)
{
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    QTemporaryDir dir;
    const QString tpl = dir.filePath("template.xlsx");
    writeZip(tpl, templateParts());
    auto book = Workbook::Open(tpl);
    auto& s = book->Sheet("Consignment");
    s.SetText(7, 2, "CN001");
    s.SetText(7, 3, "Single");
    s.SetNumber(7, 10, 2350);
    s.SetText(8, 2, "CN002, \"quoted\"");
    s.SetNumber(8, 10, 0.5);
    s.SetThinBorders(7, 2, 8, 11);
    const QString out = dir.filePath("return.xlsx");
    book->SaveAs(out);

    // The Consignment sheet is the workbook's second: the CSV filter's last option picks it.
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(soffice, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless", "--convert-to",
                      "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,2", "--outdir",
                      dir.filePath("csv"), out});
    ASSERT_TRUE(p.waitForFinished(180000)) << "LibreOffice did not finish";
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile csv(dir.filePath("csv/return-Consignment.csv"));
    if (!csv.exists())
        csv.setFileName(dir.filePath("csv/return.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << QDir(dir.filePath("csv")).entryList().join(" ").toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n');
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[1].section(',', 1, 1), "Waste Return");
    EXPECT_EQ(lines[5].left(lines[5].indexOf(",12.5")), "No,Consignment");
    EXPECT_EQ(lines[6], ",CN001,Single,,,,,,,2350");
    EXPECT_EQ(lines[7], ",\"CN002, \"\"quoted\"\"\",,,,,,,,0.5");
    EXPECT_EQ(lines[8].trimmed().remove(QRegularExpression(",+$")), ",,below");
}
