// The shipped templates merged with a saved order and a saved weighbridge ticket, compared byte
// for byte with the pages kept in expected/: Windows-1252, CR LF, the printer's escape bytes.
#include "printing_fixture.h"
#include "testsupport/sized.h"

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

using testsupport::Sized;

// Every value the shipped note templates print filled to its column's size, amounts wider than
// their markers among them: each value keeps to its marker's width, or, an amount printed whole,
// keeps a blank before what follows it, so every label of the line stands whole after it. The
// pages are kept byte for byte.
TEST_P(PagesTestBoth, ValuesLongerThanTheirMarkersNeverRunIntoTheNextItem)
{
    const int32_t order = saveOrder();
    const std::vector<vb::Variant> key{order};
    db().Execute(QStringLiteral("UPDATE So SET BName = ?, DContact = ?, DName = ?, DAdr = ?, DPc = ?, DTel = ?, DMob = ?, "
                                "DNotes = ?, DTime = ?, CTime = ? WHERE SoNo = ?"),
                 {Sized("BName", 50), Sized("Contact", 50), QStringLiteral("Smith & Sons \"Quality\" <Builders> Northbridge Yard"),
                  Sized("Address", 255), Sized("PC", 10), Sized("Tel", 20), Sized("Mob", 20), Sized("Notes", 225),
                  Sized("Morning", 15), Sized("Evening", 15), order});
    db().Execute(QStringLiteral("UPDATE Types SET Description = ? WHERE TypesNo = (SELECT TypesNo FROM So WHERE SoNo = ?)"),
                 {Sized("Skip", 50), order});
    for (const char* lorries : {"Lorries", "Lorries2"})
        db().Execute(QStringLiteral("UPDATE %1 SET Reg = ?, [Name] = ?").arg(QLatin1String(lorries)), {Sized("Reg", 20), Sized("Driver", 50)});
    db().Execute(QStringLiteral("UPDATE SO_Waste SET Code = ?, [Desc] = ? WHERE SoNo = ?"), {Sized("C", 10), Sized("Waste", 255), order});
    db().Execute(QStringLiteral("UPDATE SOItems SET Description = ?, Net = 123456789.5, VATAmt = 24691357.9 WHERE SoNo = ? AND ItemNo = 1"),
                 {Sized("Item", 150), order});
    db().Execute(QStringLiteral("UPDATE Comp SET Company = ?, [1LineAddr] = ?, Telephone = ?, DelBottomLine = ?, ColBottomLine = ?"),
                 {Sized("Company", 100), Sized("Address", 255), Sized("Tel", 20), Sized("Bottom", 255), Sized("Bottom", 255)});
    struct At {
        int line, position; // line of the file from 1, print position from 1
        const char* text;
    };
    const struct {
        const char* layout;
        const char* expected;
        std::vector<At> items;
    } cases[] = {
        {"Delivery.lyt", "long_delivery.txt",
         {{10, 51, "Skip: Skip Skip"}, {12, 27, "Contact: Contact"}, {13, 42, "Mobile: Mob"}, {14, 36, "Lorry: Reg"},
          {14, 55, "Driver: Driver"}, {18, 56, "123456789.50 24691357.90"}, {20, 54, "Net total: 123456814.50"}}},
        {"Collection.lyt", "long_collection.txt",
         {{11, 29, "Contact: Contact"}, {12, 44, "Mobile: Mob"}, {13, 38, "Lorry: Reg"}, {13, 57, "Driver: Driver"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        const QString out = file(QStringLiteral("page.txt"));
        ASSERT_NO_THROW(printing::PrintTemplate(place(), layouts() + QLatin1String(c.layout), order, QStringLiteral("B"), out));
        const QByteArray actual = readBytes(out);
        const QList<QByteArray> lines = actual.split('\n');
        for (const At& a : c.items) {
            ASSERT_GE(lines.size(), a.line);
            EXPECT_EQ(lines[a.line - 1].mid(a.position - 1, qstrlen(a.text)), QByteArray(a.text))
                << "line " << a.line << ": " << lines[a.line - 1].toStdString();
        }
        const QByteArray expected = readBytes(QStringLiteral(CV_PRINTING_EXPECTED_DIR "/") + QLatin1String(c.expected));
        if (actual != expected)
            writeBytes(QDir::temp().filePath(QLatin1String(c.expected) + QStringLiteral(".actual")), actual);
        EXPECT_EQ(shown(actual), shown(expected)) << "the page printed is in " << c.expected << ".actual of the temporary folder";
    }
}
