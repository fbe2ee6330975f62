// The shipped templates merged with a saved order and a saved weighbridge ticket, compared byte
// for byte with the pages kept in expected/: Windows-1252, CR LF, the printer's escape bytes.
#include "printing_fixture.h"

#include <QTemporaryDir>

namespace {

struct PageCase {
    const char* layout;
    const char* mode; // "B" the saved order, "T" the weighbridge ticket
    const char* expected;
};

// The bytes shown so that a difference can be read: escapes and line ends spelt out.
std::string shown(const QByteArray& bytes)
{
    std::string out;
    for (const char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == '\n')
            out += "<LF>\n";
        else if (u < 32 || u >= 127)
            out.append(1, '<').append(std::to_string(u)).append(1, '>');
        else
            out += c;
    }
    return out;
}

} // namespace

class PagesTest : public PrintingTest {};

using PagesTestBoth = testsupport::OnBothBackends<PagesTest>;
CV_BOTH_BACKENDS(PagesTestBoth);

TEST_P(PagesTestBoth, ShippedTemplatesPrintTheSavedOrderAndTicketExactly)
{
    const int32_t order = saveOrder();
    const int32_t tip = saveTipTicket();
    const PageCase cases[] = {
        {"Delivery.lyt", "B", "delivery.txt"},
        {"Collection.lyt", "B", "collection.txt"},
        {"Weighbridge.lyt", "T", "weighbridge.txt"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.layout);
        const QString out = file(QStringLiteral("page.txt"));
        const int32_t ticket = QLatin1String(c.mode) == QLatin1String("T") ? tip : order;
        ASSERT_NO_THROW(printing::PrintTemplate(place(), layouts() + QLatin1String(c.layout), ticket, QLatin1String(c.mode), out));
        const QByteArray actual = readBytes(out);
        const QByteArray expected = readBytes(QStringLiteral(CV_PRINTING_EXPECTED_DIR "/") + QLatin1String(c.expected));
        if (actual != expected)
            writeBytes(QDir::temp().filePath(QLatin1String(c.expected) + QStringLiteral(".actual")), actual);
        EXPECT_EQ(shown(actual), shown(expected)) << "the page printed is in " << c.expected << ".actual of the temporary folder";
    }
}

TEST_P(PagesTestBoth, ShippedTemplatesAreTheLayoutsInstalledAndNeverOverwritten)
{
    // A template the user changed stays as it is when the installation runs again.
    writeBytes(layouts() + QStringLiteral("Delivery.lyt"), "mine\r\n");
    EXPECT_TRUE(printing::InstallLayouts(layouts()).isEmpty());
    EXPECT_EQ(readBytes(layouts() + QStringLiteral("Delivery.lyt")), QByteArray("mine\r\n"));
    for (const QString& name : printing::ShippedLayouts()) {
        const QByteArray bytes = printing::ShippedLayout(name);
        EXPECT_TRUE(bytes.endsWith("\r\n")) << name.toStdString();
        EXPECT_FALSE(bytes.contains("\n\n")) << name.toStdString() << ": every line ends with CR LF";
        EXPECT_TRUE(bytes.contains("\xAB")) << name.toStdString() << ": markers in Windows-1252";
    }
}

TEST_P(PagesTestBoth, TheDemonstrationRecordsPrintOutOfTheBox)
{
    // A station that has never printed takes the company's defaults: the text-template mode,
    // the shipped delivery template, the page written beside the program.
    const int32_t order = saveOrder();
    const QString mode = printing::ReadPrintMode(db(), QStringLiteral("NEWSTN"));
    ASSERT_EQ(printing::EffectivePrintMode(mode), QStringLiteral("T"));
    const QString record = printing::ReadPrintRecord(db(), QStringLiteral("NEWSTN"), printing::NoteRecordKey(QStringLiteral("D"), 2));
    const QString layout = printing::RecordField(record, printing::kCfgTemplate);
    const QString page = printing::RecordField(record, printing::kCfgOutputFile);
    // Kept relative to the program folder, so a copied or moved program folder prints into itself.
    EXPECT_EQ(layout, QStringLiteral("Layouts/Delivery.lyt"));
    EXPECT_EQ(page, QStringLiteral("delivery.txt"));
    for (const QString& folder : {core::gAppPath, co->folder() + QStringLiteral("moved/")}) {
        SCOPED_TRACE(folder.toStdString());
        core::gAppPath = folder;
        printing::InstallLayouts(folder + QStringLiteral("Layouts"));
        EXPECT_EQ(printing::ProgramPath(page), folder + QStringLiteral("delivery.txt"));
        ASSERT_NO_THROW(printing::PrintTemplate(place(), printing::ProgramPath(layout), order, QStringLiteral("B"), printing::ProgramPath(page)));
        EXPECT_EQ(readBytes(folder + QStringLiteral("delivery.txt")), readBytes(QStringLiteral(CV_PRINTING_EXPECTED_DIR "/delivery.txt")));
    }
}
