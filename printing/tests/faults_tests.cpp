// A template that cannot be printed is reported and prints nothing; the ticket printed is
// always the one asked for.
#include "core/formhelpers.h"
#include "printing_fixture.h"
#include "ui/scripted.h"

#include <QFileInfo>

using namespace printing;

// Adds nothing to the printing fixture; the alias below runs each of its tests on both backends.
class TemplateFaultsTest : public PrintingTest {};

using TemplateFaultsTestBoth = testsupport::OnBothBackends<TemplateFaultsTest>;
CV_BOTH_BACKENDS(TemplateFaultsTestBoth);

TEST_P(TemplateFaultsTestBoth, AMissingTemplateIsReportedAndTheLastOneIsNeverUsed)
{
    const int32_t ticket = saveOrder();
    const QString out = file(QStringLiteral("page.txt"));
    // A successful print loads Delivery.lyt first, so the failed read below has a loaded template
    // it must not fall back on; the page it wrote is removed so the existence check only sees the
    // failed print.
    ASSERT_NO_THROW(PrintTemplate(place(), layouts() + QStringLiteral("Delivery.lyt"), ticket, QStringLiteral("B"), out));
    QFile::remove(out);

    const QString missing = layouts() + QStringLiteral("Gone.lyt");
    // The missing-template message must come with the full path, an OK button, the Read caption
    // and the exclamation icon, and be the only dialog shown.
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("Can not find Template File, ") + missing, ui::vbOK, QStringLiteral("Corvane: Read"),
                     ui::vbExclamation);
    // TellRefusal must return false for this print.
    EXPECT_FALSE(core::TellRefusal([&] { PrintTemplate(place(), missing, ticket, QStringLiteral("B"), out); }));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    // Nothing is written for a template that could not be read.
    EXPECT_FALSE(QFileInfo::exists(out));
    // A caller that merges anyway gets an error, not the delivery note read before.
    EXPECT_THROW(MergeTemplate(place(), ticket, QStringLiteral("B")), TemplateError);
}

TEST_P(TemplateFaultsTestBoth, TemplatesThatCannotBeMergedGiveAClearError)
{
    const int32_t ticket = saveOrder();
    // A section of eleven lines: the .SI opener, eleven «SONet» lines and the closing .si.
    QStringList eleven{QStringLiteral(".SI")};
    for (int i = 0; i < 11; ++i)
        eleven << QStringLiteral("«SONet»");
    eleven << QStringLiteral(".si");
    struct Case {
        const char* name;
        QStringList lines;
        const char* message;
    };
    const Case cases[] = {
        {"empty", {}, "is empty"},
        {"a section of eleven lines", eleven, "holds 11 lines; a section holds at most 10"},
        {"a section never closed", {QStringLiteral("x"), QStringLiteral(".SI"), QStringLiteral("«SONet»")}, "has no closing .si line"},
        {"an unknown document kind", {QStringLiteral("x")}, "Unknown document kind"},
    };
    for (const Case& c : cases) {
        // The lines are loaded directly, without reading a file, so each fault is reached on its
        // own.
        SetTemplateLines(c.lines);
        try {
            // Only the unknown-kind case merges as kind "Q"; its template is a single valid line,
            // so the kind is the only fault.
            MergeTemplate(place(), ticket, QLatin1String(c.name).startsWith(QLatin1String("an unknown")) ? QStringLiteral("Q") : QStringLiteral("B"));
            // Reaching this line means no error was thrown, which fails the case.
            ADD_FAILURE() << c.name << ": merged";
        } catch (const TemplateError& e) {
            // Only a part of the message has to match, so the error may carry more text around it.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.message))) << c.name << ": " << e.what();
        }
    }
    // Ten lines are allowed.
    eleven.removeAt(1);
    // With one «SONet» line removed the section holds ten lines, the limit; it repeats once for
    // each of the order's two price lines, giving 10 × 2 = 20 lines.
    SetTemplateLines(QStringList{QStringLiteral(".TM 0")} + eleven);
    EXPECT_EQ(MergeTemplate(place(), ticket, QStringLiteral("B")).split(QStringLiteral("\r\n")).size(), 20);

    // An empty file is reported like a missing one and leaves no template loaded.
    writeBytes(file(QStringLiteral("empty.lyt")), QByteArray());
    ui::ScriptedModals modals;
    modals.expectMsg(QStringLiteral("is empty"), ui::vbOK, QStringLiteral("Corvane: Read"));
    EXPECT_FALSE(core::TellRefusal([&] { ReadTemplate(file(QStringLiteral("empty.lyt"))); }));
    EXPECT_TRUE(modals.ok() && modals.allConsumed()) << modals.report().toStdString();
    // The failed read leaves no template loaded, not even the ten-line one set above.
    EXPECT_THROW(MergeTemplate(place(), ticket, QStringLiteral("B")), TemplateError);
}

TEST_P(TemplateFaultsTestBoth, AStrayTicketCommandDoesNotChangeTheTicketPrinted)
{
    const int32_t first = saveOrder();
    const int32_t second = saveOrder();
    // Both spellings set the ticket override, and the last one wins, so the layout ends up holding
    // the first order's number.
    const QStringList lines = {QStringLiteral(".TM 0"), QStringLiteral(".LM 0"), QStringLiteral(".TK 3000"),
                               QStringLiteral("Ticket «SOSoNo»"), QStringLiteral(".tk ") + QString::number(first)};
    // Without options the ticket asked for is printed, whatever the template's .TK lines say.
    EXPECT_EQ(mergeLines(lines, second), QStringLiteral("Ticket %1").arg(second));
    EXPECT_EQ(Template().layout.ticketOverride, first);
    // The editor's preview may take the template's ticket.
    EXPECT_EQ(mergeLines(lines, second, QStringLiteral("B"), MergeOptions{true}), QStringLiteral("Ticket %1").arg(first));
    // Ticket 3000 has no saved order, so the no-data line is printed.
    EXPECT_EQ(mergeLines({QStringLiteral(".TK 3000"), QStringLiteral("x")}, second, QStringLiteral("B"), MergeOptions{true}),
              QStringLiteral("   No data for ticket No: 3000"));
}

TEST_P(TemplateFaultsTestBoth, AReadTemplateKeepsItsBytes)
{
    const int32_t ticket = saveOrder();
    // A template saved with Windows-1252 characters, and a last line without CR LF.
    writeBytes(file(QStringLiteral("t.lyt")), QByteArray(".TM 0\r\n.LM 0\r\n\xA3 \xAB"
                                                         "CuCuRef.5\xBB \x80\r\nlast"));
    ASSERT_NO_THROW(ReadTemplate(file(QStringLiteral("t.lyt"))));
    // The unterminated last line still counts as a line, making four.
    EXPECT_EQ(Template().lines.size(), 4);
    WriteTextFile(file(QStringLiteral("out.txt")), MergeTemplate(place(), ticket, QStringLiteral("B")));
    // The marker is filled and cut to five columns, the other characters come back as the same
    // bytes, and the text file ends every line, the last one too, with CR LF.
    EXPECT_EQ(readBytes(file(QStringLiteral("out.txt"))), QByteArray("\xA3 PRT01 \x80\r\nlast\r\n"));
}
