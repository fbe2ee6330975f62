// The sample template that lists every merge field.
#include "core/subsystems.h"
#include "printing/allfields.h"
#include "printing/catalogue.h"
#include "printing/install.h"
#include "printing_fixture.h"
#include "ui/scripted.h"

#include "core/text.h"

#include <QRegularExpression>

using namespace printing;

class AllFieldsTest : public PrintingTest {
protected:
    // The file is decoded from CP1252 and must end in CRLF. That final CRLF is dropped before
    // splitting, so the list has no empty element for it, and an empty last element means the file
    // ended with a blank line.
    QStringList fileLines(const QString& path)
    {
        QString text = vb::FromCp1252(readBytes(path));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        text.chop(2);
        return text.split(QStringLiteral("\r\n"));
    }
};

using AllFieldsTestBoth = testsupport::OnBothBackends<AllFieldsTest>;
CV_BOTH_BACKENDS(AllFieldsTestBoth);

// AllFieldsLine pads the marker to 51 columns, then adds spaces up to descriptionAt before the
// trimmed description.
TEST_P(AllFieldsTestBoth, FieldLinesMakeUpForMarkersLongerThanTheyPrint)
{
    struct Case {
        const char* ref;
        double defW;
        const char* marker;
        int descriptionAt; // in the template; merged, every description is at 52
    };
    const Case cases[] = {
        {"CuCuRef", 12, "«CuCuRef   »", 52}, // the name padded to DefW - 2
        {"CuAccount", 1, "«CuAccount.1»", 64}, // longer than it prints: an explicit width
        {"SOOrderTotal", 10, "«SOOrderTotal.10»", 59},
    };
    for (const Case& c : cases) {
        const QString l = AllFieldsLine(QString::fromLatin1(c.ref), QStringLiteral(" Desc "), c.defW);
        // For CuCuRef, 52-51 = 1 space puts "Desc" at index 52. For CuAccount, 64-51 = 13 spaces
        // put it at 64. The extra spaces make up for a marker that prints narrower than it is
        // written.
        EXPECT_EQ(l, core::PadRight(QString::fromUtf8(c.marker), 51) + QString(c.descriptionAt - 51, QLatin1Char(' ')) +
                         QStringLiteral("Desc"))
            << c.ref;
    }
}

TEST_P(AllFieldsTestBoth, TheSampleListsEveryFieldAndMergesEachDescriptionInColumn53)
{
    // Install registers the commands, so FindCommand can find the Tools template command. The
    // saved order supplies the ticket merged below.
    printing::Install(core::Subsystems());
    const int32_t ticket = saveOrder();
    const QString path = core::gAppPath + QStringLiteral("Layouts/AllFields.Lyt");
    ui::ScriptedModals modals;
    // Exactly one OK box is expected, naming the written path under the given title.
    modals.expectMsg(QStringLiteral("Created ") + path, ui::vbOK, QStringLiteral("Tools: Create Template - All Fields"), ui::vbOKOnly);
    core::Subsystems().FindCommand(QStringLiteral("mnuTools_Tmpl"))();
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();

    const QStringList lines = fileLines(path);
    const auto fields = ReadMergeFields(db());
    // The file holds 30 header lines, one line per catalogue field in catalogue order, and the
    // closing ".ln".
    ASSERT_EQ(lines.size(), 30 + int(fields.size()) + 1);
    EXPECT_EQ(lines.first(), QStringLiteral(".LN"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("File: ") + path + QStringLiteral(", Created ")));
    EXPECT_EQ(lines[2], QStringLiteral("List of all Template Fields and Description, www.corvane.example"));
    EXPECT_EQ(lines[6], QString::fromUtf8(".PR 27,64                       ; 1 Printer Reset           «R»"));
    EXPECT_EQ(lines[28], QStringLiteral(".BM 1                           ; Bottom Margin, 1 Line"));
    EXPECT_EQ(lines.last(), QStringLiteral(".ln"));
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString& l = lines[30 + int(i)];
        // QChar(0xAB) is the "«" that opens every field marker.
        EXPECT_TRUE(l.startsWith(QChar(0xAB) + fields[i].ref)) << l.toStdString();
        EXPECT_TRUE(l.endsWith(fields[i].description)) << l.toStdString();
    }

    // Merged, every line is numbered and every description starts in the same column.
    ASSERT_NO_THROW(ReadTemplate(path));
    const QStringList page = MergeTemplate(place(), ticket, QStringLiteral("B")).split(QStringLiteral("\r\n"));
    // The page length and right margin come from the template's dot commands, as ReadTemplate has
    // just parsed them.
    EXPECT_EQ(Template().layout.pageLength, 200);
    EXPECT_EQ(Template().layout.rightMargin, 132);
    // The fields run onto a second page (198 lines to a page between the margins).
    const int first = int(page.indexOf(QRegularExpression(QStringLiteral("^\\s+5\\. .*"))));
    ASSERT_GE(first, 0);
    QStringList fieldLines;
    // Blank lines, which include those from the page break, are skipped, so each remaining line
    // lines up with one field.
    for (int i = first; i < page.size(); ++i)
        if (!page.at(i).isEmpty())
            fieldLines << page.at(i);
    ASSERT_EQ(fieldLines.size(), int(fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        const QString& l = fieldLines.at(int(i));
        // Left margin 5, the number in three columns and ". ", then the marker's 52 columns.
        EXPECT_EQ(l.mid(5, 3).trimmed().toInt(), int(i) + 5) << l.toStdString();
        EXPECT_EQ(l.mid(5 + 5 + 52), fields[i].description) << l.toStdString();
    }
    EXPECT_TRUE(page.join(QLatin1Char('\n')).contains(QStringLiteral("PRT01")));
}

TEST_P(AllFieldsTestBoth, AnEmptyCatalogueEndsTheFileAfterTheSampleBlockSilently)
{
    // With the catalogue empty, only the 30 header lines are written, and the last of them is
    // blank. No field lines and no ".ln" follow.
    db().Execute(QStringLiteral("DELETE * FROM MM_Fields"));
    ui::ScriptedModals modals; // no box expected
    const QString path = CreateAllFieldsTemplate(db());
    EXPECT_TRUE(modals.ok()) << modals.report().toStdString();
    const QStringList lines = fileLines(path);
    EXPECT_EQ(lines.size(), 30);
    EXPECT_EQ(lines.last(), QString());
}

// The writer opens no box: it says what it wrote, and the command tells it.
TEST_P(AllFieldsTestBoth, TheWriterSaysWhatItWroteAndOpensNoBox)
{
    // Only entries with DispOrd > 0 are counted. The writer's field count is compared against that
    // number.
    const long entries = db().Value(QStringLiteral("SELECT Count(*) FROM MM_Fields WHERE DispOrd > 0")).toLong();
    ASSERT_GT(entries, 200);
    for (const bool emptied : {false, true}) {
        SCOPED_TRACE(emptied);
        if (emptied)
            db().Execute(QStringLiteral("DELETE * FROM MM_Fields"));
        ui::ScriptedModals none;
        const AllFieldsTemplate made = WriteAllFieldsTemplate(db());
        EXPECT_TRUE(none.ok()) << none.report().toStdString();
        EXPECT_EQ(made.path, core::gAppPath + QStringLiteral("Layouts/AllFields.Lyt"));
        EXPECT_EQ(made.fields, emptied ? 0 : entries);
        // 31 + entries is the 30 header lines, one line per entry and ".ln". When the catalogue is
        // emptied, only the 30 header lines remain.
        EXPECT_EQ(fileLines(made.path).size(), emptied ? 30 : 31 + entries);
    }
}
